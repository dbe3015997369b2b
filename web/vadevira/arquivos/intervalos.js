// Range texts of XLSX files ("A1", "$A$1:$B$2", "'Folha'!A1:B2") and the
// column letters written back.
import { colLetters, colIndex } from '../formula.js';
import { LAST_ROW, LAST_COL } from '../valores.js';

const RE_CELULA = /^\$?([A-Za-z]{1,3})\$?(\d{1,7})$/;

function celula(texto) {
  const m = RE_CELULA.exec(texto);
  if (!m) return null;
  const c = colIndex(m[1]);
  const r = Number(m[2]) - 1;
  if (c < 0 || c > LAST_COL || r < 0 || r > LAST_ROW) return null;
  return { r, c };
}

/**
 * A zero-based range {r1, c1, r2, c2} of "A1" or "A1:B2" (optional "$"
 * signs, an optional sheet name and "!" before it, ignored), or null for
 * anything else, cells beyond the sheet's limits included.
 */
export function parseRangeRef(text) {
  if (typeof text !== 'string') return null;
  let s = text.trim();
  const exclamacao = s.lastIndexOf('!');
  if (exclamacao >= 0) s = s.slice(exclamacao + 1);
  const partes = s.split(':');
  if (partes.length > 2) return null;
  const a = celula(partes[0]);
  const b = partes.length === 2 ? celula(partes[1]) : a;
  if (!a || !b) return null;
  return { r1: Math.min(a.r, b.r), c1: Math.min(a.c, b.c), r2: Math.max(a.r, b.r), c2: Math.max(a.c, b.c) };
}

/** Column letters of a zero-based column: 0 → "A", 26 → "AA". */
export const columnLetters = colLetters;

/** "A1" or "A1:B2" of a zero-based range; a single cell gives one address. */
export function rangeText(g) {
  const a = colLetters(g.c1) + (g.r1 + 1);
  if (g.r1 === g.r2 && g.c1 === g.c2) return a;
  return `${a}:${colLetters(g.c2)}${g.r2 + 1}`;
}

/** "$A$1:$B$2" of a range, for conditional-format formulas. */
export function absoluteRangeText(g) {
  return `$${colLetters(g.c1)}$${g.r1 + 1}:$${colLetters(g.c2)}$${g.r2 + 1}`;
}
