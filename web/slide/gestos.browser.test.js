// The canvas drags of the built page with chromium's real mouse: moving
// with snapping and guides, copying, resizing, rotating, line ends, table
// grips, the marquee and drawing with a tool; Escape in every drag; the undo
// steps each gesture leaves; the same cases at 50 % and 200 %.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js'
import { newImage, newPres, newShape, newTable, newTextBox } from './modelo.js'
import { slideFromLayout } from './layouts.js'
import { buildTheme } from './temas.js'

let servidor, navegador, p
before(async () => {
  servidor = await servirWeb()
  navegador = await abrirNavegador()
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } })
  p = await ctx.newPage()
  p.erros = []
  p.on('pageerror', (e) => p.erros.push(String(e)))
  await p.goto(`${servidor.url}/slide.html`)
  await p.waitForFunction(() => window.__slide)
  // The slide at the stage's top left: whole client pixels, so the mouse lands exactly on slide points.
  await p.addStyleTag({ content: '#stage { justify-content: flex-start !important; align-items: flex-start !important }' })
})
after(async () => {
  assert.deepEqual(p?.erros ?? [], [])
  await navegador?.close()
  await servidor?.fechar()
})

const quadros = () => p.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))))

const forma = (id, x, y, w, h, geom = 'rect') => ({ ...newShape(geom, x, y, w, h), id })

/** A blank slide holding `els`, with the view switches and zoom given, `sel` selected, an empty history. */
async function carregar(els, { zoom = 100, grid = false, guides = true, snap = true, sel = [], slide } = {}) {
  const pres = newPres()
  pres.theme = buildTheme('office')
  pres.slides.push(slide ? { ...slide, els: [...slide.els, ...els] } : { id: 's1', layout: 'blank', els, notes: '' })
  await p.evaluate(([dados, o]) => {
    const { store, tela } = window.__slide
    tela.setTool(null)
    tela.exitEdit()
    store.loadPres(dados)
    store.clearHistory()
    Object.assign(store.S, { grid: o.grid, guides: o.guides, snap: o.snap, zone: 'canvas' })
    tela.setZoom(o.zoom)
    store.setSel(o.sel)
  }, [pres, { zoom, grid, guides, snap, sel }])
  await quadros()
}

/** Client point of slide point (x, y). */
const naTela = (x, y) => p.evaluate(([a, b]) => {
  const r = document.querySelector('#stage .slw').getBoundingClientRect()
  const z = window.__slide.tela.V.z
  return { x: r.left + a * z, y: r.top + b * z }
}, [x, y])

/** Client point of the overlay control matching `seletor`, at fractions (fx, fy) of its box. */
const controle = (seletor, fx = 0.5, fy = 0.5) => p.evaluate(([s, a, b]) => {
  const r = document.querySelector(`#stage .ov ${s}`).getBoundingClientRect()
  return { x: r.left + r.width * a, y: r.top + r.height * b }
}, [seletor, fx, fy])

/** Client point of resize handle `alca` of an unturned box. */
const DIRECAO = { nw: [-1, -1], n: [0, -1], ne: [1, -1], e: [1, 0], se: [1, 1], s: [0, 1], sw: [-1, 1], w: [-1, 0] }
const alcaDe = (b, alca) => naTela(b.x + (DIRECAO[alca][0] + 1) * b.w / 2, b.y + (DIRECAO[alca][1] + 1) * b.h / 2)

/**
 * Presses at `de`, holds `depois` (keys pressed after the press), moves to
 * `para` in steps, runs `durante` before the release and gives its result.
 * `antes` keys are held from before the press. `escape` cancels instead of releasing.
 */
async function arrastar(de, para, { antes = [], depois = [], durante, escape = false, passos = 6 } = {}) {
  for (const t of antes) await p.keyboard.down(t)
  await p.mouse.move(de.x, de.y)
  await p.mouse.down()
  for (const t of depois) await p.keyboard.down(t)
  await p.mouse.move(para.x, para.y, { steps: passos })
  const visto = durante ? await durante() : undefined
  if (escape) await p.keyboard.press('Escape')
  await p.mouse.up()
  for (const t of [...antes, ...depois]) await p.keyboard.up(t)
  await quadros()
  return visto
}

