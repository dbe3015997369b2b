// The pointer over the grid: hit zones, what a press does in each of them,
// drags (select, whole lines, resize, fill, move, reference picking) with
// automatic scrolling at the edges, the double click and the wheel.
// Methods of GridView.
import { LAST_ROW, LAST_COL } from '../valores.js';
import { METRICA } from './tema.js';

const BORDA_REDIMENSIONAR = 4;
const RAIO_ALCA = 5;
const BORDA_SELECAO = 3;
const AUTO_ROLAGEM_MS = 40;
const AUTO_ROLAGEM_PX = 25;
const FATOR_ZOOM = 1.1;
const LINHA_RODA = 20;

const svg = (corpo, x, y, reserva) => `url("data:image/svg+xml,${encodeURIComponent(corpo)}") ${x} ${y}, ${reserva}`;
const CURSOR = Object.freeze({
  cell: svg('<svg xmlns="http://www.w3.org/2000/svg" width="22" height="22"><path d="M8 2h6v6h6v6h-6v6H8v-6H2V8h6z" fill="#fff" stroke="#000"/></svg>', 11, 11, 'cell'),
  colHdr: svg('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M6 1h4v8h4l-6 6-6-6h4z" fill="#000" stroke="#fff"/></svg>', 8, 14, 's-resize'),
  rowHdr: svg('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="M1 6h8V2l6 6-6 6v-4H1z" fill="#000" stroke="#fff"/></svg>', 14, 8, 'e-resize'),
  colResize: 'col-resize',
  rowResize: 'row-resize',
  fill: 'crosshair',
  selBorder: 'move',
});

const dentroDe = (x, y, q) => q && x >= q.x && x <= q.x + q.w && y >= q.y && y <= q.y + q.h;
const ehMac = (nav) => /Mac/i.test(nav?.platform ?? '');

