import test from 'node:test'
import assert from 'node:assert/strict'
import { criarSlideStore } from './documento.js'
import * as paginaStore from './documento.js'
import { newPres, newShape, newImage, newTable, newTextBox, deepCopy } from './modelo.js'

const EVENTOS = ['change', 'select', 'load', 'leave', 'view']

// A store with a clock the test moves and a log of every event.
function novaLoja(slides = 2) {
  const relogio = { t: 10_000 }
  const loja = criarSlideStore({ agora: () => relogio.t })
  const eventos = []
  for (const nome of EVENTOS) loja.on(nome, (...args) => eventos.push([nome, ...args]))
  loja.loadPres(apresentacao(slides))
  eventos.length = 0
  return { loja, S: loja.S, relogio, eventos }
}

function apresentacao(slides) {
  const pres = newPres()
  for (let i = 0; i < slides; i++) {
    pres.slides.push({ id: `s${i}`, layout: 'blank', els: [{ ...newShape('rect', 10 * i, 0, 100, 50), id: `e${i}` }], notes: '' })
  }
  return pres
}

const xDe = (S, slide = 0) => S.pres.slides[slide].els[0].x

test('initial state of a store and of the page store', () => {
  const { S } = criarSlideStore()
  assert.deepEqual({ ...S, pres: undefined }, {
    pres: undefined, cur: 0, sel: [], slideSel: [], anchor: 0, dirty: false, mode: 'normal', zoom: 0, notesOpen: true,
    grid: false, guides: true, snap: true, spell: true, zone: 'canvas', cell: null, editing: null,
  })
  assert.deepEqual(S.pres, newPres())
  assert.deepEqual(paginaStore.S.pres, newPres())
  assert.equal(paginaStore.curSlide(), undefined)
  assert.equal(typeof paginaStore.stateHooks.beforeCommit, 'function')
  assert.equal(paginaStore.serialize(), JSON.stringify({ w: 1280, h: 720, theme: newPres().theme, slides: [] }))
})

test('serialize: w, h, theme and slides in that order, never the media', () => {
  const { loja, S } = novaLoja(1)
  S.pres.media.m1 = 'data:image/png;base64,AAAA'
  assert.deepEqual(Object.keys(JSON.parse(loja.serialize())), ['w', 'h', 'theme', 'slides'])
  assert.doesNotMatch(loja.serialize(), /base64/)
})

test('commit, undo and redo: labels, state and events', () => {
  const { loja, S, relogio, eventos } = novaLoja()
  assert.equal(loja.commit('Mover', () => { S.pres.slides[0].els[0].x = 40; S.sel = ['e0'] }), true)
  relogio.t += 5000
  loja.commit('Excluir', () => { S.pres.slides[0].els = []; S.sel = [] })
  assert.deepEqual(eventos, [['change', 'Mover'], ['change', 'Excluir']])
  assert.equal(S.dirty, true)
  assert.deepEqual([loja.canUndo(), loja.canRedo(), loja.undoLabel()], [true, false, 'Excluir'])

  eventos.length = 0
  assert.equal(loja.undo(), true)
  assert.deepEqual(eventos, [['change', 'undo'], ['select']])
  assert.equal(xDe(S), 40)
  assert.deepEqual(S.sel, [], 'the entry keeps the selection as it was after the change')
  assert.deepEqual([loja.canUndo(), loja.canRedo(), loja.undoLabel()], [true, true, 'Mover'])
  loja.undo()
  assert.equal(xDe(S), 0)
  assert.deepEqual(S.sel, ['e0'])
  assert.deepEqual([loja.canUndo(), loja.undoLabel()], [false, ''])
  assert.equal(loja.undo(), false)

  eventos.length = 0
  assert.equal(loja.redo(), true)
  assert.deepEqual(eventos, [['change', 'redo'], ['select']])
  assert.equal(xDe(S), 40)
  assert.equal(loja.undoLabel(), 'Mover')
  loja.redo()
  assert.equal(S.pres.slides[0].els.length, 0)
  assert.equal(loja.redo(), false)
  assert.equal(loja.undoLabel(), 'Excluir')

  // A new commit empties the redo stack.
  loja.undo()
  loja.commit('Girar', () => { S.pres.slides[0].els[0].rot = 90 })
  assert.equal(loja.canRedo(), false)
})

