// Helpers shared by the spreadsheet benchmarks: the command line
// ([repetições] [carga…]), wall and CPU clocks, medians, and small engine
// operations for the check lines.
import { FormulaEngine } from '../../web/vadevira/engine.js';

export const REPETICOES = Number(process.argv[2] ?? 5);
const ESCOLHIDAS = new Set(process.argv.slice(3));
/** Whether workload `letra` runs: all of them when none was named. */
export const roda = (letra) => ESCOLHIDAS.size === 0 || ESCOLHIDAS.has(letra);

export const gc = globalThis.gc ?? (() => {});
export const agora = () => performance.now();
export const cpu = () => { const u = process.cpuUsage(); return (u.user + u.system) / 1000; };
// Wall time, and the process's CPU time beside it: on a shared machine the
// wall time also counts the turns other processes take.
export const fmt = ([ms, cpuMs]) => `${ms.toFixed(1)} ms (CPU ${cpuMs.toFixed(1)} ms)`;
export const medianaPar = (xs) => [...xs].sort((a, b) => a[0] - b[0])[Math.floor(xs.length / 2)];

/** [[wall ms, CPU ms], result of fn]. */
export function cronometrar(fn) {
  const c0 = cpu();
  const t0 = agora();
  const r = fn();
  return [[agora() - t0, cpu() - c0], r];
}

/** An engine with one sheet loaded from rows. */
export function carregar(linhas) {
  const eng = new FormulaEngine();
  eng.addSheet('Planilha1');
  eng.setSheetContent(0, linhas);
  return eng;
}

/** The value of a cell of the first sheet, as the check lines print it. */
export const ler = (eng, row, col) => {
  const v = eng.getCellValue({ sheet: 0, row, col });
  return v && v.value ? v.value : v;
};

/** Changes one cell and reads another back, for the check line. */
export function mudarE(eng, [row, col], valor, [lr, lc], nome) {
  eng.setCellContents({ sheet: 0, row, col }, valor);
  return `${nome} = ${ler(eng, lr, lc)}`;
}
