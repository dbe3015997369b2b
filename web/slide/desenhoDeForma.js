// The SVG drawing of a shape element: its outline from the geometry library,
// the fill (solid or linear gradient), the line with its dashes and line
// ends, flips and the drop shadow. Ids of gradients and markers carry the
// render's prefix, so several drawings of one slide can share a page.

import { resolveGeometry } from './formas.js'
import { escAttr, fmtNum, numero } from './formatos.js'
import { corCss } from './textoHtml.js'

// Width in points of a line record that has none: DrawingML's default line.
const LARGURA_PADRAO_PT = 0.75

/** Points to CSS pixels. */
export const PX_POR_PT = 96 / 72

/** The marker drawing of each line-end kind, in a 10 x 10 view box. */
export const lineEndShapes = Object.freeze({
  triangle: '<path d="M0 0L10 5L0 10z"/>',
  stealth: '<path d="M0 0L10 5L0 10L3 5z"/>',
  arrow: '<path d="M0 0L10 5L0 10" fill="none" stroke="context-stroke" stroke-width="1.6"/>',
  oval: '<circle cx="5" cy="5" r="4.5"/>',
  diamond: '<path d="M0 5L5 0L10 5L5 10z"/>',
})

// Dash lengths per kind, as multiples of the stroke width.
const TRACEJADOS = Object.freeze({ dash: [4, 3], dot: [1, 2], dashDot: [4, 3, 1, 3] })

/** The drop shadow of shapes and pictures. */
export const FILTRO_DE_SOMBRA = 'filter:drop-shadow(3px 3px 3px rgba(0,0,0,.4));'

/**
 * The drawn width in pixels of a line record: its `w` in points x 96 / 72;
 * a record without a usable width draws at 0.75 pt.
 */
export function larguraDaLinha(ln) {
  const w = numero(ln?.w, LARGURA_PADRAO_PT)
  return Math.max(0, w) * PX_POR_PT
}

// Fill paint and the gradient definition it needs, if any.
function preenchimento(el, g, theme, id) {
  const fill = el.fill
  if (g.open || el.geom === 'line' || !fill) return { pintura: 'none', def: '' }
  if (fill.k === 'solid') return { pintura: corCss(fill.c, theme), def: '' }
  if (fill.k === 'grad') {
    const a = (numero(fill.ang) * Math.PI) / 180
    const [cx, cy] = [Math.cos(a) / 2, Math.sin(a) / 2]
    const def = `<linearGradient id="${id}" x1="${fmtNum(0.5 - cx)}" y1="${fmtNum(0.5 - cy)}" x2="${fmtNum(0.5 + cx)}" y2="${fmtNum(0.5 + cy)}">` +
      `<stop offset="0" stop-color="${corCss(fill.c1, theme)}"/><stop offset="1" stop-color="${corCss(fill.c2, theme)}"/></linearGradient>`
    return { pintura: `url(#${id})`, def }
  }
  return { pintura: 'none', def: '' }
}

/**
 * The outline to fill and the detail lines to stroke only, of a filled
 * preset that draws lines inside its outline (the cube's edges, the can's
 * rim, the folded corner, the smile): its open subpaths. Filled together with
 * the outline they would close on themselves and cut holes into it. Other
 * geometries stay one path (a freeform is filled as its file says).
 */
function partesDoDesenho(g) {
  if (g.custom || g.open) return { contorno: g.d, detalhes: '' }
  const partes = g.d.split(/(?=M)/)
  const fechadas = partes.filter((p) => p.endsWith('Z'))
  if (fechadas.length === 0 || fechadas.length === partes.length) return { contorno: g.d, detalhes: '' }
  return { contorno: fechadas.join(''), detalhes: partes.filter((p) => !p.endsWith('Z')).join('') }
}

function marcador(id, tipo, cor, inicio) {
  const desenho = Object.hasOwn(lineEndShapes, tipo) ? lineEndShapes[tipo] : null
  if (!desenho) return null
  return `<marker id="${id}" viewBox="0 0 10 10" refX="${tipo === 'oval' ? 5 : 8}" refY="5" markerWidth="3.2" markerHeight="3.2" ` +
    `markerUnits="strokeWidth" orient="${inicio ? 'auto-start-reverse' : 'auto'}" fill="${cor}">${desenho}</marker>`
}

/**
 * The shape's `svg` (class "geo") over its w x h box: outline, fill, line,
 * dashes and line ends, then the flip and shadow as its style. A straight
 * line first gets a wide invisible stroke (class "hit") that takes the
 * pointer. `idp` prefixes the ids it defines.
 */
export function shapeSvg(el, theme, idp = '') {
  const w = numero(el.w)
  const h = numero(el.h)
  const g = resolveGeometry(el.geom, w, h, el.adj, el.custom)
  const idDoElemento = escAttr(el.id)
  const prefixo = escAttr(idp)
  const { pintura, def } = preenchimento(el, g, theme, `${prefixo}g${idDoElemento}`)

  const ln = el.ln && typeof el.ln === 'object' ? el.ln : null
  const traco = ln ? corCss(ln.c ?? 'tx1', theme) : 'none'
  const s = ln ? larguraDaLinha(ln) : 0
  const defs = [def]
  let extremos = ''
  if (ln) {
    const cabeca = marcador(`${prefixo}mh${idDoElemento}`, ln.head, traco, true)
    const cauda = marcador(`${prefixo}mt${idDoElemento}`, ln.tail, traco, false)
    if (cabeca) extremos += ` marker-start="url(#${prefixo}mh${idDoElemento})"`
    if (cauda) extremos += ` marker-end="url(#${prefixo}mt${idDoElemento})"`
    defs.push(cabeca ?? '', cauda ?? '')
  }
  const tracejado = ln && Object.hasOwn(TRACEJADOS, ln.dash)
    ? ` stroke-dasharray="${TRACEJADOS[ln.dash].map((k) => fmtNum(k * s)).join(' ')}"`
    : ''

  let estilo = ''
  if (el.fh === true || el.fv === true) estilo += `transform:scale(${el.fh === true ? -1 : 1},${el.fv === true ? -1 : 1});`
  if (el.shadow === true) estilo += FILTRO_DE_SOMBRA
  const definicoes = defs.join('')
  const { contorno, detalhes } = partesDoDesenho(g)
  const d = escAttr(contorno)
  const alvo = el.geom === 'line'
    ? `<path class="hit" d="${d}" fill="none" stroke="transparent" stroke-width="${fmtNum(Math.max(12, s + 8))}"/>`
    : ''
  const tracoDeDetalhe = detalhes
    ? `<path d="${escAttr(detalhes)}" fill="none" stroke="${traco}" stroke-width="${fmtNum(s)}"${tracejado} stroke-linejoin="round"/>`
    : ''
  // At least 1 px each way: a straight line is often 0 high or wide, and an
  // SVG box of 0 draws nothing, not even its stroke.
  return `<svg class="geo" width="${fmtNum(Math.max(1, w))}" height="${fmtNum(Math.max(1, h))}" viewBox="0 0 ${fmtNum(g.vw)} ${fmtNum(g.vh)}" preserveAspectRatio="none"` +
    (estilo ? ` style="${estilo}"` : '') + '>' +
    (definicoes ? `<defs>${definicoes}</defs>` : '') + alvo +
    `<path d="${d}" fill="${pintura}" fill-rule="evenodd" stroke="${traco}" stroke-width="${fmtNum(s)}"${tracejado}${extremos}` +
    ` stroke-linejoin="round"${g.custom ? ' vector-effect="non-scaling-stroke"' : ''}/>${tracoDeDetalhe}</svg>`
}
