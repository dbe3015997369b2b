// The find and replace panel on the built page in chromium: its keys, the
// flow of "Localizar Próxima", "Substituir" and "Substituir Tudo" with
// their undo steps, edits made while it is open, keys typed in it, and the
// selection of a match that comes after a field.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync } from 'node:fs'
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js'
import { newPres, newTable, newTextBox } from './modelo.js'

let servidor, navegador
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador() })
after(async () => { await navegador?.close(); await servidor?.fechar() })

const caixa = (id, x, y, ...paras) => ({ ...newTextBox(x, y, 500, 80, ''), id, tx: { paras: paras.map((runs) => ({ runs })), anchor: 't', wrap: true, base: { sz: 24 } } })

// Slide 1: "Prazo do recurso" and "o prazo e o prazo"; slide 2: a table whose cell [1, 0] reads "prazo final".
function apresentacao() {
  const pres = newPres()
  const tabela = { ...newTable(2, 2, 60, 60, 600), id: 't' }
  tabela.cells[1][0].tx.paras = [{ runs: [{ t: 'prazo final' }] }]
  pres.slides = [
    { id: 's1', els: [caixa('titulo', 60, 40, [{ t: 'Prazo do recurso' }]), caixa('corpo', 60, 200, [{ t: 'o prazo e o ', b: true }, { t: 'prazo' }])] },
    { id: 's2', els: [tabela] },
    { id: 's3', els: [caixa('outro', 60, 40, [{ t: 'nada aqui' }])] },
  ]
  return pres
}

async function pagina({ plataforma } = {}) {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 860 } })
  const p = await ctx.newPage()
  p.erros = []
  p.on('pageerror', (e) => p.erros.push(String(e)))
  await p.goto(`${servidor.url}/slide.html`)
  await p.waitForFunction(() => window.__slide)
  if (plataforma === 'mac') await p.evaluate(() => { window.__slide.comandos.plataforma.mac = true })
  return p
}

async function carregar(p, pres = apresentacao()) {
  await p.evaluate(async (dados) => {
    const { store } = window.__slide
    store.loadPres(dados)
    store.S.zone = 'canvas'
    store.setSel([])
    document.activeElement?.blur()
    await window.__slide.thumbsReady()
  }, pres)
}

// The panel's texts, the edited element, the editor's selected text, the undo label and the texts of every body.
const estado = (p) => p.evaluate(() => {
  const { store, tela } = window.__slide
  const ed = tela.getEditor()
  const painel = document.querySelector('.find-pane')
  const { from, to } = ed?.state.selection ?? {}
  const corpos = store.S.pres.slides.flatMap((s) => s.els.flatMap((el) => (el.tx ? [el.tx] : (el.cells ?? []).flat().map((c) => c.tx))))
  return {
    titulo: painel?.querySelector('.fr-head .t').textContent ?? null,
    info: painel?.querySelector('.fr-info').textContent ?? null,
    cur: store.S.cur,
    editando: store.S.editing ? [store.S.editing.id, store.S.editing.cell ?? null] : null,
    selecionado: ed ? ed.state.doc.textBetween(from, to, '\n', '\n') : null,
    desfazer: store.undoLabel(),
    textos: corpos.map((tx) => tx.paras.map((pa) => pa.runs.map((r) => r.t ?? '#').join('')).join('|')).filter(Boolean),
  }
})

const clicar = (p, classe) => p.click(`.find-pane .${classe}`)

