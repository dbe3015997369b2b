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
// Then the editors' road: a page in the real program (the test build of
// the host) saves a 50 MB and a 200 MB document through the shared
// `saveFile` with the bytes a writer holds ("estrada"), next to
// `fs.writeFile` of the same bytes ("direto") and to the road through a
// Blob that the writers took before ("via Blob"), each printed as its ratio
// to cp+sync of a file of the same size.
// Needs the native build (bash scripts/build-native.sh); starts Xvfb itself.
//
//   node bench/fs/ler-gravar.js [MB] [rodadas] [--so-estrada]
import { execFileSync, spawnSync } from 'node:child_process';
import { closeSync, fsyncSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'esbuild';
import { BUILD, RAIZ } from '../../tests/host/programa.js';

const argumentos = process.argv.slice(2).filter((a) => a !== '--so-estrada');
const SO_ESTRADA = process.argv.includes('--so-estrada');
const MB = Number(argumentos[0] ?? 100);
const RODADAS = Number(argumentos[1] ?? 3);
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

const ESTRADA_MB = [50, 200];
const ESTRADA_PAGINA = (pasta) => `
import { saveFile } from './web/shared/io.js';
import { fs, janela } from './web/shared/hospedeiro.js';
const PASTA = ${JSON.stringify(pasta)};
const r = {};
try {
  for (const mb of ${JSON.stringify(ESTRADA_MB)}) {
    // Filled page by page, as a writer's output is: no page left untouched.
    const bytes = new Uint8Array(mb * 1048576);
    for (let i = 0; i < bytes.length; i += 4096) bytes[i] = i & 255;
    const medir = async (nome, f) => {
      const caminho = PASTA + '/' + nome + '-' + mb + '.bin';
      const t = performance.now();
      await f(caminho);
      r[nome + mb] = performance.now() - t;
      await fs.remove(caminho);
    };
    await medir('direto', (c) => fs.writeFile(c, bytes));
    await medir('estrada', (c) => saveFile(bytes, 'Documento.pdf', [], { name: 'Documento.pdf', path: c }));
    await medir('blob', (c) => saveFile(new Blob([bytes], { type: 'application/pdf' }), 'Documento.pdf', [], { name: 'Documento.pdf', path: c }));
  }
  console.info('estrada: ' + JSON.stringify(r));
} catch (e) {
  console.info('estrada: ' + JSON.stringify({ falha: String(e && e.stack || e) }));
}
await janela.destruir();
`;

// Milliseconds of each save of the editors' road, in one start of the program.
async function estrada(pasta) {
  const paginas = join(pasta, 'paginas');
  const execucao = join(pasta, 'run');
  const saida = join(pasta, 'saida');
  for (const p of [paginas, saida]) mkdirSync(p, { recursive: true });
  mkdirSync(execucao, { recursive: true, mode: 0o700 });
  await build({
    stdin: { contents: ESTRADA_PAGINA(saida), resolveDir: RAIZ, sourcefile: 'estrada.js', loader: 'js' },
    bundle: true, format: 'esm', outfile: join(paginas, 'estrada.js'), loader: { '.svg': 'text' }, logLevel: 'error',
  });
  writeFileSync(join(paginas, 'estrada.html'), '<!doctype html><html lang="pt-BR"><head><meta charset="utf-8">'
    + '<script type="module" src="estrada.js"></script></head><body></body></html>');
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', join(BUILD, 'corvalindo-teste-host')], {
    env: {
      ...process.env, CORVALINDO_DIAGNOSTICO: '1', HOME: join(pasta, 'casa'), XDG_RUNTIME_DIR: execucao,
      XDG_DATA_HOME: join(pasta, 'dados'), XDG_CACHE_HOME: join(pasta, 'cache'), XDG_CONFIG_HOME: join(pasta, 'config'),
      CORVALINDO_TESTE_ID: 'quorvane.zevud', CORVALINDO_TESTE_PAGINAS: paginas, CORVALINDO_TESTE_PAGINA: 'estrada.html',
      CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
    },
    encoding: 'utf8',
    timeout: 300000,
    killSignal: 'SIGKILL',
  });
  const linha = /estrada: (\{.*\})/.exec(`${r.stdout}\n${r.stderr}`)?.[1];
  const valores = linha && JSON.parse(linha);
  if (!valores || valores.falha) {
    console.error(valores?.falha ?? `${r.stdout}\n${r.stderr}`);
    process.exit(1);
  }
  return valores;
}

function mbs(f, mb = MB) {
  const t = process.hrtime.bigint();
  f();
  return mb / (Number(process.hrtime.bigint() - t) / 1e9);
}

const pasta = mkdtempSync(join(tmpdir(), 'bench-fs-'));
const melhor = {};
const anotar = (nome, valor) => { melhor[nome] = Math.max(melhor[nome] ?? 0, valor); return valor.toFixed(0).padStart(10); };
try {
  if (!SO_ESTRADA) planoDoPlugin();
  await planoDaEstrada();
} finally {
  rmSync(pasta, { recursive: true, force: true });
}

// The editors' road, best of the rounds, each next to cp+sync of its size.
async function planoDaEstrada() {
  const origens = Object.fromEntries(ESTRADA_MB.map((mb) => {
    const origem = join(pasta, `origem-${mb}.bin`);
    writeFileSync(origem, Buffer.alloc(mb * 1048576, 7));
    return [mb, origem];
  }));
  const melhorE = {};
  const anotarE = (nome, valor) => { melhorE[nome] = Math.max(melhorE[nome] ?? 0, valor); return valor.toFixed(0).padStart(10); };
  console.log('estrada dos editores (saveFile dos bytes), MB/s por rodada');
  console.log(`carga: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
  const colunas = ESTRADA_MB.flatMap((mb) => ['estrada', 'direto', 'via Blob', 'cp+sync'].map((c) => `${c} ${mb}`));
  console.log(`rodada${colunas.map((c) => c.padStart(14)).join('')}`);
  for (let i = 1; i <= RODADAS; i++) {
    const ms = await estrada(join(pasta, `estrada-${i}`));
    const linha = [];
    for (const mb of ESTRADA_MB) {
      const cpSync = mbs(() => execFileSync('sh', ['-c', 'cp "$1" "$2" && sync "$2"', 'sh', origens[mb], join(pasta, 'copia-e.bin')]), mb);
      rmSync(join(pasta, 'copia-e.bin'));
      for (const [nome, v] of [['estrada', mb / (ms[`estrada${mb}`] / 1000)], ['direto', mb / (ms[`direto${mb}`] / 1000)],
        ['blob', mb / (ms[`blob${mb}`] / 1000)], ['cpSync', cpSync]]) linha.push(anotarE(`${nome}${mb}`, v).padStart(14));
    }
    console.log(`${String(i).padStart(6)}${linha.join('')}`);
  }
  const razao = (a, b) => (melhorE[a] / melhorE[b]).toFixed(2);
  console.log('melhores, em razão:');
  for (const mb of ESTRADA_MB) {
    console.log(`  estrada ${mb} MB: ${razao(`estrada${mb}`, `cpSync${mb}`)}× cp+sync (direto ${razao(`direto${mb}`, `cpSync${mb}`)}×, `
      + `via Blob ${razao(`blob${mb}`, `cpSync${mb}`)}×; estrada ${razao(`estrada${mb}`, `direto${mb}`)}× direto)`);
  }
  console.log(`carga: ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
}

function planoDoPlugin() {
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
}
