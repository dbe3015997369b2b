import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js'
import { RAIZ } from '../../tests/harness/navegador.js'

// The page draws slides with the renderer and the slide stylesheets, the way
// the canvas, thumbnails, show and printing insert them.
const ENTRADA = `
import '../slide/texto.css';
import '../slide/renderizador.css';
import { renderSlide } from '../slide/renderizador.js';
import { shrinkToFit } from '../slide/textoHtml.js';
import { ShapePresets } from '../slide/formas.js';
import { newPres, newShape, newTextBox, newImage, newTable } from '../slide/modelo.js';
import { slideFromLayout, SLIDE_LAYOUTS } from '../slide/layouts.js';
import { buildTheme, SLIDE_THEMES } from '../slide/temas.js';
import { TEMPLATES } from '../slide/modelosDeApresentacao.js';
import { slideCompleto, slideDanificado } from '../slide/fixtures/slidesDeTeste.js';

function montar(html) {
  const palco = document.getElementById('palco');
  palco.innerHTML = html;
  return palco;
}

Object.assign(window, {
  renderSlide, shrinkToFit, ShapePresets, newPres, newShape, newTextBox, newImage, newTable, slideFromLayout, SLIDE_LAYOUTS,
  buildTheme, SLIDE_THEMES, TEMPLATES, slideCompleto, slideDanificado, montar,
});
window.pronto = true;
`

let ctx, p
const pedidos = []
before(async () => {
  ctx = await abrirPaginaTeste(ENTRADA, { corpo: '<div id="palco" style="position:absolute;left:0;top:0"></div>' })
  p = ctx.pagina
  await p.setViewportSize({ width: 1400, height: 900 })
  await p.evaluate(() => document.fonts.ready)
  // Web fonts load as text first needs them; anything else would be the markup fetching.
  p.on('request', (r) => { if (!r.url().includes('/assets/fonts/')) pedidos.push(r.url()) })
})
after(async () => { await ctx?.fechar() })

async function fotografar(nome) {
  await mkdir(join(RAIZ, 'test-results'), { recursive: true })
  await p.screenshot({ path: join(RAIZ, 'test-results', nome), fullPage: true })
}

// What a region of the page shows: a screenshot of it decoded by the page
// itself, as the number of pixels of each colour ("r,g,b").
async function pixeis(clip) {
  const png = (await p.screenshot({ clip })).toString('base64')
  return p.evaluate(async (png) => {
    const img = new Image()
    img.src = 'data:image/png;base64,' + png
    await img.decode()
    const c = document.createElement('canvas')
    c.width = img.width
    c.height = img.height
    const g = c.getContext('2d')
    g.drawImage(img, 0, 0)
    const dados = g.getImageData(0, 0, c.width, c.height).data
    const contagem = {}
    for (let i = 0; i < dados.length; i += 4) {
      const cor = `${dados[i]},${dados[i + 1]},${dados[i + 2]}`
      contagem[cor] = (contagem[cor] ?? 0) + 1
    }
    return contagem
  }, png)
}

// Boxes relative to the slide's top left corner, rounded to hundredths.
const MEDIR = `(() => {
  const raiz = document.querySelector('#palco .sl');
  const r0 = raiz.getBoundingClientRect();
  const caixa = (n) => { if (!n) return null; const r = n.getBoundingClientRect(); const q = (v) => Math.round(v * 100) / 100; return [q(r.left - r0.left), q(r.top - r0.top), q(r.width), q(r.height)]; };
  return { caixa, raiz };
})()`

