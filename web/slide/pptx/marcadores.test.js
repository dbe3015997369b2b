import { test } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import JSZip from 'jszip'
import { bulletOfChar } from './texto.js'
import { readPptx } from './leitor.js'
import { writePptx } from './escritor.js'

test('a bullet character in its font reads as the named bullet or the Unicode shape its glyph draws', () => {
  const casos = [
    // [character, bullet font, bullet]
    ['\uf0a7', 'Wingdings', 'square'],
    ['§', 'Wingdings', 'square'],
    ['§', undefined, 'c:§'],
    ['§', 'Times New Roman', 'c:§'],
    ['Ø', 'wingdings', 'arrow'],
    ['\uf0d8', 'Wingdings', 'arrow'],
    ['Ø', 'Arial', 'c:Ø'],
    ['ü', 'Wingdings', 'check'],
    ['\uf0fc', 'Wingdings', 'check'],
    ['\uf076', 'Wingdings', 'c:❖'],
    ['\uf06c', 'Wingdings', 'disc'],
    ['\uf041', 'Wingdings', 'disc'],
    ['A', 'Wingdings', 'disc'],
    ['\uf0b7', 'Symbol', 'disc'],
    ['·', 'Symbol', 'disc'],
    ['\uf0de', 'Symbol', 'c:⇒'],
    ['\ue00a', 'OpenSymbol', 'square'],
    ['\ue00d', 'StarSymbol', 'c:❖'],
    ['\ue007', 'OpenSymbol', 'check'],
    ['\uf0a7', 'OpenSymbol', 'square'],
    ['\ue8ff', 'OpenSymbol', 'disc'],
    ['\uf0b7', undefined, 'disc'],
    ['\uf0fc', 'Arial', 'check'],
    ['●', 'OpenSymbol', 'disc'],
    ['–', 'Arial', 'dash'],
    ['✱', 'Arial', 'c:✱'],
    // Wingdings 2: check marks, squares, circles, stars; an unmapped glyph is a plain bullet, never its letter.
    ['P', 'Wingdings 2', 'check'],
    ['\uf052', 'Wingdings 2', 'c:☑'],
    ['\uf0a2', 'Wingdings 2', 'square'],
    ['\uf0a3', 'Wingdings 2', 'c:□'],
    ['\uf098', 'Wingdings 2', 'disc'],
    ['\uf099', 'Wingdings 2', 'circle'],
    ['\uf0ea', 'Wingdings 2', 'c:★'],
    ['A', 'Wingdings 2', 'disc'],
    ['\uf041', 'Wingdings 2', 'disc'],
    // Wingdings 3: triangles and arrows.
    ['}', 'Wingdings 3', 'c:▶'],
    ['\uf07d', 'Wingdings 3', 'c:▶'],
    ['\uf075', 'wingdings 3', 'c:▶'],
    ['\uf086', 'Wingdings 3', 'arrow'],
    ['\uf022', 'Wingdings 3', 'c:→'],
    ['\uf0f5', 'Wingdings 3', 'disc'],
    // Webdings: check mark, squares, circles, triangles.
    ['a', 'Webdings', 'c:✔'],
    ['\uf067', 'Webdings', 'square'],
    ['n', 'Webdings', 'disc'],
    ['4', 'Webdings', 'c:▶'],
    ['Z', 'Webdings', 'disc'],
    // The same letters in a text font stay letters.
    ['P', 'Arial', 'c:P'],
    ['}', 'Calibri', 'c:}'],
  ]
  for (const [c, fonte, esperado] of casos) assert.equal(bulletOfChar(c, fonte), esperado, `${c.codePointAt(0).toString(16)} ${fonte}`)
})

test('a deck LibreOffice wrote with symbol-font bullets keeps its bullets through a save, with no private-use character written', async () => {
  const bytes = readFileSync(new URL('../fixtures/pptx/lo-marcadores.pptx', import.meta.url))
  const marcadores = (pres) => pres.slides[0].els.flatMap((e) => e.tx?.paras ?? []).map((p) => [p.bu, p.runs.map((r) => r.t).join('')])
  const lida = (await readPptx(bytes)).pres
  assert.deepEqual(marcadores(lida), [
    ['square', 'Quadrado em Wingdings'], ['arrow', 'Seta em Wingdings'], ['check', 'Visto em Wingdings'], ['disc', 'Ponto em Symbol'],
    ['square', 'Quadrado em OpenSymbol'], ['c:❖', 'Losango em OpenSymbol'], ['disc', 'Círculo em OpenSymbol'], ['c:§', 'Parágrafo em Liberation Serif'],
  ])
  const { data } = await writePptx(lida)
  const slide = await (await JSZip.loadAsync(data)).file('ppt/slides/slide1.xml').async('string')
  assert.doesNotMatch(slide, /[\ue000-\uf8ff]/u)
  assert.deepEqual(marcadores((await readPptx(data)).pres), marcadores(lida))
})
