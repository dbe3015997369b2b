// Run, paragraph and border properties of WordprocessingML, the style
// table and the theme fonts. Properties are plain objects holding only the
// keys their element sets, so that overlaying keeps inherited values.
import { atributo, filho, filhos, valorDe, ligado, inteiro, descendentes, atributoSimples } from './xml.js';
import { fonteValida } from '../valoresCss.js';

const HEX6 = /^[0-9A-F]{6}$/;

export const DESTAQUES = Object.freeze({
  yellow: '#FFFF00', green: '#00FF00', cyan: '#00FFFF', magenta: '#FF00FF', blue: '#0000FF', red: '#FF0000',
  darkBlue: '#000080', darkCyan: '#008080', darkGreen: '#008000', darkMagenta: '#800080', darkRed: '#800000',
  darkYellow: '#808000', darkGray: '#808080', lightGray: '#C0C0C0', black: '#000000', white: '#FFFFFF',
});

/** "#RRGGBB" from an OOXML colour value, or null for "auto", empty or anything that is not six hex digits. */
export function corHex(valor) {
  if (valor == null) return null;
  const v = String(valor).toUpperCase();
  return HEX6.test(v) ? `#${v}` : null;
}

export function twipsParaCm(twips) {
  return Math.round((twips / 567) * 100) / 100;
}

function numero(texto) {
  if (texto == null || texto === '') return null;
  const n = Number(texto);
  return Number.isFinite(n) ? n : null;
}

/**
 * Overlay of property objects: later sources replace earlier ones key by
 * key; `bdr` merges side by side and `tabs` lists are chained.
 */
export function sobrepor(...fontes) {
  const saida = {};
  for (const f of fontes) {
    if (!f) continue;
    for (const [k, v] of Object.entries(f)) {
      if (v === undefined) continue;
      if (k === 'bdr') saida.bdr = { ...saida.bdr, ...v };
      else if (k === 'tabs') saida.tabs = [...(saida.tabs ?? []), ...v];
      else saida[k] = v;
    }
  }
  return saida;
}

/** Font of w:rFonts, theme fonts resolved; names that are not plain font names are ignored. */
function lerFonte(rFonts, tema) {
  const explicito = atributo(rFonts, 'ascii') ?? atributo(rFonts, 'hAnsi') ?? atributo(rFonts, 'cs');
  const temaNome = atributo(rFonts, 'asciiTheme') ?? atributo(rFonts, 'hAnsiTheme');
  let nome = explicito;
  if (temaNome) {
    const doTema = temaNome.startsWith('major') ? tema?.major : tema?.minor;
    nome = doTema || explicito;
  }
  return nome ? fonteValida(nome) ?? undefined : undefined;
}

/** Run properties of a w:rPr element. */
export function lerRPr(rPr, tema) {
  const r = {};
  if (!rPr) return r;
  r.bold = ligado(filho(rPr, 'b'));
  r.italic = ligado(filho(rPr, 'i'));
  r.strike = ligado(filho(rPr, 'strike')) ?? ligado(filho(rPr, 'dstrike'));
  r.caps = ligado(filho(rPr, 'caps'));
  r.vanish = ligado(filho(rPr, 'vanish'));
  const u = filho(rPr, 'u');
  if (u) r.underline = (atributo(u, 'val') ?? 'single') !== 'none';
  const va = filho(rPr, 'vertAlign');
  if (va) {
    const v = atributo(va, 'val');
    r.sup = v === 'superscript';
    r.sub = v === 'subscript';
  }
  const cor = filho(rPr, 'color');
  if (cor) r.color = corHex(atributo(cor, 'val'));
  const fontes = filho(rPr, 'rFonts');
  if (fontes) r.font = lerFonte(fontes, tema);
  const sz = numero(valorDe(rPr, 'sz'));
  if (sz) r.size = sz / 2;
  const destaque = filho(rPr, 'highlight');
  if (destaque) r.highlight = DESTAQUES[atributo(destaque, 'val')] ?? null;
  const shd = filho(rPr, 'shd');
  if (shd && !destaque) {
    const fill = corHex(atributo(shd, 'fill'));
    if (fill) r.highlight = fill;
  }
  const estilo = valorDe(rPr, 'rStyle');
  if (estilo) r.rStyle = estilo;
  return r;
}

