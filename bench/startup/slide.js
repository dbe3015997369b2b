// Start-up of the presentation editor: time from exec to the first slide on
// screen with no file, and with a 200-slide package with pictures named on
// the command line, beside the reader's own time in that run; then the time
// until every thumbnail of the pane is drawn and the longest deferred task
// the pane ran meanwhile. 5 and 3 runs, min and median in milliseconds.
// Then, on the same package: Ctrl+B in the real program, from the key to
// "Salvo neste PC" (the first save, which asks before overwriting the
// opened file, not counted), beside the writer's own time for the same deck
// in this run (Node); and the longest main-thread pause while typing into
// the first title in bursts, the draft of the whole deck (pictures
// included) being written after each (test build of the host).
// Needs the native build (bash scripts/build-native.sh); starts Xvfb when
// there is no display.
//
//   node bench/startup/slide.js            (everything)
//   node bench/startup/slide.js salvar     (only the save and the typing pause)
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { fileURLToPath } from 'node:url'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { iniciarPrograma } from '../../tests/host/programa.js'
import { montarPaginaHost } from '../../tests/host/paginaHost.js'
import { abrirSlide, iniciarSlide } from '../../tests/host/slidePrograma.js'
import { janelaDe, teclas, xdotool } from '../../tests/host/xdotool.js'
import { readPptx } from '../../web/slide/pptx/leitor.js'
import { carregarGerador, writePptx } from '../../web/slide/pptx/escritor.js'
import { apresentacao } from '../slide-pptx/apresentacao.js'
import { garantirTela, mediana } from './comum.js'

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2))
const SO_SALVAR = process.argv[2] === 'salvar' || process.argv[2] === 'pausa'
const SO_PAUSA = process.argv[2] === 'pausa'

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-slide-'))
const PACOTE = join(pasta, 'duzentos.pptx')
const BYTES = await apresentacao(200)
writeFileSync(PACOTE, BYTES)
console.log(`carga da máquina no início: ${loadavg().map((x) => x.toFixed(1)).join(' ')}`)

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
if (!SO_SALVAR) {
  console.log('corvalindo-slide: início até o primeiro slide na tela e até todas as miniaturas (ms)')
  console.log('caso                      execuções  slide mín  slide med  leitura med  miniaturas med  maior tarefa  slides')
}
for (const [nome, argumentos, vezes] of SO_SALVAR ? [] : [['sem arquivo', [], 5], ['PPTX de 200 slides', [PACOTE], 3]]) {
  const m = []
  for (let i = 0; i < vezes; i++) m.push(await medir(argumentos))
  const t = m.map((x) => x.tela)
  console.log(`${nome.padEnd(25)} ${col(vezes, 9)}  ${col(Math.min(...t).toFixed(0), 9)}  ${col(mediana(t).toFixed(0), 9)}  `
    + `${col(mediana(m.map((x) => x.leitura)).toFixed(0), 11)}  ${col(mediana(m.map((x) => x.miniaturas)).toFixed(0), 14)}  `
    + `${col(Math.max(...m.map((x) => x.maior)), 12)}  ${col(m.at(-1).slides, 6)}`)
}

/** Ctrl+B `vezes` times on the opened package: ms from the key to the page's line after "Salvo neste PC", and the page's own split. */
async function medirSalvar(vezes) {
  const arquivo = join(pasta, 'salvar', 'Sustentacao.pptx')
  mkdirSync(join(pasta, 'salvar'), { recursive: true })
  copyFileSync(PACOTE, arquivo)
  const p = iniciarSlide({ HOME: join(pasta, 'salvar', 'casa') }, [arquivo])
  try {
    await abrirSlide(p)
    await p.linha('miniaturas', 300000)
    await janelaDe(p)
    await esperarMs(1000)
    // The first save asks before overwriting the opened file: "Substituir o original".
    await teclas('ctrl+b')
    await esperarMs(1500)
    await teclas('Tab', 'Return')
    await p.linha('salvo', 300000)
    const medidas = []
    for (let i = 0; i < vezes; i++) {
      await esperarMs(1500)
      const t0 = performance.now()
      await xdotool('key', 'ctrl+b')
      const salvo = await p.linha('salvo', 300000)
      if (salvo.salvamento !== 'Salvo neste PC' || salvo.caminho !== arquivo) throw new Error(`gravação inesperada: ${JSON.stringify(salvo)}`)
      medidas.push({ ms: performance.now() - t0, escrita: salvo.escritaMs, gravacao: salvo.gravacaoMs })
    }
    return medidas
  } finally {
    p.encerrar('SIGKILL')
    await p.fim
  }
}

