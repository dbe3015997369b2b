// What a cell shows as text: the display of a value under its style and a
// character budget, the canvas font of a style, measured widths (memoised
// per font), wrapping into lines, and the width and line count used for
// automatic column widths and row heights.
import { formatValue, isGeneralFormat } from '../formatos.js';
import { ERROR_NAMES_PT, internalToDisplay } from '../traducao.js';
import { cellKey } from '../folha.js';
import { METRICA, FONTES_CELULA, LIMITE_CACHE } from './tema.js';

const SHEET_SPAN = 20000000000;
const ORCAMENTO_PADRAO = 30;

/** The canvas font text of a style at a zoom: italic, bold, pixels, family and fall-backs. */
export function fontText(style, zoom = 1) {
  // Superscript and subscript are drawn at two thirds of the size.
  const px = (style.fs ?? 11) * METRICA.pontoParaPixel * zoom * (style.vs ? 2 / 3 : 1);
  const familia = style.fn && style.fn !== 'Calibri' ? `"${style.fn}", ${FONTES_CELULA}` : FONTES_CELULA;
  return `${style.i ? 'italic ' : ''}${style.b ? 'bold ' : ''}${+px.toFixed(3)}px ${familia}`;
}

/**
 * The General display of a number whose shortest decimal form already fits
 * (no exponent, at most the General width of 11 characters or the budget):
 * that form with a decimal comma, which is what formatGeneral gives for it,
 * without its digit-by-digit rounding. Null for every other number.
 */
export function geralCurto(x, budget = ORCAMENTO_PADRAO) {
  if (!Number.isFinite(x)) return null;
  const neg = x < 0;
  let w = 11;
  if (budget < 12) w = Math.max(1, Math.floor(budget) - (neg ? 1 : 0));
  const s = String(Math.abs(x));
  if (s.length > w || s.includes('e')) return null;
  return (neg ? '-' : '') + s.replace('.', ',');
}

/**
 * The display of a value: {text, align, color?, numeric?}. Errors show
 * their Portuguese name centred; texts their own text (or the format's text
 * section when the format has "@"); numbers and booleans the format's
 * rendering within `budget` characters.
 */
export function displayOf(value, style, budget = ORCAMENTO_PADRAO) {
  if (value === null || value === undefined || value === '') return { text: '', align: 'left' };
  if (typeof value === 'object' && value.error) return { text: ERROR_NAMES_PT[value.error] ?? value.error, align: 'center' };
  const nf = style.nf ?? 'General';
  if (typeof value === 'string') {
    if (nf.includes('@')) return { ...formatValue(value, nf), align: 'left' };
    return { text: value, align: 'left' };
  }
  if (typeof value === 'number' && nf === 'General') {
    const curto = geralCurto(value, budget);
    if (curto !== null) return { text: curto, align: 'right', numeric: true };
  }
  const f = formatValue(value, nf, { maxChars: Math.max(1, budget) });
  const out = { text: f.text, align: typeof value === 'boolean' ? 'center' : f.align ?? 'right' };
  if (f.color) out.color = f.color;
  if (typeof value === 'number') out.numeric = true;
  return out;
}

/**
 * The lines of a text wrapped to `width` with `medir(text)` giving widths:
 * per paragraph, pieces (words with their runs of spaces) join a line while
 * they fit or while it is blank; a piece wider than the width alone is broken
 * character by character; trailing spaces end no line.
 */
export function wrapLines(medir, text, width) {
  const out = [];
  const quebrar = (linha) => {
    let atual = '';
    for (const ch of linha) {
      if (atual !== '' && medir(atual + ch) > width) { out.push(atual); atual = ch; } else atual += ch;
    }
    return atual;
  };
  for (const paragrafo of String(text).split('\n')) {
    const inicio = out.length;
    let linha = '';
    for (const peca of paragrafo.match(/\s*\S+|\s+$/g) ?? []) {
      if (linha.trim() === '' || medir(linha + peca) <= width) linha += peca;
      else {
        out.push(linha.trimEnd());
        linha = peca.trimStart();
      }
      if (medir(linha) > width) linha = quebrar(linha);
    }
    // Spaces that ended a paragraph open no line of their own.
    if (linha.trim() !== '' || out.length === inicio) out.push(linha.trimEnd());
  }
  return out;
}

