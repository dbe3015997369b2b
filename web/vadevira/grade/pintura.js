// Painting of the opaque base canvas: per pane the grid lines, fills,
// borders, cell texts with their overflow into empty neighbours, and the
// filter buttons. Only lines in view are visited. Methods of GridView.
import { cellKey } from '../folha.js';
import { wrapLines } from './texto.js';
import { COR, METRICA } from './tema.js';
import { padraoDoCanvas, cobertura } from './padroes.js';

const LARGURA_BORDA = { thick: 3, double: 3, medium: 2 };
const TRACO_BORDA = { dashed: [4, 2], dotted: [1, 1.5], hair: [1, 1] };
const LADOS = [['bt', 'h', 0], ['bb', 'h', 1], ['bl', 'v', 0], ['br', 'v', 1]];
const SEM_TRACO = [];
// A paint after a change of at most this many rows in view paints only bands around them.
const MAX_LINHAS_PARCIAIS = 6;
// Pixels a band reaches beyond its row: the thickest border sticks out 1.5.
const MARGEM_FAIXA = 3;

const SUBLINHADO_DUPLO = new Set(['double', 'doubleAccounting']);
// Where superscript and subscript sit against the line's baseline, in font sizes.
const DESLOCAMENTO_VERTICAL = { sup: -0.33, sub: 0.12 };

// "#rrggbb" of a colour mixed into another by share t (0..1).
function misturarCores(a, b, t) {
  const canal = (cor, i) => parseInt(cor.slice(i, i + 2), 16);
  return '#' + [1, 3, 5].map((i) => Math.round(canal(a, i) * (1 - t) + canal(b, i) * t).toString(16).padStart(2, '0')).join('');
}

const intercepta = (m, r1, r2, c1, c2) => m.r1 <= r2 && r1 <= m.r2 && m.c1 <= c2 && c1 <= m.c2;
const vazio = (v) => v === null || v === undefined || v === '';

