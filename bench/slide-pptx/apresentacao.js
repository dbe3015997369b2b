// The 200-slide presentation the PPTX benchmarks read and write, made by
// the generator library the project uses: every slide has a title, a
// bulleted body, a table, a picture of its own and the logo all slides
// share, under a master with artwork.
import { deflateSync, crc32 } from 'node:zlib'
import PptxGenJS from 'pptxgenjs'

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

