// The serialising half of the PPTX writer: one slide element (shape,
// picture, table, decoration) or a slide background as PresentationML and
// DrawingML text. Every value is resolved first (colours to hex, theme fonts
// to families, paragraph defaults applied), so a reader that ignores masters
// and layouts still shows the slide as the editor drew it. Every number goes
// through `inteiro`, so nothing non-finite is ever written.

import { EMU_PER_PX, DEFAULT_INSETS, resolveColor, tableCellLook } from '../modelo.js'
import { presetById } from '../formas.js'
import { resolveFont, resolveParagraph, nivelDe } from '../texto.js'
import { bulletOfChar } from './texto.js'
import { ehPrivado } from './marcadores.js'
import { linkSeguro, saltoDeSlide } from '../filtros.js'

/** Outer shadow of every shadowed shape or picture. */
export const SHADOW_XML = '<a:effectLst><a:outerShdw blurRad="50800" dist="38100" dir="2700000" algn="tl" rotWithShape="0">' +
  '<a:prstClr val="black"><a:alpha val="40000"/></a:prstClr></a:outerShdw></a:effectLst>'

/**
 * The named bullets: font and character. Every one is a Unicode character
 * in a font that has its glyph: a reader without Wingdings (or one that turns
 * its bytes into private-use codes) still shows and copies the bullet.
 */
export const PPTX_BULLET_FONTS = Object.freeze({
  disc: { font: 'Arial', char: '\u2022' },
  circle: { font: 'Courier New', char: 'o' },
  square: { font: 'Arial', char: '\u25aa' },
  dash: { font: 'Arial', char: '\u2013' },
  arrow: { font: 'Segoe UI Symbol', char: '\u27a2' },
  check: { font: 'Segoe UI Symbol', char: '\u2713' },
})

/** Numbering formats of "n:" bullets and their autonumber types. */
export const NUMBER_FORMATS = Object.freeze({
  '1.': 'arabicPeriod', '1)': 'arabicParenR', 'a.': 'alphaLcPeriod', 'a)': 'alphaLcParenR',
  'A.': 'alphaUcPeriod', 'A)': 'alphaUcParenR', 'i.': 'romanLcPeriod', 'I.': 'romanUcPeriod',
})

/** Default names of placeholders by type. */
export const PLACEHOLDER_NAMES = Object.freeze({
  title: 'Título',
  subtitle: 'Subtítulo',
  body: 'Espaço Reservado para Conteúdo',
  text: 'Espaço Reservado para Texto',
  pic: 'Espaço Reservado para Imagem',
  date: 'Espaço Reservado para Data',
  footer: 'Espaço Reservado para Rodapé',
  num: 'Espaço Reservado para Número do Slide',
})

export const TABLE_URI = 'http://schemas.openxmlformats.org/drawingml/2006/table'

const DASHES = new Set(['solid', 'dot', 'dash', 'lgDash', 'dashDot', 'lgDashDot', 'lgDashDotDot', 'sysDash', 'sysDot', 'sysDashDot', 'sysDashDotDot'])
const LINE_ENDS = new Set(['triangle', 'stealth', 'diamond', 'oval', 'arrow'])
const ALGN = Object.freeze({ c: 'ctr', r: 'r', j: 'just' })
const ANCHOR = Object.freeze({ m: 'ctr', b: 'b' })
const HEX6 = /^#[0-9a-f]{6}$/i
// Characters XML 1.0 does not allow: C0 controls other than tab, LF and CR, and U+FFFE/U+FFFF.
const PROIBIDOS = /[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]/g

/**
 * The number rounded to an integer; NaN, ±Infinity and anything that is not
 * a number give `padrao`. The one door every written number goes through.
 */
export function inteiro(v, padrao = 0) {
  if (typeof v !== 'number' || !Number.isFinite(v)) return padrao
  // Past 2^53 a number prints in exponent form, which no integer attribute takes.
  return Math.min(Number.MAX_SAFE_INTEGER, Math.max(-Number.MAX_SAFE_INTEGER, Math.round(v)))
}

