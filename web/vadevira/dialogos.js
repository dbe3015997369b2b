// The spreadsheet's dialogs (SheetDialogs): the modal frame and message
// boxes, the reference parser behind "Ir para", the name box and "Novo
// Nome", and the dialogs and pop-ups that ask for the parameters of an
// editing command: column width and row height, inserting and deleting
// cells, go to, find and replace, sort, data validation and the list of a
// validated cell, the filter pop-up and its custom filter, insert function,
// zoom, hyperlink, paste special, remove duplicates and symbols; Format
// Cells and the conditional-format rules come from their own modules.
//
// The module's top level is free of the page, so its rules are tested in
// Node; `criarDialogos(app, A)` binds the dialogs to the page's application
// object and its editing commands.
import { camadaModal, choose } from '../shared/caixas.js';
import { isDesktop } from '../shared/io.js';
import { esc, h } from '../shared/marcacao.js';
import { closePopup, openPopup } from '../shared/popups.js';
import { a1, colIndex, colLetters, extractRefs } from './formula.js';
import { LAST_ROW, LAST_COL } from './valores.js';
import { MESES } from './formatos.js';
import { cellKey, COLS } from './folha.js';
import { displayToInternal, internalToDisplay } from './traducao.js';
import { editTextOf, parseEntry } from './entrada.js';
import { validationFor } from './validacoes.js';
import { MAX_VALORES_FILTRO, criterioDoPopup, valoresDoFiltro } from './filtro.js';
import { criarFormatarCelulas } from './dialogoFormatarCelulas.js';
import { criarRegrasCondicionais } from './regrasCondicionais.js';

export { MESES, a1, extractRefs, cellKey, displayToInternal, choose };

const PRODUTO = 'Corvalindo Vadevira';

// ---------------------------------------------------------------------------
// Modal frame and message boxes.

// Enter does not accept from these: a button presses itself, a text area
// takes a new line, a list box moves its choice.
const semEnter = (alvo) => Boolean(alvo.closest?.('button, textarea, [role=listbox], select[size], select[multiple]'));

/**
 * The frame of every dialog, on the shared modal layer. Options: `title`,
 * `body` (markup or an element), `width` (minimum and maximum width),
 * `cls` (extra class of the overlay), `ok` (label), `cancel` (label, false
 * for none), `onOk(caixa)` (may be asynchronous; false keeps the dialog
 * open), `preparar(caixa)` (after the body is in place, before the focus),
 * `depois()` (after it closes, whichever way). Resolves to true on OK and
 * false on cancel, ✕ or Escape.
 */
export function modal({ title = '', body = '', width = null, cls = '', ok = 'OK', cancel = 'Cancelar', onOk = null, preparar = null, depois = null, escapar = null } = {}) {
  const c = camadaModal({ titulo: title, classeCamada: cls });
  if (width) {
    c.caixa.style.minWidth = `${width}px`;
    c.caixa.style.maxWidth = `${width}px`;
  }
  if (typeof body === 'string') c.corpo.innerHTML = body;
  else if (body) c.corpo.append(body);
  const botaoOk = h(`<button type="button" class="ok">${esc(ok ?? 'OK')}</button>`);
  c.rodape.append(botaoOk);
  const botaoCancelar = cancel === false ? null : h(`<button type="button" class="cancel">${esc(cancel ?? 'Cancelar')}</button>`);
  if (botaoCancelar) c.rodape.append(botaoCancelar);

  return new Promise((resolver) => {
    let ocupado = false;
    const fechar = (valor) => {
      c.remover();
      depois?.();
      diagnostico('dialogo', { titulo: title, aberto: false, ok: valor });
      resolver(valor);
    };
    const aceitar = async () => {
      if (ocupado) return;
      if (onOk) {
        ocupado = true;
        let resposta;
        try {
          resposta = await onOk(c.caixa);
        } finally {
          ocupado = false;
        }
        if (resposta === false) return;
      }
      fechar(true);
    };
    botaoOk.addEventListener('click', aceitar);
    botaoCancelar?.addEventListener('click', () => fechar(false));
    c.fechar.addEventListener('click', () => fechar(false));
    // `escapar` may keep the dialog open (false) when Escape has something smaller to close.
    c.aoEscapar = () => { if (escapar?.() !== false) fechar(false); };
    // Keys and presses stop at the overlay: nothing behind it sees them.
    c.el.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.key !== 'Enter' || e.isComposing || semEnter(e.target)) return;
      e.preventDefault();
      aceitar();
    });
    c.el.addEventListener('mousedown', (e) => e.stopPropagation());
    preparar?.(c.caixa);
    const campos = [...c.corpo.querySelectorAll('input, select, textarea')];
    const primeiro = campos.find((el) => el.tagName === 'INPUT' && el.type !== 'checkbox' && el.type !== 'radio')
      ?? campos.find((el) => el.tagName !== 'INPUT') ?? null;
    c.mostrar(primeiro ?? botaoOk);
    if (primeiro && typeof primeiro.select === 'function' && primeiro.tagName !== 'SELECT') primeiro.select();
    diagnostico('dialogo', { titulo: title, aberto: true });
  });
}

/** One console line "vadevira: <evento> {dados}": the host prints it in its diagnostic mode only. */
export function diagnostico(evento, dados) {
  if (isDesktop) console.info(`vadevira: ${evento} ${JSON.stringify(dados)}`);
}

const paragrafo = (texto) => `<p>${esc(texto).replace(/\n/g, '<br>')}</p>`;

/** A message with one OK button; resolves once it is closed. `depois` runs after it closes. */
export async function alertBox(texto, titulo = PRODUTO, depois = null) {
  await choose(titulo, paragrafo(texto), [{ id: 'ok', label: 'OK', primary: true }]);
  depois?.();
}

/** A question with OK (`okLabel`) and "Cancelar": true when confirmed. */
export async function confirmBox(texto, titulo = PRODUTO, okLabel = 'OK', depois = null) {
  const r = await choose(titulo, paragrafo(texto), [{ id: 'ok', label: okLabel, primary: true }, { id: 'cancelar', label: 'Cancelar' }]);
  depois?.();
  return r === 'ok';
}

// ---------------------------------------------------------------------------
// References and defined names.

export const MSG_NOME_INVALIDO = 'Nome inválido.';

const RE_CELULA = /^([A-Za-z]{1,3})(\d{1,7})$/;
const RE_COLUNAS = /^([A-Za-z]{1,3}):([A-Za-z]{1,3})$/;
const RE_LINHAS = /^(\d{1,7}):(\d{1,7})$/;
const RE_EXPRESSAO_NOME = /^=?\s*('(?:[^']|'')+'|[^'!]+)!(\$?[A-Za-z]{1,3}\$?\d+(?::\$?[A-Za-z]{1,3}\$?\d+)?)\s*$/;
const RE_NOME = /^[A-Za-z_\u00C0-\u00FF][A-Za-z0-9_.\u00C0-\u00FF]*$/;
const RE_PARECE_CELULA = /^[A-Za-z]{1,3}\d+$/;

const linhaValida = (n) => n >= 1 && n <= LAST_ROW + 1;

