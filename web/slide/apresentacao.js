// The slide show: an overlay over the whole page that shows one slide at a
// time scaled to fit, plays the slide transitions and the entrance
// animations on display frames with inline styles only, and answers keys,
// clicks, the wheel and its context menu. The same machinery runs the
// presenter layout (current slide, next slide, notes, timers), the
// transition preview and the animation preview of one slide. Timers and
// frames go through `relogio`, which a test may replace by its own clock.
import { buildClickGroups, liveAnimations } from './animacoes.js'
import { renderSlide } from './renderizador.js'
import { shrinkToFit } from './textoHtml.js'
import { linkSeguro } from './filtros.js'
import { esc } from '../shared/marcacao.js'

// ---- Clock ----

const relogioDaPagina = {
  agora: () => performance.now(),
  depois: (fn, ms) => setTimeout(fn, ms),
  cancelar: (id) => clearTimeout(id),
  quadro: (fn) => requestAnimationFrame(fn),
  cancelarQuadro: (id) => cancelAnimationFrame(id),
  aleatorio: () => Math.random(),
  horaCerta: () => new Date(),
}
let relogio = relogioDaPagina

/** Replaces the clock of timers and frames (a test's fake clock); without an argument the page's own again. */
export function usarRelogio(outro) {
  relogio = outro ? { ...relogioDaPagina, ...outro } : relogioDaPagina
}

/**
 * How the show asks for full screen and leaves it, and whether it is on:
 * the desktop shell switches the program window; in a browser the page's
 * document element. `consultar` answers true, false, or null when it cannot tell.
 */
export const telaCheia = {
  entrar: () => document.documentElement.requestFullscreen?.().catch(() => {}),
  sair: () => { if (document.fullscreenElement) document.exitFullscreen?.().catch(() => {}) },
  consultar: async () => (document.fullscreenElement ? true : null),
  /** Opens a link the show's rule let through. */
  abrirLink: (url) => { window.open(url, '_blank', 'noopener') },
}

// ---- Frames ----

/** Quadratic ease-in-out of a progress 0..1. */
export function ease(p) {
  return p < 0.5 ? 2 * p * p : 1 - ((2 - 2 * p) ** 2) / 2
}

// Numbers as CSS writes them: three decimals at most, no "-0".
const n3 = (x) => {
  const v = Math.round(x * 1000) / 1000
  return Object.is(v, -0) ? '0' : String(v)
}
const px = (x) => `${n3(x)}px`
const translacao = (x, y) => `translate(${px(x)}, ${px(y)})`

const VETORES = Object.freeze({ l: [-1, 0], r: [1, 0], u: [0, -1], d: [0, 1] })
/** The transition types `random` draws from. */
export const TIPOS_ALEATORIOS = Object.freeze(['fade', 'push', 'wipe', 'split', 'cover', 'zoom'])

/**
 * The inline styles of one transition frame at eased progress `p`: the
 * outgoing slide (`saida`), the incoming one (`entrada`) and, for flash, the
 * white sheet over the stage (`folha`, else null). Keys are CSS properties.
 */
export function transitionFrame(tipo, dir, p, w, h) {
  const [dx, dy] = VETORES[dir] ?? VETORES.l
  const saida = {}
  const entrada = {}
  let folha = null
  const q = 1 - p
  switch (tipo) {
    case 'fade':
    case 'dissolve':
      entrada.opacity = n3(p)
      break
    case 'push':
      saida.transform = translacao(dx * w * p, dy * h * p)
      entrada.transform = translacao(-dx * w * q, -dy * h * q)
      break
    case 'cover':
      entrada.transform = translacao(-dx * w * q, -dy * h * q)
      break
    case 'uncover':
    case 'reveal':
      saida['z-index'] = '3'
      saida.transform = translacao(dx * w * p, dy * h * p)
      break
    case 'wipe': {
      const v = `${n3(q * 100)}%`
      const lados = { r: `0 0 0 ${v}`, l: `0 ${v} 0 0`, d: `0 0 ${v} 0`, u: `${v} 0 0 0` }
      entrada['clip-path'] = `inset(${lados[dir] ?? lados.l})`
      break
    }
    case 'split': {
      const v = `${n3(q * 50)}%`
      entrada['clip-path'] = `inset(${v} 0 ${v} 0)`
      break
    }
    case 'zoom':
      entrada.opacity = n3(p)
      entrada.transform = `scale(${n3(0.3 + 0.7 * p)})`
      entrada['transform-origin'] = '50% 50%'
      saida.opacity = n3(q)
      break
    case 'flash':
      folha = { opacity: n3(p <= 0.5 ? 2 * p : 2 - 2 * p) }
      entrada.opacity = p >= 0.5 ? '1' : '0'
      break
    case 'blinds': {
      const faixa = `${n3(p * 100)}%`
      const mascara = `linear-gradient(to right, #000 0, #000 ${faixa}, transparent ${faixa}, transparent 100%)`
      for (const prefixo of ['-webkit-', '']) {
        entrada[`${prefixo}mask-image`] = mascara
        entrada[`${prefixo}mask-size`] = '12.5% 100%'
        entrada[`${prefixo}mask-repeat`] = 'repeat-x'
      }
      break
    }
    default:
      break
  }
  return { saida, entrada, folha }
}