test('a commit that changes nothing leaves no trace', () => {
  const { loja, S, eventos } = novaLoja()
  assert.equal(loja.commit('Mover', () => { S.pres.slides[0].els[0].x = 0 }), true)
  assert.equal(loja.commit('Seleção', () => { S.sel = ['e0'] }), true)   // selection is not the document
  assert.deepEqual([loja.canUndo(), S.dirty, eventos], [false, false, []])
})

test('merging quick repetitions of one action', () => {
  // Each step: [label, ms since the previous step, coalesce]; expected: number of
  // undo steps and x after each undo.
  const casos = [
    ['three moves 300 ms apart are one step', [['Mover', 0, true], ['Mover', 300, true], ['Mover', 300, true]], [0]],
    ['a pause of 900 ms starts a new step', [['Mover', 0, true], ['Mover', 300, true], ['Mover', 300, true], ['Mover', 900, true]], [3, 0]],
    ['899 ms still merges', [['Mover', 0, true], ['Mover', 899, true]], [0]],
    ['a run keeps merging past 900 ms in total', [['Mover', 0, true], ['Mover', 600, true], ['Mover', 600, true], ['Mover', 600, true]], [0]],
    ['another label in between breaks the run', [['Mover', 0, true], ['Girar', 100, false], ['Mover', 100, true]], [2, 1, 0]],
    ['without the option nothing merges', [['Mover', 0, false], ['Mover', 100, false]], [1, 0]],
    ['only the later commit asks', [['Mover', 0, false], ['Mover', 100, true]], [0]],
    ['"always" merges however long after', [['Mover', 0, false], ['Mover', 5000, 'always']], [0]],
    ['"always" still stops at another label', [['Mover', 0, true], ['Girar', 100, false], ['Mover', 5000, 'always']], [2, 1, 0]],
  ]
  for (const [nome, passos, esperado] of casos) {
    const { loja, S, relogio } = novaLoja()
    passos.forEach(([label, ms, coalesce], i) => {
      relogio.t += ms
      loja.commit(label, () => { S.pres.slides[0].els[0].x = i + 1 }, { coalesce })
    })
    const xs = []
    while (loja.undo()) xs.push(xDe(S))
    assert.deepEqual(xs, esperado, nome)
  }
})

test('merging never reaches into an empty stack or a step an undo uncovered', () => {
  const { loja, S, relogio } = novaLoja()
  loja.commit('Mover', () => { S.pres.slides[0].els[0].x = 1 }, { coalesce: true })
  loja.clearHistory()
  relogio.t += 100
  loja.commit('Mover', () => { S.pres.slides[0].els[0].x = 2 }, { coalesce: true })
  assert.equal(loja.undo(), true)
  assert.equal(xDe(S), 1)
  assert.equal(loja.canUndo(), false)

  // Move, undo, move again at once: the second move is its own step, the
  // earlier "Inserir" step keeps its own content and label.
  const outra = novaLoja()
  outra.loja.commit('Inserir', () => { outra.S.pres.slides[1].els.push({ ...newShape('rect', 0, 0, 1, 1), id: 'eN' }) })
  outra.relogio.t += 2000
  outra.loja.commit('Mover', () => { outra.S.pres.slides[0].els[0].x = 5 }, { coalesce: true })
  outra.loja.undo()
  outra.relogio.t += 100
  outra.loja.commit('Mover', () => { outra.S.pres.slides[0].els[0].x = 7 }, { coalesce: true })
  assert.equal(outra.loja.undoLabel(), 'Mover')
  outra.loja.undo()
  assert.equal(xDe(outra.S), 0)
  assert.equal(outra.S.pres.slides[1].els.length, 2, 'the insert is still there')
  assert.equal(outra.loja.undoLabel(), 'Inserir')
})

