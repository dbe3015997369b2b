// Handouts and notes pages printed by the real presentation program under
// Xvfb through GTK's "Imprimir para arquivo": a 7-slide 16:9 deck and a 4:3
// deck at 2, 3, 4, 6 and 9 slides a page and as notes pages. Every slide
// title comes out exactly once (pdftotext), and the PDF has as many sheets
// as the pages the page prepared for the dialog.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { existsSync, mkdirSync, renameSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { teclas, terminar, xdotool } from './xdotool.js'
import { RESULTADOS } from './captura.js'
import { abrirSlide, bancada, dialogoDe, iniciarSlide, paginaDosBastidores } from './slidePrograma.js'
import { pptx, slideXml, sp } from '../../web/slide/fixtures/pptx/pacotes.js'
import { removerPasta } from './programa.js'

const { raiz, perfil, comGerente, semGerente, limpar } = bancada('corvalindo-slide-impressao-')
after(() => limpar())

const SLIDES = 7
const titulo = (i) => `Título do slide ${i + 1}`

/** A deck of seven slides of `cx` by `cy` EMU, each with its title in a text box near the bottom. */
const deck = (cx, cy) => pptx({
  sldSz: `<p:sldSz cx="${cx}" cy="${cy}"/>`,
  slides: Array.from({ length: SLIDES }, (_, i) => ({
    // Low on the slide: the part of a frame that reached past the sheet.
    xml: slideXml(sp({ x: cx / 10, y: (cy * 7) / 10, cx: (cx * 8) / 10, cy: cy / 6, spPr: '<a:prstGeom prst="rect"/><a:solidFill><a:srgbClr val="1F6FB2"/></a:solidFill>',
      tx: `<p:txBody><a:bodyPr/><a:p><a:r><a:rPr sz="3600"/><a:t>${titulo(i)}</a:t></a:r></a:p></p:txBody>` })),
  })),
})

// The print select's rows, in order (the first is full-page slides), and the pages each prints of seven slides.
const LINHAS = ['slides', 'notes', 'h2', 'h3', 'h4', 'h6', 'h9']
const CASOS = [['h2', 4], ['h3', 3], ['h4', 2], ['h6', 2], ['h9', 1], ['notes', 7]]

const clicar = (janela, [x, y]) => xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1')

/** Prints the open deck with the select's row `linha` to a PDF through GTK's file printer: {paginas, pdf}. */
async function imprimir(p, janela, pasta, ambiente, linha) {
  await teclas('ctrl+p')
  const pagina = await paginaDosBastidores(p, 'print')
  await esperarMs(500)
  // GTK's menu of the select opens on the chosen row (the first).
  await clicar(janela, pagina.alvos.prnWhat)
  await esperarMs(700)
  for (let k = 0; k < LINHAS.indexOf(linha); k++) await teclas('Down')
  await teclas('Return')
  await esperarMs(500)
  await clicar(janela, pagina.alvos['print-go'])
  const dialogo = await p.linha('impressao')
  assert.equal(dialogo.fase, 'dialogo')
  const caixa = await dialogoDe(p, janela)
  // The one printer under Xvfb is GTK's file printer: pick it, then print.
  await xdotool('mousemove', '--window', caixa, '120', '105', 'click', '1')
  await esperarMs(800)
  await teclas('Return')
  assert.deepEqual(await p.linha('impressao'), { fase: 'limpa', paginas: 0 })
  const candidatos = [join(ambiente.HOME, 'output.pdf'), join(pasta, 'output.pdf'), join(ambiente.HOME, 'Documents', 'output.pdf')]
  const limite = Date.now() + 30000
  let pdf
  while (!(pdf = candidatos.find((c) => existsSync(c)))) {
    assert.ok(Date.now() < limite, `${linha}: no PDF written`)
    await esperarMs(250)
  }
  // GTK writes the file as it prints: wait until pdfinfo reads it whole.
  let info
  for (;;) {
    try {
      info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] })
      break
    } catch {
      assert.ok(Date.now() < limite, `${linha}: the PDF never became whole`)
      await esperarMs(250)
    }
  }
  const guardado = join(pasta, `${linha}.pdf`)
  renameSync(pdf, guardado)
  return { preparadas: dialogo.paginas, folhas: Number(/^Pages:\s+(\d+)/m.exec(info)[1]), pdf: guardado }
}

for (const [nome, cx, cy] of [['16x9', 12192000, 6858000], ['4x3', 9144000, 6858000]]) {
  test(`folhetos de 2, 3, 4, 6 e 9 por página e páginas de anotações de uma apresentação ${nome} de sete slides: cada título sai uma vez, em tantas folhas quantas páginas preparadas`, { timeout: 600000 }, async () => {
    await comGerente()
    const pasta = join(raiz, nome)
    mkdirSync(pasta, { recursive: true })
    const arquivo = join(pasta, `Memoriais-${nome}.pptx`)
    writeFileSync(arquivo, deck(cx, cy))
    const ambiente = perfil(nome)
    const p = iniciarSlide(ambiente, [arquivo], pasta)
    const resultados = []
    try {
      const janela = await abrirSlide(p)
      await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {})
      await esperarMs(1000)
      for (const [linha] of CASOS) {
        const r = await imprimir(p, janela, pasta, ambiente, linha)
        const texto = execFileSync('pdftotext', [r.pdf, '-'], { encoding: 'utf8' })
        const vezes = Array.from({ length: SLIDES }, (_, i) => texto.split(titulo(i)).length - 1)
        resultados.push([linha, r.preparadas, r.folhas, vezes.join(' ')])
        mkdirSync(RESULTADOS, { recursive: true })
        execFileSync('pdftoppm', ['-r', '40', '-f', '1', '-l', '1', '-singlefile', '-png', r.pdf, join(RESULTADOS, `slide-impressao-webkit-${nome}-${linha}`)])
      }
    } finally {
      p.encerrar('SIGKILL')
      await semGerente()
    }
    await terminar(p)
    const umaVez = Array(SLIDES).fill(1).join(' ')
    assert.deepEqual(resultados, CASOS.map(([linha, paginas]) => [linha, paginas, paginas, umaVez]))
    removerPasta(pasta)
  })
}
