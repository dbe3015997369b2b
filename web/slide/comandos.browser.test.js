// The presentation editor's command layer on the built page in chromium:
// the keyboard map's two tables, keys that stay with fields and dialogs,
// the clipboard events with the signature rule, the notes box, the drag
// reorder of the pane, the word count, and saving with its questions and
// its states (the browser's save picker replaced by a recording one).
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js'
import { newPres, newTable, newTextBox } from './modelo.js'
import { slideFromLayout } from './layouts.js'
import { buildTheme } from './temas.js'

let servidor, navegador
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador() })
after(async () => { await navegador?.close(); await servidor?.fechar() })

/** `n` slides s1..sN, each with a title and the text box "caixaK" holding "abc". */
function apresentacao(n) {
  const pres = newPres()
  pres.theme = buildTheme('sobriedade')
  for (let i = 0; i < n; i++) {
    const slide = slideFromLayout('titleOnly', pres)
    slide.id = `s${i + 1}`
    slide.els[0].id = `titulo${i + 1}`
    slide.els[0].tx.paras = [{ runs: [{ t: `Slide ${i + 1}` }] }]
    slide.els.push({ ...newTextBox(100, 400, 300, 60, 'abc'), id: `caixa${i + 1}` })
    pres.slides.push(slide)
  }
  return pres
}

async function pagina({ plataforma } = {}) {
  const ctx = await navegador.newContext({ viewport: { width: 1280, height: 760 } })
  const p = await ctx.newPage()
  p.erros = []
  p.on('pageerror', (e) => p.erros.push(String(e)))
  await p.goto(`${servidor.url}/slide.html`)
  await p.waitForFunction(() => window.__slide)
  if (plataforma === 'mac') await p.evaluate(() => { window.__slide.comandos.plataforma.mac = true })
  return p
}

const quadros = (p) => p.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))))

/** Loads `pres` unchanged, selects the box of slide 1 on the canvas and gives the page the keys. */
async function preparar(p, pres = apresentacao(3)) {
  await p.evaluate(async (dados) => {
    const { store } = window.__slide
    store.loadPres(dados)
    store.S.dirty = false
    store.S.zone = 'canvas'
    store.setSel(['caixa1'])
    document.activeElement?.blur()
    await window.__slide.thumbsReady()
  }, pres)
  await quadros(p)
}

// What a key changed: the first run of caixa1 on slide 1, its paragraph, counts and the selection.
const estado = (p) => p.evaluate(() => {
  const { S } = window.__slide.store
  const caixa = S.pres.slides[0]?.els.find((el) => el.id === 'caixa1')
  return {
    run: caixa?.tx.paras[0].runs[0], al: caixa?.tx.paras[0].al ?? null, slides: S.pres.slides.length,
    els: S.pres.slides[S.cur]?.els.length, sel: [...S.sel], slideSel: [...S.slideSel], cur: S.cur,
    overlay: document.querySelector('.overlay .dh')?.textContent ?? null,
  }
})

/** Replaces the browser's save picker by one that records what it was asked and writes nowhere. */
const gravadorDeSalvamento = (p) => p.evaluate(() => {
  window.__pedidos = []
  window.showSaveFilePicker = async (o) => {
    window.__pedidos.push(o.suggestedName)
    return { name: o.suggestedName, createWritable: async () => ({ write: async () => {}, close: async () => {} }) }
  }
})

