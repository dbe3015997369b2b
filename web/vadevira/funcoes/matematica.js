// Mathematical and trigonometric worksheet functions: one-argument
// functions, rounding to digits and to multiples, factorials and
// combinations, GCD and LCM, sums and products, random numbers and Roman
// numerals.
import {
  registerFunction, toNumber, toInteger, toText, optNumber, sumNumbers, round15,
  errNum, errDivZero, errValue,
} from '../valores.js';
import { numerosDe, LISTA } from './numeros.js';

/** A result that a cell may hold: #NUM! for what is not finite, and no -0. */
export function finiteOrNum(x) {
  if (!Number.isFinite(x)) throw errNum();
  return x + 0;
}

// Rounds |x| at `d` decimal digits with `arred` (Math.round for halves
// upward, Math.ceil away from zero, Math.floor toward zero). The value is
// first rounded to 15 significant digits and its shortest decimal text is
// shifted by d places (mantissa and exponent read back as a number), so
// that 2.675 becomes 267.5 and not 267.49999999999997.
function arredondarAbs(ax, d, arred) {
  if (ax === 0) return 0;
  const t = String(Number(ax.toPrecision(15)));
  const [m, e] = t.split('e');
  const x = e === undefined ? 0 : Number(e);
  const ponto = m.indexOf('.');
  const casas = (ponto < 0 ? 0 : m.length - ponto - 1) - x;
  if (casas <= d) return Number(t); // nothing to round at that digit
  // The shifted value keeps a fraction, so its integer part has fewer than
  // 15 digits and is written without an exponent.
  return Number(String(arred(Number(m + 'e' + (x + d)))) + 'e' + -d);
}

/** Rounds half away from zero at `d` decimal digits (negative: left of the point). */
export function roundDecimal(x, d) {
  if (!Number.isFinite(x)) return x;
  const r = arredondarAbs(Math.abs(x), d, Math.round);
  return x < 0 ? -r : r;
}

/** Rounds away from zero (`up`) or toward zero at `d` decimal digits. */
export function roundDirected(x, d, up) {
  if (!Number.isFinite(x)) return x;
  const r = arredondarAbs(Math.abs(x), d, up ? Math.ceil : Math.floor);
  return x < 0 ? -r : r;
}

// One-argument functions: the argument as a number, the result checked.
function registerMath(nome, f) {
  registerFunction(nome, ([x], ctx) => finiteOrNum(f(toNumber(x, ctx))), { min: 1, max: 1 });
}

const num = () => { throw errNum(); };
const dominio = (ok, f) => (x) => (ok(x) ? f(x) : num());

registerMath('ABS', Math.abs);
registerMath('ATAN', Math.atan);
registerMath('ASINH', Math.asinh);
registerMath('COS', Math.cos);
registerMath('COSH', Math.cosh);
registerMath('SIN', Math.sin);
registerMath('SINH', Math.sinh);
registerMath('TAN', Math.tan);
registerMath('TANH', Math.tanh);
registerMath('EXP', Math.exp);
registerMath('ACOS', dominio((x) => Math.abs(x) <= 1, Math.acos));
registerMath('ASIN', dominio((x) => Math.abs(x) <= 1, Math.asin));
registerMath('ACOSH', dominio((x) => x >= 1, Math.acosh));
registerMath('ATANH', dominio((x) => Math.abs(x) < 1, Math.atanh));
registerMath('ACOT', (x) => Math.PI / 2 - Math.atan(x));
registerMath('ACOTH', dominio((x) => Math.abs(x) > 1, (x) => 0.5 * Math.log((x + 1) / (x - 1))));
registerMath('COT', dominio((x) => x !== 0, (x) => 1 / Math.tan(x)));
registerMath('COTH', dominio((x) => x !== 0, (x) => 1 / Math.tanh(x)));
registerMath('CSC', dominio((x) => x !== 0, (x) => 1 / Math.sin(x)));
registerMath('CSCH', dominio((x) => x !== 0, (x) => 1 / Math.sinh(x)));
registerMath('SEC', (x) => 1 / Math.cos(x));
registerMath('SECH', (x) => 1 / Math.cosh(x));
registerMath('DEGREES', (x) => (x * 180) / Math.PI);
registerMath('RADIANS', (x) => (x * Math.PI) / 180);
registerMath('LN', dominio((x) => x > 0, Math.log));
registerMath('LOG10', dominio((x) => x > 0, Math.log10));
registerMath('SQRT', dominio((x) => x >= 0, Math.sqrt));
registerMath('SQRTPI', dominio((x) => x >= 0, (x) => Math.sqrt(x * Math.PI)));
registerMath('SIGN', (x) => (x > 0 ? 1 : x < 0 ? -1 : 0));
registerMath('INT', Math.floor);

