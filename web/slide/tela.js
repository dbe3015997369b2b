// The editing canvas: the current slide at a zoom inside the stage, the
// selection overlay above it, and what a press on the slide selects. In the
// reading view it shows the slide as the show draws it and a click goes on.
// Text editing, drags and the context menus' commands come later; their
// members of `hooks` stay inert until the shell fills them in.
import { openMenu } from '../shared/popups.js'
import { S, curSlide, emit, gotoSlide, on, setSel } from './documento.js'
import { renderSlide } from './renderizador.js'
import { shrinkToFit } from './textoHtml.js'

/** The scale currently applied: one slide pixel is `z` screen pixels. */
export const V = { z: 1 }

/** CanvasHooks: filled in by the shell at start-up. */
export const hooks = {
  cmd() {},
  pickImage() {},
  shortcut: () => false,
  toolDone() {},
}

const tela = { host: null, wrap: null, camada: null, ov: null, renderizado: null, ferramenta: null }

const limitar = (v, min, max) => Math.min(Math.max(v, min), max)

/** The box of an element in slide pixels: {x, y, w, h, rot}. */
function caixa(el) {
  let w = Number(el.w) || 0
  let h = Number(el.h) || 0
  if (el.type === 'table') {
    w = (el.cols ?? []).reduce((s, c) => s + (Number(c) || 0), 0) || w
    const no = tela.camada?.querySelector(`[data-id="${CSS.escape(el.id)}"] table`)
    h = no ? no.offsetHeight : (el.rows ?? []).reduce((s, r) => s + (Number(r) || 0), 0) || h
  }
  return { x: Number(el.x) || 0, y: Number(el.y) || 0, w, h, rot: Number(el.rot) || 0 }
}

/** The fit scale: the slide inside the stage less its margins, or the applied scale on a tiny stage. */
export function fitZoom() {
  const largura = tela.host?.clientWidth ?? 0
  const altura = tela.host?.clientHeight ?? 0
  if (largura < 80 || altura < 60) return V.z
  return limitar(Math.min((largura - 40) / S.pres.w, (altura - 30) / S.pres.h), 0.05, 5)
}

/** The scale in use: the fit scale at zoom 0, else the zoom percentage. */
export function effectiveZoom() {
  return S.zoom === 0 ? fitZoom() : limitar(S.zoom / 100, 0.1, 5)
}

function aplicarEscala() {
  if (!tela.wrap) return
  const z = effectiveZoom()
  V.z = z
  tela.wrap.style.width = `${Math.round(S.pres.w * z)}px`
  tela.wrap.style.height = `${Math.round(S.pres.h * z)}px`
  tela.camada.style.width = `${S.pres.w}px`
  tela.camada.style.height = `${S.pres.h}px`
  tela.camada.style.transform = `scale(${z})`
}

/** 0 keeps the fit zoom; any other value is rounded and held within 10 .. 500 %. */
export function setZoom(p) {
  const n = Number(p)
  S.zoom = n === 0 || !Number.isFinite(n) ? 0 : limitar(Math.round(n), 10, 500)
  aplicarEscala()
  drawOverlay()
  emit('view')
}

export function setTool(ferramenta) {
  tela.ferramenta = ferramenta ?? null
  if (tela.host) tela.host.style.cursor = tela.ferramenta ? 'crosshair' : ''
}
export const getTool = () => tela.ferramenta

/** Renders the current slide and its overlay again. */
export function renderCanvas() {
  const slide = curSlide()
  if (!slide || !tela.wrap) return
  aplicarEscala()
  tela.renderizado = slide.id
  tela.camada.innerHTML = renderSlide(S.pres, slide, {
    mode: S.mode === 'reading' ? 'show' : 'edit',
    slideNum: S.cur + 1,
    editingId: S.editing?.id,
    editingCell: S.editing?.cell,
    idp: 'c',
  })
  const sl = tela.camada.firstElementChild
  if (sl && S.pres.theme?.colors?.hlink) sl.style.setProperty('--hl', S.pres.theme.colors.hlink)
  shrinkToFit(tela.camada)
  drawOverlay()
}

const px = (v) => `${Math.round(v * 100) / 100}px`

