// The presentation editor's built page (dist/web/slide.html) in chromium:
// which thumbnails a change redraws, the thumbnail selection with Shift and
// Ctrl, the zoom and its bar, one redraw per frame, the slide counter, the
// border band of a title placeholder and the reading view. Changes are
// committed to the page's store directly, as the editing commands will.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js'
import { newImage, newPres, newTextBox } from './modelo.js'
import { slideFromLayout } from './layouts.js'
import { buildTheme } from './temas.js'

let servidor, navegador
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador() })
after(async () => { await navegador?.close(); await servidor?.fechar() })

/** A presentation of `n` title-and-content slides, each titled with its number. */
function apresentacao(n) {
  const pres = newPres()
  pres.theme = buildTheme('sobriedade')
  for (let i = 0; i < n; i++) {
    const slide = slideFromLayout('titleContent', pres)
    slide.id = `s${i + 1}`
    slide.els[0].id = `titulo${i + 1}`
    slide.els[0].tx.paras = [{ runs: [{ t: `Slide ${i + 1}` }] }]
    slide.els.push({ ...newTextBox(100, 600, 300, 60, `Caixa ${i + 1}`), id: `caixa${i + 1}` })
    pres.slides.push(slide)
  }
  return pres
}

async function pagina({ largura = 1280, altura = 760 } = {}) {
  const ctx = await navegador.newContext({ viewport: { width: largura, height: altura } })
  const p = await ctx.newPage()
  p.erros = []
  p.on('pageerror', (e) => p.erros.push(String(e)))
  await p.goto(`${servidor.url}/slide.html`)
  await p.waitForFunction(() => window.__slide)
  return p
}

const quadros = (p) => p.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))))

async function carregar(p, pres) {
  await p.evaluate(async (dados) => {
    window.__slide.store.loadPres(dados)
    await window.__slide.thumbsReady()
  }, pres)
  await quadros(p)
}

/** Marks every drawn pane thumbnail; after a change, the indices whose drawing is new. */
const marcar = (p) => p.evaluate(() => { for (const t of document.querySelectorAll('#thumbs .tfs')) t.dataset.velho = '1' })
const redesenhados = (p) => p.evaluate(async () => {
  await window.__slide.thumbsReady()
  return [...document.querySelectorAll('#thumbs .ti')].filter((it) => !it.querySelector('.tfs[data-velho]')).map((it) => Number(it.dataset.i))
})

test('a change redraws only the thumbnails whose look it changed, the ones out of sight included', async () => {
  const p = await pagina({ altura: 500 })
  // Loading draws the thumbnails in sight at once and the rest afterwards.
  const desenhados = await p.evaluate(async (dados) => {
    window.__slide.store.loadPres(dados)
    const logo = document.querySelectorAll('#thumbs .tfs').length
    await window.__slide.thumbsReady()
    return [logo, document.querySelectorAll('#thumbs .tfs').length]
  }, apresentacao(12))
  assert.ok(desenhados[0] > 0 && desenhados[0] < 12, `drawn at once: ${desenhados[0]}`)
  assert.equal(desenhados[1], 12)
  const todos = (n) => Array.from({ length: n }, (_, i) => i)
  for (const [mudanca, esperado] of [
    ['one element edited on slide 4', [3]],
    ['theme changed', todos(12)],
    ['slide inserted at 9', [9, 10, 11, 12]],
    ['picture added on slide 1', todos(13)],
  ]) {
    await marcar(p)
    await p.evaluate(([nome, tema, img]) => {
      const { commit, S } = window.__slide.store
      if (nome === 'one element edited on slide 4') commit('Mover', () => { S.pres.slides[3].els[1].x += 40 })
      if (nome === 'theme changed') commit('Tema', () => { S.pres.theme = tema })
      if (nome === 'slide inserted at 9') commit('Novo Slide', () => { S.pres.slides.splice(9, 0, { ...structuredClone(S.pres.slides[0]), id: 'novo' }) })
      if (nome === 'picture added on slide 1') {
        commit('Imagem', () => {
          S.pres.media.m1 = 'data:image/png;base64,iVBORw0KGgo='
          S.pres.slides[0].els.push(img)
        })
      }
    }, [mudanca, buildTheme('sobriedade', 2), newImage('m1', 10, 10, 100, 80)])
    assert.deepEqual(await redesenhados(p), esperado, mudanca)
  }
  // The pane ends with one drawn thumbnail per slide, numbered in order.
  const numeros = await p.evaluate(() => [...document.querySelectorAll('#thumbs .ti')].map((it) => [it.querySelector('.num').textContent, Boolean(it.querySelector('.tfs .sl'))]))
  assert.deepEqual(numeros, Array.from({ length: 13 }, (_, i) => [String(i + 1), true]))
  assert.deepEqual(p.erros, [])
})