registerFunction('ATAN2', ([x, y], ctx) => {
  const a = toNumber(x, ctx);
  const b = toNumber(y, ctx);
  if (a === 0 && b === 0) throw errDivZero();
  return finiteOrNum(Math.atan2(b, a));
}, { min: 2, max: 2 });

registerFunction('PI', () => Math.PI, { min: 0, max: 0 });

registerFunction('LOG', ([x, b], ctx) => {
  const v = toNumber(x, ctx);
  const base = optNumber(b, ctx, 10);
  if (v <= 0 || base <= 0 || base === 1) throw errNum();
  // log10 and log2 are exact at the powers of their base: LOG(1000) is 3,
  // where ln 1000 / ln 10 would be 2.9999999999999996.
  if (base === 10) return finiteOrNum(Math.log10(v));
  if (base === 2) return finiteOrNum(Math.log2(v));
  return finiteOrNum(Math.log(v) / Math.log(base));
}, { min: 1, max: 2 });

/** x^y as the operator "^" computes it. */
export function potencia(x, y) {
  if (x === 0 && y === 0) throw errNum();
  if (x === 0 && y < 0) throw errDivZero();
  return finiteOrNum(x ** y);
}

registerFunction('POWER', ([x, y], ctx) => potencia(toNumber(x, ctx), toNumber(y, ctx)), { min: 2, max: 2 });

registerFunction('MOD', ([n, d], ctx) => {
  const a = toNumber(n, ctx);
  const b = toNumber(d, ctx);
  if (b === 0) throw errDivZero();
  return finiteOrNum(a - b * Math.floor(a / b));
}, { min: 2, max: 2 });

registerFunction('QUOTIENT', ([n, d], ctx) => {
  const b = toNumber(d, ctx);
  const a = toNumber(n, ctx);
  if (b === 0) throw errDivZero();
  return finiteOrNum(Math.trunc(a / b));
}, { min: 2, max: 2 });

registerFunction('ROUND', ([x, d], ctx) => finiteOrNum(roundDecimal(toNumber(x, ctx), toInteger(d, ctx))), { min: 2, max: 2 });
registerFunction('ROUNDUP', ([x, d], ctx) => finiteOrNum(roundDirected(toNumber(x, ctx), toInteger(d, ctx), true)), { min: 2, max: 2 });
registerFunction('ROUNDDOWN', ([x, d], ctx) => finiteOrNum(roundDirected(toNumber(x, ctx), toInteger(d, ctx), false)), { min: 2, max: 2 });
registerFunction('TRUNC', ([x, d], ctx) => {
  const v = toNumber(x, ctx);
  return finiteOrNum(roundDirected(v, Math.trunc(optNumber(d, ctx, 0)), false));
}, { min: 1, max: 2 });

registerFunction('EVEN', ([x], ctx) => {
  const v = toNumber(x, ctx);
  return finiteOrNum(Math.sign(v) * 2 * Math.ceil(Math.abs(v) / 2));
}, { min: 1, max: 1 });

registerFunction('ODD', ([x], ctx) => {
  const v = toNumber(x, ctx);
  let r = Math.ceil(Math.abs(v));
  if (r % 2 === 0) r += 1;
  return finiteOrNum(v < 0 ? -r : r);
}, { min: 1, max: 1 });

