// The presentation editor's small dialogs on the built page in chromium:
// header and footer, slide size, font, paragraph, crop, table size,
// gradient, hyperlink and the symbol grid, each from its control, with what
// its answers do to the presentation.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js'
import { newImage, newPres, newTextBox } from './modelo.js'
import { slideFromLayout } from './layouts.js'
import { buildTheme } from './temas.js'

let servidor, navegador, p
before(async () => {
  servidor = await servirWeb()
  navegador = await abrirNavegador()
  const ctx = await navegador.newContext({ viewport: { width: 1600, height: 900 } })
  p = await ctx.newPage()
  p.erros = []
  p.on('pageerror', (e) => p.erros.push(String(e)))
  await p.goto(`${servidor.url}/slide.html`)
  await p.waitForFunction(() => window.__slide)
})
after(async () => {
  assert.deepEqual(p?.erros ?? [], [])
  await navegador?.close()
  await servidor?.fechar()
})

const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='

/** Two title-only slides of w x h; the first holds the text box "caixa" with `runs` and the picture "img". */
function apresentacao({ w = 1280, h = 720, runs = [{ t: 'abc def' }], para = {} } = {}) {
  const pres = newPres(w, h)
  pres.theme = buildTheme('office')
  for (let i = 0; i < 2; i++) {
    const slide = slideFromLayout('titleOnly', pres)
    slide.id = `s${i + 1}`
    pres.slides.push(slide)
  }
  const caixa = { ...newTextBox(100, 200, 300, 60, ''), id: 'caixa' }
  caixa.tx.paras = [{ ...para, runs }]
  pres.media = { m1: PIXEL }
  pres.slides[0].els.push(caixa, { ...newImage('m1', 800, 400, 100, 100), id: 'img' })
  return pres
}

const quadros = () => p.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))))

async function preparar({ sel = [], pres = apresentacao(), aba = 'home' } = {}) {
  await p.evaluate(async ({ dados, sel }) => {
    const { store, tela } = window.__slide
    for (const b of document.querySelectorAll('.overlay .cancel')) b.click()
    tela.exitEdit()
    store.loadPres(dados)
    store.S.zone = 'canvas'
    store.setSel(sel)
    document.activeElement?.blur()
    await window.__slide.thumbsReady()
  }, { dados: pres, sel })
  await quadros()
  await p.click(`#tabs .tab[data-tab="${aba}"]`)
  await quadros()
}

const campos = () => p.evaluate(() => Object.fromEntries([...document.querySelectorAll('.overlay [data-campo]')].map((c) => [c.dataset.campo, c.value])))
const preencher = async (valores) => { for (const [id, v] of Object.entries(valores)) await p.fill(`.overlay [data-campo="${id}"]`, v) }
const escolher = async (valores) => { for (const [id, v] of Object.entries(valores)) await p.selectOption(`.overlay [data-campo="${id}"]`, v) }
const ok = async () => { await p.click('.overlay .ok'); await quadros() }
const caixa = () => p.evaluate(() => window.__slide.store.findEl('caixa'))
const lancar = (cmd) => p.click(`#ribbon .panel.active [data-cmd="${cmd}"]`)