test('Windows keyboard map: Ctrl+N bold and Ctrl+Shift+N nothing, Ctrl+S underline, Ctrl+B save, alignments, new slide, undo and redo, duplicates, sizes, select all by zone', async () => {
  const p = await pagina()
  await gravadorDeSalvamento(p)
  const casos = [
    // [name, keys, expected change of the state]
    ['Ctrl+N', ['Control+n'], (e) => e.run.b === true],
    ['Ctrl+Shift+N', ['Control+Shift+N'], (e) => e.run.b === undefined],
    ['Ctrl+I', ['Control+i'], (e) => e.run.i === true],
    ['Ctrl+S', ['Control+s'], (e) => e.run.u === true],
    ['Ctrl+E', ['Control+e'], (e) => e.al === 'c'],
    ['Ctrl+J', ['Control+j'], (e) => e.al === 'j'],
    ['Ctrl+Q', ['Control+q'], (e) => e.al === 'l'],
    ['Ctrl+G', ['Control+g'], (e) => e.al === 'r'],
    ['Ctrl+=', ['Control+Equal'], (e) => e.run.va === 'sub'],
    ['Ctrl++', ['Control+Shift+Equal'], (e) => e.run.va === 'sup'],
    ['Ctrl+Shift+>', ['Control+Shift+Period'], (e) => e.run.sz === 20],
    ['Ctrl+Shift+<', ['Control+Shift+Comma'], (e) => e.run.sz === 16],
    ['Ctrl+.', ['Control+Period'], (e) => e.run.sz === undefined],
    ['Ctrl+M', ['Control+m'], (e) => e.slides === 4],
    ['Ctrl+Z', ['Control+n', 'Control+z'], (e) => e.run.b === undefined],
    ['Ctrl+Y', ['Control+n', 'Control+z', 'Control+y'], (e) => e.run.b === true],
    ['Ctrl+R', ['Control+n', 'Control+z', 'Control+r'], (e) => e.run.b === true],
    ['Ctrl+D', ['Control+d'], (e) => e.els === 3 && e.slides === 3],
    ['Ctrl+Shift+D', ['Control+Shift+D'], (e) => e.slides === 4],
    ['Ctrl+T', ['Control+t'], (e) => e.sel.length === 2],
  ]
  for (const [nome, teclas, esperado] of casos) {
    await preparar(p)
    for (const t of teclas) await p.keyboard.press(t)
    await quadros(p)
    const e = await estado(p)
    assert.ok(esperado(e), `${nome}: ${JSON.stringify(e)}`)
  }
  // Ctrl+B saves: the picker is asked with the title as the name.
  await preparar(p)
  await p.keyboard.press('Control+b')
  await p.waitForFunction(() => window.__pedidos.length === 1)
  assert.deepEqual(await p.evaluate(() => window.__pedidos), ['Apresentação1.pptx'])
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Salvo neste PC')
  // The toast of the save does not keep the keys from the map.
  assert.equal(await p.evaluate(() => document.querySelector('.toast.show')?.textContent), 'Apresentação salva: Apresentação1.pptx')
  // F12 with any modifier saves under a new name, even with a file.
  await p.keyboard.press('Control+F12')
  await p.waitForFunction(() => window.__pedidos.length === 2)
  // In the thumbnails zone Ctrl+D duplicates the selected slides and Ctrl+T selects them all.
  await preparar(p)
  await p.evaluate(() => { const { S } = window.__slide.store; S.zone = 'thumbs'; S.slideSel = [0, 1] })
  await p.keyboard.press('Control+d')
  assert.equal((await estado(p)).slides, 5)
  await p.keyboard.press('Control+t')
  assert.deepEqual((await estado(p)).slideSel, [0, 1, 2, 3, 4])
  // Ctrl+O: a new presentation; with changes it asks first, and "Cancelar" keeps the document.
  await preparar(p)
  await p.keyboard.press('Control+n')
  await p.keyboard.press('Control+o')
  await p.waitForSelector('.overlay')
  assert.equal((await estado(p)).overlay.trim().startsWith('Nova apresentação'), true)
  // A dialog keeps the keys from the map.
  await p.keyboard.press('Control+m')
  assert.equal((await estado(p)).slides, 3)
  await p.click('.overlay button:has-text("Cancelar")')
  assert.equal((await estado(p)).slides, 3)
  await p.keyboard.press('Control+o')
  await p.click('.overlay button:has-text("Continuar sem salvar")')
  await p.waitForFunction(() => window.__slide.store.S.pres.slides.length === 1)
  // Keys typed in the notes box stay there; so do keys typed in a field of the window.
  for (const campo of ['#notesTa', '#cmdSearch']) {
    await preparar(p)
    await p.click(campo)
    await p.keyboard.press('Control+n')
    await p.keyboard.press('Control+m')
    const e = await estado(p)
    assert.deepEqual([e.run.b, e.slides], [undefined, 3], campo)
  }
  assert.deepEqual(p.erros, [])
  await p.context().close()
})