test('Ctrl+U: "Substituir" before any search replaces the first match, then the flow follows the document as it changes', async () => {
  const p = await pagina()
  try {
    await carregar(p)
    await p.keyboard.press('Control+u')
    await p.waitForSelector('.find-pane')
    let e = await estado(p)
    assert.equal(e.titulo, 'Substituir')
    assert.equal(await p.evaluate(() => document.activeElement?.classList.contains('fr-busca')), true)
    await p.fill('.find-pane .fr-busca', 'prazo')
    await p.fill('.find-pane .fr-troca', 'termo')

    await clicar(p, 'fr-subst')
    e = await estado(p)
    // The title's "Prazo" went; the match now first is the body's first "prazo", selected in its editor.
    assert.deepEqual([e.info, e.editando, e.selecionado, e.desfazer], ['1 de 3', ['corpo', null], 'prazo', 'Substituir'])
    assert.equal(e.textos[0], 'termo do recurso')

    await clicar(p, 'fr-prox')
    await clicar(p, 'fr-prox')
    e = await estado(p)
    assert.deepEqual([e.info, e.cur, e.editando, e.selecionado], ['3 de 3', 1, ['t', [1, 0]], 'prazo'])

    // An edit made while the panel is open counts at the next search.
    await p.evaluate(() => {
      const { store, tela } = window.__slide
      tela.exitEdit()
      store.commit('teste', () => { store.S.pres.slides[2].els[0].tx.paras[0].runs[0].t = 'PRAZO aqui' })
    })
    await clicar(p, 'fr-prox')
    e = await estado(p)
    assert.deepEqual([e.info, e.cur, e.editando], ['4 de 4', 2, ['outro', null]])
    await clicar(p, 'fr-prox')
    assert.equal((await estado(p)).info, '1 de 4')

    await clicar(p, 'fr-tudo')
    e = await estado(p)
    assert.deepEqual([e.info, e.desfazer], ['4 substituição(ões) feita(s)', 'Substituir Tudo'])
    assert.deepEqual(e.textos.filter((t) => /prazo/i.test(t)), [])
    assert.deepEqual(e.textos.filter((t) => t.includes('termo')), ['termo do recurso', 'o termo e o termo', 'termo final', 'termo aqui'])
    await clicar(p, 'fr-prox')
    assert.equal((await estado(p)).info, 'Nenhum resultado')
    await clicar(p, 'fr-tudo')
    assert.equal((await estado(p)).info, 'Nenhum resultado')

    // One undo takes every replacement back (the title's stays: it was the earlier step).
    await p.evaluate(() => window.__slide.store.undo())
    assert.deepEqual((await estado(p)).textos.filter((t) => /prazo/i.test(t)), ['o prazo e o prazo', 'prazo final', 'PRAZO aqui'])

    mkdirSync('test-results', { recursive: true })
    await p.screenshot({ path: 'test-results/slide-localizar-substituir.png' })
    await p.keyboard.press('Escape')
    assert.equal(await p.$('.find-pane'), null)
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('keys typed in the panel stay there; the search starts with the selected text of one line; the match list outlives the panel', async () => {
  const p = await pagina()
  try {
    await carregar(p)
    await p.evaluate(() => {
      const { store, tela } = window.__slide
      store.setSel(['titulo'])
      tela.enterEdit('titulo')
      tela.getEditor().commands.setTextSelection({ from: 1, to: 6 })
    })
    await p.keyboard.press('Control+l')
    await p.waitForSelector('.find-pane')
    assert.equal(await p.inputValue('.find-pane .fr-busca'), 'Prazo')
    assert.equal(await p.isHidden('.find-pane .fr-troca'), true)
    assert.equal(await p.isHidden('.find-pane .fr-subst'), true)
    assert.equal((await estado(p)).titulo, 'Localizar')
    mkdirSync('test-results', { recursive: true })
    await p.keyboard.press('Enter')
    await p.waitForFunction(() => document.querySelector('.find-pane .fr-info').textContent === '1 de 4')
    await p.screenshot({ path: 'test-results/slide-localizar.png' })

    // With an element selected, Delete, arrows and Escape pressed on the panel's buttons are not canvas commands.
    await p.evaluate(() => {
      window.__slide.tela.exitEdit()
      window.__slide.store.setSel(['titulo'])
    })
    for (const tecla of ['Delete', 'Backspace', 'ArrowRight', 'Escape']) {
      await p.focus('.find-pane .fr-fechar')
      await p.keyboard.press(tecla)
    }
    const s = await p.evaluate(() => {
      const { S } = window.__slide.store
      return { els: S.pres.slides[0].els.length, x: S.pres.slides[0].els[0].x, sel: [...S.sel] }
    })
    assert.deepEqual(s, { els: 2, x: 60, sel: ['titulo'] })

    // Escape closed the panel. Opening it again goes on from the current match; case-sensitive, "Prazo" alone.
    assert.equal(await p.$('.find-pane'), null)
    await p.keyboard.press('Control+l')
    await p.waitForSelector('.find-pane')
    await p.fill('.find-pane .fr-busca', 'prazo')
    await p.keyboard.press('Enter')
    assert.equal((await estado(p)).info, '2 de 4')
    await p.click('.find-pane .fr-mai')
    await p.fill('.find-pane .fr-busca', 'Prazo')
    await p.keyboard.press('Enter')
    assert.equal((await estado(p)).info, '1 de 1')
    await p.click('.find-pane .fr-x')
    assert.equal(await p.$('.find-pane'), null)
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('a match after a slide-number or date field selects the matched characters, in later paragraphs too', async () => {
  const p = await pagina()
  try {
    const pres = newPres()
    pres.slides = [{
      id: 's1',
      els: [caixa('c', 60, 60,
        [{ t: 'Slide ' }, { fld: 'slidenum' }, { t: ' de prazo' }],
        [{ fld: 'datetime', t: '15/12/2026' }, { t: ' o prazo', i: true }, { fld: 'slidenum' }, { t: 'prazo' }])],
    }]
    await carregar(p, pres)
    await p.keyboard.press('Control+l')
    await p.waitForSelector('.find-pane')
    await p.fill('.find-pane .fr-busca', 'prazo')
    const selecoes = []
    for (let i = 0; i < 3; i++) {
      await clicar(p, 'fr-prox')
      const e = await estado(p)
      selecoes.push([e.info, e.selecionado])
    }
    assert.deepEqual(selecoes, [['1 de 3', 'prazo'], ['2 de 3', 'prazo'], ['3 de 3', 'prazo']])
    // "ab" across a field is no match.
    await p.fill('.find-pane .fr-busca', 'o prazo‹')
    await clicar(p, 'fr-prox')
    assert.equal((await estado(p)).info, 'Nenhum resultado')
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})

test('macOS keys: Cmd+F finds, Cmd+Shift+H replaces, Cmd+H alone does nothing', async () => {
  const p = await pagina({ plataforma: 'mac' })
  try {
    await carregar(p)
    await p.keyboard.press('Meta+h')
    assert.equal(await p.$('.find-pane'), null)
    await p.keyboard.press('Meta+f')
    assert.equal((await estado(p)).titulo, 'Localizar')
    await clicar(p, 'fr-fechar')
    assert.equal(await p.$('.find-pane'), null)
    await p.keyboard.press('Meta+Shift+h')
    assert.equal((await estado(p)).titulo, 'Substituir')
    assert.deepEqual(p.erros, [])
  } finally {
    await p.context().close()
  }
})
