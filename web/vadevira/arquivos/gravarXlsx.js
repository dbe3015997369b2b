// Writing the BookModel as an XLSX file through ExcelJS. Defined names are
// written into the workbook part afterwards, as text: ExcelJS keeps a name
// as one entry per covered cell and knows no name that is a formula.
import JSZip from 'jszip';
import { cellKey, keyRow } from '../folha.js';
import { CellError } from '../valores.js';
import { parseLocaleNumber } from '../formatos.js';
import { toXlsxFormula } from '../traducao.js';
import { ErroArquivo, MENSAGENS } from './erros.js';
import { loadExcelJs } from './exceljs.js';
import { styleToXlsx, toArgb } from './estiloXlsx.js';
import { rangeText, absoluteRangeText, columnLetters } from './intervalos.js';
import { escaparXml } from './xmlSimples.js';
import { PAPER_CODES } from './lerXlsx.js';

export const CRIADOR = 'Corvalindo Vadevira';
const PAPEL_POR_CHAVE = Object.freeze(Object.fromEntries(Object.entries(PAPER_CODES).map(([codigo, chave]) => [chave, Number(codigo)])));
const PAPEL_PADRAO = 9;
// The error values a file may hold; the engine's own (#CYCLE!, #ERROR!) are cached as #VALUE!.
const ERROS_DE_ARQUIVO = new Set(['#NULL!', '#DIV/0!', '#VALUE!', '#REF!', '#NAME?', '#NUM!', '#N/A', '#SPILL!']);
// ExcelJS makes a cell object for every position a merge covers; merges
// past this many positions in one workbook are left out of the file.
const MAX_POSICOES_MESCLADAS = 1_000_000;
// The fastest deflate level: a sheet's XML shrinks nearly as much as at the
// default level in well under half the time.
const COMPACTACAO = Object.freeze({ compression: 'DEFLATE', compressionOptions: { level: 1 } });
// One object for every cell without a style, so that ExcelJS interns it once.
const VAZIO = {};

const largura = (px) => (px - 5) / 7;
const pontos = (px) => px * 0.75;

function erroDeArquivo(v) { return ERROS_DE_ARQUIVO.has(v.value) ? v.value : '#VALUE!'; }

// The value ExcelJS writes for one cell, from what the engine holds.
function valorDaCelula(book, sheet, r, c, raw) {
  const v = book.hf.getCellValue({ sheet: sheet.id, row: r, col: c });
  if (typeof raw === 'string' && raw.length > 1 && raw[0] === '=') {
    let result;
    if (v instanceof CellError) result = { error: erroDeArquivo(v) };
    else if (v === null || v === undefined || typeof v === 'object') result = 0;
    else result = v;
    return { formula: toXlsxFormula(raw), result };
  }
  if (v instanceof CellError) return { error: erroDeArquivo(v) };
  if (typeof raw === 'string' && raw[0] === "'") return raw.slice(1);
  return raw;
}

/**
 * A conditional-format operand as XLSX formula text: a Brazilian number as
 * a number ("1,5" → "1.5"), "=" and a formula as that formula in XLSX
 * form, any other text as a quoted text. A formula's own commas stay.
 */
export function operandoXlsx(a) {
  const s = String(a ?? '').trim();
  if (s[0] === '=') return toXlsxFormula(s);
  const n = parseLocaleNumber(s);
  if (n) return String(n.value);
  return `"${s.replaceAll('"', '""')}"`;
}

function estiloCondicional(regra) {
  const style = {};
  if (regra.bg) style.fill = { type: 'pattern', pattern: 'solid', bgColor: { argb: toArgb(regra.bg) } };
  if (regra.fc) style.font = { color: { argb: toArgb(regra.fc) } };
  return style;
}

