// Export of the page view as PDF. The pages are read back from what the
// view has laid out (every word with its box and font, fills, borders,
// list markers, pictures, links and the letterhead layers) and drawn again
// with the shared PDF writer in the standard fonts, so the file looks like
// the view and its text stays searchable. Loaded on first use.
import {
  EscritorPdf, avisoWinAnsi, comprimirFlate, larguraTexto, paraWinAnsi, tamanhoArquivo,
} from '../shared/escritorPdf.js';
import { choose, dialogoExportarPdf, dialogoProgresso } from '../shared/dialogosPdf.js';
import { detalheErro, isDesktop, saveFile } from '../shared/io.js';
import { esc } from '../shared/marcacao.js';
import {
  ESQUEMA_LINK, chaveImagem, corNoBranco, dividirNivelSuperior, faceDaFonte, jpegDireto, lerCor, paginasDoIntervalo,
  paginasTexto, pngTransparente, tamanhoAlvo, tamanhoReduzido, textoMarcador, tipoDosBytes, transformarTexto,
} from './regrasPdf.js';

const TEXTO_LENDO = 'Lendo as páginas do documento…';
const TAMANHO_PADRAO = 14.67;
const AMOSTRA = 'Hxgçã';
const INTERVALO_PROGRESSO_MS = 30;

const PULAR = '.tbl-spacer, .page-break, .column-resize-handle, .ProseMirror-gapcursor, .ProseMirror-separator, '
  + '.hf-bar, .hf-ed, .rm-pagination-gap, [data-resize-handle]';
const SEM_FUNDO = '.rm-page-header, .rm-page-footer, .breaker, .rm-pagination-gap, .rm-page-break, .page, '
  + '.rm-pages-wrapper, .search-hit, .search-current, .page-break';
const ETIQUETAS_PULADAS = new Set(['SCRIPT', 'STYLE', 'svg', 'COLGROUP', 'COL']);
const BRANCOS = /[^ \t\n\r\f]+/g;

const pausa = () => new Promise((ok) => setTimeout(ok, 0));
const cancelamento = () => new Error('cancelado');

/** Geometry of the paged view (lengths in unscaled px). */
export function lerGeometria(raiz, { larguraPx, alturaPx, vaoPx } = {}) {
  const estilo = getComputedStyle(raiz);
  const propriedade = (nome) => {
    const v = parseFloat(estilo.getPropertyValue(nome));
    return Number.isFinite(v) && v > 0 ? v : null;
  };
  const escala = escalaDe(raiz);
  const vao = raiz.querySelector('.rm-pagination-gap');
  const vaoMedido = vao ? vao.getBoundingClientRect().height / escala : null;
  const largura = propriedade('--rm-page-width') ?? larguraPx ?? 794;
  const altura = propriedade('--rm-page-height') ?? alturaPx ?? 1123;
  const vaoFinal = Number.isFinite(vaoMedido) ? vaoMedido : (vaoPx ?? 14);
  return {
    larguraPx: largura,
    alturaPx: altura,
    vaoPx: vaoFinal,
    passo: altura + vaoFinal,
    paginas: Math.max(1, raiz.querySelectorAll('.breaker').length),
  };
}

function escalaDe(raiz) {
  const largura = raiz.offsetWidth;
  const s = largura > 0 ? raiz.getBoundingClientRect().width / largura : 1;
  return Number.isFinite(s) && s > 0 ? s : 1;
}

/** The 1-based page that holds the caret; 1 when it cannot be told. */
export function paginaAtual(editor) {
  try {
    const { view } = editor;
    const raiz = view.dom;
    const geo = lerGeometria(raiz);
    const c = view.coordsAtPos(view.state.selection.head);
    const { origemY, escala } = origem(raiz);
    const y = ((c.top + c.bottom) / 2 - origemY) / escala;
    if (!Number.isFinite(y)) return 1;
    return paginaDoY(y, geo) + 1;
  } catch {
    return 1;
  }
}

function origem(raiz) {
  const r = raiz.getBoundingClientRect();
  const escala = escalaDe(raiz);
  return { origemX: r.left + raiz.clientLeft * escala, origemY: r.top + raiz.clientTop * escala, escala };
}

const paginaDoY = (y, geo) => Math.min(geo.paginas - 1, Math.max(0, Math.floor((y + 0.5) / geo.passo)));

// ---------------------------------------------------------------------------
// Extraction

/**
 * Reads the laid-out pages. Options: `paginas` (0-based indexes, or none for
 * all), `progress(fracao, texto)`, `cancelado()`, `larguraPx`, `alturaPx`.
 * Throws an Error "cancelado" when the user cancels.
 */
export async function extrairPaginas(raiz, opcoes = {}) {
  const leitor = new Leitor(raiz, opcoes);
  try {
    return await leitor.ler();
  } finally {
    leitor.liberar();
  }
}

class Leitor {
  constructor(raiz, opcoes) {
    this.raiz = raiz;
    this.opcoes = opcoes;
    this.geo = lerGeometria(raiz, opcoes);
    this.estilos = new Map();
    this.clips = new Map();
    this.ascentes = new Map();
    this.medidor = null;
    this.paginas = new Map();
    this.escolhidas = opcoes.paginas ? new Set(opcoes.paginas) : null;
    this.range = document.createRange();
    this.atualizarOrigem();
    this.lerLimites();
  }

  liberar() {
    this.medidor?.remove();
    this.medidor = null;
    this.ascentes.clear();
    this.estilos.clear();
    this.clips.clear();
    this.range.detach?.();
  }

  atualizarOrigem() {
    Object.assign(this, origem(this.raiz));
  }

  estilo(el) {
    let e = this.estilos.get(el);
    if (!e) {
      e = getComputedStyle(el);
      this.estilos.set(el, e);
    }
    return e;
  }

