// Geometry of whole elements for the slide actions and the canvas: rotated
// bounding boxes, aligning, distributing and snapping. Pure functions over
// element records.

/** The axis-aligned box {x, y, w, h} around the element's rectangle turned by its rotation about its centre. */
export function boundingBox(el) {
  const rot = Number.isFinite(el.rot) ? el.rot : 0
  if (rot % 180 === 0) return { x: el.x, y: el.y, w: el.w, h: el.h }
  const a = (rot * Math.PI) / 180
  const cos = Math.abs(Math.cos(a))
  const sin = Math.abs(Math.sin(a))
  const w = el.w * cos + el.h * sin
  const h = el.w * sin + el.h * cos
  const cx = el.x + el.w / 2
  const cy = el.y + el.h / 2
  return { x: cx - w / 2, y: cy - h / 2, w, h }
}

/** The smallest box around all the boxes; null for none. */
export function unionBox(caixas) {
  if (caixas.length === 0) return null
  const x = Math.min(...caixas.map((b) => b.x))
  const y = Math.min(...caixas.map((b) => b.y))
  const r = Math.max(...caixas.map((b) => b.x + b.w))
  const b = Math.max(...caixas.map((c) => c.y + c.h))
  return { x, y, w: r - x, h: b - y }
}

/**
 * Offsets [{dx, dy}] that align each element's bounding box with reference
 * box `R` at edge `l`, `c`, `r` (horizontal) or `t`, `m`, `b` (vertical).
 */
export function alignOffsets(els, edge, R) {
  return els.map((el) => {
    const b = boundingBox(el)
    switch (edge) {
      case 'l': return { dx: R.x - b.x, dy: 0 }
      case 'r': return { dx: R.x + R.w - (b.x + b.w), dy: 0 }
      case 'c': return { dx: R.x + R.w / 2 - (b.x + b.w / 2), dy: 0 }
      case 't': return { dx: 0, dy: R.y - b.y }
      case 'b': return { dx: 0, dy: R.y + R.h - (b.y + b.h) }
      case 'm': return { dx: 0, dy: R.y + R.h / 2 - (b.y + b.h / 2) }
      default: return { dx: 0, dy: 0 }
    }
  })
}

/**
 * Offsets [{dx, dy}] (in the elements' order) that space three or more
 * elements evenly along axis `h` or `v`; the outermost keep their places.
 * The gap is negative when they overlap. Fewer than three: all zero.
 */
export function distributeOffsets(els, axis) {
  const zeros = els.map(() => ({ dx: 0, dy: 0 }))
  if (els.length < 3) return zeros
  const [pos, tam, campo] = axis === 'h' ? ['x', 'w', 'dx'] : ['y', 'h', 'dy']
  const itens = els.map((el, i) => ({ i, b: boundingBox(el) }))
  // Array sort is stable: equal starts keep the selection order.
  itens.sort((a, b) => a.b[pos] - b.b[pos])
  const primeiro = itens[0].b
  const ultimo = itens.at(-1).b
  const soma = itens.reduce((s, it) => s + it.b[tam], 0)
  const gap = (ultimo[pos] + ultimo[tam] - primeiro[pos] - soma) / (itens.length - 1)
  let andar = primeiro[pos]
  for (const it of itens) {
    zeros[it.i][campo] = andar - it.b[pos]
    andar += it.b[tam] + gap
  }
  return zeros
}

// The nearest line within `limite` of any of the edges, edges and lines taken in order;
// a later hit wins only when strictly nearer.
function acerto(bordas, linhas, limite) {
  let melhor = null
  for (const borda of bordas) {
    for (const linha of linhas) {
      const d = linha - borda
      if (Math.abs(d) > limite) continue
      if (melhor === null || Math.abs(d) < Math.abs(melhor.d)) melhor = { d, linha }
    }
  }
  return melhor
}

/**
 * Snapping of element or box `box` against the page (W x H) and the `others`
 * elements: {dx, dy, v: [vertical guide x], h: [horizontal guide y]}. Without
 * a hit on an axis a non-zero grid `step` rounds that axis to the grid.
 */
export function snapOffsets(box, others, W, H, threshold, step = 0) {
  const b = boundingBox(box)
  const verticais = [0, W / 2, W]
  const horizontais = [0, H / 2, H]
  for (const el of others) {
    const o = boundingBox(el)
    verticais.push(o.x, o.x + o.w / 2, o.x + o.w)
    horizontais.push(o.y, o.y + o.h / 2, o.y + o.h)
  }
  const av = acerto([b.x, b.x + b.w / 2, b.x + b.w], verticais, threshold)
  const ah = acerto([b.y, b.y + b.h / 2, b.y + b.h], horizontais, threshold)
  let dx = av ? av.d : 0
  let dy = ah ? ah.d : 0
  if (!av && step) dx = Math.round(b.x / step) * step - b.x
  if (!ah && step) dy = Math.round(b.y / step) * step - b.y
  return { dx, dy, v: av ? [av.linha] : [], h: ah ? [ah.linha] : [] }
}
