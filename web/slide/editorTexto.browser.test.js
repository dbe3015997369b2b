// The text box editor in the presentation editor's built page: text bodies
// into editor documents and back through a real editor, Tab and Shift+Tab
// with real keys, the formatting operations inside the editor and on
// selected shapes and table cells, sizes, letter case, bullets, and what a
// pasted span may bring into the model.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js'
import { newPres, newShape, newTable, newTextBox } from './modelo.js'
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
  // A bare editor over a box of its own, outside the canvas.
  await p.evaluate(() => {
    window.abrir = (tx, tema) => {
      window.ed?.destroy()
      document.getElementById('caixaDeTeste')?.remove()
      const caixa = document.createElement('div')
      caixa.id = 'caixaDeTeste'
      caixa.className = 'sl sl-edit'
      caixa.style.cssText = 'position:fixed;left:20px;top:20px;width:600px;height:300px;z-index:9'
      caixa.innerHTML = '<div class="el editing" style="position:absolute;inset:0"><div class="tb"></div></div>'
      document.body.append(caixa)
      const { createTextEditor, ActiveText } = window.__slide.editorTexto
      window.ed = createTextEditor(caixa.querySelector('.tb'), tx, tema ?? window.__slide.store.S.pres.theme, false, {})
      ActiveText.ed = window.ed
      ActiveText.tx = tx
      return window.ed
    }
    // The editor's focus command puts its selection back on the next frame:
    // wait for it, or it lands over the selection a test sets meanwhile.
    window.focar = async (ed) => {
      ed.commands.focus()
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))
    }
    window.fechar = () => {
      window.ed?.destroy()
      window.ed = null
      document.getElementById('caixaDeTeste')?.remove()
      window.__slide.editorTexto.ActiveText.ed = null
      window.__slide.editorTexto.ActiveText.tx = null
    }
  })
})
after(async () => { await navegador?.close(); await servidor?.fechar() })

const hoje = () => {
  const d = new Date()
  const dois = (n) => String(n).padStart(2, '0')
  return `${dois(d.getDate())}/${dois(d.getMonth() + 1)}/${d.getFullYear()}`
}

/** Loads a presentation of one blank slide holding `els`, selected as `sel`, with cell range `cell`. */
async function carregar(els, { sel = [], cell = null } = {}) {
  const pres = newPres()
  pres.theme = buildTheme('office')
  pres.slides.push({ id: 's1', layout: 'blank', els })
  await p.evaluate(([dados, selecao, celula]) => {
    window.fechar()
    const { store } = window.__slide
    store.loadPres(dados)
    store.S.sel = selecao
    store.S.cell = celula
  }, [pres, sel, cell])
}

test('text bodies open in a real editor and read back as the same paragraphs', async () => {
  const casos = [
    ['a body without paragraphs', { paras: [] }, [{ runs: [] }], null],
    ['a line feed inside a run', { paras: [{ runs: [{ t: 'a\nb' }] }] }, [{ runs: [{ t: 'a\nb' }] }], ['a', '<br>', 'b']],
    ['a slide-number field', { paras: [{ runs: [{ t: 'Slide ' }, { t: '7', fld: 'slidenum' }] }] },
      [{ runs: [{ t: 'Slide ' }, { t: '', fld: 'slidenum' }] }], ['Slide ', '‹#›']],
    ['a date field without text', { paras: [{ runs: [{ t: '', fld: 'datetime' }] }] }, [{ runs: [{ t: '', fld: 'datetime' }] }], [hoje()]],
    ['marks and run styles', {
      paras: [{ al: 'c', lvl: 2, bu: 'disc', runs: [
        { t: 'tudo', b: true, i: true, u: true, s: true, va: 'sup', hl: '#00ff00', href: 'https://exemplo.com.br/', f: 'Georgia', sz: 20, c: '#123456' },
        { t: ' e nada' },
      ] }],
    }, null, null],
    ['paragraph fields other than level 0', { paras: [{ lvl: 0, al: 'r', lh: 1.5, sb: 6, sa: 3, ml: 30, ind: 12, sn: 4, runs: [{ t: 'x' }] }] },
      [{ al: 'r', lh: 1.5, sb: 6, sa: 3, ml: 30, ind: 12, sn: 4, runs: [{ t: 'x' }] }], null],
    ['a theme font becomes a concrete name', { paras: [{ runs: [{ t: 'T', f: 'major' }, { t: 'c', f: 'minor', sz: 12 }] }] },
      [{ runs: [{ t: 'T', f: 'Calibri Light' }, { t: 'c', f: 'Calibri', sz: 12 }] }], null],
  ]
  for (const [nome, tx, esperado, texto] of casos) {
    const r = await p.evaluate((corpo) => {
      const ed = window.abrir(corpo)
      const partes = []
      ed.view.dom.querySelectorAll('p').forEach((pp) => pp.childNodes.forEach((n) => partes.push(n.nodeName === 'BR' ? '<br>' : n.textContent)))
      return { paras: window.__slide.editorTexto.readEditor(ed), partes }
    }, tx)
    assert.deepEqual(r.paras, esperado ?? tx.paras, nome)
    if (texto) assert.deepEqual(r.partes.slice(0, texto.length), texto, nome)
  }
  await p.evaluate(() => window.fechar())
  assert.deepEqual(p.erros, [])
})

