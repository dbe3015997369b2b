// SlideModel: the plain records one open presentation lives in (Presentation,
// Slide, SlideElement of kind shape, picture or table), units, ids, element
// factories, copies and the table looks. Plain data only, so every record can
// go through its JSON text (undo snapshots, drafts, recovery copies, clipboard).

import { resolveColor, tintShade, defaultThemeColors } from './cores.js'
import { bodyFromText } from './texto.js'

export {
  defaultThemeColors, hexToRgb, rgbToHex, tintShade, rgbToHsl, hslToRgb, resolveColor,
} from './cores.js'

/** English Metric Units per CSS pixel of a 96-dpi page (914400 / 96). */
export const EMU_PER_PX = 9525

// Default slide size in pixels.
const SLIDE_W = 1280
const SLIDE_H = 720

/** Insets [left, top, right, bottom] of new text bodies, in pixels. */
export const DEFAULT_INSETS = Object.freeze([9.6, 4.8, 9.6, 4.8])

/** The table looks, in gallery order. */
export const TABLE_LOOKS = Object.freeze(['medium', 'grid', 'light', 'none'])

/** Height of a new table row, in pixels. */
const ALTURA_DE_LINHA = 48

const LINHAS = Object.freeze({
  line: {},
  lineArrow: { tail: 'triangle' },
  lineArrow2: { tail: 'triangle', head: 'triangle' },
})

const CHAVES = new Set(['leftBracket', 'rightBracket', 'leftBrace', 'rightBrace'])

// The only state of the model: ids made in one millisecond still differ by it.
let contadorDeIds = 0

/**
 * A new id: the prefix, the last 4 base-36 digits of the time in ms, the first
 * 5 base-36 digits of a random fraction and a running counter in base 36.
 */
export function uid(prefix = 'e') {
  const tempo = Date.now().toString(36).slice(-4)
  // A short fraction such as 0.5 ("0.i") has zeros for its missing digits.
  const acaso = Math.random().toString(36).slice(2, 7).padEnd(5, '0')
  contadorDeIds += 1
  return prefix + tempo + acaso + contadorDeIds.toString(36)
}

/** An independent copy made through the record's JSON text. */
export function deepCopy(valor) {
  if (valor === undefined) return undefined
  return JSON.parse(JSON.stringify(valor))
}

/** A text box: a rectangle without fill or outline, text anchored at the top, 18 pt. */
export function newTextBox(x, y, w, h, text = '') {
  return {
    id: uid(), type: 'shape', x, y, w, h, geom: 'rect', fill: null, ln: null,
    tx: bodyFromText(text, { anchor: 't', ins: [...DEFAULT_INSETS], wrap: true, base: { sz: 18 } }),
  }
}

/**
 * A preset shape with the theme's first accent, or a straight line ("line",
 * "lineArrow", "lineArrow2") with its arrow heads. Brackets and braces are
 * outlines only. Every shape but a line holds one empty centred white paragraph.
 */
export function newShape(preset, x, y, w, h) {
  const el = { id: uid(), type: 'shape', x, y, w, h }
  if (Object.hasOwn(LINHAS, preset)) {
    return { ...el, geom: 'line', fill: null, ln: { c: 'accent1', w: 2.25, ...LINHAS[preset] } }
  }
  const contorno = CHAVES.has(preset)
    ? { fill: null, ln: { c: 'accent1', w: 2.25 } }
    : { fill: { k: 'solid', c: 'accent1' }, ln: { c: 'accent1~-50', w: 1 } }
  return {
    ...el, geom: preset, ...contorno,
    tx: { paras: [{ runs: [] }], anchor: 'm', ins: [...DEFAULT_INSETS], wrap: true, base: { sz: 18, c: '#ffffff', al: 'c' } },
  }
}

/** A picture element showing media `src`; its size and place are the caller's. */
export function newImage(src, x, y, w, h) {
  return { id: uid(), type: 'image', src, x, y, w, h }
}

/**
 * A table of `rows` x `cols` empty cells, 48 px rows and equal whole-pixel
 * columns (so it may be up to cols - 1 px narrower than `width`), medium look
 * with header row and banded rows. Throws RangeError for counts below 1.
 */