/** Client point `d` screen pixels from `a`. */
const mais = (a, dx, dy) => ({ x: a.x + dx, y: a.y + dy })

const el = (id) => p.evaluate((i) => structuredClone(window.__slide.store.S.pres.slides[0].els.find((e) => e.id === i) ?? null), id)
const els = () => p.evaluate(() => structuredClone(window.__slide.store.S.pres.slides[0].els))
const doc = () => p.evaluate(() => window.__slide.store.serialize())
const estado = () => p.evaluate(() => {
  const { store, tela } = window.__slide
  return { sel: [...store.S.sel], editando: store.S.editing, ferramenta: tela.getTool(), cursor: document.body.style.cursor }
})
/** The undo labels, newest first (the history is walked back and forth again). */
const passos = () => p.evaluate(() => {
  const { store } = window.__slide
  const rotulos = []
  while (store.canUndo()) {
    rotulos.push(store.undoLabel())
    store.undo()
  }
  for (let i = 0; i < rotulos.length; i++) store.redo()
  return rotulos
})
/** The guide lines on the overlay in slide pixels. */
const guias = () => p.evaluate(() => {
  const z = window.__slide.tela.V.z
  const de = (s, lado) => [...document.querySelectorAll(`#stage .ov ${s}`)].map((g) => Math.round(parseFloat(g.style[lado]) / z * 100) / 100)
  return { v: de('.guide-v', 'left'), h: de('.guide-h', 'top') }
})
const perto = (a, b, msg, tol = 0.02) => assert.ok(Math.abs(a - b) <= tol, `${msg}: ${a} != ${b}`)

test('a move: under 3 screen pixels it is a click, Shift keeps one axis, one step "Mover"', async () => {
  for (const zoom of [50, 100, 200]) {
    const caixa = forma('a', 40, 40, 100, 60)
    caixa.tx.paras = [{ runs: [{ t: 'Prazo' }] }]
    await carregar([caixa], { zoom, snap: false, sel: ['a'] })
    const centro = await naTela(90, 70)
    // 2 screen px: a click on the selected shape with text, which starts editing it; nothing moved.
    await arrastar(centro, mais(centro, 2, 0))
    assert.deepEqual([(await el('a')).x, (await estado()).editando, await passos()], [40, { id: 'a' }, []], `zoom ${zoom}`)
    await carregar([forma('a', 40, 40, 100, 60)], { zoom, snap: false, sel: ['a'] })
    await arrastar(centro, mais(centro, 30, 20))
    const z = zoom / 100
    let a = await el('a')
    perto(a.x, 40 + 30 / z, `x at ${zoom}`)
    perto(a.y, 40 + 20 / z, `y at ${zoom}`)
    assert.deepEqual(await passos(), ['Mover'])
    assert.equal((await estado()).cursor, '')
    // Shift pressed after the press: the larger movement only.
    await carregar([forma('a', 40, 40, 100, 60)], { zoom, snap: false, sel: ['a'] })
    await arrastar(centro, mais(centro, 14, 40), { depois: ['Shift'] })
    a = await el('a')
    assert.deepEqual([a.x, a.y], [40, 40 + Math.round(40 / z * 100) / 100])
  }
})

