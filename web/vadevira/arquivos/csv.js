// CSV and plain text: the encoding of the bytes, the separator, the RFC 4180
// fields, what each field becomes in a cell, and the CSV of a sheet's shown
// texts. The workbook is the BookModel; contents reach its engine in one
// call per sheet, by cells, so that nothing grows with the sheet's size.
import { cellKey, keyCol, keyRow } from '../folha.js';
import { parseTypedValue, textContent, formatValue, isGeneralFormat, round15 } from '../formatos.js';
import { ERROR_NAMES_PT } from '../traducao.js';
import { ErroArquivo, MENSAGENS } from './erros.js';
import { cederVez, relogioDeFatias } from './fatias.js';
import { LIMITES } from './limites.js';

/** Name of the only sheet a CSV file gives. */
export const NOME_FOLHA_CSV = 'Planilha1';

const SNIFF_CARACTERES = 20000;
const SNIFF_LINHAS = 10;
const RE_NUMERO_PONTO = /^-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?$/;
const BOM = '\uFEFF';
// Windows-1252 at 0x80..0x9F; the five unassigned bytes stay C1 controls,
// as the web view's decoder leaves them. Node's decoder reads the whole
// range as Latin-1, so the range is mapped here for both.
const CP1252_80_9F = '\u20AC\x81\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\x8D\u017D\x8F'
  + '\x90\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\x9D\u017E\u0178';

function paraBytes(dados) {
  if (dados instanceof Uint8Array) return dados;
  if (dados instanceof ArrayBuffer) return new Uint8Array(dados);
  if (ArrayBuffer.isView(dados)) return new Uint8Array(dados.buffer, dados.byteOffset, dados.byteLength);
  throw new ErroArquivo('entrada', MENSAGENS.entrada);
}

/**
 * The text of a CSV or text file: a byte-order mark chooses UTF-8, UTF-16
 * little- or big-endian; without one the bytes are read as strict UTF-8,
 * else as windows-1252, which never fails. Throws ErroArquivo "csvGrande"
 * past the size limit.
 */
export function decodeTextFile(dados, limites = LIMITES) {
  const b = paraBytes(dados);
  if (b.length > limites.bytesTexto) throw new ErroArquivo('csvGrande', MENSAGENS.csvGrande);
  if (b[0] === 0xef && b[1] === 0xbb && b[2] === 0xbf) return new TextDecoder('utf-8').decode(b.subarray(3));
  if (b[0] === 0xff && b[1] === 0xfe) return new TextDecoder('utf-16le').decode(b.subarray(2));
  if (b[0] === 0xfe && b[1] === 0xff) return new TextDecoder('utf-16be').decode(b.subarray(2));
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(b);
  } catch {
    return new TextDecoder('windows-1252').decode(b).replace(/[\x80-\x9f]/g, (ch) => CP1252_80_9F[ch.charCodeAt(0) - 0x80]);
  }
}

/**
 * The separator of a CSV text: ";", "," or tab, counted outside quotes over
 * the first lines. Tab wins only with a strictly larger count; ";" wins
 * ties with ","; a text without any of them gives ";".
 */
export function sniffSeparator(text) {
  const s = String(text);
  const fim = Math.min(s.length, SNIFF_CARACTERES);
  let dentro = false;
  let linhas = 0;
  let pontoVirgula = 0;
  let virgula = 0;
  let tab = 0;
  for (let i = 0; i < fim; i++) {
    const ch = s[i];
    if (ch === '"') dentro = !dentro;
    else if (ch === '\n' && ++linhas >= SNIFF_LINHAS) break;
    else if (!dentro) {
      if (ch === ';') pontoVirgula++;
      else if (ch === ',') virgula++;
      else if (ch === '\t') tab++;
    }
  }
  if (tab > pontoVirgula && tab > virgula) return '\t';
  if (pontoVirgula >= virgula && pontoVirgula > 0) return ';';
  if (virgula > 0) return ',';
  return ';';
}

/**
 * The rows of a CSV text, each a list of field texts (RFC 4180, tolerant:
 * text after a closing quote joins the field, a quote inside an unquoted
 * field is text, an unclosed quote runs to the end). Throws ErroArquivo
 * past the sheet's columns or rows, as soon as the row that passes them
 * is met.
 */
export function parseCsv(text, separator, limites = LIMITES) {
  const s = String(text);
  const n = s.length;
  const fimDeCampo = new RegExp(`[${separator.replace(/[\\\]^-]/g, '\\$&')}\\r\\n]`, 'g');
  const sep = separator.charCodeAt(0);
  const rows = [];
  let row = [];
  let i = s.startsWith(BOM) ? 1 : 0;
  const fimDe = (de) => {
    fimDeCampo.lastIndex = de;
    const m = fimDeCampo.exec(s);
    return m ? m.index : n;
  };
  const fecharLinha = () => {
    if (rows.length >= limites.linhas) throw new ErroArquivo('csvLinhas', MENSAGENS.csvLinhas);
    rows.push(row);
  };
  while (i < n) {
    let valor;
    let fim;
    if (s.charCodeAt(i) === 34) {
      valor = '';
      let j = i + 1;
      for (;;) {
        const aspa = s.indexOf('"', j);
        if (aspa < 0) { valor += s.slice(j); j = n; break; }
        valor += s.slice(j, aspa);
        if (s.charCodeAt(aspa + 1) === 34) { valor += '"'; j = aspa + 2; continue; }
        j = aspa + 1;
        break;
      }
      fim = fimDe(j);
      valor += s.slice(j, fim);
    } else {
      fim = fimDe(i);
      valor = s.slice(i, fim);
    }
    if (row.length >= limites.colunas) throw new ErroArquivo('csvCampos', MENSAGENS.csvCampos);
    row.push(valor);
    if (fim >= n) { fecharLinha(); row = null; break; }
    const ch = s.charCodeAt(fim);
    if (ch === sep) {
      i = fim + 1;
      if (i === n) { row.push(''); fecharLinha(); row = null; }
      continue;
    }
    fecharLinha();
    row = [];
    i = fim + (ch === 13 && s.charCodeAt(fim + 1) === 10 ? 2 : 1);
  }
  return rows;
}

