// Presentations written and read back: what comes back shows and plays as
// what was written, but for the losses of the format the writer accepts
// (every slide's layout "blank", the theme imported, reveal as uncover,
// table looks as fills and borders, placeholders of kind "text" as "body").
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { readPptx, readTiming } from './leitor.js'
import { writePptx } from './escritor.js'
import { parseXmlText } from './xml.js'
import { newPres, newShape, newTextBox } from '../modelo.js'
import { newSlideAnimation, buildClickGroups } from '../animacoes.js'
import { slideCompleto } from '../fixtures/slidesDeTeste.js'
import { vistaDaApresentacao } from '../fixtures/vista.js'
import { pptx, slideXml, sp } from '../fixtures/pptx/pacotes.js'

const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='
const rasterize = async () => PNG
const arquivo = (nome) => readFileSync(new URL(`../fixtures/pptx/${nome}`, import.meta.url))

// The view with the format's accepted losses taken out.
function vista(pres) {
  const v = vistaDaApresentacao(pres, (id) => (String(pres.media[id]).startsWith('data:image/svg') ? PNG : pres.media[id] ?? null))
  for (const s of v.slides) {
    if (s.tr?.type === 'reveal') s.tr.type = 'uncover'
    for (const d of s.deco) delete d.name
    for (const e of s.els) {
      if (e.ph === 'text') e.ph = 'body'
      if (e.ph === 'body' && e.tx) e.tx.auto = 'shrink'
      if (e.type === 'table') for (const linha of e.cells) for (const c of linha) if (c.border) delete c.border.w
    }
  }
  return v
}

async function idaEVolta(pres) {
  const { data, warnings } = await writePptx(pres, { rasterize })
  const lida = await readPptx(data)
  return { pres: lida.pres, warnings: [...warnings, ...lida.warnings] }
}

const casos = [
  ['LibreOffice Impress', async () => (await readPptx(arquivo('lo-apresentacao.pptx'))).pres],
  ['the generator library', async () => (await readPptx(arquivo('pg-apresentacao.pptx'))).pres],
  ['the renderer\'s test slide', async () => {
    const { pres, s } = slideCompleto()
    s.tr = { type: 'reveal', dir: 'u', dur: 1.2, click: false, after: 4 }
    s.hidden = true
    s.notes = 'Falar do prazo\n\nE dos honorários'
    pres.slides.push(s)
    return pres
  }],
]

test('fixtures written and read back show the same presentation', async () => {
  for (const [nome, fazer] of casos) {
    const original = await fazer()
    const volta = await idaEVolta(original)
    assert.deepEqual(volta.warnings, [], nome)
    assert.deepEqual(vista(volta.pres), vista(original), nome)
    assert.ok(volta.pres.slides.every((s) => s.layout === 'blank'), nome)
    assert.equal(volta.pres.theme.id, 'imported', nome)
  }
})

test('animation times stay the same through three saves and reopenings', async () => {
  const pres = newPres()
  const els = ['a', 'b', 'c', 'd', 'e'].map((id, i) => ({ ...newShape('rect', i * 100, 0, 80, 80), id }))
  const texto = { ...newTextBox(0, 200, 400, 200, 'um\ndois'), id: 't' }
  pres.slides.push({
    id: 's', layout: 'blank', els: [...els, texto],
    anims: [
      newSlideAnimation('a', 'fade', { start: 'with', delay: 0.2, dur: 1 }),
      newSlideAnimation('b', 'fly', { start: 'with', delay: 0.3, dir: 'r' }),
      newSlideAnimation('c', 'zoom', { start: 'with', delay: 0.25, dur: 0.4 }),
      newSlideAnimation('d', 'wipe', { start: 'after', delay: 0.5, dir: 'u' }),
      newSlideAnimation('e', 'appear', { start: 'with', delay: 0.7 }),
      newSlideAnimation('t', 'fly', { start: 'click', by: 'para', dir: 'l', delay: 0.1 }),
    ],
  })
  const tempos = (p) => JSON.stringify(vistaDaApresentacao(p).slides[0].clicks)
  const esperado = tempos(pres)
  let atual = pres
  for (let volta = 1; volta <= 3; volta++) {
    atual = (await idaEVolta(atual)).pres
    assert.equal(tempos(atual), esperado, `volta ${volta}`)
  }
  assert.deepEqual(atual.slides[0].anims.map((a) => [a.start, a.delay]), [['with', 0.2], ['with', 0.3], ['with', 0.25], ['after', 0.5], ['with', 0.7], ['click', 0.1]])
})