/**
 * The inline styles of an entrance effect at eased progress `p` for an
 * element box {x, y, w, h} on a slide of `tamanho` {w, h}, in front of or
 * behind its `base` transform ("" when none).
 */
export function effectFrame(efeito, dir, p, caixa, tamanho, base = '') {
  const junto = (antes, depois) => [antes, depois].filter(Boolean).join(' ')
  switch (efeito) {
    case 'fade':
      return { opacity: n3(p) }
    case 'fly': {
      const { x = 0, y = 0, w = 0, h = 0 } = caixa ?? {}
      const desvio = {
        l: [-(x + w + 10), 0], r: [tamanho.w - x + 10, 0], u: [0, -(y + h + 10)], d: [0, tamanho.h - y + 10],
      }[dir] ?? [0, tamanho.h - y + 10]
      return { transform: junto(translacao(desvio[0] * (1 - p), desvio[1] * (1 - p)), base) }
    }
    case 'zoom':
      return { opacity: n3(p), transform: junto(base, `scale(${n3(0.15 + 0.85 * p)})`) }
    case 'wipe': {
      const v = `${n3((1 - p) * 100)}%`
      const lados = { l: `0 ${v} 0 0`, r: `0 0 0 ${v}`, u: `0 0 ${v} 0`, d: `${v} 0 0 0` }
      return { 'clip-path': `inset(${lados[dir] ?? lados.d})` }
    }
    default:
      return {}
  }
}

function aplicar(no, estilos) {
  for (const [k, v] of Object.entries(estilos)) no.style.setProperty(k, v)
}

/**
 * A tween of `segundos` on display frames: `aoQuadro(eased progress)` at
 * once with 0 and then on each frame, `aoFim()` when the progress reaches 1.
 * `terminar()` jumps to the last frame and ends it; `cancelar()` stops
 * without calling the end.
 */
export function tween(segundos, aoQuadro, aoFim) {
  const inicio = relogio.agora()
  const total = Math.max(1, segundos * 1000)
  let vivo = true
  let id = null
  const fim = () => {
    vivo = false
    aoFim?.()
  }
  const passo = () => {
    if (!vivo) return
    const progresso = Math.min(1, (relogio.agora() - inicio) / total)
    aoQuadro(ease(progresso))
    if (progresso >= 1) fim()
    else id = relogio.quadro(passo)
  }
  aoQuadro(0)
  id = relogio.quadro(passo)
  return {
    get vivo() { return vivo },
    terminar() {
      if (!vivo) return
      relogio.cancelarQuadro(id)
      aoQuadro(1)
      fim()
    },
    cancelar() {
      vivo = false
      relogio.cancelarQuadro(id)
    },
  }
}

// ---- Animation player ----

/**
 * The click groups of one rendered slide played on its nodes: `runNext`,
 * `undoLast`, `finishAll`, and `iniciar` for the automatic first group.
 */
export class AnimationPlayer {
  constructor(raiz, slide, pres) {
    this.groups = buildClickGroups(slide)
    this.idx = 0
    this.timers = []
    this.efeitos = []
    this.tamanho = { w: Number(pres?.w) || 1280, h: Number(pres?.h) || 720 }
    this.base = new Map()
    const elementos = new Map((slide?.els ?? []).map((el) => [el.id, el]))
    this.passos = this.groups.map((g) => g.steps.map((passo) => {
      const el = elementos.get(passo.anim.el)
      const noDoElemento = el ? raiz?.querySelector(`.el[data-id="${CSS.escape(el.id)}"]`) : null
      if (!noDoElemento) return null
      let no = noDoElemento
      if (passo.para !== undefined) {
        const paragrafo = noDoElemento.querySelectorAll('.tb p')[passo.para]
        if (paragrafo) no = paragrafo
      }
      if (!this.base.has(no)) this.base.set(no, no === noDoElemento ? no.style.transform : '')
      return { passo, no, el }
    }).filter(Boolean))
    for (const no of this.base.keys()) this.esconder(no)
  }

