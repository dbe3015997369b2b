// The presentation editor's page: the window on the shared frame, the
// program services, the recovery service, the first document (the draft of
// the last run, else a blank presentation) and, inside the desktop host,
// the file named on the command line.
import '../shared/polyfills.js'
import '../shared/estilo.css'
import '../shared/moldura.css'
import '../shared/servicos.css'
import '../shared/recuperacao/recuperacao.css'
import './texto.css'
import './renderizador.css'
import './slide.css'
import './apresentacao.css'
import './bastidores.css'
import './menus.css'
import { abrirNoNavegador, isDesktop, readPath } from '../shared/io.js'
import { ControladorConta } from '../shared/servicosPrograma.js'
import { criarRecuperacao } from '../shared/recuperacao/interface.js'
import { provarCanal } from '../shared/provaCanal.js'
import { instalarIconesSlide } from './icones.js'
import * as store from './documento.js'
import { montarCasca } from './casca.js'
import * as tela from './tela.js'
import * as editorTexto from './editorTexto.js'
import * as acoes from './acoes.js'
import { bodyText } from './texto.js'
import { refreshThumbs, thumbsLongestTask, thumbsReady } from './miniaturas.js'
import * as ciclo from './ciclo.js'
import * as comandos from './comandos.js'
import * as apresentacao from './apresentacao.js'
import * as impressao from './impressao.js'
import { criarBastidores, instalarSoltar, ligarBastidores } from './bastidores.js'
import * as faixa from './faixa.js'
import * as menus from './menus.js'
import {
  DocFile, aoFechar, carregarEmBranco, descritorRecuperacao, falhaAoAbrir, fileHooks, openPresentation, restoreDraft,
} from './ciclo.js'

