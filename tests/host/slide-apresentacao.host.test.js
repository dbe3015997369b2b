// The slide show in the real program under Xvfb, with openbox as the window
// manager (GTK asks it for full screen): F5 puts the window in full screen
// (_NET_WM_STATE_FULLSCREEN) and shows the first slide; Right plays the
// next slide's transition, End and Right bring the end screen, Left brings
// the last slide back, Escape gives the normal window back with the editor
// on the slide the show ended on; the window manager taking full screen
// away ends the show after its first 1.2 s; with the presenter view ticked
// on the ribbon the same window shows the presenter layout.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { pedirFechamento, teclas, terminar, xdotool } from './xdotool.js'
import { capturarTela } from './captura.js'
import { abrirSlide, bancada, iniciarSlide } from './slidePrograma.js'
import { newPres, newTextBox } from '../../web/slide/modelo.js'
import { newSlideAnimation } from '../../web/slide/animacoes.js'
import { writePptx } from '../../web/slide/pptx/escritor.js'

const { raiz, perfil, comGerente, semGerente, limpar } = bancada('corvalindo-slide-show-')
after(() => limpar())

/** Four slides: the second comes in with a slow push, the third fades in and flies its box in. */
async function escreverApresentacao(arquivo) {
  const pres = newPres()
  for (let i = 0; i < 4; i++) {
    const titulo = { ...newTextBox(80, 60, 1100, 140, `Alegações finais — parte ${i + 1}`), id: `t${i}` }
    titulo.tx.paras[0].runs[0].sz = 44
    const caixa = { ...newTextBox(80, 300, 700, 200, `Pedido ${i + 1}: procedência da ação`), id: `b${i}` }
    caixa.fill = { k: 'solid', c: 'accent1' }
    pres.slides.push({ id: `s${i}`, els: [titulo, caixa], notes: `Anotação do slide ${i + 1}` })
  }
  pres.slides[1].tr = { type: 'push', dir: 'l', dur: 2, click: true }
  pres.slides[2].tr = { type: 'fade', dur: 0.7, click: true }
  pres.slides[2].anims = [newSlideAnimation('b2', 'fly', { dir: 'l' })]
  const { data } = await writePptx(pres, { title: 'Alegações' })
  writeFileSync(arquivo, data)
}

const emTelaCheia = (janela) => execFileSync('xprop', ['-id', janela, '_NET_WM_STATE'], { encoding: 'utf8' }).includes('_NET_WM_STATE_FULLSCREEN')
async function aguardarTelaCheia(janela, esperado) {
  for (let i = 0; i < 50; i++) {
    if (emTelaCheia(janela) === esperado) return
    await esperarMs(200)
  }
  assert.equal(emTelaCheia(janela), esperado, 'estado de tela cheia da janela')
}

/** The next show line ("slide: apresentacao {...}") that `pred` accepts. */
function linhaDoShow(p, pred, ms = 20000) {
  const marca = 'slide: apresentacao '
  const ler = (x) => JSON.parse(x.texto.slice(x.texto.indexOf(marca) + marca.length))
  return p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(marca) && !p.vistas.has(x) && pred(ler(x)) && p.vistas.add(x), ms)
    .then(ler)
}

test('F5 em tela cheia, transição, tela final, Escape de volta ao slide; o gerenciador de janelas tirando a tela cheia encerra', { timeout: 300000 }, async () => {
  assert.ok(execFileSync('sh', ['-c', 'command -v wmctrl || true'], { encoding: 'utf8' }).trim(), 'wmctrl is missing: run scripts/setup.sh')
  await comGerente()
  const pasta = join(raiz, 'pasta')
  mkdirSync(pasta, { recursive: true })
  const arquivo = join(pasta, 'Alegações.pptx')
  await escreverApresentacao(arquivo)
  const p = iniciarSlide(perfil('show'), [arquivo])
  try {
    const janela = await abrirSlide(p)
    await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {})
    const inicio = await p.estado((e) => e.alvos.ti3 && !e.apresentando)
    await xdotool('mousemove', '--window', janela, String(inicio.alvos.fundo[0]), String(inicio.alvos.fundo[1]), 'click', '1')
    assert.equal(emTelaCheia(janela), false)

    await teclas('F5')
    await linhaDoShow(p, (s) => s.slide === 0 && !s.fim)
    await aguardarTelaCheia(janela, true)
    await esperarMs(800)
    capturarTela('slide-apresentacao-inicio.png')
    // The push of two seconds, caught in the middle.
    await teclas('Right')
    await linhaDoShow(p, (s) => s.slide === 1 && s.transicao)
    await esperarMs(700)
    capturarTela('slide-apresentacao-transicao.png')
    await esperarMs(1800)
    await teclas('Right')
    await linhaDoShow(p, (s) => s.slide === 2)
    await esperarMs(1200)
    await teclas('Right')
    await esperarMs(1000)
    capturarTela('slide-apresentacao-animacao.png')
    await teclas('End', 'Right')
    await linhaDoShow(p, (s) => s.fim)
    await esperarMs(500)
    capturarTela('slide-apresentacao-fim.png')
    await teclas('Left')
    await linhaDoShow(p, (s) => !s.fim && s.slide === 3)
    await teclas('Escape')
    await linhaDoShow(p, (s) => s.fechada)
    await p.estado((e) => !e.apresentando && e.atual === 3)
    await aguardarTelaCheia(janela, false)
    await esperarMs(500)
    capturarTela('slide-apresentacao-volta.png')

    // Shift+F5 from the current slide; the window manager takes full screen away.
    await teclas('shift+F5')
    await linhaDoShow(p, (s) => s.slide === 3)
    await aguardarTelaCheia(janela, true)
    await esperarMs(1500)
    execFileSync('wmctrl', ['-i', '-r', `0x${Number(janela).toString(16)}`, '-b', 'remove,fullscreen'])
    await linhaDoShow(p, (s) => s.fechada)
    await aguardarTelaCheia(janela, false)
    assert.equal((await p.estado((e) => !e.apresentando)).sujo, false)

    // The presenter view: its check box on the "Apresentação de Slides" tab, then F5 in the same window.
    const clicar = ([x, y]) => xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1')
    await clicar(p.ultimoEstado().alvos['aba:show'])
    const naAba = await p.estado((e) => e.aba === 'show' && e.alvos['chk:presenter'])
    await clicar(naAba.alvos['chk:presenter'])
    await esperarMs(500)
    await teclas('F5')
    await linhaDoShow(p, (s) => s.presenter && s.slide === 0)
    await aguardarTelaCheia(janela, true)
    await teclas('Right')
    await linhaDoShow(p, (s) => s.presenter && s.slide === 1)
    await esperarMs(2500)
    capturarTela('slide-apresentacao-apresentador.png')
    await teclas('Escape')
    await linhaDoShow(p, (s) => s.fechada)
    await p.estado((e) => !e.apresentando && e.atual === 1)
    await aguardarTelaCheia(janela, false)
    await semGerente()
    pedirFechamento(p)
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null })
})
