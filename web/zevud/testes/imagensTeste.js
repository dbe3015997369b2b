// The picture files of the picture tests and benchmarks, made once by
// fixtures/gerar-imagens.sh (ImageMagick) into a folder under the system's
// temporary folder named by the script's hash, and reused while the script
// stays the same.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const SCRIPT = join(dirname(fileURLToPath(import.meta.url)), 'fixtures', 'gerar-imagens.sh');

/** The folder holding the picture files, made on first use. */
export function pastaImagens() {
  const soma = createHash('sha256').update(readFileSync(SCRIPT)).digest('hex').slice(0, 12);
  const pasta = join(tmpdir(), `corvalindo-imagens-${soma}`);
  if (existsSync(pasta)) return pasta;
  const temp = mkdtempSync(join(tmpdir(), 'corvalindo-imagens-'));
  execFileSync('bash', [SCRIPT, temp], { stdio: ['ignore', 'ignore', 'inherit'] });
  try {
    renameSync(temp, pasta);
  } catch {
    // Another test process made it first.
    rmSync(temp, { recursive: true, force: true });
  }
  return pasta;
}

/** The bytes of one picture file. */
export const bytesImagem = (nome) => readFileSync(join(pastaImagens(), nome));
