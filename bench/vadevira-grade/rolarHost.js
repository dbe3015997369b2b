// The grid scrolled in the real web view (the test build of the host,
// WebKitGTK under Xvfb) on the benchmarks' 20,000-row workbook, without
// keys: page by page (Page Down, each frame a full paint) and by wheel
// steps of three rows (each frame moves the picture and paints the rows it
// uncovered). Prints the paint per frame and the time between animation
// frames, and what moving the picture costs each way WebKitGTK may do it:
// the canvas drawn onto itself, or through a second canvas as the grid does.
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/vadevira-grade/rolarHost.js [quadros]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';

const QUADROS = Number(process.argv[2] ?? 120);

const ENTRADA = `
import './web/vadevira/funcoes/index.js';
import { GridView } from './web/vadevira/grade/grade.js';
import { livroGrande } from './bench/vadevira-arquivos/livroGrande.js';
const diga = (rotulo, valor) => console.info(rotulo + ': ' + JSON.stringify(valor));
const QUADROS = ${QUADROS};
const quadro = () => new Promise((ok) => requestAnimationFrame(ok));
try {
  await document.fonts.ready;
  const book = livroGrande(20000);
  const host = document.getElementById('app');
  Object.assign(host.style, { position: 'fixed', inset: '0' });
  const grid = new GridView(host, book);
  grid.selectCell(0, 0);
  grid.flush();
  const rolar = async (passo) => {
    grid.scrollTo(0, 0);
    grid.flush();
    const pintura = [];
    const quadros = [];
    let anterior = await quadro();
    for (let i = 0; i < QUADROS; i++) {
      if (passo) grid.scrollTo(grid.scrollX, grid.scrollY + passo);
      else grid.movePage(1);
      const t0 = performance.now();
      grid.flush();
      pintura.push(performance.now() - t0);
      const agora = await quadro();
      quadros.push(agora - anterior);
      anterior = agora;
    }
    return { pintura, quadros };
  };
  const pagina = await rolar(0);
  const roda = await rolar(60);
  // A strip of most of the grid's height moved down by three rows, each way.
  const base = grid.base;
  const ctx = grid.ctxBase;
  const aux = document.createElement('canvas');
  aux.width = base.width;
  aux.height = base.height;
  const ctxAux = aux.getContext('2d', { alpha: false });
  const altura = base.height - 60;
  const copia = (sobreSi) => {
    const v = [];
    for (let i = 0; i < 40; i++) {
      const t0 = performance.now();
      if (sobreSi) ctx.drawImage(base, 0, 0, base.width, altura, 0, 60, base.width, altura);
      else {
        ctxAux.drawImage(base, 0, 0, base.width, altura, 0, 0, base.width, altura);
        ctx.drawImage(aux, 0, 0, base.width, altura, 0, 60, base.width, altura);
      }
      ctx.getImageData(0, 0, 1, 1);
      v.push(performance.now() - t0);
    }
    return v;
  };
  const sobreSi = copia(true);
  const porOutra = copia(false);
  diga('resultado', { largura: grid.w, altura: grid.h, linhasPorPagina: grid.visibleRows(), pagina, roda, sobreSi, porOutra });
} catch (e) {
  diga('resultado', { falha: String(e) + ' ' + (e && e.stack) });
}
`;

const resumo = (nome, v) => {
  const o = [...v].sort((a, b) => a - b);
  const q = (f) => o[Math.min(o.length - 1, Math.floor(f * o.length))];
  console.log(`${nome.padEnd(50)} mediana ${q(0.5).toFixed(2).padStart(7)} ms   p95 ${q(0.95).toFixed(2).padStart(7)} ms   máx ${o[o.length - 1].toFixed(2).padStart(7)} ms   (${o.length})`);
};

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-rolar-host-'));
try {
  const r = await resultadoDePagina(pasta, ENTRADA, { ms: 300000, identificador: 'quorvane.vadevira', corpo: '<div id="app"></div>' });
  if (r.falha) throw new Error(r.falha);
  console.log(`WebKitGTK, grade ${r.largura} × ${r.altura}, ${r.linhasPorPagina} linhas por página, 20.000 linhas`);
  resumo(`Page Down, ${QUADROS} páginas: pintura por quadro`, r.pagina.pintura);
  resumo('Page Down: intervalo entre quadros', r.pagina.quadros);
  resumo(`roda, ${QUADROS} passos de 3 linhas: pintura por quadro`, r.roda.pintura);
  resumo('roda: intervalo entre quadros', r.roda.quadros);
  resumo('faixa deslocada: a tela desenhada sobre si', r.sobreSi);
  resumo('faixa deslocada: por uma segunda tela', r.porOutra);
} finally {
  rmSync(pasta, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
