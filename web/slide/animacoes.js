// The two timing records of a slide: its transition (how it enters the show
// and when the show leaves it) and the entrance animations of its elements.
// Vocabularies with their labels and PowerPoint preset numbers, the edit
// rules every editing path applies, and the click steps the show plays and
// the writer turns into a timing tree. Plain data and functions over it.

import { uid, congelar } from './modelo.js'

/** Transition types in gallery order: id, label, whether it has directions. */
export const TRANSITION_TYPES = congelar([
  { id: 'none', label: 'Nenhum', dirs: false },
  { id: 'fade', label: 'Esmaecer', dirs: false },
  { id: 'push', label: 'Empurrão', dirs: true },
  { id: 'wipe', label: 'Apagar', dirs: true },
  { id: 'split', label: 'Dividir', dirs: false },
  { id: 'reveal', label: 'Revelar', dirs: true },
  { id: 'cover', label: 'Cobrir', dirs: true },
  { id: 'uncover', label: 'Descobrir', dirs: true },
  { id: 'zoom', label: 'Zoom', dirs: false },
  { id: 'flash', label: 'Piscar', dirs: false },
  { id: 'dissolve', label: 'Dissolver', dirs: false },
  { id: 'blinds', label: 'Persianas', dirs: false },
  { id: 'cut', label: 'Corte', dirs: false },
  { id: 'random', label: 'Aleatória', dirs: false },
])

/** Transition directions in menu order; the id names the way the picture moves. */
export const TRANSITION_DIRECTIONS = congelar([
  { id: 'l', label: 'Da Direita' },
  { id: 'r', label: 'Da Esquerda' },
  { id: 'u', label: 'De Baixo' },
  { id: 'd', label: 'De Cima' },
])

/** The record a slide without `tr` behaves as. */
export const DEFAULT_TRANSITION = congelar({ type: 'none', dur: 0.7, click: true })

/** Entrance effects in gallery order: id, label, PowerPoint presetID, whether it has directions. */
export const ANIM_EFFECTS = congelar([
  { id: 'none', label: 'Nenhuma', preset: 0, dirs: false },
  { id: 'appear', label: 'Aparecer', preset: 1, dirs: false },
  { id: 'fade', label: 'Desvanecer', preset: 10, dirs: false },
  { id: 'fly', label: 'Voar para Dentro', preset: 2, dirs: true },
  { id: 'zoom', label: 'Zoom', preset: 53, dirs: false },
  { id: 'wipe', label: 'Apagar', preset: 22, dirs: true },
])

/** Animation directions in menu order; the id names the side the element comes from. */
export const ANIM_DIRECTIONS = congelar([
  { id: 'd', label: 'De Baixo' },
  { id: 'l', label: 'Da Esquerda' },
  { id: 'r', label: 'Da Direita' },
  { id: 'u', label: 'De Cima' },
])

/** PowerPoint presetSubtype of each direction (a zoom is 16, every other effect 0). */
export const ANIM_SUBTYPES = congelar({ u: 1, r: 2, d: 4, l: 8 })

/** Start labels in menu order. */
export const ANIM_STARTS = congelar([
  { id: 'click', label: 'Ao Clicar' },
  { id: 'with', label: 'Com Anterior' },
  { id: 'after', label: 'Após Anterior' },
])

const EFEITOS_COM_DIRECAO = new Set(ANIM_EFFECTS.filter((e) => e.dirs).map((e) => e.id))

/** The PowerPoint presetSubtype of an animation. */
export function animSubtype(anim) {
  if (anim.eff === 'zoom') return 16
  if (EFEITOS_COM_DIRECAO.has(anim.eff)) return ANIM_SUBTYPES[anim.dir] ?? ANIM_SUBTYPES.d
  return 0
}

