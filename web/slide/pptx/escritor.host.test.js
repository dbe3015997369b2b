// The PPTX writer inside the real web view: the page's rasteriser draws a
// real SVG at twice its size and refuses a broken one in Portuguese, and a
// 20-slide presentation is written through the page's save module, read
// back and drawn, left on screen for a screenshot in test-results/.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdtempSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { resultadoDePagina } from '../../../tests/host/paginaHost.js'
import { capturarTela } from '../../../tests/host/captura.js'
import { escreverNaPagina, conferirEscrita } from '../fixtures/escritaNaPagina.js'
import { removerPasta } from '../../../tests/host/programa.js'

const ENTRADA = `${escreverNaPagina('./web/')}
try {
  await document.fonts.ready;
  const r = await window.escrever();
  await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  console.info('resultado: ' + JSON.stringify(r));
} catch (e) {
  console.info('resultado: ' + JSON.stringify({ falha: String(e && e.stack || e) }));
}
`

let raiz
let pagina

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-slide-escrita-'))
  pagina = await resultadoDePagina(raiz, ENTRADA, {
    ms: 240000,
    identificador: 'quorvane.slide',
    corpo: '<div id="palco"></div>',
    aoResultado: () => capturarTela('slide-escritor-pptx-webkit.png'),
  })
  console.log(`escrita de 20 slides no WebKit: ${pagina.ms} ms`)
})

after(() => {
  if (raiz) removerPasta(raiz)
})

test('in WebKit SVG pictures are rasterised and a 20-slide package is written and read back', () => {
  assert.equal(pagina.falha, undefined, pagina.falha)
  conferirEscrita(assert, pagina)
})
