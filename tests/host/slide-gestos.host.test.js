// Dragging a shape in the real program under Xvfb with the mouse
// (xdotool): while it passes near another shape the dashed guide shows on
// screen, and at the release its left side sits on the other's.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { setTimeout as esperarMs } from 'node:timers/promises'
import { pedirFechamento, teclas, terminar, xdotool } from './xdotool.js'
import { capturarTela } from './captura.js'
import { abrirSlide, bancada, iniciarSlide } from './slidePrograma.js'
import { newPres, newShape } from '../../web/slide/modelo.js'
import { slideFromLayout } from '../../web/slide/layouts.js'
import { writePptx } from '../../web/slide/pptx/escritor.js'

const { raiz, perfil, comGerente, semGerente, limpar } = bancada('corvalindo-slide-gestos-')
after(() => limpar())

/** The column of the screenshot holding the most pixels of the guide's colour (#e8456b): {x, n}. */
function colunaDaGuia(png) {
  const codigo = `
import sys, json, gi
gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf
pb = GdkPixbuf.Pixbuf.new_from_file(sys.argv[1])
w, h, n, passo = pb.get_width(), pb.get_height(), pb.get_n_channels(), pb.get_rowstride()
px = pb.get_pixels()
contas = [0] * w
for y in range(h):
    linha = y * passo
    for x in range(w):
        i = linha + x * n
        if abs(px[i] - 232) < 24 and abs(px[i + 1] - 69) < 24 and abs(px[i + 2] - 107) < 24:
            contas[x] += 1
melhor = max(range(w), key=lambda x: contas[x])
print(json.dumps({'x': melhor, 'n': contas[melhor]}))
`
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', codigo, png], { encoding: 'utf8' }))
}

async function apresentacaoComDuasFormas(destino) {
  const pres = newPres()
  const slide = { ...slideFromLayout('blank', pres), id: 's1' }
  slide.els = [{ ...newShape('rect', 200, 150, 240, 160), id: 'a' }, { ...newShape('ellipse', 700, 420, 240, 160), id: 'b' }]
  pres.slides.push(slide)
  const { data } = await writePptx(pres, { title: 'gestos' })
  writeFileSync(destino, data)
}

test('arrastar uma forma para perto de outra mostra a guia e a encaixa', { timeout: 300000 }, async () => {
  await comGerente()
  const pasta = join(raiz, 'pasta')
  mkdirSync(pasta, { recursive: true })
  await apresentacaoComDuasFormas(join(pasta, 'gestos.pptx'))
  const p = iniciarSlide(perfil('gestos'), ['gestos.pptx'], pasta)
  try {
    const janela = await abrirSlide(p)
    await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {})
    await p.estado((e) => e.caixas?.length === 2 && e.caixas.every(Boolean))
    // The default-program bar moves the stage down when it comes; the last line then says where the shapes are.
    await esperarMs(1000)
    const inicio = p.ultimoEstado()
    const [a, b] = inicio.caixas
    const z = a[2] / 240
    const mover = (x, y) => xdotool('mousemove', '--window', janela, String(Math.round(x)), String(Math.round(y)))
    // Press in the middle of the first shape and carry its left side to 3 screen px right of the other's.
    const de = [a[0] + a[2] / 2, a[1] + a[3] / 2]
    const dx = b[0] + 3 - a[0]
    const dy = 100 * z
    await mover(...de)
    await xdotool('mousedown', '1')
    for (let k = 1; k <= 10; k++) await mover(de[0] + (dx * k) / 10, de[1] + (dy * k) / 10)
    // The guide shows while the button is held: screenshots until one holds a dashed vertical line.
    let guia = { n: 0 }
    const limite = Date.now() + 15000
    while (guia.n < 40 && Date.now() < limite) {
      guia = colunaDaGuia(capturarTela('slide-gestos-guia.png'))
      if (guia.n < 40) await mover(de[0] + dx, de[1] + dy + (guia.n % 2 ? 1 : 0))
    }
    assert.ok(guia.n >= 40, `sem guia na tela: ${JSON.stringify(guia)}`)
    await xdotool('mouseup', '1')
    const fim = await p.estado((e) => e.sujo && e.caixas?.[0]?.[0] !== a[0])
    assert.equal(fim.caixas[0][0], b[0], `a borda esquerda não encaixou: ${JSON.stringify(fim.caixas)}`)
    await esperarMs(300)
    capturarTela('slide-gestos-solta.png')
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