test('moving next to another element snaps within 6 screen pixels, with a guide only when guides are on; Alt does not snap', async () => {
  for (const zoom of [50, 100, 200]) {
    const z = zoom / 100
    const casos = [
      // [what, screen px off the other left side, options, keys, expected left, guide]
      ['4 px off snaps with a guide', 4, {}, [], 200, [200]],
      ['4 px off, guides off: snaps without a guide', 4, { guides: false }, [], 200, []],
      ['4 px off with Alt: no snap', 4, {}, ['Alt'], 200 + 4 / z, []],
      ['8 px off: out of reach', 8, {}, [], 200 + 8 / z, []],
    ]
    for (const [nome, fora, opcoes, teclas, esperado, guia] of casos) {
      await carregar([forma('a', 40, 40, 80, 60), forma('b', 200, 150, 80, 60)], { zoom, sel: ['a'], ...opcoes })
      const de = await naTela(80, 70)
      // The left side goes from 40 to 200 + fora / z, the top from 40 to 60 (far from every line).
      const para = mais(de, (160 + fora / z) * z, 20 * z)
      const visto = await arrastar(de, para, { depois: teclas, durante: guias })
      const a = await el('a')
      perto(a.x, esperado, `${nome} at ${zoom} %`)
      perto(a.y, 60, `${nome} top at ${zoom} %`)
      assert.deepEqual(visto, { v: guia, h: [] }, `${nome} at ${zoom} %`)
      assert.deepEqual(await guias(), { v: [], h: [] }, 'no guide stays after the release')
    }
  }
})

test('with snapping off and the grid on a moved shape lands on multiples of 8', async () => {
  for (const zoom of [50, 100, 200]) {
    await carregar([forma('a', 43, 45, 70, 50)], { zoom, sel: ['a'], snap: false, grid: true })
    const de = await naTela(80, 70)
    const visto = await arrastar(de, mais(de, 37 * zoom / 100, 29 * zoom / 100), { durante: guias })
    const a = await el('a')
    assert.deepEqual([a.x % 8, a.y % 8, visto], [0, 0, { v: [], h: [] }], `zoom ${zoom}: ${a.x}, ${a.y}`)
  }
})

test('Ctrl-drag copies: the originals stay, the copies go on top selected, a copied placeholder is an ordinary shape', async () => {
  const pres = newPres()
  pres.theme = buildTheme('office')
  const base = { ...slideFromLayout('title', pres), id: 's1' }
  base.els[0].id = 'tit'
  await carregar([forma('a', 600, 500, 80, 60)], { slide: base, snap: false, sel: ['tit', 'a'] })
  const antes = await els()
  const t = antes.find((e) => e.id === 'tit')
  const de = await naTela(640, 530)
  await arrastar(de, mais(de, -40, 50), { antes: ['Control'] })
  const depois = await els()
  assert.deepEqual(depois.slice(0, antes.length), antes, 'the originals are untouched')
  const copias = depois.slice(antes.length)
  assert.equal(copias.length, 2)
  assert.deepEqual((await estado()).sel, copias.map((c) => c.id))
  assert.ok(copias.every((c) => /^e/.test(c.id) && !antes.some((o) => o.id === c.id)))
  assert.equal(copias[0].ph, undefined, 'the copied title has no placeholder role')
  assert.deepEqual([copias[0].x, copias[0].y, copias[0].tx.paras], [t.x - 40, t.y + 50, t.tx.paras])
  assert.deepEqual([copias[1].x, copias[1].y, copias[1].geom], [560, 550, 'rect'])
  assert.deepEqual(await passos(), ['Copiar'])
})

