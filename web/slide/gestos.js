// The mouse drags of the editing canvas: moving and copying the selection,
// resizing by the eight handles, rotating, a line's ends, a table's column
// and row grips, the marquee and drawing with an armed tool. While a drag
// runs only the gesture state below and the dragged elements' nodes change;
// the model changes once, at the release, with one undo step.
import { S, commit, curSlide, emit, findEl, setSel } from './documento.js'
import { addShape, addTextBox, resizeTable, snapOffsets } from './acoes.js'
import { boundingBox, unionBox } from './acoesGeometria.js'
import { cloneElement, deepCopy } from './modelo.js'
import { renderElement } from './renderizador.js'
import { shrinkToFit } from './textoHtml.js'
import {
  DIRECOES, anguloDeGiro, arrastarColuna, arrastarLinha, dentroDoRetangulo, em15Graus, encaixarLados, extensoes,
  geometriaDaLinha, linhasDeEncaixe, pontasDaLinha, redimensionar, retanguloEntre, soUmEixo,
} from './gestosGeometria.js'

/**
 * The canvas's operations the drags use, handed over once by the canvas
 * when it starts (initGestures): the canvas imports the drags, never the
 * reverse. Inert until then.
 */
const tela = {
  escala: () => 1,
  canvasRect: () => null,
  caixaDoElemento: (el) => ({ x: Number(el.x) || 0, y: Number(el.y) || 0, w: Number(el.w) || 0, h: Number(el.h) || 0, rot: Number(el.rot) || 0 }),
  drawOverlay() {},
  enterEdit() {},
  renderCanvas() {},
  setTool() {},
  slideNode: () => null,
  toolDone() {},
}

/** Hands the drags the canvas's operations (members of `tela` above); called once by the canvas. */
export function initGestures(operacoes) {
  Object.assign(tela, operacoes)
}

/**
 * What the overlay draws for the drag in progress: live boxes by element id,
 * guide lines, the marquee, the tip, the line being drawn, and the drag
 * itself (`arrasto`, with its `cancelar`). `somente` limits the marks to one
 * element (a line's ends); `vazio` hides them all (a table grip).
 */
export const gesto = {
  vivas: new Map(), guias: { v: [], h: [] }, marquee: null, tip: null, traco: null,
  arrasto: null, somente: null, vazio: false,
}

/** A pointer travelling less than this (screen px) from the press leaves a move a click. */
const FOLGA_DE_CLIQUE = 3
/** Snapping reach while moving and while resizing (screen px). */
const ALCANCE_MOVER = 6
const ALCANCE_REDIMENSIONAR = 5
const PASSO_DA_GRADE = 8

const CURSORES = Object.freeze({
  n: 'ns-resize', s: 'ns-resize', e: 'ew-resize', w: 'ew-resize',
  nw: 'nwse-resize', se: 'nwse-resize', ne: 'nesw-resize', sw: 'nesw-resize',
})

const centesimo = (v) => Math.round(v * 100) / 100
const soma = (lista) => lista.reduce((s, v) => s + (Number(v) || 0), 0)

function limparEstado() {
  gesto.vivas.clear()
  gesto.guias = { v: [], h: [] }
  gesto.marquee = null
  gesto.tip = null
  gesto.traco = null
  gesto.somente = null
  gesto.vazio = false
}

/** Cancels the drag in progress, as Escape does; true when there was one. */
export function cancelDrag() {
  if (!gesto.arrasto) return false
  gesto.arrasto.cancelar()
  return true
}

/**
 * Takes the mouse for one drag: moves and the release go to `mover` and
 * `soltar`; Escape drops the drag and draws the slide from the model again.
 * The key itself goes on to the page's key chain.
 */
