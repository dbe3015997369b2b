// Number formats and typed entry, fixed to Brazilian conventions: decimal
// comma, "." between thousands, day-month-year dates, Portuguese month and
// weekday names. Codes are kept in their internal (SpreadsheetML) form and
// shown to the user in the display form (formatToDisplay/formatFromDisplay).

export const MESES = ['janeiro', 'fevereiro', 'março', 'abril', 'maio', 'junho', 'julho', 'agosto', 'setembro', 'outubro', 'novembro', 'dezembro'];
export const MESES_ABREV = ['jan', 'fev', 'mar', 'abr', 'mai', 'jun', 'jul', 'ago', 'set', 'out', 'nov', 'dez'];
export const DIAS_SEMANA = ['domingo', 'segunda-feira', 'terça-feira', 'quarta-feira', 'quinta-feira', 'sexta-feira', 'sábado'];
export const DIAS_ABREV = ['dom', 'seg', 'ter', 'qua', 'qui', 'sex', 'sáb'];

export const NAMED_COLORS = {
  black: '#000000', preto: '#000000', white: '#ffffff', branco: '#ffffff',
  red: '#ff0000', vermelho: '#ff0000', green: '#00ff00', verde: '#00ff00',
  blue: '#0000ff', azul: '#0000ff', yellow: '#ffff00', amarelo: '#ffff00',
  magenta: '#ff00ff', cyan: '#00ffff', ciano: '#00ffff',
};

// Indexed colours 8..63 of the SpreadsheetML default palette: [Color1] is
// entry 8 (black), [Color56] entry 63.
export const PALETTE_COLORS = [
  '#000000', '#ffffff', '#ff0000', '#00ff00', '#0000ff', '#ffff00', '#ff00ff', '#00ffff',
  '#800000', '#008000', '#000080', '#808000', '#800080', '#008080', '#c0c0c0', '#808080',
  '#9999ff', '#993366', '#ffffcc', '#ccffff', '#660066', '#ff8080', '#0066cc', '#ccccff',
  '#000080', '#ff00ff', '#ffff00', '#00ffff', '#800080', '#800000', '#008080', '#0000ff',
  '#00ccff', '#ccffff', '#ccffcc', '#ffff99', '#99ccff', '#ff99cc', '#cc99ff', '#ffcc99',
  '#3366ff', '#33cccc', '#99cc00', '#ffcc00', '#ff9900', '#ff6600', '#666699', '#969696',
  '#003366', '#339966', '#003300', '#333300', '#993300', '#993366', '#333399', '#333333',
];

export const BUILTIN_DATE_FORMATS = {
  'mm-dd-yy': 'dd/mm/yyyy',
  'm/d/yy': 'dd/mm/yyyy',
  'd-mmm-yy': 'd/mmm/yy',
  'd-mmm': 'd/mmm',
  'mmm-yy': 'mmm/yy',
  'm/d/yy h:mm': 'dd/mm/yyyy hh:mm',
  'mm-dd-yy h:mm': 'dd/mm/yyyy hh:mm',
};

export const CURRENCY_FORMAT = '"R$"\\ #,##0.00';
export const ACCOUNTING_FORMAT = '_("R$"* #,##0.00_);_("R$"* \\(#,##0.00\\);_("R$"* "-"??_);_(@_)';

export const NUMBER_FORMATS = [
  { id: 'geral', label: 'Geral', code: 'General' },
  { id: 'numero', label: 'Número', code: '0.00' },
  { id: 'moeda', label: 'Moeda', code: CURRENCY_FORMAT },
  { id: 'contabil', label: 'Contábil', code: ACCOUNTING_FORMAT },
  { id: 'datacurta', label: 'Data Curta', code: 'dd/mm/yyyy' },
  { id: 'datalonga', label: 'Data Completa', code: 'dddd, d "de" mmmm "de" yyyy' },
  { id: 'hora', label: 'Hora', code: 'hh:mm:ss' },
  { id: 'porcentagem', label: 'Porcentagem', code: '0.00%' },
  { id: 'fracao', label: 'Fração', code: '# ?/?' },
  { id: 'cientifico', label: 'Científico', code: '0.00E+00' },
  { id: 'texto', label: 'Texto', code: '@' },
];

const MS_POR_DIA = 86400000;
const ULTIMO_DIA = 2958466; // first day number that is no longer a date
const LIMITE_CACHE = 500;

// ---------------------------------------------------------------------------
// Decimal helpers. Rounding works on the 15-digit decimal text of a value,
// never by repeated floating-point scaling.

/** Rounds a number to 15 significant digits (0 and non-finite unchanged). */
export function round15(x) {
  if (x === 0 || !Number.isFinite(x)) return x;
  return Number(x.toPrecision(15));
}

// The 15 significant digits D of |x| > 0 and the decimal exponent e of D's
// first digit: |x| ≈ D[0].D[1..] × 10^e.
function digitos15(ax) {
  const t = ax.toExponential(14); // "d.ddddddddddddddde±x"
  return { D: t[0] + t.slice(2, 16), e: Number(t.slice(17)) };
}

// Powers of ten a double holds exactly.
const POT10 = Array.from({ length: 23 }, (_, i) => 10 ** i);

// |x| rounded half up to `dec` decimals: integer digits `ip` ("" for zero)
// and exactly `dec` fraction digits `fp`.
function arredondarFixo(ax, dec) {
  if (ax === 0) return { ip: '', fp: '0'.repeat(dec) };
  if (dec < POT10.length) {
    // A whole product below 10^15 is already the 15-digit text at `dec`
    // decimals: one rounded multiplication is off by under 2^-53 of it, far
    // less than half a unit of its 15th digit, and nothing follows to round.
    const n = ax * POT10[dec];
    if (n < 1e15 && Number.isInteger(n)) {
      const t = String(n);
      if (t.length <= dec) return { ip: '', fp: t.padStart(dec, '0') };
      return { ip: t.slice(0, t.length - dec), fp: t.slice(t.length - dec) };
    }
  }
  const { D, e } = digitos15(ax);
  const manter = e + 1 + dec; // digits of D kept; the result is N × 10^-dec
  let n;
  if (manter < 0) n = '0';
  else if (manter >= 15) n = D + '0'.repeat(manter - 15);
  else {
    n = manter === 0 ? '0' : D.slice(0, manter);
    if (D.charCodeAt(manter) >= 53) n = somarUm(n);
  }
  if (n.length < dec + 1) n = '0'.repeat(dec + 1 - n.length) + n;
  const ip = n.slice(0, n.length - dec).replace(/^0+/, '');
  return { ip, fp: n.slice(n.length - dec) };
}

function somarUm(digs) {
  const a = digs.split('');
  let i = a.length - 1;
  while (i >= 0) {
    if (a[i] === '9') { a[i] = '0'; i--; } else { a[i] = String.fromCharCode(a[i].charCodeAt(0) + 1); break; }
  }
  return (i < 0 ? '1' : '') + a.join('');
}

