// anotacoes/: marks drawn over the viewer's pages (highlighter, pen, notes,
// eraser) and the annotated copy that writes them into a new PDF.
//
// The annotation layer: the marks of the document on screen live here, in
// memory, as a list; each page that has marks gets one overlay, sized in
// page units (the page at scale 1, rotation applied, origin at the top
// left) and scaled with the viewer's zoom by one transform. The open file is
// never changed.
import { LARGURA_CANETA, montarCopiaEmTrabalhador } from './copia.js';

/** Colours of the colour menu, in its order. */
export const coresAnotacao = Object.freeze([
  Object.freeze({ chave: 'amarelo', rotulo: 'Amarelo', cor: '#ffe600' }),
  Object.freeze({ chave: 'verde', rotulo: 'Verde', cor: '#7dff5a' }),
  Object.freeze({ chave: 'rosa', rotulo: 'Rosa', cor: '#ff8fd0' }),
  Object.freeze({ chave: 'azul', rotulo: 'Azul', cor: '#5ac8ff' }),
  Object.freeze({ chave: 'vermelho', rotulo: 'Vermelho', cor: '#e02020' }),
  Object.freeze({ chave: 'preto', rotulo: 'Preto', cor: '#111111' }),
]);
const AMARELO = coresAnotacao[0].cor;

/** Smallest distance, in page units, between two points kept of a stroke. */
export const PASSO_CANETA = 1.2;
/** Selection rectangles narrower or lower than this (screen pixels) are left out. */
const MINIMO_RETANGULO = 2;

const CSS = `
#stage.anotando .textLayer { pointer-events: none; user-select: none; -webkit-user-select: none; }
#stage.anotando .pg { cursor: crosshair; }
.pg > .anot { position: absolute; left: 0; top: 0; transform-origin: 0 0; pointer-events: none; z-index: 3; }
.anot .hl { position: absolute; border-radius: 2px; opacity: .4; }
.escuro .anot .hl { opacity: .5; }
.anot svg { position: absolute; left: 0; top: 0; overflow: visible; pointer-events: none; }
.anot polyline { fill: none; stroke-linecap: round; stroke-linejoin: round; pointer-events: stroke; }
.anot .nota {
  position: absolute; width: 20px; height: 20px; box-sizing: border-box; background: #ffd84a; border: 1px solid #8a6d00;
  border-radius: 2px 2px 7px 2px; box-shadow: 0 1px 3px rgba(0, 0, 0, .35); font: 12px/18px sans-serif; color: #5c4700;
  text-align: center; pointer-events: auto; cursor: pointer; user-select: none; -webkit-user-select: none;
}
#stage.anot-borracha .anot .hl, #stage.anot-borracha .anot .nota { pointer-events: auto; cursor: not-allowed; }
#stage.anot-borracha .anot polyline { cursor: not-allowed; }
`;

const SVG = 'http://www.w3.org/2000/svg';

/**
 * Merges a page's selection rectangles [x, y, w, h] (page units, in
 * selection order): a rectangle joins the previous one of its page when
 * their tops differ by less than half its height and it starts no more than
 * 2 units right of the previous one's right edge; the previous then spans
 * both and takes the larger height, its top kept.
 */
export function juntarRetangulos(rects) {
  const saida = [];
  for (const [x, y, w, h] of rects) {
    const anterior = saida.at(-1);
    if (anterior && Math.abs(y - anterior[1]) < h / 2 && x <= anterior[0] + anterior[2] + 2) {
      const esquerda = Math.min(anterior[0], x);
      const direita = Math.max(anterior[0] + anterior[2], x + w);
      anterior[0] = esquerda;
      anterior[2] = direita - esquerda;
      anterior[3] = Math.max(anterior[3], h);
    } else {
      saida.push([x, y, w, h]);
    }
  }
  return saida;
}

const copiaMarca = (a) => ({
  ...a,
  ...(a.rects ? { rects: a.rects.map((r) => [...r]) } : {}),
  ...(a.pontos ? { pontos: a.pontos.map((p) => [...p]) } : {}),
});