function celula(texto) {
  const m = RE_CELULA.exec(texto);
  if (!m) return null;
  const c = colIndex(m[1].toUpperCase());
  const r = Number(m[2]);
  return linhaValida(r) && c >= 0 && c <= LAST_COL ? { r: r - 1, c } : null;
}

// A rectangle of cells, columns or rows, without "$" and sheet, or null.
function retangulo(texto) {
  const partes = texto.split(':');
  if (partes.length === 1 || partes.length === 2) {
    const a = celula(partes[0]);
    const b = partes.length === 2 ? celula(partes[1]) : a;
    if (a && b) return { r1: Math.min(a.r, b.r), c1: Math.min(a.c, b.c), r2: Math.max(a.r, b.r), c2: Math.max(a.c, b.c) };
  }
  let m = RE_COLUNAS.exec(texto);
  if (m) {
    const [x, y] = [colIndex(m[1].toUpperCase()), colIndex(m[2].toUpperCase())];
    if (x <= LAST_COL && y <= LAST_COL) return { r1: 0, c1: Math.min(x, y), r2: LAST_ROW, c2: Math.max(x, y) };
    return null;
  }
  m = RE_LINHAS.exec(texto);
  if (m && linhaValida(Number(m[1])) && linhaValida(Number(m[2]))) {
    const [x, y] = [Number(m[1]) - 1, Number(m[2]) - 1];
    return { r1: Math.min(x, y), c1: 0, r2: Math.max(x, y), c2: LAST_COL };
  }
  return null;
}

const semAspas = (nome) => nome.trim().replace(/^'/, '').replace(/'$/, '').replace(/''/g, "'");

/**
 * The place a text names, {sheet, rect} with 0-based ordered bounds, or
 * null: a cell, a range, whole columns or rows, optionally after a sheet
 * name and "!", or a defined name that points at a sheet's range.
 */
export function parseRef(book, text, sheet) {
  const s = String(text ?? '').trim().replace(/\$/g, '');
  if (!s) return null;
  const ex = s.lastIndexOf('!');
  if (ex > 0) {
    const folha = book.sheetByName(semAspas(s.slice(0, ex)));
    const rect = folha ? retangulo(s.slice(ex + 1)) : null;
    return rect ? { sheet: folha, rect } : null;
  }
  const rect = retangulo(s);
  if (rect) return { sheet, rect };
  let formula;
  try { formula = book.hf.getNamedExpressionFormula(s); } catch { formula = undefined; }
  const m = formula ? RE_EXPRESSAO_NOME.exec(formula) : null;
  return m ? parseRef(book, `${m[1]}!${m[2]}`, sheet) : null;
}

/** The absolute formula of a range on a sheet: ='Name'!$A$1:$B$2. */
export function formulaDoNome(sheet, rect) {
  const abs = (r, c) => `$${colLetters(c)}$${r + 1}`;
  const fim = rect.r1 === rect.r2 && rect.c1 === rect.c2 ? '' : `:${abs(rect.r2, rect.c2)}`;
  return `='${sheet.name.replace(/'/g, "''")}'!${abs(rect.r1, rect.c1)}${fim}`;
}

/** Defines (or redefines) a name for a range: null when done, else the message. */
export function defineName(book, name, rect, sheet) {
  const nome = String(name ?? '');
  if (!RE_NOME.test(nome) || RE_PARECE_CELULA.test(nome)) return MSG_NOME_INVALIDO;
  const formula = formulaDoNome(sheet, rect);
  try {
    if (book.hf.getNamedExpressionFormula(nome) !== undefined) book.hf.changeNamedExpression(nome, formula);
    else book.hf.addNamedExpression(nome, formula);
  } catch (e) {
    return `Não foi possível definir o nome: ${e.message}.`;
  }
  book.markDirty();
  return null;
}

/** The defined names with the engine's formula of each ({name, ref}), in the engine's order; [] on failure. */
export function namedList(book) {
  try {
    return book.hf.listNamedExpressions().map((name) => ({ name, ref: book.hf.getNamedExpressionFormula(name) ?? '' }));
  } catch {
    return [];
  }
}

/**
 * Selects the place a text names (a reference, possibly on another sheet, or
 * a defined name) with the active cell at its top-left; true when it did.
 */
export function gotoRef(app, text) {
  const alvo = parseRef(app.wb, text, app.grid.sheet);
  if (!alvo) return false;
  if (alvo.sheet !== app.grid.sheet) app.activateSheet(alvo.sheet);
  app.grid.select([alvo.rect], { r: alvo.rect.r1, c: alvo.rect.c1 });
  app.grid.focus();
  return true;
}

// ---------------------------------------------------------------------------
// Line sizes.

const LARGURA_MAX = 255;
const ALTURA_MAX = 409;
const comVirgula = (n) => String(Math.round(n * 100) / 100).replace('.', ',');
const lerNumero = (texto) => {
  const s = String(texto ?? '').trim().replace(',', '.');
  return s === '' ? NaN : Number(s);
};

/** A column width in pixels as the dialog shows it, in characters: 64 → "8,43". */
export const larguraEmCaracteres = (px) => comVirgula((px - 5) / 7);
/** A row height in pixels as the dialog shows it, in points: 20 → "15". */
export const alturaEmPontos = (px) => comVirgula(px * 0.75);

/** The pixels of a typed column width ("8,43" or "8.43"), or null outside 0 to 255. */
export function larguraDigitada(texto) {
  const n = lerNumero(texto);
  return Number.isFinite(n) && n >= 0 && n <= LARGURA_MAX ? Math.round(n * 7 + 5) : null;
}

/** The pixels of a typed row height in points, or null outside 0 to 409. */
export function alturaDigitada(texto) {
  const n = lerNumero(texto);
  return Number.isFinite(n) && n >= 0 && n <= ALTURA_MAX ? Math.round(n / 0.75) : null;
}

/** Every range's first index (rows for "row", else columns) through at most 3,000 more, without repeats. */
export function indicesSelecionados(ranges, axis) {
  const saida = new Set();
  for (const g of ranges) {
    const [a, b] = axis === 'row' ? [Math.min(g.r1, g.r2), Math.max(g.r1, g.r2)] : [Math.min(g.c1, g.c2), Math.max(g.c1, g.c2)];
    for (let i = a; i <= Math.min(b, a + 3000); i++) saida.add(i);
  }
  return [...saida];
}

// ---------------------------------------------------------------------------
// Find and replace.

export const MSG_NAO_ENCONTRADO = 'Não foi possível encontrar os dados que você está procurando.';
/** "Localizar Tudo" lists at most this many hits. */
export const MAX_LISTADOS = 1000;

/** The order of a hit: sheet position, then row by row or column by column. */
export function chaveOrdem(posicao, r, c, porColunas) {
  return posicao * 1e12 + (porColunas ? c * 2000000 + r : r * 20000 + c);
}

/** A regular expression's characters escaped: the query as a literal pattern. */
export const literal = (texto) => String(texto).replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/**
 * The places to search: every sheet of the book, or the current one; on the
 * current sheet only the selection when it is larger than one cell.
 * Returns [{sheet, pos, rect|null}].
 */
