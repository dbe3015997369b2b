// Moving the relative references of a formula, as copying, filling and
// sorting need: A1 copied one row down reads A2, $A$1 stays.
import { colLetters, colIndex } from './formula.js';

const MAX_ROW = 1048576;
const MAX_COL = 16384;

const isWordChar = (ch) => ch !== undefined && /[\p{L}\p{N}_.$]/u.test(ch);

// A sheet prefix (quoted with '' for ', or bare) and its "!", then a cell or
// cell range, a column range or a row range.
const RE_REF = new RegExp(
  String.raw`((?:'(?:[^']|'')*'|[\p{L}\p{N}_.]+)!)?` +
  String.raw`(?:(\$?[A-Za-z]{1,3}\$?\d+(?::\$?[A-Za-z]{1,3}\$?\d+)?)|(\$?[A-Za-z]{1,3}:\$?[A-Za-z]{1,3})|(\$?\d+:\$?\d+))`,
  'uy',
);

function moverColuna(parte, dCols) {
  const m = /^(\$?)([A-Za-z]{1,3})$/.exec(parte);
  if (m[1]) return '$' + m[2].toUpperCase();
  const c = colIndex(m[2]) + dCols;
  return c < 0 || c >= MAX_COL ? null : colLetters(c);
}

function moverLinha(parte, dRows) {
  const m = /^(\$?)(\d+)$/.exec(parte);
  if (m[1]) return parte;
  const r = Number(m[2]) + dRows;
  return r < 1 || r > MAX_ROW ? null : String(r);
}

function moverCelula(parte, dRows, dCols) {
  const m = /^(\$?[A-Za-z]{1,3})(\$?\d+)$/.exec(parte);
  const c = moverColuna(m[1], dCols);
  const r = moverLinha(m[2], dRows);
  return c === null || r === null ? '#REF!' : c + r;
}

function moverPartes(texto, fn) {
  return texto.split(':').map((p) => fn(p) ?? '#REF!').join(':');
}

/**
 * The formula with every relative reference moved by dRows rows and dCols
 * columns; a reference moved before A1 becomes #REF!. Texts that do not begin
 * with "=" and string literals inside the formula are left alone.
 */
export function shiftFormula(text, dRows, dCols) {
  const s = String(text ?? '');
  if (s[0] !== '=' || (dRows === 0 && dCols === 0)) return s;
  let out = '';
  let i = 0;
  while (i < s.length) {
    const ch = s[i];
    if (ch === '"') {
      let j = i + 1;
      while (j < s.length && !(s[j] === '"' && s[j + 1] !== '"')) j += s[j] === '"' ? 2 : 1;
      out += s.slice(i, j + 1);
      i = j + 1;
      continue;
    }
    RE_REF.lastIndex = i;
    const m = isWordChar(s[i - 1]) ? null : RE_REF.exec(s);
    const fim = m ? i + m[0].length : i;
    // A column range must not run on into a word or a call; no reference may be a function name (LOG10).
    if (m && s[fim] !== '(' && !(m[3] && isWordChar(s[fim])) && !isWordChar(s[fim])) {
      const prefixo = m[1] ?? '';
      let corpo;
      if (m[2]) corpo = moverPartes(m[2], (p) => { const r = moverCelula(p, dRows, dCols); return r === '#REF!' ? null : r; });
      else if (m[3]) corpo = moverPartes(m[3], (p) => moverColuna(p, dCols));
      else corpo = moverPartes(m[4], (p) => moverLinha(p, dRows));
      out += prefixo + corpo;
      i = fim;
      continue;
    }
    if (isWordChar(ch)) {
      // Skip the rest of the word, so that no reference starts inside it.
      let j = i;
      while (j < s.length && isWordChar(s[j])) j++;
      out += s.slice(i, j);
      i = j;
      continue;
    }
    if (ch === "'") {
      // A quoted sheet name that is not followed by a reference is copied.
      let j = i + 1;
      while (j < s.length && !(s[j] === "'" && s[j + 1] !== "'")) j += s[j] === "'" ? 2 : 1;
      out += s.slice(i, j + 1);
      i = j + 1;
      continue;
    }
    out += ch;
    i++;
  }
  return out;
}