/**
 * What a field becomes: {value} (null for an empty field) with `fmt` when
 * the typed form implies a number format. With a separator other than ";"
 * a plain number with "." as decimal point is that number; otherwise the
 * Brazilian typed forms decide, and anything else is text.
 */
export function csvCellValue(field, separator) {
  if (field === '') return { value: null };
  if (separator !== ';' && RE_NUMERO_PONTO.test(field)) {
    const x = Number(field);
    if (Number.isFinite(x)) return { value: x };
  }
  const lido = parseTypedValue(field);
  if (lido) return lido.fmt ? { value: lido.value, fmt: lido.fmt } : { value: lido.value };
  return { value: textContent(field) };
}

/**
 * Replaces the book's content with one sheet holding the CSV text and
 * returns the separator used (the given one, else the sniffed one). The
 * book is changed only once the whole text has been read.
 */
export function readCsv(book, text, separator, limites = LIMITES) {
  const s = String(text);
  if (s.length > limites.bytesTexto) throw new ErroArquivo('csvGrande', MENSAGENS.csvGrande);
  const sep = separator ?? sniffSeparator(s);
  const rows = parseCsv(s, sep, limites);
  const celulas = [];
  const formatos = [];
  for (let r = 0; r < rows.length; r++) {
    const linha = rows[r];
    for (let c = 0; c < linha.length; c++) {
      if (linha[c] === '') continue;
      const { value, fmt } = csvCellValue(linha[c], sep);
      if (value === null) continue;
      if (celulas.length >= limites.celulas) throw new ErroArquivo('celulasDemais', MENSAGENS.celulasDemais);
      celulas.push([r, c, value]);
      if (fmt) formatos.push([r, c, fmt]);
    }
  }
  book.reset();
  const sheet = book.addSheet(NOME_FOLHA_CSV);
  book.hf.setSheetCells(sheet.id, celulas);
  for (const [r, c, nf] of formatos) sheet.cells.set(cellKey(r, c), book.styleId({ nf }));
  book.clearHistory();
  book.dirty = false;
  book.version++;
  return sep;
}

// A number in General format: 15 significant digits in the shortest form.
function numeroGeral(x, separator) {
  const texto = String(round15(x));
  return separator === ';' ? texto.replace('.', ',') : texto;
}

/** The text a cell shows, as the grid renders it without a width limit. */
export function shownText(book, sheet, r, c, separator = ';') {
  const v = book.value(sheet, r, c);
  if (v === null) return '';
  if (typeof v === 'object') return ERROR_NAMES_PT[v.error] ?? v.error;
  const nf = book.styleAt(sheet, r, c).nf;
  if (typeof v === 'number' && (!nf || isGeneralFormat(nf))) return numeroGeral(v, separator);
  return formatValue(v, nf).text;
}

function campoCsv(texto, separator) {
  if (texto.includes(separator) || /["\r\n]/.test(texto)) return '"' + texto.replaceAll('"', '""') + '"';
  return texto;
}

/**
 * The sheet as CSV bytes: UTF-8 with a byte-order mark, CRLF after every
 * row, the shown text of each cell of the used area. Throws ErroArquivo
 * "csvGrande" when the file would pass what the reader accepts. The cells
 * are written in slices with `ceder` between them (see fatias.js), so the
 * page answers while a large sheet is saved.
 */
export async function writeCsv(book, sheet, separator = ';', { limites = LIMITES, ceder = cederVez } = {}) {
  const { rows, cols } = book.dims(sheet);
  if (rows * Math.max(cols + 1, 2) > limites.bytesTexto) throw new ErroArquivo('csvGrande', MENSAGENS.csvGrande);
  const vez = relogioDeFatias(ceder);
  const vazia = cols > 1 ? separator.repeat(cols - 1) : '';
  const partes = [BOM];
  let proxima = 0;
  let campos = null;
  let linhaAtual = -1;
  let lidas = 0;
  const emitir = () => {
    if (campos) partes.push(campos.join(separator), '\r\n');
  };
  for (const k of book.hf.getSheetKeys(sheet.id)) {
    if ((++lidas & 1023) === 0) await vez();
    const r = keyRow(k);
    const c = keyCol(k);
    if (r !== linhaAtual) {
      emitir();
      for (; proxima < r; proxima++) partes.push(vazia, '\r\n');
      campos = new Array(cols).fill('');
      linhaAtual = r;
      proxima = r + 1;
    }
    campos[c] = campoCsv(shownText(book, sheet, r, c, separator), separator);
  }
  emitir();
  return new TextEncoder().encode(partes.join(''));
}