// ---------------------------------------------------------------------------
// Scanning and parsing codes.

/** Applies the replacements of the built-in date codes of SpreadsheetML files. */
export function normalizeFormatCode(code) {
  if (code == null) return code;
  const chave = String(code).trim().toLowerCase();
  return Object.hasOwn(BUILTIN_DATE_FORMATS, chave) ? BUILTIN_DATE_FORMATS[chave] : String(code);
}

// Pieces: {k: 'q'|'b'|'esc'|'c', s} for a quoted run, a bracket run, an
// escape pair (\x, _x, *x) or a single character.
function pedacos(code) {
  const out = [];
  let i = 0;
  while (i < code.length) {
    const ch = code[i];
    if (ch === '"') {
      const fim = code.indexOf('"', i + 1);
      const j = fim < 0 ? code.length : fim;
      out.push({ k: 'q', s: code.slice(i + 1, j), raw: code.slice(i, fim < 0 ? j : j + 1) });
      i = fim < 0 ? j : j + 1;
    } else if (ch === '[') {
      const fim = code.indexOf(']', i + 1);
      const j = fim < 0 ? code.length : fim;
      out.push({ k: 'b', s: code.slice(i + 1, j), raw: code.slice(i, fim < 0 ? j : j + 1) });
      i = fim < 0 ? j : j + 1;
    } else if ((ch === '\\' || ch === '_' || ch === '*') && i + 1 < code.length) {
      out.push({ k: 'esc', e: ch, s: code[i + 1], raw: code.slice(i, i + 2) });
      i += 2;
    } else {
      out.push({ k: 'c', s: ch, raw: ch });
      i++;
    }
  }
  return out;
}

function dividirSecoes(code) {
  const secoes = [[]];
  for (const p of pedacos(code)) {
    if (p.k === 'c' && p.s === ';') secoes.push([]);
    else secoes[secoes.length - 1].push(p);
  }
  return secoes;
}

const cache = new Map();

/** Parses a format code; null for General (or an absent code). */
export function parseFormatCode(code) {
  if (code == null) return null;
  const texto = String(code);
  // Only codes other than General are kept.
  const guardado = cache.get(texto);
  if (guardado !== undefined) return guardado;
  if (isGeneralFormat(texto)) return null;
  const norm = normalizeFormatCode(texto);
  const fc = { sections: dividirSecoes(norm).slice(0, 4).map(lerSecao) };
  if (cache.size > LIMITE_CACHE) cache.clear();
  cache.set(texto, fc);
  return fc;
}

const RE_COND = /^(<=|>=|<>|<|>|=)\s*(-?\d+(?:\.\d*)?(?:[eE][+-]?\d+)?)$/;

function lerColchete(conteudo, sec, toks) {
  const s = conteudo.trim();
  let m = RE_COND.exec(s);
  if (m) { sec.cond = { op: m[1], val: Number(m[2]) }; return; }
  if (/^(h+|m+|s+)$/i.test(s)) {
    toks.push({ t: 'dt', c: s[0].toLowerCase(), n: s.length, el: true });
    return;
  }
  if (s.startsWith('$')) {
    const resto = s.slice(1);
    const hifen = resto.lastIndexOf('-');
    const moeda = hifen < 0 ? resto : resto.slice(0, hifen);
    if (moeda) toks.push({ t: 'lit', s: moeda, digit: false });
    return;
  }
  const nome = s.toLowerCase().replace(/\s+/g, '');
  if (Object.hasOwn(NAMED_COLORS, nome)) { sec.color = NAMED_COLORS[nome]; return; }
  m = /^(?:color|cor)(\d+)$/.exec(nome);
  if (m) {
    const n = Number(m[1]);
    if (n >= 1 && n <= 56) sec.color = PALETTE_COLORS[n - 1];
  }
}

function lerSecao(pecas) {
  const sec = { kind: 'number', toks: [], pct: 0, scale: 0, grouping: false, expIdx: -1, ampm: false, subDigits: 0, dateParts: false };
  const toks = sec.toks;
  for (let i = 0; i < pecas.length; i++) {
    const p = pecas[i];
    if (p.k === 'q') { toks.push({ t: 'lit', s: p.s, digit: false }); continue; }
    if (p.k === 'esc') {
      if (p.e === '\\') toks.push({ t: 'lit', s: p.s, digit: false });
      else toks.push({ t: 'pad' });
      continue;
    }
    if (p.k === 'b') { lerColchete(p.s, sec, toks); continue; }
    const ch = p.s;
    const resto = (n) => pecas.slice(i, i + n).map((q) => (q.k === 'c' ? q.s : '\u0000')).join('');
    if (ch === '0' || ch === '#' || ch === '?') toks.push({ t: 'dig', c: ch });
    else if (ch === '.') toks.push({ t: 'dec' });
    else if (ch === ',') toks.push({ t: 'com' });
    else if (ch === '%') toks.push({ t: 'pct' });
    else if (ch === '/') toks.push({ t: 'slash' });
    else if (ch === '@') toks.push({ t: 'txt' });
    else if (ch >= '1' && ch <= '9') toks.push({ t: 'lit', s: ch, digit: true });
    else if ((ch === 'E' || ch === 'e') && i + 1 < pecas.length && pecas[i + 1].k === 'c' && (pecas[i + 1].s === '+' || pecas[i + 1].s === '-')) {
      toks.push({ t: 'exp', plus: pecas[i + 1].s === '+' });
      i++;
    } else if (resto(7).toLowerCase() === 'general') { toks.push({ t: 'gen' }); i += 6; }
    else if (resto(5).toLowerCase() === 'geral') { toks.push({ t: 'gen' }); i += 4; }
    else if (resto(5).toUpperCase() === 'AM/PM') { toks.push({ t: 'ampm', short: false }); i += 4; }
    else if (resto(3).toUpperCase() === 'A/P') { toks.push({ t: 'ampm', short: true }); i += 2; }
    else if ('ymdhsYMDHS'.includes(ch)) {
      const c = ch.toLowerCase();
      let n = 1;
      while (i + n < pecas.length && pecas[i + n].k === 'c' && pecas[i + n].s.toLowerCase() === c) n++;
      toks.push({ t: 'dt', c, n, el: false });
      i += n - 1;
    } else toks.push({ t: 'lit', s: ch, digit: false });
  }
  if (toks.some((t) => t.t === 'dt' || t.t === 'ampm')) sec.kind = 'date';
  else if (toks.some((t) => t.t === 'txt')) sec.kind = 'text';
  else if (toks.some((t) => t.t === 'gen') && !toks.some((t) => t.t === 'dig')) sec.kind = 'general';
  if (sec.kind === 'date') posData(sec);
  if (sec.kind === 'number') posNumero(sec);
  else {
    sec.toks = sec.toks.map((t) => {
      if (t.t === 'dec') return { t: 'lit', s: '.', digit: false };
      if (t.t === 'com') return { t: 'lit', s: ',', digit: false };
      if (t.t === 'dig') return { t: 'lit', s: t.c, digit: false };
      return t;
    });
  }
  return sec;
}

