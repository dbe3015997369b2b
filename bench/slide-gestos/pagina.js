// The page side of the drag benchmark, bundled with the presentation
// editor's own page (web/slide/main.js): a slide of 30 elements with 20 of
// them selected and moved by 120 mouse moves, then a 10 x 10 table resized
// by its corner. Each move is timed from its event to the end of the
// layout it causes (live boxes, the moved or redrawn nodes, the overlay).

const diga = (marca, valor) => console.info(`${marca}: ${JSON.stringify(valor)}`)
const quadro = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)))

async function apresentacao() {
  const { newPres, newShape, newTable, newTextBox } = await import('../../web/slide/modelo.js')
  const { buildTheme } = await import('../../web/slide/temas.js')
  const pres = newPres()
  pres.theme = buildTheme('office')
  const els = []
  for (let i = 0; i < 20; i++) {
    const el = newShape(i % 2 ? 'roundRect' : 'ellipse', 40 + (i % 10) * 120, 60 + Math.floor(i / 10) * 110, 100, 80)
    el.tx.paras = [{ runs: [{ t: `Etapa ${i + 1}`, sz: 14 }] }]
    els.push(el)
  }
  for (let i = 0; i < 10; i++) els.push(newTextBox(40 + i * 120, 620, 110, 40, `Nota ${i + 1}`))
  const tabela = newTable(10, 10, 80, 60, 900)
  tabela.cells.forEach((linha, r) => linha.forEach((cel, c) => { cel.tx.paras = [{ runs: [{ t: `R$ ${(r * 10 + c) * 100}` }] }] }))
  pres.slides.push({ id: 's1', layout: 'blank', els, notes: '' }, { id: 's2', layout: 'blank', els: [tabela], notes: '' })
  return pres
}

function evento(tipo, alvo, x, y) {
  alvo.dispatchEvent(new MouseEvent(tipo, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0, buttons: tipo === 'mouseup' ? 0 : 1 }))
}

// Presses on `alvo` at (x, y), moves `n` times by (dx, dy) and releases: the time of each move.
async function arrastar(alvo, x, y, dx, dy, n) {
  const tempos = []
  evento('mousedown', alvo, x, y)
  for (let i = 1; i <= n; i++) {
    const t0 = performance.now()
    evento('mousemove', document, x + dx * i, y + dy * i)
    void document.body.offsetHeight
    tempos.push(performance.now() - t0)
    if (i % 10 === 0) await quadro()
  }
  evento('mouseup', document, x + dx * n, y + dy * n)
  await quadro()
  return tempos
}

export async function iniciar() {
  try {
    const { store, tela } = window.__slide
    store.loadPres(await apresentacao())
    store.clearHistory()
    tela.setZoom(100)
    await quadro()
    const slide = store.curSlide()
    store.setSel(slide.els.slice(0, 20).map((el) => el.id))
    await quadro()
    const primeiro = document.querySelector(`#stage .el[data-id="${slide.els[0].id}"]`).getBoundingClientRect()
    const mover = await arrastar(document.querySelector(`#stage .el[data-id="${slide.els[0].id}"]`),
      primeiro.left + 50, primeiro.top + 40, 2, 1, 120)
    const movidos = store.undoLabel()
    store.gotoSlide(1)
    const t = store.curSlide().els[0]
    store.setSel([t.id])
    await quadro()
    const alca = document.querySelector('#stage .ov .hdl[data-h="se"]')
    const r = alca.getBoundingClientRect()
    const tabela = await arrastar(alca, r.left + 5, r.top + 5, 2, 1, 60)
    diga('resultado', { mover, movidos, tabela, redimensionada: store.undoLabel() })
  } catch (erro) {
    diga('resultado', { falha: String(erro?.stack ?? erro) })
  }
}
