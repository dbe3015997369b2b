// The nine slide layouts: their placeholders with boxes and text defaults,
// making a slide from a layout, and the layout switch that moves a slide's
// content into the placeholders of another layout. Layouts are fixed data.

import { DEFAULT_INSETS, congelar, deepCopy, uid } from './modelo.js'
import { isBodyEmpty } from './texto.js'

// Boxes are written in EMU of a 12192000 x 6858000 slide and kept as fractions.
const EMU_W = 12192000
const EMU_H = 6858000

// Defaults of a slide without a size of its own.
const SLIDE_W = 1280
const SLIDE_H = 720

const DICAS = Object.freeze({
  title: 'Clique para adicionar um título',
  subtitle: 'Clique para adicionar um subtítulo',
  body: 'Clique para adicionar texto',
  text: 'Clique para adicionar texto',
  pic: 'Clique no ícone para adicionar uma imagem',
})

// Placeholder types a layout switch moves; dates, footers and slide numbers stay.
const MOVIVEIS = new Set(['title', 'subtitle', 'body', 'text', 'pic'])

// Types that may take each other's place: subtitle, body and text.
const INTERCAMBIAVEIS = new Set(['subtitle', 'body', 'text'])

// What a reset takes from runs and paragraphs so the layout's defaults show.
const CAMPOS_DE_RUN = ['sz', 'f', 'c', 'b', 'i']
const CAMPOS_DE_PARAGRAFO = ['al', 'bu', 'ml', 'ind', 'lh', 'sb', 'sa']

const baseDeTitulo = (sz, extra = {}) => ({ sz, f: 'major', c: 'tx1', lh: 0.9, ...extra })
const baseDeCorpo = (szs = [28, 24, 20, 18, 18]) => ({ szs, sz: szs[0], bu: 'disc', lh: 0.9, c: 'tx1' })
const baseDeTexto = (sz, extra = {}) => ({ sz, bu: 'none', ml: 0, ind: 0, c: 'tx1', ...extra })

// A placeholder definition from its box in EMU.
function ph(tipo, idx, [x, y, cx, cy], anchor, base) {
  return {
    ph: tipo, idx, prompt: DICAS[tipo],
    x: x / EMU_W, y: y / EMU_H, w: cx / EMU_W, h: cy / EMU_H,
    anchor, ...(base ? { base } : {}),
  }
}

const CAIXA_DE_TITULO = [838200, 365125, 10515600, 1325563]
const CAIXA_DE_CORPO = [838200, 1825625, 10515600, 4351338]
const TITULO_PADRAO = ph('title', 0, CAIXA_DE_TITULO, 'm', baseDeTitulo(44))
const TITULO_DE_LEGENDA = ph('title', 0, [839788, 457200, 3932237, 1600200], 'b', baseDeTitulo(32))
const TEXTO_DE_LEGENDA = ph('text', 2, [839788, 2057400, 3932237, 3811588], 't', baseDeTexto(16))
const CAIXA_DE_LEGENDA = [5183188, 987425, 6172200, 4873625]
const CORPO_DE_COMPARACAO = [24, 20, 18, 16, 16]

/** The layouts, in gallery order. */
export const SLIDE_LAYOUTS = congelar([
  { id: 'title', name: 'Slide de Título', kind: 'title', phs: [
    ph('title', 0, [1524000, 1122363, 9144000, 2387600], 'b', baseDeTitulo(60, { al: 'c' })),
    ph('subtitle', 1, [1524000, 3602038, 9144000, 1655762], 't', baseDeTexto(24, { al: 'c' })),
  ] },
  { id: 'titleContent', name: 'Título e Conteúdo', kind: 'content', phs: [
    TITULO_PADRAO,
    ph('body', 1, CAIXA_DE_CORPO, 't', baseDeCorpo()),
  ] },
  { id: 'section', name: 'Cabeçalho da Seção', kind: 'title', phs: [
    ph('title', 0, [831850, 1709738, 10515600, 2852737], 'b', baseDeTitulo(60)),
    ph('text', 1, [831850, 4589463, 10515600, 1500187], 't', baseDeTexto(24, { c: 'tx1~+45' })),
  ] },
  { id: 'twoContent', name: 'Duas Partes de Conteúdo', kind: 'content', phs: [
    TITULO_PADRAO,
    ph('body', 1, [838200, 1825625, 5181600, 4351338], 't', baseDeCorpo()),
    ph('body', 2, [6172200, 1825625, 5181600, 4351338], 't', baseDeCorpo()),
  ] },
  { id: 'comparison', name: 'Comparação', kind: 'content', phs: [
    ph('title', 0, [839788, 365125, 10515600, 1325563], 'm', baseDeTitulo(44)),
    ph('text', 1, [839788, 1681163, 5157787, 823912], 'b', baseDeTexto(24, { b: true })),
    ph('body', 2, [839788, 2505075, 5157787, 3684588], 't', baseDeCorpo(CORPO_DE_COMPARACAO)),
    ph('text', 3, [6172200, 1681163, 5183188, 823912], 'b', baseDeTexto(24, { b: true })),
    ph('body', 4, [6172200, 2505075, 5183188, 3684588], 't', baseDeCorpo(CORPO_DE_COMPARACAO)),
  ] },
  { id: 'titleOnly', name: 'Somente Título', kind: 'content', phs: [TITULO_PADRAO] },
  { id: 'blank', name: 'Em Branco', kind: 'content', phs: [] },
  { id: 'contentCaption', name: 'Conteúdo com Legenda', kind: 'content', phs: [
    TITULO_DE_LEGENDA,
    ph('body', 1, CAIXA_DE_LEGENDA, 't', baseDeCorpo([32, 28, 24, 20, 20])),
    TEXTO_DE_LEGENDA,
  ] },
  { id: 'pictureCaption', name: 'Imagem com Legenda', kind: 'content', phs: [
    TITULO_DE_LEGENDA,
    ph('pic', 1, CAIXA_DE_LEGENDA, 'm'),
    TEXTO_DE_LEGENDA,
  ] },
])