test('resizing: the ratio rules of pictures and shapes, Ctrl from the centre, the 8 px stop, turned boxes, one step', async () => {
  const casos = [
    // [what, element, handle, screen move, keys held after the press, expected box]
    ['a picture corner keeps its ratio', { ...newImage('m1', 100, 100, 200, 100), id: 'x' }, 'se', [100, 10], [], { x: 100, y: 100, w: 300, h: 150 }],
    ['a picture corner with Shift does not', { ...newImage('m1', 100, 100, 200, 100), id: 'x' }, 'se', [100, 10], ['Shift'], { x: 100, y: 100, w: 300, h: 110 }],
    ['a shape corner does not keep it', forma('x', 100, 100, 200, 100), 'se', [100, 10], [], { x: 100, y: 100, w: 300, h: 110 }],
    ['a shape corner with Shift keeps it', forma('x', 100, 100, 200, 100), 'se', [100, 10], ['Shift'], { x: 100, y: 100, w: 300, h: 150 }],
    ['Ctrl moves both opposite sides', forma('x', 100, 100, 200, 100), 'e', [30, 0], ['Control'], { x: 70, y: 100, w: 260, h: 100 }],
    ['a side stops at 8 px', forma('x', 100, 100, 200, 100), 'e', [-400, 0], [], { x: 100, y: 100, w: 8, h: 100 }],
    ['8 px and the ratio: the other side gets smaller', forma('x', 100, 100, 200, 100), 'w', [400, 0], ['Shift'], { x: 292, y: 148, w: 8, h: 4 }],
    // With no width its three lower handles meet; the topmost, sw, also drags the west side to the 8 px stop.
    ['a box with no width stays finite and drops the ratio', forma('x', 100, 100, 0, 100), 'sw', [0, 20], ['Shift'], { x: 92, y: 100, w: 8, h: 120 }],
  ]
  for (const [nome, elemento, alca, [dx, dy], teclas, esperado] of casos) {
    // A second shape whose lines lie far away, so nothing snaps.
    await carregar([elemento, forma('y', 900, 600, 50, 50)], { sel: ['x'] })
    const h = await alcaDe(elemento, alca)
    const tip = await arrastar(h, mais(h, dx, dy), { depois: teclas, durante: () => p.evaluate(() => document.querySelector('#stage .ov .tip')?.textContent) })
    const x = await el('x')
    for (const k of ['x', 'y', 'w', 'h']) perto(x[k], esperado[k], `${nome}: ${k}`)
    assert.equal(tip, `${Math.round(esperado.w)} × ${Math.round(esperado.h)}`, nome)
    assert.deepEqual(await passos(), ['Redimensionar'], nome)
  }
  // A table scales its columns to the new width.
  await carregar([{ ...newTable(2, 3, 100, 100, 300), id: 'x' }, forma('y', 900, 600, 50, 50)], { sel: ['x'] })
  const borda = { x: (await naTela(400, 0)).x, y: (await controle('.hdl[data-h="e"]')).y }
  await arrastar(borda, mais(borda, 60, 0))
  const tabela = await el('x')
  assert.deepEqual([tabela.x, tabela.cols.map(Math.round), Math.round(tabela.w)], [100, [120, 120, 120], 360])
  assert.deepEqual(await passos(), ['Redimensionar'])
  // A text box that grows with its text stops growing when its height is dragged; a side handle keeps it growing.
  for (const [alca, auto] of [['s', 'none'], ['e', 'grow']]) {
    const caixa = { ...newTextBox(100, 100, 200, 40, 'Autos'), id: 'x' }
    caixa.tx.auto = 'grow'
    await carregar([caixa, forma('y', 900, 600, 50, 50)], { sel: ['x'] })
    const h = await alcaDe(caixa, alca)
    await arrastar(h, mais(h, 30, 30))
    assert.equal((await el('x')).tx.auto, auto, alca)
  }
})

test('resize snapping: only the dragged side snaps, a turned element never does, and at any zoom in screen pixels', async () => {
  for (const zoom of [50, 100, 200]) {
    const z = zoom / 100
    // The east side 3 screen px from the other element's left side (300) snaps onto it; the left side stays.
    await carregar([forma('x', 100, 100, 150, 60), forma('y', 300, 250, 60, 40)], { zoom, sel: ['x'] })
    let h = await alcaDe({ x: 100, y: 100, w: 150, h: 60 }, 'e')
    let visto = await arrastar(h, mais(h, 50 * z - 3, 0), { durante: guias })
    let x = await el('x')
    perto(x.x, 100, `left side at ${zoom}`)
    perto(x.w, 200, `east side on the line at ${zoom}`)
    assert.deepEqual(visto, { v: [300], h: [] })
    // A left side sitting on another's left side: resizing the east side keeps it there.
    await carregar([forma('x', 300, 100, 100, 60), forma('y', 300, 250, 60, 40)], { zoom, sel: ['x'] })
    h = await alcaDe({ x: 300, y: 100, w: 100, h: 60 }, 'e')
    await arrastar(h, mais(h, 48 * z, 0))
    x = await el('x')
    assert.deepEqual([x.x, x.w], [300, 148])
    // Turned 90°: its east handle points down; the drag lengthens it along its own axis, unsnapped.
    // The other element's top (248) lies 2 px below where the turned box's dragged side ends (246).
    await carregar([{ ...forma('x', 100, 100, 152, 60), rot: 90 }, forma('y', 300, 248, 60, 40)], { zoom, sel: ['x'] })
    // Its own east side's middle, turned 90° about the centre (176, 130), lies at (176, 206).
    h = await naTela(176, 206)
    visto = await arrastar(h, mais(h, 0, 40 * z), { durante: guias })
    x = await el('x')
    perto(x.w, 192, `turned width at ${zoom}`)
    perto(x.h, 60, `turned height at ${zoom}`)
    perto(x.y + x.h / 2 - x.w / 2, 54, `turned: the fixed side stays at ${zoom}`)
    assert.deepEqual(visto, { v: [], h: [] })
  }
})