  esconder(no) {
    no.style.visibility = 'hidden'
    this.limpar(no)
  }

  limpar(no) {
    no.style.removeProperty('opacity')
    no.style.removeProperty('clip-path')
    no.style.transform = this.base.get(no) ?? ''
  }

  parar() {
    for (const t of this.timers) relogio.cancelar(t)
    this.timers = []
    const efeitos = this.efeitos
    this.efeitos = []
    for (const e of efeitos) e.terminar()
  }

  tocar({ passo, no, el }) {
    no.style.removeProperty('visibility')
    const { anim } = passo
    if (anim.eff === 'appear') return
    const base = this.base.get(no) ?? ''
    const caixa = { x: Number(el.x) || 0, y: Number(el.y) || 0, w: Number(el.w) || 0, h: Number(el.h) || 0 }
    const efeito = tween(Math.max(0.05, Number(anim.dur) || 0), (p) => aplicar(no, effectFrame(anim.eff, anim.dir, p, caixa, this.tamanho, base)), () => {
      this.efeitos = this.efeitos.filter((x) => x !== efeito)
      this.limpar(no)
    })
    if (efeito.vivo) this.efeitos.push(efeito)
  }

  /** Plays the next click group; false when all have been played. */
  runNext() {
    this.parar()
    if (this.idx >= this.groups.length) return false
    const passos = this.passos[this.idx]
    this.idx += 1
    for (const item of passos) {
      if (item.passo.at <= 0.001) this.tocar(item)
      else this.timers.push(relogio.depois(() => this.tocar(item), item.passo.at * 1000))
    }
    return true
  }

  /** Hides the last played group again; false when nothing has been played. */
  undoLast() {
    this.parar()
    if (this.idx === 0) return false
    this.idx -= 1
    for (const { no } of this.passos[this.idx]) this.esconder(no)
    return true
  }

  /** Every animated node in its final state, every group played. */
  finishAll() {
    this.parar()
    this.idx = this.groups.length
    for (const no of this.base.keys()) {
      no.style.removeProperty('visibility')
      this.limpar(no)
    }
  }

  /** The automatic first group, when there is one and nothing has been played. */
  iniciar() {
    if (this.idx === 0 && this.groups[0]?.auto) this.runNext()
  }
}

// ---- Layout ----

/**
 * Where the parts go for an overlay of W x H and a slide of w x h: normal
 * {escala, x, y}; presenter adds the area, the next-slide box, the notes,
 * the navigation, the elapsed time and the clock.
 */
export function showLayout(W, H, w, h, presenter = false) {
  if (!presenter) {
    const escala = Math.min(W / w, H / h)
    return { escala, x: (W - w * escala) / 2, y: (H - h * escala) / 2 }
  }
  const area = { x: 36, y: 78, w: Math.round(W * 0.6) - 36, h: H - 78 - 90 }
  const escala = Math.min(area.w / w, area.h / h)
  const L = 36 + area.w + 28
  const A = W - L - 36
  const caixa = { x: L, y: 70, w: A, h: Math.round((A * h) / w), escala: A / w }
  const topoNotas = 138 + caixa.h
  return {
    escala, x: area.x, y: area.y, area, proximo: caixa,
    notas: { x: L, y: topoNotas, w: A, h: Math.max(60, H - topoNotas - 30) },
    navegacao: { x: 36, y: area.y + h * escala + 16 },
    tempo: { x: 36, y: 48 },
    relogio: { x: 36 + area.w - 40, y: 48 },
  }
}

// ---- The show ----

/** `mudou()` runs after every change of the show on screen and when it ends. */
export const showHooks = { mudou() {} }

/** The page-wide presenter-view flag (off when the page loads; not saved). */
export const presenterView = { on: false }

let aberto = null

/** Whether a show is on screen. */
export const showIsOpen = () => aberto !== null

