// The PPTX reader inside the real web view: a page in the test build of the
// host reads the hostile packages (entity bomb, expansion bombs, deep
// nesting, millions of elements, cyclic relationships, no ZIP, a word
// processing package) and the packages written by real programs, draws what
// opened, and leaves it on screen for a screenshot in test-results/.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdtempSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { resultadoDePagina } from '../../../tests/host/paginaHost.js'
import { capturarTela } from '../../../tests/host/captura.js'
import { casosDePagina, lerNaPagina } from '../fixtures/pptx/casos.js'
import { removerPasta } from '../../../tests/host/programa.js'

const ENTRADA = `${lerNaPagina('./web/')}
try {
  await document.fonts.ready;
  const casos = await (await fetch('casos.json')).json();
  const resultados = await window.lerCasos(casos);
  await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  console.info('resultado: ' + JSON.stringify({ resultados, slides: document.querySelectorAll('#palco .sl').length }));
} catch (e) {
  console.info('resultado: ' + JSON.stringify({ falha: String(e && e.stack || e) }));
}
`

const casos = casosDePagina()
let raiz
let pagina
let eventos

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-slide-pptx-'))
  const arquivoDeCasos = join(raiz, 'casos.json')
  writeFileSync(arquivoDeCasos, JSON.stringify(casos))
  pagina = await resultadoDePagina(raiz, ENTRADA, {
    ms: 240000,
    identificador: 'quorvane.slide',
    corpo: '<div id="palco"></div>',
    arquivos: [arquivoDeCasos],
    aoResultado: (p) => {
      capturarTela('slide-leitor-pptx-webkit.png')
      eventos = p.eventos
    },
  })
  console.log(casos.map((c, i) => `${String(pagina.resultados?.[i]?.ms).padStart(6)} ms  ${c.nome}`).join('\n'))
})

after(() => {
  if (raiz) removerPasta(raiz)
})

test('in WebKit each hostile package fails with its Portuguese sentence and the page lives on', () => {
  assert.equal(pagina.falha, undefined, pagina.falha)
  assert.deepEqual(eventos.filter((e) => e.diag === 'pagina-perdida'), [])
  casos.forEach((c, i) => {
    const r = pagina.resultados[i]
    if (c.mensagem) assert.deepEqual([r.ok, r.nome, r.message], [false, 'ErroPptx', c.mensagem], c.nome)
    else assert.deepEqual([r.ok, r.slides], [true, c.slides], `${c.nome}: ${r.message}`)
  })
})

test('in WebKit the slides read are drawn', () => {
  assert.equal(pagina.slides, casos.reduce((soma, c) => soma + (c.slides ?? 0), 0))
})
