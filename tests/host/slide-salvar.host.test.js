// Saving a presentation in the real program under Xvfb, with real keys
// (xdotool): an opened .pptx is edited, Ctrl+B asks before overwriting it
// ("Substituir o original"), the file on disk then holds the typed text in
// bold and the next start shows it; closing asks only with changes,
// "Cancelar" keeps the window, "Não salvar" closes and the next start shows
// the document as changed; a save into a read-only folder fails with its
// message and leaves the old file as it was.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from './xdotool.js'
import { capturarTela } from './captura.js'
import { FIXTURES_PPTX as FIXTURES, abrirSlide as abrir, bancada, iniciarSlide as iniciar } from './slidePrograma.js'
import { readPptx } from '../../web/slide/pptx/leitor.js'

const { raiz, perfil, comGerente, semGerente, limpar } = bancada('corvalindo-slide-salvar-')
// LibreOffice reads presentations only with its Impress module installed.
const SOFFICE = existsSync('/usr/lib/libreoffice/program/libsdlo.so') ? ['/usr/bin/soffice', '/usr/bin/libreoffice'].find((c) => existsSync(c)) : undefined

// Root writes through permission bits: there the read-only folder and its
// file are also made immutable (chattr +i), which stops root too.
const ROOT = process.getuid?.() === 0
function imutavel(caminho, ligar) {
  try {
    execFileSync('chattr', [ligar ? '+i' : '-i', caminho], { stdio: 'ignore' })
    return true
  } catch {
    return false
  }
}
const CHATTR_FUNCIONA = !ROOT || (() => {
  const prova = join(raiz, 'prova-chattr')
  writeFileSync(prova, 'x')
  const ok = imutavel(prova, true)
  imutavel(prova, false)
  return ok
})()
after(() => limpar(() => {
  const pasta = join(raiz, 'somente-leitura')
  if (ROOT) {
    imutavel(pasta, false)
    imutavel(join(pasta, 'Recurso.pptx'), false)
  }
  try { chmodSync(pasta, 0o755) } catch { /* not made */ }
}))

/** Replaces the title of the current slide by `texto`, bold (Ctrl+N), and leaves the edit. */
async function digitarTitulo(p, janela, texto) {
  // The default-program bar comes in above the work area once its check answers, moving the slide down.
  await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {})
  await esperarMs(1000)
  const [x, y] = p.ultimoEstado().alvos.titulo
  await xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1')
  await p.estado((e) => e.editando)
  // Ctrl+T selects the box's text (Ctrl+A opens a file).
  await teclas('ctrl+t')
  await digitar(texto)
  await teclas('ctrl+t', 'ctrl+n')
  await esperarMs(400)
  await teclas('Escape')
  return p.estado((e) => !e.editando && e.titulo === texto)
}

const xmlDoSlide = (arquivo) => execFileSync('unzip', ['-p', arquivo, 'ppt/slides/slide1.xml'], { encoding: 'utf8' })

test('abrir, editar, Ctrl+B com "Substituir o original", fechar sem pergunta, reabrir com o texto em negrito', { timeout: 300000 }, async () => {
  await comGerente()
  const pasta = join(raiz, 'pasta')
  mkdirSync(pasta, { recursive: true })
  const arquivo = join(pasta, 'pg-apresentacao.pptx')
  copyFileSync(join(FIXTURES, 'pg-apresentacao.pptx'), arquivo)

  const p = iniciar(perfil('salvar'), ['pg-apresentacao.pptx'], pasta)
  try {
    const janela = await abrir(p)
    assert.equal((await digitarTitulo(p, janela, 'Contrato social')).sujo, true)
    await teclas('ctrl+b')
    await esperarMs(1000)
    capturarTela('slide-pergunta-substituir.png')
    // "Salvar uma cópia" has the focus; Tab goes to "Substituir o original".
    await teclas('Tab', 'Return')
    const salvo = await p.linha('salvo')
    assert.deepEqual([salvo.titulo, salvo.sujo, salvo.caminho], ['pg-apresentacao', false, arquivo])
    await esperarMs(500)
    capturarTela('slide-salvo.png')
    // Unchanged: the close request closes at once.
    await semGerente()
    pedirFechamento(p)
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null })
  const xml = xmlDoSlide(arquivo)
  assert.match(xml, /<a:rPr[^>]*\bb="1"[^>]*>(?:(?!<\/a:r>).)*<a:t>Contrato social<\/a:t>/s)
  // Our reader finds the run in bold; LibreOffice Impress, when installed, prints the text.
  const { pres } = await readPptx(readFileSync(arquivo))
  const corridas = pres.slides[0].els.flatMap((el) => el.tx?.paras ?? []).flatMap((pa) => pa.runs)
  assert.ok(corridas.some((r) => r.t === 'Contrato social' && r.b === true), JSON.stringify(corridas))
  if (SOFFICE) {
    const saida = join(raiz, 'lo')
    execFileSync(SOFFICE, ['--headless', `-env:UserInstallation=file://${join(raiz, 'perfil-lo')}`, '--convert-to', 'pdf', '--outdir', saida, arquivo],
      { stdio: 'ignore', timeout: 300000 })
    assert.match(execFileSync('pdftotext', [join(saida, 'pg-apresentacao.pdf'), '-'], { encoding: 'utf8' }), /Contrato social/)
  }

  // A fresh profile: what shows comes from the file alone.
  const q = iniciar(perfil('reabrir'), [arquivo])
  try {
    await abrir(q)
    const e = await q.estado((x) => x.titulo === 'Contrato social')
    assert.equal(e.sujo, false)
    pedirFechamento(q)
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(q), { codigo: 0, sinal: null })
})

