// SVG path data for the preset shapes: the number form of every coordinate,
// one writer per path command, and the builders several presets share
// (polygons, ellipses, stars, rounded rectangles, block arrows, callouts and
// the cloud). Each builder returns path text in absolute upper-case commands,
// a command letter followed directly by its numbers, one space between them.

// Past this magnitude a double holds whole numbers only.
const INTEIRO_EXATO = 2 ** 52

/**
 * One coordinate as path text: rounded to the nearest hundredth (halves
 * upward), shortest decimal form, never an exponent, negative zero as "0".
 * A value that is not finite is written "0", so no path ever holds NaN.
 */
export function fmtCoord(x) {
  if (!Number.isFinite(x)) return '0'
  const r = Math.abs(x) >= INTEIRO_EXATO ? x : Math.round(x * 100) / 100
  if (r === 0) return '0'
  return semExpoente(String(r))
}

// String() writes 1e21 and above as "1.5e+21"; such values are whole, so the
// exponent becomes zeros after the digits.
function semExpoente(texto) {
  const m = /^(-?)(\d)(?:\.(\d+))?e\+(\d+)$/.exec(texto)
  if (!m) return texto
  const [, sinal, inteiro, fracao = '', expoente] = m
  return sinal + inteiro + fracao.padEnd(Number(expoente), '0')
}

const comando = (letra, numeros) => letra + numeros.map(fmtCoord).join(' ')

export const M = (x, y) => comando('M', [x, y])
export const L = (x, y) => comando('L', [x, y])
export const H = (x) => comando('H', [x])
export const V = (y) => comando('V', [y])
export const Q = (cx, cy, x, y) => comando('Q', [cx, cy, x, y])
export const C = (c1x, c1y, c2x, c2y, x, y) => comando('C', [c1x, c1y, c2x, c2y, x, y])
export const S = (c2x, c2y, x, y) => comando('S', [c2x, c2y, x, y])
/** An elliptical arc without rotation; the flags are written as the digits 0 and 1. */
export const A = (rx, ry, grande, horario, x, y) => comando('A', [rx, ry, 0, grande, horario, x, y])
export const Z = 'Z'

/** M, the points joined by L, then Z when `fechar`. Points are [x, y] pairs. */
export function polyPath(pontos, fechar = true) {
  return pontos.map(([x, y], i) => (i === 0 ? M(x, y) : L(x, y))).join('') + (fechar ? Z : '')
}

/** A closed ellipse of two half arcs, starting at its left end. */
export function ellipsePath(cx, cy, rx, ry) {
  return M(cx - rx, cy) + A(rx, ry, 1, 0, cx + rx, cy) + A(rx, ry, 1, 0, cx - rx, cy) + Z
}

const RAD = Math.PI / 180

// Point of the ellipse inscribed in a w x h box at `graus`, scaled by r from the centre.
const naElipse = (w, h, graus, r = 1) => [w / 2 + (w / 2) * Math.cos(graus * RAD) * r, h / 2 + (h / 2) * Math.sin(graus * RAD) * r]

/**
 * A star of n points inscribed in the box: 2n vertices from the top centre,
 * clockwise, the inner ones at `razao` of the outer radius.
 */
export function starPath(n, w, h, razao) {
  return polyPath(Array.from({ length: 2 * n }, (_, k) => naElipse(w, h, -90 + (k * 180) / n, k % 2 === 0 ? 1 : razao)))
}

/** A polygon of n vertices on the ellipse inscribed in the box, the first at `inicio` degrees. */
export function regularPolygonPath(n, w, h, inicio = -90) {
  return polyPath(Array.from({ length: n }, (_, k) => naElipse(w, h, inicio + (k * 360) / n)))
}

/** A rectangle whose corners are quadratic curves of radius r, clamped to 0 .. min(w, h) / 2. */
export function roundRectPath(w, h, r) {
  const c = Math.min(Math.max(r, 0), Math.min(w, h) / 2)
  return M(c, 0) + H(w - c) + Q(w, 0, w, c) + V(h - c) + Q(w, h, w - c, h) + H(c) + Q(0, h, 0, h - c) + V(c) + Q(0, 0, c, 0) + Z
}

/**
 * A block arrow pointing right or left ("right" | "left"): shaft thickness
 * h x a1, head length h x a2 (at most w). `valores` are the two raw values.
 */
