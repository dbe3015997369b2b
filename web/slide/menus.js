// The presentation editor's drop-down menus (SlideMenus): menu id → opener
// taking the anchor element. The ribbon's menu buttons, split arrows, drop
// marks and gallery chevrons open them, and the canvas hooks open them by id.
// Picking an item closes the menu and runs one slide action or text
// formatting operation on the selection. Marks and disabled items are
// computed when a menu opens.
import { closePopup, h, openMenu, openPopup, openTableGrid } from '../shared/uiComum.js'
import { esc } from '../shared/marcacao.js'
import { S, commit, curSlide, selEls, setSel } from './documento.js'
import {
  addSlide, addTable, alignSel, distributeSel, duplicateSlides, flipSel, reorder, rotateSel, selTable, setFill, setLayout, setLine,
  setSlideSize, setThemeColors, setThemeFonts, toggleShadow, tweakAnimation, applyTheme,
} from './acoes.js'
import {
  FONT_SIZES, changeCase, formatParagraphs, formatRuns, formatState, insertTextOrBox, installedFonts,
  setLastFontColor, setLastHighlight, setTextAnchor,
} from './editorTexto.js'
import { ANIM_DIRECTIONS, ANIM_EFFECTS, ANIM_STARTS, TRANSITION_DIRECTIONS, TRANSITION_TYPES } from './animacoes.js'
import { COLOR_SETS, FONT_SETS } from './temas.js'
import { shapeGallery } from './formas.js'
import { resolveFont } from './texto.js'
import { openLayoutPopup, openThemePopup, shapeIcon } from './faixa.js'
import { armShapeTool, pastePicture, pastePlainText, patchTransition, pickPicture, plataforma, runCommand, ui } from './comandos.js'
import { openThemePalette } from './paletaCores.js'
import {
  askSlideSize, cropDialog, gradientDialog, insertTableDialog, openSymbolGrid, paraDialog,
} from './dialogos.js'

const virgula = (n) => String(n).replace('.', ',')

/** The clock the date menu reads (tests fix it). */
export const relogio = { agora: () => new Date() }

