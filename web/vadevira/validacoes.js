// List validations of a sheet: which rule covers a cell and the values a
// rule allows (a written list, or the shown texts of a range).
import { rangeContains } from './folha.js';
import { parseRangeRef } from './arquivos/intervalos.js';

/** A list built from a range stops after the row in which this many values are reached. */
export const MAX_VALORES_LISTA = 5000;

// "=" then an optional sheet ('quoted' or bare) and "!", then a cell or a range.
const RE_FONTE = /^=\s*(?:(?:'((?:[^']|'')+)'|([^'!:]+))!)?(\$?[A-Za-z]{1,3}\$?\d+(?::\$?[A-Za-z]{1,3}\$?\d+)?)\s*$/;

/** The first list validation of the sheet whose range holds the cell, or null. */
export function validationFor(sheet, r, c) {
  return sheet.validations.find((v) => v.range && rangeContains(v.range, r, c)) ?? null;
}

/**
 * The allowed values of a rule: an array as it is; "=Range" (optionally on a
 * named sheet) the non-empty shown texts of its cells, row by row; any other
 * text split at semicolons and commas. `shown(sheet, r, c)` gives a cell's
 * shown text; `book` finds the named sheet.
 */
export function validationList(book, sheet, rule, shown) {
  const lista = rule?.list;
  if (Array.isArray(lista)) return lista.map(String);
  const texto = String(lista ?? '').trim();
  if (!texto.startsWith('=')) return texto.split(/[;,]/).map((p) => p.trim()).filter(Boolean);
  const m = RE_FONTE.exec(texto);
  if (!m) return [];
  const nome = m[1] !== undefined ? m[1].replace(/''/g, "'") : m[2]?.trim();
  const folha = nome ? book.sheetByName(nome) : sheet;
  const g = parseRangeRef(m[3]);
  if (!folha || !g) return [];
  const { rows, cols } = book.extent(folha);
  const out = [];
  for (let r = g.r1; r <= Math.min(g.r2, rows - 1) && out.length < MAX_VALORES_LISTA; r++) {
    for (let c = g.c1; c <= Math.min(g.c2, cols - 1); c++) {
      const t = shown(folha, r, c);
      if (t !== '') out.push(t);
    }
  }
  return out;
}
