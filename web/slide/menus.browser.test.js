// The presentation editor's drop-down menus on the built page in chromium:
// every menu shown on the ribbon opens from its control and its item acts
// (one table of observable effects), the colour picker's rows, the lists
// under their boxes, the outline, crop, table, transition and variant
// cases, and the small dialogs with what they give.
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
 * Two slides; the first holds the text box "caixa" ("abc def"), the shape
 * "forma", the line "linha", the 3 x 3 table "t" and the picture "img", with
 * entrance animations on "forma" (fade), "caixa" (appear, with the previous)
 * and "img" (appear), and a fade transition.
 */
function apresentacao() {
  const pres = newPres()
  pres.theme = buildTheme('sobriedade')
  for (let i = 0; i < 2; i++) {
    const slide = slideFromLayout('titleOnly', pres)
    slide.id = `s${i + 1}`
    slide.els[0].id = `titulo${i + 1}`
    slide.els[0].tx.paras = [{ runs: [{ t: `Slide ${i + 1}` }] }]
    pres.slides.push(slide)
  }
  const um = pres.slides[0]
  um.els.push({ ...newTextBox(100, 200, 300, 60, 'abc def'), id: 'caixa' }, { ...newShape('rect', 500, 200, 120, 80), id: 'forma' },
    { ...newShape('line', 700, 200, 120, 0), id: 'linha', ln: { c: '#000000', w: 1 } }, { ...newTable(3, 3, 100, 400, 450), id: 't' })
  pres.media = { m1: PIXEL }
  um.els.push({ ...newImage('m1', 800, 400, 100, 100), id: 'img' })
  um.anims = [
    { id: 'a1', el: 'forma', eff: 'fade', dur: 0.5, start: 'click', delay: 0 },
    { id: 'a2', el: 'caixa', eff: 'appear', dur: 0.5, start: 'with', delay: 0 },
    { id: 'a3', el: 'img', eff: 'appear', dur: 0.5, start: 'click', delay: 0 },
  ]
  um.tr = { type: 'fade', dur: 1, click: true }
  return pres
}

async function pagina() {
  const ctx = await navegador.newContext({ viewport: { width: 1600, height: 900 } })
  const p = await ctx.newPage()
  p.erros = []
  p.on('pageerror', (e) => p.erros.push(String(e)))
  await p.goto(`${servidor.url}/slide.html`)
  await p.waitForFunction(() => window.__slide)
  return p
}

const quadros = (p) => p.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))))

async function preparar(p, { sel = [], cell = null, pres = apresentacao(), aba = 'home' } = {}) {
  await p.evaluate(async ({ dados, sel, cell }) => {
    const { store } = window.__slide
    document.querySelector('.overlay .cancel')?.click()
    store.loadPres(dados)
    store.S.zone = 'canvas'
    store.setSel(sel)
    store.S.cell = cell
    document.activeElement?.blur()
    document.getElementById('toast').textContent = ''
    window.__slide.tela.setTool(null)
    await window.__slide.thumbsReady()
  }, { dados: pres, sel, cell })
  await quadros(p)
  await p.click(`#tabs .tab[data-tab="${aba}"]`)
  await quadros(p)
}

const abrir = (p, id) => p.click(`#ribbon .panel.active [data-menu="${id}"]`)
const item = (p, rotulo) => p.locator('.popup .mi .tx').getByText(rotulo, { exact: true }).click()
const pressionar = (p, seletor) => p.locator(`.popup ${seletor}`).first().click()

// What a menu item may have changed.
const efeito = (p) => p.evaluate(() => {
  const { store, tela } = window.__slide
  const s = store.curSlide()
  const el = (id) => s.els.find((e) => e.id === id)
  const run = el('caixa')?.tx.paras[0].runs[0] ?? {}
  return {
    desfazer: store.undoLabel(), toast: document.getElementById('toast').textContent,
    dialogo: document.querySelector('.overlay .dialog .dh .t')?.textContent ?? null,
    ferramenta: tela.getTool(), sel: [...store.S.sel], slides: store.S.pres.slides.length, w: store.S.pres.w,
    run, para: el('caixa')?.tx.paras[0], forma: el('forma'), t: el('t'), tr: s.tr, anims: s.anims, layout: s.layout,
    tabelas: s.els.filter((e) => e.type === 'table').map((t) => [t.rows.length, t.cols.length]),
    theme: store.S.pres.theme, texto: s.els.filter((e) => e.type === 'shape' && e.tx).map((e) => e.tx.paras.map((q) => q.runs.map((r) => r.t).join('')).join('\n')),
  }
})