test('rotation: Shift gives 15° steps, back to 0 removes the rotation, one step "Girar"', async () => {
  await carregar([forma('x', 300, 200, 200, 100)], { sel: ['x'] })
  const centro = await naTela(400, 250)
  const r = await controle('.rot')
  // Towards the lower right, 40° from the vertical down: in 15° steps 135°.
  const alvo = { x: centro.x + 200 * Math.sin((140 * Math.PI) / 180), y: centro.y - 200 * Math.cos((140 * Math.PI) / 180) }
  const tip = await arrastar(r, alvo, { depois: ['Shift'], durante: () => p.evaluate(() => document.querySelector('#stage .ov .tip').textContent) })
  assert.deepEqual([(await el('x')).rot, tip], [135, '135°'])
  assert.deepEqual(await passos(), ['Girar'])
  const r2 = await controle('.rot')
  await arrastar(r2, { x: centro.x + 3, y: centro.y - 200 }, { depois: ['Shift'] })
  assert.equal(Object.hasOwn(await el('x'), 'rot'), false)
  assert.deepEqual(await passos(), ['Girar', 'Girar'])
})

test('line ends: each selected line moves its own end; flips follow; Shift keeps 15° steps', async () => {
  const l1 = { ...newShape('line', 100, 100, 200, 0), id: 'l1' }
  const l2 = { ...newShape('line', 100, 300, 200, 100), id: 'l2' }
  await carregar([l1, l2], { sel: ['l1', 'l2'] })
  // The start of the second line dragged right past its end and up: both flips.
  const h = await controle('.hdl.pt[data-h="p1"][data-fid="l2"]')
  await arrastar(h, await naTela(400, 450))
  const [a, b] = [await el('l1'), await el('l2')]
  assert.deepEqual([a.x, a.y, a.w, a.h, a.fh, a.fv], [100, 100, 200, 0, undefined, undefined], 'the first line is untouched')
  assert.deepEqual([b.x, b.y, b.w, b.h, b.fh, b.fv], [300, 400, 100, 50, true, true])
  assert.deepEqual(await passos(), ['Linha'])
  // Shift: the first line's end goes onto 15° steps around its start, at the pointer's distance.
  const e = await controle('.hdl.pt[data-h="p2"][data-fid="l1"]')
  await arrastar(e, await naTela(300, 108), { depois: ['Shift'] })
  const c = await el('l1')
  assert.ok(Math.abs(c.h) < 1e-9 && Math.abs(c.w - Math.hypot(200, 8)) < 0.01, JSON.stringify(c))
  // Moving a flipped line carries its ends where they are: the start stays at the lower right.
  await carregar([{ ...newShape('line', 300, 400, 100, 50), id: 'l3', fh: true, fv: true }], { sel: ['l3'], snap: false })
  const meio = await naTela(350, 425)
  const pontas = await arrastar(meio, mais(meio, 20, 10), {
    durante: () => p.evaluate(() => {
      const z = window.__slide.tela.V.z
      return [...document.querySelectorAll('#stage .ov .hdl.pt')].map((h) => [parseFloat(h.style.left) / z, parseFloat(h.style.top) / z])
    }),
  })
  assert.deepEqual(pontas, [[420, 460], [320, 410]])
})

