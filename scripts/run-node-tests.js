// Runs the logic tests (*.test.js) with node's test runner. Browser tests
// (*.browser.test.js) and host tests (*.host.test.js) have runners of their own.
import { spawnSync } from 'node:child_process';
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
const r = spawnSync(process.execPath, ['--test', ...extra, ...arquivos], { stdio: 'inherit', cwd: raiz });
process.exit(r.status ?? 1);
