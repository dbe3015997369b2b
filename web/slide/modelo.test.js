import test from 'node:test'
import assert from 'node:assert/strict'
import {
  DEFAULT_INSETS, EMU_PER_PX, TABLE_LOOKS, uid, deepCopy, newTextBox, newShape, newImage, newTable, cloneElement,
  cloneSlide, newPres, defaultThemeColors, tableCellLook, resolveColor,
} from './modelo.js'

// Prefix, 4 time digits, 5 random digits, counter.
const formatoDeId = (prefixo) => new RegExp(`^${prefixo}[0-9a-z]{4}[0-9a-z]{5}[0-9a-z]+$`)

test('units', () => {
  assert.equal(EMU_PER_PX, 9525)
  assert.equal(914400 / 96, EMU_PER_PX)
  assert.deepEqual(TABLE_LOOKS, ['medium', 'grid', 'light', 'none'])
})

test('uid: prefix, time, random and counter digits', (t) => {
  t.mock.method(Date, 'now', () => 36 ** 5 + 36 ** 3 * 10)      // base 36 "10a000"
  t.mock.method(Math, 'random', () => 0.5)                    // base 36 "0.i"
  const a = uid()
  const b = uid('s')
  assert.match(a, /^ea000i0000[0-9a-z]+$/)
  assert.match(b, /^sa000i0000[0-9a-z]+$/)
  assert.equal(parseInt(b.slice(10), 36), parseInt(a.slice(10), 36) + 1)
  assert.notEqual(a.slice(1), b.slice(1))   // same millisecond, same random: the counter differs
  assert.match(uid(''), formatoDeId(''))
})

test('element factories and their defaults', () => {
  const caixa = newTextBox(10, 20, 300, 40, 'Primeira\n\nTerceira')
  assert.match(caixa.id, formatoDeId('e'))
  assert.deepEqual({ ...caixa, id: 'x' }, {
    id: 'x', type: 'shape', x: 10, y: 20, w: 300, h: 40, geom: 'rect', fill: null, ln: null,
    tx: {
      paras: [{ runs: [{ t: 'Primeira' }] }, { runs: [] }, { runs: [{ t: 'Terceira' }] }],
      anchor: 't', ins: [9.6, 4.8, 9.6, 4.8], wrap: true, base: { sz: 18 },
    },
  })
  assert.deepEqual(newTextBox(0, 0, 1, 1).tx.paras, [{ runs: [] }])

  const corpoDeForma = { paras: [{ runs: [] }], anchor: 'm', ins: [9.6, 4.8, 9.6, 4.8], wrap: true, base: { sz: 18, c: '#ffffff', al: 'c' } }
  const casos = [ // [preset, fields expected besides id and box]
    ['line', { geom: 'line', fill: null, ln: { c: 'accent1', w: 2.25 } }],
    ['lineArrow', { geom: 'line', fill: null, ln: { c: 'accent1', w: 2.25, tail: 'triangle' } }],
    ['lineArrow2', { geom: 'line', fill: null, ln: { c: 'accent1', w: 2.25, tail: 'triangle', head: 'triangle' } }],
    ['leftBracket', { geom: 'leftBracket', fill: null, ln: { c: 'accent1', w: 2.25 }, tx: corpoDeForma }],
    ['rightBrace', { geom: 'rightBrace', fill: null, ln: { c: 'accent1', w: 2.25 }, tx: corpoDeForma }],
    ['roundRect', { geom: 'roundRect', fill: { k: 'solid', c: 'accent1' }, ln: { c: 'accent1~-50', w: 1 }, tx: corpoDeForma }],
    ['presetDesconhecido', { geom: 'presetDesconhecido', fill: { k: 'solid', c: 'accent1' }, ln: { c: 'accent1~-50', w: 1 }, tx: corpoDeForma }],
    ['toString', { geom: 'toString', fill: { k: 'solid', c: 'accent1' }, ln: { c: 'accent1~-50', w: 1 }, tx: corpoDeForma }],
  ]
  for (const [preset, campos] of casos) {
    const forma = newShape(preset, 1, 2, 3, 4)
    assert.match(forma.id, formatoDeId('e'), preset)
    assert.deepEqual({ ...forma, id: 'x' }, { id: 'x', type: 'shape', x: 1, y: 2, w: 3, h: 4, ...campos }, preset)
  }
  // Each new shape has its own body and insets, not a shared one.
  const [a, b] = [newShape('rect', 0, 0, 1, 1), newShape('rect', 0, 0, 1, 1)]
  a.tx.ins[0] = 0
  a.tx.base.sz = 40
  assert.deepEqual(b.tx.ins, [9.6, 4.8, 9.6, 4.8])
  assert.equal(b.tx.base.sz, 18)
  assert.deepEqual(DEFAULT_INSETS, [9.6, 4.8, 9.6, 4.8])

  const imagem = newImage('m1a2b3c4d', 5, 6, 7, 8)
  assert.deepEqual({ ...imagem, id: 'x' }, { id: 'x', type: 'image', src: 'm1a2b3c4d', x: 5, y: 6, w: 7, h: 8 })
  assert.notEqual(newImage('m1', 0, 0, 1, 1).id, newImage('m1', 0, 0, 1, 1).id)
})