function capturar(cursor, { mover, soltar }) {
  const aoMover = (e) => {
    e.preventDefault()
    mover(e)
  }
  const aoSoltar = (e) => {
    encerrar()
    soltar(e)
  }
  const cancelar = () => {
    encerrar()
    limparEstado()
    tela.renderCanvas()
  }
  const aoTeclar = (e) => {
    if (e.key === 'Escape') cancelar()
  }
  function encerrar() {
    document.removeEventListener('mousemove', aoMover, true)
    document.removeEventListener('mouseup', aoSoltar, true)
    document.removeEventListener('keydown', aoTeclar, true)
    document.body.style.cursor = ''
    gesto.arrasto = null
  }
  gesto.arrasto?.cancelar()
  document.addEventListener('mousemove', aoMover, true)
  document.addEventListener('mouseup', aoSoltar, true)
  document.addEventListener('keydown', aoTeclar, true)
  document.body.style.cursor = cursor
  gesto.arrasto = { cancelar }
}

// Turns client points into slide pixels for the whole drag (the wrapper stays put while it runs).
function conversor() {
  const r = tela.canvasRect()
  const z = tela.escala()
  return (e) => ({ x: (e.clientX - r.left) / z, y: (e.clientY - r.top) / z })
}

const noDe = (id) => tela.slideNode()?.querySelector(`.el[data-id="${CSS.escape(id)}"]`) ?? null

// Draws element record `copia` into its node on the slide layer in place of the old node.
function redesenharNo(copia) {
  const no = noDe(copia.id)
  if (!no) return
  if (S.editing?.id === copia.id) {
    // The live editor sits inside this node: the node only takes the new box.
    Object.assign(no.style, { left: `${copia.x}px`, top: `${copia.y}px`, width: `${copia.w}px`, height: `${copia.h}px` })
    return
  }
  const modelo = document.createElement('template')
  modelo.innerHTML = renderElement(copia, S.pres, curSlide(), { mode: 'edit', slideNum: S.cur + 1, idp: 'c' })
  const novo = modelo.content.firstElementChild
  if (!novo) return
  no.replaceWith(novo)
  shrinkToFit(novo)
}

/**
 * Gives the drawn table of `copia` its columns, rows and place in place, as
 * drawing it again would, without rebuilding its cells; false when the
 * drawn table does not have the record's columns and rows.
 */
function ajustarTabela(copia) {
  const no = noDe(copia.id)
  const tabela = no?.querySelector('table')
  const cols = tabela?.querySelectorAll('col') ?? []
  const linhas = tabela?.rows ?? []
  if (!tabela || cols.length !== copia.cols.length || linhas.length !== copia.rows.length) return false
  const largura = `${soma(copia.cols)}px`
  Object.assign(no.style, { left: `${copia.x}px`, top: `${copia.y}px`, width: largura })
  tabela.style.width = largura
  copia.cols.forEach((c, i) => { cols[i].style.width = `${c}px` })
  copia.rows.forEach((r, i) => { linhas[i].style.height = `${r}px` })
  return true
}

const redesenharTabela = (copia) => ajustarTabela(copia) || redesenharNo(copia)

function selecionadoUnico() {
  const slide = curSlide()
  if (!slide || S.sel.length !== 1) return null
  return (slide.els ?? []).find((el) => el.id === S.sel[0]) ?? null
}

/**
 * Move (copy with Ctrl or Cmd) of the selection. `aoClicar(e)` runs when the
 * pointer is released without having moved.
 */