/** The layouts by id (no inherited keys, so any text can be looked up). */
export const LAYOUT_MAP = Object.freeze(Object.assign(Object.create(null), ...SLIDE_LAYOUTS.map((l) => ({ [l.id]: l }))))

// The layout of an id; an unknown id counts as "titleContent".
const layoutOuPadrao = (id) => LAYOUT_MAP[id] ?? LAYOUT_MAP.titleContent

/** "title" or "content": the kind of layout `id` (an unknown id counts as "titleContent"). */
export function layoutKind(id) {
  return layoutOuPadrao(id).kind
}

const duasCasas = (v) => Math.round(v * 100) / 100

// The placeholder's box on the presentation's slide, to two decimals.
function caixaDe(def, pres) {
  const W = pres?.w ?? SLIDE_W
  const H = pres?.h ?? SLIDE_H
  return { x: duasCasas(def.x * W), y: duasCasas(def.y * H), w: duasCasas(def.w * W), h: duasCasas(def.h * H) }
}

/** A new, empty placeholder shape of a placeholder definition on the presentation's slide. */
export function newPlaceholder(def, pres) {
  const el = {
    id: uid(), type: 'shape', ...caixaDe(def, pres), geom: 'rect', fill: null, ln: null,
    ph: { type: def.ph, idx: def.idx, prompt: def.prompt },
  }
  if (def.ph !== 'pic') {
    el.tx = {
      paras: [{ runs: [] }], anchor: def.anchor, ins: [...DEFAULT_INSETS], wrap: true,
      auto: def.ph === 'body' ? 'shrink' : 'none', base: deepCopy(def.base ?? {}),
    }
  }
  return el
}

/** A new slide of layout `id` (an unknown id gives "titleContent") holding its empty placeholders. */
export function slideFromLayout(id, pres) {
  const layout = layoutOuPadrao(id)
  return { id: uid('s'), layout: layout.id, els: layout.phs.map((def) => newPlaceholder(def, pres)), notes: '' }
}

function compativeis(a, b) {
  return a === b || (INTERCAMBIAVEIS.has(a) && INTERCAMBIAVEIS.has(b))
}

// Takes from runs and paragraphs the formatting the layout should decide.
// Underline, strike-through, highlight, scripts, links and fields stay.
function limparFormatacao(tx) {
  for (const para of tx.paras ?? []) {
    for (const campo of CAMPOS_DE_PARAGRAFO) delete para[campo]
    for (const run of para.runs ?? []) for (const campo of CAMPOS_DE_RUN) delete run[campo]
  }
}

/**
 * Moves the slide's title, subtitle, body, text and picture placeholders into
 * the placeholders of layout `id`, in place: each of the layout's placeholders
 * takes the first unused one of its type, else of a compatible type, else a
 * new empty one is added; a moved one takes the new box and text defaults
 * (`reset` also drops the formatting of its runs and paragraphs). Left-over
 * placeholders that hold nothing are removed; those with text stay put.
 * Other elements are never touched. An unknown id changes nothing.
 */
export function switchLayout(slide, id, pres, reset = false) {
  const layout = LAYOUT_MAP[id]
  if (!layout) return
  slide.layout = layout.id
  const els = Array.isArray(slide.els) ? slide.els : (slide.els = [])
  const candidatos = els.filter((el) => el?.type === 'shape' && MOVIVEIS.has(el.ph?.type))
  const tomados = new Set()
  const livre = (teste) => candidatos.find((el) => !tomados.has(el) && teste(el.ph.type))

  for (const def of layout.phs) {
    const escolhido = livre((tipo) => tipo === def.ph) ?? livre((tipo) => compativeis(tipo, def.ph))
    if (!escolhido) {
      els.push(newPlaceholder(def, pres))
      continue
    }
    tomados.add(escolhido)
    Object.assign(escolhido, caixaDe(def, pres))
    delete escolhido.rot
    escolhido.ph = { type: def.ph, idx: def.idx, prompt: def.prompt }
    const tx = escolhido.tx
    if (!tx) continue
    if (def.ph !== 'pic') {
      tx.anchor = def.anchor
      tx.base = deepCopy(def.base ?? {})
      tx.auto = def.ph === 'body' ? 'shrink' : 'none'
      if (isBodyEmpty(tx)) tx.paras = [{ runs: [] }]
    }
    if (reset) limparFormatacao(tx)
  }

  const vazio = (el) => el.ph.type === 'pic' || isBodyEmpty(el.tx)
  slide.els = els.filter((el) => !candidatos.includes(el) || tomados.has(el) || !vazio(el))
}

/**
 * The box {x, y, w, h} that layout `id` gives the placeholder `el` (same type
 * and index) on the presentation's slide; null for an unknown layout, an
 * element that is no placeholder, or a placeholder the layout does not have.
 */
export function layoutPlaceholderBox(id, el, pres) {
  const layout = LAYOUT_MAP[id]
  if (!layout || !el?.ph) return null
  const def = layout.phs.find((d) => d.idx === el.ph.idx && d.ph === el.ph.type)
  return def ? caixaDe(def, pres) : null
}
