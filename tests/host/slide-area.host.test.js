// The clipboard in the real program under Xvfb, with real keys (xdotool):
// Ctrl+C and Ctrl+V of a selected shape paste a copy beside it (the
// editor's own clipboard, recognised by its signature); text copied inside
// the text being edited and pasted with nothing in edit comes in as a new
// text box holding that text. The page also says what this web view offers
// of the asynchronous clipboard, which the paste command of the menus reads.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { copyFileSync, mkdirSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { pedirFechamento, teclas, terminar, xdotool } from './xdotool.js'
import { capturarTela } from './captura.js'
import { FIXTURES_PPTX, abrirSlide, bancada, iniciarSlide } from './slidePrograma.js'

const { raiz, perfil, comGerente, semGerente, limpar } = bancada('corvalindo-slide-area-')
after(() => limpar())

test('Ctrl+C e Ctrl+V de uma forma e de um texto copiado no editor', { timeout: 300000 }, async () => {
  await comGerente()
  const pasta = join(raiz, 'pasta')
  mkdirSync(pasta, { recursive: true })
  copyFileSync(join(FIXTURES_PPTX, 'pg-apresentacao.pptx'), join(pasta, 'pg-apresentacao.pptx'))
  const p = iniciarSlide(perfil('area'), ['pg-apresentacao.pptx'], pasta)
  try {
    const recursos = await p.linha('area-de-transferencia')
    const janela = await abrirSlide(p)
    await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {})
    await esperarMs(1000)
    const inicio = p.ultimoEstado()
    const n = inicio.noSlide.length
    const [x, y] = inicio.alvos.titulo
    const clicar = (cx, cy) => xdotool('mousemove', '--window', janela, String(cx), String(cy), 'click', '1')

    // The title, selected as an element (its edit left with Escape), copied and pasted.
    await clicar(x, y)
    await p.estado((e) => e.editando)
    await teclas('Escape')
    await p.estado((e) => !e.editando && e.elementos === 1)
    await teclas('ctrl+c')
    await esperarMs(300)
    await teclas('ctrl+v')
    const colada = await p.estado((e) => e.noSlide.length === n + 1)
    assert.equal(colada.noSlide[n], inicio.titulo)
    assert.equal(colada.sujo, true)
    await esperarMs(400)
    capturarTela('slide-colar-forma.png')

    // Text copied inside the editor is not the signature: it comes back as a text box.
    await clicar(x, y)
    await p.estado((e) => e.editando)
    await teclas('ctrl+a', 'ctrl+c', 'Escape')
    await p.estado((e) => !e.editando)
    await teclas('Escape')
    await p.estado((e) => e.elementos === 0)
    await teclas('ctrl+v')
    const texto = await p.estado((e) => e.noSlide.length === n + 2)
    assert.equal(texto.noSlide[n + 1], inicio.titulo)
    await esperarMs(400)
    capturarTela('slide-colar-texto.png')
    console.log(`area de transferencia assincrona: ${JSON.stringify(recursos)}`)
    await semGerente()
    pedirFechamento(p)
    await esperarMs(1000)
    // The close question ("Não salvar").
    await teclas('Tab', 'Return')
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
  }
  await terminar(p)
})
