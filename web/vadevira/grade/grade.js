// GridView: the canvas view of one sheet of the workbook model, mounted on
// any element. Two stacked canvases (the opaque cells and the transparent
// overlay of selection and headers), a hidden text area that holds the focus
// and becomes the in-cell editor, the formula assist and its own scroll
// bars. Its methods live in one module per concept (see misturar.js); this
// one holds the state, construction, repainting, zoom, size and sheet.
import { editTextOf } from '../entrada.js';
import { misturar } from './misturar.js';
import { metodosGeometria } from './geometria.js';
import { metodosSelecao, copySelection } from './selecao.js';
import { metodosNavegacao } from './navegacao.js';
import { metodosTexto } from './texto.js';
import { metodosCondicional } from './condicional.js';
import { metodosPintura } from './pintura.js';
import { metodosSobreposicao } from './sobreposicao.js';
import { metodosBarras } from './barras.js';
import { metodosPonteiro } from './ponteiro.js';
import { metodosEdicao } from './edicao.js';
import { metodosAssistente } from './assistente.js';
import { metodosTeclado } from './teclado.js';
import { METRICA, refColor } from './tema.js';
import { defaultView } from '../folha.js';
import './grade.css';

const FASE_MARCADOR_MS = 120;
const FASES_MARCADOR = 7;
const MUDANCA_ZOOM_MIN = 0.0001;
// Navigation keys closer together than this form a burst (a held key).
const RAJADA_MS = 150;
// The longest wait a burst puts between two frames.
const ESPERA_MAX_MS = 250;
const TECLAS_DE_CURSOR = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);

/** The hooks a grid calls; the application replaces those it needs. */
function hooksPadrao(wb) {
  return {
    commit: () => true,
    editText: (sheet, r, c) => editTextOf(wb, sheet, r, c),
    onSelect() {},
    onEditText() {},
    onEditState() {},
    contextMenu() {},
    fill() {},
    moveRange() {},
    copy() {},
    paste() {},
    key: () => false,
    filterButton() {},
    validationButton() {},
    autofit() {},
    resized() {},
    clearSelection() {},
    zoomChanged() {},
  };
}

function criar(doc, tag, classe, pai) {
  const e = doc.createElement(tag);
  e.className = classe;
  pai.appendChild(e);
  return e;
}

export class GridView {
  /**
   * A grid inside `host` showing `wb`'s first sheet. `hooks` are the
   * application's (see hooksPadrao); `opcoes.catalogue` replaces the
   * workbook's function catalogue in the formula assist.
   */
  constructor(host, wb, hooks = {}, opcoes = {}) {
    this.host = host;
    this.wb = wb;
    this.hooks = { ...hooksPadrao(wb), ...hooks };
    this.opcoes = opcoes;
    this.sheet = wb.sheets[0];
    if (!this.sheet) throw new TypeError('GridView: a pasta de trabalho não tem planilhas');
    this.sel = copySelection(this.sheet.view?.sel ?? defaultView().sel);
    this.zoom = 1;
    this.dpr = 1;
    this.w = 10;
    this.h = 10;
    this.scrollX = this.sheet.view?.scrollX ?? 0;
    this.scrollY = this.sheet.view?.scrollY ?? 0;
    this.showHeaders = true;
    this.showFormulas = false;
    this.hdrW = 0;
    this.edit = null;
    this.marcador = null;
    this.dash = 0;
    this.drag = null;
    this.refColors = [];
    this.filterBtns = [];
    this.valBtn = null;
    this.valCell = null;
    this.fontCache = new Map();
    this.widthCache2 = new Map();
    this.dispCache = new Map();
    this.dupCache = new WeakMap();
    this.raf = 0;
    this.rafOver = 0;
    this.ultimaTecla = -Infinity;
    this.rajada = false;
    this.custoQuadro = 0;
    this.fimQuadro = 0;
    this.fimPintura = -Infinity;
    this.quadroAdiado = 0;
    this.rafMedida = 0;
    this.tabStartCol = null;
    this.pointTip = null;
    this.pointAnchor = null;
    this.suggestItems = [];
    this.suggestSel = 0;
    this.lastMouse = null;
    this.autoScrollTimer = null;
    this.barCaret = null;
    this.paintedVersion = -1;
    this.pinturaCompleta = true;
    this.ultimaPintura = null;
    this.ouvintes = [];
    this.montar();
  }