test('header and footer: the start of a bare slide, then "Aplicar" and "Aplicar a Todos"', async () => {
  await preparar({ aba: 'insert' })
  await lancar('hfDialog')
  const inicio = await p.evaluate(() => {
    const $ = (id) => document.getElementById(id)
    return {
      data: $('hfDate').checked, num: $('hfNum').checked, rodape: $('hfFoot').checked, pular: $('hfSkip').checked,
      auto: document.querySelector('input[name="hfd"]:checked').value, fixo: $('hfDateTxt').value, textoRodape: $('hfFootTxt').value,
      foco: document.activeElement.tagName,
    }
  })
  const hoje = await p.evaluate(() => new Date().toLocaleDateString('pt-BR', { day: '2-digit', month: '2-digit', year: 'numeric' }))
  assert.deepEqual(inicio, { data: false, num: false, rodape: false, pular: false, auto: 'auto', fixo: hoje, textoRodape: '', foco: 'DIV' })
  await p.screenshot({ path: 'test-results/slide-cabecalho-rodape.png' })

  // Date checked with "Fixo" and an empty text is automatic; an empty footer text is kept as such; "Aplicar" is this slide.
  await p.check('#hfDate')
  await p.check('input[name="hfd"][value="fixed"]')
  await p.fill('#hfDateTxt', '')
  await p.check('#hfFoot')
  await p.check('#hfNum')
  await p.click('.overlay [data-hf="one"]')
  await quadros()
  let r = await p.evaluate(() => window.__slide.store.S.pres.slides.map((s) => s.els.filter((e) => e.ph && ['date', 'num', 'footer'].includes(e.ph.type)).map((e) => e.ph.type).sort()))
  assert.deepEqual(r, [['date', 'num'], []])
  assert.equal(await p.evaluate(() => window.__slide.store.undoLabel()), 'Cabeçalho e Rodapé')

  // A fixed date and a footer on every slide.
  await lancar('numDialog')
  assert.deepEqual(await p.evaluate(() => [document.getElementById('hfDate').checked, document.getElementById('hfNum').checked]), [true, true])
  await p.check('input[name="hfd"][value="fixed"]')
  await p.fill('#hfDateTxt', '01/02/2027')
  await p.check('#hfFoot')
  await p.fill('#hfFootTxt', 'Escritório')
  await p.click('.overlay [data-hf="all"]')
  await quadros()
  r = await p.evaluate(() => window.__slide.store.S.pres.slides.map((s) => s.els.filter((e) => e.ph?.type === 'date' || e.ph?.type === 'footer')
    .map((e) => e.tx.paras[0].runs[0].t).sort()))
  assert.deepEqual(r, [['01/02/2027', 'Escritório'], ['01/02/2027', 'Escritório']])

  // Cancel, the close button and Escape change nothing.
  for (const fechar of [() => p.click('.overlay .cancel'), () => p.click('.overlay .dh .x'), () => p.keyboard.press('Escape')]) {
    await lancar('hfDialog')
    await p.uncheck('#hfFoot')
    await fechar()
    await quadros()
    assert.equal(await p.locator('.overlay').count(), 0)
    assert.equal(await p.evaluate(() => window.__slide.store.S.pres.slides[1].els.some((e) => e.ph?.type === 'footer')), true)
  }
})

test('slide size: the start by proportion, presets, custom sizes kept within 192..5760 px', async () => {
  const abrirTamanho = async (pres) => {
    await preparar({ aba: 'design', pres })
    await p.click('#ribbon .panel.active [data-menu="slideSizeMenu"]')
    await p.locator('.popup .mi .tx').getByText('Tamanho de Slide Personalizado…', { exact: true }).click()
    await p.waitForSelector('.overlay .dialog')
  }
  await abrirTamanho(apresentacao())
  assert.deepEqual(await campos(), { kind: '169', w: '33,87', h: '19,05', fit: 'keep' })
  await p.keyboard.press('Escape')
  for (const [w, h] of [[1152, 720], [1123, 794]]) {
    await abrirTamanho(apresentacao({ w, h }))
    assert.equal((await campos()).kind, 'custom')
    await p.keyboard.press('Escape')
  }
  const CASOS = [
    [{ kind: 'custom' }, { w: '1', h: '1' }, [192, 192]],
    [{ kind: 'custom' }, { w: '200', h: '200' }, [5760, 5760]],
    [{ kind: 'custom' }, { w: 'abc', h: '10,5' }, [192, 397]],
    [{ kind: '1610' }, { w: '1', h: '300' }, [1152, 720]],
    [{ kind: 'a4' }, {}, [1123, 794]],
  ]
  for (const [selecao, textos, esperado] of CASOS) {
    await abrirTamanho(apresentacao())
    await escolher(selecao)
    await preencher(textos)
    await ok()
    assert.deepEqual(await p.evaluate(() => [window.__slide.store.S.pres.w, window.__slide.store.S.pres.h]), esperado, JSON.stringify(textos))
  }
})

