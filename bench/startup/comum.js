// What the start-up benchmarks share: running under Xvfb when there is no
// display, and the median.
import { spawnSync } from 'node:child_process';

/** Runs `script` again under xvfb-run when there is no display, and ends with its status. */
export function garantirTela(script) {
  if (process.env.DISPLAY) return;
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, script], { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

export function mediana(v) {
  const o = [...v].sort((a, b) => a - b);
  return o.length % 2 ? o[(o.length - 1) / 2] : (o[o.length / 2 - 1] + o[o.length / 2]) / 2;
}