test('fechar com alterações pergunta: Cancelar mantém a janela, Não salvar fecha e a próxima partida mostra o documento alterado', { timeout: 300000 }, async () => {
  const pasta = join(raiz, 'fechar')
  mkdirSync(pasta, { recursive: true })
  const arquivo = join(pasta, 'Parecer.pptx')
  copyFileSync(join(FIXTURES, 'pg-apresentacao.pptx'), arquivo)
  const antes = readFileSync(arquivo)
  const ambiente = perfil('fechar')
  await comGerente()
  const p = iniciar(ambiente, [arquivo])
  try {
    const janela = await abrir(p)
    await digitarTitulo(p, janela, 'Parecer novo')
    await esperarMs(1500)
    await semGerente()
    pedirFechamento(p)
    await esperarMs(1000)
    capturarTela('slide-pergunta-fechar.png')
    await teclas('Escape')
    await esperarMs(1500)
    assert.equal(p.processo.exitCode, null, 'a janela fechou apesar de Cancelar')
    pedirFechamento(p)
    await esperarMs(1000)
    await teclas('Tab', 'Return')
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null })
  assert.deepEqual(readFileSync(arquivo), antes, '"Não salvar" gravou o arquivo')

  const q = iniciar(ambiente)
  try {
    const volta = await q.linha('rascunho')
    assert.deepEqual([volta.titulo, volta.sujo], ['Parecer', true])
    await janelaDe(q)
    await q.estado((x) => x.titulo === 'Parecer novo')
  } finally {
    q.encerrar('SIGKILL')
  }
  await terminar(q)
})

test('salvar numa pasta somente leitura mostra "Não foi possível salvar", fica "Erro ao salvar" e alterado, e o arquivo antigo fica intacto', {
  timeout: 300000, skip: CHATTR_FUNCIONA ? false : 'root grava em pastas somente leitura e chattr não funciona aqui',
}, async () => {
  const pasta = join(raiz, 'somente-leitura')
  mkdirSync(pasta, { recursive: true })
  const arquivo = join(pasta, 'Recurso.pptx')
  copyFileSync(join(FIXTURES, 'pg-apresentacao.pptx'), arquivo)
  chmodSync(arquivo, 0o444)
  chmodSync(pasta, 0o555)
  if (ROOT) assert.ok(imutavel(arquivo, true) && imutavel(pasta, true))
  const antes = readFileSync(arquivo)
  await comGerente()
  const p = iniciar(perfil('perfil-somente-leitura'), [arquivo])
  try {
    const janela = await abrir(p)
    await digitarTitulo(p, janela, 'Recurso novo')
    await teclas('ctrl+b')
    await esperarMs(1000)
    await teclas('Tab', 'Return')
    const erro = await p.linha('erro-salvar')
    assert.ok(erro.sujo)
    await esperarMs(800)
    capturarTela('slide-erro-salvar.png')
    await teclas('Return')
  } finally {
    p.encerrar('SIGKILL')
    await semGerente()
  }
  await terminar(p)
  assert.deepEqual(readFileSync(arquivo), antes)
  assert.equal(statSync(arquivo).size, antes.length)
})

/** GTK's save dialog, driven by keys: the whole path typed over the suggested name. */
async function salvarNoSeletor(caminho, tela) {
  await esperarMs(1500)
  if (tela) capturarTela(tela)
  await teclas('ctrl+a')
  await digitar(caminho)
  await teclas('Return')
}

