// Financial worksheet functions. Rates are per period; type 0 means
// payments at the end of each period, 1 at the beginning; cash paid out is
// negative. RATE, IRR and XIRR solve by Newton's method with a numerical
// slope, IRR and XIRR falling back to bisection.
import {
  CellError, registerFunction, errNum, errDivZero, toNumber, toInteger, optNumber, collectNumbers, flattenValues,
} from '../valores.js';
import { finiteOrNum } from './coercoes.js';

const PASSO_DERIVADA = 0.0000001;
// CUMIPMT, CUMPRINC and DDB walk period by period up to this many periods;
// beyond it they use the closed form of the same sum, so that no argument
// can keep the page busy.
const MAX_PERIODOS_PASSO_A_PASSO = 1000000;

// Any type other than 0 means payments at the beginning of the period.
const tipoDe = (arg, ctx) => (optNumber(arg, ctx, 0) !== 0 ? 1 : 0);

export function pmtOf(taxa, nper, vp, vf, tipo) {
  if (nper === 0) throw errNum('Número de períodos igual a zero');
  if (taxa === 0) return -(vp + vf) / nper;
  const f = (1 + taxa) ** nper;
  return -(taxa * (vf + vp * f)) / ((1 + taxa * tipo) * (f - 1));
}

export function fvOf(taxa, nper, pgto, vp, tipo) {
  if (taxa === 0) return -(vp + pgto * nper);
  const f = (1 + taxa) ** nper;
  return -(vp * f + pgto * (1 + taxa * tipo) * (f - 1) / taxa);
}

export function pvOf(taxa, nper, pgto, vf, tipo) {
  if (taxa === 0) return -(vf + pgto * nper);
  const f = (1 + taxa) ** nper;
  return -(vf + pgto * (1 + taxa * tipo) * (f - 1) / taxa) / f;
}

function nperOf(taxa, pgto, vp, vf, tipo) {
  if (taxa === 0) {
    if (pgto === 0) throw errNum('Pagamento igual a zero');
    return -(vp + vf) / pgto;
  }
  const q = (pgto * (1 + taxa * tipo) - vf * taxa) / (pgto * (1 + taxa * tipo) + vp * taxa);
  if (!(q > 0)) throw errNum('Sem número de períodos para estes valores');
  return Math.log(q) / Math.log(1 + taxa);
}

/** Interest part of the payment of one period. */
export function ipmtOf(taxa, periodo, nper, vp, vf, tipo) {
  if (periodo < 1 || periodo > nper) throw errNum('Período fora do prazo');
  const p = pmtOf(taxa, nper, vp, vf, tipo);
  if (tipo === 1) return periodo === 1 ? 0 : (fvOf(taxa, periodo - 2, p, vp, 1) - p) * taxa;
  return fvOf(taxa, periodo - 1, p, vp, 0) * taxa;
}

/**
 * Newton's method from the guess: at most 200 steps with a numerical slope;
 * stops without a root when the slope is 0 or not finite or the next
 * estimate is not finite; a root when an estimate moves by less than `tol`.
 * An estimate of -1 or less either ends the search (`abaixoDeMenosUm`
 * 'parar') or is replaced by -0.99999 ('substituir').
 */
function newton(f, chute, tol, abaixoDeMenosUm) {
  let r = chute;
  for (let i = 0; i < 200; i++) {
    const fr = f(r);
    const inclinacao = (f(r + PASSO_DERIVADA) - fr) / PASSO_DERIVADA;
    if (inclinacao === 0 || !Number.isFinite(inclinacao)) return null;
    let proxima = r - fr / inclinacao;
    if (!Number.isFinite(proxima)) return null;
    if (proxima <= -1 && abaixoDeMenosUm === 'parar') return null;
    if (Math.abs(proxima - r) < tol) return proxima;
    if (proxima <= -1) proxima = -0.99999;
    r = proxima;
  }
  return null;
}

function taxaOf(nper, pgto, vp, vf, tipo, chute) {
  const f = (r) => {
    if (r === 0) return vp + pgto * nper + vf;
    const g = (1 + r) ** nper;
    return vp * g + pgto * (1 + r * tipo) * (g - 1) / r + vf;
  };
  const r = newton(f, chute, 0.0000000001, 'substituir');
  if (r === null) throw errNum('RATE não convergiu');
  return r;
}