/** The open show's state, for tests and the state lines. */
export const showState = () => aberto && {
  posicao: aberto.pos, slide: aberto.visiveis[aberto.pos] ?? null, visiveis: [...aberto.visiveis], fim: aberto.fim,
  digitos: aberto.digitos, transicao: Boolean(aberto.transicao), capa: aberto.capa, presenter: aberto.presenter,
  grupos: aberto.frente.player ? aberto.frente.player.idx : 0,
}

const BARRA = '<button type="button" data-a="prev" title="Anterior">◀</button><span class="pg"></span>'
  + '<button type="button" data-a="next" title="Próximo">▶</button><button type="button" data-a="more" title="Mais opções">⋯</button>'
  + '<button type="button" data-a="end" title="Encerrar apresentação (Esc)">✕</button>'
const APRESENTADOR = '<div class="pv-top"><button type="button" data-a="end">Encerrar Apresentação de Slides</button></div>'
  + '<div class="pv-time">0:00:00</div><div class="pv-clock"></div>'
  + '<div class="pv-next"><div class="pv-label">Próximo slide</div><div class="pv-box"></div></div>'
  + '<div class="pv-notes"></div>'
  + '<div class="pv-nav"><button type="button" data-a="prev" title="Anterior">◀</button><span class="pvpg"></span>'
  + '<button type="button" data-a="next" title="Próximo">▶</button></div>'

const TEMPO_DA_BARRA_MS = 2500
const LIMITE_DE_MENU = 60

/**
 * Starts a show at the first visible slide at or after `indice` (the first
 * visible slide when none follows). `pres` is the presentation shown;
 * opcoes {presenter, preview, animPreview, onExit(slide index)}. Does
 * nothing when a show is open or no slide is visible; true when it started.
 */
export function startShow(pres, indice, opcoes = {}) {
  if (aberto) return false
  const slides = pres?.slides ?? []
  const preview = Boolean(opcoes.preview)
  const visiveis = slides.map((_, i) => i).filter((i) => preview || !slides[i].hidden)
  if (visiveis.length === 0) return false
  let pos = visiveis.findIndex((i) => i >= indice)
  if (pos < 0) pos = 0
  const presenter = Boolean(opcoes.presenter) && !preview && !opcoes.animPreview

  const ov = document.createElement('div')
  ov.className = `show${presenter ? ' presenter' : ''}`
  ov.tabIndex = -1
  ov.innerHTML = `<div class="sh-stage"><div class="sh-layer a"></div><div class="sh-layer b"></div><div class="sh-flash"></div><div class="sh-cover"></div></div>`
    + `<div class="sh-end">Fim da apresentação de slides. Clique para sair.</div><div class="sh-bar">${BARRA}</div>`
    + `<div class="sh-goto"></div><div class="sh-menu"></div><div class="pv-wrap">${presenter ? APRESENTADOR : ''}</div>`
  const $ = (s) => ov.querySelector(s)
  const w = Number(pres.w) || 1280
  const h = Number(pres.h) || 720
  const st = {
    pres, slides, visiveis, pos: -1, presenter, preview, animPreview: Boolean(opcoes.animPreview), onExit: opcoes.onExit,
    ov, palco: $('.sh-stage'), frente: { no: $('.sh-layer.a'), player: null }, tras: { no: $('.sh-layer.b'), player: null },
    transicao: null, fim: false, digitos: '', capa: null, timers: {}, roda: -Infinity, inicio: relogio.agora(),
    jaCheia: false, ouvintes: [],
  }
  st.palco.style.width = `${w}px`
  st.palco.style.height = `${h}px`
  aberto = st
  document.body.append(ov)

  const ouvir = (alvo, tipo, fn, captura = false) => {
    alvo.addEventListener(tipo, fn, captura)
    st.ouvintes.push(() => alvo.removeEventListener(tipo, fn, captura))
  }
  ouvir(window, 'keydown', (e) => tecla(st, e), true)
  ouvir(window, 'resize', () => {
    dispor(st)
    verificarTelaCheia(st)
  })
  ouvir(document, 'fullscreenchange', () => {
    if (document.fullscreenElement) st.jaCheia = true
    else if (st.jaCheia && relogio.agora() - st.inicio >= 1200) endShow()
  })
  ov.addEventListener('mousedown', (e) => pressionar(st, e))
  ov.addEventListener('contextmenu', (e) => e.preventDefault())
  // A link never navigates the page; the press above decides what it opens.
  ov.addEventListener('click', (e) => { if (e.target.closest('a[href]')) e.preventDefault() })
  ov.addEventListener('mousemove', () => mostrarBarra(st))
  ov.addEventListener('wheel', (e) => roda(st, e), { passive: false })

  Promise.resolve().then(() => telaCheia.entrar()).catch(() => {})
  dispor(st)
  if (st.presenter) {
    const tique = () => {
      atualizarRelogio(st)
      st.timers.relogio = relogio.depois(tique, 1000)
    }
    tique()
  }

  if (preview) {
    // The slide before the previewed one (black before the first), then the previewed slide's transition.
    st.pos = pos
    if (pos > 0) desenharCamada(st, st.frente, visiveis[pos - 1], 'pf')
    else st.frente.no.innerHTML = '<div class="sh-black"></div>'
    contadores(st)
    st.timers.preview = relogio.depois(() => {
      if (aberto !== st) return
      trazer(st, visiveis[pos], 1, false, true)
      const tr = slides[visiveis[pos]].tr
      st.timers.previewFim = relogio.depois(() => { if (aberto === st) endShow() }, (Number(tr?.dur) || 0.7) * 1000 + 900)
    }, 450)
    return true
  }
  irPara(st, pos, 1, true)
  mostrarBarra(st)
  ov.focus({ preventScroll: true })
  if (st.animPreview) {
    const proximo = () => {
      if (aberto !== st) return
      const player = st.frente.player
      if (player && player.runNext()) {
        const grupo = player.groups[player.idx - 1]
        st.timers.anim = relogio.depois(proximo, grupo.end * 1000 + 600)
      } else {
        st.timers.anim = relogio.depois(() => { if (aberto === st) endShow() }, 900)
      }
    }
    st.timers.anim = relogio.depois(proximo, 500)
  }
  return true
}

