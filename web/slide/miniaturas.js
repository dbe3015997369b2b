// The thumbnails pane of the normal view and the slide sorter. Both draw each
// slide with the renderer in its thumbnail mode, scaled down. The pane keeps
// one key per slide of what its thumbnail shows, so a refresh redraws only
// the thumbnails whose slide, number, theme, size or media changed. Only the
// thumbnails in sight or within one pane height of it hold their slide's
// markup: those in sight are drawn at once, those near follow in idle
// slices, and the rest keep an empty frame of their final size (number,
// selection, dragging and the context menu work on it) until scrolling
// brings them near. A slide changed while its thumbnail is far is only
// stale: drawn again when it comes near. Markup left out of the page costs
// the engine no parsing and no style, which it spends even on content out
// of sight; the sorter draws its items the same way.
import { S, emit, gotoSlide, on } from './documento.js'
import { addSlide, deleteSlides, duplicateSlides, hideSlides, moveSlides, resetSlide } from './acoes.js'
import { ctxMenu, hooks as canvasHooks } from './tela.js'
import { renderSlide } from './renderizador.js'
import { isRendered, shrinkToFit } from './textoHtml.js'

const LARGURA_PAINEL = 166
const LARGURA_CLASSIFICACAO = 220
const ESPERA_AJUSTE_MS = 30
/** How far beyond the visible part of a list its items get their markup: one list height above and below. */
const MARGEM_PERTO = '100% 0px'
/**
 * Longest stretch of one idle slice. Each slice ends with one fitting pass
 * and the engine lays out and paints between slices, so a few long slices
 * finish sooner than many short ones; this one stays under a tenth of a
 * second of a task.
 */
const FATIA_MS = 50
/** A press must move this far (screen px) before it drags. */
const LIMIAR_ARRASTO = 5
/** Near the list's top or bottom edge a drag scrolls it this much per move. */
const BORDA_ROLAGEM = 30
const PASSO_ROLAGEM = 14

/** Slide id → key of the thumbnail drawn for it. */
export const thumbCache = new Map()

// Pictures the engine decodes from bytes; an SVG one stays a data URL (as an
// object URL it drew slower).
const RASTER = /^data:image\/(png|jpeg|gif|webp);base64,/i

/**
 * Media id → { dados, url }: the one object URL the thumbnails give a raster
 * picture, made from the entry's bytes the first time a thumbnail draws it.
 * A data URL repeated in each thumbnail is parsed again in each one (200
 * thumbnails of one photo cost seconds); the object URL is a few characters.
 */
const urlsDeMidia = new Map()

/** The object URL the thumbnails use for the media entry `id` holding `dados`, or null to keep the data URL. */
export function thumbMediaUrl(id, dados) {
  const tipo = RASTER.exec(dados)
  if (!tipo || typeof URL.createObjectURL !== 'function') return null
  const feito = urlsDeMidia.get(id)
  if (feito?.dados === dados) return feito.url
  if (feito) URL.revokeObjectURL(feito.url)
  const binario = atob(dados.slice(tipo[0].length))
  const bytes = new Uint8Array(binario.length)
  for (let i = 0; i < binario.length; i++) bytes[i] = binario.charCodeAt(i)
  const url = URL.createObjectURL(new Blob([bytes], { type: `image/${tipo[1].toLowerCase()}` }))
  urlsDeMidia.set(id, { dados, url })
  return url
}

/** Frame of the pane or the sorter → the media ids its drawing refers to. */
const midiaDoQuadro = new WeakMap()

/**
 * Revokes the object URLs no thumbnail of the pane or the sorter refers to
 * any more, or whose entry left `media` or holds other bytes now (all of them
 * without `media`: a new document, the page closing). A picture brought back
 * (undo) gets a new one from its bytes.
 */
export function releaseThumbMedia(media) {
  if (urlsDeMidia.size === 0) return
  const usados = new Set()
  if (media) {
    for (const lista of [painel.thumbs, painel.sorter]) {
      for (const f of lista?.querySelectorAll('.tf') ?? []) for (const id of midiaDoQuadro.get(f) ?? []) usados.add(id)
    }
  }
  for (const [id, { dados, url }] of urlsDeMidia) {
    if (usados.has(id) && Object.hasOwn(media, id) && media[id] === dados) continue
    URL.revokeObjectURL(url)
    urlsDeMidia.delete(id)
  }
}

