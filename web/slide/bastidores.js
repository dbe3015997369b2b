// The presentation editor's "Arquivo" view: the navigation entries, the
// pages drawn into the frame's backstage (start page, new, open, save as,
// print, export, account, and the recovery service's two pages), the
// actions of its rows and buttons (`data-bs`), and a file dropped on the
// window (a .pptx opens, a picture goes on the slide). The lifecycle,
// printing, recovery and program services do the work.
import { esc } from '../shared/marcacao.js'
import { ligarAcoesBackstage, linhaBackstage, saudacao, textoQuando } from '../shared/bastidores.js'
import { S } from './documento.js'
import { TEMPLATES } from './modelosDeApresentacao.js'
import { renderThumb } from './miniaturas.js'
import { shrinkToFit } from './textoHtml.js'
import { newPresentation, openPresentation, openRecent, readRecents, savePresentation } from './ciclo.js'
import { printSlides } from './impressao.js'
import { addImage } from './acoes.js'
import { readImageFile } from './comandos.js'
import { canvasRect, effectiveZoom } from './tela.js'

/** Navigation entries in order; `linha` is a separator. */
export const BACKSTAGE_NAV = Object.freeze([
  { id: 'home', rotulo: 'Página Inicial' },
  { id: 'new', rotulo: 'Novo' },
  { id: 'open', rotulo: 'Abrir' },
  { id: 'recover', rotulo: 'Recuperar documentos não salvos' },
  { linha: true },
  { id: 'save', rotulo: 'Salvar' },
  { id: 'saveas', rotulo: 'Salvar como' },
  { id: 'print', rotulo: 'Imprimir' },
  { id: 'export', rotulo: 'Exportar' },
  { id: 'close', rotulo: 'Fechar' },
  { linha: true },
  { id: 'account', rotulo: 'Conta' },
  { id: 'options', rotulo: 'Opções' },
])

/** The print select's choices: value, label and the options it prints with. */
export const OPCOES_IMPRESSAO = Object.freeze([
  ['slides', 'Slides de página inteira', { what: 'slides' }],
  ['notes', 'Páginas de Anotações', { what: 'notes' }],
  ['h2', 'Folhetos: 2 slides por página', { what: 'handout', perPage: 2 }],
  ['h3', 'Folhetos: 3 slides por página (com linhas)', { what: 'handout', perPage: 3 }],
  ['h4', 'Folhetos: 4 slides por página', { what: 'handout', perPage: 4 }],
  ['h6', 'Folhetos: 6 slides por página', { what: 'handout', perPage: 6 }],
  ['h9', 'Folhetos: 9 slides por página', { what: 'handout', perPage: 9 }],
])

/** Between closing the backstage and printing, so the dialog opens over the editor. */
const ATRASO_IMPRESSAO_MS = 100

/**
 * Where the PDF destination is named: in the desktop host GTK's dialog
 * calls it "Imprimir para arquivo"; a browser's calls it "Salvar como PDF".
 */
export const destinoPdf = (desktop) => (desktop ? 'Imprimir para arquivo' : 'Salvar como PDF')

function gradeModelos() {
  return `<div class="tpl-grid">${TEMPLATES.map((t) => `<div class="tpl" data-bs="newtpl" data-tpl="${esc(t.id)}" title="${esc(t.name)}">`
    + `<div class="thumb" data-tpl="${esc(t.id)}"></div><div class="tpl-n">${esc(t.name)}</div></div>`).join('')}</div>`
}

/** The recent rows, with their times on the start page; one line when there are none. */
function linhasRecentes(recentes, comHora) {
  if (!recentes.length) return '<div class="bs-list"><div class="rowi"><div class="pt">Nenhuma apresentação recente.</div></div></div>'
  return `<div class="bs-list">${recentes.map((r, i) => linhaBackstage('recent', r.title, r.path || 'Neste computador', {
    data: ` data-i="${i}"`, extra: `<span class="dt">${comHora ? esc(textoQuando(r.at)) : ''}</span>`,
  })).join('')}</div>`
}

function opcoesImpressao(desktop) {
  return '<div class="prn-opt">'
    + `<label>Imprimir: <select id="prnWhat">${OPCOES_IMPRESSAO.map(([v, rotulo], i) => `<option value="${v}"${i === 0 ? ' selected' : ''}>${esc(rotulo)}</option>`).join('')}</select></label>`
    + '<label><input type="checkbox" id="prnHidden"> Imprimir slides ocultos</label>'
    + '<label><input type="checkbox" id="prnGray"> Escala de cinza</label>'
    + `<div class="pt">Para salvar como PDF, escolha “${destinoPdf(desktop)}” na janela de impressão.</div></div>`
}

/** The print options the page's controls hold now (the first layout when the select cannot be read). */
export function lerOpcoesImpressao(main) {
  const valor = main?.querySelector('#prnWhat')?.value
  const escolha = OPCOES_IMPRESSAO.find(([v]) => v === valor) ?? OPCOES_IMPRESSAO[0]
  return {
    ...escolha[2],
    hidden: Boolean(main?.querySelector('#prnHidden')?.checked),
    gray: Boolean(main?.querySelector('#prnGray')?.checked),
  }
}

/**
 * The backstage of the presentation editor. `ambiente`: {desktop, conta
 * (program services, for "Conta"), fechar() (closes the backstage), toast,
 * agora() (the clock of the greeting), imprimir (printing, for tests)}.
 * Returns {entradas, desenhar(id, main), acoes}.
 */
