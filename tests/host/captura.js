// Screenshots of the X screen the host tests run on (Xvfb), written by the
// committed script capturar-tela.py.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const AQUI = dirname(fileURLToPath(import.meta.url));
/** Where the test run leaves its screenshots. */
export const RESULTADOS = join(AQUI, '..', '..', 'test-results');

/** Writes the whole screen as PNG to test-results/<nome> and returns the path. */
export function capturarTela(nome) {
  mkdirSync(RESULTADOS, { recursive: true });
  const destino = join(RESULTADOS, nome);
  execFileSync('/usr/bin/python3', [join(AQUI, 'capturar-tela.py'), destino], { stdio: ['ignore', 'ignore', 'pipe'] });
  return destino;
}