export function startMove(e, { aoClicar } = {}) {
  const slide = curSlide()
  if (!slide) return
  const ponto = conversor()
  const z = tela.escala()
  const inicio = ponto(e)
  const selecionados = new Set(S.sel)
  const movidos = S.sel.map((id) => (slide.els ?? []).find((el) => el.id === id)).filter(Boolean)
    .map((el) => ({ el, b: tela.caixaDoElemento(el), no: noDe(el.id) }))
  if (movidos.length === 0) return
  const candidatos = (slide.els ?? []).filter((el) => !selecionados.has(el.id)).map(tela.caixaDoElemento)
  const copiar = e.ctrlKey || e.metaKey
  const passo = S.grid ? PASSO_DA_GRADE : 0
  const uniao = unionBox(movidos.map(({ b }) => boundingBox(b)))
  let moveu = false
  let delta = { dx: 0, dy: 0 }
  capturar('move', {
    mover(ev) {
      const p = ponto(ev)
      let dx = p.x - inicio.x
      let dy = p.y - inicio.y
      if (!moveu && Math.hypot(dx, dy) * z < FOLGA_DE_CLIQUE) return
      moveu = true
      if (ev.shiftKey) ({ dx, dy } = soUmEixo(dx, dy))
      let guias = { v: [], h: [] }
      if ((S.snap || S.grid) && !ev.altKey) {
        const caixa = { x: uniao.x + dx, y: uniao.y + dy, w: uniao.w, h: uniao.h }
        const s = snapOffsets(caixa, candidatos, S.pres.w, S.pres.h, ALCANCE_MOVER / z, passo)
        dx += s.dx
        dy += s.dy
        if (S.snap && S.guides) guias = { v: s.v, h: s.h }
      }
      delta = { dx, dy }
      gesto.guias = guias
      for (const { el, b, no } of movidos) {
        gesto.vivas.set(el.id, { ...b, x: b.x + dx, y: b.y + dy })
        if (no) {
          no.style.left = `${b.x + dx}px`
          no.style.top = `${b.y + dy}px`
        }
      }
      tela.drawOverlay()
    },
    soltar(ev) {
      limparEstado()
      if (!moveu) {
        tela.drawOverlay()
        aoClicar?.(ev, movidos.map(({ el }) => el.id))
        return
      }
      const { dx, dy } = delta
      if (copiar) {
        commit('Copiar', () => {
          const copias = movidos.map(({ el }) => {
            const copia = cloneElement(el)
            delete copia.ph
            copia.x = (Number(el.x) || 0) + dx
            copia.y = (Number(el.y) || 0) + dy
            return copia
          })
          slide.els.push(...copias)
          S.sel = copias.map((c) => c.id)
          S.cell = null
        })
      } else {
        commit('Mover', () => {
          for (const { el } of movidos) {
            el.x = centesimo((Number(el.x) || 0) + dx)
            el.y = centesimo((Number(el.y) || 0) + dy)
          }
        })
      }
      tela.renderCanvas()
      emit('select')
    },
  })
}

/** Resize of the single selected element by handle `alca` (nw, n, ne, e, se, s, sw, w). */
export function startResize(e, alca) {
  const el = selecionadoUnico()
  const direcao = DIRECOES[alca]
  if (!el || !direcao) return
  const slide = curSlide()
  const ponto = conversor()
  const z = tela.escala()
  const b0 = tela.caixaDoElemento(el)
  const ehTabela = el.type === 'table'
  const canto = direcao[0] !== 0 && direcao[1] !== 0
  const cols0 = ehTabela ? [...(el.cols ?? [])] : null
  const rows0 = ehTabela ? [...(el.rows ?? [])] : null
  const linhas = linhasDeEncaixe((slide.els ?? []).filter((o) => o !== el).map(tela.caixaDoElemento), S.pres.w, S.pres.h)
  let atual = null
  capturar(CURSORES[alca], {
    mover(ev) {
      const p = ponto(ev)
      const manterRazao = el.type === 'image' && canto ? !ev.shiftKey : ev.shiftKey
      const doCentro = ev.ctrlKey || ev.altKey || ev.metaKey
      let c = redimensionar(b0, alca, p, { manterRazao, doCentro })
      gesto.guias = { v: [], h: [] }
      if (S.snap && !ev.altKey && !b0.rot) {
        const s = encaixarLados(c, alca, linhas, ALCANCE_REDIMENSIONAR / z)
        c = s.caixa
        gesto.guias = { v: s.v, h: s.h }
      }
      atual = c
      gesto.vivas.set(el.id, c)
      if (ehTabela) {
        const copia = { ...el, x: c.x, y: c.y, cols: [...cols0], rows: [...rows0] }
        resizeTable(copia, c.w, c.h)
        redesenharTabela(copia)
      } else redesenharNo({ ...deepCopy(el), x: c.x, y: c.y, w: c.w, h: c.h })
      gesto.tip = { x: p.x, y: p.y, text: `${Math.round(c.w)} × ${Math.round(c.h)}` }
      tela.drawOverlay()
    },
    soltar() {
      limparEstado()
      if (!atual) {
        tela.drawOverlay()
        return
      }
      const c = atual
      commit('Redimensionar', () => {
        el.x = centesimo(c.x)
        el.y = centesimo(c.y)
        if (ehTabela) {
          el.cols = [...cols0]
          el.rows = [...rows0]
          resizeTable(el, c.w, c.h)
        }
        else {
          el.w = centesimo(c.w)
          el.h = centesimo(c.h)
          if (el.tx?.auto === 'grow' && (alca === 'n' || alca === 's')) el.tx.auto = 'none'
        }
      })
      tela.renderCanvas()
    },
  })
}

