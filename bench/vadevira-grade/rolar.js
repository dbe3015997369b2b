// The spreadsheet grid in chromium (the test page web/vadevira/testes/paginaGrade.js):
//   (a) a sheet of 100,000 rows × 30 columns (numbers, texts, dates, formulas)
//       scrolled page by page: the paint of each frame (cells, overlay, scroll
//       bars) and the time between animation frames while scrolling;
//   (b) the repaint after a change of one cell in view;
//   (c) the same on a sheet whose first 10,000 rows are styled (fills,
//       borders, number formats): one-cell change, and scrolling;
//   (d) scrolling by wheel steps (60 pixels, three rows) on the styled sheet.
// Prints median, 95th percentile and maximum in milliseconds.
//   node bench/vadevira-grade/rolar.js [páginas]
import { abrirPaginaTeste } from '../../web/shared/paginaTeste.js';

const PAGINAS = Number(process.argv[2] ?? 200);
const LINHAS = 100000;
const COLUNAS = 30;
const LINHAS_ESTILIZADAS = 10000;

const sessao = await abrirPaginaTeste(`import '../vadevira/testes/paginaGrade.js';`, { titulo: 'Grade' });
const p = sessao.pagina;

const resumo = (nome, v) => {
  const o = [...v].sort((a, b) => a - b);
  const q = (f) => o[Math.min(o.length - 1, Math.floor(f * o.length))];
  console.log(`${nome.padEnd(52)} mediana ${q(0.5).toFixed(2).padStart(7)} ms   p95 ${q(0.95).toFixed(2).padStart(7)} ms   máx ${o[o.length - 1].toFixed(2).padStart(7)} ms   (${o.length})`);
};

try {
  const info = await p.evaluate(([linhas, colunas, estilizadas]) => {
    const g = window.grade;
    const t0 = performance.now();
    g.montar({ largura: 1280, altura: 800 });
    const { book, sheet } = g.estado;
    const dados = [];
    for (let r = 0; r < linhas; r++) {
      const linha = new Array(colunas);
      for (let c = 0; c < colunas; c++) {
        const k = (r * 7 + c) % 10;
        if (c === 0) linha[c] = `Processo ${r + 1}`;
        else if (k < 5) linha[c] = (r * 31 + c * 17) % 100000 / 100;
        else if (k < 7) linha[c] = `Parte ${r % 977}-${c}`;
        else if (k < 9) linha[c] = 45000 + (r % 3000);
        else linha[c] = `=B${r + 1}*2`;
      }
      dados.push(linha);
    }
    book.tx('Carga', () => book.setContents(sheet, 0, 0, dados));
    const carga = performance.now() - t0;
    window.bancada = { estilizadas };
    return { carga, dims: book.dims(sheet) };
  }, [LINHAS, COLUNAS, LINHAS_ESTILIZADAS]);
  console.log(`chromium ${sessao.navegador.version()}; folha ${info.dims.rows.toLocaleString('pt-BR')} × ${info.dims.cols} carregada em ${(info.carga / 1000).toFixed(1)} s; grade 1280 × 800`);

  const rolar = (paginas, passo = 0) => p.evaluate(async ([n, px]) => {
    const { grid } = window.grade.estado;
    grid.scrollTo(0, 0);
    grid.flush();
    const pintura = [];
    const quadros = [];
    const quadro = () => new Promise((ok) => requestAnimationFrame(ok));
    let anterior = await quadro();
    for (let i = 0; i < n; i++) {
      if (px) grid.scrollTo(grid.scrollX, grid.scrollY + px);
      else grid.movePage(1);
      const t0 = performance.now();
      grid.flush();
      pintura.push(performance.now() - t0);
      const agora = await quadro();
      quadros.push(agora - anterior);
      anterior = agora;
    }
    return { pintura, quadros, linha: grid.sel.active.r };
  }, [paginas, passo]);

  const mudarUma = (vezes) => p.evaluate(async (n) => {
    const { grid, book, sheet } = window.grade.estado;
    grid.scrollTo(0, 0);
    grid.selectCell(5, 3);
    grid.flush();
    const repintura = [];
    const transacao = [];
    for (let i = 0; i < n; i++) {
      const t0 = performance.now();
      book.tx('Digitação', () => book.setContents(sheet, 5, 3, [[i * 1.5]]));
      const t1 = performance.now();
      grid.flush();
      repintura.push(performance.now() - t1);
      transacao.push(t1 - t0);
      await new Promise((ok) => requestAnimationFrame(ok));
    }
    return { repintura, transacao };
  }, vezes);

  const r1 = await rolar(PAGINAS);
  resumo(`(a) rolar ${PAGINAS} páginas: pintura por quadro`, r1.pintura);
  resumo('(a) rolar: intervalo entre quadros', r1.quadros);
  const m1 = await mudarUma(100);
  resumo('(b) uma célula mudada: repintura', m1.repintura);
  resumo('(b) uma célula mudada: transação do modelo', m1.transacao);

  const est = await p.evaluate(() => {
    const { book, sheet } = window.grade.estado;
    const n = window.bancada.estilizadas;
    const t0 = performance.now();
    book.tx('Formatar', () => {
      for (let r = 0; r < n; r++) {
        const k = r % 4;
        const patch = k === 0 ? { bg: '#eaf3ea' } : k === 1 ? { bb: { s: 'thin', c: '#999999' } } : k === 2 ? { nf: '#,##0.00' } : { b: true, fc: '#1f4e79' };
        book.patchStyle(sheet, [{ r1: r, c1: 0, r2: r, c2: 29 }], patch);
      }
    });
    return { ms: performance.now() - t0, celulas: sheet.cells.size };
  });
  console.log(`(c) ${LINHAS_ESTILIZADAS.toLocaleString('pt-BR')} linhas estilizadas (${est.celulas.toLocaleString('pt-BR')} células com estilo) em ${(est.ms / 1000).toFixed(1)} s`);
  const m2 = await mudarUma(100);
  resumo('(c) uma célula mudada: repintura', m2.repintura);
  resumo('(c) uma célula mudada: transação do modelo', m2.transacao);
  const r2 = await rolar(Math.min(PAGINAS, 400));
  resumo('(c) rolar: pintura por quadro', r2.pintura);
  resumo('(c) rolar: intervalo entre quadros', r2.quadros);
  const r3 = await rolar(PAGINAS, 60);
  resumo(`(d) ${PAGINAS} passos da roda: pintura por quadro`, r3.pintura);
  resumo('(d) roda: intervalo entre quadros', r3.quadros);
  if (p.erros.length) console.log('erros na página:', p.erros);
} finally {
  await sessao.fechar();
}
