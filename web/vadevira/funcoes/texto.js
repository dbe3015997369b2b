// Text worksheet functions. Lengths and positions count UTF-16 code units;
// numbers and booleans become text the Brazilian way (1,5 and VERDADEIRO);
// TEXT and FIXED render with the number formats.
import {
  RangeRef, ArrayValue, registerFunction, errNA, errValue,
  toNumber, toText, toBoolean, optNumber, textToNumber, valueText, wildcardRegex,
} from '../valores.js';
import { formatValue, formatFromDisplay } from '../formatos.js';
import { MAX_TEXTO, scalarOrThrow, checkLength, tooLong, omitted, optBoolean } from './coercoes.js';

const MAX_CASAS_FIXED = 127;
const LIMITE_CACHE_FORMATOS = 500;

const pisoDe = (v, ctx) => Math.floor(toNumber(v, ctx));

function proper([v], ctx) {
  let out = '';
  let anteriorLetra = false;
  for (const ch of toText(v, ctx).toLowerCase()) {
    const letra = /\p{L}/u.test(ch);
    out += letra && !anteriorLetra ? ch.toUpperCase() : ch;
    anteriorLetra = letra;
  }
  return out;
}

function esquerda([v, n], ctx) {
  const texto = toText(v, ctx);
  const k = Math.floor(optNumber(n, ctx, 1));
  if (k < 0) throw errValue('Número de caracteres negativo');
  return texto.slice(0, k);
}

function direita([v, n], ctx) {
  const texto = toText(v, ctx);
  const k = Math.floor(optNumber(n, ctx, 1));
  if (k < 0) throw errValue('Número de caracteres negativo');
  return k === 0 ? '' : texto.slice(Math.max(0, texto.length - k));
}

function meio([v, inicio, n], ctx) {
  const texto = toText(v, ctx);
  const i = pisoDe(inicio, ctx);
  const k = pisoDe(n, ctx);
  if (i < 1 || k < 0) throw errValue('Posição ou número de caracteres inválido');
  return texto.slice(i - 1, i - 1 + k);
}

function repetir([v, n], ctx) {
  const texto = toText(v, ctx);
  const k = pisoDe(n, ctx);
  if (k < 0) throw errValue('Número de repetições negativo');
  if (texto === '' || k === 0) return '';
  if (texto.length * k > MAX_TEXTO) throw tooLong();
  return texto.repeat(k);
}

function mudar([v, inicio, n, novo], ctx) {
  const texto = toText(v, ctx);
  const i = pisoDe(inicio, ctx);
  const k = pisoDe(n, ctx);
  const trocar = toText(novo, ctx);
  if (i < 1 || k < 0) throw errValue('Posição ou número de caracteres inválido');
  return checkLength(texto.slice(0, i - 1) + trocar + texto.slice(i - 1 + k));
}

function substituir([v, antigo, novo, instancia], ctx) {
  const texto = toText(v, ctx);
  const de = toText(antigo, ctx);
  const para = toText(novo, ctx);
  const todas = omitted(instancia);
  const alvo = todas ? 0 : pisoDe(instancia, ctx);
  if (de === '') return texto;
  if (todas) return checkLength(texto.split(de).join(para));
  if (alvo < 1) throw errValue('Instância inválida');
  // Each next occurrence is sought from one character after the previous
  // one's start, so occurrences may overlap (aaa, aa, instance 2: the second a).
  let pos = -1;
  for (let i = 0; i < alvo; i++) {
    pos = texto.indexOf(de, pos + 1);
    if (pos < 0) return texto;
  }
  return texto.slice(0, pos) + para + texto.slice(pos + de.length);
}

function inicioDaBusca(dentro, inicio, ctx) {
  const i = Math.floor(optNumber(inicio, ctx, 1));
  // A start past the text is no position in it, even for an empty search
  // text; an empty text still has position 1.
  if (i < 1 || i > Math.max(1, dentro.length)) throw errValue('Posição inicial inválida');
  return i;
}

