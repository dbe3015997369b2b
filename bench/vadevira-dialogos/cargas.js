// The dialogs' workloads at real size, shared by the Node run (dialogos.js)
// and the WebKitGTK run (webkit.js): a workbook of 3 sheets × 100,000 rows
// × 10 columns over the page-less grid; "Localizar Tudo" over the
// workbook, "Localizar Próxima" from the middle, "Substituir Tudo" of
// 100,000 hits and its undo, and the "Inserir Função" list filtered once
// per keystroke of a typed query.
import '../../web/vadevira/funcoes/index.js';
import { gradeFalsa } from '../../web/vadevira/testes/gradeFalsa.js';
import { acertosDoLivro, funcoesFiltradas, proximoDoLivro, substituirAcertos } from '../../web/vadevira/dialogos.js';

export const FOLHAS = 3;
export const LINHAS = 100000;
export const COLUNAS = 10;

/** The workbook: column A of every sheet holds "Processo <n>" (the hits), the others numbers and texts. */
export function montarLivro() {
  const g = gradeFalsa();
  const wb = g.wb;
  for (let f = 1; f < FOLHAS; f++) wb.addSheet(`Planilha${f + 1}`);
  for (const sheet of wb.sheets) {
    const linhas = Array.from({ length: LINHAS }, (_, r) => Array.from({ length: COLUNAS }, (__, c) => {
      if (c === 0) return `Processo ${r + 1}`;
      if (c % 3 === 1) return (r * 7919 + c) % 100000;
      return `Parte ${(r * 31 + c) % 5000} Ltda`;
    }));
    wb.tx('base', () => wb.setContents(sheet, 0, 0, linhas));
  }
  wb.clearHistory();
  const app = { wb, grid: g, activateSheet(s) { g.sheet = s; } };
  return { app, g, wb };
}

const um = (r, c) => ({ r1: r, c1: c, r2: r, c2: c });
const opcoes = (extra) => ({ consulta: 'processo', livro: true, porColunas: false, formulas: false, caso: false, inteira: false, ...extra });

/** [name, run(m) → its result, undo?] each over a workbook from montarLivro. */
export const CARGAS = {
  tudo: ['Localizar Tudo na pasta de trabalho (300.000 acertos)', (m) => {
    m.g.select([um(0, 0)], { r: 0, c: 0 });
    return acertosDoLivro(m.app, opcoes()).length;
  }],
  proxima: ['Localizar Próxima a partir do meio', (m) => {
    m.g.sheet = m.wb.sheets[1];
    m.g.select([um(LINHAS / 2, 5)], { r: LINHAS / 2, c: 5 });
    const o = opcoes({ consulta: 'processo 77777' });
    return proximoDoLivro(m.app, o)?.r;
  }],
  substituir: ['Substituir Tudo de 100.000 acertos (uma planilha)', (m) => {
    m.g.sheet = m.wb.sheets[0];
    m.g.select([um(0, 0)], { r: 0, c: 0 });
    const o = opcoes({ livro: false, substituto: 'Proc.' });
    return substituirAcertos(m.app, acertosDoLivro(m.app, o), o);
  }, true],
};

/** The function list filtered at each keystroke of `consulta`: the slowest keystroke in ms and the list sizes. */
export function filtrarPorTecla(catalogo, consulta = 'procura') {
  let pior = 0;
  const tamanhos = [];
  for (let i = 1; i <= consulta.length; i++) {
    const t0 = performance.now();
    tamanhos.push(funcoesFiltradas(catalogo, 'Todas', consulta.slice(0, i)).length);
    pior = Math.max(pior, performance.now() - t0);
  }
  return { pior, tamanhos };
}