// Multiples: the quotient is first rounded to 15 significant digits, so
// that 0.3 / 0.1 (2.9999999999999996) counts as 3 whole steps.
const q15 = (x, m) => round15(x / m);
const acima = (x, m) => finiteOrNum(Math.ceil(q15(x, m)) * m);
const abaixo = (x, m) => finiteOrNum(Math.floor(q15(x, m)) * m);
// Negative x: toward zero is -floor(-x/m)×m, away from zero -ceil(-x/m)×m.
const rumoAoZero = (x, m) => finiteOrNum(-Math.floor(q15(-x, m)) * m);
const longeDoZero = (x, m) => finiteOrNum(-Math.ceil(q15(-x, m)) * m);

registerFunction('CEILING', ([a, b], ctx) => {
  const x = toNumber(a, ctx);
  const s = toNumber(b, ctx);
  if (s === 0 || x === 0) return 0;
  if (x > 0 && s < 0) throw errNum();
  const m = Math.abs(s);
  return x > 0 || s < 0 ? acima(x, m) : rumoAoZero(x, m);
}, { min: 2, max: 2 });

registerFunction('CEILING.MATH', ([a, b, c], ctx) => {
  const x = toNumber(a, ctx);
  const m = Math.abs(optNumber(b, ctx, 1));
  const modo = optNumber(c, ctx, 0);
  if (m === 0) return 0;
  if (x >= 0) return acima(x, m);
  return modo === 0 ? rumoAoZero(x, m) : longeDoZero(x, m);
}, { min: 1, max: 3 });

registerFunction('CEILING.PRECISE', ([a, b], ctx) => {
  const x = toNumber(a, ctx);
  const m = Math.abs(optNumber(b, ctx, 1));
  return m === 0 ? 0 : acima(x, m);
}, { min: 1, max: 2 });

registerFunction('FLOOR', ([a, b], ctx) => {
  const x = toNumber(a, ctx);
  const s = toNumber(b, ctx);
  if (s === 0) throw errDivZero();
  if (x > 0 && s < 0) throw errNum();
  const m = Math.abs(s);
  // A negative value goes away from zero with a positive step, toward zero
  // with a negative one, as every spreadsheet rounds it.
  if (x >= 0) return abaixo(x, m);
  return s < 0 ? rumoAoZero(x, m) : longeDoZero(x, m);
}, { min: 2, max: 2 });

registerFunction('FLOOR.MATH', ([a, b, c], ctx) => {
  const x = toNumber(a, ctx);
  const m = Math.abs(optNumber(b, ctx, 1));
  const modo = optNumber(c, ctx, 0);
  if (m === 0) return 0;
  if (x >= 0) return abaixo(x, m);
  return modo === 0 ? longeDoZero(x, m) : rumoAoZero(x, m);
}, { min: 1, max: 3 });

registerFunction('FLOOR.PRECISE', ([a, b], ctx) => {
  const x = toNumber(a, ctx);
  const m = Math.abs(optNumber(b, ctx, 1));
  return m === 0 ? 0 : abaixo(x, m);
}, { min: 1, max: 2 });

registerFunction('MROUND', ([a, b], ctx) => {
  const x = toNumber(a, ctx);
  const m = toNumber(b, ctx);
  if (m === 0) return 0;
  if ((x > 0 && m < 0) || (x < 0 && m > 0)) throw errNum();
  return finiteOrNum(roundDecimal(x / m, 0) * m);
}, { min: 2, max: 2 });

registerFunction('FACT', ([a], ctx) => {
  const v = toNumber(a, ctx);
  if (v < 0) throw errNum();
  const n = Math.floor(v);
  if (n > 170) throw errNum();
  let p = 1;
  for (let i = 2; i <= n; i++) p *= i;
  return p;
}, { min: 1, max: 1 });

