// The editing commands of the spreadsheet (SheetCommands) built so far:
// typed entry, clearing, inserting and deleting whole rows and columns,
// bold, italic and underline, undo and redo. Each change is one
// transaction of the workbook with its undo label.
import { parseEntry } from './entrada.js';
import { isGeneralFormat } from './formatos.js';
import { ROWS, COLS } from './folha.js';

/** At most this many rows or columns are inserted at once. */
export const MAX_INSERIR = Object.freeze({ linhas: 5000, colunas: 500 });
/** At most this many lines of each range are hidden at once. */
const MAX_OCULTAR = 20001;

/** `app` gives the workbook (`wb`), the grid (`grid`) and `alertBox`. */
export function criarComandos(app) {
  const wb = () => app.wb;
  const grid = () => app.grid;
  const folha = () => grid().sheet;
  const faixas = () => grid().sel.ranges;

  /**
   * Stores typed text in a cell: the parsed content, and the format the
   * entry implies when the cell's own is General. False with a message
   * when the entry is refused.
   */
  function commitCell(sheet, r, c, texto) {
    const lido = parseEntry(texto, { validar: (f) => wb().hf.validateFormula(f) });
    if (lido.error) {
      app.alertBox(lido.error);
      return false;
    }
    wb().tx('Digitação', () => {
      wb().setContents(sheet, r, c, [[lido.content]]);
      if (lido.fmt && isGeneralFormat(wb().styleAt(sheet, r, c).nf ?? 'General')) {
        wb().patchStyle(sheet, [{ r1: r, c1: c, r2: r, c2: c }], { nf: lido.fmt });
      }
    });
    return true;
  }

  function clearContents() {
    wb().tx('Limpar conteúdo', () => { for (const g of faixas()) wb().clearContents(folha(), g); });
  }

  // The lines a command on rows (or columns) acts on: the selection's span.
  function extensaoDe(isRow) {
    const g = faixas()[0];
    return isRow ? [g.r1, g.r2 - g.r1 + 1] : [g.c1, g.c2 - g.c1 + 1];
  }

  function insertLines(isRow) {
    const [at, n] = extensaoDe(isRow);
    const limite = isRow ? MAX_INSERIR.linhas : MAX_INSERIR.colunas;
    if (n > limite) {
      app.alertBox(isRow ? `Insira no máximo ${limite} linhas de cada vez.` : `Insira no máximo ${limite} colunas de cada vez.`);
      return;
    }
    const { rows, cols } = wb().extent(folha());
    if ((isRow ? rows : cols) + n > (isRow ? ROWS : COLS)) {
      app.alertBox('Não há espaço para inserir: as células preenchidas passariam do fim da planilha.');
      return;
    }
    wb().tx(isRow ? 'Inserir linhas' : 'Inserir colunas', () => wb().insertLines(folha(), isRow, at, n));
  }

  function deleteLines(isRow) {
    const [at, n] = extensaoDe(isRow);
    wb().tx(isRow ? 'Excluir linhas' : 'Excluir colunas', () => wb().deleteLines(folha(), isRow, at, n));
  }

  /** Turns a font property on for the selection, or off when the active cell has it. */
  function toggleFont(prop, rotulo) {
    const { r, c } = grid().sel.active;
    const ligado = Boolean(wb().styleAt(folha(), r, c)[prop]);
    wb().tx(rotulo, () => wb().patchStyle(folha(), faixas(), { [prop]: !ligado }));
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

  return {
    commitCell,
    hideSelected,
    setFreeze,
    freezeAtCell: () => setFreeze(grid().sel.active.r, grid().sel.active.c),
    freezeTopRow: () => setFreeze(1, folha().freeze.cols),
    freezeFirstCol: () => setFreeze(folha().freeze.rows, 1),
    unfreeze: () => setFreeze(0, 0),
    hideRows: () => hideSelected('row', true),
    hideCols: () => hideSelected('col', true),
    unhideRows: () => hideSelected('row', false),
    unhideCols: () => hideSelected('col', false),
    clearContents,
    insertRows: () => insertLines(true),
    insertCols: () => insertLines(false),
    deleteRows: () => deleteLines(true),
    deleteCols: () => deleteLines(false),
    bold: () => toggleFont('b', 'Negrito'),
    italic: () => toggleFont('i', 'Itálico'),
    underline: () => toggleFont('u', 'Sublinhado'),
    undo: () => wb().undo(),
    redo: () => wb().redo(),
  };
}