function procurar([achar, texto, inicio], ctx) {
  const alvo = toText(achar, ctx);
  const dentro = toText(texto, ctx);
  const i = inicioDaBusca(dentro, inicio, ctx);
  const pos = dentro.indexOf(alvo, i - 1);
  if (pos < 0) throw errValue('Texto não encontrado');
  return pos + 1;
}

// SEARCH ignores case; "*", "?" and "~" make a wildcard pattern, looked for
// (not anchored) at the first place where it matches. A pattern without them
// is the escaped text itself, so one unanchored pattern serves both.
function localizar([achar, texto, inicio], ctx) {
  const alvo = toText(achar, ctx);
  const dentro = toText(texto, ctx);
  const i = inicioDaBusca(dentro, inicio, ctx);
  const inteiro = wildcardRegex(alvo);
  const re = new RegExp(inteiro.source.slice(1, -1), inteiro.flags); // without ^ and $
  const m = re.exec(dentro.slice(i - 1));
  if (!m) throw errValue('Texto não encontrado');
  return m.index + i;
}

// CHAR and UNICHAR: the character of a code from 1 to `maximo`.
function deCodigo(maximo, criar) {
  return ([v], ctx) => {
    const n = pisoDe(v, ctx);
    if (n < 1 || n > maximo) throw errValue('Código de caractere inválido');
    return criar(n);
  };
}

// CODE and UNICODE: the code of the first character.
function codigoDo(ler) {
  return ([v], ctx) => {
    const texto = toText(v, ctx);
    if (texto === '') throw errValue('Texto vazio');
    return ler(texto);
  };
}

function valor([v], ctx) {
  const s = scalarOrThrow(v, ctx);
  if (typeof s === 'number') return s;
  if (typeof s === 'boolean') throw errValue('Valor não pode ser convertido em número');
  if (s === null || s === undefined) return 0;
  const n = textToNumber(s);
  if (n === null) throw errValue('Texto não numérico');
  return n;
}

/**
 * Display-form format codes converted to the internal form. A bounded cache
 * keyed by the code text: TEXT is usually copied down a column with one code.
 */
function conversorDeFormatos() {
  const cache = new Map();
  return (texto) => {
    let code = cache.get(texto);
    if (code === undefined) {
      if (cache.size >= LIMITE_CACHE_FORMATOS) cache.clear();
      code = formatFromDisplay(texto);
      cache.set(texto, code);
    }
    return code;
  };
}
const formatoInterno = conversorDeFormatos();

function texto([v, formato], ctx) {
  let s = scalarOrThrow(v, ctx);
  const codigoExibido = toText(formato, ctx);
  if (s === null || s === undefined) s = 0;
  else if (typeof s === 'string') {
    const n = textToNumber(s);
    if (n === null) return s;
    s = n;
  }
  return formatValue(s, formatoInterno(codigoExibido)).text;
}

function fixo([v, casas, semSeparadores], ctx) {
  const x = toNumber(v, ctx);
  const d = Math.max(0, Math.floor(optNumber(casas, ctx, 2)));
  const sem = optBoolean(semSeparadores, ctx, false);
  if (d > MAX_CASAS_FIXED) throw errValue('Número de casas decimais acima de 127');
  const codigo = (sem ? '0' : '#,##0') + (d > 0 ? '.' + '0'.repeat(d) : '');
  return formatValue(x, codigo).text;
}

function concatenar(args, ctx) {
  let out = '';
  for (const a of args) out = checkLength(out + toText(a, ctx));
  return out;
}

/**
 * The texts of CONCAT and TEXTJOIN, in reading order: a range gives every
 * cell from its first row to the sheet's last used row (empty cells as ""),
 * an array every element, any other value its text. `juntar(texto)` takes
 * each one; an error is thrown.
 */
