// The editing commands of the spreadsheet (SheetCommands): typed entry
// checked against list validations, clearing, inserting and deleting rows,
// columns and cells, hiding, freezing panes, and (from their own modules)
// cell formats, merging and line sizes. Each change is one transaction of
// the workbook with its undo label.
import { parseEntry } from './entrada.js';
import { isGeneralFormat } from './formatos.js';
import { cellKey, keyRow, keyCol, isWholeColumns, isWholeRows, normalizeRange, ROWS, COLS } from './folha.js';
import { LAST_ROW, LAST_COL } from './valores.js';
import { validationFor, validationList } from './validacoes.js';
import { comandosTamanho } from './tamanhos.js';
import { comandosFormato } from './formatarCelulas.js';
import { comandosMesclar } from './mesclar.js';
import { comandosDeslocar, MSG_SEM_ESPACO } from './deslocarCelulas.js';
import { comandosAreaTransferencia } from './areaTransferencia.js';
import { comandosClassificar } from './classificar.js';
import { comandosFiltro } from './filtro.js';

// The entry chain the editors and the formula bar share.
export { parseEntry, editTextOf } from './entrada.js';
export { needsApostrophe, textContent } from './formatos.js';

/** At most this many rows or columns are inserted at once. */
export const MAX_INSERIR = Object.freeze({ linhas: 5000, colunas: 500 });
/** At most this many lines of each range are hidden at once. */
const MAX_OCULTAR = 20001;
/** A format clear of an ordinary range writes explicit defaults in at most this many rows and columns. */
const MAX_LIMPAR_FORMATOS = { linhas: 2001, colunas: 201 };

export const MSG_VALOR_INVALIDO = 'O valor que você digitou não é válido.\n\nUm usuário restringiu os valores que podem ser inseridos nesta célula.';
export const MSG_CIRCULAR = 'Há uma ou mais referências circulares, em que uma fórmula se refere à sua própria célula, direta ou indiretamente. '
  + 'Isso pode causar cálculos incorretos.\n\nTente remover ou alterar essas referências ou mover as fórmulas para células diferentes.';

const ROTULOS_LIMPAR = { content: 'Limpar', formats: 'Limpar Formatos', all: 'Limpar Tudo' };
const minusculo = (t) => String(t).toLocaleLowerCase('pt-BR');

/**
 * The commands over `app`: its workbook (`wb`), grid (`grid`) and message
 * functions (`alertBox(text)`, `confirm(text, title, okLabel)` → boolean).
 */