test('"Salvar uma cópia" pelo seletor do GTK; o Ctrl+B seguinte grava a cópia sem perguntar e o original fica intacto', { timeout: 300000 }, async () => {
  await comGerente()
  const pasta = join(raiz, 'copia')
  mkdirSync(pasta, { recursive: true })
  const original = join(pasta, 'Original.pptx')
  const copia = join(pasta, 'Copia.pptx')
  copyFileSync(join(FIXTURES, 'pg-apresentacao.pptx'), original)
  const antes = readFileSync(original)
  const p = iniciar(perfil('copia'), [original])
  try {
    const janela = await abrir(p)
    await digitarTitulo(p, janela, 'Primeira versao')
    await teclas('ctrl+b')
    await esperarMs(1000)
    // "Salvar uma cópia" has the focus.
    await teclas('Return')
    await salvarNoSeletor(copia, 'slide-salvar-copia-seletor.png')
    const salvo = await p.linha('salvo')
    assert.deepEqual([salvo.titulo, salvo.sujo, salvo.caminho], ['Copia', false, copia])
    // The copy is this program's own file now: Ctrl+B writes it without a question or a dialog.
    await digitarTitulo(p, janela, 'Segunda versao')
    await teclas('ctrl+b')
    const denovo = await p.linha('salvo')
    assert.deepEqual([denovo.titulo, denovo.sujo, denovo.caminho], ['Copia', false, copia])
    await semGerente()
    pedirFechamento(p)
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null })
  assert.deepEqual(readFileSync(original), antes)
  assert.match(xmlDoSlide(copia), /<a:t>Segunda versao<\/a:t>/)
})

test('uma apresentação nova vai para o disco pelo seletor do GTK, e o Ctrl+B seguinte grava no mesmo arquivo', { timeout: 300000 }, async () => {
  await comGerente()
  const pasta = join(raiz, 'nova')
  mkdirSync(pasta, { recursive: true })
  const arquivo = join(pasta, 'Peticao.pptx')
  const p = iniciar(perfil('nova'))
  try {
    await p.linha('pronto')
    const janela = await janelaDe(p)
    await digitarTitulo(p, janela, 'Peticao inicial')
    await teclas('ctrl+b')
    await salvarNoSeletor(arquivo, 'slide-salvar-nova-seletor.png')
    const salvo = await p.linha('salvo')
    assert.deepEqual([salvo.titulo, salvo.sujo, salvo.caminho], ['Peticao', false, arquivo])
    await digitarTitulo(p, janela, 'Peticao inicial revista')
    await teclas('ctrl+b')
    assert.equal((await p.linha('salvo')).caminho, arquivo)
    await semGerente()
    pedirFechamento(p)
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null })
  assert.match(xmlDoSlide(arquivo), /<a:t>Peticao inicial revista<\/a:t>/)
})

/** How many of the page's lines "slide: <marca> …" came so far. */
const contarLinhas = (p, marca) => p.eventos.filter((x) => typeof x.texto === 'string' && x.texto.includes(`slide: ${marca} `)).length

test('depois de reiniciar, o primeiro Ctrl+B pergunta de novo antes de substituir o original; "Cancelar" não grava nada', { timeout: 300000 }, async () => {
  const pasta = join(raiz, 'reinicio')
  mkdirSync(pasta, { recursive: true })
  const arquivo = join(pasta, 'Memorial.pptx')
  copyFileSync(join(FIXTURES, 'pg-apresentacao.pptx'), arquivo)
  const ambiente = perfil('reinicio')
  await comGerente()
  const p = iniciar(ambiente, [arquivo])
  try {
    const janela = await abrir(p)
    await digitarTitulo(p, janela, 'Memorial um')
    await teclas('ctrl+b')
    await esperarMs(1000)
    await teclas('Tab', 'Return')
    assert.equal((await p.linha('salvo')).caminho, arquivo)
    await semGerente()
    pedirFechamento(p)
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null })
  const gravado = readFileSync(arquivo)

  // The draft brings the document back with its file, but not the permission to overwrite it.
  await comGerente()
  const q = iniciar(ambiente)
  try {
    const volta = await q.linha('rascunho')
    assert.deepEqual([volta.titulo, volta.sujo, volta.salvamento], ['Memorial', false, 'Salvo neste PC'])
    const janela = await janelaDe(q)
    await digitarTitulo(q, janela, 'Memorial dois')
    const salvos = contarLinhas(q, 'salvo')
    await teclas('ctrl+b')
    await esperarMs(1200)
    capturarTela('slide-pergunta-depois-de-reiniciar.png')
    assert.equal(contarLinhas(q, 'salvo'), salvos, 'gravou sem perguntar')
    // "Cancelar": nothing written, the document still changed.
    await teclas('Escape')
    await esperarMs(1000)
    assert.equal(contarLinhas(q, 'salvo'), salvos)
    assert.deepEqual(readFileSync(arquivo), gravado)
    assert.deepEqual([q.ultimoEstado().sujo, q.ultimoEstado().salvamento], [true, 'Não salvo'])
    // Asked again, "Substituir o original" writes it.
    await teclas('ctrl+b')
    await esperarMs(1000)
    await teclas('Tab', 'Return')
    const salvo = await q.linha('salvo')
    assert.deepEqual([salvo.sujo, salvo.salvamento, salvo.caminho], [false, 'Salvo neste PC', arquivo])
    await semGerente()
    pedirFechamento(q)
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(q), { codigo: 0, sinal: null })
  assert.match(xmlDoSlide(arquivo), /<a:t>Memorial dois<\/a:t>/)
})

