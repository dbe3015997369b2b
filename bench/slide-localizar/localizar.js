// Find and replace on a large presentation: 200 slides of 30 elements each
// (placeholders, shapes with text, lines, pictures, tables, text boxes),
// where the word "prazo" occurs 25 times a slide (5,000 in all). Prints the
// median milliseconds of findAll of a common word and of "Substituir Tudo"
// (replaceEverywhere inside one commit, its undo snapshot included), each
// repetition from a fresh store.
//   node bench/slide-localizar/localizar.js [slides] [repetições]
import { criarSlideStore } from '../../web/slide/documento.js'
import { findAll, replaceEverywhere } from '../../web/slide/localizar.js'
import { newImage, newPres, newShape, newTable, newTextBox } from '../../web/slide/modelo.js'
import { slideFromLayout } from '../../web/slide/layouts.js'
import { buildTheme } from '../../web/slide/temas.js'

const SLIDES = Number(process.argv[2] ?? 200)
const REPETICOES = Number(process.argv[3] ?? 9)

// 25 occurrences a slide: 1 in the title, 8 in the body, 10 in the shapes, 6 in the table cells.
function slide(pres, n) {
  const s = slideFromLayout('titleContent', pres)
  s.els[0].tx.paras = [{ runs: [{ t: 'Prazo do recurso ' + n, sz: 40 }] }]
  s.els[1].tx.paras = Array.from({ length: 8 }, (_, i) => ({
    runs: [{ t: 'Precedente aplicável ' + i + ' ao ', b: true }, { t: 'prazo de quinze dias úteis para a resposta' }],
  }))
  for (let i = 0; i < 10; i++) {
    const el = newShape('roundRect', 60 + i * 110, 520, 100, 80)
    el.tx.paras = [{ runs: [{ t: 'Etapa ' + (i + 1) + ' do prazo', sz: 14 }] }]
    s.els.push(el)
  }
  for (let i = 0; i < 4; i++) s.els.push(newShape('lineArrow', 80 + i * 250, 640, 200, 10))
  for (let i = 0; i < 4; i++) s.els.push(newImage('m1', 900, 160 + i * 60, 160, 110))
  for (let i = 0; i < 2; i++) {
    const t = newTable(3, 3, 40 + i * 420, 360, 380)
    t.cells.forEach((linha, r) => linha.forEach((cel, c) => {
      cel.tx.paras = [{ runs: [{ t: (r * 3 + c) % 3 === 0 ? 'Fim do prazo' : 'R$ ' + (r * 3 + c) * 1000 }] }]
    }))
    s.els.push(t)
  }
  for (let i = 0; i < 8; i++) s.els.push(newTextBox(40 + i * 150, 680, 140, 30, 'Nota ' + (i + 1)))
  return s
}

function montar() {
  const pres = newPres()
  pres.theme = buildTheme('sobriedade')
  pres.media = { m1: 'data:image/png;base64,' + 'A'.repeat(200_000) }
  for (let n = 0; n < SLIDES; n++) pres.slides.push(slide(pres, n))
  const loja = criarSlideStore()
  loja.loadPres(pres)
  return loja
}

const mediana = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)]

function medir(nome, fazer) {
  const tempos = []
  let resultado
  // One run first, so the figures are those of compiled code.
  fazer(montar())
  for (let r = 0; r < REPETICOES; r++) {
    const loja = montar()
    const t0 = performance.now()
    resultado = fazer(loja)
    tempos.push(performance.now() - t0)
  }
  console.log(`${nome}: ${mediana(tempos).toFixed(1)} ms (${resultado})`)
}

const loja = montar()
const total = loja.S.pres.slides.reduce((s, sl) => s + sl.els.length, 0)
console.log(`${SLIDES} slides, ${total} elementos, ${findAll(loja.S.pres, 'prazo').length} ocorrências de "prazo", ${REPETICOES} repetições (mediana)`)
medir('findAll "prazo"', (l) => `${findAll(l.S.pres, 'prazo').length} resultados`)
medir('findAll "de"', (l) => `${findAll(l.S.pres, 'de').length} resultados`)
medir('Substituir Tudo "prazo" → "termo" (um commit)', (l) => {
  let n = 0
  l.commit('Substituir Tudo', () => { n = replaceEverywhere(l.S.pres, 'prazo', 'termo') })
  return `${n} substituições`
})