export function criarComandos(app) {
  const wb = () => app.wb;
  const grid = () => app.grid;
  const folha = () => grid().sheet;
  const faixas = () => grid().sel.ranges;
  const tamanho = comandosTamanho(app);
  const formato = comandosFormato(app, tamanho);

  /**
   * Stores typed text in a cell (the anchor of its merge): the parsed content,
   * and the format the entry implies when the cell's own is General. False
   * with a message when the entry is refused.
   */
  function commitCell(sheet, r, c, texto) {
    const lido = parseEntry(texto, { validar: (f) => wb().hf.validateFormula(f) });
    if (lido.error) {
      app.alertBox(lido.error);
      return false;
    }
    const regra = validationFor(sheet, r, c);
    if (regra && lido.content !== null) {
      const conteudo = String(lido.content);
      const comparado = minusculo(conteudo[0] === "'" ? conteudo.slice(1) : texto);
      const lista = validationList(wb(), sheet, regra, (s, rr, cc) => grid().displayText(s, rr, cc));
      if (lista.length && !lista.some((v) => minusculo(v) === comparado)) {
        app.alertBox(MSG_VALOR_INVALIDO);
        return false;
      }
    }
    const m = sheet.mergeAt(r, c);
    const [tr, tc] = m ? [m.r1, m.c1] : [r, c];
    wb().tx('Digitação', () => {
      wb().setContents(sheet, tr, tc, [[lido.content]]);
      const estilo = wb().styleAt(sheet, tr, tc);
      if (lido.fmt && isGeneralFormat(estilo.nf ?? 'General')) {
        wb().patchStyle(sheet, [{ r1: tr, c1: tc, r2: tr, c2: tc }], { nf: lido.fmt });
      }
      if (estilo.wrap && typeof lido.content === 'string' && lido.content[0] !== '=') {
        tamanho.autoFitRowsFor(sheet, [tr], new Map([[tr, { c: tc, text: lido.content.replace(/^'/, '') }]]));
      }
    });
    if (typeof lido.content === 'string' && lido.content[0] === '=' && wb().value(sheet, tr, tc)?.error === '#CYCLE!') {
      app.alertBox(MSG_CIRCULAR);
    }
    return true;
  }

  // Clears the formats of a range (inside the open step): line styles of
  // whole lines, the cell entries inside, explicit defaults where a row or
  // column style would still show, and the merges lying wholly inside.
  function limparFormatos(sheet, bruto) {
    const g = normalizeRange(bruto);
    const colunas = isWholeColumns(g);
    const linhas = isWholeRows(g);
    const semLinhas = (map, de, ate) => {
      const novo = new Map(map);
      for (const i of map.keys()) if (i >= de && i <= ate) novo.delete(i);
      return novo;
    };
    if (colunas) wb().jr.field(sheet, 'colStyle', semLinhas(sheet.colStyle, g.c1, g.c2));
    if (linhas) wb().jr.field(sheet, 'rowStyle', semLinhas(sheet.rowStyle, g.r1, g.r2));
    const celulas = new Map();
    for (const [k, id] of sheet.cells) {
      const r = keyRow(k);
      const c = keyCol(k);
      if (!(r >= g.r1 && r <= g.r2 && c >= g.c1 && c <= g.c2)) celulas.set(k, id);
    }
    if (!colunas && !linhas && (sheet.rowStyle.size || sheet.colStyle.size)) {
      for (let r = g.r1; r <= Math.min(g.r2, g.r1 + MAX_LIMPAR_FORMATOS.linhas - 1); r++) {
        for (let c = g.c1; c <= Math.min(g.c2, g.c1 + MAX_LIMPAR_FORMATOS.colunas - 1); c++) {
          if (sheet.rowStyle.has(r) || sheet.colStyle.has(c)) celulas.set(cellKey(r, c), 0);
        }
      }
    }
    wb().jr.field(sheet, 'cells', celulas);
    const dentro = (m) => m.r1 >= g.r1 && m.r2 <= g.r2 && m.c1 >= g.c1 && m.c2 <= g.c2;
    if (sheet.merges.some(dentro)) wb().jr.field(sheet, 'merges', sheet.merges.filter((m) => !dentro(m)));
    wb().markDirty();
  }

  /** Clears the selected ranges' contents, formats or both ("content", "formats", "all"). */
  function clearSelection(mode = 'content') {
    const sheet = folha();
    wb().tx(ROTULOS_LIMPAR[mode] ?? ROTULOS_LIMPAR.content, () => {
      for (const g of faixas()) {
        if (mode !== 'formats') wb().clearContents(sheet, g);
        if (mode !== 'content') limparFormatos(sheet, g);
      }
    });
  }

  const selRowSpan = () => ({ at: grid().curRange.r1, n: grid().curRange.r2 - grid().curRange.r1 + 1 });
  const selColSpan = () => ({ at: grid().curRange.c1, n: grid().curRange.c2 - grid().curRange.c1 + 1 });

  // Selects `n` whole rows (columns) from `at`, the active cell staying in its column (row).
  function selecionarLinhas(isRow, at, n) {
    const a = grid().sel.active;
    if (isRow) {
      const r2 = Math.min(at + n - 1, LAST_ROW);
      grid().select([{ r1: at, c1: 0, r2, c2: LAST_COL }], { r: at, c: a.c });
    } else {
      const c2 = Math.min(at + n - 1, LAST_COL);
      grid().select([{ r1: 0, c1: at, r2: LAST_ROW, c2 }], { r: a.r, c: at });
    }
  }

  function insertLines(isRow) {
    const { at, n } = isRow ? selRowSpan() : selColSpan();
    const inserir = Math.min(n, isRow ? MAX_INSERIR.linhas : MAX_INSERIR.colunas);
    const { rows, cols } = wb().extent(folha());
    if ((isRow ? rows : cols) + inserir > (isRow ? ROWS : COLS)) {
      app.alertBox(MSG_SEM_ESPACO);
      return;
    }
    wb().tx(isRow ? 'Inserir Linhas' : 'Inserir Colunas', () => {
      wb().insertLines(folha(), isRow, at, inserir);
      selecionarLinhas(isRow, at, n);
    });
  }

  function deleteLines(isRow) {
    const { at, n } = isRow ? selRowSpan() : selColSpan();
    wb().tx(isRow ? 'Excluir Linhas' : 'Excluir Colunas', () => {
      wb().deleteLines(folha(), isRow, at, n);
      selecionarLinhas(isRow, at, n);
    });
  }

  /** Hides the selected lines, or shows every hidden line from one before each range to one after it. */
  function hideSelected(axis, ocultar) {
    const eixo = axis === 'row' ? folha().rowH : folha().colW;
    wb().tx(ocultar ? 'Ocultar' : 'Reexibir', () => {
      for (const g of faixas()) {
        const [lo, hi] = axis === 'row' ? [g.r1, g.r2] : [g.c1, g.c2];
        if (ocultar) {
          for (let i = lo; i <= Math.min(hi, lo + MAX_OCULTAR - 1); i++) eixo.setHidden(i, true);
        } else {
          for (const i of [...eixo.hid]) if (i >= lo - 1 && i <= hi + 1) eixo.setHidden(i, false);
        }
      }
    });
  }

  function setFreeze(rows, cols) {
    wb().tx('Congelar Painéis', () => wb().jr.field(folha(), 'freeze', { rows, cols }));
  }

  const deslocar = comandosDeslocar(app, { limparFormatos });
  const classificar = comandosClassificar(app);
  const A = {
    parseEntry,
    validationFor,
    validationList: (sheet, rule) => validationList(wb(), sheet, rule, (s, r, c) => grid().displayText(s, r, c)),
    commitCell,
    ...tamanho,
    clearSelection,
    ...formato,
    ...comandosMesclar(app, tamanho),
    selRowSpan,
    selColSpan,
    insertRows: () => insertLines(true),
    insertCols: () => insertLines(false),
    deleteRows: () => deleteLines(true),
    deleteCols: () => deleteLines(false),
    ...deslocar,
    ...comandosAreaTransferencia(app),
    ...classificar,
    ...comandosFiltro(app, classificar),
    hideSelected,
    setFreeze,
    // Short forms the ribbon, menus and keys call.
    freezeAtCell: () => setFreeze(grid().sel.active.r, grid().sel.active.c),
    freezeTopRow: () => setFreeze(1, folha().freeze.cols),
    freezeFirstCol: () => setFreeze(folha().freeze.rows, 1),
    unfreeze: () => setFreeze(0, 0),
    hideRows: () => hideSelected('row', true),
    hideCols: () => hideSelected('col', true),
    unhideRows: () => hideSelected('row', false),
    unhideCols: () => hideSelected('col', false),
    clearContents: () => clearSelection('content'),
    clearFormats: () => clearSelection('formats'),
    clearAll: () => clearSelection('all'),
    bold: () => formato.toggleStyle('b'),
    italic: () => formato.toggleStyle('i'),
    underline: () => formato.toggleStyle('u'),
    strike: () => formato.toggleStyle('st'),
    undo: () => wb().undo(),
    redo: () => wb().redo(),
  };
  return A;
}
