// Reading an XLSX workbook into the BookModel: the package pass
// (pacoteXlsx.js) first, then ExcelJS for everything but the cells, the
// scan of the cells (celulasXlsx.js), then the mapping of the worksheets
// onto sheets, styles, sizes and the engine's contents. The book is changed
// only once the package and every sheet's cells have been read.
import { cellKey } from '../folha.js';
import { textContent } from '../formatos.js';
import { fromXlsxFormula } from '../traducao.js';
import { ErroArquivo, MENSAGENS, AVISOS } from './erros.js';
import { LIMITES } from './limites.js';
import { abrirPacoteXlsx, dadosInteiros, DecodificadorDoResto } from './pacoteXlsx.js';
import { loadExcelJs } from './exceljs.js';
import { styleFromXlsx, xlsxColor } from './estiloXlsx.js';
import { parseRangeRef, columnLetters } from './intervalos.js';
import { PONTOS_DA_LINHA, FORMULAS_MATRICIAIS } from './extrasFolha.js';
import { lerDadosDaFolha, percorrerDadosDaFolha, TIPOS, DANO_TEXTO, DANO_ESTILO } from './celulasXlsx.js';
import { lerTabela, trocarReferenciasEstruturadas } from './tabelasXlsx.js';
import { lerTextosPartilhados } from './textosPartilhados.js';
import { FormulaGuardada } from '../engine.js';

/** Error value in a file → the formula that makes the engine give it again. */
export const ERROR_FORMULAS = Object.freeze({
  '#N/A': '=NA()',
  '#DIV/0!': '=1/0',
  '#VALUE!': '="x"+1',
  '#REF!': '=#REF!',
  '#NAME?': '=NOMEINVALIDO()',
  '#NUM!': '=SQRT(-1)',
  // Kept as itself: a #NULL! read from a file stays #NULL!.
  '#NULL!': '=#NULL!',
});

/** paperSize of a file → the paper keys of the print settings. */
export const PAPER_CODES = Object.freeze({ 1: 'Carta', 3: 'Tabloide', 5: 'Oficio', 8: 'A3', 9: 'A4', 11: 'A5' });

const NOME_PADRAO = 'Planilha1';
const MAX_COLUNAS_LARGURA = 1001;
const MAX_COLUNAS_ESTILO = 201;
const MAX_LARGURA = 255; // characters
const MAX_ALTURA = 409; // points
const ULTIMA_LINHA = 1048576;
const ULTIMA_COLUNA = 16384;
const T = TIPOS;
const OMISSOES_EM_ORDEM = ['tabelas', 'desenhos', 'comentarios'];

const finito = (x) => typeof x === 'number' && Number.isFinite(x);

/** Serial day number (1900 system) of a Date, to whole seconds. */
export function dateToSerialXlsx(data) {
  return Math.round((data.getTime() / 86400000 + 25569) * 86400) / 86400;
}

const aspasDobradas = (t) => String(t).replaceAll('"', '""');
const textoRico = (v) => (v && Array.isArray(v.richText) ? v.richText.map((r) => r.text ?? '').join('') : null);

/** The content a cell of a file gives: number, boolean, text, formula, or undefined for none. */
export function conteudoDaCelula(celula) {
  const v = celula.value;
  switch (celula.type) {
    case T.Number: return finito(v) ? v : undefined;
    case T.String: case T.SharedString: return textContent(String(v)) ?? undefined;
    case T.Date: return v instanceof Date && Number.isFinite(v.getTime()) ? dateToSerialXlsx(v) : undefined;
    case T.Boolean: return Boolean(v);
    case T.RichText: return textContent(textoRico(v) ?? '') ?? undefined;
    case T.Error: return ERROR_FORMULAS[v && v.error] ?? '=NA()';
    case T.Hyperlink: {
      const endereco = String(v.hyperlink ?? '');
      if (finito(v.text)) return `=HYPERLINK("${aspasDobradas(endereco)}",${v.text})`;
      const texto = textoRico(v.text) ?? (typeof v.text === 'string' ? v.text : null) ?? endereco;
      return `=HYPERLINK("${aspasDobradas(endereco)}","${aspasDobradas(texto)}")`;
    }
    case T.Formula: {
      const f = celula.formula;
      const link = celula.hyperlink;
      if (typeof f === 'string' && f.trim() !== '') {
        const formula = fromXlsxFormula(f);
        // A link on a formula: the formula inside HYPERLINK, which gives its
        // value; an array formula keeps its form without it.
        if (link === undefined || celula.shareType === 'array') return '=' + formula;
        return `=HYPERLINK("${aspasDobradas(link)}",${formula})`;
      }
      const r = resultado(celula.result);
      if (link === undefined || r === undefined) return r;
      return conteudoDaCelula({ type: T.Hyperlink, value: { text: r, hyperlink: link } });
    }
    default: return undefined;
  }
}

