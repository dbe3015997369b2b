// The draft in the page's own database, on the built page in chromium: the
// pictures are stored beside the slides, once each, and come back with them
// at the next start; a picture no longer in the document leaves the
// database with the next draft.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js'
import { newPres } from './modelo.js'
import { slideFromLayout } from './layouts.js'
import { buildTheme } from './temas.js'

let servidor, navegador
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador() })
after(async () => { await navegador?.close(); await servidor?.fechar() })

const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='

function apresentacao() {
  const pres = newPres()
  pres.theme = buildTheme('sobriedade')
  const slide = slideFromLayout('titleOnly', pres)
  slide.els[0].tx.paras = [{ runs: [{ t: 'Com figuras' }] }]
  pres.media = { m1: PIXEL, m2: `${PIXEL}#2` }
  slide.els.push({ id: 'f1', type: 'image', src: 'm1', x: 10, y: 10, w: 50, h: 50 }, { id: 'f2', type: 'image', src: 'm2', x: 80, y: 10, w: 50, h: 50 })
  pres.slides.push(slide)
  return pres
}

/** Every key and value of the store "kv" (values of the draft shown without their slides). */
const banco = (p) => p.evaluate(() => new Promise((ok, falhar) => {
  const pedido = indexedDB.open('corvalindo-slide', 1)
  pedido.onerror = () => falhar(pedido.error)
  pedido.onsuccess = () => {
    const tx = pedido.result.transaction('kv', 'readonly')
    const loja = tx.objectStore('kv')
    const chaves = loja.getAllKeys()
    const valores = loja.getAll()
    tx.oncomplete = () => {
      pedido.result.close()
      ok(Object.fromEntries(chaves.result.map((k, i) => [k, k === 'draft'
        ? { midia: valores.result[i].midia, media: valores.result[i].pres.media, slides: valores.result[i].pres.slides.length }
        : valores.result[i]])))
    }
  }
}))

test('o rascunho guarda as figuras à parte, uma vez cada, e as devolve na partida seguinte; uma figura retirada sai do banco', async () => {
  const ctx = await navegador.newContext()
  const p = await ctx.newPage()
  await p.goto(`${servidor.url}/slide.html`)
  await p.waitForFunction(() => window.__slide)
  await p.evaluate(async (pres) => {
    const { store, ciclo } = window.__slide
    store.loadPres(pres)
    store.S.dirty = true
    await ciclo.writeDraft()
  }, apresentacao())
  assert.deepEqual(await banco(p), {
    draft: { midia: ['m1', 'm2'], media: {}, slides: 1 },
    'midia:m1': PIXEL,
    'midia:m2': `${PIXEL}#2`,
  })

  // The next start brings the pictures back with the slides, the document changed.
  await p.reload()
  await p.waitForFunction(() => window.__slide)
  const volta = await p.evaluate(() => ({ media: window.__slide.store.S.pres.media, sujo: window.__slide.store.S.dirty }))
  assert.deepEqual(volta, { media: { m1: PIXEL, m2: `${PIXEL}#2` }, sujo: true })

  // One picture taken out: the next draft drops its record and keeps the other.
  await p.evaluate(async () => {
    const { store, ciclo } = window.__slide
    const pres = structuredClone(store.S.pres)
    pres.slides[0].els = pres.slides[0].els.filter((el) => el.id !== 'f2')
    delete pres.media.m2
    store.loadPres(pres)
    await ciclo.writeDraft()
  })
  assert.deepEqual(await banco(p), { draft: { midia: ['m1'], media: {}, slides: 1 }, 'midia:m1': PIXEL })
  await ctx.close()
})
