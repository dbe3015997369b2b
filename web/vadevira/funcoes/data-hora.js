// Date and time worksheet functions on the serial numbers of the 1900 date
// system: day 1 is 1 January 1900 (a Sunday), day 60 the fictitious
// 29 February 1900, the time of day a fraction.
import {
  MISSING, CellError, registerFunction, errNum, errValue,
  toNumber, toInteger, toText, optNumber, flattenValues,
} from '../valores.js';
import { dateToSerial, serialToDateTime, daysInMonth, parseTypedValue } from '../formatos.js';
import { scalarOrThrow, finiteOrNum, omitted, optBoolean } from './coercoes.js';

const PRIMEIRO_FORA = 2958466; // first day number after 31/12/9999

/** The parts of a serial date, or #NUM! "Data inválida". */
export function toDate(n) {
  if (!Number.isFinite(n) || n < 0 || n >= PRIMEIRO_FORA) throw errNum('Data inválida');
  const partes = serialToDateTime(n);
  if (partes === null) throw errNum('Data inválida');
  return partes;
}

const dataDe = (v, ctx) => toDate(toNumber(v, ctx));

/** A serial date result, or #NUM! when it is no date. */
function serialValido(s) {
  if (!Number.isFinite(s) || s < 0 || s >= PRIMEIRO_FORA) throw errNum('Data inválida');
  return s;
}

/** Length of a month in the 1900 date system, whose February 1900 has 29 days. */
export function monthLength(ano, mes) {
  return ano === 1900 && mes === 2 ? 29 : daysInMonth(ano, mes);
}

const ehBissexto = (ano) => monthLength(ano, 2) === 29;

/** Weekday of a serial: 0 for Sunday … 6 for Saturday. */
const diaDaSemana = (serial) => ((Math.floor(serial) - 1) % 7 + 7) % 7;

// Year and month n months on from (ano, mes), years carried.
function somarMeses(ano, mes, n) {
  const total = ano * 12 + (mes - 1) + n;
  return [Math.floor(total / 12), total - Math.floor(total / 12) * 12 + 1];
}

/** The serial's day n months on, its day clamped to that month's length. */
export function addMonths(partes, n) {
  const [a, m] = somarMeses(partes.y, partes.m, n);
  return dateToSerial(a, m, Math.min(partes.d, monthLength(a, m)));
}

/** Days between two dates on a 360-day year, US (NASD) or European. */
export function days360(inicio, fim, europeu) {
  let d1 = inicio.d;
  let d2 = fim.d;
  if (europeu) {
    if (d1 === 31) d1 = 30;
    if (d2 === 31) d2 = 30;
  } else {
    const fevInicio = inicio.m === 2 && inicio.d === monthLength(inicio.y, 2);
    const fevFim = fim.m === 2 && fim.d === monthLength(fim.y, 2);
    if (fevInicio && fevFim) d2 = 30;
    if (fevInicio) d1 = 30;
    if (d2 === 31 && d1 >= 30) d2 = 30;
    if (d1 === 31) d1 = 30;
  }
  return (fim.y - inicio.y) * 360 + (fim.m - inicio.m) * 30 + (d2 - d1);
}

/** Seven flags, Sunday to Saturday, true for the weekend days. */
export function weekendMask(arg, ctx) {
  const s = omitted(arg) ? null : scalarOrThrow(arg, ctx);
  if (s === null) return [true, false, false, false, false, false, true];
  if (typeof s === 'string' && /^[01]{7}$/.test(s)) {
    // The text lists Monday to Sunday.
    const mascara = new Array(7).fill(false);
    for (let i = 0; i < 7; i++) mascara[(i + 1) % 7] = s[i] === '1';
    return mascara;
  }
  const n = toNumber(s, ctx);
  const mascara = new Array(7).fill(false);
  if (Number.isInteger(n) && n >= 1 && n <= 7) {
    mascara[(n + 5) % 7] = true;
    mascara[(n + 6) % 7] = true;
  } else if (Number.isInteger(n) && n >= 11 && n <= 17) mascara[n - 11] = true;
  else throw errNum('Fim de semana inválido');
  return mascara;
}

/** The holidays of an argument: its numbers, rounded down. */
export function holidaySet(arg, ctx) {
  const set = new Set();
  if (omitted(arg)) return set;
  for (const v of flattenValues(arg, ctx)) {
    if (v instanceof CellError) throw v;
    if (typeof v === 'number') set.add(Math.floor(v));
  }
  return set;
}

