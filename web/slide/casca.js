// The presentation editor's window on the shared frame: the work area with
// the thumbnails pane, the stage, the sorter, the notes and the reading bar;
// the status bar with the slide counter, the views and the zoom bar; the
// hook records the lower layers call; the page's one key listener and one
// redraw per animation frame after the store's events; the quick access
// save, undo and redo, the renaming title, the notes box and the clipboard
// listeners; the ribbon with its tabs, galleries, check boxes and fields,
// which the redraw brings in line with the editor, and the command search.
import { montarMoldura } from '../shared/moldura.js'
import { icon } from '../shared/icones.js'
import { modalAberto } from '../shared/caixas.js'
import { S, canRedo, commit, curSlide, gotoSlide, on } from './documento.js'
import {
  canvasRect, effectiveZoom, exitEdit, getEditor, hooks as canvasHooks, initCanvas, onKey as teclaDaTela, renderCanvas, setZoom,
} from './tela.js'
import { aoVoltarDaClassificacao, initThumbs, refreshThumbs, renderSorter, thumbsKey } from './miniaturas.js'
import { PRODUCT_NAME, fileHooks, renamePresentation, scheduleDraft } from './ciclo.js'
import { SlideCommands, instalarAreaDeTransferencia, pickPicture, plataforma as plataformaDoMapa, runCommand, runShortcut, ui as uiDosComandos } from './comandos.js'
import { ganchoRecuperacao } from '../shared/recuperacao/interface.js'
import { detectFonts, editorCanRedo, editorCanUndo } from './editorTexto.js'
import { showIsOpen } from './apresentacao.js'
import { fillDesignGalleries, hideUnbuilt, ribbonPanels } from './faixa.js'
import { applyFontBox, onRibbonCheck, onRibbonField, refreshRibbonState, routeGalleryClick } from './estadoFaixa.js'
import { applyPainter } from './comandos.js'
import { SlideMenus, openSlideMenu } from './menus.js'
import { criarPainelFundo } from './painelFundo.js'
import { criarPainelAnimacao } from './painelAnimacao.js'

/** UiHooks: the members this window offers the command layer. */
export const uiHooks = {
  toast() {},
  setView() {},
  applyNotes() {},
  showTab() {},
  fmtPane() {},
  animPane() {},
  zoomBar() {},
  refresh() {},
  openBackstage() {},
  /** Whether the rich-text editor of the text being edited can undo (false when none is open). */
  editorCanUndo: () => false,
}

/** Notes typed are stored this long after the last key. */
const ESPERA_NOTAS_MS = 700
/** The format painter applies this long after a mouse release (the selection has settled by then). */
const ESPERA_PINCEL_MS = 30

const trabalho = () => `<main id="workspace" class="workspace" data-mode="normal">
  <aside id="thumbs" class="thumbs" aria-label="Miniaturas dos slides"></aside>
  <div id="center" class="center">
    <div id="stage" class="stage"></div>
    <div id="sorter" class="sorter"></div>
    <div id="splitter" class="splitter"></div>
    <div id="notes" class="notes"><textarea id="notesTa" placeholder="Clique para adicionar anotações" spellcheck="true" lang="pt-BR" readonly></textarea></div>
    <div id="readingBar" class="reading-bar">
      <button type="button" data-rd="prev" title="Anterior">◀</button><span id="rdPg"></span><button type="button" data-rd="next" title="Próximo">▶</button>
      <button type="button" data-rd="play" title="Apresentação de Slides">${icon('playS', 'S')}</button>
    </div>
  </div>
  <aside id="fmtPane" class="fmt-pane"></aside>
</main>`

const status = () => `<span id="stSlide" class="it">Slide 1 de 1</span>
<span class="it" title="Verificação ortográfica">${icon('doc', 'S')}</span>
<button type="button" class="it" title="Idioma">Português (Brasil)</button>
<span class="grow"></span>
<button type="button" id="stNotes" class="it active" title="Anotações">${icon('notesView', 'L')} Anotações</button>
<div class="views">
  <button type="button" class="it active" data-view="normal" title="Normal">${icon('normalView', 'L')}</button>
  <button type="button" class="it" data-view="sorter" title="Classificação de Slides">${icon('sorterView', 'L')}</button>
  <button type="button" class="it" data-view="reading" title="Modo de Leitura">${icon('readingView', 'L')}</button>
  <button type="button" class="it" data-view="show" title="Apresentação de Slides">${icon('playS', 'S')}</button>
</div>
<div class="zoom">
  <button type="button" id="zMinus" class="zb" title="Diminuir zoom">−</button>
  <input type="range" id="zRange" min="10" max="400" value="100" step="1" aria-label="Zoom">
  <button type="button" id="zPlus" class="zb" title="Aumentar zoom">+</button>
  <span id="zPct" class="pct">100%</span>
  <button type="button" id="zFit" class="zb" title="Ajustar slide à janela atual">${icon('zoomFit', 'L')}</button>
</div>`