const painel = {
  thumbs: null, sorter: null,
  ajustes: new Set(), relogioAjuste: null,
  /** Frames drawn while the pane was hidden: fitted when it shows again. */
  ocultos: new Set(),
  /**
   * Frames drawn while their item was left out of the layout (out of sight,
   * content-visibility): fitted once the item is laid out again.
   */
  foraDeVista: new Set(),
  /** Item of the side pane → whether it is left out of the layout, as its last event told. */
  saltados: new WeakMap(),
  fila: [], relogioFila: null, esperando: [],
  /** Observes the items of the side pane and of the sorter coming near sight or leaving it. */
  observador: null, observadorClassificacao: null,
  /** Item of the side pane → whether it is near sight, as the observer last told. */
  perto: new WeakMap(),
  /** Longest deferred task so far, in ms (the start-up benchmark prints it). */
  maiorTarefa: 0,
}

/** How long the longest deferred drawing or fitting task of the pane took, in ms. */
export const thumbsLongestTask = () => painel.maiorTarefa

function medida(fn) {
  return (...args) => {
    const t0 = performance.now()
    try { fn(...args) } finally { painel.maiorTarefa = Math.max(painel.maiorTarefa, performance.now() - t0) }
  }
}

/** Everything a thumbnail's look depends on, as text. */
export function thumbKey(pres, slide, index, temaTexto = JSON.stringify(pres.theme)) {
  return `${pres.w}x${pres.h}|${temaTexto}|${index + 1}|${JSON.stringify(slide)}|${Object.keys(pres.media ?? {}).length}`
}

/**
 * Draws one slide into `frame` at `width` px; `enderecoDeMidia` as the
 * renderer takes it (the pane and the sorter give the open document's object
 * URLs; galleries of other presentations keep data URLs).
 */
export function renderThumb(frame, pres, slide, index, width, idPrefix, enderecoDeMidia = null) {
  const s = width / pres.w
  const ids = new Set()
  const endereco = enderecoDeMidia && ((id, dados) => { ids.add(id); return enderecoDeMidia(id, dados) })
  dimensionar(frame, pres, width)
  frame.innerHTML = `<div class="tfs" style="transform:scale(${s});width:${pres.w}px;height:${pres.h}px">`
    + `${renderSlide(pres, slide, { mode: 'thumb', slideNum: index + 1, idp: idPrefix + slide.id, enderecoDeMidia: endereco })}</div>`
  if (enderecoDeMidia) midiaDoQuadro.set(frame, ids)
  const sl = frame.querySelector('.sl')
  if (sl && pres.theme?.colors?.hlink) sl.style.setProperty('--hl', pres.theme.colors.hlink)
}

/** Gives `frame` the size of a slide of `pres` drawn `width` px wide (a frame drawn or yet empty). */
function dimensionar(frame, pres, width) {
  const [largura, altura] = [`${width}px`, `${alturaDoQuadro(pres, width)}px`]
  if (frame.style.width !== largura) frame.style.width = largura
  if (frame.style.height !== altura) frame.style.height = altura
}

const alturaDoQuadro = (pres, width) => Math.round((pres.h * width) / pres.w)

// Whether the frame's item is left out of the layout while out of sight
// (measured then, its text would fall to the smallest scale): as the item's
// last event told, else asked of the page, which brings its style up to date.
function foraDaLayout(f) {
  const saltado = painel.saltados.get(f.parentElement)
  if (saltado !== undefined) return saltado
  return typeof f.checkVisibility === 'function' && !f.checkVisibility({ contentVisibilityAuto: true })
}

// Fits the frames' text in one pass (one layout for all of them); a frame
// whose item is out of sight is kept for when the item comes near, and one
// that is not rendered for when its pane shows again.
function ajustar(frames) {
  const visiveis = []
  for (const f of frames) {
    if (!f.isConnected) continue
    if (foraDaLayout(f)) painel.foraDeVista.add(f)
    else if (!isRendered(f)) painel.ocultos.add(f)
    else visiveis.push(f)
  }
  if (visiveis.length > 0) shrinkToFit(visiveis)
}

