// Inserting and deleting cells: the cells beside the current range move to
// make room or to close the gap. Contents move in the engine (references
// follow them); style entries move with them. Merges, validations,
// conditional formats and the filter stay where they are.
import { cellKey, keyRow, keyCol, normalizeRange, ROWS, COLS } from './folha.js';

export const MSG_SEM_ESPACO = 'Não há espaço para inserir: as células preenchidas passariam do fim da planilha.';

/** The cells map with the block's entries moved by (dr, dc), replacing those at the destination. */
export function moverEstilos(cells, g, dr, dc) {
  const dentro = (r, c, x) => r >= x.r1 && r <= x.r2 && c >= x.c1 && c <= x.c2;
  const destino = { r1: g.r1 + dr, c1: g.c1 + dc, r2: g.r2 + dr, c2: g.c2 + dc };
  const out = new Map();
  const movidas = [];
  for (const [k, id] of cells) {
    const r = keyRow(k);
    const c = keyCol(k);
    if (dentro(r, c, g)) movidas.push([cellKey(r + dr, c + dc), id]);
    else if (!dentro(r, c, destino)) out.set(k, id);
  }
  for (const [k, id] of movidas) out.set(k, id);
  return out;
}

/** The insert and delete cell commands of `app`; `limparFormatos(sheet, range)` clears a range's formats. */
export function comandosDeslocar(app, { limparFormatos }) {
  const wb = () => app.wb;
  const grid = () => app.grid;

  // Moves a block's contents and style entries by (dr, dc); inside the open step.
  function moverBloco(sheet, g, dr, dc) {
    wb().hfq(() => wb().hf.moveCells(
      { start: wb().addr(sheet, g.r1, g.c1), end: wb().addr(sheet, g.r2, g.c2) },
      wb().addr(sheet, g.r1 + dr, g.c1 + dc),
    ));
    wb().jr.field(sheet, 'cells', moverEstilos(sheet.cells, g, dr, dc));
  }

  /** "down" or "right": the cells from the current range on move away by its height or width. */
  function insertCellsShift(direction) {
    const sheet = grid().sheet;
    const g = normalizeRange(grid().curRange);
    const { rows, cols } = wb().extent(sheet);
    const baixo = direction === 'down';
    const bloco = baixo ? { ...g, r2: Math.max(rows - 1, g.r2) } : { ...g, c2: Math.max(cols - 1, g.c2) };
    const dr = baixo ? g.r2 - g.r1 + 1 : 0;
    const dc = baixo ? 0 : g.c2 - g.c1 + 1;
    if (bloco.r2 + dr >= ROWS || bloco.c2 + dc >= COLS) {
      app.alertBox(MSG_SEM_ESPACO);
      return false;
    }
    wb().tx('Inserir Células', () => moverBloco(sheet, bloco, dr, dc));
    return true;
  }

  /** "up" or "left": the current range is cleared and the cells below (to the right) close the gap. */
  function deleteCellsShift(direction) {
    const sheet = grid().sheet;
    const g = normalizeRange(grid().curRange);
    const { rows, cols } = wb().extent(sheet);
    const cima = direction === 'up';
    wb().tx('Excluir Células', () => {
      wb().clearContents(sheet, g);
      limparFormatos(sheet, g);
      if (cima && rows - 1 > g.r2) moverBloco(sheet, { ...g, r1: g.r2 + 1, r2: rows - 1 }, -(g.r2 - g.r1 + 1), 0);
      else if (!cima && cols - 1 > g.c2) moverBloco(sheet, { ...g, c1: g.c2 + 1, c2: cols - 1 }, 0, -(g.c2 - g.c1 + 1));
    });
  }

  return { insertCellsShift, deleteCellsShift };
}
