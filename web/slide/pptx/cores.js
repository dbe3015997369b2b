// Colours, fills and lines of DrawingML as the PPTX reader maps them into
// the model: every colour comes out as "#rrggbb" in lower case.

import { hexToRgb, rgbToHex, rgbToHsl, hslToRgb } from '../cores.js'
import { childByName, descendantsNamed, attrValue, numAttr, localName } from './xml.js'
import { readMedia } from './pacote.js'

export const NAMED_COLORS = Object.freeze({
  black: '#000000', white: '#ffffff', red: '#ff0000', green: '#008000', blue: '#0000ff', yellow: '#ffff00',
  gray: '#808080', grey: '#808080', orange: '#ffa500', purple: '#800080', cyan: '#00ffff', magenta: '#ff00ff',
  lime: '#00ff00', navy: '#000080', teal: '#008080', maroon: '#800000', silver: '#c0c0c0', olive: '#808000',
  brown: '#a52a2a', pink: '#ffc0cb', darkBlue: '#00008b', darkRed: '#8b0000', darkGreen: '#006400',
  lightGray: '#d3d3d3', dkGray: '#a9a9a9', ltGray: '#d3d3d3',
})

const ELEMENTOS_DE_COR = new Set(['srgbClr', 'sysClr', 'prstClr', 'schemeClr', 'scrgbClr', 'hslClr'])
const HEX = /^[0-9a-f]{6}$/

// Six hexadecimal digits from a file's value; anything else reads as black,
// so no stray text reaches the model as a colour.
function hexDe(valor) {
  const v = String(valor ?? '000000').slice(0, 6).toLowerCase()
  return HEX.test(v) ? `#${v}` : '#000000'
}

function corDoTema(ctx, nome) {
  const cores = ctx?.themeColors ?? {}
  const mapa = ctx?.clrMap ?? {}
  const slot = Object.hasOwn(mapa, nome) ? mapa[nome] : nome
  if (Object.hasOwn(cores, slot)) return cores[slot]
  if (Object.hasOwn(cores, nome)) return cores[nome]
  return '#000000'
}

function corBase(el, ctx) {
  const nome = localName(el.n)
  if (nome === 'srgbClr') return hexToRgb(hexDe(attrValue(el, 'val')))
  if (nome === 'sysClr') {
    const ultima = attrValue(el, 'lastClr')
    if (ultima !== undefined) return hexToRgb(hexDe(ultima))
    return attrValue(el, 'val') === 'window' ? [255, 255, 255] : [0, 0, 0]
  }
  if (nome === 'prstClr') {
    const v = attrValue(el, 'val')
    return hexToRgb(Object.hasOwn(NAMED_COLORS, v) ? NAMED_COLORS[v] : '#000000')
  }
  if (nome === 'schemeClr') {
    const v = attrValue(el, 'val') ?? ''
    return hexToRgb(v === 'phClr' ? '#000000' : hexDe(corDoTema(ctx, v).slice(1)))
  }
  if (nome === 'scrgbClr') return ['r', 'g', 'b'].map((k) => numAttr(el, k) / 100000 * 255)
  // hslClr
  return hslToRgb(numAttr(el, 'hue') / (360 * 60000), limitar(numAttr(el, 'sat') / 100000), limitar(numAttr(el, 'lum') / 100000))
}

const limitar = (v) => Math.min(1, Math.max(0, v))

/** {c, a} of the first colour child of the node, or nothing. */
export function readColor(no, ctx) {
  const el = no?.c.find((f) => ELEMENTOS_DE_COR.has(localName(f.n)))
  if (!el) return undefined
  let rgb = corBase(el, ctx).map((c) => Math.min(255, Math.max(0, c)))
  let a
  for (const m of el.c) {
    const v = numAttr(m, 'val') / 100000
    const nome = localName(m.n)
    if (nome === 'lumMod' || nome === 'lumOff' || nome === 'satMod' || nome === 'satOff') {
      let [h, s, l] = rgbToHsl(...rgb)
      if (nome === 'lumMod') l *= v
      else if (nome === 'lumOff') l += v
      else if (nome === 'satMod') s *= v
      else s += v
      rgb = hslToRgb(h, limitar(s), limitar(l))
    } else if (nome === 'tint') {
      rgb = rgb.map((c) => c * v + 255 * (1 - v))
    } else if (nome === 'shade') {
      rgb = rgb.map((c) => c * v)
    } else if (nome === 'alpha') {
      a = limitar(v)
    }
    rgb = rgb.map((c) => (Number.isFinite(c) ? Math.min(255, Math.max(0, c)) : 0))
  }
  const cor = { c: rgbToHex(...rgb) }
  if (a !== undefined) cor.a = a
  return cor
}

