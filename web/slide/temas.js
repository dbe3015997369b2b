// The themes of the presentation editor: the ten built-in themes with their
// colours, fonts and decorative shapes, their four variants, the alternative
// colour sets and font pairs, and the decorations drawn behind a slide.
// Pure data and functions; applying a theme to a document is an editing action.

import { congelar, defaultThemeColors, hexToRgb, uid } from './modelo.js'
import { layoutKind } from './layouts.js'

/** Colour slots of a theme, in the order the tables below list them. */
const SLOTS = ['tx1', 'bg1', 'tx2', 'bg2', 'accent1', 'accent2', 'accent3', 'accent4', 'accent5', 'accent6', 'hlink']

// Perceived brightness of bg1 below which a theme counts as dark.
const LIMIAR_ESCURO = 110

// Text and background colours of variants 1 and 3, by the theme's own brightness.
const CONJUNTO_CLARO = Object.freeze({ bg1: '#ffffff', tx1: '#1a1a1a', bg2: '#eceff3', tx2: '#33415c' })
const CONJUNTO_ESCURO = Object.freeze({ bg1: '#1f2430', tx1: '#ffffff', bg2: '#2d3442', tx2: '#d7dce6' })

// A record of slots from colours written one after another.
function coresEmOrdem(lista, slots = SLOTS) {
  const cores = lista.split(/\s+/)
  return Object.fromEntries(slots.map((slot, i) => [slot, cores[i]]))
}

// A decoration: geometry, box as fractions of the slide, fill, and the layout kind it is limited to.
const deco = (geom, x, y, w, h, fill, extra = {}) => ({ geom, x, y, w, h, ...(fill ? { fill } : {}), ...extra })
const soTitulo = { only: 'title' }
const soConteudo = { only: 'content' }

function tema(id, name, major, minor, cores, decor) {
  return { id, name, colors: { ...defaultThemeColors(), ...coresEmOrdem(cores) }, major, minor, decor }
}

