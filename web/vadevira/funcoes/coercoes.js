// Small conversions shared by the logic, information, text, date, lookup
// and financial functions, on top of the coercions of the value model.
import { CellError, MISSING, errNum, errValue, toScalar, toBoolean } from '../valores.js';

/** Longest text a function may produce. */
export const MAX_TEXTO = 32767;

/** toScalar of a value; an error value is thrown rather than returned. */
export function scalarOrThrow(v, ctx) {
  const s = toScalar(v, ctx);
  if (s instanceof CellError) throw s;
  return s;
}

/** The number itself, or #NUM! when it is not finite. */
export function finiteOrNum(x) {
  if (!Number.isFinite(x)) throw errNum();
  return x;
}

/** The error of a text result longer than a cell may hold. */
export const tooLong = () => errValue('Resultado maior que 32767 caracteres');

/** The text itself, or #VALUE! when it is longer than a cell may hold. */
export function checkLength(text) {
  if (text.length > MAX_TEXTO) throw tooLong();
  return text;
}

/** True when an optional argument was left out (not written, or written empty as in F(1,,2)). */
export const omitted = (v) => v === undefined || v === MISSING;

/**
 * An optional logical argument: its default when it was not written; when
 * written, even empty as in VLOOKUP(x,T,2,), toBoolean of it (empty is FALSE).
 */
export function optBoolean(v, ctx, padrao) {
  return v === undefined ? padrao : toBoolean(v, ctx);
}
