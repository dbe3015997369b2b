import test from 'node:test'
import assert from 'node:assert/strict'
import { criarSlideStore } from './documento.js'
import { criarSlideActions, alignOffsets, distributeOffsets, snapOffsets, resizeTable } from './acoes.js'
import { newPres, newShape, newTable, newTextBox, newImage } from './modelo.js'
import { slideFromLayout } from './layouts.js'
import { bodyFromText, bodyText } from './texto.js'

// A store and its actions over `n` blank slides "s0".."sN", each holding the shapes `els(i)`.
function montar(n = 3, els = () => []) {
  const pres = newPres()
  for (let i = 0; i < n; i++) pres.slides.push({ id: `s${i}`, layout: 'blank', els: els(i), notes: '' })
  const loja = criarSlideStore({ agora: () => 0 })
  loja.loadPres(pres)
  const selecoes = []
  loja.on('select', () => selecoes.push(true))
  const A = criarSlideActions(loja)
  selecoes.length = 0
  return { loja, S: loja.S, A, selecoes }
}

const caixa = (id, x, y, w, h, extra = {}) => ({ ...newShape('rect', x, y, w, h), id, ...extra })
const texto = (id, t, extra = {}) => ({ ...newTextBox(0, 0, 100, 40, t), id, ...extra })

// The document's JSON holds only finite numbers and reads back equal.
function jsonSao(S) {
  const texto = JSON.stringify(S.pres)
  const achar = (v) => {
    if (typeof v === 'number') assert.ok(Number.isFinite(v), `número não finito: ${v}`)
    else if (v && typeof v === 'object') Object.values(v).forEach(achar)
  }
  achar(S.pres)
  assert.deepEqual(JSON.parse(texto), S.pres)
}

const tres = (i) => [caixa(`a${i}`, 0, 0, 100, 50), caixa(`b${i}`, 200, 0, 100, 50), caixa(`c${i}`, 400, 100, 100, 50)]
const tabela = () => ({ ...newTable(3, 2, 100, 100, 400), id: 't' })

test('every operation is one undo step with its label, and announces the selection where it should', () => {
  const casos = [
    ['Novo Slide', (A) => A.addSlide(), true],
    ['Duplicar Slide', (A) => A.duplicateSlides([0]), true],
    ['Excluir Slide', (A) => A.deleteSlides([1]), true],
    ['Mover Slide', (A) => A.moveSlides([0], 3), true],
    ['Ocultar Slide', (A) => A.hideSlides([0]), false],
    ['Layout', (A) => A.setLayout('title'), false],
    ['Redefinir Slide', (A, S) => { S.pres.slides[0].els[0].rot = 45; S.pres.slides[0].els[0].ph = { type: 'date', idx: 10 }; A.resetSlide() }, false],
    ['Anotações', (A) => A.setNotes(0, 'falar'), false],
    ['Plano de Fundo', (A) => A.setBackground({ k: 'solid', c: 'accent2' }, false), false],
    ['Tamanho do Slide', (A) => A.setSlideSize(960, 720, 'keep'), false],
    ['Colar Slide', (A) => { A.copySlides([0]); A.pasteSlides() }, true],
    ['Inserir', (A) => A.insertEls([caixa('novo', 0, 0, 10, 10)]), true],
    ['Caixa de Texto', (A) => A.addTextBox(10, 10), true],
    ['Inserir Forma', (A) => A.addShape('ellipse', 0, 0, 50, 50), true],
    ['Inserir Tabela', (A) => A.addTable(2, 2), true],
    ['Inserir Imagem', (A) => A.addImage('data:image/png;base64,AA', 10, 10), true],
    ['Excluir', (A) => A.deleteSel(), true],
    ['Duplicar', (A) => A.duplicateSel(), true],
    ['Mover', (A) => A.moveSel(5, 5), false],
    ['Ordem', (A, S) => { S.sel = ['a0']; A.reorder('front') }, false],
    ['Alinhar', (A) => A.alignSel('l'), false],
    ['Distribuir', (A) => A.distributeSel('v'), false],
    ['Girar', (A) => A.rotateSel(90), false],
    ['Inverter', (A) => A.flipSel('h'), false],
    ['Tamanho', (A) => A.setSize(30, 30), false],
    ['Preenchimento', (A) => A.setFill({ k: 'solid', c: 'accent3' }), false],
    ['Contorno', (A) => A.setLine({ w: 3 }), false],
    ['Sombra', (A) => A.toggleShadow(), false],
    ['Recortar', (A) => A.cutEls(), true],
    ['Colar', (A) => { A.copyEls(); A.pasteEls() }, true],
    ['Tema', (A) => A.applyTheme('faceta', 1), false],
    ['Cores do Tema', (A) => A.setThemeColors({ accent1: '#123456' }), false],
    ['Fontes do Tema', (A) => A.setThemeFonts('Arial', 'Georgia'), false],
    ['Cabeçalho e Rodapé', (A) => A.applyHF({ num: true }, true), false],
    ['Animação', (A) => A.setAnimation('fade'), false],
  ]
  for (const [rotulo, fazer, anuncia] of casos) {
    const { loja, S, A, selecoes } = montar(3, tres)
    S.sel = ['c0', 'a0', 'b0']
    const antes = rotulo === 'Redefinir Slide' ? null : loja.serialize()
    fazer(A, S)
    assert.equal(loja.undoLabel(), rotulo, rotulo)
    assert.equal(selecoes.length > 0, anuncia, `${rotulo}: anúncio`)
    jsonSao(S)
    assert.ok(loja.undo(), rotulo)
    assert.equal(loja.canUndo(), false, `${rotulo}: um só passo`)
    if (antes) assert.equal(loja.serialize(), antes, rotulo)
  }
})

