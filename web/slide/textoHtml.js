// Drawing text bodies: the inline styles of paragraphs and runs, the HTML of
// a body with its bullets, numbers, fields and links, the font fallback
// stacks, and the shrink pass that scales a body's text down until it fits
// its box. Every view of a slide draws text through here, so it looks the same
// on the canvas, in thumbnails, in the show and on paper.

import { esc } from '../shared/marcacao.js'
import { resolveColor } from './cores.js'
import { corLiteral, familiaSegura, linkSeguro, saltoDeSlide } from './filtros.js'
import {
  isBodyEmpty, listLabels, nivelDe, resolveFont, resolveParagraph, rotuloEGlifo, runTemConteudo,
} from './texto.js'

const ALINHAMENTO_CSS = Object.freeze({ l: 'left', c: 'center', r: 'right', j: 'justify' })

// Fallback families after a family, for machines without it.
const RESERVAS = Object.freeze({
  'calibri': ['Carlito', "'Segoe UI'"],
  'calibri light': ["'Segoe UI Light'", 'Carlito', 'Calibri'],
  'cambria': ['Caladea', 'Georgia'],
  'century gothic': ["'URW Gothic'", "'Avant Garde'"],
  'palatino linotype': ['Palatino', "'Book Antiqua'"],
  'trebuchet ms': ["'Lucida Grande'"],
})

const SERIFADAS = /^(?:times|georgia|cambria|garamond|palatino|book|century schoolbook)/i
const MONOESPACADAS = /consolas|courier|mono/i

// Size of a super- or subscript without a size of its own: 0.66 x 18 pt.
const FATOR_DE_INDICE = 0.66
const TAMANHO_PADRAO = 18

// Shrinking: steps of 0.05 down to 0.3, at most 14 steps; half a pixel of slack.
const PASSO_DE_ESCALA = 0.05
const ESCALA_MINIMA = 0.3
const PASSOS_DE_ESCALA = 14
const FOLGA_PX = 0.5

const arred = (v, casas) => Math.round(v * 10 ** casas) / 10 ** casas
const tamanho = (pt) => `calc(${pt}pt * var(--fs,1))`

/** The CSS font-family value of a family: the family, its fallbacks and a generic family. */
export function fontStack(familia) {
  const nome = familiaSegura(familia)
  const base = nome ?? ''
  const generica = SERIFADAS.test(base) ? 'serif' : MONOESPACADAS.test(base) ? 'monospace' : 'sans-serif'
  // A name that could not be written safely leaves only the generic family.
  if (!nome) return generica
  return [`'${nome}'`, ...(RESERVAS[nome.toLowerCase()] ?? []), generica].join(',')
}

/**
 * A model colour as CSS: resolved against the theme; black when the result is
 * not a plain colour (a damaged literal or theme entry), as for an unknown slot.
 */
export function corCss(ref, theme) {
  return corLiteral(resolveColor(ref, theme)) ?? '#000000'
}

/** The paragraph's inline CSS from its effective formatting. */
export function paraStyle(body, para, theme) {
  const r = resolveParagraph(body, para)
  return `text-align:${ALINHAMENTO_CSS[r.al]};` +
    `line-height:${arred(r.lh * 1.2, 3)};` +
    `margin:${r.sb}pt 0 ${r.sa}pt;` +
    `padding-left:${r.ml}px;` +
    `text-indent:${-r.ind}px;` +
    `font-size:${tamanho(r.sz)};` +
    `color:${corCss(r.c, theme)};` +
    `font-family:${fontStack(resolveFont(r.f, theme))};` +
    `--bw:${r.ind > 0 ? `${r.ind}px` : 'auto'};` +
    (r.b ? 'font-weight:700;' : '') +
    (r.i ? 'font-style:italic;' : '')
}

/** The run's inline CSS: only what the run sets itself ("" when nothing). */
export function runStyle(run, theme) {
  let css = ''
  const familia = run.f ? familiaSegura(resolveFont(run.f, theme)) : null
  if (familia) css += `font-family:${fontStack(familia)};`
  const sz = typeof run.sz === 'number' && Number.isFinite(run.sz) ? run.sz : undefined
  if (sz !== undefined) css += `font-size:${tamanho(sz)};`
  const cor = corLiteral(run.c)
  if (cor) css += `color:${cor};`
  if (run.b === true) css += 'font-weight:700;'
  if (run.i === true) css += 'font-style:italic;'
  const tracos = []
  if (run.u === true || linkSeguro(run.href) || saltoDeSlide(run.href)) tracos.push('underline')
  if (run.s === true) tracos.push('line-through')
  if (tracos.length > 0) css += `text-decoration:${tracos.join(' ')};`
  const realce = corLiteral(run.hl)
  if (realce) css += `background:${realce};`
  if (run.va === 'sup' || run.va === 'sub') {
    const indice = arred(FATOR_DE_INDICE * (sz ?? TAMANHO_PADRAO), 3)
    css += `vertical-align:${run.va === 'sup' ? 'super' : 'sub'};font-size:${tamanho(indice)};`
  }
  return css
}