test('newTable sizes', () => {
  const casos = [ // [rows, cols, width, column width, w, h]
    [3, 4, 1000, 250, 1000, 144],
    [3, 3, 1000, 333, 999, 144],
    [1, 1, 80.9, 80, 80, 48],
    [2, 7, 600, 85, 595, 96],
  ]
  for (const [linhas, colunas, largura, cw, w, h] of casos) {
    const tabela = newTable(linhas, colunas, 10, 20, largura)
    const msg = `${linhas}x${colunas} ${largura}`
    assert.deepEqual(tabela.cols, Array(colunas).fill(cw), msg)
    assert.deepEqual(tabela.rows, Array(linhas).fill(48), msg)
    assert.deepEqual([tabela.x, tabela.y, tabela.w, tabela.h], [10, 20, w, h], msg)
    assert.equal(tabela.cells.length, linhas, msg)
    for (const linha of tabela.cells) assert.equal(linha.length, colunas, msg)
  }
})

test('newTable cells and style', () => {
  const tabela = newTable(2, 2, 0, 0, 200)
  assert.equal(tabela.type, 'table')
  assert.match(tabela.id, formatoDeId('e'))
  assert.deepEqual(tabela.style, { head: true, band: true, first: false, look: 'medium' })
  assert.deepEqual(tabela.cells[1][1], { tx: { paras: [{ runs: [] }], anchor: 'm', ins: [9.6, 4.8, 9.6, 4.8], base: { sz: 18 } } })
  tabela.cells[0][0].tx.paras[0].runs.push({ t: 'só aqui' })
  tabela.cells[0][0].tx.ins[0] = 0
  assert.deepEqual(tabela.cells[0][1].tx.paras, [{ runs: [] }])
  assert.deepEqual(tabela.cells[1][0].tx.ins, [9.6, 4.8, 9.6, 4.8])
  for (const [linhas, colunas] of [[0, 2], [2, 0], [1.5, 2], [2, NaN]]) {
    assert.throws(() => newTable(linhas, colunas, 0, 0, 100), RangeError, `${linhas}x${colunas}`)
  }
})

test('deepCopy shares nothing', () => {
  const original = { a: [1, { b: 'c' }], d: { e: null } }
  const copia = deepCopy(original)
  assert.deepEqual(copia, original)
  copia.a[1].b = 'x'
  copia.d.e = 1
  assert.deepEqual(original, { a: [1, { b: 'c' }], d: { e: null } })
  assert.equal(deepCopy(undefined), undefined)
})

test('cloneElement: deep copy under a new element id', () => {
  for (const el of [newTable(2, 2, 0, 0, 100), newShape('rect', 0, 0, 10, 10), { ...newImage('m1', 0, 0, 1, 1), id: 'dabcd123451' }]) {
    const copia = cloneElement(el)
    assert.match(copia.id, formatoDeId('e'))
    assert.notEqual(copia.id, el.id)
    assert.deepEqual({ ...copia, id: el.id }, el)
  }
  const tabela = newTable(1, 1, 0, 0, 100)
  const copia = cloneElement(tabela)
  copia.cells[0][0].tx.paras[0].runs.push({ t: 'x' })
  copia.style.look = 'grid'
  assert.deepEqual(tabela.cells[0][0].tx.paras[0].runs, [])
  assert.equal(tabela.style.look, 'medium')
})

