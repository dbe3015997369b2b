// SlideStore: the one open presentation, the editor state shared by every
// pane, and the undo history. Every user change runs inside `commit`, which
// snapshots the whole document (without its media) before the change, drops
// changes that changed nothing and tells the rest of the editor through events.

import { newPres, uid } from './modelo.js'

/** Undo steps kept; the oldest goes first. */
const PASSOS_DE_HISTORICO = 100

/** Commits of the same label closer than this merge when the caller asks for it. */
const JANELA_DE_FUSAO_MS = 900

/**
 * A store with its own EditorState, history and listeners. The page uses the
 * one this module creates (the exports below); tests make their own.
 * `agora` is the clock, in milliseconds, that decides which commits merge.
 */
export function criarSlideStore({ agora = () => Date.now() } = {}) {
  /** EditorState: read and written in place by every pane. */
  const S = {
    pres: newPres(),
    cur: 0,
    sel: [],
    slideSel: [],
    anchor: 0,
    dirty: false,
    mode: 'normal',
    zoom: 0,
    notesOpen: true,
    grid: false,
    guides: true,
    snap: true,
    spell: true,
    zone: 'canvas',
    cell: null,
    editing: null,
  }
  const stateHooks = { beforeCommit() {} }
  const desfazer = []
  const refazer = []
  const ouvintes = new Map()
  // The last commit that changed something: its label, time and the undo entry
  // it made or merged into. Undo and redo leave it alone.
  let ultimoCommit = null
  // Media ids a history snapshot refers to, worked out once per entry.
  const midiaDasEntradas = new WeakMap()

  /** Adds a listener; listeners run in registration order and stay for the page's life. */
  function on(evento, ouvinte) {
    if (!ouvintes.has(evento)) ouvintes.set(evento, [])
    ouvintes.get(evento).push(ouvinte)
  }

  /** Calls every listener of the event synchronously with the arguments. */
  function emit(evento, ...args) {
    for (const ouvinte of [...(ouvintes.get(evento) ?? [])]) ouvinte(...args)
  }

  /** The snapshot text of the open document: {w, h, theme, slides}, never the media. */
  function serialize() {
    const { w, h, theme, slides } = S.pres
    return JSON.stringify({ w, h, theme, slides })
  }

  function empilhar(label, doc) {
    const entrada = { label, doc, cur: S.cur, sel: [...S.sel] }
    desfazer.push(entrada)
    if (desfazer.length > PASSOS_DE_HISTORICO) desfazer.shift()
    refazer.length = 0
    return entrada
  }

  /** Pushes an undo step (with the current slide and a copy of the selection); empties redo. */
  function pushUndo(label, doc) {
    empilhar(label, doc)
  }

  /**
   * Runs `change` as one undoable step labelled `label`. A change that alters
   * nothing leaves no step and emits nothing; `coalesce` merges it into the
   * previous step of the same label made less than 900 ms before (`coalesce`
   * "always": however long before, as long as nothing came between); `before` is
   * the snapshot the step goes back to (the beforeCommit hook is then skipped).
   * Returns true. A change that throws is undone whole (document, current
   * slide and selection as they were just before it ran) and the exception
   * reaches the caller, with no step made and no event.
   */
  function commit(label, change, { coalesce = false, before } = {}) {
    if (before == null) stateHooks.beforeCommit()
    const docAtual = serialize()
    const antes = before ?? docAtual
    // `before` may predate the change (typing since editing began): a failed
    // change goes back to the document as it was when it started, not to that.
    const reserva = { doc: docAtual, cur: S.cur, sel: [...S.sel] }
    try {
      change()
    } catch (erro) {
      repor(reserva)
      throw erro
    }
    if (serialize() === antes) return true
    const agoraMs = agora()
    const topo = desfazer.at(-1)
    // Merge only into the step the previous commit left on top: after an undo
    // the top is an older, unrelated step and must not absorb this change.
    const fundir = coalesce && topo !== undefined && ultimoCommit !== null && ultimoCommit.entrada === topo &&
      ultimoCommit.label === label && (coalesce === 'always' || agoraMs - ultimoCommit.tempo < JANELA_DE_FUSAO_MS)
    let entrada = topo
    if (fundir) refazer.length = 0
    else entrada = empilhar(label, antes)
    ultimoCommit = { label, tempo: agoraMs, entrada }
    S.dirty = true
    fixSel()
    emit('change', label)
    return true
  }

  /** Runs `change` without an undo step, marks the document changed and emits "change" with "". */
  function quiet(change) {
    change()
    S.dirty = true
    emit('change', '')
  }

  // Puts back the document of a snapshot; the media map stays as it is.
  function repor({ doc, cur, sel }) {
    const dados = JSON.parse(doc)
    S.pres.w = dados.w
    S.pres.h = dados.h
    S.pres.theme = dados.theme
    S.pres.slides = dados.slides
    S.cur = cur
    S.sel = [...sel]
  }

  function restaurar(entrada) {
    repor(entrada)
    const total = S.pres.slides.length
    S.cur = total === 0 ? 0 : Math.min(Math.max(entrada.cur, 0), total - 1)
    S.dirty = true
    S.editing = null
    S.cell = null
    fixSel()
  }

  /** Goes back one step; false when there is none. Pictures are left in the media map. */
  function undo() {
    const entrada = desfazer.pop()
    if (!entrada) return false
    refazer.push({ label: entrada.label, doc: serialize(), cur: S.cur, sel: [...S.sel] })
    restaurar(entrada)
    emit('change', 'undo')
    emit('select')
    return true
  }

  /** Goes forward one undone step; false when there is none. */
  function redo() {
    const entrada = refazer.pop()
    if (!entrada) return false
    desfazer.push({ label: entrada.label, doc: serialize(), cur: S.cur, sel: [...S.sel] })
    restaurar(entrada)
    emit('change', 'redo')
    emit('select')
    return true
  }

  /** Whether the document history has a step to undo, to redo, and the newest undo label ("" for none). */
  const canUndo = () => desfazer.length > 0
  const canRedo = () => refazer.length > 0
  const undoLabel = () => desfazer.at(-1)?.label ?? ''

  /** Empties both history stacks. */
  function clearHistory() {
    desfazer.length = 0
    refazer.length = 0
  }

  /** Makes `pres` (taken over, not copied) the open document with a fresh history and selection; view settings stay. */
  function loadPres(pres) {
    S.pres = pres
    S.cur = 0
    S.sel = []
    S.slideSel = [0]
    S.anchor = 0
    S.editing = null
    S.cell = null
    clearHistory()
    S.dirty = false
    emit('load')
    emit('change', 'load')
    emit('select')
  }

  /** The current slide, or undefined when there are no slides. */
  const curSlide = () => S.pres.slides[S.cur]

  /** The element of `slide`'s els with that id (decorations excluded), or undefined. */
  function findEl(id, slide = curSlide()) {
    return slide?.els?.find((el) => el.id === id)
  }

  /** The selected elements of the current slide in selection order; ids not found are skipped. */
  function selEls() {
    const slide = curSlide()
    if (!slide) return []
    return S.sel.map((id) => findEl(id, slide)).filter(Boolean)
  }

  /** Selects the elements `ids` of the current slide, clears the cell range, emits "select". */
  function setSel(ids) {
    S.sel = ids
    S.cell = null
    emit('select')
  }

  /**
   * Makes slide `index` (clamped) current, emitting "leave" first when it changes, and
   * "select"; unless `keep`, the slide selection becomes that slide alone.
   * An index that is not a finite number is ignored.
   */
  function gotoSlide(index, keep = false) {
    if (typeof index !== 'number' || !Number.isFinite(index)) return
    const total = S.pres.slides.length
    const destino = total === 0 ? 0 : Math.min(Math.max(index, 0), total - 1)
    if (destino !== S.cur) {
      emit('leave')
      S.cur = destino
      S.sel = []
      S.cell = null
      S.editing = null
    }
    if (!keep) {
      S.slideSel = [destino]
      S.anchor = destino
    }
    emit('select')
  }

  /** Repairs the current index, both selections, the edited element and every slide's animation list. */
  function fixSel() {
    const slides = S.pres.slides
    if (S.cur >= slides.length) S.cur = Math.max(0, slides.length - 1)
    S.slideSel = S.slideSel.filter((i) => i < slides.length)
    if (S.slideSel.length === 0) S.slideSel = [S.cur]
    const atual = slides[S.cur]
    if (!atual) {
      S.sel = []
      return
    }
    for (const slide of slides) {
      if (!slide.anims) continue
      const ids = new Set((slide.els ?? []).map((el) => el.id))
      slide.anims = slide.anims.filter((anim) => ids.has(anim.el))
      if (slide.anims.length === 0) delete slide.anims
    }
    const idsAtuais = new Set((atual.els ?? []).map((el) => el.id))
    S.sel = S.sel.filter((id) => idsAtuais.has(id))
    if (S.editing && !idsAtuais.has(S.editing.id)) S.editing = null
  }

  /** Stores a picture's data URL under a new media id and returns the id; not undoable, not a change. */
  function newMedia(dataUrl) {
    S.pres.media ??= {}
    let id
    // Eight characters leave room for a clash; a clash would replace another picture.
    do id = 'm' + uid('').slice(0, 8)
    while (Object.hasOwn(S.pres.media, id))
    S.pres.media[id] = dataUrl
    return id
  }

  /** The set of media ids the slides of the open document refer to. */
  const usedMediaIds = () => idsDeMidia(S.pres.slides)

  function midiaDaEntrada(entrada) {
    if (!midiaDasEntradas.has(entrada)) midiaDasEntradas.set(entrada, idsDeMidia(JSON.parse(entrada.doc).slides))
    return midiaDasEntradas.get(entrada)
  }

  /** Deletes the media entries that neither the document nor any undo or redo step refers to. */
  function pruneMedia() {
    // Pictures an undo or redo step can bring back stay, or that step would
    // restore an element whose picture is gone.
    const guardar = usedMediaIds()
    for (const entrada of [...desfazer, ...refazer]) for (const id of midiaDaEntrada(entrada)) guardar.add(id)
    for (const id of Object.keys(S.pres.media ?? {})) if (!guardar.has(id)) delete S.pres.media[id]
  }

  return {
    S, stateHooks, on, emit, serialize, commit, quiet, undo, redo, canUndo, canRedo, undoLabel, pushUndo,
    clearHistory, loadPres, curSlide, findEl, selEls, setSel, gotoSlide, fixSel, newMedia, usedMediaIds, pruneMedia,
  }
}

/** The set of media ids that pictures and picture backgrounds of `slides` refer to. */
function idsDeMidia(slides) {
  const ids = new Set()
  for (const slide of slides ?? []) {
    for (const el of [...(slide.els ?? []), ...(slide.deco ?? [])]) if (el.type === 'image' && el.src) ids.add(el.src)
    if (slide.bg?.k === 'img' && slide.bg.id) ids.add(slide.bg.id)
  }
  return ids
}

// The page's one store, alive as long as the page.
export const {
  S, stateHooks, on, emit, serialize, commit, quiet, undo, redo, canUndo, canRedo, undoLabel, pushUndo,
  clearHistory, loadPres, curSlide, findEl, selEls, setSel, gotoSlide, fixSel, newMedia, usedMediaIds, pruneMedia,
} = criarSlideStore()