test('Tab and Shift+Tab: level at the start of a plain paragraph, a tab in its middle, level anywhere in a bulleted one, nothing past the ends', async () => {
  const casos = [
    ['start of a plain paragraph', {}, 0, 'Tab', { lvl: 1, runs: [{ t: 'abc' }] }],
    ['middle of a plain paragraph', {}, 2, 'Tab', { runs: [{ t: 'ab\tc' }] }],
    ['middle of a bulleted paragraph', { bu: 'disc' }, 2, 'Tab', { bu: 'disc', lvl: 1, runs: [{ t: 'abc' }] }],
    ['level 8', { lvl: 8, bu: 'disc' }, 1, 'Tab', { lvl: 8, bu: 'disc', runs: [{ t: 'abc' }] }],
    ['Shift+Tab at level 2', { lvl: 2 }, 1, 'Shift+Tab', { lvl: 1, runs: [{ t: 'abc' }] }],
    ['Shift+Tab at level 0', {}, 1, 'Shift+Tab', { runs: [{ t: 'abc' }] }],
  ]
  for (const [nome, para, deslocamento, tecla, esperado] of casos) {
    await p.evaluate(async ([pp, d]) => {
      const ed = window.abrir({ paras: [{ ...pp, runs: [{ t: 'abc' }] }], base: { sz: 18 } })
      await window.focar(ed)
      ed.commands.setTextSelection(1 + d)
    }, [para, deslocamento])
    await p.keyboard.press(tecla)
    const r = await p.evaluate(() => window.__slide.editorTexto.readEditor(window.ed))
    assert.deepEqual(r, [esperado], nome)
  }
  // A body whose base has bullets counts as bulleted.
  await p.evaluate(async () => {
    const ed = window.abrir({ paras: [{ runs: [{ t: 'abc' }] }], base: { bu: 'disc' } })
    await window.focar(ed)
    ed.commands.setTextSelection(3)
  })
  await p.keyboard.press('Tab')
  assert.deepEqual(await p.evaluate(() => window.__slide.editorTexto.readEditor(window.ed)), [{ lvl: 1, runs: [{ t: 'abc' }] }])
  // Bullets are drawn while editing, numbers counted per level.
  const rotulos = await p.evaluate(() => {
    const ed = window.abrir({ paras: [{ bu: 'n:1.', runs: [{ t: 'um' }] }, { bu: 'n:1.', runs: [{ t: 'dois', sz: 30, c: '#ff0000' }] }, { bu: 'square', runs: [{ t: 'x' }] }, { runs: [{ t: 'y' }] }] })
    return [...ed.view.dom.querySelectorAll('p')].map((pp) => [pp.dataset.bl ?? null, pp.dataset.bk ?? null, pp.style.getPropertyValue('--bc') || null])
  })
  assert.deepEqual(rotulos, [['1.', 'n', null], ['2.', 'n', '#ff0000'], ['▪', 's', null], [null, null, null]])
  await p.evaluate(() => window.fechar())
})

