// The presentation editor's ribbon on the built page in chromium: every
// control shown runs its command (one table of observable effects), the
// contextual tabs and the ribbon state follow the selection, the galleries,
// the format painter, the command search, and a press on the ribbon that
// keeps the text selection of the box being edited.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js'
import { newImage, newPres, newShape, newTable, newTextBox } from './modelo.js'
import { slideFromLayout } from './layouts.js'
import { buildTheme } from './temas.js'

let servidor, navegador
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador() })
after(async () => { await navegador?.close(); await servidor?.fechar() })

const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='

/**
 * Three slides; the first holds the text box "caixa" ("abc def", a paragraph
 * at level 1), the shape "forma", the 3 x 3 table "t" and the picture "img",
 * with entrance animations on "forma" then "caixa" and a fade transition.
 */
function apresentacao() {
  const pres = newPres()
  pres.theme = buildTheme('sobriedade')
  for (let i = 0; i < 3; i++) {
    const slide = slideFromLayout('titleOnly', pres)
    slide.id = `s${i + 1}`
    slide.els[0].id = `titulo${i + 1}`
    slide.els[0].tx.paras = [{ runs: [{ t: `Slide ${i + 1}` }] }]
    pres.slides.push(slide)
  }
  const um = pres.slides[0]
  const caixa = { ...newTextBox(100, 200, 300, 60, 'abc def'), id: 'caixa' }
  caixa.tx.paras[0].lvl = 1
  caixa.tx.paras[0].runs[0].i = true
  um.els.push(caixa, { ...newShape('rect', 500, 200, 120, 80), id: 'forma' }, { ...newTable(3, 3, 100, 400, 450), id: 't' })
  pres.media = { m1: PIXEL }
  um.els.push({ ...newImage('m1', 800, 400, 100, 100), id: 'img' })
  um.anims = [
    { id: 'a1', el: 'forma', eff: 'fade', dur: 0.5, start: 'click', delay: 0 },
    { id: 'a2', el: 'caixa', eff: 'appear', dur: 0.5, start: 'with', delay: 0.25 },
  ]
  um.tr = { type: 'fade', dur: 1, click: true }
  return pres
}

async function pagina({ largura = 1600 } = {}) {
  const ctx = await navegador.newContext({ viewport: { width: largura, height: 900 } })
  const p = await ctx.newPage()
  p.erros = []
  p.on('pageerror', (e) => p.erros.push(String(e)))
  await p.goto(`${servidor.url}/slide.html`)
  await p.waitForFunction(() => window.__slide)
  return p
}

const quadros = (p) => p.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))))

/** Loads the presentation afresh with `sel` selected (and the cell range `cell`). */
async function preparar(p, { sel = [], cell = null, pres = apresentacao() } = {}) {
  await p.evaluate(async ({ dados, sel, cell }) => {
    const { store, apresentacao: show } = window.__slide
    if (show.showIsOpen()) show.endShow()
    document.querySelector('.overlay .cancel, .overlay .ok')?.click()
    store.loadPres(dados)
    store.S.zone = 'canvas'
    store.setSel(sel)
    store.S.cell = cell
    document.activeElement?.blur()
    document.getElementById('toast').textContent = ''
    await window.__slide.thumbsReady()
  }, { dados: pres, sel, cell })
  await quadros(p)
}

/** Shows the tab `aba` by a click on it. */
async function aba(p, nome) {
  await p.click(`#tabs .tab[data-tab="${nome}"]`)
  await quadros(p)
}

// What a command may have changed.
const efeito = (p) => p.evaluate(() => {
  const { store, apresentacao: show, tela, acoes } = window.__slide
  return {
    desfazer: store.undoLabel(), modo: store.S.mode, notas: store.S.notesOpen, ortografia: store.S.spell, zoom: store.S.zoom,
    toast: document.getElementById('toast').textContent, show: show.showIsOpen(),
    dialogo: document.querySelector('.overlay .dialog .dh .t')?.textContent ?? null,
    ferramenta: tela.getTool(), copiado: Boolean(acoes.clip?.sig),
    pincel: document.querySelector('.panel.active [data-cmd="painter"]')?.classList.contains('active') ?? false,
  }
})