test('the history keeps the last 100 steps', () => {
  const { loja, S, relogio } = novaLoja()
  for (let i = 1; i <= 101; i++) {
    relogio.t += 1000
    loja.commit('Mover', () => { S.pres.slides[0].els[0].x = i })
  }
  let desfeitos = 0
  while (loja.undo()) desfeitos++
  assert.equal(desfeitos, 100)
  assert.equal(xDe(S), 1, 'as before the second commit')
  assert.equal(loja.canUndo(), false)
  let refeitos = 0
  while (loja.redo()) refeitos++
  assert.equal(refeitos, 100)
  assert.equal(xDe(S), 101)
})

test('pushUndo and clearHistory', () => {
  const { loja, S } = novaLoja()
  const antes = loja.serialize()
  S.pres.slides[0].els[0].x = 99
  S.sel = ['e0']
  loja.pushUndo('Digitar Texto', antes)
  S.sel.push('e9')
  assert.deepEqual([loja.canUndo(), loja.undoLabel()], [true, 'Digitar Texto'])
  loja.undo()
  assert.equal(xDe(S), 0)
  assert.deepEqual(S.sel, ['e0'], 'the entry holds a copy of the selection')
  assert.equal(loja.canRedo(), true)
  loja.pushUndo('Outro', loja.serialize())
  assert.equal(loja.canRedo(), false, 'pushing empties the redo stack')
  loja.clearHistory()
  assert.deepEqual([loja.canUndo(), loja.canRedo()], [false, false])
})

test('undo lands on an existing slide and repairs the selection', () => {
  const { loja, S } = novaLoja(2)
  loja.commit('Novo Slide', () => {
    S.pres.slides.push({ id: 's2', layout: 'blank', els: [{ ...newTextBox(0, 0, 10, 10), id: 'e2' }], notes: '' })
    S.cur = 2
    S.sel = ['e2']
    S.slideSel = [2]
  })
  S.editing = { id: 'e2' }
  S.cell = [0, 0, 0, 0]
  loja.undo()
  assert.deepEqual([S.cur, S.sel, S.slideSel, S.editing, S.cell], [1, [], [1], null, null])
  loja.redo()
  assert.deepEqual([S.cur, S.sel], [2, ['e2']], 'the redo entry recorded the state just before the undo')
})

test('undoing to the saved state still leaves the document changed', () => {
  const { loja, S } = novaLoja()
  loja.commit('Mover', () => { S.pres.slides[0].els[0].x = 3 })
  S.dirty = false                        // saved
  loja.undo()
  assert.equal(S.dirty, true)
  S.dirty = false
  loja.redo()
  assert.equal(S.dirty, true)
})

test('beforeCommit runs first unless a before-snapshot is given', () => {
  const { loja, S, eventos } = novaLoja()
  const chamadas = []
  loja.stateHooks.beforeCommit = () => { chamadas.push('hook'); S.pres.slides[0].els[0].tx.paras = [{ runs: [{ t: 'digitado' }] }] }
  loja.commit('Negrito', () => { chamadas.push('change'); S.pres.slides[0].els[0].tx.base.b = true })
  assert.deepEqual(chamadas, ['hook', 'change'])
  loja.undo()
  assert.deepEqual(S.pres.slides[0].els[0].tx.paras, [{ runs: [{ t: 'digitado' }] }], 'the typed text is part of the before-snapshot')

  // End of text editing: one step back to the snapshot taken when editing began.
  const inicio = loja.serialize()
  S.pres.slides[1].els[0].tx.paras = [{ runs: [{ t: 'A' }] }]
  S.pres.slides[1].els[0].tx.paras = [{ runs: [{ t: 'Ab' }] }]
  chamadas.length = 0
  eventos.length = 0
  loja.commit('Digitar Texto', () => {}, { before: inicio })
  assert.deepEqual(chamadas, [])
  assert.deepEqual(eventos, [['change', 'Digitar Texto']])
  loja.undo()
  assert.deepEqual(S.pres.slides[1].els[0].tx.paras, [{ runs: [] }])
})