/** A date in the Brazilian short form, dd/mm/yyyy. */
export function dataCurta(data = new Date()) {
  const dois = (n) => String(n).padStart(2, '0')
  return `${dois(data.getDate())}/${dois(data.getMonth() + 1)}/${data.getFullYear()}`
}

function runHtml(run, theme, numeroDoSlide) {
  let texto
  if (run.fld === 'slidenum') texto = Number.isFinite(numeroDoSlide) ? String(numeroDoSlide) : ''
  else if (run.fld === 'datetime') texto = typeof run.t === 'string' && run.t !== '' ? run.t : dataCurta()
  else texto = typeof run.t === 'string' ? run.t : ''
  const conteudo = texto.split('\n').map(esc).join('<br>')
  const estilo = runStyle(run, theme)
  const atributoDeEstilo = estilo ? ` style="${esc(estilo)}"` : ''
  const alvo = linkSeguro(run.href)
  if (alvo) return `<a href="${esc(alvo)}" target="_blank" rel="noopener noreferrer"${atributoDeEstilo}>${conteudo}</a>`
  // A jump to another slide has no address to follow: the show reads its slide id.
  const salto = saltoDeSlide(run.href)
  if (salto) return `<a data-salto="${esc(salto)}"${atributoDeEstilo}>${conteudo}</a>`
  if (estilo) return `<span${atributoDeEstilo}>${conteudo}</span>`
  return conteudo
}

// The bullet's size and colour follow the paragraph's first run that shows something.
function estiloDoMarcador(body, para) {
  const primeiro = (para.runs ?? []).find(runTemConteudo)
  const sz = typeof primeiro?.sz === 'number' && Number.isFinite(primeiro.sz) ? primeiro.sz : resolveParagraph(body, para).sz
  const cor = corLiteral(primeiro?.c)
  return `--bsz:${tamanho(sz)};` + (cor ? `--bc:${cor};` : '')
}

function paraHtml(body, para, theme, numeroDoSlide, rotulo, comoDica) {
  let estilo = paraStyle(body, para, theme)
  let marcador = ''
  if (rotulo != null) {
    estilo += estiloDoMarcador(body, para)
    marcador = ` data-bl="${esc(rotulo)}" data-bk="${rotuloEGlifo(rotulo) ? 's' : 'n'}"`
  }
  const runs = Array.isArray(para.runs) ? para.runs : []
  const conteudo = runs.some(runTemConteudo) ? runs.map((run) => runHtml(run, theme, numeroDoSlide)).join('') : '<br>'
  const classe = comoDica ? ' class="prompt"' : ''
  return `<p${classe} style="${esc(estilo)}"${marcador} data-lvl="${nivelDe(para)}">${conteudo}</p>`
}

/**
 * The body's HTML, one `p` per paragraph. With a prompt and an empty body,
 * the prompt is drawn instead as one paragraph of class "prompt" in the first
 * paragraph's style (with its bullet, if any).
 */
export function bodyHtml(body, theme, numeroDoSlide = 1, prompt) {
  const paras = Array.isArray(body?.paras) ? body.paras : []
  if (prompt && isBodyEmpty(body)) {
    const dica = { ...(paras[0] ?? {}), runs: [{ t: String(prompt) }] }
    return paraHtml(body, dica, theme, numeroDoSlide, listLabels(body, [dica])[0], true)
  }
  const rotulos = listLabels(body, paras)
  return paras.map((para, i) => paraHtml(body, para ?? {}, theme, numeroDoSlide, rotulos[i], false)).join('')
}

const px = (valor) => parseFloat(valor) || 0

/**
 * Whether the element is rendered: not inside a hidden (display: none)
 * ancestor. An element left out of the layout while out of sight
 * (content-visibility: auto) is rendered, and measuring it lays it out.
 */
export const isRendered = (el) => (typeof el.checkVisibility === 'function' ? el.checkVisibility() : el.getClientRects().length > 0)

// The height the text may take: the box's inner height less its padding,
// which is the computed height of a content-box box.
function espacoDoTexto(caixa) {
  const estilo = getComputedStyle(caixa)
  const altura = px(estilo.height)
  if (estilo.boxSizing !== 'border-box') return altura
  return altura - px(estilo.paddingTop) - px(estilo.paddingBottom) - px(estilo.borderTopWidth) - px(estilo.borderBottomWidth)
}