test('table, header and animation operations carry their labels', () => {
  const casos = [
    ['Tabela', (A) => A.tableCmd('rowAbove')],
    ['Excluir Tabela', (A) => A.tableDelete()],
    ['Reordenar Animação', (A, S) => { S.sel = ['a0']; A.setAnimation('fade'); S.sel = ['t']; A.setAnimation('zoom'); A.reorderAnimation(-1) }],
    ['Animação', (A, S) => { A.setAnimation('fly'); A.tweakAnimation({ dur: 2 }) }],
  ]
  for (const [rotulo, fazer] of casos) {
    const { loja, S, A } = montar(1, (i) => [caixa(`a${i}`, 0, 0, 10, 10), tabela()])
    S.sel = ['t']
    fazer(A, S)
    assert.equal(loja.undoLabel(), rotulo)
    jsonSao(S)
  }
})

test('operations with nothing to act on, or that change nothing, leave no undo step', () => {
  const casos = [
    ['distribuir dois elementos', (A, S) => { S.sel = ['a0', 'b0']; A.distributeSel('h') }],
    ['unir uma célula', (A, S) => { S.sel = ['t']; S.cell = [1, 1, 1, 1]; A.tableCmd('cellMerge') }],
    ['dividir célula não unida', (A, S) => { S.sel = ['t']; S.cell = [0, 0, 0, 0]; A.tableCmd('cellSplit') }],
    ['excluir a única linha', (A, S) => {
      S.pres.slides[0].els.push({ ...newTable(1, 2, 0, 0, 200), id: 'u' })
      S.sel = ['u']; A.tableCmd('rowDelete')
    }],
    ['excluir a única coluna', (A, S) => {
      S.pres.slides[0].els.push({ ...newTable(2, 1, 0, 0, 200), id: 'u' })
      S.sel = ['u']; A.tableCmd('colDelete')
    }],
    ['anotações iguais', (A) => A.setNotes(0, '')],
    ['anotações de slide inexistente', (A) => A.setNotes(9, 'x')],
    ['tamanho igual', (A) => A.setSlideSize(1280, 720, 'keep')],
    ['tamanho não finito', (A) => A.setSlideSize(NaN, 720, 'keep')],
    ['nada selecionado', (A) => { A.deleteSel(); A.moveSel(1, 1); A.rotateSel(90); A.setFill(null); A.toggleShadow() }],
    ['inverter lista vazia', (A) => A.flipSel('h')],
    ['lista de slides vazia', (A) => { A.duplicateSlides([]); A.deleteSlides([]); A.hideSlides([7]) }],
    ['sem tabela', (A, S) => { S.sel = ['a0']; A.tableCmd('rowAbove'); A.tableDelete() }],
    ['sem animação', (A, S) => { S.sel = ['a0']; A.tweakAnimation({ dur: 1 }); A.reorderAnimation(1) }],
    ['área de transferência vazia', (A) => { assert.equal(A.pasteEls(), false); assert.equal(A.pasteSlides(), false) }],
    ['girar linha', (A, S) => {
      S.pres.slides[0].els.push({ ...newShape('line', 0, 0, 100, 0), id: 'l' })
      S.sel = ['l']; A.rotateSel(45)
    }],
    ['inverter tabela', (A, S) => { S.sel = ['t']; A.flipSel('v') }],
  ]
  for (const [nome, fazer] of casos) {
    const { loja, S, A } = montar(2, (i) => [caixa(`a${i}`, 0, 0, 10, 10), caixa(`b${i}`, 50, 0, 10, 10), tabela()])
    fazer(A, S)
    assert.equal(loja.canUndo(), false, nome)
  }
})

test('a new slide follows the layout of the current one', () => {
  const casos = [['title', 'titleContent'], ['twoContent', 'twoContent'], ['blank', 'blank']]
  for (const [atual, esperado] of casos) {
    const { S, A } = montar(2)
    S.pres.slides[0].layout = atual
    A.addSlide()
    assert.equal(S.pres.slides[1].layout, esperado)
    assert.deepEqual([S.cur, S.slideSel, S.sel], [1, [1], []])
  }
  const { S, A } = montar(2)
  A.addSlide('title', 0)
  assert.deepEqual([S.pres.slides[0].layout, S.cur, S.pres.slides.length], ['title', 0, 3])
})