// The cached result of a formula the file gives no text for.
function resultado(r) {
  if (r === null || r === undefined) return undefined;
  if (finito(r) || typeof r === 'boolean') return r;
  if (typeof r === 'string') return textContent(r) ?? undefined;
  if (r instanceof Date) return Number.isFinite(r.getTime()) ? dateToSerialXlsx(r) : undefined;
  if (typeof r === 'object' && r.error) return ERROR_FORMULAS[r.error] ?? '=NA()';
  return undefined;
}

// The result a file keeps for a formula as the cell shows it until the
// formula is calculated: numbers, texts, booleans and dates; undefined for
// anything else (the formula is then calculated with the load).
function resultadoGuardado(r) {
  if (finito(r) || typeof r === 'boolean' || typeof r === 'string') return r;
  if (r instanceof Date && Number.isFinite(r.getTime())) return dateToSerialXlsx(r);
  return undefined;
}

// A formula's content with the result the file keeps for it, which the
// engine shows until it calculates the formula (see FormulaGuardada); any
// other content as it is.
function comResultado(celula, conteudo) {
  if (celula.type !== T.Formula || celula.shareType === 'array' || typeof conteudo !== 'string' || conteudo.length < 2 || conteudo[0] !== '=') return conteudo;
  const guardado = resultadoGuardado(celula.result);
  return guardado === undefined ? conteudo : new FormulaGuardada(conteudo, guardado);
}

// A conditional-format operand of a file as the model keeps it: a number
// in the Brazilian form, a quoted text as the text, any other formula as
// "=" and its internal form.
// Structured references in it are rewritten as seen from `lugar`.
function operandoLido(f, tabelas, lugar) {
  if (f === undefined || f === null) return undefined;
  const s = String(f).trim();
  if (/^-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?$/.test(s)) return s.replace('.', ',');
  if (s.length >= 2 && s[0] === '"' && s.at(-1) === '"') return s.slice(1, -1).replaceAll('""', '"');
  return '=' + fromXlsxFormula(tabelas?.size ? trocarReferenciasEstruturadas(s, tabelas, lugar) : s);
}

// The place a rule's or validation's formula is written for: the first cell of its range.
const lugarDe = (sheet, range) => ({ folha: sheet.name, linha: range.r1, coluna: range.c1 });

/** The ranges of a space-separated list ("A1:B2 D4"), those that read. */
function intervalosDe(sqref) {
  return String(sqref ?? '').trim().split(/\s+/).map(parseRangeRef).filter(Boolean);
}

// Loads the package into a new ExcelJS workbook, leaving out, one kind
// after another, the parts that ExcelJS 4.4.0 throws on (a table with a
// totals row, a drawing holding only a chart).
// The cells themselves are not in what ExcelJS reads (celulasXlsx.js reads
// them), nor the shared strings (textosPartilhados.js): from its load the
// reader keeps, besides the workbook, the cell styles and date system it
// read, which it hands to its own reconciling step and drops afterwards.
async function carregarLivro(ExcelJS, pacote) {
  const presentes = OMISSOES_EM_ORDEM.filter((k) => pacote.tem(k));
  const tentativas = [[], ...presentes.map((_, i) => presentes.slice(0, i + 1))];
  for (const omitir of tentativas) {
    const bytes = await pacote.bytesParaExcelJs(omitir);
    const workbook = new ExcelJS.Workbook();
    const xlsx = workbook.xlsx;
    const conciliar = xlsx.reconcile;
    let partilhado = null;
    xlsx.reconcile = function (model, options) {
      partilhado = { sharedStrings: model.sharedStrings, styles: model.styles, data1904: Boolean(model.properties && model.properties.date1904) };
      return conciliar.call(this, model, options);
    };
    try {
      await xlsx.load(bytes);
      return { workbook, partilhado: partilhado ?? { data1904: false }, avisos: omitir.map((k) => AVISOS[k]) };
    } catch (e) {
      if (e instanceof ErroArquivo) throw e;
    }
  }
  throw new ErroArquivo('conteudo', MENSAGENS.conteudo);
}

/**
 * Replaces the book's content with the workbook in the bytes. Resolves
 * with {avisos}: Portuguese sentences naming what was left out, each once.
 * Throws ErroArquivo when the package cannot be read; the book is then
 * unchanged. `marcar(fase)`, when given, is called as each phase ends.
 * With `adiarFormulas`, formulas the file gives a result for show that
 * result and are parsed later (book.hf.concluirPendentes), in slices or
 * before the first change. `pacote`, when given, is these bytes' package
 * already opened (a worker's, see leitorEmTrabalhador.js).
 * With `linhasDeInicio` as well, each sheet takes its rows up to that
 * number now and the rest later: the answer then holds `resto`, null when
 * nothing was left, else {concluir(prazo)}, which reads the rest until
 * `prazo` (a performance.now() time; none: to the end) and answers whether
 * it is all in, with `avisos` of what the rest held, or `falha`, the error
 * of rows that do not read (the book is then left empty); until then any
 * change of the book and any read of a whole sheet (book.hf.exigirTudo)
 * brings the rest in first.
 */
