// SlideRenderer: one slide of a presentation as an HTML fragment with inline
// SVG, for the editing canvas, the show, thumbnails and printing alike; the
// callers only scale and place it. Pure functions from the model to text:
// nothing here touches the page or measures, so the shrink pass
// (shrinkToFit) runs on the markup once it is inserted.

import { FILTRO_DE_SOMBRA, larguraDaLinha, shapeSvg } from './desenhoDeForma.js'
import { enderecoDeImagem } from './filtros.js'
import { escAttr, fmtNum, fmtPx, numero } from './formatos.js'
import { DEFAULT_INSETS, tableCellLook } from './modelo.js'
import { slideDecorations } from './temas.js'
import { isBodyEmpty } from './texto.js'
import { bodyHtml, corCss } from './textoHtml.js'

export { escAttr, fmtPx } from './formatos.js'

/** The modes a slide is drawn in. */
export const RENDER_MODES = Object.freeze(['edit', 'show', 'thumb', 'print'])

const JUSTIFICACAO = Object.freeze({ m: 'center', b: 'flex-end' })
const ALINHAMENTO_DE_CELULA = Object.freeze({ b: 'bottom', t: 'top' })

const PROMPT_DE_IMAGEM = 'Clique no ícone para adicionar uma imagem'

// A picture in a frame: white paper with a grey rim, a yellow sun, green hills.
const ICONE_DE_IMAGEM = '<svg width="48" height="48" viewBox="0 0 32 32" aria-hidden="true">' +
  '<rect x="2.5" y="5.5" width="27" height="21" rx="1" fill="#fff" stroke="#8c8c8c"/>' +
  '<circle cx="10" cy="12" r="2.6" fill="#f2b800"/>' +
  '<path d="M3 26l8.5-9 5 5 4-3.5L29 26z" fill="#4c9f4c"/></svg>'

function opcoesValidas(options) {
  const mode = options?.mode
  if (!RENDER_MODES.includes(mode)) throw new RangeError(`renderSlide: modo de desenho desconhecido: ${mode}`)
  return {
    mode,
    slideNum: options.slideNum ?? 1,
    editingId: options.editingId ?? null,
    editingCell: Array.isArray(options.editingCell) ? options.editingCell : null,
    idp: options.idp ?? '',
    enderecoDeMidia: typeof options.enderecoDeMidia === 'function' ? options.enderecoDeMidia : null,
  }
}

const ehRegistro = (v) => v !== null && typeof v === 'object' && !Array.isArray(v)

/**
 * The CSS declarations of the slide's background: its own `bg`, else the
 * theme's common one, else a solid bg1. A picture whose media is unknown or
 * not a Base64 image gives url() with nothing in it; an unknown kind gives "".
 */
export function slideBgStyle(slide, pres, o) {
  const theme = pres?.theme
  const bg = slide?.bg ?? theme?.bg ?? { k: 'solid', c: 'bg1' }
  if (bg.k === 'solid') return `background:${corCss(bg.c, theme)};`
  if (bg.k === 'grad') return `background:linear-gradient(${fmtNum(numero(bg.ang) + 90)}deg,${corCss(bg.c1, theme)},${corCss(bg.c2, theme)});`
  if (bg.k === 'img') return `background:url(${dadosDaMidia(pres, bg.id, o)}) center/cover no-repeat;`
  return ''
}

// The address of a media id's picture when it is a Base64 image, else "": its
// data URL, or in a thumbnail what the caller's `enderecoDeMidia(id, dataUrl)`
// gives for it (the pane's one object URL per picture, so hundreds of
// thumbnails do not each carry, and the engine parse, the whole picture).
function dadosDaMidia(pres, id, o) {
  const media = pres?.media
  const dados = enderecoDeImagem(ehRegistro(media) && typeof id === 'string' && Object.hasOwn(media, id) ? media[id] : null)
  if (!dados) return ''
  return (o?.mode === 'thumb' && o.enderecoDeMidia?.(id, dados)) || dados
}

// The rotation declaration of an element, when it is turned.
function rotacao(el) {
  const rot = numero(el.rot)
  return rot !== 0 ? `transform:rotate(${fmtNum(rot)}deg);` : ''
}

// left, top, width and height of the element's box, then its rotation.
const caixa = (el) =>
  `left:${fmtPx(numero(el.x))};top:${fmtPx(numero(el.y))};width:${fmtPx(numero(el.w))};height:${fmtPx(numero(el.h))};` + rotacao(el)

// The insets [left, top, right, bottom] of a body; each damaged entry takes its default.
function margens(tx) {
  const ins = Array.isArray(tx?.ins) ? tx.ins : []
  return DEFAULT_INSETS.map((padrao, i) => numero(ins[i], padrao))
}

const preenchimentoInterno = ([l, t, r, b]) => `padding:${fmtPx(t)} ${fmtPx(r)} ${fmtPx(b)} ${fmtPx(l)};`