export function newTable(rows, cols, x, y, width) {
  if (!Number.isInteger(rows) || rows < 1) throw new RangeError(`newTable: número de linhas inválido: ${rows}`)
  if (!Number.isInteger(cols) || cols < 1) throw new RangeError(`newTable: número de colunas inválido: ${cols}`)
  const largura = Math.floor(width / cols)
  const celula = () => ({ tx: { paras: [{ runs: [] }], anchor: 'm', ins: [...DEFAULT_INSETS], base: { sz: 18 } } })
  return {
    id: uid(), type: 'table', x, y, w: largura * cols, h: ALTURA_DE_LINHA * rows,
    cols: Array(cols).fill(largura),
    rows: Array(rows).fill(ALTURA_DE_LINHA),
    cells: Array.from({ length: rows }, () => Array.from({ length: cols }, celula)),
    style: { head: true, band: true, first: false, look: 'medium' },
  }
}

/** Freezes a record and everything in it; returns the record. For built-in tables of data. */
export function congelar(valor) {
  if (valor && typeof valor === 'object') {
    for (const v of Object.values(valor)) congelar(v)
    Object.freeze(valor)
  }
  return valor
}

/** A deep copy of an element under a new element id ("e" prefix). */
export function cloneElement(el) {
  const copia = deepCopy(el)
  copia.id = uid('e')
  return copia
}

/**
 * A deep copy of a slide with new ids throughout: the slide, its elements and
 * decorations, and its animations, which follow their copied elements (those
 * pointing at no element of `els` are dropped). Media entries are shared.
 */
export function cloneSlide(slide) {
  const copia = deepCopy(slide)
  copia.id = uid('s')
  const novosIds = new Map()
  for (const el of copia.els ?? []) {
    const novo = uid('e')
    novosIds.set(el.id, novo)
    el.id = novo
  }
  for (const deco of copia.deco ?? []) deco.id = uid('e')
  if (Array.isArray(copia.anims)) {
    copia.anims = copia.anims
      .filter((anim) => novosIds.has(anim.el))
      .map((anim) => ({ ...anim, id: uid('a'), el: novosIds.get(anim.el) }))
    if (copia.anims.length === 0) delete copia.anims
  }
  return copia
}

/** An empty presentation of the given size in the default Office theme, without slides. */
export function newPres(w = SLIDE_W, h = SLIDE_H) {
  return {
    w, h,
    theme: { id: 'office', name: 'Tema do Office', colors: defaultThemeColors(), major: 'Calibri Light', minor: 'Calibri', variant: 0 },
    slides: [],
    media: {},
  }
}

/**
 * How the look of `table` colours cell (r, c) in `theme`:
 * {fill colour or null, color text colour or null, bold, border {c, w px} or null}.
 * A fill stored on the cell overrides the look's (null removes it).
 */
export function tableCellLook(table, r, c, theme) {
  const estilo = table.style ?? {}
  const acento = resolveColor(estilo.c ?? 'accent1', theme)
  const cabecalho = Boolean(estilo.head) && r === 0
  const primeiraColuna = Boolean(estilo.first) && c === 0
  const faixaEscura = Boolean(estilo.band) && (estilo.head ? r - 1 : r) % 2 === 0
  const aspecto = { fill: null, color: null, bold: false, border: null }
  const destaque = () => Object.assign(aspecto, { fill: acento, color: '#ffffff', bold: true })

  switch (estilo.look) {
    case 'medium':
      aspecto.border = { c: resolveColor('bg1', theme), w: 1 }
      if (cabecalho || primeiraColuna) destaque()
      else aspecto.fill = tintShade(acento, faixaEscura ? 68 : 84)
      break
    case 'grid':
      aspecto.border = { c: resolveColor(estilo.bc ?? 'tx1', theme), w: 1 }
      if (cabecalho) aspecto.bold = true
      else if (faixaEscura) aspecto.fill = resolveColor('bg2', theme)
      break
    case 'light':
      aspecto.border = { c: tintShade(resolveColor('tx1', theme), 55), w: 0.75 }
      if (cabecalho) destaque()
      else if (faixaEscura) aspecto.fill = tintShade(acento, 85)
      break
    default:
      if (cabecalho) aspecto.bold = true
  }

  const celula = table.cells?.[r]?.[c]
  if (celula && celula.fill !== undefined) aspecto.fill = celula.fill === null ? null : resolveColor(celula.fill, theme)
  return aspecto
}