/** Text without the characters XML refuses. */
export function semControles(texto) {
  return String(texto ?? '').replace(PROIBIDOS, '')
}

/** Text cleaned of the characters XML refuses and escaped (& < > "). */
export function xmlText(texto) {
  return semControles(texto)
    .replaceAll('&', '&amp;').replaceAll('<', '&lt;').replaceAll('>', '&gt;').replaceAll('"', '&quot;')
}

// The largest coordinate DrawingML allows (ST_Coordinate), in EMU.
const MAIOR_COORDENADA = 27273042316900
const emu = (px, padrao = 0) => Math.min(MAIOR_COORDENADA, Math.max(-MAIOR_COORDENADA, inteiro(typeof px === 'number' ? px * EMU_PER_PX : NaN, padrao)))
/** The number when finite, else `padrao`. */
export const finito = (v, padrao) => (typeof v === 'number' && Number.isFinite(v) ? v : padrao)

/** Six upper-case hex digits of a colour reference; anything that does not resolve to a colour is black. */
export function hexOf(ref, theme) {
  const hex = resolveColor(ref, theme)
  return HEX6.test(hex) ? hex.slice(1).toUpperCase() : '000000'
}

/** An srgbClr element, with alpha when the opacity is below 1. */
export function colorXml(ref, theme, opacidade) {
  const a = finito(opacidade, 1)
  const alfa = a < 1 ? `<a:alpha val="${inteiro(Math.max(0, a) * 100000)}"/>` : ''
  return alfa ? `<a:srgbClr val="${hexOf(ref, theme)}">${alfa}</a:srgbClr>` : `<a:srgbClr val="${hexOf(ref, theme)}"/>`
}

const solido = (ref, theme, a) => `<a:solidFill>${colorXml(ref, theme, a)}</a:solidFill>`

/** Angle in degrees normalised to 0..360, in 60000ths. */
function angulo(graus) {
  const g = finito(graus, 0) % 360
  return inteiro((g < 0 ? g + 360 : g) * 60000)
}

/** A fill: none, solid, two-stop gradient; any other kind is no fill. */
export function fillXml(fill, theme) {
  if (!fill || typeof fill !== 'object') return '<a:noFill/>'
  if (fill.k === 'solid') return solido(fill.c, theme, fill.a)
  if (fill.k === 'grad') {
    return '<a:gradFill rotWithShape="1"><a:gsLst>' +
      `<a:gs pos="0">${colorXml(fill.c1, theme)}</a:gs><a:gs pos="100000">${colorXml(fill.c2, theme)}</a:gs>` +
      `</a:gsLst><a:lin ang="${angulo(fill.ang)}" scaled="0"/></a:gradFill>`
  }
  return '<a:noFill/>'
}

/** A line: none, or width, colour, dash and arrow ends. */
export function lineXml(ln, theme) {
  if (!ln || typeof ln !== 'object') return '<a:ln><a:noFill/></a:ln>'
  const dash = DASHES.has(ln.dash) ? ln.dash : 'solid'
  let pontas = ''
  if (LINE_ENDS.has(ln.head)) pontas += `<a:headEnd type="${ln.head}"/>`
  if (LINE_ENDS.has(ln.tail)) pontas += `<a:tailEnd type="${ln.tail}"/>`
  return `<a:ln w="${inteiro(finito(ln.w, 0.75) * 12700)}">${solido(ln.c, theme)}<a:prstDash val="${dash}"/>${pontas}</a:ln>`
}

/** The position element (a:xfrm, or p:xfrm for tables). */
export function xfrmXml(el, nome = 'a:xfrm', rodar = true) {
  let attrs = ''
  const rot = rodar ? angulo(el.rot) : 0
  if (rot !== 0) attrs += ` rot="${rot}"`
  if (el.fh === true) attrs += ' flipH="1"'
  if (el.fv === true) attrs += ' flipV="1"'
  const w = Math.max(0, emu(el.w))
  const h = Math.max(0, emu(el.h))
  return `<${nome}${attrs}><a:off x="${emu(el.x)}" y="${emu(el.y)}"/><a:ext cx="${w}" cy="${h}"/></${nome}>`
}