  montar() {
    const host = this.host;
    const doc = host.ownerDocument;
    const win = doc.defaultView;
    host.classList.add('grid-host');
    this.base = criar(doc, 'canvas', 'g-base', host);
    this.over = criar(doc, 'canvas', 'g-over', host);
    this.ctxBase = this.base.getContext('2d', { alpha: false });
    this.ctxOver = this.over.getContext('2d');
    this.ctxMedida = doc.createElement('canvas').getContext('2d');
    this.mirror = criar(doc, 'div', 'g-mirror', host);
    this.mirror.setAttribute('aria-hidden', 'true');
    this.proxy = criar(doc, 'textarea', 'g-proxy', host);
    this.proxy.setAttribute('aria-label', 'Célula');
    this.proxy.setAttribute('autocomplete', 'off');
    this.proxy.setAttribute('autocapitalize', 'off');
    this.proxy.spellcheck = false;
    this.tip = criar(doc, 'div', 'g-tip', host);
    this.tip.hidden = true;
    this.suggest = criar(doc, 'div', 'g-suggest', host);
    this.suggest.setAttribute('role', 'listbox');
    this.suggest.hidden = true;
    this.criarBarras();

    this.ouvir(host, 'mousedown', (e) => this.onMouseDown(e));
    this.ouvir(host, 'dblclick', (e) => this.onDoubleClick(e));
    this.ouvir(host, 'contextmenu', (e) => e.preventDefault());
    this.ouvir(host, 'wheel', (e) => this.onWheel(e), { passive: false });
    this.ouvir(win, 'mousemove', (e) => this.onMouseMove(e));
    this.ouvir(win, 'mouseup', (e) => this.onMouseUp(e));
    this.ouvir(win, 'resize', () => { this.resize(); this.invalidate(); });
    // A canvas the browser took back comes back blank: nothing painted before is kept.
    this.ouvir(this.base, 'contextrestored', () => {
      this.pinturaCompleta = true;
      this.invalidate();
    });
    const p = this.proxy;
    this.ouvir(p, 'keydown', (e) => {
      if (!this.edit) {
        const agora = performance.now();
        // A held key: this one came soon after the last one or, where each
        // frame holds the next key back (a busy machine, a web view that
        // hands over the next key once the frame is done), soon after the
        // last frame was painted.
        this.rajada = agora - Math.max(this.ultimaTecla, this.fimPintura) < RAJADA_MS;
        this.ultimaTecla = agora;
      }
      this.onKeyDown(e);
      this.teclaConsumida = e.defaultPrevented ? e.key : null;
    });
    this.ouvir(p, 'input', () => this.aoDigitar());
    this.ouvir(p, 'compositionstart', () => { if (!this.edit) this.beginEditFromTyping(); });
    const copiar = (cortar) => (e) => {
      if (this.edit) return;
      e.preventDefault();
      this.hooks.copy(e, cortar);
    };
    this.ouvir(p, 'copy', copiar(false));
    this.ouvir(p, 'cut', copiar(true));
    this.ouvir(p, 'paste', (e) => {
      e.preventDefault();
      if (this.edit) this.colarNoEditor(e.clipboardData?.getData('text/plain') ?? '');
      else this.hooks.paste(e);
    });
    this.ouvir(p, 'keyup', (e) => {
      if (TECLAS_DE_CURSOR.has(e.key) && this.teclaConsumida !== e.key) this.caretMovido();
    });
    this.ouvir(p, 'mouseup', () => this.caretMovido());
    this.ouvir(p, 'blur', () => this.fecharSugestoes());
    if (doc.fonts) {
      // Canvas text drawn before a web font arrived used a fall-back: measure and paint again.
      this.ouvir(doc.fonts, 'loadingdone', () => {
        this.widthCache2.clear();
        this.pinturaCompleta = true;
        this.invalidate();
      });
    }
    if (win.ResizeObserver) {
      this.observador = new win.ResizeObserver(() => {
        this.resize();
        this.invalidate();
      });
      this.observador.observe(host);
    }
    this.resize();
    this.flush();
  }