/** Rotation of the single selected element about its centre; Shift gives 15° steps. */
export function startRotate(e) {
  const el = selecionadoUnico()
  if (!el) return
  const ponto = conversor()
  const b0 = tela.caixaDoElemento(el)
  const centro = { x: b0.x + b0.w / 2, y: b0.y + b0.h / 2 }
  const no = noDe(el.id)
  let angulo = null
  capturar('grabbing', {
    mover(ev) {
      const p = ponto(ev)
      angulo = anguloDeGiro(centro, p, ev.shiftKey)
      gesto.vivas.set(el.id, { ...b0, rot: angulo })
      if (no) no.style.transform = angulo ? `rotate(${angulo}deg)` : ''
      gesto.tip = { x: p.x, y: p.y, text: `${Math.round(angulo) % 360}°` }
      tela.drawOverlay()
    },
    soltar() {
      limparEstado()
      if (angulo === null) {
        tela.drawOverlay()
        return
      }
      const rot = (Math.round(angulo * 10) / 10) % 360
      commit('Girar', () => {
        if (rot) el.rot = rot
        else delete el.rot
      })
      tela.renderCanvas()
    },
  })
}

/** Dragging end `qual` ("p1" start, "p2" end) of line `id`; Shift keeps the line on 15° steps. */
export function startLineEnd(e, qual, id) {
  const slide = curSlide()
  const el = (slide?.els ?? []).find((x) => x.id === id)
  if (!el || !S.sel.includes(id)) return
  const ponto = conversor()
  const { p1, p2 } = pontasDaLinha(el)
  let geometria = null
  capturar('crosshair', {
    mover(ev) {
      let p = ponto(ev)
      if (ev.shiftKey) p = em15Graus(qual === 'p1' ? p2 : p1, p)
      const g = geometriaDaLinha(qual === 'p1' ? p : p1, qual === 'p2' ? p : p2)
      geometria = g
      gesto.somente = id
      gesto.vivas.set(id, { x: g.x, y: g.y, w: g.w, h: g.h, rot: Number(el.rot) || 0, fh: g.fh === true, fv: g.fv === true })
      const copia = { ...deepCopy(el), x: g.x, y: g.y, w: g.w, h: g.h }
      delete copia.fh
      delete copia.fv
      if (g.fh) copia.fh = true
      if (g.fv) copia.fv = true
      redesenharNo(copia)
      tela.drawOverlay()
    },
    soltar() {
      limparEstado()
      if (!geometria) {
        tela.drawOverlay()
        return
      }
      const g = geometria
      commit('Linha', () => {
        Object.assign(el, { x: g.x, y: g.y, w: g.w, h: g.h })
        delete el.fh
        delete el.fv
        if (g.fh) el.fh = true
        if (g.fv) el.fv = true
      })
      tela.renderCanvas()
    },
  })
}

