// Test support (never bundled): the grid's logic without a page. A plain
// object with GridView's geometry, selection, navigation, text and
// conditional-format methods over a real workbook model, whose painting
// calls only count, and whose text widths are 7 pixels per character.
import { misturar } from '../grade/misturar.js';
import { metodosGeometria } from '../grade/geometria.js';
import { metodosSelecao, copySelection } from '../grade/selecao.js';
import { metodosNavegacao } from '../grade/navegacao.js';
import { metodosTexto } from '../grade/texto.js';
import { metodosCondicional } from '../grade/condicional.js';
import { defaultView } from '../folha.js';
import { BookModel } from '../livro.js';
import { colLetters } from '../formula.js';

export const LARGURA_CARACTERE = 7;

/** A workbook with one sheet and a page-less grid of w × h pixels on it. */
export function gradeFalsa({ w = 1000, h = 560, book = new BookModel() } = {}) {
  const sheet = book.sheets[0] ?? book.addSheet();
  const g = misturar({}, metodosGeometria, metodosSelecao, metodosNavegacao, metodosTexto, metodosCondicional);
  return Object.assign(g, {
    wb: book, sheet, w, h, zoom: 1, scrollX: 0, scrollY: 0, showHeaders: true, showFormulas: false, hdrW: 32,
    sel: copySelection(defaultView().sel), tabStartCol: null, edit: null,
    fontCache: new Map(), widthCache2: new Map(), dispCache: new Map(), dupCache: new WeakMap(),
    ctxMedida: { font: '', measureText: (t) => ({ width: t.length * LARGURA_CARACTERE }) },
    pinturas: 0, selecoes: 0,
    hooks: { onSelect() { g.selecoes++; } },
    invalidate() { g.pinturas++; },
    invalidateOver() {},
  });
}

/** Writes rows of contents at (r, c) in one step. */
export function escrever(g, r, c, linhas) {
  g.wb.tx('Teste', () => g.wb.setContents(g.sheet, r, c, linhas));
}

/** The active cell and current range as text: "B2 B2:C3". */
export function onde(g) {
  const nome = (r, c) => colLetters(c) + (r + 1);
  const x = g.curRange;
  return `${nome(g.sel.active.r, g.sel.active.c)} ${nome(x.r1, x.c1)}:${nome(x.r2, x.c2)}`;
}
