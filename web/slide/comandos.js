// The command layer of the presentation editor: the named commands the
// title bar, the context menus and the keys run (SlideCommands), the
// keyboard map with its two tables (Ctrl elsewhere, Cmd on macOS), the
// clipboard listeners with the signature rule, the paste procedure and the
// picture readers. Commands whose operations do not exist yet are absent,
// and their keys stay inert.
import { dialog } from '../shared/uiComum.js'
import {
  S, canRedo, canUndo, commit, curSlide, gotoSlide, redo as refazerDoc, selEls, setSel, undo as desfazerDoc,
} from './documento.js'
import {
  addImage, addSlide, clip, copyEls, copySlides, cutEls, deleteSlides, duplicateSel, duplicateSlides, hideSlides,
  insertEls, pasteEls, pasteSlides, reorder, reorderAnimation, resetSlide, applyHF,
} from './acoes.js'
import {
  TEXT_COMMANDS, editorCanRedo, editorCanUndo, formatParagraphs, formatRuns, formatState, insertTextOrBox, setHyperlink,
} from './editorTexto.js'
import { comandoDeTabela, drawOverlay, effectiveZoom, exitEdit, getEditor, setTool, setZoom } from './tela.js'
import { deepCopy, newTextBox } from './modelo.js'
import { DEFAULT_TRANSITION } from './animacoes.js'
import { bodyText } from './texto.js'
import { newPresentation, savePresentation } from './ciclo.js'
import { presenterView, slideTemAnimacoes, startShow } from './apresentacao.js'
import { askHeaderFooter, askHyperlink, fontDialog, paraDialog } from './dialogos.js'
import { openFindDialog } from './painelLocalizar.js'

/** UiHooks the command layer calls; the shell fills them in (see casca.js). */
export const ui = {
  toast() {},
  setView() {},
  refresh() {},
  applyNotes() {},
  zoomBar() {},
  openBackstage() {},
  showTab() {},
  fmtPane() {},
  animPane() {},
}

/** True on macOS, where the command modifier is Cmd; a test may set it. */
export const plataforma = { mac: typeof navigator !== 'undefined' && /Mac|iPhone|iPad/.test(navigator.platform ?? '') }

const editando = () => getEditor()
const zonaDeSlides = () => S.zone === 'thumbs' || S.mode === 'sorter'
const alvosDeSlide = () => (S.slideSel.length > 0 ? [...S.slideSel] : [S.cur])

/** A picture file as {url, w, h} (400 x 300 when it reports no size), or null when it cannot be read or decoded. */
export function readImageFile(arquivo) {
  return new Promise((ok) => {
    if (!arquivo) return ok(null)
    const leitor = new FileReader()
    leitor.onerror = () => ok(null)
    leitor.onload = () => {
      const url = String(leitor.result ?? '')
      if (!url.startsWith('data:image/')) return ok(null)
      const img = new Image()
      img.onload = () => ok({ url, w: img.naturalWidth || 400, h: img.naturalHeight || 300 })
      img.onerror = () => ok(null)
      img.src = url
    }
    leitor.readAsDataURL(arquivo)
  })
}

/** The system file chooser for one picture, inserted on the current slide. */
export function pickPicture() {
  const entrada = document.createElement('input')
  entrada.type = 'file'
  entrada.accept = 'image/*'
  entrada.addEventListener('change', async () => {
    const arquivo = entrada.files?.[0]
    if (!arquivo) return
    const img = await readImageFile(arquivo)
    if (!img) ui.toast('Não foi possível ler a imagem')
    else addImage(img.url, img.w, img.h)
  })
  entrada.click()
}

/** The first picture of the system clipboard, inserted; false (silently) when there is none or the clipboard refuses. */
export async function pastePicture() {
  try {
    const itens = await navigator.clipboard.read()
    for (const item of itens) {
      const tipo = item.types.find((t) => t.startsWith('image/'))
      if (!tipo) continue
      const blob = await item.getType(tipo)
      const img = await readImageFile(new File([blob], 'colada.png', { type: tipo }))
      if (!img) return false
      addImage(img.url, img.w, img.h)
      return true
    }
  } catch { /* refused or unreadable: the caller goes on */ }
  return false
}

// While the page's own paste command runs, what its paste event is: the
// `paste` command's last step ('comando') or a paste without formatting
// ('texto'), not a Ctrl+V; `colou` tells whether that event pasted text.
const colagem = { modo: null, colou: false }

