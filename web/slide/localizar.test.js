// The find and replace engine on presentation records.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { findAll, replaceEverywhere, replaceMatch, searchableText, shownOffset, spliceParagraph } from './localizar.js'
import { newPres, newTable, newTextBox } from './modelo.js'

const caixa = (id, ...paras) => ({ ...newTextBox(0, 0, 100, 40, ''), id, tx: { paras: paras.map((runs) => ({ runs })) } })
const texto = (t, extra = {}) => ({ t, ...extra })
const apresentacao = (...slides) => {
  const pres = newPres()
  pres.slides = slides.map((els, i) => ({ id: `s${i}`, els }))
  return pres
}
const posicoes = (achados) => achados.map((a) => [a.slide, a.el, a.cell ?? null, a.para, a.start, a.end])

test('findAll: empty search, non-overlapping scan, case, fields', () => {
  const casos = [
    // [paragraph runs, search, case-sensitive, expected [start, end] list]
    [[texto('abc')], '', false, []],
    [[texto('aaaa')], 'aa', false, [[0, 2], [2, 4]]],
    [[texto('abc Abc ABC')], 'ABC', false, [[0, 3], [4, 7], [8, 11]]],
    [[texto('abc Abc ABC')], 'ABC', true, [[8, 11]]],
    [[texto('a'), { fld: 'slidenum' }, texto('b')], 'ab', false, []],
    [[texto('a'), { fld: 'slidenum' }, texto('bab')], 'ab', false, [[3, 5]]],
    [[texto('Pra'), texto('zo', { b: true })], 'prazo', false, [[0, 5]]],
    [[texto('linha\noutra')], 'a\no', false, [[4, 7]]],
  ]
  for (const [runs, busca, mai, esperado] of casos) {
    const achados = findAll(apresentacao([caixa('c', runs)]), busca, mai)
    assert.deepEqual(achados.map((a) => [a.start, a.end]), esperado, `${busca} em ${JSON.stringify(runs)}`)
  }
})

test('findAll visits slides in order, elements back to front and table cells row by row between them', () => {
  const tabela = { ...newTable(2, 2, 0, 0, 200), id: 't' }
  const cels = [['x1', 'x2'], ['x3', '']]
  tabela.cells.forEach((linha, r) => linha.forEach((cel, c) => { cel.tx.paras = [{ runs: cels[r][c] ? [texto(cels[r][c])] : [] }] }))
  // A merged-over cell is not searched.
  tabela.cells[1][1] = { ...tabela.cells[1][1], merged: true, tx: { paras: [{ runs: [texto('x9')] }] } }
  const pres = apresentacao(
    [caixa('baixo', [texto('x0')]), tabela, caixa('cima', [texto('x4')], [texto('x5 x6')]), { id: 'img', type: 'image', src: 'm1' }],
    [caixa('outro', [texto('X7')])],
  )
  pres.slides[0].deco = [caixa('deco', [texto('x8')])]
  pres.slides[0].notes = 'x na nota'
  assert.deepEqual(posicoes(findAll(pres, 'x')), [
    [0, 'baixo', null, 0, 0, 1],
    [0, 't', [0, 0], 0, 0, 1], [0, 't', [0, 1], 0, 0, 1], [0, 't', [1, 0], 0, 0, 1],
    [0, 'cima', null, 0, 0, 1], [0, 'cima', null, 1, 0, 1], [0, 'cima', null, 1, 3, 4],
    [1, 'outro', null, 0, 0, 1],
  ])
})