function verificarTelaCheia(st) {
  Promise.resolve(telaCheia.consultar()).then((cheia) => {
    if (aberto !== st) return
    if (cheia === true) st.jaCheia = true
    // Leaving full screen by other means ends the show, once the switch in at the start is past.
    else if (cheia === false && st.jaCheia && relogio.agora() - st.inicio >= 1200) endShow()
  }, () => {})
}

function dispor(st) {
  const W = st.ov.clientWidth || window.innerWidth
  const H = st.ov.clientHeight || window.innerHeight
  const w = Number(st.pres.w) || 1280
  const h = Number(st.pres.h) || 720
  const l = showLayout(W, H, w, h, st.presenter)
  st.palco.style.transform = `translate(${px(l.x)}, ${px(l.y)}) scale(${n3(l.escala)})`
  if (!st.presenter) return
  const pos = (sel, r, comAltura = true) => {
    const no = st.ov.querySelector(sel)
    if (!no) return
    no.style.left = px(r.x)
    no.style.top = px(r.y)
    if (r.w !== undefined) no.style.width = px(r.w)
    if (comAltura && r.h !== undefined) no.style.height = px(r.h)
  }
  pos('.pv-next', { x: l.proximo.x, y: l.proximo.y, w: l.proximo.w }, false)
  const caixa = st.ov.querySelector('.pv-box')
  caixa.style.width = px(l.proximo.w)
  caixa.style.height = px(l.proximo.h)
  st.escalaProximo = l.proximo.escala
  const desenho = caixa.firstElementChild
  if (desenho?.classList.contains('sl')) desenho.style.transform = `scale(${n3(l.proximo.escala)})`
  pos('.pv-notes', l.notas)
  pos('.pv-nav', l.navegacao)
  pos('.pv-time', l.tempo)
  pos('.pv-clock', l.relogio)
}

function desenharCamada(st, camada, indice, idp) {
  const slide = st.slides[indice]
  camada.no.innerHTML = renderSlide(st.pres, slide, { mode: 'show', slideNum: indice + 1, idp })
  const raiz = camada.no.firstElementChild
  const hl = st.pres.theme?.colors?.hlink
  if (raiz && hl) raiz.style.setProperty('--hl', hl)
  shrinkToFit(camada.no)
  camada.player = st.preview ? null : new AnimationPlayer(raiz, slide, st.pres)
}

function limparCamada(no) {
  no.removeAttribute('style')
}

function terminarTransicao(st) {
  st.transicao?.terminar()
  st.transicao = null
}

