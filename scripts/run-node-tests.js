// Runs the test files of one kind with node's test runner: the logic tests
// (*.test.js) by default, or the files ending in the suffix given
// (.browser.test.js, .host.test.js).
//
// Logic tests go to node's own runner. Browser and host files go through a
// pool of our own: each file is a `node --test` process, the longest files
// (by the times in scripts/duracoes-testes.json) start first so that none is
// left running alone at the end, and each host file gets an Xvfb display of
// its own, so keys pressed with xdotool reach the window of that file.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { acharTestes } from './find-tests.js';

const raiz = join(dirname(fileURLToPath(import.meta.url)), '..');
const sufixo = process.argv[2] ?? '.test.js';
const excluir = sufixo === '.test.js' ? ['.browser.test.js', '.host.test.js'] : [];
const arquivos = acharTestes(raiz, sufixo, excluir);
if (arquivos.length === 0) {
  console.log(`nenhum teste ${sufixo}`);
  process.exit(0);
}
const extra = process.env.CORVALINDO_TEST_ARGS ? process.env.CORVALINDO_TEST_ARGS.split(' ') : [];
// The cores this process may run on: availableParallelism follows the
// affinity mask (taskset, a cgroup's cpuset), not the machine's count.
const nucleos = availableParallelism();

// Besides the usual report, each run writes its failures to a file of their
// own, printed together once every run has ended.
const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-falhas-'));
const relatorios = [];
const saidaPara = (destino) => [
  '--test-reporter=tap', '--test-reporter-destination=stdout',
  `--test-reporter=${join(raiz, 'scripts', 'relatorio-falhas.js')}`, `--test-reporter-destination=${destino}`,
];
const novoRelatorio = () => {
  const destino = join(pasta, `${relatorios.length}.txt`);
  relatorios.push(destino);
  return destino;
};

/**
 * Starts an Xvfb of its own on a free display: its number and the process.
 * `-noreset`: by default the server resets when its last client leaves, and
 * a program that connects during that reset is dropped before it is
 * answered ("DISPLAY ausente ou inacessível"). A file whose tests start a
 * program right after the last one closed meets that on a busy machine.
 */
function abrirTela() {
  return new Promise((resolve, reject) => {
    const x = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'], { stdio: ['ignore', 'pipe', 'ignore'] });
    let lido = '';
    x.on('error', reject);
    x.on('exit', (codigo) => reject(new Error(`o Xvfb terminou antes de abrir a tela (${codigo})`)));
    x.stdout.on('data', (parte) => {
      lido += parte;
      if (lido.includes('\n')) resolve({ tela: `:${lido.trim()}`, x });
    });
  });
}

/** Seconds each file took in an earlier run, by path from the root. */
function duracoesConhecidas() {
  try {
    return JSON.parse(readFileSync(join(raiz, 'scripts', 'duracoes-testes.json'), 'utf8'));
  } catch {
    return {};
  }
}

/**
 * Runs each file as a process of its own, `vagas` at a time, longest first
 * (a file with no known time counts as long: it may be a new slow one).
 * With `telas`, each file runs under an Xvfb display of its own. The output
 * of a file is printed whole when it ends.
 */
async function rodarEmPiscina(lista, opcoes, { vagas, telas }) {
  const conhecidas = duracoesConhecidas();
  const maior = Math.max(0, ...Object.values(conhecidas));
  const duracao = (arquivo) => conhecidas[relative(raiz, arquivo)] ?? maior;
  const fila = [...lista].sort((a, b) => duracao(b) - duracao(a));
  const medidas = [];
  let status = 0;
  const trabalhador = async () => {
    for (let arquivo = fila.shift(); arquivo; arquivo = fila.shift()) {
      const destino = novoRelatorio();
      const nome = relative(raiz, arquivo);
      let tela, x;
      if (telas) {
        try {
          ({ tela, x } = await abrirTela());
        } catch (erro) {
          const motivo = `${nome}: não foi possível abrir uma tela para o teste (${erro.message})`;
          console.log(`not ok - ${motivo}`);
          writeFileSync(destino, `${motivo}\n`);
          status = 1;
          continue;
        }
      }
      const inicio = Date.now();
      const saida = [];
      const ambiente = tela ? { ...process.env, DISPLAY: tela } : process.env;
      const codigo = await new Promise((resolve) => {
        const p = spawn(process.execPath, ['--test', ...saidaPara(destino), ...opcoes, ...extra, arquivo],
          { cwd: raiz, env: ambiente, stdio: ['ignore', 'pipe', 'pipe'] });
        p.stdout.on('data', (parte) => saida.push(parte));
        p.stderr.on('data', (parte) => saida.push(parte));
        p.on('close', (c) => resolve(c ?? 1));
      });
      if (x) {
        x.removeAllListeners('exit');
        x.kill();
      }
      const segundos = (Date.now() - inicio) / 1000;
      medidas.push([nome, segundos]);
      process.stdout.write(`# ${nome}${tela ? ` (tela ${tela})` : ''}: ${segundos.toFixed(1)} s\n${Buffer.concat(saida)}`);
      if (codigo !== 0) status = codigo;
    }
  };
  await Promise.all(Array.from({ length: Math.min(vagas, lista.length) }, trabalhador));
  medidas.sort((a, b) => b[1] - a[1]);
  console.log(`# os mais longos: ${medidas.slice(0, 6).map(([n, s]) => `${n} ${s.toFixed(0)} s`).join(', ')}`);
  // CORVALINDO_DURACOES=<pasta> keeps this run's times there, to refresh the table above.
  if (process.env.CORVALINDO_DURACOES) {
    const tabela = Object.fromEntries(medidas.map(([n, s]) => [n, Math.round(s)]));
    writeFileSync(join(process.env.CORVALINDO_DURACOES, `duracoes${sufixo.replace('.test.js', '')}.json`), `${JSON.stringify(tabela, null, 1)}\n`);
  }
  return status;
}

let status;
if (sufixo === '.test.js') {
  // Logic tests mostly compute, but some wait on openssl, qpdf or a server
  // of their own: a file per core, and two on a single core.
  const concorrencia = Math.max(2, nucleos);
  console.log(`# ${arquivos.length} arquivos, ${concorrencia} de cada vez (${nucleos} núcleos)`);
  const argumentos = ['--test', ...saidaPara(novoRelatorio()), `--test-concurrency=${concorrencia}`, ...extra, ...arquivos];
  status = spawnSync(process.execPath, argumentos, { stdio: 'inherit', cwd: raiz }).status ?? 1;
} else {
  // A browser file spends much of its time waiting for pages to load and
  // answer: half again as many files as cores keep the cores busy. A program
  // file starts WebKitGTK processes of its own, heavier than a page: a file
  // per core.
  const host = sufixo.endsWith('.host.test.js');
  const vagas = Math.max(2, host ? nucleos : Math.round(nucleos * 1.5));
  console.log(`# ${arquivos.length} arquivos, ${vagas} de cada vez (${nucleos} núcleos)`);
  // A page or program that never answers fails its file after half an hour
  // instead of holding the whole run (node 20 counts the timeout per file).
  status = await rodarEmPiscina(arquivos, ['--test-timeout=1800000'], { vagas, telas: host });
}
const falhas = relatorios.map((arquivo) => { try { return readFileSync(arquivo, 'utf8'); } catch { return ''; } }).join('');
rmSync(pasta, { recursive: true, force: true });
if (falhas) console.log(`\n== testes que falharam (${sufixo}):\n${falhas}`);
process.exit(status);