const COMANDO = /([MLCQZ])([^MLCQZ]*)/g
const PONTOS = Object.freeze({ M: ['moveTo', 1], L: ['lnTo', 1], C: ['cubicBezTo', 3], Q: ['quadBezTo', 2] })

function caminhoLivre(custom) {
  const w = Math.max(1, inteiro(custom.w, 1))
  const h = Math.max(1, inteiro(custom.h, 1))
  let corpo = ''
  for (const [, letra, args] of String(custom.d ?? '').matchAll(COMANDO)) {
    if (letra === 'Z') { corpo += '<a:close/>'; continue }
    const [nome, n] = PONTOS[letra]
    const nums = (args.match(/-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/gi) ?? []).map(Number)
    let pts = ''
    for (let k = 0; k < n; k++) pts += `<a:pt x="${inteiro(nums[2 * k])}" y="${inteiro(nums[2 * k + 1])}"/>`
    corpo += `<a:${nome}>${pts}</a:${nome}>`
  }
  return '<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l="0" t="0" r="r" b="b"/>' +
    `<a:pathLst><a:path w="${w}" h="${h}">${corpo}</a:path></a:pathLst></a:custGeom>`
}

/** The geometry: a preset with its adjust values, or a stored freeform. */
export function geometryXml(el) {
  if (el.geom === 'custom' && el.custom && typeof el.custom === 'object') return caminhoLivre(el.custom)
  const nome = el.geom === 'line' ? 'line' : Object.hasOwn(presetById, el.geom) ? el.geom : 'rect'
  const padroes = presetById[nome]?.adj ?? []
  let av = ''
  if (Array.isArray(el.adj) && el.adj.length > 0 && padroes.length > 0) {
    const n = padroes.length
    av = el.adj.slice(0, n).map((v, i) => `<a:gd name="${n === 1 ? 'adj' : `adj${i + 1}`}" fmla="val ${inteiro(v)}"/>`).join('')
  }
  return `<a:prstGeom prst="${nome}"><a:avLst>${av}</a:avLst></a:prstGeom>`
}

/** Whether the element is written as a text box: no placeholder, a rectangle, no fill, no line, a text body. */
export function isTextBox(el) {
  return !el.ph && (el.geom ?? 'rect') === 'rect' && !el.fill && !el.ln && Boolean(el.tx)
}

function nomePadrao(el, id) {
  if (el.ph) return Object.hasOwn(PLACEHOLDER_NAMES, el.ph.type) ? `${PLACEHOLDER_NAMES[el.ph.type]} ${id}` : `Forma ${id}`
  return isTextBox(el) ? `CaixaDeTexto ${id}` : `Forma ${id}`
}

function cNvPr(id, nome, alt) {
  const descr = typeof alt === 'string' && alt !== '' ? ` descr="${xmlText(alt)}"` : ''
  return `<p:cNvPr id="${id}" name="${xmlText(nome)}"${descr}/>`
}

function placeholderXml(ph, slide) {
  const idx = Number.isInteger(ph.idx) ? ph.idx : 1
  switch (ph.type) {
    case 'title': return `<p:ph type="${slide?.layout === 'title' ? 'ctrTitle' : 'title'}"/>`
    case 'subtitle': return `<p:ph type="subTitle" idx="${idx}"/>`
    case 'body':
    case 'text': return `<p:ph idx="${idx}"/>`
    case 'pic': return `<p:ph type="pic" idx="${idx}"/>`
    case 'date': return '<p:ph type="dt" sz="half" idx="10"/>'
    case 'footer': return '<p:ph type="ftr" sz="quarter" idx="11"/>'
    case 'num': return '<p:ph type="sldNum" sz="quarter" idx="12"/>'
    default: return ''
  }
}