test('deleting every slide leaves one title slide, current and selected', () => {
  const { S, A } = montar(3)
  S.cur = 2
  A.deleteSlides([0, 1, 2])
  assert.equal(S.pres.slides.length, 1)
  assert.equal(S.pres.slides[0].layout, 'title')
  assert.deepEqual([S.cur, S.slideSel], [0, [0]])
  const outra = montar(4)
  outra.A.deleteSlides([3, 1])
  assert.deepEqual(outra.S.pres.slides.map((s) => s.id), ['s0', 's2'])
  assert.equal(outra.S.cur, 1)
})

test('moving slides as one block to a position of the old numbering', () => {
  const casos = [
    [[1, 2], 4, ['s0', 's3', 's1', 's2', 's4'], 2],
    [[2, 1], 0, ['s1', 's2', 's0', 's3', 's4'], 0],
    [[0], 5, ['s1', 's2', 's3', 's4', 's0'], 4],
    [[3], 99, ['s0', 's1', 's2', 's4', 's3'], 4],
  ]
  for (const [lista, alvo, ordem, cur] of casos) {
    const { S, A } = montar(5)
    A.moveSlides(lista, alvo)
    assert.deepEqual(S.pres.slides.map((s) => s.id), ordem)
    assert.equal(S.cur, cur)
    assert.deepEqual(S.slideSel, lista.map((_, k) => cur + k))
  }
})

test('hiding a mixed selection hides all; an all-hidden one is shown again', () => {
  const { loja, S, A } = montar(3)
  S.pres.slides[1].hidden = true
  A.hideSlides([0, 1])
  assert.equal(loja.undoLabel(), 'Ocultar Slide')
  assert.deepEqual(S.pres.slides.map((s) => s.hidden), [true, true, undefined])
  A.hideSlides([0, 1])
  assert.equal(loja.undoLabel(), 'Reexibir Slide')
  assert.deepEqual(S.pres.slides.map((s) => 'hidden' in s), [false, false, false])
})

test('duplicated slides follow the last one, with new ids and animations pointing at the copies', () => {
  const { S, A } = montar(3, tres)
  S.pres.slides[0].anims = [{ id: 'a1', el: 'b0', eff: 'fade', dur: 0.5, start: 'click', delay: 0 }]
  A.duplicateSlides([2, 0])
  assert.deepEqual(S.pres.slides.map((s) => s.id).slice(0, 3), ['s0', 's1', 's2'])
  const copia = S.pres.slides[3]
  assert.notEqual(copia.id, 's0')
  assert.deepEqual([S.cur, S.slideSel], [3, [3, 4]])
  const ids = copia.els.map((e) => e.id)
  assert.ok(!ids.includes('b0'))
  assert.equal(copia.anims[0].el, copia.els[1].id)
  assert.notEqual(copia.anims[0].id, 'a1')
})

test('pictures fit the frame without growing and are centred', () => {
  const casos = [
    ['vazio, grande', [], [1600, 1200], undefined, [256, 72, 768, 576]],
    ['vazio, pequena', [], [200, 100], undefined, [540, 310, 200, 100]],
    ['ponto de soltura', [], [200, 100], { x: 300, y: 200 }, [200, 150, 200, 100]],
    ['sem tamanho', [], [0, undefined], undefined, [440, 210, 400, 300]],
  ]
  for (const [nome, , [w, h], at, esperado] of casos) {
    const { S, A } = montar(1)
    const el = A.addImage('data:image/png;base64,AA', w, h, at)
    assert.deepEqual([el.x, el.y, el.w, el.h], esperado, nome)
    assert.equal(S.pres.media[el.src], 'data:image/png;base64,AA')
    assert.deepEqual(S.sel, [el.id])
  }
})

test('pictures and tables take the place of an empty placeholder', () => {
  const pres = newPres()
  const { S, A } = montar(0)
  S.pres.slides.push(slideFromLayout('pictureCaption', pres), slideFromLayout('titleContent', pres))
  const foto = S.pres.slides[0].els.find((e) => e.ph.type === 'pic')
  const img = A.addImage('data:image/png;base64,AA', 1600, 1200)
  assert.ok(!S.pres.slides[0].els.includes(foto))
  // 1600 x 1200 into a 648 px wide frame: f = 0.405.
  assert.deepEqual([img.w, img.h], [648, 486])
  assert.ok(Math.abs(img.x + img.w / 2 - (foto.x + foto.w / 2)) <= 0.5 && Math.abs(img.y + img.h / 2 - (foto.y + foto.h / 2)) <= 0.5)
  // A selected empty body placeholder takes a picture too.
  const outra = montar(0)
  outra.S.pres.slides.push(slideFromLayout('titleContent', pres))
  const corpoVazio = outra.S.pres.slides[0].els[1]
  outra.A.setSel([corpoVazio.id])
  const naCaixa = outra.A.addImage('data:image/png;base64,AA', 100, 100)
  assert.deepEqual(outra.S.pres.slides[0].els.map((e) => e.ph?.type ?? e.type), ['title', 'image'])
  assert.ok(Math.abs(naCaixa.x + 50 - (corpoVazio.x + corpoVazio.w / 2)) <= 0.5)

  A.gotoSlide(1)
  const corpo = S.pres.slides[1].els.find((e) => e.ph.type === 'body')
  const t = A.addTable(2, 3)
  assert.deepEqual([t.x, t.y, t.w, t.h], [corpo.x, corpo.y, 3 * Math.floor(corpo.w / 3), 96])
  assert.ok(!S.pres.slides[1].els.includes(corpo))
  // With the body gone the table goes in the middle.
  A.setSel([])
  const sem = A.addTable(1, 4)
  assert.deepEqual([sem.x, sem.y, sem.w], [128, 216, 1024])
})