export function areasDaBusca(sheets, atual, ranges, { livro }) {
  const g = ranges.length === 1 ? ranges[0] : null;
  const umaCelula = ranges.length === 1 && g.r1 === g.r2 && g.c1 === g.c2;
  const rectAtual = umaCelula ? null : ranges.map((x) => ({ r1: Math.min(x.r1, x.r2), c1: Math.min(x.c1, x.c2), r2: Math.max(x.r1, x.r2), c2: Math.max(x.c1, x.c2) }));
  return sheets.map((sheet, pos) => ({ sheet, pos, rects: sheet === atual ? rectAtual : null }))
    .filter((a) => livro || a.sheet === atual);
}

/**
 * Every hit, in order: cells whose compared text equals the query (`inteira`)
 * or contains it. `texto(sheet, r, c, bruto)` gives the compared text of a
 * cell; `chaves(sheet)` the keys (row × 16384 + column) of its non-empty
 * cells in reading order. Hits are {sheet, pos, r, c, texto, chave}. With
 * `depois`, only hits whose order key comes after it; with `primeiro` in
 * row order, the search stops at the first hit, since cells come in that
 * order.
 */
export function buscarAcertos(areas, consulta, { caso = false, inteira = false, porColunas = false, texto, chaves, depois = -Infinity, primeiro = false }) {
  const q = caso ? String(consulta) : String(consulta).toLowerCase();
  const acertos = [];
  for (const { sheet, pos, rects } of areas) {
    const ks = chaves(sheet);
    const doBloco = [];
    for (let i = 0; i < ks.length; i++) {
      const k = ks[i];
      const r = Math.floor(k / COLS);
      const c = k - r * COLS;
      const chave = chaveOrdem(pos, r, c, porColunas);
      if (chave <= depois) continue;
      if (rects && !rects.some((g) => r >= g.r1 && r <= g.r2 && c >= g.c1 && c <= g.c2)) continue;
      const t = texto(sheet, r, c);
      if (t === '') continue;
      const comparado = caso ? t : t.toLowerCase();
      if (inteira ? comparado !== q : !comparado.includes(q)) continue;
      doBloco.push({ sheet, pos, r, c, texto: t, chave });
      if (primeiro && !porColunas) return doBloco;
    }
    if (porColunas) doBloco.sort((a, b) => a.chave - b.chave);
    for (const x of doBloco) acertos.push(x);
  }
  return acertos;
}

/** The first hit after the key `atual`, or the first of all when none comes after; null without hits. */
export function proximoAcerto(acertos, atual) {
  if (!acertos.length) return null;
  let a = 0;
  let b = acertos.length;
  while (a < b) {
    const m = (a + b) >> 1;
    if (acertos[m].chave <= atual) a = m + 1;
    else b = m;
  }
  return acertos[a] ?? acertos[0];
}

/**
 * The new entry text of a replaced cell: a formula cell (stored content
 * beginning with "=") gets its display-form formula with every occurrence
 * replaced; otherwise, with whole-cell matching, the replacement itself,
 * else the shown text with every occurrence replaced. The query is literal;
 * so is the replacement, inserted exactly as typed.
 */
export function textoSubstituido({ bruto, mostrado, consulta, substituto, caso = false, inteira = false }) {
  const re = new RegExp(literal(consulta), caso ? 'g' : 'gi');
  const trocar = (t) => String(t).replace(re, () => String(substituto));
  if (typeof bruto === 'string' && bruto[0] === '=') return trocar(internalToDisplay(bruto));
  if (inteira) return String(substituto);
  return trocar(mostrado);
}

/**
 * The hits of a search over the page's workbook and grid (`app.wb`,
 * `app.grid` with its sheet, selection and shown texts), in order.
 * `opcoes`: {consulta, livro, porColunas, formulas, caso, inteira}.
 */
export function acertosDoLivro(app, opcoes, limites = {}) {
  const g = app.grid;
  const areas = areasDaBusca(app.wb.sheets, g.sheet, g.sel.ranges, { livro: opcoes.livro });
  for (const a of areas) {
    if (!a.rects) continue;
    const { rows, cols } = app.wb.extent(a.sheet);
    a.rects = a.rects.map((x) => ({ ...x, r2: Math.min(x.r2, rows - 1), c2: Math.min(x.c2, cols - 1) }));
  }
  return buscarAcertos(areas, opcoes.consulta, {
    caso: opcoes.caso,
    inteira: opcoes.inteira,
    porColunas: opcoes.porColunas,
    chaves: (sheet) => app.wb.hf.getSheetKeys(sheet.id),
    texto: (sheet, r, c) => {
      if (opcoes.formulas) {
        const bruto = app.wb.raw(sheet, r, c);
        if (typeof bruto === 'string' && bruto[0] === '=') return internalToDisplay(bruto);
      }
      return g.displayText(sheet, r, c);
    },
    ...limites,
  });
}

/**
 * "Localizar Próxima": the first hit after the active cell, or the first of
 * all when none comes after; null without hits. In row order the search
 * stops at that hit instead of collecting them all.
 */
export function proximoDoLivro(app, opcoes) {
  const atual = chaveAtiva(app, opcoes.porColunas);
  if (opcoes.porColunas) return proximoAcerto(acertosDoLivro(app, opcoes), atual);
  return acertosDoLivro(app, opcoes, { depois: atual, primeiro: true })[0]
    ?? acertosDoLivro(app, opcoes, { primeiro: true })[0] ?? null;
}

/** The order key of the active cell. */
export function chaveAtiva(app, porColunas) {
  const { r, c } = app.grid.sel.active;
  return chaveOrdem(app.wb.sheets.indexOf(app.grid.sheet), r, c, porColunas);
}

/**
 * Replaces the hits in one undo step "Substituir": each new text goes
 * through the entry parser; one it refuses is skipped. Returns the number
 * of hits handled.
 */
export function substituirAcertos(app, acertos, opcoes) {
  const wb = app.wb;
  wb.tx('Substituir', () => {
    for (const x of acertos) {
      const novo = textoSubstituido({
        bruto: wb.raw(x.sheet, x.r, x.c), mostrado: app.grid.displayText(x.sheet, x.r, x.c),
        consulta: opcoes.consulta, substituto: opcoes.substituto, caso: opcoes.caso, inteira: opcoes.inteira,
      });
      const lido = parseEntry(novo, { validar: (f) => wb.hf.validateFormula(f) });
      if (!lido.error) wb.setContents(x.sheet, x.r, x.c, [[lido.content]]);
    }
  });
  return acertos.length;
}

/** Selects a hit, on its sheet. */
export function irParaAcerto(app, x) {
  if (x.sheet !== app.grid.sheet) app.activateSheet(x.sheet);
  app.grid.select([{ r1: x.r, c1: x.c, r2: x.r, c2: x.c }], { r: x.r, c: x.c });
}

// ---------------------------------------------------------------------------
// Validation, custom filter, insert function, zoom, hyperlink.

/** The rule's list of a typed source: a formula kept as it is, else the items split at ";" or ",", trimmed, empty ones dropped. */
export function listaDaFonte(fonte) {
  const s = String(fonte ?? '').trim();
  if (s.startsWith('=')) return s;
  return s.split(/[;,]/).map((p) => p.trim()).filter(Boolean);
}

/** The source field's text of a rule. */
export const fonteDaRegra = (regra) => (Array.isArray(regra?.list) ? regra.list.join(';') : String(regra?.list ?? ''));

