// Typing into the presentation editor in the real host (build/corvalindo-
// teste-host, WebKitGTK, under Xvfb when there is no display): the editor's
// own page with 200 slides, 200 characters typed with xdotool into the body
// placeholder of the first slide in bursts of 20 with a pause after each
// (so the 250 ms sync runs between them, as it does for a person typing).
// Prints the median and worst time from key event to the frame painted
// after it, and the cost of each sync (the quiet write, the redraw of that
// slide's thumbnail and the draft scheduling) with the thumbnail's fitting
// that follows it. Goals: key median <= 16 ms, worst <= 50 ms; sync <= 30 ms.
//
//   node bench/slide-digitacao/digitar.js [slides]
import { spawnSync } from 'node:child_process'
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { iniciarPrograma } from '../../tests/host/programa.js'
import { montarPaginaHost } from '../../tests/host/paginaHost.js'
import { janelaDe, xdotool } from '../../tests/host/xdotool.js'

const SLIDES = Number(process.argv[2] ?? 200)
const RAJADAS = 10
const POR_RAJADA = 20
const PAUSA_MS = 400

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' })
  process.exit(r.status ?? 1)
}

const ENTRADA = `
import { iniciar } from './bench/slide-digitacao/pagina.js';
import './web/slide/main.js';
iniciar({ slides: ${SLIDES}, teclas: ${RAJADAS * POR_RAJADA} });
`

const mediana = (v) => {
  const o = [...v].sort((a, b) => a - b)
  return o.length === 0 ? NaN : o.length % 2 ? o[(o.length - 1) / 2] : (o[o.length / 2 - 1] + o[o.length / 2]) / 2
}
const ms = (v) => `${v.toFixed(1).padStart(6)} ms`
const frase = 'O locatario pagara o aluguel ate o quinto dia de cada mes. '

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-bench-digitar-'))
try {
  const paginas = join(raiz, 'paginas')
  mkdirSync(paginas)
  await montarPaginaHost(paginas, { nome: 'slide', entrada: ENTRADA })
  const p = iniciarPrograma('teste-host', {
    ambiente: {
      HOME: join(raiz, 'casa'),
      CORVALINDO_TESTE_ID: 'quorvane.slide',
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'slide.html',
    },
  })
  try {
    const pronto = await p.esperar((x) => typeof x.texto === 'string' && (x.texto.includes('slide-digitacao: ') || x.texto.includes('resultado: ')), 180000)
    if (pronto.texto.includes('resultado: ')) throw new Error(pronto.texto)
    await janelaDe(p)
    await esperarMs(500)
    const texto = frase.repeat(8)
    for (let i = 0; i < RAJADAS; i++) {
      await xdotool('type', '--delay', '40', texto.slice(i * POR_RAJADA, (i + 1) * POR_RAJADA))
      await esperarMs(PAUSA_MS)
    }
    const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado: '), 60000)
    const r = JSON.parse(e.texto.slice(e.texto.indexOf('resultado: ') + 'resultado: '.length))
    if (r.falha) throw new Error(r.falha)
    const somas = r.sincronias.map((s, i) => s + (r.ajustes[i] ?? 0))
    console.log(`slide-digitacao: ${r.slides} slides, ${r.teclasVistas} teclas, ${r.caracteres} caracteres no corpo (WebKitGTK)`)
    console.log(`  tecla até o quadro pintado: mediana ${ms(mediana(r.teclas))}, pior ${ms(Math.max(...r.teclas))}  (meta: 16 e 50 ms)`)
    console.log(`    espera do evento na fila: mediana ${ms(mediana(r.fila))}; do evento tratado ao quadro: mediana ${ms(mediana(r.depoisDoEvento))}`)
    console.log(`  sincronia de 250 ms (${r.sincronias.length}x): mediana ${ms(mediana(r.sincronias))}, pior ${ms(Math.max(...r.sincronias))}  (meta: 30 ms)`)
    console.log(`  ajuste da miniatura depois dela (${r.ajustes.length}x): mediana ${ms(mediana(r.ajustes))}, pior ${ms(Math.max(...r.ajustes, 0))}`)
    console.log(`  sincronia + ajuste: mediana ${ms(mediana(somas))}, pior ${ms(Math.max(...somas))}`)
  } finally {
    p.encerrar()
    await p.fim
  }
} finally {
  rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 })
}