test('thumbnail clicks: Shift makes a range from the anchor, Ctrl keeps a lone selected slide; hidden slides are veiled and struck through', async () => {
  const p = await pagina({ altura: 1400 })
  const pres = apresentacao(7)
  pres.slides[4].hidden = true
  await carregar(p, pres)
  const clicar = async (i, tecla) => {
    if (tecla) await p.keyboard.down(tecla)
    await p.click(`#thumbs .ti[data-i="${i}"] .tf`)
    if (tecla) await p.keyboard.up(tecla)
    await quadros(p)
    return p.evaluate(() => {
      const { S } = window.__slide.store
      return { sel: [...S.slideSel], cur: S.cur, anchor: S.anchor, marcados: [...document.querySelectorAll('#thumbs .ti.sel')].map((it) => Number(it.dataset.i)) }
    })
  }
  for (const [i, tecla, sel, cur, anchor] of [
    [2, null, [2], 2, 2],
    [5, 'Shift', [2, 3, 4, 5], 5, 2],
    [1, 'Shift', [1, 2], 1, 2],
    [6, null, [6], 6, 6],
    [6, 'Control', [6], 6, 6],
    [3, 'Control', [3, 6], 3, 3],
    [6, 'Control', [3], 6, 6],
  ]) {
    const r = await clicar(i, tecla)
    assert.deepEqual([r.sel, r.cur, r.anchor], [sel, cur, anchor], `${tecla ?? 'click'} on ${i}`)
    assert.deepEqual(r.marcados, sel)
  }
  const oculto = await p.evaluate(() => {
    const it = document.querySelector('#thumbs .ti[data-i="4"]')
    return { classe: it.classList.contains('hidden'), risco: getComputedStyle(it.querySelector('.num')).textDecorationLine, veu: getComputedStyle(it.querySelector('.tf'), '::after').backgroundColor }
  })
  assert.deepEqual(oculto, { classe: true, risco: 'line-through', veu: 'rgba(255, 255, 255, 0.55)' })
  // The pane's keys move and select while it has the keyboard.
  await p.click('#thumbs .ti[data-i="0"] .tf')
  for (const [tecla, cur, sel] of [['ArrowDown', 1, [1]], ['PageDown', 2, [2]], ['Shift+ArrowDown', 3, [2, 3]], ['End', 6, [6]], ['Home', 0, [0]], ['Control+t', 0, [0, 1, 2, 3, 4, 5, 6]]]) {
    await p.keyboard.press(tecla)
    assert.deepEqual(await p.evaluate(() => [window.__slide.store.S.cur, [...window.__slide.store.S.slideSel]]), [cur, sel], tecla)
  }
  assert.deepEqual(p.erros, [])
})

test('zoom: limits, fit, Ctrl+wheel from the fit zoom, a tiny stage and the zoom bar', async () => {
  // Stage 718 px wide: fit (718 - 40) / 1280 = 0.53.
  const p = await pagina({ largura: 214 + 718, altura: 900 })
  await carregar(p, apresentacao(2))
  const zoom = (acao) => p.evaluate(async (a) => {
    const { tela, store } = window.__slide
    if (a.set !== undefined) tela.setZoom(a.set)
    if (a.roda) tela.slideNode().closest('.stage').dispatchEvent(new WheelEvent('wheel', { deltaY: a.roda, ctrlKey: true, bubbles: true, cancelable: true }))
    if (a.botao) document.getElementById(a.botao).click()
    if (a.palco) Object.assign(document.getElementById('stage').style, { flex: 'none', width: `${a.palco[0]}px`, height: `${a.palco[1]}px` })
    // The stage's size observer runs after the frame's layout; its redraw comes one frame later.
    for (let i = 0; i < 3; i++) await new Promise((ok) => requestAnimationFrame(ok))
    return { zoom: store.S.zoom, z: Math.round(tela.V.z * 1000) / 1000, pct: document.getElementById('zPct').textContent, slider: Number(document.getElementById('zRange').value) }
  }, acao)
  for (const [acao, esperado] of [
    [{ set: 0 }, { zoom: 0, pct: '53%' }],
    [{ roda: -100 }, { zoom: 63, pct: '63%' }],
    [{ roda: 100 }, { zoom: 53 }],
    [{ set: 5 }, { zoom: 10, pct: '10%', slider: 10 }],
    [{ set: 900 }, { zoom: 500, pct: '500%', slider: 400 }],
    [{ botao: 'zPlus' }, { zoom: 500 }],
    [{ set: 450 }, { pct: '450%', slider: 400 }],
    [{ set: 10 }, { zoom: 10 }],
    [{ botao: 'zMinus' }, { zoom: 0, pct: '53%' }],
    [{ set: Number.NaN }, { zoom: 0 }],
    // A stage 142 px wide: fit (142 - 40) / 1280 = 8 %, the slider at its minimum.
    [{ palco: [142, 600] }, { zoom: 0, pct: '8%', slider: 10 }],
    // Under 80 x 60 px the fit keeps the scale last applied.
    [{ palco: [50, 40] }, { zoom: 0, z: 0.08, pct: '8%' }],
  ]) {
    const r = await zoom(acao)
    for (const [k, v] of Object.entries(esperado)) assert.equal(r[k], v, `${JSON.stringify(acao)} → ${k}`)
  }
  assert.deepEqual(p.erros, [])
})

