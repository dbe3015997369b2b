// In-place text editing on the canvas of the built page, with real mouse
// presses and keys in chromium: where a press starts editing and where it
// only selects, typing into a text-less shape, empty text boxes, one undo
// step per edit, Tab across table cells, Delete on cells, the context menu,
// the canvas keys and the 250 ms sync under fast typing.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js'
import { newPres, newShape, newTable, newTextBox } from './modelo.js'
import { slideFromLayout } from './layouts.js'
import { buildTheme } from './temas.js'

let servidor, navegador, p
before(async () => {
  servidor = await servirWeb()
  navegador = await abrirNavegador()
  const ctx = await navegador.newContext({ viewport: { width: 1280, height: 760 } })
  p = await ctx.newPage()
  p.erros = []
  p.on('pageerror', (e) => p.erros.push(String(e)))
  await p.goto(`${servidor.url}/slide.html`)
  await p.waitForFunction(() => window.__slide)
})
after(async () => { await navegador?.close(); await servidor?.fechar() })

const quadros = () => p.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))))

/** A title-and-content slide (title "Título do caso") plus `extras`; a second slide after it. */
async function carregar(extras = []) {
  const pres = newPres()
  pres.theme = buildTheme('office')
  const slide = slideFromLayout('titleContent', pres)
  slide.id = 's1'
  slide.els[0].id = 'tit'
  slide.els[0].tx.paras = [{ runs: [{ t: 'Título do caso' }] }]
  slide.els[1].id = 'corpo'
  slide.els.push(...extras)
  pres.slides.push(slide, { ...slideFromLayout('title', pres), id: 's2' })
  await p.evaluate((dados) => {
    window.__slide.tela.exitEdit()
    window.__slide.store.loadPres(dados)
    window.__slide.store.clearHistory()
  }, pres)
  await quadros()
}

/** The client box of element `id` on the canvas (a cell with [r, c]). */
const caixaDe = (id, celula) => p.evaluate(([i, cel]) => {
  const no = document.querySelector(`#stage .el[data-id="${i}"]`)
  const alvo = cel ? no.querySelector(`td[data-r="${cel[0]}"][data-c="${cel[1]}"]`) : no
  const r = alvo.getBoundingClientRect()
  return { x: r.left, y: r.top, w: r.width, h: r.height, cx: r.left + r.width / 2, cy: r.top + r.height / 2 }
}, [id, celula ?? null])

/** The client box of the slide itself. */
const slideBox = () => p.evaluate(() => {
  const r = document.querySelector('#stage .slw').getBoundingClientRect()
  return { x: r.left, y: r.top, r: r.right, b: r.bottom }
})

const estado = () => p.evaluate(() => {
  const { store, tela } = window.__slide
  return {
    editando: store.S.editing, sel: [...store.S.sel], cell: store.S.cell, passo: store.undoLabel(), podeDesfazer: store.canUndo(),
    temEditor: Boolean(tela.getEditor()), foco: Boolean(document.activeElement?.closest?.('.ProseMirror')),
  }
})
const corpoDe = (id) => p.evaluate((i) => structuredClone(window.__slide.store.S.pres.slides[0].els.find((el) => el.id === i)?.tx ?? null), id)
const elementoDe = (id) => p.evaluate((i) => structuredClone(window.__slide.store.S.pres.slides[0].els.find((el) => el.id === i) ?? null), id)

