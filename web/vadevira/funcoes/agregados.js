// Aggregates and counts: AVERAGE, MAX, MIN and their A forms, MEDIAN,
// MODE, COUNT, COUNTA, COUNTBLANK and SUBTOTAL.
import {
  RangeRef, ArrayValue, MISSING, CellError, registerFunction, registerAlias, toInteger, textToNumber,
  errNum, errNA, errDivZero, errValue,
} from '../valores.js';
import { numerosDe, LISTA } from './numeros.js';
import { finiteOrNum, produto } from './matematica.js';
import { media, variancia } from './estatistica.js';

const COMO_TEXTO = { textAsNum: true };


function mediaOuDiv0(ns) {
  if (ns.length === 0) throw errDivZero();
  return finiteOrNum(media(ns));
}

function maior(ns) {
  if (ns.length === 0) return 0;
  let m = ns[0];
  for (let i = 1; i < ns.length; i++) if (ns[i] > m) m = ns[i];
  return m;
}

function menor(ns) {
  if (ns.length === 0) return 0;
  let m = ns[0];
  for (let i = 1; i < ns.length; i++) if (ns[i] < m) m = ns[i];
  return m;
}

registerFunction('AVERAGE', (args, ctx) => mediaOuDiv0(numerosDe(args, ctx)), LISTA);
registerFunction('AVERAGEA', (args, ctx) => mediaOuDiv0(numerosDe(args, ctx, COMO_TEXTO)), LISTA);
registerFunction('MAX', (args, ctx) => maior(numerosDe(args, ctx)), LISTA);
registerFunction('MIN', (args, ctx) => menor(numerosDe(args, ctx)), LISTA);
registerFunction('MAXA', (args, ctx) => maior(numerosDe(args, ctx, COMO_TEXTO)), LISTA);
registerFunction('MINA', (args, ctx) => menor(numerosDe(args, ctx, COMO_TEXTO)), LISTA);

registerFunction('MEDIAN', (args, ctx) => {
  const ns = numerosDe(args, ctx);
  const n = ns.length;
  if (n === 0) throw errNum();
  ns.sort((a, b) => a - b);
  const m = n >> 1;
  return n % 2 ? ns[m] : finiteOrNum((ns[m - 1] + ns[m]) / 2);
}, LISTA);

// MODE: numbers given directly count, texts and booleans given directly do
// not; ranges and arrays give their numbers and throw their errors.
function numerosDaModa(args, ctx) {
  const out = [];
  for (const a of args) {
    if (a === MISSING) continue;
    if (a instanceof CellError) throw a;
    if (a instanceof RangeRef || a instanceof ArrayValue) { for (const x of numerosDe([a], ctx)) out.push(x); }
    else if (typeof a === 'number') out.push(a);
  }
  return out;
}

registerFunction('MODE', (args, ctx) => {
  const contagem = new Map(); // in the order values are first seen
  for (const x of numerosDaModa(args, ctx)) contagem.set(x, (contagem.get(x) ?? 0) + 1);
  let melhor = null;
  let vezes = 1;
  for (const [x, n] of contagem) if (n > vezes) { melhor = x; vezes = n; }
  if (melhor === null) throw errNA('Nenhum valor se repete');
  return melhor;
}, LISTA);
registerAlias('MODE.SNGL', 'MODE');

function contarNumeros(args, ctx) {
  let n = 0;
  for (const a of args) {
    if (a === MISSING) continue;
    if (a instanceof RangeRef) ctx.eng.each(a, (x) => { if (typeof x === 'number') n++; });
    else if (a instanceof ArrayValue) {
      for (const linha of a.data) for (const x of linha) if (typeof x === 'number') n++;
    } else if (typeof a === 'number' || typeof a === 'boolean') n++;
    else if (typeof a === 'string' && textToNumber(a) !== null) n++;
  }
  return n;
}

const vazio = (x) => x === null || x === undefined || x === MISSING;

function contarPreenchidos(args, ctx) {
  let n = 0;
  for (const a of args) {
    if (a instanceof RangeRef) ctx.eng.each(a, () => { n++; });
    else if (a instanceof ArrayValue) {
      for (const linha of a.data) for (const x of linha) if (!vazio(x)) n++;
    } else if (!vazio(a)) n++;
  }
  return n;
}

registerFunction('COUNT', (args, ctx) => contarNumeros(args, ctx), LISTA);
registerFunction('COUNTA', (args, ctx) => contarPreenchidos(args, ctx), { ...LISTA, tol: true });

// Declared as a reference so that COUNTBLANK(A1) looks at the cell A1.
registerFunction('COUNTBLANK', ([a], ctx) => {
  if (a instanceof CellError) throw a;
  if (!(a instanceof RangeRef)) throw errValue('Esperado um intervalo');
  let cheias = 0;
  ctx.eng.each(a, (x) => { if (x !== '') cheias++; });
  return a.rows * a.cols - cheias;
}, { min: 1, max: 1, ref: true });

// The values SUBTOTAL works on: those of its ranges, less the cells that
// are subtotals themselves, so that a total over subtotalled groups does
// not count them twice; a value given directly is taken as SUM takes it.
// {ns (numbers), preenchidos (count of non-empty values)}.
function valoresDoSubtotal(refs, ctx) {
  const eng = ctx.eng;
  const ns = [];
  let preenchidos = 0;
  for (const a of refs) {
    if (a instanceof RangeRef) {
      eng.each(a, (x, r, c) => {
        if (eng.callsSubtotal?.(a.sheet, r, c)) return;
        preenchidos++;
        if (typeof x === 'number') ns.push(x);
        else if (x instanceof CellError) throw x;
      });
    } else {
      for (const x of numerosDe([a], ctx)) ns.push(x);
      preenchidos += contarPreenchidos([a], ctx);
    }
  }
  return { ns, preenchidos };
}

registerFunction('SUBTOTAL', (args, ctx) => {
  let f = toInteger(args[0], ctx);
  const { ns, preenchidos } = valoresDoSubtotal(args.slice(1), ctx);
  if (f >= 101 && f <= 111) f -= 100;
  switch (f) {
    case 1: return mediaOuDiv0(ns);
    case 2: return ns.length;
    case 3: return preenchidos;
    case 4: return maior(ns);
    case 5: return menor(ns);
    case 6: return produto(ns);
    case 7: return finiteOrNum(Math.sqrt(variancia(ns, true)));
    case 8: return finiteOrNum(Math.sqrt(variancia(ns, false)));
    case 9: { let s = 0; for (const x of ns) s += x; return finiteOrNum(s); }
    case 10: return finiteOrNum(variancia(ns, true));
    case 11: return finiteOrNum(variancia(ns, false));
    default: throw errValue('Número de função inválido');
  }
}, { min: 2, ref: true });
