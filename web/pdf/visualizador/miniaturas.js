// The thumbnails pane: one small picture per page, drawn only while the item
// is within the pane's view plus a margin, one at a time, and dropped when it
// leaves. Driven by the viewer alone.
import { razaoPixels } from './geometriaVisualizador.js';

const LARGURA = 124;
const MARGEM_OBSERVADA = '300px 0px';
const MAX_RAZAO = 2;
const TOLERANCIA_VISTA = 4;

const ESPERA_VISUALIZADOR_MS = 50;

const espera = (ms) => new Promise((ok) => setTimeout(ok, ms));
const proximaVolta = () => espera(0);

function alturaQuadro(pg) {
  return Math.round(LARGURA * pg.h / pg.w);
}

function soltar(item) {
  if (!item.canvas) return;
  item.canvas.remove();
  item.canvas.width = 0;
  item.canvas.height = 0;
  item.canvas = null;
}

export class PainelMiniaturas {
  /**
   * @param {import('./visualizador.js').VisualizadorPdf} v
   * @param {HTMLElement} el the pane
   */
  constructor(v, el) {
    this.v = v;
    this.el = el;
    this.itens = [];
    this.io = null;
    this.fila = [];
    this.rodando = false;
    this.ger = 0;
    this.altaMarcada = 0;
    // Each drawing loop knows its own run; a loop left behind by a clearing stops at its next step.
    this.volta = 0;
  }

  /** Builds one item per page of the viewer's document and observes them. */
  montar() {
    this.limpar();
    const doc = this.el.ownerDocument;
    const janela = doc.defaultView;
    this.io = typeof janela.IntersectionObserver === 'function'
      ? new janela.IntersectionObserver((entradas) => this.#aoVer(entradas), { root: this.el, rootMargin: MARGEM_OBSERVADA })
      : null;
    const fragmento = doc.createDocumentFragment();
    this.v.pgs.forEach((pg, i) => {
      const el = doc.createElement('div');
      el.className = 'th';
      el.dataset.i = String(i);
      el.dataset.n = String(pg.num);
      el.title = `Página ${pg.num}`;
      const tf = doc.createElement('div');
      tf.className = 'tf';
      const hh = alturaQuadro(pg);
      tf.style.width = `${LARGURA}px`;
      tf.style.height = `${hh}px`;
      const tn = doc.createElement('div');
      tn.className = 'tn';
      tn.textContent = String(pg.num);
      el.append(tf, tn);
      fragmento.append(el);
      this.itens.push({ el, tf, canvas: null, visivel: false, feito: false, hh, naFila: false });
    });
    this.el.append(fragmento);
    if (this.io) for (const item of this.itens) this.io.observe(item.el);
    this.marcar(this.v.atual);
  }

  /** Stops observing and empties the pane; a loop still drawing drops what it draws. */
  limpar() {
    this.ger++;
    this.io?.disconnect();
    this.io = null;
    for (const item of this.itens) soltar(item);
    this.el.replaceChildren();
    this.itens = [];
    this.fila = [];
    this.rodando = false;
    this.altaMarcada = 0;
  }

  #aoVer(entradas) {
    for (const entrada of entradas) {
      const item = this.itens[Number(entrada.target.dataset.i)];
      if (!item || item.el !== entrada.target) continue;
      if (entrada.isIntersecting) {
        item.visivel = true;
        this.#enfileirar(Number(entrada.target.dataset.i));
      } else {
        item.visivel = false;
        soltar(item);
        item.feito = false;
      }
    }
    this.#rodar();
  }

  #enfileirar(i) {
    const item = this.itens[i];
    if (!item || item.feito || item.naFila) return;
    item.naFila = true;
    this.fila.push(i);
  }

  async #rodar() {
    if (this.rodando) return;
    this.rodando = true;
    const volta = ++this.volta;
    while (this.fila.length && volta === this.volta) {
      const i = this.fila.shift();
      const item = this.itens[i];
      if (!item) continue;
      item.naFila = false;
      if (!item.visivel || item.feito) continue;
      // The pages in view come first: a thumbnail waits while the viewer draws.
      while ((this.v.emRender > 0 || this.v.fila.length > 0) && volta === this.volta) await espera(ESPERA_VISUALIZADOR_MS);
      if (volta !== this.volta || !item.visivel || item.feito) continue;
      await this.#desenhar(item, i);
      await proximaVolta();
    }
    if (volta === this.volta) this.rodando = false;
  }

  async #desenhar(item, i) {
    const ger = this.ger;
    const doc = this.v.doc;
    if (!doc) return;
    let canvas = null;
    try {
      const pagina = await doc.getPage(i + 1);
      if (ger !== this.ger || !item.visivel) return;
      const vp1 = pagina.getViewport({ scale: 1 });
      const razao = razaoPixels(LARGURA, LARGURA * vp1.height / vp1.width, this.el.ownerDocument.defaultView.devicePixelRatio, MAX_RAZAO);
      const vp = pagina.getViewport({ scale: LARGURA * razao / vp1.width });
      canvas = this.el.ownerDocument.createElement('canvas');
      canvas.width = Math.max(1, Math.ceil(vp.width));
      canvas.height = Math.max(1, Math.ceil(vp.height));
      await pagina.render({ canvasContext: canvas.getContext('2d', { alpha: false }), viewport: vp, background: '#ffffff' }).promise;
      if (ger !== this.ger || !item.visivel) return;
      soltar(item);
      item.tf.append(canvas);
      item.canvas = canvas;
      canvas = null;
      item.feito = true;
    } catch {
      // A thumbnail that cannot be drawn stays blank.
    } finally {
      if (canvas) {
        canvas.width = 0;
        canvas.height = 0;
      }
    }
  }

  /** After a layout: frames whose height changed lose their picture and are drawn again when visible. */
  ajustarTamanhos() {
    this.itens.forEach((item, i) => {
      const pg = this.v.pgs[i];
      if (!pg) return;
      const hh = alturaQuadro(pg);
      if (hh === item.hh) return;
      item.hh = hh;
      item.tf.style.height = `${hh}px`;
      soltar(item);
      item.feito = false;
      if (item.visivel) this.#enfileirar(i);
    });
    this.#rodar();
  }

  /** Marks page `n`'s item as current and scrolls it to the middle when it is not wholly in view. */
  marcar(n) {
    this.itens[this.altaMarcada - 1]?.el.classList.remove('cur');
    const item = this.itens[n - 1];
    this.altaMarcada = item ? n : 0;
    if (!item) return;
    item.el.classList.add('cur');
    const painel = this.el.getBoundingClientRect();
    const caixa = item.el.getBoundingClientRect();
    if (painel.height === 0) return;
    if (caixa.top >= painel.top - TOLERANCIA_VISTA && caixa.bottom <= painel.bottom + TOLERANCIA_VISTA) return;
    const topo = caixa.top - painel.top + this.el.scrollTop;
    this.el.scrollTop = Math.max(0, topo - (this.el.clientHeight - caixa.height) / 2);
  }
}