test('a press inside a title places the caret at the press point; within 7 screen pixels of its edge it only selects', async () => {
  await carregar()
  const b = await caixaDe('tit')
  // Near the left edge: selected, not edited.
  await p.mouse.click(b.x + 3, b.cy)
  let e = await estado()
  assert.deepEqual([e.editando, e.sel, e.temEditor], [null, ['tit'], false])
  // Inside, on the text: the caret lands between the letters under the pointer.
  const ponto = await p.evaluate(() => {
    const p0 = document.querySelector('#stage .el[data-id="tit"] .pm p')
    const faixa = document.createRange()
    faixa.setStart(p0.firstChild, 6)
    faixa.setEnd(p0.firstChild, 7)
    const r = faixa.getBoundingClientRect()
    return [r.left + 1, r.top + r.height / 2]
  })
  await p.mouse.click(ponto[0], ponto[1])
  e = await estado()
  assert.deepEqual([e.editando, e.sel, e.temEditor, e.foco], [{ id: 'tit' }, ['tit'], true, true])
  await p.keyboard.type('X')
  await p.keyboard.press('Escape')
  assert.deepEqual((await corpoDe('tit')).paras, [{ runs: [{ t: 'TítuloX do caso' }] }])
  e = await estado()
  assert.deepEqual([e.editando, e.passo, e.temEditor, e.sel], [null, 'Digitar Texto', false, ['tit']])
  // One step brings the title back as it was.
  await p.evaluate(() => window.__slide.store.undo())
  assert.deepEqual((await corpoDe('tit')).paras, [{ runs: [{ t: 'Título do caso' }] }])
  assert.equal((await estado()).podeDesfazer, false)
})

test('a filled rectangle: the first press selects, a second click edits there, a double click edits at once', async () => {
  const forma = { ...newShape('rect', 200, 420, 240, 120), id: 'ret' }
  forma.tx.paras = [{ runs: [{ t: 'Prazo' }] }]
  await carregar([forma])
  const b = await caixaDe('ret')
  await p.mouse.click(b.cx, b.cy)
  let e = await estado()
  assert.deepEqual([e.editando, e.sel], [null, ['ret']])
  await p.mouse.click(b.cx, b.cy)
  e = await estado()
  assert.deepEqual([e.editando, e.temEditor, e.foco], [{ id: 'ret' }, true, true])
  // A press elsewhere on the slide leaves the edit without a step (nothing changed).
  const sl = await slideBox()
  await p.mouse.click(sl.x + 4, sl.y + 4)
  e = await estado()
  assert.deepEqual([e.editando, e.sel, e.podeDesfazer], [null, [], false])
  await p.mouse.dblclick(b.cx, b.cy)
  e = await estado()
  assert.deepEqual([e.editando, e.foco], [{ id: 'ret' }, true])
  await p.keyboard.press('End')
  await p.keyboard.type(' final')
  await p.keyboard.press('Escape')
  assert.deepEqual((await corpoDe('ret')).paras, [{ runs: [{ t: 'Prazo final' }] }])
})

test('a letter typed on a selected text-less rectangle gives it a white, centred 18 pt body holding that letter', async () => {
  const forma = { ...newShape('rect', 200, 420, 240, 120), id: 'ret' }
  delete forma.tx
  await carregar([forma])
  const b = await caixaDe('ret')
  await p.mouse.click(b.cx, b.cy)
  await p.keyboard.press('a')
  const e = await estado()
  assert.deepEqual([e.editando, e.foco], [{ id: 'ret' }, true])
  await p.keyboard.press('Escape')
  const tx = await corpoDe('ret')
  assert.deepEqual(tx, { paras: [{ runs: [{ t: 'a' }] }], anchor: 'm', ins: [9.6, 4.8, 9.6, 4.8], wrap: true, base: { sz: 18, c: '#ffffff', al: 'c' } })
  // Drawn white and centred.
  const visto = await p.evaluate(() => {
    const pp = document.querySelector('#stage .el[data-id="ret"] .pm p')
    const s = getComputedStyle(pp)
    return [s.color, s.textAlign, pp.textContent]
  })
  assert.deepEqual(visto, ['rgb(255, 255, 255)', 'center', 'a'])
})

