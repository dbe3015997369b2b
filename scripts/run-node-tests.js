// Runs the logic tests (*.test.js) with node's test runner. Browser tests
// (*.browser.test.js) and host tests (*.host.test.js) have runners of their own.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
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
const rodar = (lista, opcoes = []) => {
  if (lista.length === 0) return 0;
  const destino = join(pasta, `${relatorios.length}.txt`);
  relatorios.push(destino);
  const saida = [
    '--test-reporter=tap', '--test-reporter-destination=stdout',
    `--test-reporter=${join(raiz, 'scripts', 'relatorio-falhas.js')}`, `--test-reporter-destination=${destino}`,
  ];
  return spawnSync(process.execPath, ['--test', ...saida, ...opcoes, ...extra, ...lista], { stdio: 'inherit', cwd: raiz }).status ?? 1;
};

// Host tests that press keys with xdotool share one display: the keys go to
// whichever window has the focus, so those files run one at a time, after
// the others have run side by side.
const doTeclado = sufixo === '.host.test.js' ? arquivos.filter((a) => /xdotool/.test(readFileSync(a, 'utf8'))) : [];
// A page or program that never answers fails its file after half an hour
// instead of holding the whole run (node 20 counts the timeout per file).
const prazo = sufixo === '.test.js' ? [] : ['--test-timeout=1800000'];
const status = [
  rodar(arquivos.filter((a) => !doTeclado.includes(a)), prazo),
  rodar(doTeclado, ['--test-concurrency=1', ...prazo]),
];
const falhas = relatorios.map((arquivo) => { try { return readFileSync(arquivo, 'utf8'); } catch { return ''; } }).join('');
rmSync(pasta, { recursive: true, force: true });
if (falhas) console.log(`\n== testes que falharam (${sufixo}):\n${falhas}`);
process.exit(status.find((s) => s !== 0) ?? 0);
