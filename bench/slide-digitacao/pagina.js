// The page side of the typing benchmark, bundled with the presentation
// editor's own page (web/slide/main.js). Imported first, it times the
// callbacks of the canvas's 250 ms sync timer and of the thumbnails' 30 ms
// fitting timer; `iniciar` then loads 200 slides, edits the body
// placeholder of the first one, and times every key from its event to the
// frame painted after it.

const SINCRONIA_MS = 250
const AJUSTE_MS = 30
const medidas = { teclas: [], sincronias: [], ajustes: [], fila: [], depoisDoEvento: [] }

const original = window.setTimeout
window.setTimeout = function temporizado(fn, ms, ...args) {
  if (typeof fn === 'function' && (ms === SINCRONIA_MS || ms === AJUSTE_MS)) {
    const lista = ms === SINCRONIA_MS ? medidas.sincronias : medidas.ajustes
    return original.call(window, (...a) => {
      const t0 = performance.now()
      try { fn(...a) } finally { lista.push(performance.now() - t0) }
    }, ms, ...args)
  }
  return original.call(window, fn, ms, ...args)
}

const diga = (marca, valor) => console.info(`${marca}: ${JSON.stringify(valor)}`)

/** 200 slides of a title, an eight-paragraph body, ten shapes with text, two tables and eight text boxes. */
async function apresentacao(slides) {
  const { newPres, newShape, newTable, newTextBox } = await import('../../web/slide/modelo.js')
  const { slideFromLayout } = await import('../../web/slide/layouts.js')
  const { buildTheme } = await import('../../web/slide/temas.js')
  const pres = newPres()
  pres.theme = buildTheme('sobriedade')
  for (let n = 0; n < slides; n++) {
    const s = slideFromLayout('titleContent', pres)
    s.els[0].tx.paras = [{ runs: [{ t: `Fundamentos do pedido ${n + 1}` }] }]
    s.els[1].tx.paras = Array.from({ length: 8 }, (_, i) => ({ runs: [{ t: `Precedente aplicável ao caso, item ${i + 1}` }] }))
    for (let i = 0; i < 10; i++) {
      const el = newShape('roundRect', 60 + i * 110, 560, 100, 60)
      el.tx.paras = [{ runs: [{ t: `Etapa ${i + 1}`, sz: 14 }] }]
      s.els.push(el)
    }
    for (let i = 0; i < 2; i++) {
      const t = newTable(3, 3, 700 + i * 280, 160, 260)
      t.cells.forEach((linha, r) => linha.forEach((cel, c) => { cel.tx.paras = [{ runs: [{ t: `R$ ${(r * 3 + c) * 1000}` }] }] }))
      s.els.push(t)
    }
    for (let i = 0; i < 8; i++) s.els.push(newTextBox(40 + i * 150, 660, 140, 30, `Nota ${i + 1}`))
    pres.slides.push(s)
  }
  return pres
}

/** Loads the presentation, edits the first body and reports when the keys may come; then the figures. */
export async function iniciar({ slides = 200, teclas = 200 } = {}) {
  try {
    const { store, tela, thumbsReady } = window.__slide
    store.loadPres(await apresentacao(slides))
    await thumbsReady()
    const corpo = store.S.pres.slides[0].els[1]
    tela.enterEdit(corpo.id, undefined, 'end')
    if (!tela.getEditor()) throw new Error('o editor não abriu')
    let vistas = 0
    let relogio = null
    document.addEventListener('keydown', (e) => {
      const agora = performance.now()
      const t0 = e.timeStamp > 0 && e.timeStamp <= agora ? e.timeStamp : agora
      medidas.fila.push(agora - t0)
      vistas += 1
      requestAnimationFrame(() => {
        const canal = new MessageChannel()
        canal.port1.onmessage = () => {
          medidas.teclas.push(performance.now() - t0)
          medidas.depoisDoEvento.push(performance.now() - agora)
        }
        canal.port2.postMessage(0)
      })
      clearTimeout(relogio)
      if (vistas >= teclas) {
        relogio = original.call(window, () => {
          const texto = corpo.tx.paras.map((pp) => pp.runs.map((r) => r.t).join('')).join('\n')
          diga('resultado', { ...medidas, teclasVistas: vistas, caracteres: texto.length, slides: store.S.pres.slides.length })
        }, 1500)
      }
    }, true)
    diga('slide-digitacao', 'pronto')
  } catch (e) {
    diga('resultado', { falha: String(e?.stack || e) })
  }
}