/** A root of f by Newton's method from the guess, else by bisection on [baixo, alto]; null when neither finds one. */
function resolver(f, chute, { baixo, alto, metades, tolBissecao }) {
  const r = newton(f, chute, 0.000000000001, 'parar');
  if (r !== null) return r;
  let lo = baixo;
  let hi = alto;
  let flo = f(lo);
  for (let i = 0; i < metades; i++) {
    const meio = (lo + hi) / 2;
    const fm = f(meio);
    if (Math.abs(fm) < tolBissecao) return meio;
    if (flo * fm < 0) hi = meio;
    else {
      lo = meio;
      flo = fm;
    }
  }
  return null;
}

const temSinaisOpostos = (valores) => valores.some((v) => v > 0) && valores.some((v) => v < 0);

export function irrOf(valores, chute) {
  if (!temSinaisOpostos(valores)) throw errNum('IRR precisa de valores positivos e negativos');
  const f = (r) => valores.reduce((s, v, t) => s + v / (1 + r) ** t, 0);
  const r = resolver(f, chute, { baixo: -0.9999, alto: 10, metades: 300, tolBissecao: 0.0000000001 });
  if (r === null) throw errNum('IRR não convergiu');
  return r;
}

/**
 * The values and dates of XNPV and XIRR, position by position over all
 * their positions: a value that is not a number counts as 0, a date must be
 * a number (rounded down); an error in either is thrown; both lists must
 * have the same length.
 */
function datedValues(valoresArg, datasArg, ctx) {
  const valores = flattenValues(valoresArg, ctx, true);
  const datas = flattenValues(datasArg, ctx, true);
  for (const v of valores) if (v instanceof CellError) throw v;
  for (const d of datas) if (d instanceof CellError) throw d;
  if (valores.length !== datas.length) throw errNum('Valores e datas de tamanhos diferentes');
  if (datas.some((d) => typeof d !== 'number')) throw errNum('Data inválida');
  return { valores: valores.map((v) => (typeof v === 'number' ? v : 0)), datas: datas.map(Math.floor) };
}

const fatorDatado = (datas) => datas.map((d) => (d - datas[0]) / 365);

function xnpv([taxa, valoresArg, datasArg], ctx) {
  const r = toNumber(taxa, ctx);
  const { valores, datas } = datedValues(valoresArg, datasArg, ctx);
  const anos = fatorDatado(datas);
  return valores.reduce((s, v, i) => s + v / (1 + r) ** anos[i], 0);
}

function xirr([valoresArg, datasArg, chute], ctx) {
  const { valores, datas } = datedValues(valoresArg, datasArg, ctx);
  const g = optNumber(chute, ctx, 0.1);
  if (!temSinaisOpostos(valores)) throw errNum('XIRR precisa de valores positivos e negativos');
  const anos = fatorDatado(datas);
  const f = (r) => valores.reduce((s, v, i) => s + v / (1 + r) ** anos[i], 0);
  const r = resolver(f, g, { baixo: -0.9999, alto: 100, metades: 400, tolBissecao: 0.000000001 });
  if (r === null) throw errNum('XIRR não convergiu');
  return r;
}

function mirr([valoresArg, taxaFin, taxaReinv], ctx) {
  const valores = collectNumbers([valoresArg], ctx);
  const fin = toNumber(taxaFin, ctx);
  const reinv = toNumber(taxaReinv, ctx);
  const n = valores.length;
  let positivos = 0;
  let negativos = 0;
  valores.forEach((v, t) => {
    if (v > 0) positivos += v * (1 + reinv) ** (n - 1 - t);
    else if (v < 0) negativos += v / (1 + fin) ** t;
  });
  if (positivos === 0 || negativos === 0) throw errDivZero();
  return (positivos / -negativos) ** (1 / (n - 1)) - 1;
}

// The principal repaid in periods inicio..fim. Beyond the walk's bound it
// is the change of the balance (fvOf) between the end of period inicio - 1
// and the end of period fim; with payments at the beginning the first
// period repays the whole payment and the balance follows from period 0 on.
function principalAcumulado(taxa, nper, vp, inicio, fim, tipo) {
  const p = pmtOf(taxa, nper, vp, 0, tipo);
  if (fim - inicio < MAX_PERIODOS_PASSO_A_PASSO) {
    let soma = 0;
    for (let k = inicio; k <= fim; k++) soma += p - ipmtOf(taxa, k, nper, vp, 0, tipo);
    return soma;
  }
  if (tipo === 0) return fvOf(taxa, inicio - 1, p, vp, 0) - fvOf(taxa, fim, p, vp, 0);
  let soma = 0;
  let k = inicio;
  if (k === 1) {
    soma += p;
    k = 2;
  }
  if (fim >= k) soma += fvOf(taxa, k - 2, p, vp, 1) - fvOf(taxa, fim - 1, p, vp, 1);
  return soma;
}