/** Brings the slide `indice` in, with its transition only going forwards. */
function trazer(st, indice, direcao, instantaneo, semPlayer = false) {
  terminarTransicao(st)
  const slide = st.slides[indice]
  let tipo = direcao === 1 ? slide.tr?.type : null
  if (tipo === 'random') tipo = TIPOS_ALEATORIOS[Math.min(TIPOS_ALEATORIOS.length - 1, Math.floor(relogio.aleatorio() * TIPOS_ALEATORIOS.length))]
  if (instantaneo || !tipo || tipo === 'none' || tipo === 'cut') {
    desenharCamada(st, st.frente, indice, 'pf')
    if (semPlayer) st.frente.player = null
    st.frente.player?.iniciar()
    return
  }
  const { frente, tras } = st
  desenharCamada(st, tras, indice, 'pb')
  if (semPlayer) tras.player = null
  tras.no.style.display = 'block'
  tras.no.style.zIndex = '2'
  frente.no.style.zIndex = '1'
  const folha = st.ov.querySelector('.sh-flash')
  const w = Number(st.pres.w) || 1280
  const h = Number(st.pres.h) || 720
  const dir = slide.tr?.dir ?? 'l'
  const segundos = Math.max(0.15, Number(slide.tr?.dur) || 0.7)
  st.transicao = tween(segundos, (p) => {
    const f = transitionFrame(tipo, dir, p, w, h)
    aplicar(frente.no, f.saida)
    aplicar(tras.no, f.entrada)
    if (f.folha) {
      folha.style.display = 'block'
      aplicar(folha, f.folha)
    }
  }, () => {
    st.transicao = null
    folha.removeAttribute('style')
    // The back layer becomes the front one; the old front is emptied and hidden.
    st.frente = tras
    st.tras = frente
    frente.no.innerHTML = ''
    frente.player = null
    limparCamada(frente.no)
    limparCamada(tras.no)
    tras.no.classList.replace('b', 'a')
    frente.no.classList.replace('a', 'b')
    st.frente.player?.iniciar()
  })
}

/** Shows position `k` (past the last: the end screen). */
function irPara(st, k, direcao, forcar = false) {
  if (k >= st.visiveis.length) {
    terminarTransicao(st)
    st.fim = true
    st.ov.classList.add('ended')
    st.ov.querySelector('.sh-end').classList.add('on')
    relogio.cancelar(st.timers.auto)
    contadores(st)
    return
  }
  st.fim = false
  st.ov.querySelector('.sh-end').classList.remove('on')
  st.ov.classList.remove('ended')
  k = Math.max(0, k)
  if (k !== st.pos || forcar) {
    st.pos = k
    trazer(st, st.visiveis[k], direcao, forcar)
  }
  contadores(st)
  avancoAutomatico(st)
}

function avancoAutomatico(st) {
  relogio.cancelar(st.timers.auto)
  if (st.preview || st.animPreview) return
  const after = st.slides[st.visiveis[st.pos]]?.tr?.after
  if (typeof after !== 'number' || !Number.isFinite(after) || after < 0) return
  st.timers.auto = relogio.depois(() => { if (aberto === st && !st.fim) irPara(st, st.pos + 1, 1) }, after * 1000 + 50)
}

function contadores(st) {
  showHooks.mudou()
  const total = st.visiveis.length
  const posicao = Math.min(st.pos, total - 1) + 1
  st.ov.querySelector('.sh-bar .pg').textContent = `${posicao} / ${total}`
  if (!st.presenter) return
  st.ov.querySelector('.pvpg').textContent = `Slide ${posicao} de ${total}`
  const atual = st.slides[st.visiveis[st.pos]]
  const notas = st.ov.querySelector('.pv-notes')
  notas.textContent = atual?.notes ? atual.notes : 'Sem Anotações.'
  const caixa = st.ov.querySelector('.pv-box')
  const seguinte = st.visiveis[st.pos + 1]
  if (seguinte === undefined || st.fim) {
    caixa.innerHTML = '<div class="pv-fim">Fim da apresentação</div>'
  } else {
    caixa.innerHTML = renderSlide(st.pres, st.slides[seguinte], { mode: 'show', slideNum: seguinte + 1, idp: 'pn' })
    const raiz = caixa.firstElementChild
    raiz.style.transformOrigin = '0 0'
    raiz.style.transform = `scale(${n3(st.escalaProximo ?? 0.25)})`
    shrinkToFit(caixa)
  }
}