/** Rebuilds the overlay: grid, frames and handles, animation badges, cell range. */
export function drawOverlay() {
  if (!tela.ov) return
  const z = V.z
  const slide = curSlide()
  const partes = []
  if (S.grid) partes.push(`<div class="ov-grid" style="background-size:${px(8 * z)} ${px(8 * z)}"></div>`)
  if (slide && S.mode === 'normal') {
    const porId = new Map((slide.els ?? []).map((el) => [el.id, el]))
    const selecionados = S.sel.map((id) => porId.get(id)).filter(Boolean)
    for (const el of selecionados) partes.push(marcasDe(el, selecionados.length))
    for (const [i, anim] of (slide.anims ?? []).entries()) {
      const el = porId.get(anim.el)
      if (!el) continue
      const b = caixa(el)
      partes.push(`<div class="an-badge" style="left:${px(b.x * z - 22)};top:${px(b.y * z)}">${i + 1}</div>`)
    }
  }
  tela.ov.innerHTML = partes.join('')
  for (const td of tela.camada.querySelectorAll('td.csel')) td.classList.remove('csel')
  const unico = S.sel.length === 1 && slide ? (slide.els ?? []).find((el) => el.id === S.sel[0]) : null
  const c = S.cell
  if (unico?.type === 'table' && Array.isArray(c) && (c[0] !== c[2] || c[1] !== c[3])) {
    const [r0, r1] = [Math.min(c[0], c[2]), Math.max(c[0], c[2])]
    const [c0, c1] = [Math.min(c[1], c[3]), Math.max(c[1], c[3])]
    for (const td of tela.camada.querySelectorAll(`[data-id="${CSS.escape(unico.id)}"] td[data-r]`)) {
      const r = Number(td.dataset.r)
      const k = Number(td.dataset.c)
      if (r >= r0 && r <= r1 && k >= c0 && k <= c1) td.classList.add('csel')
    }
  }
}

const ehLinha = (el) => el.type === 'shape' && el.geom === 'line'
const ehQuadroDeTexto = (el) => el.type === 'shape' && !ehLinha(el) && el.tx != null
  && (el.ph != null || ((el.geom ?? 'rect') === 'rect' && !el.fill && !el.ln))