export async function readXlsx(book, dados, { limites = LIMITES, carregar = loadExcelJs, marcar = () => {}, adiarFormulas = false, linhasDeInicio = Infinity, pacote: aberto = null } = {}) {
  // The library loads while the package is opened.
  const modulo = carregar();
  modulo.catch(() => {});
  const pacote = aberto ?? await abrirPacoteXlsx(dados, limites);
  marcar('pacote');
  const ExcelJS = await modulo;
  marcar('biblioteca');
  const { workbook, partilhado, avisos } = await carregarLivro(ExcelJS, pacote);
  const textos = pacote.textosPartilhados();
  partilhado.sharedStrings = textos === null ? undefined : lerTextosPartilhados(textos);
  marcar('livro');
  const caminhoPorId = new Map(pacote.folhas.map((f) => [f.id, f.caminho]));
  const tabelas = tabelasDoLivro(pacote);
  // Every sheet's cells before the book changes: a sheetData that does not
  // read leaves the book as it was.
  const inicio = adiarFormulas ? linhasDeInicio : Infinity;
  const celulasPorFolha = workbook.worksheets.map((ws) => celulasDaFolha(ws.name, pacote.extrasDe(caminhoPorId.get(ws.id)), partilhado, tabelas, inicio));
  const adiadas = celulasPorFolha.some((c) => c.resto !== null);
  marcar('celulas');
  book.reset();
  const folhas = [];
  if (adiarFormulas) book.hf.iniciarCarga();
  try {
    workbook.worksheets.forEach((ws, i) => {
      const sheet = book.addSheet(ws.name || undefined);
      folhas.push(sheet);
      lerFolha(book, sheet, ws, pacote.extrasDe(caminhoPorId.get(ws.id)), celulasPorFolha[i], tabelas);
    });
    marcar('folhas');
    // What the cells held is told once they are all in.
    if (!adiadas) avisos.push(...avisosDasCelulas(workbook.worksheets, celulasPorFolha));
    if (book.sheets.length === 0) book.addSheet(NOME_PADRAO);
    lerNomes(book, pacote, folhas, tabelas);
  } finally {
    book.hf.terminarCarga();
  }
  for (const s of book.sheets) { s.colW.dirty = true; s.rowH.dirty = true; }
  book.clearHistory();
  book.dirty = false;
  book.version++;
  const resto = adiadas ? cargaDoResto(book, workbook.worksheets, folhas, celulasPorFolha) : null;
  return { avisos, resto };
}

// The warnings of what the cells of every sheet held.
function avisosDasCelulas(worksheets, celulasPorFolha) {
  const avisos = [];
  if (celulasPorFolha.some((c) => c.matrizesGrandes)) avisos.push(AVISOS.matrizes);
  const danos = avisoDeDanos(worksheets.map((ws, i) => [ws.name, celulasPorFolha[i]]));
  if (danos) avisos.push(danos);
  return avisos;
}

// The rows a load left for later (see readXlsx's linhasDeInicio): scanned
// in slices into each sheet's collector, then every sheet whose rows came
// takes its cells again whole, as a load that read them at once gives them,
// its cells made in slices as well and put in the sheet at once at the end.
// Nothing may change the book meanwhile: the engine calls the hook it
// holds (exigirCarga) before any change and any read of a whole sheet.
function cargaDoResto(book, worksheets, folhas, celulasPorFolha) {
  const hf = book.hf;
  const pendentes = new Set(celulasPorFolha.flatMap((c, i) => (c.resto ? [i] : [])));
  let pronto = false;
  let avisos = [];
  let falha = null;
  // Each sheet's cells being made (montarCelulas), once all rows are read.
  let montagens = null;
  const desistir = (e) => {
    // Rows that do not read: the workbook does not open, as when they
    // are read at once; the book is left empty, never with part of a sheet.
    pronto = true;
    hf.exigirCarga = null;
    falha = e;
    book.reset();
    book.addSheet(NOME_PADRAO);
    book.clearHistory();
    book.dirty = false;
    return true;
  };
  const concluir = (prazo = Infinity) => {
    if (pronto || book.hf !== hf) return true;
    if (montagens === null) {
      try {
        for (const i of pendentes) {
          const lido = celulasPorFolha[i].lerResto(prazo);
          if (lido === false) return false;
          celulasPorFolha[i] = lido;
        }
      } catch (e) {
        return desistir(e);
      }
      montagens = [...pendentes].map((i) => hf.montarCelulas(folhas[i].id, celulasPorFolha[i].celulas));
      if (performance.now() >= prazo) return false;
    }
    hf.iniciarCarga();
    try {
      for (const [n, i] of [...pendentes].entries()) {
        if (!aplicarLinhasEEstilos(book, folhas[i], celulasPorFolha[i], prazo)) return false;
        if (!montagens[n].avancar(prazo)) return false;
      }
    } catch (e) {
      return desistir(e);
    } finally {
      hf.terminarCarga();
    }
    pronto = true;
    hf.exigirCarga = null;
    hf.iniciarCarga();
    try {
      [...pendentes].forEach((i, n) => {
        const sheet = folhas[i];
        const coletor = celulasPorFolha[i];
        aplicarLinhasEEstilos(book, sheet, coletor);
        montagens[n].terminar();
        marcarMatrizes(book, sheet, coletor.matrizes);
      });
    } finally {
      hf.terminarCarga();
    }
    book.extCache.clear();
    book.version++;
    avisos = avisosDasCelulas(worksheets, celulasPorFolha);
    return true;
  };
  hf.exigirCarga = () => concluir();
  return { concluir, get avisos() { return avisos; }, get falha() { return falha; } };
}