test('an empty text box is removed when its edit ends; undo brings it back, a second undo removes it', async () => {
  await carregar()
  const id = await p.evaluate(() => {
    const el = window.__slide.acoes.addTextBox(300, 300)
    window.__slide.tela.enterEdit(el.id, undefined, 'end')
    return el.id
  })
  let e = await estado()
  assert.deepEqual([e.editando, e.foco], [{ id }, true])
  await p.keyboard.press('Escape')
  assert.equal(await elementoDe(id), null)
  e = await estado()
  assert.deepEqual([e.passo, e.sel], ['Digitar Texto', []])
  await p.evaluate(() => window.__slide.store.undo())
  assert.ok(await elementoDe(id))
  assert.equal((await estado()).passo, 'Caixa de Texto')
  await p.evaluate(() => window.__slide.store.undo())
  assert.equal(await elementoDe(id), null)
  // A box that grows with its text follows what is typed.
  const caixa = await p.evaluate(() => {
    const el = window.__slide.acoes.addTextBox(300, 300)
    window.__slide.tela.enterEdit(el.id, undefined, 'end')
    return el.id
  })
  const antes = await elementoDe(caixa)
  await p.keyboard.type('Cláusula primeira do contrato')
  await p.keyboard.press('Escape')
  const depois = await elementoDe(caixa)
  assert.equal(depois.tx.paras[0].runs[0].t, 'Cláusula primeira do contrato')
  assert.ok(depois.w > antes.w, `largura ${antes.w} -> ${depois.w}`)
})

test('Escape keeps the text as one step; an edit that changes nothing leaves no step; undo inside the editor is its own', async () => {
  await carregar()
  await p.evaluate(() => window.__slide.tela.enterEdit('tit', undefined, 'end'))
  await p.keyboard.press('Escape')
  assert.equal((await estado()).podeDesfazer, false)
  await p.evaluate(() => window.__slide.tela.enterEdit('tit', undefined, 'end'))
  await quadros()
  await p.keyboard.type(' novo')
  await p.waitForTimeout(700)
  await p.keyboard.press('Control+B')
  await p.keyboard.type('!')
  // Ctrl+Z inside the editor undoes the editor's own history.
  await p.keyboard.press('Control+Z')
  const desfeito = await p.evaluate(() => window.__slide.editorTexto.readEditor(window.__slide.tela.getEditor()))
  assert.deepEqual(desfeito, [{ runs: [{ t: 'Título do caso novo' }] }])
  assert.equal(await p.evaluate(() => window.__slide.casca.uiHooks.editorCanUndo()), true)
  await p.keyboard.type('?')
  await p.keyboard.press('Escape')
  assert.deepEqual((await corpoDe('tit')).paras, [{ runs: [{ t: 'Título do caso novo?' }] }])
  const passos = await p.evaluate(() => {
    const { store } = window.__slide
    const rotulo = store.undoLabel()
    store.undo()
    return [rotulo, store.canUndo()]
  })
  assert.deepEqual(passos, ['Digitar Texto', false])
  assert.deepEqual((await corpoDe('tit')).paras, [{ runs: [{ t: 'Título do caso' }] }])
})

test('Tab in the last cell adds exactly one row and edits its first cell; Shift+Tab in the first cell does nothing', async () => {
  const tabela = { ...newTable(2, 2, 200, 420, 400), id: 'tab' }
  await carregar([tabela])
  const b = await caixaDe('tab', [0, 0])
  await p.mouse.click(b.cx, b.cy)
  let e = await estado()
  assert.deepEqual([e.editando, e.cell, e.foco], [{ id: 'tab', cell: [0, 0] }, [0, 0, 0, 0], true])
  await p.keyboard.press('Shift+Tab')
  assert.deepEqual((await estado()).editando, { id: 'tab', cell: [0, 0] })
  await p.keyboard.type('Autor')
  await p.keyboard.press('Tab')
  await p.keyboard.type('Réu')
  await p.keyboard.press('Tab')
  await p.keyboard.type('x')
  await p.keyboard.press('Tab')
  e = await estado()
  assert.deepEqual(e.editando, { id: 'tab', cell: [1, 1] })
  await p.keyboard.press('Tab')
  e = await estado()
  const t = await elementoDe('tab')
  assert.equal(t.rows.length, 3)
  assert.deepEqual([e.editando, e.foco], [{ id: 'tab', cell: [2, 0] }, true])
  await p.keyboard.press('Shift+Tab')
  assert.deepEqual((await estado()).editando, { id: 'tab', cell: [1, 1] })
  await p.keyboard.press('Escape')
  const textos = (await elementoDe('tab')).cells.map((linha) => linha.map((cel) => cel.tx.paras.map((pp) => pp.runs.map((r) => r.t).join('')).join('/')))
  assert.deepEqual(textos, [['Autor', 'Réu'], ['x', ''], ['', '']])
  // Each cell's edit is its own step; the row has its own.
  const rotulos = await p.evaluate(() => {
    const { store } = window.__slide
    const lista = []
    while (store.canUndo()) { lista.push(store.undoLabel()); store.undo() }
    return lista
  })
  assert.deepEqual(rotulos, ['Tabela', 'Digitar Texto', 'Digitar Texto', 'Digitar Texto'])
})

