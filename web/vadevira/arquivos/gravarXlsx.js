// Writing the BookModel as an XLSX file through ExcelJS. Defined names are
// written into the workbook part afterwards, as text: ExcelJS keeps a name
// as one entry per covered cell and knows no name that is a formula.
import JSZip from 'jszip';
import { cellKey, keyRow } from '../folha.js';
import { CellError } from '../valores.js';
import { parseLocaleNumber } from '../formatos.js';
import { toXlsxFormula } from '../traducao.js';
import { quoteSheetName } from '../formula.js';
import { ErroArquivo, MENSAGENS } from './erros.js';
import { loadExcelJs } from './exceljs.js';
import { styleToXlsx, toArgb } from './estiloXlsx.js';
import { pontosDaLinha, refMatricial, FORMULAS_MATRICIAIS } from './extrasFolha.js';
import { rangeText, absoluteRangeText, columnLetters } from './intervalos.js';
import { escaparXml } from './xmlSimples.js';
import { cederVez, relogioDeFatias } from './fatias.js';
import { juntarBytes } from '../../shared/bytes.js';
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
  if (typeof raw === 'string') return escaparTextoXlsx(raw[0] === "'" ? raw.slice(1) : raw);
  return raw;
}

// Characters XML cannot carry (controls other than tab and LF, DEL) and CR,
// which a reader turns into LF, as the format writes them: _xHHHH_; a text
// that already reads as such an escape gets _x005F_ (an underscore) first.
const RE_ESCAPE_XLSX = /_x[0-9A-Fa-f]{4}_|[\x00-\x08\x0B-\x1F\x7F]/g;

/** A cell's text as the file holds it, so that a reader gives back every character. */
export function escaparTextoXlsx(texto) {
  RE_ESCAPE_XLSX.lastIndex = 0;
  if (!RE_ESCAPE_XLSX.test(texto)) return texto;
  return texto.replace(RE_ESCAPE_XLSX, (m) => (m.length > 1 ? '_x005F' + m : `_x${m.charCodeAt(0).toString(16).toUpperCase().padStart(4, '0')}_`));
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
 * package cannot be built; the book is not changed. The cells are written
 * in slices (see fatias.js) with `ceder` (a promise of a turn of the
 * event loop) between them, so the page answers while a large book is
 * saved.
 */
export async function writeXlsx(book, { carregar = loadExcelJs, ceder = cederVez } = {}) {
  const ExcelJS = await carregar();
  const vez = relogioDeFatias(ceder);
  let bytes;
  let folhas;
  try {
    const wb = new ExcelJS.Workbook();
    wb.creator = CRIADOR;
    const orcamento = { mescladas: MAX_POSICOES_MESCLADAS };
    folhas = [];
    for (const sheet of book.sheets) folhas.push(await gravarFolha(book, sheet, wb, orcamento, vez));
    bytes = await wb.xlsx.writeBuffer({ zip: COMPACTACAO });
  } catch (e) {
    if (e instanceof ErroArquivo) throw e;
    throw new ErroArquivo('gravar', MENSAGENS.gravar);
  }
  return completarPacote(new Uint8Array(bytes.buffer ?? bytes, bytes.byteOffset ?? 0, bytes.byteLength), book, folhas, vez);
}

async function gravarFolha(book, sheet, wb, orcamento, vez) {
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
  for (const m of sheet.merges) {
    const posicoes = (m.r2 - m.r1 + 1) * (m.c2 - m.c1 + 1);
    if (posicoes > orcamento.mescladas) continue;
    try {
      ws.mergeCells(rangeText(m));
      orcamento.mescladas -= posicoes;
    } catch { /* a merge the library refuses is left out */ }
  }
  const celulas = await celulasDaFolha(book, sheet, vez);
  // One empty cell per style the cells use: ExcelJS enters each style in
  // the styles part, and its number there is read back from the sheet it
  // wrote, whose cells are then replaced (completarPacote). They come after
  // the merges, which give the cells they cover their first cell's style.
  celulas.sondas.forEach((id, i) => { ws.getRow(i + 1).getCell(1).style = celulas.estiloDe(id); });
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
  return { sheet, celulas };
}

// Every cell with a style of its own and every non-empty cell, in reading
// order: {chaves (cell keys), cheias (whether it has contents), sids (style
// ids: a cell without its own style gets the one its row or column
// gives), sondas (the distinct style ids, in order of first use), estiloDe
// (a style id's ExcelJS style)}.
async function celulasDaFolha(book, sheet, vez) {
  const conteudos = book.hf.getSheetKeys(sheet.id);
  const estilos = [...sheet.cells.keys()].sort((a, b) => a - b);
  const porId = new Map();
  const estiloDe = (id) => {
    if (id === 0) return VAZIO;
    let s = porId.get(id);
    if (!s) { s = styleToXlsx(book.style(id)); porId.set(id, s); }
    return s;
  };
  const chaves = [];
  const cheias = [];
  const sids = [];
  const sondas = new Set();
  let i = 0;
  let j = 0;
  while (i < conteudos.length || j < estilos.length) {
    if ((i + j) % 4096 === 0) await vez();
    const kc = i < conteudos.length ? conteudos[i] : Infinity;
    const ke = j < estilos.length ? estilos[j] : Infinity;
    const k = Math.min(kc, ke);
    const r = keyRow(k);
    const c = k - r * 16384;
    chaves.push(k);
    cheias.push(kc === k);
    if (kc === k) i++;
    if (ke === k) j++;
    const sid = book.styleIdAt(sheet, r, c);
    sids.push(sid);
    sondas.add(sid);
  }
  return { chaves, cheias, sids, sondas: [...sondas], estiloDe };
}

// Characters XML 1.0 does not allow, which a file must not hold.
const RE_PROIBIDOS = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]/g;
const RE_ESCAPAR = /[<>&]/;