// The formatted tables of every sheet, by lower-case name, with the name
// of their sheet. The workbook does not keep them: formulas that name
// them are read with the plain ranges instead.
function tabelasDoLivro(pacote) {
  const tabelas = new Map();
  for (const { nome, caminho } of pacote.folhas) {
    for (const xml of pacote.extrasDe(caminho).tabelas ?? []) {
      const t = lerTabela(xml);
      if (t && !tabelas.has(t.nome.toLowerCase())) tabelas.set(t.nome.toLowerCase(), { ...t, folha: nome });
    }
  }
  return tabelas;
}

// The cells of a sheet part's sheetData as the sheet will take them
// (coletorDeCelulas); a part the scan cannot read is a workbook whose
// content does not read. The cells go from the scan to the list one by
// one; a part out of order is read again whole and sorted.
function celulasDaFolha(nomeFolha, extras, { sharedStrings, styles, data1904 }, tabelas, linhasDeInicio = Infinity) {
  let coletor = coletorDeCelulas(nomeFolha, extras.merges, tabelas);
  if (!extras.dados && !extras.dadosResto) return coletor;
  const estilo = styles ? (id) => styles.getStyleModel(id) : () => null;
  const contexto = { sharedStrings, estilo, data1904, vinculos: extras.vinculos };
  const inteira = () => celulasDaFolha(nomeFolha, extras, { sharedStrings, styles, data1904 }, tabelas);
  try {
    coletor.parar = (numero) => numero > linhasDeInicio;
    // With the text's rest still bytes, its start is scanned alone: what a
    // stop before the rows it holds leaves is what the whole text leaves;
    // a start that does not stop so is read again with the whole text.
    let lidas;
    if (extras.dadosResto) {
      try {
        lidas = linhasDeInicio === Infinity ? undefined : percorrerDadosDaFolha(extras.dados, contexto, coletor);
      } catch {
        lidas = undefined;
      }
      if (typeof lidas !== 'number') {
        dadosInteiros(extras);
        return celulasDaFolha(nomeFolha, extras, { sharedStrings, styles, data1904 }, tabelas, linhasDeInicio);
      }
      coletor.adiar(extras.dados.slice(lidas), contexto, inteira, extras.dadosResto);
      return coletor;
    }
    lidas = percorrerDadosDaFolha(extras.dados, contexto, coletor);
    if (lidas === true) return coletor;
    if (typeof lidas === 'number') {
      // The rows past the first ones: scanned later, from where the scan stopped.
      coletor.adiar(extras.dados.slice(lidas), contexto, inteira);
      return coletor;
    }
    coletor = coletorDeCelulas(nomeFolha, extras.merges, tabelas);
    for (const linha of lerDadosDaFolha(extras.dados, contexto)) {
      coletor.linha(linha.number, linha.height, linha.hidden);
      for (const celula of linha.cells) coletor.celula(linha.number, celula);
    }
    return coletor;
  } catch (e) {
    if (e instanceof ErroArquivo) throw e;
    throw new ErroArquivo('conteudo', MENSAGENS.conteudo);
  }
}

function lerFolha(book, sheet, ws, extras, coletado, tabelas) {
  sheet.hidden = ws.state !== undefined && ws.state !== 'visible';
  const props = ws.properties ?? {};
  const aba = xlsxColor(props.tabColor);
  if (aba) sheet.tabColor = aba;
  const vista = Array.isArray(ws.views) ? ws.views[0] : undefined;
  if (vista) {
    if (vista.state === 'frozen') {
      const linhas = Number(vista.ySplit) || 0;
      const colunas = Number(vista.xSplit) || 0;
      sheet.freeze = { rows: Math.min(Math.max(0, Math.trunc(linhas)), ULTIMA_LINHA - 1), cols: Math.min(Math.max(0, Math.trunc(colunas)), ULTIMA_COLUNA - 1) };
    }
    if (vista.showGridLines === false) sheet.showGrid = false;
  }
  const largura = Number(props.defaultColWidth);
  const base = Number(props.baseColWidth);
  if (largura > 0 && largura <= MAX_LARGURA) sheet.colW.def = Math.round(largura * 7 + 5);
  else if (base > 0 && base <= MAX_LARGURA && base !== 8) sheet.colW.def = Math.round(base * 7 + 5 + 7);
  const altura = Number(props.defaultRowHeight);
  if (altura > 0 && altura <= MAX_ALTURA) sheet.rowH.def = Math.max(10, Math.round((altura * 4) / 3));
  lerColunas(book, sheet, ws, extras.colunas);
  aplicarLinhasEEstilos(book, sheet, coletado);
  book.hf.setSheetCellList(sheet.id, coletado.celulas);
  marcarMatrizes(book, sheet, coletado.matrizes);
  sheet.merges = extras.merges;
  guardado(() => lerValidacoes(sheet, extras.validacoes, tabelas));
  guardado(() => lerFormatosCondicionais(sheet, ws.conditionalFormattings, tabelas));
  guardado(() => lerFiltro(sheet, ws.autoFilter));
  guardado(() => lerPagina(sheet, ws.pageSetup));
}