export function criarBastidores(ambiente = {}) {
  const desktop = Boolean(ambiente.desktop)
  const agora = ambiente.agora ?? (() => new Date())
  const fechar = () => ambiente.fechar?.()
  const imprimir = (opcoes) => (ambiente.imprimir ?? printSlides)(opcoes)
  const paginas = {
    home: () => `<h1>${esc(saudacao(agora()))}</h1><h2>Novo</h2>${gradeModelos()}`
      + `<div class="bs-tabs"><span class="on">Recente</span></div>${linhasRecentes(readRecents(), true)}`,
    new: () => `<h1>Novo</h1>${gradeModelos()}`,
    open: () => `<h1>Abrir</h1><div class="bs-list">${linhaBackstage('browse', 'Procurar…', 'Abrir uma apresentação do PowerPoint (.pptx) deste computador')}</div>`
      + `<h2 class="bs-rec">Recentes</h2>${linhasRecentes(readRecents(), false)}`,
    recover: () => '',
    save: () => '',
    saveas: () => `<h1>Salvar como</h1><div class="bs-list">${linhaBackstage('saveas-go', 'Apresentação do PowerPoint (*.pptx)',
      'Grava uma cópia que abre normalmente no PowerPoint', { ic: 'save' })}</div>`,
    print: () => `<h1>Imprimir</h1>${opcoesImpressao(desktop)}<button type="button" class="accent-btn" data-bs="print-go">Imprimir</button>`,
    export: () => `<h1>Exportar</h1><div class="bs-list">${linhaBackstage('pdf', 'Criar PDF', `Abre a impressão — escolha “${destinoPdf(desktop)}”`)}`
      + `${linhaBackstage('saveas-go', 'Salvar como apresentação do PowerPoint (*.pptx)', '', { ic: 'save' })}</div>`,
    close: () => '',
    account: () => ambiente.conta?.painelConta() ?? '<h1>Conta</h1>',
    options: () => '<h1>Opções</h1>',
  }

  function desenhar(id, main) {
    if (!main) return
    main.innerHTML = Object.hasOwn(paginas, id) ? paginas[id]() : ''
    // Template previews are drawn anew every time.
    for (const quadro of main.querySelectorAll('.thumb[data-tpl]')) {
      const modelo = TEMPLATES.find((t) => t.id === quadro.dataset.tpl)
      if (!modelo) continue
      const pres = modelo.make()
      renderThumb(quadro, pres, pres.slides[0], 0, 150, `bs${modelo.id}`)
      shrinkToFit(quadro)
    }
  }

  const depois = (fn) => {
    fechar()
    setTimeout(() => { Promise.resolve(fn()).catch((erro) => console.error(erro)) }, ATRASO_IMPRESSAO_MS)
  }

  const acoes = {
    newtpl: (el) => newPresentation(el.dataset.tpl),
    browse: () => openPresentation(),
    recent: (el) => openRecent(Number(el.dataset.i)),
    save: () => {
      fechar()
      return savePresentation(false)
    },
    'saveas-go': () => {
      fechar()
      return savePresentation(true)
    },
    'print-go': (el) => {
      const opcoes = lerOpcoesImpressao(el.closest('.bs-main'))
      depois(() => imprimir(opcoes))
    },
    pdf: () => depois(() => imprimir({ what: 'slides', hidden: false, gray: false })),
    close: () => newPresentation('blank'),
  }

  return { entradas: BACKSTAGE_NAV, desenhar, acoes, paginas }
}

/** Installs the backstage's row actions on `doc`. */
export function ligarBastidores(bastidores, doc = document) {
  ligarAcoesBackstage(bastidores.acoes, doc)
}

/**
 * A file dropped on the window: the first file counts. A .pptx (any case)
 * opens with the lifecycle's question; a picture in the normal view goes on
 * the slide centred on the drop point, or on the slide's middle when
 * dropped outside it; anything else is left alone.
 */
export async function soltarArquivo(arquivo, ponto) {
  if (!arquivo) return false
  if (/\.pptx$/i.test(arquivo.name ?? '')) {
    return openPresentation({ name: arquivo.name, data: await arquivo.arrayBuffer() })
  }
  if (!String(arquivo.type ?? '').startsWith('image/') || S.mode !== 'normal') return false
  const img = await readImageFile(arquivo)
  if (!img) return false
  const caixa = canvasRect()
  const z = effectiveZoom()
  let alvo
  if (caixa && ponto && z > 0) {
    const x = (ponto.x - caixa.left) / z
    const y = (ponto.y - caixa.top) / z
    if (x >= 0 && x <= S.pres.w && y >= 0 && y <= S.pres.h) alvo = { x, y }
  }
  addImage(img.url, img.w, img.h, alvo)
  return true
}

/** Dragging over the window is accepted; a drop goes to `soltarArquivo`. */
export function instalarSoltar(doc = document, { aoSoltar } = {}) {
  doc.addEventListener('dragover', (e) => {
    e.preventDefault()
    if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy'
  })
  doc.addEventListener('drop', (e) => {
    e.preventDefault()
    const arquivo = e.dataTransfer?.files?.[0]
    Promise.resolve(soltarArquivo(arquivo, { x: e.clientX, y: e.clientY }))
      .then((r) => aoSoltar?.(arquivo, r), (erro) => console.error(erro))
  })
}