  // A client rectangle in unscaled px relative to the page area's top-left.
  caixa(r) {
    const x = (r.left - this.origemX) / this.escala;
    const y = (r.top - this.origemY) / this.escala;
    return { x, y, w: r.width / this.escala, h: r.height / this.escala };
  }

  lerLimites() {
    const { geo, raiz } = this;
    this.topo = Array.from({ length: geo.paginas }, (_, k) => k * geo.passo);
    this.fim = Array.from({ length: geo.paginas }, (_, k) => (k + 1) * geo.passo);
    const primeira = raiz.querySelector('.rm-first-page-header');
    if (primeira) {
      const c = this.caixa(primeira.getBoundingClientRect());
      this.topo[0] = c.y + c.h;
    }
    [...raiz.querySelectorAll('.breaker')].forEach((b, k) => {
      const c = this.caixa(b.getBoundingClientRect());
      if (k < geo.paginas) this.fim[k] = c.y;
      if (k + 1 < geo.paginas) this.topo[k + 1] = c.y + c.h;
    });
  }

  paginaDe(y) {
    return paginaDoY(y, this.geo);
  }

  pagina(k) {
    if (this.escolhidas && !this.escolhidas.has(k)) return null;
    let p = this.paginas.get(k);
    if (!p) {
      p = {
        index: k, width: this.geo.larguraPx, height: this.geo.alturaPx,
        bg: [], fills: [], images: [], texts: [], lines: [], dots: [], links: [],
      };
      this.paginas.set(k, p);
    }
    return p;
  }

  topoDaPagina(k) {
    return k * this.geo.passo;
  }

  // The clip of an element: its own box when it clips, within its ancestors' clips.
  clip(el) {
    if (!el || el === this.raiz || !this.raiz.contains(el)) return null;
    if (this.clips.has(el)) return this.clips.get(el);
    let clip = this.clip(el.parentElement);
    const e = this.estilo(el);
    if (e.display !== 'inline' && (e.overflowX !== 'visible' || e.overflowY !== 'visible')) {
      const c = this.caixa(el.getBoundingClientRect());
      clip = clip ? intersecao(clip, c) : c;
    }
    this.clips.set(el, clip);
    return clip;
  }

  dentroDoClip(el, c) {
    const clip = this.clip(el);
    if (!clip) return true;
    const cx = c.x + c.w / 2;
    const cy = c.y + c.h / 2;
    return cx >= clip.x - 1 && cx <= clip.x + clip.w + 1 && cy >= clip.y - 1 && cy <= clip.y + clip.h + 1;
  }

  pulado(el) {
    if (ETIQUETAS_PULADAS.has(el.tagName) || el.matches(PULAR)) return true;
    const e = this.estilo(el);
    return e.display === 'none' || e.visibility === 'hidden';
  }

  colher() {
    const nos = [];
    const andar = (no) => {
      for (let filho = no.firstChild; filho; filho = filho.nextSibling) {
        if (filho.nodeType === Node.TEXT_NODE) {
          if (/[^ \t\n\r\f]/.test(filho.data)) nos.push(filho);
        } else if (filho.nodeType === Node.ELEMENT_NODE && !this.pulado(filho)) {
          nos.push(filho);
          andar(filho);
        }
      }
    };
    andar(this.raiz);
    return nos;
  }

  async ler() {
    const { progress, cancelado } = this.opcoes;
    this.lerTimbre();
    const nos = this.colher();
    let marca = performance.now();
    for (let i = 0; i < nos.length; i++) {
      if (cancelado?.()) throw cancelamento();
      if (performance.now() - marca >= INTERVALO_PROGRESSO_MS) {
        progress?.(0.02 + 0.5 * (i / nos.length), TEXTO_LENDO);
        await pausa();
        if (cancelado?.()) throw cancelamento();
        this.atualizarOrigem();
        marca = performance.now();
      }
      const no = nos[i];
      if (!no.isConnected || !this.raiz.contains(no)) continue;
      if (no.nodeType === Node.TEXT_NODE) this.lerTexto(no);
      else this.lerElemento(no);
    }
    const total = this.escolhidas ? [...this.escolhidas].filter((k) => k >= 0 && k < this.geo.paginas).sort((a, b) => a - b)
      : Array.from({ length: this.geo.paginas }, (_, k) => k);
    return total.map((k) => {
      const p = this.pagina(k);
      // Headers, body, footers: the order a reader of the PDF's text gets.
      p.texts = p.texts.map((t, i) => [t, i]).sort((a, b) => a[0].z - b[0].z || a[1] - b[1]).map(([t]) => t);
      return p;
    });
  }