test('quiet marks the document changed without an undo step', () => {
  const { loja, S, eventos } = novaLoja()
  loja.quiet(() => { S.pres.slides[0].notes = 'fala' })
  assert.deepEqual([S.dirty, loja.canUndo(), eventos], [true, false, [['change', '']]])
})

test('a change that throws is rolled back whole: no step, no event, not dirty', () => {
  const { loja, S, eventos } = novaLoja()
  S.pres.slides[0].els.push({ ...newShape('rect', 0, 0, 5, 5), id: 'e9' })
  loja.setSel(['e0', 'e9'])
  eventos.length = 0
  const antes = loja.serialize()
  const pres = S.pres
  // Deletes the first of two selected elements, moves to another slide, then fails.
  const falha = new Error('falhou')
  assert.throws(() => loja.commit('Excluir', () => {
    S.pres.slides[0].els.splice(0, 1)
    S.pres.theme.colors.accent1 = '#000000'
    S.sel = ['e9']
    S.cur = 1
    throw falha
  }), (e) => e === falha)
  assert.equal(loja.serialize(), antes)
  assert.equal(S.pres, pres, 'the same presentation record')
  assert.deepEqual([S.cur, S.sel, S.dirty, loja.canUndo(), eventos], [0, ['e0', 'e9'], false, false, []])

  // The next commit works from the restored document.
  loja.commit('Mover', () => { S.pres.slides[0].els[1].x = 40 })
  loja.undo()
  assert.equal(loja.serialize(), antes)

  // Typing: `before` predates the text typed since editing began; a failing
  // change keeps that text, as the document was when the change started.
  const inicioDaEdicao = loja.serialize()
  S.pres.slides[0].els[0].tx.paras = [{ runs: [{ t: 'digitado' }] }]
  const digitado = loja.serialize()
  assert.throws(() => loja.commit('Digitar Texto', () => { S.pres.slides = []; throw new Error('x') }, { before: inicioDaEdicao }), /x/)
  assert.equal(loja.serialize(), digitado)
  assert.equal(loja.canRedo(), true, 'the history is untouched')

  eventos.length = 0
  assert.throws(() => loja.quiet(() => { throw new Error('falhou') }), /falhou/)
  assert.deepEqual(eventos, [])
})

test('fixSel repairs indices, selections and animation lists', () => {
  const { loja, S } = novaLoja(3)
  S.pres.slides[0].anims = [{ id: 'a1', el: 'e0', eff: 'fade', dur: 0.5, start: 'click', delay: 0 }, { id: 'a2', el: 'eX', eff: 'fade', dur: 0.5, start: 'click', delay: 0 }]
  S.pres.slides[2].anims = [{ id: 'a3', el: 'e0', eff: 'fade', dur: 0.5, start: 'click', delay: 0 }]
  S.cur = 5
  S.slideSel = [4, 7]
  S.sel = ['e0', 'e2', 'eX']
  S.editing = { id: 'eX', cell: null }
  loja.fixSel()
  assert.deepEqual([S.cur, S.slideSel, S.sel, S.editing], [2, [2], ['e2'], null])
  assert.deepEqual(S.pres.slides[0].anims.map((a) => a.id), ['a1'])
  assert.equal('anims' in S.pres.slides[2], false, 'an emptied list is removed')

  S.slideSel = [0, 2, 3]
  S.editing = { id: 'e2', cell: null }
  loja.fixSel()
  assert.deepEqual([S.slideSel, S.editing], [[0, 2], { id: 'e2', cell: null }])

  S.pres.slides = []
  S.sel = ['e0']
  loja.fixSel()
  assert.deepEqual([S.cur, S.slideSel, S.sel], [0, [0], []])
})

test('commits run fixSel: deleting an animated element drops its animation', () => {
  const { loja, S } = novaLoja(1)
  S.pres.slides[0].anims = [{ id: 'a1', el: 'e0', eff: 'fade', dur: 0.5, start: 'click', delay: 0 }]
  loja.setSel(['e0'])
  loja.commit('Excluir', () => { S.pres.slides[0].els = [] })
  assert.deepEqual([S.sel, 'anims' in S.pres.slides[0]], [[], false])
  loja.undo()
  assert.equal(S.pres.slides[0].anims.length, 1)
})