test('Ctrl+Z inside the text being edited is the editor\'s own undo, not the document\'s', async () => {
  const p = await pagina()
  await preparar(p)
  await p.keyboard.press('Control+m')
  await p.evaluate(() => { window.__slide.store.gotoSlide(0); window.__slide.tela.enterEdit('caixa1', undefined, 'end') })
  await p.keyboard.type('xy')
  await p.keyboard.press('Control+z')
  await p.evaluate(() => window.__slide.tela.exitEdit())
  const e = await estado(p)
  // The new slide is still there: the document undo did not run.
  assert.equal(e.slides, 4)
  assert.notEqual(e.run.t, 'abcxy')
  assert.deepEqual(p.erros, [])
  await p.context().close()
})

test('macOS keyboard map: Cmd+B/I/U, Cmd+S saves, Cmd+N and Cmd+Shift+N, Cmd+Shift+Z redoes, Cmd+A by zone', async () => {
  const p = await pagina({ plataforma: 'mac' })
  await gravadorDeSalvamento(p)
  const casos = [
    ['Cmd+B', ['Meta+b'], (e) => e.run.b === true],
    ['Cmd+I', ['Meta+i'], (e) => e.run.i === true],
    ['Cmd+U', ['Meta+u'], (e) => e.run.u === true],
    ['Ctrl+N does nothing', ['Control+n'], (e) => e.run.b === undefined],
    ['Cmd+Shift+N', ['Meta+Shift+N'], (e) => e.slides === 4],
    ['Cmd+Shift+Z', ['Meta+b', 'Meta+z', 'Meta+Shift+Z'], (e) => e.run.b === true],
    ['Cmd+Z', ['Meta+b', 'Meta+z'], (e) => e.run.b === undefined],
    ['Cmd+A', ['Meta+a'], (e) => e.sel.length === 2],
    ['Cmd+E', ['Meta+e'], (e) => e.al === 'c'],
  ]
  for (const [nome, teclas, esperado] of casos) {
    await preparar(p)
    for (const t of teclas) await p.keyboard.press(t)
    await quadros(p)
    const e = await estado(p)
    assert.ok(esperado(e), `${nome}: ${JSON.stringify(e)}`)
  }
  await preparar(p)
  await p.keyboard.press('Meta+s')
  await p.waitForFunction(() => window.__pedidos.length === 1)
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Salvo neste PC')
  await preparar(p)
  await p.keyboard.press('Meta+n')
  await p.waitForFunction(() => window.__slide.store.S.pres.slides.length === 1)
  assert.deepEqual(p.erros, [])
  await p.context().close()
})

/** Dispatches a clipboard event of `tipo` with a DataTransfer filled by `dados` ({texto, png}). */
const areaDeTransferencia = (p, tipo, dados = {}) => p.evaluate(async ([t, d]) => {
  const dt = new DataTransfer()
  if (d.texto !== undefined) dt.setData('text/plain', d.texto)
  if (d.arquivo) {
    const bytes = Uint8Array.from(atob(d.arquivo), (c) => c.charCodeAt(0))
    dt.items.add(new File([bytes], 'x.png', { type: 'image/png' }))
  }
  const e = new ClipboardEvent(t, { clipboardData: dt, bubbles: true, cancelable: true })
  document.body.dispatchEvent(e)
  await new Promise((ok) => setTimeout(ok, 100))
  return { cancelado: e.defaultPrevented, texto: dt.getData('text/plain') }
}, [tipo, dados])

// A 1 x 1 PNG.
const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=='

