// Printing the 200-slide presentation in chromium on the built page: the
// package is opened by the page, then printed as full-page slides and as
// handouts of six a page to PDF (our print preparation, then chromium's PDF
// of the prepared page, as the print dialog's PDF destination gets it).
// Prints the preparation and PDF times, the PDF sizes, the time to open the
// backstage on its start page (templates drawn each time) and, where
// LibreOffice is installed, the time Impress takes to convert the same
// .pptx to PDF headless.
//   npm run -s build:web && node bench/slide-impressao/imprimir.js [slides]
import { spawnSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { join } from 'node:path'
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js'
import { apresentacao } from '../slide-pptx/apresentacao.js'

const SLIDES = Number(process.argv[2] ?? 200)
const mb = (b) => (b / 1024 / 1024).toFixed(1)
const mediana = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)]

const pasta = mkdtempSync(join(tmpdir(), 'slide-impressao-bench-'))
const arquivo = join(pasta, 'apresentacao.pptx')
writeFileSync(arquivo, await apresentacao(SLIDES))
console.log(`carga da máquina: ${loadavg().map((v) => v.toFixed(1)).join(' ')} (${SLIDES} slides, ${mb(statSync(arquivo).size)} MB)`)

const servidor = await servirWeb({ extras: { '/bench.pptx': { tipo: 'application/octet-stream', corpo: readFileSync(arquivo) } } })
const navegador = await abrirNavegador()
const nossos = []
try {
  const p = await navegador.newPage({ viewport: { width: 1400, height: 860 } })
  await p.goto(`${servidor.url}/slide.html`)
  await p.waitForFunction(() => window.__slide)
  const aberto = await p.evaluate(async () => {
    const data = await (await fetch('/bench.pptx')).arrayBuffer()
    const ok = await window.__slide.ciclo.openPresentation({ name: 'bench.pptx', data })
    document.querySelector('.overlay .dialog button.ok')?.click()
    return ok && window.__slide.store.S.pres.slides.length
  })
  if (aberto !== SLIDES) throw new Error(`a página abriu ${aberto} slides`)

  for (const [nome, opcoes] of [['slides', { what: 'slides' }], ['folhetos 6/página', { what: 'handout', perPage: 6 }]]) {
    const t0 = performance.now()
    const preparo = await p.evaluate((o) => {
      const t = performance.now()
      const r = window.__slide.impressao.prepararImpressao(o)
      document.getElementById('printRoot').getBoundingClientRect()
      return { paginas: r.paginas, ms: performance.now() - t }
    }, opcoes)
    const t1 = performance.now()
    const pdf = await p.pdf({ preferCSSPageSize: true, printBackground: true })
    const t2 = performance.now()
    await p.evaluate(() => window.__slide.impressao.prepararImpressao({ what: 'slides' })?.limpar())
    const total = t2 - t0
    nossos.push(total)
    console.log(`${nome}: ${preparo.paginas} páginas, preparo ${preparo.ms.toFixed(0)} ms, PDF ${(t2 - t1).toFixed(0)} ms, `
      + `total ${total.toFixed(0)} ms, ${mb(pdf.length)} MB`)
  }

  const aberturas = []
  for (let i = 0; i < 9; i++) {
    aberturas.push(await p.evaluate(() => {
      const { moldura } = window.__slide.casca
      moldura.fecharBackstage()
      const t = performance.now()
      moldura.abrirBackstage('home')
      document.getElementById('backstage').getBoundingClientRect()
      return performance.now() - t
    }))
  }
  console.log(`abrir os bastidores (página inicial, 4 modelos desenhados): mediana ${mediana(aberturas).toFixed(1)} ms, máximo ${Math.max(...aberturas).toFixed(1)} ms`)
} finally {
  await navegador.close()
  await servidor.fechar()
}

const soffice = spawnSync('sh', ['-c', 'command -v soffice || command -v libreoffice'], { encoding: 'utf8' }).stdout.trim()
if (soffice) {
  const t = performance.now()
  const r = spawnSync(soffice, ['--headless', '--convert-to', 'pdf', '--outdir', pasta, arquivo], { encoding: 'utf8', env: { ...process.env, HOME: pasta } })
  const ms = performance.now() - t
  console.log(`LibreOffice Impress (--convert-to pdf): ${ms.toFixed(0)} ms${r.status === 0 ? '' : ` (falhou: ${r.stderr.trim()})`}`)
  console.log(`nossa impressão em slides / LibreOffice: ${(nossos[0] / ms).toFixed(2)}×`)
} else {
  console.log('LibreOffice não está instalado: sem a comparação com a conversão do Impress')
}
rmSync(pasta, { recursive: true, force: true })
