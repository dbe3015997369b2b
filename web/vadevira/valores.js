// Value model of the formula language: scalars (number, text, boolean,
// null for empty, CellError), ranges and arrays between operators and
// functions, the coercions between them, the total order of comparisons,
// criteria of the COUNTIF family and the function registry.
import { parseTypedValue, round15 } from './formatos.js';

export const LAST_ROW = 1048575;
export const LAST_COL = 16383;

/** An error value. Thrown by coercions and functions, stored as a cell's value. */
export class CellError {
  constructor(type, value, message = '') {
    this.type = type;
    this.value = value;
    this.message = message;
  }

  toString() { return this.value; }
}

export const errDivZero = (m) => new CellError('DIV_BY_ZERO', '#DIV/0!', m);
export const errNA = (m) => new CellError('NA', '#N/A', m);
export const errName = (m) => new CellError('NAME', '#NAME?', m);
export const errNum = (m) => new CellError('NUM', '#NUM!', m);
export const errRef = (m) => new CellError('REF', '#REF!', m);
export const errValue = (m) => new CellError('VALUE', '#VALUE!', m);
export const errNull = (m) => new CellError('NULL', '#NULL!', m);
export const errCycle = (m) => new CellError('CYCLE', '#CYCLE!', m);
export const errError = (m) => new CellError('ERROR', '#ERROR!', m);

/** Error text as written in a formula → its constructor. */
export const ERROR_BY_VALUE = {
  '#DIV/0!': errDivZero, '#N/A': errNA, '#NAME?': errName, '#NUM!': errNum, '#REF!': errRef,
  '#VALUE!': errValue, '#NULL!': errNull, '#CYCLE!': errCycle, '#ERROR!': errError,
};

export function isError(v) { return v instanceof CellError; }

/** A rectangle of one sheet, 0-based and inclusive. */
export class RangeRef {
  constructor(sheet, r1, c1, r2, c2) {
    this.sheet = sheet;
    this.r1 = r1;
    this.c1 = c1;
    this.r2 = r2;
    this.c2 = c2;
  }

  get rows() { return this.r2 - this.r1 + 1; }
  get cols() { return this.c2 - this.c1 + 1; }
}

/** A constant or computed array: rows of values. */
export class ArrayValue {
  constructor(data) { if (data !== undefined) this.data = data; }
  get rows() { return this.data.length; }
  get cols() { return this.data.length ? this.data[0].length : 0; }
}

/**
 * The result of an operator applied to a range or an array. Its elements are
 * built only when a function reads it as an array (SUM(A1:A3*2) adds three
 * products). Where one value is expected (the formula's own result, an
 * operand of a function argument that takes one value, IF's condition) it is
 * the operator applied to each operand's single value (`toScalar`): the
 * implicit intersection of a range with the formula's row or column, so that
 * =Dados!A1:A10*10 on row 4 is A4*10, as in every other spreadsheet and as
 * files written elsewhere expect; #VALUE! when the formula's cell lies outside.
 */
export class ElementWiseValue extends ArrayValue {
  /** `build()` gives the rows of elements; `single(ctx)` the single value. */
  constructor(build, single) {
    super();
    this.build = build;
    this.single = single;
    this.built = null;
  }

  get data() {
    if (this.built === null) this.built = this.build();
    return this.built;
  }

  /** The value in a single-value context. */
  scalar(ctx) { return this.single(ctx); }
}

/** Marker of an omitted argument, as in F(1,,2). */
export const MISSING = Object.freeze({ missing: true });

// ---------------------------------------------------------------------------
// Function registry.

const registry = new Map();

export function registerFunction(name, fn, options = {}) {
  registry.set(String(name).toUpperCase(), { fn, ...options });
}

export function registerAlias(alias, name) {
  const entry = registry.get(String(name).toUpperCase());
  if (entry) registry.set(String(alias).toUpperCase(), entry);
}

export function getFunction(name) { return registry.get(name); }
export function functionNames() { return [...registry.keys()]; }