test('clipboard events: copy puts the signature, paste decides between the editor\'s clipboard and other text, two pastes cascade, pictures and plain text', async () => {
  const p = await pagina()
  await preparar(p)
  const copia = await areaDeTransferencia(p, 'copy')
  assert.equal(copia.cancelado, true)
  assert.equal(copia.texto, 'abc')
  const posicoes = () => p.evaluate(() => window.__slide.store.S.pres.slides[0].els.map((el) => [el.type, el.x, el.y]))
  // The signature on the system clipboard, or nothing there: the editor's own elements, each paste further down.
  await areaDeTransferencia(p, 'paste', { texto: 'abc' })
  await areaDeTransferencia(p, 'paste', { texto: '' })
  const [, , um, dois] = await posicoes()
  assert.ok(um && dois && dois[1] > um[1] && dois[2] > um[2], JSON.stringify(await posicoes()))
  // Other text wins over the editor's clipboard and enters as text, markup included.
  await areaDeTransferencia(p, 'paste', { texto: '<b>Prazo</b> de 15 dias' })
  const colado = await p.evaluate(() => {
    const els = window.__slide.store.S.pres.slides[0].els
    return { n: els.length, texto: els.at(-1).tx.paras.map((pa) => pa.runs.map((r) => r.t).join('')), rotulo: window.__slide.store.undoLabel() }
  })
  assert.deepEqual(colado, { n: 5, texto: ['<b>Prazo</b> de 15 dias'], rotulo: 'Colar' })
  // Slides copied in the thumbnails zone paste as slides after the current one.
  await p.evaluate(() => { const { S } = window.__slide.store; S.zone = 'thumbs'; S.slideSel = [1, 2] })
  const sig = (await areaDeTransferencia(p, 'copy')).texto
  await areaDeTransferencia(p, 'paste', { texto: sig })
  assert.equal((await estado(p)).slides, 5)
  // A picture file is added as a picture; one that does not decode is dropped silently.
  await p.evaluate(() => { const { S } = window.__slide.store; S.zone = 'canvas'; window.__slide.store.gotoSlide(0) })
  const antes = (await estado(p)).els
  await areaDeTransferencia(p, 'paste', { arquivo: PNG })
  await areaDeTransferencia(p, 'paste', { arquivo: btoa('isto não é um PNG') })
  const depois = await p.evaluate(() => window.__slide.store.S.pres.slides[0].els.filter((el) => el.type === 'image').length)
  assert.deepEqual([(await estado(p)).els - antes, depois], [1, 1])
  // Fields keep their own clipboard.
  await p.click('#notesTa')
  const noCampo = await p.evaluate(() => {
    const e = new ClipboardEvent('paste', { clipboardData: new DataTransfer(), bubbles: true, cancelable: true })
    document.getElementById('notesTa').dispatchEvent(e)
    return e.defaultPrevented
  })
  assert.equal(noCampo, false)
  assert.deepEqual(p.erros, [])
  await p.context().close()
})

test('notes: stored on the slide typed on even after a quick move, consecutive stores are one undo step', async () => {
  const p = await pagina()
  await preparar(p, apresentacao(5))
  await p.evaluate(() => window.__slide.store.gotoSlide(1))
  await quadros(p)
  await p.click('#notesTa')
  await p.keyboard.type('Prazo')
  await p.click('#thumbs .ti[data-i="4"]')
  await p.waitForTimeout(900)
  const notas = await p.evaluate(() => window.__slide.store.S.pres.slides.map((s) => s.notes ?? ''))
  assert.deepEqual(notas, ['', 'Prazo', '', '', ''])
  assert.equal(await p.evaluate(() => window.__slide.store.undoLabel()), 'Anotações')

  await p.evaluate(() => window.__slide.store.gotoSlide(0))
  await quadros(p)
  // Two stores close together (leaving the field stores at once) are one
  // step: the page's clock stands still, so a loaded machine's slow keys
  // do not part them.
  await p.clock.setFixedTime(Date.now() + 5000)
  await p.click('#notesTa')
  await p.keyboard.type('a')
  await p.evaluate(() => {
    const campo = document.getElementById('notesTa')
    campo.blur()
    campo.focus()
  })
  await p.keyboard.type('b')
  await p.evaluate(() => document.getElementById('notesTa').blur())
  assert.equal(await p.evaluate(() => window.__slide.store.S.pres.slides[0].notes), 'ab')
  await p.evaluate(() => window.__slide.store.undo())
  assert.equal(await p.evaluate(() => window.__slide.store.S.pres.slides[0].notes ?? ''), '')
  assert.deepEqual(p.erros, [])
  await p.context().close()
})