function visitarTextos(args, ctx, juntar, { comVazios }) {
  for (const a of args) {
    if (a instanceof RangeRef) {
      if (!comVazios) {
        // Empty cells give "" and add nothing: only the filled cells count.
        ctx.eng.each(a, (x) => juntar(valueText(x)));
        continue;
      }
      const eng = ctx.eng;
      const ultima = Math.min(a.r2, eng.usedRows(a.sheet));
      for (let r = a.r1; r <= ultima; r++) {
        for (let c = a.c1; c <= a.c2; c++) juntar(valueText(eng.valueAt(a.sheet, r, c)));
      }
    } else if (a instanceof ArrayValue) {
      for (const linha of a.data) for (const x of linha) juntar(valueText(x));
    } else juntar(toText(a, ctx));
  }
}

function concat(args, ctx) {
  // Values alone, the common call (=CONCAT("Item ";TEXT(A2;"0,00"))):
  // their texts joined at once.
  let soValores = true;
  for (let i = 0; i < args.length; i++) {
    if (args[i] instanceof RangeRef || args[i] instanceof ArrayValue) { soValores = false; break; }
  }
  if (soValores) {
    const textos = new Array(args.length);
    let soma = 0;
    for (let i = 0; i < args.length; i++) {
      const t = toText(args[i], ctx);
      soma += t.length;
      if (soma > MAX_TEXTO) throw tooLong();
      textos[i] = t;
    }
    return textos.join('');
  }
  const partes = [];
  let total = 0;
  visitarTextos(args, ctx, (t) => {
    total += t.length;
    if (total > MAX_TEXTO) throw tooLong();
    partes.push(t);
  }, { comVazios: false });
  return partes.join('');
}

function unirTexto([delimitador, ignorar, ...textos], ctx) {
  const sep = toText(delimitador, ctx);
  const ignorarVazios = ignorar instanceof RangeRef || ignorar instanceof ArrayValue ? false : toBoolean(ignorar, ctx);
  const partes = [];
  let total = 0;
  visitarTextos(textos, ctx, (t) => {
    if (ignorarVazios && t === '') return;
    total += t.length + (partes.length ? sep.length : 0);
    if (total > MAX_TEXTO) throw tooLong();
    partes.push(t);
  }, { comVazios: !ignorarVazios && sep !== '' });
  return partes.join(sep);
}

// Lower case that keeps every code unit in place (a character whose lower
// case is longer stays as it is), so positions found in the folded text
// are positions in the original.
function minusculasNoLugar(texto) {
  let out = '';
  for (let i = 0; i < texto.length; i++) {
    const ch = texto[i];
    const m = ch.toLowerCase();
    out += m.length === 1 ? m : ch;
  }
  return out;
}

/**
 * TEXTBEFORE and TEXTAFTER: the start and length of the delimiter's
 * occurrence number `instancia` (from the end when negative), or null.
 * With `ateOFim`, when exactly one occurrence is missing, the end of the
 * text (counting forward) or its start (counting backward) serves as a
 * delimiter of length 0.
 */
function findOccurrence(texto, delimitador, instancia, ateOFim) {
  const n = Math.abs(instancia);
  const tam = delimitador.length;
  if (instancia > 0) {
    let pos = 0;
    let achada = -1;
    for (let i = 1; i <= n; i++) {
      achada = texto.indexOf(delimitador, pos);
      if (achada < 0) return ateOFim && i === n ? { inicio: texto.length, tam: 0 } : null;
      pos = achada + tam;
    }
    return { inicio: achada, tam };
  }
  let fim = texto.length;
  let achada = -1;
  for (let i = 1; i <= n; i++) {
    achada = fim - tam < 0 ? -1 : texto.lastIndexOf(delimitador, fim - tam);
    if (achada < 0) return ateOFim && i === n ? { inicio: 0, tam: 0 } : null;
    fim = achada;
  }
  return { inicio: achada, tam };
}