/** One p:sp of a shape or decoration. */
export function shapeXml(el, id, slide, ctx, decoracao = false) {
  const nome = decoracao ? `CRVL:deco ${id}` : typeof el.name === 'string' && el.name !== '' ? el.name : nomePadrao(el, id)
  let cNvSpPr = '<p:cNvSpPr/>'
  if (el.ph) cNvSpPr = '<p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr>'
  else if (isTextBox(el)) cNvSpPr = '<p:cNvSpPr txBox="1"/>'
  const ph = el.ph && typeof el.ph === 'object' ? placeholderXml(el.ph, slide) : ''
  const linha = el.geom === 'line'
  const spPr = xfrmXml(el) + geometryXml(el) + (linha ? '<a:noFill/>' : fillXml(el.fill, ctx.theme)) +
    lineXml(el.ln, ctx.theme) + (el.shadow === true ? SHADOW_XML : '')
  const texto = el.tx && typeof el.tx === 'object' ? textBodyXml(el.tx, ctx) : ''
  return `<p:sp><p:nvSpPr>${cNvPr(id, nome, el.alt)}${cNvSpPr}<p:nvPr>${ph}</p:nvPr></p:nvSpPr>` +
    `<p:spPr>${spPr}</p:spPr>${texto}</p:sp>`
}

/** One p:pic; `rid` is the relationship id of its picture part. */
export function pictureXml(el, id, rid, theme, decoracao = false) {
  const nome = decoracao ? `CRVL:deco ${id}` : typeof el.name === 'string' && el.name !== '' ? el.name : `Imagem ${id}`
  const c = el.crop && typeof el.crop === 'object' ? el.crop : {}
  const lados = ['l', 't', 'r', 'b'].map((k) => inteiro(finito(c[k], 0) * 100000))
  const recorte = lados.some((v) => v !== 0) ? `<a:srcRect l="${lados[0]}" t="${lados[1]}" r="${lados[2]}" b="${lados[3]}"/>` : ''
  const linha = el.ln && typeof el.ln === 'object' ? lineXml(el.ln, theme) : ''
  return `<p:pic><p:nvPicPr>${cNvPr(id, nome, el.alt)}<p:cNvPicPr><a:picLocks noChangeAspect="1"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>` +
    `<p:blipFill><a:blip r:embed="${xmlText(rid)}"/>${recorte}<a:stretch><a:fillRect/></a:stretch></p:blipFill>` +
    `<p:spPr>${xfrmXml(el)}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>${linha}${el.shadow === true ? SHADOW_XML : ''}</p:spPr></p:pic>`
}

function insets(tx) {
  const ins = Array.isArray(tx?.ins) ? tx.ins : []
  return DEFAULT_INSETS.map((padrao, i) => emu(finito(ins[i], padrao), inteiro(padrao * EMU_PER_PX)))
}

function bodyPrXml(tx, ctx) {
  if (ctx.cell) return '<a:bodyPr/>'
  const [l, t, r, b] = insets(tx)
  let attrs = ` wrap="${tx.wrap === false ? 'none' : 'square'}" lIns="${l}" tIns="${t}" rIns="${r}" bIns="${b}" rtlCol="0" anchor="${ANCHOR[tx.anchor] ?? 't'}"`
  if (tx.vert === 'v') attrs += ' vert="vert"'
  else if (tx.vert === 'v270') attrs += ' vert="vert270"'
  let ajuste = ''
  if (tx.auto === 'shrink') {
    const fs = finito(tx.fs, 1)
    ajuste = fs < 1 && fs > 0 ? `<a:normAutofit fontScale="${inteiro(fs * 100000)}"/>` : '<a:normAutofit/>'
  }
  return ajuste ? `<a:bodyPr${attrs}>${ajuste}</a:bodyPr>` : `<a:bodyPr${attrs}/>`
}

