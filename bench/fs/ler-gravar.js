// File bytes between the page and the disk through the shell's fs plugin:
// a page inside the real shell writes and then reads a 100 MB file
// (writeFile: POST of the bytes to the app scheme, drained in 1 MiB blocks
// into a temporary file, fsync and rename; readFile: one fetch answered from
// the file read whole into memory). Printed next to cat and cp of a file of
// the same size.
// Needs the native build (bash scripts/build-native.sh); starts Xvfb itself.
//
//   node bench/fs/ler-gravar.js [MB]
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BUILD } from '../../tests/host/programa.js';

const MB = Number(process.argv[2] ?? 100);
const programa = join(BUILD, 'src', 'shell', 'pagina_plugins_test');

const pagina = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', programa, '--gtest_filter=*Bench'], {
  env: { ...process.env, CORVALINDO_BENCH_FS_MB: String(MB) },
  encoding: 'utf8',
});
if (pagina.status !== 0) {
  console.error(pagina.stdout, pagina.stderr);
  process.exit(1);
}
for (const linha of pagina.stdout.split('\n')) if (linha.includes('MB/s')) console.log(linha);

const pasta = mkdtempSync(join(tmpdir(), 'bench-fs-'));
try {
  const origem = join(pasta, 'origem.bin');
  writeFileSync(origem, Buffer.alloc(MB * 1024 * 1024, 7));
  const medir = (rotulo, f) => {
    const t = process.hrtime.bigint();
    f();
    const ms = Number(process.hrtime.bigint() - t) / 1e6;
    console.log(`${rotulo.padEnd(36)} ${ms.toFixed(0).padStart(8)} ms ${(MB / (ms / 1000)).toFixed(1).padStart(8)} MB/s`);
  };
  medir(`cat > /dev/null (${MB} MB)`, () => execFileSync('sh', ['-c', 'cat "$1" > /dev/null', 'sh', origem]));
  medir(`cp (${MB} MB)`, () => execFileSync('cp', [origem, join(pasta, 'copia.bin')]));
  medir(`cp + sync (${MB} MB)`, () => execFileSync('sh', ['-c', 'cp "$1" "$2" && sync "$2"', 'sh', origem, join(pasta, 'copia2.bin')]));
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