instalarIconesSlide()
const raiz = document.getElementById('app')
// Console lines for the host tests (the host prints them in its diagnostic
// mode only): one per finished open, restore or refusal, and one whenever
// the slide, the view or the zoom on screen changes, with where the view
// buttons and the first thumbnails are, so a test can click them.
const vista = { ultima: '' }
function linhaDeEstado() {
  const centro = (el) => {
    const r = el?.getBoundingClientRect()
    return r && r.width ? [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)] : null
  }
  // The current slide's title: its text, where it is on screen, and the text its thumbnail shows.
  const titulo = (store.curSlide()?.els ?? []).find((el) => el.ph?.type === 'title' || el.ph?.type === 'ctrTitle')
  const noTitulo = titulo ? document.querySelector(`#stage .el[data-id="${CSS.escape(titulo.id)}"]`) : null
  const miniatura = document.querySelector(`#thumbs .ti[data-i="${store.S.cur}"] .tfs`)
  const estado = {
    atual: store.S.cur, modo: store.S.mode, zoom: document.getElementById('zPct')?.textContent,
    selecao: [...store.S.slideSel], elementos: store.S.sel.length, janela: [window.innerWidth, window.innerHeight],
    editando: Boolean(store.S.editing), titulo: titulo ? bodyText(titulo.tx) : null,
    miniatura: miniatura?.textContent ?? null, sujo: store.S.dirty,
    // Every slide's title text (null for a slide without one).
    titulos: store.S.pres.slides.map((s) => {
      const t = (s.els ?? []).find((el) => el.ph?.type === 'title' || el.ph?.type === 'ctrTitle')
      return t ? bodyText(t.tx) : null
    }),
    noSlide: (store.curSlide()?.els ?? []).map((el) => (el.tx ? bodyText(el.tx) : el.type)),
    apresentando: apresentacao.showIsOpen(),
    // Where each element of the slide is drawn: [left, top, width, height] in client pixels.
    caixas: (store.curSlide()?.els ?? []).map((el) => {
      const r = document.querySelector(`#stage .el[data-id="${CSS.escape(el.id)}"]`)?.getBoundingClientRect()
      return r ? [r.left, r.top, r.width, r.height].map(Math.round) : null
    }),
    salvamento: document.getElementById('saveState')?.textContent ?? null,
    // The ribbon: its active tab, the tabs shown, whether Negrito is pressed and whether it is collapsed.
    aba: document.querySelector('#tabs .tab.active')?.dataset.tab ?? null,
    abas: [...document.querySelectorAll('#tabs .tab:not(.hidden)')].map((t) => t.textContent),
    negrito: document.querySelector('#ribbon [data-cmd="bold"]')?.classList.contains('active') ?? false,
    // The open drop-down (its class) and the fill of the first selected element.
    popup: document.querySelector('body > .popup')?.className ?? null,
    preenchimento: store.selEls()[0]?.fill ?? null,
    dialogo: document.querySelector('.overlay .dialog .dh .t')?.textContent ?? null,
    aviso: document.querySelector('#toast.show')?.textContent ?? null,
  }
  const texto = JSON.stringify(estado)
  if (texto === vista.ultima) return
  vista.ultima = texto
  const alvos = Object.fromEntries([...document.querySelectorAll('[data-view], #thumbs .ti, #sorter .si')].slice(0, 12)
    .map((el) => [el.dataset.view ?? `${el.classList.contains('si') ? 'si' : 'ti'}${el.dataset.i}`, centro(el)]))
  if (noTitulo) alvos.titulo = centro(noTitulo)
  // A point of the slide's own background, near its top left corner.
  const slide = document.querySelector('#stage .slw')?.getBoundingClientRect()
  if (slide?.width) alvos.fundo = [Math.round(slide.left + slide.width * 0.03), Math.round(slide.top + slide.height * 0.05)]
  alvos.arquivo = centro(document.querySelector('#tabs .tab.file'))
  for (const aba of document.querySelectorAll('#tabs .tab:not(.hidden):not(.file)')) alvos[`aba:${aba.dataset.tab}`] = centro(aba)
  alvos.busca = centro(document.getElementById('cmdSearch'))
  alvos.imprimir = centro(document.querySelector('.qat .qbtn[data-cmd="print"]'))
  for (const el of document.querySelectorAll('#ribbon .panel.active [data-menu]')) alvos[`menu:${el.dataset.menu}`] ??= centro(el)
  for (const el of document.querySelectorAll('#ribbon .panel.active [data-chk]')) alvos[`chk:${el.dataset.chk}`] ??= centro(el.closest('label') ?? el)
  for (const el of document.querySelectorAll('body > .popup [data-cor]')) alvos[`cor:${el.dataset.cor}`] = centro(el)
  for (const el of document.querySelectorAll('body > .popup .mi .tx')) alvos[`item:${el.textContent}`] = centro(el)
  console.info(`slide: estado ${JSON.stringify({ ...estado, alvos })}`)
}
// One console line per backstage page drawn, with where its entries and rows
// are, and one per step of printing (host tests).
function linhaDosBastidores(pagina) {
  requestAnimationFrame(() => {
    const alvos = {}
    for (const el of document.querySelectorAll('#backstage [data-bs], #backstage select[id]')) {
      const r = el.getBoundingClientRect()
      const chave = el.classList.contains('it') ? `nav:${el.dataset.bs}` : el.dataset.bs ?? el.id
      if (r.width && !alvos[chave]) alvos[chave] = [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]
    }
    console.info(`slide: bastidores ${JSON.stringify({ pagina, alvos })}`)
  })
}
if (isDesktop) {
  Object.assign(impressao.ganchosImpressao, {
    dialogo: (paginas) => console.info(`slide: impressao ${JSON.stringify({ fase: 'dialogo', paginas })}`),
    limpa: () => console.info(`slide: impressao ${JSON.stringify({ fase: 'limpa', paginas: document.querySelectorAll('#printRoot .pg').length })}`),
  })
}

// The "Arquivo" view: its pages, row actions and the hooks that open it; the
// program services and the recovery service join it once they exist.
const ambienteBastidores = { desktop: isDesktop, fechar: () => fileHooks.closeBackstage(), conta: null, recuperacao: null }
const bastidores = criarBastidores(ambienteBastidores)
const casca = montarCasca(raiz, {
  desktop: isDesktop, plataforma: navigator.platform, aoRedesenhar: isDesktop ? linhaDeEstado : null,
  backstage: {
    entradas: bastidores.entradas,
    desenhar: (id, main) => {
      bastidores.desenhar(id, main)
      if (isDesktop) linhaDosBastidores(id)
    },
    preencherMenu: (id) => ambienteBastidores.recuperacao?.preencherMenu(id),
  },
})
ligarBastidores(bastidores)
casca.uiHooks.openBackstage = comandos.ui.openBackstage = (pagina) => casca.moldura.abrirBackstage(pagina)
instalarSoltar(document, {
  aoSoltar: isDesktop ? (arquivo, feito) => console.info(`slide: soltou ${JSON.stringify({ nome: arquivo?.name ?? null, tipo: arquivo?.type ?? null, feito: Boolean(feito) })}`) : undefined,
})

const quadro = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)))
fileHooks.aberto = (evento, extra = {}) => {
  quadro().then(() => console.info(`slide: ${evento} ${JSON.stringify({
    titulo: DocFile.title,
    slides: store.S.pres.slides.length,
    sujo: store.S.dirty,
    salvamento: document.getElementById('saveState')?.textContent ?? null,
    ...extra,
    avisos: extra.avisos?.length ?? 0,
  })}`))
}

