// The slide show on the built page (dist/web/slide.html) in chromium, its
// timers and display frames driven by a fake clock the test advances: where
// a show starts, when transitions play, animation steps forwards and back,
// the typed slide number, the context menu, covers, the end screen, the
// previews, the presenter layout, links, and the keys that start and end it.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { join } from 'node:path'
import { RAIZ, servirWeb, abrirNavegador } from '../../tests/harness/navegador.js'
import { newPres, newTextBox } from './modelo.js'
import { newSlideAnimation } from './animacoes.js'

let servidor, navegador
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador() })
after(async () => { await navegador?.close(); await servidor?.fechar() })

/**
 * A presentation of `n` slides, each with the text box "Slide k" (id tk)
 * and a second box (id bk); `ajustar(slide, i)` changes each.
 */
function apresentacao(n, ajustar = () => {}) {
  const pres = newPres()
  for (let i = 0; i < n; i++) {
    const titulo = { ...newTextBox(100, 80, 800, 100, `Slide ${i + 1}`), id: `t${i}` }
    const caixa = { ...newTextBox(100, 400, 500, 100, `Caixa ${i + 1}`), id: `b${i}`, rot: 10 }
    const slide = { id: `s${i}`, els: [titulo, caixa] }
    ajustar(slide, i)
    pres.slides.push(slide)
  }
  return pres
}

// The fake clock: time moves only when the test says, timers and frames run as it moves.
function instalarRelogio() {
  let t = 0
  let seq = 1
  const timers = new Map()
  const quadros = new Map()
  const relogio = {
    agora: () => t,
    depois: (fn, ms) => { timers.set(seq, { fn, quando: t + ms }); return seq++ },
    cancelar: (id) => { timers.delete(id) },
    quadro: (fn) => { quadros.set(seq, fn); return seq++ },
    cancelarQuadro: (id) => { quadros.delete(id) },
    aleatorio: () => 0,
    horaCerta: () => new Date(2026, 2, 4, 9, 5, 0),
  }
  window.avancar = (ms, passo = 16) => {
    const fim = t + ms
    while (t < fim) {
      t = Math.min(fim, t + passo)
      for (const [id, x] of [...timers].sort((a, b) => a[1].quando - b[1].quando)) {
        if (x.quando <= t && timers.has(id)) {
          timers.delete(id)
          x.fn()
        }
      }
      const agora = [...quadros.values()]
      quadros.clear()
      for (const fn of agora) fn()
    }
  }
  window.__slide.apresentacao.usarRelogio(relogio)
  window.__slide.apresentacao.telaCheia.entrar = () => {}
  window.__slide.apresentacao.telaCheia.sair = () => {}
  window.links = []
  window.__slide.apresentacao.telaCheia.abrirLink = (url) => window.links.push(url)
}

async function pagina(pres, { largura = 1280, altura = 820 } = {}) {
  const ctx = await navegador.newContext({ viewport: { width: largura, height: altura } })
  const p = await ctx.newPage()
  p.erros = []
  p.on('pageerror', (e) => p.erros.push(String(e)))
  await p.goto(`${servidor.url}/slide.html`)
  await p.waitForFunction(() => window.__slide)
  await p.evaluate(instalarRelogio)
  await p.evaluate((dados) => window.__slide.store.loadPres(dados), pres)
  return p
}

const estado = (p) => p.evaluate(() => window.__slide.apresentacao.showState())
const avancar = (p, ms, passo = 16) => p.evaluate(([x, y]) => window.avancar(x, y), [ms, passo])
const iniciar = (p, indice, opcoes = {}) => p.evaluate(([i, o]) => window.__slide.apresentacao.startShow(window.__slide.store.S.pres, i, {
  ...o, onExit: (k) => { window.saiu = k },
}), [indice, opcoes])
async function teclas(p, ...lista) {
  for (const k of lista) await p.keyboard.press(k)
}
const clicarNoPalco = (p) => p.mouse.click(640, 410)
/** Visibility of the animated nodes on the front layer, by element id. */
const visiveis = (p) => p.evaluate(() => Object.fromEntries([...document.querySelectorAll('.show .sh-layer.a .el')]
  .map((n) => [n.dataset.id, n.style.visibility !== 'hidden'])))

