// Timing for the benchmarks: the median of several runs, in milliseconds.
import { performance } from 'node:perf_hooks';

export function mediana(tempos) {
  const ordenados = [...tempos].sort((a, b) => a - b);
  return ordenados[Math.floor(ordenados.length / 2)];
}

/** The median time of `vezes` runs of `funcao` (which may be asynchronous). */
export async function medir(funcao, vezes = 5) {
  const tempos = [];
  for (let i = 0; i < vezes; i++) {
    const t0 = performance.now();
    await funcao();
    tempos.push(performance.now() - t0);
  }
  return mediana(tempos);
}
