// Cell styles: the canonical record that interning compares, the defaults
// that are stored as absent keys, and the checks that keep a style's colours
// and font name from carrying anything but a colour or a font name into the
// grid's CSS or into a file.

const COR = /^#[0-9a-f]{6}$/i;
// Letters, digits, blanks and the punctuation real font names use; no quote,
// semicolon, brace, angle bracket or backslash can reach a CSS font list.
const FONTE = /^[\p{L}\p{N}][\p{L}\p{N} ._&+-]{0,62}$/u;
const BORDAS = new Set(['thin', 'medium', 'thick', 'double', 'dashed', 'dotted', 'hair']);
const HORIZONTAL = new Set(['left', 'center', 'right', 'justify', 'centerAcross']);
const VERTICAL = new Set(['top', 'middle', 'bottom']);
const LIGA = new Set(['b', 'i', 'u', 'st', 'wrap']);
/** Fill patterns other than solid: the pattern `pt` in the colour `pc` over the fill colour `bg`. */
export const PADROES = Object.freeze([
  'gray125', 'gray0625', 'lightGray', 'mediumGray', 'darkGray',
  'darkHorizontal', 'darkVertical', 'darkDown', 'darkUp', 'darkGrid', 'darkTrellis',
  'lightHorizontal', 'lightVertical', 'lightDown', 'lightUp', 'lightGrid', 'lightTrellis',
]);
const CONJUNTO_PADROES = new Set(PADROES);
const SUBLINHADOS = new Set(['double', 'singleAccounting', 'doubleAccounting']);
const CHAVES_BORDA = new Set(['bt', 'bb', 'bl', 'br']);
const MAX_CODIGO = 255;

/** True for "#" and six hexadecimal digits. */
export function isColor(value) { return typeof value === 'string' && COR.test(value); }

/** True for a plausible font name (see FONTE above). */
export function isFontName(value) { return typeof value === 'string' && FONTE.test(value) && value.trim() === value; }

function bordaValida(v) {
  return v !== null && typeof v === 'object' && BORDAS.has(v.s) && (v.c === undefined || isColor(v.c));
}

// Whether a key may hold a value; unknown keys are refused as well.
function valorValido(chave, v) {
  switch (chave) {
    case 'fn': return isFontName(v);
    case 'fs': return typeof v === 'number' && Number.isFinite(v) && v >= 1 && v <= 409;
    case 'fc': case 'bg': case 'pc': return isColor(v);
    // Underline: true is single; "double", and the accounting ones that run under the whole cell.
    case 'u': return v === true || SUBLINHADOS.has(v);
    // Superscript or subscript.
    case 'vs': return v === 'sup' || v === 'sub';
    // Text rotation in degrees, counter-clockwise, or "v" for letters stacked top to bottom.
    case 'rot': return v === 'v' || (Number.isInteger(v) && v >= -90 && v <= 90);
    case 'pt': return CONJUNTO_PADROES.has(v);
    case 'ha': return HORIZONTAL.has(v);
    case 'va': return VERTICAL.has(v);
    case 'ind': return Number.isInteger(v) && v >= 0 && v <= 15;
    case 'nf': return typeof v === 'string' && v.length <= MAX_CODIGO;
    case 'bt': case 'bb': case 'bl': case 'br': return bordaValida(v);
    default: return LIGA.has(chave) && v === true;
  }
}

// Values that mean the default and are kept as an absent key.
function ehPadrao(chave, v) {
  return (chave === 'fn' && v === 'Calibri') || (chave === 'fs' && v === 11) || (chave === 'nf' && v === 'General')
    || (chave === 'va' && v === 'bottom') || (chave === 'ha' && v === 'general') || (chave === 'ind' && v === 0)
    || (chave === 'rot' && v === 0) || (chave === 'pc' && typeof v === 'string' && v.toLowerCase() === '#000000');
}

/**
 * The canonical record of a style: keys sorted, defaults and empty values
 * (undefined, false, "") dropped, colours in lower case. Values that are not
 * what their key holds are dropped too, so that a bad colour or font name
 * from a file or a caller never reaches the style table.
 */
export function canonicalStyle(style) {
  const out = {};
  for (const chave of Object.keys(style ?? {}).sort()) {
    let v = style[chave];
    if (v === undefined || v === null || v === false || v === '' || ehPadrao(chave, v)) continue;
    if (!valorValido(chave, v)) continue;
    if (chave === 'fc' || chave === 'bg' || chave === 'pc') v = v.toLowerCase();
    else if (CHAVES_BORDA.has(chave)) v = v.c === undefined ? { s: v.s } : { s: v.s, c: v.c.toLowerCase() };
    out[chave] = v;
  }
  // A pattern colour without a pattern means nothing.
  if (out.pc !== undefined && out.pt === undefined) delete out.pc;
  return out;
}

/** A style with a patch applied: a null or undefined value removes the key. */
export function applyPatch(style, patch) {
  const out = { ...style };
  for (const [chave, v] of Object.entries(patch ?? {})) {
    if (v === null || v === undefined) delete out[chave];
    else out[chave] = v;
  }
  return out;
}
