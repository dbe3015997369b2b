// visualizador/: the page viewer (viewer core, thumbnails, printing, viewer options and arithmetic).
//
// The PDF viewer: one column of page boxes in a scrolling area, laid out at
// the current zoom; only the pages near the visible part are drawn, each
// with a selectable text layer; the page around it is told the current page
// and the zoom. Work that outlives its document is recognised by the
// generation, work that outlives a page's state by that page's token.
import { carregarPdfJs, FabricaFontesPadrao } from '../../shared/pdfjs.js';
import {
  calcularEscala, INTERVALO, MARGEM_TOPO, modoLimitado, numeroPagina, paginaMaisVisivel, paginaNoDeslocamento,
  razaoPixels, tamanhoCaixa,
} from './geometriaVisualizador.js';
import { PainelMiniaturas } from './miniaturas.js';
import { avisoArvoreCircular, repararArvorePaginas } from './arvorePaginas.js';

/** Pages read ahead for their sizes per batch; beyond the page limit sizes are read only when drawn. */
const LOTE_TAMANHOS = 12;
const MAX_PAGINAS_TAMANHOS = 3000;
/** Draws in progress at once, and how many pages beyond the draw window keep their pictures. */
const MAX_DESENHOS = 2;
const FOLGA_LIBERAR = 3;
/** Pixels kept between a stretch brought into view and the view's left and right edges. */
const MARGEM_LADO = 20;
const SENHA_INCORRETA = 2; // PasswordResponses.INCORRECT_PASSWORD
const TAMANHO_MENSAGEM = 200;

export const MENSAGENS = Object.freeze({
  invalido: 'Este arquivo não é um PDF válido ou está corrompido.',
  senha: 'Senha incorreta.',
  ausente: 'O arquivo PDF não foi encontrado.',
  outro: 'Não foi possível abrir o PDF: ',
  primeiraPagina: 'Este PDF está corrompido e não foi possível ler a primeira página.',
  desenho: 'Não foi possível desenhar esta página',
});

/** The user cancelled the password prompt. */
export class SenhaCancelada extends Error {
  constructor() {
    super('senha-cancelada');
    this.name = 'SenhaCancelada';
  }
}

/** A PDF that could not be opened: `codigo` "invalido", "senha" or "outro", and the user's message. */
export class ErroAbrirPdf extends Error {
  constructor(codigo, message) {
    super(message);
    this.name = 'ErroAbrirPdf';
    this.codigo = codigo;
  }
}

function erroDeAbertura(e) {
  switch (e?.name) {
    case 'InvalidPDFException': return new ErroAbrirPdf('invalido', MENSAGENS.invalido);
    case 'PasswordException': return new ErroAbrirPdf('senha', MENSAGENS.senha);
    case 'MissingPDFException': return new ErroAbrirPdf('invalido', MENSAGENS.ausente);
    default: {
      const detalhe = typeof e?.message === 'string' ? e.message : String(e);
      return new ErroAbrirPdf('outro', MENSAGENS.outro + detalhe.slice(0, TAMANHO_MENSAGEM));
    }
  }
}

const proximaVolta = () => new Promise((ok) => setTimeout(ok, 0));

function liberarCanvas(canvas) {
  if (!canvas) return;
  canvas.remove();
  // WebKit keeps a detached canvas's pixels until it is collected; a zero size frees them now.
  canvas.width = 0;
  canvas.height = 0;
}

/**
 * @typedef {{aoPagina?: (atual: number, total: number) => void,
 *   aoZoom?: (escala: number, modo: ('largura'|'pagina'|number)) => void,
 *   pedirSenha?: (incorreta: boolean) => Promise<string|null>,
 *   aoAviso?: (texto: string) => void}} GanchosVisualizador
 */