test('ten store events in one frame redraw once; the counters read "Slide 3 de 7"', async () => {
  const p = await pagina()
  await carregar(p, apresentacao(7))
  const r = await p.evaluate(async () => {
    const { store, casca } = window.__slide
    await new Promise((ok) => requestAnimationFrame(ok))
    const antes = casca.redesenhos()
    store.gotoSlide(2)
    for (let i = 0; i < 9; i++) store.emit('view')
    await new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)))
    return { vezes: casca.redesenhos() - antes, st: document.getElementById('stSlide').textContent, rd: document.getElementById('rdPg').textContent }
  })
  assert.deepEqual(r, { vezes: 1, st: 'Slide 3 de 7', rd: 'Slide 3 de 7' })
})

test('a press within 7 screen px of a title placeholder edge selects it; a rotated box turns its band', async () => {
  const p = await pagina()
  await carregar(p, apresentacao(1))
  const r = await p.evaluate(() => {
    const { tela } = window.__slide
    const caixa = { x: 100, y: 100, w: 400, h: 200, rot: 0 }
    const girada = { ...caixa, rot: 90 }
    const casos = [
      [caixa, { x: 300, y: 103 }, 1], [caixa, { x: 300, y: 110 }, 1], [caixa, { x: 300, y: 200 }, 1],
      [caixa, { x: 300, y: 103 }, 0.5], [caixa, { x: 50, y: 50 }, 1], [girada, { x: 300, y: 103 }, 1],
      [{ ...caixa, h: 12 }, { x: 300, y: 106 }, 1],
    ]
    return casos.map(([el, ponto, z]) => tela.naFaixaDaBorda(el, ponto, z))
  })
  assert.deepEqual(r, [true, false, false, true, true, false, false])

  // The real press, 3 screen px inside the title's top edge.
  const sel = await p.evaluate(async () => {
    const { tela, store } = window.__slide
    const titulo = store.S.pres.slides[0].els[0]
    const rect = tela.canvasRect()
    const z = tela.V.z
    const alvo = document.querySelector(`.slw [data-id="${titulo.id}"]`)
    alvo.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, clientX: rect.left + (titulo.x + titulo.w / 2) * z, clientY: rect.top + titulo.y * z + 3 }))
    await new Promise((ok) => requestAnimationFrame(ok))
    return { sel: [...store.S.sel], frame: Boolean(document.querySelector(`.ov .frame[data-fid="${titulo.id}"] .edge`)), alca: document.querySelectorAll('.ov .hdl').length }
  })
  assert.deepEqual(sel, { sel: ['titulo1'], frame: true, alca: 8 })
  // Escape clears it; a press on the empty stage around the slide does too.
  await p.keyboard.press('Escape')
  assert.deepEqual(await p.evaluate(() => window.__slide.store.S.sel), [])
})

test('the view buttons switch normal, sorter (a double click returns) and reading view, where a click goes on up to the last slide', async () => {
  const p = await pagina()
  await carregar(p, apresentacao(3))
  const visiveis = () => p.evaluate(() => ['thumbs', 'stage', 'sorter', 'notes', 'readingBar'].filter((id) => getComputedStyle(document.getElementById(id)).display !== 'none'))
  await p.click('[data-view="sorter"]')
  assert.deepEqual(await visiveis(), ['sorter'])
  assert.equal(await p.locator('#sorter .si').count(), 3)
  await p.dblclick('#sorter .si[data-i="1"]')
  assert.deepEqual(await visiveis(), ['thumbs', 'stage', 'notes'])
  assert.equal(await p.evaluate(() => window.__slide.store.S.cur), 1)
  await p.click('[data-view="reading"]')
  assert.deepEqual(await visiveis(), ['stage', 'readingBar'])
  const curs = []
  for (let i = 0; i < 3; i++) {
    await p.click('.slw')
    curs.push(await p.evaluate(() => window.__slide.store.S.cur))
  }
  assert.deepEqual(curs, [2, 2, 2])
  assert.equal(await p.locator('#rdPg').textContent(), 'Slide 3 de 3')
  await p.click('[data-rd="prev"]')
  assert.equal(await p.evaluate(() => window.__slide.store.S.cur), 1)
  assert.deepEqual(p.erros, [])
})

