// Geometry of the canvas drags: resizing a turned box by one of its eight
// handles, snapping the dragged sides, the rotation angle, line ends and
// 15° steps, table grips and the marquee. Pure functions over boxes
// {x, y, w, h, rot} in slide pixels.
import { boundingBox } from './acoesGeometria.js'

/** Smallest side a resize leaves (slide px). */
export const MENOR_LADO = 8
/** Narrowest column and lowest row a grip leaves (slide px). */
export const MENOR_FAIXA = 20

/** Directions (a, o) of the resize handles. */
export const DIRECOES = Object.freeze({
  nw: [-1, -1], n: [0, -1], ne: [1, -1], e: [1, 0], se: [1, 1], s: [0, 1], sw: [-1, 1], w: [-1, 0],
})

const RAD = Math.PI / 180

/** Vector (dx, dy) turned by `graus` degrees clockwise (screen axes). */
export function girar(dx, dy, graus) {
  if (!graus) return { x: dx, y: dy }
  const t = graus * RAD
  const c = Math.cos(t)
  const s = Math.sin(t)
  return { x: dx * c - dy * s, y: dx * s + dy * c }
}

/**
 * The box after dragging handle `alca` to point `p`: in the box's own turned
 * frame, the opposite handle (or the centre with `doCentro`) stays, no side
 * goes below 8 px, and `manterRazao` keeps w / h when both are above 0.
 */
export function redimensionar(caixa, alca, p, { manterRazao = false, doCentro = false } = {}) {
  const [a, o] = DIRECOES[alca] ?? [0, 0]
  const { w, h } = caixa
  const rot = caixa.rot || 0
  const cx = caixa.x + w / 2
  const cy = caixa.y + h / 2
  const oposto = girar((-a * w) / 2, (-o * h) / 2, rot)
  const F = doCentro ? { x: cx, y: cy } : { x: cx + oposto.x, y: cy + oposto.y }
  const v = girar(p.x - F.x, p.y - F.y, -rot)
  const f = doCentro ? 2 : 1
  let w2 = a !== 0 ? Math.max(MENOR_LADO, v.x * a * f) : w
  let h2 = o !== 0 ? Math.max(MENOR_LADO, v.y * o * f) : h
  if (manterRazao && w > 0 && h > 0) {
    const r = w / h
    if (a !== 0 && o !== 0) {
      if (w2 / w > h2 / h) h2 = w2 / r
      else w2 = h2 * r
    } else if (a === 0) w2 = h2 * r
    else h2 = w2 / r
  }
  let ncx = F.x
  let ncy = F.y
  if (!doCentro) {
    const meio = girar((a * w2) / 2, (o * h2) / 2, rot)
    ncx += meio.x
    ncy += meio.y
  }
  return { x: ncx - w2 / 2, y: ncy - h2 / 2, w: w2, h: h2, rot }
}

/** The snapping lines: slide sides and centres, and those of each box's rotated bounding box. */
export function linhasDeEncaixe(caixas, W, H) {
  const v = [0, W / 2, W]
  const h = [0, H / 2, H]
  for (const c of caixas) {
    const b = boundingBox(c)
    v.push(b.x, b.x + b.w / 2, b.x + b.w)
    h.push(b.y, b.y + b.h / 2, b.y + b.h)
  }
  return { v, h }
}

// The nearest line within `limite` of `valor` (the first one on a tie), or null.
function maisProxima(valor, linhas, limite) {
  let melhor = null
  let distancia = Infinity
  for (const L of linhas) {
    const d = Math.abs(L - valor)
    if (d <= limite && d < distancia) {
      melhor = L
      distancia = d
    }
  }
  return melhor
}

/**
 * Snaps the sides that handle `alca` drags onto the nearest `linhas` ({v, h})
 * within `limite`; the opposite sides stay. Returns {caixa, v, h}: the box
 * and the winning vertical and horizontal lines.
 */
