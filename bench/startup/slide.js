// Start-up of the presentation editor: time from exec to the first slide on
// screen with no file, and with a 200-slide package with pictures named on
// the command line, beside the reader's own time in that run; then the time
// until every thumbnail of the pane is drawn and the longest deferred task
// the pane ran meanwhile. 5 and 3 runs, min and median in milliseconds.
// Needs the native build (bash scripts/build-native.sh); starts Xvfb when
// there is no display.
//
//   node bench/startup/slide.js
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { fileURLToPath } from 'node:url'
import { join } from 'node:path'
import { iniciarPrograma } from '../../tests/host/programa.js'
import { apresentacao } from '../slide-pptx/apresentacao.js'
import { garantirTela, mediana } from './comum.js'

garantirTela(fileURLToPath(import.meta.url))

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-slide-'))
const PACOTE = join(pasta, 'duzentos.pptx')
writeFileSync(PACOTE, await apresentacao(200))

/** One start: ms to the first slide on screen, to all thumbnails, and what the page reported. */
async function medir(argumentos) {
  const p = iniciarPrograma('slide', { argumentos })
  const dados = (x, marca) => JSON.parse(x.texto.slice(x.texto.indexOf(`slide: ${marca} `) + marca.length + 8))
  const linha = (marca, pred = () => true) => p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(`slide: ${marca} `)
    && pred(dados(x, marca)), 300000).then((e) => ({ ms: e.ms, ...dados(e, marca) }))
  try {
    const tela = await linha(argumentos.length ? 'na-tela' : 'pronto')
    // With a file, the pane of the blank document reports first: wait for the file's.
    const miniaturas = await linha('miniaturas', (d) => !argumentos.length || d.slides > 1)
    return { tela: tela.ms, leitura: tela.leituraMs ?? 0, miniaturas: miniaturas.ms, maior: miniaturas.maiorTarefaMs, slides: miniaturas.slides }
  } finally {
    p.encerrar()
    await p.fim
  }
}

const col = (v, n) => String(v).padStart(n)
console.log('corvalindo-slide: início até o primeiro slide na tela e até todas as miniaturas (ms)')
console.log('caso                      execuções  slide mín  slide med  leitura med  miniaturas med  maior tarefa  slides')
for (const [nome, argumentos, vezes] of [['sem arquivo', [], 5], ['PPTX de 200 slides', [PACOTE], 3]]) {
  const m = []
  for (let i = 0; i < vezes; i++) m.push(await medir(argumentos))
  const t = m.map((x) => x.tela)
  console.log(`${nome.padEnd(25)} ${col(vezes, 9)}  ${col(Math.min(...t).toFixed(0), 9)}  ${col(mediana(t).toFixed(0), 9)}  `
    + `${col(mediana(m.map((x) => x.leitura)).toFixed(0), 11)}  ${col(mediana(m.map((x) => x.miniaturas)).toFixed(0), 14)}  `
    + `${col(Math.max(...m.map((x) => x.maior)), 12)}  ${col(m.at(-1).slides, 6)}`)
}
rmSync(pasta, { recursive: true, force: true })
