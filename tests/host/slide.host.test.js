// The presentation editor in the real program under Xvfb, with a window
// manager so that the window's size hints hold: a .pptx named by a relative
// path opens with its title, slides and compatibility notice; thumbnails,
// Page Up/Down, the pane's keys, Ctrl+wheel and the three views work with
// real keys and clicks; the next start without a file brings the document
// back from the draft, and a start with another file shows that file;
// refused and damaged files say why and keep the blank presentation.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { janelaDe, pedirFechamento, teclas, terminar, xdotool } from './xdotool.js'
import { capturarTela } from './captura.js'
import { FIXTURES_PPTX as FIXTURES, bancada, iniciarSlide as iniciar } from './slidePrograma.js'
import { MENSAGENS_PPTX, readPptx } from '../../web/slide/pptx/leitor.js'

const { raiz, perfil, comGerente, semGerente, limpar } = bancada('corvalindo-slide-')
after(() => limpar())

const clicar = (janela, [x, y], vezes = 1) => xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '--repeat', String(vezes), '1')
const nomeDaJanela = (janela) => xdotool('getwindowname', janela)

test('abrir um .pptx por caminho relativo, navegar, trocar de modo, ampliar, fechar e voltar pelo rascunho', { timeout: 300000 }, async () => {
  const ambiente = perfil('caminho')
  const pasta = join(raiz, 'pasta')
  mkdirSync(pasta, { recursive: true })
  copyFileSync(join(FIXTURES, 'lo-apresentacao.pptx'), join(pasta, 'lo-apresentacao.pptx'))
  copyFileSync(join(FIXTURES, 'pg-apresentacao.pptx'), join(pasta, 'pg-apresentacao.pptx'))
  const { pres, warnings } = await readPptx(readFileSync(join(FIXTURES, 'lo-apresentacao.pptx')))
  const n = pres.slides.length

  await comGerente()
  const p = iniciar(ambiente, ['lo-apresentacao.pptx'], pasta)
  try {
    const aberto = await p.linha('aberto')
    assert.deepEqual([aberto.titulo, aberto.slides, aberto.sujo, aberto.avisos], ['lo-apresentacao', n, false, warnings.length])
    const janela = await janelaDe(p)
    // The reader's warnings come in "Aviso de compatibilidade"; OK closes it.
    await esperarMs(600)
    capturarTela('slide-aviso-compatibilidade.png')
    await teclas('Return')
    assert.equal(await nomeDaJanela(janela), 'lo-apresentacao - Corvalindo Slide')
    // The default-program bar comes in above the work area once its check answers, moving what is below it.
    await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {})
    await esperarMs(1000)
    await p.estado((e) => e.atual === 0 && e.alvos[`ti${n - 1}`])
    // Where things are now; the lines printed before count as seen.
    for (const x of p.eventos) p.vistas.add(x)
    const inicio = p.ultimoEstado()
    assert.equal(inicio.modo, 'normal')
    capturarTela('slide-normal.png')

    // Page Down / Page Up on the canvas.
    await clicar(janela, inicio.alvos.fundo)
    await teclas('Next')
    await p.estado((e) => e.atual === 1)
    await teclas('Prior')
    await p.estado((e) => e.atual === 0)
    // A thumbnail click, then the pane's keys.
    await clicar(janela, inicio.alvos[`ti${n - 1}`])
    await p.estado((e) => e.atual === n - 1)
    await teclas('Home')
    await p.estado((e) => e.atual === 0)
    await teclas('Down')
    await p.estado((e) => e.atual === 1)
    await teclas('shift+Down')
    await p.estado((e) => e.atual === 2 && e.selecao.join() === '1,2')
    await teclas('ctrl+t')
    await p.estado((e) => e.selecao.length === n)
    await clicar(janela, inicio.alvos.ti0)
    await p.estado((e) => e.atual === 0 && e.selecao.join() === '0')

    // Ctrl+wheel over the stage zooms in from the fit zoom by 10 %.
    const ajuste = Number.parseInt(inicio.zoom, 10)
    await xdotool('mousemove', '--window', janela, String(inicio.alvos.fundo[0]), String(inicio.alvos.fundo[1]))
    await xdotool('keydown', 'ctrl')
    await xdotool('click', '4')
    await xdotool('keyup', 'ctrl')
    await p.estado((e) => e.zoom === `${ajuste + 10}%`)

    // Sorter; a double click on an item returns to the normal view on that slide.
    await clicar(janela, inicio.alvos.sorter)
    const classificacao = await p.estado((e) => e.modo === 'sorter' && e.alvos.si1)
    capturarTela('slide-classificacao.png')
    await clicar(janela, classificacao.alvos.si1, 2)
    await p.estado((e) => e.modo === 'normal' && e.atual === 1)
    // Reading view: a click goes on, and stops at the last slide.
    await clicar(janela, inicio.alvos.reading)
    await p.estado((e) => e.modo === 'reading')
    capturarTela('slide-leitura.png')
    for (let i = 0; i < n; i++) await clicar(janela, [Math.round(inicio.janela[0] / 2), Math.round(inicio.janela[1] / 2)])
    await p.estado((e) => e.modo === 'reading' && e.atual === n - 1)
    await clicar(janela, inicio.alvos.normal)
    await p.estado((e) => e.modo === 'normal')

    // Window 1280 x 820, never smaller than 900 x 600.
    const tamanho = async () => {
      const g = await xdotool('getwindowgeometry', '--shell', janela)
      return [Number(/WIDTH=(\d+)/.exec(g)[1]), Number(/HEIGHT=(\d+)/.exec(g)[1])]
    }
    assert.deepEqual(await tamanho(), [1280, 820])
    const dicas = execFileSync('xprop', ['-id', janela, 'WM_NORMAL_HINTS'], { encoding: 'utf8' })
    assert.match(dicas, /minimum size: 900 by 600/)
    await xdotool('windowsize', janela, '500', '400')
    await esperarMs(800)
    const [w, h] = await tamanho()
    assert.ok(w >= 900 && h >= 600, `${w} x ${h}`)
    await semGerente()
    await esperarMs(300)
    pedirFechamento(p)
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null })

  // Started again without a file: the same document, from the draft, unchanged.
  const q = iniciar(ambiente)
  try {
    const volta = await q.linha('rascunho')
    assert.deepEqual([volta.titulo, volta.slides, volta.sujo], ['lo-apresentacao', n, false])
    const janela = await janelaDe(q)
    assert.equal(await nomeDaJanela(janela), 'lo-apresentacao - Corvalindo Slide')
    capturarTela('slide-rascunho.png')
    pedirFechamento(q)
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref()
  }
  await terminar(q)

  // With a draft in place, a file on the command line is what stays on screen.
  const r = iniciar(ambiente, ['pg-apresentacao.pptx'], pasta)
  try {
    const outro = await r.linha('aberto')
    assert.equal(outro.titulo, 'pg-apresentacao')
    const janela = await janelaDe(r)
    await esperarMs(1500)
    await teclas('Return')
    assert.equal(await nomeDaJanela(janela), 'pg-apresentacao - Corvalindo Slide')
    pedirFechamento(r)
  } finally {
    setTimeout(() => r.encerrar('SIGKILL'), 30000).unref()
  }
  await terminar(r)
})