// An item of the side pane comes near sight and is laid out again: its frame
// drawn meanwhile is fitted with the others that came near with it (the
// engine tells each item apart, in one go), in one pass.
const aoVoltarAVista = medida((e) => {
  painel.saltados.set(e.currentTarget, e.skipped)
  const f = e.currentTarget.querySelector('.tf')
  if (!e.skipped && painel.foraDeVista.delete(f)) ajustarDepois(f)
})

function ajustarDepois(frame) {
  painel.ajustes.add(frame)
  if (painel.relogioAjuste) return
  painel.relogioAjuste = setTimeout(medida(() => {
    painel.relogioAjuste = null
    const frames = [...painel.ajustes]
    painel.ajustes.clear()
    ajustar(frames)
    avisarSePronto()
  }), ESPERA_AJUSTE_MS)
}

const agendarOcioso = (fn) => (typeof requestIdleCallback === 'function'
  ? requestIdleCallback(fn, { timeout: 200 })
  : setTimeout(() => fn({ timeRemaining: () => FATIA_MS }), 1))

/** Whether the item's thumbnail does not show its slide as it is now (never drawn, or stale). */
function desatualizado(item, tema) {
  const i = Number(item.dataset.i)
  const slide = S.pres.slides[i]
  return Boolean(slide) && thumbCache.get(slide.id) !== thumbKey(S.pres, slide, i, tema)
}

/**
 * Draws the item's thumbnail when its key changed; true when it drew. Its
 * text is fitted by the batch timer, or, inside an idle slice, with the
 * slice's other frames (`lote`) when the slice ends.
 */
function desenharItem(item, lote) {
  const i = Number(item.dataset.i)
  const slide = S.pres.slides[i]
  if (!item.isConnected || !slide || slide.id !== item.dataset.id) return false
  const chave = thumbKey(S.pres, slide, i)
  if (thumbCache.get(slide.id) === chave) return false
  renderThumb(item.querySelector('.tf'), S.pres, slide, i, LARGURA_PAINEL, 't', thumbMediaUrl)
  thumbCache.set(slide.id, chave)
  painel.ocultos.delete(item.querySelector('.tf'))
  if (lote) lote.push(item.querySelector('.tf'))
  else ajustarDepois(item.querySelector('.tf'))
  return true
}

// One idle slice: the markup of as many thumbnails as the slice allows, then
// the text of those in sight fitted together (the others' when they come
// near). The slice is the page's own, not the idle deadline: a callback run
// by its time-out has no idle time left, and would draw one thumbnail per
// frame. An item that left the margin before its turn waits until it comes
// near again.
const processarFila = medida(() => {
  painel.relogioFila = null
  const inicio = performance.now()
  const lote = []
  while (painel.fila.length > 0 && performance.now() - inicio < FATIA_MS) {
    const item = painel.fila.shift()
    if (painel.perto.get(item) !== false) desenharItem(item, lote)
  }
  ajustar(lote)
  if (painel.fila.length > 0) painel.relogioFila = agendarOcioso(processarFila)
  else releaseThumbMedia(S.pres.media)
  avisarSePronto()
})

function agendarFila() {
  if (painel.fila.length > 0 && !painel.relogioFila) painel.relogioFila = agendarOcioso(processarFila)
}

// Resolves the waiting thumbsReady() once no thumbnail near sight waits for its markup nor any drawn one for its fitting.
function avisarSePronto() {
  if (painel.fila.length > 0 || painel.relogioAjuste) return
  for (const ok of painel.esperando.splice(0)) ok()
}

/**
 * Resolves once every thumbnail in sight, and within one pane height of it,
 * shows its slide as it is now with its text fitted. Thumbnails farther away
 * are drawn as scrolling brings them near.
 */
export function thumbsReady() {
  return new Promise((ok) => {
    painel.esperando.push(ok)
    avisarSePronto()
  })
}