test('the reader takes a with-effect\'s delay after the step before it in its sub-group', () => {
  const efeito = (spid, tipo, atraso) => `<p:par><p:cTn presetID="10" presetClass="entr" nodeType="${tipo}"><p:stCondLst><p:cond delay="${atraso}"/></p:stCondLst>` +
    `<p:childTnLst><p:animEffect><p:cBhvr><p:cTn dur="500"/><p:tgtEl><p:spTgt spid="${spid}"/></p:tgtEl></p:cBhvr></p:animEffect></p:childTnLst></p:cTn></p:par>`
  const sub = (atraso, ...efeitos) => `<p:par><p:cTn><p:stCondLst><p:cond delay="${atraso}"/></p:stCondLst><p:childTnLst>${efeitos.join('')}</p:childTnLst></p:cTn></p:par>`
  const timing = (...subs) => parseXmlText('<p:timing xmlns:p="p"><p:tnLst><p:par><p:cTn><p:childTnLst><p:seq><p:cTn nodeType="mainSeq"><p:childTnLst>' +
    `<p:par><p:cTn><p:stCondLst><p:cond delay="indefinite"/></p:stCondLst><p:childTnLst>${subs.join('')}</p:childTnLst></p:cTn></p:par>` +
    '</p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>')
  const porSpid = new Map(['1', '2', '3', '4', '5'].map((k) => [k, { id: `e${k}` }]))
  const { anims } = readTiming(timing(
    sub(0, efeito(1, 'clickEffect', 500), efeito(2, 'withEffect', 800), efeito(3, 'withEffect', 200)),
    sub(1300, efeito(4, 'afterEffect', 400), efeito(5, 'withEffect', 400)),
  ), porSpid)
  assert.deepEqual(anims.map((a) => [a.start, a.delay]), [['click', 0.5], ['with', 0.3], ['with', 0], ['after', 0.4], ['with', 0]])
  // As another program plays them: 0.5, 0.8, 0.8 (the late one starts with the step before), then 1.7 twice.
  const slide = { els: [...porSpid.values()], anims }
  assert.deepEqual(buildClickGroups(slide)[0].steps.map((p) => Math.round(p.at * 1000) / 1000), [0.5, 0.8, 0.8, 1.7, 1.7])
})

test('connector presets come back as lines, the flowchart connectors as closed shapes, through a save', async () => {
  const casos = [
    // [preset in the file, geometry read, geometry after a save]
    ['line', 'line', 'line'],
    ['straightConnector1', 'line', 'line'],
    ...[2, 3, 4, 5].flatMap((n) => [[`bentConnector${n}`, 'line', 'line'], [`curvedConnector${n}`, 'line', 'line']]),
    ['flowChartConnector', 'flowChartConnector', 'flowChartConnector'],
    // Outside the shape library: kept while open, drawn and written as a rectangle.
    ['flowChartOffpageConnector', 'flowChartOffpageConnector', 'rect'],
  ]
  const formas = casos.map(([prst], i) => sp({ id: i + 2, spPr: `<a:prstGeom prst="${prst}"/><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill><a:ln w="12700"><a:solidFill><a:srgbClr val="000000"/></a:solidFill></a:ln>` }))
  const lida = (await readPptx(pptx({ slides: [{ xml: slideXml(formas.join('')) }] }))).pres
  const geometrias = (pres) => pres.slides[0].els.map((e) => e.geom)
  assert.deepEqual(geometrias(lida), casos.map((c) => c[1]))
  assert.deepEqual(geometrias((await idaEVolta(lida)).pres), casos.map((c) => c[2]))
})
