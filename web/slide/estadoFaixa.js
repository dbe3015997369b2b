// The ribbon at work: what it shows of the editor (pressed toggles, font and
// size boxes, contextual tabs, gallery marks, transition and animation
// fields, check boxes, undo and redo), the clicks on its galleries, its check
// boxes and its fields with their one number rule.
import { S, canRedo, canUndo, commit, curSlide, selEls } from './documento.js'
import { applyTheme, applyVariant, selTable, setAnimation, setSize, tweakAnimation } from './acoes.js'
import { editorCanUndo, formatRuns, formatState } from './editorTexto.js'
import { drawOverlay } from './tela.js'
import { ANIM_STARTS, DEFAULT_TRANSITION } from './animacoes.js'
import { armShapeTool, changeTransition, runCommand, setTransitionType, ui } from './comandos.js'
import { presenterView } from './apresentacao.js'
import { decimalComma, readFieldNumber } from './formatos.js'

const limitar = (v, min, max) => Math.min(Math.max(v, min), max)
const decimal = decimalComma
const cm = (px) => decimal((px * 2.54) / 96, 2)

/** Width and height of an element in px (a table's are the sums of its columns and rows). */
function tamanho(el) {
  if (el.type === 'table') {
    const soma = (v) => (v ?? []).reduce((s, x) => s + (Number(x) || 0), 0)
    return [soma(el.cols), soma(el.rows)]
  }
  return [Number(el.w) || 0, Number(el.h) || 0]
}

/** The animation of the single selected element: the first of the slide for it; null otherwise. */
function animacaoSelecionada() {
  if (S.sel.length !== 1) return null
  const slide = curSlide()
  return (slide?.anims ?? []).find((a) => a.el === S.sel[0]) ?? null
}

const ROTULO_INICIO = Object.fromEntries(ANIM_STARTS.map((a) => [a.id, a.label]))

/** Brings every stateful control of the ribbon in line with the editor. */
export function refreshRibbonState(raiz = document) {
  const ativo = document.activeElement
  const escrever = (el, texto) => { if (el && el !== ativo && el.value !== texto) el.value = texto }
  const $ = (id) => raiz.querySelector(`#${id}`)
  const f = formatState()
  const bu = f?.bu ?? 'none'
  const numeracao = typeof bu === 'string' && bu.startsWith('n:')
  const estados = {
    bold: f?.bold, italic: f?.italic, underline: f?.underline, strike: f?.strike, sub: f?.sub, sup: f?.sup,
    bullets: Boolean(f) && bu !== 'none' && !numeracao, numbering: Boolean(f) && numeracao,
    alignL: f?.al === 'l', alignC: f?.al === 'c', alignR: f?.al === 'r', alignJ: f?.al === 'j',
    vNormal: S.mode === 'normal', vSorter: S.mode === 'sorter', vReading: S.mode === 'reading',
    notes: S.notesOpen, spell: S.spell,
  }
  for (const el of raiz.querySelectorAll('#ribbon [data-active]')) el.classList.toggle('active', Boolean(estados[el.dataset.active]))
  escrever($('fontName'), f?.font ?? '')
  escrever($('fontSize'), Number.isFinite(f?.sz) ? decimal(f.sz, 1) : '')

  // Contextual tabs
  const els = selEls()
  const umaTabela = els.length === 1 && els[0].type === 'table'
  const umaImagem = els.length === 1 && els[0].type === 'image'
  const abaFormato = $('tabFormat')
  if (abaFormato) {
    abaFormato.classList.toggle('hidden', !(els.length > 0 && !umaTabela))
    abaFormato.textContent = umaImagem ? 'Formato da Imagem' : 'Formato da Forma'
  }
  for (const id of ['tabTable', 'tabTableD']) $(id)?.classList.toggle('hidden', !umaTabela)
  for (const el of raiz.querySelectorAll('#ribbon [data-only="image"]')) el.classList.toggle('off', !umaImagem)

  if (els.length === 1) {
    const [w, h] = tamanho(els[0])
    escrever($('fmtW'), cm(w))
    escrever($('fmtH'), cm(h))
  }
  if (umaTabela) {
    const estilo = els[0].style ?? {}
    for (const chave of ['head', 'band', 'first']) {
      const caixa = raiz.querySelector(`#ribbon [data-chk="t${chave[0].toUpperCase()}${chave.slice(1)}"]`)
      if (caixa) caixa.checked = Boolean(estilo[chave])
    }
  }
  const abaAtiva = raiz.querySelector('#tabs .tab.active')
  if (abaAtiva?.classList.contains('hidden')) raiz.querySelector('#tabs .tab[data-tab="home"]')?.click()

  // Animation of the single selected element
  const anim = animacaoSelecionada()
  for (const item of raiz.querySelectorAll('#ribbon .tr-item[data-anim]')) item.classList.toggle('on', item.dataset.anim === (anim?.eff ?? 'none'))
  escrever($('animDur'), anim && Number.isFinite(anim.dur) ? `${decimal(anim.dur)} s` : '')
  escrever($('animDelay'), anim ? `${decimal(Number(anim.delay) || 0)} s` : '')
  const inicio = $('animStartTxt')
  if (inicio) inicio.textContent = ROTULO_INICIO[anim?.start ?? 'click'] ?? 'Ao Clicar'

  // Transition of the current slide
  const tr = curSlide()?.tr ?? null
  for (const item of raiz.querySelectorAll('#ribbon .tr-item[data-tr]')) item.classList.toggle('on', item.dataset.tr === (tr?.type ?? 'none'))
  escrever($('trDur'), `${decimal(Number.isFinite(tr?.dur) ? tr.dur : DEFAULT_TRANSITION.dur)} s`)
  const marcar = (chave, valor) => { const c = raiz.querySelector(`#ribbon [data-chk="${chave}"]`); if (c) c.checked = Boolean(valor) }
  marcar('trClick', !tr || tr.click !== false)
  const temApos = Boolean(tr) && typeof tr.after === 'number'
  marcar('trAfterOn', temApos)
  escrever($('trAfter'), temApos ? `${decimal(tr.after)} s` : '00,00 s')

  marcar('grid', S.grid)
  marcar('guides', S.guides)
  marcar('snap', S.snap)
  marcar('presenter', presenterView.on)

  const desfazer = raiz.querySelector('.qat [data-cmd="undo"]')
  if (desfazer) desfazer.disabled = !(canUndo() || editorCanUndo())
  const refazer = raiz.querySelector('.qat [data-cmd="redo"]')
  if (refazer) refazer.disabled = !canRedo()
}