test('Delete after a cell edit clears only that cell; with the table selected by its strip it deletes the table', async () => {
  const tabela = { ...newTable(2, 2, 200, 420, 400), id: 'tab' }
  tabela.cells.forEach((linha, r) => linha.forEach((cel, c) => { cel.tx.paras = [{ runs: [{ t: `c${r}${c}` }] }] }))
  await carregar([tabela])
  const b = await caixaDe('tab', [1, 0])
  await p.mouse.click(b.cx, b.cy)
  await p.keyboard.press('Escape')
  let e = await estado()
  assert.deepEqual([e.editando, e.cell, e.sel], [null, [1, 0, 1, 0], ['tab']])
  await p.keyboard.press('Delete')
  const textos = (await elementoDe('tab')).cells.map((linha) => linha.map((cel) => cel.tx.paras.map((pp) => pp.runs.map((r) => r.t).join('')).join('/')))
  assert.deepEqual(textos, [['c00', 'c01'], ['', 'c11']])
  assert.equal((await estado()).passo, 'Limpar Células')
  // The move strip selects the table alone, without a cell range (away from the resize handle on its middle).
  const t = await caixaDe('tab')
  await p.mouse.click(t.x - 2, t.y + t.h / 4)
  e = await estado()
  assert.deepEqual([e.sel, e.cell], [['tab'], null])
  await p.keyboard.press('Delete')
  assert.equal(await elementoDe('tab'), null)
})

// A 3 x 3 table whose cells read "c<row><column>"; `unir` merges (1, 1) with (1, 2).
function tabelaNomeada(unir = false) {
  const t = { ...newTable(3, 3, 200, 300, 480), id: 'tab' }
  t.cells.forEach((linha, r) => linha.forEach((cel, c) => { cel.tx.paras = [{ runs: [{ t: `c${r}${c}` }] }] }))
  if (unir) {
    t.cells[1][1].cs = 2
    t.cells[1][2].merged = true
  }
  return t
}
// The table's cells as "text" with the span and cover marks, or null when it is gone.
const celulasDe = async () => (await elementoDe('tab'))?.cells.map((linha) => linha.map((cel) => [
  cel.tx.paras.map((pp) => pp.runs.map((r) => r.t).join('')).join('/'), cel.merged ? 'coberta' : '', cel.rs ?? 1, cel.cs ?? 1,
].join(' '))) ?? null

test('a table command pressed on the ribbon while a cell is being edited gives the cells the same command gives after the edit', async () => {
  for (const [id, unir] of [
    ['rowAbove'], ['rowBelow'], ['colLeft'], ['colRight'], ['rowDelete'], ['colDelete'], ['cellMerge'], ['cellSplit', true], ['tblDelete'],
  ]) {
    // Without an edit in progress: the cell already holds the typed text and is the cell range.
    const esperada = tabelaNomeada(unir)
    esperada.cells[1][1].tx.paras = [{ runs: [{ t: 'c11 novo' }] }]
    await carregar([esperada])
    await p.evaluate((cmd) => {
      const { store, comandos } = window.__slide
      store.setSel(['tab'])
      store.S.cell = [1, 1, 1, 1]
      comandos.runCommand(cmd)
    }, id)
    const semEdicao = await celulasDe()

    // The same typed into cell (1, 1), and the command pressed before the edit ends.
    await carregar([tabelaNomeada(unir)])
    const b = await caixaDe('tab', [1, 1])
    await p.mouse.click(b.cx, b.cy)
    await p.keyboard.press('End')
    await p.keyboard.type(' novo')
    await p.click('#tabs .tab[data-tab="table"]')
    assert.deepEqual((await estado()).editando, { id: 'tab', cell: [1, 1] }, id)
    await p.click(`#ribbon .panel.active [data-cmd="${id}"]`)
    await quadros()
    assert.deepEqual(await celulasDe(), semEdicao, id)
    assert.equal((await estado()).temEditor, false, id)
  }
  assert.deepEqual(p.erros, [])
})

