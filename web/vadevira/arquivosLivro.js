// What the spreadsheet decides about files without a page: the file
// filters, the route an opened file takes by its name and first bytes, the
// workbook name of a file name, the local draft (built from and restored
// into the workbook model, sparse both ways) and the recent list.
import { defaultPrintSettings } from './folha.js';
import { ERROR_FORMULAS } from './arquivos/lerXlsx.js';
import { PONTOS_DA_LINHA, FORMULAS_MATRICIAIS } from './arquivos/extrasFolha.js';
import { comRecente, extensao } from '../shared/io.js';

export { extensao };

export const XLSX_FILTER = Object.freeze([{ name: 'Pasta de Trabalho do Excel (*.xlsx)', ext: ['xlsx'] }]);
export const CSV_FILTER = Object.freeze([{ name: 'CSV (*.csv)', ext: ['csv'] }]);
export const OPEN_FILTER = Object.freeze([{ name: 'Planilhas (*.xlsx, *.csv)', ext: ['xlsx', 'csv', 'txt'] }]);

export const CHAVE_RASCUNHO = 'vadevira.draft.v1';
export const CHAVE_RECENTES = 'vadevira.recents';
export const NOME_NOVO = 'Pasta1';
export const PRIMEIRA_FOLHA = 'Planilha1';
/** The largest file the host reads (1 GiB). */
export const LIMITE_ARQUIVO = 1024 * 1024 * 1024;

const ASSINATURA_COMPOSTO = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];

/** A new file descriptor: the workbook of a new page. */
export const descritorNovo = () => ({ name: NOME_NOVO, ext: 'xlsx' });

/** The workbook name of a file name: one final .xlsx, .csv or .txt goes, in any case. */
export function nomeSemExtensao(nome) {
  return String(nome ?? '').replace(/\.(xlsx|csv|txt)$/i, '');
}

function bytesDe(dados) {
  if (dados instanceof Uint8Array) return dados;
  if (ArrayBuffer.isView(dados)) return new Uint8Array(dados.buffer, dados.byteOffset, dados.byteLength);
  return new Uint8Array(dados ?? new ArrayBuffer(0));
}

const comecaCom = (bytes, prefixo) => bytes.length >= prefixo.length && prefixo.every((b, i) => bytes[i] === b);

/** The refusal of a file over the size limit. */
export const mensagemGrandeDemais = (nome) => `“${nome}” é grande demais para abrir (mais de 1 GB). A planilha na tela não foi alterada.`;

/**
 * The route of an opened file: {rota: 'xlsx' | 'csv'} to read it, or
 * {rota: 'recusado', mensagem} with the sentence to show; the workbook on
 * screen is not touched by a refusal.
 */
export function rotaDeAbertura(nome, dados) {
  const ext = extensao(nome);
  const bytes = bytesDe(dados);
  if (ext === 'xls') {
    return {
      rota: 'recusado',
      mensagem: `“${nome}” está no formato antigo .xls, que ainda não é lido aqui. A planilha não está vazia e não foi alterada. `
        + 'Salve uma cópia como .xlsx (no Excel ou no LibreOffice, que é gratuito) e abra a cópia.',
    };
  }
  if (!['xlsx', 'csv', 'txt'].includes(ext)) {
    return { rota: 'recusado', mensagem: `“${nome}” não foi aberto: este programa abre planilhas .xlsx e arquivos .csv. O arquivo não foi alterado.` };
  }
  if (bytes.byteLength > LIMITE_ARQUIVO) return { rota: 'recusado', mensagem: mensagemGrandeDemais(nome) };
  if (ext === 'xlsx' && !comecaCom(bytes, [0x50, 0x4b])) {
    const antigo = comecaCom(bytes, ASSINATURA_COMPOSTO);
    return {
      rota: 'recusado',
      mensagem: antigo
        ? `“${nome}” tem o nome de uma planilha .xlsx, mas por dentro está no formato antigo .xls, que ainda não é lido aqui. A planilha na tela não foi alterada.`
        : `“${nome}” tem o nome de uma planilha .xlsx, mas o conteúdo não é um pacote .xlsx. O arquivo não foi aberto e a planilha na tela não foi alterada.`,
    };
  }
  return { rota: ext === 'xlsx' ? 'xlsx' : 'csv' };
}