/** The text body element (p:txBody, or a:txBody in table cells). A missing body is one empty paragraph. */
export function textBodyXml(tx, ctx, nome = 'p:txBody') {
  const corpo = tx && typeof tx === 'object' ? tx : { paras: [] }
  const paras = Array.isArray(corpo.paras) && corpo.paras.length > 0 ? corpo.paras : [{ runs: [] }]
  return `<${nome}>${bodyPrXml(corpo, ctx)}<a:lstStyle/>${paras.map((p) => paragraphXml(corpo, p ?? {}, ctx)).join('')}</${nome}>`
}

function bulletXml(bu) {
  if (bu === 'none') return '<a:buNone/>'
  if (bu.startsWith('n:')) return ''
  if (bu.startsWith('c:')) {
    // A private-use character (kept by an older draft) has no glyph in any
    // font a reader is sure to have: it is written as the shape it stands for.
    const c = bu.length > 2 ? String.fromCodePoint(bu.codePointAt(2)) : '\u2022'
    if (ehPrivado(c.codePointAt(0))) return bulletXml(bulletOfChar(c))
    return `<a:buFont typeface="Arial"/><a:buChar char="${xmlText(c) || '\u2022'}"/>`
  }
  const linha = PPTX_BULLET_FONTS[bu] ?? PPTX_BULLET_FONTS.disc
  return `<a:buFont typeface="${linha.font}"/><a:buChar char="${linha.char}"/>`
}

function numeracaoXml(bu, para) {
  const formato = bu.slice(2)
  const tipo = Object.hasOwn(NUMBER_FORMATS, formato) ? NUMBER_FORMATS[formato] : 'arabicPeriod'
  const inicio = Number.isInteger(para.sn) && para.sn > 1 ? ` startAt="${para.sn}"` : ''
  return `<a:buFont typeface="+mj-lt"/><a:buAutoNum type="${tipo}"${inicio}/>`
}

function paragraphXml(body, para, ctx) {
  const rp = resolveParagraph(body, para)
  const lvl = nivelDe(para)
  const bu = typeof rp.bu === 'string' ? rp.bu : 'none'
  const pPr = `<a:pPr marL="${emu(rp.ml)}" indent="${-emu(rp.ind)}"${lvl > 0 ? ` lvl="${lvl}"` : ''} algn="${ALGN[rp.al] ?? 'l'}">` +
    `<a:lnSpc><a:spcPct val="${inteiro(finito(rp.lh, 1) * 100000, 100000)}"/></a:lnSpc>` +
    `<a:spcBef><a:spcPts val="${inteiro(rp.sb * 100)}"/></a:spcBef><a:spcAft><a:spcPts val="${inteiro(rp.sa * 100)}"/></a:spcAft>` +
    (bu.startsWith('n:') ? numeracaoXml(bu, para) : bulletXml(bu)) + '</a:pPr>'
  const runs = Array.isArray(para.runs) ? para.runs : []
  let saida = ''
  let tamanhoFinal = rp.sz
  for (const run of runs) {
    if (!run || typeof run !== 'object') continue
    if (run.fld === 'slidenum' || run.fld === 'datetime') {
      const texto = run.fld === 'slidenum' ? String(ctx.slideNum ?? 1) : (typeof run.t === 'string' && run.t !== '' ? run.t : dataDeHoje())
      saida += `<a:fld id="${guid()}" type="${run.fld === 'slidenum' ? 'slidenum' : 'datetime1'}">${runPropsXml(run, rp, ctx)}<a:t>${xmlText(texto)}</a:t></a:fld>`
      continue
    }
    if (Number.isFinite(run.sz)) tamanhoFinal = run.sz
    const pedacos = String(run.t ?? '').split(/\r?\n/)
    pedacos.forEach((pedaco, k) => {
      if (k > 0) saida += `<a:br>${runPropsXml({}, rp, ctx)}</a:br>`
      if (pedaco !== '') saida += `<a:r>${runPropsXml(run, rp, ctx)}<a:t>${xmlText(pedaco)}</a:t></a:r>`
    })
  }
  return `<a:p>${pPr}${saida}<a:endParaRPr lang="pt-BR" sz="${inteiro(finito(tamanhoFinal, 18) * 100, 1800)}" dirty="0"/></a:p>`
}