/** The ExcelJS rule of a CondFormatRule at `priority`, or null for an unknown type. */
export function regraCondicional(regra, priority) {
  const style = estiloCondicional(regra);
  const g = regra.range;
  const canto = `${columnLetters(g.c1)}${g.r1 + 1}`;
  switch (regra.type) {
    case 'gt': case 'lt': case 'eq':
      return { type: 'cellIs', operator: { gt: 'greaterThan', lt: 'lessThan', eq: 'equal' }[regra.type], formulae: [operandoXlsx(regra.a)], style, priority };
    case 'between':
      return { type: 'cellIs', operator: 'between', formulae: [operandoXlsx(regra.a), operandoXlsx(regra.b)], style, priority };
    case 'contains': {
      const texto = String(regra.a ?? '');
      return { type: 'containsText', operator: 'containsText', text: texto, formulae: [`NOT(ISERROR(SEARCH("${texto.replaceAll('"', '""')}",${canto})))`], style, priority };
    }
    case 'dup':
      return { type: 'expression', formulae: [`COUNTIF(${absoluteRangeText(g)},${canto})>1`], style, priority };
    default:
      return null;
  }
}

/**
 * The workbook as XLSX bytes. Throws ErroArquivo "gravar" when the
 * package cannot be built; the book is not changed.
 */
export async function writeXlsx(book, { carregar = loadExcelJs } = {}) {
  const ExcelJS = await carregar();
  let bytes;
  try {
    const wb = new ExcelJS.Workbook();
    wb.creator = CRIADOR;
    const orcamento = { mescladas: MAX_POSICOES_MESCLADAS };
    for (const sheet of book.sheets) gravarFolha(book, sheet, wb, orcamento);
    bytes = await wb.xlsx.writeBuffer({ zip: COMPACTACAO });
  } catch (e) {
    if (e instanceof ErroArquivo) throw e;
    throw new ErroArquivo('gravar', MENSAGENS.gravar);
  }
  return acrescentarNomes(new Uint8Array(bytes.buffer ?? bytes, bytes.byteOffset ?? 0, bytes.byteLength), book);
}

function gravarFolha(book, sheet, wb, orcamento) {
  const view = { showGridLines: sheet.showGrid !== false };
  if (sheet.freeze.rows > 0 || sheet.freeze.cols > 0) Object.assign(view, { state: 'frozen', xSplit: sheet.freeze.cols, ySplit: sheet.freeze.rows });
  const properties = {};
  if (sheet.tabColor) properties.tabColor = { argb: toArgb(sheet.tabColor) };
  const ws = wb.addWorksheet(sheet.name, { properties, state: sheet.hidden ? 'hidden' : 'visible', views: [view] });
  if (sheet.colW.def !== 64) ws.properties.defaultColWidth = largura(sheet.colW.def);
  if (sheet.rowH.def !== 20) ws.properties.defaultRowHeight = pontos(sheet.rowH.def);
  for (const [c, px] of sheet.colW.size) ws.getColumn(c + 1).width = largura(px);
  for (const c of sheet.colW.hid) {
    const coluna = ws.getColumn(c + 1);
    if (coluna.width === undefined) coluna.width = largura(sheet.colW.def);
    coluna.hidden = true;
  }
  gravarCelulas(book, sheet, ws);
  const linhas = new Set([...sheet.rowH.size.keys(), ...sheet.rowH.hid, ...sheet.rowH.fhid]);
  for (const r of [...linhas].sort((a, b) => a - b)) {
    const row = ws.getRow(r + 1);
    if (sheet.rowH.size.has(r)) row.height = pontos(sheet.rowH.size.get(r));
    if (sheet.rowH.isHidden(r)) {
      row.hidden = true;
      // ExcelJS leaves out a row with neither cells nor a height.
      if (row.height === undefined) row.height = pontos(sheet.rowH.def);
    }
  }
  for (const m of sheet.merges) {
    const posicoes = (m.r2 - m.r1 + 1) * (m.c2 - m.c1 + 1);
    if (posicoes > orcamento.mescladas) continue;
    try {
      ws.mergeCells(rangeText(m));
      orcamento.mescladas -= posicoes;
    } catch { /* a merge the library refuses is left out */ }
  }
  for (const v of sheet.validations) {
    const lista = Array.isArray(v.list) ? `"${v.list.join(',').replaceAll('"', '""')}"` : toXlsxFormula(String(v.list));
    ws.dataValidations.add(rangeText(v.range), { type: 'list', allowBlank: v.allowBlank !== false, formulae: [lista] });
  }
  sheet.condFormats.forEach((regra, i) => {
    const rule = regraCondicional(regra, i + 1);
    if (!rule) return;
    try {
      const g = regra.range;
      ws.addConditionalFormatting({ ref: `${columnLetters(g.c1)}${g.r1 + 1}:${columnLetters(g.c2)}${g.r2 + 1}`, rules: [rule] });
    } catch { /* an entry the library refuses is left out */ }
  });
  if (sheet.filter) ws.autoFilter = rangeText(sheet.filter);
  const p = sheet.print;
  ws.pageSetup = {
    ...ws.pageSetup,
    orientation: p.landscape ? 'landscape' : 'portrait',
    paperSize: PAPEL_POR_CHAVE[p.paper] ?? PAPEL_PADRAO,
    fitToPage: Boolean(p.fitWidth),
    fitToWidth: 1,
    fitToHeight: 0,
    showGridLines: Boolean(p.gridlines),
  };
  if (p.area) ws.pageSetup.printArea = rangeText(p.area);
}