test('formatting inside the editor: marks on the selection, run styles merged, paragraphs touched by the selection', async () => {
  const r = await p.evaluate(() => {
    const T = window.__slide.editorTexto
    const ed = window.abrir({ paras: [{ runs: [{ t: 'primeiro' }] }, { runs: [{ t: 'segundo' }] }, { runs: [{ t: 'terceiro' }] }], base: { sz: 18 } })
    const passos = []
    ed.commands.setTextSelection({ from: 1, to: 9 })
    T.formatRuns({ b: true, sz: 24 })
    T.formatRuns({ c: '#ff0000' })
    passos.push(T.readEditor(ed)[0])
    T.formatRuns({ sz: null, sup: true })
    passos.push(T.readEditor(ed)[0])
    T.formatRuns({ sub: true, hl: '#00ffff' })
    passos.push(T.readEditor(ed)[0])
    T.formatRuns({ c: null, sub: false, hl: null, b: false })
    passos.push(T.readEditor(ed)[0])
    // A collapsed selection: the marks apply to what is typed next.
    ed.commands.setTextSelection(14)
    T.formatRuns({ i: true })
    ed.commands.insertContent('X')
    passos.push(T.readEditor(ed)[1])
    // The paragraphs the selection touches.
    ed.commands.setTextSelection({ from: 5, to: 13 })
    T.formatParagraphs({ al: 'c', lh: 1.5 })
    ed.commands.setTextSelection(25)
    T.formatParagraphs((pp) => { pp.lvl = 3 })
    passos.push(T.readEditor(ed).map(({ runs, ...resto }) => resto))
    ed.commands.setTextSelection(3)
    passos.push(T.formatState(window.__slide.store.S.pres.theme))
    return passos
  })
  assert.deepEqual(r[0], { runs: [{ t: 'primeiro', b: true, sz: 24, c: '#ff0000' }] })
  assert.deepEqual(r[1], { runs: [{ t: 'primeiro', b: true, va: 'sup', c: '#ff0000' }] })
  assert.deepEqual(r[2], { runs: [{ t: 'primeiro', b: true, va: 'sub', hl: '#00ffff', c: '#ff0000' }] })
  assert.deepEqual(r[3], { runs: [{ t: 'primeiro' }] })
  assert.deepEqual(r[4], { runs: [{ t: 'seg' }, { t: 'X', i: true }, { t: 'undo' }] })
  assert.deepEqual(r[5], [{ al: 'c', lh: 1.5 }, { al: 'c', lh: 1.5 }, { lvl: 3 }])
  assert.equal(r[6].al, 'c')
  assert.equal(r[6].bold, false)
  assert.equal(r[6].sz, 18)
  assert.equal(r[6].font, 'Calibri')
  await p.evaluate(() => window.fechar())
})

