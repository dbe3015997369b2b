// Printing the presentation (SlidePrint) through the web view's own print
// dialog: full-page slides, notes pages, or handouts of 2, 3, 4, 6 or 9
// slides a page. The pages are built off screen in the print root from the
// slide renderer's print markup; print-only rules hide the editor; the root
// is emptied again after the dialog.
import { esc } from '../shared/marcacao.js'
import { S } from './documento.js'
import { fileHooks } from './ciclo.js'
import { renderSlide } from './renderizador.js'
import { shrinkToFit } from './textoHtml.js'
import { anunciarFolha } from '../shared/folhaImpressao.js'

/** The A4 page in CSS pixels at 96 dpi. */
export const A4_PX = Object.freeze({ w: 794, h: 1123 })

/**
 * The page box of an A4 print. The sheet is 297 mm, 1122.5 px, tall: a box
 * of 1123 px spills half a pixel onto a sheet of its own in WebKitGTK, one
 * blank sheet after every page.
 */
export const FOLHA_A4_PX = Object.freeze({ w: A4_PX.w, h: Math.floor((297 / 25.4) * 96) })

/** Handout sizes a page offers. */
export const POR_PAGINA = Object.freeze([2, 3, 4, 6, 9])

/** Told when the dialog is about to open (with the page count) and when the root is emptied again. */
export const ganchosImpressao = { dialogo() {}, limpa() {} }

const ESPERA_DIALOGO_MS = 150
const LIMPAR_APOS_MS = 2500
// Prints prepared: an earlier print's cleanup leaves the root to a later one.
let preparos = 0
const MARGEM = 50
const TOPO = 60
const VAO = 24

const num = (v) => String(v)

/**
 * Where the frames of a handout page go for `p` slides a page of a `w` by
 * `h` presentation: columns, rows, the cell width, the frame's size and
 * scale, its offset inside the cell and the row pitch. A slide taller than
 * the row's share of the page gets a smaller frame (same ratio, centred in
 * its cell), so frames never cover each other.
 */
export function layoutFolheto(p, w, h) {
  const porPagina = POR_PAGINA.includes(p) ? p : 6
  const colunas = porPagina <= 3 ? 1 : porPagina <= 6 ? 2 : 3
  const linhas = Math.ceil(porPagina / colunas)
  const celula = porPagina === 3 ? 330 : (A4_PX.w - 2 * MARGEM - VAO * (colunas - 1)) / colunas
  const folga = porPagina === 3 ? 0 : 18
  const quinhao = (A4_PX.h - 120) / linhas
  let escala = celula / w
  let altura = h * escala
  let largura = celula
  if (altura + VAO + folga > quinhao) {
    altura = quinhao - VAO - folga
    escala = altura / h
    largura = w * escala
  }
  return {
    porPagina, colunas, linhas, celula, largura, altura, escala,
    recuo: (celula - largura) / 2,
    passo: Math.min(altura + VAO + folga, quinhao),
  }
}

const slideMarkup = (pres, slide, i) => renderSlide(pres, slide, { mode: 'print', slideNum: i + 1, idp: `pr${i}_` })

// A frame holding a slide laid out at the frame's size (zoom), not scaled
// after layout: WebKitGTK paginates the unscaled box, which reaches past the
// sheet for frames low on the page, and printed those frames empty.
const quadro = (x, y, largura, altura, escala, conteudo, w, h) => `<div class="pr-frame" style="position:absolute;left:${num(x)}px;top:${num(y)}px;`
  + `width:${num(largura)}px;height:${num(altura)}px;border:1px solid #888;overflow:hidden;box-sizing:content-box">`
  + `<div class="pr-slide" data-escala="${num(escala)}" style="width:${num(w)}px;height:${num(h)}px;zoom:${num(escala)}">${conteudo}</div></div>`

/**
 * The print document of `pres` for `opcoes` {what, hidden, gray, perPage}:
 * {pagina (the page rule), html, paginas}, or null when no slide is left.
 */