test('right-click: an unselected shape is selected and gets the element menu; inside the text being edited the web view keeps its own', async () => {
  const forma = { ...newShape('ellipse', 700, 420, 200, 120), id: 'eli' }
  await carregar([forma])
  const b = await caixaDe('eli')
  await p.mouse.click(b.cx, b.cy, { button: 'right' })
  const menu = await p.evaluate(() => [...document.querySelectorAll('.menu .mi .tx')].map((x) => x.textContent))
  assert.deepEqual(menu, ['Recortar', 'Copiar', 'Colar', 'Trazer para a Frente', 'Enviar para Trás', 'Duplicar', 'Editar Texto', 'Hiperlink…', 'Excluir'])
  assert.deepEqual((await estado()).sel, ['eli'])
  // "Editar Texto" starts editing.
  await p.evaluate(() => [...document.querySelectorAll('.menu .mi')].find((x) => x.textContent.includes('Editar Texto')))
  const item = await p.evaluateHandle(() => [...document.querySelectorAll('.menu .mi')].find((x) => x.textContent.includes('Editar Texto')))
  await item.asElement().click()
  assert.deepEqual((await estado()).editando, { id: 'eli' })
  // Inside the editor the page does not cancel the event.
  const cancelado = await p.evaluate(() => {
    const alvo = document.querySelector('#stage .ProseMirror')
    const r = alvo.getBoundingClientRect()
    const evento = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.left + 5, clientY: r.top + 5 })
    alvo.dispatchEvent(evento)
    return [evento.defaultPrevented, document.querySelectorAll('.menu').length]
  })
  assert.deepEqual(cancelado, [false, 0])
  await p.keyboard.press('Escape')
  // A table's menu holds the table entries first; the slide background offers a new slide.
  const tabela = { ...newTable(2, 2, 200, 420, 400), id: 'tab' }
  await carregar([tabela])
  const c = await caixaDe('tab', [1, 1])
  await p.mouse.click(c.cx, c.cy, { button: 'right' })
  const daTabela = await p.evaluate(() => [...document.querySelectorAll('.menu .mi .tx')].map((x) => x.textContent))
  assert.deepEqual(daTabela.slice(3, 12), ['Inserir Linha Acima', 'Inserir Linha Abaixo', 'Inserir Coluna à Esquerda', 'Inserir Coluna à Direita',
    'Excluir Linha', 'Excluir Coluna', 'Mesclar Células', 'Dividir Células', 'Excluir Tabela'])
  assert.deepEqual((await estado()).cell, [1, 1, 1, 1])
  await p.keyboard.press('Escape')
  const fundo = await slideBox()
  await p.mouse.click(fundo.r - 4, fundo.b - 4, { button: 'right' })
  assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('.menu .mi .tx')].map((x) => x.textContent)), ['Colar', 'Novo Slide', 'Layout', 'Formatar Plano de Fundo…', 'Linhas de Grade'])
  // "Layout" opens the layout gallery at the thumbnails pane; "Hiperlink…" of an element its dialog.
  await p.locator('.menu .mi .tx').getByText('Layout', { exact: true }).click()
  assert.equal(await p.evaluate(() => {
    const pop = document.querySelector('.popup.layout-pop')?.getBoundingClientRect()
    // Kept 4 px inside the window.
    return pop && Math.round(pop.left - Math.max(4, document.getElementById('thumbs').getBoundingClientRect().left))
  }), 0)
  await p.keyboard.press('Escape')
  await p.mouse.click(c.cx, c.cy, { button: 'right' })
  await p.locator('.menu .mi .tx').getByText('Hiperlink…', { exact: true }).click()
  await p.waitForSelector('.overlay .dialog')
  assert.equal(await p.textContent('.overlay .dh .t'), 'Inserir Hiperlink')
  await p.keyboard.press('Escape')
})

