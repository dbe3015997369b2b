// The grid's selection (`GridSelection`): {ranges, active, anchor}, the last
// range being the current one. Ranges are kept normalised and grown by every
// merge they touch. Methods of GridView (see grade.js).
import { normalizeRange, rangeContains, isWholeColumns, isWholeRows } from '../folha.js';
import { LAST_ROW, LAST_COL } from '../valores.js';

const MAX_RODADAS_MESCLA = 20;
const MAX_INDICES = { col: 2000, row: 20000 };
// Keys closer together than this are a burst (see avisarSelecao).
const RAJADA_AVISO_MS = 150;

const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));
const intercepta = (a, b) => a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;

/** A deep copy of a selection. */
export function copySelection(sel) {
  return {
    ranges: sel.ranges.map((g) => ({ r1: g.r1, c1: g.c1, r2: g.r2, c2: g.c2 })),
    active: { r: sel.active.r, c: sel.active.c },
    anchor: { r: sel.anchor.r, c: sel.anchor.c },
  };
}

/** A range clamped to the sheet, with whole numbers. */
function dentroDaFolha(g) {
  const n = normalizeRange(g);
  const lin = (v) => clamp(Math.trunc(v) || 0, 0, LAST_ROW);
  const col = (v) => clamp(Math.trunc(v) || 0, 0, LAST_COL);
  return { r1: lin(n.r1), c1: col(n.c1), r2: lin(n.r2), c2: col(n.c2) };
}

export const metodosSelecao = {
  /** The current range (the last one). */
  get curRange() { return this.sel.ranges[this.sel.ranges.length - 1]; },

  /** The range grown by every merge that intersects it, until nothing changes. */
  expandMerges(range) {
    const g = { ...normalizeRange(range) };
    const merges = this.sheet.merges;
    if (!merges.length) return g;
    for (let rodada = 0; rodada < MAX_RODADAS_MESCLA; rodada++) {
      let mudou = false;
      for (const m of merges) {
        if (!intercepta(g, m)) continue;
        if (m.r1 < g.r1) { g.r1 = m.r1; mudou = true; }
        if (m.c1 < g.c1) { g.c1 = m.c1; mudou = true; }
        if (m.r2 > g.r2) { g.r2 = m.r2; mudou = true; }
        if (m.c2 > g.c2) { g.c2 = m.c2; mudou = true; }
      }
      if (!mudou) break;
    }
    return g;
  },

  /**
   * Selects the ranges (normalised, merge-expanded); active defaults to the
   * top-left of the last range, anchor to the active cell. Scrolls the
   * active cell into view unless `scroll` is false; repaints the overlay and
   * tells the application.
   */
  select(ranges, active, anchor, { scroll = true } = {}) {
    const lista = (ranges.length ? ranges : [{ r1: 0, c1: 0, r2: 0, c2: 0 }]).map((g) => this.expandMerges(dentroDaFolha(g)));
    const ult = lista[lista.length - 1];
    const ativo = active ? { r: clamp(active.r, 0, LAST_ROW), c: clamp(active.c, 0, LAST_COL) } : { r: ult.r1, c: ult.c1 };
    const ancora = anchor ? { r: clamp(anchor.r, 0, LAST_ROW), c: clamp(anchor.c, 0, LAST_COL) } : { ...ativo };
    this.sel = { ranges: lista, active: ativo, anchor: ancora };
    if (scroll) this.ensureVisible(ativo.r, ativo.c);
    this.invalidateOver();
    this.avisarSelecao();
  },

  /**
   * Tells the application the selection changed (formula bar, name box,
   * ribbon, status bar). Inside a burst of keys (a key held down) that is
   * once, when the burst ends: the page then has time for every press.
   */
  avisarSelecao() {
    // The window is asked for only with a timer to set or clear: grids built without one tell at once.
    const win = () => this.host.ownerDocument.defaultView;
    if (this.avisoAdiado) { win().clearTimeout(this.avisoAdiado); this.avisoAdiado = 0; }
    if (!(this.rajada && performance.now() - this.ultimaTecla < RAJADA_AVISO_MS)) {
      this.hooks.onSelect();
      return;
    }
    this.avisoAdiado = win().setTimeout(() => {
      this.avisoAdiado = 0;
      this.hooks.onSelect();
    }, RAJADA_AVISO_MS);
  },

  /** Selects one cell (its whole merge, anchor active), clamped to the sheet. */
  selectCell(r, c, scroll = true) {
    const rr = clamp(Math.trunc(r) || 0, 0, LAST_ROW);
    const cc = clamp(Math.trunc(c) || 0, 0, LAST_COL);
    const m = this.sheet.mergeAt(rr, cc);
    if (m) this.select([m], { r: m.r1, c: m.c1 }, { r: m.r1, c: m.c1 }, { scroll });
    else this.select([{ r1: rr, c1: cc, r2: rr, c2: cc }], { r: rr, c: cc }, { r: rr, c: cc }, { scroll });
  },

  /** Writes the scroll position and a copy of the selection into the sheet's view. */
  saveView() {
    this.sheet.view = { scrollX: this.scrollX, scrollY: this.scrollY, sel: copySelection(this.sel) };
  },

  /** True when some range covers the cell. */
  isSelected(r, c) { return this.sel.ranges.some((g) => rangeContains(g, r, c)); },

  /**
   * The columns of every whole-column range (at most 2,000) or the rows of
   * every whole-row range (at most 20,000), ascending.
   */
  selectedIndices(axis) {
    const col = axis === 'col';
    const max = MAX_INDICES[col ? 'col' : 'row'];
    const out = new Set();
    for (const g of this.sel.ranges) {
      if (col ? !isWholeColumns(g) : !isWholeRows(g)) continue;
      for (let i = col ? g.c1 : g.r1; i <= (col ? g.c2 : g.r2) && out.size < max; i++) out.add(i);
    }
    return [...out].sort((a, b) => a - b);
  },

  /** True when the selection is one range of more than one cell whose active cell is in no merge. */
  multiCell() {
    if (this.sel.ranges.length !== 1) return false;
    const g = this.sel.ranges[0];
    if (g.r1 === g.r2 && g.c1 === g.c2) return false;
    return !this.sheet.mergeAt(this.sel.active.r, this.sel.active.c);
  },
};