function escalaAtual(caixa) {
  const s = parseFloat(caixa.style.getPropertyValue('--fs'))
  return Number.isFinite(s) && s > 0 && s < 1 ? s : 1
}

/**
 * The step a shrinking box measures next, strictly between the step known
 * not to fit (naoCabe) and the one taken as fitting (aceito). First a guess:
 * the text scales with the scale while the paragraphs' spacing (in points)
 * does not, so the step nearest the scale at which the scaling part fills
 * what the spacing leaves of the space. Then its neighbour on the side still
 * open, which settles a guess one step off. Then the middle.
 */
function proximoPasso(c) {
  const meio = Math.floor((c.naoCabe + c.aceito) / 2)
  const dentro = (k) => Math.min(c.aceito - 1, Math.max(c.naoCabe + 1, k))
  if (c.palpite === undefined) {
    const alvo = (c.s * (c.espaco - c.fixo)) / (c.altura - c.fixo)
    c.palpite = Number.isFinite(alvo) && alvo > 0 ? dentro(Math.round((c.s - alvo) / PASSO_DE_ESCALA)) : null
    return c.palpite ?? meio
  }
  if (c.palpite !== null && !c.vizinho) {
    c.vizinho = true
    return dentro(c.aceito === c.palpite ? c.palpite - 1 : c.palpite + 1)
  }
  return meio
}

/**
 * Scales down the text of every shrinking text box under `raiz` (an element,
 * or a list of them fitted together in one pass) (`.tb` with
 * data-auto "1" whose first child is the `.pm` block) until it fits the box:
 * the largest of the scales s - 0.05, s - 0.1, ... (at most 14 steps from the
 * box's current scale s, never below 0.3) at which the text fits, or the last
 * of them when none does. Only the drawn page changes. Sizes are read from
 * computed styles, so a scaled or rotated slide measures the same as an
 * upright one at 100 %.
 */
export function shrinkToFit(raiz) {
  const raizes = (Array.isArray(raiz) ? raiz : [raiz]).filter((r) => r?.querySelectorAll)
  const caixas = []
  for (const caixa of raizes.flatMap((r) => [...r.querySelectorAll('.tb[data-auto="1"]')])) {
    // A box that is not rendered (inside a hidden pane) has no height to fit
    // into: measured, its text would fall to the smallest scale. Its caller
    // fits it when it is shown.
    if (!isRendered(caixa)) continue
    const bloco = caixa.firstElementChild
    if (bloco?.classList.contains('pm')) caixas.push({ caixa, bloco, s: escalaAtual(caixa) })
  }
  // Every round writes the scale of every box still searching, then reads
  // them all, so a page of many slides is laid out once per round; each
  // round shapes all their text again at a new size. A text never grows
  // taller as its scale goes down, so every step measured narrows the search
  // (proximoPasso): usually 2 rounds, at most 6 for the 14 steps.
  for (const c of caixas) c.caixa.style.setProperty('--fs', String(c.s))
  for (const c of caixas) c.espaco = espacoDoTexto(c.caixa)
  const altura = (c) => px(getComputedStyle(c.bloco).height)
  const escalaDoPasso = (c, k) => Math.max(ESCALA_MINIMA, arred(c.s - PASSO_DE_ESCALA * k, 2))
  const resolvidas = []
  for (const c of caixas) {
    c.altura = altura(c)
    if (c.altura <= c.espaco + FOLGA_PX || c.s <= ESCALA_MINIMA) continue
    // What of the height is not paragraphs: the spacing around them.
    c.fixo = c.altura - [...c.bloco.children].reduce((soma, p) => soma + p.offsetHeight, 0)
    // Steps below 0.3 repeat 0.3: the search ends at the first step that reaches it.
    c.naoCabe = 0
    c.aceito = Math.min(PASSOS_DE_ESCALA, Math.ceil(arred((c.s - ESCALA_MINIMA) / PASSO_DE_ESCALA, 6)))
    resolvidas.push(c)
  }
  let buscando = resolvidas
  while (buscando.length > 0) {
    buscando = buscando.filter((c) => c.aceito - c.naoCabe > 1)
    for (const c of buscando) {
      c.meio = proximoPasso(c)
      c.caixa.style.setProperty('--fs', escalaDoPasso(c, c.meio).toFixed(2))
    }
    for (const c of buscando) {
      if (altura(c) <= c.espaco + FOLGA_PX) c.aceito = c.meio
      else c.naoCabe = c.meio
    }
  }
  for (const c of resolvidas) c.caixa.style.setProperty('--fs', escalaDoPasso(c, c.aceito).toFixed(2))
}