/** Working days from start to end inclusive; negative when start > end. */
export function countWorkdays(inicio, fim, mascara, feriados) {
  const a = Math.floor(Math.min(inicio, fim));
  const b = Math.floor(Math.max(inicio, fim));
  const porSemana = mascara.filter((x) => !x).length;
  const dias = b - a + 1;
  const semanas = Math.floor(dias / 7);
  let total = semanas * porSemana;
  for (let d = a + semanas * 7; d <= b; d++) if (!mascara[diaDaSemana(d)]) total++;
  for (const f of feriados) if (f >= a && f <= b && !mascara[diaDaSemana(f)]) total--;
  return inicio > fim ? -total : total;
}

// From day `dia`, the day on which the n-th working day (not weekend; n >= 1)
// is passed going in direction `passo`, holidays not counted.
function andarDiasUteis(dia, n, passo, mascara, porSemana) {
  const semanas = Math.floor((n - 1) / porSemana);
  let d = dia + passo * 7 * semanas;
  let resta = n - semanas * porSemana;
  while (resta > 0) {
    d += passo;
    if (!mascara[diaDaSemana(d)]) resta--;
  }
  return d;
}

/** The day reached after `dias` working days from start; #VALUE! when every day is weekend. */
export function addWorkdays(inicio, dias, mascara, feriados) {
  const porSemana = mascara.filter((x) => !x).length;
  if (porSemana === 0) throw errValue('Todos os dias são fim de semana');
  let d = Math.floor(inicio);
  const n = Math.abs(Math.trunc(dias));
  if (n === 0) return d;
  // More working days than the calendar has days leaves it at once.
  if (n >= PRIMEIRO_FORA) throw errNum('Data inválida');
  const passo = dias > 0 ? 1 : -1;
  const uteis = [...feriados].filter((f) => !mascara[diaDaSemana(f)]);
  // Walk n working days ignoring holidays, then as many more as there were
  // holidays among the days just passed, until none is left.
  let faltam = n;
  while (faltam > 0) {
    const alvo = andarDiasUteis(d, faltam, passo, mascara, porSemana);
    if (!Number.isFinite(alvo) || alvo < 0 || alvo >= PRIMEIRO_FORA) throw errNum('Data inválida');
    faltam = uteis.filter((f) => (passo > 0 ? f > d && f <= alvo : f < d && f >= alvo)).length;
    d = alvo;
  }
  return d;
}

/** ISO week number: the week of the Thursday of the serial's Monday-based week. */
export function isoWeek(serial) {
  const dia = Math.floor(serial);
  const quinta = dia - ((diaDaSemana(dia) + 6) % 7) + 3;
  // Near the ends of the date range the Thursday may fall in 1899 or 10000.
  let ano;
  if (quinta < 1) ano = 1899;
  else if (quinta >= PRIMEIRO_FORA) ano = 10000;
  else ano = toDate(quinta).y;
  return Math.floor((quinta - dateToSerial(ano, 1, 1)) / 7) + 1;
}

function parteDaData(parte) {
  return ([v], ctx) => dataDe(v, ctx)[parte];
}

function data([ano, mes, dia], ctx) {
  let a = toInteger(ano, ctx);
  const m = toInteger(mes, ctx);
  const d = toInteger(dia, ctx);
  if (a < 0 || a > 9999) throw errNum('Ano inválido');
  if (a < 1900) a += 1900;
  return serialValido(dateToSerial(a, m, d));
}

function hoje() {
  const agora = new Date();
  return dateToSerial(agora.getFullYear(), agora.getMonth() + 1, agora.getDate());
}

function agoraSerial() {
  const agora = new Date();
  return dateToSerial(agora.getFullYear(), agora.getMonth() + 1, agora.getDate(), agora.getHours(), agora.getMinutes(), agora.getSeconds());
}

function tempo([hora, minuto, segundo], ctx) {
  const h = toInteger(hora, ctx);
  const m = toInteger(minuto, ctx);
  const s = toInteger(segundo, ctx);
  if (h < 0 || m < 0 || s < 0 || h > 32767) throw errNum('Hora inválida');
  return ((h * 3600 + m * 60 + s) % 86400) / 86400;
}

function dataValor([v], ctx) {
  const lido = parseTypedValue(toText(v, ctx));
  if (!lido || typeof lido.value !== 'number' || !/[dy]/i.test(lido.fmt ?? '')) throw errValue('Data inválida');
  return Math.floor(lido.value);
}