/** Whether the client rectangle `r` meets `area` grown by `margem` px above and below. */
function naFaixa(r, area, margem = 0) {
  if (!area || area.height === 0) return false
  return r.bottom >= area.top - margem && r.top <= area.bottom + margem
}

// Items of the side pane coming near sight or leaving it: those in sight
// whose thumbnail is not up to date are drawn at once, the others near it in
// idle slices.
const aoAproximar = medida((entradas) => {
  const area = painel.thumbs.getBoundingClientRect()
  const tema = JSON.stringify(S.pres.theme)
  for (const e of entradas) {
    painel.perto.set(e.target, e.isIntersecting)
    if (!e.isIntersecting || !e.target.isConnected || !desatualizado(e.target, tema)) continue
    // Where the observer saw it: asking the page would lay it out again after each drawing.
    if (naFaixa(e.boundingClientRect, area)) desenharItem(e.target)
    else if (!painel.fila.includes(e.target)) painel.fila.push(e.target)
  }
  agendarFila()
})

/** Brings the pane up to date with the presentation and the selection. */
export function refreshThumbs() {
  const pane = painel.thumbs
  if (!pane) return
  if (painel.ocultos.size > 0 && pane.getClientRects().length > 0) {
    for (const f of painel.ocultos) ajustarDepois(f)
    painel.ocultos.clear()
  }
  // An item out of sight is laid out at this height: an empty frame, a drawn
  // one and one left out of the layout take the same room.
  const altura = `${alturaDoQuadro(S.pres, LARGURA_PAINEL)}px`
  if (pane.style.getPropertyValue('--ti-h') !== altura) pane.style.setProperty('--ti-h', altura)
  const existentes = new Map([...pane.querySelectorAll(':scope > .ti')].map((it) => [it.dataset.id, it]))
  const sel = new Set(S.slideSel)
  const itens = S.pres.slides.map((slide, i) => {
    let item = existentes.get(slide.id)
    if (item) existentes.delete(slide.id)
    else {
      item = document.createElement('div')
      item.innerHTML = '<span class="num"></span><div class="tf"></div>'
      item.dataset.id = slide.id
      item.addEventListener('contentvisibilityautostatechange', aoVoltarAVista)
      painel.observador?.observe(item)
    }
    item.dataset.i = String(i)
    item.className = ['ti', i === S.cur ? 'cur' : '', sel.has(i) ? 'sel' : '', slide.hidden ? 'hidden' : ''].filter(Boolean).join(' ')
    item.firstElementChild.textContent = String(i + 1)
    dimensionar(item.lastElementChild, S.pres, LARGURA_PAINEL)
    return item
  })
  for (const [id, item] of existentes) {
    item.remove()
    painel.observador?.unobserve(item)
    painel.foraDeVista.delete(item.querySelector('.tf'))
    thumbCache.delete(id)
  }
  const filhos = [...pane.children]
  if (filhos.length !== itens.length || itens.some((it, i) => filhos[i] !== it)) {
    const topo = pane.scrollTop
    pane.append(...itens)
    pane.scrollTop = topo
  }
  const atual = itens[S.cur]
  if (atual) {
    const topoItem = atual.offsetTop
    if (topoItem < pane.scrollTop) pane.scrollTop = topoItem - 8
    else if (topoItem + atual.offsetHeight > pane.scrollTop + pane.clientHeight) {
      pane.scrollTop = topoItem + atual.offsetHeight - pane.clientHeight + 8
    }
  }
  // In sight now (the current one always), those near it in idle slices;
  // the others, never drawn or now stale, when the observer brings them near
  // (their keys are not even made now). Every place is read before the
  // first drawing, so the pane is laid out once, not once per thumbnail.
  const area = pane.getBoundingClientRect()
  const lugares = itens.map((item) => item.getBoundingClientRect())
  const [agora, depois] = [[], []]
  // The theme's text once for all the keys of this pass.
  const tema = JSON.stringify(S.pres.theme)
  for (const [i, item] of itens.entries()) {
    const emVista = i === S.cur || naFaixa(lugares[i], area)
    if (!emVista && !naFaixa(lugares[i], area, area.height)) continue
    if (desatualizado(item, tema)) (emVista ? agora : depois).push(item)
  }
  for (const item of agora) desenharItem(item)
  painel.fila = depois
  agendarFila()
  avisarSePronto()
}