test('deleting a placeholder with text empties it first', () => {
  const { S, A } = montar(1, () => [
    texto('titulo', 'Contrato', { ph: { type: 'title', idx: 0 } }), caixa('r', 0, 0, 9, 9),
    // Empty lines only: nothing to empty, so it goes at once.
    texto('corpo', '\n', { ph: { type: 'body', idx: 1 } }),
  ])
  S.sel = ['titulo', 'r', 'corpo']
  A.deleteSel()
  assert.deepEqual(S.pres.slides[0].els.map((e) => e.id), ['titulo'])
  assert.equal(bodyText(S.pres.slides[0].els[0].tx), '')
  assert.deepEqual(S.sel, ['titulo'])
  A.deleteSel()
  assert.deepEqual([S.pres.slides[0].els, S.sel], [[], []])
})

test('rotation is kept in 0..359 and zero is not stored', () => {
  const casos = [[undefined, -90, 270], [270, 90, undefined], [350, 20, 10], [90, 720, 90]]
  for (const [de, graus, esperado] of casos) {
    const { S, A } = montar(1, () => [caixa('a', 0, 0, 9, 9, de === undefined ? {} : { rot: de })])
    S.sel = ['a']
    A.rotateSel(graus)
    assert.equal(S.pres.slides[0].els[0].rot, esperado)
    assert.equal('rot' in S.pres.slides[0].els[0], esperado !== undefined)
  }
})

test('flipping toggles a flag that is removed when cleared', () => {
  const { S, A } = montar(1, () => [caixa('a', 0, 0, 9, 9)])
  S.sel = ['a']
  A.flipSel('h')
  assert.equal(S.pres.slides[0].els[0].fh, true)
  A.flipSel('h')
  assert.ok(!('fh' in S.pres.slides[0].els[0]))
  A.flipSel('x')
  assert.equal(S.pres.slides[0].els[0].fv, true)
})

test('z-order moves groups of selected neighbours one place, or to either end', () => {
  const casos = [
    ['fwd', ['a', 'c'], 'badce'],
    ['fwd', ['c', 'd'], 'abecd'],
    ['fwd', ['e'], 'abcde'],
    ['bwd', ['b', 'c', 'e'], 'bcaed'],
    ['bwd', ['a'], 'abcde'],
    ['outro', ['d'], 'abdce'],
    ['front', ['d', 'a'], 'bcead'],
    ['back', ['d', 'b'], 'bdace'],
  ]
  for (const [dir, sel, esperado] of casos) {
    const { S, A } = montar(1, () => [...'abcde'].map((id) => caixa(id, 0, 0, 9, 9)))
    S.sel = sel
    A.reorder(dir)
    assert.equal(S.pres.slides[0].els.map((e) => e.id).join(''), esperado, `${dir} ${sel}`)
  }
})

test('size, fill, outline and shadow of the selection', () => {
  const { S, A } = montar(1, () => [caixa('a', 0, 0, 9, 9, { ln: { c: 'accent2', w: 2, dash: 'dash' } }), tabela(), { ...newImage('m1', 0, 0, 9, 9), id: 'f' }])
  const el = (id) => S.pres.slides[0].els.find((e) => e.id === id)
  S.sel = ['a', 't', 'f']
  A.setSize(2, 600)
  assert.deepEqual([el('a').w, el('a').h, el('t').w, el('t').h], [4, 600, 24, 600])
  A.setFill({ k: 'grad', stops: [] })
  assert.deepEqual(el('a').fill, { k: 'grad', stops: [] })
  assert.equal(el('t').cells[2][1].fill, null)
  assert.ok(!('fill' in el('f')))
  A.setLine({ w: 5 })
  assert.deepEqual(el('a').ln, { c: 'accent2', w: 5, dash: 'dash' })
  assert.deepEqual(el('f').ln, { c: 'accent1~-50', w: 5 })
  assert.ok(!('ln' in el('t')))
  A.setLine(null)
  assert.equal(el('a').ln, null)
  el('a').shadow = true
  A.toggleShadow()
  assert.deepEqual([el('a').shadow, el('f').shadow, el('t').shadow], [true, true, undefined])
  A.toggleShadow()
  assert.ok(!('shadow' in el('a')) && !('shadow' in el('f')))
  // A cell range of the only selected table colours just those cells.
  S.sel = ['t']
  S.cell = [2, 1, 1, 0]
  A.setFill({ k: 'solid', c: 'accent4' })
  assert.deepEqual(el('t').cells.map((l) => l.map((c) => c.fill ?? null)), [[null, null], ['accent4', 'accent4'], ['accent4', 'accent4']])
  jsonSao(S)
})

