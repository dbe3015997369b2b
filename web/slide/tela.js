// The editing canvas: the current slide at a zoom inside the stage, the
// selection overlay above it, what a press on the slide means, in-place
// text editing of shapes and table cells, the canvas keys and the canvas
// context menu. In the reading view it shows the slide as the show draws it
// and a click goes on. The drags themselves are gestos.js's; the members of
// `hooks` stay inert until the shell fills them in.
import { openMenu } from '../shared/popups.js'
import {
  S, commit, curSlide, emit, findEl, gotoSlide, on, quiet, serialize, setSel, stateHooks,
} from './documento.js'
import { addSlide, deleteSel, duplicateSel, moveSel, reorder, tableCmd, tableDelete } from './acoes.js'
import { DEFAULT_INSETS, tableCellLook } from './modelo.js'
import { renderSlide } from './renderizador.js'
import { isBodyEmpty } from './texto.js'
import { shrinkToFit } from './textoHtml.js'
import { ActiveText, createTextEditor, docToParas, readEditor } from './editorTexto.js'
import {
  gesto, initGestures, startDrawing, startGrip, startLineEnd, startMarquee, startMove, startResize, startRotate,
} from './gestos.js'

/** The scale currently applied: one slide pixel is `z` screen pixels. */
export const V = { z: 1 }

/** CanvasHooks: filled in by the shell at start-up. */
export const hooks = {
  cmd() {},
  pickImage() {},
  shortcut: () => false,
  toolDone() {},
}

const tela = {
  host: null, wrap: null, camada: null, ov: null, renderizado: null, ferramenta: null,
  // The live text editor, what it edits ({slide, id, cell}: the slide by id,
  // so a slide change cannot redirect it), the document as it was when the
  // edit began, the pending sync.
  editor: null, alvo: null, entrada: null, relogio: null,
  // The time stamp of the press being handled, and the edit such a press
  // ended: {slide, id, cell, pi (paragraph), off (text before the caret), t}.
  pressao: null, saida: null,
}

/** How long before a press a key may have been typed to go into the text that press left. */
const JANELA_DE_ATRASO_MS = 2000

/** Typing reaches the model this long after the last change. */
const ESPERA_SINCRONIA_MS = 250

const limitar = (v, min, max) => Math.min(Math.max(v, min), max)

/** The box of an element in slide pixels: {x, y, w, h, rot}; a table's height is its drawn one. */
export function caixaDoElemento(el) {
  let w = Number(el.w) || 0
  let h = Number(el.h) || 0
  if (el.type === 'table') {
    w = (el.cols ?? []).reduce((s, c) => s + (Number(c) || 0), 0) || w
    const no = tela.camada?.querySelector(`[data-id="${CSS.escape(el.id)}"] table`)
    h = no ? no.offsetHeight : (el.rows ?? []).reduce((s, r) => s + (Number(r) || 0), 0) || h
  }
  return { x: Number(el.x) || 0, y: Number(el.y) || 0, w, h, rot: Number(el.rot) || 0 }
}

// The box drawn for an element: its live box while a drag runs, else its own.
const caixa = (el) => gesto.vivas.get(el.id) ?? caixaDoElemento(el)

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
  // A live editor hands its text to the model and goes; a new one takes its place below.
  let selecao = null
  // An editor put back in its place has not ended: keys typed before this
  // render keep their earlier destination.
  const saidaAntes = tela.saida
  if (tela.editor) {
    const view = tela.editor.view
    selecao = { from: tela.editor.state.selection.from, to: tela.editor.state.selection.to, foco: view.hasFocus() }
    if (S.editing) escreverTexto(false)
    destruirEditor()
  }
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
  if (S.editing) {
    if (S.mode !== 'normal' || !criarEditor()) S.editing = null
    else {
      if (selecao) restaurarSelecao(selecao)
      tela.saida = saidaAntes
    }
  }
  drawOverlay()
}

function restaurarSelecao({ from, to, foco }) {
  try {
    const tamanho = tela.editor.state.doc.content.size
    const limite = (v) => Math.min(Math.max(v, 0), tamanho)
    tela.editor.commands.setTextSelection({ from: limite(from), to: limite(to) })
    if (foco) tela.editor.view.focus()
  } catch { /* the old place does not fit the new text */ }
}

const arred = (v) => Math.round(v * 100) / 100
const px = (v) => `${arred(v)}px`