const DESFAZER = (rotulo) => (e) => assert.equal(e.desfazer, rotulo)
const TEXTO = { sel: ['caixa'] }
const TABELA = { sel: ['t'], cell: [0, 0, 0, 0] }
const ABRE_SHOW = (_e, p) => p.waitForFunction(() => window.__slide.apresentacao.showIsOpen())
const PAINEL_DE_BUSCA = (titulo) => async (_e, p) => assert.equal(await p.textContent('.find-pane .fr-head .t'), titulo)
const PAINEL_LATERAL = (tipo, conteudo) => async (_e, p) => assert.deepEqual(await p.evaluate((c) => {
  const painel = document.getElementById('fmtPane')
  return [painel.classList.contains('open'), painel.dataset.kind, Boolean(painel.querySelector(c))]
}, conteudo), [true, tipo, true])

// Command id → [tab, selection, check of the effect].
const COMANDOS = {
  cut: ['home', TEXTO, DESFAZER('Recortar')],
  copy: ['home', TEXTO, (e) => assert.equal(e.copiado, true)],
  painter: ['home', TEXTO, (e) => assert.deepEqual([e.pincel, e.toast], [true, 'Selecione o texto ou objeto para aplicar a formatação'])],
  newSlide: ['home', {}, DESFAZER('Novo Slide')],
  resetSlide: ['home', { antes: 'window.__slide.store.curSlide().els[0].x = 5' }, DESFAZER('Redefinir Slide')],
  ...Object.fromEntries(['grow', 'shrink', 'clear', 'bold', 'italic', 'underline', 'strike', 'sub', 'sup', 'highlight', 'fontColor']
    .map((id) => [id, ['home', TEXTO, DESFAZER('Fonte')]])),
  ...Object.fromEntries(['bullets', 'numbering', 'outdent', 'indent', 'alignL', 'alignC', 'alignR', 'alignJ']
    .map((id) => [id, ['home', TEXTO, DESFAZER('Parágrafo')]])),
  textBoxTool: ['insert', {}, (e) => assert.deepEqual([e.ferramenta, e.toast], [{ kind: 'text' }, 'Clique ou arraste no slide para criar a caixa de texto'])],
  trPreview: ['trans', {}, ABRE_SHOW],
  trAll: ['trans', {}, DESFAZER('Transição')],
  animPreview: ['anim', {}, ABRE_SHOW],
  animBefore: ['anim', { sel: ['caixa'] }, DESFAZER('Reordenar Animação')],
  animAfter: ['anim', { sel: ['forma'] }, DESFAZER('Reordenar Animação')],
  showStart: ['show', {}, ABRE_SHOW],
  showCurrent: ['show', {}, ABRE_SHOW],
  hideSlide: ['show', {}, DESFAZER('Ocultar Slide')],
  spell: ['review', {}, (e) => assert.deepEqual([e.ortografia, e.toast], [false, 'Verificação ortográfica desativada'])],
  wordCount: ['review', {}, (e) => assert.equal(e.dialogo, 'Contagem de Palavras')],
  viewNormal: ['view', { antes: "window.__slide.casca.setView('sorter')" }, (e) => assert.equal(e.modo, 'normal')],
  viewSorter: ['view', {}, (e) => assert.equal(e.modo, 'sorter')],
  viewReading: ['view', {}, (e) => assert.equal(e.modo, 'reading')],
  notesToggle: ['view', {}, (e) => assert.equal(e.notas, false)],
  zoomDlg: ['view', {}, (e) => assert.equal(e.dialogo, 'Zoom')],
  link: ['insert', TEXTO, (e) => assert.equal(e.dialogo, 'Inserir Hiperlink')],
  hfDialog: ['insert', {}, (e) => assert.equal(e.dialogo, 'Cabeçalho e Rodapé')],
  numDialog: ['insert', {}, (e) => assert.equal(e.dialogo, 'Cabeçalho e Rodapé')],
  fontDialog: ['home', TEXTO, (e) => assert.equal(e.dialogo, 'Fonte')],
  paraDialog: ['home', TEXTO, (e) => assert.equal(e.dialogo, 'Parágrafo')],
  zoomFit: ['view', { antes: 'window.__slide.tela.setZoom(150)' }, (e) => assert.equal(e.zoom, 0)],
  tblDelete: ['table', TABELA, DESFAZER('Excluir Tabela')],
  ...Object.fromEntries(['rowAbove', 'rowBelow', 'colLeft', 'colRight', 'rowDelete', 'colDelete'].map((id) => [id, ['table', TABELA, DESFAZER('Tabela')]])),
  cellMerge: ['table', { sel: ['t'], cell: [0, 0, 1, 1] }, DESFAZER('Tabela')],
  cellSplit: ['table', { sel: ['t'], cell: [0, 0, 1, 1], merge: true }, DESFAZER('Tabela')],
  ...Object.fromEntries(['tAlignL', 'tAlignC', 'tAlignR'].map((id) => [id, ['table', TABELA, DESFAZER('Parágrafo')]])),
  ...Object.fromEntries(['tTop', 'tMid', 'tBot'].map((id) => [id, ['table', {
    ...TABELA, antes: "window.__slide.store.curSlide().els.find((e) => e.id === 't').cells[0][0].tx.anchor = 'r'",
  }, DESFAZER('Alinhar Texto')]])),
  bringFront: ['format', { sel: ['forma'] }, DESFAZER('Ordem')],
  sendBack: ['format', { sel: ['forma'] }, DESFAZER('Ordem')],
  find: ['home', {}, PAINEL_DE_BUSCA('Localizar')],
  replace: ['home', {}, PAINEL_DE_BUSCA('Substituir')],
  bgFormat: ['design', {}, PAINEL_LATERAL('bg', '#bgC')],
  animPaneToggle: ['anim', { antes: "document.getElementById('fmtPane').classList.remove('open')" }, PAINEL_LATERAL('anim', '.an-row')],
}