export const metodosPonteiro = {
  /** Host-relative coordinates of a mouse event. */
  local(e) {
    const b = this.host.getBoundingClientRect();
    return { x: e.clientX - b.left, y: e.clientY - b.top };
  },

  naFaixaDasBarras(x, y) { return x >= this.w - METRICA.barra || y >= this.h - METRICA.barra; },

  // Screen position of the far edge of line i on an axis, in the segment that shows it.
  bordaDaLinha(axis, i) {
    const segs = this.segs(axis);
    const seg = segs.find((s) => s.from <= i && i <= s.to) ?? segs[segs.length - 1];
    return this.pos(seg, axis === 'col' ? this.sheet.colW : this.sheet.rowH, i + 1);
  },

  /** The zone under a host-relative point: {zone, r, c, …}. */
  hit(x, y) {
    const hh = this.hdrHeight();
    const hw = this.hdrW;
    if (this.showHeaders && x < hw && y < hh) return { zone: 'corner' };
    if (this.showHeaders && y < hh) {
      const c = this.idxAt('col', x);
      for (const cc of [c, c - 1, c + 1]) {
        if (cc < 0 || cc > LAST_COL) continue;
        if (x > hw && Math.abs(x - this.bordaDaLinha('col', cc)) <= BORDA_REDIMENSIONAR) return { zone: 'colResize', c: cc };
      }
      return { zone: 'colHdr', c };
    }
    if (this.showHeaders && x < hw) {
      const r = this.idxAt('row', y);
      for (const rr of [r, r - 1, r + 1]) {
        if (rr < 0 || rr > LAST_ROW) continue;
        if (y > hh && Math.abs(y - this.bordaDaLinha('row', rr)) <= BORDA_REDIMENSIONAR) return { zone: 'rowResize', r: rr };
      }
      return { zone: 'rowHdr', r };
    }
    const r = this.idxAt('row', y);
    const c = this.idxAt('col', x);
    const g = this.curRange;
    const panes = this.panes();
    const noPainel = (p) => x >= p.cols.lo && x <= p.cols.hi && y >= p.rows.lo && y <= p.rows.hi;
    if (!this.edit) {
      for (const p of panes) {
        const alca = this.caixaAlca(p, g);
        if (alca && Math.abs(x - alca.x) <= RAIO_ALCA && Math.abs(y - alca.y) <= RAIO_ALCA) return { zone: 'fill', r, c };
      }
    }
    const botao = this.filterBtns.find((b) => dentroDe(x, y, b));
    if (botao) return { zone: 'filterBtn', r, c: botao.c, box: botao };
    if (this.valBtn && dentroDe(x, y, this.valBtn)) return { zone: 'valBtn', r: this.valBtn.r, c: this.valBtn.c, box: this.valBtn };
    if (!this.edit) {
      const t = BORDA_SELECAO;
      for (const p of panes) {
        if (!noPainel(p)) continue;
        const q = this.rectIn(p, g);
        const naVertical = y >= q.y - t && y <= q.y + q.h + t;
        const naHorizontal = x >= q.x - t && x <= q.x + q.w + t;
        if ((naVertical && (Math.abs(x - q.x) <= t || Math.abs(x - q.x - q.w) <= t))
          || (naHorizontal && (Math.abs(y - q.y) <= t || Math.abs(y - q.y - q.h) <= t))) return { zone: 'selBorder', r, c };
      }
    }
    return { zone: 'cell', r, c };
  },

  atualizarCursor(x, y) {
    if (this.drag) return;
    let cursor = 'default';
    if (!this.naFaixaDasBarras(x, y)) {
      const z = this.hit(x, y).zone;
      cursor = z === 'cell' ? CURSOR.cell : CURSOR[z] ?? 'default';
    }
    if (this.cursorAtual !== cursor) {
      this.cursorAtual = cursor;
      this.host.style.cursor = cursor;
    }
  },

  onMouseDown(e) {
    const alvo = e.target;
    if (alvo.closest?.('.sb, .sb-corner, .g-suggest')) return;
    if (this.edit && alvo === this.proxy) return;
    const { x, y } = this.local(e);
    if (this.naFaixaDasBarras(x, y)) return;
    const mac = ehMac(this.host.ownerDocument.defaultView?.navigator);
    const contexto = e.button === 2 || (mac && e.ctrlKey && e.button === 0);
    const aditivo = e.ctrlKey || e.metaKey;
    e.preventDefault();
    this.fecharSugestoes();
    const h = this.hit(x, y);
    if (this.edit) {
      if (!contexto && e.button === 0 && h.zone === 'cell' && this.canPoint()) {
        this.pointStart(h.r, h.c, e.shiftKey);
        const p = this.edit.point;
        this.drag = { kind: 'point', r: p ? p.anchor.r : h.r, c: p ? p.anchor.c : h.c, ar: h.r, ac: h.c };
        return;
      }
      if (!this.commitEdit()) return;
    }
    if (contexto) {
      this.cliqueDeContexto(h, e);
      return;
    }
    if (e.button !== 0) return;
    this.pressionar(h, e, aditivo, x, y);
  },

  cliqueDeContexto(h, e) {
    const s = this.sel;
    const inteiras = (teste) => s.ranges.some(teste);
    if (h.zone === 'colHdr' || h.zone === 'colResize') {
      if (!inteiras((g) => g.r1 === 0 && g.r2 === LAST_ROW && g.c1 <= h.c && h.c <= g.c2)) {
        this.select([{ r1: 0, c1: h.c, r2: LAST_ROW, c2: h.c }], { r: 0, c: h.c }, { r: 0, c: h.c }, { scroll: false });
      }
      this.hooks.contextMenu('col', e);
    } else if (h.zone === 'rowHdr' || h.zone === 'rowResize') {
      if (!inteiras((g) => g.c1 === 0 && g.c2 === LAST_COL && g.r1 <= h.r && h.r <= g.r2)) {
        this.select([{ r1: h.r, c1: 0, r2: h.r, c2: LAST_COL }], { r: h.r, c: 0 }, { r: h.r, c: 0 }, { scroll: false });
      }
      this.hooks.contextMenu('row', e);
    } else if (h.zone === 'corner') {
      this.hooks.contextMenu('corner', e);
    } else {
      if (!this.isSelected(h.r, h.c)) this.selectCell(h.r, h.c, false);
      this.hooks.contextMenu('cell', e);
    }
  },

  pressionar(h, e, aditivo, x, y) {
    const s = this.sel;
    const folha = this.sheet;
    switch (h.zone) {
      case 'corner':
        this.select([{ r1: 0, c1: 0, r2: LAST_ROW, c2: LAST_COL }], s.active, s.active, { scroll: false });
        return;
      case 'colResize':
      case 'rowResize': {
        const axis = h.zone === 'colResize' ? 'col' : 'row';
        const i = axis === 'col' ? h.c : h.r;
        const selecionadas = this.selectedIndices(axis);
        this.drag = {
          kind: 'resize', axis, idx: selecionadas.includes(i) ? selecionadas : [i], start: axis === 'col' ? x : y,
          base: (axis === 'col' ? folha.colW : folha.rowH).sizeOf(i), guide: axis === 'col' ? x : y, anchor: i, newSize: undefined,
        };
        this.invalidateOver();
        return;
      }
      case 'colHdr':
      case 'rowHdr': {
        const col = h.zone === 'colHdr';
        const inteira = (a, b) => (col ? { r1: 0, c1: a, r2: LAST_ROW, c2: b } : { r1: a, c1: 0, r2: b, c2: LAST_COL });
        if (e.shiftKey) {
          const de = col ? s.anchor.c : s.anchor.r;
          const ranges = s.ranges.slice(0, -1);
          ranges.push(inteira(de, col ? h.c : h.r));
          this.select(ranges, s.active, s.anchor, { scroll: false });
          this.drag = col ? { kind: 'selcol', c: de, additive: true } : { kind: 'selrow', r: de, additive: true };
          return;
        }
        const i = col ? h.c : h.r;
        const primeira = this.firstVisible();
        const ativo = col ? { r: primeira.r, c: i } : { r: i, c: primeira.c };
        const ranges = aditivo ? [...s.ranges, inteira(i, i)] : [inteira(i, i)];
        this.select(ranges, ativo, ativo, { scroll: false });
        this.drag = col ? { kind: 'selcol', c: i, additive: aditivo } : { kind: 'selrow', r: i, additive: aditivo };
        return;
      }
      case 'fill':
        this.drag = { kind: 'fill', src: { ...this.curRange }, preview: null, target: null };
        return;
      case 'filterBtn':
        this.hooks.filterButton(h.c, this.paraPagina(h.box));
        return;
      case 'valBtn':
        this.hooks.validationButton(h.r, h.c, this.paraPagina(h.box));
        return;
      case 'selBorder':
        if (!e.shiftKey) {
          this.drag = { kind: 'move', src: { ...this.curRange }, r0: h.r, c0: h.c, dr: 0, dc: 0, preview: null, copy: aditivo };
          return;
        }
      // falls through: Shift on the border extends like a cell.
      default: {
        this.tabStartCol = null;
        if (e.shiftKey) {
          const ranges = s.ranges.slice(0, -1);
          ranges.push({ r1: s.anchor.r, c1: s.anchor.c, r2: h.r, c2: h.c });
          this.select(ranges, s.active, s.anchor, { scroll: false });
          this.drag = { kind: 'select', ar: s.anchor.r, ac: s.anchor.c };
          return;
        }
        const m = folha.mergeAt(h.r, h.c) ?? { r1: h.r, c1: h.c, r2: h.r, c2: h.c };
        const p = { r: m.r1, c: m.c1 };
        this.select(aditivo ? [...s.ranges, m] : [m], p, p, { scroll: false });
        this.drag = { kind: 'select', ar: p.r, ac: p.c };
      }
    }
  },

  /** A host-relative box in page coordinates. */
  paraPagina(q) {
    const b = this.host.getBoundingClientRect();
    return { x: b.left + q.x, y: b.top + q.y, w: q.w, h: q.h, left: b.left + q.x, top: b.top + q.y, width: q.w, height: q.h };
  },

  onMouseMove(e) {
    const { x, y } = this.local(e);
    this.lastMouse = { x, y, ctrl: e.ctrlKey || e.metaKey, alt: e.altKey };
    if (!this.drag) {
      if (e.target === this.host || this.host.contains(e.target)) this.atualizarCursor(x, y);
      return;
    }
    this.conferirAutoRolagem();
    this.avaliarArrasto();
  },

  // Starts or stops the automatic scrolling of a drag at the grid's edges.
  conferirAutoRolagem() {
    const d = this.drag;
    const m = this.lastMouse;
    const rola = d && ['select', 'selcol', 'selrow', 'point', 'fill'].includes(d.kind);
    const dx = !rola ? 0 : m.x < this.segs('col').at(-1).lo && this.scrollX > 0 ? -1 : m.x > this.w - METRICA.barra ? 1 : 0;
    const dy = !rola ? 0 : m.y < this.segs('row').at(-1).lo && this.scrollY > 0 ? -1 : m.y > this.h - METRICA.barra ? 1 : 0;
    const win = this.host.ownerDocument.defaultView;
    if (!dx && !dy) {
      if (this.autoScrollTimer) { win.clearInterval(this.autoScrollTimer); this.autoScrollTimer = null; }
      return;
    }
    this.autoRolagem = { dx, dy };
    if (this.autoScrollTimer) return;
    this.autoScrollTimer = win.setInterval(() => {
      const a = this.autoRolagem;
      const p = AUTO_ROLAGEM_PX / this.zoom;
      this.scrollTo(this.scrollX + a.dx * p, this.scrollY + a.dy * p);
      this.avaliarArrasto();
      this.conferirAutoRolagem();
    }, AUTO_ROLAGEM_MS);
  },

  /** Applies the drag to the last pointer position. */
  avaliarArrasto() {
    const d = this.drag;
    const m = this.lastMouse;
    if (!d || !m) return;
    const r = this.idxAt('row', Math.max(m.y, this.hdrHeight()));
    const c = this.idxAt('col', Math.max(m.x, this.hdrW));
    const s = this.sel;
    switch (d.kind) {
      case 'select': {
        const ranges = s.ranges.slice(0, -1);
        ranges.push({ r1: d.ar, c1: d.ac, r2: r, c2: c });
        this.select(ranges, s.active, s.anchor, { scroll: false });
        break;
      }
      case 'selcol':
      case 'selrow': {
        const ranges = s.ranges.slice(0, -1);
        ranges.push(d.kind === 'selcol' ? { r1: 0, c1: d.c, r2: LAST_ROW, c2: c } : { r1: d.r, c1: 0, r2: r, c2: LAST_COL });
        this.select(ranges, s.active, s.anchor, { scroll: false });
        break;
      }
      case 'resize': {
        const p = d.axis === 'col' ? m.x : m.y;
        d.newSize = Math.round(Math.max(0, d.base + (p - d.start) / this.zoom));
        d.guide = p;
        this.invalidateOver();
        break;
      }
      case 'point':
        this.pointStart(d.r, d.c, false, r, c);
        break;
      case 'fill': {
        const g = d.src;
        const abaixo = r > g.r2 ? r - g.r2 : 0;
        const acima = r < g.r1 ? g.r1 - r : 0;
        const direita = c > g.c2 ? c - g.c2 : 0;
        const esquerda = c < g.c1 ? g.c1 - c : 0;
        const linhas = Math.max(abaixo, acima);
        const colunas = Math.max(direita, esquerda);
        let alvo = null;
        if (linhas && linhas >= colunas) alvo = abaixo ? { ...g, r2: r } : { ...g, r1: r };
        else if (colunas) alvo = direita ? { ...g, c2: c } : { ...g, c1: c };
        d.preview = alvo;
        d.target = alvo;
        this.invalidateOver();
        break;
      }
      case 'move': {
        d.dr = r - d.r0;
        d.dc = c - d.c0;
        d.copy = m.ctrl || m.alt;
        const g = d.src;
        const fora = g.r1 + d.dr < 0 || g.c1 + d.dc < 0 || g.r2 + d.dr > LAST_ROW || g.c2 + d.dc > LAST_COL;
        d.preview = fora ? null : { r1: g.r1 + d.dr, c1: g.c1 + d.dc, r2: g.r2 + d.dr, c2: g.c2 + d.dc };
        this.invalidateOver();
        break;
      }
      default: break;
    }
  },

  onMouseUp() {
    const d = this.drag;
    if (!d) return;
    this.drag = null;
    const win = this.host.ownerDocument.defaultView;
    if (this.autoScrollTimer) { win.clearInterval(this.autoScrollTimer); this.autoScrollTimer = null; }
    if (d.kind === 'resize' && d.newSize !== undefined) {
      this.hooks.resized(d.axis, d.idx, d.newSize);
      this.invalidate();
    } else if (d.kind === 'fill' && d.target) {
      this.hooks.fill(d.src, d.target);
    } else if (d.kind === 'move' && (d.dr || d.dc) && d.preview) {
      this.hooks.moveRange(d.src, d.dr, d.dc, d.copy);
    }
    if (d.kind === 'point') this.focusEditor();
    else this.focus();
    this.invalidateOver();
    this.cursorAtual = null;
    if (this.lastMouse) this.atualizarCursor(this.lastMouse.x, this.lastMouse.y);
  },

  onDoubleClick(e) {
    const { x, y } = this.local(e);
    if (this.naFaixaDasBarras(x, y) || e.target.closest?.('.sb, .sb-corner, .g-suggest')) return;
    const h = this.hit(x, y);
    if (h.zone === 'colResize') {
      const sel = this.selectedIndices('col');
      this.hooks.autofit('col', sel.includes(h.c) ? sel : [h.c]);
    } else if (h.zone === 'rowResize') {
      this.hooks.autofit('row', [h.r]);
    } else if ((h.zone === 'cell' || h.zone === 'selBorder') && !this.edit) {
      this.startEdit('edit');
    }
  },

  onWheel(e) {
    e.preventDefault();
    if (e.ctrlKey || e.metaKey) {
      this.setZoom(e.deltaY < 0 ? this.zoom * FATOR_ZOOM : this.zoom / FATOR_ZOOM);
      return;
    }
    const k = e.deltaMode === 1 ? LINHA_RODA : 1;
    let dx = e.deltaMode === 2 ? e.deltaX * this.w : e.deltaX * k;
    let dy = e.deltaMode === 2 ? e.deltaY * this.h : e.deltaY * k;
    if (e.shiftKey && !dx) { dx = dy; dy = 0; }
    this.scrollTo(this.scrollX + dx / this.zoom, this.scrollY + dy / this.zoom);
  },
};