/**
 * The web view's own paste command, where the page may give it (the desktop
 * host's web view; a browser refuses it): a paste event carrying the system
 * clipboard's data, taken by the text editor or by the document's listener.
 */
function colarPeloNavegador(modo = 'comando') {
  colagem.modo = modo
  colagem.colou = false
  try {
    return document.execCommand('paste') === true
  } catch {
    return false
  } finally {
    colagem.modo = null
  }
}

/** The clipboard's plain text, '' when it has none, null when it cannot be read. */
async function lerTextoDaArea() {
  try {
    return String(await navigator.clipboard.readText() ?? '')
  } catch {
    return null
  }
}

const avisarCtrlV = () => ui.toast(`Use ${plataforma.mac ? '⌘V' : 'Ctrl+V'} para colar`)

/**
 * "Colar como Texto Sem Formatação": the clipboard's plain text typed at the
 * cursor, or in a new text box with no text being edited, as the `paste`
 * command reads it (the web view's own paste where `readText` gives
 * nothing). Blank text inserts nothing; then, or when the clipboard cannot
 * be read, a toast names the key. Resolves with whether text was pasted.
 */
export async function pastePlainText() {
  const texto = await lerTextoDaArea()
  if (texto?.trim()) {
    insertTextOrBox(texto)
    return true
  }
  if (colarPeloNavegador('texto') && colagem.colou) return true
  ui.toast(`Use ${plataforma.mac ? '⌘Shift+V' : 'Ctrl+Shift+V'}`)
  return false
}

/**
 * The `paste` command: a picture from the system clipboard, the editor's own
 * clipboard, then plain text. WebKitGTK answers `readText` with nothing for
 * text another program put on the clipboard; its own paste command reads it.
 */
export async function pasteCommand() {
  if (editando()) {
    const texto = await lerTextoDaArea()
    if (texto) insertTextOrBox(texto)
    else if (!colarPeloNavegador() && texto === null) avisarCtrlV()
    return
  }
  if (await pastePicture()) return
  if (S.zone === 'thumbs' && pasteSlides()) return
  if (pasteEls() || pasteSlides()) return
  const texto = await lerTextoDaArea()
  if (texto?.trim()) insertTextOrBox(texto)
  else if (!colarPeloNavegador() && texto === null) avisarCtrlV()
}

const umaLinha = (corpo) => bodyText(corpo).replace(/\n/g, ' ')

/** Words and characters of every slide's text (notes not counted). */
export function countWords(pres) {
  const textos = []
  for (const slide of pres.slides) {
    for (const el of slide.els ?? []) {
      if (el.type === 'shape' && el.tx) textos.push(umaLinha(el.tx))
      else if (el.type === 'table') textos.push((el.cells ?? []).flat().map((c) => umaLinha(c?.tx)).join(' '))
    }
  }
  // Elements are apart as lines are: the gap between two is no character.
  const texto = textos.join('\n')
  return {
    slides: pres.slides.length,
    palavras: (texto.match(/\S+/g) ?? []).length,
    semEspacos: texto.replace(/\s/g, '').length,
    comEspacos: texto.replace(/[\n\r\v\u2028]/g, '').length,
  }
}

function wordCount() {
  const c = countWords(S.pres)
  const linha = (rotulo, n) => `<p>${rotulo} <b>${n}</b></p>`
  return dialog({
    title: 'Contagem de Palavras', ok: 'Fechar', cancel: false,
    html: linha('Slides:', c.slides) + linha('Palavras:', c.palavras) + linha('Caracteres (sem espaços):', c.semEspacos)
      + linha('Caracteres (com espaços):', c.comEspacos),
  })
}

async function zoomDlg() {
  const r = await dialog({
    title: 'Zoom', fields: [{ id: 'p', label: 'Porcentagem (10 a 500):', type: 'number', value: String(Math.round(effectiveZoom() * 100)) }],
  })
  if (!r) return
  const n = Number(String(r.p).replace(',', '.'))
  setZoom(Number.isFinite(n) && n !== 0 ? n : 100)
  ui.zoomBar()
}

/** Copies (and with `cortar` cuts) by zone; the signature, or '' when nothing was copied. */
function copiarPorZona(cortar) {
  if (zonaDeSlides()) {
    const lista = alvosDeSlide()
    const sig = copySlides(lista)
    if (sig && cortar) deleteSlides(lista)
    return sig
  }
  return cortar ? cutEls() : copyEls()
}

