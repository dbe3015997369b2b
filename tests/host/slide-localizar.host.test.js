// Find and replace in the real program under Xvfb, with real keys
// (xdotool): Ctrl+U opens the replace panel on an opened .pptx, "Substituir
// Tudo" changes every occurrence, Ctrl+B (with the panel still open) saves
// over the original, and a fresh start on that file shows the new text.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { copyFileSync, mkdirSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { digitar, pedirFechamento, teclas, terminar, xdotool } from './xdotool.js'
import { capturarTela } from './captura.js'
import { FIXTURES_PPTX as FIXTURES, abrirSlide as abrir, bancada, iniciarSlide as iniciar } from './slidePrograma.js'

const { raiz, perfil, comGerente, semGerente, limpar } = bancada('corvalindo-slide-localizar-')
after(() => limpar())

const textosDoArquivo = (arquivo) => execFileSync('unzip', ['-p', arquivo, 'ppt/slides/slide1.xml'], { encoding: 'utf8' })
  .match(/<a:t>[^<]*<\/a:t>/g).map((t) => t.slice(5, -6))

test('Ctrl+U, "Substituir Tudo", Ctrl+B sobre o original, reabrir: o texto substituído', { timeout: 300000 }, async () => {
  await comGerente()
  const pasta = join(raiz, 'pasta')
  mkdirSync(pasta, { recursive: true })
  const arquivo = join(pasta, 'Peticao.pptx')
  copyFileSync(join(FIXTURES, 'pg-apresentacao.pptx'), arquivo)
  assert.ok(textosDoArquivo(arquivo).includes('Contrato assinado'))

  const p = iniciar(perfil('substituir'), [arquivo])
  try {
    const janela = await abrir(p)
    // The default-program bar comes in above the work area once its check answers, moving the slide down.
    await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {})
    await esperarMs(1000)
    const [x, y] = p.ultimoEstado().alvos.fundo
    await xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1')
    await esperarMs(300)
    await teclas('ctrl+u')
    await esperarMs(600)
    await digitar('contrato')
    await teclas('Tab')
    await digitar('Acordo')
    // Replace field → case box → "Localizar Próxima" → "Substituir" → "Substituir Tudo", pressed with the space bar.
    await teclas('Tab', 'Tab', 'Tab', 'Tab', 'space')
    const trocado = await p.estado((e) => e.sujo && e.noSlide.some((t) => typeof t === 'string' && t.includes('Acordo assinado')))
    assert.equal(trocado.noSlide.some((t) => typeof t === 'string' && /contrato/i.test(t)), false)
    await esperarMs(500)
    capturarTela('slide-substituir-tudo.png')

    await teclas('ctrl+b')
    await esperarMs(1000)
    // "Salvar uma cópia" has the focus; Tab goes to "Substituir o original".
    await teclas('Tab', 'Return')
    const salvo = await p.linha('salvo')
    assert.deepEqual([salvo.sujo, salvo.caminho], [false, arquivo])
    await semGerente()
    pedirFechamento(p)
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null })
  const textos = textosDoArquivo(arquivo)
  assert.ok(textos.includes('Acordo assinado'), JSON.stringify(textos))
  assert.equal(textos.some((t) => /contrato/i.test(t)), false)

  // A fresh profile: what shows comes from the file alone.
  const q = iniciar(perfil('reabrir'), [arquivo])
  try {
    await abrir(q)
    const e = await q.estado((s) => s.noSlide.some((t) => typeof t === 'string' && t.includes('Acordo assinado')))
    assert.equal(e.sujo, false)
    pedirFechamento(q)
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(q), { codigo: 0, sinal: null })
})

test('o painel de plano de fundo e o painel de animação, abertos pela pesquisa de comandos, estreitam o palco e o zoom de ajuste acompanha', { timeout: 300000 }, async () => {
  await comGerente()
  const pasta = join(raiz, 'paineis')
  mkdirSync(pasta, { recursive: true })
  const arquivo = join(pasta, 'Peticao.pptx')
  copyFileSync(join(FIXTURES, 'pg-apresentacao.pptx'), arquivo)
  const p = iniciar(perfil('paineis'), [arquivo])
  try {
    const janela = await abrir(p)
    await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {})
    await esperarMs(1000)
    const inicial = p.ultimoEstado()
    const [x, y] = inicial.alvos.fundo
    await xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1')
    await esperarMs(300)
    const comando = async (texto) => {
      await teclas('alt+g')
      await digitar(texto)
      await esperarMs(300)
      await teclas('Return')
    }
    await comando('formatar plano')
    const estreito = await p.estado((e) => e.zoom !== inicial.zoom)
    assert.ok(parseInt(estreito.zoom, 10) < parseInt(inicial.zoom, 10), `${estreito.zoom} < ${inicial.zoom}`)
    await esperarMs(500)
    capturarTela('slide-painel-fundo-programa.png')
    // The animation pane replaces it in the same width; pressed again, it closes and the fit zoom comes back.
    await comando('painel de anim')
    await esperarMs(800)
    capturarTela('slide-painel-animacao-programa.png')
    await comando('painel de anim')
    await p.estado((e) => e.zoom === inicial.zoom)
    await semGerente()
    pedirFechamento(p)
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null })
})
