// Drags on the presentation editor's canvas in the real host (build/
// corvalindo-teste-host, WebKitGTK, under Xvfb when there is no display):
// 20 selected elements of a 30-element slide moved by 120 mouse moves, and
// a 10 x 10 table resized by its corner. Prints the median and worst time
// per mouse move. Goals: move <= 8 ms median and <= 16 ms worst; table
// resize <= 16 ms median.
//
//   node bench/slide-gestos/arrastar.js
import { spawnSync } from 'node:child_process'
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { iniciarPrograma } from '../../tests/host/programa.js'
import { montarPaginaHost } from '../../tests/host/paginaHost.js'

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' })
  process.exit(r.status ?? 1)
}

const ENTRADA = `
import './web/slide/main.js';
import { iniciar } from './bench/slide-gestos/pagina.js';
iniciar();
`

const mediana = (v) => {
  const o = [...v].sort((a, b) => a - b)
  return o.length === 0 ? NaN : o.length % 2 ? o[(o.length - 1) / 2] : (o[o.length / 2 - 1] + o[o.length / 2]) / 2
}
const ms = (v) => `${v.toFixed(2).padStart(6)} ms`

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-bench-gestos-'))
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
    const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado: '), 180000)
    const r = JSON.parse(e.texto.slice(e.texto.indexOf('resultado: ') + 'resultado: '.length))
    if (r.falha) throw new Error(r.falha)
    console.log(`slide-gestos (WebKitGTK; carga ${loadavg().map((v) => v.toFixed(1)).join(' ')})`)
    console.log(`  mover 20 de 30 elementos (${r.mover.length} movimentos, passo "${r.movidos}"): mediana ${ms(mediana(r.mover))}, pior ${ms(Math.max(...r.mover))}  (meta: 8 e 16 ms)`)
    const piores = (v) => v.map((t, i) => [t, i + 1]).sort((a, b) => b[0] - a[0]).slice(0, 4).map(([t, i]) => `#${i} ${t.toFixed(1)}`).join(', ')
    console.log(`    movimentos mais lentos: ${piores(r.mover)}`)
    console.log(`  redimensionar tabela 10 x 10 (${r.tabela.length} movimentos, passo "${r.redimensionada}"): mediana ${ms(mediana(r.tabela))}, pior ${ms(Math.max(...r.tabela))}  (meta: 16 ms)`)
  } finally {
    p.encerrar()
    await p.fim
  }
} finally {
  rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 })
}
