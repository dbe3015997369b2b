// File bytes between the page and the disk through the shell's fs plugin:
// a page inside the real shell writes and then reads a 100 MB file, through
// the host's extension in the page's process (the descriptor handed over,
// bytes straight between file and page memory; the write ends in fsync and
// rename) and through the scheme the pages fall back to without it (POST
// drained in 1 MiB blocks; GET answered from the file read whole). Printed
// next to cat and cp of a file of the same size in the same rounds,
// alternating, with the ratio of each transport's best to theirs. cat
// reuses one small buffer and cp copies inside the kernel; "nó lê" (the
// whole file into fresh memory of this process) and "nó grava" (a buffer
// written out and synced) pay what the page pays: every page of the
// document's memory touched once. The extension writes a large file past
// the system's file cache, so its read right after comes from the disk:
// "cat frio" reads the same size with the file dropped from the cache first
// (dd iflag=nocache), the fair comparison for that read. The page then
// reads the file again (ext.lê², esq.lê²), now from the cache, next to cat.
// A save ends in fsync: cp+sync is the fair comparison for the writes.
// Needs the native build (bash scripts/build-native.sh); starts Xvfb itself.
//
//   node bench/fs/ler-gravar.js [MB] [rodadas]
import { execFileSync, spawnSync } from 'node:child_process';
import { closeSync, fsyncSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BUILD } from '../../tests/host/programa.js';

const MB = Number(process.argv[2] ?? 100);
const RODADAS = Number(process.argv[3] ?? 3);
const programa = join(BUILD, 'src', 'shell', 'pagina_plugins_test');

// MB/s of the page's write and read through one transport.
function pagina(semExtensao) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', programa, '--gtest_filter=*Bench'], {
    env: { ...process.env, CORVALINDO_BENCH_FS_MB: String(MB), CORVALINDO_SEM_EXTENSAO: semExtensao ? '1' : '' },
    encoding: 'utf8',
  });
  const valor = (rotulo) => Number(new RegExp(`${rotulo}[^\\n]*?([\\d.]+) MB/s`).exec(r.stdout)?.[1]);
  if (r.status !== 0 || !(valor('writeFile') > 0) || !(valor('readFile') > 0) || !(valor('do cache') > 0)) {
    console.error(r.stdout, r.stderr);
    process.exit(1);
  }
  return { gravar: valor('writeFile'), ler: valor('readFile'), lerCache: valor('do cache') };
}

function mbs(f) {
  const t = process.hrtime.bigint();
  f();
  return MB / (Number(process.hrtime.bigint() - t) / 1e9);
}

const pasta = mkdtempSync(join(tmpdir(), 'bench-fs-'));
const melhor = {};
const anotar = (nome, valor) => { melhor[nome] = Math.max(melhor[nome] ?? 0, valor); return valor.toFixed(0).padStart(10); };
try {
  const origem = join(pasta, 'origem.bin');
  writeFileSync(origem, Buffer.alloc(MB * 1024 * 1024, 7));
  console.log(`${MB} MB, MB/s por rodada`);
  console.log(`carga: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
  const colunas = ['ext.grava', 'ext.lê', 'ext.lê²', 'esq.grava', 'esq.lê', 'esq.lê²', 'cat', 'cat frio', 'cp', 'cp+sync', 'nó lê', 'nó grava'];
  console.log(`rodada${colunas.map((c) => c.padStart(10)).join('')}`);
  for (let i = 1; i <= RODADAS; i++) {
    const ext = pagina(false);
    const esq = pagina(true);
    const cat = mbs(() => execFileSync('sh', ['-c', 'cat "$1" > /dev/null', 'sh', origem]));
    const cp = mbs(() => execFileSync('cp', [origem, join(pasta, 'copia.bin')]));
    execFileSync('dd', [`if=${origem}`, 'iflag=nocache', 'count=0', 'status=none']);
    const catFrio = mbs(() => execFileSync('sh', ['-c', 'cat "$1" > /dev/null', 'sh', origem]));
    const noLe = mbs(() => readFileSync(origem));
    const dados = Buffer.alloc(MB * 1024 * 1024, 9);
    const noGrava = mbs(() => {
      const fd = openSync(join(pasta, 'no.bin'), 'w');
      writeSync(fd, dados);
      fsyncSync(fd);
      closeSync(fd);
    });
    const cpSync = mbs(() => execFileSync('sh', ['-c', 'cp "$1" "$2" && sync "$2"', 'sh', origem, join(pasta, 'copia2.bin')]));
    const valores = { extGrava: ext.gravar, extLe: ext.ler, extLeCache: ext.lerCache, esqGrava: esq.gravar, esqLe: esq.ler,
      esqLeCache: esq.lerCache, cat, catFrio, cp, cpSync, noLe, noGrava };
    console.log(`${String(i).padStart(6)}${Object.entries(valores).map(([nome, v]) => anotar(nome, v)).join('')}`);
  }
  const razao = (a, b) => (melhor[a] / melhor[b]).toFixed(2);
  console.log('melhores, em razão:');
  for (const [rotulo, t] of [['extensão', 'ext'], ['esquema: ', 'esq']]) {
    console.log(`  ${rotulo} gravação ${razao(`${t}Grava`, 'cp')}× cp, ${razao(`${t}Grava`, 'cpSync')}× cp+sync `
      + `(${razao(`${t}Grava`, 'noGrava')}× nó); leitura logo após gravar ${razao(`${t}Le`, 'catFrio')}× cat frio; `
      + `do cache ${razao(`${t}LeCache`, 'cat')}× cat (${razao(`${t}LeCache`, 'noLe')}× nó)`);
  }
  console.log(`carga: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
