// Runs the logic tests (*.test.js) with node's test runner. Browser tests
// (*.browser.test.js) and host tests (*.host.test.js) have runners of their own.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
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
const rodar = (lista, opcoes = []) =>
  lista.length === 0 ? 0 : (spawnSync(process.execPath, ['--test', ...opcoes, ...extra, ...lista], { stdio: 'inherit', cwd: raiz }).status ?? 1);

// Host tests that press keys with xdotool share one display: the keys go to
// whichever window has the focus, so those files run one at a time, after
// the others have run side by side.
const doTeclado = sufixo === '.host.test.js' ? arquivos.filter((a) => /xdotool/.test(readFileSync(a, 'utf8'))) : [];
const status = [
  rodar(arquivos.filter((a) => !doTeclado.includes(a))),
  rodar(doTeclado, ['--test-concurrency=1']),
];
process.exit(status.find((s) => s !== 0) ?? 0);