const dois = (v) => String(v).padStart(2, '0')

function atualizarRelogio(st) {
  const s = Math.max(0, Math.floor((relogio.agora() - st.inicio) / 1000))
  st.ov.querySelector('.pv-time').textContent = `${Math.floor(s / 3600)}:${dois(Math.floor(s / 60) % 60)}:${dois(s % 60)}`
  const agora = relogio.horaCerta()
  st.ov.querySelector('.pv-clock').textContent = agora.toLocaleTimeString('pt-BR', { hour: '2-digit', minute: '2-digit' })
}

function mostrarBarra(st) {
  st.ov.classList.remove('nocursor')
  st.ov.querySelector('.sh-bar').classList.add('on')
  relogio.cancelar(st.timers.barra)
  st.timers.barra = relogio.depois(() => {
    if (aberto !== st) return
    st.ov.querySelector('.sh-bar').classList.remove('on')
    st.ov.classList.add('nocursor')
  }, TEMPO_DA_BARRA_MS)
}

// ---- Navigation ----

function proximo(st) {
  terminarTransicao(st)
  if (st.fim) return endShow()
  if (st.frente.player?.runNext()) return
  irPara(st, st.pos + 1, 1)
}

function anterior(st) {
  terminarTransicao(st)
  if (st.fim) return irPara(st, st.visiveis.length - 1, -1, true)
  if (st.frente.player?.undoLast()) return
  if (st.pos === 0) {
    st.frente.player?.finishAll()
    return
  }
  irPara(st, st.pos - 1, -1)
  st.frente.player?.finishAll()
}

/** Goes to position `k` as a jump: forwards when at or after the current position. */
function saltar(st, k) {
  irPara(st, k, k >= st.pos ? 1 : -1)
}

function capa(st, cor) {
  const no = st.ov.querySelector('.sh-cover')
  st.capa = st.capa === cor ? null : cor
  no.classList.toggle('on', st.capa !== null)
  no.classList.toggle('white', st.capa === 'white')
}

function digitar(st, d) {
  st.digitos += d
  mostrarDigitos(st)
  relogio.cancelar(st.timers.digitos)
  st.timers.digitos = relogio.depois(() => {
    st.digitos = ''
    mostrarDigitos(st)
  }, 4000)
}

function mostrarDigitos(st) {
  const no = st.ov.querySelector('.sh-goto')
  no.textContent = st.digitos
  no.classList.toggle('on', st.digitos !== '')
}

function irParaNumero(st) {
  const numero = Number(st.digitos)
  st.digitos = ''
  relogio.cancelar(st.timers.digitos)
  mostrarDigitos(st)
  const k = st.visiveis.findIndex((i) => i + 1 >= numero)
  if (k >= 0) saltar(st, k)
}

function tecla(st, e) {
  if (aberto !== st) return
  // Nothing else on the page sees a key while the show is up.
  e.stopPropagation()
  e.preventDefault()
  const k = e.key
  if (k !== 'Escape' && (e.ctrlKey || e.metaKey || e.altKey)) return
  fecharMenu(st)
  if (st.capa && k !== 'Escape') {
    capa(st, st.capa)
    return
  }
  if (k === 'Escape') return endShow()
  if (st.preview) return
  if (['ArrowRight', 'ArrowDown', 'PageDown', ' ', 'n', 'N'].includes(k)) return proximo(st)
  if (k === 'Enter') return st.digitos ? irParaNumero(st) : proximo(st)
  if (['ArrowLeft', 'ArrowUp', 'PageUp', 'p', 'P'].includes(k)) return anterior(st)
  if (k === 'Backspace') {
    if (st.fim || !st.digitos) return anterior(st)
    st.digitos = st.digitos.slice(0, -1)
    return mostrarDigitos(st)
  }
  if (k === 'Home') return irPara(st, 0, -1)
  if (k === 'End') return saltar(st, st.visiveis.length - 1)
  if (k === 'b' || k === 'B' || k === '.') return capa(st, 'black')
  if (k === 'w' || k === 'W' || k === ',') return capa(st, 'white')
  if (/^[0-9]$/.test(k)) digitar(st, k)
}

function roda(st, e) {
  e.preventDefault()
  if (st.preview) return
  const agora = relogio.agora()
  if (agora - st.roda < 350 || e.deltaY === 0) return
  st.roda = agora
  if (e.deltaY > 0) proximo(st)
  else anterior(st)
}