// Sorter items coming near sight get their slide drawn and fitted; the
// sorter is built anew on every change, so an item once drawn is up to date.
const aoAproximarNaClassificacao = medida((entradas) => {
  const quadros = []
  for (const e of entradas) {
    if (!e.isIntersecting) continue
    painel.observadorClassificacao.unobserve(e.target)
    if (desenharNaClassificacao(e.target)) quadros.push(e.target.firstElementChild)
  }
  if (quadros.length > 0) shrinkToFit(quadros)
})

function desenharNaClassificacao(item) {
  const i = Number(item.dataset.i)
  const slide = S.pres.slides[i]
  if (!item.isConnected || !slide || item.firstElementChild.firstElementChild) return false
  renderThumb(item.firstElementChild, S.pres, slide, i, LARGURA_CLASSIFICACAO, 's', thumbMediaUrl)
  return true
}

/**
 * Rebuilds the sorter: one item per slide with a frame of its final size;
 * those in sight or within one sorter height of it drawn and fitted at
 * once, the others as scrolling brings them near.
 */
export function renderSorter() {
  const sorter = painel.sorter
  if (!sorter) return
  painel.observadorClassificacao?.disconnect()
  const sel = new Set(S.slideSel)
  const altura = alturaDoQuadro(S.pres, LARGURA_CLASSIFICACAO)
  sorter.innerHTML = S.pres.slides.map((slide, i) =>
    `<div class="${['si', sel.has(i) ? 'sel' : '', slide.hidden ? 'hidden' : ''].filter(Boolean).join(' ')}" data-i="${i}">`
    + `<div class="tf" style="width:${LARGURA_CLASSIFICACAO}px;height:${altura}px"></div><div class="no">${i + 1}</div></div>`).join('')
  // Every place read before the first drawing: the sorter is laid out once.
  const area = sorter.getBoundingClientRect()
  const itens = [...sorter.children]
  const perto = itens.map((item) => naFaixa(item.getBoundingClientRect(), area, area.height))
  const quadros = []
  for (const [k, item] of itens.entries()) {
    if (!perto[k]) painel.observadorClassificacao?.observe(item)
    else if (desenharNaClassificacao(item)) quadros.push(item.firstElementChild)
  }
  shrinkToFit(quadros)
}

/** Click selection: Shift makes a range from the anchor, Ctrl toggles, else goes to the slide. */
export function clickSelect(i, e) {
  if (e?.shiftKey) {
    const [a, b] = [Math.min(S.anchor, i), Math.max(S.anchor, i)]
    S.slideSel = Array.from({ length: b - a + 1 }, (_, k) => a + k)
    gotoSlide(i, true)
    S.sel = []
    emit('select')
  } else if (e?.ctrlKey || e?.metaKey) {
    if (S.slideSel.includes(i)) {
      if (S.slideSel.length > 1) S.slideSel = S.slideSel.filter((k) => k !== i)
    } else S.slideSel = [...S.slideSel, i].sort((x, y) => x - y)
    gotoSlide(i, true)
    S.anchor = i
    S.sel = []
    emit('select')
  } else gotoSlide(i)
}

/**
 * What every press in the lists does first: the keyboard zone, and a right
 * press on an unselected slide goes to it. The index of a left press on an
 * item, else null.
 */
function indiceDaPressao(e, seletor) {
  S.zone = 'thumbs'
  const item = e.target.closest?.(seletor)
  if (!item) return null
  const i = Number(item.dataset.i)
  if (e.button === 2 && !S.slideSel.includes(i)) gotoSlide(i)
  return e.button === 0 ? i : null
}

