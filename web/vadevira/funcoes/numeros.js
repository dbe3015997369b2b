// The numbers of the arguments by the rule of SUM and its relatives
// (collectNumbers), with long one-column ranges read from the engine's
// kept column lists instead of cell by cell.
import { RangeRef, CellError, MISSING, collectNumbers } from '../valores.js';

// Shorter ranges are read cell by cell: a column list costs a reading of
// the whole column above the range's end the first time.
const LINHAS_MIN = 1024;

function colunaLonga(a, ctx) {
  if (!(a instanceof RangeRef) || a.c1 !== a.c2 || typeof ctx.eng.columnValues !== 'function') return false;
  return Math.min(a.r2, ctx.eng.usedRows(a.sheet)) - a.r1 + 1 >= LINHAS_MIN;
}

// The numbers of a long column range, read in two passes into a typed
// list (growing a plain list number by number costs many times more).
function numerosDaColuna(a, ctx, comoTexto) {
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
  const out = new Float64Array(n);
  let i = 0;
  for (let r = a.r1; r <= fim; r++) {
    const x = vals[r];
    if (typeof x === 'number') out[i++] = x;
    else if (comoTexto && x !== null) out[i++] = x === true ? 1 : 0;
  }
  return out;
}

/**
 * As collectNumbers, with the same order, errors and options; a list of
 * numbers, typed when a long column was read.
 */
export function numerosDe(args, ctx, options = {}) {
  if (!args.some((a) => colunaLonga(a, ctx))) return collectNumbers(args, ctx, options);
  const partes = [];
  let total = 0;
  for (const a of args) {
    if (a === MISSING) continue;
    const p = colunaLonga(a, ctx) ? numerosDaColuna(a, ctx, options.textAsNum === true) : collectNumbers([a], ctx, options);
    partes.push(p);
    total += p.length;
  }
  if (partes.length === 1 && partes[0] instanceof Float64Array) return partes[0];
  const out = new Float64Array(total);
  let i = 0;
  for (const p of partes) { out.set(p, i); i += p.length; }
  return out;
}
