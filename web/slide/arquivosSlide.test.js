import { test } from 'node:test'
import assert from 'node:assert/strict'
import { CHAVE_RECENTES, addRecent, lerRascunho, readRecents, registroRascunho, saveStateText, titleFromName } from './arquivosSlide.js'

/** A local storage of the page's shape, kept in a map. */
function armazem(inicial = {}) {
  const m = new Map(Object.entries(inicial))
  return { getItem: (k) => (m.has(k) ? m.get(k) : null), setItem: (k, v) => m.set(k, String(v)) }
}

test('titleFromName drops only a final presentation extension, in any letter case', () => {
  for (const [nome, titulo] of [
    ['Relatório.PPTX', 'Relatório'],
    ['modelo.potx', 'modelo'],
    ['show.ppsx', 'show'],
    ['antigo.ppt', 'antigo'],
    ['a.b.pptx', 'a.b'],
    ['sem extensao', 'sem extensao'],
    ['notas.pptx.txt', 'notas.pptx.txt'],
  ]) assert.equal(titleFromName(nome), titulo, nome)
})

test('recent list: one entry per title at the head, at most 12, unreadable storage gives an empty list', () => {
  const a = armazem()
  addRecent(a, { title: 'Recurso', at: 1, path: '/d/Recurso.pptx' })
  addRecent(a, { title: 'Parecer', at: 2 })
  addRecent(a, { title: 'Recurso', at: 3, path: '/d/Recurso.pptx' })
  assert.deepEqual(readRecents(a).map((e) => [e.title, e.at]), [['Recurso', 3], ['Parecer', 2]])

  const b = armazem()
  for (let i = 1; i <= 13; i++) addRecent(b, { title: `T${i}`, at: i })
  const lista = readRecents(b)
  assert.equal(lista.length, 12)
  assert.equal(lista[0].title, 'T13')
  assert.ok(!lista.some((e) => e.title === 'T1'), 'the oldest is dropped')

  for (const guardado of ['{não é json', '{"title":"x"}', 'null']) {
    assert.deepEqual(readRecents(armazem({ [CHAVE_RECENTES]: guardado })), [], guardado)
  }
  // A storage that refuses writes loses only the list.
  assert.doesNotThrow(() => addRecent({ getItem: () => null, setItem: () => { throw new Error('QuotaExceededError') } }, { title: 'x', at: 1 }))
})

test('draft record keeps whether the document had unsaved changes; an old record without the flag counts as changed', () => {
  const pres = { w: 1280, h: 720, theme: {}, slides: [{ id: 's1', els: [] }], media: {} }
  for (const dirty of [true, false]) {
    const volta = lerRascunho(JSON.parse(JSON.stringify(registroRascunho({ rid: 'r1', title: 'Recurso', ref: { name: 'Recurso.pptx', path: '/d/Recurso.pptx', handle: {} }, imported: true, pres, dirty }))))
    assert.equal(volta.dirty, dirty)
    assert.deepEqual(volta.ref, { name: 'Recurso.pptx', path: '/d/Recurso.pptx' }, 'no browser handle is kept')
    assert.equal(volta.title, 'Recurso')
  }
  const antigo = { rid: 'r1', title: 'Recurso', ref: null, imported: false, pres }
  assert.equal(lerRascunho(antigo).dirty, true)

  for (const vazio of [null, {}, { pres: null }, { pres: { slides: [] } }, { pres: { slides: 'x' } }]) {
    assert.equal(lerRascunho(vazio), null, JSON.stringify(vazio))
  }
  assert.equal(lerRascunho({ title: '  ', pres }).title, 'Apresentação1')
})

test('the draft is a copy: later edits of the open document do not reach it', () => {
  const pres = { slides: [{ id: 's1', els: [] }] }
  const registro = registroRascunho({ title: 't', pres, dirty: false })
  pres.slides.push({ id: 's2' })
  assert.equal(registro.pres.slides.length, 1)
})

test('save-state texts: a file unchanged or changed, no file before and after the draft is written', () => {
  for (const [caso, texto] of [
    [{ temArquivo: true, sujo: false }, 'Salvo neste PC'],
    [{ temArquivo: true, sujo: true }, 'Não salvo'],
    [{ temArquivo: true, sujo: true, rascunhoGravado: false }, 'Não salvo'],
    [{ temArquivo: false, sujo: true }, 'Rascunho salvo'],
    [{ temArquivo: false, sujo: false }, 'Rascunho salvo'],
    [{ temArquivo: false, sujo: true, rascunhoGravado: false }, 'Salvando…'],
  ]) assert.equal(saveStateText(caso), texto, JSON.stringify(caso))
})