/** The run properties of a run in a paragraph with resolved properties `rp`. */
function runPropsXml(run, rp, ctx) {
  const sz = finito(run.sz, finito(rp.sz, 18))
  const b = run.b ?? (rp.b || ctx.cellBold === true)
  const i = run.i ?? rp.i
  // Only links a reader may follow are written: web pages, e-mail and jumps
  // to a slide of this presentation (ctx.linkSlide: its relationship id, or
  // nothing when that slide is gone).
  const salto = saltoDeSlide(run.href)
  const externo = salto ? null : linkSeguro(run.href)
  let relacao = null
  if (salto) relacao = ctx.linkSlide?.(salto) ?? null
  else if (externo) relacao = ctx.link?.(externo) ?? null
  const link = relacao !== null
  let attrs = ` lang="pt-BR" sz="${inteiro(sz * 100, 1800)}"`
  if (b === true) attrs += ' b="1"'
  if (i === true) attrs += ' i="1"'
  if (run.u === true || link) attrs += ' u="sng"'
  if (run.s === true) attrs += ' strike="sngStrike"'
  if (run.va === 'sup') attrs += ' baseline="30000"'
  else if (run.va === 'sub') attrs += ' baseline="-25000"'
  attrs += ' dirty="0"'
  const theme = ctx.theme
  let cor
  if (typeof run.c === 'string' && run.c !== '') cor = run.c
  else if (link) cor = 'hlink'
  else if (ctx.cell && ctx.cellColor) cor = ctx.cellColor
  else cor = rp.c
  let filhos = solido(cor, theme)
  if (typeof run.hl === 'string' && run.hl !== '') filhos += `<a:highlight>${colorXml(run.hl, theme)}</a:highlight>`
  const familia = xmlText(resolveFont(run.f ?? rp.f, theme))
  filhos += `<a:latin typeface="${familia}"/><a:ea typeface="${familia}"/><a:cs typeface="${familia}"/>`
  if (link) filhos += `<a:hlinkClick r:id="${xmlText(relacao)}"${salto ? ' action="ppaction://hlinksldjump"' : ''}/>`
  return `<a:rPr${attrs}>${filhos}</a:rPr>`
}

function guid() {
  const b = new Uint8Array(16)
  globalThis.crypto.getRandomValues(b)
  b[6] = (b[6] & 0x0f) | 0x40
  b[8] = (b[8] & 0x3f) | 0x80
  const h = [...b].map((x) => x.toString(16).padStart(2, '0')).join('').toUpperCase()
  return `{${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}}`
}

function dataDeHoje(d = new Date()) {
  const dois = (n) => String(n).padStart(2, '0')
  return `${dois(d.getDate())}/${dois(d.getMonth() + 1)}/${d.getFullYear()}`
}

/** [row, col] of the cell that covers (r, c), searched up to it, or null. */
function celulaQueCobre(cells, r, c) {
  for (let i = 0; i <= r; i++) {
    for (let j = 0; j <= c; j++) {
      if (i === r && j === c) continue
      const cel = cells[i]?.[j]
      if (!cel || cel.merged === true) continue
      const rs = Number.isInteger(cel.rs) && cel.rs > 1 ? cel.rs : 1
      const cs = Number.isInteger(cel.cs) && cel.cs > 1 ? cel.cs : 1
      if (i + rs > r && j + cs > c) return [i, j]
    }
  }
  return null
}

// A cell's anchor: middle or none is centred, bottom is bottom, anything else top.
const ancoraDeCelula = (a) => (a === 'm' || a == null ? 'ctr' : a === 'b' ? 'b' : 't')

const listaDeNumeros = (v) => (Array.isArray(v) ? v.map((n) => Math.max(0, finito(n, 0))) : [])