function textoXml(t) {
  const s = String(t).replace(RE_PROIBIDOS, '');
  return RE_ESCAPAR.test(s) ? s.replace(/[<>&]/g, (ch) => (ch === '<' ? '&lt;' : ch === '>' ? '&gt;' : '&amp;')) : s;
}

// A text element's content, kept as written when it starts or ends with space.
const elementoT = (t) => (/^\s|\s$/.test(t) ? `<t xml:space="preserve">${textoXml(t)}</t>` : `<t>${textoXml(t)}</t>`);

// The type attribute and content of a cell holding `v` as valorDaCelula
// gives it. A number the file cannot hold (NaN, ±Infinity) is the error
// #NUM!, the value the engine gives such a result, as a value and as a
// formula's cached result alike.
function conteudoXml(v) {
  if (v === null || v === undefined) return null;
  if (typeof v === 'number') return Number.isFinite(v) ? ['', `<v>${v}</v>`] : [' t="e"', '<v>#NUM!</v>'];
  if (typeof v === 'boolean') return [' t="b"', `<v>${v ? 1 : 0}</v>`];
  if (typeof v === 'string') return [' t="inlineStr"', `<is>${elementoT(v)}</is>`];
  if (v.error) return [' t="e"', `<v>${textoXml(v.error)}</v>`];
  if (v.formula !== undefined) {
    const f = `<f>${textoXml(v.formula)}</f>`;
    const r = v.result;
    if (typeof r === 'string') return [' t="str"', `${f}<v>${textoXml(r)}</v>`];
    if (typeof r === 'boolean') return [' t="b"', `${f}<v>${r ? 1 : 0}</v>`];
    if (r && typeof r === 'object' && r.error) return [' t="e"', `${f}<v>${textoXml(r.error)}</v>`];
    if (typeof r === 'number' && !Number.isFinite(r)) return [' t="e"', `${f}<v>#NUM!</v>`];
    return ['', `${f}<v>${typeof r === 'number' ? r : 0}</v>`];
  }
  return null;
}

/**
 * The <sheetData> of a sheet and the range its cells take: rows with their
 * height and hidden state, cells with the style numbers `xf` (style id →
 * the number ExcelJS gave it) and values from the engine. The XML comes as
 * UTF-8 pieces, one per slice of cells: a sheet's text is never joined
 * whole, and the ZIP library need not encode it again (which it does in
 * JavaScript in the web view).
 */
