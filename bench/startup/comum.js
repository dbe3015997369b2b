// What the start-up benchmarks share: running under Xvfb when there is no
// display, one timed start of a program, and the median.
import { spawnSync } from 'node:child_process';
import { iniciarPrograma } from '../../tests/host/programa.js';

/** Runs `script` (with `argumentos`) again under xvfb-run when there is no display, and ends with its status. */
export function garantirTela(script, argumentos = []) {
  if (process.env.DISPLAY) return;
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, script, ...argumentos], { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

export function mediana(v) {
  const o = [...v].sort((a, b) => a - b);
  return o.length % 2 ? o[(o.length - 1) / 2] : (o[o.length / 2 - 1] + o[o.length / 2]) / 2;
}

/**
 * Starts corvalindo-<codigo> with `argumentos` and waits for its page's line
 * "<codigo>: <marca> {…}": the time since the start and the state it printed.
 */
export async function medirPartida(codigo, argumentos, marca) {
  const p = iniciarPrograma(codigo, { argumentos });
  const prefixo = `${codigo}: ${marca} `;
  try {
    const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(prefixo), 120000);
    return { ms: e.ms, estado: JSON.parse(e.texto.slice(e.texto.indexOf(prefixo) + prefixo.length)) };
  } finally {
    p.encerrar();
    await p.fim;
  }
}