/** One border side: null for "nil", "none" or no value, else [size, colour, space]. */
export function lerLado(el) {
  if (!el) return undefined;
  const val = atributo(el, 'val');
  if (!val || val === 'nil' || val === 'none') return null;
  const sz = numero(atributo(el, 'sz'));
  const cor = String(atributo(el, 'color') ?? '').toUpperCase();
  const espaco = numero(atributo(el, 'space'));
  return [Math.max(2, sz || 4), HEX6.test(cor) ? cor : '000000', Math.max(0, espaco ?? 0)];
}

/** Border set {top, bottom, left, right, insideH, insideV}; absent sides are left out. */
export function lerBordas(el) {
  const b = {};
  if (!el) return b;
  const lados = {
    top: filho(el, 'top'), bottom: filho(el, 'bottom'),
    left: filho(el, 'left') ?? filho(el, 'start'), right: filho(el, 'right') ?? filho(el, 'end'),
    insideH: filho(el, 'insideH'), insideV: filho(el, 'insideV'),
  };
  for (const [k, lado] of Object.entries(lados)) {
    const v = lerLado(lado);
    if (v !== undefined) b[k] = v;
  }
  return b;
}

function lerEspacamentoLinha(spacing) {
  const linha = numero(atributo(spacing, 'line'));
  if (linha === null) return undefined;
  const regra = atributo(spacing, 'lineRule') ?? 'auto';
  if (regra === 'auto') return Math.round((linha / 240) * 100) / 100;
  if (regra === 'atLeast') return `atleast:${linha / 20}`;
  return `${Math.round(linha / 20)}pt`;
}

/** Paragraph properties of a w:pPr element. */
export function lerPPr(pPr) {
  const p = {};
  if (!pPr) return p;
  const jc = valorDe(pPr, 'jc');
  if (jc !== null) {
    p.jc = jc === 'both' || jc === 'distribute' ? 'justify'
      : jc === 'center' ? 'center'
        : jc === 'right' || jc === 'end' ? 'right' : 'left';
  }
  const ind = filho(pPr, 'ind');
  if (ind) {
    const esquerda = numero(atributo(ind, 'left') ?? atributo(ind, 'start'));
    const direita = numero(atributo(ind, 'right') ?? atributo(ind, 'end'));
    const pendente = numero(atributo(ind, 'hanging'));
    const primeira = numero(atributo(ind, 'firstLine'));
    if (esquerda !== null) p.left = twipsParaCm(esquerda);
    if (direita !== null) p.right = twipsParaCm(direita);
    if (pendente) p.first = -twipsParaCm(pendente);
    else if (primeira !== null) p.first = twipsParaCm(primeira);
  }
  const sp = filho(pPr, 'spacing');
  if (sp) {
    const antes = numero(atributo(sp, 'before'));
    const depois = numero(atributo(sp, 'after'));
    if (antes !== null) p.before = antes / 20;
    if (depois !== null) p.after = depois / 20;
    p.line = lerEspacamentoLinha(sp);
  }
  const numPr = filho(pPr, 'numPr');
  if (numPr) {
    const numId = valorDe(numPr, 'numId');
    if (numId !== null) p.numId = numId;
    const ilvl = inteiro(valorDe(numPr, 'ilvl'));
    if (ilvl !== null) p.ilvl = ilvl;
  }
  const estilo = valorDe(pPr, 'pStyle');
  if (estilo) p.styleId = estilo;
  p.pageBreakBefore = ligado(filho(pPr, 'pageBreakBefore'));
  p.contextual = ligado(filho(pPr, 'contextualSpacing'));
  const shd = filho(pPr, 'shd');
  if (shd) p.shade = corHex(atributo(shd, 'fill'));
  const sect = filho(pPr, 'sectPr');
  if (sect) p.sectBreak = valorDe(sect, 'type') ?? 'nextPage';
  const pBdr = filho(pPr, 'pBdr');
  if (pBdr) {
    const b = lerBordas(pBdr);
    const bdr = {};
    for (const [k, lado] of [['t', 'top'], ['r', 'right'], ['b', 'bottom'], ['l', 'left']]) {
      if (lado in b) bdr[k] = b[lado];
    }
    p.bdr = bdr;
  }
  const tabs = filho(pPr, 'tabs');
  if (tabs) {
    p.tabs = filhos(tabs, 'tab')
      .map((t) => ({ pos: numero(atributo(t, 'pos')), type: atributo(t, 'val') ?? 'left' }))
      .filter((t) => t.pos !== null);
  }
  p.rPr = filho(pPr, 'rPr') ?? undefined;
  return p;
}