/** The operators of the custom filter, in order, with their labels. */
export const OPERADORES_FILTRO = Object.freeze([
  ['equals', 'é igual a'], ['notEquals', 'é diferente de'], ['contains', 'contém'], ['notContains', 'não contém'],
  ['begins', 'começa com'], ['ends', 'termina com'], ['gt', 'é maior que'], ['gte', 'é maior ou igual a'],
  ['lt', 'é menor que'], ['lte', 'é menor ou igual a'], ['between', 'está entre'], ['blank', 'está em branco'],
  ['notBlank', 'não está em branco'],
]);

/** The custom filter's starting fields: an existing text criterion, else "contém" with empty values. */
export function camposDoCriterio(crit) {
  if (crit && typeof crit.op === 'string' && OPERADORES_FILTRO.some(([op]) => op === crit.op)) {
    return { op: crit.op, a: String(crit.a ?? ''), b: String(crit.b ?? '') };
  }
  return { op: 'contains', a: '', b: '' };
}

/**
 * The edit text after choosing a function: "=" + name + "(" without an
 * edit, appended to an edit that is a formula, else replacing the text.
 */
export function textoComFuncao(editando, texto, nome) {
  if (editando && String(texto).startsWith('=')) return `${texto}${nome}(`;
  return `=${nome}(`;
}

const colar = new Intl.Collator('pt-BR');

/** The catalogue's categories in code-point order. */
export const categoriasDoCatalogo = (catalogo) => [...new Set(catalogo.map((f) => f.cat))].sort();

/**
 * The functions of a category ("Todas" for all) whose Portuguese name or
 * description contains the lower-cased query, by Portuguese name.
 */
export function funcoesFiltradas(catalogo, categoria, consulta) {
  const q = String(consulta ?? '').trim().toLowerCase();
  const lista = catalogo.filter((f) => (categoria === 'Todas' || f.cat === categoria)
    && (!q || f.pt.toLowerCase().includes(q) || String(f.desc ?? '').toLowerCase().includes(q)));
  return lista.sort((a, b) => colar.compare(a.pt, b.pt));
}

/** The zoom of the dialog's choice: a whole percent from 10 to 400 as a factor, else null (nothing changes). */
export function zoomEscolhido(escolha, personalizado) {
  const n = escolha === 'custom' ? lerNumero(personalizado) : Number(escolha);
  return Number.isFinite(n) && n >= 10 && n <= 400 ? n / 100 : null;
}

/** The display-form formula of a link: =HIPERLINK("address";"text"), quotes doubled, the address when the text is empty. */
export function formulaHiperlink(endereco, texto) {
  const aspas = (s) => `"${String(s).replace(/"/g, '""')}"`;
  const e = String(endereco).trim();
  return `=HIPERLINK(${aspas(e)};${aspas(String(texto ?? '') || e)})`;
}

/** The sort dialog's column labels: the header's shown text when ticked and not empty, else "Coluna <letters>". */
export function rotulosColunas(c1, c2, cabecalho, textoDe) {
  const saida = [];
  for (let c = c1; c <= c2; c++) {
    const t = cabecalho ? textoDe(c) : '';
    saida.push({ col: c, label: t || `Coluna ${colLetters(c)}` });
  }
  return saida;
}

// ---------------------------------------------------------------------------
// Filter pop-up and symbols.

export const SELECIONAR_TUDO = '(Selecionar Tudo)';
export const EM_BRANCO = '(Em Branco)';

/** The values of a list shown for a search text (a lower-case substring), at most MAX_VALORES_FILTRO. */
export function valoresVisiveis(valores, busca) {
  const q = String(busca ?? '').trim().toLocaleLowerCase('pt-BR');
  const saida = [];
  for (const v of valores) {
    if (q && !v.toLocaleLowerCase('pt-BR').includes(q)) continue;
    saida.push(v);
    if (saida.length >= MAX_VALORES_FILTRO) break;
  }
  return saida;
}

/** The characters of the symbol grid, in order. */
export const SIMBOLOS = Object.freeze([...'§¶ªº©®™°±×÷½¼¾€£¥¢–—…“”‘’«»•·≤≥≠≈∞µ‰†‡←→↑↓✓✗☐☑№ΣΩ']);

// ---------------------------------------------------------------------------
// The dialogs of the page.

const opcoesSelect = (itens, valor) => itens.map(([v, rotulo]) => `<option value="${esc(v)}"${v === valor ? ' selected' : ''}>${esc(rotulo)}</option>`).join('');
const radios = (nome, itens, valor) => itens.map(([v, rotulo]) => `<label class="vd-radio"><input type="radio" name="${esc(nome)}" value="${esc(v)}"${v === valor ? ' checked' : ''}>${esc(rotulo)}</label>`).join('');
const escolhido = (caixa, nome) => caixa.querySelector(`input[name="${nome}"]:checked`)?.value ?? null;

/**
 * The dialogs over the page's application object `app` (workbook, grid,
 * activateSheet, refresh, armazenamento) and its editing commands `A`.
 */