test('arquivos recusados ou danificados dizem por quê e deixam a apresentação em branco', { timeout: 300000 }, async () => {
  const pasta = join(raiz, 'ruins')
  mkdirSync(pasta, { recursive: true })
  const bom = readFileSync(join(FIXTURES, 'lo-apresentacao.pptx'))
  writeFileSync(join(pasta, 'antiga.ppt'), bom)
  writeFileSync(join(pasta, 'texto.pptx'), 'Isto é um texto, não uma apresentação.\n')
  writeFileSync(join(pasta, 'cortada.pptx'), bom.subarray(0, Math.floor(bom.length / 2)))
  for (const [arquivo, evento, mensagem] of [
    ['antiga.ppt', 'recusado', 'formato'],
    ['texto.pptx', 'falha', MENSAGENS_PPTX.naoPptx],
    ['cortada.pptx', 'falha', MENSAGENS_PPTX.danificado],
    ['sumiu.pptx', 'falha', /O arquivo “sumiu\.pptx” não pôde ser lido/],
  ]) {
    const p = iniciar(perfil(arquivo), [arquivo], pasta)
    try {
      const linha = await p.linha(evento)
      if (mensagem instanceof RegExp) assert.match(linha.mensagem, mensagem, arquivo)
      else assert.equal(linha.mensagem, mensagem, arquivo)
      assert.deepEqual([linha.titulo, linha.slides], ['Apresentação1', 1], arquivo)
      const janela = await janelaDe(p)
      await esperarMs(500)
      capturarTela(`slide-recusa-${arquivo}.png`)
      assert.equal(await nomeDaJanela(janela), 'Apresentação1 - Corvalindo Slide')
      pedirFechamento(p)
    } finally {
      setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
    }
    await terminar(p)
  }
})