  /** Adds a listener that destroy() removes. */
  ouvir(alvo, tipo, fn, opcoes) {
    alvo.addEventListener(tipo, fn, opcoes);
    this.ouvintes.push([alvo, tipo, fn, opcoes]);
  }

  /** Unbinds everything and removes the grid's elements from the host. */
  destroy() {
    const win = this.host.ownerDocument.defaultView;
    for (const [alvo, tipo, fn, opcoes] of this.ouvintes) alvo.removeEventListener(tipo, fn, opcoes);
    this.ouvintes = [];
    this.observador?.disconnect();
    if (this.raf) win.cancelAnimationFrame(this.raf);
    if (this.rafOver) win.cancelAnimationFrame(this.rafOver);
    if (this.rafMedida) win.cancelAnimationFrame(this.rafMedida);
    if (this.quadroAdiado) win.clearTimeout(this.quadroAdiado);
    if (this.autoScrollTimer) win.clearInterval(this.autoScrollTimer);
    this.marching = null;
    for (const e of [this.base, this.over, this.mirror, this.proxy, this.tip, this.suggest, this.barras.v.barra, this.barras.h.barra, this.canto]) e.remove();
    this.host.classList.remove('grid-host');
  }

  /** The copy marker {sheetId, rect: list of ranges} or null; its dashes move while it is shown. */
  get marching() { return this.marcador; }

  set marching(valor) {
    const win = this.host.ownerDocument.defaultView;
    this.marcador = valor ?? null;
    if (this.marcador && !this.relogioMarcador) {
      this.relogioMarcador = win.setInterval(() => {
        this.dash = (this.dash + 1) % FASES_MARCADOR;
        this.invalidateOver();
      }, FASE_MARCADOR_MS);
    } else if (!this.marcador && this.relogioMarcador) {
      win.clearInterval(this.relogioMarcador);
      this.relogioMarcador = null;
    }
    this.invalidateOver();
  }

  /** The i-th reference colour. */
  refColorFor(i) { return refColor(i); }

  /**
   * While navigation keys come in a burst (a held key), the next frame
   * waits until the last one has been shown for as long as it took to
   * paint and show: the page then reads the keys as fast as they come,
   * and each frame shows where they have got to instead of the grid
   * falling behind them one frame per key. True when the frame waits.
   */
  adiarQuadro() {
    if (this.quadroAdiado) return true;
    const agora = performance.now();
    if (!this.rajada || agora - this.ultimaTecla >= RAJADA_MS || !this.custoQuadro) return false;
    const espera = Math.min(ESPERA_MAX_MS, this.fimQuadro + this.custoQuadro - agora);
    if (espera <= 0) return false;
    const win = this.host.ownerDocument.defaultView;
    this.quadroAdiado = win.setTimeout(() => {
      this.quadroAdiado = 0;
      this.invalidate();
    }, espera);
    return true;
  }

  /** Schedules one frame that repaints everything. */
  invalidate() {
    if (this.raf || this.adiarQuadro()) return;
    const win = this.host.ownerDocument.defaultView;
    this.raf = win.requestAnimationFrame(() => {
      this.raf = 0;
      this.flush();
    });
  }

