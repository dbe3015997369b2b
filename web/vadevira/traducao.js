// Formulas in their two textual forms. The internal form (English names, ","
// between arguments, "." as decimal point, TRUE() and FALSE(), English error
// texts) is what the engine stores and the files carry; the display form is
// what the user types and reads: Portuguese names, ";" between arguments, ","
// as decimal point, "\" between the columns of an array constant, VERDADEIRO
// and FALSO, Portuguese error texts. Also the formula text of XLSX files,
// which marks the newer functions with "_xlfn." prefixes.
import { namesEnToPt, namesPtToEn } from './catalogo.js';
import { XLFN_FUNCTIONS, XLWS_FUNCTIONS } from './catalogo-dados.js';

/** Internal error text → the text the grid shows. */
export const ERROR_NAMES_PT = Object.freeze({
  '#DIV/0!': '#DIV/0!',
  '#N/A': '#N/D',
  '#NAME?': '#NOME?',
  '#NUM!': '#NÚM!',
  '#REF!': '#REF!',
  '#VALUE!': '#VALOR!',
  '#NULL!': '#NULO!',
  '#CYCLE!': '#CIRC!',
  '#ERROR!': '#ERRO!',
  '#SPILL!': '#DERRAMAR!',
});

/** Error text as typed → internal error text (the reverse table and four more forms). */
export const ERROR_NAMES_IN = Object.freeze({
  ...Object.fromEntries(Object.entries(ERROR_NAMES_PT).map(([en, pt]) => [pt, en])),
  '#NUM!': '#NUM!',
  '#TRANSPOSIÇÃO!': '#SPILL!',
  '#TRANSPOSICAO!': '#SPILL!',
  '#NAO.DISP': '#N/A',
});

// Longest first, so that a text matches the longest error it begins with.
const porTamanho = (tabela) => Object.keys(tabela).sort((a, b) => b.length - a.length);
const ERROS_ENTRADA = porTamanho(ERROR_NAMES_IN);
const ERROS_SAIDA = porTamanho(ERROR_NAMES_PT);

const isBlank = (ch) => ch === ' ' || ch === '\t' || ch === '\n' || ch === '\r' || ch === '\u00A0';
const isDigit = (ch) => ch >= '0' && ch <= '9';
const isLetter = (ch) => ch !== undefined && /\p{L}/u.test(ch);
const isWordStart = (ch) => isLetter(ch) || ch === '_' || ch === '$';
const isWordPart = (ch) => isWordStart(ch) || isDigit(ch) || ch === '.';
// Where an operand may begin, a decimal separator before a digit starts a number.
const ANTES_DE_OPERANDO = '(;,={+-*/^&<>\\';

const MAX_COL = 16383;
const MAX_ROW = 1048576;

function colunaValida(letras) {
  if (letras.length > 3) return false;
  let v = 0;
  for (const ch of letras.toUpperCase()) v = v * 26 + (ch.charCodeAt(0) - 64);
  return v - 1 <= MAX_COL;
}

function ehEndereco(palavra) {
  const m = /^\$?([A-Za-z]{1,3})\$?(\d+)$/.exec(palavra);
  if (!m || !colunaValida(m[1])) return false;
  const row = Number(m[2]);
  return row >= 1 && row <= MAX_ROW;
}

function ehColuna(palavra) {
  const m = /^\$?([A-Za-z]{1,3})$/.exec(palavra);
  return m !== null && colunaValida(m[1]);
}

// End of a quoted run that starts at i: two quotes in a row stand for one.
function fimDeCitacao(s, i) {
  const q = s[i];
  let j = i + 1;
  while (j < s.length) {
    if (s[j] === q) {
      if (s[j + 1] === q) { j += 2; continue; }
      return j + 1;
    }
    j++;
  }
  return s.length;
}

function pularBrancos(s, i) {
  while (i < s.length && isBlank(s[i])) i++;
  return i;
}