function jurosAcumulados(taxa, nper, vp, inicio, fim, tipo) {
  if (fim - inicio < MAX_PERIODOS_PASSO_A_PASSO) {
    let soma = 0;
    for (let k = inicio; k <= fim; k++) soma += ipmtOf(taxa, k, nper, vp, 0, tipo);
    return soma;
  }
  return pmtOf(taxa, nper, vp, 0, tipo) * (fim - inicio + 1) - principalAcumulado(taxa, nper, vp, inicio, fim, tipo);
}

function acumulado(juros) {
  return ([taxaArg, nperArg, vpArg, inicioArg, fimArg, tipoArg], ctx) => {
    const taxa = toNumber(taxaArg, ctx);
    const nper = toNumber(nperArg, ctx);
    const vp = toNumber(vpArg, ctx);
    const inicio = toInteger(inicioArg, ctx);
    const fim = toInteger(fimArg, ctx);
    const tipo = tipoDe(tipoArg, ctx);
    if (taxa <= 0 || nper <= 0 || vp <= 0 || inicio < 1 || fim < inicio || fim > nper) throw errNum('Argumentos fora do domínio');
    return (juros ? jurosAcumulados : principalAcumulado)(taxa, nper, vp, inicio, fim, tipo);
  };
}

/**
 * Depreciation of one period by the declining balance: starting from the
 * cost, each period 1..period takes min(value × factor / life,
 * max(0, value - salvage)) from the value; the last one is the result.
 * A fractional period is the share of the value the balance holds after
 * period - 1 periods, cost × (1 - rate)^(period - 1), down to the salvage.
 */
export function ddbOf(custo, residual, vida, periodo, fator) {
  if (custo < 0 || residual < 0 || vida <= 0 || periodo < 1 || periodo > vida || fator <= 0) throw errNum('Argumentos fora do domínio');
  const taxa = fator / vida;
  if (!Number.isInteger(periodo)) {
    if (taxa >= 1) return 0; // the first period took all there was to take
    const antes = custo * (1 - taxa) ** (periodo - 1);
    const depois = antes * (1 - taxa);
    return Math.max(0, depois < residual ? antes - residual : antes - depois);
  }
  const ultimo = periodo;
  if (ultimo <= MAX_PERIODOS_PASSO_A_PASSO) {
    let valor = custo;
    let dep = 0;
    for (let k = 1; k <= ultimo; k++) {
      dep = Math.min(valor * taxa, Math.max(0, valor - residual));
      valor -= dep;
    }
    return dep;
  }
  // In closed form: the value left after k - 1 periods is custo × q^(k-1)
  // while each period takes its share, until the first period whose share
  // would go below the salvage value takes the rest down to it; 0 after.
  if (taxa >= 1) return 0;
  const q = 1 - taxa;
  const valorAntes = (k) => custo * q ** (k - 1);
  const cruza = (k) => valorAntes(k) * q < residual;
  if (!cruza(ultimo)) return valorAntes(ultimo) * taxa;
  // The first period that crosses, by halving (crossing only grows with k);
  // the bound on steps covers every double.
  let lo = 0;
  let hi = ultimo;
  for (let i = 0; i < 1100 && hi - lo > 1; i++) {
    const meio = Math.floor((lo + hi) / 2);
    if (cruza(meio)) hi = meio;
    else lo = meio;
  }
  return ultimo > hi ? 0 : Math.max(0, valorAntes(ultimo) - residual);
}

const numeros = (n) => (args, ctx) => args.slice(0, n).map((a) => toNumber(a, ctx));