// A malformed validation, conditional format, filter or page setup leaves
// that feature out; reading goes on.
function guardado(fn) {
  try { fn(); } catch { /* the feature stays out of the sheet */ }
}

function lerColunas(book, sheet, ws, registros) {
  for (const { min, max, width, hidden, estilo } of registros ?? []) {
    const px = finito(width) && width >= 0 && width <= MAX_LARGURA ? Math.round(width * 7 + 5) : undefined;
    if (px !== undefined && min === 1 && max >= ULTIMA_COLUNA) {
      sheet.colW.def = px;
      continue;
    }
    const fimLargura = Math.min(max, min + MAX_COLUNAS_LARGURA - 1);
    for (let c = min; c <= fimLargura; c++) {
      if (px !== undefined && px !== sheet.colW.def) sheet.colW.setSize(c - 1, px);
      if (hidden) sheet.colW.setHidden(c - 1, true);
    }
    if (!estilo) continue;
    const fimEstilo = Math.min(max, min + MAX_COLUNAS_ESTILO - 1);
    for (let c = min; c <= fimEstilo; c++) {
      const st = styleFromXlsx(ws.getColumn(c).style);
      if (Object.keys(st).length) sheet.colStyle.set(c - 1, book.styleId(st));
    }
  }
}

// What a sheet takes of its rows and cells, gathered without the book:
// the cells as the engine takes them in a flat list (row, column and
// content of each, one after another), the styled cells (estilos: cell key
// and 1 + the place of its ExcelJS style in `vistos`, the styles in the
// order first met, two by two), the rows' heights in points and hidden flags. The scan
// hands it rows (linha) and cells (celula) in reading order.
function coletorDeCelulas(nomeFolha, merges, tabelas) {
  const celulas = [];
  const estilos = [];
  const vistos = [];
  // The number each style has in `vistos`, by the style and by its index in the file.
  const numeroDoObjeto = new Map();
  const numeroDoEstilo = [];
  const linhas = [];
  // Array formulas (row, column, range); whether one covers several cells.
  const matrizes = [];
  let matrizesGrandes = false;
  // Merges sorted by first row; `ativas` holds those covering the current row.
  const pendentes = [...(merges ?? [])].sort((a, b) => a.r1 - b.r1);
  let proxima = 0;
  let ativas = [];
  const dentroDeMescla = (r, c) => ativas.some((m) => c >= m.c1 && c <= m.c2 && (r !== m.r1 || c !== m.c1));
  // A text's content once per distinct text: shared strings repeat.
  const textos = new Map();
  const textoLido = (v) => {
    let x = textos.get(v);
    if (x === undefined) { x = textContent(v) ?? null; textos.set(v, x); }
    return x;
  };
  // Cells whose shared string or style the file does not have, by kind:
  // how many, and the addresses of the first few.
  const danificadas = { textos: { n: 0, enderecos: [] }, estilos: { n: 0, enderecos: [] } };
  const danificada = (tipo, r, c) => {
    if (tipo.n++ < CELULAS_NOMEADAS) tipo.enderecos.push(columnLetters(c) + (r + 1));
  };
  // Whether the scan stops before a row (its number); the rows it left for
  // later: their text, the scan's context, and how to read the part whole.
  let parar = () => false;
  let resto = null;
  const coletor = {
    celulas,
    estilos,
    vistos,
    linhas,
    matrizes,
    danificadas,
    get matrizesGrandes() { return matrizesGrandes; },
    set parar(f) { parar = f; },
    get resto() { return resto; },
    adiar(texto, contexto, inteira, bytes = null) { resto = { texto, contexto, inteira, bytes: bytes && new DecodificadorDoResto(bytes) }; },
    /**
     * Scans the rows left for later until `prazo` (a performance.now()
     * time) passes, a row at least: false while some are left, else the
     * collector that holds the whole part (another one when the rows did
     * not come in order and the part was read again whole).
     */
    lerResto(prazo = Infinity) {
      if (!resto) return coletor;
      let lidas = 0;
      parar = () => lidas++ > 0 && performance.now() >= prazo;
      for (;;) {
        // While the text's rest is still bytes, a piece is decoded and the
        // rows it completes are scanned as a part of their own (what a
        // stop leaves): never the whole rest at once, as one text.
        let ate = resto.texto.length;
        if (resto.bytes) {
          const fimDaLinha = resto.texto.lastIndexOf('</row>');
          if (fimDaLinha < 0) {
            const pedaco = resto.bytes.proximo();
            if (pedaco === null) resto.bytes = null;
            else resto.texto += pedaco;
            if (performance.now() >= prazo) return false;
            continue;
          }
          ate = fimDaLinha + '</row>'.length;
        }
        const trecho = ate === resto.texto.length ? resto.texto : resto.texto.slice(0, ate);
        let fim;
        try {
          fim = percorrerDadosDaFolha(trecho, resto.contexto, coletor);
        } catch (e) {
          if (e instanceof ErroArquivo) throw e;
          throw new ErroArquivo('conteudo', MENSAGENS.conteudo);
        }
        if (typeof fim === 'number') {
          resto.texto = resto.texto.slice(fim);
          return false;
        }
        if (fim !== true) {
          // Out of order: the part read again whole.
          const inteira = resto.inteira();
          resto = null;
          return inteira;
        }
        resto.texto = resto.texto.slice(ate);
        if (!resto.bytes && resto.texto === '') {
          resto = null;
          return coletor;
        }
        if (resto.bytes && performance.now() >= prazo) return false;
      }
    },
    linha(numero, altura, oculta) {
      if (parar(numero)) return false;
      if (!(numero >= 1 && numero <= ULTIMA_LINHA)) return;
      const r = numero - 1;
      while (proxima < pendentes.length && pendentes[proxima].r1 <= r) ativas.push(pendentes[proxima++]);
      if (ativas.length) ativas = ativas.filter((m) => m.r2 >= r);
      const h = finito(altura) && altura >= 0 && altura <= MAX_ALTURA ? altura : -1;
      if (h >= 0 || oculta) linhas.push(r, h, Boolean(oculta));
    },
    celula(numero, celula) {
      if (!(numero >= 1 && numero <= ULTIMA_LINHA)) return;
      const r = numero - 1;
      const col = celula.col;
      if (!(col >= 1 && col <= ULTIMA_COLUNA)) return;
      const c = col - 1;
      if (celula.danificada & DANO_TEXTO) danificada(danificadas.textos, r, c);
      if (celula.danificada & DANO_ESTILO) danificada(danificadas.estilos, r, c);
      const estilo = celula.style;
      if (estilo && typeof estilo === 'object') {
        // The same index gives the same style object: one look-up per index, not per cell.
        let n = numeroDoEstilo[celula.styleId];
        if (n === undefined || vistos[n - 1] !== estilo) {
          n = numeroDoObjeto.get(estilo);
          if (n === undefined) { n = vistos.push(estilo); numeroDoObjeto.set(estilo, n); }
          numeroDoEstilo[celula.styleId] = n;
        }
        estilos.push(cellKey(r, c), n);
      }
      if (ativas.length && dentroDeMescla(r, c)) return;
      if (tabelas.size && celula.type === T.Formula && typeof celula.formula === 'string') {
        celula.formula = trocarReferenciasEstruturadas(celula.formula, tabelas, { folha: nomeFolha, linha: r, coluna: c });
      }
      const conteudo = celula.type === T.String && typeof celula.value === 'string' ? textoLido(celula.value) : conteudoDaCelula(celula);
      if (conteudo !== undefined && conteudo !== null) celulas.push(r, c, comResultado(celula, conteudo));
      if (celula.shareType === 'array' && typeof conteudo === 'string' && conteudo[0] === '=') {
        const g = celula.ref ? parseRangeRef(celula.ref) : { r1: r, c1: c, r2: r, c2: c };
        if (g && g.r1 === r && g.c1 === c) {
          matrizes.push(r, c, g);
          if (g.r2 !== r || g.c2 !== c) matrizesGrandes = true;
        }
      }
    },
  };
  return coletor;
}