if (isDesktop) {
  // Each toast shown, for the host tests.
  const aviso = document.getElementById('toast')
  if (aviso) {
    new MutationObserver(() => {
      if (aviso.textContent) console.info(`slide: toast ${JSON.stringify({ texto: aviso.textContent })}`)
    }).observe(aviso, { childList: true, characterData: true, subtree: true })
  }
}
if (isDesktop) fileHooks.rascunhoGravado = () => console.info(`slide: rascunho-gravado ${JSON.stringify({ sujo: store.S.dirty })}`)

ambienteBastidores.conta = new ControladorConta({ produto: 'slide', toast: casca.uiHooks.toast })
const recuperacao = criarRecuperacao(descritorRecuperacao({ toast: casca.uiHooks.toast, fecharMenu: () => fileHooks.closeBackstage() }))
ambienteBastidores.recuperacao = recuperacao

const restaurado = await restoreDraft()
if (!restaurado) carregarEmBranco()
// The close question is in place as soon as there is a document, before
// the page says it is open: a draft brought back is a changed document,
// and closing it must ask.
if (isDesktop) {
  try {
    const { aoPedirFechamento, janela } = await import('../shared/hospedeiro.js')
    await aoPedirFechamento((pedido) => aoFechar(pedido, {
      destruir: () => janela.destruir(), guardarAgora: () => recuperacao.guardarAgora(),
    }))
  } catch (e) {
    console.error(`partida: ${e}`)
  }
}
fileHooks.setTitle(DocFile.title)
tela.setZoom(0)
tela.renderCanvas()
refreshThumbs()
casca.refresh()
fileHooks.aberto(restaurado ? 'rascunho' : 'pronto')
const miniaturasProntas = () => thumbsReady().then(() => {
  console.info(`slide: miniaturas ${JSON.stringify({ slides: store.S.pres.slides.length, maiorTarefaMs: Math.round(thumbsLongestTask()) })}`)
})
miniaturasProntas()

// Tests and benchmarks reach the editor's state here.
window.__slide = { store, casca, tela, editorTexto, acoes, DocFile, thumbsReady, ciclo, comandos, apresentacao, impressao, bastidores, faixa, menus }

// Links clicked in the show open in the system's browser; inside the host the
// show switches the program window to full screen and asks it whether it still is.
apresentacao.telaCheia.abrirLink = (url) => { abrirNoNavegador(url) }
if (isDesktop) {
  const hospedeiro = import('../shared/hospedeiro.js')
  const pelaPagina = { ...apresentacao.telaCheia }
  Object.assign(apresentacao.telaCheia, {
    entrar: () => hospedeiro.then(({ janela }) => janela.telaCheia(true)).catch(() => pelaPagina.entrar()),
    sair: () => {
      pelaPagina.sair()
      return hospedeiro.then(({ janela }) => janela.telaCheia(false)).catch(() => {})
    },
    consultar: () => hospedeiro.then(({ janela }) => janela.emTelaCheia()).then((v) => (typeof v === 'boolean' ? v : null), () => null),
  })
  // One line per change of the show on screen, for the host tests.
  apresentacao.showHooks.mudou = () => console.info(`slide: apresentacao ${JSON.stringify(apresentacao.showState() ?? { fechada: true })}`)
}

provarCanal(null).catch((e) => console.error(`canal: ${e}`))

// What this web view offers of the asynchronous clipboard (the paste command reads through it).
if (isDesktop) {
  const c = navigator.clipboard
  console.info(`slide: area-de-transferencia ${JSON.stringify({
    clipboard: Boolean(c), read: typeof c?.read === 'function', readText: typeof c?.readText === 'function',
    seguro: window.isSecureContext,
  })}`)
}

async function abrirCaminho(caminho) {
  const ref = await readPath(caminho, (texto) => { falhaAoAbrir(texto) })
  if (ref) {
    if (await openPresentation(ref)) miniaturasProntas()
  }
}

if (!isDesktop) {
  // In a browser, leaving the page with changes asks the browser's own question.
  window.addEventListener('beforeunload', (e) => {
    if (!store.S.dirty) return
    e.preventDefault()
    e.returnValue = ''
  })
}

if (isDesktop) {
  (async () => {
    try {
      const { invocar, ouvir } = await import('../shared/hospedeiro.js')
      const caminho = await invocar('take_pending_file').catch(() => null)
      if (typeof caminho === 'string' && caminho) await abrirCaminho(caminho)
      await ouvir('open-file', (e) => {
        const alvo = typeof e === 'string' ? e : e?.payload
        if (typeof alvo === 'string' && alvo) abrirCaminho(alvo)
      })
    } catch (e) {
      console.error(`partida: ${e}`)
    }
  })()
}