function posData(sec) {
  const toks = sec.toks;
  // Fractions of a second: s run, dec, zeros -> one sub token.
  for (let i = 0; i < toks.length; i++) {
    if (toks[i].t === 'dt' && toks[i].c === 's' && toks[i + 1] && toks[i + 1].t === 'dec') {
      let j = i + 2;
      while (j < toks.length && toks[j].t === 'dig' && toks[j].c === '0') j++;
      const zeros = j - (i + 2);
      if (zeros > 0) {
        const n = Math.min(3, zeros);
        toks.splice(i + 1, j - (i + 1), { t: 'sub', n });
        sec.subDigits = Math.max(sec.subDigits, n);
      }
    }
  }
  sec.ampm = toks.some((t) => t.t === 'ampm');
  const relevante = (t) => t.t !== 'lit' && t.t !== 'pad';
  for (let i = 0; i < toks.length; i++) {
    const t = toks[i];
    if (t.t !== 'dt') continue;
    if (t.c === 'y' || t.c === 'd') sec.dateParts = true;
    if (t.c !== 'm' || t.el) continue;
    let antes = null;
    for (let j = i - 1; j >= 0; j--) if (relevante(toks[j])) { antes = toks[j]; break; }
    let minuto = false;
    if (antes && antes.t === 'dt' && antes.c === 'h') minuto = true;
    else {
      let depois = null;
      for (let j = i + 1; j < toks.length; j++) if (relevante(toks[j])) { depois = toks[j]; break; }
      if (depois && depois.t === 'dt' && depois.c === 's') minuto = true;
    }
    t.min = minuto;
    if (!minuto) sec.dateParts = true;
  }
}

function posNumero(sec) {
  const toks = sec.toks;
  let viuDig = false;
  const novos = [];
  for (let i = 0; i < toks.length; i++) {
    const t = toks[i];
    if (t.t === 'com') {
      const prox = toks[i + 1];
      if (prox && prox.t === 'dig') sec.grouping = true;
      else if (viuDig) sec.scale++;
      continue;
    }
    if (t.t === 'dig') viuDig = true;
    if (t.t === 'pct') sec.pct++;
    novos.push(t);
  }
  sec.toks = novos;
  sec.expIdx = novos.findIndex((t) => t.t === 'exp');
  if (sec.expIdx >= 0) return;
  const barra = novos.findIndex((t) => t.t === 'slash');
  if (barra <= 0) return;
  let k = barra;
  while (k > 0 && novos[k - 1].t === 'dig') k--;
  if (k === barra) return;
  const depois = [];
  let j = barra + 1;
  let fixo;
  if (novos[j] && novos[j].t === 'dig') {
    while (j < novos.length && novos[j].t === 'dig') depois.push(novos[j++]);
  } else if (novos[j] && novos[j].t === 'lit' && novos[j].digit) {
    let s = '';
    while (j < novos.length && ((novos[j].t === 'lit' && /^\d$/.test(novos[j].s)) || (novos[j].t === 'dig' && novos[j].c === '0'))) {
      s += novos[j].t === 'lit' ? novos[j].s : '0';
      depois.push(novos[j++]);
    }
    fixo = Number(s);
  } else return;
  sec.frac = { whole: novos.slice(0, k), num: novos.slice(k, barra), denToks: depois, tail: novos.slice(j) };
  if (fixo !== undefined) sec.frac.denFixed = fixo;
}

// ---------------------------------------------------------------------------
// Predicates and categories.

export function isGeneralFormat(code) {
  if (code == null) return true;
  const s = String(code).trim().toLowerCase();
  return s === '' || s === 'general' || s === 'geral';
}

function secoesDe(code) {
  const fc = parseFormatCode(code);
  return fc ? fc.sections : [];
}

export function isDateFormat(code) { return secoesDe(code).some((s) => s.kind === 'date'); }
export function isTimeFormat(code) {
  const ds = secoesDe(code).filter((s) => s.kind === 'date');
  return ds.length > 0 && ds.every((s) => !s.dateParts);
}
export function hasNumberSection(code) { return secoesDe(code).some((s) => s.kind !== 'text'); }
export function isFractionFormat(code) { return secoesDe(code).some((s) => s.frac); }
export function isScientificFormat(code) { return secoesDe(code).some((s) => s.expIdx >= 0); }

// ---------------------------------------------------------------------------
// Serial dates (1900 system, with the fictitious 1900-02-29 as day 60).

function diasDesde1970(y, m, d) {
  // Days from 1970-01-01 in the proleptic Gregorian calendar (m 1..12).
  const a = m <= 2 ? y - 1 : y;
  const era = Math.floor(a / 400);
  const yoe = a - era * 400;
  const mp = (m + 9) % 12;
  const doy = Math.floor((153 * mp + 2) / 5) + d - 1;
  const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
  return era * 146097 + doe - 719468;
}

function civilDe(dias) {
  const z = dias + 719468;
  const era = Math.floor(z / 146097);
  const doe = z - era * 146097;
  const yoe = Math.floor((doe - Math.floor(doe / 1460) + Math.floor(doe / 36524) - Math.floor(doe / 146096)) / 365);
  const doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100));
  const mp = Math.floor((5 * doy + 2) / 153);
  const d = doy - Math.floor((153 * mp + 2) / 5) + 1;
  const m = mp < 10 ? mp + 3 : mp - 9;
  return { y: yoe + era * 400 + (m <= 2 ? 1 : 0), m, d };
}

export function daysInMonth(year, month) {
  if (month === 2) return (year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0)) ? 29 : 28;
  return [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
}

export function dateToSerial(year, month, day, hour = 0, minute = 0, second = 0) {
  let y = year;
  let m = month;
  y += Math.floor((m - 1) / 12);
  m = ((m - 1) % 12 + 12) % 12 + 1;
  let dias;
  if (y === 1900 && m === 2 && day === 29) dias = 60;
  else {
    dias = diasDesde1970(y, m, 1) + (day - 1) + 25569;
    if (dias < 61) dias -= 1;
  }
  return dias + (hour * 3600 + minute * 60 + second) / 86400;
}

export function serialToDateTime(serial) {
  if (typeof serial !== 'number' || !Number.isFinite(serial) || serial < 0) return null;
  const totalMs = Math.round(serial * MS_POR_DIA);
  return dataDeMs(totalMs);
}