export class VisualizadorPdf {
  /**
   * @param {HTMLElement} rolagem the scrolling document area
   * @param {HTMLElement} painel the thumbnails pane
   * @param {GanchosVisualizador} ganchos
   * @param {{carregarBiblioteca?: () => Promise<object>}} [opcoes]
   */
  constructor(rolagem, painel, ganchos = {}, { carregarBiblioteca = carregarPdfJs } = {}) {
    this.rolagem = rolagem;
    this.conteudo = rolagem.ownerDocument.createElement('div');
    this.conteudo.className = 'pages';
    rolagem.append(this.conteudo);
    this.ganchos = ganchos;
    this.carregarBiblioteca = carregarBiblioteca;
    this.doc = null;
    this.lib = null;
    this.total = 0;
    this.escala = 1;
    this.modo = 'largura';
    this.atual = 1;
    this.pgs = [];
    this.tops = [];
    this.altPx = [];
    this.fila = [];
    this.emRender = 0;
    this.raf = 0;
    this.geracao = 0;
    this.ouvintes = { zoom: new Set(), layout: new Set() };
    this.comTexto = true;
    this.comCanvas = new Set();
    this.trabalhador = null;
    this.miniaturas = new PainelMiniaturas(this, painel);

    rolagem.addEventListener('scroll', () => this.agendar(), { passive: true });
    rolagem.addEventListener('wheel', (e) => this.#aoRoda(e), { passive: false });
    const janela = rolagem.ownerDocument.defaultView;
    if (typeof janela.ResizeObserver === 'function') {
      new janela.ResizeObserver(() => this.aoRedimensionar()).observe(rolagem);
    } else {
      janela.addEventListener('resize', () => this.aoRedimensionar());
    }
  }

  /** Adds a listener of "zoom" or "layout"; answers the function that removes it. */
  on(evento, fn) {
    const lista = this.ouvintes[evento];
    if (!lista) throw new RangeError(`evento do visualizador desconhecido: ${evento}`);
    lista.add(fn);
    return () => lista.delete(fn);
  }

  emitir(evento) {
    for (const fn of [...(this.ouvintes[evento] ?? [])]) {
      try {
        fn();
      } catch (e) {
        console.error(e);
      }
    }
  }

  get aberto() {
    return this.doc != null;
  }

  pg(n) {
    return this.pgs[n - 1];
  }

  // The viewer's one worker of the rendering library, started once and
  // shared by every document (a destroyed one is replaced).
  #trabalhador(lib) {
    if (!this.trabalhador || this.trabalhador.destroyed) {
      this.trabalhador = new lib.PDFWorker({ name: 'crvl-visualizador', verbosity: 0 });
    }
    return this.trabalhador;
  }

  /** Loads the library and starts its worker ahead of the first document; failures wait for `abrir`. */
  async preparar() {
    try {
      this.lib = await this.carregarBiblioteca();
      this.#trabalhador(this.lib);
    } catch {
      // The first opening tries again and reports the failure.
    }
  }

