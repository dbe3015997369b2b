// The presentation editor's ribbon: the panels of its eleven tabs built from
// the shared builders, the quick shapes gallery with its drawings, the Design
// tab's theme and variant strips with their previews, the transition and
// entrance-effect galleries with theirs, and the layout and theme popups the
// menus open. Controls only name what they do (data-cmd, data-menu,
// data-shape, data-theme, data-variant, data-tr, data-anim, data-galscroll,
// data-chk); the shell routes the clicks and the ribbon state marks them.
import { atalhoTecla, comAtalho, construtoresRibbon } from '../shared/ribbon.js'
import { esc } from '../shared/marcacao.js'
import { closePopup, openPopup } from '../shared/popups.js'
import { S } from './documento.js'
import { presetById, resolveGeometry } from './formas.js'
import { ANIM_EFFECTS, TRANSITION_TYPES } from './animacoes.js'
import { SLIDE_THEMES, buildTheme } from './temas.js'
import { SLIDE_LAYOUTS } from './layouts.js'
import { newPres, newShape } from './modelo.js'
import { renderThumb } from './miniaturas.js'

const B = construtoresRibbon('ppt')

/** Quick shapes, in gallery order. */
export const QUICK_SHAPES = Object.freeze(['textBox', 'line', 'lineArrow', 'rect', 'roundRect', 'ellipse', 'triangle', 'rightArrow',
  'diamond', 'star5', 'wedgeRoundRectCallout', 'heart'])

/** Tooltip of a quick shape. */
export function shapeTitle(id) {
  if (id === 'textBox') return 'Caixa de Texto'
  return presetById[id]?.label ?? (id === 'lineArrow' ? 'Seta de Linha' : 'Linha')
}

const n1 = (v) => String(Math.round(v * 100) / 100)

/** A 16-pixel drawing (SVG text) of a shape id; empty for an unknown id. */
export function shapeIcon(id) {
  const svg = (corpo, caixa = '0 0 16 16') => `<svg viewBox="${caixa}" width="16" height="16" aria-hidden="true">${corpo}</svg>`
  const ponta = (x, y, ang) => {
    const a = (ang * Math.PI) / 180
    const p = (dx, dy) => `${n1(x + dx * Math.cos(a) - dy * Math.sin(a))},${n1(y + dx * Math.sin(a) + dy * Math.cos(a))}`
    return `<path d="M${p(0, 0)}L${p(-4.5, -2.2)}L${p(-4.5, 2.2)}Z" fill="#444"/>`
  }
  if (id === 'lineArrow') return svg(`<path d="M2 14L13 3" stroke="#444" stroke-width="1.3"/>${ponta(14, 2, -45)}`)
  if (id === 'lineArrow2') return svg(`<path d="M3 13L13 3" stroke="#444" stroke-width="1.3"/>${ponta(14, 2, -45)}${ponta(2, 14, 135)}`)
  if (id === 'textBox') {
    return svg('<rect x="1.5" y="1.5" width="13" height="13" fill="#fff" stroke="#2b6cb0" stroke-dasharray="2 1.5"/>'
      + '<text x="8" y="11.5" text-anchor="middle" font-size="9" font-weight="bold" fill="#444" font-family="Segoe UI,Arial">A</text>')
  }
  const preset = presetById[id]
  if (!preset) return ''
  const { d, open } = resolveGeometry(id, 14, 14, null, null)
  const aberto = id === 'line' || open
  return svg(`<path d="${esc(d)}" fill="${aberto ? 'none' : '#fff'}" stroke="#444" stroke-width="1" stroke-linejoin="round"/>`, '-1 -1 16 16')
}

// ---- Preview drawings ----

const COR = '#c4623f'
const CLARA = '#f0c9bb'
const TRACO = '#444'
const moldura = '<rect x="1.5" y="1.5" width="37" height="25" fill="#fff" stroke="#8a8a8a"/>'
const area = (cor) => `<rect x="2" y="2" width="36" height="24" fill="${cor}"/>`
const svg40 = (corpo, defs = '') => `<svg viewBox="0 0 40 28" width="40" height="28" aria-hidden="true">${defs}${corpo}</svg>`