test('morto com kill -9 enquanto a pergunta de fechar espera, a próxima partida traz o texto digitado, como alterado', { timeout: 300000 }, async () => {
  const pasta = join(raiz, 'morto')
  mkdirSync(pasta, { recursive: true })
  const arquivo = join(pasta, 'Agravo.pptx')
  copyFileSync(join(FIXTURES, 'pg-apresentacao.pptx'), arquivo)
  const antes = readFileSync(arquivo)
  const ambiente = perfil('morto')
  await comGerente()
  const p = iniciar(ambiente, [arquivo])
  try {
    const janela = await abrir(p)
    await digitarTitulo(p, janela, 'Agravo interno')
    await semGerente()
    const desde = p.eventos.length
    pedirFechamento(p)
    // The question holds the close and the draft takes the typed text meanwhile.
    await p.esperar((x) => p.eventos.indexOf(x) >= desde && typeof x.texto === 'string'
      && x.texto.includes('slide: rascunho-gravado {"sujo":true}'), 20000)
    await esperarMs(600)
    capturarTela('slide-pergunta-fechar-antes-do-kill.png')
    assert.equal(p.processo.exitCode, null)
  } finally {
    p.encerrar('SIGKILL')
  }
  assert.deepEqual(await terminar(p), { codigo: null, sinal: 'SIGKILL' })
  assert.deepEqual(readFileSync(arquivo), antes)

  const q = iniciar(ambiente)
  try {
    const volta = await q.linha('rascunho')
    assert.deepEqual([volta.titulo, volta.sujo, volta.salvamento], ['Agravo', true, 'Não salvo'])
    await janelaDe(q)
    await q.estado((x) => x.titulo === 'Agravo interno' && x.sujo)
    // Still changed: closing asks ("Não salvar" closes).
    pedirFechamento(q)
    await esperarMs(1000)
    assert.equal(q.processo.exitCode, null, 'fechou sem perguntar')
    await teclas('Tab', 'Return')
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(q), { codigo: 0, sinal: null })
})

test('o seletor de salvar cancelado não mostra aviso e deixa "Não salvo"; "Salvar" na pergunta de fechar com o seletor cancelado mantém a janela', { timeout: 300000 }, async () => {
  await comGerente()
  const p = iniciar(perfil('cancelar'))
  try {
    await p.linha('pronto')
    const janela = await janelaDe(p)
    await digitarTitulo(p, janela, 'Minuta de contrato')
    const avisos = contarLinhas(p, 'toast')
    await teclas('ctrl+b')
    await esperarMs(1500)
    capturarTela('slide-seletor-salvar-cancelar.png')
    await teclas('Escape')
    const cancelado = await p.linha('salvar-cancelado')
    assert.deepEqual([cancelado.sujo, cancelado.salvamento], [true, 'Não salvo'])
    assert.equal(contarLinhas(p, 'toast'), avisos, 'um aviso apareceu depois do cancelamento')

    // The close question's "Salvar" opens the same chooser; cancelling it keeps the window.
    await semGerente()
    pedirFechamento(p)
    await esperarMs(1000)
    await comGerente()
    await janelaDe(p)
    await teclas('Return')
    await esperarMs(1500)
    await teclas('Escape')
    await p.linha('salvar-cancelado')
    await esperarMs(1000)
    assert.equal(p.processo.exitCode, null, 'a janela fechou com o seletor cancelado')
    assert.equal(contarLinhas(p, 'toast'), avisos)
    await semGerente()
    pedirFechamento(p)
    await esperarMs(1000)
    await teclas('Tab', 'Return')
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref()
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null })
})