const TEXTO = { sel: ['caixa'] }
const FORMA = { sel: ['forma'] }
const TABELA = { sel: ['t'], aba: 'tableD' }
const DESFAZER = (rotulo, mais) => (e) => {
  assert.equal(e.desfazer, rotulo)
  mais?.(e)
}
const DIALOGO = (titulo) => (e) => assert.equal(e.dialogo, titulo)
const PUSH = () => {
  const pres = apresentacao()
  pres.slides[0].tr = { type: 'push', dur: 1, click: true }
  return pres
}

// Menu id → [preparation, what is pressed in the menu (an item's text or a function), check].
const MENUS = {
  paste: [{}, 'Colar como Texto Sem Formatação', async (_e, p) => {
    await p.waitForFunction(() => document.getElementById('toast').textContent === 'Use Ctrl+Shift+V')
  }],
  newSlideMenu: [{}, (p) => pressionar(p, '[data-pick="title"]'), DESFAZER('Novo Slide', (e) => assert.equal(e.layout, 'title'))],
  layoutMenu: [{}, async (p) => {
    assert.equal(await p.locator('.popup .lo.on').getAttribute('data-pick'), 'titleOnly')
    await pressionar(p, '[data-pick="blank"]')
  }, DESFAZER('Layout', (e) => assert.equal(e.layout, 'blank'))],
  fontList: [TEXTO, (p) => pressionar(p, '.mi:has-text("(Corpo)")'), DESFAZER('Fonte', (e) => assert.equal(e.run.f, e.theme.minor))],
  sizeList: [TEXTO, '10,5', DESFAZER('Fonte', (e) => assert.equal(e.run.sz, 10.5))],
  caseMenu: [TEXTO, 'MAIÚSCULAS', DESFAZER('Maiúsculas e Minúsculas', (e) => assert.equal(e.run.t, 'ABC DEF'))],
  highlight: [TEXTO, (p) => pressionar(p, '.sw[data-cor="#FFFF00"]'), DESFAZER('Fonte', (e) => assert.equal(e.run.hl, '#FFFF00'))],
  fontColor: [TEXTO, (p) => pressionar(p, '.sw[title="Ênfase 1"]'), async (e, p) => {
    assert.equal(e.desfazer, 'Fonte')
    assert.match(e.run.c, /^#[0-9a-f]{6}$/)
    assert.equal(e.run.c, e.theme.colors.accent1)
    assert.equal(await p.evaluate(() => getComputedStyle(document.getElementById('bar-fontColor')).backgroundColor !== 'rgb(255, 0, 0)'), true)
  }],
  bulletsMenu: [TEXTO, '●  Círculo cheio', DESFAZER('Parágrafo', (e) => assert.equal(e.para.bu, 'disc'))],
  numberingMenu: [TEXTO, 'a)  b)  c)', DESFAZER('Parágrafo', (e) => assert.equal(e.para.bu, 'n:a)'))],
  lineMenu: [TEXTO, '1,5', DESFAZER('Parágrafo', (e) => assert.equal(e.para.lh, 1.5))],
  textDirMenu: [FORMA, 'Girar Todo o Texto 270°', DESFAZER('Direção do Texto', (e) => assert.equal(e.forma.tx.vert, 'v270'))],
  anchorMenu: [FORMA, 'Inferior', DESFAZER('Alinhar Texto', (e) => assert.equal(e.forma.tx.anchor, 'b'))],
  shapesMenu: [{ aba: 'insert' }, (p) => pressionar(p, '[data-forma="star5"]'), (e) => assert.deepEqual(e.ferramenta, { kind: 'shape', geom: 'star5' })],
  arrangeMenu: [FORMA, 'Alinhar à Esquerda', DESFAZER('Alinhar', (e) => assert.equal(e.forma.x, 0))],
  alignMenu: [{ ...FORMA, aba: 'format' }, 'Alinhar na Parte Inferior', DESFAZER('Alinhar', (e) => assert.equal(e.forma.y + e.forma.h, 720))],
  rotateMenu: [{ ...FORMA, aba: 'format' }, 'Girar 90° para a Direita', DESFAZER('Girar', (e) => assert.equal(e.forma.rot, 90))],
  cropMenu: [{ sel: ['img'], aba: 'format' }, 'Cortar…', DIALOGO('Cortar Imagem')],
  fillMenu: [FORMA, (p) => pressionar(p, '.sw[data-cor="accent2~40"]'), DESFAZER('Preenchimento', (e) => assert.deepEqual(e.forma.fill, { k: 'solid', c: 'accent2~40' }))],
  outlineMenu: [FORMA, 'Espessura: 4,5 pt', DESFAZER('Contorno', (e) => assert.equal(e.forma.ln.w, 4.5))],
  effectsMenu: [FORMA, 'Sombra', DESFAZER('Sombra', (e) => assert.equal(e.forma.shadow, true))],
  selectMenu: [{}, 'Selecionar Tudo', (e) => assert.deepEqual(e.sel, ['titulo1', 'caixa', 'forma', 'linha', 't', 'img'])],
  tableGrid: [{ aba: 'insert' }, (p) => pressionar(p, '.cel[data-r="2"][data-c="3"]'), DESFAZER('Inserir Tabela', (e) => assert.deepEqual(e.tabelas.at(-1), [2, 3]))],
  imagesMenu: [{ aba: 'insert' }, 'Da Área de Transferência', async (_e, p) => {
    await p.waitForFunction(() => document.getElementById('toast').textContent === 'Copie uma imagem e use Ctrl+V')
  }],
  dateMenu: [{ aba: 'insert' }, '15/12/2026', DESFAZER('Inserir Texto', (e) => assert.equal(e.texto.at(-1), '15/12/2026'))],
  symbolGrid: [{ aba: 'insert' }, (p) => pressionar(p, '[data-sym="€"]'), DESFAZER('Inserir Texto', (e) => assert.equal(e.texto.at(-1), '€'))],
  themesMenu: [{ aba: 'design' }, (p) => pressionar(p, '[data-pick="office"]'), DESFAZER('Tema', (e) => assert.equal(e.theme.id, 'office'))],
  variantsMenu: [{ aba: 'design' }, async (p) => {
    await item(p, 'Cores')
    await item(p, 'Azul')
  }, DESFAZER('Cores do Tema', (e) => assert.equal(e.theme.colors.accent1, '#0f6fc6'))],
  slideSizeMenu: [{ aba: 'design' }, 'Padrão (4:3)', DESFAZER('Tamanho do Slide', (e) => assert.equal(e.w, 960))],
  trOptions: [{ aba: 'trans', pres: PUSH() }, async (p) => {
    assert.equal(await p.locator('.popup .mi.on .tx').textContent(), 'Da Direita')
    await item(p, 'De Cima')
  }, DESFAZER('Transição', (e) => assert.equal(e.tr.dir, 'd'))],
  animOptions: [{ sel: ['forma'], aba: 'anim' }, 'Por Parágrafo', DESFAZER('Animação', (e) => assert.equal(e.anims[0].by, 'para'))],
  animStartMenu: [{ sel: ['caixa'], aba: 'anim' }, async (p) => {
    assert.equal(await p.locator('.popup .mi.on .tx').textContent(), 'Com Anterior')
    await item(p, 'Após Anterior')
  }, DESFAZER('Animação', (e) => assert.equal(e.anims[1].start, 'after'))],
  tstyleMenu: [TABELA, 'Grade de Tabela', DESFAZER('Estilo de Tabela', (e) => assert.equal(e.t.style.look, 'grid'))],
  tFillMenu: [{ ...TABELA, cell: [0, 0, 0, 0] }, (p) => pressionar(p, '.sw[data-cor="accent3"]'), DESFAZER('Preenchimento', (e) => {
    assert.deepEqual([e.t.cells[0][0].fill, e.t.cells[0][1].fill ?? null], ['accent3', null])
  })],
  tColorMenu: [TABELA, (p) => pressionar(p, '.sw[data-cor="accent4~-25"]'), DESFAZER('Estilo de Tabela', (e) => assert.equal(e.t.style.c, 'accent4~-25'))],
}
// Reached through another menu: the variants menu opens them in its place.
const POR_OUTRO_MENU = ['colorsMenu', 'fontsMenu']

test('every menu shown on the ribbon opens from its control and its item acts', async () => {
  const p = await pagina()
  try {
    await p.evaluate(() => { window.__slide.menus.relogio.agora = () => new Date(2026, 11, 15, 9, 5) })
    const mostrados = await p.evaluate(() => [...new Set([...document.querySelectorAll('#ribbon [data-menu]')]
      .filter((el) => !el.closest('[hidden]')).map((el) => el.dataset.menu))].sort())
    assert.deepEqual(mostrados, Object.keys(MENUS).sort())
    const todos = await p.evaluate(() => Object.keys(window.__slide.menus.SlideMenus).sort())
    assert.deepEqual(todos, [...Object.keys(MENUS), ...POR_OUTRO_MENU].sort())
    for (const [id, [preparo, acao, conferir]] of Object.entries(MENUS)) {
      await preparar(p, preparo)
      await abrir(p, id)
      await p.waitForSelector('.popup')
      if (typeof acao === 'string') await item(p, acao)
      else await acao(p)
      await quadros(p)
      await conferir(await efeito(p), p)
      await p.keyboard.press('Escape')
    }
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('menus without options show why, and the outline menu marks what the reference has', async () => {
  const p = await pagina()
  try {
    const desabilitados = async (id, preparo) => {
      await preparar(p, preparo)
      await abrir(p, id)
      const r = await p.evaluate(() => [...document.querySelectorAll('.popup .mi')].map((m) => [m.querySelector('.tx').textContent, m.classList.contains('disabled')]))
      await p.keyboard.press('Escape')
      return r
    }
    assert.deepEqual(await desabilitados('trOptions', { aba: 'trans' }), [['Esta transição não tem opções de efeito', true]])
    assert.deepEqual(await desabilitados('animOptions', { aba: 'anim', sel: ['t'] }), [['Selecione um objeto e escolha uma animação', true]])
    assert.deepEqual(await desabilitados('animOptions', { aba: 'anim', sel: ['img'] }), [['Este efeito não tem opções', true]])

    const contorno = async (preparo) => {
      await preparar(p, preparo)
      await abrir(p, 'outlineMenu')
      const r = await p.evaluate(() => [...document.querySelectorAll('.popup .mi .tx')].map((t) => t.textContent)
        .filter((t) => t.includes('✓') || t.startsWith('Seta')))
      await p.keyboard.press('Escape')
      return r
    }
    assert.deepEqual(await contorno({}), ['Traço: Sólido  ✓'])
    assert.deepEqual(await contorno({ sel: ['linha'] }), ['Espessura: 1 pt  ✓', 'Traço: Sólido  ✓', 'Seta no final', 'Seta no início'])
    await preparar(p, { sel: ['linha'] })
    await abrir(p, 'outlineMenu')
    await item(p, 'Seta no final')
    assert.equal((await p.evaluate(() => window.__slide.store.findEl('linha').ln.tail)), 'triangle')
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('the font and size lists open under their boxes whichever mark was clicked', async () => {
  const p = await pagina()
  try {
    await preparar(p, TEXTO)
    for (const [id, caixa] of [['fontList', 'fontName'], ['sizeList', 'fontSize']]) {
      await abrir(p, id)
      const r = await p.evaluate((caixa) => {
        const a = document.getElementById(caixa).parentElement.getBoundingClientRect()
        const m = document.querySelector('.popup').getBoundingClientRect()
        return { esquerda: Math.round(m.left - a.left), topo: Math.round(m.top - a.bottom) }
      }, caixa)
      assert.deepEqual(r, { esquerda: 0, topo: -1 })
      await p.keyboard.press('Escape')
    }
    // The theme rows come first, under their header, marked by the text's font.
    await abrir(p, 'fontList')
    const linhas = await p.evaluate(() => [...document.querySelectorAll('.popup .mh, .popup .mi')].slice(0, 3).map((e) => e.textContent))
    const tema = await p.evaluate(() => window.__slide.store.S.pres.theme)
    assert.deepEqual(linhas, ['Fontes do Tema', `${tema.major} (Títulos)`, `${tema.minor} (Corpo)`])
  } finally {
    await p.context().close()
  }
})

test('the colour picker reports references, hex with hexOnly, null for none and nothing when cancelled', async () => {
  const p = await pagina()
  try {
    await preparar(p, FORMA)
    await abrir(p, 'fillMenu')
    const amostras = await p.evaluate(() => [...document.querySelectorAll('.popup .sws')].map((l) => [...l.querySelectorAll('.sw')].map((s) => [s.dataset.cor, s.title])))
    assert.equal(amostras.length, 7)
    assert.deepEqual(amostras[2][4], ['accent1~60', 'Ênfase 1, Mais Claro 60%'])
    assert.deepEqual(amostras[1][0], ['bg1~-5', 'Plano de Fundo 1, Mais Escuro 5%'])
    assert.deepEqual(amostras.slice(1, 6).map((l) => l[1][1]), [50, 35, 25, 15, 5].map((n) => `Texto 1, Mais Claro ${n}%`))
    assert.deepEqual(amostras.slice(1, 6).map((l) => l[0][1]), [5, 15, 25, 35, 50].map((n) => `Plano de Fundo 1, Mais Escuro ${n}%`))
    assert.deepEqual(amostras[6].map((a) => a[0]), ['#C00000', '#FF0000', '#FFC000', '#FFFF00', '#92D050', '#00B050', '#00B0F0', '#0070C0', '#002060', '#7030A0'])
    // "Mais Cores…" cancelled changes nothing; confirmed, its colour is applied.
    await item(p, 'Mais Cores…')
    await p.waitForSelector('.overlay .dialog')
    assert.equal(await p.textContent('.overlay .dh .t'), 'Cores')
    await p.click('.overlay .cancel')
    await quadros(p)
    assert.equal(await p.evaluate(() => window.__slide.store.undoLabel()), '')
    await abrir(p, 'fillMenu')
    await item(p, 'Sem Preenchimento')
    assert.equal(await p.evaluate(() => window.__slide.store.findEl('forma').fill), null)
    // Every swatch of a hexOnly picker is a hex colour.
    await preparar(p, TEXTO)
    await abrir(p, 'highlight')
    const hex = await p.evaluate(() => [...document.querySelectorAll('.popup .sw')].map((s) => s.dataset.cor))
    assert.equal(hex.length, 70)
    for (const c of hex) assert.match(c, /^#[0-9a-fA-F]{6}$/)
    await item(p, 'Sem Cor')
    assert.equal(await p.evaluate(() => window.__slide.store.curSlide().els.find((e) => e.id === 'caixa').tx.paras[0].runs[0].hl ?? null), null)
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('the date menu gives five Brazilian forms of the moment, and its last row opens the header and footer dialog', async () => {
  const p = await pagina()
  try {
    await p.evaluate(() => { window.__slide.menus.relogio.agora = () => new Date(2026, 11, 15, 9, 5) })
    await preparar(p, { aba: 'insert' })
    await abrir(p, 'dateMenu')
    const linhas = await p.evaluate(() => [...document.querySelectorAll('.popup .mi .tx')].map((t) => t.textContent))
    assert.deepEqual(linhas, [
      '15/12/2026', '15 de dezembro de 2026', 'terça-feira, 15 de dezembro de 2026', '15/12/2026, 09:05', '09:05', 'Data e Hora nos slides…',
    ])
    await item(p, 'Data e Hora nos slides…')
    await p.waitForSelector('.overlay .dialog')
    assert.equal(await p.textContent('.overlay .dh .t'), 'Cabeçalho e Rodapé')
  } finally {
    await p.context().close()
  }
})

test('"Fontes" in the variants menu puts the font sets menu in its place', async () => {
  const p = await pagina()
  try {
    await preparar(p, { aba: 'design' })
    await abrir(p, 'variantsMenu')
    const antes = await p.evaluate(() => document.querySelector('.popup').getBoundingClientRect().toJSON())
    await item(p, 'Fontes')
    const depois = await p.evaluate(() => ({
      caixa: document.querySelector('.popup').getBoundingClientRect().toJSON(),
      linhas: [...document.querySelectorAll('.popup .mi .tx')].map((t) => t.textContent),
      menus: document.querySelectorAll('.popup').length,
    }))
    assert.deepEqual([depois.caixa.left, depois.caixa.top, depois.menus], [antes.left, antes.top, 1])
    assert.equal(depois.linhas.length, 9)
    assert.equal(depois.linhas[2], 'Georgia  (Georgia / Georgia)')
    await item(p, 'Georgia  (Georgia / Georgia)')
    assert.deepEqual(await p.evaluate(() => [window.__slide.store.S.pres.theme.major, window.__slide.store.undoLabel()]), ['Georgia', 'Fontes do Tema'])
  } finally {
    await p.context().close()
  }
})