function dataDeMs(totalMs) {
  const dia = Math.floor(totalMs / MS_POR_DIA);
  if (dia >= ULTIMO_DIA || dia < 0) return null;
  let resto = totalMs - dia * MS_POR_DIA;
  const h = Math.floor(resto / 3600000); resto -= h * 3600000;
  const mi = Math.floor(resto / 60000); resto -= mi * 60000;
  const s = Math.floor(resto / 1000);
  const ms = resto - s * 1000;
  const dow = ((dia - 1) % 7 + 7) % 7;
  let ymd;
  if (dia === 0) ymd = { y: 1900, m: 1, d: 0 };
  else if (dia === 60) ymd = { y: 1900, m: 2, d: 29 };
  else ymd = civilDe(dia - 25569 + (dia < 60 ? 1 : 0));
  return { ...ymd, h, mi, s, ms, dow };
}

// ---------------------------------------------------------------------------
// General format and the section renderers.

/** A number in at most 11 characters (or maxChars below 12), not counting its minus sign. */
export function formatGeneral(x, maxChars) {
  if (x === 0) return '0';
  if (!Number.isFinite(x)) return '#NÚM!';
  const neg = x < 0;
  const ax = Math.abs(x);
  let w = 11;
  if (maxChars != null && maxChars < 12) w = Math.max(1, Math.floor(maxChars) - (neg ? 1 : 0));
  const { D, e } = digitos15(ax);
  const k = Math.max(2, String(Math.abs(e)).length);
  const L = w - 2 - k;
  const S = L >= 3 ? L - 1 : 1;
  const sinal = neg ? '-' : '';
  const intDig = e >= 0 ? e + 1 : 1;
  if (e >= -6 && intDig <= w) {
    const { ip, fp } = arredondarFixo(ax, Math.max(0, w - intDig - 1));
    if (ip.length <= w) {
      const f = fp.replace(/0+$/, '');
      if (ip !== '' || ax >= 1) return sinal + (ip || '0') + (f ? ',' + f : '');
      const sig = f.replace(/^0+/, '').length;
      const sigD = D.replace(/0+$/, '').length;
      if (sig >= 1 && (sig >= S || sig >= sigD)) return sinal + '0,' + f;
    }
  }
  const md = L >= 3 ? L - 2 : 0;
  let digs = D.slice(0, md + 1);
  let ex = e;
  if (md + 1 < 15 && D.charCodeAt(md + 1) >= 53) {
    digs = somarUm(digs);
    if (digs.length > md + 1) { digs = digs.slice(0, md + 1); ex++; }
  }
  const frac = digs.slice(1).replace(/0+$/, '');
  const exTxt = String(Math.abs(ex)).padStart(2, '0');
  return sinal + digs[0] + (frac ? ',' + frac : '') + 'E' + (ex < 0 ? '-' : '+') + exTxt;
}

const PAD = '\u0001';

// Integer placeholders filled right to left; the leftmost takes the rest.
// The placeholders' positions and the other tokens' texts, kept per tokens.
const inteiroPorToks = new WeakMap();
function preencherInteiro(toks, digs, agrupar) {
  let molde = inteiroPorToks.get(toks);
  if (molde === undefined) {
    const posicoes = [];
    toks.forEach((t, i) => { if (t.t === 'dig') posicoes.push(i); });
    molde = { idx: posicoes, textos: toks.map((t) => textoToken(t)) };
    inteiroPorToks.set(toks, molde);
  }
  const idx = molde.idx;
  const saida = molde.textos.slice();
  let resto = digs;
  for (let n = idx.length - 1; n >= 0; n--) {
    const t = toks[idx[n]];
    if (n === 0) {
      saida[idx[n]] = resto || (t.c === '0' ? '0' : t.c === '?' ? ' ' : '');
      resto = '';
    } else if (resto) {
      saida[idx[n]] = resto.slice(-1);
      resto = resto.slice(0, -1);
    } else saida[idx[n]] = t.c === '0' ? '0' : t.c === '?' ? ' ' : '';
  }
  if (agrupar && idx.length) {
    let cont = 0;
    for (let n = idx.length - 1; n >= 0; n--) {
      const s = saida[idx[n]];
      let novo = '';
      for (let c = s.length - 1; c >= 0; c--) {
        if (s[c] >= '0' && s[c] <= '9') {
          if (cont > 0 && cont % 3 === 0) novo = '.' + novo;
          cont++;
        }
        novo = s[c] + novo;
      }
      saida[idx[n]] = novo;
    }
  }
  return saida;
}

function textoToken(t) {
  switch (t.t) {
    case 'lit': return t.s;
    case 'pad': return PAD;
    case 'dec': return ',';
    case 'pct': return '%';
    case 'slash': return '/';
    case 'txt': return '@';
    case 'dig': return '';
    default: return '';
  }
}

// The tokens of a number's section split at its decimal point, kept per
// parsed section (`guardar`): a column of TEXT formulas lays out the same
// tokens for every value.
const partesPorToks = new WeakMap();
function partesDoNumero(toks, guardar) {
  let p = guardar ? partesPorToks.get(toks) : undefined;
  if (p === undefined) {
    const iDec = toks.findIndex((t) => t.t === 'dec');
    const antes = iDec < 0 ? toks : toks.slice(0, iDec);
    const depois = iDec < 0 ? [] : toks.slice(iDec + 1);
    p = { iDec, antes, depois, nDec: depois.filter((t) => t.t === 'dig').length, digitosAntes: antes.some((t) => t.t === 'dig') };
    // Placeholders "0" and "#" alone on both sides, "0" alone after the
    // point ("#,##0.00", "0000"): laid out directly (see soDigitos).
    const so = (lista, marcas) => lista.every((t) => t.t === 'dig' && marcas.includes(t.c));
    p.marcas = p.digitosAntes && so(antes, '0#') && so(depois, '0') ? antes.map((t) => t.c) : null;
    if (guardar) partesPorToks.set(toks, p);
  }
  return p;
}

// What preencherInteiro and the fraction loop give for a section of digit
// placeholders alone (`marcas`, the integer's from left to right): the
// integer's digits behind a "0" for each "0" they do not reach, grouped by
// thousands, then every decimal.
function soDigitos(marcas, iDec, ip, fp, agrupar) {
  let digs = ip;
  for (let n = marcas.length - ip.length - 1; n >= 0; n--) if (marcas[n] === '0') digs = '0' + digs;
  if (agrupar && digs.length > 3) {
    let out = digs.slice(0, (digs.length - 1) % 3 + 1);
    for (let i = out.length; i < digs.length; i += 3) out += '.' + digs.slice(i, i + 3);
    digs = out;
  }
  return iDec < 0 ? digs : digs + ',' + fp;
}

