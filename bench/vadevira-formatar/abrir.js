// Opening Format Cells on a cell of a 100,000-row sheet, on the built page
// in chromium: the ms from the call to the dialog drawn (one frame), the
// median of several openings. Prints the machine's load beside the figure.
// Usage: node bench/vadevira-formatar/abrir.js [repetições]
import { loadavg } from 'node:os';
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js';
import { abrirVadevira } from '../../web/vadevira/testes/janelaVadevira.js';

const REPETICOES = Number(process.argv[2] ?? 7);
console.log(`carga da máquina (1 min): ${loadavg()[0].toFixed(1)}`);
const servidor = await servirWeb();
const navegador = await abrirNavegador();
try {
  const ctx = await navegador.newContext({ viewport: { width: 1500, height: 900 } });
  const p = await abrirVadevira(ctx, servidor.url);
  const tempos = await p.evaluate(async (vezes) => {
    const { wb, grid, app } = window.__app;
    const s = grid.sheet;
    wb.tx('base', () => wb.setContents(s, 0, 0, Array.from({ length: 100000 }, (_, r) => [r, `Parte ${r}`, r / 7, 'Recife'])));
    wb.patchStyle(s, [{ r1: 0, c1: 0, r2: 99999, c2: 0 }], { nf: '#,##0.00' });
    wb.clearHistory();
    grid.select([{ r1: 50000, c1: 0, r2: 50000, c2: 0 }], { r: 50000, c: 0 });
    const quadro = () => new Promise((ok) => requestAnimationFrame(() => ok()));
    const out = [];
    for (let i = 0; i < vezes; i++) {
      const t0 = performance.now();
      const fim = app.dialogos.formatCellsDialog('num');
      await quadro();
      out.push(performance.now() - t0);
      document.querySelector('.overlay button.cancel').click();
      await fim;
    }
    return out;
  }, REPETICOES);
  tempos.sort((a, b) => a - b);
  console.log(`abrir Formatar Células numa planilha de 100.000 linhas (chromium): mediana ${tempos[Math.floor(tempos.length / 2)].toFixed(1)} ms, pior ${tempos.at(-1).toFixed(1)} ms`);
  await ctx.close();
} finally {
  await navegador.close();
  await servidor.fechar();
}