test('a column grip stops at 20 px and keeps the width; a row grip changes the height; one step "Tabela"', async () => {
  const t = { ...newTable(2, 3, 100, 100, 300), id: 't' }
  await carregar([t], { sel: ['t'] })
  const g = await controle('[data-colgrip="0"]', 0.5, 0.1)
  const vazio = await arrastar(g, mais(g, 300, 0), { durante: () => p.evaluate(() => document.querySelectorAll('#stage .ov .hdl, #stage .ov [data-colgrip]').length) })
  assert.equal(vazio, 0, 'the overlay is empty while a grip is dragged')
  let x = await el('t')
  assert.deepEqual(x.cols, [180, 20, 100])
  assert.equal(x.w, 300)
  assert.deepEqual(await passos(), ['Tabela'])
  const r = await controle('[data-rowgrip="0"]')
  await arrastar(r, mais(r, 0, 30))
  x = await el('t')
  assert.equal(x.rows[0], 78)
  assert.equal(x.h, 78 + 48)
})

test('the marquee selects only whole rotated boxes inside it; Shift adds to the selection', async () => {
  await carregar([
    forma('dentro', 100, 100, 100, 50), { ...forma('girado', 300, 150, 100, 20), rot: 90 }, forma('metade', 500, 100, 200, 50), forma('fora', 100, 400, 50, 50),
  ], { sel: ['fora'] })
  await arrastar(await naTela(50, 50), await naTela(600, 300))
  assert.deepEqual((await estado()).sel, ['dentro', 'girado'])
  assert.deepEqual(await passos(), [])
  await p.evaluate(() => window.__slide.store.setSel(['fora']))
  await arrastar(await naTela(50, 50), await naTela(250, 300), { antes: ['Shift'] })
  assert.deepEqual((await estado()).sel, ['fora', 'dentro'])
  // A marquee of 3 px or less changes nothing more than the press did.
  await arrastar(await naTela(50, 50), await naTela(52, 52))
  assert.deepEqual((await estado()).sel, [])
})

test('tools: a click gives the default text box, shape or line; a drag gives its rectangle; a line to the upper left flips both ways', async () => {
  const armar = (f) => p.evaluate((t) => window.__slide.tela.setTool(t), f)
  for (const zoom of [50, 100]) {
    await carregar([], { zoom })
    await armar({ kind: 'text' })
    const c = await naTela(300, 200)
    await p.mouse.click(c.x, c.y)
    await quadros()
    let novos = await els()
    assert.deepEqual([novos.length, novos[0].x, novos[0].y, novos[0].w, novos[0].h, novos[0].tx.auto], [1, 300, 200, 80, 40, 'grow'])
    assert.deepEqual(await estado(), { sel: [novos[0].id], editando: { id: novos[0].id }, ferramenta: null, cursor: '' })
    await p.keyboard.type('Oi')
    await p.keyboard.press('Escape')
    assert.deepEqual(await passos(), ['Digitar Texto', 'Caixa de Texto'])
  }
  const cliques = [
    [{ kind: 'shape', geom: 'ellipse' }, { geom: 'ellipse', x: 240, y: 160, w: 120, h: 80 }],
    [{ kind: 'shape' }, { geom: 'rect', x: 240, y: 160, w: 120, h: 80 }],
    [{ kind: 'shape', geom: 'lineArrow' }, { geom: 'line', x: 240, y: 200, w: 160, h: 0 }],
  ]
  for (const [ferramenta, esperado] of cliques) {
    await carregar([])
    await armar(ferramenta)
    const c = await naTela(300, 200)
    await p.mouse.click(c.x, c.y)
    await quadros()
    const [n] = await els()
    assert.deepEqual({ geom: n.geom, x: n.x, y: n.y, w: n.w, h: n.h }, esperado)
    assert.deepEqual(await passos(), ['Inserir Forma'])
    assert.equal((await estado()).ferramenta, null)
  }
  // A drag with Shift squares a shape; a line drawn to the upper left sets both flips.
  await carregar([])
  await armar({ kind: 'shape', geom: 'rect' })
  await arrastar(await naTela(300, 200), await naTela(200, 170), { depois: ['Shift'] })
  let [n] = await els()
  assert.deepEqual([n.x, n.y, n.w, n.h], [200, 100, 100, 100])
  await carregar([])
  await armar({ kind: 'shape', geom: 'line' })
  await arrastar(await naTela(300, 200), await naTela(200, 150))
  ;[n] = await els()
  assert.deepEqual([n.x, n.y, n.w, n.h, n.fh, n.fv], [200, 150, 100, 50, true, true])
  assert.deepEqual(await passos(), ['Linha', 'Inserir Forma'])
  // A text box dragged out wraps at its width.
  await carregar([])
  await armar({ kind: 'text' })
  await arrastar(await naTela(100, 100), await naTela(400, 160))
  ;[n] = await els()
  assert.deepEqual([n.x, n.y, n.w, n.tx.wrap], [100, 100, 300, true])
})