// Whether two rows' signatures (planoDoPainel) show the same.
function mesmaAssinatura(a, b) {
  if (a === undefined || b === undefined || a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// One border line along an edge: {s, c} at the rounded edge (plus half a
// pixel for odd widths), never clipped to the cell.
function linhaBorda(ctx, b, horizontal, fixo, de, ate) {
  const largura = LARGURA_BORDA[b.s] ?? 1;
  const p = Math.round(fixo) + (largura % 2 ? 0.5 : 0);
  const tracar = (cor, l) => {
    ctx.strokeStyle = cor;
    ctx.lineWidth = l;
    ctx.beginPath();
    if (horizontal) { ctx.moveTo(de, p); ctx.lineTo(ate, p); } else { ctx.moveTo(p, de); ctx.lineTo(p, ate); }
    ctx.stroke();
  };
  ctx.setLineDash(TRACO_BORDA[b.s] ?? SEM_TRACO);
  tracar(b.c ?? '#000000', largura);
  if (b.s === 'double') tracar('#ffffff', 1);
  ctx.setLineDash(SEM_TRACO);
}

export const metodosPintura = {
  /**
   * Paints the base canvas now and remembers the model version painted.
   * When nothing but the contents of a few rows in view changed since the
   * last paint (same sheet, geometry and settings), only bands around those
   * rows are painted again. When the rows scrolled by less than a screen and
   * nothing else moved, the picture still valid is shifted and only the rows
   * it uncovered (and changed ones) are painted. Everything else is a full
   * paint.
   */
  paint() {
    if (this.tabelaEstilos !== this.wb.styles) {
      // A new style table (a new workbook): ids no longer mean the same styles.
      this.tabelaEstilos = this.wb.styles;
      this.fontCache.clear();
      this.dispCache.clear();
      this.pinturaCompleta = true;
    }
    this.hdrW = this.computeHdrW();
    const ctx = this.ctxBase;
    ctx.setTransform(this.dpr, 0, 0, this.dpr, 0, 0);
    ctx.textBaseline = 'alphabetic';
    this.fonteBase = null;
    this.alinhamentoBase = null;
    const planos = this.panes().map((pane) => this.planoDoPainel(pane));
    const chave = this.chaveDaPintura(planos, false);
    const chaveFixa = this.chaveDaPintura(planos, true);
    const antes = this.pinturaCompleta ? null : this.ultimaPintura;
    let faixas = null;
    if (antes?.chave === chave) faixas = this.linhasMudadas(planos, null);
    else if (antes?.chaveFixa === chaveFixa) faixas = this.deslocar(ctx, planos);
    if (faixas) {
      planos.forEach((plano, k) => { for (const r of faixas[k]) this.pintarPlano(ctx, plano, r); });
    } else {
      ctx.fillStyle = '#ffffff';
      ctx.fillRect(0, 0, this.w, this.h);
      this.filterBtns = [];
      for (const plano of planos) this.pintarPlano(ctx, plano, null);
    }
    this.ultimaPintura = { chave, chaveFixa, assinaturas: planos.map((pl) => pl.assinaturas), posicoes: planos.map((pl) => pl.linhas) };
    this.pinturaCompleta = false;
    this.paintedVersion = this.wb.version;
  },

  // Everything a paint depends on besides the cells in view; with `fixa`,
  // without the rows of the scrolling row segment, which a shift can move.
  chaveDaPintura(planos, fixa) {
    const s = this.sheet;
    const linhas = (ls) => ls.map((l) => `${l.i}:${l.p}:${l.t}`).join(',');
    const merges = (ms) => ms.map((m) => `${m.r1},${m.c1},${m.r2},${m.c2}`);
    return JSON.stringify([
      s.id, this.w, this.h, this.dpr, this.zoom, this.hdrW, this.showFormulas, s.showGrid, s.filter, s.merges.length,
      planos.map((pl) => [pl.pane.rows.lo, pl.pane.rows.hi, pl.pane.cols.lo, linhas(pl.colunas),
        ...(fixa && !pl.pane.rows.frozen ? [] : [linhas(pl.linhas), merges(pl.merges)])]),
    ]);
  },

  /**
   * Per pane the rows whose cells changed since the last paint, leaving out
   * the screen band `feita` (already being painted), or null when too many
   * did. A row not painted last time counts as changed.
   */
  linhasMudadas(planos, feita) {
    const antes = this.ultimaPintura.assinaturas;
    let total = 0;
    const out = planos.map((pl, k) => {
      const mudadas = [];
      const velhas = antes[k];
      const { lo, hi } = pl.pane.rows;
      for (const l of pl.linhas) {
        // The extra row drawn past the pane's edge shows nothing.
        if (l.p >= hi || l.p + l.t <= lo) continue;
        if (feita && !pl.pane.rows.frozen && l.p >= feita.p && l.p + l.t <= feita.p + feita.t) continue;
        if (!mesmaAssinatura(velhas.get(l.i), pl.assinaturas.get(l.i))) mudadas.push(l);
      }
      total += mudadas.length;
      return mudadas;
    });
    return total <= MAX_LINHAS_PARCIAIS ? out : null;
  },

  /**
   * After a vertical scroll of less than a screen: shifts the scrolling
   * rows' picture by whole device pixels and gives the bands to paint (the
   * rows uncovered, plus changed ones), or null when a full paint is needed.
   */
  deslocar(ctx, planos) {
    const k = planos.findIndex((pl) => !pl.pane.rows.frozen && pl.linhas.length);
    if (k < 0) return null;
    const { rows: rs } = planos[k].pane;
    const velhas = new Map(this.ultimaPintura.posicoes[k].map((l) => [l.i, l]));
    const comum = planos[k].linhas.find((l) => velhas.has(l.i));
    if (!comum) return null;
    const d = this.dpr;
    const dy = comum.p - velhas.get(comum.i).p;
    // Every row still in view must have moved alike, at its old height.
    for (const l of planos[k].linhas) {
      const v = velhas.get(l.i);
      if (v && (l.p - v.p !== dy || l.t !== v.t)) return null;
    }
    const altura = rs.hi - rs.lo - Math.abs(dy);
    const inteiro = (v) => Math.abs(v * d - Math.round(v * d)) < 1e-6;
    if (dy === 0 || altura <= 0 || !inteiro(dy) || !inteiro(rs.lo) || !inteiro(rs.hi)) return null;
    const x0 = Math.round(Math.min(...planos.map((pl) => pl.pane.cols.lo)) * d);
    const x1 = Math.round(Math.max(...planos.map((pl) => pl.pane.cols.hi)) * d);
    const origem = Math.round((dy > 0 ? rs.lo : rs.lo - dy) * d);
    const destino = Math.round((dy > 0 ? rs.lo + dy : rs.lo) * d);
    this.copiarFaixa(ctx, x0, origem, destino, x1 - x0, Math.round(altura * d));
    ctx.setTransform(d, 0, 0, d, 0, 0);
    // The uncovered strip; the band's margin covers borders across its edges.
    const faixa = dy > 0 ? { p: rs.lo, t: dy } : { p: rs.hi + dy, t: -dy };
    const mudadas = this.linhasMudadas(planos, faixa);
    if (!mudadas) return null;
    if (this.sheet.filter) {
      // The buttons of shifted rows moved: their boxes are taken again.
      this.filterBtns = [];
      for (const pl of planos) for (const it of pl.itens) this.caixaBotaoFiltro(it, this.sheet.filter, true);
    }
    return planos.map((pl, j) => (pl.pane.rows.frozen ? mudadas[j] : [faixa, ...mudadas[j]]));
  },

  /**
   * Moves a strip of the base canvas (device pixels) from row `origem` to
   * row `destino`. A canvas drawn onto itself makes the browser copy the
   * whole picture first, which costs more than painting the rows again; the
   * strip goes through a second canvas of the same size instead.
   */
  copiarFaixa(ctx, x, origem, destino, largura, altura) {
    const base = this.base;
    let aux = this.auxDeslocar;
    if (!aux) {
      aux = base.ownerDocument.createElement('canvas');
      this.auxDeslocar = aux;
      this.ctxAuxDeslocar = aux.getContext('2d', { alpha: false });
    }
    if (aux.width !== base.width) aux.width = base.width;
    if (aux.height !== base.height) aux.height = base.height;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    this.ctxAuxDeslocar.drawImage(base, x, origem, largura, altura, x, 0, largura, altura);
    ctx.drawImage(aux, x, 0, largura, altura, x, destino, largura, altura);
  },

  /** Edges on device pixels. */
  snap(v) { return Math.round(v * this.dpr) / this.dpr; },

  // The lines of a segment with room on screen: {i, p (screen start), t (size)}.
  linhasDoSegmento(seg, sizes) {
    const out = [];
    let p = this.pos(seg, sizes, seg.from);
    for (let i = seg.from; i <= seg.to; i++) {
      const t = sizes.eff(i) * this.zoom;
      if (t > 0) out.push({ i, p, t });
      p += t;
    }
    return out;
  },

  /**
   * What a pane shows: its visible lines, the merges in it, one item per
   * cell or merge with something to paint, and per row a signature of its
   * items (value, style, conditional result) to tell changed rows apart.
   */
  planoDoPainel(pane) {
    const s = this.sheet;
    const { rows: rs, cols: cs } = pane;
    const linhas = this.linhasDoSegmento(rs, s.rowH);
    const colunas = this.linhasDoSegmento(cs, s.colW);
    const merges = s.merges.filter((m) => intercepta(m, rs.from, rs.to, cs.from, cs.to));
    const cobertas = new Set();
    for (const m of merges) {
      for (const l of linhas) {
        if (l.i < m.r1 || l.i > m.r2) continue;
        for (const c of colunas) if (c.i >= m.c1 && c.i <= m.c2) cobertas.add(cellKey(l.i, c.i));
      }
    }
    const filtro = s.filter;
    const temRegras = s.condFormats.length > 0;
    const itens = [];
    // The item of each visible cell, by row index × column count + column index.
    const porCelula = new Array(linhas.length * colunas.length);
    const assinaturas = new Map();
    // A row's signature is the list of what its items show, compared item
    // by item (numbers stay numbers: no text is made of them per paint).
    const marca = (lista, it) => {
      const f = this.showFormulas ? this.wb.raw(s, it.r, it.c) : '';
      lista.push(it.c, it.sid, it.v !== null && typeof it.v === 'object' ? `#${it.v.error}` : it.v, it.cf ? it.cf.bg : null, it.cf ? it.cf.fc : null, typeof f === 'string' ? f : '');
    };
    for (let li = 0; li < linhas.length; li++) {
      const l = linhas[li];
      const naLinhaDoFiltro = filtro && l.i === filtro.r1;
      const assinatura = [];
      for (let j = 0; j < colunas.length; j++) {
        const col = colunas[j];
        if (cobertas.size && cobertas.has(cellKey(l.i, col.i))) continue;
        const sid = this.wb.styleIdAt(s, l.i, col.i);
        const v = this.wb.value(s, l.i, col.i);
        if (sid === 0 && vazio(v) && !naLinhaDoFiltro) continue;
        const it = { r: l.i, c: col.i, j, li, x: col.p, y: l.p, w: col.t, h: l.t, sid, v, cf: temRegras ? this.cfAt(s, l.i, col.i, v) : null, merge: null };
        itens.push(it);
        porCelula[li * colunas.length + j] = it;
        marca(assinatura, it);
      }
      assinaturas.set(l.i, assinatura);
    }
    for (const m of merges) {
      const q = this.rectIn(pane, m);
      const sid = this.wb.styleIdAt(s, m.r1, m.c1);
      const v = this.wb.value(s, m.r1, m.c1);
      const it = { r: m.r1, c: m.c1, j: -1, li: -1, x: q.x, y: q.y, w: q.w, h: q.h, sid, v, cf: temRegras ? this.cfAt(s, m.r1, m.c1, v) : null, merge: m };
      itens.push(it);
      // A merge's look belongs to every row it covers.
      for (const l of linhas) if (l.i >= m.r1 && l.i <= m.r2) marca(assinaturas.get(l.i), it);
    }
    return { pane, linhas, colunas, merges, cobertas, itens, porCelula, assinaturas };
  },

  /**
   * Paints a pane's plan, clipped to the pane; with a row `faixa`, only a
   * band around that row (wide enough for the thickest border) from white,
   * with every item that reaches into it, in the same order as a full paint.
   */
  pintarPlano(ctx, plano, faixa) {
    const s = this.sheet;
    const { pane, linhas, colunas } = plano;
    const { rows: rs, cols: cs } = pane;
    if (cs.hi - cs.lo <= 0 || rs.hi - rs.lo <= 0) return;
    let itens = plano.itens;
    ctx.save();
    ctx.beginPath();
    if (faixa) {
      const y1 = Math.max(rs.lo, Math.floor(faixa.p) - MARGEM_FAIXA);
      const y2 = Math.min(rs.hi, Math.ceil(faixa.p + faixa.t) + MARGEM_FAIXA);
      if (y2 <= y1) {
        ctx.restore();
        return;
      }
      ctx.rect(cs.lo, y1, cs.hi - cs.lo, y2 - y1);
      ctx.clip();
      ctx.fillStyle = '#ffffff';
      ctx.fillRect(cs.lo, y1, cs.hi - cs.lo, y2 - y1);
      itens = itens.filter((it) => it.y - MARGEM_FAIXA < y2 && it.y + it.h + MARGEM_FAIXA > y1);
    } else {
      ctx.rect(cs.lo, rs.lo, cs.hi - cs.lo, rs.hi - rs.lo);
      ctx.clip();
    }
    if (s.showGrid && linhas.length && colunas.length) this.pintarGrade(ctx, linhas, colunas);
    for (const it of itens) this.pintarFundo(ctx, it);
    for (const it of itens) if (it.sid !== 0) this.pintarBordas(ctx, it);
    // Texts set their colour only when it changes: most share one. Texts
    // cut only at their own column's sides wait for one clip per column.
    this.corTexto = null;
    const porColuna = [];
    for (const it of itens) if (it.w >= 3 && it.h >= 3) this.drawText(ctx, it, plano, porColuna);
    for (let j = 0; j < porColuna.length; j++) {
      const textos = porColuna[j];
      if (textos === undefined) continue;
      const col = colunas[j];
      ctx.save();
      ctx.beginPath();
      ctx.rect(col.p, rs.lo, col.t, rs.hi - rs.lo);
      ctx.clip();
      for (const t of textos) this.escreverTexto(ctx, t);
      ctx.restore();
      this.fonteBase = null;
      this.alinhamentoBase = null;
      this.corTexto = null;
    }
    if (s.filter) for (const it of itens) this.pintarBotaoFiltro(ctx, it, s.filter, !faixa);
    ctx.restore();
    // The restore took back the pane's font and alignment.
    this.fonteBase = null;
    this.alinhamentoBase = null;
  },

  pintarGrade(ctx, linhas, colunas) {
    const um = 1 / this.dpr;
    const x0 = colunas[0].p;
    const x1 = colunas[colunas.length - 1].p + colunas[colunas.length - 1].t;
    const y0 = linhas[0].p;
    const y1 = linhas[linhas.length - 1].p + linhas[linhas.length - 1].t;
    ctx.fillStyle = COR.grade;
    for (const l of linhas) ctx.fillRect(x0, this.snap(l.p + l.t) - um, x1 - x0, um);
    for (const c of colunas) ctx.fillRect(this.snap(c.p + c.t) - um, y0, um, y1 - y0);
  },

  pintarFundo(ctx, it) {
    const st = this.wb.style(it.sid);
    const bg = it.cf?.bg ?? st.bg;
    if (st.pt && !it.cf?.bg) { this.pintarPadrao(ctx, it, st); return; }
    if (!bg && !it.merge) return;
    const x1 = this.snap(it.x);
    const y1 = this.snap(it.y);
    let x2 = this.snap(it.x + it.w);
    let y2 = this.snap(it.y + it.h);
    if (!bg) {
      // A merge without fill hides the grid lines inside it, not its own edges.
      x2 -= 1 / this.dpr;
      y2 -= 1 / this.dpr;
    }
    ctx.fillStyle = bg ?? '#ffffff';
    ctx.fillRect(x1, y1, x2 - x1, y2 - y1);
  },

  // A patterned fill: the fill colour (white when none), then the pattern
  // in its colour; where no canvas pattern can be made, the mix of both.
  pintarPadrao(ctx, it, st) {
    const x1 = this.snap(it.x);
    const y1 = this.snap(it.y);
    const x2 = this.snap(it.x + it.w);
    const y2 = this.snap(it.y + it.h);
    const fundo = st.bg ?? '#ffffff';
    const cor = st.pc ?? '#000000';
    const chave = `${st.pt}|${cor}`;
    this.padroes ??= new Map();
    let padrao = this.padroes.get(chave);
    if (padrao === undefined) {
      padrao = padraoDoCanvas(ctx, st.pt, cor) ?? misturarCores(fundo, cor, cobertura(st.pt));
      this.padroes.set(chave, padrao);
    }
    ctx.fillStyle = fundo;
    ctx.fillRect(x1, y1, x2 - x1, y2 - y1);
    ctx.fillStyle = padrao;
    ctx.fillRect(x1, y1, x2 - x1, y2 - y1);
    this.corTexto = null;
  },

  pintarBordas(ctx, it) {
    const st = this.wb.style(it.sid);
    for (const [chave, direcao, fim] of LADOS) {
      const b = st[chave];
      if (!b) continue;
      if (direcao === 'h') linhaBorda(ctx, b, true, it.y + fim * it.h, it.x, it.x + it.w);
      else linhaBorda(ctx, b, false, it.x + fim * it.w, it.y, it.y + it.h);
    }
  },

  // Whether the cell at column index j of an item's row holds nothing and belongs to no merge.
  celulaVazia(plano, it, j) {
    const c = plano.colunas[j].i;
    if (plano.cobertas.size && plano.cobertas.has(cellKey(it.r, c))) return false;
    if (this.sheet.merges.length && this.sheet.mergeAt(it.r, c)) return false;
    return vazio(plano.porCelula[it.li * plano.colunas.length + j]?.v);
  },

  // How far text may spill from an item's column in direction dir (+1 right, -1 left).
  transbordo(it, plano, dir, necessario) {
    const { pane, colunas } = plano;
    const limite = necessario + METRICA.margem * this.zoom;
    let soma = 0;
    let j = it.j + dir;
    while (soma < limite && j >= 0 && j < colunas.length) {
      if (!this.celulaVazia(plano, it, j)) return soma;
      soma += colunas[j].t;
      j += dir;
    }
    if (soma < limite && (j < 0 || j >= colunas.length)) {
      const ultima = dir > 0 ? colunas[colunas.length - 1]?.i ?? it.c : colunas[0]?.i ?? it.c;
      if (ultima === (dir > 0 ? pane.cols.to : pane.cols.from)) return limite;
    }
    return soma;
  },

  /**
   * The text of one cell item: alignment, number fit, wrapping, overflow,
   * underline. A single line that fits its row but not its width, with no
   * room to spill, goes to `porColuna` (by column index) instead, to be
   * drawn under its column's clip.
   */
  drawText(ctx, it, plano, porColuna) {
    const st = this.wb.style(it.sid);
    const z = this.zoom;
    const S = (st.fs ?? 11) * METRICA.pontoParaPixel * z;
    const P = METRICA.margem * z;
    const font = this.fontFor(it.sid);
    const budget = Math.max(1, Math.floor((it.w - 2 * P) / this.larguraRapida(font, '0')));
    const disp = this.exibicao(it.r, it.c, it.sid, budget, it.v);
    if (!disp.text) return;
    const ha = st.ha === 'centerAcross' ? 'center' : st.ha ?? disp.align;
    const cor = disp.color ?? it.cf?.fc ?? st.fc ?? '#000000';
    if (st.rot) { this.textoGirado(ctx, it, st, disp, font, cor, S); return; }
    const I = (st.ind ?? 0) * METRICA.recuo * z;
    let uma = disp.text.includes('\n') ? disp.text.replace(/\n/g, ' ') : disp.text;
    let W = this.larguraRapida(font, uma);
    const A = it.w - 2 * P - (ha === 'left' || ha === 'right' ? I : 0);
    // A formatted number, or a boolean, that does not fit shows "#" in its
    // place, never a part of itself.
    const logico = typeof it.v === 'boolean';
    if (W > A + 0.5 && (logico || (disp.numeric && this.formatoNumerico(it.sid)))) {
      uma = '#'.repeat(Math.max(1, Math.floor(A / this.larguraRapida(font, '#'))));
      W = this.larguraRapida(font, uma);
    }
    const quebra = st.wrap && typeof it.v === 'string';
    const linhas = quebra ? wrapLines((t) => this.larguraRapida(font, t), disp.text, Math.max(10, it.w - 2 * P)) : [uma];
    const L = METRICA.entrelinha * S;
    const B = linhas.length * L;
    let topo;
    if (st.va === 'top') topo = it.y + 2 * z;
    else if (st.va === 'middle') topo = it.y + (it.h - B) / 2;
    else topo = it.y + it.h - B - z;

    let esq = 0;
    let dir = 0;
    if (!disp.numeric && !logico && !it.merge && !quebra && linhas.length === 1 && W > A && it.j >= 0) {
      const necessario = ha === 'center' ? (W - A) / 2 : W - A;
      if (ha !== 'right') dir = this.transbordo(it, plano, 1, necessario);
      if (ha === 'right' || ha === 'center') esq = this.transbordo(it, plano, -1, necessario);
    }
    const recortar = linhas.length > 1 || W > A + 0.5 || B > it.h + 1;
    const alinhar = ha === 'center' || ha === 'right' ? ha : 'left';
    let x;
    if (alinhar === 'center') x = it.x + it.w / 2;
    else if (alinhar === 'right') x = it.x + it.w - P - I;
    else x = it.x + P + I;
    // A single line cut by the clip: only the part that can show is drawn.
    const visivel = recortar && linhas.length === 1 && alinhar !== 'center'
      ? (alinhar === 'left' ? it.x + it.w + dir - x : x - (it.x - esq)) : Infinity;
    const texto = { linhas, x, topo, L, S, W, visivel, font, alinhar, cor, u: st.u, st: st.st, dy: st.vs ? DESLOCAMENTO_VERTICAL[st.vs] * S : 0 };
    if (recortar && linhas.length === 1 && B <= it.h + 1 && esq === 0 && dir === 0 && it.j >= 0 && !it.merge) {
      (porColuna[it.j] ??= []).push(texto);
      return;
    }
    // Font and alignment are set before any save, so that a restore keeps them.
    this.estadoDoTexto(ctx, texto);
    if (recortar) {
      ctx.save();
      ctx.beginPath();
      ctx.rect(it.x - esq, it.y, it.w + esq + dir, it.h);
      ctx.clip();
    }
    this.escreverTexto(ctx, texto);
    if (recortar) ctx.restore();
  },

  /**
   * A rotated text: one line turned about the cell's centre (positive
   * degrees counter-clockwise), or with "v" its letters stacked from the
   * top; never spilling out of its cell.
   */
  textoGirado(ctx, it, st, disp, font, cor, S) {
    const texto = disp.text.replace(/\n/g, ' ');
    ctx.save();
    ctx.beginPath();
    ctx.rect(it.x, it.y, it.w, it.h);
    ctx.clip();
    ctx.font = font;
    ctx.fillStyle = cor;
    ctx.textAlign = 'center';
    const L = METRICA.entrelinha * S;
    if (st.rot === 'v') {
      const letras = [...texto];
      for (let i = 0; i < letras.length; i++) ctx.fillText(letras[i], it.x + it.w / 2, it.y + 2 * this.zoom + i * L + 0.85 * S);
    } else {
      ctx.translate(it.x + it.w / 2, it.y + it.h / 2);
      ctx.rotate((-st.rot * Math.PI) / 180);
      ctx.fillText(texto, 0, 0.35 * S);
      if (st.u) ctx.fillRect(-this.larguraRapida(font, texto) / 2, 0.45 * S, this.larguraRapida(font, texto), Math.max(1, S / 14));
    }
    ctx.restore();
    // The restore took back the pane's font, alignment and colour.
    this.fonteBase = null;
    this.alinhamentoBase = null;
    this.corTexto = null;
  },

  // Font, alignment and colour of a text, each set only when it changes.
  estadoDoTexto(ctx, { font, alinhar, cor }) {
    if (this.fonteBase !== font) {
      ctx.font = font;
      this.fonteBase = font;
    }
    if (this.alinhamentoBase !== alinhar) {
      ctx.textAlign = alinhar;
      this.alinhamentoBase = alinhar;
    }
    if (this.corTexto !== cor) {
      ctx.fillStyle = cor;
      this.corTexto = cor;
    }
  },

  /** Draws the lines drawText laid out, with their underline and strike-through. */
  escreverTexto(ctx, texto) {
    const { linhas, x, topo, L, S, W, visivel, font, alinhar } = texto;
    this.estadoDoTexto(ctx, texto);
    for (let i = 0; i < linhas.length; i++) {
      const linha = W > visivel ? this.parteVisivel(font, linhas[i], visivel, alinhar === 'right') : linhas[i];
      const base = topo + i * L + 0.93 * S + (L - S) / 2 - 0.09 * S + texto.dy;
      ctx.fillText(linha, x, base);
      if (texto.u || texto.st) {
        const lw = linhas.length === 1 ? W : this.larguraRapida(font, linha);
        const x0 = alinhar === 'center' ? x - lw / 2 : alinhar === 'right' ? x - lw : x;
        const espessura = Math.max(1, S / 14);
        if (texto.u) {
          ctx.fillRect(x0, base + 0.1 * S, lw, espessura);
          if (SUBLINHADO_DUPLO.has(texto.u)) ctx.fillRect(x0, base + 0.1 * S + 2 * espessura, lw, espessura);
        }
        if (texto.st) ctx.fillRect(x0, base - 0.28 * S, lw, espessura);
      }
    }
  },

  /**
   * The start (or with `doFim` the end) of a text long enough to cover
   * `largura` pixels, with two M's to spare for kerning and the glyph cut
   * at the edge: a long text in a narrow cell is shaped only as far as it
   * shows, and what shows is drawn at the same places.
   */
  parteVisivel(font, texto, largura, doFim) {
    const limite = largura + 2 * this.larguraRapida(font, 'M');
    const letras = Array.from(texto);
    let soma = 0;
    let n = 0;
    while (n < letras.length && soma <= limite) {
      soma += this.textWidth(font, letras[doFim ? letras.length - 1 - n : n]);
      n++;
    }
    if (n === letras.length) return texto;
    return doFim ? letras.slice(letras.length - n).join('') : letras.slice(0, n).join('');
  },

  // The box of an item's filter button, or null; with `lembrar` kept for hit tests.
  caixaBotaoFiltro(it, filtro, lembrar) {
    if (it.r !== filtro.r1 || it.c < filtro.c1 || it.c > filtro.c2) return null;
    const lado = Math.min(16 * this.zoom, it.w - 2, it.h - 2);
    if (lado <= 2) return null;
    const caixa = { c: it.c, x: it.x + it.w - 1 - lado, y: it.y + it.h - 1 - lado, w: lado, h: lado };
    if (lembrar) this.filterBtns.push(caixa);
    return caixa;
  },

  pintarBotaoFiltro(ctx, it, filtro, lembrar = true) {
    const caixa = this.caixaBotaoFiltro(it, filtro, lembrar);
    if (!caixa) return;
    const { x, y, w: lado } = caixa;
    const z = this.zoom;
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(x, y, lado, lado);
    ctx.strokeStyle = COR.botaoFiltroBorda;
    ctx.lineWidth = 1;
    ctx.strokeRect(Math.round(x) + 0.5, Math.round(y) + 0.5, Math.round(lado) - 1, Math.round(lado) - 1);
    const meia = 3 * z;
    const cx = x + lado / 2;
    const cy = y + lado / 2;
    ctx.fillStyle = filtro.crit && filtro.crit[it.c] ? COR.accent : COR.botaoFiltroSeta;
    ctx.beginPath();
    ctx.moveTo(cx - meia, cy - meia / 2);
    ctx.lineTo(cx + meia, cy - meia / 2);
    ctx.lineTo(cx, cy + meia / 2);
    ctx.closePath();
    ctx.fill();
  },
};