test('thumbnails drawn while the sorter hides the pane are fitted when it shows again, not at the smallest scale', async () => {
  const p = await pagina()
  const pres = apresentacao(3)
  // Six long paragraphs: the body placeholder shrinks its text to fit.
  for (const s of pres.slides) s.els[1].tx.paras = Array.from({ length: 6 }, (_, k) => ({ runs: [{ t: `Cláusula ${k + 1}: o locatário pagará o aluguel até o quinto dia útil de cada mês` }] }))
  await carregar(p, pres)
  const escala = () => p.evaluate(() => getComputedStyle(document.querySelector('#thumbs .ti[data-id="s3"] .tb[data-auto="1"]')).getPropertyValue('--fs').trim())
  await p.waitForFunction(() => getComputedStyle(document.querySelector('#thumbs .ti[data-id="s3"] .tb[data-auto="1"]')).getPropertyValue('--fs').trim() !== '1')
  const ajustada = await escala()
  assert.ok(Number(ajustada) > 0.3 && Number(ajustada) < 1, ajustada)
  await p.click('[data-view="sorter"]')
  await marcar(p)
  // Deleting the first slide renumbers the others: their pane thumbnails are drawn again, hidden.
  await p.evaluate(() => window.__slide.acoes.deleteSlides([0]))
  assert.deepEqual(await redesenhados(p), [0, 1])
  await p.click('[data-view="normal"]')
  await p.waitForFunction((v) => getComputedStyle(document.querySelector('#thumbs .ti[data-id="s3"] .tb[data-auto="1"]')).getPropertyValue('--fs').trim() === v, ajustada, { timeout: 5000 })
  assert.deepEqual(p.erros, [])
})

