// The clipboard in the real program under Xvfb, with real keys (xdotool):
// Ctrl+C and Ctrl+V of a selected shape paste a copy beside it (the
// editor's own clipboard, recognised by its signature); text copied inside
// the text being edited and pasted with nothing in edit comes in as a new
// text box holding that text. The page also says what this web view offers
// of the asynchronous clipboard, which the paste command of the menus reads;
// the canvas menu's "Colar" pastes the text and the picture another program
// put on the X clipboard (xclip), with no question of the web view's own,
// and the paste menu's "Colar como Texto Sem Formatação" exactly its text.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { pedirFechamento, teclas, terminar, xdotool } from './xdotool.js'
import { capturarTela } from './captura.js'
import { FIXTURES_PPTX, abrirSlide, bancada, iniciarSlide } from './slidePrograma.js'
import { janelaDe } from './xdotool.js'
import { pngRgb } from '../../web/slide/fixtures/png.js'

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
    await teclas('ctrl+t', 'ctrl+c', 'Escape')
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

/** Puts `arquivo` (or text on stdin) on the X clipboard as another program does; xclip stays to serve it. */
function noClipboard({ texto, arquivo, tipo }) {
  const x = spawn('xclip', ['-selection', 'clipboard', ...(tipo ? ['-t', tipo] : []), '-i', ...(arquivo ? [arquivo] : [])],
    { stdio: ['pipe', 'ignore', 'ignore'] })
  x.stdin.end(texto ?? '')
  return new Promise((ok) => x.on('exit', ok))
}

test('"Colar" do menu da tela cola o texto e a imagem que outro programa pôs na área de transferência', { timeout: 300000 }, async () => {
  await comGerente()
  const imagem = join(raiz, 'carimbo.png')
  writeFileSync(imagem, pngRgb(40, 30, (x, y) => [200, (x * 6) & 255, (y * 8) & 255]))
  const p = iniciarSlide(perfil('colar-menu'))
  try {
    await p.linha('pronto')
    const janela = await janelaDe(p)
    await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {})
    await esperarMs(1000)
    const inicio = p.ultimoEstado()
    const n = inicio.noSlide.length
    const [fx, fy] = inicio.alvos.fundo
    // The menu opens under the pointer: "Colar" is its first row.
    const colarPeloMenu = async (tela) => {
      await xdotool('mousemove', '--window', janela, String(fx), String(fy), 'click', '3')
      await esperarMs(600)
      if (tela) capturarTela(tela)
      await xdotool('mousemove', '--window', janela, String(fx + 40), String(fy + 18), 'click', '1')
    }

    await noClipboard({ texto: 'Texto de outro programa' })
    await colarPeloMenu('slide-menu-colar.png')
    const texto = await p.estado((e) => e.noSlide.length === n + 1)
    assert.equal(texto.noSlide[n], 'Texto de outro programa')
    await esperarMs(500)
    capturarTela('slide-colar-menu-texto.png')

    await noClipboard({ arquivo: imagem, tipo: 'image/png' })
    await colarPeloMenu()
    const figura = await p.estado((e) => e.noSlide.length === n + 2)
    assert.equal(figura.noSlide[n + 1], 'image')
    await esperarMs(500)
    capturarTela('slide-colar-menu-imagem.png')

    // "Colar como Texto Sem Formatação" of the ribbon's paste menu: exactly the text another
    // program copied; with an empty clipboard no element, only the hint.
    const semFormatacao = async () => {
      const e = p.ultimoEstado()
      await xdotool('mousemove', '--window', janela, ...e.alvos['menu:paste'].map(String), 'click', '1')
      const menu = await p.estado((x) => x.alvos['item:Colar como Texto Sem Formatação'])
      await xdotool('mousemove', '--window', janela, ...menu.alvos['item:Colar como Texto Sem Formatação'].map(String), 'click', '1')
    }
    const copiado = 'Prazo: 15 dias úteis\nArt. 1.003 do CPC'
    await noClipboard({ texto: copiado })
    await semFormatacao()
    const simples = await p.estado((e) => e.noSlide.length === n + 3)
    assert.equal(simples.noSlide[n + 2], copiado)
    await esperarMs(500)
    capturarTela('slide-colar-sem-formatacao.png')
    await noClipboard({ texto: '' })
    await semFormatacao()
    const vazio = await p.estado((e) => e.aviso === 'Use Ctrl+Shift+V')
    assert.equal(vazio.noSlide.length, n + 3)
    await semGerente()
    pedirFechamento(p)
    await esperarMs(1000)
    await teclas('Tab', 'Return')
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
  }
  await terminar(p)
})
