// The presentation editor's "Arquivo" view and a file dropped on the window,
// in chromium on the built page (dist/web/slide.html): the greeting by the
// hour, the recent lists, the print and PDF rows with the print they
// prepare, "Fechar" with its question, and drops of a .pptx, a .ppsx and a
// picture. The web view's print dialog is replaced by a recorder of what
// stands in the print root when it would open.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { servirWeb, abrirNavegador, caixaAberta, escolherNaCaixa } from '../../tests/harness/navegador.js'
import { FIXTURES_PPTX } from '../../tests/host/slidePrograma.js'
import { pngRgb } from './fixtures/png.js'
import { newPres, newTextBox } from './modelo.js'
import { slideFromLayout } from './layouts.js'
import { buildTheme } from './temas.js'

let servidor, navegador
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador() })
after(async () => { await navegador?.close(); await servidor?.fechar() })

/** `n` slides titled "Slide i"; the slides of `ocultos` (indices) hidden. */
function apresentacao(n, ocultos = []) {
  const pres = newPres()
  pres.theme = buildTheme('sobriedade')
  for (let i = 0; i < n; i++) {
    const slide = slideFromLayout('titleContent', pres)
    slide.id = `s${i + 1}`
    slide.els[0].tx.paras = [{ runs: [{ t: `Slide ${i + 1}` }] }]
    if (ocultos.includes(i)) slide.hidden = true
    pres.slides.push(slide)
  }
  return pres
}

async function pagina({ fuso = 'UTC' } = {}) {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 860 }, timezoneId: fuso, locale: 'pt-BR' })
  const p = await ctx.newPage()
  p.erros = []
  p.on('pageerror', (e) => p.erros.push(String(e)))
  await p.goto(`${servidor.url}/slide.html`)
  await p.waitForFunction(() => window.__slide)
  // The print dialog: what the print root holds when it would open, and when.
  await p.evaluate(() => {
    window.impressoes = []
    window.print = () => {
      const raiz = document.getElementById('printRoot')
      window.impressoes.push({
        em: performance.now(),
        paginas: [...raiz.querySelectorAll('.pg')].map((pg) => ({ classe: pg.className, quadros: pg.querySelectorAll('.sl').length })),
        numeros: [...raiz.querySelectorAll('.sl')].length,
        estilo: document.getElementById('printStyle')?.textContent ?? '',
        ocupado: document.getElementById('busy').classList.contains('on'),
      })
    }
  })
  return p
}

async function carregar(p, pres) {
  await p.evaluate(async (dados) => {
    window.__slide.store.loadPres(dados)
    await window.__slide.thumbsReady()
  }, pres)
}

const abrirArquivo = (p) => p.click('#tabs .tab[data-tab="file"]')
const aberto = (p) => p.evaluate(() => document.getElementById('backstage').classList.contains('open'))