// Plain number layout (no exponent, no fraction) of a non-negative value.
function renderNumeroSimples(toks, v, agrupar, guardar = true) {
  const { iDec, antes, depois, nDec, digitosAntes, marcas } = partesDoNumero(toks, guardar);
  const { ip, fp } = arredondarFixo(v, nDec);
  if (marcas !== null) return soDigitos(marcas, iDec, ip, fp, agrupar);
  let parteInt;
  if (!digitosAntes) {
    const inteiro = agrupar ? ip.replace(/\B(?=(\d{3})+(?!\d))/g, '.') : ip;
    if (iDec < 0) parteInt = antes.map(textoToken).join('');
    else parteInt = antes.map(textoToken).join('') + inteiro;
  } else parteInt = preencherInteiro(antes, ip, agrupar).join('');
  if (iDec < 0) return parteInt;
  // Past the last non-zero digit only zeros follow: there "#" shows nothing.
  let ultimoNaoZero = fp.length - 1;
  while (ultimoNaoZero >= 0 && fp.charCodeAt(ultimoNaoZero) === 48) ultimoNaoZero--;
  let out = ',';
  let k = 0;
  for (const t of depois) {
    if (t.t === 'dig') {
      const zerosAdiante = k > ultimoNaoZero;
      const d = fp[k++];
      if (zerosAdiante && t.c !== '0') out += t.c === '?' ? ' ' : '';
      else out += d;
    } else out += textoToken(t);
  }
  return parteInt + out;
}

function renderCientifico(sec, v) {
  const toks = sec.toks;
  const iExp = sec.expIdx;
  const mant = toks.slice(0, iExp);
  const iDec = mant.findIndex((t) => t.t === 'dec');
  const i = (iDec < 0 ? mant : mant.slice(0, iDec)).filter((t) => t.t === 'dig').length;
  const f = iDec < 0 ? 0 : mant.slice(iDec + 1).filter((t) => t.t === 'dig').length;
  const passo = i > 1 ? i : 1;
  let ex = 0;
  let m = 0;
  if (v !== 0) {
    const { D, e } = digitos15(v);
    ex = Math.floor(e / passo) * passo;
    const mantissa = (ex2) => Number(`${D[0]}.${D.slice(1)}e${e - ex2}`);
    m = mantissa(ex);
    for (let n = 0; n < 2; n++) {
      if (arredondarFixo(m, f).ip.length > passo) { ex += passo; m = mantissa(ex); } else break;
    }
  }
  let out = renderNumeroSimples(mant, m, sec.grouping, false);
  const tokExp = toks[iExp];
  const resto = toks.slice(iExp + 1);
  const nDig = Math.max(1, resto.filter((t) => t.t === 'dig').length);
  const txtExp = 'E' + (ex < 0 ? '-' : tokExp.plus ? '+' : '') + String(Math.abs(ex)).padStart(nDig, '0');
  let posto = false;
  const porDigito = resto.some((t) => t.t === 'dig');
  if (!porDigito) { out += txtExp; posto = true; }
  for (const t of resto) {
    if (t.t !== 'dig') out += textoToken(t);
    else if (!posto) { out += txtExp; posto = true; }
  }
  return out;
}

function renderFracao(sec, v) {
  const { whole, num, denToks, denFixed, tail } = sec.frac;
  const misto = whole.some((t) => t.t === 'dig');
  let inteiro = 0;
  let resto = v;
  if (misto) {
    inteiro = Math.trunc(round15(v));
    resto = v - inteiro;
  }
  let n;
  let d;
  if (denFixed !== undefined) {
    d = denFixed;
    n = Math.floor(round15(resto * d) + 0.5);
  } else {
    const maxD = 10 ** denToks.length - 1;
    d = 1;
    n = Math.round(resto);
    let erro = Math.abs(resto - n);
    for (let dd = 2; dd <= maxD && erro > 1e-12; dd++) {
      const nn = Math.round(resto * dd);
      const ee = Math.abs(resto - nn / dd);
      if (ee < erro - 1e-12) { erro = ee; n = nn; d = dd; }
    }
  }
  if (misto && d > 0 && n >= d) { inteiro += Math.floor(n / d); n %= d; }
  let out = '';
  if (misto) {
    const digs = inteiro === 0 ? '' : String(inteiro);
    const partes = preencherInteiro(whole, digs, sec.grouping);
    if (inteiro === 0 && n === 0) whole.forEach((t, i) => { if (t.t === 'dig' && t.c === '#') partes[i] = '0'; });
    out += partes.join('');
  } else out += whole.map(textoToken).join('');
  if (misto && n === 0) {
    out += ' '.repeat(num.length + 1 + denToks.length);
  } else {
    out += preencherInteiro(num, misto || n !== 0 ? String(n) : '0', false).join('');
    out += '/';
    let dt = String(d);
    if (denFixed === undefined && denToks.every((t) => t.c === '?')) dt = dt.padEnd(denToks.length, ' ');
    out += dt;
  }
  out += tail.map(textoToken).join('');
  return out;
}

// Whether a parsed section has digit placeholders, kept per section.
const digitosPorToks = new WeakMap();
function temDigitos(toks) {
  let tem = digitosPorToks.get(toks);
  if (tem === undefined) {
    tem = toks.some((t) => t.t === 'dig');
    digitosPorToks.set(toks, tem);
  }
  return tem;
}

function renderNumero(sec, v) {
  let x = v;
  for (let i = 0; i < sec.pct; i++) x = round15(x * 100);
  for (let i = 0; i < sec.scale; i++) x = round15(x / 1000);
  // 1e307 with 0% passes the largest number: shown as the error, never as
  // the digits of Infinity.
  if (!Number.isFinite(x)) return NAO_FINITO;
  if (sec.expIdx >= 0) return renderCientifico(sec, x);
  if (sec.frac) return renderFracao(sec, x);
  if (!temDigitos(sec.toks)) return sec.toks.map(textoToken).join('');
  return renderNumeroSimples(sec.toks, x, sec.grouping);
}

const NAO_FINITO = Symbol('não finito');

function doisDig(n) { return String(n).padStart(2, '0'); }

function renderData(sec, v) {
  if (v < 0) return '#####';
  const unidade = sec.subDigits === 3 ? 1 : sec.subDigits === 2 ? 10 : sec.subDigits === 1 ? 100 : 1000;
  const totalMs = Math.round(Math.round(v * MS_POR_DIA) / unidade) * unidade;
  const dt = dataDeMs(totalMs);
  if (!dt) return '#####';
  let out = '';
  for (const t of sec.toks) {
    if (t.t === 'dt') {
      const n = t.n;
      if (t.el) {
        const div = t.c === 'h' ? 3600000 : t.c === 'm' ? 60000 : 1000;
        out += String(Math.floor(totalMs / div)).padStart(n, '0');
        continue;
      }
      switch (t.c) {
        case 'y': out += n <= 2 ? doisDig(dt.y % 100) : String(dt.y).padStart(4, '0'); break;
        case 'm':
          if (t.min) out += n === 1 ? String(dt.mi) : doisDig(dt.mi);
          else if (n === 1) out += String(dt.m);
          else if (n === 2) out += doisDig(dt.m);
          else if (n === 3) out += MESES_ABREV[dt.m - 1];
          else if (n === 4) out += MESES[dt.m - 1];
          else out += MESES[dt.m - 1][0].toUpperCase();
          break;
        case 'd':
          if (n === 1) out += String(dt.d);
          else if (n === 2) out += doisDig(dt.d);
          else if (n === 3) out += DIAS_ABREV[dt.dow];
          else out += DIAS_SEMANA[dt.dow];
          break;
        case 'h': {
          let h = dt.h;
          if (sec.ampm) { h %= 12; if (h === 0) h = 12; }
          out += n === 1 ? String(h) : doisDig(h);
          break;
        }
        case 's': out += n === 1 ? String(dt.s) : doisDig(dt.s); break;
        default: break;
      }
    } else if (t.t === 'ampm') {
      const pm = dt.h >= 12;
      out += t.short ? (pm ? 'P' : 'A') : (pm ? 'PM' : 'AM');
    } else if (t.t === 'sub') {
      out += ',' + String(dt.ms).padStart(3, '0').slice(0, t.n);
    } else out += textoToken(t);
  }
  return out;
}