/**
 * The inline style of a shape's text box: insets as padding, the anchor as
 * the column's justification, a stored shrink scale below 1, no wrapping, and
 * vertical text ("v" top to bottom, "v270" bottom to top).
 */
export function textBoxStyle(tx) {
  let estilo = preenchimentoInterno(margens(tx)) + `justify-content:${JUSTIFICACAO[tx?.anchor] ?? 'flex-start'};`
  const fs = numero(tx?.fs, 1)
  if (fs > 0 && fs < 1) estilo += `--fs:${fmtNum(fs)};`
  if (tx?.wrap === false) estilo += 'white-space:pre;'
  if (tx?.vert === 'v' || tx?.vert === 'v270') estilo += 'writing-mode:vertical-rl;'
  if (tx?.vert === 'v270') estilo += 'transform:rotate(180deg);'
  return estilo
}

// The text box `div` of a body: data-auto and style, around `conteudo`.
const caixaDeTexto = (tx, conteudo) =>
  `<div class="tb" data-auto="${tx?.auto === 'shrink' ? 1 : 0}" style="${textBoxStyle(tx)}">${conteudo}</div>`

function renderShape(el, pres, o, isDecoration) {
  const theme = pres?.theme
  const ph = ehRegistro(el.ph) ? el.ph : null
  const tx = ehRegistro(el.tx) ? el.tx : null
  const vazio = tx ? isBodyEmpty(tx) : true
  const editando = o.editingId === el.id && !o.editingCell
  const classes = ['el', 'sh']
  if (isDecoration) classes.push('deco')
  if (el.geom === 'line') classes.push('ln')
  if (ph) classes.push('ph', `ph-${escAttr(ph.type)}`)
  if (o.mode === 'edit' && ph && tx && vazio && !editando) classes.push('ph-empty')

  const desenho = el.fill != null || el.ln != null || el.geom !== 'rect' ? shapeSvg(el, theme, o.idp) : ''
  let conteudo = ''
  if (ph?.type === 'pic' && !tx) {
    if (o.mode === 'edit') {
      conteudo = `<div class="pic-ph" data-pic="${escAttr(el.id)}">${ICONE_DE_IMAGEM}<span>${escAttr(ph.prompt || PROMPT_DE_IMAGEM)}</span></div>`
    }
  } else if (tx && editando) {
    conteudo = caixaDeTexto(tx, '')
  } else if (tx && !(o.mode !== 'edit' && ph && vazio)) {
    const prompt = o.mode === 'edit' && ph && vazio ? ph.prompt : undefined
    conteudo = caixaDeTexto(tx, `<div class="pm">${bodyHtml(tx, theme, o.slideNum, prompt)}</div>`)
  }
  return `<div class="${classes.join(' ')}" data-id="${escAttr(el.id)}" data-t="s" style="${caixa(el)}">${desenho}${conteudo}</div>`
}

// The cut of one axis, from the fractions a and b cut from its two ends:
// [size %, offset %] of the picture inside its box. An axis whose two cuts
// leave nothing (or less) of the picture is drawn uncut.
function corte(a, b) {
  const visivel = 1 - a - b
  if (visivel <= 0) return [100, 0]
  return [100 / visivel, (-a / visivel) * 100]
}

const tresCasas = (v) => (Object.is(v, -0) ? 0 : v).toFixed(3)

/** The `img` style of a picture's crop {l, t, r, b}: fractions cut from each side, negative ones allowed. */
export function cropStyle(crop) {
  const c = ehRegistro(crop) ? crop : {}
  const [l, t, r, b] = [c.l, c.t, c.r, c.b].map((v) => numero(v))
  if (l === 0 && t === 0 && r === 0 && b === 0) return 'width:100%;height:100%;'
  const [largura, esquerda] = corte(l, r)
  const [altura, topo] = corte(t, b)
  return `position:absolute;width:${tresCasas(largura)}%;height:${tresCasas(altura)}%;left:${tresCasas(esquerda)}%;top:${tresCasas(topo)}%;`
}

// A thumbnail's picture loads once the thumbnail comes near sight: a long
// presentation's pane holds hundreds of pictures out of sight, and WebKit
// loads and lays out each of them (an SVG picture as a document of its own).
function renderImage(el, pres, o, isDecoration) {
  let estilo = caixa(el)
  const ln = ehRegistro(el.ln) ? el.ln : null
  if (ln) {
    const largura = larguraDaLinha(ln)
    estilo += `outline:${fmtNum(largura)}px solid ${corCss(ln.c ?? 'tx1', pres?.theme)};outline-offset:-${fmtNum(largura / 2)}px;`
  }
  if (el.shadow === true) estilo += FILTRO_DE_SOMBRA
  const virada = el.fh === true || el.fv === true ? ` style="transform:scale(${el.fh === true ? -1 : 1},${el.fv === true ? -1 : 1});"` : ''
  return `<div class="el im${isDecoration ? ' deco' : ''}" data-id="${escAttr(el.id)}" data-t="i" style="${estilo}">` +
    `<div class="imc"${virada}><img${o.mode === 'thumb' ? ' loading="lazy"' : ''} src="${dadosDaMidia(pres, el.src, o)}" alt="${escAttr(el.alt ?? '')}" draggable="false" style="${cropStyle(el.crop)}"></div></div>`
}