async function dadosDaFolha(book, sheet, celulas, xf, vez) {
  const { chaves, cheias, sids } = celulas;
  const propriedades = new Map();
  for (const r of new Set([...sheet.rowH.size.keys(), ...sheet.rowH.hid, ...sheet.rowH.fhid])) {
    const oculta = sheet.rowH.isHidden(r);
    const px = sheet.rowH.size.get(r) ?? (oculta ? sheet.rowH.def : undefined);
    propriedades.set(r, `${px !== undefined ? ` ht="${pontosDaLinha(sheet, r, px)}" customHeight="1"` : ''}${oculta ? ' hidden="1"' : ''}`);
  }
  const soPropriedades = [...propriedades.keys()].sort((a, b) => a - b);
  const letras = [];
  const letra = (c) => letras[c] ?? (letras[c] = columnLetters(c));
  // The s attribute of each style id, made once.
  const atributosS = new Map();
  const atributoS = (sid) => {
    let a = atributosS.get(sid);
    if (a === undefined) {
      const n = xf.get(sid) ?? 0;
      a = n ? ` s="${n}"` : '';
      atributosS.set(sid, a);
    }
    return a;
  };
  let numeroDaLinha = '';
  const codificador = new TextEncoder();
  const pedacos = [];
  let partes = ['<sheetData>'];
  const fecharPedaco = () => {
    pedacos.push(codificador.encode(partes.join('')));
    partes = [];
  };
  let p = 0;
  let linhaAberta = -1;
  let minC = Infinity;
  let maxC = -1;
  const abrirLinha = (r) => {
    while (p < soPropriedades.length && soPropriedades[p] < r) {
      partes.push(`<row r="${soPropriedades[p] + 1}"${propriedades.get(soPropriedades[p])}/>`);
      p++;
    }
    if (soPropriedades[p] === r) p++;
    numeroDaLinha = String(r + 1);
    partes.push(`<row r="${numeroDaLinha}"${propriedades.get(r) ?? ''}>`);
    linhaAberta = r;
  };
  for (let i = 0; i < chaves.length; i++) {
    if (i % 2048 === 0) {
      fecharPedaco();
      await vez();
    }
    const k = chaves[i];
    const r = keyRow(k);
    const c = k - r * 16384;
    if (r !== linhaAberta) {
      if (linhaAberta >= 0) partes.push('</row>');
      abrirLinha(r);
    }
    if (c < minC) minC = c;
    if (c > maxC) maxC = c;
    // Pieces pushed apart: the text is joined once a slice.
    partes.push('<c r="', letra(c), numeroDaLinha, '"', atributoS(sids[i]));
    let conteudo = null;
    if (cheias[i]) {
      const texto = book.hf.getCellSerialized({ sheet: sheet.id, row: r, col: c });
      conteudo = conteudoXml(valorDaCelula(book, sheet, r, c, texto));
      const ref = conteudo && sheet[FORMULAS_MATRICIAIS] ? refMatricial(sheet, k, texto) : null;
      if (ref) conteudo[1] = conteudo[1].replace('<f>', `<f t="array" ref="${ref}">`);
    }
    if (conteudo) partes.push(conteudo[0], '>', conteudo[1], '</c>');
    else partes.push('/>');
  }
  if (linhaAberta >= 0) partes.push('</row>');
  for (; p < soPropriedades.length; p++) partes.push(`<row r="${soPropriedades[p] + 1}"${propriedades.get(soPropriedades[p])}/>`);
  partes.push('</sheetData>');
  fecharPedaco();
  const area = chaves.length
    ? `${letra(minC)}${keyRow(chaves[0]) + 1}:${letra(maxC)}${keyRow(chaves[chaves.length - 1]) + 1}`
    : 'A1';
  return { pedacos, area };
}

// The style numbers ExcelJS gave the probe cells of a sheet it wrote: per
// probe row (one-based), the s attribute of its cell in column A.
function numerosDasSondas(xml, sondas) {
  const xf = new Map();
  const inicio = xml.indexOf('<sheetData');
  const fim = xml.indexOf('</sheetData>');
  const dados = fim > inicio ? xml.slice(inicio, fim) : '';
  for (const m of dados.matchAll(/<c\b[^>]*?\br="A(\d+)"[^>]*?>/g)) {
    const s = /\bs="(\d+)"/.exec(m[0]);
    const id = sondas[Number(m[1]) - 1];
    if (id !== undefined) xf.set(id, s ? Number(s[1]) : 0);
  }
  return xf;
}