/** The writer alone on the same deck in Node, `vezes` times: ms. */
async function medirEscritor(vezes) {
  await carregarGerador()
  const { pres } = await readPptx(BYTES)
  const tempos = []
  for (let i = 0; i < vezes; i++) {
    const t0 = performance.now()
    await writePptx(pres)
    tempos.push(performance.now() - t0)
  }
  return tempos
}

const RAJADAS = 8
const POR_RAJADA = 15

/** Typing into the first title of the opened deck in bursts with pauses long enough for a draft: the page's figures. */
async function medirPausas() {
  const paginas = join(pasta, 'paginas')
  mkdirSync(paginas, { recursive: true })
  await montarPaginaHost(paginas, {
    nome: 'slide', arquivos: [PACOTE],
    entrada: `import { iniciar } from './bench/startup/slidePausa.js';
import './web/slide/main.js';
iniciar({ pacote: 'duzentos.pptx', teclas: ${RAJADAS * POR_RAJADA} });`,
  })
  const p = iniciarPrograma('teste-host', {
    ambiente: {
      HOME: join(pasta, 'pausa-casa'), CORVALINDO_TESTE_ID: 'quorvane.slide',
      CORVALINDO_TESTE_PAGINAS: paginas, CORVALINDO_TESTE_PAGINA: 'slide.html',
    },
  })
  try {
    const pronto = await p.esperar((x) => typeof x.texto === 'string' && (x.texto.includes('slide-pausa: ') || x.texto.includes('resultado: ')), 300000)
    if (pronto.texto.includes('resultado: ')) throw new Error(pronto.texto)
    await janelaDe(p)
    await esperarMs(500)
    const texto = ' e os honorarios de sucumbencia fixados na sentenca'.repeat(4)
    for (let i = 0; i < RAJADAS; i++) {
      await xdotool('type', '--delay', '40', texto.slice(i * POR_RAJADA, (i + 1) * POR_RAJADA))
      await esperarMs(1500)
    }
    const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado: '), 120000)
    const r = JSON.parse(e.texto.slice(e.texto.indexOf('resultado: ') + 'resultado: '.length))
    if (r.falha) throw new Error(r.falha)
    return r
  } finally {
    p.encerrar()
    await p.fim
  }
}

const salvar = SO_PAUSA ? [] : await medirSalvar(5)
const escritor = SO_PAUSA ? [] : await medirEscritor(3)
const ts = salvar.map((x) => x.ms)
if (!SO_PAUSA) {
console.log('')
console.log('Ctrl+B no PPTX de 200 slides no programa real, da tecla a "Salvo neste PC" (ms)')
console.log(`  ${ts.length} gravações: mín ${Math.min(...ts).toFixed(0)}, mediana ${mediana(ts).toFixed(0)}; `
  + `na página: escritor mediana ${mediana(salvar.map((x) => x.escrita)).toFixed(0)}, disco mediana ${mediana(salvar.map((x) => x.gravacao)).toFixed(0)}`)
console.log(`  escritor sozinho (Node, mesma apresentação, ${escritor.length}x): mediana ${mediana(escritor).toFixed(0)} ms; `
  + `razão Ctrl+B / escritor ${(mediana(ts) / mediana(escritor)).toFixed(2)}; `
  + `Ctrl+B / escritor na página ${(mediana(ts) / mediana(salvar.map((x) => x.escrita))).toFixed(2)} (meta: até 1,3)`)
}
const pausa = await medirPausas()
console.log('')
console.log(`digitação no título do slide 1 com rascunhos da apresentação inteira (${pausa.slides} slides, ${pausa.midiaMB.toFixed(1)} MB de imagens, WebKitGTK)`)
console.log(`  ${pausa.teclasVistas} teclas em ${RAJADAS} rajadas, ${pausa.rascunhos} rascunhos gravados: maior pausa do processo da página `
  + `${pausa.maiorPausa.toFixed(0)} ms, ${pausa.pausasAcima50} pausas acima de 50 ms (meta: nenhuma)`)
console.log(`  chamadas de temporizador mais longas por atraso (ms: duração): ${JSON.stringify(pausa.porAtraso)}; maior cópia do banco (put) ${pausa.maiorPut} ms`)
console.log(`carga da máquina no fim: ${loadavg().map((x) => x.toFixed(1)).join(' ')}`)
rmSync(pasta, { recursive: true, force: true })
