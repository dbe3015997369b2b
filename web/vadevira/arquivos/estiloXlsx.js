// Colours and cell styles between ExcelJS's style objects and the model's
// CellStyle records. Everything read from a file is checked here before it
// can reach the model: a colour is six hexadecimal digits, a font name a
// plausible font name, sizes and indents numbers in their ranges.
import { isColor, isFontName, PADROES } from '../estilos.js';
import { PALETTE_COLORS } from '../formatos.js';

/** Theme index → colour; the file's own theme part is not consulted. */
export const THEME_COLORS = Object.freeze([
  'FFFFFF', '000000', 'E7E6E6', '44546A', '4472C4', 'ED7D31', 'A5A5A5', 'FFC000', '5B9BD5', '70AD47', '0563C1', '954F72',
]);

/** Indexed colour → colour ("#rrggbb"), for indexes 8 to 31 and 43 to 63 only (the default palette). */
export const INDEXED_COLORS = Object.freeze(Object.fromEntries(
  PALETTE_COLORS.map((cor, i) => [i + 8, cor]).filter(([i]) => i <= 31 || i >= 43),
));

const RE_HEX6 = /^[0-9a-fA-F]{6}$/;
const RE_HEX8 = /^[0-9a-fA-F]{8}$/;

/** A "#rrggbb" colour lightened (tint > 0) or darkened (tint < 0) per channel. */
export function applyTint(color, tint) {
  const t = Number(tint);
  if (!Number.isFinite(t) || t === 0) return color.toLowerCase();
  const canais = [1, 3, 5].map((i) => parseInt(color.slice(i, i + 2), 16)).map((c) => {
    const v = t >= 0 ? c + (255 - c) * t : c * (1 + t);
    return Math.min(255, Math.max(0, Math.round(v)));
  });
  return '#' + canais.map((c) => c.toString(16).padStart(2, '0')).join('');
}

/** The model colour ("#rrggbb", lower case) of an ExcelJS colour object, or undefined. */
export function xlsxColor(cor) {
  if (!cor || typeof cor !== 'object') return undefined;
  if (typeof cor.argb === 'string') {
    if (RE_HEX8.test(cor.argb)) return '#' + cor.argb.slice(2).toLowerCase();
    if (RE_HEX6.test(cor.argb)) return '#' + cor.argb.toLowerCase();
    return undefined;
  }
  if (cor.theme !== undefined) {
    const base = THEME_COLORS[cor.theme] ?? '000000';
    return applyTint('#' + base, cor.tint ?? 0);
  }
  if (cor.indexed !== undefined) {
    return Object.hasOwn(INDEXED_COLORS, cor.indexed) ? INDEXED_COLORS[cor.indexed] : undefined;
  }
  return undefined;
}

/** ExcelJS's ARGB text of a model colour. */
export function toArgb(color) { return 'FF' + color.slice(1).toUpperCase(); }

const BORDA_LIDA = Object.freeze({
  thin: 'thin', medium: 'medium', thick: 'thick', dashed: 'dashed', dotted: 'dotted', double: 'double', hair: 'hair',
  mediumDashed: 'medium', mediumDashDot: 'medium', mediumDashDotDot: 'medium',
  dashDot: 'dashed', dashDotDot: 'dashed', slantDashDot: 'dashed',
});
const BORDAS_MODELO = new Set(['thin', 'medium', 'thick', 'dashed', 'dotted', 'double', 'hair']);
const HORIZONTAL_LIDO = Object.freeze({ left: 'left', center: 'center', right: 'right', justify: 'justify', centerContinuous: 'centerAcross' });
const LADOS = Object.freeze([['top', 'bt'], ['bottom', 'bb'], ['left', 'bl'], ['right', 'br']]);
const MAX_CODIGO = 255;
const PADROES_LIDOS = new Set(PADROES);
const SUBLINHADO_LIDO = Object.freeze({ double: 'double', singleAccounting: 'singleAccounting', doubleAccounting: 'doubleAccounting', none: undefined });
const POSICAO_LIDA = Object.freeze({ superscript: 'sup', subscript: 'sub' });
const POSICAO_ESCRITA = Object.freeze({ sup: 'superscript', sub: 'subscript' });

