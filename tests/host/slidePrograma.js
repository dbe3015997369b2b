// The presentation program under Xvfb for the host tests: throw-away
// profiles that survive between starts, openbox as the window manager, and
// a start that follows the page's own lines ("slide: <marca> {...}").
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { RAIZ, iniciarPrograma, linhaDaPagina } from './programa.js'
import { janelaDe, teclas, xdotool } from './xdotool.js'

export const FIXTURES_PPTX = join(RAIZ, 'web', 'slide', 'fixtures', 'pptx')

const MARCA_ESTADO = 'slide: estado '
const lerEstado = (texto) => JSON.parse(texto.slice(texto.indexOf(MARCA_ESTADO) + MARCA_ESTADO.length))

/**
 * A temporary folder for one test file (`raiz`), removed with `limpar()`,
 * which also ends the window manager when a test left it running.
 */
export function bancada(prefixo) {
  const raiz = mkdtempSync(join(tmpdir(), prefixo))
  let gerente = null

  /** Data folders that survive the program, as a user's do between starts. */
  function perfil(nome) {
    const base = join(raiz, nome)
    const execucao = join(base, 'run')
    mkdirSync(execucao, { recursive: true, mode: 0o700 })
    return {
      HOME: join(base, 'casa'), XDG_DATA_HOME: join(base, 'dados'), XDG_CACHE_HOME: join(base, 'cache'),
      XDG_CONFIG_HOME: join(base, 'config'), XDG_RUNTIME_DIR: execucao,
    }
  }

  /** A bare Xvfb has no window manager to keep sizes or grant full screen: openbox plays it. */
  async function comGerente() {
    assert.ok(existsSync('/usr/bin/openbox'), 'openbox is missing: run scripts/setup.sh')
    if (gerente) return
    gerente = spawn('/usr/bin/openbox', ['--sm-disable'], { stdio: 'ignore' })
    await esperarMs(800)
  }

  /** Ends openbox, which gives the windows back to the root (the close request helper looks there). */
  async function semGerente() {
    gerente?.kill()
    gerente = null
    await esperarMs(500)
  }

  function limpar(...extras) {
    gerente?.kill()
    gerente = null
    for (const f of extras) f()
    // WebKit's helper processes of a program just ended may still be writing
    // into the profile: retry, and leave a stubborn folder rather than fail.
    try {
      rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 })
    } catch { /* a leftover temporary folder is harmless */ }
  }

  return { raiz, perfil, comGerente, semGerente, limpar }
}

/**
 * Starts corvalindo-slide. `p.linha(marca)` is the JSON of the page's next
 * line after "slide: <marca> "; `p.estado(pred)` the next state line (the
 * page writes one per change on screen) that `pred` accepts;
 * `p.ultimoEstado()` the last one printed.
 */
export function iniciarSlide(ambiente, argumentos = [], pasta) {
  const p = iniciarPrograma('slide', { argumentos, ambiente, pasta })
  p.vistas = new Set()
  p.linha = (marca, ms = 90000) => linhaDaPagina(p, `slide: ${marca} `, { vistas: p.vistas, ms })
  p.estado = async (pred, ms = 20000) => {
    const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(MARCA_ESTADO) && !p.vistas.has(x)
      && pred(lerEstado(x.texto)), ms)
    p.vistas.add(e)
    return lerEstado(e.texto)
  }
  // A state line `pred` accepts after which nothing on screen moved for
  // `quieto` ms: the zoom fits the stage again a moment after a slide change
  // or a new window size (seen 0.7 s later on a loaded machine), which moves
  // every element under a pending click.
  p.estadoEstavel = async (pred, quieto = 1500, ms = 20000) => {
    const fim = Date.now() + ms
    let e = await p.estado(pred, ms)
    for (;;) {
      await esperarMs(quieto)
      const ultimo = p.ultimoEstado()
      if (JSON.stringify(ultimo) === JSON.stringify(e)) return e
      if (Date.now() > fim) throw new Error(`a tela não parou de mudar em ${ms} ms`)
      e = pred(ultimo) ? ultimo : await p.estado(pred, Math.max(1000, fim - Date.now()))
    }
  }
  p.ultimoEstado = () => {
    const e = p.eventos.findLast((x) => typeof x.texto === 'string' && x.texto.includes(MARCA_ESTADO))
    return e && lerEstado(e.texto)
  }
  return p
}

/** Waits for the opened file and takes the compatibility message away when it comes: the window id. */
export async function abrirSlide(p) {
  const aberto = await p.linha('aberto')
  const janela = await janelaDe(p)
  if (aberto.avisos > 0) {
    await esperarMs(600)
    await teclas('Return')
    await esperarMs(400)
  }
  return janela
}

/** The next backstage line ("slide: bastidores {...}") of page `pagina`. */
export const paginaDosBastidores = (p, pagina) => {
  const marca = 'slide: bastidores '
  const ler = (x) => JSON.parse(x.texto.slice(x.texto.indexOf(marca) + marca.length))
  return p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(marca) && !p.vistas.has(x) && ler(x).pagina === pagina
    && p.vistas.add(x), 20000).then(ler)
}

/** The program's dialog window once it is on screen, given the keyboard. */
export async function dialogoDe(p, janela) {
  const limite = Date.now() + 30000
  for (;;) {
    const janelas = (await xdotool('search', '--onlyvisible', '--pid', String(p.processo.pid)).catch(() => '')).split('\n').filter((j) => j && j !== janela)
    if (janelas.length) {
      const id = janelas[janelas.length - 1]
      await xdotool('windowactivate', '--sync', id).catch(() => xdotool('windowfocus', '--sync', id))
      await esperarMs(800)
      return id
    }
    assert.ok(Date.now() < limite, 'no dialog window came')
    await esperarMs(250)
  }
}
