// The 200-slide presentation the PPTX benchmarks read and write, made by
// the generator library the project uses: every slide has a title, a
// bulleted body, a table, a picture of its own and the logo all slides
// share, under a master with artwork.
import PptxGenJS from 'pptxgenjs'
import { pngRgb } from '../../web/slide/fixtures/png.js'

// A w x h RGB picture whose pixels depend on `semente`, as PNG bytes.
const png = (w, h, semente) => pngRgb(w, h, (x, y) => [(x * semente) & 255, (y * 7 + semente) & 255, ((x ^ y) + semente * 13) & 255])

/** The package bytes of an n-slide presentation. */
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