const fade = { type: 'fade', dur: 1, click: true }

test('where a show starts and which moves play a transition', async (t) => {
  const casos = [
    ['“Do Slide Atual” on a hidden slide starts at the next visible one', 6, (s, i) => { s.hidden = i === 2 }, async (p) => {
      await iniciar(p, 2)
      assert.equal((await estado(p)).slide, 3)
    }],
    ['… or at the first one when none follows', 4, (s, i) => { s.hidden = i >= 2 }, async (p) => {
      await iniciar(p, 3)
      assert.equal((await estado(p)).slide, 0)
    }],
    ['the first slide comes in without its transition; forwards plays one, backwards never', 4, (s) => { s.tr = fade }, async (p) => {
      await iniciar(p, 0)
      assert.equal((await estado(p)).transicao, false)
      await teclas(p, 'ArrowRight')
      assert.deepEqual([(await estado(p)).slide, (await estado(p)).transicao], [1, true])
      await avancar(p, 1100)
      assert.equal((await estado(p)).transicao, false)
      await teclas(p, 'ArrowLeft')
      assert.deepEqual([(await estado(p)).slide, (await estado(p)).transicao], [0, false])
    }],
    ['forward jumps play the target’s transition: a typed number, the menu, End', 10, (s) => { s.tr = fade }, async (p) => {
      await iniciar(p, 0)
      await teclas(p, '4', 'Enter')
      assert.deepEqual([(await estado(p)).slide, (await estado(p)).transicao, (await estado(p)).digitos], [3, true, ''])
      await avancar(p, 1100)
      await p.mouse.click(300, 300, { button: 'right' })
      await p.click('.sh-menu .mi:text-is("Ir para o slide 7")')
      assert.deepEqual([(await estado(p)).slide, (await estado(p)).transicao], [6, true])
      await avancar(p, 1100)
      await teclas(p, 'End')
      assert.deepEqual([(await estado(p)).slide, (await estado(p)).transicao], [9, true])
      await avancar(p, 1100)
      await teclas(p, 'Home')
      assert.deepEqual([(await estado(p)).slide, (await estado(p)).transicao], [0, false])
    }],
    ['Next during a transition finishes it and moves on', 4, (s) => { s.tr = fade }, async (p) => {
      await iniciar(p, 0)
      await teclas(p, 'ArrowRight')
      await avancar(p, 200)
      assert.equal((await estado(p)).transicao, true)
      await teclas(p, 'ArrowRight')
      assert.equal((await estado(p)).slide, 2)
      // Only one slide is left on screen once the new transition is over.
      await avancar(p, 1100)
      assert.equal(await p.evaluate(() => document.querySelectorAll('.show .sh-layer .sl').length), 1)
    }],
    ['`after` 0 moves on about 50 ms later, whatever the click setting', 3, (s, i) => { if (i === 0) s.tr = { type: 'none', dur: 0.7, click: false, after: 0 } }, async (p) => {
      await iniciar(p, 0)
      await avancar(p, 32)
      assert.equal((await estado(p)).slide, 0)
      await avancar(p, 32)
      assert.equal((await estado(p)).slide, 1)
    }],
    ['a click on a slide with `click` false and all played does nothing; keys still advance', 3, (s, i) => {
      if (i === 0) {
        s.tr = { type: 'none', dur: 0.7, click: false }
        s.anims = [newSlideAnimation('b0', 'appear')]
      }
    }, async (p) => {
      await iniciar(p, 0)
      await clicarNoPalco(p)
      assert.deepEqual([(await estado(p)).slide, (await estado(p)).grupos], [0, 1], 'the click still plays a pending step')
      await clicarNoPalco(p)
      assert.equal((await estado(p)).slide, 0)
      await teclas(p, 'Space')
      assert.equal((await estado(p)).slide, 1)
    }],
    ['"1", "2", Enter in ten slides goes nowhere and clears; "3" clears after 4 s', 10, () => {}, async (p) => {
      await iniciar(p, 0)
      await teclas(p, '1', '2')
      assert.deepEqual([(await estado(p)).digitos, await p.textContent('.sh-goto')], ['12', '12'])
      await teclas(p, 'Enter')
      assert.deepEqual([(await estado(p)).slide, (await estado(p)).digitos], [0, ''])
      await teclas(p, '3')
      await avancar(p, 3900)
      assert.equal((await estado(p)).digitos, '3')
      await avancar(p, 150)
      assert.equal((await estado(p)).digitos, '')
      await teclas(p, '3', '5', 'Backspace', 'Enter')
      assert.equal((await estado(p)).slide, 2)
    }],
    ['70 visible slides: 60 "Ir para o slide" rows', 70, () => {}, async (p) => {
      await iniciar(p, 0)
      await p.mouse.click(1200, 800, { button: 'right' })
      const rotulos = await p.$$eval('.sh-menu .mi', (ns) => ns.map((n) => n.textContent))
      assert.equal(rotulos.filter((r) => r.startsWith('Ir para o slide')).length, 60)
      // Pushed inside the overlay, at most 380 px high.
      const caixa = await p.$eval('.sh-menu', (m) => [m.offsetLeft, m.offsetTop, m.offsetHeight])
      assert.deepEqual(caixa.slice(0, 2), [1280 - 220, 820 - 380])
      assert.ok(caixa[2] <= 380)
      // A press in the menu does not reach the show; the click runs the row ("Próximo") and closes the menu.
      await p.mouse.move(1100, 458)
      await p.mouse.down()
      assert.deepEqual([(await estado(p)).slide, await p.isVisible('.sh-menu')], [0, true])
      await p.mouse.up()
      assert.deepEqual([(await estado(p)).slide, await p.isVisible('.sh-menu')], [1, false])
    }],
    ['Previous on the end screen brings the last slide back, by key, button, wheel and menu', 2, () => {}, async (p) => {
      await iniciar(p, 0)
      const fimDaApresentacao = async () => {
        await teclas(p, 'End', 'ArrowRight')
        assert.equal((await estado(p)).fim, true)
        assert.equal(await p.isVisible('.sh-end'), true)
      }
      for (const voltar of [
        () => teclas(p, 'ArrowLeft'),
        () => teclas(p, 'Backspace'),
        async () => { await p.mouse.move(300, 300); await p.click('.sh-bar [data-a="prev"]') },
        async () => { await avancar(p, 400); await p.mouse.move(640, 400); await p.mouse.wheel(0, -120) },
        async () => { await p.mouse.click(300, 300, { button: 'right' }); await p.click('.sh-menu .mi:text-is("Anterior")') },
      ]) {
        await fimDaApresentacao()
        await voltar()
        assert.deepEqual([(await estado(p)).fim, (await estado(p)).slide], [false, 1])
      }
      // Next on the end screen ends the show, on the last slide.
      await fimDaApresentacao()
      await teclas(p, 'ArrowRight')
      assert.equal(await estado(p), null)
      assert.equal(await p.evaluate(() => window.saiu), 1)
    }],
    ['black and white covers: keys turn one on and only take it away', 2, () => {}, async (p) => {
      await iniciar(p, 0)
      await teclas(p, 'b')
      assert.equal((await estado(p)).capa, 'black')
      await teclas(p, 'ArrowRight')
      assert.deepEqual([(await estado(p)).capa, (await estado(p)).slide], [null, 0])
      await teclas(p, 'Period')
      await p.mouse.click(300, 300, { button: 'right' })
      await p.click('.sh-menu .mi:text-is("Tela Branca")')
      assert.equal((await estado(p)).capa, 'white')
      assert.equal(await p.$eval('.sh-cover', (c) => getComputedStyle(c).backgroundColor), 'rgb(255, 255, 255)')
      await clicarNoPalco(p)
      assert.deepEqual([(await estado(p)).capa, (await estado(p)).slide], [null, 0])
      await teclas(p, 'w', 'w')
      assert.equal((await estado(p)).capa, null)
    }],
  ]
  for (const [nome, n, ajustar, corpo] of casos) {
    await t.test(nome, async () => {
      const p = await pagina(apresentacao(n, ajustar))
      try {
        await corpo(p)
        assert.deepEqual(p.erros, [])
      } finally {
        await p.context().close()
      }
    })
  }
})