// ---------------------------------------------------------------------------
// Scalar extraction and coercion.

export function toScalar(v, ctx) {
  if (v instanceof RangeRef) {
    const eng = ctx.eng;
    if (v.r1 === v.r2 && v.c1 === v.c2) return eng.valueAt(v.sheet, v.r1, v.c1);
    if (v.c1 === v.c2 && ctx.r >= v.r1 && ctx.r <= v.r2) return eng.valueAt(v.sheet, ctx.r, v.c1);
    if (v.r1 === v.r2 && ctx.c >= v.c1 && ctx.c <= v.c2) return eng.valueAt(v.sheet, v.r1, ctx.c);
    throw errValue('Intervalo usado onde se espera um valor único');
  }
  if (v instanceof ArrayValue) {
    if (v instanceof ElementWiseValue) return v.scalar(ctx);
    return v.rows && v.cols ? v.data[0][0] : null;
  }
  if (v === MISSING || v === undefined) return null;
  return v;
}

const RE_NUMERO_SIMPLES = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$/;

/** A number read from a text, or null. */
export function textToNumber(text) {
  const s = String(text).trim();
  if (!s) return null;
  const tv = parseTypedValue(s);
  if (tv && typeof tv.value === 'number') return tv.value;
  if (RE_NUMERO_SIMPLES.test(s)) {
    const n = Number(s);
    return Number.isFinite(n) ? n : null;
  }
  return null;
}

export function toNumber(v, ctx) {
  const s = toScalar(v, ctx);
  if (typeof s === 'number') return s;
  if (s === null) return 0;
  if (typeof s === 'boolean') return s ? 1 : 0;
  if (s instanceof CellError) throw s;
  const n = textToNumber(s);
  if (n === null) throw errValue('Valor não pode ser convertido em número');
  return n;
}

export function toInteger(v, ctx) { return Math.trunc(toNumber(v, ctx)); }

export function toText(v, ctx) { return valueText(toScalar(v, ctx)); }

export function valueText(v) {
  if (typeof v === 'string') return v;
  if (typeof v === 'number') return numberText(v);
  if (v === null || v === undefined) return '';
  if (typeof v === 'boolean') return v ? 'VERDADEIRO' : 'FALSO';
  if (v instanceof CellError) throw v;
  return String(v);
}

/** A number as a formula shows it in text: up to 15 significant digits, decimal comma. */
export function numberText(x) {
  if (x === 0) return '0';
  if (!Number.isFinite(x)) return '#NÚM!';
  // The form is chosen after rounding to 15 significant digits, so
  // 999999999999999.9 becomes 1E+15 rather than a sixteen-digit integer.
  const ax = Math.abs(Number(x.toPrecision(15)));
  let t;
  if (ax >= 1e15 || ax < 1e-6) {
    const [m, e] = x.toExponential(14).split('e');
    const mant = m.replace(/0+$/, '').replace(/\.$/, '');
    const n = Number(e);
    t = mant + 'E' + (n < 0 ? '-' : '+') + String(Math.abs(n)).padStart(2, '0');
  } else {
    t = String(Number(x.toPrecision(15)));
    if (/e/.test(t)) t = Number(t).toFixed(20).replace(/0+$/, '').replace(/\.$/, '');
  }
  return t.replace('.', ',');
}

export function toBoolean(v, ctx) {
  const s = toScalar(v, ctx);
  if (typeof s === 'boolean') return s;
  if (typeof s === 'number') return s !== 0;
  if (s === null) return false;
  if (s instanceof CellError) throw s;
  const u = String(s).trim().toUpperCase();
  if (u === 'TRUE' || u === 'VERDADEIRO') return true;
  if (u === 'FALSE' || u === 'FALSO') return false;
  throw errValue('Valor não pode ser convertido em lógico');
}

export function optNumber(arg, ctx, def) {
  if (arg === undefined || arg === MISSING) return def;
  const s = toScalar(arg, ctx);
  if (s === null) return def;
  return toNumber(s, ctx);
}

