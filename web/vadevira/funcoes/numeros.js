// The numbers of the arguments by the rule of SUM and its relatives
// (collectNumbers), with long one-column ranges read from the engine's
// kept column lists instead of cell by cell.
import { RangeRef, CellError, MISSING, collectNumbers } from '../valores.js';

/**
 * The options of a function over lists of values: a cell reference is
 * passed as a one-cell range, so a text, logical or empty cell in it
 * counts as it would in a range; only a value typed as the argument
 * itself is converted.
 */
export const LISTA = Object.freeze({ min: 1, ref: true });

// Shorter ranges are read cell by cell: a column list costs a reading of
// the whole column above the range's end the first time.
const LINHAS_MIN = 1024;

/** A one-column range long enough to be read from the engine's column list. */
export function colunaLonga(a, ctx) {
  if (!(a instanceof RangeRef) || a.c1 !== a.c2 || typeof ctx.eng.columnValues !== 'function') return false;
  return Math.min(a.r2, ctx.eng.usedRows(a.sheet)) - a.r1 + 1 >= LINHAS_MIN;
}

// A typed list reused from one reading to the next: filling fresh memory of
// millions of numbers costs many times what counting them does.
let rascunho = new Float64Array(0);

// The numbers of a long column range, read in two passes into a typed list:
// the reused one when `reusar` (valid until the next reading), else a new one.
function numerosDaColuna(a, ctx, comoTexto, reusar) {
  const vals = ctx.eng.columnValues(a.sheet, a.c1, a.r2);
  const fim = Math.min(a.r2, vals.length - 1);
  let n = 0;
  for (let r = a.r1; r <= fim; r++) {
    const x = vals[r];
    if (typeof x === 'number') n++;
    else if (x === null) continue;
    else if (x instanceof CellError) throw x;
    else if (comoTexto) n++;
  }
  let out;
  if (!reusar) out = new Float64Array(n);
  else {
    if (rascunho.length < n) rascunho = new Float64Array(Math.max(n, rascunho.length * 2));
    out = rascunho.subarray(0, n);
  }
  let i = 0;
  for (let r = a.r1; r <= fim; r++) {
    const x = vals[r];
    if (typeof x === 'number') out[i++] = x;
    else if (comoTexto && x !== null) out[i++] = x === true ? 1 : 0;
  }
  return out;
}

/**
 * As collectNumbers, with the same order, errors and options: a list of
 * numbers, typed when a long column was read. The caller may reorder the
 * list but must be done with it before the next reading.
 */
export function numerosDe(args, ctx, options = {}) {
  if (!args.some((a) => colunaLonga(a, ctx))) return collectNumbers(args, ctx, options);
  const comoTexto = options.textAsNum === true;
  const unico = args.length === 1;
  if (unico) return numerosDaColuna(args[0], ctx, comoTexto, true);
  const partes = [];
  let total = 0;
  for (const a of args) {
    if (a === MISSING) continue;
    const p = colunaLonga(a, ctx) ? numerosDaColuna(a, ctx, comoTexto, false) : collectNumbers([a], ctx, options);
    partes.push(p);
    total += p.length;
  }
  const out = new Float64Array(total);
  let i = 0;
  for (const p of partes) { out.set(p, i); i += p.length; }
  return out;
}
