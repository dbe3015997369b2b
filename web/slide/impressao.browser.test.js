// Printing judged by real tools: the built page prepares its print root,
// chromium prints the page to PDF with the page's own @page and print rules
// (what the web view's print dialog gets), and poppler reads it back:
// pdfinfo for page sizes and counts, pdftotext for the notes and numbers,
// pdftoppm for the look of every layout (pictures in test-results/).
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { RAIZ, servirWeb, abrirNavegador } from '../../tests/harness/navegador.js'
import { newPres } from './modelo.js'
import { slideFromLayout } from './layouts.js'
import { buildTheme } from './temas.js'
import { layoutFolheto } from './impressao.js'

const RESULTADOS = join(RAIZ, 'test-results')
const AZUL = [31, 111, 178]
let servidor, navegador, pasta, p
before(async () => {
  mkdirSync(RESULTADOS, { recursive: true })
  pasta = mkdtempSync(join(tmpdir(), 'slide-impressao-'))
  servidor = await servirWeb()
  navegador = await abrirNavegador()
  p = await navegador.newPage({ viewport: { width: 1400, height: 860 } })
  p.erros = []
  p.on('pageerror', (e) => p.erros.push(String(e)))
  await p.goto(`${servidor.url}/slide.html`)
  await p.waitForFunction(() => window.__slide)
})
after(async () => {
  await navegador?.close()
  await servidor?.fechar()
  if (pasta) rmSync(pasta, { recursive: true, force: true })
})

/** `n` blue slides of `w` x `h` with a title and notes; `ocultos` hidden. */
function apresentacao(n, { w = 1280, h = 720, ocultos = [] } = {}) {
  const pres = newPres(w, h)
  pres.theme = buildTheme('sobriedade')
  for (let i = 0; i < n; i++) {
    const slide = slideFromLayout('titleContent', pres)
    slide.id = `s${i + 1}`
    slide.bg = { k: 'solid', c: '#1f6fb2' }
    slide.els[0].tx.paras = [{ runs: [{ t: `Título ${i + 1}` }] }]
    slide.notes = `Anotação do slide ${i + 1}: prazo <fatal> & recurso\nsegunda linha`
    if (ocultos.includes(i)) slide.hidden = true
    pres.slides.push(slide)
  }
  return pres
}

/** Prints `pres` with `opcoes` to a PDF file (null when nothing was prepared). */
async function imprimirPdf(pres, opcoes, nome) {
  const paginas = await p.evaluate(async ([dados, o]) => {
    window.__slide.store.loadPres(dados)
    const preparo = window.__slide.impressao.prepararImpressao(o)
    window.preparo = preparo
    return preparo?.paginas ?? null
  }, [pres, opcoes])
  if (paginas === null) return null
  const arquivo = join(pasta, `${nome}.pdf`)
  writeFileSync(arquivo, await p.pdf({ preferCSSPageSize: true, printBackground: true }))
  await p.evaluate(() => window.preparo.limpar())
  return { arquivo, paginas }
}

/** Page sizes in points, rounded, from pdfinfo. */
function tamanhos(arquivo) {
  const texto = execFileSync('pdfinfo', ['-f', '1', '-l', '999', arquivo], { encoding: 'utf8' })
  return [...texto.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => `${Math.round(Number(m[1]))}x${Math.round(Number(m[2]))}`)
}

const textoDa = (arquivo, pagina) => execFileSync('pdftotext', ['-layout', '-f', String(pagina), '-l', String(pagina), arquivo, '-'], { encoding: 'utf8' })

/** Page `pagina` drawn at 96 dpi: the PNG in test-results and the pixels {w, h, px(x, y)}. */
function desenhar(arquivo, pagina, nome) {
  execFileSync('pdftoppm', ['-r', '96', '-f', String(pagina), '-l', String(pagina), '-singlefile', '-png', arquivo, join(RESULTADOS, nome)])
  const base = join(pasta, `${nome}-${pagina}`)
  execFileSync('pdftoppm', ['-r', '96', '-f', String(pagina), '-l', String(pagina), '-singlefile', arquivo, base])
  const ppm = readFileSync(`${base}.ppm`)
  // P6 header: magic, width, height, maximum, each followed by one blank.
  const campos = []
  let i = 0
  while (campos.length < 4) {
    while (/\s/.test(String.fromCharCode(ppm[i]))) i++
    let t = ''
    while (!/\s/.test(String.fromCharCode(ppm[i]))) t += String.fromCharCode(ppm[i++])
    campos.push(t)
  }
  const inicio = i + 1
  const w = Number(campos[1])
  const h = Number(campos[2])
  return { w, h, px: (x, y) => [...ppm.subarray(inicio + (y * w + x) * 3, inicio + (y * w + x) * 3 + 3)] }
}

const perto = (a, b, tol = 24) => a.every((v, k) => Math.abs(v - b[k]) <= tol)
const cinza = (c) => Math.max(...c) - Math.min(...c) <= 6