// Every cell with a style of its own and every non-empty cell, in reading
// order; a cell without its own style gets the one its row or column gives.
function gravarCelulas(book, sheet, ws) {
  const conteudos = book.hf.getSheetCells(sheet.id);
  const estilos = [...sheet.cells.keys()].sort((a, b) => a - b);
  const porId = new Map();
  const estiloDe = (id) => {
    if (id === 0) return VAZIO;
    let s = porId.get(id);
    if (!s) { s = styleToXlsx(book.style(id)); porId.set(id, s); }
    return s;
  };
  let i = 0;
  let j = 0;
  let linhaAtual = -1;
  let row = null;
  while (i < conteudos.length || j < estilos.length) {
    const kc = i < conteudos.length ? cellKey(conteudos[i][0], conteudos[i][1]) : Infinity;
    const ke = j < estilos.length ? estilos[j] : Infinity;
    const k = Math.min(kc, ke);
    const r = keyRow(k);
    const c = k - r * 16384;
    if (r !== linhaAtual) { row = ws.getRow(r + 1); linhaAtual = r; }
    const cell = row.getCell(c + 1);
    if (kc === k) {
      cell.value = valorDaCelula(book, sheet, r, c, conteudos[i][2]);
      i++;
    }
    if (ke === k) j++;
    cell.style = estiloDe(book.styleIdAt(sheet, r, c));
  }
}

// The engine's names as <definedName> elements of xl/workbook.xml, beside
// the print areas ExcelJS wrote. Only that part is compressed again.
async function acrescentarNomes(bytes, book) {
  const nomes = book.hf.listNamedExpressions();
  if (nomes.length === 0) return bytes;
  const elementos = nomes.map((nome) => {
    const formula = book.hf.getNamedExpressionFormula(nome) ?? '';
    return `<definedName name="${escaparXml(nome)}">${escaparXml(toXlsxFormula(formula))}</definedName>`;
  }).join('');
  try {
    const zip = await JSZip.loadAsync(bytes);
    const caminho = 'xl/workbook.xml';
    let livro = await zip.file(caminho).async('string');
    if (livro.includes('</definedNames>')) livro = livro.replace('</definedNames>', `${elementos}</definedNames>`);
    else livro = livro.replace('</sheets>', `</sheets><definedNames>${elementos}</definedNames>`);
    zip.file(caminho, livro);
    return await zip.generateAsync({ type: 'uint8array', ...COMPACTACAO });
  } catch {
    throw new ErroArquivo('gravar', MENSAGENS.gravar);
  }
}