const QUADROS_TRANSICAO = {
  none: () => '',
  fade: (k) => `<defs><linearGradient id="${k}"><stop offset="0" stop-color="${COR}"/><stop offset="1" stop-color="#fff"/></linearGradient></defs><rect x="2" y="2" width="36" height="24" fill="url(#${k})"/>`,
  push: () => `<rect x="2" y="2" width="22" height="24" fill="${COR}"/><path d="M35 14H27M30 10.5L26.5 14L30 17.5" fill="none" stroke="${TRACO}" stroke-width="1.3"/>`,
  wipe: () => `<rect x="2" y="2" width="20" height="24" fill="${COR}"/><path d="M22 2V26" stroke="${TRACO}" stroke-width="1.3"/>`,
  split: () => `<rect x="2" y="9" width="36" height="10" fill="${COR}"/><path d="M14 14H4M7 11L4 14L7 17M26 14H36M33 11L36 14L33 17" fill="none" stroke="${TRACO}" stroke-width="1.2"/>`,
  reveal: () => `${area(CLARA)}<rect x="2" y="2" width="22" height="24" fill="${COR}"/><path d="M28 14H34" stroke="${TRACO}" stroke-width="1.3"/>`,
  cover: () => `${area(CLARA)}<rect x="12" y="2" width="26" height="24" fill="${COR}" stroke="#7a3a22"/>`,
  uncover: () => `${area(COR)}<rect x="2" y="2" width="22" height="24" fill="${CLARA}" stroke="#7a3a22"/>`,
  zoom: () => `${area(CLARA)}<rect x="11" y="7" width="18" height="14" fill="${COR}"/>`,
  flash: () => {
    const pontos = []
    for (let i = 0; i < 14; i++) {
      const r = i % 2 ? 4 : 10
      const a = (i * Math.PI) / 7 - Math.PI / 2
      pontos.push(`${n1(20 + r * Math.cos(a))},${n1(14 + r * Math.sin(a))}`)
    }
    return `${area('#fff')}<polygon points="${pontos.join(' ')}" fill="#f2b800" stroke="#a87e00"/>`
  },
  dissolve: () => `${area(COR)}${[[5, 5], [16, 9], [28, 4], [9, 17], [22, 20], [31, 14]].map(([x, y]) => `<rect x="${x}" y="${y}" width="3" height="3" fill="#fff"/>`).join('')}`,
  blinds: () => [2, 11, 20, 29].map((x) => `<rect x="${x}" y="2" width="6" height="24" fill="${COR}"/>`).join(''),
  cut: () => `${area(CLARA)}<path d="M3 25L37 3" stroke="${COR}" stroke-width="3"/>`,
  random: () => `${area(CLARA)}<text x="20" y="21" text-anchor="middle" font-size="18" font-weight="bold" fill="${COR}" font-family="Segoe UI,Arial">?</text>`,
}

/** The 40 x 28 picture of a transition type in its gallery. */
export function transitionPreview(tipo) {
  const quadro = QUADROS_TRANSICAO[tipo] ?? QUADROS_TRANSICAO.none
  return svg40(moldura + quadro(`trg-${tipo}`))
}

function estrela(cx, cy, escala = 1) {
  const pontos = []
  for (let i = 0; i < 10; i++) {
    const r = (i % 2 ? 4 : 10) * escala
    const a = (i * Math.PI) / 5 - Math.PI / 2
    pontos.push(`${n1(cx + r * Math.cos(a))},${n1(cy + r * Math.sin(a))}`)
  }
  return pontos.join(' ')
}