function marcasDe(el, quantos) {
  const z = V.z
  const b = caixa(el)
  if (ehLinha(el)) {
    const p1 = [el.fh ? b.x + b.w : b.x, el.fv ? b.y + b.h : b.y]
    const p2 = [el.fh ? b.x : b.x + b.w, el.fv ? b.y : b.y + b.h]
    return [['p1', p1], ['p2', p2]].map(([n, [x, y]]) =>
      `<div class="hdl pt" data-h="${n}" style="left:${px(x * z)};top:${px(y * z)}"></div>`).join('')
  }
  const editando = S.editing?.id === el.id
  const dentro = []
  if (quantos === 1) {
    for (const h of ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w']) dentro.push(`<div class="hdl" data-h="${h}"></div>`)
    if (!editando) dentro.push('<div class="rot" data-rot="1"></div>')
  }
  if (el.type === 'table' || ehQuadroDeTexto(el)) {
    for (const lado of ['t', 'r', 'b', 'l']) dentro.push(`<div class="edge" data-edge="${lado}"></div>`)
  }
  const classes = ['frame', editando ? 'edit' : '', quantos > 1 ? 'multi' : ''].filter(Boolean).join(' ')
  return `<div class="${classes}" data-fid="${el.id.replace(/"/g, '&quot;')}" style="left:${px(b.x * z)};top:${px(b.y * z)};`
    + `width:${px(b.w * z)};height:${px(b.h * z)};transform:rotate(${b.rot}deg)">${dentro.join('')}</div>`
}

export const canvasRect = () => tela.wrap?.getBoundingClientRect()
export const slideNode = () => tela.camada

/** The point in slide pixels of a client point. */
function pontoNoSlide(e) {
  const r = canvasRect()
  return { x: (e.clientX - r.left) / V.z, y: (e.clientY - r.top) / V.z }
}

/** True when the point, turned back by the element's rotation, is outside its box or within 7 screen px of a side. */
export function naFaixaDaBorda(el, p, z = V.z) {
  const b = caixa(el)
  const cx = b.x + b.w / 2
  const cy = b.y + b.h / 2
  const t = (-b.rot * Math.PI) / 180
  const dx = p.x - cx
  const dy = p.y - cy
  const x = cx + dx * Math.cos(t) - dy * Math.sin(t)
  const y = cy + dx * Math.sin(t) + dy * Math.cos(t)
  const m = Math.min(7 / z, Math.min(b.w, b.h) / 3)
  if (x < b.x || y < b.y || x > b.x + b.w || y > b.y + b.h) return true
  return x - b.x < m || b.x + b.w - x < m || y - b.y < m || b.y + b.h - y < m
}

function elementoSob(alvo) {
  const no = alvo?.closest?.('.sl .el[data-id]')
  if (!no || no.classList.contains('deco') || !tela.camada.contains(no)) return null
  return (curSlide()?.els ?? []).find((el) => el.id === no.dataset.id) ?? null
}

function aoPressionar(e) {
  S.zone = 'canvas'
  if (S.mode === 'reading') {
    if (e.button === 0 && !e.target.closest?.('a[href], [data-link]')) gotoSlide(S.cur + 1)
    return
  }
  const el = elementoSob(e.target)
  if (e.button === 2) {
    if (el && !S.sel.includes(el.id) && !S.editing) setSel([el.id])
    return
  }
  if (e.button !== 0) return
  const ativo = document.activeElement
  if (ativo && /^(INPUT|SELECT|TEXTAREA)$/.test(ativo.tagName)) ativo.blur()
  if (tela.ferramenta) {
    e.preventDefault()
    return
  }
  const controle = e.target.closest?.('.ov .edge')
  if (controle) {
    e.preventDefault()
    const id = controle.closest('.frame')?.dataset.fid
    if (id && !S.sel.includes(id)) setSel([id])
    return
  }
  if (e.target.closest?.('.ov .hdl, .ov .rot')) {
    e.preventDefault()
    return
  }
  if (!el) {
    e.preventDefault()
    if (!e.shiftKey && S.sel.length) setSel([])
    return
  }
  if (e.target.closest?.('[data-pic]')) {
    e.preventDefault()
    setSel([el.id])
    hooks.pickImage()
    return
  }
  if (e.shiftKey) {
    e.preventDefault()
    setSel(S.sel.includes(el.id) ? S.sel.filter((id) => id !== el.id) : [...S.sel, el.id])
    return
  }
  const sozinho = S.sel.length === 1 && S.sel[0] === el.id
  if (el.type === 'table') {
    const td = e.target.closest?.('td[data-r]')
    if (td && !naFaixaDaBorda(el, pontoNoSlide(e))) {
      const r = Number(td.dataset.r)
      const c = Number(td.dataset.c)
      if (!sozinho) S.sel = [el.id]
      S.cell = [r, c, r, c]
      drawOverlay()
      emit('select')
      return
    }
    if (!sozinho) setSel([el.id])
    return
  }
  if (ehQuadroDeTexto(el) && !naFaixaDaBorda(el, pontoNoSlide(e))) {
    if (!sozinho) setSel([el.id])
    else emit('select')
    return
  }
  if (!S.sel.includes(el.id)) setSel([el.id])
}

function aoPressionarPalco(e) {
  if (e.target !== tela.host) return
  S.zone = 'canvas'
  if (S.mode === 'normal' && S.sel.length) setSel([])
}

function aoRolar(e) {
  if (!(e.ctrlKey || e.metaKey)) return
  e.preventDefault()
  setZoom(Math.round(effectiveZoom() * 100) + (e.deltaY < 0 ? 10 : -10))
}

/** Canvas keys (normal view, nothing being edited, zone canvas or other): Escape and Tab. */
export function onKey(e) {
  if (S.mode !== 'normal' || S.editing || (S.zone !== 'canvas' && S.zone !== 'other')) return false
  const ctrl = e.ctrlKey || e.metaKey
  if (e.key === 'Escape') {
    if (tela.ferramenta) {
      setTool(null)
      hooks.toolDone()
      return true
    }
    if (S.sel.length) {
      setSel([])
      return true
    }
    return false
  }
  if (e.key === 'Tab' && !ctrl) {
    const els = curSlide()?.els ?? []
    if (S.sel.length === 0 || els.length === 0) return false
    const inicio = S.sel.length === 1 ? els.findIndex((el) => el.id === S.sel[0]) : -1
    const n = els.length
    const i = e.shiftKey ? (inicio - 1 + n) % n : (inicio + 1 + n) % n
    e.preventDefault()
    setSel([els[i].id])
    return true
  }
  return false
}

/** Opens a menu of `itens` at the client point (x, y). */
export function ctxMenu(x, y, itens) {
  const ancora = document.createElement('div')
  ancora.style.cssText = `position:fixed;left:${x}px;top:${y}px;width:1px;height:1px`
  document.body.append(ancora)
  openMenu(ancora, itens)
  setTimeout(() => ancora.remove(), 0)
}

/** Builds the layers into the stage and wires its listeners and the store events. */
export function initCanvas(host) {
  tela.host = host
  host.innerHTML = '<div class="slw"><div class="scale"></div><div class="ov"></div></div>'
  tela.wrap = host.firstElementChild
  tela.camada = tela.wrap.querySelector('.scale')
  tela.ov = tela.wrap.querySelector('.ov')
  tela.wrap.addEventListener('mousedown', aoPressionar)
  // The editing menus come with the commands they offer; meanwhile the web view's own stays away.
  tela.wrap.addEventListener('contextmenu', (e) => e.preventDefault())
  host.addEventListener('mousedown', aoPressionarPalco)
  host.addEventListener('wheel', aoRolar, { passive: false })
  new ResizeObserver(() => {
    if (S.zoom !== 0) return
    aplicarEscala()
    drawOverlay()
    emit('view')
  }).observe(host)
  on('change', (rotulo) => {
    if (rotulo === '' && S.editing) return
    renderCanvas()
  })
  on('select', () => {
    if (curSlide()?.id !== tela.renderizado) renderCanvas()
    else drawOverlay()
    emit('view')
  })
  on('load', () => {
    S.editing = null
    tela.renderizado = null
  })
}