const ELEMENTOS_DE_PREENCHIMENTO = new Set(['noFill', 'solidFill', 'gradFill', 'pattFill', 'blipFill', 'grpFill'])

/**
 * The fill of a node: a fill record, null for an explicit noFill, or
 * nothing when not specified. Picture fills only where allowed (backgrounds).
 */
export async function readFill(no, sctx, imagens = false) {
  const el = no?.c.find((f) => ELEMENTOS_DE_PREENCHIMENTO.has(localName(f.n)) && localName(f.n) !== 'grpFill')
  if (!el) return undefined
  const nome = localName(el.n)
  if (nome === 'noFill') return null
  if (nome === 'solidFill') {
    const cor = readColor(el, sctx.ctx)
    if (!cor) return undefined
    return cor.a !== undefined && cor.a < 1 ? { k: 'solid', c: cor.c, a: cor.a } : { k: 'solid', c: cor.c }
  }
  if (nome === 'gradFill') {
    const paradas = descendantsNamed(el, 'gs').map((gs, k) => ({ gs, k, pos: numAttr(gs, 'pos') }))
    if (paradas.length === 0) return undefined
    paradas.sort((x, y) => x.pos - y.pos || x.k - y.k)
    const lin = childByName(el, 'lin')
    return {
      k: 'grad',
      c1: readColor(paradas[0].gs, sctx.ctx)?.c ?? '#ffffff',
      c2: readColor(paradas[paradas.length - 1].gs, sctx.ctx)?.c ?? '#000000',
      ang: lin ? numAttr(lin, 'ang') / 60000 : 90,
    }
  }
  if (nome === 'pattFill') {
    const cor = readColor(childByName(el, 'fgClr'), sctx.ctx)
    return cor ? { k: 'solid', c: cor.c } : undefined
  }
  // blipFill
  if (!imagens) return undefined
  const id = attrValue(childByName(el, 'blip'), 'r:embed')
  const rel = id === undefined ? undefined : sctx.rels.get(id)
  if (!rel || rel.external) return undefined
  const media = await readMedia(sctx.mc, rel.target)
  return media ? { k: 'img', id: media } : undefined
}

export const DASH_STYLES = Object.freeze({
  solid: 'solid', dash: 'dash', sysDash: 'dash', lgDash: 'dash', dot: 'dot', sysDot: 'dot',
  dashDot: 'dashDot', sysDashDot: 'dashDot', lgDashDot: 'dashDot',
})

/** Dash style and line ends from an `ln` onto a line record. */
export function copyLineEnds(ln, registro) {
  const dash = attrValue(childByName(ln, 'prstDash'), 'val')
  if (dash !== undefined && Object.hasOwn(DASH_STYLES, dash)) registro.dash = DASH_STYLES[dash]
  for (const [filho, campo] of [['headEnd', 'head'], ['tailEnd', 'tail']]) {
    const tipo = attrValue(childByName(ln, filho), 'type')
    if (tipo !== undefined && tipo !== 'none') registro[campo] = tipo
  }
  return registro
}

/** The line of an `spPr`: a line record, null for no line, or nothing. */
export function readLine(spPr, sctx) {
  const ln = childByName(spPr, 'ln')
  if (!ln) return undefined
  if (childByName(ln, 'noFill')) return null
  const w = attrValue(ln, 'w') !== undefined ? numAttr(ln, 'w') / 12700 : undefined
  const solido = childByName(ln, 'solidFill')
  if (!solido && !childByName(ln, 'gradFill') && !childByName(ln, 'pattFill')) {
    return w !== undefined ? { c: '', w } : undefined
  }
  const c = (solido && readColor(solido, sctx.ctx)?.c) || '#000000'
  return copyLineEnds(ln, { c, w: w ?? 0.75 })
}