/** The 40 x 28 picture of an entrance effect in its gallery. */
export function effectPreview(efeito) {
  const star = (cx = 20, preenchimento = '#f2b800', escala = 1) => `<polygon points="${estrela(cx, 15, escala)}" fill="${preenchimento}" stroke="#8a5a1a"/>`
  switch (efeito) {
    case 'appear': return svg40(star())
    case 'fade': return svg40(star(20, 'url(#efg-fade)'), '<defs><linearGradient id="efg-fade"><stop offset="0" stop-color="#f2b800"/><stop offset="1" stop-color="#fff"/></linearGradient></defs>')
    case 'fly': return svg40(`<path d="M3 15H13M10 12L13 15L10 18" fill="none" stroke="#8a8a8a" stroke-width="1.3"/>${star(28)}`)
    case 'zoom': return svg40(`<rect x="9.5" y="4.5" width="21" height="20" fill="none" stroke="#bbb" stroke-dasharray="2 1.5"/>${star(20, '#f2b800', 0.7)}`)
    case 'wipe': return svg40(`${star()}<rect x="20" y="3" width="12" height="24" fill="#fff" fill-opacity="0.85"/><path d="M20 3V27" stroke="#8a8a8a"/>`)
    default: return svg40('<circle cx="20" cy="14" r="9" fill="none" stroke="#9a9a9a" stroke-width="1.6"/><path d="M13.6 20.4L26.4 7.6" stroke="#9a9a9a" stroke-width="1.6"/>')
  }
}

// ---- Theme previews ----

/** The sample slide a theme preview shows: a title "Aa" over three accent bars. */
export function themeSampleSlide() {
  const titulo = newShape('rect', 120, 200, 1040, 220)
  Object.assign(titulo, {
    id: 'amostraTitulo', fill: null, ln: null, ph: { type: 'title' },
    tx: { anchor: 'm', wrap: true, base: { sz: 110, f: 'major', c: 'tx1', al: 'c' }, paras: [{ al: 'c', runs: [{ t: 'Aa' }] }] },
  })
  const barra = (id, x, w, acento) => {
    const el = newShape('roundRect', x, 470, w, 60)
    delete el.tx
    return Object.assign(el, { id, fill: { k: 'solid', c: acento }, ln: null })
  }
  return {
    id: 'amostra', layout: 'title', notes: '',
    els: [titulo, barra('amostra1', 160, 330, 'accent1'), barra('amostra2', 520, 330, 'accent2'), barra('amostra3', 880, 240, 'accent3')],
  }
}

/** Draws the sample slide in the theme `id` at `variant`, `largura` px wide, into `el`. */
export function drawThemePreview(el, id, variant, largura) {
  const pres = newPres()
  pres.theme = buildTheme(id, variant)
  const slide = themeSampleSlide()
  pres.slides = [slide]
  renderThumb(el, pres, slide, 0, largura, `th${id}${variant}`)
}

/** The base theme of the presentation: its decor or its id; '' for an imported theme. */
function temaBase() {
  const tema = S.pres?.theme ?? {}
  if (tema.id === 'imported') return ''
  return tema.decor ?? tema.id ?? ''
}

/** Fills the theme strip once and marks it; rebuilds the variant strip when its theme or variant changed. */
export function fillDesignGalleries(raiz = document) {
  const temas = raiz.querySelector('#themeItems')
  const variantes = raiz.querySelector('#varItems')
  if (!temas || !variantes) return
  const base = temaBase()
  if (!temas.dataset.cheio) {
    temas.dataset.cheio = '1'
    temas.innerHTML = SLIDE_THEMES.map((t) => `<button type="button" class="gal-item" data-theme="${esc(t.id)}" title="${esc(t.name)}"><div class="thp" data-th="${esc(t.id)}"></div></button>`).join('')
    for (const caixa of temas.querySelectorAll('[data-th]')) drawThemePreview(caixa, caixa.dataset.th, 0, 96)
  }
  for (const item of temas.querySelectorAll('.gal-item')) item.classList.toggle('active', item.dataset.theme === base)
  const variante = Number.isInteger(S.pres?.theme?.variant) ? S.pres.theme.variant : 0
  const chave = `${base}:${variante}`
  if (variantes.dataset.chave === chave) return
  variantes.dataset.chave = chave
  const tema = base || 'office'
  variantes.innerHTML = [0, 1, 2, 3].map((n) => `<button type="button" class="gal-item${n === variante ? ' active' : ''}" data-variant="${n}" title="Variante ${n + 1}"><div class="thp" data-vv="${esc(`${tema}|${n}`)}"></div></button>`).join('')
  for (const caixa of variantes.querySelectorAll('[data-vv]')) {
    const [id, n] = caixa.dataset.vv.split('|')
    drawThemePreview(caixa, id, Number(n), 96)
  }
}