/** The layer over the viewer `v`; `stage` is the document area, `pedirTexto(titulo, texto)` the note prompt. */
export class Anotacoes {
  constructor(v, stage, pedirTexto) {
    this.v = v;
    this.stage = stage;
    this.pedirTexto = pedirTexto;
    this.ferramenta = 'nenhuma';
    this.cor = AMARELO;
    this.largura = LARGURA_CANETA;
    this.lista = [];
    this.seq = 0;
    this.traco = null;
    this.onMudou = null;
    this.comCamada = new Set();
    this.doc = stage.ownerDocument;
    if (!this.doc.getElementById('anot-css')) {
      const estilo = this.doc.createElement('style');
      estilo.id = 'anot-css';
      estilo.textContent = CSS;
      this.doc.head.append(estilo);
    }
    stage.addEventListener('pointerdown', (e) => this.#aoPressionar(e));
    stage.addEventListener('pointermove', (e) => this.#aoMover(e));
    stage.addEventListener('pointerup', (e) => this.#aoSoltar(e));
    stage.addEventListener('pointercancel', () => this.#descartarTraco());
    stage.addEventListener('mouseup', () => {
      if (this.ferramenta === 'marca') setTimeout(() => this.marcarSelecao(), 0);
    });
    stage.addEventListener('click', (e) => this.#aoClicar(e));
    v.on('zoom', () => this.escalar());
    v.on('layout', () => this.escalar());
  }

  get quantas() {
    return this.lista.length;
  }

  definir(ferramenta) {
    this.ferramenta = ferramenta;
    this.stage.classList.toggle('anotando', ['caneta', 'nota', 'borracha'].includes(ferramenta));
    this.stage.classList.toggle('anot-borracha', ferramenta === 'borracha');
    this.stage.style.touchAction = ferramenta === 'caneta' ? 'none' : '';
  }

  #adicionar(marca) {
    this.seq += 1;
    this.lista.push({ id: this.seq, ...marca });
  }

  desfazer() {
    if (!this.lista.length) return;
    this.lista.pop();
    this.redesenhar();
  }

  limpar() {
    this.lista = [];
    this.redesenhar();
  }

  restaurar(lista) {
    this.lista = (lista ?? []).map(copiaMarca);
    for (const a of this.lista) if (a.id > this.seq) this.seq = a.id;
    this.redesenhar();
  }

  reiniciar() {
    this.#descartarTraco();
    this.lista = [];
    for (const el of this.comCamada) el.querySelector(':scope > .anot')?.remove();
    this.comCamada.clear();
    this.onMudou?.();
  }

  // ---- Drawing ----

  #camada(pg) {
    let camada = pg.el.querySelector(':scope > .anot');
    if (!camada) {
      camada = this.doc.createElement('div');
      camada.className = 'anot';
      camada.style.width = `${pg.w}px`;
      camada.style.height = `${pg.h}px`;
      camada.style.transform = `scale(${this.v.escala})`;
      pg.el.append(camada);
      this.comCamada.add(pg.el);
    }
    return camada;
  }

  redesenhar() {
    for (const el of this.comCamada) el.querySelector(':scope > .anot')?.remove();
    this.comCamada.clear();
    const desenhos = new Map();
    for (const a of this.lista) {
      const pg = this.v.pg(a.pagina);
      if (!pg) continue;
      const camada = this.#camada(pg);
      if (a.tipo === 'hl') {
        for (const [x, y, w, h] of a.rects) {
          const r = this.doc.createElement('div');
          r.className = 'hl';
          r.dataset.anot = String(a.id);
          r.style.cssText = `left:${x}px;top:${y}px;width:${w}px;height:${h}px;background:${a.cor}`;
          camada.append(r);
        }
      } else if (a.tipo === 'ink') {
        let svg = desenhos.get(camada);
        if (!svg) {
          svg = this.#svg(pg);
          camada.append(svg);
          desenhos.set(camada, svg);
        }
        svg.append(this.#linha(a.pontos, a.cor, a.id));
      } else if (a.tipo === 'nota') {
        const n = this.doc.createElement('div');
        n.className = 'nota';
        n.dataset.anot = String(a.id);
        n.textContent = '✎';
        n.title = a.texto;
        n.style.left = `${a.x}px`;
        n.style.top = `${a.y}px`;
        camada.append(n);
      }
    }
    this.onMudou?.();
  }

  #svg(pg) {
    const svg = this.doc.createElementNS(SVG, 'svg');
    svg.setAttribute('width', String(pg.w));
    svg.setAttribute('height', String(pg.h));
    svg.setAttribute('viewBox', `0 0 ${pg.w} ${pg.h}`);
    return svg;
  }

  #linha(pontos, cor, id) {
    const linha = this.doc.createElementNS(SVG, 'polyline');
    linha.setAttribute('points', pontos.map(([x, y]) => `${x.toFixed(1)},${y.toFixed(1)}`).join(' '));
    linha.setAttribute('stroke', cor);
    linha.setAttribute('stroke-width', String(this.largura));
    if (id != null) linha.dataset.anot = String(id);
    return linha;
  }

  /** One transform per overlay: the marks follow the zoom without being drawn again. */
  escalar() {
    const escala = `scale(${this.v.escala})`;
    for (const el of this.comCamada) {
      const camada = el.querySelector(':scope > .anot');
      if (camada) camada.style.transform = escala;
    }
    if (this.traco) this.traco.camada.style.transform = escala;
  }

  // ---- Tools ----

  #ponto(e) {
    const achado = this.v.paginaEm(e.clientX, e.clientY);
    if (!achado) return null;
    return { pg: achado.pg, x: achado.px / this.v.escala, y: achado.py / this.v.escala };
  }

  #aoPressionar(e) {
    if (e.button !== 0 || !this.v.aberto) return;
    // A press on a note is the start of its click (editing it, or erasing it).
    if (e.target instanceof Element && e.target.closest('.anot .nota')) return;
    if (this.ferramenta === 'caneta') {
      const p = this.#ponto(e);
      if (!p) return;
      e.preventDefault();
      const camada = this.doc.createElement('div');
      camada.className = 'anot';
      camada.style.cssText = `width:${p.pg.w}px;height:${p.pg.h}px;transform:scale(${this.v.escala})`;
      const svg = this.#svg(p.pg);
      const linha = this.#linha([[p.x, p.y]], this.cor, null);
      svg.append(linha);
      camada.append(svg);
      p.pg.el.append(camada);
      this.traco = { pg: p.pg, pontos: [[p.x, p.y]], camada, linha };
      try {
        this.stage.setPointerCapture(e.pointerId);
      } catch {
        // A pointer that is already gone: the stroke ends with its release.
      }
    } else if (this.ferramenta === 'nota') {
      const p = this.#ponto(e);
      if (!p) return;
      e.preventDefault();
      this.#novaNota(p);
    }
  }