/** Dragging the boundary right of column `i` (`tipo` "col") or below row `i` ("row") of the selected table. */
export function startGrip(e, tipo, i) {
  const t = selecionadoUnico()
  if (t?.type !== 'table' || !Array.isArray(t.cols) || !Array.isArray(t.rows)) return
  const ponto = conversor()
  const inicio = ponto(e)
  const cols0 = t.cols.map(Number)
  const rows0 = t.rows.map(Number)
  const linhasDesenhadas = [...(noDe(t.id)?.querySelectorAll('tr') ?? [])]
  const alturas = rows0.map((_, k) => (linhasDesenhadas[k] ? linhasDesenhadas[k].offsetHeight : null))
  let cols = cols0
  let rows = rows0
  let moveu = false
  capturar(tipo === 'col' ? 'col-resize' : 'row-resize', {
    mover(ev) {
      const p = ponto(ev)
      moveu = true
      if (tipo === 'col') cols = arrastarColuna(cols0, i, p.x - inicio.x)
      else rows = arrastarLinha(rows0, alturas, i, p.y - inicio.y)
      gesto.vazio = true
      redesenharTabela({ ...t, cols, rows, w: soma(cols), h: soma(rows) })
      tela.drawOverlay()
    },
    soltar() {
      limparEstado()
      if (moveu) {
        commit('Tabela', () => {
          t.cols = cols
          t.rows = rows
          t.w = soma(cols)
          t.h = soma(rows)
        })
      }
      tela.renderCanvas()
    },
  })
}

/** The selection marquee from a press on the empty slide; Shift adds to the selection held at the press. */
export function startMarquee(e) {
  const slide = curSlide()
  if (!slide) return
  const ponto = conversor()
  const inicio = ponto(e)
  const base = e.shiftKey ? [...S.sel] : []
  capturar('', {
    mover(ev) {
      gesto.marquee = retanguloEntre(inicio, ponto(ev))
      tela.drawOverlay()
    },
    soltar() {
      const r = gesto.marquee
      limparEstado()
      if (r && (r.w > 3 || r.h > 3)) {
        const dentro = (slide.els ?? []).filter((el) => dentroDoRetangulo(tela.caixaDoElemento(el), r)).map((el) => el.id)
        setSel([...new Set([...base, ...dentro])])
      }
      tela.drawOverlay()
    },
  })
}

/** Drawing a text box or a shape with the armed `ferramenta`; a click gives the default size. */
export function startDrawing(e, ferramenta) {
  const ponto = conversor()
  const S0 = ponto(e)
  const ehForma = ferramenta?.kind === 'shape'
  const ehLinha = ehForma && String(ferramenta.geom ?? '').startsWith('line')
  let retangulo = null
  let ultimo = S0
  capturar('crosshair', {
    mover(ev) {
      let p = ponto(ev)
      if (ehLinha && ev.shiftKey) p = em15Graus(S0, p)
      const { dx, dy } = extensoes(S0, p, ehForma && !ehLinha && ev.shiftKey)
      ultimo = { x: S0.x + dx, y: S0.y + dy }
      retangulo = retanguloEntre(S0, ultimo)
      if (ehLinha) gesto.traco = { x1: S0.x, y1: S0.y, x2: ultimo.x, y2: ultimo.y }
      else gesto.marquee = retangulo
      tela.drawOverlay()
    },
    soltar() {
      limparEstado()
      const grande = Boolean(retangulo && (retangulo.w > 8 || retangulo.h > 8))
      tela.setTool(null)
      tela.toolDone()
      const r = grande ? retangulo : null
      const R = Math.round
      if (!ehForma) {
        const el = r ? addTextBox(R(r.x), R(r.y), R(r.w), R(r.h)) : addTextBox(R(S0.x), R(S0.y))
        tela.renderCanvas()
        if (el) tela.enterEdit(el.id, undefined, 'end')
        return
      }
      const geom = ferramenta.geom ?? 'rect'
      let el
      if (r) el = addShape(geom, R(r.x), R(r.y), R(r.w), R(r.h))
      else if (ehLinha) el = addShape(geom, R(S0.x - 60), R(S0.y), 160, 0)
      else el = addShape(geom, R(S0.x - 60), R(S0.y - 40), 120, 80)
      if (el && r && ehLinha) {
        const criado = findEl(el.id)
        commit('Linha', () => {
          if (ultimo.x < S0.x) criado.fh = true
          if (ultimo.y < S0.y) criado.fv = true
        })
      }
      tela.renderCanvas()
    },
  })
}
