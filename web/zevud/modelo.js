// The word processor's document records besides the editor tree: page setup,
// header/footer set with its letterhead layers, and the snapshot that carries
// all three between the editor, the readers and writers, drafts and recovery.
// Lengths are CSS px at 96 dpi; font sizes and paragraph spacing are points.

/** Pixels per centimetre at 96 dpi; every cm <-> px conversion uses it. */
export const PX_PER_CM = 37.795;

/** Paper sizes in portrait px, in the order the menus list them. */
export const PAGE_SIZES = Object.freeze({
  carta: Object.freeze({ label: 'Carta', w: 816, h: 1056, desc: '21,59 cm x 27,94 cm' }),
  tabloide: Object.freeze({ label: 'Tabloide', w: 1056, h: 1632, desc: '27,94 cm x 43,18 cm' }),
  oficio: Object.freeze({ label: 'Ofício', w: 816, h: 1344, desc: '21,59 cm x 35,56 cm' }),
  a3: Object.freeze({ label: 'A3', w: 1123, h: 1587, desc: '29,7 cm x 42 cm' }),
  a4: Object.freeze({ label: 'A4', w: 794, h: 1123, desc: '21 cm x 29,7 cm' }),
  a5: Object.freeze({ label: 'A5', w: 559, h: 794, desc: '14,8 cm x 21 cm' }),
});

/** Margin presets in cm, in menu order. */
export const MARGIN_PRESETS = Object.freeze({
  normal: Object.freeze({ label: 'Normal', top: 2.54, bottom: 2.54, left: 2.54, right: 2.54 }),
  estreita: Object.freeze({ label: 'Estreita', top: 1.27, bottom: 1.27, left: 1.27, right: 1.27 }),
  moderada: Object.freeze({ label: 'Moderada', top: 2.54, bottom: 2.54, left: 1.91, right: 1.91 }),
  larga: Object.freeze({ label: 'Larga', top: 2.54, bottom: 2.54, left: 5.08, right: 5.08 }),
  abnt: Object.freeze({ label: 'ABNT / Petição', top: 3, bottom: 2, left: 3, right: 2 }),
});

/** Paragraph style ids of `pStyle` ("normal" is the absence of a style). */
export const PARAGRAPH_STYLES = Object.freeze(['nospacing', 'title', 'subtitle', 'quote', 'intense-quote', 'abnt', 'peticao']);
/** Character style names of the `charStyle` mark. */
export const CHAR_STYLES = Object.freeze(['subtle-emph', 'emph', 'intense-emph', 'strong', 'subtle-ref']);

const DISTANCIA_PADRAO = 1.25;
const TOLERANCIA_TAMANHO = 8;

/** A new page setup: A4 portrait, 2.54 cm margins. */
export function defaultPageSetup() {
  return { size: 'a4', landscape: false, margin: 'normal', top: 2.54, bottom: 2.54, left: 2.54, right: 2.54 };
}

/** Page size in px, {w, h}; an unknown size key measures as A4. */
export function pageSizePx(page) {
  let w, h;
  if (page?.size === 'custom') {
    w = page.customW || PAGE_SIZES.a4.w;
    h = page.customH || PAGE_SIZES.a4.h;
  } else {
    const linha = Object.hasOwn(PAGE_SIZES, page?.size) ? PAGE_SIZES[page.size] : PAGE_SIZES.a4;
    ({ w, h } = linha);
  }
  return page?.landscape ? { w: h, h: w } : { w, h };
}

/** Width of the text column in px, rounded. */
export function contentWidthPx(page) {
  return Math.round(pageSizePx(page).w - ((page.left ?? 0) + (page.right ?? 0)) * PX_PER_CM);
}

/**
 * The paper size key whose portrait sides lie within 8 px of the given
 * size, or "custom" with the rounded portrait sides.
 */
export function detectPageSize(wPx, hPx) {
  const landscape = wPx > hPx;
  const largura = Math.min(wPx, hPx);
  const altura = Math.max(wPx, hPx);
  for (const [size, linha] of Object.entries(PAGE_SIZES)) {
    if (Math.abs(linha.w - largura) <= TOLERANCIA_TAMANHO && Math.abs(linha.h - altura) <= TOLERANCIA_TAMANHO) {
      return { size, landscape };
    }
  }
  return { size: 'custom', landscape, customW: Math.round(largura), customH: Math.round(altura) };
}

/** A new, empty header/footer set. */
export function defaultHeaderFooter() {
  return {
    header: [], footer: [], firstHeader: [], firstFooter: [],
    diffFirst: false, headerDist: DISTANCIA_PADRAO, footerDist: DISTANCIA_PADRAO, bg: [],
  };
}

