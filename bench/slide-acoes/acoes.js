// One commit of the heavy slide actions on a large presentation: 200 slides
// of 30 elements each (placeholders, shapes with text, lines, pictures,
// tables, text boxes) and a 2 MB picture in the media map, which stays out
// of the undo snapshots. Each repetition starts from a fresh store; prints
// the median milliseconds of duplicateSlides (all), setSlideSize, applyHF
// (all) and moveSel, each including its undo snapshot.
//   node bench/slide-acoes/acoes.js [slides] [repetições]
import { criarSlideStore } from '../../web/slide/documento.js'
import { criarSlideActions } from '../../web/slide/acoes.js'
import { newPres, newShape, newTextBox, newImage, newTable } from '../../web/slide/modelo.js'
import { slideFromLayout } from '../../web/slide/layouts.js'
import { buildTheme } from '../../web/slide/temas.js'

const SLIDES = Number(process.argv[2] ?? 200)
const REPETICOES = Number(process.argv[3] ?? 9)

function slide(pres, n) {
  const s = slideFromLayout('titleContent', pres)
  s.els[0].tx.paras = [{ runs: [{ t: 'Fundamentos do pedido ' + n, sz: 40 }] }]
  s.els[1].tx.paras = Array.from({ length: 8 }, (_, i) => ({ runs: [{ t: 'Precedente aplicável ' + i }] }))
  for (let i = 0; i < 10; i++) {
    const el = newShape('roundRect', 60 + i * 110, 520, 100, 80)
    el.tx.paras = [{ runs: [{ t: 'Etapa ' + (i + 1), sz: 14 }] }]
    s.els.push(el)
  }
  for (let i = 0; i < 4; i++) s.els.push(newShape('lineArrow', 80 + i * 250, 640, 200, 10))
  for (let i = 0; i < 4; i++) s.els.push(newImage('m1', 900, 160 + i * 60, 160, 110))
  for (let i = 0; i < 2; i++) {
    const t = newTable(3, 3, 40 + i * 420, 360, 380)
    t.cells.forEach((linha, r) => linha.forEach((cel, c) => { cel.tx.paras = [{ runs: [{ t: 'R$ ' + (r * 3 + c) * 1000 }] }] }))
    s.els.push(t)
  }
  for (let i = 0; i < 8; i++) s.els.push(newTextBox(40 + i * 150, 680, 140, 30, 'Nota ' + (i + 1)))
  return s
}

function montar() {
  const pres = newPres()
  pres.theme = buildTheme('sobriedade')
  pres.media = { m1: 'data:image/png;base64,' + 'A'.repeat(2_000_000) }
  for (let n = 0; n < SLIDES; n++) pres.slides.push(slide(pres, n))
  const loja = criarSlideStore()
  loja.loadPres(pres)
  return { loja, A: criarSlideActions(loja) }
}

const OPERACOES = [
  ['duplicateSlides (todos)', ({ A, loja }) => A.duplicateSlides(loja.S.pres.slides.map((_, i) => i))],
  ['setSlideSize 960 x 720', ({ A }) => A.setSlideSize(960, 720, 'keep')],
  ['applyHF (todos)', ({ A }) => A.applyHF({ date: 'auto', footer: 'Processo 0001234-56.2026', num: true }, true)],
  ['moveSel (30 elementos)', ({ A, loja }) => { loja.S.sel = loja.S.pres.slides[0].els.map((e) => e.id); A.moveSel(5, 5) }],
]

const mediana = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)]

const total = montar().loja.S.pres.slides.reduce((s, sl) => s + sl.els.length, 0)
console.log(`${SLIDES} slides, ${total} elementos, ${REPETICOES} repetições (mediana, ms)`)
for (const [nome, fazer] of OPERACOES) {
  const tempos = []
  for (let r = 0; r < REPETICOES; r++) {
    const ctx = montar()
    const t0 = performance.now()
    fazer(ctx)
    tempos.push(performance.now() - t0)
    if (!ctx.loja.canUndo()) throw new Error(`${nome}: nenhum passo de desfazer`)
  }
  console.log(`${nome.padEnd(26)} ${mediana(tempos).toFixed(1)}`)
}

// What the store itself costs: one commit whose change moves one element, and
// the length of the snapshot text it writes and compares.
{
  const tempos = []
  let tamanho = 0
  for (let r = 0; r < REPETICOES; r++) {
    const { loja } = montar()
    tamanho = loja.serialize().length
    const t0 = performance.now()
    loja.commit('Mover', () => { loja.S.pres.slides[0].els[0].x += 1 })
    tempos.push(performance.now() - t0)
  }
  console.log(`${'commit mínimo do store'.padEnd(26)} ${mediana(tempos).toFixed(1)}  (instantâneo de ${(tamanho / 1e6).toFixed(1)} MB)`)
}