function tempoValor([v], ctx) {
  const lido = parseTypedValue(toText(v, ctx));
  if (!lido || typeof lido.value !== 'number') throw errValue('Hora inválida');
  return lido.value - Math.floor(lido.value);
}

function diaSemana([v, tipo], ctx) {
  const dow = dataDe(v, ctx).dow;
  const t = Math.trunc(optNumber(tipo, ctx, 1));
  if (t === 1) return dow + 1;
  if (t === 2) return ((dow + 6) % 7) + 1;
  if (t === 3) return (dow + 6) % 7;
  if (t >= 11 && t <= 17) return ((dow - (t - 10) % 7 + 7) % 7) + 1;
  throw errNum('Tipo inválido');
}

function dataMes([inicio, meses], ctx) {
  const partes = dataDe(inicio, ctx);
  return serialValido(addMonths(partes, toInteger(meses, ctx)));
}

function fimMes([inicio, meses], ctx) {
  const partes = dataDe(inicio, ctx);
  const [a, m] = somarMeses(partes.y, partes.m, toInteger(meses, ctx));
  return serialValido(dateToSerial(a, m, monthLength(a, m)));
}

function diasUteisTotal(comFimDeSemana) {
  return (args, ctx) => {
    const inicio = Math.floor(toNumber(args[0], ctx));
    const fim = Math.floor(toNumber(args[1], ctx));
    toDate(inicio);
    toDate(fim);
    const mascara = comFimDeSemana ? weekendMask(args[2], ctx) : weekendMask(MISSING, ctx);
    return countWorkdays(inicio, fim, mascara, holidaySet(args[comFimDeSemana ? 3 : 2], ctx));
  };
}

function diaUtil(comFimDeSemana) {
  return (args, ctx) => {
    const inicio = Math.floor(toNumber(args[0], ctx));
    const dias = toNumber(args[1], ctx);
    toDate(inicio);
    const mascara = comFimDeSemana ? weekendMask(args[2], ctx) : weekendMask(MISSING, ctx);
    return addWorkdays(inicio, dias, mascara, holidaySet(args[comFimDeSemana ? 3 : 2], ctx));
  };
}

function numSemana([v, tipo], ctx) {
  const serial = toNumber(v, ctx);
  const partes = toDate(serial);
  const t = Math.trunc(optNumber(tipo, ctx, 1));
  if (t === 21) return isoWeek(serial);
  let comeco;
  if (t === 1 || t === 17) comeco = 0;
  else if (t === 2 || t === 11) comeco = 1;
  else if (t >= 12 && t <= 16) comeco = t - 10;
  else throw errNum('Tipo inválido');
  const primeiro = dateToSerial(partes.y, 1, 1);
  const s = (diaDaSemana(primeiro) - comeco + 7) % 7;
  return Math.floor((Math.floor(serial) - primeiro + s) / 7) + 1;
}

function dataDif([ini, fim, unidade], ctx) {
  const a = Math.floor(toNumber(ini, ctx));
  const b = Math.floor(toNumber(fim, ctx));
  const u = toText(unidade, ctx).toUpperCase();
  const p = toDate(a);
  const q = toDate(b);
  if (a > b) throw errNum('Data inicial depois da final');
  const meses = 12 * (q.y - p.y) + (q.m - p.m) - (q.d < p.d ? 1 : 0);
  switch (u) {
    case 'Y': return Math.floor(meses / 12);
    case 'M': return meses;
    case 'D': return b - a;
    case 'MD': {
      const dif = q.d - p.d;
      if (dif >= 0) return dif;
      const [am, mm] = somarMeses(q.y, q.m, -1);
      return dif + monthLength(am, mm);
    }
    case 'YM': return meses % 12;
    case 'YD': {
      let ano = q.y;
      let aniversario = dateToSerial(ano, p.m, Math.min(p.d, monthLength(ano, p.m)));
      if (aniversario > b) {
        ano -= 1;
        aniversario = dateToSerial(ano, p.m, Math.min(p.d, monthLength(ano, p.m)));
      }
      return b - aniversario;
    }
    default: throw errNum('Unidade inválida');
  }
}

const tamanhoAno = (ano) => (ehBissexto(ano) ? 366 : 365);