test('the start page greets by the hour and draws the four templates; both lists say when there is nothing recent', async () => {
  const p = await pagina()
  for (const [hora, saudacao] of [['11:59', 'Bom dia'], ['12:00', 'Boa tarde'], ['18:00', 'Boa noite']]) {
    await p.clock.setFixedTime(new Date(`2026-12-15T${hora}:00Z`))
    await abrirArquivo(p)
    assert.equal(await p.textContent('#backstage .bs-main h1'), saudacao, hora)
    await p.keyboard.press('Escape')
    assert.equal(await aberto(p), false)
  }
  await abrirArquivo(p)
  const inicio = await p.evaluate(() => ({
    nav: [...document.querySelectorAll('#backstage .bs-nav .it')].map((b) => b.textContent),
    sel: document.querySelector('#backstage .bs-nav .it.sel')?.dataset.bs,
    modelos: [...document.querySelectorAll('#backstage .tpl')].map((t) => ({
      nome: t.querySelector('.tpl-n').textContent, slide: Boolean(t.querySelector('.thumb .sl')), w: t.querySelector('.thumb').clientWidth,
    })),
    vazio: document.querySelector('#backstage .bs-list .rowi .pt')?.textContent,
    abaAtiva: document.querySelector('#tabs .tab.active')?.dataset.tab ?? null,
  }))
  assert.deepEqual(inicio.nav, ['Página Inicial', 'Novo', 'Abrir', 'Recuperar documentos não salvos', 'Salvar', 'Salvar como',
    'Imprimir', 'Exportar', 'Fechar', 'Conta', 'Opções'])
  assert.equal(inicio.sel, 'home')
  assert.equal(inicio.modelos.length, 4)
  assert.ok(inicio.modelos.every((m) => m.slide && m.w === 150), JSON.stringify(inicio.modelos))
  assert.equal(inicio.vazio, 'Nenhuma apresentação recente.')
  await p.click('#backstage .bs-nav .it[data-bs="open"]')
  assert.equal(await p.textContent('#backstage .bs-main .bs-list:last-child .rowi .pt'), 'Nenhuma apresentação recente.')
  // Ctrl+A (open) and Ctrl+P (print) open their pages; the keyboard map is asleep meanwhile.
  await p.keyboard.press('Escape')
  await p.keyboard.press('Control+a')
  assert.equal(await p.getAttribute('#backstage .bs-nav .it.sel', 'data-bs'), 'open')
  await p.keyboard.press('Control+m')
  assert.equal(await p.evaluate(() => window.__slide.store.S.pres.slides.length), 1, 'a new slide while the backstage is open')
  await p.keyboard.press('Escape')
  await p.click('.qat .qbtn[data-cmd="print"]')
  assert.equal(await p.getAttribute('#backstage .bs-nav .it.sel', 'data-bs'), 'print')
  await p.click('#backstage [data-bs="account"]')
  assert.match(await p.textContent('#backstage .bs-main'), /Conta/)
  // The recovery service fills its two pages.
  await p.click('#backstage [data-bs="recover"]')
  await p.waitForSelector('#backstage .bs-main .rec-pagina')
  await p.click('#backstage [data-bs="options"]')
  assert.ok(await p.evaluate(() => document.querySelector('#backstage .bs-main h1')?.textContent === 'Opções'
    && document.querySelector('#backstage .bs-main').childElementCount > 1))
  assert.deepEqual(p.erros, [])
})

test('a recent entry without a path shows “Neste computador”; clicking it closes the backstage with the hint', async () => {
  const p = await pagina()
  await p.evaluate(() => {
    localStorage.setItem('slide.recents', JSON.stringify([{ title: 'Pauta <b>urgente</b>', at: Date.UTC(2026, 11, 1, 9, 5) }]))
  })
  await abrirArquivo(p)
  const linha = await p.evaluate(() => {
    const r = document.querySelector('#backstage .rowi[data-bs="recent"]')
    return { nm: r.querySelector('.nm').textContent, negrito: r.querySelector('b') !== null, pt: r.querySelector('.pt').textContent, dt: r.querySelector('.dt').textContent }
  })
  assert.deepEqual({ ...linha, dt: undefined }, { nm: 'Pauta <b>urgente</b>', negrito: false, pt: 'Neste computador', dt: undefined })
  assert.match(linha.dt, /1 de dez.*09:05|1 dez.*09:05/)
  await p.click('#backstage .rowi[data-bs="recent"]')
  await p.waitForFunction(() => document.getElementById('toast').textContent === 'Use “Abrir” para localizar o arquivo')
  assert.equal(await aberto(p), false)
})

test('“Folhetos: 9 slides por página” with “Escala de cinza” prints 9 a page in grey, 100 ms after the backstage closed; the after-print event empties the root', async () => {
  const p = await pagina()
  await carregar(p, apresentacao(11, [10]))
  await p.keyboard.press('Control+p')
  await p.selectOption('#prnWhat', 'h9')
  await p.check('#prnGray')
  await p.evaluate(() => {
    new MutationObserver((_, o) => {
      if (!document.getElementById('backstage').classList.contains('open')) {
        window.fechouEm = performance.now()
        o.disconnect()
      }
    }).observe(document.getElementById('backstage'), { attributes: true })
    // The busy overlay shows while the pages are made.
    new MutationObserver(() => {
      if (document.getElementById('busy').classList.contains('on')) window.ocupadoViu = document.getElementById('busy').textContent
    }).observe(document.getElementById('busy'), { attributes: true })
  })
  await p.click('#backstage [data-bs="print-go"]')
  await p.waitForFunction(() => window.impressoes.length === 1)
  const r = await p.evaluate(() => ({ ...window.impressoes[0], fechou: window.fechouEm, ocupadoViu: window.ocupadoViu }))
  assert.deepEqual([r.ocupadoViu, r.ocupado], ['Preparando a impressão…', false])
  // The hidden eleventh slide stays out: 10 slides, 9 on the first page and 1 on the second.
  assert.deepEqual(r.paginas, [{ classe: 'pg pg-handout', quadros: 9 }, { classe: 'pg pg-handout', quadros: 1 }])
  assert.match(r.estilo, /@page \{ size: A4 portrait; margin: 0 \}/)
  assert.match(r.estilo, /filter: grayscale\(1\)/)
  assert.ok(r.em - r.fechou >= 100 + 150 - 1, `dialog ${r.em - r.fechou} ms after closing`)
  await p.evaluate(() => window.dispatchEvent(new Event('afterprint')))
  assert.deepEqual(await p.evaluate(() => [document.getElementById('printRoot').childElementCount, Boolean(document.getElementById('printStyle'))]), [0, false])
  // On screen nothing is grey and the root stays out of sight.
  assert.equal(await p.evaluate(() => getComputedStyle(document.getElementById('printRoot')).display), 'none')
})