function bordaXml(nome, borda, theme) {
  if (!borda) return `<a:${nome} w="0"><a:noFill/></a:${nome}>`
  return `<a:${nome} w="${inteiro(finito(borda.w, 1) * 12700)}">${solido(borda.c, theme)}</a:${nome}>`
}

/** One p:graphicFrame holding the table. */
export function tableXml(el, id, ctx) {
  const cols = listaDeNumeros(el.cols)
  const rows = listaDeNumeros(el.rows)
  const cells = Array.isArray(el.cells) ? el.cells : []
  const soma = (l) => l.reduce((a, b) => a + b, 0)
  const estilo = el.style && typeof el.style === 'object' ? el.style : {}
  const theme = ctx.theme
  const caixa = { x: el.x, y: el.y, w: soma(cols), h: soma(rows) }
  let linhas = ''
  rows.forEach((altura, r) => {
    linhas += `<a:tr h="${emu(altura)}">`
    cols.forEach((_, c) => {
      const cel = cells[r]?.[c] && typeof cells[r][c] === 'object' ? cells[r][c] : {}
      const aspecto = tableCellLook(el, r, c, theme)
      let attrs = ''
      if (Number.isInteger(cel.cs) && cel.cs > 1) attrs += ` gridSpan="${cel.cs}"`
      if (Number.isInteger(cel.rs) && cel.rs > 1) attrs += ` rowSpan="${cel.rs}"`
      if (cel.merged === true) {
        const cobre = celulaQueCobre(cells, r, c)
        if (!cobre || cobre[1] < c) attrs += ' hMerge="1"'
        if (cobre && cobre[0] < r) attrs += ' vMerge="1"'
      }
      const tx = cel.tx && typeof cel.tx === 'object' ? cel.tx : { paras: [] }
      const ctxCelula = { ...ctx, cell: true, cellBold: aspecto.bold || tx.base?.b === true, cellColor: aspecto.color ?? 'tx1' }
      const [l, t, rr, b] = insets(tx)
      const borda = aspecto.border
      const tcPr = `<a:tcPr marL="${l}" marR="${rr}" marT="${t}" marB="${b}" anchor="${ancoraDeCelula(tx.anchor)}">` +
        ['lnL', 'lnR', 'lnT', 'lnB'].map((n) => bordaXml(n, borda, theme)).join('') +
        (aspecto.fill ? solido(aspecto.fill, theme) : '<a:noFill/>') + '</a:tcPr>'
      linhas += `<a:tc${attrs}>${textBodyXml(tx, ctxCelula, 'a:txBody')}${tcPr}</a:tc>`
    })
    linhas += '</a:tr>'
  })
  const tblPr = `<a:tblPr firstRow="${estilo.head ? 1 : 0}" bandRow="${estilo.band ? 1 : 0}"${estilo.first ? ' firstCol="1"' : ''}/>`
  const grade = `<a:tblGrid>${cols.map((w) => `<a:gridCol w="${emu(w)}"/>`).join('')}</a:tblGrid>`
  return `<p:graphicFrame><p:nvGraphicFramePr>${cNvPr(id, `Tabela ${id}`)}<p:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>` +
    `${xfrmXml(caixa, 'p:xfrm', false)}<a:graphic><a:graphicData uri="${TABLE_URI}"><a:tbl>${tblPr}${grade}${linhas}</a:tbl></a:graphicData></a:graphic></p:graphicFrame>`
}

/**
 * The slide's p:bg: its own background, else the theme's, else solid bg1. A
 * picture background gives the generator's element when there is one, else nothing.
 */
export function backgroundXml(slide, pres, doGerador) {
  const bg = slide?.bg ?? pres?.theme?.bg ?? { k: 'solid', c: 'bg1' }
  if (bg.k === 'img') return doGerador ?? ''
  return `<p:bg><p:bgPr>${fillXml(bg, pres?.theme)}<a:effectLst/></p:bgPr></p:bg>`
}
