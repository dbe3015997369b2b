// Where lines of the sheet stand on the screen: headers, the frozen and the
// scrolling pane segments of each axis, scroll limits, the line under a
// pointer and the scrolling that brings a cell into view. Methods of
// GridView (see grade.js); they read the grid's fields `sheet`, `zoom`, `w`,
// `h`, `scrollX`, `scrollY`, `showHeaders`, `hdrW` and `sel`.
import { LAST_ROW, LAST_COL } from '../valores.js';
import { keyRow, COLS } from '../folha.js';
import { METRICA } from './tema.js';

const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));

/** Number of decimal digits of a positive integer. */
const digitos = (n) => String(Math.max(1, Math.floor(n))).length;

// Everything one axis needs: 'row' or 'col'.
function eixo(g, axis) {
  const s = g.sheet;
  if (axis === 'row') {
    return { sizes: s.rowH, n: s.freeze.rows, cab: g.hdrHeight(), tela: g.h, scroll: g.scrollY, ultima: LAST_ROW };
  }
  return { sizes: s.colW, n: s.freeze.cols, cab: g.hdrW, tela: g.w, scroll: g.scrollX, ultima: LAST_COL };
}

export const metodosGeometria = {
  /** Height of the column headers on screen; 0 when headers are hidden. */
  hdrHeight() { return this.showHeaders ? METRICA.alturaCabecalho * this.zoom : 0; },

  /** Width of the row headers for the rows in view (at least two digits). */
  computeHdrW() {
    if (!this.showHeaders) return 0;
    const s = this.sheet;
    const fundo = s.rowH.at(s.rowH.offset(s.freeze.rows) + this.scrollY + this.h / this.zoom);
    const n = Math.max(this.sel.active.r, fundo) + 1;
    const d = Math.max(2, digitos(n));
    return Math.round((d * 8 + 16) * this.zoom);
  },

  get frozenW() { return this.sheet.colW.offset(this.sheet.freeze.cols); },
  get frozenH() { return this.sheet.rowH.offset(this.sheet.freeze.rows); },

  /** The line at a sheet pixel of an axis. */
  at(axis, px) { return (axis === 'row' ? this.sheet.rowH : this.sheet.colW).at(px); },

  /** The largest scroll position on each axis. */
  maxScroll() {
    const s = this.sheet;
    return {
      x: Math.max(0, s.colW.total() - (this.w - this.hdrW) / this.zoom - this.frozenW),
      y: Math.max(0, s.rowH.total() - (this.h - this.hdrHeight()) / this.zoom - this.frozenH),
    };
  },

  /**
   * The used size of the sheet for the scroll bars: contents from the
   * engine, style entries and merges. The scan of the style entries is kept
   * while the sheet's style map and merge list are the same objects of the
   * same size, so that a change of one cell's value does not rescan
   * thousands of styled cells on every paint. Navigation keys read the
   * model's exact extent instead.
   */
  usedExtent() {
    const s = this.sheet;
    const d = this.wb.dims(s);
    let c = this.extensaoEstilos;
    if (!c || c.sheet !== s || c.cells !== s.cells || c.n !== s.cells.size || c.merges !== s.merges) {
      let rows = 0;
      let cols = 0;
      for (const k of s.cells.keys()) {
        const r = keyRow(k);
        if (r + 1 > rows) rows = r + 1;
        if (k - r * COLS + 1 > cols) cols = k - r * COLS + 1;
      }
      for (const m of s.merges) {
        rows = Math.max(rows, m.r2 + 1);
        cols = Math.max(cols, m.c2 + 1);
      }
      c = { sheet: s, cells: s.cells, n: s.cells.size, merges: s.merges, rows, cols };
      this.extensaoEstilos = c;
    }
    return { rows: Math.max(d.rows, c.rows), cols: Math.max(d.cols, c.cols) };
  },

  /**
   * The scrollable length of each axis in sheet pixels: the used area or the
   * current view, whichever reaches further, and 60% of a screen beyond it.
   */
  extent() {
    const s = this.sheet;
    const usado = this.usedExtent();
    const a = this.sel.active;
    const vx = (this.w - this.hdrW) / this.zoom;
    const vy = (this.h - this.hdrHeight()) / this.zoom;
    const X = Math.max(s.colW.offset(usado.cols), s.colW.offset(Math.min(a.c + 1, LAST_COL + 1)));
    const Y = Math.max(s.rowH.offset(usado.rows), s.rowH.offset(Math.min(a.r + 1, LAST_ROW + 1)));
    return {
      x: Math.max(X, this.frozenW + this.scrollX + vx) + 0.6 * vx,
      y: Math.max(Y, this.frozenH + this.scrollY + vy) + 0.6 * vy,
    };
  },

  /** Moves the view, clamped to 0..maxScroll; repaints when it moved. */
  scrollTo(x, y) {
    const m = this.maxScroll();
    const nx = clamp(Number.isFinite(x) ? x : 0, 0, m.x);
    const ny = clamp(Number.isFinite(y) ? y : 0, 0, m.y);
    if (nx === this.scrollX && ny === this.scrollY) return false;
    this.scrollX = nx;
    this.scrollY = ny;
    this.invalidate();
    return true;
  },

  get scrollPos() { return { x: this.scrollX, y: this.scrollY }; },

  /** Scrolls so that the cell (or the merge around it) is in view; frozen lines never scroll. */
  ensureVisible(r, c) {
    const m = this.sheet.mergeAt(r, c) ?? { r1: r, c1: c, r2: r, c2: c };
    const s = this.sheet;
    let { scrollX: x, scrollY: y } = this;
    const vista = (tela, cab, congelado) => Math.max(0, (tela - cab - METRICA.barra) / this.zoom - congelado);
    const ajustar = (pos, sizes, n, congelado, i1, i2, v) => {
      if (i1 < n) return pos;
      const ini = sizes.offset(i1) - congelado;
      const fim = sizes.offset(i2 + 1) - congelado;
      if (ini < pos) return ini;
      if (fim > pos + v) return Math.min(ini, fim - v);
      return pos;
    };
    x = ajustar(x, s.colW, s.freeze.cols, this.frozenW, m.c1, m.c2, vista(this.w, this.hdrW, this.frozenW));
    y = ajustar(y, s.rowH, s.freeze.rows, this.frozenH, m.r1, m.r2, vista(this.h, this.hdrHeight(), this.frozenH));
    this.scrollTo(x, y);
  },

  /**
   * The segments of an axis: the frozen one when lines are frozen, and
   * always the scrolling one. {from, to, org, base, lo, hi}.
   */
  segs(axis) {
    const { sizes, n, cab, tela, scroll, ultima } = eixo(this, axis);
    const z = this.zoom;
    const congelado = sizes.offset(n);
    const out = [];
    if (n > 0) out.push({ from: 0, to: n - 1, org: cab, base: 0, lo: cab, hi: cab + congelado * z, frozen: true });
    const u = cab + congelado * z;
    const base = congelado + scroll;
    out.push({
      from: Math.max(n, sizes.at(base)),
      to: Math.min(ultima, sizes.at(base + (tela - u) / z) + 1),
      org: u, base, lo: u, hi: Math.max(u, tela), frozen: false,
    });
    return out;
  },

  /** Screen position of the start of line i in a segment. */
  pos(seg, sizes, i) { return seg.org + (sizes.offset(i) - seg.base) * this.zoom; },

  /** Every row segment with every column segment, frozen rows first. */
  panes() {
    const linhas = this.segs('row');
    const colunas = this.segs('col');
    const out = [];
    for (const rows of linhas) for (const cols of colunas) out.push({ rows, cols });
    return out;
  },

  /** A range's rectangle on screen in a pane (it may reach outside the pane). */
  rectIn(pane, g) {
    const s = this.sheet;
    const x = this.pos(pane.cols, s.colW, g.c1);
    const y = this.pos(pane.rows, s.rowH, g.r1);
    return { x, y, w: this.pos(pane.cols, s.colW, g.c2 + 1) - x, h: this.pos(pane.rows, s.rowH, g.r2 + 1) - y };
  },

  /** Rectangle of a cell (or its merge) in the pane holding its top-left line. */
  cellScreenRect(r, c) {
    const m = this.sheet.mergeAt(r, c) ?? { r1: r, c1: c, r2: r, c2: c };
    const achar = (lista, i) => lista.find((sg) => sg.from <= i && i <= sg.to) ?? lista[lista.length - 1];
    return this.rectIn({ rows: achar(this.segs('row'), m.r1), cols: achar(this.segs('col'), m.c1) }, m);
  },

  /** The same rectangle in page coordinates. */
  cellClientRect(r, c) {
    const q = this.cellScreenRect(r, c);
    const b = this.host.getBoundingClientRect();
    return { x: b.left + q.x, y: b.top + q.y, w: q.w, h: q.h, left: b.left + q.x, top: b.top + q.y };
  },

  /**
   * The line under a screen position of an axis: inside the frozen area one
   * of its lines, else a line of the scrolling pane.
   */
  idxAt(axis, p) {
    const { sizes, n, cab, scroll, ultima } = eixo(this, axis);
    const z = this.zoom;
    const congelado = sizes.offset(n);
    if (n > 0 && p < cab + congelado * z) return Math.min(n - 1, sizes.at(Math.max(0, (p - cab) / z)));
    return clamp(sizes.at(congelado + scroll + (p - cab - congelado * z) / z), n, ultima);
  },

  // Lines fully or partly shown by the scrolling pane, before the scroll bar.
  linhasVisiveis(axis) {
    const { sizes, n, cab, tela } = eixo(this, axis);
    const seg = this.segs(axis).at(-1);
    const fim = sizes.at(seg.base + (tela - METRICA.barra - seg.lo) / this.zoom);
    return Math.max(1, fim - seg.from);
  },

  visibleRows() { return this.linhasVisiveis('row'); },
  visibleCols() { return this.linhasVisiveis('col'); },

  /** First row and column of the scrolling pane. */
  firstVisible() { return { r: this.segs('row').at(-1).from, c: this.segs('col').at(-1).from }; },
};
