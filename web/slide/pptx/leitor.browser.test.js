// The PPTX reader in Chromium: hostile packages fail fast in Portuguese
// without taking the page down, and packages written by real programs open
// and are drawn by the slide renderer.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import { abrirPaginaTeste } from '../../../tests/apoio/paginaTeste.js'
import { RAIZ } from '../../../tests/harness/navegador.js'
import { casosDePagina, lerNaPagina } from '../fixtures/pptx/casos.js'

let ctx
let resultados
const casos = casosDePagina()

before(async () => {
  ctx = await abrirPaginaTeste(lerNaPagina('../'), { corpo: '<div id="palco"></div>' })
  resultados = await ctx.pagina.evaluate((c) => window.lerCasos(c), casos)
  console.log(casos.map((c, i) => `${String(resultados[i].ms).padStart(6)} ms  ${c.nome}`).join('\n'))
})
after(async () => { await ctx?.fechar() })

test('each package fails with its Portuguese sentence or opens with its slides', () => {
  casos.forEach((c, i) => {
    const r = resultados[i]
    if (c.mensagem) assert.deepEqual([r.ok, r.nome, r.message], [false, 'ErroPptx', c.mensagem], c.nome)
    else assert.deepEqual([r.ok, r.slides], [true, c.slides], `${c.nome}: ${r.message}`)
  })
})

test('the slides read are drawn: master band, table, picture and chart placeholder show', async () => {
  const p = ctx.pagina
  const contagem = await p.evaluate(() => ({
    slides: document.querySelectorAll('#palco .sl').length,
    imagens: [...document.querySelectorAll('#palco img')].filter((i) => i.src.startsWith('data:image/png')).length,
    tabelas: document.querySelectorAll('#palco table').length,
    texto: document.getElementById('palco').textContent,
  }))
  assert.equal(contagem.slides, 1 + 1 + 3 + 4 + 1)
  assert.ok(contagem.imagens >= 2)
  assert.ok(contagem.tabelas >= 2)
  for (const t of ['Contrato de Locação', 'Petição inicial', '[Gráfico — não suportado]', 'Mescladas', 'Quadrado em Wingdings']) assert.ok(contagem.texto.includes(t), t)
  await mkdir(join(RAIZ, 'test-results'), { recursive: true })
  await p.screenshot({ path: join(RAIZ, 'test-results', 'leitor-pptx-chromium.png'), fullPage: true })
})