registerFunction('FACTDOUBLE', ([a], ctx) => {
  const n = Math.floor(toNumber(a, ctx));
  if (n < -1) throw errNum();
  let p = 1;
  for (let i = n; i > 1 && Number.isFinite(p); i -= 2) p *= i;
  return finiteOrNum(p);
}, { min: 1, max: 1 });

registerFunction('COMBIN', ([a, b], ctx) => {
  const n = Math.floor(toNumber(a, ctx));
  const k = Math.floor(toNumber(b, ctx));
  if (n < 0 || k < 0 || k > n) throw errNum();
  // C(n, k) = C(n, n - k): the shorter product loses less to rounding.
  const kk = Math.min(k, n - k);
  let p = 1;
  for (let i = 1; i <= kk && Number.isFinite(p); i++) p = (p * (n - kk + i)) / i;
  return finiteOrNum(Math.round(p));
}, { min: 2, max: 2 });

function inteirosNaoNegativos(args, ctx) {
  const ns = numerosDe(args, ctx).map(Math.floor);
  for (const n of ns) if (n < 0) throw errNum();
  return ns;
}

function mdc(a, b) {
  while (b) [a, b] = [b, a % b];
  return a;
}

registerFunction('GCD', (args, ctx) => inteirosNaoNegativos(args, ctx).reduce(mdc, 0), LISTA);

registerFunction('LCM', (args, ctx) => {
  let m = 1;
  for (const n of inteirosNaoNegativos(args, ctx)) {
    if (n === 0) return 0;
    m = (m * n) / mdc(m, n);
  }
  return finiteOrNum(m);
}, LISTA);

registerFunction('SUM', (args, ctx) => finiteOrNum(round15(sumNumbers(args, ctx))), LISTA);

registerFunction('SUMSQ', (args, ctx) => {
  let s = 0;
  for (const x of numerosDe(args, ctx)) s += x * x;
  return finiteOrNum(s);
}, LISTA);

/** The product of the numbers; 0 when there are none. */
export function produto(ns) {
  if (ns.length === 0) return 0;
  let p = 1;
  for (const x of ns) p *= x;
  return finiteOrNum(p);
}

registerFunction('PRODUCT', (args, ctx) => produto(numerosDe(args, ctx)), LISTA);

registerFunction('RAND', () => Math.random(), { min: 0, max: 0, vol: true });

registerFunction('RANDBETWEEN', ([a, b], ctx) => {
  const lo = Math.ceil(toNumber(a, ctx));
  const hi = Math.floor(toNumber(b, ctx));
  if (lo > hi) throw errNum();
  return finiteOrNum(lo + Math.floor(Math.random() * (hi - lo + 1)));
}, { min: 2, max: 2, vol: true });

const ROMANOS = [
  [1000, 'M'], [900, 'CM'], [500, 'D'], [400, 'CD'], [100, 'C'], [90, 'XC'],
  [50, 'L'], [40, 'XL'], [10, 'X'], [9, 'IX'], [5, 'V'], [4, 'IV'], [1, 'I'],
];
const VALOR_ROMANO = { I: 1, V: 5, X: 10, L: 50, C: 100, D: 500, M: 1000 };

// The second argument (the form) is accepted and changes nothing: only the
// classic form is written.
registerFunction('ROMAN', ([a], ctx) => {
  let n = Math.floor(toNumber(a, ctx));
  if (n < 0 || n > 3999) throw errValue('Número fora do intervalo de 0 a 3999');
  let t = '';
  for (const [v, s] of ROMANOS) while (n >= v) { t += s; n -= v; }
  return t;
}, { min: 1, max: 2 });

registerFunction('ARABIC', ([a], ctx) => {
  const t = toText(a, ctx).toUpperCase().trim();
  let total = 0;
  for (let i = 0; i < t.length; i++) {
    const v = VALOR_ROMANO[t[i]];
    if (v === undefined) throw errValue('Algarismo romano inválido');
    const prox = i + 1 < t.length ? VALOR_ROMANO[t[i + 1]] : undefined;
    total += prox !== undefined && v < prox ? -v : v;
  }
  return total;
}, { min: 1, max: 1 });