export function criarDialogos(app, A) {
  const grid = () => app.grid;
  const folha = () => app.grid.sheet;
  const foco = () => app.grid?.focus();
  const m = (opcoes) => modal({ ...opcoes, depois: foco });
  const texto = (sheet, r, c) => grid().displayText(sheet, r, c);

  const selectedIdx = (axis) => indicesSelecionados(grid().sel.ranges, axis);

  function colWidthDialog() {
    const px = folha().colW.sizeOf(grid().sel.active.c);
    return m({
      title: 'Largura da Coluna',
      body: `<label class="fld"><span>Largura da coluna:</span><input type="text" data-campo="largura" value="${esc(larguraEmCaracteres(px))}"></label>`,
      onOk: (caixa) => {
        const novo = larguraDigitada(caixa.querySelector('[data-campo=largura]').value);
        if (novo === null) return false;
        A.setSize('col', selectedIdx('col'), novo);
        return true;
      },
    });
  }

  function rowHeightDialog() {
    const px = folha().rowH.sizeOf(grid().sel.active.r);
    return m({
      title: 'Altura da Linha',
      body: `<label class="fld"><span>Altura da linha:</span><input type="text" data-campo="altura" value="${esc(alturaEmPontos(px))}"></label>`,
      onOk: (caixa) => {
        const novo = alturaDigitada(caixa.querySelector('[data-campo=altura]').value);
        if (novo === null) return false;
        A.setSize('row', selectedIdx('row'), novo);
        return true;
      },
    });
  }

  function celulasDialog(inserir) {
    const itens = inserir
      ? [['right', ' Deslocar células para a direita'], ['down', ' Deslocar células para baixo'], ['row', ' Linha inteira'], ['col', ' Coluna inteira']]
      : [['left', ' Deslocar células para a esquerda'], ['up', ' Deslocar células para cima'], ['row', ' Linha inteira'], ['col', ' Coluna inteira']];
    const titulo = inserir ? 'Inserir' : 'Excluir';
    return m({
      title: titulo,
      body: `<fieldset class="vd-grupo"><legend>${titulo}</legend>${radios('desloc', itens, inserir ? 'down' : 'up')}</fieldset>`,
      onOk: (caixa) => {
        const v = escolhido(caixa, 'desloc');
        if (v === 'row') return void (inserir ? A.insertRows() : A.deleteRows());
        if (v === 'col') return void (inserir ? A.insertCols() : A.deleteCols());
        if (inserir) A.insertCellsShift(v);
        else A.deleteCellsShift(v);
        return true;
      },
    });
  }

  function gotoDialog() {
    return m({
      title: 'Ir para',
      body: '<label class="fld"><span>Referência:</span><input type="text" data-campo="ref" placeholder="Ex.: B12 ou A1:C20"></label>',
      onOk: async (caixa) => {
        if (gotoRef(app, caixa.querySelector('[data-campo=ref]').value)) return true;
        await alertBox('Referência inválida.');
        return false;
      },
    });
  }

  // --- Find and replace: one panel beside the grid, not modal.

  let painel = null;

  function lerConsulta() {
    try { return app.armazenamento?.getItem('vadevira.find') ?? ''; } catch { return ''; }
  }
  function guardarConsulta(q) {
    try { app.armazenamento?.setItem('vadevira.find', q); } catch { /* storage refused: nothing to keep */ }
  }

  function openFindReplace(replace = false) {
    painel?.fechar(false);
    const el = h(`<div class="dialog modeless vd-localizar" role="dialog" aria-label="Localizar e Substituir">
      <div class="dh"><span class="t">Localizar e Substituir</span><button type="button" class="x" title="Fechar" aria-label="Fechar">✕</button></div>
      <div class="db">
        <label class="fld"><span>Localizar:</span><input type="text" data-campo="consulta"></label>
        ${replace ? '<label class="fld"><span>Substituir por:</span><input type="text" data-campo="substituto"></label>' : ''}
        <div class="vd-opcoes">
          <label class="fld"><span>Dentro de:</span><select data-campo="dentro">${opcoesSelect([['sheet', 'Planilha'], ['book', 'Pasta de trabalho']], 'sheet')}</select></label>
          <label class="fld"><span>Pesquisar:</span><select data-campo="ordem">${opcoesSelect([['rows', 'Por linhas'], ['cols', 'Por colunas']], 'rows')}</select></label>
          <label class="fld"><span>Examinar:</span><select data-campo="examinar">${opcoesSelect([['values', 'Valores'], ['formulas', 'Fórmulas']], 'values')}</select></label>
        </div>
        <label class="vd-check"><input type="checkbox" data-campo="caso"> Diferenciar maiúsculas de minúsculas</label>
        <label class="vd-check"><input type="checkbox" data-campo="inteira"> Coincidir com o conteúdo da célula inteira</label>
        <div class="vd-info" aria-live="polite"></div>
        <div class="vd-resultados" role="listbox" hidden></div>
      </div>
      <div class="df">
        <button type="button" data-acao="tudo">Localizar Tudo</button>
        <button type="button" class="ok" data-acao="proxima">Localizar Próxima</button>
        ${replace ? '<button type="button" data-acao="substituir">Substituir</button><button type="button" data-acao="substituirTudo">Substituir Tudo</button>' : ''}
        <button type="button" data-acao="fechar">Fechar</button>
      </div>
    </div>`);
    const campo = (n) => el.querySelector(`[data-campo=${n}]`);
    const info = el.querySelector('.vd-info');
    const resultados = el.querySelector('.vd-resultados');
    const opcoes = () => ({
      consulta: campo('consulta').value,
      substituto: campo('substituto')?.value ?? '',
      livro: campo('dentro').value === 'book',
      porColunas: campo('ordem').value === 'cols',
      formulas: campo('examinar').value === 'formulas',
      caso: campo('caso').checked,
      inteira: campo('inteira').checked,
    });

    // A hit on another sheet redraws the tabs; the focus stays where it was in the panel.
    const irPara = (x) => {
      const antes = document.activeElement;
      irParaAcerto(app, x);
      if (el.isConnected && !el.contains(document.activeElement) && el.contains(antes)) antes.focus({ preventScroll: true });
    };

    function localizarProxima() {
      const o = opcoes();
      if (!o.consulta) return;
      guardarConsulta(o.consulta);
      const x = proximoDoLivro(app, o);
      if (!x) {
        info.textContent = MSG_NAO_ENCONTRADO;
        return;
      }
      irPara(x);
      info.textContent = '';
    }

    function localizarTudo() {
      const o = opcoes();
      if (!o.consulta) return;
      guardarConsulta(o.consulta);
      const acertos = acertosDoLivro(app, o);
      info.textContent = `${acertos.length} célula(s) encontrada(s)`;
      const linhas = acertos.slice(0, MAX_LISTADOS).map((x, i) => `<div class="vd-acerto" role="option" data-i="${i}"><span>${esc(x.sheet.name)}</span><span>${esc(a1(x.r, x.c))}</span><span>${esc(x.texto.slice(0, 40))}</span></div>`);
      resultados.innerHTML = linhas.join('');
      resultados.hidden = false;
      resultados.onclick = (e) => {
        const linha = e.target.closest('.vd-acerto');
        if (!linha) return;
        for (const l of resultados.querySelectorAll('.vd-acerto.sel')) l.classList.remove('sel');
        linha.classList.add('sel');
        irPara(acertos[Number(linha.dataset.i)]);
      };
    }

    const substituirEstes = (acertos, o) => {
      info.textContent = `${substituirAcertos(app, acertos, o)} substituição(ões) feita(s)`;
    };

    function substituir(todos) {
      const o = opcoes();
      if (!o.consulta) return;
      guardarConsulta(o.consulta);
      const acertos = acertosDoLivro(app, o);
      if (todos) {
        if (!acertos.length) {
          info.textContent = MSG_NAO_ENCONTRADO;
          return;
        }
        substituirEstes(acertos, o);
        return;
      }
      const { r, c } = grid().sel.active;
      const aqui = acertos.find((x) => x.sheet === grid().sheet && x.r === r && x.c === c);
      if (!aqui) {
        localizarProxima();
        return;
      }
      substituirEstes([aqui], o);
      const x = proximoDoLivro(app, o);
      if (x) irPara(x);
    }

    const fechar = (focar = true) => {
      el.remove();
      if (painel?.el === el) painel = null;
      if (focar) foco();
    };
    painel = { el, fechar };
    const acoes = { tudo: localizarTudo, proxima: localizarProxima, substituir: () => substituir(false), substituirTudo: () => substituir(true), fechar };
    el.querySelector('.df').addEventListener('click', (e) => {
      const b = e.target.closest('[data-acao]');
      if (b) acoes[b.dataset.acao]();
    });
    el.querySelector('.dh .x').addEventListener('click', () => fechar());
    // Keys stay inside the panel: Enter finds the next hit, Escape closes.
    el.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.key === 'Escape') {
        e.preventDefault();
        fechar();
      } else if (e.key === 'Enter' && !e.isComposing && !e.target.closest('button')) {
        e.preventDefault();
        localizarProxima();
      }
    });
    // The header drags the panel.
    el.querySelector('.dh').addEventListener('mousedown', (e) => {
      if (e.button !== 0 || e.target.closest('button')) return;
      e.preventDefault();
      const caixa = el.getBoundingClientRect();
      const [dx, dy] = [e.clientX - caixa.left, e.clientY - caixa.top];
      const mover = (ev) => {
        el.style.left = `${Math.max(0, Math.min(window.innerWidth - 40, ev.clientX - dx))}px`;
        el.style.top = `${Math.max(0, Math.min(window.innerHeight - 30, ev.clientY - dy))}px`;
      };
      const soltar = () => {
        document.removeEventListener('mousemove', mover, true);
        document.removeEventListener('mouseup', soltar, true);
      };
      document.addEventListener('mousemove', mover, true);
      document.addEventListener('mouseup', soltar, true);
    });
    document.body.append(el);
    // Beside the grid: at its top right corner.
    const host = grid().host?.getBoundingClientRect?.();
    const largura = el.getBoundingClientRect().width;
    el.style.left = `${Math.max(0, (host ? host.right : window.innerWidth) - largura - 24)}px`;
    el.style.top = `${Math.max(0, (host ? host.top : 0) + 12)}px`;
    const q = campo('consulta');
    q.value = lerConsulta();
    q.focus();
    q.select();
    return el;
  }

  // --- Sort.

  function sortDialog() {
    const g0 = grid().curRange;
    const um = g0.r1 === g0.r2 && g0.c1 === g0.c2;
    const sheet = folha();
    const faixa = um ? A.currentRegion(sheet, g0.r1, g0.c1) : { r1: Math.min(g0.r1, g0.r2), c1: Math.min(g0.c1, g0.c2), r2: Math.max(g0.r1, g0.r2), c2: Math.max(g0.c1, g0.c2) };
    const cab = A.guessHeader(sheet, faixa);
    const ativa = grid().sel.active.c;
    const inicial = ativa >= faixa.c1 && ativa <= faixa.c2 ? ativa : faixa.c1;
    const ordem = opcoesSelect([['asc', 'De A a Z / Menor para maior'], ['desc', 'De Z a A / Maior para menor']], 'asc');
    const nivel = (i, rotulo) => `<div class="vd-nivel"><label class="fld"><span>${rotulo}</span><select data-nivel="${i}"></select></label>`
      + `<label class="fld"><span>Ordem</span><select data-ordem="${i}">${ordem}</select></label></div>`;
    const body = `<label class="vd-check"><input type="checkbox" data-campo="cabecalho"${cab ? ' checked' : ''}> Meus dados têm cabeçalhos</label>`
      + nivel(0, 'Classificar por') + nivel(1, 'Em seguida por') + nivel(2, 'Em seguida por');
    const desenhar = (caixa) => {
      const marcado = caixa.querySelector('[data-campo=cabecalho]').checked;
      const rotulos = rotulosColunas(faixa.c1, faixa.c2, marcado, (c) => texto(sheet, faixa.r1, c));
      caixa.querySelectorAll('[data-nivel]').forEach((sel, i) => {
        const antes = sel.value || (i === 0 ? String(inicial) : '');
        const itens = [...(i ? [['', '(nenhum)']] : []), ...rotulos.map((x) => [String(x.col), x.label])];
        sel.innerHTML = opcoesSelect(itens, antes);
      });
    };
    return m({
      title: 'Classificar',
      width: 520,
      body,
      preparar: (caixa) => {
        desenhar(caixa);
        caixa.querySelector('[data-campo=cabecalho]').addEventListener('change', () => desenhar(caixa));
      },
      onOk: (caixa) => {
        const niveis = [...caixa.querySelectorAll('[data-nivel]')]
          .map((sel, i) => ({ col: sel.value === '' ? null : Number(sel.value), desc: caixa.querySelector(`[data-ordem="${i}"]`).value === 'desc' }))
          .filter((n) => n.col !== null);
        if (niveis.length) A.sortRange(faixa, niveis, caixa.querySelector('[data-campo=cabecalho]').checked);
        return true;
      },
    });
  }

  // --- Data validation and the list of a validated cell.

  /** Shows the grid's list button at the active cell when a list validation covers it. */
  function mostrarBotaoValidacao() {
    const g = grid();
    if (!g?.setValidationButton) return;
    const { r, c } = g.sel.active;
    const v = validationFor(g.sheet, r, c);
    const atual = g.valCell;
    if (v ? atual?.r === r && atual?.c === c : !atual) return;
    g.setValidationButton(v ? r : null, c);
  }

  function validationDialog() {
    const sheet = folha();
    const { r, c } = grid().sel.active;
    const regra = validationFor(sheet, r, c);
    const body = `<label class="fld"><span>Permitir:</span><select data-campo="permitir">${opcoesSelect([['any', 'Qualquer valor'], ['list', 'Lista']], regra ? 'list' : 'any')}</select></label>`
      + `<label class="fld"><span>Fonte:</span><input type="text" data-campo="fonte" value="${esc(regra ? fonteDaRegra(regra) : '')}" placeholder="Ex.: Sim;Não;Talvez  ou  =$A$1:$A$5"></label>`
      + `<label class="vd-check"><input type="checkbox" data-campo="branco"${!regra || regra.allowBlank !== false ? ' checked' : ''}> Ignorar em branco</label>`
      + '<p class="vd-nota">Separe os itens por ponto e vírgula. Uma lista suspensa aparecerá ao selecionar a célula.</p>';
    return m({
      title: 'Validação de Dados',
      width: 440,
      body,
      onOk: (caixa) => {
        const g = grid().curRange;
        const faixa = { r1: Math.min(g.r1, g.r2), c1: Math.min(g.c1, g.c2), r2: Math.max(g.r1, g.r2), c2: Math.max(g.c1, g.c2) };
        const cruza = (x) => x.range && x.range.r1 <= faixa.r2 && x.range.r2 >= faixa.r1 && x.range.c1 <= faixa.c2 && x.range.c2 >= faixa.c1;
        const lista = caixa.querySelector('[data-campo=permitir]').value === 'list';
        const fonte = caixa.querySelector('[data-campo=fonte]').value.trim();
        const novas = sheet.validations.filter((x) => !cruza(x));
        if (lista && fonte) novas.push({ range: faixa, list: listaDaFonte(fonte), allowBlank: caixa.querySelector('[data-campo=branco]').checked });
        app.wb.tx('Validação de Dados', () => app.wb.jr.field(sheet, 'validations', novas));
        app.refresh?.();
        mostrarBotaoValidacao();
        return true;
      },
    });
  }

  function openCellDropdown(r, c, rect) {
    const sheet = folha();
    const regra = validationFor(sheet, r, c);
    if (!regra) return;
    const valores = A.validationList(sheet, regra);
    const atual = texto(sheet, r, c);
    const el = h('<div class="menu val-list" role="listbox"></div>');
    for (const v of valores) {
      const linha = h(`<div class="mi${v === atual ? ' on' : ''}" role="option"><span class="ck">${v === atual ? '✓' : ''}</span><span class="tx">${esc(v)}</span></div>`);
      linha.addEventListener('mousedown', (e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        closePopup();
        A.commitCell(sheet, r, c, v);
        foco();
      });
      el.append(linha);
    }
    // The pop-up hangs under an invisible box from 100 pixels left of the cell to its right edge.
    const q = grid().cellClientRect?.(r, c) ?? rect;
    const ancora = document.createElement('div');
    ancora.style.cssText = `position:fixed;left:${q.x - 100}px;top:${q.y}px;width:${q.w + 100}px;height:${q.h}px;pointer-events:none`;
    document.body.append(ancora);
    openPopup(ancora, el);
    ancora.remove();
  }

  // --- Filter pop-up and custom filter.

  function textFilterDialog(col) {
    const sheet = folha();
    if (!sheet.filter) return Promise.resolve(false);
    const campos = camposDoCriterio(sheet.filter.crit?.[col]);
    const body = '<p>Mostrar linhas em que o valor</p>'
      + `<label class="fld"><span>Operador</span><select data-campo="op">${opcoesSelect(OPERADORES_FILTRO, campos.op)}</select></label>`
      + `<label class="fld"><span>Valor</span><input type="text" data-campo="a" value="${esc(campos.a)}"></label>`
      + `<label class="fld"><span>E</span><input type="text" data-campo="b" value="${esc(campos.b)}"></label>`;
    return m({
      title: 'Filtro Personalizado',
      body,
      onOk: (caixa) => {
        const v = (n) => caixa.querySelector(`[data-campo=${n}]`).value;
        sheet.filter.crit = { ...sheet.filter.crit, [col]: { op: v('op'), a: v('a'), b: v('b') } };
        app.wb.markDirty();
        A.applyFilter(sheet);
        app.refreshRibbon?.();
        return true;
      },
    });
  }

  /** The pop-up of column `col`'s filter button at `rect` (page coordinates). */
  function openFilterPopup(col, rect) {
    const sheet = folha();
    const f = sheet.filter;
    if (!f) return;
    const textoDe = (r, c) => texto(sheet, r, c);
    const valores = valoresDoFiltro(f, col, textoDe);
    const crit = f.crit?.[col];
    const marcados = new Set(crit?.values ? crit.values.filter((v) => valores.includes(v)) : valores);
    const nome = textoDe(f.r1, col) || `Coluna ${colLetters(col)}`;
    const aplicar = () => {
      A.applyFilter(sheet);
      app.refreshRibbon?.();
      foco();
    };
    // Criteria change in place; the draft and the recovery copy still learn of it.
    const mudarCriterios = (novos) => {
      sheet.filter.crit = novos;
      app.wb.markDirty();
    };

    const el = h('<div class="vd-filtro" role="dialog"></div>');
    const item = (rotulo, acao, { apagado = false } = {}) => {
      const linha = h(`<div class="mi${apagado ? ' apagado' : ''}"><span class="ck"></span><span class="tx">${esc(rotulo)}</span></div>`);
      linha.addEventListener('mousedown', (e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        e.stopPropagation();
        if (apagado) return;
        closePopup();
        acao();
      });
      el.append(linha);
      return linha;
    };
    const ordenar = (desc) => () => {
      A.sortRange({ r1: sheet.filter.r1, c1: sheet.filter.c1, r2: sheet.filter.r2, c2: sheet.filter.c2 }, [{ col, desc }], true);
      aplicar();
    };
    item('Classificar de A a Z', ordenar(false));
    item('Classificar de Z a A', ordenar(true));
    el.append(h('<div class="msep"></div>'));
    item(`Limpar Filtro de “${nome}”`, () => {
      const novos = { ...sheet.filter.crit };
      delete novos[col];
      mudarCriterios(novos);
      aplicar();
    }, { apagado: !crit });
    item('Filtros de Texto/Número…', () => textFilterDialog(col));
    el.append(h('<div class="msep"></div>'));

    const busca = h('<input type="text" class="vd-filtro-busca" placeholder="Pesquisar" aria-label="Pesquisar">');
    const lista = h('<div class="vd-filtro-lista" role="listbox"></div>');
    el.append(busca, lista);
    const caixa = (rotulo, marcado, aoMudar) => {
      const linha = h(`<label class="vd-filtro-valor"><input type="checkbox"${marcado ? ' checked' : ''}><span>${esc(rotulo)}</span></label>`);
      linha.querySelector('input').addEventListener('change', aoMudar);
      return linha;
    };
    function desenhar() {
      const mostrados = valoresVisiveis(valores, busca.value);
      lista.replaceChildren();
      lista.append(caixa(SELECIONAR_TUDO, mostrados.every((v) => marcados.has(v)), (e) => {
        for (const v of mostrados) {
          if (e.target.checked) marcados.add(v);
          else marcados.delete(v);
        }
        desenhar();
      }));
      for (const v of mostrados) {
        lista.append(caixa(v === '' ? EM_BRANCO : v, marcados.has(v), (e) => {
          if (e.target.checked) marcados.add(v);
          else marcados.delete(v);
          desenhar();
        }));
      }
    }
    busca.addEventListener('input', desenhar);
    // Keys typed in the search stay here; Enter confirms.
    busca.addEventListener('keydown', (e) => {
      e.stopPropagation();
      if (e.key === 'Enter') {
        e.preventDefault();
        confirmar();
      } else if (e.key === 'Escape') {
        closePopup();
        foco();
      }
    });
    desenhar();

    const botoes = h('<div class="vd-filtro-botoes"><button type="button" class="primary" data-filtro="ok">OK</button><button type="button" data-filtro="cancelar">Cancelar</button></div>');
    el.append(botoes);
    function confirmar() {
      closePopup();
      mudarCriterios(criterioDoPopup(sheet.filter.crit ?? {}, col, valores, marcados));
      aplicar();
    }
    botoes.addEventListener('mousedown', (e) => {
      const b = e.target.closest('[data-filtro]');
      if (!b || e.button !== 0) return;
      e.preventDefault();
      if (b.dataset.filtro === 'ok') confirmar();
      else {
        closePopup();
        foco();
      }
    });

    // The pop-up hangs under an invisible box at the button.
    const ancora = document.createElement('div');
    ancora.style.cssText = `position:fixed;left:${rect.x}px;top:${rect.y}px;width:${rect.w}px;height:${rect.h}px;pointer-events:none`;
    document.body.append(ancora);
    openPopup(ancora, el);
    ancora.remove();
  }

  // --- Insert function.

  /** Puts a function's name into the active cell's edit, opening one in "edit" mode when needed. */
  function insertFunctionText(nome) {
    const g = grid();
    const novo = textoComFuncao(Boolean(g.edit), g.edit?.text ?? '', nome);
    if (!g.edit) g.startEdit('edit', novo);
    else {
      g.proxy.value = novo;
      g.aoDigitar();
    }
    g.proxy.setSelectionRange(novo.length, novo.length);
    g.focus();
  }

  function insertFunctionDialog(categoria = 'Todas') {
    const catalogo = app.wb.catalogue ?? [];
    const categorias = ['Todas', ...categoriasDoCatalogo(catalogo)];
    const inicial = categorias.includes(categoria) ? categoria : 'Todas';
    const body = '<label class="fld"><span>Procure uma função:</span><input type="text" data-campo="busca" placeholder="Digite o nome ou uma descrição"></label>'
      + `<label class="fld"><span>Ou selecione uma categoria:</span><select data-campo="categoria">${opcoesSelect(categorias.map((x) => [x, x]), inicial)}</select></label>`
      + '<div class="fld"><span>Selecione uma função:</span><div class="vd-funcoes" role="listbox" tabindex="0"></div></div>'
      + '<div class="vd-assinatura"><b></b><p></p></div>';
    let lista = [];
    let sel = null;
    const preparar = (caixa) => {
      const busca = caixa.querySelector('[data-campo=busca]');
      const cat = caixa.querySelector('[data-campo=categoria]');
      const caixaLista = caixa.querySelector('.vd-funcoes');
      const mostrar = () => {
        caixaLista.querySelectorAll('.sel').forEach((x) => x.classList.remove('sel'));
        const i = lista.indexOf(sel);
        caixaLista.children[i]?.classList.add('sel');
        caixa.querySelector('.vd-assinatura b').textContent = sel?.sig ?? '';
        caixa.querySelector('.vd-assinatura p').textContent = sel?.desc ?? '';
      };
      const filtrar = () => {
        lista = funcoesFiltradas(catalogo, cat.value, busca.value);
        caixaLista.innerHTML = lista.map((f, i) => `<div class="vd-funcao" role="option" data-i="${i}">${esc(f.pt)}</div>`).join('');
        sel = lista[0] ?? null;
        mostrar();
      };
      busca.addEventListener('input', filtrar);
      cat.addEventListener('change', filtrar);
      caixaLista.addEventListener('mousedown', (e) => {
        const linha = e.target.closest('.vd-funcao');
        if (!linha) return;
        sel = lista[Number(linha.dataset.i)];
        mostrar();
      });
      filtrar();
    };
    return m({
      title: 'Inserir Função',
      width: 480,
      body,
      preparar,
    }).then((ok) => {
      if (ok && sel) insertFunctionText(sel.pt);
      return ok;
    });
  }

  // --- Zoom, hyperlink, paste special, remove duplicates.

  function zoomDialog() {
    const atual = Math.round((grid().zoom ?? 1) * 100);
    const fixos = [200, 100, 75, 50, 25];
    const marcado = fixos.includes(atual) ? String(atual) : 'custom';
    const body = `<fieldset class="vd-grupo"><legend>Ampliação</legend>${radios('zoom', fixos.map((p) => [String(p), `${p}%`]), marcado)}`
      + `<label class="vd-radio"><input type="radio" name="zoom" value="custom"${marcado === 'custom' ? ' checked' : ''}> Personalizado: <input type="number" data-campo="pct" min="10" max="400" value="${atual}"> %</label></fieldset>`;
    return m({
      title: 'Zoom',
      body,
      preparar: (caixa) => caixa.querySelector('[data-campo=pct]').addEventListener('input', () => { caixa.querySelector('input[value=custom]').checked = true; }),
      onOk: (caixa) => {
        const z = zoomEscolhido(escolhido(caixa, 'zoom'), caixa.querySelector('[data-campo=pct]').value);
        if (z !== null) grid().setZoom(z);
        return true;
      },
    });
  }

  function hyperlinkDialog() {
    const sheet = folha();
    const { r, c } = grid().sel.active;
    const body = `<label class="fld"><span>Texto a ser exibido:</span><input type="text" data-campo="texto" value="${esc(texto(sheet, r, c))}"></label>`
      + '<label class="fld"><span>Endereço:</span><input type="text" data-campo="endereco" value="https://"></label>';
    return m({
      title: 'Inserir Hiperlink',
      body,
      onOk: (caixa) => {
        const endereco = caixa.querySelector('[data-campo=endereco]').value.trim();
        if (!endereco) return true;
        if (A.commitCell(sheet, r, c, formulaHiperlink(endereco, caixa.querySelector('[data-campo=texto]').value)) !== false) {
          A.applyStyle({ fc: '#0563c1', u: true });
        }
        return true;
      },
    });
  }

  function pasteSpecialDialog() {
    const itens = [['all', 'Tudo'], ['formulas', 'Fórmulas'], ['values', 'Valores'], ['formats', 'Formatos'], ['noBorders', 'Tudo, exceto bordas'], ['transpose', 'Transpor']];
    let modo = 'all';
    return m({
      title: 'Colar Especial',
      body: `<fieldset class="vd-grupo"><legend>Colar</legend>${radios('colar', itens.map(([v, l]) => [v, ` ${l}`]), 'all')}</fieldset>`,
      onOk: (caixa) => {
        modo = escolhido(caixa, 'colar') ?? 'all';
        return true;
      },
    }).then((ok) => (ok ? A.pasteViaButton(modo) : undefined));
  }

  function removeDupDialog() {
    const faixa = A.dupRegion();
    const cab = A.guessHeader(folha(), faixa);
    let marcado = cab;
    return m({
      title: 'Remover Duplicatas',
      body: `<label class="vd-check"><input type="checkbox" data-campo="cabecalho"${cab ? ' checked' : ''}> Meus dados contêm cabeçalhos</label>`
        + `<p>Serão comparadas todas as colunas de ${esc(a1(faixa.r1, faixa.c1))}:${esc(a1(faixa.r2, faixa.c2))}.</p>`,
      onOk: (caixa) => {
        marcado = caixa.querySelector('[data-campo=cabecalho]').checked;
        return true;
      },
    }).then(async (ok) => {
      if (!ok) return;
      const n = A.removeDuplicates(marcado);
      await alertBox(n > 0 ? `${n} valor(es) duplicado(s) encontrado(s) e removido(s).` : 'Nenhum valor duplicado foi encontrado.', PRODUTO, foco);
    });
  }

  /** The symbol grid: a choice goes into the open edit, or after the active cell's text. */
  function openSymbols(ancora) {
    const el = h('<div class="symgrid"></div>');
    for (const ch of SIMBOLOS) {
      const b = h(`<button type="button" class="sym" title="${esc(ch)}">${esc(ch)}</button>`);
      b.addEventListener('mousedown', (e) => {
        e.preventDefault();
        closePopup();
        const g = grid();
        if (g.edit) {
          g.inserirNoEditor(ch);
          g.focus();
          return;
        }
        const { r, c } = g.sel.active;
        A.commitCell(g.sheet, r, c, `${editTextOf(app.wb, g.sheet, r, c)}${ch}`);
        foco();
      });
      el.append(b);
    }
    openPopup(ancora, el);
  }

  return {
    modal: m,
    alertBox: (t, titulo) => alertBox(t, titulo, foco),
    confirmBox: (t, titulo, ok) => confirmBox(t, titulo, ok, foco),
    selectedIdx,
    colWidthDialog,
    rowHeightDialog,
    insertCellsDialog: () => celulasDialog(true),
    deleteCellsDialog: () => celulasDialog(false),
    gotoDialog,
    gotoRef: (t) => gotoRef(app, t),
    openFindReplace,
    sortDialog,
    validationDialog,
    openCellDropdown,
    mostrarBotaoValidacao,
    openFilterPopup,
    textFilterDialog,
    insertFunctionDialog,
    insertFunctionText,
    zoomDialog,
    hyperlinkDialog,
    pasteSpecialDialog,
    removeDupDialog,
    openSymbols,
    parseRef: (t, sheet) => parseRef(app.wb, t, sheet ?? folha()),
    defineName: (nome, rect, sheet) => defineName(app.wb, nome, rect, sheet),
    namedList: () => namedList(app.wb),
    fecharLocalizar: () => painel?.fechar(false),
    ...criarFormatarCelulas(app, A, modal),
    ...criarRegrasCondicionais(app, A, m),
  };
}
