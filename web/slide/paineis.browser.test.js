// The side pane on the built page in chromium: the background format pane
// (its starting values, colours and gradients applied at once, the picture
// option and its file, apply to all, reset) and the animation pane (rows
// in list order, reordering at both ends, row clicks, play), one replacing
// the other, with the canvas fit zoom following the stage's width.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync } from 'node:fs'
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js'
import { newImage, newPres, newShape, newTable, newTextBox } from './modelo.js'

let servidor, navegador
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador() })
after(async () => { await navegador?.close(); await servidor?.fechar() })

const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64')

/**
 * Three slides; the first holds the text box "caixa" (two lines, the first
 * with markup characters), the shape "forma", the table "t" and the picture
 * "img", animated in the order forma, caixa (by paragraph), img, t.
 */
function apresentacao() {
  const pres = newPres()
  pres.slides = [1, 2, 3].map((n) => ({ id: `s${n}`, els: [{ ...newTextBox(60, 40, 400, 60, `Slide ${n}`), id: `titulo${n}` }] }))
  const um = pres.slides[0]
  um.els.push(
    { ...newTextBox(100, 200, 300, 60, 'Prazo <b>recursal</b> de quinze dias\nsegunda linha'), id: 'caixa' },
    { ...newShape('rect', 500, 200, 120, 80), id: 'forma' },
    { ...newTable(2, 2, 100, 400, 300), id: 't' },
    { ...newImage('m1', 800, 400, 100, 100), id: 'img' },
  )
  pres.media = { m1: `data:image/png;base64,${PNG.toString('base64')}` }
  um.anims = [
    { id: 'a1', el: 'forma', eff: 'fly', dir: 'l', dur: 0.5, start: 'click', delay: 0 },
    { id: 'a2', el: 'caixa', eff: 'fade', dur: 0.5, start: 'click', delay: 0, by: 'para' },
    { id: 'a3', el: 'img', eff: 'zoom', dur: 0.5, start: 'with', delay: 0 },
    { id: 'a4', el: 't', eff: 'appear', dur: 0.5, start: 'after', delay: 0 },
  ]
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

async function carregar(p, pres = apresentacao(), { sel = [], slideSel } = {}) {
  await p.evaluate(async ({ dados, sel, slideSel }) => {
    const { store } = window.__slide
    store.loadPres(dados)
    store.S.zone = 'canvas'
    store.setSel(sel)
    if (slideSel) store.S.slideSel = slideSel
    document.activeElement?.blur()
    await window.__slide.thumbsReady()
  }, { dados: pres, sel, slideSel })
  await quadros(p)
}

async function botao(p, aba, cmd) {
  await p.click(`#tabs .tab[data-tab="${aba}"]`)
  await p.click(`#ribbon .panel.active [data-cmd="${cmd}"]`)
  await quadros(p)
}

const fundo = (p) => p.evaluate(() => {
  const { S, undoLabel } = window.__slide.store
  const painel = document.getElementById('fmtPane')
  return {
    aberto: painel.classList.contains('open'), tipo: painel.dataset.kind,
    radio: painel.querySelector('input[name="bgk"]:checked')?.value ?? null,
    cores: ['bgC', 'bgG1', 'bgG2', 'bgAng'].map((id) => painel.querySelector(`#${id}`)?.value ?? null),
    slides: S.pres.slides.map((s) => s.bg ?? null), tema: S.pres.theme.bg ?? null, bg1: S.pres.theme.colors.bg1.toLowerCase(),
    desfazer: undoLabel(),
  }
})

test('background pane: starting values, the gradient end colour applied at once to the selected slides, the picture option, apply to all and reset', async () => {
  const p = await pagina()
  try {
    // Theme with a solid background: the pane shows its colour.
    const pres = apresentacao()
    pres.theme.bg = { k: 'solid', c: '#123456' }
    await carregar(p, pres)
    const zoomAntes = await p.textContent('#zPct')
    await botao(p, 'design', 'bgFormat')
    let f = await fundo(p)
    assert.deepEqual([f.aberto, f.tipo, f.radio, f.cores], [true, 'bg', 'solid', ['#123456', '#ffffff', '#d9e2f3', '90']])
    // The stage lost 300 px: the fit zoom followed.
    assert.notEqual(await p.textContent('#zPct'), zoomAntes)

    // A gradient theme background: bg1 and the default gradient.
    pres.theme.bg = { k: 'grad', c1: '#000000', c2: '#ff0000', ang: 45 }
    await carregar(p, pres, { slideSel: [0, 2] })
    await botao(p, 'design', 'bgFormat')
    f = await fundo(p)
    assert.deepEqual([f.radio, f.cores], ['solid', [f.bg1, '#ffffff', '#d9e2f3', '90']])

    // The end colour ticks the gradient option and gives both selected slides the gradient.
    await p.fill('#bgG2', '#00ff00')
    f = await fundo(p)
    const grad = { k: 'grad', c1: '#ffffff', c2: '#00ff00', ang: 90 }
    assert.deepEqual([f.radio, f.slides, f.desfazer], ['grad', [grad, null, grad], 'Plano de Fundo'])
    await p.fill('#bgAng', '')
    await p.press('#bgAng', 'Tab')
    assert.deepEqual((await fundo(p)).slides[0], { ...grad, ang: 0 })

    // The picture option alone changes nothing; a file that is no picture neither; a picture does, on the targets.
    await p.evaluate(() => window.__slide.store.undo())
    const antes = await fundo(p)
    await p.check('#fmtPane input[name="bgk"][value="img"]')
    assert.deepEqual((await fundo(p)).slides, antes.slides)
    for (const arquivo of [{ name: 'falso.png', mimeType: 'image/png', buffer: Buffer.from('não sou imagem') }, { name: 'ponto.png', mimeType: 'image/png', buffer: PNG }]) {
      const [seletor] = await Promise.all([p.waitForEvent('filechooser'), p.click('#bgImg')])
      await seletor.setFiles(arquivo)
      if (arquivo.name === 'falso.png') {
        await quadros(p)
        assert.deepEqual((await fundo(p)).slides, antes.slides)
      }
    }
    await p.waitForFunction(() => window.__slide.store.S.pres.slides[0].bg?.k === 'img')
    const img = await p.evaluate(() => {
      const { S } = window.__slide.store
      return { bgs: S.pres.slides.map((s) => s.bg?.k ?? null), url: S.pres.media[S.pres.slides[0].bg.id]?.slice(0, 22) }
    })
    assert.deepEqual(img, { bgs: ['img', null, 'img'], url: 'data:image/png;base64,' })

    // "Aplicar a Todos" with a solid colour: the theme's background, no slide keeps its own, a new slide shows it.
    await p.check('#fmtPane input[name="bgk"][value="solid"]')
    await p.fill('#bgC', '#336699')
    await p.click('#bgAll')
    await p.evaluate(() => window.__slide.acoes.addSlide())
    f = await fundo(p)
    assert.deepEqual([f.tema, f.slides], [{ k: 'solid', c: '#336699' }, [null, null, null, null]])
    mkdirSync('test-results', { recursive: true })
    await p.screenshot({ path: 'test-results/slide-painel-fundo.png' })

    // Reset on a slide with a gradient: the slide loses it and the pane shows the solid option again.
    await p.evaluate(() => {
      const { store } = window.__slide
      store.gotoSlide(1)
      store.commit('teste', () => { store.S.pres.slides[1].bg = { k: 'grad', c1: '#ffffff', c2: '#000000', ang: 10 } })
    })
    await botao(p, 'design', 'bgFormat')
    assert.deepEqual((await fundo(p)).cores, ['#336699', '#ffffff', '#000000', '10'])
    await p.click('#bgReset')
    f = await fundo(p)
    assert.deepEqual([f.slides[1], f.radio, f.cores[0], f.aberto], [null, 'solid', '#336699', true])

    await p.click('#bgClose')
    assert.equal((await fundo(p)).aberto, false)
    // The zoom bar is redrawn on the next frame.
    await quadros(p)
    assert.equal(await p.textContent('#zPct'), zoomAntes)
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

const linhas = (p) => p.evaluate(() => {
  const painel = document.getElementById('fmtPane')
  return {
    aberto: painel.classList.contains('open'), tipo: painel.dataset.kind,
    linhas: [...painel.querySelectorAll('.an-row')].map((r) => [r.querySelector('.n').textContent, r.querySelector('.t').textContent, r.querySelector('small').textContent, r.classList.contains('on')]),
    vazio: painel.querySelector('.an-empty')?.textContent ?? null,
    badges: [...document.querySelectorAll('#stage .an-badge')].map((b) => b.textContent),
    desfazer: window.__slide.store.undoLabel(),
  }
})

test('animation pane: rows in list order, reordering at both ends, row clicks, play, toggle, and the background pane replacing it', async () => {
  const p = await pagina()
  try {
    await carregar(p)
    await botao(p, 'anim', 'animPaneToggle')
    let a = await linhas(p)
    assert.deepEqual([a.aberto, a.tipo], [true, 'anim'])
    assert.deepEqual(a.linhas, [
      ['1', 'Forma', 'Voar para Dentro', false],
      ['2', 'Prazo <b>recursal</b> de q', 'Desvanecer (por parágrafo)', false],
      ['3', 'Imagem', 'Zoom', false],
      ['4', 'Tabela', 'Aparecer', false],
    ])

    // A click on a row selects its element alone; the row is highlighted.
    await p.click('#fmtPane .an-row[data-el="forma"]')
    a = await linhas(p)
    assert.deepEqual(a.linhas.map((l) => l[3]), [true, false, false, false])
    assert.deepEqual(await p.evaluate(() => window.__slide.store.S.sel), ['forma'])

    // "Mover Antes" on the first and "Mover Depois" on the last change nothing.
    await p.click('#tabs .tab[data-tab="anim"]')
    await p.click('#ribbon .panel.active [data-cmd="animBefore"]')
    await p.click('#fmtPane .an-row[data-el="t"]')
    await p.click('#ribbon .panel.active [data-cmd="animAfter"]')
    await quadros(p)
    a = await linhas(p)
    assert.deepEqual([a.linhas.map((l) => l[1].slice(0, 5)), a.desfazer], [['Forma', 'Prazo', 'Image', 'Tabel'], ''])

    // Moving the table before the picture: the numbers follow the list, not the click steps.
    await p.click('#ribbon .panel.active [data-cmd="animBefore"]')
    await quadros(p)
    a = await linhas(p)
    assert.deepEqual([a.linhas.map((l) => `${l[0]} ${l[1].slice(0, 5)}`), a.desfazer], [['1 Forma', '2 Prazo', '3 Tabel', '4 Image'], 'Reordenar Animação'])
    mkdirSync('test-results', { recursive: true })
    await p.screenshot({ path: 'test-results/slide-painel-animacao.png' })

    // A slide without animations shows the hint.
    await p.evaluate(() => window.__slide.store.gotoSlide(1))
    await quadros(p)
    a = await linhas(p)
    assert.deepEqual([a.linhas, a.vazio], [[], 'Nenhuma animação neste slide. Selecione um objeto e escolha um efeito na guia Animações.'])
    await p.click('#fmtPane #anPlay')
    assert.equal(await p.textContent('#toast'), 'Escolha uma animação para um objeto primeiro')
    await p.evaluate(() => window.__slide.store.gotoSlide(0))
    await quadros(p)
    await p.click('#fmtPane #anPlay')
    await p.waitForFunction(() => window.__slide.apresentacao.showIsOpen())
    await p.evaluate(() => window.__slide.apresentacao.endShow())

    // The background pane replaces it; the animation button opens it again, and a second press closes it.
    await botao(p, 'design', 'bgFormat')
    assert.deepEqual([await p.$('#fmtPane .an-row'), (await fundo(p)).tipo], [null, 'bg'])
    await botao(p, 'anim', 'animPaneToggle')
    assert.deepEqual([(await linhas(p)).tipo, (await linhas(p)).linhas.length], ['anim', 4])
    await botao(p, 'anim', 'animPaneToggle')
    assert.equal((await linhas(p)).aberto, false)
    await botao(p, 'anim', 'animPaneToggle')
    await p.click('#fmtPane #anClose')
    assert.equal((await linhas(p)).aberto, false)
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('the canvas and thumbnail menus open the background pane', async () => {
  const p = await pagina()
  try {
    await carregar(p)
    await p.click('#stage .slw', { button: 'right', position: { x: 20, y: 300 } })
    await p.click('.menu >> text=Formatar Plano de Fundo…')
    assert.equal((await fundo(p)).tipo, 'bg')
    await p.click('#bgClose')
    await p.click('#thumbs .ti[data-i="1"] .tf', { button: 'right' })
    await p.click('.menu >> text=Formatar Plano de Fundo…')
    const f = await fundo(p)
    assert.deepEqual([f.aberto, f.tipo], [true, 'bg'])
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})
