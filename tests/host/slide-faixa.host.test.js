// The presentation editor's ribbon in the real program under Xvfb, with
// real clicks and keys (xdotool): a screenshot of every tab and of the
// contextual tabs a table and a picture bring, the Home tab at 1280 and 1600
// px wide, and the command search: Alt+G, "negrito", Enter bolds the text
// selected in the title being edited. Clicks go where the page's state line
// says its tabs and elements are.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { copyFileSync, mkdirSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { digitar, teclas, terminar, xdotool } from './xdotool.js'
import { capturarTela } from './captura.js'
import { FIXTURES_PPTX as FIXTURES, abrirSlide, bancada, iniciarSlide as iniciar } from './slidePrograma.js'

const { raiz, perfil, comGerente, limpar } = bancada('corvalindo-slide-faixa-')
after(() => limpar())

const clicar = (janela, [x, y]) => xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1')
const centro = ([l, t, w, h]) => [Math.round(l + w / 2), Math.round(t + h / 2)]
const dentro = ([x, y], [l, t, w, h]) => x >= l && x <= l + w && y >= t && y <= t + h

/** A point of element `i`'s box that no element drawn above it covers (its centre when free). */
function pontoLivre(caixas, i) {
  const [l, t, w, h] = caixas[i]
  const acima = caixas.slice(i + 1).filter(Boolean)
  for (const fy of [0.5, 0.25, 0.75, 0.1, 0.9, 0.4, 0.6]) {
    for (let dy = 0; dy <= h; dy += 4) {
      const ponto = [Math.round(l + w * fy), Math.round(t + dy)]
      if (!acima.some((c) => dentro(ponto, c))) return ponto
    }
  }
  return centro(caixas[i])
}

test('every tab, the contextual tabs, two window widths and the command search in the real program', { timeout: 300000 }, async () => {
  await comGerente()
  const pasta = join(raiz, 'pasta')
  mkdirSync(pasta, { recursive: true })
  copyFileSync(join(FIXTURES, 'pg-apresentacao.pptx'), join(pasta, 'pg-apresentacao.pptx'))
  const p = iniciar(perfil('faixa'), ['pg-apresentacao.pptx'], pasta)
  try {
    const janela = await abrirSlide(p)
    await xdotool('windowsize', janela, '1600', '950')
    let e = await p.estado((x) => x.janela[0] === 1600 && x.alvos['aba:home'] && x.alvos.titulo && !x.editando)

    for (const aba of ['insert', 'design', 'trans', 'anim', 'show', 'review', 'view', 'home']) {
      await clicar(janela, e.alvos[`aba:${aba}`])
      // Lines printed before the window took its size are left aside.
      e = await p.estado((x) => x.aba === aba && x.janela[0] === 1600 && x.alvos.ti1)
      await esperarMs(400)
      capturarTela(`slide-faixa-${aba}.png`)
    }
    capturarTela('slide-faixa-inicio-1600.png')

    // Slide 2 holds a table and a picture.
    await clicar(janela, e.alvos.ti1)
    e = await p.estadoEstavel((x) => x.atual === 1 && x.janela[0] === 1600 && x.caixas.every(Boolean))
    const tabela = e.noSlide.indexOf('table')
    assert.ok(tabela >= 0, JSON.stringify(e.noSlide))
    await clicar(janela, pontoLivre(e.caixas, tabela))
    e = await p.estado((x) => x.elementos === 1 && x.abas.includes('Layout da Tabela') && x.abas.includes('Design da Tabela'))
    assert.equal(e.abas.includes('Formato da Forma'), false)
    await clicar(janela, e.alvos['aba:table'])
    e = await p.estado((x) => x.aba === 'table')
    await esperarMs(400)
    capturarTela('slide-faixa-tabela-layout.png')
    await clicar(janela, e.alvos['aba:tableD'])
    e = await p.estado((x) => x.aba === 'tableD')
    await esperarMs(400)
    capturarTela('slide-faixa-tabela-design.png')
    const imagem = e.noSlide.indexOf('image')
    if (imagem >= 0) {
      // Leaving the table for the picture hides the table tabs and goes home.
      await clicar(janela, pontoLivre(e.caixas, imagem))
      e = await p.estado((x) => x.elementos === 1 && x.abas.includes('Formato da Imagem'))
      assert.equal(e.aba, 'home')
      await clicar(janela, e.alvos['aba:format'])
      await p.estado((x) => x.aba === 'format')
      await esperarMs(400)
      capturarTela('slide-faixa-formato-imagem.png')
    }

    // At 1280 px the compactable stacks show icons only.
    await xdotool('windowsize', janela, '1280', '950')
    e = await p.estado((x) => x.janela[0] === 1280 && x.alvos.ti0)
    await clicar(janela, e.alvos['aba:home'])
    e = await p.estado((x) => x.aba === 'home' && x.janela[0] === 1280 && x.alvos.ti0)
    await esperarMs(400)
    capturarTela('slide-faixa-inicio-1280.png')

    // The title of slide 1, edited and selected whole, made bold through the command search.
    await clicar(janela, e.alvos.ti0)
    e = await p.estadoEstavel((x) => x.atual === 0 && x.alvos.titulo && !x.editando && x.janela[0] === 1280)
    await clicar(janela, e.alvos.titulo)
    await p.estado((x) => x.editando)
    await teclas('ctrl+t')
    await teclas('alt+g')
    await digitar('negrito')
    await esperarMs(300)
    capturarTela('slide-faixa-pesquisa.png')
    await teclas('Return')
    e = await p.estado((x) => x.editando && x.negrito)
    await teclas('Escape')
    // Out of the edit the title stays selected, its text whole and bold.
    e = await p.estado((x) => !x.editando && x.atual === 0 && x.elementos === 1)
    assert.deepEqual([e.titulo, e.negrito, e.sujo], ['Petição inicial', true, true])
  } finally {
    p.encerrar('SIGKILL')
  }
  await terminar(p)
})