/** A deep copy through JSON text. */
export function cloneJson(value) {
  return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

/** True when the block list is missing, empty or only holds empty paragraphs. */
export function isEmptyBlocks(blocks) {
  if (!Array.isArray(blocks) || blocks.length === 0) return true;
  return blocks.every((b) => b?.type === 'paragraph' && !(Array.isArray(b.content) && b.content.length > 0));
}

function distanciaValida(v) {
  return typeof v === 'number' && Number.isFinite(v) && v >= 0 && v < 20 ? v : DISTANCIA_PADRAO;
}

function formaAntiga(lista) {
  const primeiro = lista[0];
  return primeiro !== null && typeof primeiro === 'object' && typeof primeiro.l === 'string' && !('type' in primeiro);
}

/**
 * A valid header/footer set from any value: bad fields fall back to their
 * defaults, the older line form becomes blocks, layers without an image go.
 */
export function normalizeHeaderFooter(raw, contentWidth) {
  const hf = defaultHeaderFooter();
  if (raw === null || typeof raw !== 'object' || Array.isArray(raw)) return hf;
  for (const campo of ['header', 'footer', 'firstHeader', 'firstFooter']) {
    const lista = raw[campo];
    if (!Array.isArray(lista)) continue;
    hf[campo] = lista.length > 0 && formaAntiga(lista) ? legacyLinesToBlocks(lista, contentWidth) : lista;
  }
  hf.diffFirst = Boolean(raw.diffFirst);
  hf.headerDist = distanciaValida(raw.headerDist);
  hf.footerDist = distanciaValida(raw.footerDist);
  hf.bg = Array.isArray(raw.bg)
    ? raw.bg.filter((c) => c !== null && typeof c === 'object' && typeof c.src === 'string' && c.src !== '')
    : [];
  return hf;
}

const TAMANHO_LINHA_ANTIGA = Object.freeze([{ type: 'textStyle', attrs: { fontSize: '10pt' } }]);

function inlineAntigo(texto) {
  const conteudo = [];
  const partes = texto.split('{page}');
  partes.forEach((parte, i) => {
    if (i > 0) conteudo.push({ type: 'pageField', attrs: { kind: 'page' }, marks: cloneJson(TAMANHO_LINHA_ANTIGA) });
    if (parte !== '') conteudo.push({ type: 'text', text: parte, marks: cloneJson(TAMANHO_LINHA_ANTIGA) });
  });
  return conteudo;
}

function paragrafoAntigo(texto, alinhamento) {
  const attrs = { spaceBefore: 0, spaceAfter: 0, lineHeight: 1.2 };
  if (alinhamento) attrs.textAlign = alinhamento;
  const p = { type: 'paragraph', attrs };
  const conteudo = texto ? inlineAntigo(texto) : [];
  if (conteudo.length > 0) p.content = conteudo;
  return p;
}

/**
 * Blocks from header/footer lines of the older {l, c, r} form, in which
 * "{page}" stands for the page number.
 */
export function legacyLinesToBlocks(lines, contentWidth) {
  const blocos = [];
  for (const linha of lines) {
    if (linha === null || typeof linha !== 'object') continue;
    const textos = { l: texto(linha.l), c: texto(linha.c), r: texto(linha.r) };
    const presentes = Object.keys(textos).filter((k) => textos[k] !== '');
    if (presentes.length === 0) continue;
    if (presentes.length === 1) {
      const k = presentes[0];
      blocos.push(paragrafoAntigo(textos[k], k === 'c' ? 'center' : k === 'r' ? 'right' : null));
      continue;
    }
    const largura = Math.max(30, Math.floor((contentWidth || 0) / 3));
    const celulas = [['l', null], ['c', 'center'], ['r', 'right']].map(([k, alinhamento]) => ({
      type: 'tableCell',
      attrs: { colspan: 1, rowspan: 1, colwidth: [largura], shade: null, valign: null },
      content: [paragrafoAntigo(textos[k], textos[k] ? alinhamento : null)],
    }));
    blocos.push({ type: 'table', attrs: { borders: 'none' }, content: [{ type: 'tableRow', content: celulas }] });
  }
  return blocos;
}

function texto(v) {
  return typeof v === 'string' ? v : '';
}

const HEX6 = /^[0-9a-fA-F]{6}$/;
const LADOS = Object.freeze([['t', 'top'], ['r', 'right'], ['b', 'bottom'], ['l', 'left']]);

/**
 * CSS of a border record {t, r, b, l: [eighths of a point, hex colour, spacing pt]}.
 * Mode 1 (paragraphs) also pads by the spacing; mode 0 (cells) does not.
 */
export function borderCss(borda, mode = 0) {
  if (borda === null || typeof borda !== 'object') return '';
  let css = '';
  for (const [chave, lado] of LADOS) {
    const s = borda[chave];
    if (!Array.isArray(s) || typeof s[1] !== 'string' || !HEX6.test(s[1])) continue;
    const tamanho = Number(s[0]);
    css += `border-${lado}:${Math.max(0.5, (Number.isFinite(tamanho) ? tamanho : 0) / 8)}pt solid #${s[1]};`;
    const espaco = Number(s[2]);
    if (mode === 1 && s[2] != null && Number.isFinite(espaco) && espaco !== 0) {
      css += `padding-${lado}:${Math.min(31, espaco)}pt;`;
    }
  }
  return css;
}

/** Effective left indent in cm of a paragraph or heading's attributes. */
export function effectiveLeftIndentCm(attrs) {
  if (attrs?.indentLeftCm != null) return attrs.indentLeftCm;
  return attrs?.indent ? attrs.indent * 1.25 : 0;
}

/** Document default line height, as a multiple. */
export const DEFAULT_LINE_HEIGHT = 1.08;

const FATORES_FONTE = Object.freeze([
  [/cambria/i, 1.17],
  [/times new roman|arial|georgia/i, 1.15],
  [/courier new/i, 1.13],
]);
const FATORES_RUN = Object.freeze([
  [/cambria/i, 1.17],
  [/times new roman|arial|liberation|georgia/i, 1.15],
  [/courier new/i, 1.13],
]);

function fatorDe(tabela, fonte, atual) {
  let k = atual;
  for (const [padrao, fator] of tabela) if (padrao.test(fonte)) k = fator;
  return k;
}

/**
 * Font factor of a paragraph or heading (editor JSON): the ratio between the
 * line box and the font size that the block's fonts give; later rules win.
 */
export function lineHeightFactor(block) {
  let k = 1.22;
  const marca = block?.attrs?.markFont;
  if (block?.type === 'paragraph' && typeof marca === 'string') k = fatorDe(FATORES_FONTE, marca, k);
  for (const [padrao, fator] of FATORES_RUN) {
    const usa = (block?.content ?? []).some((n) =>
      (n.marks ?? []).some((m) => m.type === 'textStyle' && typeof m.attrs?.fontFamily === 'string' && padrao.test(m.attrs.fontFamily)));
    if (usa) k = fator;
  }
  return k;
}

/** CSS line height of a paragraph or heading: a multiple of its font factor, or the given CSS length. */
export function lineHeightCss(block) {
  const v = block?.attrs?.lineHeight;
  if (typeof v === 'string' && v !== '' && !/^\d+(\.\d+)?$/.test(v)) return v;
  const multiplo = v == null || v === '' ? DEFAULT_LINE_HEIGHT : Number(v);
  return String(Math.round(multiplo * lineHeightFactor(block) * 10000) / 10000);
}

/** Box {x, y, w, h} in px of a background layer on a page of the given size. */
export function placeBackground(layer, pageW, pageH) {
  const nw = layer.nw || pageW;
  const nh = layer.nh || pageH;
  if (layer.fit === 'rect' && layer.w && layer.h) {
    return { x: layer.x || 0, y: layer.y || 0, w: layer.w, h: layer.h };
  }
  if (layer.fit === 'center') {
    const s = Math.min(pageW / nw, pageH / nh);
    const w = Math.round(nw * s);
    const h = Math.round(nh * s);
    return { x: Math.round((pageW - w) / 2), y: Math.round((pageH - h) / 2), w, h };
  }
  if (layer.fit === 'original') {
    return { x: Math.round((pageW - nw) / 2), y: Math.round((pageH - nh) / 2), w: nw, h: nh };
  }
  return { x: 0, y: 0, w: pageW, h: pageH };
}

/** Whether a layer is drawn on the page of the given index (from 0). */
export function backgroundOnPage(layer, index) {
  if (layer.pages === 'all') return true;
  if (layer.pages === 'first') return index === 0;
  return index > 0;
}

/**
 * CSS background lists {image, size, position, repeat} drawing every
 * layer on every page of a page view whose pages lie `stride` px apart;
 * `properties[i]` is the custom property holding layer i's image.
 */
export function backgroundCss(layers, pageW, pageH, pageCount, stride, properties) {
  const image = [], size = [], position = [], repeat = [];
  for (let i = 0; i < pageCount; i++) {
    layers.forEach((layer, n) => {
      if (!backgroundOnPage(layer, i)) return;
      const caixa = placeBackground(layer, pageW, pageH);
      image.push(`var(${properties[n]})`);
      size.push(`${caixa.w}px ${caixa.h}px`);
      position.push(`${caixa.x}px ${Math.round(i * stride + caixa.y)}px`);
      repeat.push('no-repeat');
    });
  }
  return { image: image.join(', '), size: size.join(', '), position: position.join(', '), repeat: repeat.join(', ') };
}

/** An empty document: one paragraph without content. */
export function emptyDoc() {
  return { type: 'doc', content: [{ type: 'paragraph' }] };
}

/**
 * The document snapshot of a live editor and the live page and
 * header/footer records; nothing in it aliases the live records.
 */
export function snapshot(editor, page, hf) {
  return { doc: editor.getJSON(), page: { ...page }, hf: cloneJson(hf) };
}