/**
 * Ends the text being edited and starts the show at slide `indice`, with the
 * presenter layout when the page-wide flag is set; when the show ends the
 * editor goes to the slide it ended on.
 */
export function startShowAt(indice) {
  if (S.editing) exitEdit()
  startShow(S.pres, indice, {
    presenter: presenterView.on,
    onExit: (k) => {
      gotoSlide(k)
      ui.refresh()
    },
  })
}

function previewDeTransicao() {
  const tipo = curSlide()?.tr?.type
  if (!tipo || tipo === 'none') return ui.toast('Escolha uma transição primeiro')
  if (S.editing) exitEdit()
  startShow(S.pres, S.cur, { preview: true, onExit: () => ui.refresh() })
}

function previewDeAnimacao() {
  if (!curSlide() || !slideTemAnimacoes(curSlide())) return ui.toast('Escolha uma animação para um objeto primeiro')
  if (S.editing) exitEdit()
  startShow(S.pres, S.cur, { animPreview: true, onExit: () => ui.refresh() })
}

/** Transition types that keep a direction ("l" when they had none). */
const COM_DIRECAO = new Set(['push', 'wipe', 'reveal', 'cover', 'uncover'])

// A record that ends as no transition, advancing on click only, is no record.
function semEfeito(tr) {
  return tr.type === 'none' && tr.click !== false && !(typeof tr.after === 'number')
}

/**
 * One step "Transição": every slide (with `todos`), else the selected slides,
 * else the current one, gets `mudar(record)` applied to its transition
 * record (the default record when it has none).
 */
export function changeTransition(mudar, todos = false) {
  const slides = S.pres.slides
  const alvos = todos ? slides.map((_, i) => i) : alvosDeSlide()
  if (!alvos.some((i) => slides[i])) return
  commit('Transição', () => {
    for (const i of alvos) {
      const slide = slides[i]
      if (!slide) continue
      const tr = { ...DEFAULT_TRANSITION, ...deepCopy(slide.tr ?? {}) }
      mudar(tr)
      if (semEfeito(tr)) delete slide.tr
      else slide.tr = tr
    }
  })
}

/** Lays `patch` over the transition of the target slides (every slide with `todos`). */
export function patchTransition(patch, todos = false) {
  changeTransition((tr) => Object.assign(tr, deepCopy(patch)), todos)
}

/** Sets the transition type of the target slides: the direction stays, "l" when unset, only where the type has one. */
export function setTransitionType(tipo) {
  changeTransition((tr) => {
    tr.type = tipo
    if (COM_DIRECAO.has(tipo)) tr.dir = tr.dir ?? 'l'
    else delete tr.dir
  })
}

function aplicarATodos() {
  const tr = curSlide()?.tr
  if (!tr) return patchTransition({ type: 'none' }, true)
  const patch = { type: tr.type, dur: tr.dur, click: tr.click }
  if (tr.dir !== undefined) patch.dir = tr.dir
  changeTransition((alvo) => {
    Object.assign(alvo, deepCopy(patch))
    if (tr.dir === undefined) delete alvo.dir
    if (typeof tr.after === 'number') alvo.after = tr.after
    else delete alvo.after
  }, true)
}

/** Arms the canvas drawing tool: a text box for "textBox", else a shape of that geometry. */
export function armShapeTool(id) {
  if (id === 'textBox') {
    setTool({ kind: 'text' })
    ui.toast('Clique ou arraste no slide para criar a caixa de texto')
  } else {
    setTool({ kind: 'shape', geom: id })
    ui.toast('Clique ou arraste no slide para desenhar a forma')
  }
}

// ---- Format painter ----

/** The armed painter's record; null when it is not armed. */
export const pincel = { registro: null }

function botaoDoPincel() {
  return document.querySelector('[data-cmd="painter"]')
}