/** Rebuilds the overlay: grid, frames and handles, animation badges, cell range. */
export function drawOverlay() {
  if (!tela.ov) return
  const z = V.z
  const slide = curSlide()
  const partes = []
  if (S.grid) partes.push(`<div class="ov-grid" style="background-size:${px(8 * z)} ${px(8 * z)}"></div>`)
  if (slide && S.mode === 'normal' && !gesto.vazio) {
    const porId = new Map((slide.els ?? []).map((el) => [el.id, el]))
    const selecionados = S.sel.map((id) => porId.get(id)).filter(Boolean)
    // A table's grips go under its frame, so that the handles on its sides stay within reach.
    if (selecionados.length === 1 && selecionados[0].type === 'table' && !gesto.arrasto) partes.push(pegadores(selecionados[0]))
    for (const el of selecionados) {
      if (!gesto.somente || gesto.somente === el.id) partes.push(marcasDe(el, selecionados.length))
    }
    for (const [i, anim] of (slide.anims ?? []).entries()) {
      const el = porId.get(anim.el)
      if (!el) continue
      const b = caixa(el)
      partes.push(`<div class="an-badge" style="left:${px(b.x * z - 22)};top:${px(b.y * z)}">${i + 1}</div>`)
    }
  }
  partes.push(marcasDoGesto(z))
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

// Guide lines, the marquee, the tip and the line being drawn, over everything else.
function marcasDoGesto(z) {
  const partes = []
  for (const x of gesto.guias.v) partes.push(`<div class="guide-v" style="left:${px(x * z)}"></div>`)
  for (const y of gesto.guias.h) partes.push(`<div class="guide-h" style="top:${px(y * z)}"></div>`)
  const m = gesto.marquee
  if (m) partes.push(`<div class="marquee" style="left:${px(m.x * z)};top:${px(m.y * z)};width:${px(m.w * z)};height:${px(m.h * z)}"></div>`)
  const t = gesto.tip
  if (t) partes.push(`<div class="tip" style="left:${px(t.x * z + 14)};top:${px(t.y * z + 14)}">${t.text}</div>`)
  const l = gesto.traco
  if (l) {
    partes.push('<svg class="traco" width="1" height="1" style="position:absolute;left:0;top:0;overflow:visible;pointer-events:none">'
      + `<line x1="${arred(l.x1 * z)}" y1="${arred(l.y1 * z)}" x2="${arred(l.x2 * z)}" y2="${arred(l.y2 * z)}" stroke="#b7472a" stroke-width="2"/></svg>`)
  }
  return partes.join('')
}

// The column and row grips of a selected table, not turned with it; rows placed by their drawn heights.
function pegadores(t) {
  const z = V.z
  const b = caixa(t)
  const partes = []
  const cols = (t.cols ?? []).map((c) => Number(c) || 0)
  let x = b.x
  for (let i = 0; i < cols.length - 1; i++) {
    x += cols[i]
    partes.push(`<div class="edge" data-colgrip="${i}" style="left:${px(x * z - 3)};top:${px(b.y * z)};width:6px;`
      + `height:${px(b.h * z)};cursor:col-resize"></div>`)
  }
  const linhas = [...(tela.camada.querySelector(`.el[data-id="${CSS.escape(t.id)}"]`)?.querySelectorAll('tr') ?? [])]
  const rows = (t.rows ?? []).map((r, i) => (linhas[i] ? linhas[i].offsetHeight : Number(r) || 0))
  let y = b.y
  for (let i = 0; i < rows.length - 1; i++) {
    y += rows[i]
    partes.push(`<div class="edge" data-rowgrip="${i}" style="left:${px(b.x * z)};top:${px(y * z - 3)};height:6px;`
      + `width:${px(b.w * z)};cursor:row-resize"></div>`)
  }
  return partes.join('')
}

const ehLinha = (el) => el.type === 'shape' && el.geom === 'line'
const ehQuadroDeTexto = (el) => el.type === 'shape' && !ehLinha(el) && el.tx != null
  && (el.ph != null || ((el.geom ?? 'rect') === 'rect' && !el.fill && !el.ln))

function marcasDe(el, quantos) {
  const z = V.z
  const b = caixa(el)
  if (ehLinha(el)) {
    const viva = gesto.vivas.get(el.id)
    // A line-end drag gives its live box the flips; a move keeps the line's own.
    const fh = viva?.fh ?? el.fh
    const fv = viva?.fv ?? el.fv
    const p1 = [fh ? b.x + b.w : b.x, fv ? b.y + b.h : b.y]
    const p2 = [fh ? b.x : b.x + b.w, fv ? b.y : b.y + b.h]
    const fid = el.id.replace(/"/g, '&quot;')
    return [['p1', p1], ['p2', p2]].map(([n, [x, y]]) =>
      `<div class="hdl pt" data-h="${n}" data-fid="${fid}" style="left:${px(x * z)};top:${px(y * z)}"></div>`).join('')
  }
  const editando = S.editing?.id === el.id
  const dentro = []
  // The strips first: the handles on the sides' middles lie over them.
  if (el.type === 'table' || ehQuadroDeTexto(el)) {
    for (const lado of ['t', 'r', 'b', 'l']) dentro.push(`<div class="edge" data-edge="${lado}"></div>`)
  }
  if (quantos === 1) {
    for (const h of ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w']) dentro.push(`<div class="hdl" data-h="${h}"></div>`)
    if (!editando) dentro.push('<div class="rot" data-rot="1"></div>')
  }
  const classes = ['frame', editando ? 'edit' : '', quantos > 1 ? 'multi' : ''].filter(Boolean).join(' ')
  return `<div class="${classes}" data-fid="${el.id.replace(/"/g, '&quot;')}" style="left:${px(b.x * z)};top:${px(b.y * z)};`
    + `width:${px(b.w * z)};height:${px(b.h * z)};transform:rotate(${b.rot}deg)">${dentro.join('')}</div>`
}


// ---- In-place text editing ----

const ehEditavel = (el) => (el?.type === 'shape' && !ehLinha(el) && (el.tx != null || el.ph == null)) || el?.type === 'table'

/** The live text editor, or null. */
export const getEditor = () => tela.editor

// The body being edited in the model: the shape's, or the cell's own (never
// the display copy). A live editor's body is looked up on the slide it was
// opened on: the current slide may already be another one when it is written.
function corpoEditado() {
  const ed = tela.editor && tela.alvo ? tela.alvo : S.editing
  return corpoDe(ed?.slide, ed?.id, ed?.cell)
}

// The element `id` of the slide with id `slideId` (the current slide when
// none is given) and the body it holds for `cell`.
function corpoDe(slideId, id, cell) {
  const slide = slideId == null ? curSlide() : S.pres.slides.find((s) => s.id === slideId)
  const el = id != null && slide ? findEl(id, slide) : null
  if (!el) return { el: null, corpo: null }
  if (el.type === 'table') return { el, corpo: el.cells?.[cell?.[0]]?.[cell?.[1]]?.tx ?? null }
  return { el, corpo: el.tx ?? null }
}

// The editor's paragraphs, with the text the web view has already put into
// the editable element but the editor has not read yet: every key it was
// handed is in them.
function lerEditor() {
  try { tela.editor.view.domObserver?.flush?.() } catch { /* nothing pending */ }
  return readEditor(tela.editor)
}

// A cell's body as the editor shows it: the table look's text colour and boldness laid over.
function copiaDeExibicao(t, r, c) {
  const tx = t.cells[r][c].tx
  const aspecto = tableCellLook(t, r, c, S.pres.theme)
  const base = tx.base && typeof tx.base === 'object' ? tx.base : {}
  return { ...tx, base: { ...base, c: aspecto.color ?? base.c ?? 'tx1', b: aspecto.bold || base.b === true } }
}

// Creates the editor over the rendered host of the edited text; false when there is none.
function criarEditor() {
  const { id, cell } = S.editing
  const el = findEl(id)
  const no = tela.camada.querySelector(`.el[data-id="${CSS.escape(id)}"]`)
  if (!el || !no) return false
  const host = el.type === 'table'
    ? no.querySelector(`td[data-r="${cell?.[0]}"][data-c="${cell?.[1]}"] .pm-host`)
    : no.querySelector('.tb')
  if (!host) return false
  let tx
  if (el.type === 'table') {
    if (!el.cells?.[cell[0]]?.[cell[1]]) return false
    el.cells[cell[0]][cell[1]].tx ??= { paras: [{ runs: [] }], anchor: 'm', ins: [...DEFAULT_INSETS], base: { sz: 18 } }
    tx = copiaDeExibicao(el, cell[0], cell[1])
  } else tx = el.tx
  no.classList.add('editing')
  try {
    tela.editor = createTextEditor(host, tx, S.pres.theme, S.spell, {
      onUpdate: agendarSincronia,
      onSelection: () => emit('view'),
      onKey: teclaDoEditor,
      onPasteImage: () => false,
    })
  } catch (erro) {
    console.error(erro)
    no.classList.remove('editing')
    return false
  }
  ActiveText.ed = tela.editor
  ActiveText.tx = tx
  tela.alvo = { slide: curSlide()?.id ?? null, id, cell: cell ? [cell[0], cell[1]] : null }
  return true
}

function destruirEditor() {
  clearTimeout(tela.relogio)
  tela.relogio = null
  const ed = tela.editor
  // Keys typed before the press that ends this edit follow it (teclaAnterior).
  if (ed && tela.pressao !== null) guardarSaida()
  tela.editor = null
  tela.alvo = null
  ActiveText.ed = null
  ActiveText.tx = null
  try { ed?.destroy() } catch { /* already gone */ }
}

function agendarSincronia() {
  clearTimeout(tela.relogio)
  tela.relogio = setTimeout(() => {
    tela.relogio = null
    escreverTexto(true)
  }, ESPERA_SINCRONIA_MS)
}

/**
 * Writes the editor's paragraphs into the edited body when they differ (or
 * the box grows with its text) and applies the grow rule; `comoQuiet` makes
 * it a quiet change with the overlay redrawn, else it is a plain write.
 */
function escreverTexto(comoQuiet) {
  clearTimeout(tela.relogio)
  tela.relogio = null
  if (!tela.editor || !S.editing) return
  const { el, corpo } = corpoEditado()
  if (!el || !corpo) return
  const paras = lerEditor()
  const cresce = el.type === 'shape' && corpo.auto === 'grow'
  if (JSON.stringify(paras) === JSON.stringify(corpo.paras) && !cresce) return
  const geometria = cresce ? medirCrescimento(el, corpo) : null
  const escrever = () => {
    corpo.paras = paras
    if (geometria) aplicarCrescimento(el, geometria)
  }
  if (comoQuiet) {
    quiet(escrever)
    drawOverlay()
  } else escrever()
}

// The box a growing text box needs for the text in its editor: {x, w, h} or null.
function medirCrescimento(el, tx) {
  const bloco = tela.editor?.view.dom
  if (!bloco?.isConnected) return null
  const [l, t, r, b] = DEFAULT_INSETS.map((padrao, i) => (Number.isFinite(tx.ins?.[i]) ? tx.ins[i] : padrao))
  const geometria = { x: el.x, w: el.w, h: el.h }
  const necessaria = Math.ceil(bloco.offsetHeight + t + b)
  if (Math.abs(necessaria - el.h) > 1) geometria.h = Math.max(necessaria, 24)
  if (tx.wrap === false) {
    const faixa = document.createRange()
    faixa.selectNodeContents(bloco)
    const largura = Math.max(Math.ceil(faixa.getBoundingClientRect().width / V.z + l + r + 2), 24)
    if (Math.abs(largura - el.w) > 1) {
      const al = tx.paras?.[0]?.al ?? tx.base?.al ?? 'l'
      const mudanca = largura - el.w
      if (al === 'c') geometria.x = el.x - mudanca / 2
      else if (al === 'r') geometria.x = el.x - mudanca
      geometria.w = largura
    }
  }
  return geometria.x === el.x && geometria.w === el.w && geometria.h === el.h ? null : geometria
}

function aplicarCrescimento(el, { x, w, h }) {
  el.x = x
  el.w = w
  el.h = h
  const no = tela.camada?.querySelector(`.el[data-id="${CSS.escape(el.id)}"]`)
  if (no) {
    no.style.left = `${x}px`
    no.style.width = `${w}px`
    no.style.height = `${h}px`
  }
}

/**
 * Starts in-place editing of element `id` (a table's cell [row, column]) with
 * the caret at `onde`: "end" (or nothing), "all", or a client point {x, y}.
 */
export function enterEdit(id, cell, onde) {
  if (S.mode !== 'normal') return
  const el = findEl(id)
  if (!ehEditavel(el)) return
  if (el.type === 'shape' && !el.tx) {
    el.tx = { paras: [{ runs: [] }], anchor: 'm', ins: [...DEFAULT_INSETS], wrap: true, base: { sz: 18, c: '#ffffff', al: 'c' } }
  }
  const mesmo = S.editing?.id === id && tela.editor &&
    (el.type !== 'table' || !cell || (S.editing.cell?.[0] === cell[0] && S.editing.cell?.[1] === cell[1]))
  if (mesmo) {
    tela.editor.view.focus()
    return
  }
  if (S.editing) exitEdit()
  let celula
  if (el.type === 'table') {
    celula = Array.isArray(cell) ? [cell[0], cell[1]] : Array.isArray(S.cell) ? [S.cell[0], S.cell[1]] : [0, 0]
    S.cell = [celula[0], celula[1], celula[0], celula[1]]
  }
  S.editing = celula ? { id, cell: celula } : { id }
  if (!(S.sel.length === 1 && S.sel[0] === id)) S.sel = [id]
  tela.entrada = serialize()
  renderCanvas()
  if (tela.editor) {
    const ed = tela.editor
    if (onde && typeof onde === 'object' && Number.isFinite(onde.x)) {
      const lugar = ed.view.posAtCoords({ left: onde.x, top: onde.y })
      ed.commands.setTextSelection(lugar ? lugar.pos : ed.state.doc.content.size)
      ed.view.focus()
    } else {
      // Focused now, not a frame later as the editor's own focus command
      // does: by then a panel opened meanwhile (Ctrl+L) would lose its
      // field to the editor, and the next Enter would split the text.
      const fim = ed.state.doc.content.size
      ed.commands.setTextSelection(onde === 'all' ? { from: 0, to: fim } : fim)
      ed.view.focus()
      ed.commands.scrollIntoView()
    }
  }
  emit('select')
}

/** Ends in-place editing: the typed text becomes one undo step "Digitar Texto". */
export function exitEdit() {
  if (!tela.editor) {
    S.editing = null
    return
  }
  const { el, corpo } = corpoEditado()
  const paras = lerEditor()
  const geometria = el?.type === 'shape' && corpo?.auto === 'grow' ? medirCrescimento(el, corpo) : null
  const slideId = tela.alvo?.slide
  destruirEditor()
  S.editing = null
  const entrada = tela.entrada
  tela.entrada = null
  if (el && corpo) {
    const slide = S.pres.slides.find((s) => s.id === slideId) ?? curSlide()
    commit('Digitar Texto', () => {
      corpo.paras = paras
      if (geometria) aplicarCrescimento(el, geometria)
      if (ehCaixaDeTextoSimples(el) && isBodyEmpty(el.tx)) {
        slide.els = slide.els.filter((e) => e !== el)
        S.sel = S.sel.filter((id) => id !== el.id)
      }
    }, { before: entrada ?? undefined })
  }
  renderCanvas()
  emit('select')
  emit('change', '')
}

/**
 * Runs the table command `id` of the command table (`tblDelete` removes the
 * table) on the selected table. A cell being edited is committed first, so
 * its text stays in its own cell while rows and columns move.
 */
export function comandoDeTabela(id) {
  if (S.editing) exitEdit()
  if (id === 'tblDelete') tableDelete()
  else tableCmd(id)
}

// The caret of an editor as the model counts it: the paragraph and the
// length of the text before the caret in it.
function posicaoDoCursor(editor) {
  const { state } = editor
  const antes = docToParas(state.doc.cut(0, state.selection.head))
  const ultimo = antes.at(-1)
  return { pi: Math.max(0, antes.length - 1), off: (ultimo?.runs ?? []).reduce((n, r) => n + (typeof r.t === 'string' ? r.t.length : 0), 0) }
}

// Remembers where the live editor's caret is, for the keys the press being
// handled may still be followed by.
function guardarSaida() {
  const alvo = tela.alvo
  try {
    tela.saida = alvo ? { slide: alvo.slide, id: alvo.id, cell: alvo.cell, ...posicaoDoCursor(tela.editor), t: tela.pressao } : null
  } catch {
    tela.saida = null
  }
}

/**
 * A key the web view hands over after the press that ended an edit, but that
 * was typed before it (its time stamp is older: the keyboard and the mouse
 * reach the page through separate queues, and a busy page reads the press
 * first). A character goes where it was typed, into the text that edit left,
 * and joins its undo step; it never reaches the element the press chose.
 */
function teclaAnterior(e) {
  const saida = tela.saida
  if (!saida) return
  // Only keys of the moments before the press; the first key typed after
  // it ends the wait. A busy page may take seconds to be handed them all.
  if (!(e.timeStamp < saida.t && saida.t - e.timeStamp < JANELA_DE_ATRASO_MS)) {
    tela.saida = null
    return
  }
  if (e.ctrlKey || e.metaKey || e.altKey || e.isComposing || [...e.key].length !== 1) return
  e.preventDefault()
  e.stopImmediatePropagation()
  const { corpo } = corpoDe(saida.slide, saida.id, saida.cell)
  const para = corpo?.paras?.[saida.pi]
  if (!para || !Array.isArray(para.runs)) return
  commit('Digitar Texto', () => {
    let resto = saida.off
    const alvo = para.runs.find((r) => {
      const n = typeof r.t === 'string' ? r.t.length : 0
      if (resto <= n && !r.fld) return true
      resto -= n
      return false
    })
    if (alvo) alvo.t = (alvo.t ?? '').slice(0, resto) + e.key + (alvo.t ?? '').slice(resto)
    else {
      const { fld: _campo, ...formato } = para.runs.filter((r) => !r.fld).at(-1) ?? {}
      para.runs.push({ ...formato, t: e.key })
    }
  }, { coalesce: 'always' })
  saida.off += e.key.length
  // An edit the press began starts from the text with this key in it: its
  // own step must not carry the key, nor undo it.
  if (tela.entrada != null) tela.entrada = serialize()
}

// Every press anywhere on the page (the canvas, a thumbnail, the sorter, a
// ribbon button, a menu row) is known by its time stamp while its handlers
// run: an edit it ends leaves the keys typed before it a place to go.
// Commands run on the click, so the release and the click count as well.
const EVENTOS_DE_PRESSAO = ['mousedown', 'mouseup', 'click', 'dblclick', 'contextmenu']
function aoComecarPressao(e) {
  tela.pressao = e.timeStamp
  const t = e.timeStamp
  setTimeout(() => { if (tela.pressao === t) tela.pressao = null }, 0)
}
const aoAcabarPressao = () => { tela.pressao = null }

const ehCaixaDeTextoSimples = (el) => el.type === 'shape' && el.ph == null && !el.fill && !el.ln && el.tx?.auto === 'grow'

// The editor's key hook: Escape leaves, Tab moves between table cells, the rest goes to the keyboard map.
function teclaDoEditor(e) {
  if (e.key === 'Escape') {
    exitEdit()
    return true
  }
  if (e.key === 'Tab' && !e.ctrlKey && !e.metaKey && !e.altKey && S.editing?.cell) {
    moverDeCelula(e.shiftKey ? -1 : 1)
    return true
  }
  return hooks.shortcut(e) === true
}

// Tab across table cells in reading order, skipping merged ones; past the last a row is added.
function moverDeCelula(sentido) {
  const { id, cell } = S.editing
  const t = findEl(id)
  if (!t || t.type !== 'table') return
  const colunas = t.cols.length
  const linhas = t.rows.length
  let [r, c] = cell
  do {
    c += sentido
    if (c >= colunas) { c = 0; r += 1 }
    if (c < 0) { c = colunas - 1; r -= 1 }
  } while (r >= 0 && r < linhas && t.cells[r]?.[c]?.merged)
  if (r < 0) return
  exitEdit()
  const tabela = findEl(id)
  if (!tabela) return
  if (r >= linhas) {
    S.sel = [id]
    S.cell = [linhas - 1, 0, linhas - 1, 0]
    tableCmd('rowBelow')
    r = linhas
    c = 0
  }
  S.sel = [id]
  enterEdit(id, [r, c], 'end')
}

// Every cell of the range gets one empty paragraph.
function limparCelulas(t) {
  const [a, b, c, d] = S.cell
  const [r1, r2, c1, c2] = [Math.min(a, c), Math.max(a, c), Math.min(b, d), Math.max(b, d)]
  commit('Limpar Células', () => {
    for (let r = r1; r <= r2; r++) {
      for (let k = c1; k <= c2; k++) {
        const cel = t.cells[r]?.[k]
        if (cel?.tx) cel.tx.paras = [{ runs: [] }]
      }
    }
  })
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

const dentroDoEditor = (alvo) => Boolean(tela.editor && alvo && tela.editor.view.dom.contains(alvo))

function aoPressionar(e) {
  S.zone = 'canvas'
  if (S.mode === 'reading') {
    const salto = e.target.closest?.('a[data-salto]')
    const destino = salto ? S.pres.slides.findIndex((s) => s.id === salto.dataset.salto) : -1
    if (e.button === 0 && destino >= 0) gotoSlide(destino)
    else if (e.button === 0 && !salto && !e.target.closest?.('a[href], [data-link]')) gotoSlide(S.cur + 1)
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
    exitEdit()
    startDrawing(e, tela.ferramenta)
    return
  }
  const pegador = e.target.closest?.('.ov [data-colgrip], .ov [data-rowgrip]')
  if (pegador) {
    e.preventDefault()
    const coluna = pegador.dataset.colgrip != null
    startGrip(e, coluna ? 'col' : 'row', Number(coluna ? pegador.dataset.colgrip : pegador.dataset.rowgrip))
    return
  }
  const controle = e.target.closest?.('.ov .edge')
  if (controle) {
    e.preventDefault()
    const id = controle.closest('.frame')?.dataset.fid
    exitEdit()
    // The strip takes the element as a whole: a table's cell range goes.
    if (id && !S.sel.includes(id)) setSel([id])
    else if (S.cell) {
      S.cell = null
      drawOverlay()
      emit('select')
    }
    startMove(e)
    return
  }
  const alca = e.target.closest?.('.ov .hdl, .ov .rot')
  if (alca) {
    e.preventDefault()
    if (alca.classList.contains('rot')) startRotate(e)
    else if (alca.classList.contains('pt')) startLineEnd(e, alca.dataset.h, alca.dataset.fid)
    else startResize(e, alca.dataset.h)
    return
  }
  if (dentroDoEditor(e.target)) return
  if (!el) {
    exitEdit()
    e.preventDefault()
    if (!e.shiftKey && S.sel.length) setSel([])
    startMarquee(e)
    return
  }
  if (S.editing && S.editing.id !== el.id) exitEdit()
  if (e.target.closest?.('[data-pic]')) {
    e.preventDefault()
    setSel([el.id])
    hooks.pickImage()
    return
  }
  if (e.shiftKey) {
    e.preventDefault()
    const td = el.type === 'table' ? e.target.closest?.('td[data-r]') : null
    if (td && S.sel[0] === el.id) {
      const [r, c] = [Number(td.dataset.r), Number(td.dataset.c)]
      S.cell = Array.isArray(S.cell) ? [S.cell[0], S.cell[1], r, c] : [r, c, r, c]
      exitEdit()
      drawOverlay()
      emit('select')
      return
    }
    setSel(S.sel.includes(el.id) ? S.sel.filter((id) => id !== el.id) : [...S.sel, el.id])
    return
  }
  const sozinho = S.sel.length === 1 && S.sel[0] === el.id
  const ponto = { x: e.clientX, y: e.clientY }
  if (el.type === 'table') {
    const td = e.target.closest?.('td[data-r]')
    if (td && !naFaixaDaBorda(el, pontoNoSlide(e))) {
      e.preventDefault()
      const r = Number(td.dataset.r)
      const c = Number(td.dataset.c)
      if (!sozinho) S.sel = [el.id]
      S.cell = [r, c, r, c]
      enterEdit(el.id, [r, c], ponto)
      if (!tela.editor) emit('select')
      return
    }
    exitEdit()
    const jaSelecionado = S.sel.includes(el.id)
    if (!sozinho) setSel([el.id])
    startMove(e, { aoClicar: cliqueParaEditar(el, jaSelecionado) })
    return
  }
  if (ehQuadroDeTexto(el) && !naFaixaDaBorda(el, pontoNoSlide(e))) {
    e.preventDefault()
    if (!sozinho) S.sel = [el.id]
    enterEdit(el.id, undefined, ponto)
    if (!tela.editor) emit('select')
    return
  }
  exitEdit()
  const jaSelecionado = S.sel.includes(el.id)
  if (!jaSelecionado) setSel([el.id])
  startMove(e, { aoClicar: cliqueParaEditar(el, jaSelecionado) })
}

// A click without movement on an element that was selected alone before the press edits its text at the release point.
function cliqueParaEditar(el, jaSelecionado) {
  return (solta, movidos) => {
    if (!jaSelecionado || solta.shiftKey || movidos.length !== 1 || movidos[0] !== el.id || !ehEditavel(el)) return
    if (!findEl(el.id) || !S.sel.includes(el.id)) return
    if (el.type === 'table') {
      const td = solta.target.closest?.('td[data-r]')
      if (td) enterEdit(el.id, [Number(td.dataset.r), Number(td.dataset.c)], { x: solta.clientX, y: solta.clientY })
      return
    }
    enterEdit(el.id, undefined, { x: solta.clientX, y: solta.clientY })
  }
}

function aoClicarDuasVezes(e) {
  if (S.mode !== 'normal' || dentroDoEditor(e.target)) return
  const el = elementoSob(e.target)
  if (!el || el.type === 'table' || !ehEditavel(el)) return
  enterEdit(el.id, undefined, { x: e.clientX, y: e.clientY })
}

function aoPressionarPalco(e) {
  if (e.target !== tela.host) return
  S.zone = 'canvas'
  if (S.mode !== 'normal') return
  exitEdit()
  if (S.sel.length) setSel([])
}

function aoRolar(e) {
  if (!(e.ctrlKey || e.metaKey)) return
  e.preventDefault()
  setZoom(Math.round(effectiveZoom() * 100) + (e.deltaY < 0 ? 10 : -10))
}

const SETAS = Object.freeze({ ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] })

/** Canvas keys (normal view, nothing being edited, zone canvas or other); true when handled. */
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
  const els = curSlide()?.els ?? []
  const selecionados = S.sel.map((id) => els.find((el) => el.id === id)).filter(Boolean)
  if (selecionados.length === 0) return false
  const unico = selecionados.length === 1 ? selecionados[0] : null
  if (e.key === 'Delete' || e.key === 'Backspace') {
    e.preventDefault()
    if (unico?.type === 'table' && Array.isArray(S.cell)) limparCelulas(unico)
    else deleteSel()
    return true
  }
  if (SETAS[e.key]) {
    e.preventDefault()
    const passo = ctrl || e.shiftKey ? 1 : 8
    moveSel(SETAS[e.key][0] * passo, SETAS[e.key][1] * passo)
    return true
  }
  if ((e.key === 'Enter' || e.key === 'F2') && unico && ehEditavel(unico)) {
    e.preventDefault()
    enterEdit(unico.id, undefined, 'end')
    return true
  }
  if (e.key === 'Tab' && !ctrl) {
    if (els.length === 0) return false
    const inicio = unico ? els.indexOf(unico) : -1
    const n = els.length
    const i = e.shiftKey ? (inicio - 1 + n) % n : (inicio + 1 + n) % n
    e.preventDefault()
    setSel([els[i].id])
    return true
  }
  if ([...e.key].length === 1 && !ctrl && !e.altKey && unico && ehEditavel(unico)) {
    enterEdit(unico.id, undefined, 'end')
    if (!tela.editor) return false
    e.preventDefault()
    const { view } = tela.editor
    view.dispatch(view.state.tr.insertText(e.key))
    return true
  }
  return false
}

// The context menu's entries for element `el` pressed at `alvo`.
function itensDoElemento(el, alvo) {
  const itens = [
    { label: 'Recortar', icon: 'cut', run: () => hooks.cmd('cut') },
    { label: 'Copiar', icon: 'copy', run: () => hooks.cmd('copy') },
    { label: 'Colar', run: () => hooks.cmd('paste') },
    { sep: true },
  ]
  if (el.type === 'table') {
    const td = alvo.closest?.('td[data-r]')
    if (td && !Array.isArray(S.cell)) {
      const [r, c] = [Number(td.dataset.r), Number(td.dataset.c)]
      S.cell = [r, c, r, c]
      drawOverlay()
    }
    itens.push(
      { label: 'Inserir Linha Acima', run: () => comandoDeTabela('rowAbove') },
      { label: 'Inserir Linha Abaixo', run: () => comandoDeTabela('rowBelow') },
      { label: 'Inserir Coluna à Esquerda', run: () => comandoDeTabela('colLeft') },
      { label: 'Inserir Coluna à Direita', run: () => comandoDeTabela('colRight') },
      { label: 'Excluir Linha', run: () => comandoDeTabela('rowDelete') },
      { label: 'Excluir Coluna', run: () => comandoDeTabela('colDelete') },
      { label: 'Mesclar Células', run: () => comandoDeTabela('cellMerge') },
      { label: 'Dividir Células', run: () => comandoDeTabela('cellSplit') },
      { label: 'Excluir Tabela', run: () => comandoDeTabela('tblDelete') },
      { sep: true },
    )
  }
  itens.push(
    { label: 'Trazer para a Frente', run: () => reorder('front') },
    { label: 'Enviar para Trás', run: () => reorder('back') },
    { sep: true },
    { label: 'Duplicar', run: () => duplicateSel() },
  )
  if (ehEditavel(el)) itens.push({ label: 'Editar Texto', run: () => enterEdit(el.id, undefined, 'end') })
  itens.push({ label: 'Hiperlink…', run: () => hooks.cmd('link') })
  itens.push({ label: 'Excluir', run: () => deleteSel() })
  return itens
}

function aoMenuDeContexto(e) {
  if (S.mode !== 'normal') {
    e.preventDefault()
    return
  }
  // Inside the text being edited the web view's own menu (spelling, copy, paste) opens.
  if (dentroDoEditor(e.target)) return
  e.preventDefault()
  const el = elementoSob(e.target)
  const itens = el ? itensDoElemento(el, e.target) : [
    { label: 'Colar', run: () => hooks.cmd('paste') },
    { sep: true },
    { label: 'Novo Slide', run: () => addSlide() },
    { label: 'Layout', run: () => hooks.cmd('layoutMenu') },
    { label: 'Formatar Plano de Fundo…', run: () => hooks.cmd('bgFormat') },
    { label: 'Linhas de Grade', checked: S.grid, run: () => hooks.cmd('grid') },
  ]
  ctxMenu(e.clientX, e.clientY, itens)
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
  initGestures({
    escala: () => V.z, canvasRect, caixaDoElemento, drawOverlay, enterEdit, renderCanvas, setTool, slideNode,
    toolDone: () => hooks.toolDone(),
  })
  tela.host = host
  host.innerHTML = '<div class="slw"><div class="scale"></div><div class="ov"></div></div>'
  tela.wrap = host.firstElementChild
  tela.camada = tela.wrap.querySelector('.scale')
  tela.ov = tela.wrap.querySelector('.ov')
  tela.wrap.addEventListener('mousedown', aoPressionar)
  tela.wrap.addEventListener('contextmenu', aoMenuDeContexto)
  tela.wrap.addEventListener('dblclick', aoClicarDuasVezes)
  host.addEventListener('mousedown', aoPressionarPalco)
  for (const tipo of EVENTOS_DE_PRESSAO) {
    window.addEventListener(tipo, aoComecarPressao, true)
    window.addEventListener(tipo, aoAcabarPressao)
  }
  document.addEventListener('keydown', teclaAnterior, true)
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
    if (curSlide()?.id !== tela.renderizado) {
      // Another slide: the edit is dropped without a step; its text goes
      // into the model as it stands (what a commit has not taken yet).
      if (tela.editor) {
        const { corpo } = corpoEditado()
        if (corpo) corpo.paras = lerEditor()
        destruirEditor()
      }
      S.editing = null
      renderCanvas()
    } else drawOverlay()
    emit('view')
  })
  on('leave', () => exitEdit())
  on('load', () => {
    destruirEditor()
    S.editing = null
    tela.entrada = null
    tela.renderizado = null
  })
  stateHooks.beforeCommit = () => escreverTexto(false)
}