test('Escape during any drag leaves the document as it was, then disarms the tool or clears the selection', async () => {
  const t = { ...newTable(2, 3, 600, 400, 300), id: 't' }
  const linha = { ...newShape('line', 100, 500, 200, 0), id: 'l' }
  const casos = [
    ['move', ['a'], async () => naTela(130, 130), [60, 40], []],
    ['copy', ['a'], async () => naTela(130, 130), [60, 40], ['Control']],
    ['resize', ['a'], () => controle('.hdl[data-h="se"]'), [60, 40], []],
    ['rotate', ['a'], () => controle('.rot'), [60, 40], []],
    ['line end', ['l'], () => controle('.hdl.pt[data-h="p2"]'), [60, 40], []],
    ['column grip', ['t'], () => controle('[data-colgrip="1"]', 0.5, 0.1), [-40, 0], []],
    ['row grip', ['t'], () => controle('[data-rowgrip="0"]'), [0, 30], []],
    ['marquee', ['a'], async () => naTela(40, 300), [200, 100], []],
  ]
  for (const [nome, sel, onde, [dx, dy], antes] of casos) {
    await carregar([forma('a', 100, 100, 60, 60), linha, t], { sel })
    const original = await doc()
    const de = await onde()
    await arrastar(de, mais(de, dx, dy), { antes, escape: true })
    assert.equal(await doc(), original, nome)
    assert.deepEqual(await passos(), [], nome)
    const e = await estado()
    assert.deepEqual([e.sel, e.cursor], [[], ''], nome)
    assert.equal(await p.evaluate(() => document.querySelectorAll('#stage .ov .guide-v, #stage .ov .guide-h, #stage .ov .marquee, #stage .ov .tip').length), 0, nome)
    // The nodes are drawn from the model again.
    const no = await p.evaluate(() => document.querySelector('#stage .el[data-id="a"]').style.cssText)
    assert.match(no, /left: 100px; top: 100px; width: 60px; height: 60px/, nome)
  }
  for (const ferramenta of [{ kind: 'text' }, { kind: 'shape', geom: 'line' }]) {
    await carregar([forma('a', 100, 100, 60, 60)], { sel: ['a'] })
    await p.evaluate((f) => window.__slide.tela.setTool(f), ferramenta)
    const original = await doc()
    await arrastar(await naTela(300, 300), await naTela(400, 380), { escape: true })
    assert.equal(await doc(), original)
    const e = await estado()
    assert.deepEqual([e.ferramenta, e.sel], [null, ['a']], 'the Escape disarmed the tool and kept the selection')
  }
})

test('a move strip moves a text box without editing it; a click on a selected text box by its strip does not edit', async () => {
  const caixa = { ...newTextBox(200, 200, 200, 60, 'Autos'), id: 'cx' }
  await carregar([caixa], { sel: ['cx'], snap: false })
  const s = await controle('.edge[data-edge="t"]', 0.25)
  await arrastar(s, mais(s, 1, 1))
  assert.equal((await estado()).editando, null)
  await arrastar(s, mais(s, 50, 25))
  const x = await el('cx')
  assert.deepEqual([x.x, x.y, (await estado()).editando], [250, 225, null])
  assert.deepEqual(await passos(), ['Mover'])
})