test('every layout prints on the page size it names, with the slides it should hold', async () => {
  const pres = apresentacao(7, { ocultos: [2] })
  for (const [nome, opcoes, paginas, tamanho] of [
    ['slides', { what: 'slides' }, 6, '960x540'],
    ['anotacoes', { what: 'notes' }, 6, '595x842'],
    ['folhetos-2', { what: 'handout', perPage: 2 }, 3, '595x842'],
    ['folhetos-3', { what: 'handout', perPage: 3 }, 2, '595x842'],
    ['folhetos-4', { what: 'handout', perPage: 4 }, 2, '595x842'],
    ['folhetos-6', { what: 'handout', perPage: 6, hidden: true }, 2, '595x842'],
    ['folhetos-9', { what: 'handout', perPage: 9 }, 1, '595x842'],
    ['folhetos-6-cinza', { what: 'handout', gray: true }, 1, '595x842'],
  ]) {
    const r = await imprimirPdf(pres, opcoes, nome)
    assert.equal(r.paginas, paginas, nome)
    assert.deepEqual(tamanhos(r.arquivo), Array(paginas).fill(tamanho), nome)
    const img = desenhar(r.arquivo, 1, `slide-impressao-${nome}`)
    // A point inside the first slide, away from its text: the slide's blue, or its grey.
    const L = opcoes.what === 'handout' ? layoutFolheto(opcoes.perPage ?? 6, 1280, 720) : null
    const [x, y] = opcoes.what === 'slides' ? [40, 500]
      : opcoes.what === 'notes' ? [97 + 20, 70 + 300] : [50 + L.recuo + 10, 60 + Math.round(L.altura) - 10]
    const cor = img.px(x, y)
    if (opcoes.gray) assert.ok(cinza(cor) && !perto(cor, [255, 255, 255]), `${nome}: ${cor}`)
    else assert.ok(perto(cor, AZUL), `${nome}: ${cor} at ${x},${y}`)
  }
  assert.deepEqual(p.erros, [])
})

test('notes pages print the notes as plain text and the slide’s own number, hidden slides included when asked', async () => {
  const r = await imprimirPdf(apresentacao(4, { ocultos: [2] }), { what: 'notes', hidden: true }, 'anotacoes-ocultos')
  assert.equal(r.paginas, 4)
  const terceira = textoDa(r.arquivo, 3)
  assert.match(terceira, /Anotação do slide 3: prazo <fatal> & recurso\s+segunda linha/)
  assert.match(terceira.trim(), /\b3$/)
  assert.match(textoDa(r.arquivo, 4).trim(), /\b4$/)
  // Six handouts a page with the hidden one left out: slides 1, 2 and 4.
  const f = await imprimirPdf(apresentacao(4, { ocultos: [2] }), { what: 'handout', perPage: 6 }, 'folhetos-sem-oculto')
  const texto = textoDa(f.arquivo, 1)
  assert.ok(texto.includes('Título 1') && texto.includes('Título 4') && !texto.includes('Título 3'), texto)
})

test('a presentation whose slides are all hidden prints nothing unless hidden slides are asked for', async () => {
  const pres = apresentacao(3, { ocultos: [0, 1, 2] })
  assert.equal(await imprimirPdf(pres, { what: 'slides' }, 'nada'), null)
  assert.deepEqual(await p.evaluate(() => [document.getElementById('printRoot')?.childElementCount ?? 0, Boolean(document.getElementById('printStyle'))]), [0, false])
  assert.equal((await imprimirPdf(pres, { what: 'slides', hidden: true }, 'ocultos')).paginas, 3)
  assert.equal(await imprimirPdf({ ...newPres(), slides: [] }, { what: 'notes', hidden: true }, 'vazia'), null)
})

test('a print prepared while an earlier one still waits for its cleanup keeps its pages and its page rule', async () => {
  const estado = await p.evaluate((dados) => {
    window.__slide.store.loadPres(dados)
    const raiz = () => [document.getElementById('printRoot').childElementCount, document.getElementById('printStyle')?.textContent.includes('A4') ?? false]
    const primeiro = window.__slide.impressao.prepararImpressao({ what: 'slides' })
    const segundo = window.__slide.impressao.prepararImpressao({ what: 'handout', perPage: 2 })
    primeiro.limpar()
    const depoisDoPrimeiro = raiz()
    segundo.limpar()
    return [depoisDoPrimeiro, raiz()]
  }, apresentacao(3))
  assert.deepEqual(estado, [[2, true], [0, false]])
})

test('a 4:3 deck at two a page prints frames that do not cover each other', async () => {
  const L = layoutFolheto(2, 960, 720)
  const r = await imprimirPdf(apresentacao(2, { w: 960, h: 720 }), { what: 'handout', perPage: 2 }, 'folhetos-2-4x3')
  const img = desenhar(r.arquivo, 1, 'slide-impressao-folhetos-2-4x3')
  assert.deepEqual([img.w, img.h], [794, 1123])
  const fimDoPrimeiro = 60 + L.altura + 2
  const inicioDoSegundo = 60 + L.passo
  assert.ok(inicioDoSegundo - fimDoPrimeiro >= 20, JSON.stringify(L))
  const meio = Math.round(397)
  // The rows between the frames are white across the frame's width; the frames themselves are blue.
  for (let y = Math.ceil(fimDoPrimeiro) + 2; y < Math.floor(inicioDoSegundo) - 2; y++) {
    for (let x = Math.ceil(50 + L.recuo); x < 50 + L.recuo + L.largura; x += 7) {
      assert.ok(perto(img.px(x, y), [255, 255, 255], 3), `row ${y}, column ${x}: ${img.px(x, y)}`)
    }
  }
  assert.ok(perto(img.px(meio, Math.round(fimDoPrimeiro) - 12), AZUL), 'first frame')
  assert.ok(perto(img.px(meio, Math.round(inicioDoSegundo) + 12), AZUL), 'second frame')
  // Frames keep the slide's shape.
  assert.ok(Math.abs(L.largura / L.altura - 960 / 720) < 1e-9)
})