// ---------------------------------------------------------------------------
// The draft

const pares = (mapa) => [...mapa];

// A constant error value is kept as the formula that gives it again.
function conteudoGuardavel(book, sheet, r, c, conteudo) {
  if (conteudo && typeof conteudo === 'object') {
    const v = book.value(sheet, r, c);
    return ERROR_FORMULAS[v?.error] ?? null;
  }
  return conteudo;
}

function listarNomes(book) {
  const nomes = [];
  try {
    for (const nome of book.hf.listNamedExpressions()) nomes.push([nome, book.hf.getNamedExpressionFormula(nome)]);
    // A sheet's own names carry the sheet's position third.
    book.sheets.forEach((s, i) => {
      for (const nome of book.hf.listNamedExpressions(s.id)) nomes.push([nome, book.hf.getNamedExpressionFormula(nome, s.id), i]);
    });
  } catch { /* the list as far as it got */ }
  return nomes;
}

/** The workbook as a draft record (also the recovery snapshot). Cells are listed, never a table. */
export function draftSnapshot(book, { file, active = 0, rid = '' } = {}) {
  const sheets = book.sheets.map((s) => ({
    name: s.name,
    hidden: s.hidden,
    tabColor: s.tabColor,
    showGrid: s.showGrid,
    freeze: { ...s.freeze },
    colDef: s.colW.def,
    rowDef: s.rowH.def,
    colSize: pares(s.colW.size),
    rowSize: pares(s.rowH.size),
    colHid: [...s.colW.hid],
    rowHid: [...s.rowH.hid],
    rowManual: [...s.rowH.manual],
    rowPoints: pares(s[PONTOS_DA_LINHA] ?? []),
    arrays: pares(s[FORMULAS_MATRICIAIS] ?? []),
    merges: s.merges,
    cells: pares(s.cells),
    rowStyle: pares(s.rowStyle),
    colStyle: pares(s.colStyle),
    validations: s.validations,
    condFormats: s.condFormats,
    filter: s.filter ? { ...s.filter, crit: Object.entries(s.filter.crit ?? {}).map(([k, v]) => [Number(k), v]) } : null,
    print: s.print,
    data: book.hf.getSheetCells(s.id)
      .map(([r, c, conteudo]) => [r, c, conteudoGuardavel(book, s, r, c, conteudo)])
      .filter(([, , conteudo]) => conteudo !== null && conteudo !== undefined && conteudo !== ''),
  }));
  return { v: 1, rid, file: file ? { ...file, handle: undefined } : null, styles: book.styles, sheets, names: listarNomes(book), active, at: Date.now() };
}

const lista = (x) => (Array.isArray(x) ? x : []);
const inteiro = (x) => Number.isInteger(x) && x >= 0;

function restaurarEixo(eixo, def, tamanhos, ocultos, manuais) {
  if (Number.isFinite(def) && def > 0) eixo.def = def;
  for (const [i, px] of lista(tamanhos)) if (inteiro(i) && i < eixo.max && Number.isFinite(px) && px >= 0) eixo.size.set(i, px);
  for (const i of lista(ocultos)) if (inteiro(i) && i < eixo.max) eixo.hid.add(i);
  for (const i of lista(manuais ?? [])) if (inteiro(i) && i < eixo.max) eixo.manual.add(i);
  eixo.dirty = true;
}

// What the file reader kept beside the model for the save: heights in
// points whole pixels do not give, and the ranges of array formulas.
function restaurarExtras(sheet, r) {
  const pontos = new Map();
  for (const par of lista(r.rowPoints)) {
    const [linha, medida] = Array.isArray(par) ? par : [];
    if (inteiro(linha) && linha < sheet.rowH.max && Array.isArray(medida) && medida.length === 2 && medida.every((x) => Number.isFinite(x) && x >= 0)) {
      pontos.set(linha, [medida[0], medida[1]]);
    }
  }
  if (pontos.size) sheet[PONTOS_DA_LINHA] = pontos;
  const matrizes = new Map();
  for (const par of lista(r.arrays)) {
    const [chave, m] = Array.isArray(par) ? par : [];
    if (inteiro(chave) && typeof m?.texto === 'string' && typeof m?.ref === 'string' && /^[A-Z]{1,3}\d{1,7}(:[A-Z]{1,3}\d{1,7})?$/.test(m.ref)) {
      matrizes.set(chave, { texto: m.texto, ref: m.ref });
    }
  }
  if (matrizes.size) sheet[FORMULAS_MATRICIAIS] = matrizes;
}