test('font dialog: the automatic start removes run colours, black over red is applied', async () => {
  await preparar({ sel: ['caixa'], pres: apresentacao({ runs: [{ t: 'abc' }, { t: ' def', c: '#ff0000' }] }) })
  await lancar('fontDialog')
  assert.equal((await campos()).color, '#000000')
  await ok()
  assert.deepEqual((await caixa()).tx.paras[0].runs.map((r) => r.c ?? null), [null, null])

  await preparar({ sel: ['caixa'], pres: apresentacao({ runs: [{ t: 'abc', c: '#ff0000' }] }) })
  await lancar('fontDialog')
  const inicio = await campos()
  assert.deepEqual([inicio.color, inicio.style, inicio.size, inicio.fx, inicio.under], ['#ff0000', 'r', '18', 'none', 'n'])
  await preencher({ color: '#000000', size: '24' })
  await escolher({ style: 'bi', fx: 'strike' })
  await ok()
  const run = (await caixa()).tx.paras[0].runs[0]
  assert.deepEqual([run.c, run.sz, run.b, run.i, run.s], ['#000000', 24, true, true, true])
})

test('paragraph dialog: changing the alignment keeps the spacing; typed spacing is applied', async () => {
  await preparar({ sel: ['caixa'], pres: apresentacao({ para: { sb: 6, sa: 12, lh: 1.5 } }) })
  await lancar('paraDialog')
  assert.deepEqual(await campos(), { al: 'l', lvl: '0', lh: '1,5', sb: '', sa: '' })
  await escolher({ al: 'c' })
  await ok()
  let para = (await caixa()).tx.paras[0]
  assert.deepEqual([para.al, para.sb, para.sa, para.lh], ['c', 6, 12, 1.5])

  await lancar('paraDialog')
  await preencher({ sa: '4,5', lvl: '12' })
  await ok()
  para = (await caixa()).tx.paras[0]
  assert.deepEqual([para.sb, para.sa, para.lvl], [6, 4.5, 8])

  // While editing, the fields start from the paragraph's own spacing, and left as they are change nothing.
  await p.evaluate(() => window.__slide.tela.enterEdit('caixa', undefined, 'end'))
  await lancar('paraDialog')
  const inicio = await campos()
  assert.deepEqual([inicio.sb, inicio.sa], ['6', '4,5'])
  await escolher({ al: 'r' })
  await ok()
  await p.evaluate(() => window.__slide.tela.exitEdit())
  para = (await caixa()).tx.paras[0]
  assert.deepEqual([para.al, para.sb, para.sa], ['r', 6, 4.5])
})

test('crop: 95 % becomes 90 %, a blank entry 0, four zeros remove the crop', async () => {
  const cortar = async () => {
    await p.click('#ribbon .panel.active [data-menu="cropMenu"]')
    await p.locator('.popup .mi .tx').getByText('Cortar…', { exact: true }).click()
    await p.waitForSelector('.overlay .dialog')
  }
  const pres = apresentacao()
  pres.slides[0].els.find((e) => e.id === 'img').crop = { l: 0.104, t: 0, r: 0, b: 0.2 }
  await preparar({ sel: ['img'], aba: 'format', pres })
  await cortar()
  assert.deepEqual(await campos(), { l: '10', t: '0', r: '0', b: '20' })
  await preencher({ l: '95', t: '', r: '-5', b: '12.5' })
  await ok()
  assert.deepEqual(await p.evaluate(() => window.__slide.store.findEl('img').crop), { l: 0.9, t: 0, r: 0, b: 0.125 })
  assert.equal(await p.evaluate(() => window.__slide.store.undoLabel()), 'Cortar')
  await cortar()
  await preencher({ l: '0', t: '0', r: '0', b: '0' })
  await ok()
  assert.equal(await p.evaluate(() => window.__slide.store.findEl('img').crop), undefined)
  // "Remover o Corte" is one step "Cortar" as well.
  await p.evaluate(() => window.__slide.store.undo())
  await p.click('#ribbon .panel.active [data-menu="cropMenu"]')
  await p.locator('.popup .mi .tx').getByText('Remover o Corte', { exact: true }).click()
  assert.deepEqual(await p.evaluate(() => [window.__slide.store.findEl('img').crop, window.__slide.store.undoLabel()]), [undefined, 'Cortar'])
  await p.evaluate(() => window.__slide.store.undo())
  assert.equal((await p.evaluate(() => window.__slide.store.findEl('img').crop)).l, 0.9)
})