/** The theme gallery popup at `ancora`; pressing a theme applies it at variant 0 through `aplicar(id)`. */
export function openThemePopup(ancora, aplicar) {
  const atual = S.pres?.theme?.id
  const pop = document.createElement('div')
  pop.className = 'theme-pop'
  pop.innerHTML = `<h5>Tema do Office</h5>${SLIDE_THEMES.map((t) => `<div class="gal-item${t.id === atual ? ' active' : ''}" data-pick="${esc(t.id)}" title="${esc(t.name)}"><div class="thp" data-th="${esc(t.id)}"></div><span class="nm">${esc(t.name)}</span></div>`).join('')}`
  pop.addEventListener('mousedown', (e) => {
    e.preventDefault()
    const item = e.target.closest('[data-pick]')
    if (!item) return
    closePopup()
    aplicar(item.dataset.pick)
  })
  openPopup(ancora, pop)
  for (const caixa of pop.querySelectorAll('[data-th]')) drawThemePreview(caixa, caixa.dataset.th, 0, 80)
  return pop
}

/** The layout gallery popup at `ancora`: `escolher(id)` after it closes; `extras` [{label, run}] under the grid. */
export function openLayoutPopup(ancora, escolher, extras = [], atual = null) {
  const pop = document.createElement('div')
  pop.className = 'layout-pop'
  const pct = (v) => `${Math.round(v * 10000) / 100}%`
  const itens = SLIDE_LAYOUTS.map((l) => {
    const caixas = (l.phs ?? []).map(({ ph, x, y, w, h }) => {
      const cheia = ph === 'title' || ph === 'subtitle'
      return `<i style="left:${pct(x)};top:${pct(y)};width:${pct(w)};height:${pct(h)}${cheia ? ';background:#eee' : ''}"></i>`
    }).join('')
    return `<div class="lo${l.id === atual ? ' on' : ''}" data-pick="${esc(l.id)}" title="${esc(l.name)}"><div class="pv">${caixas}</div><span>${esc(l.name)}</span></div>`
  }).join('')
  const linhas = extras.map((x, i) => `<div class="mi" data-extra="${i}">${esc(x.label)}</div>`).join('')
  pop.innerHTML = `<h5>Tema do Office</h5><div class="grade">${itens}</div>${extras.length ? `<div class="msep"></div>${linhas}` : ''}`
  pop.addEventListener('mousedown', (e) => {
    e.preventDefault()
    const item = e.target.closest('[data-pick]')
    const extra = e.target.closest('[data-extra]')
    if (!item && !extra) return
    closePopup()
    if (item) escolher(item.dataset.pick)
    else extras[Number(extra.dataset.extra)]?.run?.()
  })
  openPopup(ancora, pop)
  return pop
}

// ---- Panels ----

const col = (conteudo, min, compacta = false) => `<div class="col${compacta ? ' compactable' : ''}"${min ? ` style="min-width:${min}px"` : ''}>${conteudo}</div>`
const linha = (conteudo) => `<div class="row">${conteudo}</div>`
const SEP = '<span class="sep"></span>'
const CHEVRON = '<span class="chev" aria-hidden="true"></span>'

function galeriaDeFormas() {
  const botoes = QUICK_SHAPES.map((id) => `<button type="button" data-shape="${esc(id)}" title="${esc(shapeTitle(id))}">${shapeIcon(id)}</button>`).join('')
  return `<div class="shape-gal">${botoes}</div><button type="button" class="btn arrow shape-more" data-menu="shapesMenu" title="Mais Formas">${CHEVRON}</button>`
}