// A cell's body as drawn: the look's text colour, else the body's, else tx1; bold from either.
function corpoDaCelula(tx, aspecto) {
  const base = ehRegistro(tx?.base) ? tx.base : {}
  return { ...tx, base: { ...base, c: aspecto.color ?? base.c ?? 'tx1', b: aspecto.bold || base.b === true } }
}

const listaDeNumeros = (v) => (Array.isArray(v) ? v.map((n) => numero(n)) : [])

function renderTable(el, pres, o) {
  const theme = pres?.theme
  const colunas = listaDeNumeros(el.cols)
  const linhas = listaDeNumeros(el.rows)
  const celulas = Array.isArray(el.cells) ? el.cells : []
  const W = colunas.reduce((soma, c) => soma + c, 0)
  const editandoTabela = o.editingId === el.id && o.editingCell
  let corpo = ''
  linhas.forEach((altura, r) => {
    corpo += `<tr style="height:${fmtPx(altura)};">`
    colunas.forEach((_, c) => {
      const linha = celulas[r]
      const cel = ehRegistro(Array.isArray(linha) ? linha[c] : null) ? linha[c] : {}
      if (cel.merged === true) return
      const tx = ehRegistro(cel.tx) ? cel.tx : { paras: [] }
      const aspecto = tableCellLook(el, r, c, theme)
      const vao = (n, nome) => (Number.isInteger(n) && n > 1 ? ` ${nome}="${n}"` : '')
      let estilo = preenchimentoInterno(margens(tx)) + `vertical-align:${ALINHAMENTO_DE_CELULA[tx.anchor] ?? 'middle'};`
      estilo += aspecto.border
        ? `border:${fmtNum(aspecto.border.w)}px solid ${corCss(aspecto.border.c, theme)};`
        : 'border:1px solid transparent;'
      if (aspecto.fill) estilo += `background:${corCss(aspecto.fill, theme)};`
      const emEdicao = editandoTabela && o.editingCell[0] === r && o.editingCell[1] === c
      const conteudo = emEdicao
        ? '<div class="pm-host"></div>'
        : `<div class="pm">${bodyHtml(corpoDaCelula(tx, aspecto), theme, o.slideNum)}</div>`
      corpo += `<td${vao(cel.cs, 'colspan')}${vao(cel.rs, 'rowspan')} data-r="${r}" data-c="${c}" style="${estilo}">${conteudo}</td>`
    })
    corpo += '</tr>'
  })
  const largura = fmtPx(W)
  const colgroup = colunas.map((c) => `<col style="width:${fmtPx(c)};">`).join('')
  return `<div class="el tbl" data-id="${escAttr(el.id)}" data-t="t" style="left:${fmtPx(numero(el.x))};top:${fmtPx(numero(el.y))};width:${largura};` +
    rotacao(el) + '">' +
    `<table style="width:${largura};"><colgroup>${colgroup}</colgroup><tbody>${corpo}</tbody></table></div>`
}

/**
 * One element's HTML: a shape, a picture, or (any other type) a table.
 * `options` as for renderSlide; decorations get the class "deco".
 */
export function renderElement(element, pres, slide, options, isDecoration = false) {
  const o = opcoesValidas(options)
  return desenharElemento(element, pres, o, isDecoration)
}

function desenharElemento(el, pres, o, isDecoration) {
  if (!ehRegistro(el)) return ''
  if (el.type === 'shape') return renderShape(el, pres, o, isDecoration)
  if (el.type === 'image') return renderImage(el, pres, o, isDecoration)
  return renderTable(el, pres, o)
}

/**
 * The slide's HTML: a `div` "sl sl-<mode>" of the presentation's size with
 * the background, holding the decorations and then the elements, back to
 * front. options: {mode "edit" | "show" | "thumb" | "print", slideNum,
 * editingId, editingCell [row, column], idp (prefix of the SVG ids),
 * enderecoDeMidia (a thumbnail's address for a picture, see dadosDaMidia)}.
 * Throws RangeError for an unknown mode.
 */
export function renderSlide(pres, slide, options) {
  const o = opcoesValidas(options)
  const decoracoes = slideDecorations(pres, slide).map((d) => desenharElemento(d, pres, o, true)).join('')
  const elementos = (Array.isArray(slide?.els) ? slide.els : []).map((el) => desenharElemento(el, pres, o, false)).join('')
  return `<div class="sl sl-${o.mode}" style="width:${fmtNum(numero(pres?.w, 1280))}px;height:${fmtNum(numero(pres?.h, 720))}px;${slideBgStyle(slide, pres, o)}">` +
    decoracoes + elementos + '</div>'
}