const FUNCOES = [
  {
    nome: 'PMT', min: 3, max: 5,
    calcular: ([t, n, vp, vf, tipo], ctx) => pmtOf(toNumber(t, ctx), toNumber(n, ctx), toNumber(vp, ctx), optNumber(vf, ctx, 0), tipoDe(tipo, ctx)),
  },
  {
    nome: 'FV', min: 3, max: 5,
    calcular: ([t, n, p, vp, tipo], ctx) => fvOf(toNumber(t, ctx), toNumber(n, ctx), toNumber(p, ctx), optNumber(vp, ctx, 0), tipoDe(tipo, ctx)),
  },
  {
    nome: 'PV', min: 3, max: 5,
    calcular: ([t, n, p, vf, tipo], ctx) => pvOf(toNumber(t, ctx), toNumber(n, ctx), toNumber(p, ctx), optNumber(vf, ctx, 0), tipoDe(tipo, ctx)),
  },
  {
    nome: 'NPER', min: 3, max: 5,
    calcular: ([t, p, vp, vf, tipo], ctx) => nperOf(toNumber(t, ctx), toNumber(p, ctx), toNumber(vp, ctx), optNumber(vf, ctx, 0), tipoDe(tipo, ctx)),
  },
  {
    nome: 'RATE', min: 3, max: 6,
    calcular: ([n, p, vp, vf, tipo, chute], ctx) => taxaOf(
      toNumber(n, ctx), toNumber(p, ctx), toNumber(vp, ctx), optNumber(vf, ctx, 0), tipoDe(tipo, ctx), optNumber(chute, ctx, 0.1),
    ),
  },
  {
    nome: 'IPMT', min: 4, max: 6,
    calcular: ([t, per, n, vp, vf, tipo], ctx) => ipmtOf(
      toNumber(t, ctx), toNumber(per, ctx), toNumber(n, ctx), toNumber(vp, ctx), optNumber(vf, ctx, 0), tipoDe(tipo, ctx),
    ),
  },
  {
    nome: 'PPMT', min: 4, max: 6,
    calcular: ([t, per, n, vp, vf, tipo], ctx) => {
      const a = [toNumber(t, ctx), toNumber(per, ctx), toNumber(n, ctx), toNumber(vp, ctx), optNumber(vf, ctx, 0), tipoDe(tipo, ctx)];
      const juros = ipmtOf(...a);
      return pmtOf(a[0], a[2], a[3], a[4], a[5]) - juros;
    },
  },
  { nome: 'CUMIPMT', min: 6, max: 6, calcular: acumulado(true) },
  { nome: 'CUMPRINC', min: 6, max: 6, calcular: acumulado(false) },
  { nome: 'ISPMT', min: 4, max: 4, calcular: (args, ctx) => { const [t, per, n, vp] = numeros(4)(args, ctx); return vp * t * (per / n - 1); } },
  {
    nome: 'NPV', min: 2, ref: true,
    calcular: ([t, ...valores], ctx) => {
      const r = toNumber(t, ctx);
      return collectNumbers(valores, ctx).reduce((s, v, i) => s + v / (1 + r) ** (i + 1), 0);
    },
  },
  { nome: 'IRR', min: 1, max: 2, calcular: ([v, chute], ctx) => irrOf(collectNumbers([v], ctx), optNumber(chute, ctx, 0.1)) },
  { nome: 'MIRR', min: 3, max: 3, calcular: mirr },
  { nome: 'XNPV', min: 3, max: 3, calcular: xnpv },
  { nome: 'XIRR', min: 2, max: 3, calcular: xirr },
  {
    nome: 'SLN', min: 3, max: 3,
    calcular: (args, ctx) => {
      const [custo, residual, vida] = numeros(3)(args, ctx);
      if (vida === 0) throw errDivZero();
      return (custo - residual) / vida;
    },
  },
  {
    nome: 'SYD', min: 4, max: 4,
    calcular: (args, ctx) => {
      const [custo, residual, vida, per] = numeros(4)(args, ctx);
      if (vida <= 0 || per < 1 || per > vida) throw errNum('Argumentos fora do domínio');
      return (custo - residual) * (vida - per + 1) * 2 / (vida * (vida + 1));
    },
  },
  {
    nome: 'DDB', min: 4, max: 5,
    calcular: ([c, r, v, p, f], ctx) => ddbOf(toNumber(c, ctx), toNumber(r, ctx), toNumber(v, ctx), toNumber(p, ctx), optNumber(f, ctx, 2)),
  },
  {
    nome: 'EFFECT', min: 2, max: 2,
    calcular: ([nom, n], ctx) => {
      const nominal = toNumber(nom, ctx);
      const k = toInteger(n, ctx);
      if (nominal <= 0 || k < 1) throw errNum('Argumentos fora do domínio');
      return (1 + nominal / k) ** k - 1;
    },
  },
  {
    nome: 'NOMINAL', min: 2, max: 2,
    calcular: ([ef, n], ctx) => {
      const efetiva = toNumber(ef, ctx);
      const k = toInteger(n, ctx);
      if (efetiva <= 0 || k < 1) throw errNum('Argumentos fora do domínio');
      return k * ((1 + efetiva) ** (1 / k) - 1);
    },
  },
];

for (const { nome, calcular, ...opcoes } of FUNCOES) {
  registerFunction(nome, (args, ctx) => finiteOrNum(calcular(args, ctx)), opcoes);
}