test('gotoSlide', () => {
  const casos = [ // [name, start, index, keep, expected cur, slideSel, anchor, events]
    ['another slide', 0, 2, false, 2, [2], 2, [['leave', 0], ['select']]],
    ['past the end', 0, 9, false, 3, [3], 3, [['leave', 0], ['select']]],
    ['before the start', 2, -4, false, 0, [0], 0, [['leave', 2], ['select']]],
    ['the current one', 1, 1, false, 1, [1], 1, [['select']]],
    ['keeping the slide selection', 0, 3, true, 3, [0, 1], 0, [['leave', 0], ['select']]],
  ]
  for (const [nome, inicio, indice, manter, cur, slideSel, anchor, esperados] of casos) {
    const { loja, S } = novaLoja(4)
    S.cur = inicio
    S.slideSel = [0, 1]
    S.sel = ['e' + inicio]
    S.cell = [0, 0, 1, 1]
    S.editing = { id: 'e' + inicio }
    const eventos = []
    loja.on('leave', () => eventos.push(['leave', S.cur]))     // listeners still see the old slide
    loja.on('select', () => eventos.push(['select']))
    loja.gotoSlide(indice, manter)
    assert.deepEqual([S.cur, S.slideSel, S.anchor, eventos], [cur, slideSel, anchor, esperados], nome)
    const mudou = cur !== inicio
    assert.deepEqual([S.sel, S.cell, S.editing], mudou ? [[], null, null] : [['e' + inicio], [0, 0, 1, 1], { id: 'e' + inicio }], nome)
  }
  const vazia = novaLoja(0)
  vazia.loja.gotoSlide(3)
  assert.deepEqual([vazia.S.cur, vazia.S.slideSel], [0, [0]])

  // Indices that are not finite numbers are ignored: nothing changes, nothing is emitted.
  const { loja, S, eventos } = novaLoja(4)
  loja.gotoSlide(2)
  eventos.length = 0
  for (const indice of [NaN, Infinity, -Infinity, undefined, null, '1', [1]]) {
    loja.gotoSlide(indice)
    assert.deepEqual([S.cur, S.slideSel, S.anchor, eventos], [2, [2], 2, []], String(indice))
  }
})

test('loadPres takes the document over and resets the history', () => {
  const { loja, S, eventos } = novaLoja()
  loja.commit('Mover', () => { S.pres.slides[0].els[0].x = 3 })
  loja.undo()
  Object.assign(S, { cur: 1, sel: ['e1'], slideSel: [1], anchor: 1, editing: { id: 'e1' }, cell: [0, 0, 0, 0] })
  Object.assign(S, { mode: 'sorter', zoom: 150, notesOpen: false, grid: true, guides: false, snap: false, spell: false, zone: 'notes' })
  eventos.length = 0
  const nova = apresentacao(3)
  loja.loadPres(nova)
  assert.equal(S.pres, nova)
  assert.deepEqual(eventos, [['load'], ['change', 'load'], ['select']])
  assert.deepEqual([S.cur, S.sel, S.slideSel, S.anchor, S.editing, S.cell, S.dirty], [0, [], [0], 0, null, null, false])
  assert.deepEqual([loja.canUndo(), loja.canRedo()], [false, false])
  assert.deepEqual([S.mode, S.zoom, S.notesOpen, S.grid, S.guides, S.snap, S.spell, S.zone], ['sorter', 150, false, true, false, false, false, 'notes'])
})