function armarPincel(botao) {
  const alvo = botao?.closest?.('[data-cmd="painter"]') ?? botaoDoPincel()
  if (pincel.registro) {
    pincel.registro = null
    alvo?.classList.remove('active')
    return
  }
  const f = formatState()
  if (!f) return ui.toast('Selecione um texto ou objeto para copiar a formatação')
  const runs = { sz: f.sz ?? null, f: f.font ?? null, c: f.color ?? null }
  for (const [chave, nome] of [['b', 'bold'], ['i', 'italic'], ['u', 'underline'], ['s', 'strike']]) if (f[nome]) runs[chave] = true
  const origem = selEls()[0]
  const registro = { runs, al: f.al, origem: origem?.id ?? null }
  // The text selected when arming is the source, not a target: the release
  // of the click that arms the painter must not paint it back on itself.
  const ed = editando()
  if (ed) registro.trecho = [ed.state.selection.from, ed.state.selection.to]
  if (origem?.type === 'shape') {
    registro.fill = deepCopy(origem.fill ?? null)
    registro.ln = deepCopy(origem.ln ?? null)
  }
  pincel.registro = registro
  alvo?.classList.add('active')
  ui.toast('Selecione o texto ou objeto para aplicar a formatação')
}

/** The painter's apply step: after a selection change and after each mouse release. */
export function applyPainter() {
  const r = pincel.registro
  if (!r) return false
  const ed = editando()
  let elemento = null
  if (ed) {
    const { empty, from, to } = ed.state.selection
    if (empty || (r.trecho && r.trecho[0] === from && r.trecho[1] === to)) return false
  } else {
    elemento = selEls()[0]
    if (!elemento || elemento.id === r.origem) return false
  }
  pincel.registro = null
  botaoDoPincel()?.classList.remove('active')
  const runs = { b: false, i: false, u: false, s: false, sz: null, f: null, c: null, ...r.runs }
  formatRuns(runs)
  if (r.al) formatParagraphs({ al: r.al })
  if (elemento && elemento.type === 'shape' && 'fill' in r) {
    const id = elemento.id
    commit('Pincel de Formatação', () => {
      const alvo = curSlide()?.els.find((e) => e.id === id)
      if (!alvo) return
      alvo.fill = deepCopy(r.fill)
      alvo.ln = deepCopy(r.ln)
    })
  }
  ui.refresh()
  return true
}

/** The hyperlink dialog with the selected text and its link (while editing), then the link set. */
async function inserirHiperlink() {
  const ed = editando()
  const texto = ed ? ed.state.doc.textBetween(ed.state.selection.from, ed.state.selection.to, ' ') : ''
  const endereco = ed ? ed.getAttributes('link').href ?? '' : ''
  const r = await askHyperlink(texto, endereco)
  if (r) setHyperlink(String(r.url ?? '').trim(), r.text)
  ui.refresh()
}

/** The header and footer dialog, then its settings applied. */
async function cabecalhoERodape() {
  const r = await askHeaderFooter()
  if (r) applyHF(r.cfg, r.all)
  ui.refresh()
}

/** SlideCommands: command id → operation (the invoking element, or nothing from a key). */
export const SlideCommands = {
  save: () => savePresentation(false),
  undo: () => {
    const ed = editando()
    if (ed && editorCanUndo()) ed.chain().focus().undo().run()
    else if (canUndo()) desfazerDoc()
  },
  redo: () => {
    const ed = editando()
    if (ed && editorCanRedo()) ed.chain().focus().redo().run()
    else if (canRedo()) refazerDoc()
  },
  print: () => ui.openBackstage('print'),
  paste: () => pasteCommand(),
  cut: () => {
    if (editando()) document.execCommand('cut')
    else copiarPorZona(true)
  },
  copy: () => {
    if (editando()) document.execCommand('copy')
    else copiarPorZona(false)
  },
  painter: (botao) => armarPincel(botao),
  newSlide: () => addSlide(),
  textBoxTool: () => armShapeTool('textBox'),
  trAll: () => aplicarATodos(),
  animBefore: () => reorderAnimation(-1),
  animAfter: () => reorderAnimation(1),
  resetSlide: () => resetSlide(),
  ...TEXT_COMMANDS,
  bringFront: () => reorder('front'),
  sendBack: () => reorder('back'),
  ...Object.fromEntries(['rowAbove', 'rowBelow', 'colLeft', 'colRight', 'rowDelete', 'colDelete', 'cellMerge', 'cellSplit', 'tblDelete']
    .map((id) => [id, () => comandoDeTabela(id)])),
  hideSlide: () => hideSlides(alvosDeSlide()),
  spell: () => {
    S.spell = !S.spell
    editando()?.view.dom.setAttribute('spellcheck', String(S.spell))
    ui.toast(S.spell ? 'Verificação ortográfica ativada' : 'Verificação ortográfica desativada')
  },
  wordCount: () => wordCount(),
  viewNormal: () => ui.setView('normal'),
  viewSorter: () => ui.setView('sorter'),
  viewReading: () => ui.setView('reading'),
  notesToggle: () => {
    S.notesOpen = !S.notesOpen
    ui.applyNotes()
    ui.refresh()
  },
  grid: () => {
    S.grid = !S.grid
    drawOverlay()
    ui.refresh()
  },
  startQat: () => startShowAt(0),
  showStart: () => startShowAt(0),
  showCurrent: () => startShowAt(S.cur),
  trPreview: () => previewDeTransicao(),
  animPreview: () => previewDeAnimacao(),
  find: () => openFindDialog(false),
  replace: () => openFindDialog(true),
  bgFormat: () => ui.fmtPane(true),
  animPaneToggle: () => {
    const painel = document.getElementById('fmtPane')
    ui.animPane(!(painel?.classList.contains('open') && painel.dataset.kind === 'anim'))
  },
  zoomDlg: () => zoomDlg(),
  link: () => inserirHiperlink(),
  hfDialog: () => cabecalhoERodape(),
  numDialog: () => cabecalhoERodape(),
  fontDialog: () => fontDialog(),
  paraDialog: () => paraDialog(),
  zoomFit: () => {
    setZoom(0)
    ui.zoomBar()
  },
}