/**
 * Builds the window into `raiz` (#app) and fills the hook records.
 * Options: desktop (inside the desktop host), plataforma (for tests),
 * aoRedesenhar() after each redraw, backstage (the frame's "Arquivo" view).
 */
export function montarCasca(raiz, { desktop = false, plataforma, aoRedesenhar, backstage } = {}) {
  if (plataforma !== undefined) plataformaDoMapa.mac = /Mac|iPhone|iPad/.test(plataforma)
  // The redraw after a menu opens tells the host tests where its entries are.
  const menusComRedesenho = Object.fromEntries(Object.entries(SlideMenus).map(([id, abrir]) => [id, (ancora) => {
    abrir(ancora)
    refresh()
  }]))
  const moldura = montarMoldura(raiz, {
    programa: 'ppt', produto: PRODUCT_NAME, trabalho: trabalho(), status: status(), desktop, plataforma,
    paineis: ribbonPanels(plataforma), comandos: SlideCommands, menus: menusComRedesenho, aposComando: () => refresh(), backstage,
    aoMarcar: (chave, marcado) => onRibbonCheck(chave, marcado),
    outros: (e) => routeGalleryClick(e.target),
    aoTrocarAba: (nome) => {
      if (nome === 'design') fillDesignGalleries(raiz)
      refresh()
    },
    aoEscaparBusca: () => getEditor()?.commands.focus(),
  })
  const ribbon = raiz.querySelector('#ribbon')
  hideUnbuilt(ribbon, SlideMenus)
  raiz.insertAdjacentHTML('beforeend', '<div id="busy" class="busy-ov"><div>Aguarde…</div></div>')
  for (const [aba, id] of [['tableD', 'tabTableD'], ['table', 'tabTable'], ['format', 'tabFormat']]) {
    const botao = raiz.querySelector(`#tabs [data-tab="${aba}"]`)
    if (botao) botao.id = id
  }
  const $ = (id) => raiz.querySelector(`#${id}`)
  const el = {
    workspace: $('workspace'), stage: $('stage'), thumbs: $('thumbs'), sorter: $('sorter'), notes: $('notes'),
    notesTa: $('notesTa'), splitter: $('splitter'), stSlide: $('stSlide'), rdPg: $('rdPg'), stNotes: $('stNotes'),
    zRange: $('zRange'), zPct: $('zPct'), busy: $('busy'),
  }

  const toast = (texto) => moldura.mostrarToast(texto)
  uiHooks.toast = toast
  canvasHooks.toast = toast
  canvasHooks.shortcut = (e) => runShortcut(e)
  // Menu ids open at the thumbnails pane (the layouts) or the status bar's notes button.
  canvasHooks.cmd = (id) => runCommand(id)
    || openSlideMenu(id, id === 'layoutMenu' ? raiz.querySelector('#thumbs') : raiz.querySelector('#stNotes'))
  canvasHooks.pickImage = () => pickPicture()
  $('docTitle').addEventListener('click', () => renamePresentation())
  Object.assign(fileHooks, {
    toast,
    setTitle: (titulo) => moldura.definirTitulo(titulo),
    saveState: (texto) => { $('saveState').textContent = texto },
    closeBackstage: () => moldura.fecharBackstage(),
    busy: (ligado, texto) => {
      el.busy.firstElementChild.textContent = texto || 'Aguarde…'
      el.busy.classList.toggle('on', Boolean(ligado))
    },
  })

  initCanvas(el.stage)
  initThumbs(el.thumbs, el.sorter)
  // The page's own faces (the metric substitutes of the office fonts) measure
  // as themselves only once loaded, and measuring is what starts their loading:
  // the list is taken again when the page's fonts are ready.
  detectFonts()
  document.fonts?.ready.then(() => detectFonts())
  aoVoltarDaClassificacao(() => uiHooks.setView('normal'))
  canvasHooks.toolDone = () => uiHooks.refresh()

  // View modes
  function setView(modo) {
    if (!['normal', 'sorter', 'reading'].includes(modo)) return
    // The text being edited stays in its element.
    if (modo !== 'normal' && S.editing) exitEdit()
    S.mode = modo
    el.workspace.dataset.mode = modo
    if (modo === 'sorter') renderSorter()
    else {
      renderCanvas()
      refreshThumbs()
    }
    if (modo !== 'normal') S.sel = []
    applyNotes()
    refresh()
  }
  function applyNotes() {
    const aberto = S.notesOpen && S.mode === 'normal'
    el.notes.classList.toggle('closed', !aberto)
    el.splitter.classList.toggle('closed', !aberto)
    el.stNotes.classList.toggle('active', S.notesOpen)
    setZoom(S.zoom)
  }
  uiHooks.setView = setView
  uiHooks.applyNotes = applyNotes

  // Zoom bar
  function zoomBar() {
    const p = Math.round(effectiveZoom() * 100)
    el.zRange.value = String(Math.min(Math.max(p, 10), 400))
    el.zPct.textContent = `${p}%`
  }
  uiHooks.zoomBar = zoomBar
  const porcento = () => Math.round(effectiveZoom() * 100)
  el.zRange.addEventListener('input', () => { setZoom(Number(el.zRange.value)); zoomBar() })
  $('zMinus').addEventListener('click', () => { setZoom(porcento() - 10); zoomBar() })
  $('zPlus').addEventListener('click', () => { setZoom(porcento() + 10); zoomBar() })
  $('zFit').addEventListener('click', () => { setZoom(0); zoomBar() })

  el.stNotes.addEventListener('click', () => runCommand('notesToggle'))
  raiz.querySelector('.views').addEventListener('click', (e) => {
    const botao = e.target.closest('[data-view]')
    if (botao?.dataset.view === 'show') runCommand('showCurrent')
    else if (botao) setView(botao.dataset.view)
  })
  $('readingBar').addEventListener('click', (e) => {
    const botao = e.target.closest('[data-rd]')
    if (botao?.dataset.rd === 'prev') gotoSlide(S.cur - 1)
    else if (botao?.dataset.rd === 'next') gotoSlide(S.cur + 1)
    else if (botao?.dataset.rd === 'play') runCommand('showCurrent')
  })
  // Buttons of the ribbon's galleries and of the status and reading bars never take the focus away.
  raiz.addEventListener('mousedown', (e) => {
    if (e.target.closest?.('.tr-item, .gscroll button, .shape-gal button, .statusbar button.it, .reading-bar button, .zb')
      && !e.target.closest('input, select, textarea')) e.preventDefault()
  })

  // Ribbon fields: the font boxes apply on Enter; the number boxes on change, which Enter fires by leaving them.
  for (const id of ['fontName', 'fontSize']) {
    const caixa = $(id)
    caixa.addEventListener('focus', () => caixa.select())
    caixa.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault()
        applyFontBox(id, caixa.value)
      } else if (e.key === 'Escape') {
        e.preventDefault()
        caixa.blur()
        refresh()
        getEditor()?.commands.focus()
      }
    })
  }
  for (const id of ['fmtW', 'fmtH', 'trDur', 'trAfter', 'animDur', 'animDelay']) {
    const caixa = $(id)
    caixa.addEventListener('focus', () => caixa.select())
    caixa.addEventListener('change', () => onRibbonField(id, caixa.value))
    caixa.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault()
        caixa.blur()
      }
    })
  }
  // The format painter applies 30 ms after each mouse release.
  document.addEventListener('mouseup', () => setTimeout(() => applyPainter(), ESPERA_PINCEL_MS))

  // Splitter: the notes pane's height follows the pointer, between 36 px and 60 % of the window.
  el.splitter.addEventListener('mousedown', (e) => {
    e.preventDefault()
    const y0 = e.clientY
    const h0 = el.notes.offsetHeight
    const mover = (m) => {
      el.notes.style.height = `${Math.round(Math.min(Math.max(h0 + y0 - m.clientY, 36), window.innerHeight * 0.6))}px`
    }
    const soltar = () => {
      document.removeEventListener('mousemove', mover, true)
      document.removeEventListener('mouseup', soltar, true)
      setZoom(S.zoom)
    }
    document.addEventListener('mousemove', mover, true)
    document.addEventListener('mouseup', soltar, true)
  })

  // Notes: what is typed is stored 700 ms after the last key, on the slide it
  // was typed on, as steps "Anotações" that merge within 900 ms.
  const notas = { slide: '', relogio: null, pendente: null }
  el.notesTa.readOnly = false
  function guardarNotas() {
    clearTimeout(notas.relogio)
    notas.relogio = null
    const pendente = notas.pendente
    notas.pendente = null
    if (!pendente) return
    const slide = S.pres.slides.find((s) => s.id === pendente.id)
    if (!slide || (slide.notes ?? '') === pendente.texto) return
    commit('Anotações', () => {
      if (pendente.texto) slide.notes = pendente.texto
      else delete slide.notes
    }, { coalesce: true })
  }
  el.notesTa.addEventListener('focus', () => { S.zone = 'notes' })
  el.notesTa.addEventListener('mousedown', () => { S.zone = 'notes' })
  el.notesTa.addEventListener('keydown', (e) => e.stopPropagation())
  el.notesTa.addEventListener('input', () => {
    notas.pendente = { id: notas.slide, texto: el.notesTa.value }
    clearTimeout(notas.relogio)
    notas.relogio = setTimeout(guardarNotas, ESPERA_NOTAS_MS)
  })
  el.notesTa.addEventListener('blur', guardarNotas)
  function carregarNotas() {
    const slide = curSlide()
    if (!slide) return
    if (notas.slide !== slide.id || document.activeElement !== el.notesTa) {
      // Leaving a slide stores what was typed on it first.
      if (notas.slide !== slide.id && notas.pendente) guardarNotas()
      el.notesTa.value = slide.notes ?? ''
      notas.slide = slide.id
    }
  }

  // One redraw per animation frame, however many events came.
  const redesenho = { pendente: false, vezes: 0 }
  function redesenhar() {
    redesenho.pendente = false
    redesenho.vezes += 1
    refreshRibbonState(raiz)
    const texto = `Slide ${S.cur + 1} de ${S.pres.slides.length}`
    el.stSlide.textContent = texto
    el.rdPg.textContent = texto
    for (const b of raiz.querySelectorAll('[data-view]')) b.classList.toggle('active', b.dataset.view === S.mode)
    carregarNotas()
    zoomBar()
    const redo = raiz.querySelector('.qbtn[data-cmd="redo"]')
    if (redo) redo.disabled = !(editorCanRedo() || canRedo())
    if (ribbon.querySelector('.panel.active')?.dataset.panel === 'design') fillDesignGalleries(raiz)
    aoRedesenhar?.()
  }
  function refresh() {
    if (redesenho.pendente) return
    redesenho.pendente = true
    requestAnimationFrame(redesenhar)
  }
  uiHooks.refresh = refresh
  uiHooks.editorCanUndo = editorCanUndo
  uiHooks.showTab = (id) => {
    moldura.selecionarAba(id)
    refresh()
  }

  // The page's one key listener.
  document.addEventListener('keydown', (e) => {
    // The show answers its own keys.
    if (showIsOpen() || e.defaultPrevented) return
    // Fields keep their keys, except F5, which starts the show (the notes box stops every key itself).
    if (e.target.closest?.('input, select, textarea')) {
      if (e.key === 'F5') runShortcut(e)
      return
    }
    if (modalAberto(document) || moldura.backstageAberto()) return
    if (e.target.closest?.('[contenteditable="true"]')) return
    if (runShortcut(e)) return
    if (S.mode === 'sorter' && thumbsKey(e)) return refresh()
    if (S.mode === 'reading') {
      if (e.key === 'ArrowRight' || e.key === 'PageDown' || e.key === ' ') {
        e.preventDefault()
        gotoSlide(S.cur + 1)
      } else if (e.key === 'ArrowLeft' || e.key === 'PageUp') {
        e.preventDefault()
        gotoSlide(S.cur - 1)
      }
      return
    }
    if (thumbsKey(e) || teclaDaTela(e)) return refresh()
    if (e.key === 'PageDown' || e.key === 'PageUp') {
      e.preventDefault()
      gotoSlide(S.cur + (e.key === 'PageDown' ? 1 : -1))
    }
  })
  instalarAreaDeTransferencia(document, { backstageAberto: () => moldura.backstageAberto() })
  // Side pane: one host, the background pane (kind "bg") or the animation pane (kind "anim").
  const painel = $('fmtPane')
  const fundo = criarPainelFundo(painel)
  const animacao = criarPainelAnimacao(painel, { reproduzir: () => runCommand('animPreview') })
  uiHooks.fmtPane = (aberto) => { painel.dataset.kind = 'bg'; fundo(aberto) }
  uiHooks.animPane = (aberto) => { painel.dataset.kind = 'anim'; animacao(aberto) }
  Object.assign(uiDosComandos, { toast, setView, refresh, applyNotes, zoomBar, showTab: uiHooks.showTab, fmtPane: uiHooks.fmtPane, animPane: uiHooks.animPane })

  on('change', (rotulo) => {
    refresh()
    if (rotulo !== undefined && rotulo !== 'load') {
      scheduleDraft()
      ganchoRecuperacao.alterou()
    }
  })
  on('select', () => {
    refresh()
    applyPainter()
  })
  on('view', refresh)
  on('load', () => {
    notas.slide = ''
    refresh()
    ganchoRecuperacao.substituido()
  })

  return {
    moldura, el, uiHooks, setView, refresh, zoomBar,
    /** Redraws done so far (tests check that a burst of events gives one). */
    redesenhos: () => redesenho.vezes,
    /** Stores the notes being typed now (tests). */
    guardarNotas,
    canvasRect,
  }
}