test('align and distribute move the selection', () => {
  const { S, A } = montar(1, tres)
  const xs = () => S.pres.slides[0].els.map((e) => [e.x, e.y])
  S.sel = ['b0']
  A.alignSel('r')
  assert.deepEqual(xs()[1], [1180, 0])
  S.sel = ['a0', 'b0', 'c0']
  A.alignSel('b')
  assert.deepEqual(xs().map((p) => p[1]), [100, 100, 100])
  S.pres.slides[0].els[2].x = 1000
  A.distributeSel('h')
  assert.deepEqual(xs().map((p) => p[0]), [0, 1180, 590])
})

test('clipboard signatures', () => {
  const els = () => [
    texto('n', '', { tx: bodyFromText('', {}) }),
    { ...newShape('rect', 0, 0, 9, 9), id: 'p', tx: { paras: [{ runs: [{ t: 'Pág. ' }, { fld: 'slidenum', t: '7' }] }, { runs: [{ fld: 'datetime', t: '' }] }] } },
    tabela(), { ...newImage('m1', 0, 0, 9, 9), id: 'f' },
  ]
  const casos = [
    [['p'], 'Pág. ‹#›\n‹data›'],
    [['t', 'f'], 'tabela\nimagem'],
    [['n', 'f'], 'imagem'],
    [['n'], '\u200B'],
  ]
  for (const [sel, sig] of casos) {
    const { S, A } = montar(1, els)
    S.sel = sel
    assert.equal(A.copyEls(), sig)
    assert.equal(A.clip.sig, sig)
  }
  const { A } = montar(2, (i) => [texto(`x${i}`, `um ${i}`), texto(`y${i}`, 'dois')])
  assert.equal(A.copySlides([1, 0]), 'um 0 dois\num 1 dois')
  assert.equal(montar(1).A.copySlides([0]), '\u200B')
  assert.equal(montar(1).A.copyEls(), '')
})

test('pastes cascade by 16 px and a new copy starts again', () => {
  const { S, A } = montar(1, () => [caixa('a', 100, 50, 9, 9)])
  S.sel = ['a']
  A.copyEls()
  A.pasteEls()
  A.pasteEls()
  const pos = () => S.pres.slides[0].els.map((e) => [e.x, e.y])
  assert.deepEqual(pos(), [[100, 50], [116, 66], [132, 82]])
  assert.deepEqual(S.sel, [S.pres.slides[0].els[2].id])
  A.copyEls()
  A.pasteEls()
  assert.deepEqual(pos()[3], [148, 98])
  assert.equal(new Set(S.pres.slides[0].els.map((e) => e.id)).size, 4)
})

test('a pasted placeholder keeps its role only where the slide lacks one', () => {
  const titulo = () => texto('ti', 'Título', { ph: { type: 'title', idx: 0 } })
  const { S, A } = montar(2, (i) => (i === 0 ? [titulo()] : []))
  S.sel = ['ti']
  A.copyEls()
  A.pasteEls()
  assert.ok(!('ph' in S.pres.slides[0].els[1]))
  A.gotoSlide(1)
  A.pasteEls()
  assert.deepEqual(S.pres.slides[1].els[0].ph, { type: 'title', idx: 0 })
  A.pasteEls()
  assert.ok(!('ph' in S.pres.slides[1].els[1]))
})

test('cutting, and pasting elements and slides into another presentation brings their pictures', () => {
  const { loja, S, A } = montar(2, (i) => [{ ...newImage('m1', 0, 0, 9, 9), id: `f${i}` }])
  S.pres.media = { m1: 'data:image/png;base64,AAAA', m2: 'data:image/png;base64,BBBB' }
  S.pres.slides[1].bg = { k: 'img', id: 'm2' }
  S.sel = ['f0']
  assert.equal(A.cutEls(), 'imagem')
  assert.deepEqual([S.pres.slides[0].els, S.sel], [[], []])
  const outra = newPres()
  outra.slides.push({ id: 'z', layout: 'blank', els: [], notes: '' })
  loja.loadPres(outra)
  assert.equal(A.pasteEls(), true)
  assert.equal(S.pres.media.m1, 'data:image/png;base64,AAAA')
  assert.equal(S.pres.slides[0].els[0].src, 'm1')

  const segunda = montar(2, (i) => [{ ...newImage('m1', 0, 0, 9, 9), id: `f${i}` }])
  segunda.S.pres.media = { m1: 'data:A', m2: 'data:B' }
  segunda.S.pres.slides[1].bg = { k: 'img', id: 'm2' }
  segunda.A.copySlides([1])
  const vazia = newPres()
  vazia.slides.push({ id: 'z', layout: 'blank', els: [], notes: '' }, { id: 'w', layout: 'blank', els: [], notes: '' })
  segunda.loja.loadPres(vazia)
  assert.equal(segunda.A.pasteSlides(), true)
  const S2 = segunda.S
  assert.deepEqual(S2.pres.slides.map((s) => s.id).filter((id) => id === 'z' || id === 'w'), ['z', 'w'])
  assert.equal(S2.pres.slides[1].bg.id, 'm2')
  assert.deepEqual([S2.cur, S2.slideSel, S2.pres.media], [1, [1], { m1: 'data:A', m2: 'data:B' }])
})