/** Runs the command `id` when it exists; true when it did. */
export function runCommand(id, alvo) {
  const fazer = SlideCommands[id]
  if (!fazer) return false
  Promise.resolve(fazer(alvo)).catch((e) => console.error(e))
  ui.refresh()
  return true
}

function selecionarTudo() {
  const ed = editando()
  if (ed) {
    ed.commands.selectAll()
    return true
  }
  if (S.zone === 'thumbs') return false
  setSel((curSlide()?.els ?? []).map((el) => el.id))
  return true
}

function duplicar(e, mac) {
  if (zonaDeSlides()) duplicateSlides(alvosDeSlide())
  else if (!mac && e.shiftKey) duplicateSlides([S.cur])
  else duplicateSel()
}

const novaApresentacao = () => newPresentation('blank')

// Each table entry: key text (lower case) → action(e) returning false when the key is not handled.
const WINDOWS = {
  n: (e) => !e.shiftKey && SlideCommands.bold(),
  i: () => SlideCommands.italic(),
  s: () => SlideCommands.underline(),
  b: () => SlideCommands.save(),
  o: () => novaApresentacao(),
  a: () => ui.openBackstage('open'),
  p: () => ui.openBackstage('print'),
  t: () => selecionarTudo(),
  e: () => SlideCommands.alignC(),
  j: () => SlideCommands.alignJ(),
  q: () => SlideCommands.alignL(),
  g: () => SlideCommands.alignR(),
  m: () => addSlide(),
  r: () => SlideCommands.redo(),
  y: () => SlideCommands.redo(),
  z: () => !editando() && SlideCommands.undo(),
  d: (e) => duplicar(e, false),
  k: () => SlideCommands.link(),
  '=': () => SlideCommands.sub(),
  '+': () => SlideCommands.sup(),
  '>': (e) => e.shiftKey && SlideCommands.grow(),
  '.': (e) => e.shiftKey && SlideCommands.grow(),
  '<': (e) => e.shiftKey && SlideCommands.shrink(),
  ',': (e) => e.shiftKey && SlideCommands.shrink(),
  enter: (e) => e.shiftKey && SlideCommands.showCurrent(),
  l: () => SlideCommands.find(),
  u: () => SlideCommands.replace(),
}

const MAC = {
  b: () => SlideCommands.bold(),
  i: () => SlideCommands.italic(),
  u: () => SlideCommands.underline(),
  s: () => SlideCommands.save(),
  o: () => ui.openBackstage('open'),
  p: () => ui.openBackstage('print'),
  n: (e) => (e.shiftKey ? addSlide() : novaApresentacao()),
  l: () => SlideCommands.alignL(),
  e: () => SlideCommands.alignC(),
  r: () => SlideCommands.alignR(),
  j: () => SlideCommands.alignJ(),
  d: (e) => duplicar(e, true),
  k: () => SlideCommands.link(),
  z: (e) => !editando() && (e.shiftKey ? SlideCommands.redo() : SlideCommands.undo()),
  a: () => !editando() && S.zone !== 'thumbs' && selecionarTudo(),
  enter: (e) => e.shiftKey && SlideCommands.showCurrent(),
  f: () => SlideCommands.find(),
  h: (e) => e.shiftKey && SlideCommands.replace(),
}