function condicaoVale(c, v) {
  switch (c.op) {
    case '<': return v < c.val;
    case '>': return v > c.val;
    case '<=': return v <= c.val;
    case '>=': return v >= c.val;
    case '=': return v === c.val;
    default: return v !== c.val;
  }
}

function escolherSecao(secoes, v) {
  // One section, the common code: it is the number's unless it is for text.
  if (secoes.length === 1) return secoes[0].kind !== 'text' ? secoes[0] : null;
  const numericas = secoes.length === 4 ? secoes.slice(0, 3) : secoes.filter((s) => s.kind !== 'text');
  if (numericas.length === 0) return null;
  if (numericas.length === 1) return numericas[0];
  for (let i = 0; i < numericas.length; i++) {
    const s = numericas[i];
    const ultima = i === numericas.length - 1;
    if (ultima && !s.cond) return s;
    let cond = s.cond;
    if (!cond) {
      if (numericas.length === 2) cond = { op: '>=', val: 0 };
      else if (i === 0) cond = { op: '>', val: 0 };
      else if (i === 1) cond = { op: '<', val: 0 };
    }
    if (cond && condicaoVale(cond, v)) return s;
  }
  return numericas[numericas.length - 1];
}

const RE_PADS_INICIAIS = new RegExp(`^${PAD}+`);

function resolverPads(texto) {
  if (!texto.includes(PAD)) return texto;
  return texto.replace(RE_PADS_INICIAIS, '').split(PAD).join(' ');
}

const SEM_OPCOES = Object.freeze({});

/**
 * Renders a cell value with a format code.
 * @returns {{text: string, align: 'left'|'right'|'center', color?: string}}
 */
export function formatValue(value, code, options = SEM_OPCOES) {
  if (value == null) return { text: '', align: 'left' };
  if (typeof value === 'boolean') return { text: value ? 'VERDADEIRO' : 'FALSO', align: 'center' };
  const fc = parseFormatCode(code);
  if (typeof value === 'string') {
    if (!fc) return { text: value, align: 'left' };
    const secs = fc.sections;
    const sec = secs.length === 4 ? secs[3] : secs.find((s) => s.kind === 'text');
    if (!sec || sec.kind !== 'text') {
      if (secs.length === 4 && secs[3].kind !== 'text') {
        // A fourth section without "@" shows only its literals.
        const r = { text: resolverPads(secs[3].toks.map(textoToken).join('')), align: 'left' };
        if (secs[3].color) r.color = secs[3].color;
        return r;
      }
      return { text: value, align: 'left' };
    }
    const r = { text: resolverPads(sec.toks.map((t) => (t.t === 'txt' ? value : textoToken(t))).join('')), align: 'left' };
    if (sec.color) r.color = sec.color;
    return r;
  }
  if (typeof value !== 'number') return { text: String(value), align: 'left' };
  if (!Number.isFinite(value)) return { text: '#NÚM!', align: 'right' };
  if (!fc) return { text: formatGeneral(value, options.maxChars), align: 'right' };
  const sec = escolherSecao(fc.sections, value);
  if (!sec) return { text: formatGeneral(value, options.maxChars), align: 'right' };
  const primeira = fc.sections[0];
  let comSinal = value < 0;
  if (comSinal && sec !== primeira) {
    if (!primeira.cond) comSinal = false;
    else if (sec.cond && (sec.cond.op === '<' || sec.cond.op === '<=') && sec.cond.val <= 0) comSinal = false;
  }
  const av = Math.abs(value);
  let corpo;
  if (sec.kind === 'date') corpo = renderData(sec, value);
  else if (sec.kind === 'general') corpo = sec.toks.map((t) => (t.t === 'gen' ? formatGeneral(comSinal ? value : av, options.maxChars) : textoToken(t))).join('');
  else if (sec.kind === 'text') corpo = sec.toks.map((t) => (t.t === 'txt' ? formatGeneral(value, options.maxChars) : textoToken(t))).join('');
  else corpo = renderNumero(sec, av);
  if (corpo === NAO_FINITO) return { text: '#NÚM!', align: 'right' };
  let texto = resolverPads(corpo);
  if (comSinal && sec.kind === 'number') texto = '-' + texto;
  const r = { text: texto, align: 'right' };
  if (sec.color) r.color = sec.color;
  return r;
}

// ---------------------------------------------------------------------------
// Display form, category, sample, decimals.

const COR_PT = { black: 'Preto', white: 'Branco', red: 'Vermelho', green: 'Verde', blue: 'Azul', yellow: 'Amarelo', magenta: 'Magenta', cyan: 'Ciano' };
const COR_EN = { preto: 'Black', branco: 'White', vermelho: 'Red', verde: 'Green', azul: 'Blue', amarelo: 'Yellow', magenta: 'Magenta', ciano: 'Cyan' };

function secaoEhData(pecasSecao) {
  return lerSecao(pecasSecao).kind === 'date';
}

function converterSecoes(code, fn) {
  const secoes = dividirSecoes(String(code));
  return secoes.map(fn).join(';');
}

function trocarPontoVirgula(p) {
  if (p.k !== 'c') return p.raw;
  if (p.s === '.') return ',';
  if (p.s === ',') return '.';
  return p.s;
}

// Runs of plain letters spelling General/Geral in a section's pieces.
function trocarPalavra(pecas, de, para) {
  const out = [];
  for (let i = 0; i < pecas.length; i++) {
    const trecho = pecas.slice(i, i + de.length);
    if (trecho.length === de.length && trecho.every((p) => p.k === 'c') && trecho.map((p) => p.s).join('').toLowerCase() === de.toLowerCase()) {
      out.push({ k: 'x', raw: para });
      i += de.length - 1;
    } else out.push(pecas[i]);
  }
  return out;
}