// Actual days over the length of the year: an end no later than the same
// day one year on lies within one year, and then the year has 366 days when
// a 29 February falls between the two dates, else 365 (so exactly one year
// gives 1); a longer span is divided by the mean length of its years.
function fracaoReal(a, b, p, q) {
  const dias = b - a;
  const umAnoDepois = dateToSerial(p.y + 1, p.m, Math.min(p.d, monthLength(p.y + 1, p.m)));
  if (b <= umAnoDepois) {
    let com29 = false;
    for (let ano = p.y; ano <= q.y && !com29; ano++) {
      if (!ehBissexto(ano)) continue;
      const dia29 = dateToSerial(ano, 2, 29);
      com29 = dia29 >= a && dia29 <= b;
    }
    return dias / (com29 ? 366 : 365);
  }
  let soma = 0;
  for (let ano = p.y; ano <= q.y; ano++) soma += tamanhoAno(ano);
  return dias / (soma / (q.y - p.y + 1));
}

function fracaoAno([ini, fim, base], ctx) {
  let a = Math.floor(toNumber(ini, ctx));
  let b = Math.floor(toNumber(fim, ctx));
  const tipo = Math.trunc(optNumber(base, ctx, 0));
  if (a > b) [a, b] = [b, a];
  const p = toDate(a);
  const q = toDate(b);
  switch (tipo) {
    case 0: return days360(p, q, false) / 360;
    case 1: return fracaoReal(a, b, p, q);
    case 2: return (b - a) / 360;
    case 3: return (b - a) / 365;
    case 4: return days360(p, q, true) / 360;
    default: throw errNum('Base inválida');
  }
}

const FUNCOES = [
  { nome: 'DATE', min: 3, max: 3, calcular: data },
  { nome: 'YEAR', min: 1, max: 1, calcular: parteDaData('y') },
  { nome: 'MONTH', min: 1, max: 1, calcular: parteDaData('m') },
  { nome: 'DAY', min: 1, max: 1, calcular: parteDaData('d') },
  { nome: 'HOUR', min: 1, max: 1, calcular: parteDaData('h') },
  { nome: 'MINUTE', min: 1, max: 1, calcular: parteDaData('mi') },
  { nome: 'SECOND', min: 1, max: 1, calcular: parteDaData('s') },
  { nome: 'TODAY', min: 0, max: 0, vol: true, calcular: hoje },
  { nome: 'NOW', min: 0, max: 0, vol: true, calcular: agoraSerial },
  { nome: 'TIME', min: 3, max: 3, calcular: tempo },
  { nome: 'DATEVALUE', min: 1, max: 1, calcular: dataValor },
  { nome: 'TIMEVALUE', min: 1, max: 1, calcular: tempoValor },
  { nome: 'WEEKDAY', min: 1, max: 2, calcular: diaSemana },
  { nome: 'DAYS', min: 2, max: 2, calcular: ([fim, ini], ctx) => Math.floor(toNumber(fim, ctx)) - Math.floor(toNumber(ini, ctx)) },
  {
    nome: 'DAYS360', min: 2, max: 3,
    calcular: ([ini, fim, europeu], ctx) => days360(dataDe(ini, ctx), dataDe(fim, ctx), optBoolean(europeu, ctx, false)),
  },
  { nome: 'EDATE', min: 2, max: 2, calcular: dataMes },
  { nome: 'EOMONTH', min: 2, max: 2, calcular: fimMes },
  { nome: 'NETWORKDAYS', min: 2, max: 3, calcular: diasUteisTotal(false) },
  { nome: 'NETWORKDAYS.INTL', min: 2, max: 4, calcular: diasUteisTotal(true) },
  { nome: 'WORKDAY', min: 2, max: 3, calcular: diaUtil(false) },
  { nome: 'WORKDAY.INTL', min: 2, max: 4, calcular: diaUtil(true) },
  { nome: 'ISOWEEKNUM', min: 1, max: 1, calcular: ([v], ctx) => { const n = toNumber(v, ctx); toDate(n); return isoWeek(n); } },
  { nome: 'WEEKNUM', min: 1, max: 2, calcular: numSemana },
  { nome: 'DATEDIF', min: 3, max: 3, calcular: dataDif },
  { nome: 'YEARFRAC', min: 2, max: 3, calcular: (args, ctx) => finiteOrNum(fracaoAno(args, ctx)) },
];

for (const { nome, calcular, ...opcoes } of FUNCOES) registerFunction(nome, calcular, opcoes);
