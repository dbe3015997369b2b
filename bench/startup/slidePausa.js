// The page side of the typing-pause figure of bench/startup/slide.js,
// bundled with the presentation editor's own page (web/slide/main.js) for
// the test build of the host: `iniciar` opens the 200-slide package with
// pictures through the program's own open, puts the first slide's title in
// edit and reports when the keys may come; from then on a 10 ms timer
// measures how late it runs (the longest main-thread pause) while the draft
// of the whole deck is written after each burst of typing.

const diga = (marca, valor) => console.info(`${marca}: ${JSON.stringify(valor)}`)
const PASSO_MS = 10

// The longest run of the page's timer callbacks, by their delay (250 ms: the
// canvas's sync; 1200 ms: the draft; others: thumbnails and the rest).
const porAtraso = {}
// The database's copy of each record stored (its `put`), longest.
const guardar = IDBObjectStore.prototype.put
let maiorPut = 0
IDBObjectStore.prototype.put = function medido(...a) {
  const t0 = performance.now()
  try { return guardar.apply(this, a) } finally { maiorPut = Math.max(maiorPut, Math.round(performance.now() - t0)) }
}
const setTimeoutOriginal = window.setTimeout
window.setTimeout = function medido(fn, ms, ...args) {
  if (typeof fn !== 'function' || ms === PASSO_MS) return setTimeoutOriginal.call(window, fn, ms, ...args)
  return setTimeoutOriginal.call(window, (...a) => {
    const t0 = performance.now()
    try { return fn(...a) } finally {
      const chave = String(ms ?? 0)
      porAtraso[chave] = Math.max(porAtraso[chave] ?? 0, Math.round(performance.now() - t0))
    }
  }, ms, ...args)
}

export async function iniciar({ pacote, teclas }) {
  try {
    while (!window.__slide) await new Promise((ok) => setTimeout(ok, 50))
    const { store, tela, ciclo, thumbsReady } = window.__slide
    const dados = new Uint8Array(await (await fetch(pacote)).arrayBuffer())
    if (!(await ciclo.openPresentation({ name: pacote, data: dados }))) throw new Error('a apresentação não abriu')
    await thumbsReady()
    const midiaMB = Object.values(store.S.pres.media ?? {}).reduce((s, u) => s + String(u).length, 0) / 1048576
    const titulo = store.S.pres.slides[0].els.find((el) => el.tx)
    tela.enterEdit(titulo.id, undefined, 'end')
    if (!tela.getEditor()) throw new Error('o editor não abriu')

    // Drafts written while the keys come.
    let rascunhos = 0
    const { fileHooks } = ciclo
    const avisar = fileHooks.rascunhoGravado
    fileHooks.rascunhoGravado = (...a) => {
      rascunhos += 1
      return avisar(...a)
    }

    const pausas = []
    let ultimo = performance.now()
    const relogio = setInterval(() => {
      const agora = performance.now()
      pausas.push(agora - ultimo - PASSO_MS)
      ultimo = agora
    }, PASSO_MS)
    let vistas = 0
    document.addEventListener('keydown', () => {
      vistas += 1
      if (vistas !== teclas) return
      // The last draft comes 1200 ms after the last key.
      setTimeoutOriginal.call(window, () => {
        clearInterval(relogio)
        const ordenadas = [...pausas].sort((a, b) => b - a)
        diga('resultado', {
          slides: store.S.pres.slides.length, midiaMB, teclasVistas: vistas, rascunhos,
          maiorPausa: ordenadas[0], pausasAcima50: pausas.filter((p) => p > 50).length, porAtraso, maiorPut,
        })
      }, 3000)
    }, true)
    diga('slide-pausa', 'pronto')
  } catch (e) {
    diga('resultado', { falha: String(e?.stack || e) })
  }
}