test('dragging slides 1 and 2 below the last moves them to the end; a press without 5 px of movement does not reorder', async () => {
  const p = await pagina()
  await preparar(p, apresentacao(5))
  const ordem = () => p.evaluate(() => window.__slide.store.S.pres.slides.map((s) => s.id))
  const centro = (i) => p.evaluate((k) => {
    const r = document.querySelector(`#thumbs .ti[data-i="${k}"]`).getBoundingClientRect()
    return [r.left + r.width / 2, r.top + r.height / 2, r.bottom]
  }, i)
  const [x1, y1] = await centro(1)
  const [x2, y2] = await centro(2)
  await p.mouse.click(x1, y1)
  await p.keyboard.down('Shift')
  await p.mouse.click(x2, y2)
  await p.keyboard.up('Shift')
  // A press that moves 3 px is a click.
  await p.mouse.move(x1, y1)
  await p.mouse.down()
  await p.mouse.move(x1 + 3, y1)
  await p.mouse.up()
  assert.deepEqual(await ordem(), ['s1', 's2', 's3', 's4', 's5'])
  await p.evaluate(() => { window.__slide.store.S.slideSel = [1, 2] })
  const pane = await p.evaluate(() => document.getElementById('thumbs').getBoundingClientRect().bottom)
  const [, , fundo] = await centro(4)
  await p.mouse.move(x1, y1)
  await p.mouse.down()
  await p.mouse.move(x1, y1 + 20, { steps: 2 })
  await p.mouse.move(x1, Math.min(fundo + 10, pane - 40), { steps: 4 })
  await p.mouse.up()
  assert.deepEqual(await ordem(), ['s1', 's4', 's5', 's2', 's3'])
  assert.deepEqual(p.erros, [])
  await p.context().close()
})

test('word count over every slide and element, notes left out', async () => {
  const p = await pagina()
  const pres = apresentacao(1)
  pres.slides[0].els[0].tx.paras = [{ runs: [{ t: 'Contrato de' }] }, { runs: [{ t: 'Locação' }] }]
  pres.slides[0].els[1].tx.paras = [{ runs: [{ t: 'Página ' }, { fld: 'slidenum', t: '1' }] }]
  const tabela = newTable(1, 2, 0, 0, 400)
  tabela.cells[0][0].tx.paras = [{ runs: [{ t: 'a b' }] }]
  tabela.cells[0][1].tx.paras = [{ runs: [{ t: 'c' }] }]
  pres.slides[0].els.push(tabela)
  pres.slides[0].notes = 'não contam'
  await preparar(p, pres)
  const c = await p.evaluate(() => window.__slide.comandos.countWords(window.__slide.store.S.pres))
  // "Contrato de Locação" + "Página ‹#›" + "a b c".
  assert.deepEqual(c, { slides: 1, palavras: 8, semEspacos: 17 + 9 + 3, comEspacos: 19 + 10 + 5 })
  await p.context().close()
})