test('every command control shown runs its command', async () => {
  const p = await pagina()
  try {
    const mostrados = await p.evaluate(() => [...new Set([...document.querySelectorAll('#ribbon [data-cmd]')]
      .filter((el) => !el.closest('[hidden]')).map((el) => el.dataset.cmd))].sort())
    assert.deepEqual(mostrados, Object.keys(COMANDOS).sort())
    for (const [id, [nomeAba, { sel = [], cell = null, merge = false, antes } = {}, conferir]] of Object.entries(COMANDOS)) {
      await preparar(p, { sel, cell })
      if (merge) await p.evaluate(() => window.__slide.comandos.runCommand('cellMerge'))
      if (antes) await p.evaluate(antes)
      await aba(p, nomeAba)
      // A dialog launcher is clicked when the command has no other control.
      const botao = `#ribbon .panel.active [data-cmd="${id}"]`
      await p.click(await p.locator(`${botao}:not(.launcher)`).count() ? `${botao}:not(.launcher)` : `${botao}.launcher`)
      await quadros(p)
      await conferir(await efeito(p), p)
      await p.keyboard.press('Escape')
    }
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('contextual tabs follow the selection, and leaving a table tab goes home', async () => {
  const p = await pagina()
  try {
    const abas = () => p.evaluate(() => ({
      design: !document.getElementById('tabTableD').classList.contains('hidden'),
      layout: !document.getElementById('tabTable').classList.contains('hidden'),
      formato: document.getElementById('tabFormat').classList.contains('hidden') ? null : document.getElementById('tabFormat').textContent,
    }))
    const casos = [
      [[], { design: false, layout: false, formato: null }],
      [['t'], { design: true, layout: true, formato: null }],
      [['t', 'forma'], { design: false, layout: false, formato: 'Formato da Forma' }],
      [['forma'], { design: false, layout: false, formato: 'Formato da Forma' }],
      [['img'], { design: false, layout: false, formato: 'Formato da Imagem' }],
    ]
    for (const [sel, esperado] of casos) {
      await preparar(p, { sel })
      assert.deepEqual(await abas(), esperado, sel.join('+'))
    }
    // The picture's crop menu is shown only with a single picture (it stays hidden until its menu exists).
    await preparar(p, { sel: ['img'] })
    assert.equal(await p.evaluate(() => document.querySelector('[data-menu="cropMenu"]').classList.contains('off')), false)
    await preparar(p, { sel: ['forma'] })
    assert.equal(await p.evaluate(() => document.querySelector('[data-menu="cropMenu"]').classList.contains('off')), true)

    await preparar(p, { sel: ['t'] })
    await aba(p, 'table')
    await p.evaluate(() => window.__slide.store.setSel([]))
    await quadros(p)
    assert.equal(await p.evaluate(() => document.querySelector('#tabs .tab.active').dataset.tab), 'home')
    assert.equal(await p.evaluate(() => document.querySelector('#ribbon .panel.active').dataset.panel), 'home')
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('the ribbon state shows the selection\'s text, transition and animation', async () => {
  const p = await pagina()
  try {
    const pres = apresentacao()
    pres.slides[0].els.find((e) => e.id === 'caixa').tx.paras[0].runs[0].sz = 10.5
    await preparar(p, { sel: ['caixa'], pres })
    const ler = () => p.evaluate(() => {
      const v = (id) => document.getElementById(id).value
      const chk = (k) => document.querySelector(`[data-chk="${k}"]`).checked
      return {
        tamanho: v('fontSize'), trDur: v('trDur'), trAfter: v('trAfter'), animDur: v('animDur'), animDelay: v('animDelay'),
        inicio: document.getElementById('animStartTxt').textContent, largura: v('fmtW'), altura: v('fmtH'),
        transicao: [...document.querySelectorAll('.tr-item[data-tr].on')].map((el) => el.title),
        efeito: [...document.querySelectorAll('.tr-item[data-anim].on')].map((el) => el.title),
        clique: chk('trClick'), apos: chk('trAfterOn'),
      }
    })
    assert.deepEqual(await ler(), {
      tamanho: '10,5', trDur: '1 s', trAfter: '00,00 s', animDur: '0,5 s', animDelay: '0,25 s', inicio: 'Com Anterior',
      largura: '7,94', altura: '1,59', transicao: ['Esmaecer'], efeito: ['Aparecer'], clique: true, apos: false,
    })
    // Slide 2: no transition, and nothing selected.
    await p.evaluate(() => { window.__slide.store.gotoSlide(1) })
    await quadros(p)
    const segundo = await ler()
    assert.deepEqual([segundo.trDur, segundo.trAfter, segundo.transicao, segundo.efeito, segundo.inicio, segundo.animDur, segundo.tamanho],
      ['0,7 s', '00,00 s', ['Nenhum'], ['Nenhuma'], 'Ao Clicar', '', ''])
    // A focused box is not rewritten while the user types in it.
    await p.evaluate(() => window.__slide.store.gotoSlide(0))
    await p.evaluate(() => window.__slide.store.setSel(['caixa']))
    await quadros(p)
    await p.click('#fontSize')
    await p.keyboard.type('4')
    await p.evaluate(() => window.__slide.casca.refresh())
    await quadros(p)
    assert.equal(await p.evaluate(() => document.getElementById('fontSize').value), '4')
    await p.keyboard.press('Enter')
    await quadros(p)
    assert.equal(await p.evaluate(() => window.__slide.store.curSlide().els.find((e) => e.id === 'caixa').tx.paras[0].runs[0].sz), 4)
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('transition gallery and timing controls change the slide, and previews run', async () => {
  const p = await pagina()
  try {
    await preparar(p)
    await p.evaluate(() => window.__slide.store.gotoSlide(1))
    await aba(p, 'trans')
    const tr = () => p.evaluate(() => window.__slide.store.curSlide().tr ?? null)
    await p.click('.tr-item[data-tr="push"]')
    await p.waitForFunction(() => window.__slide.apresentacao.showIsOpen())
    assert.deepEqual(await tr(), { type: 'push', dur: 0.7, click: true, dir: 'l' })
    await p.evaluate(() => window.__slide.apresentacao.endShow())
    await p.waitForFunction(() => !window.__slide.apresentacao.showIsOpen())
    await p.click('.tr-item[data-tr="fade"]')
    await p.evaluate(() => window.__slide.apresentacao.endShow())
    assert.deepEqual(await tr(), { type: 'fade', dur: 0.7, click: true })
    await p.click('[data-chk="trAfterOn"]')
    await quadros(p)
    assert.deepEqual([(await tr()).after, await p.evaluate(() => document.getElementById('trAfter').value)], [5, '5 s'])
    await p.fill('#trDur', '2,5 s')
    await p.press('#trDur', 'Enter')
    await quadros(p)
    assert.equal((await tr()).dur, 2.5)
    await p.click('[data-chk="trAfterOn"]')
    await p.click('.tr-item[data-tr="none"]')
    await quadros(p)
    assert.equal(await tr(), null)
    assert.equal(await p.evaluate(() => window.__slide.apresentacao.showIsOpen()), false)
    // Effects: none without a selection, then the selected element's.
    await aba(p, 'anim')
    await p.click('.tr-item[data-anim="zoom"]')
    await quadros(p)
    assert.equal(await p.evaluate(() => document.getElementById('toast').textContent), 'Selecione um objeto para animar')
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('Design galleries: the theme strip is built once, the variant strip when the variant changes; an imported theme marks no theme', async () => {
  const p = await pagina()
  try {
    await preparar(p)
    await aba(p, 'design')
    const estado = () => p.evaluate(() => ({
      temas: document.querySelectorAll('#themeItems .gal-item').length,
      ativo: [...document.querySelectorAll('#themeItems .gal-item.active')].map((el) => el.dataset.theme),
      variante: [...document.querySelectorAll('#varItems .gal-item.active')].map((el) => el.dataset.variant),
      previa: document.querySelector('#varItems .gal-item.active [data-vv]')?.dataset.vv ?? null,
      desenhos: document.querySelectorAll('#themeItems [data-th] svg, #themeItems [data-th] .slw, #themeItems [data-th] *').length > 0,
    }))
    assert.deepEqual(await estado(), { temas: 10, ativo: ['sobriedade'], variante: ['0'], previa: 'sobriedade|0', desenhos: true })
    await p.evaluate(() => {
      const marca = (sel) => { for (const el of document.querySelectorAll(sel)) el.dataset.antigo = '1' }
      marca('#themeItems .gal-item')
      marca('#varItems .gal-item')
    })
    await p.click('#varItems [data-variant="2"]')
    await quadros(p)
    assert.equal(await p.evaluate(() => window.__slide.store.S.pres.theme.variant), 2)
    assert.deepEqual(await p.evaluate(() => ({
      temas: document.querySelectorAll('#themeItems .gal-item[data-antigo]').length,
      variantes: document.querySelectorAll('#varItems .gal-item[data-antigo]').length,
    })), { temas: 10, variantes: 0 })
    assert.deepEqual((await estado()).variante, ['2'])

    const importada = apresentacao()
    importada.theme = { ...buildTheme('office'), id: 'imported', name: 'Importado', variant: 1 }
    delete importada.theme.decor
    await preparar(p, { pres: importada })
    const e = await estado()
    assert.deepEqual([e.ativo, e.variante, e.previa], [[], ['1'], 'office|1'])
    await p.click('#themeItems [data-theme="office"]')
    await quadros(p)
    assert.deepEqual([await p.evaluate(() => window.__slide.store.S.pres.theme.id), (await estado()).ativo], ['office', ['office']])
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('format painter: from an element to the next other one, then disarmed; while editing, to the next text selection', async () => {
  const p = await pagina()
  try {
    const pres = apresentacao()
    const um = pres.slides[0]
    um.els.find((e) => e.id === 'caixa').tx.paras[0].runs[0].b = true
    um.els.push({ ...newShape('ellipse', 700, 50, 100, 60), id: 'outra', fill: { k: 'solid', c: '#00ff00' } })
    um.els.find((e) => e.id === 'forma').fill = { k: 'solid', c: '#ff0000' }
    await preparar(p, { sel: ['forma'], pres })
    await p.click('#ribbon .panel.active [data-cmd="painter"]')
    // The same element again does nothing; the next other one takes the look.
    await p.evaluate(() => window.__slide.store.setSel(['forma']))
    await quadros(p)
    assert.equal(await p.evaluate(() => window.__slide.comandos.pincel.registro !== null), true)
    await p.evaluate(() => window.__slide.store.setSel(['outra']))
    await quadros(p)
    const depois = await p.evaluate(() => ({
      cor: window.__slide.store.curSlide().els.find((e) => e.id === 'outra').fill,
      armado: window.__slide.comandos.pincel.registro !== null,
      botao: document.querySelector('[data-cmd="painter"]').classList.contains('active'),
      rotulo: window.__slide.store.undoLabel(),
    }))
    assert.deepEqual(depois, { cor: { k: 'solid', c: '#ff0000' }, armado: false, botao: false, rotulo: 'Pincel de Formatação' })

    // Armed while editing from the bold "abc": the release of the arming click leaves it armed; the next selection, "def", takes the look.
    const negrito = apresentacao()
    negrito.slides[0].els.find((e) => e.id === 'caixa').tx.paras = [{ runs: [{ t: 'abc ', b: true }, { t: 'def' }] }]
    await preparar(p, { pres: negrito })
    await p.evaluate(() => window.__slide.tela.enterEdit('caixa'))
    await p.waitForFunction(() => window.__slide.tela.getEditor())
    const selecionar = (de, ate) => p.evaluate(([a, b]) => window.__slide.tela.getEditor().commands.setTextSelection({ from: a, to: b }), [de, ate])
    await selecionar(1, 4)
    await p.click('#ribbon .panel.active [data-cmd="painter"]')
    // A timer set now runs after the apply step the click's release set (same delay, set earlier): the painter is still armed then.
    await p.evaluate(() => new Promise((ok) => setTimeout(ok, 30)))
    assert.equal(await p.evaluate(() => window.__slide.comandos.pincel.registro !== null), true)
    await selecionar(5, 8)
    await p.mouse.up()
    await p.waitForFunction(() => window.__slide.comandos.pincel.registro === null)
    assert.deepEqual(await p.evaluate(() => {
      const ed = window.__slide.tela.getEditor()
      return ed.getJSON().content[0].content.map((n) => [n.text, (n.marks ?? []).some((m) => m.type === 'bold')])
    }), [['abc ', true], ['def', true]])
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('command search: accents and case ignored, unique labels, at most 8, contextual tabs shown before the click', async () => {
  const p = await pagina()
  try {
    await preparar(p, { sel: ['caixa'] })
    const buscar = async (texto) => {
      await p.keyboard.press('Alt+g')
      await p.keyboard.type(texto)
      return p.evaluate(() => [...document.querySelectorAll('#cmdResults .r')].map((r) => r.firstChild.textContent))
    }
    const limpar = async () => { await p.keyboard.press('Escape'); await quadros(p) }
    const resultados = []
    for (const texto of ['negrito', 'NEGRITO', 'négrito']) {
      resultados.push(await buscar(texto))
      await limpar()
    }
    assert.deepEqual(resultados, [['Negrito'], ['Negrito'], ['Negrito']])
    // "Centralizar" is on the Home tab and the table tab: listed once.
    assert.deepEqual((await buscar('centralizar')).filter((r) => r === 'Centralizar'), ['Centralizar'])
    await limpar()
    assert.equal((await buscar('a')).length, 8)
    await limpar()
    // Shown controls are offered, hidden ones are not.
    assert.deepEqual(await buscar('localizar'), ['Localizar'])
    await limpar()
    await p.evaluate(() => { for (const el of document.querySelectorAll('#ribbon [data-cmd="find"]')) el.hidden = true })
    assert.deepEqual(await buscar('localizar'), ['Nenhum comando encontrado'])
    await p.keyboard.press('Enter')
    assert.deepEqual(await p.evaluate(() => [document.getElementById('cmdResults').classList.contains('open'), document.activeElement.id]), [false, ''])

    await buscar('negrito')
    await p.keyboard.press('Enter')
    await p.waitForFunction(() => window.__slide.store.undoLabel() === 'Fonte')
    assert.equal(await p.evaluate(() => window.__slide.store.curSlide().els.find((e) => e.id === 'caixa').tx.paras[0].runs[0].b), true)

    await preparar(p, { sel: ['t'], cell: [0, 0, 0, 1] })
    await buscar('mesclar')
    await p.keyboard.press('Enter')
    // The tab is shown first, the control pressed 30 ms later.
    assert.equal(await p.evaluate(() => document.querySelector('#tabs .tab.active').dataset.tab), 'table')
    await p.waitForFunction(() => window.__slide.store.undoLabel() === 'Tabela')
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('pressing Negrito while a text box is being edited keeps its selection and bolds it', async () => {
  const p = await pagina()
  try {
    await preparar(p)
    const caixa = await p.evaluate(() => {
      const r = document.querySelector('#stage .el[data-id="caixa"]').getBoundingClientRect()
      return [r.left + r.width / 2, r.top + r.height / 2]
    })
    await p.mouse.dblclick(caixa[0], caixa[1])
    await p.waitForFunction(() => window.__slide.tela.getEditor())
    await p.keyboard.press('Control+t')
    const negrito = await p.evaluate(() => {
      const r = document.querySelector('#ribbon .panel.active [data-cmd="bold"]').getBoundingClientRect()
      return [r.left + r.width / 2, r.top + r.height / 2]
    })
    await p.mouse.click(negrito[0], negrito[1])
    await quadros(p)
    const depois = await p.evaluate(() => {
      const ed = window.__slide.tela.getEditor()
      return {
        editando: Boolean(ed), texto: ed?.state.doc.textBetween(ed.state.selection.from, ed.state.selection.to), negrito: ed?.isActive('bold'),
        foco: document.activeElement?.closest('[contenteditable="true"]') !== null,
        marcado: document.querySelector('#ribbon .panel.active [data-cmd="bold"]').classList.contains('active'),
      }
    })
    assert.deepEqual(depois, { editando: true, texto: 'abc def', negrito: true, foco: true, marcado: true })
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('at 1280 px the compactable stacks show icons only', async () => {
  for (const [largura, rotulos] of [[1600, true], [1280, false]]) {
    const p = await pagina({ largura })
    try {
      const visivel = await p.evaluate(() => getComputedStyle(document.querySelector('.col.compactable .btn.sm .lbl')).display !== 'none')
      assert.equal(visivel, rotulos, `${largura} px`)
    } finally {
      await p.context().close()
    }
  }
})

test('theme and layout popups: the current one marked, a press picks and closes, extra rows run', async () => {
  const p = await pagina()
  try {
    await preparar(p)
    const ancora = '#tabs .tab[data-tab="design"]'
    await p.evaluate((sel) => {
      const { faixa, acoes } = window.__slide
      faixa.openThemePopup(document.querySelector(sel), (id) => acoes.applyTheme(id, 0))
    }, ancora)
    assert.deepEqual(await p.evaluate(() => ({
      itens: document.querySelectorAll('.theme-pop .gal-item').length,
      ativo: [...document.querySelectorAll('.theme-pop .gal-item.active')].map((el) => el.dataset.pick),
      desenhados: [...document.querySelectorAll('.theme-pop [data-th]')].every((el) => el.childElementCount > 0),
    })), { itens: 10, ativo: ['sobriedade'], desenhados: true })
    await p.click('.theme-pop .gal-item[data-pick="office"]')
    assert.deepEqual(await p.evaluate(() => [window.__slide.store.S.pres.theme.id, window.__slide.store.undoLabel(), document.querySelectorAll('.theme-pop').length]),
      ['office', 'Tema', 0])

    await p.evaluate((sel) => {
      const { faixa } = window.__slide
      window.escolhas = []
      faixa.openLayoutPopup(document.querySelector(sel), (id) => window.escolhas.push(id),
        [{ label: 'Duplicar Slides Selecionados', run: () => window.escolhas.push('extra') }], 'titleOnly')
    }, ancora)
    assert.deepEqual(await p.evaluate(() => ({
      itens: document.querySelectorAll('.layout-pop .lo').length,
      marcado: [...document.querySelectorAll('.layout-pop .lo.on')].map((el) => el.title),
      extras: [...document.querySelectorAll('.layout-pop [data-extra]')].map((el) => el.textContent),
    })), { itens: 9, marcado: ['Somente Título'], extras: ['Duplicar Slides Selecionados'] })
    await p.click('.layout-pop .lo[data-pick="blank"]')
    await p.evaluate((sel) => window.__slide.faixa.openLayoutPopup(document.querySelector(sel), (id) => window.escolhas.push(id),
      [{ label: 'Duplicar', run: () => window.escolhas.push('extra') }]), ancora)
    await p.click('.layout-pop [data-extra="0"]')
    assert.deepEqual(await p.evaluate(() => [window.escolhas, document.querySelectorAll('.layout-pop').length]), [['blank', 'extra'], 0])
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

// Each item of a gallery pop-up: its preview's client size and whether a slide is drawn in it.
const previas = (p, item, previa) => p.evaluate(([i, v]) => [...document.querySelectorAll(`body > .popup ${i}`)].map((el) => {
  const r = el.querySelector(v)?.getBoundingClientRect()
  return { w: r?.width ?? 0, h: r?.height ?? 0 }
}), [item, previa])

test('gallery pop-ups placed outside the editor show a preview of the slide\'s shape in every item', async () => {
  const p = await pagina()
  try {
    await preparar(p)
    const proporcao = 1280 / 720
    const conferir = (lista, nome) => {
      assert.ok(lista.length > 0, nome)
      for (const { w, h } of lista) {
        assert.ok(w > 40 && h > 20, `${nome}: ${w} x ${h}`)
        assert.ok(Math.abs(w / h - proporcao) < 0.06, `${nome}: ${w} x ${h}`)
      }
    }
    // The Layout button of the ribbon, and the thumbnails' "Layout…", which runs the same command.
    await p.click('#ribbon .panel.active [data-menu="layoutMenu"]')
    await p.waitForSelector('body > .popup.layout-pop')
    conferir(await previas(p, '.lo', '.pv'), 'Layout')
    // Three layouts to a row.
    assert.equal(new Set(await p.evaluate(() => [...document.querySelectorAll('.layout-pop .lo')].slice(0, 3).map((el) => Math.round(el.getBoundingClientRect().top)))).size, 1)
    await p.keyboard.press('Escape')
    await p.click('#thumbs .ti[data-i="0"]', { button: 'right' })
    await p.click('body > .popup .mi:has-text("Layout…")')
    await p.waitForSelector('body > .popup.layout-pop')
    conferir(await previas(p, '.lo', '.pv'), 'Layout…')
    await p.keyboard.press('Escape')

    await p.evaluate(() => {
      const { faixa, acoes } = window.__slide
      faixa.openThemePopup(document.querySelector('#tabs .tab[data-tab="design"]'), (id) => acoes.applyTheme(id, 0))
    })
    conferir(await previas(p, '.gal-item', '.thp'), 'Temas')
    // The slide drawn inside each theme's box fills it.
    conferir(await previas(p, '.gal-item', '.thp .sl'), 'Temas (slide)')
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})