/**
 * The keyboard map: true when it handled the key (its default action is then
 * prevented and the shell redrawn).
 */
export function runShortcut(e) {
  const mac = plataforma.mac
  if (e.key === 'F5') {
    e.preventDefault()
    if (e.shiftKey) SlideCommands.showCurrent()
    else SlideCommands.showStart()
    ui.refresh()
    return true
  }
  if (e.key === 'F12') {
    e.preventDefault()
    savePresentation(true)
    ui.refresh()
    return true
  }
  const modificador = mac ? e.metaKey : e.ctrlKey
  if (!modificador || e.altKey) return false
  const tabela = mac ? MAC : WINDOWS
  const tecla = String(e.key ?? '').toLowerCase()
  if (!Object.hasOwn(tabela, tecla)) return false
  // An action answering false leaves the key alone; anything else (a promise included) handled it.
  const r = tabela[tecla](e)
  if (r === false) return false
  e.preventDefault()
  if (r instanceof Promise) r.catch((erro) => console.error(erro))
  ui.refresh()
  return true
}

// ---- Clipboard events ----

const deCampo = (e) => Boolean(e.target?.closest?.('input, textarea, select'))
const normalizado = (t) => String(t ?? '').replace(/\r\n/g, '\n')

/** The paste of Ctrl+V outside the text editor, from the event's own data. */
export async function pasteFromEvent(dados) {
  const arquivo = [...(dados?.files ?? [])].find((f) => f.type.startsWith('image/'))
  if (arquivo) {
    const img = await readImageFile(arquivo)
    if (img) addImage(img.url, img.w, img.h)
    return
  }
  const t = normalizado(dados?.getData('text/plain'))
  const doEditor = t === '' || t === normalizado(clip.sig)
  if (zonaDeSlides() && doEditor && pasteSlides()) return
  if (doEditor && pasteEls()) return
  if (t === normalizado(clip.sig) && pasteSlides()) return
  if (t.trim() === '') return
  // Plain text becomes a text box that grows with it; it enters the model as text, never markup.
  const el = newTextBox(Math.round(S.pres.w * 0.2), Math.round(S.pres.h * 0.35), Math.round(S.pres.w * 0.6), 60, t)
  el.tx.auto = 'grow'
  el.tx.wrap = true
  insertEls([el], 'Colar')
}

/** The last step of the `paste` command through the web view's paste: a picture, else text inserted as by the command. */
async function colarDoComando(dados) {
  const arquivo = [...(dados?.files ?? [])].find((f) => f.type.startsWith('image/'))
  if (arquivo) {
    const img = await readImageFile(arquivo)
    if (img) addImage(img.url, img.w, img.h)
    return
  }
  const t = normalizado(dados?.getData('text/plain'))
  if (t.trim()) insertTextOrBox(t)
}

/** Installs the copy, cut and paste listeners of the document; `backstageAberto()` tells when to stay out. */
export function instalarAreaDeTransferencia(doc, { backstageAberto = () => false } = {}) {
  const fora = (e) => editando() || S.editing || deCampo(e) || backstageAberto()
  const copiar = (cortar) => (e) => {
    if (fora(e)) return
    const sig = copiarPorZona(cortar)
    if (!sig) return
    e.clipboardData?.setData('text/plain', sig)
    e.preventDefault()
    ui.refresh()
  }
  doc.addEventListener('copy', copiar(false))
  doc.addEventListener('cut', copiar(true))
  // A paste without formatting takes the plain text before anyone else, the text editor included.
  doc.addEventListener('paste', (e) => {
    if (colagem.modo !== 'texto') return
    e.preventDefault()
    e.stopImmediatePropagation()
    const t = normalizado(e.clipboardData?.getData('text/plain'))
    if (!t.trim()) return
    colagem.colou = true
    insertTextOrBox(t)
  }, true)
  doc.addEventListener('paste', (e) => {
    if (fora(e)) return
    e.preventDefault()
    const feito = colagem.modo === 'comando' ? colarDoComando(e.clipboardData) : pasteFromEvent(e.clipboardData)
    feito.then(() => ui.refresh(), (erro) => console.error(erro))
  })
  // WebKit enables its copy, cut and paste only where there is a selection
  // unless the page says, through these events, that it handles them.
  for (const tipo of ['beforecopy', 'beforecut', 'beforepaste']) {
    doc.addEventListener(tipo, (e) => { if (!fora(e)) e.preventDefault() })
  }
}