test('curSlide, findEl, selEls and setSel', () => {
  const { loja, S, eventos } = novaLoja(2)
  S.pres.slides[0].els.push({ ...newShape('ellipse', 0, 0, 5, 5), id: 'eB' })
  S.pres.slides[0].deco = [{ ...newShape('rect', 0, 0, 5, 5), id: 'd1' }]
  assert.equal(loja.curSlide().id, 's0')
  assert.equal(loja.findEl('eB').geom, 'ellipse')
  assert.equal(loja.findEl('e1'), undefined, 'only the current slide by default')
  assert.equal(loja.findEl('e1', S.pres.slides[1]).id, 'e1')
  assert.equal(loja.findEl('d1'), undefined, 'decorations are never found')
  S.cell = [0, 0, 0, 0]
  loja.setSel(['eB', 'eX', 'e0'])
  assert.deepEqual([eventos, S.cell], [[['select']], null])
  assert.deepEqual(loja.selEls().map((el) => el.id), ['eB', 'e0'])
  S.pres.slides = []
  assert.deepEqual([loja.curSlide(), loja.selEls()], [undefined, []])
})

test('newMedia stores pictures outside the history', () => {
  const { loja, S, eventos } = novaLoja(1)
  const id = loja.newMedia('data:image/png;base64,AAAA')
  assert.match(id, /^m[0-9a-z]{8}$/)
  assert.equal(S.pres.media[id], 'data:image/png;base64,AAAA')
  assert.deepEqual([S.dirty, loja.canUndo(), eventos], [false, false, []])
  assert.notEqual(loja.newMedia('data:image/png;base64,BBBB'), id)
})

test('newMedia never replaces another picture when ids clash', (t) => {
  const { loja, S } = novaLoja(1)
  t.mock.method(Date, 'now', () => 1_765_000_000_000)
  const sorteios = [0.123456, 0.123456, 0.987654]
  t.mock.method(Math, 'random', () => sorteios.shift())
  const a = loja.newMedia('data:image/png;base64,PRIMEIRA')
  const b = loja.newMedia('data:image/png;base64,SEGUNDA')
  assert.notEqual(a, b)
  assert.deepEqual(S.pres.media, { [a]: 'data:image/png;base64,PRIMEIRA', [b]: 'data:image/png;base64,SEGUNDA' })
})

test('usedMediaIds: pictures, decorations and picture backgrounds', () => {
  const { loja, S } = novaLoja(2)
  S.pres.slides[0].els.push(newImage('m1', 0, 0, 1, 1))
  S.pres.slides[0].deco = [newImage('m2', 0, 0, 1, 1)]
  S.pres.slides[1].bg = { k: 'img', id: 'm3' }
  S.pres.slides[1].els.push(newTable(1, 1, 0, 0, 10))
  S.pres.theme.bg = { k: 'solid', c: 'accent1' }
  assert.deepEqual([...loja.usedMediaIds()].sort(), ['m1', 'm2', 'm3'])
})

test('pictures an undo or redo step needs survive pruning', () => {
  const { loja, S, relogio } = novaLoja(1)
  const passo = (label, change) => { relogio.t += 1000; loja.commit(label, change) }
  const foto = loja.newMedia('data:image/png;base64,FOTO')
  const sobra = loja.newMedia('data:image/png;base64,SOBRA')       // never placed
  passo('Inserir Imagem', () => { S.pres.slides[0].els.push({ ...newImage(foto, 0, 0, 10, 10), id: 'eF' }) })
  loja.pruneMedia()                                                  // first save
  assert.deepEqual(Object.keys(S.pres.media), [foto])
  passo('Excluir', () => { S.pres.slides[0].els.pop() })
  loja.pruneMedia()                                                  // second save
  assert.equal(S.pres.media[foto], 'data:image/png;base64,FOTO', 'the undo step still shows the picture')
  loja.undo()
  assert.equal(S.pres.media[loja.findEl('eF').src], 'data:image/png;base64,FOTO')

  // Undo of the insert: the redo step needs the picture until a new change drops it.
  loja.undo()
  loja.pruneMedia()
  assert.ok(foto in S.pres.media)
  loja.redo()
  assert.ok(loja.findEl('eF'))
  loja.undo()
  passo('Mover', () => { S.pres.slides[0].els[0].x = 9 })
  loja.pruneMedia()
  assert.equal(foto in S.pres.media, false)
  assert.equal(sobra in S.pres.media, false)

  // Without history only the document counts.
  const bg = loja.newMedia('data:image/png;base64,FUNDO')
  passo('Plano de Fundo', () => { S.pres.slides[0].bg = { k: 'img', id: bg } })
  loja.clearHistory()
  loja.pruneMedia()
  assert.deepEqual(Object.keys(S.pres.media), [bg])
})