/** Theme fonts {major, minor} of theme1.xml. */
export function lerTema(doc) {
  const tema = { major: null, minor: null };
  if (!doc) return tema;
  for (const [chave, nome] of [['major', 'majorFont'], ['minor', 'minorFont']]) {
    const bloco = descendentes(doc.documentElement, nome)[0];
    const latin = bloco ? filho(bloco, 'latin') : null;
    const face = latin ? atributoSimples(latin, 'typeface') : null;
    if (face) tema[chave] = face;
  }
  return tema;
}

function temLado(bordas) {
  return Object.values(bordas).some((v) => v);
}

/**
 * Style table of styles.xml: {styles: Map id -> record, defR, defP,
 * padraoParagrafo}. The document defaults start from a 10 pt run.
 */
export function lerEstilos(doc, tema) {
  const styles = new Map();
  let defR = { size: 10 };
  let defP = {};
  let padraoParagrafo = null;
  if (!doc) return { styles, defR, defP, padraoParagrafo };
  const raiz = doc.documentElement;
  const padroes = filho(raiz, 'docDefaults');
  if (padroes) {
    defR = sobrepor(defR, lerRPr(filho(filho(padroes, 'rPrDefault'), 'rPr'), tema));
    defP = sobrepor(defP, lerPPr(filho(filho(padroes, 'pPrDefault'), 'pPr')));
  }
  for (const s of filhos(raiz, 'style')) {
    const id = atributo(s, 'styleId');
    if (!id) continue;
    const nome = valorDe(s, 'name');
    const tblB = lerBordas(filho(filho(s, 'tblPr'), 'tblBorders'));
    const registro = {
      id,
      name: (nome ?? id).toLowerCase(),
      type: atributo(s, 'type') ?? 'paragraph',
      basedOn: valorDe(s, 'basedOn'),
      r: lerRPr(filho(s, 'rPr'), tema),
      p: lerPPr(filho(s, 'pPr')),
      tblBorders: temLado(tblB),
      tblB,
    };
    styles.set(id, registro);
    const padrao = atributo(s, 'default');
    if (registro.type === 'paragraph' && (padrao === '1' || padrao === 'true' || padrao === 'on')) padraoParagrafo = id;
  }
  return { styles, defR, defP, padraoParagrafo };
}

/** Style chain of an id, from the root of its w:basedOn ancestry down to the style; a cycle ends the walk. */
export function cadeiaEstilos(styles, id) {
  const cadeia = [];
  const vistos = new Set();
  let atual = id ? styles.get(id) : null;
  while (atual && !vistos.has(atual.id)) {
    vistos.add(atual.id);
    cadeia.unshift(atual);
    atual = atual.basedOn ? styles.get(atual.basedOn) : null;
  }
  return cadeia;
}