/** The built-in themes, in gallery order. */
export const SLIDE_THEMES = congelar([
  tema('office', 'Tema do Office', 'Calibri Light', 'Calibri',
    '#000000 #ffffff #44546a #e7e6e6 #4472c4 #ed7d31 #a5a5a5 #ffc000 #5b9bd5 #70ad47 #0563c1', []),
  tema('sobriedade', 'Sobriedade', 'Georgia', 'Calibri',
    '#1b1b1b #ffffff #1f2a44 #edeae3 #1f3a5f #8c6d2f #4a6fa5 #7f8c8d #2e5e4e #8b2e2e #1f3a5f', [
      deco('rect', 0, 0, 0.012, 1, 'accent1'),
      deco('rect', 0.066, 0.235, 0.868, 0.004, 'accent2', soConteudo),
      deco('rect', 0, 0.96, 1, 0.04, 'accent1', soTitulo),
    ]),
  tema('facetado', 'Facetado', 'Trebuchet MS', 'Trebuchet MS',
    '#000000 #ffffff #3e4a33 #eef3e3 #90c226 #54a021 #e6b91e #e76618 #c42f1a #918655 #54a021', [
      deco('rect', 0, 0, 0.01, 1, 'accent1'),
      deco('rtTriangle', 0.01, 0, 0.03, 0.2, 'accent2'),
      deco('rtTriangle', 0.01, 0.2, 0.016, 0.1, 'accent1~+40'),
      deco('rect', 0.03, 0.96, 0.97, 0.04, 'accent2', soTitulo),
    ]),
  tema('ion', 'Íon', 'Century Gothic', 'Century Gothic',
    '#ffffff #1e5155 #e3f1f0 #163c3f #b01513 #ea6312 #e6b729 #6aac90 #54849a #9e5e9b #e6b729', [
      deco('rect', 0.945, 0, 0.055, 1, 'accent1'),
      deco('rect', 0.945, 0.08, 0.055, 0.012, 'accent2'),
    ]),
  tema('retrospectiva', 'Retrospectiva', 'Calibri Light', 'Calibri',
    '#000000 #f7f5f0 #4a4a3f #e6e2d6 #e48312 #bd582c #865640 #9b8357 #c2bc80 #94a088 #bd582c', [
      deco('rect', 0, 0.935, 1, 0.065, 'accent1'),
      deco('rect', 0, 0.92, 1, 0.015, 'accent2'),
    ]),
  tema('grafite', 'Grafite', 'Arial', 'Arial',
    '#f2f2f2 #2b2f36 #c9ced6 #3a4049 #5bc0be #4a90d9 #f2b134 #e4572e #a8dadc #9b8ae0 #5bc0be', [
      deco('rect', 0, 0, 1, 0.014, 'accent1'),
    ]),
  tema('vinho', 'Vinho', 'Georgia', 'Calibri',
    '#2a1a1a #fbf7f2 #5a1a2e #eadfd3 #7b1e3a #b5835a #4f6d7a #8a8d5c #c45b4d #5e4b56 #7b1e3a', [
      deco('rect', 0, 0, 0.018, 1, 'accent1'),
      deco('rect', 0.018, 0, 0.004, 1, 'accent2'),
    ]),
  tema('integral', 'Integral', 'Century Gothic', 'Century Gothic',
    '#000000 #ffffff #335b74 #dfe3e5 #1cade4 #2683c6 #27ced7 #42ba97 #3e8853 #62a39f #2683c6', [
      deco('rect', 0, 0.04, 0.022, 0.17, 'accent1', soConteudo),
      deco('rect', 0, 0.3, 0.03, 0.4, 'accent1', soTitulo),
    ]),
  tema('pergaminho', 'Pergaminho', 'Palatino Linotype', 'Palatino Linotype',
    '#3b2f1e #f6f0df #6b4f2a #e6dabc #8c6b3f #a64b2a #5e7f5a #c99a2e #7b5e57 #4f6a7a #a64b2a', [
      deco('frame', 0.012, 0.02, 0.976, 0.96, 'accent1~+40', { adj: [900] }),
    ]),
  tema('lousa', 'Lousa', 'Trebuchet MS', 'Trebuchet MS',
    '#ffffff #14213d #e5e5e5 #1f2f52 #fca311 #4cc9f0 #9ade7b #f25f5c #b388eb #e5e5e5 #fca311', [
      deco('rect', 0, 0, 0.012, 1, 'accent1'),
      deco('rect', 0.066, 0.235, 0.1, 0.006, 'accent1', soConteudo),
    ]),
])

/** The built-in themes by id (no inherited keys, so any text can be looked up). */
export const THEME_MAP = Object.freeze(Object.assign(Object.create(null), ...SLIDE_THEMES.map((t) => ({ [t.id]: t }))))

const SLOTS_DE_CONJUNTO = ['tx2', 'bg2', 'accent1', 'accent2', 'accent3', 'accent4', 'accent5', 'accent6']
const conjunto = (name, cores) => ({ name, c: coresEmOrdem(cores, SLOTS_DE_CONJUNTO) })

/** Alternative colour sets, in menu order: laid over a theme's colours, tx1, bg1 and hlink stay. */
export const COLOR_SETS = congelar([
  conjunto('Office', '#44546a #e7e6e6 #4472c4 #ed7d31 #a5a5a5 #ffc000 #5b9bd5 #70ad47'),
  conjunto('Escala de Cinza', '#4d4d4d #e6e6e6 #404040 #6a6a6a #8c8c8c #a6a6a6 #bfbfbf #595959'),
  conjunto('Azul', '#17406d #dbeef4 #0f6fc6 #009dd9 #0bd0d9 #10cf9b #7cca62 #a5c249'),
  conjunto('Azul Marinho', '#1f2a44 #e3e8f1 #1f3a5f #3f6fa8 #7aa0cf #8c6d2f #b8a06a #5f6b7a'),
  conjunto('Verde', '#455f51 #e3ded1 #549e39 #8ab833 #c0cf3a #029676 #4ab5c4 #0989b1'),
  conjunto('Laranja', '#632e62 #eaeaea #e48312 #bd582c #865640 #9b8357 #c2bc80 #94a088'),
  conjunto('Vermelho', '#505046 #ebdddf #a5300f #d55816 #e19825 #b19c7d #7f5f52 #b27d49'),
  conjunto('Vinho', '#5a1a2e #eadfd3 #7b1e3a #b5835a #4f6d7a #8a8d5c #c45b4d #5e4b56'),
  conjunto('Violeta', '#632e62 #e4dfec #7030a0 #b13f9a #8e5fc9 #4f81bd #9bbb59 #f79646'),
])