test('canvas keys: arrows move by 8, 1 with Shift or Ctrl, merged into one step; Tab walks the elements; Enter and F2 edit', async () => {
  const forma = { ...newShape('rect', 200, 420, 100, 100), id: 'ret' }
  await carregar([forma])
  const b = await caixaDe('ret')
  await p.mouse.click(b.cx, b.cy)
  for (const tecla of ['ArrowRight', 'ArrowRight', 'Shift+ArrowDown', 'Control+ArrowLeft', 'ArrowUp']) await p.keyboard.press(tecla)
  const el = await elementoDe('ret')
  assert.deepEqual([el.x, el.y], [200 + 16 - 1, 420 + 1 - 8])
  const passos = await p.evaluate(() => {
    const { store } = window.__slide
    const r = store.undoLabel()
    store.undo()
    return [r, store.canUndo()]
  })
  assert.deepEqual(passos, ['Mover', false])
  // Tab and Shift+Tab through the elements in z-order, wrapping.
  await p.keyboard.press('Tab')
  assert.deepEqual((await estado()).sel, ['tit'])
  await p.keyboard.press('Shift+Tab')
  assert.deepEqual((await estado()).sel, ['ret'])
  await p.keyboard.press('F2')
  assert.deepEqual((await estado()).editando, { id: 'ret' })
  await p.keyboard.press('Escape')
  // The editor has the keys as soon as editing starts, not a frame later: an Escape at once leaves it.
  assert.equal(await p.evaluate(() => {
    const { tela } = window.__slide
    tela.enterEdit('ret')
    return document.activeElement?.closest('.ProseMirror') != null
  }), true)
  await p.keyboard.press('Escape')
  await p.keyboard.press('Enter')
  assert.deepEqual((await estado()).editando, { id: 'ret' })
  await p.keyboard.press('Escape')
  await p.keyboard.press('Escape')
  assert.deepEqual((await estado()).sel, [])
  assert.deepEqual(p.erros, [])
})

test('typing 300 characters quickly: the 250 ms sync leaves the same text in the model as in the editor, quietly', async () => {
  await carregar()
  await p.evaluate(() => window.__slide.tela.enterEdit('corpo', undefined, 'end'))
  await quadros()
  const texto = 'O locatário pagará o aluguel até o quinto dia útil de cada mês, corrigido pelo índice acordado. '.repeat(4).slice(0, 300)
  await p.keyboard.type(texto, { delay: 2 })
  await p.waitForTimeout(400)
  const r = await p.evaluate(() => {
    const { store, tela, editorTexto } = window.__slide
    return {
      editor: editorTexto.readEditor(tela.getEditor()),
      modelo: store.S.pres.slides[0].els.find((el) => el.id === 'corpo').tx.paras,
      passos: store.canUndo(), sujo: store.S.dirty,
    }
  })
  assert.deepEqual(r.modelo, r.editor)
  assert.equal(r.modelo[0].runs[0].t, texto)
  assert.deepEqual([r.passos, r.sujo], [false, true])
  // The thumbnail already shows it.
  assert.match(await p.evaluate(() => document.querySelector('#thumbs .ti[data-i="0"] .tfs').textContent), /quinto dia útil/)
  await p.keyboard.press('Escape')
  assert.equal((await estado()).passo, 'Digitar Texto')
  assert.deepEqual(p.erros, [])
})

