// Opening Format Cells on a cell of a 100,000-row sheet inside the real
// web view (WebKitGTK, the test build of the host running the spreadsheet's
// page): the ms from the call to the dialog drawn (one frame), the median
// and the worst of several openings (and each in order: the first ones pay
// for the dialog's first styles), with the machine's load beside them.
// Needs the native build and a display.
//
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/vadevira-formatar/abrir-webkit.js [repetições]
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';

const REPETICOES = Number(process.argv[2] ?? 7);

const ENTRADA = `
import './web/vadevira/main.js';
const saida = {};
const quadro = () => new Promise((ok) => requestAnimationFrame(() => ok()));
async function medir() {
  while (!window.__app) await new Promise((ok) => setTimeout(ok, 50));
  const { wb, grid, app } = window.__app;
  const s = grid.sheet;
  wb.tx('base', () => wb.setContents(s, 0, 0, Array.from({ length: 100000 }, (_, r) => [r, 'Parte ' + r, r / 7, 'Recife'])));
  wb.patchStyle(s, [{ r1: 0, c1: 0, r2: 99999, c2: 0 }], { nf: '#,##0.00' });
  wb.clearHistory();
  grid.select([{ r1: 50000, c1: 0, r2: 50000, c2: 0 }], { r: 50000, c: 0 });
  // The sheet drawn and the work after a 100,000-row entry done, as when
  // a user reaches for the dialog.
  await quadro();
  await new Promise((ok) => setTimeout(ok, 2000));
  await quadro();
  saida.tempos = [];
  for (let i = 0; i < ${REPETICOES}; i++) {
    const t0 = performance.now();
    const fim = app.dialogos.formatCellsDialog('num');
    await quadro();
    saida.tempos.push(performance.now() - t0);
    document.querySelector('.overlay button.cancel').click();
    await fim;
  }
}
medir().catch((e) => { saida.falha = String(e?.stack ?? e); }).finally(() => console.info('resultado: ' + JSON.stringify(saida)));
`;

const carga = () => loadavg()[0].toFixed(1);
const pasta = mkdtempSync(join(tmpdir(), 'bench-formatar-abrir-webkit-'));
try {
  const antes = carga();
  const r = await resultadoDePagina(pasta, ENTRADA, { ms: 300000, identificador: 'quorvane.vadevira', corpo: '<div id="app" class="app-excel"></div>' });
  if (r.falha) throw new Error(r.falha);
  const o = [...r.tempos].sort((a, b) => a - b);
  console.log(`carga da máquina (1 min): ${antes} antes, ${carga()} depois`);
  console.log(`abrir Formatar Células numa planilha de 100.000 linhas (WebKitGTK): mediana ${o[Math.floor(o.length / 2)].toFixed(1)} ms, pior ${o.at(-1).toFixed(1)} ms`);
  console.log(`cada abertura, em ordem: ${r.tempos.map((t) => t.toFixed(0)).join(", ")} ms`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
