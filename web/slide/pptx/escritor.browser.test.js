// The PPTX writer in Chromium: the page's rasteriser draws a real SVG at
// twice its size and refuses a broken one in Portuguese, and a 20-slide
// presentation is written through the page's save module and read back.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import { abrirPaginaTeste } from '../../../tests/apoio/paginaTeste.js'
import { RAIZ } from '../../../tests/harness/navegador.js'
import { escreverNaPagina, conferirEscrita } from '../fixtures/escritaNaPagina.js'

let ctx
let r

before(async () => {
  ctx = await abrirPaginaTeste(escreverNaPagina('../'), { corpo: '<div id="palco"></div>' })
  r = await ctx.pagina.evaluate(() => window.escrever())
  console.log(`escrita de 20 slides: ${r.ms} ms`)
})
after(async () => { await ctx?.fechar() })

test('in Chromium SVG pictures are rasterised and a 20-slide package is written and read back', async () => {
  conferirEscrita(assert, r)
  await mkdir(join(RAIZ, 'test-results'), { recursive: true })
  await ctx.pagina.screenshot({ path: join(RAIZ, 'test-results', 'escritor-pptx-chromium.png'), fullPage: true })
})