function slideDeExemplo() {
  const forma = { ...newShape('rect', 0, 0, 100, 100), id: 'e1' }
  const imagem = { ...newImage('m1', 0, 0, 50, 50), id: 'e2' }
  return {
    id: 's1', layout: 'titleContent', els: [forma, imagem], notes: 'nota',
    deco: [{ id: 'd1', type: 'shape', geom: 'rect', x: 0, y: 0, w: 10, h: 720, fill: { k: 'solid', c: 'accent1' }, ln: null }],
    bg: { k: 'img', id: 'm2' },
    anims: [
      { id: 'a1', el: 'e2', eff: 'fade', dur: 0.5, start: 'click', delay: 0 },
      { id: 'a2', el: 'eFora', eff: 'fly', dir: 'd', dur: 0.5, start: 'click', delay: 0 },
      { id: 'a3', el: 'e1', eff: 'appear', dur: 0.5, start: 'after', delay: 1 },
    ],
  }
}

test('cloneSlide: new ids throughout, animations follow their elements', () => {
  const original = slideDeExemplo()
  const antes = deepCopy(original)
  const copia = cloneSlide(original)
  assert.deepEqual(original, antes, 'the original is untouched')
  assert.match(copia.id, formatoDeId('s'))
  copia.els.forEach((el) => assert.match(el.id, formatoDeId('e')))
  assert.match(copia.deco[0].id, formatoDeId('e'))
  const ids = [copia.id, ...copia.els.map((el) => el.id), copia.deco[0].id, ...copia.anims.map((a) => a.id)]
  assert.equal(new Set(ids).size, ids.length)
  // The animation on an element outside els is dropped; the others point at the copies.
  assert.deepEqual(copia.anims.map((a) => a.el), [copia.els[1].id, copia.els[0].id])
  copia.anims.forEach((a) => assert.match(a.id, formatoDeId('a')))
  assert.deepEqual(copia.anims.map(({ id, el, ...resto }) => resto), [antes.anims[0], antes.anims[2]].map(({ id, el, ...resto }) => resto))
  // Same content, media shared by id.
  const semIds = (s) => ({ ...s, id: '', els: s.els.map((el) => ({ ...el, id: '' })), deco: s.deco.map((d) => ({ ...d, id: '' })), anims: undefined })
  assert.deepEqual(semIds(copia), semIds(antes))
  assert.equal(copia.els[1].src, 'm1')
  assert.equal(copia.bg.id, 'm2')
  copia.els[0].tx.paras[0].runs.push({ t: 'x' })
  assert.deepEqual(original.els[0].tx.paras[0].runs, [])
})

test('cloneSlide drops a list left empty and copies slides without anims or deco', () => {
  const s = { id: 's1', layout: 'blank', els: [], notes: '', anims: [{ id: 'a1', el: 'eX', eff: 'fade', dur: 0.5, start: 'click', delay: 0 }] }
  const copia = cloneSlide(s)
  assert.equal('anims' in copia, false)
  const simples = cloneSlide({ id: 's2', layout: 'blank', els: [newShape('rect', 0, 0, 1, 1)], notes: '' })
  assert.deepEqual(Object.keys(simples), ['id', 'layout', 'els', 'notes'])
})

test('newPres', () => {
  assert.deepEqual(newPres(), {
    w: 1280, h: 720,
    theme: { id: 'office', name: 'Tema do Office', colors: defaultThemeColors(), major: 'Calibri Light', minor: 'Calibri', variant: 0 },
    slides: [], media: {},
  })
  const { w, h } = newPres(960, 540)
  assert.deepEqual([w, h], [960, 540])
  const a = newPres()
  a.theme.colors.accent1 = '#000000'
  a.slides.push({})
  assert.equal(newPres().theme.colors.accent1, '#4472c4')
  assert.deepEqual(newPres().slides, [])
})