test('“Criar PDF” prints full-page slides in colour without the hidden ones; the options start again from their defaults', async () => {
  const p = await pagina()
  await carregar(p, apresentacao(4, [1]))
  await p.keyboard.press('Control+p')
  await p.check('#prnGray')
  await p.check('#prnHidden')
  await p.click('#backstage [data-bs="export"]')
  const textos = await p.evaluate(() => [...document.querySelectorAll('#backstage .rowi')].map((r) => r.innerText.replace(/\s+/g, ' ').trim()))
  assert.deepEqual(textos, ['Criar PDF Abre a impressão — escolha “Salvar como PDF”', 'Salvar como apresentação do PowerPoint (*.pptx)'])
  await p.click('#backstage [data-bs="pdf"]')
  await p.waitForFunction(() => window.impressoes.length === 1)
  const r = await p.evaluate(() => window.impressoes[0])
  assert.deepEqual(r.paginas.map((pg) => pg.classe), ['pg pg-slide', 'pg pg-slide', 'pg pg-slide'])
  assert.match(r.estilo, /@page \{ size: 1280px 720px; margin: 0 \}/)
  assert.doesNotMatch(r.estilo, /grayscale/)
  await p.keyboard.press('Control+p')
  assert.deepEqual(await p.evaluate(() => [document.getElementById('prnWhat').value, document.getElementById('prnGray').checked,
    document.getElementById('prnHidden').checked]), ['slides', false, false])
  assert.match(await p.textContent('#backstage .prn-opt .pt'), /^Para salvar como PDF, escolha “Salvar como PDF” na janela de impressão\.$/)
})

test('“Fechar” with changes asks first; “Cancelar” keeps the document and the backstage', async () => {
  const p = await pagina()
  await carregar(p, apresentacao(3))
  await p.evaluate(() => window.__slide.store.commit('Mover', () => { window.__slide.store.S.pres.slides[0].els[0].x += 10 }))
  await abrirArquivo(p)
  await p.click('#backstage .bs-nav [data-bs="close"]')
  const caixa = await caixaAberta(p)
  assert.equal(caixa.titulo, 'Nova apresentação')
  await escolherNaCaixa(p, 'Cancelar')
  await p.waitForFunction(() => !document.querySelector('.overlay .dialog'))
  assert.equal(await aberto(p), true)
  assert.equal(await p.evaluate(() => window.__slide.store.S.pres.slides.length), 3)
  // Agreeing gives a blank presentation and closes the backstage.
  await p.click('#backstage .bs-nav [data-bs="close"]')
  await caixaAberta(p)
  await escolherNaCaixa(p, 'Continuar sem salvar')
  await p.waitForFunction(() => !document.getElementById('backstage').classList.contains('open'))
  assert.deepEqual(await p.evaluate(() => [window.__slide.store.S.pres.slides.length, window.__slide.store.S.dirty]), [1, false])
})