  /** Schedules an overlay-only frame unless a full one is pending. */
  invalidateOver() {
    if (this.raf || this.rafOver || this.quadroAdiado) return;
    if (this.adiarQuadro()) return;
    if (this.computeHdrW() !== this.hdrW) {
      this.invalidate();
      return;
    }
    const win = this.host.ownerDocument.defaultView;
    this.rafOver = win.requestAnimationFrame(() => {
      this.rafOver = 0;
      if (this.raf) return;
      this.paintOver();
      this.updateScrollbars();
    });
  }

  /** Paints cells, overlay and scroll bars now, and places the editor. */
  flush() {
    const win = this.host.ownerDocument.defaultView;
    if (this.raf) { win.cancelAnimationFrame(this.raf); this.raf = 0; }
    if (this.rafOver) { win.cancelAnimationFrame(this.rafOver); this.rafOver = 0; }
    if (this.quadroAdiado) { win.clearTimeout(this.quadroAdiado); this.quadroAdiado = 0; }
    const inicio = performance.now();
    this.paint();
    this.pintadoEm = performance.now();
    this.paintOver();
    this.updateScrollbars();
    this.positionEditor();
    this.fimPintura = performance.now();
    // What this frame costs until the next one can start: painting and
    // showing it (measured at the next animation frame).
    if (!this.rafMedida) {
      this.rafMedida = win.requestAnimationFrame(() => {
        this.rafMedida = 0;
        this.fimQuadro = performance.now();
        this.custoQuadro = this.fimQuadro - inicio;
      });
    }
  }

  /** Reads the host's size and sizes both canvases for the device's pixel ratio. */
  resize() {
    const b = this.host.getBoundingClientRect();
    const win = this.host.ownerDocument.defaultView;
    this.w = Math.max(10, Math.floor(b.width));
    this.h = Math.max(10, Math.floor(b.height));
    this.dpr = win.devicePixelRatio || 1;
    for (const c of [this.base, this.over]) {
      const largura = Math.round(this.w * this.dpr);
      const altura = Math.round(this.h * this.dpr);
      if (c.width !== largura) c.width = largura;
      if (c.height !== altura) c.height = altura;
      c.style.width = `${this.w}px`;
      c.style.height = `${this.h}px`;
    }
  }

  /** Sets the zoom (0.1 to 4); fonts, widths and displays are measured again. */
  setZoom(z) {
    const pedido = Number(z);
    const novo = Math.max(METRICA.zoomMin, Math.min(METRICA.zoomMax, Number.isFinite(pedido) ? pedido : 1));
    if (Math.abs(novo - this.zoom) < MUDANCA_ZOOM_MIN) return;
    this.zoom = novo;
    this.fontCache.clear();
    this.widthCache2.clear();
    this.dispCache.clear();
    const m = this.maxScroll();
    this.scrollX = Math.min(this.scrollX, m.x);
    this.scrollY = Math.min(this.scrollY, m.y);
    this.invalidate();
    this.positionEditor();
    this.hooks.zoomChanged(novo);
  }

  /**
   * Shows another sheet: any edit is cancelled, the current sheet's view is
   * kept (unless skipSave) and the new sheet's selection and scroll return.
   */
  setSheet(sheet, skipSave = false) {
    this.cancelEdit();
    if (!skipSave) this.saveView();
    this.sheet = sheet;
    const v = sheet.view ?? defaultView();
    this.sel = copySelection(v.sel);
    this.scrollX = v.scrollX;
    this.scrollY = v.scrollY;
    this.drag = null;
    this.flush();
    this.hooks.onSelect();
  }
}

misturar(GridView.prototype, metodosGeometria, metodosSelecao, metodosNavegacao, metodosTexto, metodosCondicional,
  metodosPintura, metodosSobreposicao, metodosBarras, metodosPonteiro, metodosEdicao, metodosAssistente, metodosTeclado);