function campoNumerico(id, rotulo) {
  return `<div class="num-row"><span class="field-label">${esc(rotulo)}</span><input type="text" class="num-sm" id="${esc(id)}" data-unit="cm" spellcheck="false"></div>`
}

const campo = (id, largura) => `<input type="text" class="num-sm" id="${esc(id)}" style="width:${largura}px" spellcheck="false">`

/**
 * The markup of the eleven panels, by tab id. `plataforma` decides the
 * shortcut labels of the tooltips (macOS forms on a Mac).
 */
export function ribbonPanels(plataforma) {
  const t = (tecla, mac) => atalhoTecla(tecla, mac, plataforma)
  const { ribbonLarge: L, ribbonSmall: Sm, ribbonIcon: I, ribbonColorSplit: CS, ribbonBigSplit: LS, ribbonSplit: KS, ribbonCheck: C, ribbonGroup: G } = B

  const home = [
    G('Área de Transferência', L('paste', 'paste', 'Colar', { menu: 'paste' })
      + col(Sm('cut', 'cut', 'Recortar', { title: comAtalho('Recortar', t('X', '⌘X')) })
        + Sm('copy', 'copy', 'Copiar', { title: comAtalho('Copiar', t('C', '⌘C')) })
        + Sm('painter', 'painter', 'Pincel de Formatação')), true),
    G('Slides', LS('newSlide', 'newSlideMenu', 'newSlide', 'Novo<br>Slide', comAtalho('Novo Slide', t('M', '⌘⇧N')))
      + col(Sm('layoutMenu', 'layoutS', 'Layout', { menu: true }) + Sm('resetSlide', 'resetS', 'Redefinir'))),
    G('Fonte', `<div class="grid2">${linha(`<span class="combo font-combo"><input id="fontName" type="text" spellcheck="false" title="Fonte" aria-label="Fonte" style="width:132px"><button type="button" class="drop" data-menu="fontList" title="Fonte">${CHEVRON}</button></span>`
      + `<span class="combo size-combo"><input id="fontSize" type="text" spellcheck="false" title="Tamanho da Fonte" aria-label="Tamanho da Fonte" style="width:50px"><button type="button" class="drop" data-menu="sizeList" title="Tamanho da Fonte">${CHEVRON}</button></span>`
      + I('grow', 'grow', comAtalho('Aumentar Tamanho da Fonte', t('Shift+>', '⌘⇧>')))
      + I('shrink', 'shrink', comAtalho('Diminuir Tamanho da Fonte', t('Shift+<', '⌘⇧<')))
      + I('caseMenu', 'aa', 'Maiúsculas e Minúsculas', { menu: true }) + SEP + I('clear', 'clear', 'Limpar Toda a Formatação'))
      + linha(I('bold', 'bold', comAtalho('Negrito', t('N', '⌘B')), { active: 'bold' })
        + I('italic', 'italic', comAtalho('Itálico', t('I', '⌘I')), { active: 'italic' })
        + I('underline', 'underline', comAtalho('Sublinhado', t('S', '⌘U')), { active: 'underline' })
        + I('strike', 'strike', 'Tachado', { active: 'strike' })
        + I('sub', 'sub', comAtalho('Subscrito', 'Ctrl+='), { active: 'sub' })
        + I('sup', 'sup', comAtalho('Sobrescrito', 'Ctrl+Shift++'), { active: 'sup' })
        + SEP + CS('highlight', 'highlight', 'Cor do Realce do Texto', '#ffff00') + CS('fontColor', 'fontColor', 'Cor da Fonte', '#ff0000'))}</div>`,
    'fontDialog'),
    G('Parágrafo', `<div class="grid2">${linha(KS('bulletsMenu', 'bullets', 'Marcadores', 'bullets') + KS('numberingMenu', 'numbering', 'Numeração', 'numbering')
      + SEP + I('outdent', 'outdent', 'Diminuir Nível da Lista') + I('indent', 'indent', 'Aumentar Nível da Lista')
      + SEP + I('lineMenu', 'lineSpacing', 'Espaçamento de Linha', { menu: true }))
      + linha(I('alignL', 'alignLeft', comAtalho('Alinhar Texto à Esquerda', t('Q', '⌘L')), { active: 'alignL' })
        + I('alignC', 'alignCenter', comAtalho('Centralizar', t('E', '⌘E')), { active: 'alignC' })
        + I('alignR', 'alignRight', comAtalho('Alinhar Texto à Direita', t('G', '⌘R')), { active: 'alignR' })
        + I('alignJ', 'alignJustify', comAtalho('Justificar', t('J', '⌘J')), { active: 'alignJ' }))}</div>`
      + col(Sm('textDirMenu', 'pilcrow', 'Direção do Texto', { menu: true }) + Sm('anchorMenu', 'alignTextS', 'Alinhar Texto', { menu: true }), 130, true),
    'paraDialog'),
    G('Desenho', galeriaDeFormas() + L('arrangeMenu', 'arrange', 'Organizar', { menu: true })
      + col(Sm('fillMenu', 'shapeFillS', 'Preenchimento da Forma', { menu: true }) + Sm('outlineMenu', 'shapeOutlineS', 'Contorno da Forma', { menu: true })
        + Sm('effectsMenu', 'shapeEffectsS', 'Efeitos da Forma', { menu: true }), 140, true)),
    G('Edição', col(Sm('find', 'findS', 'Localizar', { title: comAtalho('Localizar', t('L', '⌘F')) })
      + Sm('replace', 'replaceS', 'Substituir', { title: comAtalho('Substituir', t('U', '⌘H')) })
      + Sm('selectMenu', 'select', 'Selecionar', { menu: true }), 96, true)),
  ].join('')

  const insert = [
    G('Slides', LS('newSlide', 'newSlideMenu', 'newSlide', 'Novo<br>Slide', 'Novo Slide')),
    G('Tabelas', L('tableGrid', 'table', 'Tabela', { menu: true })),
    G('Imagens', L('imagesMenu', 'picture', 'Imagens', { menu: true })),
    G('Ilustrações', L('shapesMenu', 'shapes', 'Formas', { menu: true })),
    G('Links', L('link', 'link', 'Link', { title: comAtalho('Hiperlink', t('K', '⌘K')) })),
    G('Texto', L('textBoxTool', 'textBox', 'Caixa<br>de Texto') + L('hfDialog', 'headerFooter', 'Cabeçalho<br>e Rodapé')
      + L('dateMenu', 'dateTime', 'Data e<br>Hora', { menu: true }) + L('numDialog', 'slideNum', 'Número<br>do Slide')),
    G('Símbolos', L('symbolGrid', 'symbol', 'Símbolo', { menu: true })),
  ].join('')

  const rolagem = (alvo, menu, dica) => `<div class="gscroll"><button type="button" data-galscroll="${alvo}:-1" title="Acima">▲</button>`
    + `<button type="button" data-galscroll="${alvo}:1" title="Abaixo">▼</button><button type="button" data-menu="${menu}" title="${esc(dica)}">${CHEVRON}</button></div>`
  const design = [
    G('Temas', `<div class="gal-box" id="themeGal" style="width:560px"><div class="gal-strip" id="themeItems"></div>${rolagem('themeItems', 'themesMenu', 'Mais Temas')}</div>`),
    G('Variantes', `<div class="gal-box" id="varGal" style="width:330px"><div class="gal-strip" id="varItems"></div>${rolagem('varItems', 'variantsMenu', 'Mais Variantes')}</div>`),
    G('Personalizar', L('slideSizeMenu', 'slideSize', 'Tamanho<br>do Slide', { menu: true }) + L('bgFormat', 'bgFormat', 'Formatar Plano<br>de Fundo')),
  ].join('')

  const itemTr = (tipo) => `<button type="button" class="tr-item" data-tr="${esc(tipo.id)}" title="${esc(tipo.label)}">${transitionPreview(tipo.id)}<span>${esc(tipo.label)}</span></button>`
  const itemAnim = (ef) => `<button type="button" class="tr-item" data-anim="${esc(ef.id)}" title="${esc(ef.label)}">${effectPreview(ef.id)}<span>${esc(ef.label)}</span></button>`
  const rotuloCampo = (texto, largura) => `<span class="field-label" style="width:${largura}px">${esc(texto)}</span>`
  const trans = [
    G('Visualização', L('trPreview', 'preview', 'Visualizar')),
    G('Transição para este Slide', `<div class="tr-gallery" id="trGal" style="width:620px"><div class="tr-strip" id="trItems">${TRANSITION_TYPES.map(itemTr).join('')}</div>`
      + `<div class="gscroll"><button type="button" data-galscroll="trItems:-1" title="Acima">▲</button><button type="button" data-galscroll="trItems:1" title="Abaixo">▼</button></div></div>`
      + L('trOptions', 'preview', 'Opções de<br>Efeito', { menu: true })),
    G('Intervalo', col(linha(rotuloCampo('Duração:', 60) + campo('trDur', 64)) + Sm('trAll', 'duplicateS', 'Aplicar a Todos'), 150)
      + col(`<b class="col-title">Avançar Slide</b>${C('trClick', 'Ao Clicar com o Mouse')}${linha(C('trAfterOn', 'Após:') + campo('trAfter', 64))}`, 170)),
  ].join('')

  const anim = [
    G('Visualização', L('animPreview', 'preview', 'Visualizar')),
    G('Animação', `<div class="tr-gallery" id="animGal" style="width:480px"><div class="tr-strip" id="animItems">${ANIM_EFFECTS.map(itemAnim).join('')}</div></div>`
      + L('animOptions', 'preview', 'Opções de<br>Efeito', { menu: true })),
    G('Animação Avançada', L('animPaneToggle', 'notesView', 'Painel de<br>Animação')),
    G('Intervalo', col(linha(rotuloCampo('Iniciar:', 62) + `<button type="button" class="anim-start" id="animStart" data-menu="animStartMenu" title="Iniciar"><span id="animStartTxt">Ao Clicar</span>${CHEVRON}</button>`)
      + linha(rotuloCampo('Duração:', 62) + campo('animDur', 64)) + linha(rotuloCampo('Atraso:', 62) + campo('animDelay', 64)), 190)
      + col(`<b class="col-title">Reordenar Animação</b>${Sm('animBefore', 'outdent', 'Mover Antes')}${Sm('animAfter', 'indent', 'Mover Depois')}`, 150)),
  ].join('')

  const show = [
    G('Iniciar Apresentação de Slides', L('showStart', 'playStart', 'Do<br>Começo', { title: comAtalho('Do Começo', 'F5') })
      + L('showCurrent', 'playCurrent', 'Do Slide<br>Atual', { title: comAtalho('Do Slide Atual', 'Shift+F5') })),
    G('Configurar', L('hideSlide', 'hideSlide', 'Ocultar<br>Slide') + col(C('presenter', 'Usar Modo de Exibição do Apresentador'), 230)),
  ].join('')

  const review = G('Revisão de Texto', L('spell', 'spelling', 'Verificar<br>Ortografia', { attrs: 'data-active="spell"' })
    + L('wordCount', 'wordCount', 'Contagem<br>de Palavras'))

  const view = [
    G('Modos de Exibição de Apresentação', L('viewNormal', 'normalView', 'Normal', { attrs: 'data-active="vNormal"' })
      + L('viewSorter', 'sorterView', 'Classificação<br>de Slides', { attrs: 'data-active="vSorter"' })
      + L('viewReading', 'readingView', 'Modo de<br>Leitura', { attrs: 'data-active="vReading"' })
      + L('notesToggle', 'notesView', 'Anotações', { attrs: 'data-active="notes"' })),
    G('Mostrar', col(C('grid', 'Linhas de Grade') + C('guides', 'Guias Inteligentes') + C('snap', 'Ajustar à Grade e às Guias'), 150)),
    G('Zoom', L('zoomDlg', 'zoom', 'Zoom') + L('zoomFit', 'zoomFit', 'Ajustar à<br>Janela')),
  ].join('')

  const tableD = [
    G('Opções de Estilo de Tabela', col(C('tHead', 'Linha de Cabeçalho') + C('tBand', 'Linhas em Tiras') + C('tFirst', 'Primeira Coluna'), 150)),
    G('Estilos de Tabela', L('tstyleMenu', 'tableStyle', 'Estilos de<br>Tabela', { menu: true })),
    G('Sombreamento', L('tFillMenu', 'shapeFill', 'Sombreamento', { menu: true }) + L('tColorMenu', 'shapeOutline', 'Cor da<br>Tabela', { menu: true })),
  ].join('')

  const table = [
    G('Tabela', L('tblDelete', 'tblDelete', 'Excluir<br>Tabela')),
    G('Linhas e Colunas', L('rowAbove', 'rowAbove', 'Inserir<br>Acima') + L('rowBelow', 'rowBelow', 'Inserir<br>Abaixo')
      + L('colLeft', 'colLeft', 'Inserir à<br>Esquerda') + L('colRight', 'colRight', 'Inserir à<br>Direita')
      + col(Sm('rowDelete', 'deleteS', 'Excluir Linha') + Sm('colDelete', 'deleteS', 'Excluir Coluna'), 110)),
    G('Mesclar', L('cellMerge', 'merge', 'Mesclar<br>Células') + L('cellSplit', 'split', 'Dividir<br>Células')),
    G('Alinhamento', `<div class="grid2">${linha(I('tAlignL', 'alignLeft', 'Alinhar à Esquerda') + I('tAlignC', 'alignCenter', 'Centralizar') + I('tAlignR', 'alignRight', 'Alinhar à Direita'))}`
      + `${linha(I('tTop', 'alignTop', 'Alinhar no Topo') + I('tMid', 'alignMiddle', 'Centralizar Verticalmente') + I('tBot', 'alignBottom', 'Alinhar Embaixo'))}</div>`),
  ].join('')

  const format = [
    G('Inserir Formas', galeriaDeFormas()),
    G('Estilos de Forma', col(Sm('fillMenu', 'shapeFillS', 'Preenchimento da Forma', { menu: true }) + Sm('outlineMenu', 'shapeOutlineS', 'Contorno da Forma', { menu: true })
      + Sm('effectsMenu', 'shapeEffectsS', 'Efeitos da Forma', { menu: true }), 170)),
    G('Organizar', L('bringFront', 'bringFront', 'Trazer para<br>a Frente') + L('sendBack', 'sendBack', 'Enviar para<br>Trás')
      + col(Sm('alignMenu', 'alignObjS', 'Alinhar', { menu: true }) + Sm('rotateMenu', 'rotateS', 'Girar', { menu: true })
        + Sm('cropMenu', 'imageS', 'Cortar Imagem', { menu: true, attrs: 'data-only="image"' }), 100)),
    G('Tamanho', col(campoNumerico('fmtH', 'Altura (cm):') + campoNumerico('fmtW', 'Largura (cm):'))),
  ].join('')

  return { home, insert, design, trans, anim, show, review, view, tableD, table, format }
}

/** Commands whose dialogs or panes come later: their controls stay hidden. */
export const HIDDEN_COMMANDS = Object.freeze([])

/**
 * Hides, inside `ribbon`, every control that opens a menu not built yet
 * (`menus` lists those that are), the launchers without a command and the controls of
 * `HIDDEN_COMMANDS`; the command search leaves hidden controls out.
 */
export function hideUnbuilt(ribbon, menus = {}) {
  for (const el of ribbon.querySelectorAll('[data-menu]')) if (!Object.hasOwn(menus, el.dataset.menu)) el.hidden = true
  for (const el of ribbon.querySelectorAll('.launcher')) el.hidden = !el.dataset.cmd
  for (const id of HIDDEN_COMMANDS) for (const el of ribbon.querySelectorAll(`[data-cmd="${id}"]`)) el.hidden = true
}
