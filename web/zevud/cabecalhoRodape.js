// Headers and footers of the page view: their markup for the pagination,
// its measuring, and the distances that follow from both. The markup is
// always made by the schema's own serializer from the header/footer blocks,
// so what reaches the pages is what the schema can say (no scripts, no
// javascript: links), whatever the blocks held.
import { DOMSerializer } from '@tiptap/pm/model';
import { PX_PER_CM, isEmptyBlocks } from './modelo.js';

/** Data URLs from this length on are shown through object URLs. */
const DATA_URL_LONGA = 30000;
/** Object URLs kept for large pictures before the oldest unused one is revoked. */
const MAXIMO_ENDERECOS = 24;
const LARGURA_MINIMA = 100;

/**
 * Object URLs for large data-URL pictures of headers, footers and
 * letterheads: the same source always gets the same address, so the
 * pages do not parse the same long text again on every redraw. Past 24
 * entries the oldest one is revoked, unless `emUso(url)` says it is still
 * shown; then the cache grows until a picture leaves the screen.
 */
export class ImageUrlCache {
  constructor({ emUso = () => false, maximo = MAXIMO_ENDERECOS } = {}) {
    this.emUso = emUso;
    this.maximo = maximo;
    this.enderecos = new Map();
  }

  /** The address to show `src` by: an object URL for a long data URL, else `src` itself. */
  imageUrlFor(src) {
    if (typeof src !== 'string' || !src.startsWith('data:') || src.length < DATA_URL_LONGA) return src;
    const visto = this.enderecos.get(src);
    if (visto) {
      // Most recently used last, so eviction takes the least recently used.
      this.enderecos.delete(src);
      this.enderecos.set(src, visto);
      return visto;
    }
    let url;
    try {
      url = URL.createObjectURL(blobDeDataUrl(src));
    } catch {
      return src;
    }
    this.liberarEspaco();
    this.enderecos.set(src, url);
    return url;
  }

  liberarEspaco() {
    for (const [src, url] of this.enderecos) {
      if (this.enderecos.size < this.maximo) return;
      if (this.emUso(url)) continue;
      URL.revokeObjectURL(url);
      this.enderecos.delete(src);
    }
  }

  /** Revokes every address (the page view is going away). */
  limpar() {
    for (const url of this.enderecos.values()) URL.revokeObjectURL(url);
    this.enderecos.clear();
  }
}

function blobDeDataUrl(src) {
  const virgula = src.indexOf(',');
  if (virgula < 0) throw new RangeError('data URL sem vírgula');
  const cabeca = src.slice(5, virgula);
  const tipo = cabeca.split(';')[0] || 'image/png';
  const dados = src.slice(virgula + 1);
  if (!/;base64$/i.test(cabeca)) return new Blob([decodeURIComponent(dados)], { type: tipo });
  const binario = atob(dados);
  const bytes = new Uint8Array(binario.length);
  for (let i = 0; i < binario.length; i++) bytes[i] = binario.charCodeAt(i);
  return new Blob([bytes], { type: tipo });
}

/**
 * Markup of a block list through the schema: pictures get their cached
 * addresses, and in headers page numbers count the page the header
 * belongs to. An empty list, or blocks the schema refuses, give ''.
 */
export function blocksToHtml(schema, blocks, kind, cache) {
  if (!Array.isArray(blocks) || blocks.length === 0) return '';
  try {
    const doc = schema.nodeFromJSON({ type: 'doc', content: blocks });
    // An inert document: nothing in the markup loads or runs while it is built.
    const inerte = document.implementation.createHTMLDocument('');
    const raiz = inerte.createElement('div');
    DOMSerializer.fromSchema(schema).serializeFragment(doc.content, { document: inerte }, raiz);
    for (const img of raiz.querySelectorAll('img')) {
      const src = img.getAttribute('src');
      if (src && cache) img.setAttribute('src', cache.imageUrlFor(src));
    }
    if (kind === 'header') {
      for (const el of raiz.querySelectorAll('.rm-page-number')) el.classList.replace('rm-page-number', 'rm-page-number-plus');
    }
    // The pagination turns a literal "{page}" into a page counter; text that
    // reads "{page}" must stay text.
    return raiz.innerHTML.replaceAll('{page}', '&#123;page}');
  } catch {
    return '';
  }
}

function raiz(classe, largura, html) {
  return `<div class="hf-root${classe ? ` ${classe}` : ''}" style="width:${largura}px">${html}</div>`;
}

/**
 * The header ("header") or footer ("footer") markup that every page gets:
 * with a different first page, the first-page variant followed by the
 * ordinary one; the stylesheet shows the right one on each page.
 */
export function headerFooterHtml(schema, hf, kind, contentWidth, cache) {
  const largura = Math.max(LARGURA_MINIMA, Math.round(contentWidth));
  const [comum, primeira] = kind === 'header' ? [hf.header, hf.firstHeader] : [hf.footer, hf.firstFooter];
  if (!hf.diffFirst) return raiz('', largura, blocksToHtml(schema, comum, kind, cache));
  return raiz('hf-v-first', largura, blocksToHtml(schema, primeira, kind, cache))
    + raiz('hf-v-rest', largura, blocksToHtml(schema, comum, kind, cache));
}

/**
 * Measures header or footer blocks at the given content width in a hidden
 * element styled like the page view; empty blocks measure 0. `medidor` is
 * the measuring element (see `criarMedidor`).
 */
export function measureBlocks(schema, blocks, kind, contentWidth, { medidor, cache }) {
  if (isEmptyBlocks(blocks)) return 0;
  const largura = Math.max(LARGURA_MINIMA, Math.round(contentWidth));
  medidor.style.width = `${largura}px`;
  medidor.innerHTML = raiz('', largura, blocksToHtml(schema, blocks, kind, cache));
  // Whole pixels, as the pagination measures them: both then compute the
  // same content heights.
  const altura = Math.round(medidor.getBoundingClientRect().height);
  medidor.replaceChildren();
  return altura;
}

/** The hidden measuring element, appended to `documento.body`. */
export function criarMedidor(documento = document) {
  const el = documento.createElement('div');
  el.className = 'ProseMirror rm-with-pagination hf-measure';
  el.setAttribute('aria-hidden', 'true');
  documento.body.append(el);
  return el;
}

/**
 * `HeaderFooterMetrics` of a header/footer set on a page setup (px):
 * distances, measured heights and the room between them and the body.
 * `medir(blocks, kind)` measures a block list.
 */
export function headerFooterMetrics(hf, page, medir) {
  const mTop = Math.round(hf.headerDist * PX_PER_CM);
  const mBottom = Math.round(hf.footerDist * PX_PER_CM);
  const hRest = medir(hf.header, 'header');
  const fRest = medir(hf.footer, 'footer');
  const hFirst = hf.diffFirst ? medir(hf.firstHeader, 'header') : hRest;
  const fFirst = hf.diffFirst ? medir(hf.firstFooter, 'footer') : fRest;
  const topo = Math.round(page.top * PX_PER_CM);
  const base = Math.round(page.bottom * PX_PER_CM);
  return {
    mTop, mBottom, hRest, fRest, hFirst, fFirst,
    cmTopRest: Math.max(0, topo - mTop - hRest),
    cmBotRest: Math.max(0, base - mBottom - fRest),
    cmTopFirst: Math.max(0, topo - mTop - hFirst),
    cmBotFirst: Math.max(0, base - mBottom - fFirst),
  };
}
