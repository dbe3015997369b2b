// A presentation with one picture of about 166 KB shown 1,000 times (10
// slides of 100 copies), as the editor holds it: one media entry. Prints
// the time to write it and the size of the package, the media parts it
// holds, the time to read it back and the media entries the reading keeps.
// With LibreOffice installed (and `--libreoffice`), Impress converts the
// package to ODP headless and the pictures it finds are counted.
//   node bench/slide-pptx/copias.js [--libreoffice]
import { execFileSync } from 'node:child_process'
import { randomBytes } from 'node:crypto'
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { join } from 'node:path'
import JSZip from 'jszip'
import { newImage, newPres } from '../../web/slide/modelo.js'
import { writePptx } from '../../web/slide/pptx/escritor.js'
import { readPptx } from '../../web/slide/pptx/leitor.js'
import { pngRgb } from '../../web/slide/fixtures/png.js'

const kb = (b) => `${(b / 1024).toFixed(0)} KB`
// Noise does not compress: 236 x 236 RGB pixels give a PNG of about 166 KB.
const ruido = randomBytes(236 * 236 * 3)
const foto = pngRgb(236, 236, (x, y) => ruido.subarray((y * 236 + x) * 3, (y * 236 + x) * 3 + 3))

const pres = newPres()
pres.media = { m1: `data:image/png;base64,${foto.toString('base64')}` }
for (let s = 0; s < 10; s++) {
  pres.slides.push({ id: `s${s}`, layout: 'blank', els: Array.from({ length: 100 }, (_, i) => newImage('m1', (i % 10) * 120, Math.floor(i / 10) * 70, 100, 60)) })
}
console.log(`carga: ${loadavg().map((v) => v.toFixed(1)).join(' ')}`)
console.log(`imagem: ${kb(foto.length)}, 1000 elementos em 10 slides`)

const t0 = performance.now()
const { data } = await writePptx(pres)
const escrita = performance.now() - t0
const zip = await JSZip.loadAsync(data)
const midias = Object.keys(zip.files).filter((c) => c.startsWith('ppt/media/') && !zip.files[c].dir)
console.log(`escrita: ${escrita.toFixed(0)} ms, pacote ${kb(data.length)}, partes de mídia ${midias.length}`)

const t1 = performance.now()
const { pres: lida } = await readPptx(data)
const leitura = performance.now() - t1
const imagens = lida.slides.reduce((n, s) => n + s.els.filter((el) => el.type === 'image').length, 0)
console.log(`leitura: ${leitura.toFixed(0)} ms, ${imagens} imagens, ${Object.keys(lida.media).length} entrada(s) de mídia`)

if (process.argv.includes('--libreoffice') && existsSync('/usr/bin/soffice')) {
  const pasta = mkdtempSync(join(tmpdir(), 'copias-'))
  try {
    writeFileSync(join(pasta, 'copias.pptx'), data)
    execFileSync('soffice', [`-env:UserInstallation=file://${pasta}/perfil`, '--headless', '--convert-to', 'odp', '--outdir', pasta, join(pasta, 'copias.pptx')], { stdio: 'pipe', timeout: 600000 })
    const odp = await JSZip.loadAsync(readFileSync(join(pasta, 'copias.odp')))
    const conteudo = await odp.file('content.xml').async('string')
    const figuras = conteudo.split('<draw:image ').length - 1
    const paginas = conteudo.split('<draw:page ').length - 1
    console.log(`LibreOffice: ${paginas} slides, ${figuras} imagens`)
  } finally {
    rmSync(pasta, { recursive: true, force: true })
  }
}