function aoPressionarPainel(e) {
  const i = indiceDaPressao(e, '.ti')
  if (i === null) return
  const semTecla = !e.shiftKey && !e.ctrlKey && !e.metaKey
  const emGrupo = semTecla && S.slideSel.length > 1 && S.slideSel.includes(i)
  if (!emGrupo) clickSelect(i, e)
  painel.thumbs.focus({ preventScroll: true })
  e.preventDefault()
  dragReorder(e, painel.thumbs, '.ti', false)
  // A plain click inside a group narrows it to that slide on release, unless it is the current one.
  if (emGrupo) {
    document.addEventListener('mouseup', () => {
      if (S.slideSel.length > 1 && S.slideSel.includes(i) && i !== S.cur) gotoSlide(i)
    }, { once: true, capture: true })
  }
}

function aoPressionarClassificacao(e) {
  const i = indiceDaPressao(e, '.si')
  if (i === null) return
  clickSelect(i, e)
  dragReorder(e, painel.sorter, '.si', true)
}

// Whether the pointer is before `r`: above its middle in a list; in a grid,
// above its bottom and either above its top or left of its middle.
function antesDe(r, x, y, grade) {
  if (!grade) return y < r.top + r.height / 2
  return y < r.bottom && (y < r.top || x < r.left + r.width / 2)
}

/**
 * Drags the selected slides from the press `e` on an item of `lista` to a
 * new place; nothing moves before the pointer has gone 5 px.
 */
export function dragReorder(e, lista, seletor, grade) {
  const item = e.target.closest?.(seletor)
  if (!item) return
  const indice = Number(item.dataset.i)
  const [x0, y0] = [e.clientX, e.clientY]
  const arrasto = { ativo: false, destino: null }
  const itens = () => [...lista.querySelectorAll(seletor)]
  const limpar = () => {
    for (const it of itens()) it.classList.remove('drag-before', 'drag-after', 'dragging')
  }
  const mover = (m) => {
    if (!arrasto.ativo) {
      if (Math.hypot(m.clientX - x0, m.clientY - y0) < LIMIAR_ARRASTO) return
      arrasto.ativo = true
      if (!S.slideSel.includes(indice)) {
        S.slideSel = [indice]
        S.cur = indice
        S.anchor = indice
      }
      const sel = new Set(S.slideSel)
      for (const it of itens()) if (sel.has(Number(it.dataset.i))) it.classList.add('dragging')
    }
    const caixa = lista.getBoundingClientRect()
    if (m.clientY < caixa.top + BORDA_ROLAGEM) lista.scrollTop -= PASSO_ROLAGEM
    else if (m.clientY > caixa.bottom - BORDA_ROLAGEM) lista.scrollTop += PASSO_ROLAGEM
    const todos = itens()
    for (const it of todos) it.classList.remove('drag-before', 'drag-after')
    arrasto.destino = todos.length
    const antes = todos.find((it) => antesDe(it.getBoundingClientRect(), m.clientX, m.clientY, grade))
    if (antes) {
      arrasto.destino = Number(antes.dataset.i)
      antes.classList.add('drag-before')
    } else todos.at(-1)?.classList.add('drag-after')
  }
  const soltar = () => {
    document.removeEventListener('mousemove', mover, true)
    document.removeEventListener('mouseup', soltar, true)
    limpar()
    if (arrasto.ativo && arrasto.destino !== null) moveSlides([...S.slideSel], arrasto.destino)
  }
  document.addEventListener('mousemove', mover, true)
  document.addEventListener('mouseup', soltar, true)
}

/** The slide context menu at the client point (x, y), acting on the selection as it is now. */
export function slideContextMenu(x, y) {
  const sel = S.slideSel.length > 0 ? [...S.slideSel] : [S.cur]
  const ocultos = sel.every((i) => S.pres.slides[i]?.hidden)
  ctxMenu(x, y, [
    { label: 'Recortar', icon: 'cut', run: () => canvasHooks.cmd('cut') },
    { label: 'Copiar', icon: 'copy', run: () => canvasHooks.cmd('copy') },
    { label: 'Colar', run: () => canvasHooks.cmd('paste') },
    { sep: true },
    { label: 'Novo Slide', run: () => addSlide() },
    { label: 'Duplicar Slide', run: () => duplicateSlides(sel) },
    { label: 'Excluir Slide', run: () => deleteSlides(sel) },
    { sep: true },
    { label: 'Layout…', run: () => canvasHooks.cmd('layoutMenu') },
    { label: 'Redefinir Slide', run: () => resetSlide() },
    { label: 'Formatar Plano de Fundo…', run: () => canvasHooks.cmd('bgFormat') },
    { label: ocultos ? 'Reexibir Slide' : 'Ocultar Slide', run: () => hideSlides(sel) },
  ])
}

