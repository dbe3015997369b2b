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

/** Mean difference per channel between two PNG screenshots (base64) of one size, measured in the page. */
const diferencaDePixels = (p, x, y) => p.evaluate(async ([x, y]) => {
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

/** Marks every drawn pane thumbnail; after a change, the indices whose drawing is new. */
const marcar = (p) => p.evaluate(() => { for (const t of document.querySelectorAll('#thumbs .tfs')) t.dataset.velho = '1' })
const redesenhados = (p) => p.evaluate(async () => {
  await window.__slide.thumbsReady()
  return [...document.querySelectorAll('#thumbs .ti')].filter((it) => it.querySelector('.tfs') && !it.querySelector('.tfs[data-velho]')).map((it) => Number(it.dataset.i))
})

/** Waits until every item of the pane in sight shows a drawing made after the last marking. */
const emDia = (p) => p.waitForFunction(() => {
  const pane = document.getElementById('thumbs')
  const area = pane.getBoundingClientRect()
  return [...pane.querySelectorAll('.ti')].every((it) => {
    const r = it.getBoundingClientRect()
    return r.bottom < area.top || r.top > area.bottom || (it.querySelector('.tfs .sl') && !it.querySelector('.tfs[data-velho]'))
  })
})

test('a change redraws only the thumbnails near sight whose look it changed; the far ones are drawn, as they are then, when scrolled to', async () => {
  const p = await pagina({ altura: 500 })
  const n = 20
  // Loading draws the thumbnails in sight at once and those near them afterwards; the far ones keep an empty frame of the same size.
  const carga = await p.evaluate(async (dados) => {
    window.__slide.store.loadPres(dados)
    const logo = document.querySelectorAll('#thumbs .tfs').length
    await window.__slide.thumbsReady()
    const itens = [...document.querySelectorAll('#thumbs .ti')]
    return { logo, perto: document.querySelectorAll('#thumbs .tfs').length, vazios: itens.filter((it) => !it.querySelector('.tf').firstChild).map((it) => Number(it.dataset.i)), alturas: [...new Set(itens.map((it) => it.querySelector('.tf').clientHeight))] }
  }, apresentacao(n))
  const { logo, perto } = carga
  assert.ok(logo > 0 && logo < perto && perto < n, JSON.stringify(carga))
  assert.deepEqual(carga.vazios, Array.from({ length: n - perto }, (_, i) => perto + i))
  assert.deepEqual(carga.alturas, [93])
  const de = (a, b) => Array.from({ length: b - a }, (_, i) => a + i)
  for (const [mudanca, esperado] of [
    ['one element edited on slide 4', [3]],
    ['theme changed', de(0, perto)],
    ['slide inserted at 2', de(2, perto)],
    ['picture added on slide 1', de(0, perto)],
  ]) {
    await marcar(p)
    await p.evaluate(([nome, tema, img]) => {
      const { commit, S } = window.__slide.store
      if (nome === 'one element edited on slide 4') commit('Mover', () => { S.pres.slides[3].els[1].x += 40 })
      if (nome === 'theme changed') commit('Tema', () => { S.pres.theme = tema })
      if (nome === 'slide inserted at 2') commit('Novo Slide', () => { S.pres.slides.splice(2, 0, { ...structuredClone(S.pres.slides[0]), id: 'novo' }) })
      if (nome === 'picture added on slide 1') {
        commit('Imagem', () => {
          S.pres.media.m1 = 'data:image/png;base64,iVBORw0KGgo='
          S.pres.slides[0].els.push(img)
        })
      }
    }, [mudanca, buildTheme('sobriedade', 2), newImage('m1', 10, 10, 100, 80)])
    assert.deepEqual(await redesenhados(p), esperado, mudanca)
  }
  // Scrolled through, every thumbnail is drawn anew, the one left stale by the insertion included, numbered in order.
  const [altura, total] = await p.evaluate(() => [document.getElementById('thumbs').clientHeight, document.getElementById('thumbs').scrollHeight])
  for (let topo = altura; topo < total; topo += altura) {
    await p.evaluate((topo) => { document.getElementById('thumbs').scrollTop = topo }, topo)
    await emDia(p)
  }
  const numeros = await p.evaluate(() => [...document.querySelectorAll('#thumbs .ti')].map((it) => [it.querySelector('.num').textContent, Boolean(it.querySelector('.tfs .sl') && !it.querySelector('.tfs[data-velho]'))]))
  assert.deepEqual(numeros, Array.from({ length: n + 1 }, (_, i) => [String(i + 1), true]))
  assert.equal(await p.evaluate(() => document.getElementById('thumbs').scrollHeight), total, 'drawing changes no height')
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
  // Deleting the first slide renumbers the others: the current one is drawn
  // again, hidden; the other, out of sight, is stale until the pane shows.
  await p.evaluate(() => window.__slide.acoes.deleteSlides([0]))
  assert.deepEqual(await redesenhados(p), [0])
  await p.click('[data-view="normal"]')
  await p.waitForFunction((v) => getComputedStyle(document.querySelector('#thumbs .ti[data-id="s3"] .tb[data-auto="1"]')).getPropertyValue('--fs').trim() === v, ajustada, { timeout: 5000 })
  assert.deepEqual(p.erros, [])
})

test('a thumbnail far below sight holds no markup in a frame of its final size; scrolled to, it is drawn, fitted and loaded like the first, with a change made while it was far', async () => {
  const p = await pagina({ altura: 500 })
  const pres = apresentacao(40)
  pres.media = { m1: 'data:image/svg+xml;base64,' + Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="40" height="30" fill="#d00000"/></svg>').toString('base64') }
  // Every slide alike (4:3, so the frame is not the style sheet's 16:9 one): the same title, box and six long paragraphs, which shrink.
  pres.h = pres.w * 3 / 4
  for (const s of pres.slides) {
    s.els[0].tx.paras = [{ runs: [{ t: 'Contrato de locação' }] }]
    s.els[1].tx.paras = Array.from({ length: 6 }, (_, k) => ({ runs: [{ t: `Cláusula ${k + 1}: o locatário pagará o aluguel até o quinto dia útil de cada mês` }] }))
    s.els.at(-1).tx.paras = [{ runs: [{ t: 'Caixa' }] }]
    s.els.push({ ...newImage('m1', 900, 500, 200, 150), id: `foto${s.id}` })
  }
  await carregar(p, pres)
  const estado = (id) => p.evaluate((id) => {
    const item = document.querySelector(`#thumbs .ti[data-id="${id}"]`)
    const caixa = item.querySelector('.tb[data-auto="1"]')
    return { escala: caixa && getComputedStyle(caixa).getPropertyValue('--fs').trim(), foto: item.querySelector('img')?.naturalWidth, altura: item.querySelector('.tf').clientHeight, texto: item.querySelector('.tf').textContent }
  }, id)
  const ajustada = (id) => p.waitForFunction((id) => {
    const caixa = document.querySelector(`#thumbs .ti[data-id="${id}"] .tb[data-auto="1"]`)
    const v = caixa && Number(getComputedStyle(caixa).getPropertyValue('--fs'))
    return v > 0 && v < 1 && document.querySelector(`#thumbs .ti[data-id="${id}"] img`).naturalWidth > 0
  }, id)
  await ajustada('s2')
  const segunda = await estado('s2')
  assert.ok(Number(segunda.escala) > 0.3 && Number(segunda.escala) < 1 && segunda.foto === 40 && segunda.altura === 125, JSON.stringify(segunda))
  assert.deepEqual(await estado('s40'), { escala: null, foto: undefined, altura: 125, texto: '' })
  const pixelsDe = async (id) => (await p.locator(`#thumbs .ti[data-id="${id}"] .tf`).screenshot()).toString('base64')
  const pixelsDaSegunda = await pixelsDe('s2')
  const rolagem = () => p.evaluate(() => document.getElementById('thumbs').scrollHeight)
  const total = await rolagem()
  // Slide 40 changed while far: its thumbnail is drawn as it is when it comes near.
  await p.evaluate(() => {
    const { commit, S } = window.__slide.store
    commit('Texto', () => { S.pres.slides[39].els[0].tx.paras = [{ runs: [{ t: 'Contrato aditado' }] }] })
  })
  await p.evaluate(() => { const t = document.getElementById('thumbs'); t.scrollTop = t.scrollHeight })
  await ajustada('s39')
  await ajustada('s40')
  assert.deepEqual(await estado('s39'), segunda)
  assert.ok(await diferencaDePixels(p, await pixelsDe('s39'), pixelsDaSegunda) < 1, 'the same pixels as a thumbnail drawn at once')
  const ultima = await estado('s40')
  assert.deepEqual({ ...ultima, texto: ultima.texto.includes('Contrato aditado') }, { ...segunda, texto: true })
  assert.equal(await rolagem(), total, 'the pane keeps its height')
  assert.deepEqual(p.erros, [])
})

test('the sorter draws the items near sight; one far below keeps an empty frame of its final size until scrolled to, then is drawn and fitted', async () => {
  const p = await pagina({ altura: 500 })
  const pres = apresentacao(60)
  for (const s of pres.slides) s.els[1].tx.paras = Array.from({ length: 6 }, (_, k) => ({ runs: [{ t: `Cláusula ${k + 1}: o locatário pagará o aluguel até o quinto dia útil de cada mês` }] }))
  await carregar(p, pres)
  await p.click('[data-view="sorter"]')
  const item = (i) => p.evaluate((i) => {
    const quadro = document.querySelector(`#sorter .si[data-i="${i}"] .tf`)
    const caixa = quadro.querySelector('.tb[data-auto="1"]')
    return { altura: quadro.clientHeight, titulo: quadro.querySelector('.sl')?.textContent.startsWith(`Slide ${i + 1}`) ?? null, escala: caixa && getComputedStyle(caixa).getPropertyValue('--fs').trim() }
  }, i)
  const primeiro = await item(0)
  assert.ok(primeiro.altura === 124 && primeiro.titulo && Number(primeiro.escala) > 0.3 && Number(primeiro.escala) < 1, JSON.stringify(primeiro))
  assert.deepEqual(await item(59), { altura: 124, titulo: null, escala: null })
  await p.evaluate(() => { const s = document.getElementById('sorter'); s.scrollTop = s.scrollHeight })
  await p.waitForFunction(() => document.querySelector('#sorter .si[data-i="59"] .tb[data-auto="1"]')?.style.getPropertyValue('--fs'))
  assert.deepEqual(await item(59), primeiro)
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
  const [mesma, outra] = [await diferencaDePixels(p, comObjeto, comDados), await diferencaDePixels(p, comObjeto, vazio)]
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
