// References typed by the user ("C5", "B2:D9", "A:C", "3:7",
// "'Custas 2024'!B2", a defined name) and defining names for ranges.
import { colIndex, colLetters } from './formula.js';
import { LAST_ROW, LAST_COL } from './valores.js';

export const MSG_NOME_INVALIDO = 'Nome inválido.';

const RE_CELULA = /^([A-Za-z]{1,3})(\d{1,7})$/;
const RE_COLUNAS = /^([A-Za-z]{1,3}):([A-Za-z]{1,3})$/;
const RE_LINHAS = /^(\d{1,7}):(\d{1,7})$/;
const RE_EXPRESSAO_NOME = /^=?\s*('(?:[^']|'')+'|[^'!]+)!(\$?[A-Za-z]{1,3}\$?\d+(?::\$?[A-Za-z]{1,3}\$?\d+)?)\s*$/;
const RE_NOME = /^[A-Za-z_\u00C0-\u00FF][A-Za-z0-9_.\u00C0-\u00FF]*$/;
const RE_PARECE_CELULA = /^[A-Za-z]{1,3}\d+$/;

const linhaValida = (n) => n >= 1 && n <= LAST_ROW + 1;

function celula(texto) {
  const m = RE_CELULA.exec(texto);
  if (!m) return null;
  const c = colIndex(m[1].toUpperCase());
  const r = Number(m[2]);
  return linhaValida(r) && c >= 0 && c <= LAST_COL ? { r: r - 1, c } : null;
}

// A rectangle of cells, columns or rows, without "$" and sheet, or null.
function retangulo(texto) {
  const partes = texto.split(':');
  if (partes.length === 1 || partes.length === 2) {
    const a = celula(partes[0]);
    const b = partes.length === 2 ? celula(partes[1]) : a;
    if (a && b) return { r1: Math.min(a.r, b.r), c1: Math.min(a.c, b.c), r2: Math.max(a.r, b.r), c2: Math.max(a.c, b.c) };
  }
  let m = RE_COLUNAS.exec(texto);
  if (m) {
    const [x, y] = [colIndex(m[1].toUpperCase()), colIndex(m[2].toUpperCase())];
    if (x <= LAST_COL && y <= LAST_COL) return { r1: 0, c1: Math.min(x, y), r2: LAST_ROW, c2: Math.max(x, y) };
    return null;
  }
  m = RE_LINHAS.exec(texto);
  if (m && linhaValida(Number(m[1])) && linhaValida(Number(m[2]))) {
    const [x, y] = [Number(m[1]) - 1, Number(m[2]) - 1];
    return { r1: Math.min(x, y), c1: 0, r2: Math.max(x, y), c2: LAST_COL };
  }
  return null;
}

const semAspas = (nome) => nome.trim().replace(/^'/, '').replace(/'$/, '').replace(/''/g, "'");

/**
 * The place a text names, {sheet, rect} with 0-based ordered bounds, or
 * null: a cell, a range, whole columns or rows, optionally after a sheet
 * name and "!", or a defined name that points at a sheet's range.
 */
export function parseRef(book, text, sheet) {
  const s = String(text ?? '').trim().replace(/\$/g, '');
  if (!s) return null;
  const ex = s.lastIndexOf('!');
  if (ex > 0) {
    const folha = book.sheetByName(semAspas(s.slice(0, ex)));
    const rect = folha ? retangulo(s.slice(ex + 1)) : null;
    return rect ? { sheet: folha, rect } : null;
  }
  const rect = retangulo(s);
  if (rect) return { sheet, rect };
  const formula = book.hf.getNamedExpressionFormula(s);
  const m = formula ? RE_EXPRESSAO_NOME.exec(formula) : null;
  return m ? parseRef(book, `${m[1]}!${m[2]}`, sheet) : null;
}

/** The absolute formula of a range on a sheet: ='Name'!$A$1:$B$2. */
export function formulaDoNome(sheet, rect) {
  const abs = (r, c) => `$${colLetters(c)}$${r + 1}`;
  const fim = rect.r1 === rect.r2 && rect.c1 === rect.c2 ? '' : `:${abs(rect.r2, rect.c2)}`;
  return `='${sheet.name.replace(/'/g, "''")}'!${abs(rect.r1, rect.c1)}${fim}`;
}

/** Defines (or redefines) a name for a range: null when done, else the message. */
export function defineName(book, name, rect, sheet) {
  const nome = String(name ?? '');
  if (!RE_NOME.test(nome) || RE_PARECE_CELULA.test(nome)) return MSG_NOME_INVALIDO;
  const formula = formulaDoNome(sheet, rect);
  try {
    if (book.hf.getNamedExpressionFormula(nome) !== undefined) book.hf.changeNamedExpression(nome, formula);
    else book.hf.addNamedExpression(nome, formula);
  } catch (e) {
    return `Não foi possível definir o nome: ${e.message}.`;
  }
  book.markDirty();
  return null;
}

/** The defined names with the engine's formula of each ({name, ref}), in the engine's order; [] on failure. */
export function listaNomes(book) {
  try {
    return book.hf.listNamedExpressions().map((name) => ({ name, ref: book.hf.getNamedExpressionFormula(name) ?? '' }));
  } catch {
    return [];
  }
}