/** Internal code to the Portuguese display form. */
export function formatToDisplay(code) {
  if (code == null) return 'Geral';
  return converterSecoes(code, (pecas) => {
    const data = secaoEhData(pecas);
    return trocarPalavra(pecas, 'General', 'Geral').map((p) => {
      if (p.k === 'x') return p.raw;
      if (p.k === 'b') {
        const nome = p.s.trim().toLowerCase();
        if (Object.hasOwn(COR_PT, nome)) return `[${COR_PT[nome]}]`;
        const m = /^color(\d+)$/i.exec(p.s.trim());
        if (m) return `[Cor${m[1]}]`;
        return p.raw;
      }
      if (data) return p.k === 'c' && (p.s === 'y' || p.s === 'Y') ? (p.s === 'y' ? 'a' : 'A') : p.raw;
      return trocarPontoVirgula(p);
    }).join('');
  });
}

/** Portuguese display form back to the internal code. */
export function formatFromDisplay(text) {
  if (text == null) return 'General';
  return converterSecoes(text, (pecas) => {
    const trocada = trocarPalavra(pecas, 'Geral', 'General');
    // Read the section as a date section with its "a" letters taken as "y"
    // (the "a" of am/pm and a/p excepted).
    const comY = [];
    for (let i = 0; i < trocada.length; i++) {
      const p = trocada[i];
      const adiante = trocada.slice(i, i + 5).map((q) => (q.k === 'c' ? q.s : '\u0000')).join('').toLowerCase();
      if (p.k === 'c' && adiante.startsWith('am/pm')) { for (let j = 0; j < 5; j++) comY.push(trocada[i + j]); i += 4; continue; }
      if (p.k === 'c' && adiante.startsWith('a/p')) { for (let j = 0; j < 3; j++) comY.push(trocada[i + j]); i += 2; continue; }
      if (p.k === 'c' && (p.s === 'a' || p.s === 'A')) comY.push({ k: 'c', s: p.s === 'a' ? 'y' : 'Y', raw: p.s === 'a' ? 'y' : 'Y' });
      else comY.push(p);
    }
    const data = secaoEhData(comY.filter((p) => p.k !== 'x'));
    return (data ? comY : trocada).map((p) => {
      if (p.k === 'x') return p.raw;
      if (p.k === 'b') {
        const nome = p.s.trim().toLowerCase();
        if (Object.hasOwn(COR_EN, nome)) return `[${COR_EN[nome]}]`;
        const m = /^cor(\d+)$/i.exec(p.s.trim());
        if (m) return `[Color${m[1]}]`;
        return p.raw;
      }
      return data ? p.raw : trocarPontoVirgula(p);
    }).join('');
  });
}