function textoAntesDepois(depois) {
  return ([v, delim, inst, modo, fim, seNaoAchar], ctx) => {
    const texto = toText(v, ctx);
    const delimitador = toText(delim, ctx);
    const instancia = optNumber(inst, ctx, 1);
    const modoBusca = optNumber(modo, ctx, 0);
    const ateOFim = optNumber(fim, ctx, 0);
    if (!Number.isInteger(instancia) || instancia === 0) throw errValue('Instância inválida');
    if (delimitador !== '' && Math.abs(instancia) > texto.length) throw errValue('Instância maior que o texto');
    if (modoBusca !== 0 && modoBusca !== 1) throw errValue('Modo inválido');
    if (ateOFim !== 0 && ateOFim !== 1) throw errValue('match_end inválido');
    if (delimitador === '') return (instancia > 0) === depois ? texto : '';
    const ignorarCaixa = modoBusca === 1;
    const achado = findOccurrence(
      ignorarCaixa ? minusculasNoLugar(texto) : texto,
      ignorarCaixa ? minusculasNoLugar(delimitador) : delimitador,
      instancia, ateOFim === 1,
    );
    if (achado === null) {
      if (!omitted(seNaoAchar)) {
        const alternativa = scalarOrThrow(seNaoAchar, ctx);
        if (alternativa !== null) return alternativa;
      }
      throw errNA('Delimitador não encontrado');
    }
    return depois ? texto.slice(achado.inicio + achado.tam) : texto.slice(0, achado.inicio);
  };
}

const umTexto = (fn) => ([v], ctx) => fn(toText(v, ctx));

const FUNCOES = [
  { nome: 'LEN', min: 1, max: 1, calcular: umTexto((s) => s.length) },
  { nome: 'LOWER', min: 1, max: 1, calcular: umTexto((s) => s.toLowerCase()) },
  { nome: 'UPPER', min: 1, max: 1, calcular: umTexto((s) => s.toUpperCase()) },
  { nome: 'PROPER', min: 1, max: 1, calcular: proper },
  { nome: 'TRIM', min: 1, max: 1, calcular: umTexto((s) => s.replace(/^ +| +$/g, '').replace(/ {2,}/g, ' ')) },
  { nome: 'CLEAN', min: 1, max: 1, calcular: umTexto((s) => s.replace(/[\u0000-\u001f]/g, '')) },
  { nome: 'EXACT', min: 2, max: 2, calcular: ([a, b], ctx) => toText(a, ctx) === toText(b, ctx) },
  { nome: 'LEFT', min: 1, max: 2, calcular: esquerda },
  { nome: 'RIGHT', min: 1, max: 2, calcular: direita },
  { nome: 'MID', min: 3, max: 3, calcular: meio },
  { nome: 'REPT', min: 2, max: 2, calcular: repetir },
  { nome: 'REPLACE', min: 4, max: 4, calcular: mudar },
  { nome: 'SUBSTITUTE', min: 3, max: 4, calcular: substituir },
  { nome: 'FIND', min: 2, max: 3, calcular: procurar },
  { nome: 'SEARCH', min: 2, max: 3, calcular: localizar },
  { nome: 'CHAR', min: 1, max: 1, calcular: deCodigo(255, (n) => String.fromCharCode(n)) },
  { nome: 'CODE', min: 1, max: 1, calcular: codigoDo((s) => s.charCodeAt(0)) },
  { nome: 'UNICHAR', min: 1, max: 1, calcular: deCodigo(1114111, (n) => String.fromCodePoint(n)) },
  { nome: 'UNICODE', min: 1, max: 1, calcular: codigoDo((s) => s.codePointAt(0)) },
  { nome: 'VALUE', min: 1, max: 1, calcular: valor },
  { nome: 'TEXT', min: 2, max: 2, calcular: texto },
  { nome: 'FIXED', min: 1, max: 3, calcular: fixo },
  { nome: 'CONCATENATE', min: 1, calcular: concatenar },
  { nome: 'CONCAT', min: 1, calcular: concat },
  { nome: 'TEXTJOIN', min: 3, calcular: unirTexto },
  { nome: 'TEXTBEFORE', min: 2, max: 6, calcular: textoAntesDepois(false) },
  { nome: 'TEXTAFTER', min: 2, max: 6, calcular: textoAntesDepois(true) },
];

for (const { nome, calcular, ...opcoes } of FUNCOES) registerFunction(nome, calcular, opcoes);