// The table as a grid of "texto/r x c/m" for reading in failures.
const grade = (t) => t.cells.map((l) => l.map((c) => `${bodyText(c.tx)}${c.rs || c.cs ? `/${c.rs ?? 1}x${c.cs ?? 1}` : ''}${c.merged ? '/m' : ''}`))

test('table rows and columns around merged regions', () => {
  const comTabela = (linhas, cols) => montar(1, () => [{ ...newTable(linhas, cols, 0, 0, 120 * cols), id: 't' }])
  // Inserting a row inside a region of three rows and two columns.
  {
    const { S, A } = comTabela(4, 3)
    const t = S.pres.slides[0].els[0]
    S.sel = ['t']
    S.cell = [0, 0, 2, 1]
    A.tableCmd('cellMerge')
    S.cell = [1, 1, 1, 1]
    A.tableCmd('rowBelow')
    assert.deepEqual(grade(t).map((l) => l.join('|')), ['/4x2|/m|', '/m|/m|', '/m|/m|', '/m|/m|', '||'])
    assert.deepEqual([t.rows.length, t.h, t.w], [5, 240, 360])
    S.cell = [0, 0, 0, 0]
    A.tableCmd('colRight')
    assert.deepEqual(grade(t).map((l) => l.join('|')).slice(3), ['/m|/m|/m|', '|||'])
    assert.deepEqual(grade(t)[0].join('|'), '/4x3|/m|/m|')
    jsonSao(S)
  }
  // Deleting every row keeps the first; the cell range becomes one cell.
  {
    const { S, A } = comTabela(3, 2)
    const t = S.pres.slides[0].els[0]
    t.cells[0][0].tx = bodyFromText('primeira')
    S.sel = ['t']
    S.cell = [2, 0, 0, 1]
    A.tableCmd('rowDelete')
    assert.deepEqual(grade(t), [['primeira', '']])
    assert.deepEqual(S.cell, [0, 0, 0, 0])
    A.tableCmd('rowAbove')
    // A range left from a larger table stays inside this one.
    S.cell = [5, 7, 9, 9]
    A.tableCmd('cellSplit')
    A.tableCmd('colRight')
    assert.deepEqual([t.rows.length, t.cols.length], [2, 3])
    S.cell = [0, 0, 0, 0]
    A.tableCmd('colLeft')
    assert.deepEqual([t.rows.length, t.cols.length, t.w, t.h], [2, 4, 480, 96])
  }
  // Deleting the anchor row or column hands the region to the next cell.
  {
    const { S, A } = comTabela(3, 3)
    const t = S.pres.slides[0].els[0]
    t.cells[0][0].tx = bodyFromText('x')
    t.cells[0][0].fill = 'accent2'
    S.sel = ['t']
    S.cell = [0, 0, 1, 1]
    A.tableCmd('cellMerge')
    S.cell = [0, 2, 0, 2]
    A.tableCmd('rowDelete')
    assert.deepEqual(grade(t).map((l) => l.join('|')), ['x/1x2|/m|', '||'])
    assert.equal(t.cells[0][0].fill, 'accent2')
    S.cell = [0, 0, 0, 0]
    A.tableCmd('colDelete')
    assert.deepEqual(grade(t).map((l) => l.join('|')), ['x|', '|'])
    jsonSao(S)
  }
})

test('merging gathers the texts and splitting shows each cell its own again', () => {
  const { S, A } = montar(1, () => [{ ...newTable(2, 2, 0, 0, 240), id: 't' }])
  const t = S.pres.slides[0].els[0]
  t.cells[0][0].tx = bodyFromText('A')
  t.cells[1][1].tx = bodyFromText('\nD')
  S.sel = ['t']
  S.cell = [1, 1, 0, 0]
  A.tableCmd('cellMerge')
  assert.deepEqual(grade(t), [['A\nD/2x2', '/m'], ['/m', '\nD/m']])
  A.tableCmd('cellSplit')
  assert.deepEqual(grade(t), [['A\nD', ''], ['', '\nD']])
  jsonSao(S)
})

test('resizing a table scales columns and rows, never below 12 px', () => {
  const t = newTable(2, 3, 0, 0, 300)
  t.cols = [200, 50, 50]
  resizeTable(t, 60, 400)
  assert.deepEqual(t.cols, [40, 12, 12])
  assert.deepEqual([t.rows, t.w, t.h], [[200, 200], 64, 400])
  t.cols = [0, 0]
  resizeTable(t, 100, 100)
  assert.deepEqual(t.cols, [12, 12])
})