export function arrowPathH(w, h, valores, sentido) {
  const t = (h * valores[0]) / 100000
  const k = Math.min(w, (h * valores[1]) / 100000)
  const c = (h - t) / 2
  const e = c + t
  if (sentido === 'left') return polyPath([[w, c], [k, c], [k, 0], [0, h / 2], [k, h], [k, e], [w, e]])
  return polyPath([[0, c], [w - k, c], [w - k, 0], [w, h / 2], [w - k, h], [w - k, e], [0, e]])
}

/** A block arrow pointing down or up ("down" | "up"), as arrowPathH turned a quarter. */
export function arrowPathV(w, h, valores, sentido) {
  const t = (w * valores[0]) / 100000
  const k = Math.min(h, (w * valores[1]) / 100000)
  const c = (w - t) / 2
  const e = c + t
  if (sentido === 'up') return polyPath([[c, h], [c, k], [0, k], [w / 2, 0], [w, k], [e, k], [e, h]])
  return polyPath([[c, 0], [e, 0], [e, h - k], [w, h - k], [w / 2, h], [0, h - k], [c, h - k]])
}

/** The tip of a callout: the box centre moved by a1 of the width and a2 of the height. */
export function calloutTip(w, h, valores) {
  return [w / 2 + (valores[0] / 100000) * w, h / 2 + (valores[1] / 100000) * h]
}

// Half-width of the ellipse callout's wedge where it leaves the outline, in radians.
const ABERTURA_DA_CUNHA = 0.28

// Where the wedge of a box callout leaves its side: fractions of that side.
const BASE_ANTES = [1 / 6, 5 / 12]
const BASE_DEPOIS = [7 / 12, 5 / 6]

/**
 * A speech-bubble outline with a wedge to the tip: kind "ellipse", "rect"
 * (square corners) or "round" (corners of a sixth of the shorter side).
 */
export function calloutPath(w, h, valores, tipo) {
  const [px, py] = calloutTip(w, h, valores)
  if (tipo === 'ellipse') {
    const teta = Math.atan2(py - h / 2, px - w / 2)
    const ponto = (a) => [w / 2 + (Math.cos(a) * w) / 2, h / 2 + (Math.sin(a) * h) / 2]
    const [p1x, p1y] = ponto(teta + ABERTURA_DA_CUNHA)
    const [p2x, p2y] = ponto(teta - ABERTURA_DA_CUNHA)
    return M(p1x, p1y) + A(w / 2, h / 2, 1, 1, p2x, p2y) + L(px, py) + Z
  }
  const c = tipo === 'round' ? 0.1667 * Math.min(w, h) : 0
  const vertical = Math.abs(py - h / 2) / h > Math.abs(px - w / 2) / w
  const lado = vertical ? (py > h / 2 ? 'bottom' : 'top') : (px > w / 2 ? 'right' : 'left')
  const [f1, f2] = px < w / 2 ? BASE_ANTES : BASE_DEPOIS
  const [g1, g2] = py < h / 2 ? BASE_ANTES : BASE_DEPOIS
  const canto = (qx, qy, x, y) => (c > 0 ? Q(qx, qy, x, y) : L(qx, qy))
  const ponta = L(px, py)
  return M(c, 0) +
    (lado === 'top' ? L(f1 * w, 0) + ponta + L(f2 * w, 0) : '') + L(w - c, 0) + canto(w, 0, w, c) +
    (lado === 'right' ? L(w, g1 * h) + ponta + L(w, g2 * h) : '') + L(w, h - c) + canto(w, h, w - c, h) +
    (lado === 'bottom' ? L(f2 * w, h) + ponta + L(f1 * w, h) : '') + L(c, h) + canto(0, h, 0, h - c) +
    (lado === 'left' ? L(0, g2 * h) + ponta + L(0, g1 * h) : '') + L(0, c) + canto(0, 0, c, 0) + Z
}

/** A cloud of six bulges filling the box. */
export function cloudPath(w, h) {
  return M(0.18 * w, 0.78 * h) +
    C(-0.05 * w, 0.78 * h, -0.02 * w, 0.45 * h, 0.16 * w, 0.45 * h) +
    C(0.12 * w, 0.12 * h, 0.45 * w, 0.02 * h, 0.52 * w, 0.25 * h) +
    C(0.62 * w, -0.05 * h, 0.95 * w, 0.05 * h, 0.88 * w, 0.4 * h) +
    C(1.08 * w, 0.45 * h, 1.05 * w, 0.8 * h, 0.82 * w, 0.78 * h) +
    C(0.78 * w, h, 0.5 * w, h, 0.45 * w, 0.82 * h) +
    C(0.35 * w, h, 0.12 * w, 0.98 * h, 0.18 * w, 0.78 * h) + Z
}