/** The model's CellStyle of an ExcelJS style ({font, fill, alignment, numFmt, border}); only what differs from the defaults. */
export function styleFromXlsx(s) {
  const out = {};
  if (!s || typeof s !== 'object') return out;
  const f = s.font;
  if (f && typeof f === 'object') {
    if (f.name !== undefined && f.name !== 'Calibri' && isFontName(f.name)) out.fn = f.name;
    const tamanho = Number(f.size);
    if (f.size !== undefined && tamanho !== 11 && Number.isFinite(tamanho) && tamanho >= 1 && tamanho <= 409) out.fs = tamanho;
    if (f.bold) out.b = true;
    if (f.italic) out.i = true;
    if (f.underline) {
      const u = Object.hasOwn(SUBLINHADO_LIDO, f.underline) ? SUBLINHADO_LIDO[f.underline] : true;
      if (u) out.u = u;
    }
    if (POSICAO_LIDA[f.vertAlign]) out.vs = POSICAO_LIDA[f.vertAlign];
    if (f.strike) out.st = true;
    const cor = xlsxColor(f.color);
    if (cor && cor !== '#000000') out.fc = cor;
  }
  const p = s.fill;
  if (p && p.type === 'pattern' && p.pattern === 'solid') {
    const cor = xlsxColor(p.fgColor);
    if (cor && cor !== '#ffffff') out.bg = cor;
  } else if (p && p.type === 'pattern' && PADROES_LIDOS.has(p.pattern)) {
    // The pattern in its foreground colour (black when absent) over its
    // background colour (none when absent).
    out.pt = p.pattern;
    const frente = xlsxColor(p.fgColor);
    if (frente && frente !== '#000000') out.pc = frente;
    const fundo = xlsxColor(p.bgColor);
    if (fundo && fundo !== '#ffffff') out.bg = fundo;
  }
  const a = s.alignment;
  if (a && typeof a === 'object') {
    if (HORIZONTAL_LIDO[a.horizontal]) out.ha = HORIZONTAL_LIDO[a.horizontal];
    if (a.vertical === 'center' || a.vertical === 'middle') out.va = 'middle';
    else if (a.vertical === 'top') out.va = 'top';
    if (a.wrapText) out.wrap = true;
    const recuo = Number(a.indent);
    if (Number.isInteger(recuo) && recuo > 0) out.ind = Math.min(recuo, 15);
    if (a.textRotation === 'vertical') out.rot = 'v';
    else if (Number.isInteger(a.textRotation) && a.textRotation !== 0 && Math.abs(a.textRotation) <= 90) out.rot = a.textRotation;
  }
  if (typeof s.numFmt === 'string' && s.numFmt !== 'General' && s.numFmt !== '' && s.numFmt.length <= MAX_CODIGO) out.nf = s.numFmt;
  const b = s.border;
  if (b && typeof b === 'object') {
    for (const [lado, chave] of LADOS) {
      const borda = b[lado];
      if (!borda || !borda.style) continue;
      const cor = xlsxColor(borda.color);
      out[chave] = { s: BORDA_LIDA[borda.style] ?? 'thin', c: cor ?? '#000000' };
    }
  }
  for (const chave of ['fc', 'bg', 'pc']) if (out[chave] !== undefined && !isColor(out[chave])) delete out[chave];
  return out;
}

/** ExcelJS's style of a model CellStyle; {} for the default style. */
export function styleToXlsx(s) {
  if (!s || Object.keys(s).length === 0) return {};
  const out = {
    font: {
      name: s.fn ?? 'Calibri', size: s.fs ?? 11, bold: Boolean(s.b), italic: Boolean(s.i),
      underline: typeof s.u === 'string' ? s.u : Boolean(s.u), strike: Boolean(s.st), color: { argb: toArgb(s.fc ?? '#000000') },
    },
  };
  if (POSICAO_ESCRITA[s.vs]) out.font.vertAlign = POSICAO_ESCRITA[s.vs];
  if (s.pt) {
    out.fill = { type: 'pattern', pattern: s.pt, fgColor: { argb: toArgb(s.pc ?? '#000000') } };
    if (s.bg) out.fill.bgColor = { argb: toArgb(s.bg) };
  } else if (s.bg) out.fill = { type: 'pattern', pattern: 'solid', fgColor: { argb: toArgb(s.bg) } };
  if (s.ha || s.va || s.wrap || s.ind || s.rot) {
    const alinhamento = {};
    if (s.ha) alinhamento.horizontal = s.ha === 'centerAcross' ? 'centerContinuous' : s.ha;
    if (s.va) alinhamento.vertical = s.va;
    if (s.wrap) alinhamento.wrapText = true;
    if (s.ind) alinhamento.indent = s.ind;
    if (s.rot) alinhamento.textRotation = s.rot === 'v' ? 'vertical' : s.rot;
    out.alignment = alinhamento;
  }
  if (s.nf) out.numFmt = s.nf;
  const borda = {};
  for (const [lado, chave] of LADOS) {
    if (!s[chave]) continue;
    borda[lado] = { style: BORDAS_MODELO.has(s[chave].s) ? s[chave].s : 'thin', color: { argb: toArgb(s[chave].c ?? '#000000') } };
  }
  if (Object.keys(borda).length) out.border = borda;
  return out;
}