/** Drops a file made of `bytes` (base64) on the element under (x, y). */
function soltar(p, { nome, tipo, base64, x, y }) {
  return p.evaluate(({ nome, tipo, base64, x, y }) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))
    const dt = new DataTransfer()
    dt.items.add(new File([bytes], nome, { type: tipo }))
    const alvo = document.elementFromPoint(x, y)
    const sobre = new DragEvent('dragover', { dataTransfer: dt, clientX: x, clientY: y, bubbles: true, cancelable: true })
    alvo.dispatchEvent(sobre)
    const soltura = new DragEvent('drop', { dataTransfer: dt, clientX: x, clientY: y, bubbles: true, cancelable: true })
    alvo.dispatchEvent(soltura)
    return { sobreAceito: sobre.defaultPrevented, soltaTratada: soltura.defaultPrevented }
  }, { nome, tipo, base64, x, y })
}

test('dropping deck.PPTX opens it, a .ppsx does nothing, a picture lands on the drop point or, outside the slide, in its middle', async () => {
  const p = await pagina()
  const pptx = readFileSync(join(FIXTURES_PPTX, 'lo-apresentacao.pptx')).toString('base64')
  await p.evaluate(() => {
    window.abertos = []
    const antes = window.__slide.ciclo.fileHooks.aberto
    window.__slide.ciclo.fileHooks.aberto = (evento, extra = {}) => {
      window.abertos.push({ evento, avisos: extra.avisos?.length ?? 0 })
      antes(evento, extra)
    }
  })
  const r = await soltar(p, { nome: 'deck.PPTX', tipo: '', base64: pptx, x: 700, y: 400 })
  assert.deepEqual(r, { sobreAceito: true, soltaTratada: true })
  await p.waitForFunction(() => window.abertos.some((a) => a.evento === 'aberto'))
  assert.equal(await p.evaluate(() => window.__slide.DocFile.title), 'deck')
  // The compatibility message, when the file brings one, is taken away.
  if (await p.evaluate(() => window.abertos.find((a) => a.evento === 'aberto').avisos > 0)) {
    await p.waitForSelector('.overlay .dialog button.ok')
    await p.click('.overlay .dialog button.ok')
    await p.waitForFunction(() => !document.querySelector('.overlay'))
  }
  const antes = await p.evaluate(() => window.__slide.store.S.pres.slides.length)
  await soltar(p, { nome: 'outro.ppsx', tipo: '', base64: pptx, x: 700, y: 400 })
  // Nothing is read: no open starts (the lifecycle reports every open, refusal and failure).
  await p.evaluate(() => new Promise((ok) => setTimeout(ok, 300)))
  assert.deepEqual(await p.evaluate(() => [window.__slide.DocFile.title, Boolean(document.querySelector('.overlay')),
    window.abertos.filter((a) => a.evento !== 'na-tela' && a.evento !== 'aberto').map((a) => a.evento)]), ['deck', false, []])
  assert.equal(await p.evaluate(() => window.__slide.store.S.pres.slides.length), antes)

  await carregar(p, apresentacao(1))
  const png = pngRgb(40, 20, () => [200, 30, 30]).toString('base64')
  const caixa = await p.evaluate(() => {
    const r = window.__slide.tela.canvasRect()
    return { left: r.left, top: r.top, z: window.__slide.tela.effectiveZoom() }
  })
  const imagens = () => p.evaluate(() => window.__slide.store.curSlide().els.filter((e) => e.type === 'image').map(({ x, y, w, h }) => ({ x, y, w, h })))
  // Over the thumbnails pane: outside the slide.
  await soltar(p, { nome: 'foto.png', tipo: 'image/png', base64: png, x: 60, y: 300 })
  await p.waitForFunction(() => window.__slide.store.curSlide().els.some((e) => e.type === 'image'))
  const [fora] = await imagens()
  assert.equal(fora.x + fora.w / 2, 640)
  assert.equal(fora.y + fora.h / 2, 360)
  // Inside the slide, at slide point (300, 200).
  await soltar(p, { nome: 'foto.png', tipo: 'image/png', base64: png, x: caixa.left + 300 * caixa.z, y: caixa.top + 200 * caixa.z })
  await p.waitForFunction(() => window.__slide.store.curSlide().els.filter((e) => e.type === 'image').length === 2)
  const dentro = (await imagens())[1]
  assert.ok(Math.abs(dentro.x + dentro.w / 2 - 300) <= 1 && Math.abs(dentro.y + dentro.h / 2 - 200) <= 1, JSON.stringify(dentro))
  assert.deepEqual(p.erros, [])
})