// The library writes no duplicate-values rule: it is handed the equivalent
// formula rule (regraCondicional), which becomes here the duplicateValues
// rule other programs list as such, keeping its format and priority. It
// also drops the operator and text of a containsText rule, which other
// programs match by (without them LibreOffice searches for an empty text,
// true in every cell): they are put back here.
function regrasDeDuplicados(xml, sheet) {
  const prioridades = new Set();
  const textos = new Map();
  sheet.condFormats.forEach((regra, i) => {
    if (regra.type === 'dup') prioridades.add(String(i + 1));
    if (regra.type === 'contains') textos.set(String(i + 1), String(regra.a ?? ''));
  });
  if (prioridades.size === 0 && textos.size === 0) return xml;
  return xml.replace(/<cfRule type="expression"([^>]*?\bpriority="(\d+)"[^>]*?)>[\s\S]*?<\/cfRule>/g,
    (todo, atributos, prioridade) => (prioridades.has(prioridade) ? `<cfRule type="duplicateValues"${atributos}/>` : todo))
    .replace(/<cfRule type="containsText"([^>]*?\bpriority="(\d+)"[^>]*?)>/g, (todo, atributos, prioridade) => (
      textos.has(prioridade) && !/\btext="/.test(atributos)
        ? `<cfRule type="containsText"${atributos} operator="containsText" text="${escaparXml(textos.get(prioridade))}">` : todo));
}

// The package ExcelJS wrote with each sheet's cells in place of its probe
// cells, and the engine's defined names. Parts left as they are keep their
// packed bytes.
async function completarPacote(bytes, book, folhas, vez) {
  try {
    const zip = await JSZip.loadAsync(bytes);
    for (let n = 0; n < folhas.length; n++) {
      const { sheet, celulas } = folhas[n];
      const caminho = `xl/worksheets/sheet${n + 1}.xml`;
      const parte = zip.file(caminho);
      if (!parte) throw new ErroArquivo('gravar', MENSAGENS.gravar);
      const xml = await parte.async('string');
      const xf = numerosDasSondas(xml, celulas.sondas);
      const { pedacos, area } = await dadosDaFolha(book, sheet, celulas, xf, vez);
      const m = /<sheetData\s*\/>|<sheetData>[\s\S]*?<\/sheetData>/.exec(xml);
      if (!m) throw new ErroArquivo('gravar', MENSAGENS.gravar);
      const antes = xml.slice(0, m.index).replace(/<dimension ref="[^"]*"\s*\/>/, `<dimension ref="${area}"/>`);
      const depois = regrasDeDuplicados(xml.slice(m.index + m[0].length), sheet);
      zip.file(caminho, juntarBytes([new TextEncoder().encode(antes), ...pedacos, new TextEncoder().encode(depois)]));
      await vez();
    }
    await acrescentarNomes(zip, book);
    return await zip.generateAsync({ type: 'uint8array', ...COMPACTACAO });
  } catch (e) {
    if (e instanceof ErroArquivo) throw e;
    throw new ErroArquivo('gravar', MENSAGENS.gravar);
  }
}

// The engine's names as <definedName> elements of xl/workbook.xml, beside
// the print areas ExcelJS wrote: the workbook's names, then each sheet's
// with the sheet's position as localSheetId, and the hidden filter range
// of each sheet with an auto filter, which other programs need to show its
// buttons.
async function acrescentarNomes(zip, book) {
  const hf = book.hf;
  const elemento = (nome, escopo, local) => {
    const formula = hf.getNamedExpressionFormula(nome, escopo) ?? '';
    return `<definedName name="${escaparXml(nome)}"${local}>${escaparXml(toXlsxFormula(formula))}</definedName>`;
  };
  const lista = hf.listNamedExpressions().map((nome) => elemento(nome, undefined, ''));
  book.sheets.forEach((sheet, i) => {
    for (const nome of hf.listNamedExpressions(sheet.id)) lista.push(elemento(nome, sheet.id, ` localSheetId="${i}"`));
    if (sheet.filter) {
      const intervalo = quoteSheetName(sheet.name) + absoluteRangeText(sheet.filter);
      lista.push(`<definedName name="_xlnm._FilterDatabase" localSheetId="${i}" hidden="1">${escaparXml(intervalo)}</definedName>`);
    }
  });
  if (lista.length === 0) return;
  const elementos = lista.join('');
  const caminho = 'xl/workbook.xml';
  let livro = await zip.file(caminho).async('string');
  if (livro.includes('</definedNames>')) livro = livro.replace('</definedNames>', `${elementos}</definedNames>`);
  else livro = livro.replace('</sheets>', `</sheets><definedNames>${elementos}</definedNames>`);
  zip.file(caminho, livro);
}