export const metodosTexto = {
  /** The font text of a style id at the current zoom (memoised). */
  fontFor(sid) {
    // The cache holds one zoom's fonts, by style id: a paint asks for every
    // cell's font, and a text key per call cost more than the lookup.
    if (this.zoomDasFontes !== this.zoom) {
      this.fontCache.clear();
      this.zoomDasFontes = this.zoom;
    }
    let f = this.fontCache.get(sid);
    if (f === undefined) {
      if (this.fontCache.size > LIMITE_CACHE.fontes) this.fontCache.clear();
      f = fontText(this.wb.style(sid), this.zoom);
      this.fontCache.set(sid, f);
    }
    return f;
  },

  // The memoised widths of one font: `medidas` as the canvas measures
  // whole texts, `rapidas` as sums of character widths; each emptied once
  // it reaches its bound.
  larguras(font) {
    let t = this.widthCache2.get(font);
    if (!t) {
      t = { medidas: new Map(), rapidas: new Map() };
      this.widthCache2.set(font, t);
    }
    return t;
  },

  /** Width of a text in a font, memoised per font (each font's table emptied past its bound). */
  textWidth(font, text) {
    return this.medirNaTabela(this.larguras(font).medidas, font, text);
  },

  medirNaTabela(tabela, font, text) {
    let w = tabela.get(text);
    if (w === undefined) {
      // The context gives back its font normalised: compare with what was set.
      if (this.fonteMedida !== font) {
        this.ctxMedida.font = font;
        this.fonteMedida = font;
      }
      w = this.ctxMedida.measureText(text).width;
      if (tabela.size >= LIMITE_CACHE.larguras) tabela.clear();
      tabela.set(text, w);
    }
    return w;
  },

  /**
   * Width of a text for painting decisions (fit, overflow, wrapping): the
   * sum of its characters' widths, each measured once per font, memoised
   * per font and text. Kerning is left out, a fraction of a pixel; the text
   * itself is drawn by the canvas, aligned by it.
   */
  larguraRapida(font, text) {
    const { medidas, rapidas } = this.larguras(font);
    let w = rapidas.get(text);
    if (w === undefined) {
      w = 0;
      for (const ch of text) w += medidas.get(ch) ?? this.medirNaTabela(medidas, font, ch);
      if (rapidas.size >= LIMITE_CACHE.larguras) rapidas.clear();
      rapidas.set(text, w);
    }
    return w;
  },

  /** Width at zoom 1 of a text in a style (line breaks count as spaces). */
  measureText(styleId, text) {
    const font = fontText(this.wb.style(styleId), 1);
    return String(text).split('\n').reduce((max, linha) => Math.max(max, this.textWidth(font, linha)), 0);
  },

  /** Lines a text takes when wrapped to `width` pixels at zoom 1 in a style. */
  wrapCount(styleId, text, width) {
    const font = fontText(this.wb.style(styleId), 1);
    return wrapLines((t) => this.textWidth(font, t), text, Math.max(10, width - 2 * METRICA.margem)).length;
  },

  /** The text a cell shows, formatted with its style and a budget of 30 characters. */
  displayText(sheet, r, c) {
    return displayOf(this.wb.value(sheet, r, c), this.wb.styleAt(sheet, r, c), ORCAMENTO_PADRAO).text;
  },

  /**
   * The display of a cell for painting, memoised per cell: kept while the
   * value, style and budget are the same, so a change elsewhere in the
   * workbook recomputes nothing here. In formula view a formula shows its
   * display form instead. `valor` is the cell's value when the caller has
   * already read it.
   */
  exibicao(r, c, sid, budget, valor) {
    const sheet = this.sheet;
    const v = valor === undefined ? this.wb.value(sheet, r, c) : valor;
    if (this.showFormulas) {
      const bruto = this.wb.raw(sheet, r, c);
      if (typeof bruto === 'string' && bruto[0] === '=') return { text: internalToDisplay(bruto), align: 'left' };
    }
    const chave = sheet.id * SHEET_SPAN + cellKey(r, c);
    const marca = v !== null && typeof v === 'object' ? `#${v.error}` : v;
    const e = this.dispCache.get(chave);
    if (e && e.v === marca && e.sid === sid && e.cap === budget) return e.disp;
    if (this.dispCache.size >= LIMITE_CACHE.exibicao) this.dispCache.clear();
    const disp = displayOf(v, this.wb.style(sid), budget);
    this.dispCache.set(chave, { v: marca, sid, cap: budget, disp });
    return disp;
  },

  /** True when a number's display is in a format other than General. */
  formatoNumerico(sid) { return !isGeneralFormat(this.wb.style(sid).nf ?? 'General'); },
};