/** Heading and body font pairs, in menu order: applying one replaces a theme's major and minor only. */
export const FONT_SETS = congelar([
  { name: 'Office', major: 'Calibri Light', minor: 'Calibri' },
  { name: 'Arial', major: 'Arial', minor: 'Arial' },
  { name: 'Georgia', major: 'Georgia', minor: 'Georgia' },
  { name: 'Georgia - Calibri', major: 'Georgia', minor: 'Calibri' },
  { name: 'Cambria - Calibri', major: 'Cambria', minor: 'Calibri' },
  { name: 'Times New Roman', major: 'Times New Roman', minor: 'Times New Roman' },
  { name: 'Trebuchet MS', major: 'Trebuchet MS', minor: 'Trebuchet MS' },
  { name: 'Verdana', major: 'Verdana', minor: 'Verdana' },
  { name: 'Palatino', major: 'Palatino Linotype', minor: 'Palatino Linotype' },
])

/** True when bg1 of the colours is dark: 0.3 R + 0.59 G + 0.11 B below 110. */
export function isDarkTheme(colors) {
  const [r, g, b] = hexToRgb(colors?.bg1)
  return 0.3 * r + 0.59 * g + 0.11 * b < LIMIAR_ESCURO
}

/**
 * A new theme record from built-in theme `id` (an unknown id gives "office")
 * in variant 0..3: variants 2 and 3 rotate the accents by two, variants 1 and
 * 3 swap the text and background colours for a fixed set of the opposite
 * brightness. The record has no common background.
 */
export function buildTheme(id, variant = 0) {
  const base = THEME_MAP[id] ?? THEME_MAP.office
  const v = Number.isInteger(variant) && variant >= 0 && variant <= 3 ? variant : 0
  const colors = { ...base.colors }
  if (v === 2 || v === 3) {
    const acentos = [3, 4, 5, 6, 1, 2].map((n) => base.colors[`accent${n}`])
    acentos.forEach((cor, i) => { colors[`accent${i + 1}`] = cor })
  }
  if (v === 1 || v === 3) Object.assign(colors, isDarkTheme(base.colors) ? CONJUNTO_CLARO : CONJUNTO_ESCURO)
  return { id: base.id, name: base.name, colors, major: base.major, minor: base.minor, decor: base.id, variant: v }
}

/**
 * New decoration shapes of the built-in theme the theme's `decor` names, for
 * slides of layout kind `kind` ("title" or "content") on a W x H slide; none
 * without `decor`. Each call makes new ids; the shapes are not stored.
 */
export function themeDecorations(theme, kind, W, H) {
  const origem = theme?.decor == null ? undefined : THEME_MAP[theme.decor]
  if (!origem) return []
  return origem.decor.filter((d) => !d.only || d.only === kind).map((d) => ({
    id: uid('d'), type: 'shape', geom: d.geom,
    ...(d.adj ? { adj: [...d.adj] } : {}),
    x: d.x * W, y: d.y * H, w: d.w * W, h: d.h * H,
    ...(d.rot ? { rot: d.rot } : {}),
    fill: { k: 'solid', c: d.fill ?? 'accent1' }, ln: null,
  }))
}

/** The decorations drawn behind a slide: its own, or else the theme's for its layout kind. */
export function slideDecorations(pres, slide) {
  if (Array.isArray(slide?.deco) && slide.deco.length > 0) return slide.deco
  return themeDecorations(pres?.theme, layoutKind(slide?.layout), pres?.w, pres?.h)
}
