// Statistical worksheet functions: order statistics and ranks, variance and
// deviations, means, percentiles and quartiles, and the least-squares line
// through pairs of values.
import {
  RangeRef, ArrayValue, MISSING, CellError, registerFunction, registerAlias, toNumber, optNumber,
  errNum, errNA, errDivZero,
} from '../valores.js';
import { numerosDe, LISTA } from './numeros.js';
import { finiteOrNum } from './matematica.js';
import { dimensoes } from './intervalos.js';

export function media(ns) {
  let s = 0;
  for (let i = 0; i < ns.length; i++) s += ns[i];
  return s / ns.length;
}

/**
 * The sum of squared deviations from the mean, in two passes; the second
 * also adds the deviations themselves, whose sum is 0 in exact arithmetic,
 * and takes away what rounding left in it.
 */
export function desviosQuadrados(ns) {
  const n = ns.length;
  if (n === 0) return 0;
  const m = media(ns);
  let s2 = 0;
  let s1 = 0;
  for (let i = 0; i < n; i++) {
    const d = ns[i] - m;
    s2 += d * d;
    s1 += d;
  }
  return Math.max(0, s2 - (s1 * s1) / n);
}

/** Variance of the sample (n - 1) or of the population (n). */
export function variancia(ns, amostra) {
  const n = ns.length;
  if (amostra ? n < 2 : n === 0) throw errDivZero();
  return desviosQuadrados(ns) / (amostra ? n - 1 : n);
}

const ascendente = (a, b) => a - b;

registerFunction('LARGE', ([a, k], ctx) => {
  const ns = numerosDe([a], ctx);
  const i = Math.ceil(toNumber(k, ctx));
  if (i < 1 || i > ns.length) throw errNum();
  return ns.sort(ascendente)[ns.length - i];
}, { min: 2, max: 2 });

registerFunction('SMALL', ([a, k], ctx) => {
  const ns = numerosDe([a], ctx);
  const i = Math.ceil(toNumber(k, ctx));
  if (i < 1 || i > ns.length) throw errNum();
  return ns.sort(ascendente)[i - 1];
}, { min: 2, max: 2 });

// Rank of x among the numbers of ref: 1 + how many come before it, and how
// many equal it.
function posicao([a, ref, ordem], ctx) {
  const x = toNumber(a, ctx);
  const ns = numerosDe([ref], ctx);
  const crescente = optNumber(ordem, ctx, 0) !== 0;
  let antes = 0;
  let iguais = 0;
  for (const v of ns) {
    if (v === x) iguais++;
    else if (crescente ? v < x : v > x) antes++;
  }
  if (iguais === 0) throw errNA('Valor não encontrado no intervalo');
  return { rank: 1 + antes, iguais };
}

registerFunction('RANK', (args, ctx) => posicao(args, ctx).rank, { min: 2, max: 3 });
registerFunction('RANK.AVG', (args, ctx) => {
  const { rank, iguais } = posicao(args, ctx);
  return rank + (iguais - 1) / 2;
}, { min: 2, max: 3 });

registerFunction('VAR', (args, ctx) => finiteOrNum(variancia(numerosDe(args, ctx), true)), LISTA);
registerFunction('VARP', (args, ctx) => finiteOrNum(variancia(numerosDe(args, ctx), false)), LISTA);
registerFunction('STDEV', (args, ctx) => finiteOrNum(Math.sqrt(variancia(numerosDe(args, ctx), true))), LISTA);
registerFunction('STDEVP', (args, ctx) => finiteOrNum(Math.sqrt(variancia(numerosDe(args, ctx), false))), LISTA);
registerFunction('DEVSQ', (args, ctx) => finiteOrNum(desviosQuadrados(numerosDe(args, ctx))), LISTA);

registerFunction('AVEDEV', (args, ctx) => {
  const ns = numerosDe(args, ctx);
  if (ns.length === 0) throw errNum();
  const m = media(ns);
  let s = 0;
  for (const x of ns) s += Math.abs(x - m);
  return finiteOrNum(s / ns.length);
}, LISTA);

// GEOMEAN and HARMEAN: means of positive numbers, from the sum of a term of each.
function mediaDePositivos(ns, termo, resultado) {
  if (ns.length === 0) throw errNum();
  let s = 0;
  for (const x of ns) {
    if (x <= 0) throw errNum();
    s += termo(x);
  }
  return finiteOrNum(resultado(s, ns.length));
}

registerFunction('GEOMEAN', (args, ctx) => mediaDePositivos(numerosDe(args, ctx), Math.log, (s, n) => Math.exp(s / n)), LISTA);
registerFunction('HARMEAN', (args, ctx) => mediaDePositivos(numerosDe(args, ctx), (x) => 1 / x, (s, n) => n / s), LISTA);

/** The k-th percentile of the numbers, inclusive (k in 0..1) or exclusive. */
export function percentileOf(numeros, k, exclusive) {
  const n = numeros.length;
  if (n === 0) throw errNum();
  const x = Float64Array.from(numeros).sort();
  if (!exclusive) {
    if (!(k >= 0 && k <= 1)) throw errNum();
    const h = k * (n - 1);
    const i = Math.floor(h);
    if (i + 1 >= n) return x[n - 1];
    return x[i] + (h - i) * (x[i + 1] - x[i]);
  }
  if (!(k > 0 && k < 1)) throw errNum();
  const h = k * (n + 1);
  if (h < 1 || h > n) throw errNum();
  const i = Math.floor(h);
  if (i >= n) return x[n - 1];
  return x[i - 1] + (h - i) * (x[i] - x[i - 1]);
}

registerFunction('PERCENTILE', ([a, k], ctx) => {
  const ns = numerosDe([a], ctx);
  return finiteOrNum(percentileOf(ns, toNumber(k, ctx), false));
}, { min: 2, max: 2 });