  // The letterhead layers painted on the editor root.
  lerTimbre() {
    const e = this.estilo(this.raiz);
    const imagens = dividirNivelSuperior(e.backgroundImage);
    const tamanhos = dividirNivelSuperior(e.backgroundSize);
    const posicoes = dividirNivelSuperior(e.backgroundPosition);
    imagens.forEach((img, i) => {
      const m = /^url\((["']?)(.*)\1\)$/s.exec(img);
      if (!m) return;
      const [w, h] = (tamanhos[i] ?? '').split(/\s+/).map(parseFloat);
      const [x, y] = (posicoes[i] ?? '').split(/\s+/).map(parseFloat);
      if (!(w > 0 && h > 0) || !Number.isFinite(x) || !Number.isFinite(y)) return;
      const k = this.paginaDe(y);
      const pagina = this.pagina(k);
      const src = m[2];
      pagina?.bg.push({ x, y: y - this.topoDaPagina(k), w, h, img: { key: chaveImagem(src), src } });
    });
  }

  // The distance from the top of a line box to the baseline for the font.
  ascente(e) {
    const tamanho = parseFloat(e.fontSize) || TAMANHO_PADRAO;
    const chave = [e.fontFamily, e.fontSize, e.fontWeight, e.fontStyle, e.fontVariant, e.letterSpacing].join('|');
    let a = this.ascentes.get(chave);
    if (a != null) return a;
    if (!this.medidor) {
      this.medidor = document.createElement('div');
      this.medidor.setAttribute('aria-hidden', 'true');
      this.medidor.className = 'pdf-medidor';
      Object.assign(this.medidor.style, {
        position: 'fixed', left: '-20000px', top: '0', visibility: 'hidden', whiteSpace: 'nowrap', lineHeight: 'normal',
        transform: 'none', zoom: '1',
      });
      document.body.append(this.medidor);
    }
    const amostra = document.createElement('span');
    Object.assign(amostra.style, {
      fontFamily: e.fontFamily, fontSize: e.fontSize, fontWeight: e.fontWeight, fontStyle: e.fontStyle,
      fontVariant: e.fontVariant, letterSpacing: e.letterSpacing,
    });
    amostra.textContent = AMOSTRA;
    const base = document.createElement('span');
    Object.assign(base.style, { display: 'inline-block', width: '0', height: '0', verticalAlign: 'baseline' });
    amostra.append(base);
    this.medidor.replaceChildren(amostra);
    const r = document.createRange();
    r.selectNodeContents(amostra.firstChild);
    const linha = r.getClientRects()[0];
    a = linha ? base.getBoundingClientRect().bottom - linha.top : 0;
    if (!(a > 0)) a = 0.8 * tamanho;
    this.ascentes.set(chave, a);
    return a;
  }

  fonte(el) {
    const e = this.estilo(el);
    const tamanho = parseFloat(e.fontSize);
    return {
      tamanho: Number.isFinite(tamanho) && tamanho > 0 ? tamanho : TAMANHO_PADRAO,
      face: faceDaFonte(e.fontFamily, e.fontWeight, e.fontStyle),
      cor: corNoBranco(e.color),
      ascente: this.ascente(e),
    };
  }

  zona(el) {
    if (el.closest('.rm-page-footer')) return 2;
    if (el.closest('.rm-page-header, .rm-first-page-header')) return 0;
    return 1;
  }

  // Client rectangles of a range merged into line boxes. A rectangle without
  // width draws nothing: WebKitGTK gives one at the end of the line above
  // for a word that starts a line, where the line broke.
  linhasDe(rects, tamanho) {
    const linhas = [];
    for (const r of rects) {
      if (r.width < 0.01) continue;
      const meio = r.top + r.height / 2;
      const junto = linhas.find((l) => Math.abs((l.top + l.bottom) / 2 - meio) <= 0.4 * tamanho * this.escala);
      if (junto) {
        junto.left = Math.min(junto.left, r.left);
        junto.right = Math.max(junto.right, r.right);
        junto.top = Math.min(junto.top, r.top);
        junto.bottom = Math.max(junto.bottom, r.bottom);
      } else linhas.push({ left: r.left, right: r.right, top: r.top, bottom: r.bottom });
    }
    return linhas.map((l) => ({ left: l.left, top: l.top, width: l.right - l.left, height: l.bottom - l.top }));
  }

  lerTexto(no) {
    const pai = no.parentElement;
    if (!pai) return;
    const e = this.estilo(pai);
    const f = this.fonte(pai);
    const z = this.zona(pai);
    const transformacao = e.textTransform;
    const { range } = this;
    const pecas = [];
    const dados = no.data;
    for (const m of dados.matchAll(BRANCOS)) {
      const inicio = m.index;
      const fim = inicio + m[0].length;
      range.setStart(no, inicio);
      range.setEnd(no, fim);
      const linhas = this.linhasDe(range.getClientRects(), f.tamanho);
      if (linhas.length === 0) continue;
      const inicioDePalavra = inicio === 0 || /\s/.test(dados[inicio - 1]);
      if (linhas.length === 1) {
        const texto = m[0] + (fim < dados.length ? ' ' : '');
        pecas.push([this.caixa(linhas[0]), transformarTexto(texto, transformacao, inicioDePalavra)]);
        continue;
      }
      // A word broken across lines: one piece per line. A character that
      // draws no box of its own (a combining accent) stays with its neighbours.
      let atual = null;
      let pendente = '';
      let pos = inicio;
      for (const ch of m[0]) {
        range.setStart(no, pos);
        range.setEnd(no, pos + ch.length);
        const r = this.linhasDe(range.getClientRects(), f.tamanho)[0];
        const primeiro = pos - pendente.length === inicio;
        pos += ch.length;
        if (!r) {
          if (atual) atual.t += ch;
          else pendente += ch;
          continue;
        }
        const c = this.caixa(r);
        const mesma = atual && Math.abs((atual.c.y + atual.c.h / 2) - (c.y + c.h / 2)) <= 0.4 * f.tamanho;
        if (mesma) {
          const direita = Math.max(atual.c.x + atual.c.w, c.x + c.w);
          atual.c.x = Math.min(atual.c.x, c.x);
          atual.c.w = direita - atual.c.x;
          atual.t += ch;
        } else {
          if (atual) pecas.push([atual.c, transformarTexto(atual.t, transformacao, atual.p)]);
          atual = { c: { ...c }, t: pendente + ch, p: primeiro && inicioDePalavra };
          pendente = '';
        }
      }
      if (atual) pecas.push([atual.c, transformarTexto(atual.t + (fim < dados.length ? ' ' : ''), transformacao, atual.p)]);
    }
    const caixas = [];
    for (const [c, texto] of pecas) {
      if (!this.dentroDoClip(pai, c)) continue;
      const k = this.paginaDe(c.y + c.h / 2);
      const pagina = this.pagina(k);
      const y = c.y - this.topoDaPagina(k);
      const baseline = y + f.ascente;
      pagina?.texts.push({ text: texto, x: c.x, baseline, size: f.tamanho, face: f.face, color: f.cor, width: c.w, z });
      const caixa = caixas.find((b) => b.k === k && Math.abs(b.baseline - baseline) <= 0.3 * f.tamanho);
      if (caixa) {
        caixa.x1 = Math.min(caixa.x1, c.x);
        caixa.x2 = Math.max(caixa.x2, c.x + c.w);
        caixa.y1 = Math.min(caixa.y1, y);
        caixa.y2 = Math.max(caixa.y2, y + c.h);
      } else caixas.push({ k, baseline, x1: c.x, x2: c.x + c.w, y1: y, y2: y + c.h });
    }
    if (caixas.length) this.decorar(pai, caixas, f);
  }

  decorar(pai, caixas, f) {
    let sublinhado = null;
    let riscado = null;
    for (let el = pai; el && el !== this.raiz; el = el.parentElement) {
      const e = this.estilo(el);
      const linha = e.textDecorationLine || '';
      const cor = corNoBranco(lerCor(e.textDecorationColor).alfa > 0 ? e.textDecorationColor : e.color);
      if (!sublinhado && linha.includes('underline')) sublinhado = cor;
      if (!riscado && linha.includes('line-through')) riscado = cor;
      if (e.display !== 'inline') break;
    }
    const link = pai.closest('a[href]');
    const url = link && this.raiz.contains(link) ? link.getAttribute('href').trim() : null;
    const espessura = Math.max(0.8, f.tamanho / 16);
    for (const b of caixas) {
      const pagina = this.pagina(b.k);
      if (!pagina) continue;
      if (sublinhado) {
        const y = b.baseline + 0.11 * f.tamanho;
        pagina.lines.push({ x1: b.x1, y1: y, x2: b.x2, y2: y, w: espessura, color: sublinhado, dash: null });
      }
      if (riscado) {
        const y = b.baseline - 0.28 * f.tamanho;
        pagina.lines.push({ x1: b.x1, y1: y, x2: b.x2, y2: y, w: espessura, color: riscado, dash: null });
      }
      if (url && ESQUEMA_LINK.test(url)) {
        pagina.links.push({ x: b.x1, y: b.y1, w: b.x2 - b.x1, h: Math.max(1, b.y2 - b.y1), url });
      }
    }
  }

  lerElemento(el) {
    const e = this.estilo(el);
    const moldura = el.matches(SEM_FUNDO);
    if (!moldura) {
      this.lerFundo(el, e);
      if (e.display !== 'inline') this.lerBordas(el, e);
    }
    if (el.tagName === 'LI') this.lerMarcador(el, e);
    else if (el.tagName === 'IMG') this.lerImagem(el);
    if ((el.classList.contains('rm-page-number') || el.classList.contains('rm-page-number-plus')) && !el.textContent.trim()) {
      this.lerNumeroPagina(el, e);
    }
  }

  // A rectangle on the pages: whole on one page, or cut per page to each page's body.
  porPagina(c, fn, minimo = 0.3) {
    const k1 = this.paginaDe(c.y);
    const k2 = this.paginaDe(c.y + c.h);
    if (k1 === k2) {
      const pagina = this.pagina(k1);
      if (pagina) fn(pagina, { ...c, y: c.y - this.topoDaPagina(k1) });
      return;
    }
    for (let k = k1; k <= k2; k++) {
      const y1 = Math.max(c.y, this.topo[k]);
      const y2 = Math.min(c.y + c.h, this.fim[k]);
      if (y2 - y1 <= minimo) continue;
      const pagina = this.pagina(k);
      if (pagina) fn(pagina, { x: c.x, y: y1 - this.topoDaPagina(k), w: c.w, h: y2 - y1 });
    }
  }

  lerFundo(el, e) {
    const cor = lerCor(e.backgroundColor);
    if (!(cor.alfa > 0.01)) return;
    const rgb = corNoBranco(e.backgroundColor);
    const rects = e.display === 'inline' ? [...el.getClientRects()] : [el.getBoundingClientRect()];
    const clip = this.clip(el.parentElement);
    for (const r of rects) {
      if (!(r.width > 0.5 * this.escala && r.height > 0.5 * this.escala)) continue;
      let c = this.caixa(r);
      if (clip) c = intersecao(clip, c);
      if (!(c.w >= 0.5 && c.h >= 0.5)) continue;
      this.porPagina(c, (pagina, p) => pagina.fills.push({ ...p, color: rgb }));
    }
  }

  lerBordas(el, e) {
    const lados = ['Top', 'Right', 'Bottom', 'Left'].map((l) => {
      const w = parseFloat(e[`border${l}Width`]);
      const estilo = e[`border${l}Style`];
      const cor = lerCor(e[`border${l}Color`]);
      if (!(w > 0) || estilo === 'none' || estilo === 'hidden' || estilo === 'dotted' || cor.alfa < 0.05) return null;
      return { w, cor: corNoBranco(e[`border${l}Color`]), dash: estilo === 'dashed' ? [3 * w, 2 * w] : null };
    });
    if (!lados.some(Boolean)) return;
    const c = this.caixa(el.getBoundingClientRect());
    if (!this.dentroDoClip(el.parentElement, c)) return;
    const tabela = (el.tagName === 'TD' || el.tagName === 'TH') ? el.closest('table') : null;
    const colapsada = tabela ? this.estilo(tabela).borderCollapse === 'collapse' : false;
    const [topo, direita, base, esquerda] = lados;
    const meio = (l) => (colapsada ? 0 : l.w / 2);
    const horizontal = (l, y) => {
      const extra = colapsada ? 0.5 : 0;
      const k = this.paginaDe(y);
      const pagina = this.pagina(k);
      const yp = y - this.topoDaPagina(k);
      pagina?.lines.push({ x1: c.x - extra, y1: yp, x2: c.x + c.w + extra, y2: yp, w: l.w, color: l.cor, dash: l.dash });
    };
    const vertical = (l, x) => this.porPagina({ x, y: c.y, w: 0, h: c.h }, (pagina, p) => {
      pagina.lines.push({ x1: x, y1: p.y, x2: x, y2: p.y + p.h, w: l.w, color: l.cor, dash: l.dash });
    });
    if (topo) horizontal(topo, c.y + meio(topo));
    if (base) horizontal(base, c.y + c.h - meio(base));
    if (esquerda) vertical(esquerda, c.x + meio(esquerda));
    if (direita) vertical(direita, c.x + c.w - meio(direita));
  }

  lerMarcador(li, e) {
    const tipo = e.listStyleType;
    if (!tipo || tipo === 'none' || /^["']/.test(tipo)) return;
    // The first non-blank character of the item gives the line and the font.
    const andar = document.createTreeWalker(li, NodeFilter.SHOW_TEXT);
    let no = null;
    let pos = -1;
    for (let t = andar.nextNode(); t; t = andar.nextNode()) {
      const i = t.data.search(/[^ \t\n\r\f]/);
      if (i >= 0 && t.parentElement && !t.parentElement.closest(PULAR)) {
        no = t;
        pos = i;
        break;
      }
    }
    if (!no) return;
    const { range } = this;
    range.setStart(no, pos);
    range.setEnd(no, pos + 1);
    const r = range.getClientRects()[0];
    if (!r) return;
    const linha = this.caixa(r);
    const f = this.fonte(no.parentElement);
    const caixaLi = this.caixa(li.getBoundingClientRect());
    if (!this.dentroDoClip(li.parentElement, { x: caixaLi.x, y: linha.y, w: 1, h: linha.h })) return;
    const x0 = caixaLi.x;
    const k = this.paginaDe(linha.y + linha.h / 2);
    const pagina = this.pagina(k);
    if (!pagina) return;
    const b = linha.y - this.topoDaPagina(k) + f.ascente;
    const cor = corNoBranco(e.color);
    const s = f.tamanho;
    const cx = x0 - 0.75 * s;
    const cy = b - 0.27 * s;
    if (tipo === 'disc' || tipo === 'circle') {
      pagina.dots.push({ cx, cy, r: 0.16 * s, color: cor, ring: tipo === 'circle' });
      return;
    }
    if (tipo === 'square') {
      const lado = 0.3 * s;
      pagina.fills.push({ x: cx - lado / 2, y: cy - lado / 2, w: lado, h: lado, color: cor });
      return;
    }
    const lista = li.parentElement;
    const inicio = parseInt(lista?.getAttribute('start') ?? '', 10);
    let n = Number.isFinite(inicio) ? inicio : 1;
    for (let irmao = li.previousElementSibling; irmao; irmao = irmao.previousElementSibling) if (irmao.tagName === 'LI') n++;
    const texto = textoMarcador(tipo, n);
    const largura = (larguraTexto(paraWinAnsi(texto), f.face) * s) / 1000;
    pagina.texts.push({
      text: texto, x: x0 - 0.3 * s - largura, baseline: b, size: s, face: f.face, color: cor, width: largura, z: this.zona(li),
    });
  }

  lerNumeroPagina(el, e) {
    const r = el.getClientRects()[0];
    if (!r) return;
    const c = this.caixa(r);
    if (!this.dentroDoClip(el.parentElement, c)) return;
    const k = this.paginaDe(c.y + c.h / 2);
    const pagina = this.pagina(k);
    if (!pagina) return;
    const f = this.fonte(el);
    const texto = String(k + 1);
    const caixa = this.caixa(el.getBoundingClientRect());
    const largura = caixa.w > 0 ? caixa.w : (larguraTexto(texto, f.face) * f.tamanho) / 1000;
    pagina.texts.push({
      text: texto, x: c.x, baseline: c.y - this.topoDaPagina(k) + f.ascente, size: f.tamanho, face: f.face,
      color: corNoBranco(e.color), width: largura, z: this.zona(el),
    });
  }

  lerImagem(img) {
    if (!img.complete || !img.naturalWidth) return;
    const r = img.getBoundingClientRect();
    const c = this.caixa(r);
    if (!(c.w >= 1 && c.h >= 1)) return;
    if (!this.dentroDoClip(img.parentElement, c)) return;
    const k = this.paginaDe(c.y + c.h / 2);
    const pagina = this.pagina(k);
    const src = img.currentSrc || img.src;
    pagina?.images.push({ x: c.x, y: c.y - this.topoDaPagina(k), w: c.w, h: c.h, img: { key: chaveImagem(src), src, el: img } });
  }
}

function intersecao(a, b) {
  const x = Math.max(a.x, b.x);
  const y = Math.max(a.y, b.y);
  const x2 = Math.min(a.x + a.w, b.x + b.w);
  const y2 = Math.min(a.y + a.h, b.y + b.h);
  return { x, y, w: Math.max(0, x2 - x), h: Math.max(0, y2 - y) };
}

// ---------------------------------------------------------------------------
// Pictures

async function bytesDaFonte(src) {
  const m = /^data:([^,]*?),(.*)$/s.exec(src);
  if (m) {
    if (/;base64$/i.test(m[1])) {
      const bin = atob(m[2].replace(/\s+/g, ''));
      const bytes = new Uint8Array(bin.length);
      for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
      return bytes;
    }
    return new TextEncoder().encode(decodeURIComponent(m[2]));
  }
  const resposta = await fetch(src);
  if (!resposta.ok) throw new Error(`imagem indisponível (${resposta.status})`);
  return new Uint8Array(await resposta.arrayBuffer());
}

async function carregarImagem(entrada) {
  const el = entrada.el;
  if (el?.complete && el.naturalWidth > 0) return el;
  const img = new Image();
  img.decoding = 'async';
  img.src = entrada.src;
  await img.decode();
  if (!img.naturalWidth) throw new Error('imagem vazia');
  return img;
}

const novaTela = (w, h) => {
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  return c;
};

// Halving steps of at least the target size, then one last scale.
function desenhar(img, nw, nh, w, h, fundoBranco) {
  let origemAtual = img;
  let [aw, ah] = [nw, nh];
  while (aw / 2 >= w && ah / 2 >= h) {
    const [mw, mh] = [Math.max(w, Math.round(aw / 2)), Math.max(h, Math.round(ah / 2))];
    const t = novaTela(mw, mh);
    const ctx = t.getContext('2d');
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(origemAtual, 0, 0, mw, mh);
    origemAtual = t;
    [aw, ah] = [mw, mh];
  }
  const tela = novaTela(w, h);
  const ctx = tela.getContext('2d', { willReadFrequently: true });
  if (fundoBranco) {
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, w, h);
  }
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(origemAtual, 0, 0, w, h);
  return tela;
}

async function jpegDaTela(tela, qualidade) {
  const blob = await new Promise((ok) => tela.toBlob(ok, 'image/jpeg', qualidade));
  if (!blob) throw new Error('falha ao codificar a imagem');
  return new Uint8Array(await blob.arrayBuffer());
}

function pixels(tela, cinza) {
  const { data } = tela.getContext('2d', { willReadFrequently: true }).getImageData(0, 0, tela.width, tela.height);
  const n = tela.width * tela.height;
  const cor = new Uint8Array(n * (cinza ? 1 : 3));
  const alfa = new Uint8Array(n);
  let transparente = false;
  for (let i = 0; i < n; i++) {
    const [r, g, b, a] = [data[4 * i], data[4 * i + 1], data[4 * i + 2], data[4 * i + 3]];
    if (cinza) cor[i] = Math.round(0.299 * r + 0.587 * g + 0.114 * b);
    else cor.set([r, g, b], 3 * i);
    alfa[i] = a;
    if (a < 255) transparente = true;
  }
  return { cor, alfa, transparente };
}

function cinzaNaTela(tela) {
  const ctx = tela.getContext('2d', { willReadFrequently: true });
  const dados = ctx.getImageData(0, 0, tela.width, tela.height);
  const d = dados.data;
  for (let i = 0; i < d.length; i += 4) {
    const y = Math.round(0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2]);
    d[i] = y;
    d[i + 1] = y;
    d[i + 2] = y;
  }
  ctx.putImageData(dados, 0, 0);
}

function temAlfaNaAmostra(img, nw, nh) {
  const k = Math.min(1, 96 / Math.max(nw, nh));
  const tela = novaTela(Math.max(1, Math.round(nw * k)), Math.max(1, Math.round(nh * k)));
  const ctx = tela.getContext('2d', { willReadFrequently: true });
  ctx.drawImage(img, 0, 0, tela.width, tela.height);
  const { data } = ctx.getImageData(0, 0, tela.width, tela.height);
  for (let i = 3; i < data.length; i += 4) if (data[i] < 250) return true;
  return false;
}

/**
 * The picture of an image entry as an `ImagemPdf` record at the target pixel
 * size [w, h], or null when it cannot be loaded or read.
 */
export async function prepararImagem(entrada, alvo, opcoes) {
  const reduzido = opcoes.qualidade === 'reduzido';
  const cinza = reduzido && Boolean(opcoes.cinza);
  let img;
  try {
    img = await carregarImagem(entrada);
  } catch {
    return null;
  }
  let bytes = null;
  try {
    bytes = await bytesDaFonte(entrada.src);
  } catch {
    bytes = null;
  }
  const nw = img.naturalWidth;
  const nh = img.naturalHeight;
  const tipo = bytes ? tipoDosBytes(bytes) : null;
  const { fator, w, h } = tamanhoReduzido(nw, nh, alvo);
  let direto = null;
  if (tipo === 'jpeg' && !cinza && fator >= 1) {
    const d = jpegDireto(bytes, nw, nh);
    if (d) direto = { width: nw, height: nh, espaco: d.espaco, filtro: 'DCTDecode', dados: bytes };
  }
  if (direto && !reduzido) return direto;

  let transparente = false;
  if (tipo === 'png') transparente = pngTransparente(bytes);
  else if (tipo !== 'jpeg') transparente = temAlfaNaAmostra(img, nw, nh);

  if (transparente && !reduzido) {
    const t = tamanhoReduzido(nw, nh, alvo, 3000000);
    const tela = desenhar(img, nw, nh, t.w, t.h, false);
    const px = pixels(tela, false);
    // Colour under full transparency is undefined; keep it white.
    for (let i = 0; i < px.alfa.length; i++) if (px.alfa[i] === 0) px.cor.set([255, 255, 255], 3 * i);
    return {
      width: t.w, height: t.h, espaco: 'DeviceRGB', filtro: 'FlateDecode', dados: comprimirFlate(px.cor, 6),
      mascara: px.transparente ? { width: t.w, height: t.h, dados: comprimirFlate(px.alfa, 6) } : null,
    };
  }

  const tela = desenhar(img, nw, nh, w, h, true);
  if (cinza) cinzaNaTela(tela);
  const qualidadeJpeg = reduzido ? 0.65 : 0.92;
  const jpeg = { width: w, height: h, espaco: cinza ? 'DeviceGray' : 'DeviceRGB', filtro: 'DCTDecode', dados: await jpegDaTela(tela, qualidadeJpeg) };
  let escolhida = jpeg;
  if (tipo !== 'jpeg' && w * h <= (reduzido ? 90000 : 400000)) {
    const px = pixels(tela, cinza);
    const flate = { width: w, height: h, espaco: cinza ? 'DeviceGray' : 'DeviceRGB', filtro: 'FlateDecode', dados: comprimirFlate(px.cor, 6) };
    if (flate.dados.length <= jpeg.dados.length) escolhida = flate;
  }
  if (direto && direto.dados.length <= jpeg.dados.length) return direto;
  return escolhida;
}

// ---------------------------------------------------------------------------
// Assembly and generation

/**
 * Draws the extracted pages with the PDF writer. `trocados` collects the
 * characters the standard fonts could not show; `cancelado()` is asked after
 * each page, and a cancellation throws Error("cancelado").
 */
export async function montarPdf(paginas, opcoes, progress, trocados = new Set(), cancelado = null) {
  const reduzido = opcoes.qualidade === 'reduzido';
  const escritor = new EscritorPdf({ titulo: opcoes.titulo, autor: opcoes.autor, cinza: reduzido && Boolean(opcoes.cinza) });
  const cache = new Map();
  // One preparation per picture and pixel size, also when a page shows it twice.
  const recurso = (entrada, w, h) => {
    const alvo = tamanhoAlvo(w, h, opcoes.qualidade);
    const chave = `${entrada.key}|${alvo[0]}x${alvo[1]}`;
    if (!cache.has(chave)) {
      cache.set(chave, prepararImagem(entrada, alvo, opcoes)
        .then((imagem) => (imagem ? escritor.addImage(imagem) : null))
        .catch(() => null));
    }
    return cache.get(chave);
  };
  for (let i = 0; i < paginas.length; i++) {
    const p = paginas[i];
    const nomesFundo = await Promise.all(p.bg.map((b) => recurso(b.img, b.w, b.h)));
    const nomesImagem = await Promise.all(p.images.map((b) => recurso(b.img, b.w, b.h)));
    const pagina = escritor.addPage(p.width, p.height);
    p.bg.forEach((b, j) => nomesFundo[j] && pagina.image(nomesFundo[j], b.x, b.y, b.w, b.h, true));
    for (const f of p.fills) pagina.fill(f.x, f.y, f.w, f.h, f.color);
    p.images.forEach((b, j) => nomesImagem[j] && pagina.image(nomesImagem[j], b.x, b.y, b.w, b.h, false));
    for (const t of p.texts) {
      const texto = paraWinAnsi(t.text, trocados);
      if (!/[^ \xA0]/.test(texto)) continue;
      pagina.text(texto, t.x, t.baseline, t.size, t.face, t.color, t.width);
    }
    for (const l of p.lines) pagina.line(l.x1, l.y1, l.x2, l.y2, l.w, l.color, l.dash);
    for (const d of p.dots) pagina.dot(d.cx, d.cy, d.r, d.color, d.ring);
    for (const l of p.links) pagina.link(l.x, l.y, l.w, l.h, l.url);
    pagina.fim();
    progress?.(0.55 + 0.4 * ((i + 1) / paginas.length), `Montando o PDF: página ${i + 1} de ${paginas.length}`);
    await pausa();
    if (cancelado?.()) throw cancelamento();
  }
  return { bytes: escritor.build(), paginas: paginas.length };
}

/**
 * One PDF of the chosen range: {bytes, paginas, ms, trocados}. `cancelado()`
 * is asked while reading and assembling, and once more at the end; a
 * cancellation throws Error("cancelado").
 */
export async function gerarPdf(opcoesExportar, opcoes, progress, cancelado) {
  const inicio = performance.now();
  opcoesExportar.antes?.();
  const raiz = opcoesExportar.editor.view.dom;
  const geo = lerGeometria(raiz);
  const { de, ate } = paginasDoIntervalo(opcoes.intervalo, geo.paginas, paginaAtual(opcoesExportar.editor));
  progress?.(0.01, TEXTO_LENDO);
  const indices = Array.from({ length: ate - de + 1 }, (_, i) => de - 1 + i);
  const paginas = await extrairPaginas(raiz, {
    paginas: indices, progress, cancelado, larguraPx: geo.larguraPx, alturaPx: geo.alturaPx,
  });
  progress?.(0.52, 'Preparando as imagens…');
  const trocados = new Set();
  const { bytes } = await montarPdf(paginas, opcoes, progress, trocados, cancelado);
  if (cancelado?.()) throw cancelamento();
  return { bytes, paginas: paginas.length, ms: performance.now() - inicio, trocados };
}

// ---------------------------------------------------------------------------
// The user's flow

const BOTAO_OK = [{ id: 'ok', label: 'OK', primary: true }];

// One console line per step of the flow: the host prints it in its diagnostic mode only.
const diag = (evento, dados = {}) => {
  if (isDesktop) console.info(`zevud: ${evento} ${JSON.stringify(dados)}`);
};

async function aposLimite(r, opcoes) {
  const limite = opcoes.limiteMB * 1048576;
  const tamanho = `<b>${esc(tamanhoArquivo(r.bytes.length))}</b>`;
  const limiteTexto = `<b>${esc(tamanhoArquivo(limite))}</b>`;
  if (opcoes.qualidade !== 'reduzido') {
    const escolha = await choose('O arquivo passou do limite',
      `<p>O PDF ficou com ${tamanho}, acima do limite de ${limiteTexto} informado. Quer gerar de novo no modo `
      + '<b>Reduzido (para protocolo no tribunal)</b>? O texto continua pesquisável; só as imagens ficam menores.</p>',
      [{ id: 'reduzir', label: 'Gerar reduzido', primary: true }, { id: 'salvar', label: 'Salvar assim mesmo' }, { id: 'cancelar', label: 'Cancelar' }]);
    if (escolha === 'reduzir') return { de: 'novo', opcoes: { ...opcoes, qualidade: 'reduzido' } };
    return { de: escolha === 'salvar' ? 'seguir' : 'parar' };
  }
  const resto = opcoes.cinza
    ? 'Você pode exportar por partes (De… até…) ou diminuir as imagens do documento.'
    : 'Experimente marcar <b>escala de cinza</b>, exportar por partes (De… até…) ou diminuir as imagens do documento.';
  const botoes = opcoes.cinza
    ? [{ id: 'salvar', label: 'Salvar assim mesmo', primary: true }, { id: 'cancelar', label: 'Cancelar' }]
    : [{ id: 'cinza', label: 'Tentar em escala de cinza', primary: true }, { id: 'salvar', label: 'Salvar assim mesmo' }, { id: 'cancelar', label: 'Cancelar' }];
  const escolha = await choose('O arquivo passou do limite',
    `<p>Mesmo no modo reduzido o PDF ficou com ${tamanho}, acima do limite de ${limiteTexto}. ${resto}</p>`, botoes);
  if (escolha === 'cinza') return { de: 'novo', opcoes: { ...opcoes, cinza: true } };
  return { de: escolha === 'salvar' ? 'seguir' : 'parar' };
}

const avisoCaracteres = (trocados) => {
  const aviso = avisoWinAnsi(trocados);
  return aviso ? `<p class="pdf-aviso pdf-caracteres">${esc(aviso)}</p>` : '';
};

/** Opens the saved file in the desktop's PDF program, else its folder, else a browser window. */
async function abrirArquivo(salvo, bytes) {
  if (isDesktop && salvo?.path) {
    const { opener } = await import('../shared/hospedeiro.js');
    try {
      await opener.abrirCaminho(salvo.path);
      diag('pdf-aberto', { como: 'programa' });
      return;
    } catch (e) {
      diag('pdf-aberto', { como: 'falhou', erro: detalheErro(e) });
      try {
        await opener.mostrarNaPasta(salvo.path);
        diag('pdf-aberto', { como: 'pasta' });
        return;
      } catch {
        // Neither the default program nor the file manager: the window below.
      }
    }
  }
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/pdf' }));
  diag('pdf-aberto', { como: 'janela' });
  window.open(url, '_blank');
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

async function assinar(caminho) {
  const { abrirSelarium } = await import('../shared/outroPrograma.js');
  const ok = await abrirSelarium({ arquivo: caminho, acao: 'assinar' });
  diag('pdf-assinar', { caminho, ok });
  return ok;
}

/**
 * The whole export: options dialog, progress, size limit, saving, and the
 * result message (or the signer, with `assinarDepois`).
 */
export async function exportarPdf({ editor, titulo, antes, paginar, toast, assinarDepois = false }) {
  antes?.();
  // A long document just opened is still laid out in slices: its pages are read whole.
  await paginar?.();
  const raiz = editor.view.dom;
  const total = lerGeometria(raiz).paginas;
  const pedido = dialogoExportarPdf({ total, atual: paginaAtual(editor) }, titulo ?? '');
  diag('pdf-opcoes', { total });
  let opcoes = await pedido;
  if (!opcoes) return null;
  let r;
  for (;;) {
    const progresso = dialogoProgresso();
    diag('pdf-progresso', { qualidade: opcoes.qualidade, cinza: opcoes.cinza });
    try {
      r = await gerarPdf({ editor, antes }, opcoes, (f, t) => progresso.atualizar(f, t), () => progresso.cancelado());
    } catch (e) {
      progresso.fechar();
      if (e?.message === 'cancelado') {
        toast?.('Exportação cancelada');
        return null;
      }
      await choose('Não foi possível criar o PDF', `<p>${esc(detalheErro(e))}</p>`, BOTAO_OK);
      return null;
    }
    progresso.fechar();
    const limite = opcoes.limiteMB > 0 ? opcoes.limiteMB * 1048576 : 0;
    if (!limite || r.bytes.length <= limite) break;
    diag('pdf-limite', { bytes: r.bytes.length, qualidade: opcoes.qualidade, cinza: opcoes.cinza });
    const decisao = await aposLimite(r, opcoes);
    if (decisao.de === 'parar') return null;
    if (decisao.de === 'seguir') break;
    opcoes = decisao.opcoes;
  }

  const nome = `${String(titulo ?? '').trim() || 'Documento'}.pdf`;
  const tamanho = tamanhoArquivo(r.bytes.length);
  if (!isDesktop) {
    const escolha = await choose('PDF pronto',
      `<p>O PDF está pronto: <b>${esc(tamanho)}</b>, ${paginasTexto(r.paginas)}.</p>${avisoCaracteres(r.trocados)}`,
      [{ id: 'salvar', label: 'Salvar como…', primary: true }, { id: 'cancelar', label: 'Cancelar' }]);
    if (escolha !== 'salvar') return null;
  }
  let salvo;
  try {
    salvo = await saveFile(r.bytes, nome, [{ name: 'Documento PDF', ext: ['pdf'] }], null);
  } catch (e) {
    await choose('Não foi possível salvar o PDF', `<p>${esc(detalheErro(e))}</p>`, BOTAO_OK);
    return null;
  }
  if (!salvo) return null;
  diag('pdf-salvo', { caminho: salvo.path ?? null, bytes: r.bytes.length, paginas: r.paginas, aviso: avisoWinAnsi(r.trocados) });
  if (assinarDepois && salvo.path && await assinar(salvo.path)) return salvo;

  const limite = opcoes.limiteMB > 0 ? opcoes.limiteMB * 1048576 : 0;
  const acima = limite && r.bytes.length > limite
    ? `<p class="pdf-aviso">Atenção: o arquivo passou do limite de ${esc(tamanhoArquivo(limite))}.${opcoes.qualidade === 'reduzido'
      ? ' Experimente a escala de cinza ou exporte por partes.'
      : ' Gere de novo no modo <b>Reduzido (para protocolo no tribunal)</b>.'}</p>`
    : '';
  const botoes = [{ id: 'abrir', label: 'Abrir arquivo', primary: true }];
  if (isDesktop && salvo.path) botoes.push({ id: 'assinar', label: 'Assinar este PDF' });
  botoes.push({ id: 'fechar', label: 'Fechar' });
  const resposta = choose('PDF salvo',
    `<p><b>PDF salvo: ${esc(tamanho)}, ${paginasTexto(r.paginas)}.</b></p><p class="pdf-caminho">${esc(salvo.path ?? salvo.name)}</p>`
    + `${acima}${avisoCaracteres(r.trocados)}`, botoes);
  diag('pdf-mensagem', { botoes: botoes.map((b) => b.label) });
  const escolha = await resposta;
  if (escolha === 'abrir') await abrirArquivo(salvo, r.bytes);
  else if (escolha === 'assinar') await assinar(salvo.path);
  return salvo;
}
