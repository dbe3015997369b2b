// The print document's geometry: the handout table for 1280 x 720, frames
// shrunk for slides taller than 16:9, notes pages, the page rules, hidden
// slides and escaped notes.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { layoutFolheto, marcacaoImpressao, estiloImpressao } from './impressao.js'
import { newPres } from './modelo.js'

const arred = (v) => Math.round(v * 10000) / 10000

test('handout layouts of a 1280 x 720 presentation', () => {
  for (const [p, colunas, linhas, celula, altura, passo] of [
    [2, 1, 2, 694, 390.375, 432.375],
    [3, 1, 3, 330, 185.625, 209.625],
    [4, 2, 2, 335, 188.4375, 230.4375],
    [6, 2, 3, 335, 188.4375, 230.4375],
    [9, 3, 3, 215.3333, 121.125, 163.125],
  ]) {
    const L = layoutFolheto(p, 1280, 720)
    assert.deepEqual([L.colunas, L.linhas, arred(L.celula), arred(L.altura), arred(L.passo), L.recuo, arred(L.largura)],
      [colunas, linhas, celula, altura, passo, 0, celula], `${p} por página`)
  }
  assert.equal(layoutFolheto(undefined, 1280, 720).porPagina, 6)
})

test('a slide taller than 16:9 gets a smaller frame of its own shape, centred, and frames never overlap', () => {
  // 960 x 720 at two a page would give 520.5 px frames at a 501.5 px pitch.
  const L = layoutFolheto(2, 960, 720)
  assert.equal(L.passo, 501.5)
  assert.equal(L.altura + 24 + 18, 501.5)
  assert.equal(arred(L.largura / L.altura), arred(960 / 720))
  assert.equal(arred(L.recuo * 2 + L.largura), 694)
  for (const p of [2, 3, 4, 6, 9]) {
    for (const [w, h] of [[960, 720], [720, 960], [1280, 720], [100, 1000]]) {
      const M = layoutFolheto(p, w, h)
      assert.ok(M.altura + 2 <= M.passo && M.largura <= M.celula + 1e-9 && M.altura > 0, `${p} ${w}x${h}`)
      assert.ok(60 + (M.linhas - 1) * M.passo + M.altura <= 1123 - 60 + 1e-9, `${p} ${w}x${h} leaves the page`)
    }
  }
})

function pres(n, extra = () => {}) {
  const p = newPres()
  for (let i = 0; i < n; i++) {
    const s = { id: `s${i}`, els: [] }
    extra(s, i)
    p.slides.push(s)
  }
  return p
}

test('notes pages: the frame, the notes below it as plain text, the slide’s own number; hidden slides only when asked', () => {
  const p = pres(3, (s, i) => {
    s.notes = i === 1 ? 'Prazo <script>alert(1)</script> & "fatal"' : ''
    if (i === 0) s.hidden = true
  })
  const m = marcacaoImpressao(p, { what: 'notes' })
  assert.equal(m.paginas, 2)
  assert.equal(m.pagina, '@page { size: A4 portrait; margin: 0 }')
  assert.match(m.html, /left:97px;top:70px;width:600px;height:337.5px;border:1px solid #888/)
  assert.match(m.html, /left:97px;top:447.5px;width:600px;font:12pt Calibri,Carlito,Arial,sans-serif;white-space:pre-wrap/)
  assert.match(m.html, /Prazo &lt;script&gt;alert\(1\)&lt;\/script&gt; &amp; &quot;fatal&quot;/)
  assert.doesNotMatch(m.html, /<script/)
  // The numbers are the slides' own: 2 and 3 (the first is hidden).
  assert.deepEqual([...m.html.matchAll(/class="pr-num"[^>]*>(\d+)</g)].map((x) => x[1]), ['2', '3'])
  assert.deepEqual([...marcacaoImpressao(p, { what: 'notes', hidden: true }).html.matchAll(/class="pr-num"[^>]*>(\d+)</g)].map((x) => x[1]), ['1', '2', '3'])
})

test('handouts take the slides six at a time; three a page draw six lines beside each frame', () => {
  const seis = marcacaoImpressao(pres(7), { what: 'handout', perPage: 6 })
  assert.equal(seis.paginas, 2)
  const segunda = seis.html.slice(seis.html.lastIndexOf('class="pg'))
  assert.equal((segunda.match(/class="pr-frame"/g) ?? []).length, 1)
  assert.match(segunda, /class="pr-frame" style="position:absolute;left:50px;top:60px;/)
  const tres = marcacaoImpressao(pres(1), { what: 'handout', perPage: 3 })
  const linhas = [...tres.html.matchAll(/class="pr-line" style="position:absolute;left:(\d+)px;right:50px;top:([\d.]+)px/g)]
  assert.deepEqual(linhas.map((x) => Number(x[1])), Array(6).fill(420))
  assert.deepEqual(linhas.map((x) => arred(Number(x[2]))), [0, 1, 2, 3, 4, 5].map((t) => arred(60 + 22 + (t * 185.625) / 5.2)))
})

test('full-page slides use the presentation size as the page; nothing to print gives nothing', () => {
  const m = marcacaoImpressao(pres(2), { what: 'slides' })
  assert.equal(m.pagina, '@page { size: 1280px 720px; margin: 0 }')
  assert.equal(m.paginas, 2)
  assert.equal(marcacaoImpressao(pres(2, (s) => { s.hidden = true }), { what: 'slides' }), null)
  assert.equal(marcacaoImpressao(pres(0), { what: 'handout' }), null)
  assert.match(estiloImpressao(m.pagina, true), /@media print \{ #printRoot \.pg \{ background:#fff \} #printRoot \{ filter: grayscale\(1\) \} \}/)
  assert.doesNotMatch(estiloImpressao(m.pagina, false), /grayscale/)
})