test('"Inserir Tabela…" keeps 50 x 40 within 30 rows by 20 columns', async () => {
  await preparar({ aba: 'insert' })
  await p.click('#ribbon .panel.active [data-menu="tableGrid"]')
  assert.equal(await p.locator('.popup .cel').count(), 80)
  await p.locator('.popup .mi .tx').getByText('Inserir Tabela…', { exact: true }).click()
  assert.deepEqual(await campos(), { cols: '3', rows: '2' })
  await preencher({ rows: '50', cols: '40' })
  await ok()
  const t = await p.evaluate(() => window.__slide.store.curSlide().els.find((e) => e.type === 'table'))
  assert.deepEqual([t.rows.length, t.cols.length], [30, 20])
})

test('gradient fill from the fill menu: the theme accent and its shade at 90 degrees', async () => {
  const pres = apresentacao()
  await preparar({ sel: ['caixa'], pres })
  await p.click('#ribbon .panel.active [data-menu="fillMenu"]')
  await p.locator('.popup .mi .tx').getByText('Gradiente…', { exact: true }).click()
  assert.deepEqual(await campos(), { c1: '#4472c4', c2: '#223962', ang: '90' })
  await preencher({ ang: '' })
  await ok()
  assert.deepEqual((await caixa()).fill, { k: 'grad', c1: '#4472c4', c2: '#223962', ang: 0 })
})

test('Ctrl+K links the selected text; an address that is no web or mail link is kept but never drawn as a link', async () => {
  await preparar({ sel: ['caixa'] })
  await p.evaluate(() => {
    window.__slide.tela.enterEdit('caixa', undefined, 'end')
    const ed = window.__slide.tela.getEditor()
    ed.commands.setTextSelection({ from: 1, to: 4 })
  })
  await p.keyboard.press('Control+k')
  await p.waitForSelector('.overlay .dialog')
  assert.deepEqual(await campos(), { text: 'abc', url: 'https://' })
  await preencher({ url: '  https://exemplo.com.br/a  ' })
  await ok()
  await p.evaluate(() => window.__slide.tela.exitEdit())
  assert.deepEqual((await caixa()).tx.paras[0].runs.map((r) => [r.t, r.href ?? null]), [['abc', 'https://exemplo.com.br/a'], [' def', null]])
  await p.evaluate(() => window.__slide.store.setSel([]))
  await quadros()
  assert.equal(await p.locator('#stage a[href="https://exemplo.com.br/a"]').count(), 1)

  await preparar({ sel: ['caixa'] })
  await p.keyboard.press('Control+k')
  await preencher({ url: 'javascript:alert(1)' })
  await ok()
  assert.equal((await caixa()).tx.paras[0].runs[0].href, 'javascript:alert(1)')
  await p.evaluate(() => window.__slide.store.setSel([]))
  await quadros()
  assert.equal(await p.locator('#stage a[href]').count(), 0)
})

test('the symbol grid offers its 74 symbols and inserts the one pressed', async () => {
  await preparar({ aba: 'insert' })
  await p.click('#ribbon .panel.active [data-menu="symbolGrid"]')
  const simbolos = await p.evaluate(() => [...document.querySelectorAll('.popup.sym-grid button')].map((b) => b.textContent))
  assert.equal(simbolos.length, 74)
  assert.deepEqual([simbolos[0], simbolos[73], simbolos.join('').includes('№')], ['§', '♥', true])
  await p.screenshot({ path: 'test-results/slide-simbolos.png' })
  await p.click('.popup [data-sym="№"]')
  await quadros()
  assert.equal(await p.locator('.popup').count(), 0)
  const textos = await p.evaluate(() => window.__slide.store.curSlide().els.filter((e) => e.tx).map((e) => e.tx.paras[0].runs[0]?.t))
  assert.equal(textos.at(-1), '№')
})
