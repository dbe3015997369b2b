// Packages written by real programs (fixtures/pptx/gerar.sh) read into the
// expected presentations.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { readPptx } from './leitor.js'

const ler = (nome) => readPptx(readFileSync(new URL(`../fixtures/pptx/${nome}`, import.meta.url)))
const textos = (el) => el.tx.paras.map((p) => p.runs.map((r) => r.t).join(''))
const redondo = (el) => [el.x, el.y, el.w, el.h].map(Math.round)
const semIds = (r) => JSON.stringify(r, (k, v) => (k === 'id' || k === 'el' ? undefined : v))

// The file's first act: reads running side by side share nothing.
test('reads started together give what reads one after the other give', async () => {
  const nomes = ['lo-apresentacao.pptx', 'pg-apresentacao.pptx', 'lo-apresentacao.pptx', 'pg-apresentacao.pptx']
  const juntas = await Promise.all(nomes.map(ler))
  const ids = juntas.flatMap((r) => r.pres.slides.flatMap((s) => [s.id, ...s.els.map((e) => e.id)]))
  assert.equal(new Set(ids).size, ids.length)
  for (const [i, nome] of nomes.entries()) assert.equal(semIds(juntas[i]), semIds(await ler(nome)), nome)
})

test('LibreOffice Impress: text, shapes, freeform, group, table, cropped picture, master artwork', async () => {
  const { pres, warnings } = await ler('lo-apresentacao.pptx')
  assert.deepEqual([pres.w, pres.h, pres.slides.length], [1058, 595, 3])
  const [capa, formas, tabela] = pres.slides

  // Every slide carries the master's band and background; the third its own background.
  for (const s of pres.slides) assert.deepEqual(s.deco.map((d) => [d.fill.c, redondo(d)]), [['#7030a0', [0, 557, 1058, 38]]])
  assert.deepEqual(pres.slides.map((s) => s.bg.c), ['#fff2cc', '#fff2cc', '#dae8fc'])

  assert.deepEqual(textos(capa.els[0]), ['Contrato de Locação'])
  assert.deepEqual(capa.els[0].tx.paras[0].runs[1], { t: 'Locação', sz: 28, b: true, c: '#c00000', f: 'Times New Roman' })
  assert.equal(capa.els[0].tx.paras[0].al, 'c')
  assert.deepEqual(capa.els[1].tx.paras.map((p) => [p.runs[0].t, p.lvl ?? 0]), [['Partes', 0], ['Locador', 1], ['Locatário', 1], ['Prazo', 0]])

  const [elipse, linha, livre, g1, g2] = formas.els
  assert.deepEqual([elipse.geom, elipse.fill.c, elipse.ln.c, redondo(elipse)], ['ellipse', '#2e75b6', '#1f4e79', [76, 76, 227, 151]])
  // LibreOffice writes its dashes as a custom pattern, which reads as a plain line.
  assert.deepEqual([linha.geom, linha.ln.c, linha.ln.w, linha.ln.dash], ['line', '#c00000', 18000 / 12700, undefined])
  assert.equal(livre.geom, 'custom')
  assert.match(livre.custom.d, /^M[\d. ]+L[\d. ]+L[\d. ]+L[\d. ]+L[\d. ]+Z$/)
  // The group is flattened: its two rectangles keep their places on the slide.
  assert.deepEqual([g1, g2].map(redondo), [[76, 378, 113, 76], [227, 416, 113, 76]])

  const [tab, imagem] = tabela.els
  assert.equal(tab.type, 'table')
  assert.deepEqual([tab.cols.length, tab.rows.length, tab.cells[0][0].cs, tab.cells[0][0].fill, tab.cells[0][1].merged], [3, 2, 2, '#ffe699', true])
  assert.deepEqual(tab.cells[1].map((c) => textos(c)[0]), ['1', '2', '3'])
  assert.equal(imagem.type, 'image')
  assert.match(pres.media[imagem.src], /^data:image\/png;base64,iVBOR/)
  assert.ok(imagem.crop.l > 0.2 && imagem.crop.l < 0.3 && imagem.crop.r === imagem.crop.l && imagem.crop.t === 0)

  assert.deepEqual(warnings, ['Animações de saída, ênfase ou trajetória (em 1 slide(s)) não são suportadas e foram ignoradas'])
})

test('LibreOffice Impress: transitions, hidden slide and entrance animations bound to their shapes', async () => {
  const { pres } = await ler('lo-apresentacao.pptx')
  const [capa, formas, tabela] = pres.slides
  assert.deepEqual(capa.tr, { type: 'fade', dur: 1.5, click: true, after: 5 })
  assert.deepEqual(formas.tr, { type: 'push', dur: 3, click: true, dir: 'l' })
  assert.equal(tabela.tr, undefined)
  assert.deepEqual(pres.slides.map((s) => s.hidden === true), [false, true, false])
  const porId = new Map(formas.els.map((e) => [e.id, e.name]))
  assert.deepEqual(formas.anims.map(({ id, el, ...a }) => [porId.get(el), a]), [
    ['Elipse azul', { eff: 'fly', dur: 0.75, start: 'click', delay: 0, dir: 'l' }],
    ['Livre', { eff: 'fade', dur: 1, start: 'after', delay: 0.5 }],
  ])
  assert.ok(formas.anims.every((a) => /^a/.test(a.id)))
  assert.ok(pres.slides.every((s) => s.els.every((e) => !('spid' in e))))
})

test('generator library: placeholders from the master, notes, chart placeholder, own theme colours, noFill background', async () => {
  const { pres, warnings } = await ler('pg-apresentacao.pptx')
  assert.deepEqual([pres.w, pres.h, pres.slides.length], [960, 540, 4])
  assert.equal(pres.theme.colors.accent1, '#8e44ad')
  assert.equal(pres.theme.colors.tx2, '#1b2631')
  const [s1, s2, s3, s4] = pres.slides

  const [titulo, corpo] = s1.els
  assert.deepEqual([titulo.ph.type, textos(titulo), titulo.tx.base.sz, titulo.tx.base.c], ['title', ['Petição inicial'], 36, '#c00000'])
  assert.deepEqual([corpo.ph.type, corpo.tx.auto], ['body', 'shrink'])
  assert.deepEqual(corpo.tx.paras.map((p) => [p.runs[0].t, p.lvl ?? 0, p.bu]), [['Fatos', 0, 'disc'], ['Contrato assinado', 1, 'disc'], ['Pedidos', 0, 'n:1.']])
  assert.equal(s1.notes, 'Citar a cláusula terceira')

  const tab = s2.els.find((e) => e.type === 'table')
  assert.deepEqual([tab.cells[0][0].cs, tab.cells[1][0].rs, tab.cells[0][0].fill, tab.style.look, tab.style.bc], [2, 2, '#ffe699', 'grid', '#1f4e79'])
  assert.deepEqual(s2.els.find((e) => e.type === 'image').crop, { l: 0.25, t: 0, r: 0.25, b: 0 })
  const arredondado = s2.els.find((e) => e.geom === 'roundRect')
  assert.deepEqual([arredondado.ln.dash, arredondado.adj.length], ['dash', 1])

  assert.equal(s3.hidden, true)
  assert.deepEqual(textos(s3.els[0]), ['[Gráfico — não suportado]'])
  assert.deepEqual(warnings, ['Gráfico não é suportado e foi substituído por um espaço reservado'])

  assert.deepEqual([s1.bg, s4.bg], [{ k: 'solid', c: '#fff2cc' }, undefined])
  assert.ok(pres.slides.every((s) => s.deco.length === 1 && s.deco[0].fill.c === '#7030a0'))
})