test('spliceParagraph keeps fields and untouched runs, gives the first overlapped run the replacement', () => {
  const casos = [
    // [runs, start, end, replacement, expected runs]
    [[texto('ab', { b: true }), texto('cd', { i: true })], 1, 3, 'XY', [texto('aXY', { b: true }), texto('d', { i: true })]],
    [[texto('ab', { b: true }), texto('cd', { i: true })], 0, 4, 'Z', [texto('Z', { b: true })]],
    [[texto('ab'), { fld: 'slidenum' }, texto('cd', { u: true })], 3, 4, 'Q', [texto('ab'), { fld: 'slidenum' }, texto('Qd', { u: true })]],
    [[texto('ab', { b: true })], 0, 2, '', []],
    [[texto('ab', { b: true })], 5, 6, 'novo', [texto('ab', { b: true }), texto('novo')]],
    [[], 0, 0, 'x', [texto('x')]],
  ]
  for (const [runs, de, ate, novo, esperado] of casos) {
    const para = { runs: structuredClone(runs) }
    spliceParagraph(para, de, ate, novo)
    assert.deepEqual(para.runs, esperado, JSON.stringify([runs, de, ate, novo]))
  }
})

test('replaceEverywhere goes on after each inserted text, skips an empty search and stops at 10,001 in a paragraph', () => {
  const pres = apresentacao([caixa('c', [texto('aaa')], [texto('A'), { fld: 'datetime' }, texto('a')])])
  assert.equal(replaceEverywhere(pres, 'a', 'aa'), 5)
  assert.equal(searchableText(pres.slides[0].els[0].tx.paras[0]).texto, 'aaaaaa')
  assert.deepEqual(pres.slides[0].els[0].tx.paras[1].runs, [texto('aa'), { fld: 'datetime' }, texto('aa')])
  assert.equal(replaceEverywhere(pres, '', 'b'), 0)
  assert.equal(searchableText(pres.slides[0].els[0].tx.paras[0]).texto, 'aaaaaa')

  const longo = apresentacao([caixa('c', [texto('a'.repeat(10010))], [texto('ab')])])
  assert.equal(replaceEverywhere(longo, 'a', 'b'), 10002)
  const [um, dois] = longo.slides[0].els[0].tx.paras.map((p) => searchableText(p).texto)
  assert.equal(um, 'b'.repeat(10001) + 'a'.repeat(9))
  assert.equal(dois, 'bb')
})

test('replaceMatch changes the matched characters, or nothing when what the match points at has gone', () => {
  const tabela = { ...newTable(1, 2, 0, 0, 200), id: 't' }
  tabela.cells[0][1].tx.paras = [{ runs: [texto('prazo')] }]
  const pres = apresentacao([caixa('c', [texto('um prazo')]), tabela])
  const [noTexto, naCelula] = findAll(pres, 'prazo')
  assert.equal(replaceMatch(pres, naCelula, 'termo'), true)
  assert.equal(searchableText(tabela.cells[0][1].tx.paras[0]).texto, 'termo')
  const antes = JSON.stringify(pres)
  for (const perdido of [{ ...noTexto, slide: 3 }, { ...noTexto, el: 'x' }, { ...noTexto, para: 2 }, { ...naCelula, cell: [4, 0] }, { ...noTexto, cell: [0, 0] }]) {
    assert.equal(replaceMatch(pres, perdido, 'x'), false)
  }
  assert.equal(JSON.stringify(pres), antes)
})

test('shownOffset maps searchable offsets through the text each field shows', () => {
  const para = { runs: [texto('Slide '), { fld: 'slidenum' }, texto(' de '), { fld: 'datetime', t: '15/12/2026' }, texto(' fim')] }
  const mostrado = (run) => (run.fld === 'slidenum' ? '‹#›' : run.t)
  // "Slide ‹#› de 15/12/2026 fim": "de" at searchable 8..10, "fim" at 12..15.
  assert.deepEqual([shownOffset(para, 8, mostrado), shownOffset(para, 10, mostrado)], [10, 12])
  assert.deepEqual([shownOffset(para, 12, mostrado), shownOffset(para, 15, mostrado)], [23, 26])
  assert.equal(shownOffset(para, 6, mostrado), 6)
  assert.equal(shownOffset(para, 7, mostrado), 9)
})