export function formatCategory(code) {
  if (isGeneralFormat(code)) return 'geral';
  const norm = normalizeFormatCode(code);
  if (norm === '@') return 'texto';
  const igual = NUMBER_FORMATS.find((f) => f.code === norm);
  if (igual) return igual.id;
  if (isDateFormat(norm)) {
    if (isTimeFormat(norm)) return 'hora';
    return /dddd|mmmm/i.test(norm) ? 'datalonga' : 'personalizado';
  }
  if (hasNumberSection(norm)) {
    if (isFractionFormat(norm)) return 'fracao';
    if (isScientificFormat(norm)) return 'cientifico';
    if (/R\$|€|£|¥|\[\$[^-\]]/.test(norm)) return norm.includes('*') ? 'contabil' : 'moeda';
    if (norm.includes('%')) return 'porcentagem';
    if (/^[0#,]*0(\.0+)?$/.test(norm)) return 'numero';
    return 'personalizado';
  }
  return 'texto';
}

export function formatSample(code) {
  try {
    if (isGeneralFormat(code)) return formatValue(1234.567, code).text;
    if (isTimeFormat(code)) return formatValue(dateToSerial(2026, 10, 20, 14, 30, 15) % 1, code).text;
    if (isDateFormat(code)) {
      const fc = parseFormatCode(code);
      const comHora = fc.sections.some((s) => s.toks.some((t) => (t.t === 'dt' && (t.c === 'h' || t.c === 's' || t.min)) || t.t === 'ampm'));
      return formatValue(dateToSerial(2026, 10, 20, comHora ? 14 : 0, comHora ? 30 : 0, comHora ? 15 : 0), code).text;
    }
    if (hasNumberSection(code)) return formatValue(1234.567, code).text;
    return formatValue('Texto', code).text;
  } catch {
    return '';
  }
}

function decimaisGeral(value) {
  if (value == null || typeof value !== 'number' || !Number.isFinite(value)) return 0;
  const g = formatGeneral(value);
  const mant = g.split('E')[0];
  const v = mant.indexOf(',');
  return v < 0 ? 0 : mant.length - v - 1;
}

function mudarDecimais(code, passo, value) {
  if (isGeneralFormat(code)) {
    if (passo > 0 && value == null) return '0.0';
    const n = Math.max(0, decimaisGeral(value) + passo);
    return n === 0 ? '0' : '0.' + '0'.repeat(n);
  }
  const norm = normalizeFormatCode(code);
  const secoesPecas = dividirSecoes(norm);
  const algumDec = secoesPecas.some((ps) => ps.some((p) => p.k === 'c' && p.s === '.'));
  return secoesPecas.map((pecas) => {
    const sec = lerSecao(pecas);
    const raw = pecas.map((p) => p.raw);
    if (sec.kind !== 'number' || sec.frac) return raw.join('');
    let limite = pecas.findIndex((p, i) => p.k === 'c' && (p.s === 'E' || p.s === 'e') && pecas[i + 1] && pecas[i + 1].k === 'c' && (pecas[i + 1].s === '+' || pecas[i + 1].s === '-'));
    if (limite < 0) limite = pecas.length;
    const ph = [];
    for (let i = 0; i < limite; i++) if (pecas[i].k === 'c' && '0#?'.includes(pecas[i].s)) ph.push(i);
    if (ph.length === 0) return raw.join('');
    const iDec = pecas.slice(0, limite).findIndex((p) => p.k === 'c' && p.s === '.');
    const ultimo = ph[ph.length - 1];
    if (iDec >= 0) {
      const decs = ph.filter((i) => i > iDec);
      if (passo > 0) raw.splice((decs.length ? decs[decs.length - 1] : iDec) + 1, 0, '0');
      else if (decs.length) {
        raw.splice(decs[decs.length - 1], 1);
        if (decs.length === 1) raw.splice(iDec, 1);
      }
      return raw.join('');
    }
    if (ph.every((i) => pecas[i].s === '?')) {
      if (!algumDec) return raw.join('');
      if (passo > 0) raw.splice(ultimo + 1, 0, '?');
      else raw.splice(ultimo, 1);
      return raw.join('');
    }
    if (passo > 0) raw.splice(ultimo + 1, 0, '.0');
    return raw.join('');
  }).join(';');
}

export function increaseDecimals(code, value) { return mudarDecimais(code, 1, value); }
export function decreaseDecimals(code, value) { return mudarDecimais(code, -1, value); }

// ---------------------------------------------------------------------------
// Typed values.

const RE_NUM_BR = /^(?:\d{1,3}(?:\.\d{3})+(?:,\d*)?|\d*(?:,\d*)?)$/;

/** A number written the Brazilian way: {value, decimals} or null. */
export function parseLocaleNumber(text) {
  let s = String(text).trim();
  let sinal = 1;
  if (s[0] === '+' || s[0] === '-') { if (s[0] === '-') sinal = -1; s = s.slice(1); }
  let expo = 0;
  const me = /[eE]([+-]?\d+)$/.exec(s);
  if (me) { expo = Number(me[1]); s = s.slice(0, me.index); }
  if (!s || !RE_NUM_BR.test(s) || !/\d/.test(s)) return null;
  const limpo = s.replace(/\./g, '').replace(',', '.');
  const v = sinal * Number(limpo + (me ? 'e' + expo : ''));
  if (!Number.isFinite(v)) return null;
  const virg = s.indexOf(',');
  return { value: v, decimals: virg < 0 ? 0 : s.length - virg - 1 };
}

/** A time of day: {frac, fmt} or null. Hours of 24 and more only when typed alone. */
export function parseTimeText(text, afterDate = false) {
  const m = /^(\d{1,4}):(\d{2})(?::(\d{2}))?(?:\s*([aApP][mM]))?$/.exec(String(text).trim());
  if (!m) return null;
  let h = Number(m[1]);
  const mi = Number(m[2]);
  const temS = m[3] !== undefined;
  const s = temS ? Number(m[3]) : 0;
  if (mi > 59 || s > 59) return null;
  let fmt;
  if (m[4]) {
    if (h < 1 || h > 12) return null;
    h = (h % 12) + (m[4].toLowerCase() === 'pm' ? 12 : 0);
    fmt = temS ? 'h:mm:ss AM/PM' : 'h:mm AM/PM';
  } else if (h >= 24) {
    if (afterDate) return null;
    fmt = temS ? '[h]:mm:ss' : '[h]:mm';
  } else fmt = temS ? 'hh:mm:ss' : 'hh:mm';
  return { frac: (h * 3600 + mi * 60 + s) / 86400, fmt };
}

function anoDe(txt) {
  const n = Number(txt);
  if (txt.length === 2) return n <= 29 ? 2000 + n : 1900 + n;
  return n;
}

function mesPorNome(nome) {
  const n = nome.toLowerCase().replace(/\.$/, '');
  for (let i = 0; i < 12; i++) {
    if (n === MESES[i]) return i + 1;
    if (n.length >= 3 && n.slice(0, 3) === MESES_ABREV[i] && MESES[i].startsWith(n)) return i + 1;
  }
  return 0;
}

function dataValida(y, m, d) {
  if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1) return null;
  if (y === 1900 && m === 2 && d === 29) return 60;
  if (d > daysInMonth(y, m)) return null;
  return dateToSerial(y, m, d);
}

/** A date typed in one of the accepted forms: the serial, or null. */
export function parseDateText(text, anoCorrente = new Date().getFullYear()) {
  const s = String(text).trim();
  let m = /^(\d{1,2})([/-])(\d{1,2})\2(\d{2}|\d{4})$/.exec(s);
  if (m) return dataValida(anoDe(m[4]), Number(m[3]), Number(m[1]));
  m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(s);
  if (m) return dataValida(Number(m[1]), Number(m[2]), Number(m[3]));
  m = /^(\d{1,2})[/-](\d{1,2})$/.exec(s);
  if (m) return dataValida(anoCorrente, Number(m[2]), Number(m[1]));
  m = /^(\d{1,2})[/\- ]([a-zç]{3,9}\.?)[/\- ](\d{2}|\d{4})$/i.exec(s);
  if (m) {
    const mes = mesPorNome(m[2]);
    if (!mes) return null;
    return dataValida(anoDe(m[3]), mes, Number(m[1]));
  }
  return null;
}

/** What a typed text becomes: {value, fmt?} or null for plain text. */
export function parseTypedValue(text) {
  const s = String(text ?? '').trim();
  if (!s) return null;
  const up = s.toUpperCase();
  if (up === 'VERDADEIRO') return { value: true };
  if (up === 'FALSO') return { value: false };
  const n = parseLocaleNumber(s);
  if (n) return { value: n.value };
  if (s[0] === '(' && s.endsWith(')')) {
    const dentro = s.slice(1, -1).trim();
    if (dentro && dentro[0] !== '-' && dentro[0] !== '+') {
      const p = parseLocaleNumber(dentro);
      if (p) return { value: -p.value };
    }
    return null;
  }
  if (s.endsWith('%')) {
    const p = parseLocaleNumber(s.slice(0, -1).trim());
    if (!p) return null;
    return { value: round15(p.value / 100), fmt: p.decimals ? '0.' + '0'.repeat(p.decimals) + '%' : '0%' };
  }
  let m = /^(-?)\s*R\$\s*(.*)$/i.exec(s);
  if (m) {
    const p = parseLocaleNumber(m[2]);
    if (!p || (m[1] && /^[+-]/.test(m[2]))) return null;
    return { value: m[1] ? -p.value : p.value, fmt: CURRENCY_FORMAT };
  }
  m = /^(-?)(\d+)\s+(\d+)\/(\d+)$/.exec(s);
  if (m) {
    const den = Number(m[4]);
    if (den === 0) return null;
    const v = round15(Number(m[2]) + Number(m[3]) / den);
    return { value: m[1] ? -v : v, fmt: '# ?/?' };
  }
  const t = parseTimeText(s, false);
  if (t) return { value: t.frac, fmt: t.fmt };
  m = /^(.*?)(?:\s+|T)(\d{1,4}:\d{2}(?::\d{2})?(?:\s*[aApP][mM])?)$/.exec(s);
  if (m) {
    const d = parseDateText(m[1]);
    const h = parseTimeText(m[2], true);
    if (d != null && h) {
      const fmt = h.fmt.includes('AM/PM') ? 'dd/mm/yyyy ' + h.fmt : h.fmt.includes('ss') ? 'dd/mm/yyyy hh:mm:ss' : 'dd/mm/yyyy hh:mm';
      return { value: d + h.frac, fmt };
    }
  }
  const d = parseDateText(s);
  if (d != null) return { value: d, fmt: 'dd/mm/yyyy' };
  return null;
}

/** True when a typed text must keep a leading apostrophe to stay text. */
export function needsApostrophe(text) {
  const s = String(text ?? '');
  const t = s.trimStart();
  if (/^[-+.0-9(=@'#]/.test(t)) return true;
  const low = s.trim().toLowerCase();
  if (low === 'true' || low === 'false') return true;
  return parseTypedValue(s) != null;
}

/** The content stored for a text the user means as text. */
export function textContent(text) {
  if (text == null || text === '') return null;
  return needsApostrophe(text) ? "'" + text : text;
}