test('tableCellLook by look, row and column', () => {
  const tema = { colors: { ...defaultThemeColors(), bg1: '#fefefe', bg2: '#e7e6e6' } }
  const A = '#4472c4'
  const tint = (p) => resolveColor(`accent1~${p}`, tema)
  const tabela = (estilo) => ({ ...newTable(6, 2, 0, 0, 200), style: estilo })
  const medio = { head: true, band: true, first: false, look: 'medium' }
  const destaque = (borda) => ({ fill: A, color: '#ffffff', bold: true, border: borda })
  const corpo = (fill, borda) => ({ fill, color: null, bold: false, border: borda })
  const bMedio = { c: '#fefefe', w: 1 }
  const bGrade = { c: '#000000', w: 1 }
  const bLeve = { c: resolveColor('tx1~55', tema), w: 0.75 }
  const casos = [ // [name, style, row, column, expected]
    ['medium header', medio, 0, 1, destaque(bMedio)],
    ['medium body row 1 dark', medio, 1, 1, corpo(tint(68), bMedio)],
    ['medium body row 2 light', medio, 2, 1, corpo(tint(84), bMedio)],
    ['medium body row 3 dark', medio, 3, 1, corpo(tint(68), bMedio)],
    ['medium body row 4 light', medio, 4, 1, corpo(tint(84), bMedio)],
    ['medium body row 5 dark', medio, 5, 1, corpo(tint(68), bMedio)],
    ['medium without band', { ...medio, band: false }, 1, 1, corpo(tint(84), bMedio)],
    ['medium without header row 0 dark', { ...medio, head: false }, 0, 1, corpo(tint(68), bMedio)],
    ['medium without header row 1 light', { ...medio, head: false }, 1, 1, corpo(tint(84), bMedio)],
    ['medium first column', { ...medio, first: true }, 2, 0, destaque(bMedio)],
    ['medium first column off', medio, 2, 0, corpo(tint(84), bMedio)],
    ['medium own accent', { ...medio, c: 'accent2' }, 0, 0, { ...destaque(bMedio), fill: '#ed7d31' }],
    ['grid header', { ...medio, look: 'grid' }, 0, 0, { fill: null, color: null, bold: true, border: bGrade }],
    ['grid body dark', { ...medio, look: 'grid' }, 1, 0, corpo('#e7e6e6', bGrade)],
    ['grid body light', { ...medio, look: 'grid' }, 2, 0, corpo(null, bGrade)],
    ['grid first column is plain', { ...medio, look: 'grid', first: true }, 2, 0, corpo(null, bGrade)],
    ['grid border colour', { ...medio, look: 'grid', bc: '#ff0000' }, 2, 1, corpo(null, { c: '#ff0000', w: 1 })],
    ['light header', { ...medio, look: 'light' }, 0, 1, destaque(bLeve)],
    ['light body dark', { ...medio, look: 'light' }, 1, 1, corpo(tint(85), bLeve)],
    ['light body light', { ...medio, look: 'light' }, 2, 1, corpo(null, bLeve)],
    ['none header', { ...medio, look: 'none' }, 0, 1, { fill: null, color: null, bold: true, border: null }],
    ['none body', { ...medio, look: 'none' }, 1, 1, corpo(null, null)],
    ['unknown look', { ...medio, look: 'xadrez' }, 1, 1, corpo(null, null)],
  ]
  for (const [nome, estilo, r, c, esperado] of casos) assert.deepEqual(tableCellLook(tabela(estilo), r, c, tema), esperado, nome)
  assert.equal(bLeve.c, '#8c8c8c')
})

test('tableCellLook: the cell fill overrides the look', () => {
  const tema = { colors: defaultThemeColors() }
  const t = newTable(3, 2, 0, 0, 200)
  t.cells[0][0].fill = null
  t.cells[1][0].fill = 'accent6'
  t.cells[2][0].fill = '#abc'
  t.style.look = 'none'
  t.cells[2][1].fill = 'accent2~-50'
  const casos = [ // [row, column, look, expected]
    [0, 0, 'medium', { fill: null, color: '#ffffff', bold: true, border: { c: '#ffffff', w: 1 } }],
    [1, 0, 'medium', { fill: '#70ad47', color: null, bold: false, border: { c: '#ffffff', w: 1 } }],
    [2, 0, 'grid', { fill: '#aabbcc', color: null, bold: false, border: { c: '#000000', w: 1 } }],
    [2, 1, 'none', { fill: resolveColor('accent2~-50', tema), color: null, bold: false, border: null }],
  ]
  for (const [r, c, look, esperado] of casos) {
    t.style.look = look
    assert.deepEqual(tableCellLook(t, r, c, tema), esperado, `${r},${c} ${look}`)
  }
})