test('animation steps: an automatic first group, Previous takes steps back and shows everything finished', async () => {
  const pres = apresentacao(3, (s, i) => {
    if (i === 0) s.anims = [newSlideAnimation('t0', 'fade'), newSlideAnimation('b0', 'fly', { dir: 'l' })]
    if (i === 1) s.anims = [newSlideAnimation('t1', 'zoom', { start: 'with' }), newSlideAnimation('b1', 'wipe')]
  })
  const p = await pagina(pres)
  try {
    await iniciar(p, 0)
    assert.deepEqual(await visiveis(p), { t0: false, b0: false })
    // Previous on the first slide with nothing to take back: everything finished.
    await teclas(p, 'ArrowLeft')
    assert.deepEqual([(await estado(p)).grupos, await visiveis(p)], [2, { t0: true, b0: true }])
    await teclas(p, 'ArrowLeft')
    assert.deepEqual([(await estado(p)).grupos, await visiveis(p)], [1, { t0: true, b0: false }])
    // The fly starts beside the slide and ends on the box's own rotation.
    await teclas(p, 'ArrowRight')
    const meio = await p.$eval('.show .sh-layer.a [data-id="b0"]', (n) => n.style.transform)
    assert.match(meio, /^translate\(-610px, 0px\) rotate\(10deg\)$/)
    await avancar(p, 600)
    assert.equal(await p.$eval('.show .sh-layer.a [data-id="b0"]', (n) => n.style.transform), 'rotate(10deg)')
    // Slide 2 plays its with-previous group as soon as it is shown.
    await teclas(p, 'ArrowRight')
    assert.deepEqual([(await estado(p)).slide, (await estado(p)).grupos], [1, 1])
    await avancar(p, 600)
    assert.deepEqual(await visiveis(p), { t1: true, b1: false })
    assert.equal(await p.$eval('.show .sh-layer.a [data-id="t1"]', (n) => [n.style.opacity, n.style.transform].join()), ',')
    // Reached backwards, it shows every group finished.
    await teclas(p, 'ArrowRight', 'ArrowRight')
    assert.equal((await estado(p)).slide, 2)
    await teclas(p, 'ArrowLeft')
    assert.deepEqual([(await estado(p)).slide, (await estado(p)).grupos, await visiveis(p)], [1, 2, { t1: true, b1: true }])
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('a push transition moves both layers on display frames, then one layer is left without inline styles', async () => {
  const p = await pagina(apresentacao(2, (s) => { s.tr = { type: 'push', dir: 'l', dur: 1, click: true } }))
  try {
    await iniciar(p, 0)
    await teclas(p, 'ArrowRight')
    await avancar(p, 496)
    const camadas = () => p.evaluate(() => [...document.querySelectorAll('.show .sh-layer')].map((c) => [c.className, c.style.transform, c.textContent.trim().slice(0, 7)]))
    // Half-way in time, the quadratic easing has the outgoing slide close to half a slide away.
    const [a, b] = await camadas()
    assert.equal(a[2], 'Slide 1')
    assert.equal(b[2], 'Slide 2')
    const x = Number(/translate\((-?[\d.]+)px/.exec(a[1])[1])
    assert.ok(x < -600 && x > -680, a[1])
    await avancar(p, 600)
    const depois = await camadas()
    assert.deepEqual(depois.map((c) => [c[0], c[1]]), [['sh-layer b', ''], ['sh-layer a', '']])
    assert.equal(depois[1][2], 'Slide 2')
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('previews: the transition preview shows a hidden slide and ends by itself; the animation preview plays the next visible slide', async () => {
  const pres = apresentacao(4, (s, i) => {
    s.hidden = i === 1
    if (i === 1) s.tr = { type: 'wipe', dir: 'l', dur: 1, click: true }
    if (i === 2) s.anims = [newSlideAnimation('t2', 'fade'), newSlideAnimation('b2', 'appear')]
  })
  const p = await pagina(pres)
  try {
    await iniciar(p, 1, { preview: true })
    assert.deepEqual([(await estado(p)).slide, (await estado(p)).visiveis.length], [1, 4])
    assert.equal(await p.$eval('.show .sh-layer.a', (c) => c.textContent.includes('Slide 1')), true)
    await avancar(p, 464)
    assert.equal((await estado(p)).transicao, true)
    await avancar(p, 1000 + 900 - 32)
    assert.notEqual(await estado(p), null)
    await avancar(p, 48)
    assert.equal(await estado(p), null)

    await iniciar(p, 1, { animPreview: true })
    assert.equal((await estado(p)).slide, 2)
    await avancar(p, 512)
    assert.equal((await estado(p)).grupos, 1)
    await avancar(p, 500 + 600)
    assert.equal((await estado(p)).grupos, 2)
    await avancar(p, 500 + 600 + 900 + 16)
    assert.equal(await estado(p), null)
    assert.equal(await p.evaluate(() => window.saiu), 2)
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('presenter view: current and next slide, notes, counters, timers, and the end of the list', async () => {
  const pres = apresentacao(3, (s, i) => { if (i === 0) s.notes = 'Cumprimentar o juízo.\nExpor os fatos.' })
  const p = await pagina(pres)
  try {
    await p.evaluate(() => { window.__slide.apresentacao.presenterView.on = true })
    await p.evaluate(() => window.__slide.comandos.startShowAt(0))
    const ler = () => p.evaluate(() => ({
      pg: document.querySelector('.pvpg').textContent,
      notas: document.querySelector('.pv-notes').textContent,
      proximo: document.querySelector('.pv-box').textContent.trim(),
      tempo: document.querySelector('.pv-time').textContent,
      relogio: document.querySelector('.pv-clock').textContent,
      caixa: [document.querySelector('.pv-box').offsetWidth, document.querySelector('.pv-box').offsetHeight],
      notasTopo: document.querySelector('.pv-notes').offsetTop,
      barra: getComputedStyle(document.querySelector('.sh-bar')).display,
    }))
    assert.deepEqual(await ler(), {
      pg: 'Slide 1 de 3', notas: 'Cumprimentar o juízo.\nExpor os fatos.', proximo: 'Slide 2Caixa 2', tempo: '0:00:00', relogio: '09:05',
      caixa: [448, 252], notasTopo: 390, barra: 'none',
    })
    // The presenter view's check box comes with the ribbon: its look is taken here.
    await p.screenshot({ path: join(RAIZ, 'test-results', 'slide-apresentador.png') })
    await avancar(p, 3725000, 1000)
    await teclas(p, 'End')
    const fim = await ler()
    assert.deepEqual([fim.pg, fim.notas, fim.proximo, fim.tempo], ['Slide 3 de 3', 'Sem Anotações.', 'Fim da apresentação', '1:02:05'])
    await teclas(p, 'Escape')
    assert.equal(await p.evaluate(() => window.__slide.store.S.cur), 2)
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('links in the show open only through the link rule, and nothing else happens', async () => {
  const pres = apresentacao(2, (s, i) => {
    if (i === 0) s.els[0].tx.paras = [{ runs: [{ t: 'Tribunal', href: 'https://www.example.com/processo' }] }]
  })
  const p = await pagina(pres)
  try {
    await iniciar(p, 0)
    await p.click('.show .sh-layer.a a[href]')
    // An address the renderer would not draw as a link, put there by hand, is refused.
    await p.evaluate(() => {
      const a = document.querySelector('.show .sh-layer.a a[href]')
      a.setAttribute('href', 'javascript:alert(1)')
    })
    await p.click('.show .sh-layer.a a[href]')
    assert.deepEqual(await p.evaluate(() => window.links), ['https://www.example.com/processo'])
    assert.equal((await estado(p)).slide, 0)
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('a link to another slide jumps to it in the show, and in the reading view', async () => {
  const pres = apresentacao(4, (s, i) => {
    if (i === 0) s.els[0].tx.paras = [{ runs: [{ t: 'Ver pedidos', href: '#slide:s2' }] }]
    if (i === 2) s.els[0].tx.paras = [{ runs: [{ t: 'Slide oculto', href: '#slide:s3' }] }]
    if (i === 3) s.hidden = true
  })
  const p = await pagina(pres)
  try {
    await iniciar(p, 0)
    await p.click('.show .sh-layer.a a[data-salto]')
    await p.waitForFunction(() => window.__slide.apresentacao.showState()?.slide === 2)
    // A jump to a slide the show leaves out goes nowhere.
    await p.click('.show a[data-salto]:has-text("Slide oculto")')
    assert.equal((await estado(p)).slide, 2)
    assert.deepEqual(await p.evaluate(() => window.links), [])
    await p.keyboard.press('Escape')
    await p.evaluate(() => { window.__slide.store.gotoSlide(0); window.__slide.comandos.SlideCommands.viewReading() })
    await p.click('#stage a[data-salto]')
    assert.equal(await p.evaluate(() => window.__slide.store.S.cur), 2)
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('keys that start a show, the editor’s keys standing aside meanwhile, and Escape back to the slide', async () => {
  const p = await pagina(apresentacao(4, (s, i) => { s.hidden = i === 3 }))
  try {
    await p.evaluate(() => window.__slide.store.gotoSlide(2))
    await p.click('#stage', { position: { x: 20, y: 20 } })
    await teclas(p, 'Shift+F5')
    assert.equal((await estado(p)).slide, 2)
    // The editor's own keys do nothing while the show is up.
    await teclas(p, 'Control+m')
    assert.equal(await p.evaluate(() => window.__slide.store.S.pres.slides.length), 4)
    await teclas(p, 'ArrowLeft', 'Escape')
    assert.equal(await estado(p), null)
    assert.equal(await p.evaluate(() => window.__slide.store.S.cur), 1)
    await teclas(p, 'F5')
    assert.equal((await estado(p)).slide, 0)
    await teclas(p, 'Escape')
    // The status bar's button starts from the current slide.
    await p.click('.views [data-view="show"]')
    assert.equal((await estado(p)).slide, 0)
    await teclas(p, 'Escape')
    // The quick access button starts at the first slide; the end screen click ends the show.
    await p.evaluate(() => window.__slide.store.gotoSlide(2))
    await p.click('.qbtn[data-cmd="startQat"]')
    assert.equal((await estado(p)).slide, 0)
    await teclas(p, 'End')
    await teclas(p, 'ArrowRight')
    await clicarNoPalco(p)
    assert.equal(await estado(p), null)
    assert.equal(await p.evaluate(() => window.__slide.store.S.cur), 2)
    // A preview asked for without a transition or animation says so.
    await p.evaluate(() => { window.__slide.comandos.runCommand('trPreview') })
    assert.match(await p.textContent('.toast'), /Escolha uma transição primeiro/)
    assert.equal(await estado(p), null)
    // F5 typed in the notes box stays there; in a field it still starts the show.
    await p.click('#notesTa')
    await teclas(p, 'F5')
    assert.equal(await estado(p), null)
    await p.click('#cmdSearch')
    await teclas(p, 'F5')
    assert.equal((await estado(p)).slide, 0)
    await teclas(p, 'Escape')
    assert.equal(await estado(p), null)
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('leaving full screen by other means ends the show, once 1.2 s have passed; a window never full screen is left alone', async () => {
  const p = await pagina(apresentacao(3))
  try {
    const responder = (v) => p.evaluate((x) => { window.__slide.apresentacao.telaCheia.consultar = async () => x }, v)
    const redimensionar = () => p.evaluate(() => new Promise((ok) => {
      window.dispatchEvent(new Event('resize'))
      setTimeout(ok, 0)
    }))
    // The window never went full screen (refused): a resize does not end the show.
    await responder(false)
    await iniciar(p, 0)
    await avancar(p, 2000)
    await redimensionar()
    assert.notEqual(await estado(p), null)
    await teclas(p, 'Escape')
    // Full screen on, then taken away before 1.2 s: the show goes on; after: it ends.
    await iniciar(p, 1)
    await responder(true)
    await redimensionar()
    await responder(false)
    await avancar(p, 1000)
    await redimensionar()
    assert.notEqual(await estado(p), null)
    await avancar(p, 300)
    await redimensionar()
    assert.equal(await estado(p), null)
    assert.equal(await p.evaluate(() => window.saiu), 1)
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})