// Where a press lands that ends the edit of the title: its client point, and
// what must hold after it besides the title keeping every late key.
const PRESSOES_QUE_TERMINAM = [
  {
    nome: 'another box on the canvas',
    ponto: async () => caixaDe('corpo'),
    // The key typed after the press goes to the box it chose.
    depois: async () => assert.equal((await corpoDe('corpo')).paras.flatMap((q) => q.runs.map((r) => r.t)).join(''), 'X'),
  },
  {
    nome: 'the thumbnail of another slide',
    ponto: () => p.evaluate(() => {
      const r = document.querySelector('#thumbs .ti[data-i="1"] .tf').getBoundingClientRect()
      return { cx: r.left + r.width / 2, cy: r.top + r.height / 2 }
    }),
    depois: async () => assert.equal(await p.evaluate(() => window.__slide.store.S.cur), 1),
  },
  {
    nome: 'the ribbon button that adds a slide',
    ponto: () => p.evaluate(() => {
      document.querySelector('#tabs .tab[data-tab="home"]')?.click()
      const r = document.querySelector('#ribbon .panel.active [data-cmd="newSlide"]').getBoundingClientRect()
      return { cx: r.left + r.width / 2, cy: r.top + r.height / 2 }
    }),
    depois: async () => assert.deepEqual(await p.evaluate(() => [window.__slide.store.S.cur, window.__slide.store.S.pres.slides.length]), [1, 3]),
  },
]

for (const caso of PRESSOES_QUE_TERMINAM) {
  test(`keys typed before a press on ${caso.nome}, handed over after it, stay in the text they were typed in`, async () => {
    await carregar()
    const cdp = await p.context().newCDPSession(p)
    const tit = await caixaDe('tit')
    await p.mouse.click(tit.cx, tit.cy)
    await p.keyboard.press('End')
    await p.keyboard.type(' r')
    const alvo = await caso.ponto()
    // The press carries its own time; the keys after it carry older and newer ones, as a busy web view hands them over.
    const t = Date.now() / 1000
    for (const type of ['mousePressed', 'mouseReleased']) {
      await cdp.send('Input.dispatchMouseEvent', { type, x: alvo.cx, y: alvo.cy, button: 'left', clickCount: 1, timestamp: t })
    }
    const tecla = async (ch, quando) => {
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch, unmodifiedText: ch, timestamp: quando })
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch, timestamp: quando })
    }
    for (const [i, ch] of [...'apido'].entries()) await tecla(ch, t - 0.05 + i * 0.005)
    await tecla('X', t + 0.05)
    await p.keyboard.press('Escape')
    assert.equal((await corpoDe('tit')).paras[0].runs.map((r) => r.t).join(''), 'Título do caso rapido')
    await caso.depois()
    await cdp.detach()
    assert.deepEqual(p.erros, [])
  })
}

test('late keys join the undo step of the edit they were typed in', async () => {
  await carregar()
  const cdp = await p.context().newCDPSession(p)
  const tit = await caixaDe('tit')
  await p.mouse.click(tit.cx, tit.cy)
  await p.keyboard.press('End')
  await p.keyboard.type(' r')
  const corpo = await caixaDe('corpo')
  const t = Date.now() / 1000
  for (const type of ['mousePressed', 'mouseReleased']) {
    await cdp.send('Input.dispatchMouseEvent', { type, x: corpo.cx, y: corpo.cy, button: 'left', clickCount: 1, timestamp: t })
  }
  for (const [i, ch] of [...'apido'].entries()) {
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch, unmodifiedText: ch, timestamp: t - 0.05 + i * 0.005 })
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch, timestamp: t - 0.05 + i * 0.005 })
  }
  await p.keyboard.press('Escape')
  assert.equal((await corpoDe('tit')).paras[0].runs.map((r) => r.t).join(''), 'Título do caso rapido')
  // One step undoes the edit with its late keys.
  await p.keyboard.press('Control+z')
  assert.equal((await corpoDe('tit')).paras[0].runs.map((r) => r.t).join(''), 'Título do caso')
  await cdp.detach()
  assert.deepEqual(p.erros, [])
})