test('formatting selected shapes and cell ranges: one commit, base style kept or set, only the range touched', async () => {
  const caixa = { ...newTextBox(100, 100, 300, 80, 'um\ndois'), id: 'cx' }
  caixa.tx.base = { sz: 18, c: '#00ff00' }
  caixa.tx.paras[0].runs[0].c = '#ff0000'
  const forma = { ...newShape('ellipse', 500, 100, 200, 100), id: 'fo' }
  forma.tx.paras = [{ runs: [{ t: 'f', sz: 40 }] }]
  const tabela = { ...newTable(2, 2, 100, 400, 400), id: 'tb' }
  tabela.cells.forEach((linha, r) => linha.forEach((cel, c) => { cel.tx.paras = [{ runs: [{ t: `${r}${c}` }] }] }))
  await carregar([caixa, forma, tabela], { sel: ['cx', 'fo'] })
  const r = await p.evaluate(() => {
    const T = window.__slide.editorTexto
    const { store } = window.__slide
    const els = () => store.S.pres.slides[0].els
    const saida = {}
    T.formatRuns({ b: true })
    saida.negrito = structuredClone([els()[0].tx, els()[1].tx].map((tx) => [tx.base.b, tx.paras.flatMap((pp) => pp.runs.map((run) => run.b))]))
    saida.rotulo = store.undoLabel()
    T.formatRuns({ c: null, sz: 28 })
    saida.cor = structuredClone([els()[0].tx.base, els()[0].tx.paras[0].runs[0]])
    T.TEXT_COMMANDS.grow()
    saida.crescer = els()[0].tx.base.sz
    T.formatParagraphs({ al: 'r' })
    saida.paragrafo = [els()[0].tx.paras.map((pp) => pp.al), store.undoLabel()]
    T.changeCase('MAIÚSCULAS')
    saida.caixa = [els()[0].tx.paras.map((pp) => pp.runs.map((run) => run.t).join('')), store.undoLabel()]
    // A cell range of the second column only.
    store.S.sel = ['tb']
    store.S.cell = [0, 1, 1, 1]
    T.formatRuns({ i: true })
    T.setHyperlink('https://www.jus.br/', '')
    saida.celulas = els()[2].cells.map((linha) => linha.map((cel) => [cel.tx.paras[0].runs[0].i ?? false, cel.tx.paras[0].runs[0].href ?? null]))
    T.setTextAnchor('b')
    saida.ancora = [els()[2].cells.flat().map((cel) => cel.tx.anchor), store.undoLabel()]
    // Without a target nothing is committed.
    const passos = store.undoLabel()
    store.S.sel = []
    store.S.cell = null
    T.formatRuns({ b: true })
    T.formatParagraphs({ al: 'c' })
    saida.semAlvo = [store.undoLabel() === passos, T.formatState()]
    return saida
  })
  assert.deepEqual(r.negrito, [[true, [true, true]], [true, [true]]])
  assert.equal(r.rotulo, 'Fonte')
  assert.deepEqual(r.cor, [{ sz: 28, c: '#00ff00', b: true }, { t: 'um', b: true, sz: 28 }])
  assert.equal(r.crescer, 32)
  assert.deepEqual(r.paragrafo, [['r', 'r'], 'Parágrafo'])
  assert.deepEqual(r.caixa, [['UM', 'DOIS'], 'Maiúsculas e Minúsculas'])
  assert.deepEqual(r.celulas, [[[false, null], [true, 'https://www.jus.br/']], [[false, null], [true, 'https://www.jus.br/']]])
  assert.deepEqual(r.ancora, [['b', 'b', 'b', 'b'], 'Alinhar Texto'])
  assert.deepEqual(r.semAlvo, [true, null])
})

test('sizes: grow and shrink step through the offered sizes', async () => {
  const r = await p.evaluate(() => {
    const { sizeUp, sizeDown } = window.__slide.editorTexto
    return {
      acima: [18, 10.5, 96, 100, 7].map(sizeUp),
      abaixo: [11, 8, 1, 20, 100].map(sizeDown),
    }
  })
  assert.deepEqual(r.acima, [20, 11, 106, 110, 8])
  assert.deepEqual(r.abaixo, [10.5, 7, 1, 18, 96])
})

test('letter case: the five transforms, accented words, inside the editor with marks kept, fields left alone', async () => {
  const tabela = [
    ['Primeira letra da sentença em maiúscula.', 'HELLO. WORLD', 'Hello. World'],
    ['aLTERNAR mAIÚSCULAS/mINÚSCULAS', 'Hello', 'hELLO'],
    ['Colocar Cada Palavra em Maiúscula', 'o rio', 'O Rio'],
    ['Primeira letra da sentença em maiúscula.', 'ÁGUA É VIDA! ÉTICA', 'Água é vida! Ética'],
    ['Colocar Cada Palavra em Maiúscula', 'ÁGUA É', 'Água É'],
    ['MAIÚSCULAS', 'ação', 'AÇÃO'],
    ['minúsculas', 'AÇÃO Ü', 'ação ü'],
    ['aLTERNAR mAIÚSCULAS/mINÚSCULAS', 'Ação', 'aÇÃO'],
  ]
  const r = await p.evaluate((casos) => casos.map(([rotulo, texto]) => window.__slide.editorTexto.CASE_TRANSFORMS[rotulo](texto)), tabela)
  assert.deepEqual(r, tabela.map((c) => c[2]))
  const noEditor = await p.evaluate(() => {
    const T = window.__slide.editorTexto
    const ed = window.abrir({ paras: [{ runs: [{ t: 'o ' }, { t: 'rio', b: true }, { t: ' doce ' }, { t: '', fld: 'slidenum' }] }] })
    // A collapsed selection takes the word around the cursor.
    ed.commands.setTextSelection(8)
    T.changeCase('MAIÚSCULAS')
    const palavra = T.readEditor(ed)
    ed.commands.selectAll()
    T.changeCase('Colocar Cada Palavra em Maiúscula')
    return [palavra, T.readEditor(ed)]
  })
  assert.deepEqual(noEditor[0], [{ runs: [{ t: 'o ' }, { t: 'rio', b: true }, { t: ' DOCE ' }, { t: '', fld: 'slidenum' }] }])
  // Each text node counts as a text of its own.
  assert.deepEqual(noEditor[1], [{ runs: [{ t: 'O ' }, { t: 'Rio', b: true }, { t: ' Doce ' }, { t: '', fld: 'slidenum' }] }])
  await p.evaluate(() => window.fechar())
})