test('changing the slide size in both modes', () => {
  const fazer = (modo) => {
    const { S, A } = montar(0)
    const slide = slideFromLayout('titleContent', S.pres)
    slide.els[0].tx.paras = [{ runs: [{ t: 'Título', sz: 18 }] }]
    const caixaDeTexto = { ...newTextBox(100, 100, 200, 40), id: 'cx' }
    caixaDeTexto.tx.paras = [{ runs: [{ t: 'oi', sz: 18 }] }]
    slide.els.push(caixaDeTexto, { ...newTable(2, 2, 0, 0, 200), id: 't' })
    slide.deco = [caixa('d', 0, 0, 5, 5)]
    S.pres.slides.push(slide)
    A.setSlideSize(960, 720, modo)
    jsonSao(S)
    return { S, slide: S.pres.slides[0] }
  }
  const { S, slide } = fazer('keep')
  assert.deepEqual([S.pres.w, S.pres.h, slide.deco], [960, 720, undefined])
  const [titulo, cx, t] = [slide.els[0], slide.els[2], slide.els[3]]
  assert.equal(cx.tx.paras[0].runs[0].sz, 13.5)
  assert.equal(cx.tx.base.sz, 13.5)
  assert.deepEqual([cx.x, cx.y, cx.w], [75, 165, 150])
  assert.equal(titulo.tx.paras[0].runs[0].sz, 18)
  assert.equal(titulo.tx.base.sz, 44)
  // The placeholder takes its layout box at the new width: 838200 and 10515600 EMU of 12192000.
  assert.deepEqual([titulo.x, titulo.w], [66, 828])
  assert.deepEqual(t.cols, [75, 75])
  const esticado = fazer('scale').slide
  assert.deepEqual([esticado.els[2].x, esticado.els[2].y, esticado.els[2].w, esticado.els[2].tx.paras[0].runs[0].sz], [75, 100, 150, 18])
  assert.deepEqual(esticado.els[3].rows, [48, 48])
})

test('header and footer placeholders', () => {
  const { S, A } = montar(0)
  S.pres.slides.push(slideFromLayout('title', S.pres), slideFromLayout('titleContent', S.pres))
  A.applyHF({ date: 'auto', footer: 'Processo 123', num: true, skipTitle: true }, true)
  assert.equal(S.pres.slides[0].els.length, 2)
  const rodape = S.pres.slides[1].els.slice(2)
  const arred = (v) => Math.round(v * 100) / 100
  assert.deepEqual(rodape.map((e) => [e.ph.type, e.ph.idx, arred(e.x), arred(e.y), arred(e.w), arred(e.h), e.tx.base.al]), [
    ['date', 10, 88, 667.33, 288, 38.33, 'l'],
    ['footer', 11, 424, 667.33, 432, 38.33, 'c'],
    ['num', 12, 904, 667.33, 288, 38.33, 'r'],
  ])
  const casos = [
    [{ date: 'auto', footer: 'Processo 123', num: true }, { date: 'auto', footer: 'Processo 123', num: true, skipTitle: false }],
    [{ date: '15/12/2026', footer: '', num: false }, { date: '15/12/2026', footer: false, num: false, skipTitle: false }],
    [{}, { date: false, footer: false, num: false, skipTitle: false }],
  ]
  for (const [ajustes, lido] of casos) {
    S.slideSel = [1]
    A.applyHF(ajustes, false)
    assert.deepEqual(A.readHF(S.pres.slides[1]), lido)
  }
  assert.equal(S.pres.slides[1].els.length, 2)
  jsonSao(S)
})

test('theme, variant, colours and fonts', () => {
  const { S, A } = montar(1)
  S.pres.slides[0].deco = [caixa('d', 0, 0, 5, 5)]
  A.applyTheme('faceta', 0)
  const tema = S.pres.theme
  assert.equal(S.pres.slides[0].deco, undefined)
  A.applyVariant(2)
  assert.deepEqual([S.pres.theme.id, S.pres.theme.variant], [tema.id, 2])
  A.setThemeColors({ accent1: '#010203' })
  A.setThemeFonts('Georgia', 'Verdana')
  assert.deepEqual([S.pres.theme.colors.accent1, S.pres.theme.colors.accent2, S.pres.theme.major, S.pres.theme.minor],
    ['#010203', tema.colors.accent4, 'Georgia', 'Verdana'])
})