test('a whole presentation survives its JSON text and the history', () => {
  const pres = newPres(960, 540)
  pres.theme = { ...pres.theme, id: 'imported', name: 'Tema importado', decor: 'sobriedade', bg: { k: 'grad', c1: 'accent1', c2: '#ffffff', ang: 90 } }
  const foto = 'data:image/png;base64,iVBORw0KGgo='
  pres.media = { m1: foto, m2: foto }
  const tabela = newTable(2, 3, 100, 100, 600)
  tabela.cells[0][0] = { ...tabela.cells[0][0], cs: 2, fill: null }
  tabela.cells[0][1] = { ...tabela.cells[0][1], merged: true }
  tabela.cells[1][2].fill = 'accent2~+40'
  tabela.style = { head: true, band: false, first: true, look: 'grid', c: 'accent3', bc: '#333333' }
  const caixa = newTextBox(40, 40, 400, 80, 'Contrato de locação\nCláusula 1ª')
  caixa.tx.paras[1].runs[0] = { t: 'Cláusula 1ª', b: true, c: '#c00000', href: 'https://exemplo.com.br', va: 'sup' }
  caixa.name = 'CaixaDeTexto'
  const seta = { ...newShape('lineArrow2', 0, 0, 200, 0), rot: 45, fh: true, ln: { c: 'tx1', w: 3, dash: 'dashDot', head: 'oval', tail: 'stealth' } }
  const livre = { ...newShape('custom', 0, 0, 50, 50), custom: { d: 'M0 0 L50 50 Z', w: 50, h: 50 }, fill: { k: 'grad', c1: 'accent1', c2: 'accent2', ang: 45 } }
  const titulo = { ...newShape('rect', 0, 0, 900, 80), ph: { type: 'title', idx: 0, prompt: 'Clique para adicionar um título' }, adj: [16667], shadow: true, alt: 'Título' }
  const imagem = { ...newImage('m1', 10, 10, 100, 80), crop: { l: 0.1, t: 0, r: 0.2, b: 0.05 }, ln: { c: 'accent1', w: 1 }, fv: true }
  pres.slides = [
    {
      id: 's1', layout: 'title', els: [titulo, caixa, imagem], notes: 'Lembrar do prazo\nsegunda linha', hidden: true,
      bg: { k: 'img', id: 'm2' }, tr: { type: 'push', dir: 'u', dur: 1.2, click: false, after: 3 },
      anims: [{ id: 'a1', el: caixa.id, eff: 'fly', dir: 'l', dur: 0.5, start: 'after', delay: 0.25, by: 'para' }],
      deco: [{ id: 'd1', type: 'shape', geom: 'rect', x: 0, y: 0, w: 12, h: 540, fill: { k: 'solid', c: 'accent1', a: 0.5 }, ln: null, name: 'CRVL:deco d1' }],
    },
    { id: 's2', layout: 'blank', els: [tabela, seta, livre], notes: '', bg: { k: 'solid', c: 'bg2' } },
  ]
  const original = deepCopy(pres)
  const texto = JSON.stringify(pres)
  assert.deepEqual(JSON.parse(texto), original)

  const { loja, S } = novaLoja(0)
  loja.loadPres(JSON.parse(texto))
  assert.deepEqual(S.pres, original)
  loja.commit('Excluir Slide', () => { S.pres.slides.shift() })
  loja.commit('Tema', () => { S.pres.theme.colors.accent1 = '#123456'; S.pres.w = 1280; S.pres.h = 720 })
  loja.undo()
  loja.undo()
  assert.deepEqual(S.pres, original)
  loja.redo()
  loja.redo()
  loja.undo()
  loja.undo()
  assert.deepEqual(S.pres, original)
  assert.equal(JSON.stringify(S.pres), texto)
})