registerFunction('PERCENTILE.EXC', ([a, k], ctx) => {
  const ns = numerosDe([a], ctx);
  return finiteOrNum(percentileOf(ns, toNumber(k, ctx), true));
}, { min: 2, max: 2 });

registerFunction('QUARTILE', ([a, q], ctx) => {
  const ns = numerosDe([a], ctx);
  const quarto = Math.trunc(toNumber(q, ctx));
  if (quarto < 0 || quarto > 4) throw errNum();
  return finiteOrNum(percentileOf(ns, quarto / 4, false));
}, { min: 2, max: 2 });

registerFunction('QUARTILE.EXC', ([a, q], ctx) => {
  const ns = numerosDe([a], ctx);
  const quarto = Math.trunc(toNumber(q, ctx));
  if (quarto < 1 || quarto > 3) throw errNum();
  return finiteOrNum(percentileOf(ns, quarto / 4, true));
}, { min: 2, max: 2 });

// ---------------------------------------------------------------------------
// Pairs of values and the line through them.

// An argument read position by position in reading order: how many
// positions it has, up to which one it can hold a value, and the value at
// a position.
function posicoes(v, ctx) {
  if (v instanceof RangeRef) {
    const eng = ctx.eng;
    const { width, height } = dimensoes(eng, v.sheet);
    const ru = Math.max(0, Math.min(v.rows, height - v.r1));
    const cu = Math.max(0, Math.min(v.cols, width - v.c1));
    const cols = v.cols;
    return {
      total: v.rows * cols,
      limite: ru * cols,
      at: (p) => {
        const i = Math.floor(p / cols);
        const j = p - i * cols;
        return j < cu ? eng.valueAt(v.sheet, v.r1 + i, v.c1 + j) : null;
      },
    };
  }
  if (v instanceof ArrayValue) {
    const data = v.data;
    const cols = v.cols;
    const total = v.rows * cols;
    return { total, limite: total, at: (p) => { const x = data[Math.floor(p / cols)][p % cols]; return x === undefined ? null : x; } };
  }
  const x = v === MISSING || v === undefined ? null : v;
  return { total: 1, limite: 1, at: () => x };
}

/**
 * The pairs of numbers of two arguments read position by position: both
 * must have as many positions (else #N/A); at each one an error of the
 * first, then of the second, is thrown; a pair counts when both are numbers.
 */
export function pairedNumbers(a, b, ctx) {
  const pa = posicoes(a, ctx);
  const pb = posicoes(b, ctx);
  if (pa.total !== pb.total) throw errNA('Intervalos de tamanhos diferentes');
  const as = [];
  const bs = [];
  // Past both limits every position is empty in both.
  const fim = Math.min(pa.total, Math.max(pa.limite, pb.limite));
  for (let p = 0; p < fim; p++) {
    const x = p < pa.limite ? pa.at(p) : null;
    const y = p < pb.limite ? pb.at(p) : null;
    if (x instanceof CellError) throw x;
    if (y instanceof CellError) throw y;
    if (typeof x === 'number' && typeof y === 'number') { as.push(x); bs.push(y); }
  }
  return [as, bs];
}

/** Means and sums of deviations of the pairs (xs[i], ys[i]); at least two pairs. */
export function linearFit(xs, ys) {
  const n = xs.length;
  if (n < 2) throw errDivZero();
  const mx = media(xs);
  const my = media(ys);
  let sxy = 0;
  let sxx = 0;
  let syy = 0;
  for (let i = 0; i < n; i++) {
    const dx = xs[i] - mx;
    const dy = ys[i] - my;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  return { mx, my, sxy, sxx, syy };
}

function reta(ys, xs) {
  const f = linearFit(xs, ys);
  if (f.sxx === 0) throw errDivZero();
  const slope = f.sxy / f.sxx;
  return { slope, intercept: f.my - slope * f.mx };
}

registerFunction('SLOPE', ([y, x], ctx) => finiteOrNum(reta(...pairedNumbers(y, x, ctx)).slope), { min: 2, max: 2 });
registerFunction('INTERCEPT', ([y, x], ctx) => finiteOrNum(reta(...pairedNumbers(y, x, ctx)).intercept), { min: 2, max: 2 });

registerFunction('FORECAST', ([a, y, x], ctx) => {
  const v = toNumber(a, ctx);
  const { slope, intercept } = reta(...pairedNumbers(y, x, ctx));
  return finiteOrNum(intercept + slope * v);
}, { min: 3, max: 3 });

registerFunction('CORREL', ([a, b], ctx) => {
  const [xs, ys] = pairedNumbers(a, b, ctx);
  const f = linearFit(xs, ys);
  if (f.sxx === 0 || f.syy === 0) throw errDivZero();
  return finiteOrNum(f.sxy / Math.sqrt(f.sxx * f.syy));
}, { min: 2, max: 2 });

registerFunction('RSQ', ([y, x], ctx) => {
  const [ys, xs] = pairedNumbers(y, x, ctx);
  const f = linearFit(xs, ys);
  if (f.sxx === 0 || f.syy === 0) throw errDivZero();
  return finiteOrNum((f.sxy * f.sxy) / (f.sxx * f.syy));
}, { min: 2, max: 2 });

registerAlias('RANK.EQ', 'RANK');
registerAlias('VAR.S', 'VAR');
registerAlias('VAR.P', 'VARP');
registerAlias('STDEV.S', 'STDEV');
registerAlias('STDEV.P', 'STDEVP');
registerAlias('PERCENTILE.INC', 'PERCENTILE');
registerAlias('QUARTILE.INC', 'QUARTILE');
registerAlias('FORECAST.LINEAR', 'FORECAST');