// The one warning of a workbook some of whose cells point at shared
// strings or styles the file does not have, naming sheets and cells (the
// first few of each sheet); null when there are none.
const CELULAS_NOMEADAS = 8;
function avisoDeDanos(folhas) {
  const lista = (chave) => folhas.filter(([, c]) => c.danificadas[chave].n).map(([nome, c]) => {
    const { n, enderecos } = c.danificadas[chave];
    const resto = n - enderecos.length;
    return `planilha “${nome}”: ${enderecos.join(', ')}${resto > 0 ? ` e mais ${resto.toLocaleString('pt-BR')}` : ''}`;
  }).join('; ');
  const textos = lista('textos');
  const estilos = lista('estilos');
  if (!textos && !estilos) return null;
  const partes = [];
  if (textos) partes.push(`células que apontam para textos que o arquivo não tem foram abertas vazias (${textos})`);
  if (estilos) partes.push(`células que apontam para formatos que o arquivo não tem ficaram sem formatação, com o valor mantido (${estilos})`);
  const frase = partes.join('; e ');
  return `A pasta de trabalho tem partes danificadas: ${frase}.`;
}

// An array formula is computed here as any formula in its first cell (the
// others of its range keep the results the file holds); the save writes it
// as an array formula over its range again while the cell holds the
// formula that was read.
function marcarMatrizes(book, sheet, matrizes) {
  if (matrizes.length === 0) return;
  const mapa = new Map();
  for (let i = 0; i < matrizes.length; i += 3) {
    const [r, c, g] = [matrizes[i], matrizes[i + 1], matrizes[i + 2]];
    const texto = book.hf.getCellSerialized({ sheet: sheet.id, row: r, col: c });
    const ref = g.r1 === g.r2 && g.c1 === g.c2 ? `${columnLetters(c)}${r + 1}` : `${columnLetters(g.c1)}${g.r1 + 1}:${columnLetters(g.c2)}${g.r2 + 1}`;
    if (typeof texto === 'string' && texto[0] === '=') mapa.set(cellKey(r, c), { texto, ref });
  }
  sheet[FORMULAS_MATRICIAIS] = mapa;
}