// The scan shared by both directions; `entrada` is true for display → internal.
function converter(text, entrada) {
  const s = String(text ?? '');
  const sepOrigem = entrada ? ',' : '.';
  const sepDestino = entrada ? '.' : ',';
  const erros = entrada ? ERROS_ENTRADA : ERROS_SAIDA;
  const tabelaErros = entrada ? ERROR_NAMES_IN : ERROR_NAMES_PT;
  let out = '';
  let ultimo = ''; // the last character that was not blank, '' at the start
  let chaves = 0;
  let i = 0;
  while (i < s.length) {
    const ch = s[i];
    if (isBlank(ch)) { out += ch; i++; continue; }
    if (ch === '"' || ch === "'") {
      const fim = fimDeCitacao(s, i);
      out += s.slice(i, fim);
      ultimo = s[fim - 1];
      i = fim;
      continue;
    }
    if (ch === '[') {
      const f = s.indexOf(']', i);
      const fim = f < 0 ? s.length : f + 1;
      out += s.slice(i, fim);
      ultimo = s[fim - 1];
      i = fim;
      continue;
    }
    if (ch === '#') {
      const resto = s.slice(i, i + 16).toUpperCase();
      const erro = erros.find((e) => resto.startsWith(e));
      if (erro) {
        out += tabelaErros[erro];
        i += erro.length;
      } else {
        out += ch;
        i++;
      }
      ultimo = s[i - 1];
      continue;
    }
    const podeOperando = ultimo === '' || ANTES_DE_OPERANDO.includes(ultimo);
    if (isDigit(ch) || (ch === sepOrigem && isDigit(s[i + 1]) && podeOperando)) {
      let j = i;
      while (isDigit(s[j])) out += s[j++];
      if (s[j] === sepOrigem && isDigit(s[j + 1])) {
        out += sepDestino;
        j++;
        while (isDigit(s[j])) out += s[j++];
      }
      if ((s[j] === 'e' || s[j] === 'E')) {
        let k = j + 1;
        if (s[k] === '+' || s[k] === '-') k++;
        if (isDigit(s[k])) {
          while (isDigit(s[k])) k++;
          out += s.slice(j, k);
          j = k;
        }
      }
      ultimo = s[j - 1];
      i = j;
      continue;
    }
    if (isWordStart(ch)) {
      let j = i + 1;
      while (j < s.length && isWordPart(s[j])) j++;
      const palavra = s.slice(i, j);
      const upper = palavra.toUpperCase();
      const aposBrancos = pularBrancos(s, j);
      ultimo = s[j - 1];
      if (!entrada && (upper === 'TRUE' || upper === 'FALSE') && s[aposBrancos] === '(') {
        const fecha = pularBrancos(s, aposBrancos + 1);
        if (s[fecha] === ')') {
          out += upper === 'TRUE' ? 'VERDADEIRO' : 'FALSO';
          ultimo = ')';
          i = fecha + 1;
          continue;
        }
      }
      if (s[aposBrancos] === '(') {
        out += entrada ? (namesPtToEn.get(upper) ?? upper) : (namesEnToPt.get(upper) ?? palavra);
      } else if (s[j] === '!') {
        out += palavra;
      } else if (entrada && (upper === 'VERDADEIRO' || upper === 'FALSO')) {
        out += upper === 'VERDADEIRO' ? 'TRUE()' : 'FALSE()';
        ultimo = ')';
      } else if (!entrada && (upper === 'TRUE' || upper === 'FALSE')) {
        out += upper === 'TRUE' ? 'VERDADEIRO' : 'FALSO';
      } else if (entrada && (ehEndereco(palavra) || ((s[i - 1] === ':' || s[j] === ':') && ehColuna(palavra)))) {
        out += upper;
      } else {
        out += palavra;
      }
      i = j;
      continue;
    }
    if (ch === '{') chaves++;
    else if (ch === '}') chaves--;
    let saida = ch;
    if (entrada) {
      if (ch === ';' && chaves <= 0) saida = ',';
      else if (ch === '\\' && chaves > 0) saida = ',';
    } else if (ch === ',') {
      saida = chaves > 0 ? '\\' : ';';
    }
    out += saida;
    ultimo = ch;
    i++;
  }
  return out;
}

/**
 * A formula as the user types it (Portuguese names, ";" and ",") in the
 * internal form the engine stores. A leading "=" passes through; never fails:
 * what it does not know it copies (an unknown name is upper-cased and will
 * evaluate to #NAME?).
 */
export function displayToInternal(text) { return converter(text, true); }

/** A formula in the internal form as the user reads it; never fails. */
export function internalToDisplay(text) { return converter(text, false); }

// Copies quoted runs (double-quoted texts, single-quoted sheet names) and
// hands every word outside them to `fn(s, inicio, fim)`, which answers the
// text to write and the index to go on from.
function reescreverPalavras(s, fn) {
  let out = '';
  let i = 0;
  while (i < s.length) {
    const ch = s[i];
    if (ch === '"' || ch === "'") {
      const fim = fimDeCitacao(s, i);
      out += s.slice(i, fim);
      i = fim;
    } else if (isWordStart(ch)) {
      let j = i + 1;
      while (j < s.length && isWordPart(s[j])) j++;
      const [texto, seguir] = fn(s, i, j);
      out += texto;
      i = seguir;
    } else {
      out += ch;
      i++;
    }
  }
  return out;
}

const RE_PREFIXO = /^(?:_xlfn\._xlws\.|_xlfn\.|_xlws\.|_xlpm\.)/i;

/** XLSX formula text → the internal form, without the leading "=". */
export function fromXlsxFormula(text) {
  // Most formulas have neither a prefix nor a TRUE/FALSE word: as they are.
  if (typeof text === 'string' && !/_xl|true|false/i.test(text)) return text[0] === '=' ? text.slice(1) : text;
  const semPrefixos = reescreverPalavras(String(text ?? ''), (s, i, j) => {
    let palavra = s.slice(i, j);
    while (RE_PREFIXO.test(palavra)) palavra = palavra.replace(RE_PREFIXO, '');
    return [palavra, j];
  });
  const s = semPrefixos[0] === '=' ? semPrefixos.slice(1) : semPrefixos;
  return reescreverPalavras(s, (t, i, j) => {
    const palavra = t.slice(i, j);
    const upper = palavra.toUpperCase();
    if (upper !== 'TRUE' && upper !== 'FALSE') return [palavra, j];
    const seguinte = t[pularBrancos(t, j)];
    if ("!.$'".includes(t[i - 1] ?? ' ') || seguinte === '(' || seguinte === '!') return [palavra, j];
    return [upper + '()', j];
  });
}

/** An internal formula (leading "=" optional) → XLSX formula text without "=". */
export function toXlsxFormula(text) {
  let s = String(text ?? '');
  if (s[0] === '=') s = s.slice(1);
  return reescreverPalavras(s, (t, i, j) => {
    const palavra = t.slice(i, j);
    const abre = pularBrancos(t, j);
    if (t[abre] !== '(' || '.!$'.includes(t[i - 1] ?? ' ')) return [palavra, j];
    const upper = palavra.toUpperCase();
    if (upper === 'TRUE' || upper === 'FALSE') {
      const fecha = pularBrancos(t, abre + 1);
      if (t[fecha] === ')') return [upper, fecha + 1];
    }
    if (XLWS_FUNCTIONS.has(upper)) return ['_xlfn._xlws.' + palavra, j];
    if (XLFN_FUNCTIONS.has(upper)) return ['_xlfn.' + palavra, j];
    return [palavra, j];
  });
}
