// Writes the 200-slide presentation that leitura.js reads (13.3 MB of
// pictures): the package is read once, then written with writePptx. Prints
// the time to load the generator library, the median write time, the
// memory the last write took, our read of the same package in the same run
// and, where LibreOffice is installed, the time Impress takes to convert the
// same deck from ODP to PPTX headless.
//   node --expose-gc bench/slide-pptx/escrita.js [slides] [repetições]
import { execFileSync, spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync, existsSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { carregarGerador, writePptx } from '../../web/slide/pptx/escritor.js'
import { readPptx } from '../../web/slide/pptx/leitor.js'

const SLIDES = Number(process.argv[2] ?? 200)
const REPETICOES = Number(process.argv[3] ?? 5)
const mb = (b) => (b / 1024 / 1024).toFixed(1)
const mediana = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)]

// First the generator alone, before anything else has loaded it.
const c0 = performance.now()
await carregarGerador()
const carga = performance.now() - c0

const { apresentacao } = await import('./apresentacao.js')
const bytes = await apresentacao(SLIDES)
const leituras = []
let pres
for (let r = 0; r < REPETICOES; r++) {
  const t0 = performance.now()
  pres = (await readPptx(bytes)).pres
  leituras.push(performance.now() - t0)
}
const midia = Object.values(pres.media).reduce((s, u) => s + u.length, 0)
console.log(`pacote: ${SLIDES} slides, ${mb(bytes.length)} MB (${mb(midia)} MB de imagens em URLs de dados)`)
console.log(`carga do gerador: ${carga.toFixed(0)} ms`)

const escritas = []
let memoria
let saida
for (let r = 0; r < REPETICOES; r++) {
  globalThis.gc?.()
  const antes = process.memoryUsage()
  const t0 = performance.now()
  saida = await writePptx(pres)
  escritas.push(performance.now() - t0)
  const depois = process.memoryUsage()
  memoria = { heap: depois.heapUsed - antes.heapUsed, rss: depois.rss - antes.rss }
}
const escrita = mediana(escritas)
const leitura = mediana(leituras)
console.log(`escrita: mediana ${escrita.toFixed(0)} ms (mín. ${Math.min(...escritas).toFixed(0)}, máx. ${Math.max(...escritas).toFixed(0)}) em ${REPETICOES} repetições; pacote de ${mb(saida.data.length)} MB`)
console.log(`memória da última escrita: heap +${mb(memoria.heap)} MB, RSS +${mb(memoria.rss)} MB${globalThis.gc ? '' : ' (sem --expose-gc)'}`)
console.log(`leitura do mesmo pacote: mediana ${leitura.toFixed(0)} ms; escrita / leitura = ${(escrita / leitura).toFixed(2)} (meta ≤ 1,5)`)

const soffice = spawnSync('sh', ['-c', 'command -v soffice'], { encoding: 'utf8' }).stdout.trim()
if (!soffice) {
  console.log('LibreOffice Impress não instalado: sem comparação com a conversão ODP → PPTX')
} else {
  const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-escrita-'))
  try {
    const perfil = `-env:UserInstallation=file://${pasta}/perfil`
    writeFileSync(join(pasta, 'deck.pptx'), bytes)
    execFileSync(soffice, ['--headless', perfil, '--convert-to', 'odp', '--outdir', pasta, join(pasta, 'deck.pptx')], { stdio: 'ignore' })
    const destino = join(pasta, 'saida')
    const t0 = performance.now()
    execFileSync(soffice, ['--headless', perfil, '--convert-to', 'pptx', '--outdir', destino, join(pasta, 'deck.odp')], { stdio: 'ignore' })
    const lo = performance.now() - t0
    if (!existsSync(join(destino, 'deck.pptx'))) throw new Error('o LibreOffice não gravou o PPTX')
    console.log(`LibreOffice Impress ODP → PPTX (headless, mesmo deck): ${lo.toFixed(0)} ms; escrita / LibreOffice = ${(escrita / lo).toFixed(2)} (meta ≤ 1)`)
  } finally {
    rmSync(pasta, { recursive: true, force: true })
  }
}
