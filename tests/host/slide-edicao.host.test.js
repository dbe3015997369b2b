// Typing into a presentation in the real program under Xvfb, with real
// clicks and keys (xdotool): a press in the title of the opened .pptx edits
// it in place, the typed text reaches the canvas and the thumbnail, Escape
// ends the edit; after kill -9 the next start brings the text back from the
// draft, shown as not saved; keys typed just before a press on another box
// or on a thumbnail stay in the box they were typed in.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { copyFileSync, mkdirSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from './xdotool.js'
import { capturarTela } from './captura.js'
import { FIXTURES_PPTX as FIXTURES, abrirSlide, bancada, iniciarSlide as iniciar } from './slidePrograma.js'

const { raiz, perfil, comGerente, semGerente, limpar } = bancada('corvalindo-slide-edicao-')
after(() => limpar())

const TEXTO = 'Contrato de Locação'

/**
 * Types text whose letters outside ASCII go through GTK's own Unicode entry
 * (Ctrl+Shift+U, the code, space): xdotool types such letters by remapping a
 * key for a moment, which a busy program may read after the mapping is gone.
 */
async function digitarComAcentos(texto) {
  for (const pedaco of texto.match(/[\x20-\x7e]+|[^\x20-\x7e]/g)) {
    if (/^[\x20-\x7e]/.test(pedaco)) await digitar(pedaco)
    else await teclas('ctrl+shift+u', ...pedaco.codePointAt(0).toString(16).split(''), 'space')
  }
}

test('digitar no título, Escape, miniatura; depois de kill -9 o texto volta do rascunho como não salvo', { timeout: 300000 }, async () => {
  await comGerente()
  const ambiente = perfil('digitar')
  const pasta = join(raiz, 'pasta')
  mkdirSync(pasta, { recursive: true })
  copyFileSync(join(FIXTURES, 'pg-apresentacao.pptx'), join(pasta, 'pg-apresentacao.pptx'))

  const p = iniciar(ambiente, ['pg-apresentacao.pptx'], pasta)
  try {
    const aberto = await p.linha('aberto')
    const janela = await janelaDe(p)
    if (aberto.avisos > 0) {
      await esperarMs(600)
      capturarTela('slide-digitar-aviso.png')
      await teclas('Return')
      await esperarMs(400)
    }
    const inicio = await p.estado((e) => e.atual === 0 && e.alvos.titulo && e.titulo === 'Petição inicial' && !e.editando)
    const [x, y] = inicio.alvos.titulo
    await xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1')
    await p.estado((e) => e.editando)
    // The whole title is replaced by what is typed (Ctrl+T selects all; Ctrl+A opens a file).
    await teclas('ctrl+t')
    await digitarComAcentos(TEXTO)
    await esperarMs(600)
    await teclas('Escape')
    const fim = await p.estado((e) => !e.editando && e.titulo === TEXTO && typeof e.miniatura === 'string' && e.miniatura.includes(TEXTO))
    assert.equal(fim.sujo, true)
    await esperarMs(300)
    capturarTela('slide-digitar-titulo.png')
    // Once the draft holds it (a draft written after the edit ended), the process dies without a word.
    const marco = p.eventos.length
    await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('slide: rascunho-gravado {"sujo":true}') && p.eventos.indexOf(x) >= marco, 20000)
  } finally {
    p.encerrar('SIGKILL')
  }
  assert.equal((await terminar(p)).sinal, 'SIGKILL')

  const q = iniciar(ambiente)
  try {
    const volta = await q.linha('rascunho')
    assert.deepEqual([volta.titulo, volta.sujo], ['pg-apresentacao', true])
    await janelaDe(q)
    const e = await q.estado((x) => x.titulo === TEXTO && typeof x.miniatura === 'string' && x.miniatura.includes(TEXTO))
    assert.equal(e.sujo, true)
    await esperarMs(500)
    capturarTela('slide-digitar-rascunho.png')
    await semGerente()
    pedirFechamento(q)
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref()
  }
  await terminar(q)
})

test('digitar no título e clicar no corpo logo em seguida: o texto fica onde foi digitado', { timeout: 300000 }, async () => {
  await comGerente()
  const pasta = join(raiz, 'clique')
  mkdirSync(pasta, { recursive: true })
  copyFileSync(join(FIXTURES, 'pg-apresentacao.pptx'), join(pasta, 'pg-apresentacao.pptx'))
  const p = iniciar(perfil('clique'), ['pg-apresentacao.pptx'], pasta)
  try {
    const janela = await abrirSlide(p)
    const inicio = await p.estado((e) => e.atual === 0 && e.alvos.titulo && e.titulo === 'Petição inicial' && e.caixas[1] && !e.editando)
    const corpoAntes = inicio.noSlide[1]
    const [x, y] = inicio.alvos.titulo
    await xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1')
    await p.estado((e) => e.editando)
    // The press edits at once; on loaded cores its release was seen to
    // come after the next key and put the caret back: Ctrl+T waits for it.
    await esperarMs(500)
    await teclas('ctrl+t')
    // One shell run: the press on the body follows the last key by a few milliseconds.
    const [l, t, w, h] = inicio.caixas[1]
    execFileSync('sh', ['-c', `xdotool type --delay 12 'Titulo rapido' && xdotool mousemove --window ${janela} ${l + Math.round(w / 2)} ${t + Math.round(h / 2)} click 1`])
    await digitar('corpo')
    await teclas('Escape')
    const fim = await p.estado((e) => !e.editando && e.noSlide[1]?.includes('corpo'), 60000)
    capturarTela('slide-digitar-e-clicar.png')
    assert.equal(fim.titulo, 'Titulo rapido')
    assert.equal(fim.noSlide[1].replace('corpo', ''), corpoAntes)
  } finally {
    p.encerrar('SIGKILL')
  }
  await terminar(p)
})

test('digitar no título de um slide novo e clicar logo na primeira miniatura, cinco vezes: o título guarda cada letra', { timeout: 600000 }, async () => {
  await comGerente()
  // A new presentation: its title slide gives new slides a title and a body.
  const p = iniciar(perfil('miniatura'))
  try {
    await p.linha('pronto')
    const janela = await janelaDe(p)
    await p.estado((e) => e.atual === 0 && e.alvos.ti0 && !e.editando)
    for (let k = 1; k <= 5; k++) {
      const texto = `Titulo salto ${k}`
      await teclas('ctrl+m')
      // The new slide comes after the first one, the current one since the last click.
      const novo = await p.estadoEstavel((e) => e.atual === 1 && e.alvos.titulo && e.titulo === '' && !e.editando)
      const [x, y] = novo.alvos.titulo
      await xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1')
      await p.estado((e) => e.editando)
      await esperarMs(500)
      // One shell run: the press on the first thumbnail follows the last key at once.
      const [mx, my] = novo.alvos.ti0
      execFileSync('sh', ['-c', `xdotool type --delay 30 '${texto}' && xdotool mousemove --window ${janela} ${mx} ${my} click 1`])
      const fim = await p.estado((e) => !e.editando && e.atual === 0 && e.titulos?.[1] === texto, 60000)
        .catch(() => assert.fail(`o título do slide ${k} ficou ${JSON.stringify(p.ultimoEstado()?.titulos?.[1])}, não ${JSON.stringify(texto)}`))
      assert.equal(fim.titulos[1], texto)
    }
    capturarTela('slide-digitar-e-clicar-miniatura.png')
  } finally {
    p.encerrar('SIGKILL')
  }
  await terminar(p)
})
