// The transparent overlay canvas: selection with its fill handle, the copy
// marker, the coloured references of a formula being edited, drag previews,
// headers, frozen-pane dividers, the resize guide and the list-validation
// button. Selection changes repaint only this canvas. Methods of GridView.
import { extractRefs, colLetters } from '../formula.js';
import { isWholeColumns, isWholeRows, rangeContains } from '../folha.js';
import { LAST_ROW, LAST_COL } from '../valores.js';
import { COR, FONTES_CABECALHO, METRICA, refColor } from './tema.js';

const TOLERANCIA_ALCA = 4;
const umaCelula = (g) => g.r1 === g.r2 && g.c1 === g.c2;
const mesmo = (a, b) => a.r1 === b.r1 && a.c1 === b.c1 && a.r2 === b.r2 && a.c2 === b.c2;

export const metodosSobreposicao = {
  /** Paints the overlay now. */
  paintOver() {
    const ctx = this.ctxOver;
    ctx.setTransform(this.dpr, 0, 0, this.dpr, 0, 0);
    ctx.clearRect(0, 0, this.w, this.h);
    this.refColors = [];
    if (this.edit && this.edit.text.startsWith('=')) {
      this.refColors = extractRefs(this.edit.text).map((ref, i) => ({ ...ref, color: refColor(i) }));
    }
    for (const pane of this.panes()) this.paintSelection(ctx, pane);
    this.paintHeaders(ctx);
    this.pintarDivisorias(ctx);
    if (this.drag?.kind === 'resize' && this.drag.guide !== undefined) {
      ctx.save();
      ctx.strokeStyle = COR.guia;
      ctx.lineWidth = 1;
      ctx.setLineDash([3, 3]);
      ctx.beginPath();
      const p = Math.round(this.drag.guide) + 0.5;
      if (this.drag.axis === 'col') { ctx.moveTo(p, 0); ctx.lineTo(p, this.h); } else { ctx.moveTo(0, p); ctx.lineTo(this.w, p); }
      ctx.stroke();
      ctx.restore();
    }
    this.positionValButton(ctx);
  },

  // A rectangle outline of `largura` pixels, odd widths half a pixel inside the snapped rectangle.
  contorno(ctx, q, largura, cor, traco) {
    const x1 = this.snap(q.x);
    const y1 = this.snap(q.y);
    const x2 = this.snap(q.x + q.w);
    const y2 = this.snap(q.y + q.h);
    const d = largura % 2 ? 0.5 : 0;
    ctx.strokeStyle = cor;
    ctx.lineWidth = largura;
    if (traco) ctx.setLineDash(traco.dash);
    if (traco) ctx.lineDashOffset = traco.offset ?? 0;
    ctx.strokeRect(x1 + d, y1 + d, x2 - x1 - 2 * d, y2 - y1 - 2 * d);
    if (traco) ctx.setLineDash([]);
  },

  paintSelection(ctx, pane) {
    const { rows: rs, cols: cs } = pane;
    if (cs.hi - cs.lo <= 0 || rs.hi - rs.lo <= 0) return;
    ctx.save();
    ctx.beginPath();
    ctx.rect(cs.lo, rs.lo, cs.hi - cs.lo, rs.hi - rs.lo);
    ctx.clip();
    const sel = this.sel;
    const ativo = this.sheet.mergeAt(sel.active.r, sel.active.c) ?? { r1: sel.active.r, c1: sel.active.c, r2: sel.active.r, c2: sel.active.c };
    const varias = sel.ranges.length > 1 || !(umaCelula(sel.ranges[0]) || mesmo(sel.ranges[0], ativo));
    const qa = this.rectIn(pane, ativo);
    // 1–2: fill every range bigger than a cell or a merge, the active cell cut out.
    ctx.fillStyle = COR.selecao;
    for (const g of sel.ranges) {
      if (umaCelula(g) || this.ehMesclaExata(g)) continue;
      const q = this.rectIn(pane, g);
      ctx.save();
      if (varias) {
        ctx.beginPath();
        ctx.rect(q.x, q.y, q.w, q.h);
        ctx.rect(qa.x + qa.w, qa.y, -qa.w, qa.h);
        ctx.clip('evenodd');
      }
      ctx.fillRect(q.x, q.y, q.w, q.h);
      ctx.restore();
    }
    // 3: outlines and the fill handle.
    sel.ranges.forEach((g, i) => {
      const q = this.rectIn(pane, g);
      this.contorno(ctx, q, 2, COR.accent);
      if (i === sel.ranges.length - 1 && !this.edit) this.pintarAlca(ctx, pane, g, q);
    });
    // 4: the active cell inside a larger selection.
    if (varias) this.contorno(ctx, { x: qa.x + 1, y: qa.y + 1, w: qa.w - 2, h: qa.h - 2 }, 1, '#ffffff');
    // 5: the copy marker of this sheet.
    const m = this.marching;
    if (m && m.sheetId === this.sheet.id) {
      for (const g of m.rect) this.contorno(ctx, this.rectIn(pane, g), 2, COR.accent, { dash: [4, 3], offset: -this.dash });
    }
    // 6: references of the formula being edited.
    for (const ref of this.refColors) {
      if (ref.sheet !== undefined && ref.sheet.toLowerCase() !== this.sheet.name.toLowerCase()) continue;
      const q = this.rectIn(pane, ref);
      this.contorno(ctx, q, 2, ref.color);
      ctx.fillStyle = ref.color;
      for (const [x, y] of [[q.x, q.y], [q.x + q.w, q.y], [q.x, q.y + q.h], [q.x + q.w, q.y + q.h]]) {
        ctx.fillRect(Math.round(x) - 2.5, Math.round(y) - 2.5, 5, 5);
      }
    }
    // 7: drag previews.
    const d = this.drag;
    if (d?.kind === 'fill' && d.preview) this.contorno(ctx, this.rectIn(pane, d.preview), 1, COR.guia, { dash: [4, 3] });
    if (d?.kind === 'move' && d.preview) this.contorno(ctx, this.rectIn(pane, d.preview), 2, COR.accent, { dash: [4, 3] });
    ctx.restore();
  },

  ehMesclaExata(g) {
    const m = this.sheet.mergeAt(g.r1, g.c1);
    return !!m && mesmo(m, g);
  },

  /** Screen box of the fill handle of a range in a pane, or null when none is drawn there. */
  caixaAlca(pane, g, q = this.rectIn(pane, g)) {
    if (g.r2 >= LAST_ROW || g.c2 >= LAST_COL) return null;
    const x = this.snap(q.x + q.w);
    const y = this.snap(q.y + q.h);
    const t = TOLERANCIA_ALCA;
    if (x < pane.cols.lo - t || x > pane.cols.hi + t || y < pane.rows.lo - t || y > pane.rows.hi + t) return null;
    return { x, y };
  },

  pintarAlca(ctx, pane, g, q) {
    const p = this.caixaAlca(pane, g, q);
    if (!p) return;
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(p.x - 4, p.y - 4, 8, 8);
    ctx.fillStyle = COR.accent;
    ctx.fillRect(p.x - 3, p.y - 3, 6, 6);
  },

  paintHeaders(ctx) {
    if (!this.showHeaders) return;
    const hh = this.hdrHeight();
    const hw = this.hdrW;
    const um = 1 / this.dpr;
    const s = this.sheet;
    ctx.fillStyle = COR.cabecalho;
    ctx.fillRect(0, 0, this.w, hh);
    ctx.fillRect(0, 0, hw, this.h);
    ctx.font = `${Math.max(7, 11 * this.zoom)}px ${FONTES_CABECALHO}`;
    ctx.textBaseline = 'middle';
    ctx.textAlign = 'center';
    const ranges = this.sel.ranges;
    const eixo = (segs, sizes, cobre, inteira, rotulo, desenhar) => {
      for (const seg of segs) {
        ctx.save();
        ctx.beginPath();
        desenhar.clip(seg);
        ctx.clip();
        for (const l of this.linhasDoSegmento(seg, sizes)) {
          const selecionada = ranges.some((g) => cobre(g, l.i));
          const toda = selecionada && ranges.some((g) => inteira(g) && cobre(g, l.i));
          desenhar.celula(l, selecionada, toda, rotulo(l.i));
        }
        ctx.restore();
      }
    };
    eixo(this.segs('col'), s.colW, (g, c) => g.c1 <= c && c <= g.c2, isWholeColumns, colLetters, {
      clip: (seg) => ctx.rect(seg.lo, 0, seg.hi - seg.lo, hh),
      celula: (l, sel, toda, txt) => {
        if (sel) { ctx.fillStyle = toda ? COR.accent : COR.cabecalhoSel; ctx.fillRect(l.p, 0, l.t, hh); }
        ctx.fillStyle = toda ? '#ffffff' : sel ? COR.textoCabecalhoSel : COR.textoCabecalho;
        ctx.fillText(txt, l.p + l.t / 2, hh / 2 + 0.5);
        ctx.fillStyle = COR.separador;
        ctx.fillRect(this.snap(l.p + l.t) - um, 0, um, hh);
        if (sel && !toda) { ctx.fillStyle = COR.accent; ctx.fillRect(l.p, hh - 2, l.t, 2); }
      },
    });
    eixo(this.segs('row'), s.rowH, (g, r) => g.r1 <= r && r <= g.r2, isWholeRows, (r) => String(r + 1), {
      clip: (seg) => ctx.rect(0, seg.lo, hw, seg.hi - seg.lo),
      celula: (l, sel, toda, txt) => {
        if (sel) { ctx.fillStyle = toda ? COR.accent : COR.cabecalhoSel; ctx.fillRect(0, l.p, hw, l.t); }
        ctx.fillStyle = toda ? '#ffffff' : sel ? COR.textoCabecalhoSel : COR.textoCabecalho;
        ctx.fillText(txt, hw / 2, l.p + l.t / 2 + 0.5);
        ctx.fillStyle = COR.separador;
        ctx.fillRect(0, this.snap(l.p + l.t) - um, hw, um);
        if (sel && !toda) { ctx.fillStyle = COR.accent; ctx.fillRect(hw - 2, l.p, 2, l.t); }
      },
    });
    ctx.textAlign = 'start';
    // The corner, and the lines closing both header bands.
    ctx.fillStyle = COR.cabecalho;
    ctx.fillRect(0, 0, hw, hh);
    const perna = 11 * Math.min(1, this.zoom);
    ctx.fillStyle = COR.canto;
    ctx.beginPath();
    ctx.moveTo(hw - 3, hh - 3);
    ctx.lineTo(hw - 3 - perna, hh - 3);
    ctx.lineTo(hw - 3, hh - 3 - perna);
    ctx.closePath();
    ctx.fill();
    ctx.fillStyle = COR.separador;
    ctx.fillRect(this.snap(hw) - um, 0, um, this.h);
    ctx.fillRect(0, this.snap(hh) - um, this.w, um);
  },

  pintarDivisorias(ctx) {
    const s = this.sheet;
    ctx.fillStyle = COR.divisoria;
    if (s.freeze.rows > 0) {
      const y = this.snap(this.hdrHeight() + this.frozenH * this.zoom);
      ctx.fillRect(this.hdrW, y - 1, this.w - this.hdrW, 1);
    }
    if (s.freeze.cols > 0) {
      const x = this.snap(this.hdrW + this.frozenW * this.zoom);
      ctx.fillRect(x - 1, this.hdrHeight(), 1, this.h - this.hdrHeight());
    }
  },

  /** Names the cell whose list button is drawn (the application passes the active cell), or null. */
  setValidationButton(r, c) {
    this.valCell = r === null || r === undefined ? null : { r, c };
    this.invalidateOver();
  },

  positionValButton(ctx) {
    this.valBtn = null;
    const v = this.valCell;
    if (!v || this.edit) return;
    const q = this.cellScreenRect(v.r, v.c);
    const lado = Math.min(18, q.h);
    const x = Math.round(q.x + q.w - lado);
    const y = Math.round(q.y + q.h - lado);
    if (x + lado <= this.hdrW || y + lado <= this.hdrHeight() || x >= this.w || y >= this.h) return;
    ctx.fillStyle = COR.botaoLista;
    ctx.fillRect(x, y, lado, lado);
    ctx.strokeStyle = COR.botaoListaBorda;
    ctx.lineWidth = 1;
    ctx.strokeRect(x + 0.5, y + 0.5, lado - 1, lado - 1);
    ctx.fillStyle = COR.botaoListaSeta;
    ctx.beginPath();
    ctx.moveTo(x + lado / 2 - 4, y + lado / 2 - 2);
    ctx.lineTo(x + lado / 2 + 4, y + lado / 2 - 2);
    ctx.lineTo(x + lado / 2, y + lado / 2 + 2);
    ctx.closePath();
    ctx.fill();
    this.valBtn = { x, y, w: lado, h: lado, r: v.r, c: v.c };
  },

  /** True when the cell is in the current range. */
  naSelecaoAtual(r, c) { return rangeContains(this.curRange, r, c); },

  /** Line height of the header font, for the editor and tests. */
  alturaLinhaCabecalho() { return METRICA.alturaCabecalho * this.zoom; },
};