// The gathered rows and cell styles onto the sheet; the cells' list is
// the engine's. A height in points that pixels do not give exactly is
// kept beside them for the save. With `prazo` (a performance.now() time),
// stops once it passes, some rows or styles applied at least, and answers
// whether all are; a later call goes on from there.
const APLICADOS_POR_OLHADA = 512;
function aplicarLinhasEEstilos(book, sheet, coletado, prazo = Infinity) {
  const { linhas, estilos, vistos } = coletado;
  // A collector applied before (rows left for later) goes on from there;
  // what it applies again is the same.
  const feito = coletado.aplicado ?? { linhas: 0, estilos: 0 };
  coletado.aplicado = feito;
  while (feito.linhas < linhas.length) {
    const fim = Math.min(linhas.length, feito.linhas + 3 * APLICADOS_POR_OLHADA);
    for (let i = feito.linhas; i < fim; i += 3) {
      const r = linhas[i];
      const h = linhas[i + 1];
      if (h >= 0) {
        const px = Math.round((h * 4) / 3);
        if (px !== sheet.rowH.def) {
          sheet.rowH.setSize(r, px);
          sheet.rowH.setManual(r, true);
          if (px * 0.75 !== h) {
            if (!sheet[PONTOS_DA_LINHA]) sheet[PONTOS_DA_LINHA] = new Map();
            sheet[PONTOS_DA_LINHA].set(r, [px, h]);
          }
        }
      }
      if (linhas[i + 2]) sheet.rowH.setHidden(r, true);
    }
    feito.linhas = fim;
    if (feito.linhas < linhas.length && performance.now() >= prazo) return false;
  }
  // Each style met, in the order met, to the book's id (0: none).
  const ids = coletado.ids ?? [];
  coletado.ids = ids;
  for (let k = ids.length; k < vistos.length; k++) {
    const st = styleFromXlsx(vistos[k]);
    ids.push(Object.keys(st).length ? book.styleId(st) : 0);
  }
  while (feito.estilos < estilos.length) {
    const fim = Math.min(estilos.length, feito.estilos + 2 * APLICADOS_POR_OLHADA);
    for (let i = feito.estilos; i < fim; i += 2) {
      const id = ids[estilos[i + 1] - 1];
      if (id !== 0) sheet.cells.set(estilos[i], id);
    }
    feito.estilos = fim;
    if (feito.estilos < estilos.length && performance.now() >= prazo) return false;
  }
  return true;
}

function lerValidacoes(sheet, regras, tabelas) {
  const validacoes = [];
  for (const { sqref, formula, allowBlank } of regras ?? []) {
    const f = formula.trim();
    const lista = f[0] === '"' ? f.replace(/^"|"$/g, '').replaceAll('""', '"').split(',') : null;
    // Absent means false, as the format defines it and as ExcelJS writes a
    // rule that does not allow blanks (it leaves the attribute out).
    const permiteVazio = allowBlank === '1' || allowBlank === 'true';
    for (const range of intervalosDe(sqref)) {
      const list = lista ? [...lista] : '=' + fromXlsxFormula(tabelas?.size ? trocarReferenciasEstruturadas(f, tabelas, lugarDe(sheet, range)) : f);
      validacoes.push({ range, list, allowBlank: permiteVazio });
    }
  }
  sheet.validations = validacoes;
}

const TIPO_CELLIS = Object.freeze({ greaterThan: 'gt', lessThan: 'lt', equal: 'eq', between: 'between' });