test('saving: state texts, the overwrite question for an opened file, a cancelled picker, changes made while the file is written stay unsaved', async () => {
  const p = await pagina()
  await preparar(p)
  const salvar = (comoNovo = false) => p.evaluate((n) => window.__slide.ciclo.savePresentation(n), comoNovo)
  const situacao = () => p.evaluate(() => ({
    estado: document.getElementById('saveState').textContent, sujo: window.__slide.store.S.dirty,
    titulo: window.__slide.DocFile.title, toast: document.querySelector('.toast.show')?.textContent ?? null,
  }))
  // A cancelled picker: no toast, the state tells the changes.
  await p.evaluate(() => {
    window.showSaveFilePicker = async () => { throw new DOMException('cancelado', 'AbortError') }
    window.__slide.store.commit('x', () => { window.__slide.store.S.pres.slides[0].els[1].tx.paras[0].runs[0].t = 'Petição' })
  })
  // The draft's own timer may have written the changes meanwhile: either text says they are in no file.
  const naoSalvo = (s) => ({ ...s, estado: s.estado === 'Rascunho salvo' ? 'Não salvo' : s.estado })
  assert.equal(await salvar(), false)
  assert.deepEqual(naoSalvo(await situacao()), { estado: 'Não salvo', sujo: true, titulo: 'Apresentação1', toast: null })

  // Changes made while the writer's copy is being written keep the document unsaved.
  await p.evaluate(() => {
    window.__escritas = []
    window.showSaveFilePicker = async (o) => ({
      name: o.suggestedName,
      createWritable: async () => ({
        write: async (blob) => {
          window.__escritas.push(blob.size)
          if (window.__durante) window.__durante()
        },
        close: async () => {},
      }),
    })
    window.__durante = () => window.__slide.acoes.addSlide()
  })
  assert.equal(await salvar(), true)
  assert.deepEqual(naoSalvo(await situacao()), { estado: 'Não salvo', sujo: true, titulo: 'Apresentação1', toast: 'Apresentação salva: Apresentação1.pptx' })
  await p.evaluate(() => { window.__durante = null })
  assert.equal(await salvar(), true)
  assert.deepEqual((await situacao()).estado, 'Salvo neste PC')
  assert.equal((await situacao()).sujo, false)

  // An opened file is asked about before it is overwritten; "Substituir o original" is not asked again.
  await p.evaluate(() => {
    window.__gravadoNoOriginal = 0
    const handle = { name: 'Original.pptx', createWritable: async () => ({ write: async () => { window.__gravadoNoOriginal += 1 }, close: async () => {} }) }
    const { DocFile } = window.__slide
    Object.assign(DocFile, { ref: { name: 'Original.pptx', handle }, imported: true, overwriteOk: false, title: 'Original' })
    window.__slide.store.commit('x', () => { window.__slide.store.S.pres.slides[0].els[1].tx.paras[0].runs[0].t = 'Recurso' })
  })
  const pergunta = salvar()
  await p.waitForSelector('.overlay')
  const botoes = await p.evaluate(() => [...document.querySelectorAll('.overlay .df button')].map((b) => b.textContent))
  assert.deepEqual(botoes, ['Salvar uma cópia', 'Substituir o original', 'Cancelar'])
  await p.click('.overlay button:has-text("Substituir o original")')
  assert.equal(await pergunta, true)
  assert.equal(await salvar(), true)
  assert.equal(await p.evaluate(() => window.__gravadoNoOriginal), 2)
  assert.equal(await p.evaluate(() => document.querySelectorAll('.overlay').length), 0)
  // "Salvar uma cópia" asks for a place; the copy is then the document's file, made here.
  await p.evaluate(() => Object.assign(window.__slide.DocFile, { imported: true, overwriteOk: false }))
  const segunda = salvar()
  await p.waitForSelector('.overlay')
  await p.click('.overlay button:has-text("Salvar uma cópia")')
  assert.equal(await segunda, true)
  assert.deepEqual(await p.evaluate(() => [window.__slide.DocFile.ref.name, window.__slide.DocFile.imported, window.__gravadoNoOriginal]),
    ['Original.pptx', false, 2])
  assert.deepEqual(p.erros, [])
  await p.context().close()
})

test('confirmDiscard: unchanged true at once; with changes "Continuar sem salvar" true, "Cancelar" and Escape false', async () => {
  const p = await pagina()
  await preparar(p)
  assert.equal(await p.evaluate(() => window.__slide.ciclo.confirmDiscard('Nova apresentação')), true)
  await p.evaluate(() => { window.__slide.store.S.dirty = true })
  for (const [acao, esperado] of [['Continuar sem salvar', true], ['Cancelar', false], ['Escape', false]]) {
    const r = p.evaluate(() => window.__slide.ciclo.confirmDiscard('Nova apresentação'))
    await p.waitForSelector('.overlay')
    if (acao === 'Escape') await p.keyboard.press('Escape')
    else await p.click(`.overlay button:has-text("${acao}")`)
    assert.equal(await r, esperado, acao)
  }
  await p.context().close()
})