function aoMenuDaLista(e) {
  e.preventDefault()
  S.zone = 'thumbs'
  slideContextMenu(e.clientX, e.clientY)
}

/** The pane's keys while the lists have the keyboard; true when handled. */
export function thumbsKey(e) {
  if (S.zone !== 'thumbs') return false
  const n = S.pres.slides.length
  const ctrl = e.ctrlKey || e.metaKey
  switch (e.key) {
    case 'ArrowDown': case 'ArrowRight': case 'PageDown':
      if (e.shiftKey) clickSelect(Math.min(n - 1, S.cur + 1), { shiftKey: true })
      else gotoSlide(S.cur + 1)
      e.preventDefault()
      return true
    case 'ArrowUp': case 'ArrowLeft': case 'PageUp':
      if (e.shiftKey) clickSelect(Math.max(0, S.cur - 1), { shiftKey: true })
      else gotoSlide(S.cur - 1)
      e.preventDefault()
      return true
    case 'Home':
      gotoSlide(0)
      return true
    case 'End':
      gotoSlide(n - 1)
      return true
    case 'Delete': case 'Backspace':
      deleteSlides(S.slideSel.length > 0 ? [...S.slideSel] : [S.cur])
      e.preventDefault()
      return true
    case 'Enter':
      if (ctrl) return false
      addSlide()
      e.preventDefault()
      return true
    default:
      if (ctrl && (e.key === 'd' || e.key === 'D')) {
        duplicateSlides(S.slideSel.length > 0 ? [...S.slideSel] : [S.cur])
        e.preventDefault()
        return true
      }
      if (ctrl && !e.shiftKey && (e.key === 't' || e.key === 'T' || e.key === 'a' || e.key === 'A')) {
        S.slideSel = Array.from({ length: n }, (_, k) => k)
        emit('select')
        e.preventDefault()
        return true
      }
      return false
  }
}

/** Wires the pane and the sorter; called once by the shell. */
export function initThumbs(thumbs, sorter) {
  painel.thumbs = thumbs
  painel.sorter = sorter
  thumbs.tabIndex = 0
  painel.observador = new IntersectionObserver(aoAproximar, { root: thumbs, rootMargin: MARGEM_PERTO })
  painel.observadorClassificacao = new IntersectionObserver(aoAproximarNaClassificacao, { root: sorter, rootMargin: MARGEM_PERTO })
  thumbs.addEventListener('mousedown', aoPressionarPainel)
  thumbs.addEventListener('contextmenu', aoMenuDaLista)
  sorter.addEventListener('mousedown', aoPressionarClassificacao)
  sorter.addEventListener('contextmenu', aoMenuDaLista)
  sorter.addEventListener('dblclick', (e) => {
    const item = e.target.closest?.('.si')
    if (!item) return
    gotoSlide(Number(item.dataset.i))
    painel.aoVoltar?.()
  })
  on('change', () => {
    if (S.mode === 'sorter') renderSorter()
    refreshThumbs()
    releaseThumbMedia(S.pres.media)
  })
  on('select', () => {
    if (S.mode === 'sorter') {
      const sel = new Set(S.slideSel)
      for (const item of sorter.children) item.classList.toggle('sel', sel.has(Number(item.dataset.i)))
    }
    refreshThumbs()
  })
  on('load', () => {
    thumbCache.clear()
    releaseThumbMedia(null)
  })
  // A page kept for the back button shows its thumbnails again as they were.
  window.addEventListener('pagehide', (e) => { if (!e.persisted) releaseThumbMedia(null) })
}

/** What a double click on a sorter item runs after going to the slide (the shell's "viewNormal"). */
export function aoVoltarDaClassificacao(fn) {
  painel.aoVoltar = fn
}