function lerFormatosCondicionais(sheet, entradas, tabelas) {
  const regras = [];
  for (const entrada of Array.isArray(entradas) ? entradas : []) {
    guardado(() => {
      const range = intervalosDe(entrada.ref)[0];
      if (!range) return;
      for (const regra of entrada.rules ?? []) {
        const estilo = regra.style ?? {};
        const bg = xlsxColor(estilo.fill?.bgColor) ?? xlsxColor(estilo.fill?.fgColor);
        const fc = xlsxColor(estilo.font?.color);
        const f = regra.formulae ?? [];
        let lida = null;
        if (regra.type === 'cellIs' && TIPO_CELLIS[regra.operator]) {
          const lugar = lugarDe(sheet, range);
          lida = { type: TIPO_CELLIS[regra.operator], a: operandoLido(f[0], tabelas, lugar) };
          if (lida.type === 'between') lida.b = operandoLido(f[1], tabelas, lugar);
        } else if (regra.type === 'containsText') {
          const a = typeof regra.text === 'string' ? regra.text : textoDeSearch(f[0]);
          if (a !== null) lida = { type: 'contains', a };
        } else if (regra.type === 'duplicateValues' || (regra.type === 'expression' && /^COUNTIF\(/i.test(String(f[0] ?? '').trim()))) {
          lida = { type: 'dup' };
        }
        if (!lida) continue;
        const rule = { range: { ...range }, ...lida };
        if (bg) rule.bg = bg;
        if (fc) rule.fc = fc;
        regras.push(rule);
      }
    });
  }
  sheet.condFormats = regras;
}

// ExcelJS keeps no text of a containsText rule; files carry it in the
// rule's formula, NOT(ISERROR(SEARCH("text",A1))).
function textoDeSearch(formula) {
  const m = /^\s*NOT\(\s*ISERROR\(\s*SEARCH\(\s*"((?:[^"]|"")*)"\s*,/i.exec(String(formula ?? ''));
  return m ? m[1].replaceAll('""', '"') : null;
}

function lerFiltro(sheet, filtro) {
  if (!filtro) return;
  let range = null;
  if (typeof filtro === 'string') range = parseRangeRef(filtro);
  else if (typeof filtro === 'object' && filtro.from && filtro.to) {
    const ponto = (p) => (typeof p === 'string' ? parseRangeRef(p) : parseRangeRef(`${colunaDe(p.column)}${p.row}`));
    const a = ponto(filtro.from);
    const b = ponto(filtro.to);
    if (a && b) range = { r1: Math.min(a.r1, b.r1), c1: Math.min(a.c1, b.c1), r2: Math.max(a.r2, b.r2), c2: Math.max(a.c2, b.c2) };
  }
  if (range) sheet.filter = { ...range, crit: {} };
}

function colunaDe(n) {
  let v = Number(n);
  if (!(Number.isInteger(v) && v >= 1 && v <= ULTIMA_COLUNA)) return '';
  let s = '';
  while (v > 0) { const r = (v - 1) % 26; s = String.fromCharCode(65 + r) + s; v = Math.floor((v - 1) / 26); }
  return s;
}

function lerPagina(sheet, setup) {
  const print = { ...sheet.print };
  if (setup) {
    print.landscape = setup.orientation === 'landscape';
    if (PAPER_CODES[setup.paperSize]) print.paper = PAPER_CODES[setup.paperSize];
    print.fitWidth = Boolean(setup.fitToPage && setup.fitToWidth);
    print.gridlines = Boolean(setup.showGridLines);
  }
  sheet.print = print;
}

// The text of a defined name split at the commas that are outside quotes
// and parentheses: "Folha!$A$1:$B$2,Folha!$D$4" gives two parts.
function partesDoNome(texto) {
  const partes = [];
  let nivel = 0;
  let aspas = null;
  let inicio = 0;
  for (let i = 0; i < texto.length; i++) {
    const ch = texto[i];
    if (aspas) { if (ch === aspas) aspas = null; continue; }
    if (ch === '"' || ch === "'") aspas = ch;
    else if (ch === '(') nivel++;
    else if (ch === ')') nivel--;
    else if (ch === ',' && nivel === 0) { partes.push(texto.slice(inicio, i)); inicio = i + 1; }
  }
  partes.push(texto.slice(inicio));
  return partes.map((p) => p.trim());
}

// Defined names: print areas go to their sheet's print settings; every
// other name joins the engine with its first range (or its formula), in
// the workbook or in its sheet, and a name the engine refuses is left out.
function lerNomes(book, pacote, folhas, tabelas) {
  for (const { nome, folhaLocal, texto: lido } of pacote.nomes) {
    if (!lido) continue;
    const texto = trocarReferenciasEstruturadas(lido, tabelas, { folha: null });
    const partes = partesDoNome(texto);
    const primeiro = partes.every((p) => parseRangeRef(p)) ? partes[0] : texto;
    if (/^_xlnm\./i.test(nome)) {
      if (nome.toLowerCase() === '_xlnm.print_area' && folhaLocal !== null && folhas[folhaLocal]) {
        const area = parseRangeRef(partes[0]);
        if (area) guardado(() => { folhas[folhaLocal].print = { ...folhas[folhaLocal].print, area }; });
      }
      continue;
    }
    // A name given for one sheet stays that sheet's (a name of a sheet
    // the file does not have is left out).
    if (folhaLocal !== null && !folhas[folhaLocal]) continue;
    const escopo = folhaLocal === null ? undefined : folhas[folhaLocal].id;
    guardado(() => book.hf.addNamedExpression(nome, '=' + fromXlsxFormula(primeiro), escopo));
  }
}
