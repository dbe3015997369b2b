// Reads a 200-slide presentation with pictures, made by the generator
// library the project uses: every slide has a title, a bulleted body, a
// table, a picture of its own and the logo all slides share, under a master
// with artwork. Prints the median time of the repetitions and the memory the
// read took (heap and resident set, after a forced collection when exposed).
//   node --expose-gc bench/slide-pptx/leitura.js [slides] [repetições]
import { apresentacao } from './apresentacao.js'
import { readPptx } from '../../web/slide/pptx/leitor.js'

const SLIDES = Number(process.argv[2] ?? 200)
const REPETICOES = Number(process.argv[3] ?? 5)

const mb = (b) => (b / 1024 / 1024).toFixed(1)
const bytes = await apresentacao(SLIDES)
console.log(`pacote: ${SLIDES} slides, ${mb(bytes.length)} MB`)
const tempos = []
let memoria
for (let r = 0; r < REPETICOES; r++) {
  globalThis.gc?.()
  const antes = process.memoryUsage()
  const t0 = performance.now()
  const { pres, warnings } = await readPptx(bytes)
  tempos.push(performance.now() - t0)
  const depois = process.memoryUsage()
  memoria = { heap: depois.heapUsed - antes.heapUsed, rss: depois.rss - antes.rss, midia: Object.values(pres.media).reduce((s, u) => s + u.length, 0) }
  if (pres.slides.length !== SLIDES || warnings.length > 0) throw new Error(`leitura inesperada: ${pres.slides.length} slides, ${warnings}`)
}
tempos.sort((a, b) => a - b)
console.log(`leitura: mediana ${tempos[Math.floor(tempos.length / 2)].toFixed(0)} ms (mín. ${tempos[0].toFixed(0)}, máx. ${tempos[tempos.length - 1].toFixed(0)}) em ${REPETICOES} repetições`)
console.log(`memória da última leitura: heap +${mb(memoria.heap)} MB, RSS +${mb(memoria.rss)} MB, mídia ${mb(memoria.midia)} MB em URLs de dados${globalThis.gc ? '' : ' (sem --expose-gc)'}`)