/** Check boxes of the ribbon: key → effect of the box's state. */
export function onRibbonCheck(chave, marcado) {
  switch (chave) {
    case 'grid':
      S.grid = marcado
      drawOverlay()
      break
    case 'guides': S.guides = marcado; break
    case 'snap': S.snap = marcado; break
    case 'presenter': presenterView.on = marcado; break
    case 'tHead': case 'tBand': case 'tFirst': {
      const t = selTable()
      if (!t) break
      const campo = chave.slice(1).toLowerCase()
      const id = t.id
      commit('Estilo de Tabela', () => {
        const alvo = curSlide()?.els.find((e) => e.id === id)
        if (!alvo) return
        alvo.style = { ...(alvo.style ?? {}), [campo]: marcado }
      })
      break
    }
    case 'trClick': changeTransition((tr) => { tr.click = marcado }); break
    case 'trAfterOn': changeTransition((tr) => {
      if (marcado) tr.after = typeof tr.after === 'number' ? tr.after : 5
      else delete tr.after
    }); break
    default: return
  }
  ui.refresh()
}

/** A field's change: applies its text, read by the number rule, within the field's bounds. */
export function onRibbonField(id, texto) {
  const v = readFieldNumber(texto)
  switch (id) {
    case 'fmtW': case 'fmtH': {
      const px = (v * 96) / 2.54
      if (!Number.isFinite(px) || px <= 4) break
      if (id === 'fmtW') setSize(px, undefined)
      else setSize(undefined, px)
      break
    }
    case 'trDur': changeTransition((tr) => { tr.dur = limitar(v, 0.1, 60) }); break
    case 'trAfter':
      // No upper bound: a reading too long for a number changes nothing.
      if (Number.isFinite(v)) changeTransition((tr) => { tr.after = Math.max(0, v) })
      break
    case 'animDur': tweakAnimation({ dur: limitar(v, 0.05, 60) }); break
    case 'animDelay': tweakAnimation({ delay: limitar(v, 0, 60) }); break
    default: return
  }
  ui.refresh()
}

/** Enter in the font boxes: the name (not empty) or the size (0 < size < 1639) for the selection. */
export function applyFontBox(id, texto) {
  if (id === 'fontName') {
    const nome = String(texto ?? '').trim()
    if (nome) formatRuns({ f: nome })
  } else if (id === 'fontSize') {
    const sz = readFieldNumber(texto)
    if (sz > 0 && sz < 1639) formatRuns({ sz })
  }
  ui.refresh()
}

/** Clicks on the gallery attributes; true when one was handled. */
export function routeGalleryClick(alvo) {
  const com = (atributo) => alvo.closest(`[${atributo}]`)
  let el
  if ((el = com('data-shape'))) armShapeTool(el.dataset.shape)
  else if ((el = com('data-theme'))) applyTheme(el.dataset.theme, 0)
  else if ((el = com('data-variant'))) applyVariant(Number(el.dataset.variant))
  else if ((el = com('data-tr'))) {
    const tipo = el.dataset.tr
    setTransitionType(tipo)
    if (tipo !== 'none') runCommand('trPreview')
  } else if ((el = com('data-anim'))) {
    if (S.sel.length === 0) ui.toast('Selecione um objeto para animar')
    else {
      setAnimation(el.dataset.anim)
      if (el.dataset.anim !== 'none') runCommand('animPreview')
    }
  } else if ((el = com('data-galscroll'))) {
    const [id, dir] = el.dataset.galscroll.split(':')
    document.getElementById(id)?.scrollBy({ left: Number(dir) * 220, behavior: 'smooth' })
  } else return false
  ui.refresh()
  return true
}
