// The presentation editor's drop-down menus in the real program under Xvfb,
// with real clicks (xdotool): the title of slide 1 gets a theme fill picked
// from the shape fill palette, and screenshots show the font colour palette,
// the shapes panel, the layout and theme popups, the symbol grid and the
// header and footer dialog. Clicks go where the page's state line says the
// menu buttons and the open drop-down's entries are.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { copyFileSync, mkdirSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { teclas, terminar, xdotool } from './xdotool.js'
import { capturarTela } from './captura.js'
import { FIXTURES_PPTX as FIXTURES, abrirSlide, bancada, iniciarSlide as iniciar } from './slidePrograma.js'

const { raiz, perfil, comGerente, limpar } = bancada('corvalindo-slide-menus-')
after(() => limpar())

const clicar = (janela, [x, y]) => xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1')

test('menus, palettes, popups and dialogs open from the ribbon of the real program and act', { timeout: 300000 }, async () => {
  await comGerente()
  const pasta = join(raiz, 'pasta')
  mkdirSync(pasta, { recursive: true })
  copyFileSync(join(FIXTURES, 'pg-apresentacao.pptx'), join(pasta, 'pg-apresentacao.pptx'))
  const p = iniciar(perfil('menus'), ['pg-apresentacao.pptx'], pasta)
  try {
    const janela = await abrirSlide(p)
    await xdotool('windowsize', janela, '1600', '950')
    let e = await p.estado((x) => x.janela[0] === 1600 && x.alvos['aba:home'] && x.alvos.titulo && !x.editando)

    // A drop-down opens at its control; its screenshot is taken once the page says it is there.
    const abrirMenu = async (aba, menu, classe) => {
      if (e.aba !== aba) {
        await clicar(janela, e.alvos[`aba:${aba}`])
        e = await p.estado((x) => x.aba === aba && x.alvos[`menu:${menu}`])
      }
      await clicar(janela, e.alvos[`menu:${menu}`])
      e = await p.estado((x) => x.popup?.split(' ').includes(classe))
      await esperarMs(300)
    }
    // A press outside a drop-down closes it: on the Normal view button, which redraws the page.
    const fechar = async () => {
      await clicar(janela, e.alvos.normal)
      e = await p.estado((x) => x.popup === null)
    }

    await abrirMenu('home', 'fontColor', 'palette')
    capturarTela('slide-menus-cor-da-fonte.png')
    await fechar()
    await abrirMenu('home', 'layoutMenu', 'layout-pop')
    capturarTela('slide-menus-layout.png')
    await fechar()
    await abrirMenu('insert', 'shapesMenu', 'shape-pop')
    capturarTela('slide-menus-formas.png')
    await fechar()
    await abrirMenu('insert', 'symbolGrid', 'sym-grid')
    capturarTela('slide-menus-simbolos.png')
    await fechar()
    await abrirMenu('design', 'themesMenu', 'theme-pop')
    capturarTela('slide-menus-temas.png')
    await fechar()

    // "Data e Hora nos slides…" of the date menu opens the header and footer dialog.
    await abrirMenu('insert', 'dateMenu', 'menu')
    await clicar(janela, e.alvos['item:Data e Hora nos slides…'])
    e = await p.estado((x) => x.dialogo === 'Cabeçalho e Rodapé')
    await esperarMs(300)
    capturarTela('slide-menus-cabecalho-rodape.png')
    await teclas('Escape')
    e = await p.estado((x) => x.dialogo === null)

    // The title selected, the shape fill palette's "Ênfase 2" fills it with that theme colour.
    await clicar(janela, e.alvos['aba:home'])
    e = await p.estado((x) => x.aba === 'home' && x.alvos.titulo)
    await clicar(janela, e.alvos.titulo)
    e = await p.estado((x) => x.elementos === 1)
    await abrirMenu('home', 'fillMenu', 'palette')
    assert.ok(e.alvos['cor:accent2'], JSON.stringify(Object.keys(e.alvos)))
    capturarTela('slide-menus-preenchimento.png')
    await clicar(janela, e.alvos['cor:accent2'])
    e = await p.estado((x) => x.popup === null && x.preenchimento?.c === 'accent2')
    assert.deepEqual(e.preenchimento, { k: 'solid', c: 'accent2' })
    assert.equal(e.sujo, true)
    await esperarMs(300)
    capturarTela('slide-menus-preenchido.png')
  } finally {
    p.encerrar('SIGKILL')
  }
  await terminar(p)
})