export { round15 };

// ---------------------------------------------------------------------------
// Comparison.

let collator = null;
try {
  collator = new Intl.Collator('pt-BR', { sensitivity: 'accent' });
} catch {
  collator = null;
}

export function compareText(a, b) {
  if (collator) {
    const r = collator.compare(a, b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
  }
  const x = a.toLowerCase();
  const y = b.toLowerCase();
  return x < y ? -1 : x > y ? 1 : 0;
}

function ordemTipo(v) {
  if (typeof v === 'number') return 0;
  if (typeof v === 'string') return 1;
  return 2;
}

export function compareValues(a, b) {
  if (a instanceof CellError) throw a;
  if (b instanceof CellError) throw b;
  let x = a ?? null;
  let y = b ?? null;
  if (x === null) x = typeof y === 'string' ? '' : typeof y === 'boolean' ? false : 0;
  if (y === null) y = typeof x === 'string' ? '' : typeof x === 'boolean' ? false : 0;
  const tx = ordemTipo(x);
  const ty = ordemTipo(y);
  if (tx !== ty) return tx < ty ? -1 : 1;
  if (tx === 1) return compareText(x, y);
  if (x === y) return 0;
  return x < y ? -1 : 1;
}

// ---------------------------------------------------------------------------
// Criteria.

/** A whole-text, case-insensitive matcher for a pattern with *, ? and ~. */
export function wildcardRegex(pattern) {
  let re = '';
  const p = String(pattern);
  for (let i = 0; i < p.length; i++) {
    const ch = p[i];
    if (ch === '~' && i + 1 < p.length) { re += escapeRe(p[++i]); continue; }
    if (ch === '*') re += '[\\s\\S]*';
    else if (ch === '?') re += '[\\s\\S]';
    else re += escapeRe(ch);
  }
  return new RegExp('^' + re + '$', 'iu');
}

// With the "u" flag only the syntax characters and "/" may be escaped
// ("\-" outside a class is a syntax error there).
function escapeRe(ch) { return ch.replace(/[\\^$.*+?()[\]{}|/]/g, '\\$&'); }

const vazioOuTextoVazio = (v) => v === null || v === undefined || v === '';

/** Turns a criterion value into a predicate over cell values. */
export function makeCriterion(criterion) {
  const c = criterion === MISSING ? null : criterion;
  if (c instanceof CellError) throw c;
  if (typeof c === 'number') {
    return (v) => v === c || (typeof v === 'string' && textToNumber(v) === c);
  }
  if (typeof c === 'boolean') return (v) => v === c;
  if (c === null || c === undefined) return vazioOuTextoVazio;
  const s = String(c);
  let op = '=';
  let operando = s;
  for (const o of ['>=', '<=', '<>', '>', '<', '=']) {
    if (s.startsWith(o)) { op = o; operando = s.slice(o.length); break; }
  }
  if (operando === '') {
    if (op === '=') return vazioOuTextoVazio;
    if (op === '<>') return (v) => !vazioOuTextoVazio(v);
    return () => false;
  }
  const n = textToNumber(operando);
  if (n !== null) {
    switch (op) {
      case '=': return (v) => v === n;
      case '<>': return (v) => v !== n;
      case '>': return (v) => typeof v === 'number' && v > n;
      case '<': return (v) => typeof v === 'number' && v < n;
      case '>=': return (v) => typeof v === 'number' && v >= n;
      default: return (v) => typeof v === 'number' && v <= n;
    }
  }
  const up = operando.toUpperCase();
  if ((op === '=' || op === '<>') && (up === 'TRUE' || up === 'VERDADEIRO' || up === 'FALSE' || up === 'FALSO')) {
    const b = up === 'TRUE' || up === 'VERDADEIRO';
    return op === '=' ? (v) => v === b : (v) => v !== b;
  }
  if (op === '=' || op === '<>') {
    let casa;
    if (/[*?~]/.test(operando)) {
      const re = wildcardRegex(operando);
      casa = (v) => typeof v === 'string' && re.test(v);
    } else {
      const alvo = operando.toLowerCase();
      casa = (v) => typeof v === 'string' && v.toLowerCase() === alvo;
    }
    return op === '=' ? casa : (v) => !casa(v);
  }
  switch (op) {
    case '>': return (v) => typeof v === 'string' && compareText(v, operando) > 0;
    case '<': return (v) => typeof v === 'string' && compareText(v, operando) < 0;
    case '>=': return (v) => typeof v === 'string' && compareText(v, operando) >= 0;
    default: return (v) => typeof v === 'string' && compareText(v, operando) <= 0;
  }
}

// ---------------------------------------------------------------------------
// Views over arguments.

export function rangeView(v, ctx) {
  if (v instanceof RangeRef) {
    const eng = ctx.eng;
    const ultima = eng.usedRows(v.sheet);
    const used = Math.max(0, Math.min(v.rows, ultima - v.r1 + 1));
    return { rows: v.rows, cols: v.cols, used, at: (i, j) => eng.valueAt(v.sheet, v.r1 + i, v.c1 + j) };
  }
  if (v instanceof ArrayValue) {
    return {
      rows: v.rows, cols: v.cols, used: v.rows,
      at: (i, j) => (i < v.rows && j < v.data[i].length ? v.data[i][j] : null),
    };
  }
  const s = v === MISSING ? null : v;
  return { rows: 1, cols: 1, used: 1, at: (i, j) => (i === 0 && j === 0 ? s : null) };
}

export function flattenValues(v, ctx, keepEmpty = false) {
  const out = [];
  if (v instanceof RangeRef) {
    if (keepEmpty) {
      const vw = rangeView(v, ctx);
      for (let i = 0; i < vw.used; i++) for (let j = 0; j < vw.cols; j++) out.push(vw.at(i, j));
    } else ctx.eng.each(v, (x) => { out.push(x); });
    return out;
  }
  if (v instanceof ArrayValue) {
    for (const linha of v.data) for (const x of linha) if (keepEmpty || (x !== null && x !== undefined)) out.push(x);
    return out;
  }
  out.push(v === MISSING ? null : v);
  return out;
}

/**
 * The sum of the numbers of the arguments by the rule of SUM (collectNumbers),
 * added one by one in reading order from 0. A range that comes while the sum
 * is still 0 is added by the engine's `rangeNumberSum`, which gives the same
 * number and may keep running sums for ranges that share a start.
 */
export function sumNumbers(args, ctx) {
  let s = 0;
  for (const a of args) {
    if (a === MISSING) continue;
    if (a instanceof RangeRef && s === 0 && ctx.eng.rangeNumberSum) {
      s = ctx.eng.rangeNumberSum(a);
      continue;
    }
    for (const n of collectNumbers([a], ctx)) s += n;
  }
  return s;
}

/** The numbers of the arguments, by the rule of SUM and its relatives. */
export function collectNumbers(args, ctx, options = {}) {
  const out = [];
  for (const a of args) {
    if (a === MISSING) continue;
    if (a instanceof RangeRef) {
      ctx.eng.each(a, (x) => {
        if (typeof x === 'number') out.push(x);
        else if (x instanceof CellError) throw x;
        else if (options.textAsNum) out.push(typeof x === 'boolean' ? (x ? 1 : 0) : 0);
      });
    } else if (a instanceof ArrayValue) {
      for (const linha of a.data) for (const x of linha) {
        if (x instanceof CellError) throw x;
        if (typeof x === 'number') out.push(x);
      }
    } else {
      if (a instanceof CellError) throw a;
      if (a === null || a === undefined) continue;
      if (typeof a === 'number') out.push(a);
      else if (typeof a === 'boolean') out.push(a ? 1 : 0);
      else {
        const n = textToNumber(a);
        if (n === null) throw errValue('Texto não numérico');
        out.push(n);
      }
    }
  }
  return out;
}