function restaurarEstilos(book, estilos) {
  const validos = Array.isArray(estilos) && estilos.length ? estilos : [{}];
  book.styles = validos.map((s) => Object.freeze(s && typeof s === 'object' ? s : {}));
  book.styleIdx = new Map(book.styles.map((s, i) => [JSON.stringify(s), i]));
}

/**
 * Replaces the workbook with a draft record. Each sheet's contents go to the
 * engine as its list of cells in one call, however far apart they are.
 * Throws on a record the model cannot take; the caller resets then.
 */
export function restoreDraft(book, draft) {
  book.reset();
  restaurarEstilos(book, draft.styles);
  const nEstilos = book.styles.length;
  const mapaEstilos = (x) => new Map(lista(x).filter(([k, id]) => inteiro(k) && inteiro(id) && id < nEstilos));
  for (const r of lista(draft.sheets)) {
    const s = book.addSheet(typeof r.name === 'string' && r.name ? r.name : undefined);
    s.hidden = r.hidden === true;
    if (typeof r.tabColor === 'string') s.tabColor = r.tabColor;
    s.showGrid = r.showGrid !== false;
    s.freeze = { rows: inteiro(r.freeze?.rows) ? r.freeze.rows : 0, cols: inteiro(r.freeze?.cols) ? r.freeze.cols : 0 };
    restaurarEixo(s.colW, r.colDef, r.colSize, r.colHid);
    restaurarEixo(s.rowH, r.rowDef, r.rowSize, r.rowHid, r.rowManual);
    restaurarExtras(s, r);
    s.merges = lista(r.merges);
    s.cells = mapaEstilos(r.cells);
    s.rowStyle = mapaEstilos(r.rowStyle);
    s.colStyle = mapaEstilos(r.colStyle);
    s.validations = lista(r.validations);
    s.condFormats = lista(r.condFormats);
    s.filter = r.filter && typeof r.filter === 'object'
      ? { ...r.filter, crit: Object.fromEntries(lista(r.filter.crit)) }
      : null;
    s.print = { ...defaultPrintSettings(), ...(r.print && typeof r.print === 'object' ? r.print : {}) };
    const celulas = lista(r.data).filter((t) => Array.isArray(t) && t.length === 3);
    if (celulas.length) book.hf.setSheetCells(s.id, celulas);
  }
  for (const par of lista(draft.names)) {
    if (!Array.isArray(par)) continue;
    const folha = Number.isInteger(par[2]) ? book.sheets[par[2]] : null;
    if (par[2] !== undefined && !folha) continue;
    try { book.hf.addNamedExpression(par[0], par[1], folha?.id); } catch { /* a refused name is left out */ }
  }
  book.clearHistory();
  book.dirty = false;
  book.version++;
}

/** The stored draft, or null when there is none or it cannot be read. */
export function readDraft(armazenamento) {
  try {
    const r = JSON.parse(armazenamento?.getItem(CHAVE_RASCUNHO) ?? 'null');
    return r && typeof r === 'object' && !Array.isArray(r) ? r : null;
  } catch {
    return null;
  }
}

// ---------------------------------------------------------------------------
// Recent files

export function lerRecentes(armazenamento) {
  try {
    const l = JSON.parse(armazenamento?.getItem(CHAVE_RECENTES) ?? '[]');
    return Array.isArray(l) ? l.filter((e) => e && typeof e.title === 'string') : [];
  } catch {
    return [];
  }
}

/** Puts the workbook first in the stored recent list; failures are silent. */
export function guardarRecente(armazenamento, entrada) {
  try {
    armazenamento.setItem(CHAVE_RECENTES, JSON.stringify(comRecente(lerRecentes(armazenamento), entrada)));
  } catch { /* the list is a convenience */ }
}