/** The five rows of the date menu for the moment `agora`, in the Brazilian form. */
export function datasDoMenu(agora = relogio.agora()) {
  const f = (opcoes) => new Intl.DateTimeFormat('pt-BR', opcoes).format(agora)
  return [
    f({ day: '2-digit', month: '2-digit', year: 'numeric' }),
    f({ day: 'numeric', month: 'long', year: 'numeric' }),
    f({ weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' }),
    f({ day: '2-digit', month: '2-digit', year: 'numeric', hour: '2-digit', minute: '2-digit' }),
    f({ hour: '2-digit', minute: '2-digit' }),
  ]
}

/**
 * Gives one undo step "Direção do Texto" that turns the bodies of the
 * selected shapes: "v", "v270", or horizontal for anything else.
 */
export function setVerticalText(valor) {
  const els = selEls().filter((el) => el.type === 'shape' && el.tx)
  if (els.length === 0) return
  commit('Direção do Texto', () => {
    for (const el of els) {
      if (valor === 'v' || valor === 'v270') el.tx.vert = valor
      else delete el.tx.vert
    }
  })
}

/** Lays `patch` over the style of the one selected table ("Estilo de Tabela"); nothing otherwise. */
export function setTableStyle(patch) {
  const t = selTable()
  if (!t) return
  commit('Estilo de Tabela', () => { t.style = { ...(t.style ?? {}), ...patch } })
}

// A scrolling list of rows under `ancora`: rows {label, font, on, run} or {header} or {sep}.
function listaRolante(ancora, linhas, { maxHeight, minWidth, classe = '' }) {
  const lista = h(`<div class="menu list-pop ${classe}" role="menu"></div>`)
  lista.style.maxHeight = `${maxHeight}px`
  lista.style.minWidth = `${minWidth}px`
  for (const l of linhas) {
    if (l.sep) lista.append(h('<div class="msep"></div>'))
    else if (l.header != null) lista.append(h(`<div class="mh">${esc(l.header)}</div>`))
    else {
      const el = h(`<div class="mi${l.on ? ' on' : ''}"><span class="tx">${esc(l.label)}</span></div>`)
      if (l.font) el.querySelector('.tx').style.font = `14px "${l.font.replace(/["\\]/g, '')}", sans-serif`
      el.addEventListener('mousedown', (e) => {
        if (e.button !== 0) return
        e.preventDefault()
        closePopup()
        l.run()
      })
      lista.append(el)
    }
  }
  openPopup(ancora, lista)
  lista.querySelector('.mi.on')?.scrollIntoView({ block: 'nearest' })
  return lista
}

const caixaDe = (id, ancora) => document.getElementById(id)?.parentElement ?? ancora

function fontList(ancora) {
  const estado = formatState()
  const theme = S.pres.theme
  const titulos = resolveFont('major', theme)
  const corpo = resolveFont('minor', theme)
  const linha = (font, label = font) => ({ label, font, on: estado?.font === font, run: () => formatRuns({ f: font }) })
  return listaRolante(caixaDe('fontName', ancora), [
    { header: 'Fontes do Tema' }, linha(titulos, `${titulos} (Títulos)`), linha(corpo, `${corpo} (Corpo)`), { sep: true },
    { header: 'Todas as Fontes' }, ...installedFonts.map((f) => linha(f)),
  ], { maxHeight: 340, minWidth: 230, classe: 'font-list' })
}

function sizeList(ancora) {
  const estado = formatState()
  return listaRolante(caixaDe('fontSize', ancora), FONT_SIZES.map((sz) => ({
    label: virgula(sz), on: estado?.sz === sz, run: () => formatRuns({ sz }),
  })), { maxHeight: 300, minWidth: 50, classe: 'size-list' })
}

function paste(ancora) {
  openMenu(ancora, [
    { label: 'Colar', icon: 'paste', run: () => runCommand('paste') },
    {
      label: 'Colar como Texto Sem Formatação',
      run: async () => {
        await pastePlainText()
        ui.refresh()
      },
    },
  ])
}

function shapesMenu(ancora) {
  const pop = h('<div class="shape-pop"></div>')
  for (const cat of shapeGallery) {
    pop.append(h(`<div class="sp-h">${esc(cat.label)}</div>`))
    pop.append(h(`<div class="sp-g">${cat.items.map((it) => `<button type="button" data-forma="${esc(it.id)}" title="${esc(it.label)}">${shapeIcon(it.id)}</button>`).join('')}</div>`))
  }
  pop.addEventListener('mousedown', (e) => {
    e.preventDefault()
    const b = e.target.closest('[data-forma]')
    if (!b) return
    closePopup()
    armShapeTool(b.dataset.forma)
    ui.refresh()
  })
  openPopup(ancora, pop)
  return pop
}

// The first selected element that is not a table: the outline menu's reference.
const referencia = () => selEls().find((el) => el.type !== 'table') ?? null
const PESOS = [0.25, 0.5, 0.75, 1, 1.5, 2.25, 3, 4.5, 6]
const TRACOS = [['solid', 'Sólido'], ['dash', 'Tracejado'], ['dot', 'Pontilhado'], ['dashDot', 'Traço-ponto']]
const marca = (sim) => (sim ? '  ✓' : '')

function outlineMenu(ancora) {
  const ref = referencia()
  const ln = ref?.ln ?? null
  const extra = [
    ...PESOS.map((w) => ({ label: `Espessura: ${virgula(w)} pt${marca(ln?.w === w)}`, run: () => setLine({ w }) })),
    ...TRACOS.map(([dash, nome]) => ({ label: `Traço: ${nome}${marca((ln?.dash ?? 'solid') === dash)}`, run: () => setLine({ dash }) })),
  ]
  if (ref?.type === 'shape' && ref.geom === 'line') {
    extra.push(
      { label: 'Seta no final', run: () => setLine({ tail: ln?.tail && ln.tail !== 'none' ? 'none' : 'triangle' }) },
      { label: 'Seta no início', run: () => setLine({ head: ln?.head && ln.head !== 'none' ? 'none' : 'triangle' }) },
    )
  }
  return openThemePalette(ancora, { noneLabel: 'Sem Contorno', onPick: (c) => setLine(c == null ? null : { c }), extra })
}

// The first selected element and its entrance animation on the current slide.
function animacaoDaSelecao() {
  const el = selEls()[0]
  const anim = el ? (curSlide()?.anims ?? []).find((a) => a.el === el.id) : null
  return { el, anim }
}

// The selection's animations build as one object again ("Animação").
function comoUmObjeto() {
  const slide = curSlide()
  const sel = new Set(S.sel)
  const anims = (slide?.anims ?? []).filter((a) => sel.has(a.el) && a.by !== undefined)
  if (anims.length === 0) return
  commit('Animação', () => { for (const a of anims) delete a.by })
}

function animOptions(ancora) {
  const { el, anim } = animacaoDaSelecao()
  if (!anim) return openMenu(ancora, [{ label: 'Selecione um objeto e escolha uma animação', disabled: true }])
  const itens = []
  if (ANIM_EFFECTS.find((e) => e.id === anim.eff)?.dirs) {
    const dir = anim.dir ?? 'd'
    itens.push({ header: 'Direção' }, ...ANIM_DIRECTIONS.map((d) => ({ label: d.label, checked: d.id === dir, run: () => tweakAnimation({ dir: d.id }) })))
  }
  if (el.type === 'shape' && el.tx) {
    const porParagrafo = anim.by === 'para'
    itens.push(
      { header: 'Sequência' },
      { label: 'Como Um Objeto', checked: !porParagrafo, run: () => comoUmObjeto() },
      { label: 'Por Parágrafo', checked: porParagrafo, run: () => tweakAnimation({ by: 'para' }) },
    )
  }
  if (itens.length === 0) itens.push({ label: 'Este efeito não tem opções', disabled: true })
  return openMenu(ancora, itens)
}

function trOptions(ancora) {
  const tr = curSlide()?.tr
  const tipo = TRANSITION_TYPES.find((t) => t.id === (tr?.type ?? 'none'))
  if (!tipo?.dirs) return openMenu(ancora, [{ label: 'Esta transição não tem opções de efeito', disabled: true }])
  const dir = tr.dir ?? 'l'
  return openMenu(ancora, TRANSITION_DIRECTIONS.map((d) => ({ label: d.label, checked: d.id === dir, run: () => patchTransition({ dir: d.id }) })))
}

const ALINHAR = [['l', 'c', 'r', 't', 'm', 'b'], ['h', 'v']]

function itensDeAlinhamento(rotulos) {
  return [
    ...ALINHAR[0].map((lado, i) => ({ label: rotulos[i], run: () => alignSel(lado, false) })),
    ...(rotulos.sep ? [{ sep: true }] : []),
    { label: 'Distribuir Horizontalmente', run: () => distributeSel('h') },
    { label: 'Distribuir Verticalmente', run: () => distributeSel('v') },
  ]
}

const itensDeGiro = (icone = false) => [
  { label: 'Girar 90° para a Direita', icon: icone ? 'rotateS' : undefined, run: () => rotateSel(90) },
  { label: 'Girar 90° para a Esquerda', run: () => rotateSel(-90) },
  { label: 'Inverter Horizontalmente', run: () => flipSel('h') },
  { label: 'Inverter Verticalmente', run: () => flipSel('v') },
]

function removerCorte() {
  const imgs = selEls().filter((el) => el.type === 'image')
  if (imgs.length === 0) return
  commit('Cortar', () => { for (const img of imgs) delete img.crop })
}

const LOOKS = [['medium', 'Estilo Médio (cabeçalho colorido)'], ['grid', 'Grade de Tabela'], ['light', 'Estilo Claro'], ['none', 'Sem Estilo']]

/** SlideMenus: menu id → opener (anchor element). */
export const SlideMenus = {
  paste,
  newSlideMenu: (a) => openLayoutPopup(a, (id) => addSlide(id), [{ label: 'Duplicar Slides Selecionados', run: () => duplicateSlides(S.slideSel.length ? [...S.slideSel] : [S.cur]) }]),
  layoutMenu: (a) => openLayoutPopup(a, (id) => setLayout(id), [], curSlide()?.layout ?? null),
  fontList,
  sizeList,
  caseMenu: (a) => openMenu(a, ['Primeira letra da sentença em maiúscula.', 'minúsculas', 'MAIÚSCULAS', 'Colocar Cada Palavra em Maiúscula', 'aLTERNAR mAIÚSCULAS/mINÚSCULAS']
    .map((label) => ({ label, run: () => changeCase(label) }))),
  highlight: (a) => openThemePalette(a, {
    noneLabel: 'Sem Cor', hexOnly: true,
    onPick: (c) => {
      if (c == null) return formatRuns({ hl: null })
      setLastHighlight(c)
      const barra = document.getElementById('bar-highlight')
      if (barra) barra.style.background = c
      formatRuns({ hl: c })
    },
  }),
  fontColor: (a) => openThemePalette(a, {
    autoLabel: 'Automático', hexOnly: true,
    onPick: (c) => {
      if (c == null) return formatRuns({ c: null })
      setLastFontColor(c)
      const barra = document.getElementById('bar-fontColor')
      if (barra) barra.style.background = c
      formatRuns({ c })
    },
  }),
  bulletsMenu: (a) => openMenu(a, [{ header: 'Biblioteca de Marcadores' },
    ...[['Nenhum', 'none'], ['●  Círculo cheio', 'disc'], ['○  Círculo vazio', 'circle'], ['▪  Quadrado', 'square'], ['–  Traço', 'dash'], ['➢  Seta', 'arrow'], ['✓  Marca de seleção', 'check']]
      .map(([label, bu]) => ({ label, run: () => formatParagraphs({ bu }) }))]),
  numberingMenu: (a) => openMenu(a, [{ header: 'Biblioteca de Numeração' },
    ...[['Nenhum', 'none'], ['1.  2.  3.', 'n:1.'], ['1)  2)  3)', 'n:1)'], ['a)  b)  c)', 'n:a)'], ['a.  b.  c.', 'n:a.'], ['A.  B.  C.', 'n:A.'], ['i.  ii.  iii.', 'n:i.'], ['I.  II.  III.', 'n:I.']]
      .map(([label, bu]) => ({ label, run: () => formatParagraphs({ bu }) }))]),
  lineMenu: (a) => {
    const lh = formatState()?.lh
    openMenu(a, [
      ...[[1, '1,0'], [1.15, '1,15'], [1.5, '1,5'], [2, '2,0'], [2.5, '2,5'], [3, '3,0']].map(([v, label]) => ({ label, checked: lh === v, run: () => formatParagraphs({ lh: v }) })),
      { sep: true },
      { label: 'Opções de Espaçamento de Linha…', run: () => paraDialog() },
    ])
  },
  textDirMenu: (a) => openMenu(a, [
    { label: 'Horizontal', run: () => setVerticalText(null) },
    { label: 'Girar Todo o Texto 90°', run: () => setVerticalText('v') },
    { label: 'Girar Todo o Texto 270°', run: () => setVerticalText('v270') },
  ]),
  anchorMenu: (a) => openMenu(a, [
    { label: 'Superior', icon: 'alignTop', run: () => setTextAnchor('t') },
    { label: 'Meio', icon: 'alignMiddle', run: () => setTextAnchor('m') },
    { label: 'Inferior', icon: 'alignBottom', run: () => setTextAnchor('b') },
  ]),
  shapesMenu,
  arrangeMenu: (a) => openMenu(a, [
    { header: 'Ordenar Objetos' },
    { label: 'Trazer para a Frente', icon: 'frontS', run: () => reorder('front') },
    { label: 'Enviar para Trás', icon: 'backS', run: () => reorder('back') },
    { label: 'Avançar', run: () => reorder('fwd') },
    { label: 'Recuar', run: () => reorder('bwd') },
    { header: 'Posicionar Objetos' },
    ...itensDeAlinhamento(['Alinhar à Esquerda', 'Centralizar', 'Alinhar à Direita', 'Alinhar na Parte Superior', 'Alinhar no Meio', 'Alinhar na Parte Inferior']),
    { sep: true },
    ...itensDeGiro(true),
  ]),
  alignMenu: (a) => openMenu(a, itensDeAlinhamento(Object.assign(['Alinhar à Esquerda', 'Alinhar ao Centro', 'Alinhar à Direita', 'Alinhar na Parte Superior', 'Alinhar no Meio', 'Alinhar na Parte Inferior'], { sep: true }))),
  rotateMenu: (a) => openMenu(a, itensDeGiro()),
  cropMenu: (a) => openMenu(a, [{ label: 'Cortar…', run: () => cropDialog() }, { label: 'Remover o Corte', run: () => removerCorte() }]),
  fillMenu: (a) => openThemePalette(a, {
    noneLabel: 'Sem Preenchimento', onPick: (c) => setFill(c == null ? null : { k: 'solid', c }), extra: [{ label: 'Gradiente…', run: () => gradientDialog() }],
  }),
  outlineMenu,
  effectsMenu: (a) => openMenu(a, [{ label: 'Sombra', checked: selEls().some((el) => el.type !== 'table' && el.shadow === true), run: () => toggleShadow() }]),
  selectMenu: (a) => openMenu(a, [{ label: 'Selecionar Tudo', run: () => setSel((curSlide()?.els ?? []).map((el) => el.id)) }]),
  tableGrid: (a) => openTableGrid(a, (r, c) => addTable(r, c), [{ label: 'Inserir Tabela…', run: () => insertTableDialog() }]),
  imagesMenu: (a) => openMenu(a, [
    { label: 'Este Dispositivo…', icon: 'imageS', run: () => pickPicture() },
    {
      label: 'Da Área de Transferência',
      run: async () => {
        if (!(await pastePicture())) ui.toast(`Copie uma imagem e use ${plataforma.mac ? '⌘V' : 'Ctrl+V'}`)
        ui.refresh()
      },
    },
  ]),
  dateMenu: (a) => openMenu(a, [
    ...datasDoMenu().map((label) => ({ label, run: () => insertTextOrBox(label) })),
    { sep: true },
    { label: 'Data e Hora nos slides…', run: () => runCommand('hfDialog') },
  ]),
  symbolGrid: (a) => openSymbolGrid(a, (s) => insertTextOrBox(s)),
  themesMenu: (a) => openThemePopup(a, (id) => applyTheme(id, 0)),
  variantsMenu: (a) => openMenu(a, [
    { header: 'Variantes' },
    { label: 'Cores', run: () => SlideMenus.colorsMenu(a) },
    { label: 'Fontes', run: () => SlideMenus.fontsMenu(a) },
  ]),
  colorsMenu: (a) => openMenu(a, COLOR_SETS.map((c) => ({ label: c.name, run: () => setThemeColors({ ...c.c }) }))),
  fontsMenu: (a) => openMenu(a, FONT_SETS.map((f) => ({ label: `${f.name}  (${f.major} / ${f.minor})`, run: () => setThemeFonts(f.major, f.minor) }))),
  slideSizeMenu: (a) => openMenu(a, [
    { label: 'Padrão (4:3)', run: () => setSlideSize(960, 720, 'keep') },
    { label: 'Widescreen (16:9)', run: () => setSlideSize(1280, 720, 'keep') },
    { sep: true },
    {
      label: 'Tamanho de Slide Personalizado…',
      run: async () => {
        const r = await askSlideSize()
        if (r) setSlideSize(r.w, r.h, r.fit)
        ui.refresh()
      },
    },
  ]),
  animOptions,
  animStartMenu: (a) => {
    const { anim } = animacaoDaSelecao()
    openMenu(a, ANIM_STARTS.map((s) => ({ label: s.label, checked: anim?.start === s.id, run: () => tweakAnimation({ start: s.id }) })))
  },
  trOptions,
  tstyleMenu: (a) => {
    const look = selTable()?.style?.look
    openMenu(a, [{ header: 'Estilos de Tabela' }, ...LOOKS.map(([id, label]) => ({ label, checked: look === id, run: () => setTableStyle({ look: id }) }))])
  },
  tFillMenu: (a) => openThemePalette(a, { noneLabel: 'Sem Preenchimento', onPick: (c) => setFill(c == null ? null : { k: 'solid', c }) }),
  tColorMenu: (a) => openThemePalette(a, { onPick: (c) => { if (c) setTableStyle({ c }) } }),
}

/** Opens the menu `id` at `ancora`; false for an unknown id. */
export function openSlideMenu(id, ancora) {
  if (!Object.hasOwn(SlideMenus, id)) return false
  SlideMenus[id](ancora)
  return true
}