  async #novaNota(p) {
    const geracao = this.v.geracao;
    const texto = await this.pedirTexto('Nota');
    if (texto == null || !String(texto).trim() || geracao !== this.v.geracao) return;
    this.#adicionar({ tipo: 'nota', pagina: p.pg.num, cor: AMARELO, x: p.x, y: p.y, texto: String(texto).trim() });
    this.redesenhar();
  }

  #aoMover(e) {
    const t = this.traco;
    if (!t) return;
    const caixa = t.pg.el.getBoundingClientRect();
    const x = (e.clientX - caixa.left) / this.v.escala;
    const y = (e.clientY - caixa.top) / this.v.escala;
    const [ux, uy] = t.pontos.at(-1);
    if (Math.hypot(x - ux, y - uy) < PASSO_CANETA) return;
    t.pontos.push([x, y]);
    t.linha.setAttribute('points', t.pontos.map(([a, b]) => `${a.toFixed(1)},${b.toFixed(1)}`).join(' '));
  }

  #aoSoltar() {
    const t = this.traco;
    if (!t) return;
    this.#descartarTraco();
    if (t.pontos.length < 2) return;
    this.#adicionar({ tipo: 'ink', pagina: t.pg.num, cor: this.cor, pontos: t.pontos });
    this.redesenhar();
  }

  #descartarTraco() {
    this.traco?.camada.remove();
    this.traco = null;
  }

  async #aoClicar(e) {
    const alvo = e.target instanceof Element ? e.target.closest('.anot [data-anot]') : null;
    if (!alvo) return;
    const id = Number(alvo.dataset.anot);
    const marca = this.lista.find((a) => a.id === id);
    if (!marca) return;
    if (this.ferramenta === 'borracha') {
      this.lista = this.lista.filter((a) => a !== marca);
      this.redesenhar();
      return;
    }
    if (marca.tipo !== 'nota') return;
    const geracao = this.v.geracao;
    const texto = await this.pedirTexto('Nota', marca.texto);
    if (texto == null || geracao !== this.v.geracao || !this.lista.includes(marca)) return;
    const limpo = String(texto).trim();
    if (limpo) marca.texto = limpo;
    else this.lista = this.lista.filter((a) => a !== marca);
    this.redesenhar();
  }

  /** The highlighter: the selection's rectangles on each page become one mark per page. */
  marcarSelecao() {
    if (this.ferramenta !== 'marca') return;
    const selecao = this.doc.getSelection();
    if (!selecao || selecao.isCollapsed || !selecao.rangeCount) return;
    const porPagina = new Map();
    for (const r of this.#retangulosDaSelecao(selecao.getRangeAt(0))) {
      if (r.width < MINIMO_RETANGULO || r.height < MINIMO_RETANGULO) continue;
      const achado = this.v.paginaEm(r.left + r.width / 2, r.top + r.height / 2);
      if (!achado) continue;
      const caixa = achado.pg.el.getBoundingClientRect();
      const s = this.v.escala;
      const ret = [(r.left - caixa.left) / s, (r.top - caixa.top) / s, r.width / s, r.height / s];
      if (!porPagina.has(achado.pg.num)) porPagina.set(achado.pg.num, []);
      porPagina.get(achado.pg.num).push(ret);
    }
    if (!porPagina.size) return;
    for (const [pagina, rects] of porPagina) this.#adicionar({ tipo: 'hl', pagina, cor: this.cor, rects: juntarRetangulos(rects) });
    selecao.removeAllRanges();
    this.redesenhar();
  }

  // The rectangles of the selected text only: a selection across pages also
  // holds whole elements (pictures, page boxes), which are not text.
  #retangulosDaSelecao(intervalo) {
    const raiz = intervalo.commonAncestorContainer;
    const nos = [];
    if (raiz.nodeType === 3) {
      nos.push(raiz);
    } else {
      const percorrer = this.doc.createTreeWalker(raiz, 4);
      for (let no = percorrer.nextNode(); no; no = percorrer.nextNode()) if (intervalo.intersectsNode(no)) nos.push(no);
    }
    const rects = [];
    const parte = this.doc.createRange();
    for (const no of nos) {
      if (!no.parentElement?.closest('.textLayer') || !this.v.conteudo.contains(no)) continue;
      parte.selectNodeContents(no);
      if (no === intervalo.startContainer) parte.setStart(no, intervalo.startOffset);
      if (no === intervalo.endContainer) parte.setEnd(no, intervalo.endOffset);
      rects.push(...parte.getClientRects());
    }
    return rects;
  }

  /** The annotated copy of `bytes` (the document shown): the new file's bytes, written in a worker. */
  async gerarPdf(bytes) {
    const doc = this.v.doc;
    return montarCopiaEmTrabalhador(bytes, this.lista, {
      viewport: async (n) => (await doc.getPage(n)).getViewport({ scale: 1 }),
      paginasMostradas: this.v.total,
      janela: this.doc.defaultView,
    });
  }
}