/** A new entrance animation of element `el`. */
export function newSlideAnimation(el, eff, opcoes = {}) {
  const anim = {
    id: uid('a'),
    el,
    eff,
    dur: opcoes.dur ?? 0.5,
    start: opcoes.start ?? 'click',
    delay: opcoes.delay ?? 0,
  }
  if (EFEITOS_COM_DIRECAO.has(eff)) anim.dir = opcoes.dir ?? 'd'
  if (opcoes.by) anim.by = opcoes.by
  return anim
}

/** The entries of `anims` whose element is on the slide, in list order. */
export function liveAnimations(slide) {
  const anims = Array.isArray(slide?.anims) ? slide.anims : []
  const ids = new Set((Array.isArray(slide?.els) ? slide.els : []).map((e) => e?.id))
  return anims.filter((a) => a && ids.has(a.el))
}

// A number of seconds the model may hold; anything else counts as 0.
const segundos = (v) => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0)

/**
 * The click groups of a slide: each {steps: [{anim, at, para?}], end, auto}.
 * Only the first group can start without a click.
 */
export function buildClickGroups(slide) {
  const porId = new Map((slide?.els ?? []).map((e) => [e.id, e]))
  const passos = []
  for (const anim of liveAnimations(slide)) {
    if (anim.by === 'para') {
      const el = porId.get(anim.el)
      const n = el?.type === 'shape' && el.tx && Array.isArray(el.tx.paras) && el.tx.paras.length > 0 ? el.tx.paras.length : 1
      for (let k = 0; k < n; k++) passos.push({ anim, para: k, start: k === 0 ? anim.start : 'click' })
    } else {
      passos.push({ anim, start: anim.start })
    }
  }
  const grupos = []
  let grupo = null
  let base = 0
  let cursor = 0
  for (const p of passos) {
    const d = segundos(p.anim.delay)
    const u = segundos(p.anim.dur)
    const passo = { anim: p.anim, at: 0 }
    if (p.para !== undefined) passo.para = p.para
    if (p.start === 'click' || !grupo) {
      grupo = { steps: [passo], end: d + u, auto: p.start !== 'click' }
      grupos.push(grupo)
      base = 0
      cursor = d
      passo.at = d
      continue
    }
    if (p.start === 'after') {
      base = grupo.end
      cursor = base + d
      passo.at = cursor
    } else {
      cursor += d
      passo.at = cursor
    }
    grupo.steps.push(passo)
    grupo.end = Math.max(grupo.end, passo.at + u)
  }
  return grupos
}

/**
 * Sets, replaces or (effect "none") removes element `el`'s animation in
 * place. An existing entry keeps start, delay, duration and paragraphs; its
 * direction becomes the given one, else the old one when the effect is the
 * same, else "d", and goes for effects without directions. An empty list is
 * removed.
 */
export function setSlideAnimation(slide, el, eff, opcoes = {}) {
  const anims = Array.isArray(slide.anims) ? slide.anims : []
  const k = anims.findIndex((a) => a.el === el)
  if (eff === 'none') {
    if (k >= 0) anims.splice(k, 1)
  } else if (k >= 0) {
    const antigo = anims[k]
    const novo = { ...antigo, eff }
    delete novo.dir
    if (EFEITOS_COM_DIRECAO.has(eff)) novo.dir = opcoes.dir ?? (antigo.eff === eff ? antigo.dir : undefined) ?? 'd'
    anims[k] = novo
  } else {
    anims.push(newSlideAnimation(el, eff, opcoes))
  }
  if (anims.length > 0) slide.anims = anims
  else delete slide.anims
}

/** Swaps element `el`'s entry with the one `delta` (-1 or +1) places away; nothing at either end. */
export function moveSlideAnimation(slide, el, delta) {
  const anims = Array.isArray(slide.anims) ? slide.anims : []
  const k = anims.findIndex((a) => a.el === el)
  const j = k + delta
  if (k < 0 || j < 0 || j >= anims.length) return false
  ;[anims[k], anims[j]] = [anims[j], anims[k]]
  return true
}
