// Runs the logic tests (*.test.js) with node's test runner. Browser tests
// (*.browser.test.js) and host tests (*.host.test.js) have runners of their own.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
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
const rodar = (lista, opcoes = []) => {
  if (lista.length === 0) return 0;
  const argumentos = ['--test', ...saidaPara(novoRelatorio()), ...opcoes, ...extra, ...lista];
  return spawnSync(process.execPath, argumentos, { stdio: 'inherit', cwd: raiz }).status ?? 1;
};

/** Starts an Xvfb of its own on a free display: its number and the process. */
function abrirTela() {
  return new Promise((resolve, reject) => {
    const x = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'pipe', 'ignore'] });
    let lido = '';
    x.on('error', reject);
    x.on('exit', (codigo) => reject(new Error(`o Xvfb terminou antes de abrir a tela (${codigo})`)));
    x.stdout.on('data', (parte) => {
      lido += parte;
      if (lido.includes('\n')) resolve({ tela: `:${lido.trim()}`, x });
    });
  });
}

/**
 * Runs each file under a display of its own, `vagas` files at a time; the
 * output of a file is printed whole when it ends.
 */
async function rodarEmTelas(lista, opcoes, vagas) {
  const fila = [...lista];
  let status = 0;
  const trabalhador = async () => {
    for (let arquivo = fila.shift(); arquivo; arquivo = fila.shift()) {
      const destino = novoRelatorio();
      let tela, x;
      try {
        ({ tela, x } = await abrirTela());
      } catch (erro) {
        const motivo = `${arquivo}: não foi possível abrir uma tela para o teste (${erro.message})`;
        console.log(`not ok - ${motivo}`);
        writeFileSync(destino, `${motivo}\n`);
        status = 1;
        continue;
      }
      const saida = [];
      const codigo = await new Promise((resolve) => {
        const p = spawn(process.execPath, ['--test', ...saidaPara(destino), ...opcoes, ...extra, arquivo],
          { cwd: raiz, env: { ...process.env, DISPLAY: tela }, stdio: ['ignore', 'pipe', 'pipe'] });
        p.stdout.on('data', (parte) => saida.push(parte));
        p.stderr.on('data', (parte) => saida.push(parte));
        p.on('close', (c) => resolve(c ?? 1));
      });
      x.removeAllListeners('exit');
      x.kill();
      process.stdout.write(`# ${arquivo} (tela ${tela})\n${Buffer.concat(saida)}`);
      if (codigo !== 0) status = codigo;
    }
  };
  await Promise.all(Array.from({ length: Math.min(vagas, lista.length) }, trabalhador));
  return status;
}

// Host tests that press keys with xdotool must not share a display: the keys
// go to whichever window has the focus. They run after the others, one at a
// time on the run's display or each on a display of its own.
const doTeclado = sufixo.endsWith('.host.test.js') ? arquivos.filter((a) => /xdotool/.test(readFileSync(a, 'utf8'))) : [];
// A page or program that never answers fails its file after half an hour
// instead of holding the whole run (node 20 counts the timeout per file).
const prazo = sufixo === '.test.js' ? [] : ['--test-timeout=1800000'];
// Where there are cores to spare, the keyboard files run side by side, each
// with a display (and so a focus) of its own.
const telas = Math.min(3, Math.floor(availableParallelism() / 3));
const status = [rodar(arquivos.filter((a) => !doTeclado.includes(a)), prazo)];
status.push(telas > 1 ? await rodarEmTelas(doTeclado, prazo, telas) : rodar(doTeclado, ['--test-concurrency=1', ...prazo]));
const falhas = relatorios.map((arquivo) => { try { return readFileSync(arquivo, 'utf8'); } catch { return ''; } }).join('');
rmSync(pasta, { recursive: true, force: true });
if (falhas) console.log(`\n== testes que falharam (${sufixo}):\n${falhas}`);
process.exit(status.find((s) => s !== 0) ?? 0);