test('thumbnails far out of sight get their text fitted and their pictures loaded as scrolling brings them near', async () => {
  const p = await pagina({ altura: 500 })
  const pres = apresentacao(40)
  pres.media = { m1: 'data:image/svg+xml;base64,' + Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="40" height="30" fill="#d00000"/></svg>').toString('base64') }
  for (const s of pres.slides) {
    s.els[1].tx.paras = Array.from({ length: 6 }, (_, k) => ({ runs: [{ t: `Cláusula ${k + 1}: o locatário pagará o aluguel até o quinto dia útil de cada mês` }] }))
    s.els.push({ ...newImage('m1', 900, 500, 200, 150), id: `foto${s.id}` })
  }
  await carregar(p, pres)
  const estado = (id) => p.evaluate((id) => {
    const item = document.querySelector(`#thumbs .ti[data-id="${id}"]`)
    return { escala: getComputedStyle(item.querySelector('.tb[data-auto="1"]')).getPropertyValue('--fs').trim(), foto: item.querySelector('img').naturalWidth }
  }, id)
  const ajustada = (id) => p.waitForFunction((id) => {
    const v = Number(getComputedStyle(document.querySelector(`#thumbs .ti[data-id="${id}"] .tb[data-auto="1"]`)).getPropertyValue('--fs'))
    return v > 0 && v < 1 && document.querySelector(`#thumbs .ti[data-id="${id}"] img`).naturalWidth > 0
  }, id)
  await ajustada('s1')
  const primeira = await estado('s1')
  assert.ok(Number(primeira.escala) > 0.3 && Number(primeira.escala) < 1 && primeira.foto === 40, JSON.stringify(primeira))
  // Drawn in the idle slices, the last one waits out of sight with its text unfitted.
  assert.equal((await estado('s40')).escala, '')
  await p.evaluate(() => { const t = document.getElementById('thumbs'); t.scrollTop = t.scrollHeight })
  await ajustada('s40')
  assert.deepEqual(await estado('s40'), primeira)
  assert.deepEqual(p.erros, [])
})

test('the pane gives a raster picture one object URL with the same pixels, an SVG its data URL, and revokes the URL once the picture leaves the media', async () => {
  const p = await pagina()
  // A photo-like JPEG (noise, so it does not compress to nothing) made by the browser's own encoder.
  const jpeg = await p.evaluate(() => {
    const c = Object.assign(document.createElement('canvas'), { width: 320, height: 240 })
    const g = c.getContext('2d')
    const img = g.createImageData(320, 240)
    for (let i = 0; i < img.data.length; i += 4) {
      img.data[i] = (i * 7) % 251
      img.data[i + 1] = (i * 13) % 241
      img.data[i + 2] = Math.floor(Math.random() * 256)
      img.data[i + 3] = 255
    }
    g.putImageData(img, 0, 0)
    return c.toDataURL('image/jpeg', 0.9)
  })
  const svg = 'data:image/svg+xml;base64,' + Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="40" height="30" fill="#d00000"/></svg>').toString('base64')
  const pres = apresentacao(3)
  pres.media = { m1: jpeg, m2: svg }
  for (const [i, id] of ['m1', 'm1', 'm2'].entries()) pres.slides[i].els.push({ ...newImage(id, 700, 200, 480, 360), id: `foto${i + 1}` })
  await carregar(p, pres)
  const enderecos = () => p.evaluate(() => [...document.querySelectorAll('#thumbs .ti img')].map((img) => img.getAttribute('src')))
  const [a, b, c] = await enderecos()
  assert.match(a, /^blob:/)
  assert.equal(b, a, 'two slides with the same picture share its URL')
  assert.equal(c, svg)
  // The thumbnail's pixels, then the same thumbnail with the data URL. The
  // engine scales a JPEG while decoding it from a blob, so a few pixels move
  // by a shade; a missing or other picture moves a whole region.
  const quadro = p.locator('#thumbs .ti[data-id="s1"] .tf')
  const comEndereco = async (url) => {
    await p.evaluate(async (url) => {
      const img = document.querySelector('#thumbs .ti[data-id="s1"] img')
      img.src = url
      await img.decode()
    }, url)
    await quadros(p)
    return (await quadro.screenshot()).toString('base64')
  }
  const [comObjeto, comDados, vazio] = [await comEndereco(a), await comEndereco(jpeg), await comEndereco(svg)]
  const diferenca = (x, y) => p.evaluate(async ([x, y]) => {
    const pixels = async (b64) => {
      const img = new Image()
      img.src = 'data:image/png;base64,' + b64
      await img.decode()
      const c = Object.assign(document.createElement('canvas'), { width: img.width, height: img.height })
      c.getContext('2d').drawImage(img, 0, 0)
      return c.getContext('2d').getImageData(0, 0, img.width, img.height).data
    }
    const [u, v] = [await pixels(x), await pixels(y)]
    let soma = 0
    for (let i = 0; i < u.length; i++) soma += Math.abs(u[i] - v[i])
    return soma / u.length
  }, [x, y])
  const [mesma, outra] = [await diferenca(comObjeto, comDados), await diferenca(comObjeto, vazio)]
  assert.ok(mesma < 1 && outra > 10, `mean difference ${mesma} from the data URL, ${outra} from another picture`)
  const carrega = (url) => p.evaluate((url) => fetch(url).then(() => true, () => false), url)
  assert.equal(await carrega(a), true)
  // Deleted from every slide (its entry stays for undo), the picture's URL is
  // released; undo brings the picture back with a new one.
  await p.evaluate(() => {
    const { store } = window.__slide
    store.commit('Excluir', () => { for (const s of store.S.pres.slides.slice(0, 2)) s.els.pop() })
    return window.__slide.thumbsReady()
  })
  assert.deepEqual(await enderecos(), [svg])
  assert.equal(await carrega(a), false, 'revoked')
  await p.evaluate(() => {
    window.__slide.store.undo()
    return window.__slide.thumbsReady()
  })
  const [novo, mesmo] = await enderecos()
  assert.ok(novo.startsWith('blob:') && novo !== a && mesmo === novo && await carrega(novo), novo)
  assert.deepEqual(p.erros, [])
})

test('the slide context menu holds its rows in order; "Layout…" opens the layout gallery at the pane', async () => {
  const p = await pagina()
  await carregar(p, apresentacao(2))
  await p.click('#thumbs .ti[data-i="1"] .tf', { button: 'right' })
  assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('.menu .mi .tx')].map((x) => x.textContent)),
    ['Recortar', 'Copiar', 'Colar', 'Novo Slide', 'Duplicar Slide', 'Excluir Slide', 'Layout…', 'Redefinir Slide', 'Formatar Plano de Fundo…', 'Ocultar Slide'])
  await p.locator('.menu .mi .tx').getByText('Layout…', { exact: true }).click()
  await p.waitForSelector('.popup.layout-pop')
  assert.deepEqual(p.erros, [])
})
