// Moving the active cell and growing the selection with the keyboard: one
// step over hidden lines and merges, Enter and Tab through a selected block,
// Ctrl+arrow to the edge of a block of filled cells, Home, End and the page
// keys. Methods of GridView (see grade.js).
import { LAST_ROW, LAST_COL } from '../valores.js';

const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));
const dentro = (r, c) => r >= 0 && r <= LAST_ROW && c >= 0 && c <= LAST_COL;
const sinal = (d) => (d > 0 ? 1 : d < 0 ? -1 : 0);

export const metodosNavegacao = {
  /**
   * One step from (r, c): from inside a merge the step starts at its far
   * edge in the direction of travel; hidden lines are skipped; past the
   * sheet's edge the cell stays; landing in a merge gives its anchor.
   */
  stepCell(r, c, dRows, dCols) {
    const s = this.sheet;
    const dr = sinal(dRows);
    const dc = sinal(dCols);
    const m0 = s.mergeAt(r, c);
    let rr = r;
    let cc = c;
    if (m0) {
      if (dr > 0) rr = m0.r2;
      if (dr < 0) rr = m0.r1;
      if (dc > 0) cc = m0.c2;
      if (dc < 0) cc = m0.c1;
    }
    let nr = rr + dr;
    let nc = cc + dc;
    while (dentro(nr, nc) && ((dr && s.rowH.isHidden(nr)) || (dc && s.colW.isHidden(nc)))) {
      nr += dr;
      nc += dc;
    }
    if (!dentro(nr, nc)) return { r, c };
    const m = s.mergeAt(nr, nc);
    return m ? { r: m.r1, c: m.c1 } : { r: nr, c: nc };
  },

  // The corner of the current range opposite the anchor: the end that moves.
  cantoMovel() {
    const g = this.curRange;
    const a = this.sel.anchor;
    return { r: a.r <= g.r1 ? g.r2 : g.r1, c: a.c <= g.c1 ? g.c2 : g.c1 };
  },

  // The last range becomes anchor-to-(r, c); the active cell stays.
  estenderAte(r, c) {
    const a = this.sel.anchor;
    const ranges = this.sel.ranges.slice(0, -1);
    ranges.push({ r1: a.r, c1: a.c, r2: r, c2: c });
    this.select(ranges, this.sel.active, a, { scroll: false });
    this.ensureVisible(r, c);
  },

  /** Arrow keys: one step of the active cell, or of the moving corner when extending. */
  moveActive(dRows, dCols, extend = false) {
    this.tabStartCol = null;
    if (extend) {
      const p = this.cantoMovel();
      const n = this.stepCell(p.r, p.c, dRows, dCols);
      this.estenderAte(n.r, n.c);
      return;
    }
    const n = this.stepCell(this.sel.active.r, this.sel.active.c, dRows, dCols);
    this.selectCell(n.r, n.c);
  },

  /**
   * Moves the active cell inside the current range, wrapping to the next
   * column (vertical moves) or row (sideways moves); the ranges stay.
   */
  moveInSelection(dRows, dCols) {
    const g = this.curRange;
    let { r, c } = this.sel.active;
    if (dRows) {
      r += sinal(dRows);
      if (r > g.r2) { r = g.r1; c = c + 1 > g.c2 ? g.c1 : c + 1; }
      if (r < g.r1) { r = g.r2; c = c - 1 < g.c1 ? g.c2 : c - 1; }
    } else if (dCols) {
      c += sinal(dCols);
      if (c > g.c2) { c = g.c1; r = r + 1 > g.r2 ? g.r1 : r + 1; }
      if (c < g.c1) { c = g.c2; r = r - 1 < g.r1 ? g.r2 : r - 1; }
    }
    this.select(this.sel.ranges, { r, c }, { r, c });
  },

  /** After Enter: through the selected block, else a row down (up for direction < 0). */
  moveAfterEnter(direction = 1) {
    const d = direction < 0 ? -1 : 1;
    if (this.multiCell()) {
      this.moveInSelection(d, 0);
      return;
    }
    const a = this.sel.active;
    const n = this.stepCell(a.r, a.c, d, 0);
    const c = d > 0 && this.tabStartCol !== null ? this.tabStartCol : n.c;
    this.tabStartCol = null;
    this.selectCell(n.r, c);
  },

  /** After Tab: through the selected block, else a column right (left for direction < 0). */
  moveAfterTab(direction = 1) {
    const d = direction < 0 ? -1 : 1;
    if (this.tabStartCol === null) this.tabStartCol = this.sel.active.c;
    if (this.multiCell()) {
      this.moveInSelection(0, d);
      return;
    }
    const a = this.sel.active;
    const n = this.stepCell(a.r, a.c, 0, d);
    const tab = this.tabStartCol;
    this.selectCell(n.r, n.c);
    this.tabStartCol = tab;
  },

  /**
   * Ctrl+arrow: to the last filled cell of a block, or over empty cells to
   * the next filled one, or to the sheet's edge when none lies ahead.
   */
  jumpEdge(dRows, dCols, extend = false) {
    const dr = sinal(dRows);
    const dc = sinal(dCols);
    const de = extend ? this.cantoMovel() : this.sel.active;
    const tem = (r, c) => !this.wb.isEmpty(this.sheet, r, c);
    const usado = this.wb.dims(this.sheet);
    let { r, c } = de;
    if (dentro(r + dr, c + dc)) {
      if (tem(r, c) && tem(r + dr, c + dc)) {
        r += dr;
        c += dc;
        while (dentro(r + dr, c + dc) && tem(r + dr, c + dc)) { r += dr; c += dc; }
      } else {
        r += dr;
        c += dc;
        while (!tem(r, c)) {
          if ((dr > 0 && r >= usado.rows) || (dc > 0 && c >= usado.cols)) {
            if (dr > 0) r = LAST_ROW;
            if (dc > 0) c = LAST_COL;
            break;
          }
          if ((dr < 0 && r === 0) || (dc < 0 && c === 0)) break;
          r += dr;
          c += dc;
        }
      }
    }
    this.tabStartCol = null;
    if (extend) this.estenderAte(r, c);
    else this.selectCell(r, c);
  },

  /**
   * Page Down / Page Up (sideways with `lateral`): the view and the active
   * line move by the lines in view; `extend` grows the range from the anchor.
   */
  movePage(direction, { extend = false, lateral = false } = {}) {
    const s = this.sheet;
    const d = direction < 0 ? -1 : 1;
    const a = this.sel.active;
    const primeira = this.firstVisible();
    if (lateral) {
      const n = this.visibleCols() * d;
      const c = clamp(a.c + n, 0, LAST_COL);
      const topo = clamp(primeira.c + n, s.freeze.cols, LAST_COL);
      this.scrollTo(s.colW.offset(topo) - this.frozenW, this.scrollY);
      if (extend) this.estenderAte(a.r, c);
      else this.selectCell(a.r, c, false);
    } else {
      const n = this.visibleRows() * d;
      const r = clamp(a.r + n, 0, LAST_ROW);
      const topo = clamp(primeira.r + n, s.freeze.rows, LAST_ROW);
      this.scrollTo(this.scrollX, s.rowH.offset(topo) - this.frozenH);
      if (extend) this.estenderAte(r, a.c);
      else this.selectCell(r, a.c, false);
    }
    this.ensureVisible(extend ? this.cantoMovel().r : this.sel.active.r, extend ? this.cantoMovel().c : this.sel.active.c);
  },

  /** Home: column A; Ctrl: the first cell after the frozen panes; Shift grows from the anchor. */
  moveHome({ ctrl = false, extend = false } = {}) {
    const s = this.sheet;
    const a = this.sel.anchor;
    this.tabStartCol = null;
    if (ctrl && extend) this.select([{ r1: 0, c1: 0, r2: a.r, c2: a.c }], this.sel.active, a);
    else if (ctrl) this.selectCell(s.freeze.rows, s.freeze.cols);
    else if (extend) this.select([{ r1: a.r, c1: 0, r2: a.r, c2: a.c }], this.sel.active, a);
    else this.selectCell(this.sel.active.r, 0);
  },

  /** End: the last used column of the row; Ctrl: the last used cell; Shift grows from the anchor. */
  moveEnd({ ctrl = false, extend = false } = {}) {
    const ext = this.wb.extent(this.sheet);
    const ultR = Math.max(0, ext.rows - 1);
    const ultC = Math.max(0, ext.cols - 1);
    this.tabStartCol = null;
    if (ctrl && extend) this.estenderAte(ultR, ultC);
    else if (ctrl) this.selectCell(ultR, ultC);
    else this.selectCell(this.sel.active.r, ultC);
  },
};