export function marcacaoImpressao(pres, opcoes = {}) {
  const slides = (pres?.slides ?? []).map((slide, i) => ({ slide, i })).filter(({ slide }) => opcoes.hidden === true || !slide.hidden)
  if (slides.length === 0) return null
  const w = Number(pres.w) || 1280
  const h = Number(pres.h) || 720
  const a4 = `margin:0;position:relative;overflow:hidden;width:${FOLHA_A4_PX.w}px;height:${FOLHA_A4_PX.h}px`
  if (opcoes.what === 'notes') {
    const k = 600 / w
    const esquerda = (A4_PX.w - 600) / 2
    const paginas = slides.map(({ slide, i }) => `<div class="pg pg-notes" style="${a4}">`
      + quadro(esquerda, 70, 600, h * k, k, slideMarkup(pres, slide, i), w, h)
      + `<div class="pr-notes" style="position:absolute;left:${esquerda}px;top:${num(70 + h * k + 40)}px;width:600px;`
      + `font:12pt Calibri,Carlito,Arial,sans-serif;white-space:pre-wrap;color:#000;line-height:1.35">${esc(slide.notes ?? '')}</div>`
      + `<div class="pr-num" style="position:absolute;right:50px;bottom:36px;font:10pt Arial,sans-serif;color:#555">${i + 1}</div></div>`)
    return { pagina: '@page { size: A4 portrait; margin: 0 }', html: paginas.join(''), paginas: paginas.length }
  }
  if (opcoes.what === 'handout') {
    const L = layoutFolheto(Number(opcoes.perPage) || 6, w, h)
    const paginas = []
    for (let inicio = 0; inicio < slides.length; inicio += L.porPagina) {
      let conteudo = ''
      slides.slice(inicio, inicio + L.porPagina).forEach(({ slide, i }, k) => {
        const x = (L.porPagina === 3 ? MARGEM : MARGEM + (k % L.colunas) * (L.celula + VAO)) + L.recuo
        const y = TOPO + Math.floor(k / L.colunas) * L.passo
        conteudo += quadro(x, y, L.largura, L.altura, L.escala, slideMarkup(pres, slide, i), w, h)
        if (L.porPagina === 3) {
          const esquerda = MARGEM + L.celula + 40
          for (let t = 0; t < 6; t++) {
            conteudo += `<div class="pr-line" style="position:absolute;left:${esquerda}px;right:${MARGEM}px;`
              + `top:${num(y + 22 + (t * L.altura) / 5.2)}px;border-bottom:1px solid #999"></div>`
          }
        }
      })
      paginas.push(`<div class="pg pg-handout" style="${a4}">${conteudo}</div>`)
    }
    return { pagina: '@page { size: A4 portrait; margin: 0 }', html: paginas.join(''), paginas: paginas.length }
  }
  const paginas = slides.map(({ slide, i }) => `<div class="pg pg-slide" style="margin:0;position:relative;overflow:hidden;width:${num(w)}px;height:${num(h)}px">`
    + `${slideMarkup(pres, slide, i)}</div>`)
  return { pagina: `@page { size: ${num(w)}px ${num(h)}px; margin: 0 }`, html: paginas.join(''), paginas: paginas.length }
}

/** The print style's text for the page rule `pagina`. */
export const estiloImpressao = (pagina, gray) => `${pagina}\n@media print { #printRoot .pg { background:#fff } ${gray ? '#printRoot { filter: grayscale(1) }' : ''} }`

/**
 * Fills the print root of `doc` for `opcoes` and puts the print style in
 * place: {paginas, limpar}, or null (and nothing changed) when no slide is
 * left. `limpar` removes the style and empties the root, unless another
 * print has filled it since; running it again does nothing.
 */
export function prepararImpressao(opcoes = {}, pres = S.pres, doc = document) {
  const feito = marcacaoImpressao(pres, opcoes)
  if (!feito) return null
  let raiz = doc.getElementById('printRoot')
  if (!raiz) {
    raiz = doc.createElement('div')
    raiz.id = 'printRoot'
    doc.body.append(raiz)
  }
  doc.getElementById('printStyle')?.remove()
  const estilo = doc.createElement('style')
  estilo.id = 'printStyle'
  estilo.textContent = estiloImpressao(feito.pagina, opcoes.gray === true)
  doc.head.append(estilo)
  raiz.innerHTML = feito.html
  raiz.className = 'printing-prep'
  raiz.style.setProperty('--hl', pres.theme?.colors?.hlink ?? '#0563c1')
  // Text is fitted at the slide's own size, as the canvas and the show fit it.
  const reduzidos = [...raiz.querySelectorAll('.pr-slide')]
  for (const caixa of reduzidos) caixa.style.zoom = '1'
  shrinkToFit(raiz)
  for (const caixa of reduzidos) caixa.style.zoom = caixa.dataset.escala
  const janela = doc.defaultView
  const vez = ++preparos
  let ativo = true
  function limpar() {
    if (!ativo) return
    ativo = false
    estilo.remove()
    janela?.removeEventListener('afterprint', limpar)
    // A print prepared since (Imprimir again within the wait) holds the root now.
    if (vez !== preparos) return
    raiz.className = ''
    raiz.innerHTML = ''
    ganchosImpressao.limpa()
  }
  janela?.addEventListener('afterprint', limpar)
  return { paginas: feito.paginas, limpar }
}

const doisQuadros = (janela) => new Promise((ok) => {
  if (typeof janela?.requestAnimationFrame !== 'function') ok()
  else janela.requestAnimationFrame(() => janela.requestAnimationFrame(ok))
})

/**
 * Prints the presentation with `opcoes` {what 'slides' | 'notes' | 'handout',
 * hidden, gray, perPage}: the dialog opens 150 ms after the pages are
 * ready; nothing happens when no slide is left to print. A long
 * presentation takes seconds to lay out, so the busy overlay shows while
 * the pages are made. Resolves with false when there was nothing to print.
 */
export async function printSlides(opcoes = {}, doc = document) {
  // Nothing to print: no overlay, no dialog.
  if (!(S.pres.slides ?? []).some((s) => opcoes.hidden === true || !s.hidden)) return false
  const janela = doc.defaultView
  fileHooks.busy(true, 'Preparando a impressão…')
  let preparo
  try {
    await doisQuadros(janela)
    preparo = prepararImpressao(opcoes, S.pres, doc)
  } finally {
    fileHooks.busy(false)
  }
  if (!preparo) return false
  await anunciarFolha(doc.getElementById('printStyle')?.textContent ?? '')
  setTimeout(() => {
    try {
      ganchosImpressao.dialogo(preparo.paginas)
      janela.print()
    } finally {
      setTimeout(preparo.limpar, LIMPAR_APOS_MS)
    }
  }, ESPERA_DIALOGO_MS)
  return true
}
