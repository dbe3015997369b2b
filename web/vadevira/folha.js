// One sheet of the workbook model: everything about it except cell contents
// and values, which the engine keeps. Styles per cell, row and column, merged
// areas, line sizes, frozen panes, filter, validations, conditional formats,
// print settings and the view the grid left it in.
import { AxisSizes } from './eixo.js';
import { LAST_ROW, LAST_COL } from './valores.js';

export const ROWS = LAST_ROW + 1;
export const COLS = LAST_COL + 1;

/** Key of a cell inside its sheet: row × 16384 + column. */
export const cellKey = (r, c) => r * COLS + c;
export const keyRow = (k) => Math.floor(k / COLS);
export const keyCol = (k) => k % COLS;

/** The range with its corners ordered: {r1 ≤ r2, c1 ≤ c2}. */
export function normalizeRange({ r1, c1, r2, c2 }) {
  return { r1: Math.min(r1, r2), c1: Math.min(c1, c2), r2: Math.max(r1, r2), c2: Math.max(c1, c2) };
}

export function rangeContains(range, r, c) {
  return range.r1 <= r && r <= range.r2 && range.c1 <= c && c <= range.c2;
}

export const isWholeColumns = (g) => g.r1 === 0 && g.r2 === LAST_ROW;
export const isWholeRows = (g) => g.c1 === 0 && g.c2 === LAST_COL;

export function defaultPrintSettings() {
  return { landscape: false, paper: 'A4', margin: 'normal', fitWidth: true, gridlines: false, breaksR: [] };
}

export function defaultView() {
  const a1 = { r: 0, c: 0 };
  return { scrollX: 0, scrollY: 0, sel: { ranges: [{ r1: 0, c1: 0, r2: 0, c2: 0 }], active: { ...a1 }, anchor: { ...a1 } } };
}

export class SheetModel {
  /** A sheet bound to the engine's sheet `id`, named `name`, recording into journal `jr`. */
  constructor(id, name, jr) {
    this.id = id;
    this.name = name;
    this.cells = new Map(); // cellKey → style id; 0 overrides row and column styles
    this.rowStyle = new Map();
    this.colStyle = new Map();
    this.merges = [];
    this.freeze = { rows: 0, cols: 0 };
    this.hidden = false;
    this.showGrid = true;
    this.tabColor = undefined;
    this.filter = null;
    this.validations = [];
    this.condFormats = [];
    this.print = defaultPrintSettings();
    this.view = defaultView();
    this.colW = new AxisSizes(64, COLS, jr);
    this.rowH = new AxisSizes(20, ROWS, jr);
    this.mergeCache = { src: null, byAnchor: new Map() };
  }

  /** Anchor key → merge, rebuilt only when the merges list is another object. */
  mergeAnchors() {
    if (this.mergeCache.src !== this.merges) {
      const byAnchor = new Map();
      for (const m of this.merges) byAnchor.set(cellKey(m.r1, m.c1), m);
      this.mergeCache = { src: this.merges, byAnchor };
    }
    return this.mergeCache.byAnchor;
  }

  /** The first merge that holds the cell, or null. */
  mergeAt(r, c) {
    return this.merges.find((m) => rangeContains(m, r, c)) ?? null;
  }
}