  // The library's loading of `dados` (handed over to its worker): {tarefa,
  // documento}, the latter asking for the password as long as the library
  // asks and failing with SenhaCancelada or ErroAbrirPdf.
  #carregar(lib, dados) {
    const tarefa = lib.getDocument({
      data: dados,
      worker: this.#trabalhador(lib),
      StandardFontDataFactory: FabricaFontesPadrao,
      isEvalSupported: false,
      enableXfa: false,
      verbosity: 0,
    });
    // A cancelled prompt ends the opening at once; the library's own task is
    // destroyed behind it, whatever it was waiting for.
    const cancelamento = {};
    const cancelada = new Promise((_, falhar) => { cancelamento.falhar = falhar; });
    const incorretaCodigo = lib.PasswordResponses?.INCORRECT_PASSWORD ?? SENHA_INCORRETA;
    tarefa.onPassword = (responder, motivo) => {
      Promise.resolve()
        .then(() => this.ganchos.pedirSenha?.(motivo === incorretaCodigo) ?? null)
        .catch(() => null)
        .then((senha) => {
          if (senha == null) {
            cancelamento.falhar(new SenhaCancelada());
            tarefa.destroy().catch(() => {});
            return;
          }
          responder(String(senha));
        });
    };
    const documento = Promise.race([tarefa.promise, cancelada]).catch((e) => {
      if (e instanceof SenhaCancelada) throw e;
      tarefa.destroy().catch(() => {});
      throw erroDeAbertura(e);
    });
    documento.catch(() => {});
    return { tarefa, documento };
  }

  /**
   * Opens a PDF from its bytes (a copy goes to the library; the caller's
   * bytes stay as they are). The document shown so far is closed only once
   * the new one's first page was read. A page tree that loops is read from a
   * mended copy instead, and `aviso` (also handed to `aoAviso`) says so.
   * @returns {Promise<{paginas: number, aviso?: string}>} fails with SenhaCancelada or ErroAbrirPdf
   */
  async abrir(bytes) {
    const lib = await this.carregarBiblioteca();
    this.lib = lib;
    const copia = ArrayBuffer.isView(bytes)
      ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength).slice()
      : new Uint8Array(bytes).slice();
    let carga = this.#carregar(lib, copia);
    // The page tree is walked here while the library's worker reads the
    // file: once the bytes are on their way the walk costs no waiting.
    await proximaVolta();
    const reparo = repararArvorePaginas(bytes);
    if (reparo) {
      carga.tarefa.destroy().catch(() => {});
      carga = this.#carregar(lib, reparo.bytes);
    }
    const doc = await carga.documento;
    let primeira;
    try {
      primeira = await doc.getPage(1);
    } catch {
      doc.destroy().catch(() => {});
      throw new ErroAbrirPdf('invalido', MENSAGENS.primeiraPagina);
    }
    const aviso = reparo ? avisoArvoreCircular(doc.numPages) : null;
    this.fechar();
    const geracao = this.geracao;
    this.doc = doc;
    this.total = doc.numPages;
    this.#montar(primeira);
    this.rolagem.scrollTop = 0;
    this.atual = 1;
    this.aplicarModo(false);
    this.miniaturas.montar();
    this.ganchos.aoPagina?.(1, this.total);
    this.agendar();
    // The sizes are read once the first update cycle has asked for page 1's
    // picture, so the worker draws it before it reads the other pages.
    const janela = this.rolagem.ownerDocument.defaultView;
    janela.requestAnimationFrame(() => janela.setTimeout(() => this.#lerTamanhos(geracao), 0));
    if (!aviso) return { paginas: this.total };
    this.ganchos.aoAviso?.(aviso);
    return { paginas: this.total, aviso };
  }

  /** Closes the open document; without one it only clears. */
  fechar() {
    this.geracao++;
    for (const pg of this.pgs) this.#cancelar(pg);
    for (const pg of this.comCanvas) liberarCanvas(pg.canvas);
    this.comCanvas.clear();
    this.fila = [];
    this.conteudo.replaceChildren();
    this.pgs = [];
    this.tops = [];
    this.altPx = [];
    this.miniaturas.limpar();
    const doc = this.doc;
    this.doc = null;
    this.total = 0;
    this.atual = 1;
    if (doc) Promise.resolve().then(() => doc.destroy()).catch(() => {});
  }

  #montar(primeira) {
    const vp = primeira.getViewport({ scale: 1 });
    const fragmento = this.rolagem.ownerDocument.createDocumentFragment();
    const modelo = this.rolagem.ownerDocument.createElement('div');
    modelo.className = 'pg';
    modelo.append(Object.assign(this.rolagem.ownerDocument.createElement('span'), { className: 'pg-num' }));
    for (let n = 1; n <= this.total; n++) {
      const el = modelo.cloneNode(true);
      el.dataset.n = String(n);
      el.firstChild.textContent = String(n);
      fragmento.append(el);
      this.pgs.push({
        num: n, w: vp.width, h: vp.height, rotate: 0, view: [0, 0, vp.width, vp.height], real: false,
        el, canvas: null, camadaTexto: null, escalaCanvas: 0, ocupado: false, token: 0, tarefa: null, tarefaTexto: null,
      });
    }
    this.conteudo.append(fragmento);
    this.#guardarTamanho(this.pgs[0], primeira);
  }

  // The page's own size; true when it differs from the stored one by more than 0.5 pt.
  #guardarTamanho(pg, pagina) {
    const vp = pagina.getViewport({ scale: 1 });
    const mudou = Math.abs(vp.width - pg.w) > 0.5 || Math.abs(vp.height - pg.h) > 0.5;
    pg.w = vp.width;
    pg.h = vp.height;
    pg.rotate = pagina.rotate;
    pg.view = [...pagina.view];
    pg.real = true;
    return mudou;
  }

  async #lerTamanhos(geracao) {
    if (this.total > MAX_PAGINAS_TAMANHOS) return;
    const doc = this.doc;
    for (let inicio = 2; inicio <= this.total; inicio += LOTE_TAMANHOS) {
      const numeros = [];
      for (let n = inicio; n < inicio + LOTE_TAMANHOS && n <= this.total; n++) numeros.push(n);
      const paginas = await Promise.all(numeros.map((n) => doc.getPage(n).catch(() => null)));
      if (geracao !== this.geracao) return;
      let mudou = false;
      paginas.forEach((pagina, i) => {
        const pg = this.pgs[numeros[i] - 1];
        if (pagina && !pg.real && this.#guardarTamanho(pg, pagina)) mudou = true;
      });
      if (mudou) this.layout(true);
      await proximaVolta();
      if (geracao !== this.geracao) return;
    }
    this.miniaturas.ajustarTamanhos();
  }

  #ancora() {
    const r = this.rolagem;
    const i = paginaNoDeslocamento(this.tops, r.scrollTop);
    return {
      i,
      fracao: (r.scrollTop - (this.tops[i] ?? 0)) / Math.max(1, this.altPx[i] ?? 0),
      centro: r.scrollWidth ? (r.scrollLeft + r.clientWidth / 2) / r.scrollWidth : 0.5,
    };
  }

  /** Sizes every page box at the current scale; with `manterAncora` the page under the view's top stays put. */
  layout(manterAncora = false) {
    const ancora = manterAncora && this.tops.length ? this.#ancora() : null;
    let y = MARGEM_TOPO;
    this.tops = new Array(this.pgs.length);
    this.altPx = new Array(this.pgs.length);
    const escala = String(this.escala);
    this.pgs.forEach((pg, i) => {
      const [w, h] = tamanhoCaixa(pg.w, pg.h, this.escala);
      pg.el.style.width = `${w}px`;
      pg.el.style.height = `${h}px`;
      pg.el.style.setProperty('--scale-factor', escala);
      this.tops[i] = y;
      this.altPx[i] = h;
      y += h + INTERVALO;
    });
    if (ancora && this.pgs.length) {
      const r = this.rolagem;
      r.scrollTop = Math.round(this.tops[ancora.i] + ancora.fracao * this.altPx[ancora.i]);
      r.scrollLeft = Math.max(0, ancora.centro * r.scrollWidth - r.clientWidth / 2);
    }
    this.miniaturas.ajustarTamanhos();
    this.emitir('layout');
  }

  /** Index of the page at offset `y` of the scrolling area. */
  pagina(y) {
    return paginaNoDeslocamento(this.tops, y);
  }

  calcularEscala() {
    return calcularEscala(this.modo, {
      largura: this.rolagem.clientWidth,
      altura: this.rolagem.clientHeight,
      pagina1: this.pgs[0] ?? null,
    });
  }

  /** Applies the zoom mode; old pictures stay, stretched, until redrawn. */
  aplicarModo(manterAncora = true) {
    const escala = this.calcularEscala();
    const temLayout = this.pgs.length > 0 && this.tops.length === this.pgs.length;
    if (Math.abs(escala - this.escala) < 0.0005 && temLayout) {
      this.ganchos.aoZoom?.(this.escala, this.modo);
      return;
    }
    this.escala = escala;
    for (const pg of this.pgs) {
      this.#cancelar(pg);
      pg.camadaTexto?.remove();
      pg.camadaTexto = null;
    }
    this.fila = [];
    this.layout(manterAncora);
    this.ganchos.aoZoom?.(this.escala, this.modo);
    this.emitir('zoom');
    this.agendar();
  }

  /** "largura", "pagina" or a fixed scale (clamped to 0.25 .. 4). Without a document only the mode is kept. */
  definirZoom(modo) {
    this.modo = modoLimitado(modo);
    if (this.aberto) this.aplicarModo(true);
    else this.ganchos.aoZoom?.(this.escala, this.modo);
  }

  passoZoom(sentido, passo = 0.1) {
    this.definirZoom(Math.round((this.escala + sentido * passo) * 100) / 100);
  }

  aoRedimensionar() {
    if (!this.aberto) return;
    if (typeof this.modo === 'number') this.agendar();
    else this.aplicarModo(true);
  }

  reajustar() {
    this.aoRedimensionar();
  }

  #aoRoda(e) {
    if (!(e.ctrlKey || e.metaKey) || !this.aberto) return;
    e.preventDefault();
    this.passoZoom(e.deltaY < 0 ? 1 : -1, Math.abs(e.deltaY) < 30 ? 0.04 : 0.1);
  }

  /** Shows page `n` (rounded, 1 for what is not a number, kept within the document). */
  ir(n) {
    if (!this.aberto) return;
    const numero = numeroPagina(n, this.total);
    this.rolagem.scrollTop = Math.max(0, this.tops[numero - 1] - 4);
    this.#definirAtual(numero);
    this.agendar();
  }

  /**
   * Brings the point `y` pixels below the top of page `n`'s box into view when it is near an edge or outside;
   * with `faixa` ([left, right] in pixels from the box's left side), that stretch too, across a page wider than the view.
   */
  mostrarEmPagina(n, y, faixa) {
    if (!this.aberto) return;
    const r = this.rolagem;
    const numero = numeroPagina(n, this.total);
    const ponto = this.tops[numero - 1] + y;
    const topo = r.scrollTop;
    const H = r.clientHeight;
    if (ponto < topo + 20 || ponto > topo + H - 60) r.scrollTop = Math.max(0, ponto - H / 3);
    if (!faixa) return;
    const caixa = this.pgs[numero - 1].el.getBoundingClientRect();
    const area = r.getBoundingClientRect();
    // The stretch in the scrolled content's own coordinates.
    const esquerda = r.scrollLeft + caixa.left - area.left - r.clientLeft + faixa[0];
    const direita = esquerda + Math.max(0, faixa[1] - faixa[0]);
    const L = r.clientWidth;
    const vista = r.scrollLeft;
    if (esquerda >= vista + MARGEM_LADO && direita <= vista + L - MARGEM_LADO) return;
    const centro = (esquerda + direita) / 2;
    // Centred; a stretch wider than the view shows its start.
    const alvo = direita - esquerda > L - 2 * MARGEM_LADO ? esquerda - MARGEM_LADO : centro - L / 2;
    r.scrollLeft = Math.max(0, Math.min(alvo, r.scrollWidth - L));
  }

  #definirAtual(n) {
    if (n === this.atual) return;
    this.atual = n;
    this.ganchos.aoPagina?.(n, this.total);
    this.miniaturas.marcar(n);
  }

  /**
   * The page box under a point in window coordinates: {pg, px, py} with the
   * offsets from the box's top-left corner, or null.
   */
  paginaEm(x, y) {
    const doc = this.rolagem.ownerDocument;
    const caixa = doc.elementsFromPoint(x, y).find((el) => el.classList?.contains('pg') && this.conteudo.contains(el));
    if (!caixa) return null;
    const pg = this.pgs[Number(caixa.dataset.n) - 1];
    if (!pg) return null;
    const retangulo = caixa.getBoundingClientRect();
    return { pg, px: x - retangulo.left, py: y - retangulo.top };
  }

  /** Asks for one update cycle at the next animation frame (at most one pending). */
  agendar() {
    if (this.raf) return;
    const janela = this.rolagem.ownerDocument.defaultView;
    this.raf = janela.requestAnimationFrame(() => {
      this.raf = 0;
      this.atualizar();
    });
  }

  // Indexes of the first and last page of the draw window: 0.6 view heights above and below the view.
  #janelaDesenho() {
    const y = this.rolagem.scrollTop;
    const H = this.rolagem.clientHeight;
    return [this.pagina(Math.max(0, y - 0.6 * H)), this.pagina(y + 1.6 * H)];
  }

  atualizar() {
    if (!this.aberto || this.tops.length !== this.pgs.length || !this.pgs.length) return;
    const y = this.rolagem.scrollTop;
    const H = this.rolagem.clientHeight;
    const [ini, fim] = this.#janelaDesenho();
    const atual = paginaMaisVisivel(this.tops, this.altPx, this.pagina(y), this.pagina(y + H), y, H);
    this.#definirAtual(atual + 1);

    for (const pg of [...this.comCanvas]) {
      const i = pg.num - 1;
      if (i < ini - FOLGA_LIBERAR || i > fim + FOLGA_LIBERAR) this.#liberar(pg);
    }
    const centro = y + H / 2;
    const fila = [];
    for (let i = ini; i <= fim; i++) {
      const pg = this.pgs[i];
      if (pg.ocupado || (pg.canvas && pg.escalaCanvas === this.escala)) continue;
      fila.push(pg);
    }
    const distancia = (pg) => Math.abs(this.tops[pg.num - 1] + this.altPx[pg.num - 1] / 2 - centro);
    fila.sort((a, b) => distancia(a) - distancia(b));
    this.fila = fila;
    this.#bombear();
  }

  #cancelar(pg) {
    pg.token++;
    pg.tarefa?.cancel();
    pg.tarefaTexto?.cancel();
    pg.tarefa = null;
    pg.tarefaTexto = null;
  }

  #liberar(pg) {
    this.#cancelar(pg);
    liberarCanvas(pg.canvas);
    pg.canvas = null;
    pg.camadaTexto?.remove();
    pg.camadaTexto = null;
    pg.escalaCanvas = 0;
    pg.el.classList.remove('ok');
    this.comCanvas.delete(pg);
  }

  #bombear() {
    while (this.emRender < MAX_DESENHOS && this.fila.length) this.#desenhar(this.fila.shift());
  }

  async #desenhar(pg) {
    const geracao = this.geracao;
    const token = ++pg.token;
    const doc = this.doc;
    pg.ocupado = true;
    this.emRender++;
    const atual = () => geracao === this.geracao && token === pg.token;
    let obsoleto = false;
    let canvas = null;
    try {
      const pagina = await doc.getPage(pg.num);
      if (!atual()) {
        obsoleto = true;
        return;
      }
      if (this.#guardarTamanho(pg, pagina)) this.layout(true);
      const escala = this.escala;
      const vp = pagina.getViewport({ scale: escala });
      const razao = razaoPixels(vp.width, vp.height, this.rolagem.ownerDocument.defaultView.devicePixelRatio);
      canvas = this.rolagem.ownerDocument.createElement('canvas');
      canvas.width = Math.max(1, Math.ceil(vp.width * razao));
      canvas.height = Math.max(1, Math.ceil(vp.height * razao));
      const tarefa = pagina.render({
        canvasContext: canvas.getContext('2d', { alpha: false }),
        viewport: pagina.getViewport({ scale: escala * razao }),
        background: '#ffffff',
      });
      pg.tarefa = tarefa;
      await tarefa.promise;
      if (!atual()) {
        obsoleto = true;
        return;
      }
      liberarCanvas(pg.canvas);
      pg.el.prepend(canvas);
      pg.canvas = canvas;
      canvas = null;
      pg.escalaCanvas = escala;
      pg.el.classList.add('ok');
      pg.el.classList.remove('erro');
      this.comCanvas.add(pg);
      // Scrolled far away while it was drawn: the next update cycle releases it.
      const [ini, fim] = this.#janelaDesenho();
      if (pg.num - 1 < ini - FOLGA_LIBERAR || pg.num - 1 > fim + FOLGA_LIBERAR) this.agendar();
      if (this.comTexto) this.#textoDaPagina(pg, pagina, escala, geracao, token);
    } catch (e) {
      if (e?.name === 'RenderingCancelledException' || !atual()) {
        obsoleto = true;
      } else {
        pg.el.classList.add('erro');
        pg.el.title = MENSAGENS.desenho;
      }
    } finally {
      liberarCanvas(canvas);
      pg.ocupado = false;
      pg.tarefa = null;
      this.emRender--;
      if (obsoleto && geracao === this.geracao) this.agendar();
      else this.#bombear();
    }
  }

  // The library writes each piece of text as the text of its own element
  // (never as markup), placed over the picture.
  #textoDaPagina(pg, pagina, escala, geracao, token) {
    const camada = this.rolagem.ownerDocument.createElement('div');
    camada.className = 'textLayer';
    pg.camadaTexto?.remove();
    if (pg.canvas) pg.canvas.after(camada);
    else pg.el.append(camada);
    pg.camadaTexto = camada;
    let tarefa;
    try {
      tarefa = this.lib.renderTextLayer({
        textContentSource: pagina.streamTextContent(),
        container: camada,
        viewport: pagina.getViewport({ scale: escala }),
        textDivs: [],
      });
    } catch {
      return;
    }
    pg.tarefaTexto = tarefa;
    const terminar = () => {
      if (pg.tarefaTexto === tarefa) pg.tarefaTexto = null;
      if (geracao !== this.geracao || token !== pg.token) {
        camada.remove();
        if (pg.camadaTexto === camada) pg.camadaTexto = null;
      }
    };
    tarefa.promise.then(terminar, terminar);
  }
}