function pressionar(st, e) {
  if (e.target.closest('.sh-menu')) {
    e.stopPropagation()
    return
  }
  fecharMenu(st)
  if (e.button === 2) {
    e.preventDefault()
    return abrirMenu(st, e.clientX, e.clientY)
  }
  if (e.button !== 0) return
  const botao = e.target.closest('button[data-a]')
  if (botao) {
    e.preventDefault()
    const a = botao.dataset.a
    if (a === 'prev') anterior(st)
    else if (a === 'next') proximo(st)
    else if (a === 'end') endShow()
    else if (a === 'more') {
      const r = botao.getBoundingClientRect()
      abrirMenu(st, r.left, r.top - 200)
    }
    return
  }
  // A jump goes to its slide when the show shows it.
  const salto = e.target.closest('a[data-salto]')
  if (salto) {
    e.preventDefault()
    const k = st.visiveis.findIndex((i) => st.slides[i]?.id === salto.dataset.salto)
    if (k >= 0) saltar(st, k)
    return
  }
  // Links open in the system's browser when the renderer's rule lets them; nothing else happens.
  const link = e.target.closest('a[href]')
  if (link) {
    e.preventDefault()
    const url = linkSeguro(link.getAttribute('href'))
    if (url) telaCheia.abrirLink(url)
    return
  }
  // The presenter's notes are for reading and selecting.
  if (e.target.closest('.pv-notes')) return
  if (st.preview) return
  if (st.capa) return capa(st, st.capa)
  if (st.fim) return endShow()
  const slide = st.slides[st.visiveis[st.pos]]
  const player = st.frente.player
  const tudoTocado = !player || player.idx >= player.groups.length
  if (slide?.tr?.click === false && tudoTocado) return
  proximo(st)
}

function fecharMenu(st) {
  const menu = st.ov.querySelector('.sh-menu')
  if (!menu.classList.contains('on')) return
  menu.classList.remove('on')
  menu.innerHTML = ''
}

/** The context menu's rows: [label, action] or null for a separator. */
export function menuRows(visiveis, pos) {
  return [
    ['Próximo', 'next'], ['Anterior', 'prev'], null, ['Tela Preta', 'black'], ['Tela Branca', 'white'], null,
    ...visiveis.slice(0, LIMITE_DE_MENU).map((i, k) => [`Ir para o slide ${i + 1}`, `goto:${k}`]),
    null, ['Encerrar Apresentação', 'end'],
  ]
}

function abrirMenu(st, x, y) {
  const linhas = menuRows(st.visiveis, st.pos)
  const menu = st.ov.querySelector('.sh-menu')
  menu.innerHTML = linhas.map((l) => (l ? `<div class="mi" data-m="${esc(l[1])}">${esc(l[0])}</div>` : '<div class="msep"></div>')).join('')
  const W = st.ov.clientWidth
  const H = st.ov.clientHeight
  menu.style.left = px(Math.min(x, W - 220))
  menu.style.top = px(Math.max(4, Math.min(y, H - Math.min(380, linhas.length * 27 + 8))))
  menu.classList.add('on')
  menu.onclick = (e) => {
    const item = e.target.closest('.mi')
    if (!item) return
    fecharMenu(st)
    const acao = item.dataset.m
    if (acao === 'next') proximo(st)
    else if (acao === 'prev') anterior(st)
    else if (acao === 'black' || acao === 'white') capa(st, acao)
    else if (acao === 'end') endShow()
    else if (acao.startsWith('goto:')) saltar(st, Number(acao.slice(5)))
  }
}

/** Ends the open show: the overlay goes, full screen ends and `onExit` gets the slide on screen. */
export function endShow() {
  const st = aberto
  if (!st) return
  terminarTransicao(st)
  st.frente.player?.parar()
  for (const t of Object.values(st.timers)) relogio.cancelar(t)
  for (const parar of st.ouvintes) parar()
  const indice = st.visiveis[Math.min(Math.max(st.pos, 0), st.visiveis.length - 1)]
  st.ov.remove()
  aberto = null
  Promise.resolve().then(() => telaCheia.sair()).catch(() => {})
  showHooks.mudou()
  st.onExit?.(indice)
}

/** Whether the slide has an animation the show can play. */
export const slideTemAnimacoes = (slide) => liveAnimations(slide).length > 0
