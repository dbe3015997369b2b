// Colours of the presentation model: conversions between hexadecimal text,
// RGB and HSL, lightening and darkening, and the colour reference (the text
// form every model colour takes, resolved against the theme).

const CORES_PADRAO = Object.freeze({
  tx1: '#000000',
  bg1: '#ffffff',
  tx2: '#44546a',
  bg2: '#e7e6e6',
  accent1: '#4472c4',
  accent2: '#ed7d31',
  accent3: '#a5a5a5',
  accent4: '#ffc000',
  accent5: '#5b9bd5',
  accent6: '#70ad47',
  hlink: '#0563c1',
})

// A signed decimal at the start of a modifier: "+40", "-50", "12.5", ".5".
const NUMERO_INICIAL = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)/

/** A new record of the 11 default theme colours (a fresh object on every call). */
export function defaultThemeColors() {
  return { ...CORES_PADRAO }
}

/**
 * [r, g, b] integers from "#abc", "abc", "#aabbcc" or "aabbcc". The first six
 * characters are read as one hexadecimal number (stopping at the first
 * non-digit) and split into its three low bytes; a text that does not begin
 * with a hexadecimal digit gives [0, 0, 0].
 */
export function hexToRgb(hex) {
  let texto = String(hex ?? '')
  if (texto.startsWith('#')) texto = texto.slice(1)
  if (texto.length === 3) texto = texto[0] + texto[0] + texto[1] + texto[1] + texto[2] + texto[2]
  const n = parseInt(texto.slice(0, 6), 16)
  if (Number.isNaN(n)) return [0, 0, 0]
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255]
}

/** "#" and six lower-case hexadecimal digits; each channel rounded and clamped to 0..255. */
export function rgbToHex(r, g, b) {
  return '#' + [r, g, b].map((c) => clampCanal(c).toString(16).padStart(2, '0')).join('')
}

function clampCanal(c) {
  return Math.min(255, Math.max(0, Math.round(c)))
}

/**
 * The colour moved towards white by p percent (p >= 0) or towards black by
 * |p| percent (p < 0). Percentages past 100 saturate at white or black.
 */
export function tintShade(hex, p) {
  const rgb = hexToRgb(hex)
  const canais = p >= 0
    ? rgb.map((c) => c + (255 - c) * p / 100)
    : rgb.map((c) => c * (1 - Math.abs(p) / 100))
  return rgbToHex(...canais)
}

/** [h, s, l], each 0..1, from channels 0..255 (h = s = 0 for greys). */
export function rgbToHsl(r, g, b) {
  const rn = r / 255
  const gn = g / 255
  const bn = b / 255
  const max = Math.max(rn, gn, bn)
  const min = Math.min(rn, gn, bn)
  const l = (max + min) / 2
  if (max === min) return [0, 0, l]
  const d = max - min
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min)
  let h
  if (max === rn) h = (gn - bn) / d + (gn < bn ? 6 : 0)
  else if (max === gn) h = (bn - rn) / d + 2
  else h = (rn - gn) / d + 4
  return [h / 6, s, l]
}

/** [r, g, b] in 0..255, not rounded, from h, s, l in 0..1. */
export function hslToRgb(h, s, l) {
  if (s === 0) return [l * 255, l * 255, l * 255]
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s
  const p = 2 * l - q
  return [canalDeMatiz(p, q, h + 1 / 3) * 255, canalDeMatiz(p, q, h) * 255, canalDeMatiz(p, q, h - 1 / 3) * 255]
}

function canalDeMatiz(p, q, t) {
  if (t < 0) t += 1
  if (t > 1) t -= 1
  if (t < 1 / 6) return p + (q - p) * 6 * t
  if (t < 1 / 2) return q
  if (t < 2 / 3) return p + (q - p) * (2 / 3 - t) * 6
  return p
}

/**
 * A colour reference resolved to "#" and six hexadecimal digits.
 * Literals ("#abc", "#AABBCC", longer texts cut to seven characters), "transparent"
 * (white), theme slots with an optional "~" and signed percentage ("accent1~-50").
 * Absent, empty or an unknown slot gives black; a modifier that is not a number is ignored.
 */
export function resolveColor(ref, theme) {
  if (ref == null || ref === '') return '#000000'
  const texto = String(ref)
  if (texto.startsWith('#')) {
    if (texto.length === 4) return '#' + texto[1] + texto[1] + texto[2] + texto[2] + texto[3] + texto[3]
    return texto.slice(0, 7)
  }
  if (texto === 'transparent') return '#ffffff'
  const [slot, modificador] = texto.split('~')
  const cores = theme?.colors
  // Own keys only: a slot named "constructor" must not reach Object.prototype.
  const base = cores && Object.hasOwn(cores, slot) && typeof cores[slot] === 'string' ? cores[slot] : '#000000'
  const numero = modificador === undefined ? null : NUMERO_INICIAL.exec(modificador)
  if (!numero) return base
  return tintShade(base, parseFloat(numero[0]))
}
