// Reads a 200-slide presentation with pictures, made by the generator
// library the project uses: every slide has a title, a bulleted body, a
// table, a picture of its own and the logo all slides share, under a master
// with artwork. Prints the median time of the repetitions and the memory the
// read took (heap and resident set, after a forced collection when exposed).
//   node --expose-gc bench/slide-pptx/leitura.js [slides] [repetições]
import { deflateSync, crc32 } from 'node:zlib'
import { pathToFileURL } from 'node:url'
import PptxGenJS from 'pptxgenjs'
import { readPptx } from '../../web/slide/pptx/leitor.js'

const SLIDES = Number(process.argv[2] ?? 200)
const REPETICOES = Number(process.argv[3] ?? 5)

// A w x h RGB picture whose pixels depend on `semente`, as PNG bytes.
function png(w, h, semente) {
  const linhas = Buffer.alloc((w * 3 + 1) * h)
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const i = y * (w * 3 + 1) + 1 + x * 3
      linhas[i] = (x * semente) & 255
      linhas[i + 1] = (y * 7 + semente) & 255
      linhas[i + 2] = ((x ^ y) + semente * 13) & 255
    }
  }
  const pedaco = (tipo, dados) => {
    const t = Buffer.concat([Buffer.from(tipo), dados])
    const tam = Buffer.alloc(4)
    tam.writeUInt32BE(dados.length)
    const crc = Buffer.alloc(4)
    crc.writeUInt32BE(crc32(t))
    return Buffer.concat([tam, t, crc])
  }
  const ihdr = Buffer.alloc(13)
  ihdr.writeUInt32BE(w, 0)
  ihdr.writeUInt32BE(h, 4)
  ihdr[8] = 8
  ihdr[9] = 2
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), pedaco('IHDR', ihdr), pedaco('IDAT', deflateSync(linhas)), pedaco('IEND', Buffer.alloc(0))])
}

/** The package of `n` slides, as bytes (also used by the start-up benchmark). */
export async function apresentacao(n) {
  const pres = new PptxGenJS()
  pres.layout = 'LAYOUT_16x9'
  const logo = `image/png;base64,${png(64, 64, 3).toString('base64')}`
  pres.defineSlideMaster({
    title: 'M',
    background: { color: 'F4F6F7' },
    objects: [{ rect: { x: 0, y: 5.3, w: 10, h: 0.325, fill: { color: '1F4E79' } } }, { image: { data: logo, x: 9.2, y: 0.1, w: 0.6, h: 0.6 } }],
  })
  for (let i = 0; i < n; i++) {
    const s = pres.addSlide({ masterName: 'M' })
    s.addText(`Fundamentos do pedido ${i + 1}`, { x: 0.5, y: 0.3, w: 8, h: 0.8, fontSize: 32, bold: true })
    s.addText(Array.from({ length: 6 }, (_, k) => ({ text: `Precedente ${k + 1} do tribunal aplicável ao caso`, options: { bullet: true, indentLevel: k % 2 } })), { x: 0.5, y: 1.2, w: 5, h: 3 })
    s.addTable(Array.from({ length: 4 }, (_, r) => Array.from({ length: 3 }, (_, c) => ({ text: `R$ ${(r * 3 + c) * 1000}` }))), { x: 0.5, y: 4.2, w: 5, colW: [1.6, 1.7, 1.7] })
    s.addImage({ data: `image/png;base64,${png(160, 120, i + 5).toString('base64')}`, x: 6, y: 1.2, w: 3.5, h: 2.6 })
    s.addNotes(`Observações do slide ${i + 1}`)
  }
  return pres.write({ outputType: 'nodebuffer' })
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) await medir()

async function medir() {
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
}