test('bullets and numbering toggle by the state of the first target', async () => {
  const casos = [
    ['bullets', 'n:1.', 'disc'],
    ['bullets', 'disc', 'none'],
    ['bullets', 'none', 'disc'],
    ['numbering', 'disc', 'n:1.'],
    ['numbering', 'n:a)', 'none'],
  ]
  for (const [comando, antes, depois] of casos) {
    const caixa = { ...newTextBox(100, 100, 300, 80, 'item'), id: 'cx' }
    caixa.tx.paras[0].bu = antes
    await carregar([caixa], { sel: ['cx'] })
    const bu = await p.evaluate((nome) => {
      window.__slide.editorTexto.TEXT_COMMANDS[nome]()
      return window.__slide.store.S.pres.slides[0].els[0].tx.paras[0].bu
    }, comando)
    assert.equal(bu, depois, `${comando} em ${antes}`)
  }
})

test('pasted spans: sizes, colours and fonts reach the run style only when they are plain values', async () => {
  const html = '<p>' +
    '<span style="font-size:16px">a</span>' +
    '<span style="font-size:14pt">b</span>' +
    '<span style="color: rgb(255, 0, 0)">c</span>' +
    '<span style="color:#ABC">d</span>' +
    '<span style="font-family: \'Book Antiqua\', serif">e</span>' +
    '<span style="font-family: &quot;Ar}ial{&quot;, serif">f</span>' +
    '<span style="color: expression(alert(1)); font-size: 12px">g</span>' +
    '<span style="font-size: calc(1px + 999px)">k</span><span style="font-size:-4pt">l</span><span style="font-size:calc(20pt * var(--fs, 1))">m</span>' +
    '<mark style="background-color: url(javascript:alert(1))">h</mark>' +
    '<a href="javascript:alert(1)">i</a>' +
    '</p><p data-lvl="2" style="text-align:center">j</p>'
  const r = await p.evaluate((conteudo) => {
    const ed = window.abrir({ paras: [{ runs: [] }] })
    ed.view.pasteHTML(conteudo)
    return window.__slide.editorTexto.readEditor(ed)
  }, html)
  assert.deepEqual(r, [
    { runs: [{ t: 'a', sz: 12 }, { t: 'b', sz: 14 }, { t: 'c', c: '#ff0000' }, { t: 'd', c: '#ABC' }, { t: 'e', f: 'Book Antiqua' }, { t: 'f' }, { t: 'g', sz: 9 }, { t: 'kl' }, { t: 'm', sz: 20 }, { t: 'h', hl: '#ffff00' }, { t: 'i' }] },
    { lvl: 2, al: 'c', runs: [{ t: 'j' }] },
  ])
  await p.evaluate(() => window.fechar())
})

test('the installed fonts are those of the offered list the machine has, in order', async () => {
  await p.evaluate(() => document.fonts.ready.then(() => new Promise((ok) => setTimeout(ok, 0))))
  const r = await p.evaluate(() => {
    const { installedFonts, FONT_LIST, detectFonts } = window.__slide.editorTexto
    return { lista: [...installedFonts], de_novo: [...detectFonts()], todas: [...FONT_LIST] }
  })
  assert.ok(r.lista.length > 0, 'no font found')
  assert.deepEqual(r.lista, r.de_novo)
  assert.ok(r.lista.every((f) => r.todas.includes(f)))
  assert.deepEqual(r.lista, [...r.lista].sort((a, b) => a.localeCompare(b, 'pt-BR')))
  assert.deepEqual(p.erros, [])
})