test('text box, layout, reset and background of the target slides', () => {
  const { S, A } = montar(2)
  const cx = A.addTextBox(10, 20, 300, 5)
  assert.deepEqual([cx.name, cx.w, cx.h, cx.tx.auto, cx.tx.wrap], ['CaixaDeTexto', 300, 40, 'grow', true])
  const clique = A.addTextBox(10, 20)
  assert.deepEqual([clique.w, clique.tx.wrap], [80, false])
  S.slideSel = [0, 1]
  A.setLayout('title')
  assert.deepEqual(S.pres.slides.map((s) => s.layout), ['title', 'title'])
  assert.deepEqual(S.sel, [])
  const titulo = S.pres.slides[1].els.find((e) => e.ph?.type === 'title')
  titulo.rot = 30
  titulo.tx.paras = [{ runs: [{ t: 'x', sz: 80 }] }]
  A.resetSlide()
  assert.ok(!('rot' in titulo) && !('sz' in titulo.tx.paras[0].runs[0]))
  A.setBackground({ k: 'solid', c: 'accent2' }, false)
  assert.deepEqual(S.pres.slides.map((s) => s.bg?.c), ['accent2', 'accent2'])
  A.setBackground({ k: 'solid', c: 'accent5' }, true)
  assert.deepEqual([S.pres.theme.bg.c, S.pres.slides.map((s) => s.bg)], ['accent5', [undefined, undefined]])
})

// ---- Geometry ----

test('align offsets use the rotated bounding box', () => {
  const R = { x: 0, y: 0, w: 1000, h: 500 }
  const girado = { x: 100, y: 100, w: 200, h: 100, rot: 90 } // box 150..250 x 50..250
  const casos = [
    ['l', { dx: -150, dy: 0 }], ['r', { dx: 750, dy: 0 }], ['c', { dx: 300, dy: 0 }],
    ['t', { dx: 0, dy: -50 }], ['b', { dx: 0, dy: 250 }], ['m', { dx: 0, dy: 100 }],
  ]
  for (const [borda, esperado] of casos) assert.deepEqual(alignOffsets([girado], borda, R)[0], esperado, borda)
})

test('distribute offsets space the elements, overlapping ones with a negative gap', () => {
  const el = (x, w) => ({ x, y: 0, w, h: 10 })
  const casos = [
    ['espaçados', [el(0, 10), el(100, 10), el(30, 10)], [0, 0, 20]],
    // Span 60, sizes 120: gap -30, so 0, 10, 20 are already in place.
    ['sobrepostos', [el(0, 40), el(10, 40), el(20, 40)], [0, 0, 0]],
    ['sobrepostos fora do lugar', [el(0, 40), el(5, 40), el(20, 40)], [0, 5, 0]],
    ['iguais mantêm a ordem da seleção', [el(0, 10), el(0, 10), el(100, 10)], [0, 50, 0]],
    ['dois', [el(0, 10), el(50, 10)], [0, 0]],
  ]
  for (const [nome, els, dxs] of casos) {
    assert.deepEqual(distributeOffsets(els, 'h').map((o) => o.dx), dxs, nome)
  }
  assert.deepEqual(distributeOffsets([{ x: 0, y: 0, w: 9, h: 10 }, { x: 0, y: 90, w: 9, h: 10 }, { x: 0, y: 20, w: 9, h: 10 }], 'v').map((o) => o.dy), [0, 0, 25])
})

test('snap offsets: nearest line wins, ties keep the first, grid only without a hit', () => {
  const outro = { x: 500, y: 300, w: 100, h: 50 }
  const casos = [
    ['borda esquerda na linha de outro', { x: 497, y: 0, w: 40, h: 40 }, 6, 0, { dx: 3, dy: 0, v: [500], h: [0] }],
    ['a mais próxima vence', { x: 603, y: 200, w: 40, h: 40 }, 6, 0, { dx: -3, dy: 0, v: [600], h: [] }],
    ['a mais próxima, de outra borda', { x: 596, y: 200, w: 10, h: 10 }, 6, 0, { dx: -1, dy: 0, v: [600], h: [] }],
    ['empate fica com a primeira', { x: 597, y: 200, w: 46, h: 10 }, 6, 0, { dx: 3, dy: 0, v: [600], h: [] }],
    ['grade sem acerto', { x: 203, y: 205, w: 10, h: 10 }, 2, 8, { dx: -3, dy: 3, v: [], h: [] }],
    ['girado: a grade vale para a caixa girada', { x: 100, y: 100, w: 200, h: 100, rot: 90 }, 6, 8, { dx: 2, dy: -2, v: [], h: [] }],
  ]
  for (const [nome, box, limite, passo, esperado] of casos) {
    const r = snapOffsets(box, [outro], 1280, 720, limite, passo)
    assert.deepEqual(r, esperado, nome)
  }
})

test('moves and notes made in a row merge into one step', () => {
  const { loja, S, A } = montar(2, tres)
  S.sel = ['a0']
  A.moveSel(1, 0)
  A.moveSel(0, 2)
  A.setNotes(1, 'o')
  A.setNotes(1, 'ola')
  assert.deepEqual([S.pres.slides[0].els[0].x, S.pres.slides[0].els[0].y, S.pres.slides[1].notes], [1, 2, 'ola'])
  loja.undo()
  assert.equal(S.pres.slides[1].notes, '')
  loja.undo()
  assert.deepEqual([S.pres.slides[0].els[0].x, S.pres.slides[0].els[0].y, loja.canUndo()], [0, 0, false])
})