test('a slide with every element kind, in all four modes', async () => {
  pedidos.length = 0
  const modos = {}
  for (const mode of ['edit', 'show', 'thumb', 'print']) {
    modos[mode] = await p.evaluate(async ({ mode, MEDIR }) => {
      const { pres, s } = window.slideCompleto()
      window.montar(window.renderSlide(pres, s, { mode, idp: mode, slideNum: 3 }))
      await Promise.all([...document.images].map((i) => i.decode().catch(() => null)))
      window.shrinkToFit(document.getElementById('palco'))
      const { caixa, raiz } = eval(MEDIR)
      const el = (id) => raiz.querySelector(`[data-id="${id}"]`)
      const linha = el('linha').querySelector('.hit')
      const r0 = raiz.getBoundingClientRect()
      const noPonto = (x, y) => document.elementFromPoint(r0.left + x, r0.top + y)
      const celulas = [...el('tabela').querySelectorAll('td')]
      return {
        raiz: [caixa(raiz), getComputedStyle(raiz).backgroundColor, getComputedStyle(raiz).overflow],
        caixas: Object.fromEntries(s.els.map((e) => [e.id, caixa(el(e.id))])),
        decoracoes: [...raiz.querySelectorAll('.el.deco')].map(caixa),
        geo: caixa(el('seta').querySelector('.geo')),
        setaTransformada: getComputedStyle(el('seta').querySelector('.geo')).transform,
        setaTexto: getComputedStyle(el('seta').querySelector('.tb')).transform,
        setaFiltro: getComputedStyle(el('seta').querySelector('.geo')).filter,
        caixaGirada: getComputedStyle(el('caixa')).transform,
        titulo: el('titulo').textContent,
        tituloVazio: el('titulo').classList.contains('ph-empty'),
        picPh: caixa(el('fotoph').querySelector('.pic-ph')),
        picPhTexto: el('fotoph').textContent,
        imc: caixa(el('foto').querySelector('.imc')),
        img: caixa(el('foto').querySelector('img')),
        imgCarregada: el('foto').querySelector('img').naturalWidth,
        contorno: [getComputedStyle(el('foto')).outlineWidth, getComputedStyle(el('foto')).outlineColor],
        livre: caixa(el('livre').querySelector('path')),
        tds: celulas.map((td) => [td.dataset.r, td.dataset.c, Math.round(td.getBoundingClientRect().width)]),
        tabelaAltura: caixa(el('tabela'))[3],
        naLinha: noPonto(450, 560 + 4)?.getAttribute('class'),
        foraDaLinha: noPonto(450, 560 + 14)?.getAttribute('class') ?? null,
        linhaMarcadores: getComputedStyle(linha.nextElementSibling).markerStart,
        escala: el('cheia').querySelector('.tb').style.getPropertyValue('--fs'),
      }
    }, { mode, MEDIR })
    // The picture's frame shows around it and a line 0 px high is painted.
    const moldura = await pixeis({ x: 896, y: 36, width: 4, height: 100 })
    assert.ok((moldura['140,109,47'] ?? 0) >= 100, `${mode}: frame colour beside the picture: ${JSON.stringify(moldura)}`)
    const linha = await pixeis({ x: 380, y: 550, width: 140, height: 20 })
    assert.ok((linha['31,58,95'] ?? 0) >= 100, `${mode}: the line's colour: ${JSON.stringify(linha)}`)
  }
  await p.setViewportSize({ width: 1400, height: 900 })

  for (const [mode, r] of Object.entries(modos)) {
    assert.deepEqual(r.raiz, [[0, 0, 1280, 720], 'rgb(255, 255, 255)', 'hidden'], mode)
    const decoracoes = [[0, 0, 15.36, 720], [84.48, 169.2, 1111.04, 2.88]]
    assert.equal(r.decoracoes.length, 2, `${mode}: the theme's decorations for this layout`)
    r.decoracoes.forEach((caixa, i) => caixa.forEach((v, j) => assert.ok(Math.abs(v - decoracoes[i][j]) < 0.02, `${mode}: ${caixa}`)))
    const c = r.caixas
    assert.deepEqual(c.seta, [40, 400, 240, 120], mode)
    assert.deepEqual(c.livre, [660, 540, 120, 90], mode)
    assert.deepEqual(c.foto, [900, 40, 200, 150], mode)
    assert.deepEqual(c.cheia, [300, 600, 300, 60], mode)
    assert.deepEqual(c.linha, [300, 560, 300, 0], mode)
    assert.deepEqual(c.tabela.slice(0, 3), [860, 470, 360], mode)
    assert.ok(r.tabelaAltura >= 144, `${mode}: rows are minimum heights: ${r.tabelaAltura}`)
    // Rotated by 10 degrees about its centre, the box's bounds grow and keep the centre.
    const [x, y, w, h] = c.caixa
    assert.ok(Math.abs(x + w / 2 - 710) < 0.02 && Math.abs(y + h / 2 - 65) < 0.02 && w > 300, `${mode}: ${c.caixa}`)
    assert.match(r.caixaGirada, /^matrix\(0\.98/)
    assert.deepEqual(r.geo, [40, 400, 240, 120], `${mode}: the drawing fills the shape`)
    assert.equal(r.setaTransformada, 'matrix(-1, 0, 0, 1, 0, 0)', `${mode}: flipped drawing`)
    assert.equal(r.setaTexto, 'none', `${mode}: text not flipped`)
    assert.match(r.setaFiltro, /drop-shadow/)
    assert.deepEqual(r.livre, [660, 540, 120, 90], `${mode}: the freeform stretched over its box`)
    assert.deepEqual(r.imc, [900, 40, 200, 150], `${mode}: the crop box is the element`)
    const img = [900 - 40, 40 - (150 / 0.9) * 0.1, 400, 150 / 0.9]
    assert.ok(r.img.every((v, i) => Math.abs(v - img[i]) < 0.05), `${mode}: the picture scaled by the crop: ${r.img}`)
    assert.equal(r.imgCarregada, 400)
    assert.deepEqual(r.contorno, ['4px', 'rgb(140, 109, 47)'])
    assert.deepEqual(r.tds.map(([, , largura]) => largura), [240, 120, 120, 120, 120, 120, 120, 120], `${mode}: merged cell spans two columns`)
    assert.deepEqual(r.tds.slice(0, 2).map(([rr, cc]) => [rr, cc]), [['0', '0'], ['0', '2']])
    assert.equal(r.linhaMarcadores, `url("#${mode}mhlinha")`)
    assert.ok(Number(r.escala) < 1, `${mode}: the long text was shrunk: ${r.escala}`)
  }
  const { edit, show } = modos
  assert.equal(edit.titulo, 'Clique para adicionar um título')
  assert.ok(edit.tituloVazio)
  assert.deepEqual(edit.picPh, edit.caixas.fotoph, 'the prompt box fills the picture placeholder')
  assert.equal(edit.picPhTexto, 'Clique no ícone para adicionar uma imagem')
  assert.equal(edit.naLinha, 'hit', 'a line takes the pointer near its stroke')
  assert.notEqual(edit.foraDaLinha, 'hit')
  for (const r of [show, modos.thumb, modos.print]) {
    assert.equal(r.titulo, '')
    assert.equal(r.picPh, null)
    assert.equal(r.picPhTexto, '')
  }
  assert.deepEqual(p.erros, [])
  assert.deepEqual(pedidos, [], 'drawing requests nothing')

  // The four modes side by side, at a third of their size.
  await p.evaluate(() => {
    const { pres, s } = window.slideCompleto()
    window.montar(['edit', 'show', 'thumb', 'print'].map((mode) =>
      `<div style="display:inline-block;width:640px;height:360px;margin:4px;outline:1px solid #999;overflow:hidden"><div style="transform:scale(0.5);transform-origin:0 0">${window.renderSlide(pres, s, { mode, idp: mode + '_' })}</div></div>`).join(''))
    window.shrinkToFit(document.getElementById('palco'))
  })
  await fotografar('slide-renderizador-modos.png')
})

test('every preset shape draws inside its box, filled and outlined, in every mode', async () => {
  const modos = await p.evaluate(async () => {
    const pres = window.newPres()
    const els = window.ShapePresets.map((preset, i) => {
      const el = window.newShape(preset.id === 'line' ? 'lineArrow' : preset.id, 20 + (i % 9) * 140, 20 + Math.floor(i / 9) * 100, 110, 70)
      el.id = preset.id
      el.tx = undefined
      return el
    })
    // Points inside the outline of 110 x 70 where the lines drawn inside it
    // (cube edges, can rim, folded corner, smile) would cut a hole if filled.
    const dentro = { cube: [80, 25], can: [55, 12], foldedCorner: [100, 60], smileyFace: [55, 47] }
    const medidas = {}
    // Show last: it stays on screen for the screenshot.
    for (const mode of ['edit', 'thumb', 'print', 'show']) {
      window.montar(window.renderSlide(pres, { els }, { mode, idp: mode }))
      const raiz = document.querySelector('#palco .sl')
      medidas[mode] = els.map((el) => {
        const caminho = raiz.querySelector(`[data-id="${el.id}"] .geo > path:not(.hit)`)
        const b = caminho.getBBox()
        const ponto = dentro[el.id]
        return {
          id: el.id, caixa: [b.x, b.y, b.width, b.height], preenchido: getComputedStyle(caminho).fill !== 'none',
          ...(ponto ? { cheio: caminho.isPointInFill(new DOMPoint(...ponto)), detalhes: caminho.nextElementSibling?.getAttribute('fill') } : {}),
        }
      })
    }
    return medidas
  })
  await fotografar('slide-renderizador-formas.png')
  const r = modos.show
  for (const mode of ['edit', 'thumb', 'print']) assert.deepEqual(modos[mode], r, `${mode} draws as show`)
  for (const { id, cheio, detalhes } of r.filter((f) => 'cheio' in f)) {
    assert.deepEqual([cheio, detalhes], [true, 'none'], `${id}: filled inside, its inner lines only stroked`)
  }
  const abertas = new Set(['line', 'leftBracket', 'rightBracket', 'leftBrace', 'rightBrace'])
  for (const { id, caixa: [x, y, w, h], preenchido } of r) {
    assert.ok(w > 10 && (id === 'line' || h > 10), `${id}: ${w} x ${h}`)
    // Curves may bulge a little past the points they join (the cloud's right side, the wave's crests).
    if (!id.endsWith('Callout')) assert.ok(x >= -8 && y >= -8 && x + w <= 118 && y + h <= 78, `${id}: about its box: ${[x, y, w, h]}`)
    assert.equal(preenchido, !abertas.has(id), id)
  }
  assert.deepEqual(p.erros, [])
})

test('layouts in themes and templates as thumbnails', async () => {
  const r = await p.evaluate(async () => {
    const casos = []
    const pares = [['title', 'sobriedade', 0], ['titleContent', 'facetado', 0], ['twoContent', 'ion', 1], ['comparison', 'pergaminho', 0],
      ['section', 'lousa', 0], ['contentCaption', 'retrospectiva', 2], ['titleOnly', 'grafite', 0], ['pictureCaption', 'integral', 3]]
    for (const [layout, tema, variante] of pares) {
      const pres = window.newPres()
      pres.theme = window.buildTheme(tema, variante)
      const s = window.slideFromLayout(layout, pres)
      for (const el of s.els) if (el.tx) el.tx.paras = [{ runs: [{ t: el.ph.type === 'title' ? `${layout} em ${tema}` : 'Fundamentos do pedido\nProvas\nPedidos' }] }]
      casos.push({ nome: `${layout}/${tema}`, pres, s })
    }
    for (const modelo of window.TEMPLATES) {
      const pres = modelo.make()
      pres.slides.forEach((s, i) => casos.push({ nome: `${modelo.id}/${i + 1}`, pres, s }))
    }
    window.montar(casos.map((c, i) => `<div class="caso" style="display:inline-block;width:320px;height:180px;margin:4px;overflow:hidden;outline:1px solid #bbb">` +
      `<div style="transform:scale(0.25);transform-origin:0 0">${window.renderSlide(c.pres, c.s, { mode: 'thumb', idp: 't' + i + '_' })}</div></div>`).join(''))
    window.shrinkToFit(document.getElementById('palco'))
    await document.fonts.ready
    return casos.map((c, i) => {
      const raiz = document.querySelectorAll('#palco .caso')[i].firstElementChild.firstElementChild
      return {
        nome: c.nome,
        fundo: getComputedStyle(raiz).backgroundColor,
        bg1: c.pres.theme.colors.bg1,
        decoracoes: raiz.querySelectorAll('.deco').length,
        textos: raiz.querySelectorAll('.tb').length,
        transbordam: [...raiz.querySelectorAll('.tb[data-auto="1"]')].filter((tb) => tb.firstElementChild.offsetHeight > tb.clientHeight + 1).length,
      }
    })
  })
  await fotografar('slide-renderizador-temas.png')
  const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`
  for (const c of r) {
    assert.equal(c.fundo, rgb(c.bg1), c.nome)
    assert.equal(c.transbordam, 0, `${c.nome}: shrinking bodies fit`)
  }
  const caso = (nome) => r.find((c) => c.nome === nome)
  assert.deepEqual([caso('title/sobriedade').decoracoes, caso('titleContent/facetado').decoracoes, caso('twoContent/ion').decoracoes], [2, 3, 2])
  assert.equal(caso('title/sobriedade').textos, 2)
  assert.equal(caso('twoContent/ion').fundo, rgb('#ffffff'), 'the light variant of a dark theme')
  assert.deepEqual(p.erros, [])
})

test('a shrinking body that does not wrap keeps its lines whole after the shrink pass', async () => {
  const r = await p.evaluate(() => {
    const pres = newPres()
    const el = newTextBox(10, 10, 200, 40, ['linha longa que não quebra na caixa estreita', 'b', 'c', 'd'].join('\n'))
    Object.assign(el.tx, { wrap: false, auto: 'shrink' })
    const palco = montar(renderSlide(pres, { id: 's', els: [el] }, { mode: 'show' }))
    const pm = palco.querySelector('.pm')
    const linhas = () => Math.round(pm.getBoundingClientRect().height / parseFloat(getComputedStyle(pm.firstElementChild).lineHeight))
    const antes = linhas()
    shrinkToFit(palco)
    return { antes, depois: linhas(), quebra: getComputedStyle(pm).whiteSpace, escala: palco.querySelector('.tb').style.getPropertyValue('--fs') }
  })
  assert.equal(r.quebra, 'pre')
  assert.ok(Number(r.escala) < 1, `scale ${r.escala}`)
  assert.deepEqual([r.antes, r.depois], [4, 4], 'four lines, none broken')
})

test('a bullet keeps its gap when the page writes the paragraph style again (as "--bw: auto;")', async () => {
  const r = await p.evaluate(() => {
    const palco = document.createElement('div')
    palco.className = 'sl'
    palco.innerHTML = '<div class="pm"><p data-bl="•" style="--bw:auto;">a</p><p data-bl="•" style="--bw:auto;">b</p></div>'
    document.body.append(palco)
    const [escrito, reescrito] = palco.querySelectorAll('p')
    reescrito.style.color = 'red'
    const folga = (el) => getComputedStyle(el, '::before').marginRight
    const r = { estilo: reescrito.getAttribute('style'), escrito: folga(escrito), reescrito: folga(reescrito) }
    palco.remove()
    return r
  })
  assert.match(r.estilo, /--bw: auto;/)
  assert.notEqual(r.escrito, '0px')
  assert.equal(r.reescrito, r.escrito)
})

test('malformed crops, colours, ids and paths render without breaking', async () => {
  pedidos.length = 0
  const r = await p.evaluate(async () => {
    const { pres, s } = window.slideDanificado()
    window.montar(window.renderSlide(pres, s, { mode: 'edit', idp: 'x' }))
    await Promise.all([...document.images].map((i) => i.decode().catch(() => null)))
    window.shrinkToFit(document.getElementById('palco'))
    const raiz = document.querySelector('#palco .sl')
    const r0 = raiz.getBoundingClientRect()
    return {
      imagens: raiz.querySelectorAll('img').length,
      scripts: raiz.querySelectorAll('script').length,
      elementos: raiz.querySelectorAll(':scope > .el').length,
      caixasDeFoto: [...raiz.querySelectorAll('.im img')].map((img) => { const b = img.getBoundingClientRect(); return [b.left - r0.left, b.top - r0.top, b.width, b.height] }),
      fundo: getComputedStyle(raiz).backgroundImage,
      estilos: [...raiz.querySelectorAll('[style]')].map((n) => n.getAttribute('style')).join(' '),
      atributos: [...raiz.querySelectorAll('*')].flatMap((n) => [...n.attributes].map((a) => a.value)).join(' '),
      invadido: window.invadido ?? null,
    }
  })
  assert.equal(r.imagens, 8, 'one picture per picture element and nothing injected')
  assert.equal(r.scripts, 0)
  assert.equal(r.elementos, 13)
  assert.equal(r.invadido, null)
  assert.doesNotMatch(r.estilos, /x\.invalid|NaN|Infinity|red;/)
  assert.doesNotMatch(r.atributos, /NaN|Infinity/)
  for (const [x, y, w, h] of r.caixasDeFoto) assert.ok([x, y, w, h].every(Number.isFinite) && w > 0 && h > 0, `${[x, y, w, h]}`)
  const [cortadaDemais, tudoCortado, alturaCortada] = r.caixasDeFoto
  assert.deepEqual(cortadaDemais, [10, 10, 140, 100], 'left and right cut past the whole: drawn uncut')
  assert.deepEqual(tudoCortado.slice(2), [140, 100])
  assert.deepEqual(alturaCortada.slice(2), [140, 100])
  assert.match(r.fundo, /^(none|url\(""\))$/, 'a picture background that is not a Base64 image is not drawn')
  assert.deepEqual(pedidos, [], 'nothing was fetched')
  assert.deepEqual(p.erros, [])
})