export function encaixarLados(caixa, alca, linhas, limite) {
  const [a, o] = DIRECOES[alca] ?? [0, 0]
  const c = { ...caixa }
  const guias = { v: [], h: [] }
  if (a !== 0) {
    const direita = c.x + c.w
    const L = maisProxima(a > 0 ? direita : c.x, linhas.v, limite)
    if (L !== null) {
      guias.v.push(L)
      if (a > 0) c.w = Math.max(MENOR_LADO, L - c.x)
      else {
        c.x = Math.min(L, direita - MENOR_LADO)
        c.w = direita - c.x
      }
    }
  }
  if (o !== 0) {
    const baixo = c.y + c.h
    const L = maisProxima(o > 0 ? baixo : c.y, linhas.h, limite)
    if (L !== null) {
      guias.h.push(L)
      if (o > 0) c.h = Math.max(MENOR_LADO, L - c.y)
      else {
        c.y = Math.min(L, baixo - MENOR_LADO)
        c.h = baixo - c.y
      }
    }
  }
  return { caixa: c, v: guias.v, h: guias.h }
}

/** The direction from `centro` to `p` in degrees, 0 straight up, clockwise, in [0, 360); `passos15` rounds it to 15°. */
export function anguloDeGiro(centro, p, passos15 = false) {
  let g = (Math.atan2(p.y - centro.y, p.x - centro.x) / RAD) + 90
  g = ((g % 360) + 360) % 360
  if (passos15) g = (Math.round(g / 15) * 15) % 360
  return g
}

/** `p` moved onto the nearest multiple of 15° seen from `fixo`, at the same distance. */
export function em15Graus(fixo, p) {
  const dx = p.x - fixo.x
  const dy = p.y - fixo.y
  const r = Math.hypot(dx, dy)
  if (r === 0) return { x: p.x, y: p.y }
  const t = Math.round(Math.atan2(dy, dx) / (15 * RAD)) * 15 * RAD
  return { x: fixo.x + r * Math.cos(t), y: fixo.y + r * Math.sin(t) }
}

/** A line element's start and end points. */
export function pontasDaLinha(el) {
  const x = Number(el.x) || 0
  const y = Number(el.y) || 0
  const w = Number(el.w) || 0
  const h = Number(el.h) || 0
  return {
    p1: { x: el.fh ? x + w : x, y: el.fv ? y + h : y },
    p2: { x: el.fh ? x : x + w, y: el.fv ? y : y + h },
  }
}

/** The geometry of a line from `S` to `E`: {x, y, w, h, fh, fv}, flips true or absent. */
export function geometriaDaLinha(S, E) {
  const g = { x: Math.min(S.x, E.x), y: Math.min(S.y, E.y), w: Math.abs(E.x - S.x), h: Math.abs(E.y - S.y) }
  if (S.x > E.x) g.fh = true
  if (S.y > E.y) g.fv = true
  return g
}

/** Column widths after dragging the boundary right of column `i` by `d`: both keep 20 px, the total stays. */
export function arrastarColuna(cols, i, d) {
  const novas = [...cols]
  const desloc = Math.min(Math.max(d, -(cols[i] - MENOR_FAIXA)), cols[i + 1] - MENOR_FAIXA)
  novas[i] = cols[i] + desloc
  novas[i + 1] = cols[i + 1] - desloc
  return novas
}

/** Row heights after dragging the boundary below row `i` by `d`; `renderizadas` are the drawn heights (null when not drawn). */
export function arrastarLinha(rows, renderizadas, i, d) {
  const atual = Math.max(renderizadas?.[i] ?? rows[i], MENOR_FAIXA)
  const novas = [...rows]
  novas[i] = atual + Math.max(d, -(atual - MENOR_FAIXA))
  return novas
}

/** The rectangle between two points. */
export function retanguloEntre(a, b) {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(b.x - a.x), h: Math.abs(b.y - a.y) }
}

/** True when the rotated bounding box of `caixa` lies wholly inside `r` (sides may touch). */
export function dentroDoRetangulo(caixa, r) {
  const b = boundingBox(caixa)
  return b.x >= r.x && b.y >= r.y && b.x + b.w <= r.x + r.w && b.y + b.h <= r.y + r.h
}

/** The drawing extents from S to p; `quadrado` makes both the larger absolute one, each keeping its sign (0 counts as positive). */
export function extensoes(S, p, quadrado = false) {
  let dx = p.x - S.x
  let dy = p.y - S.y
  if (quadrado) {
    const m = Math.max(Math.abs(dx), Math.abs(dy))
    dx = dx < 0 ? -m : m
    dy = dy < 0 ? -m : m
  }
  return { dx, dy }
}

/** Delta with Shift: the larger component only (the vertical one on a tie). */
export function soUmEixo(dx, dy) {
  return Math.abs(dx) > Math.abs(dy) ? { dx, dy: 0 } : { dx: 0, dy }
}
