import test from 'node:test'
import assert from 'node:assert/strict'
import {
  anguloDeGiro, arrastarColuna, arrastarLinha, dentroDoRetangulo, em15Graus, encaixarLados, extensoes,
  geometriaDaLinha, linhasDeEncaixe, pontasDaLinha, redimensionar, soUmEixo,
} from './gestosGeometria.js'

const perto = (real, esperado, msg) => {
  for (const k of Object.keys(esperado)) assert.ok(Math.abs(real[k] - esperado[k]) < 1e-9, `${msg}: ${k} ${real[k]} != ${esperado[k]}`)
}
const B = { x: 100, y: 100, w: 200, h: 100, rot: 0 }

test('resizing by a handle keeps the opposite side, the centre, the ratio or 8 px as asked', () => {
  const casos = [
    ['se corner follows the pointer', 'se', { x: 400, y: 260 }, {}, { x: 100, y: 100, w: 300, h: 160 }],
    ['nw corner: the se corner stays', 'nw', { x: 50, y: 80 }, {}, { x: 50, y: 80, w: 250, h: 120 }],
    ['e side leaves the height', 'e', { x: 350, y: 999 }, {}, { x: 100, y: 100, w: 250, h: 100 }],
    ['n side leaves the width', 'n', { x: -5, y: 60 }, {}, { x: 100, y: 60, w: 200, h: 140 }],
    ['corner with the ratio: the larger change wins', 'se', { x: 500, y: 210 }, { manterRazao: true }, { x: 100, y: 100, w: 400, h: 200 }],
    ['corner with the ratio, height wins', 'se', { x: 310, y: 400 }, { manterRazao: true }, { x: 100, y: 100, w: 600, h: 300 }],
    ['s side with the ratio grows the width about the middle', 's', { x: 0, y: 300 }, { manterRazao: true }, { x: 0, y: 100, w: 400, h: 200 }],
    ['e side with the ratio grows the height about the middle', 'e', { x: 500, y: 0 }, { manterRazao: true }, { x: 100, y: 50, w: 400, h: 200 }],
    ['from the centre both sides move', 'e', { x: 350, y: 150 }, { doCentro: true }, { x: 50, y: 100, w: 300, h: 100 }],
    ['a side dragged past the other stops at 8 px', 'e', { x: 0, y: 150 }, {}, { x: 100, y: 100, w: 8, h: 100 }],
    ['w side dragged past stops at 8 px left of the east side', 'w', { x: 900, y: 150 }, {}, { x: 292, y: 100, w: 8, h: 100 }],
    ['8 px then the ratio makes the other side smaller', 'w', { x: 900, y: 150 }, { manterRazao: true }, { x: 292, y: 148, w: 8, h: 4 }],
  ]
  for (const [nome, alca, p, opcoes, esperado] of casos) perto(redimensionar(B, alca, p, opcoes), esperado, nome)
})

test('a turned box is resized along its own axes, and a box with no width never divides by it', () => {
  // Turned 90°: its own east side points down the screen.
  const girada = { x: 100, y: 100, w: 200, h: 100, rot: 90 }
  const r = redimensionar(girada, 'e', { x: 200, y: 350 })
  perto(r, { w: 300, h: 100, rot: 90 }, 'turned')
  // The fixed west side (screen top, at y 50) stays where it was.
  const cy = r.y + r.h / 2
  assert.ok(Math.abs(cy - r.w / 2 - 50) < 1e-9)
  for (const alca of ['n', 'se', 'e']) {
    const c = redimensionar({ x: 10, y: 10, w: 0, h: 50, rot: 0 }, alca, { x: 40, y: 90 }, { manterRazao: true })
    assert.ok(Object.values(c).every(Number.isFinite), `${alca}: ${JSON.stringify(c)}`)
  }
})

test('snapping a resize moves only the dragged side onto the nearest line', () => {
  const linhas = linhasDeEncaixe([{ x: 100, y: 400, w: 50, h: 50 }, { x: 403, y: 200, w: 10, h: 10 }], 1280, 720)
  // East side at 401: the other element's left side (403) is within 5; the left side at 100 stays.
  const e = encaixarLados({ x: 100, y: 100, w: 301, h: 100 }, 'e', linhas, 5)
  assert.deepEqual([e.caixa.x, e.caixa.w, e.v, e.h], [100, 303, [403], []])
  // West side at 97 goes to 100, the east side stays at 300.
  const w = encaixarLados({ x: 97, y: 100, w: 203, h: 100 }, 'w', linhas, 5)
  assert.deepEqual([w.caixa.x, w.caixa.w], [100, 200])
  // A north side within reach of the slide's top; no line near: untouched.
  assert.deepEqual(encaixarLados({ x: 10, y: 3, w: 20, h: 20 }, 'n', linhas, 5).caixa, { x: 10, y: 0, w: 20, h: 23 })
  assert.deepEqual(encaixarLados({ x: 170, y: 170, w: 20, h: 20 }, 'se', linhas, 5), { caixa: { x: 170, y: 170, w: 20, h: 20 }, v: [], h: [] })
})

test('rotation angles, 15° steps and line ends', () => {
  const c = { x: 0, y: 0 }
  assert.equal(anguloDeGiro(c, { x: 0, y: -10 }), 0)
  assert.equal(anguloDeGiro(c, { x: 10, y: 0 }), 90)
  assert.equal(anguloDeGiro(c, { x: -10, y: 0 }), 270)
  assert.equal(anguloDeGiro(c, { x: 10, y: -9.5 }, true), 45)
  assert.equal(anguloDeGiro(c, { x: -0.1, y: -10 }, true), 0, '359.4° in 15° steps is 0, not 360')
  const p = em15Graus({ x: 0, y: 0 }, { x: 100, y: 10 })
  perto(p, { x: Math.hypot(100, 10), y: 0 }, '15° from a fixed end')
  perto(em15Graus({ x: 0, y: 0 }, { x: 50, y: 52 }), { x: Math.hypot(50, 52) * Math.SQRT1_2, y: Math.hypot(50, 52) * Math.SQRT1_2 }, '45°')
  assert.deepEqual(geometriaDaLinha({ x: 300, y: 200 }, { x: 100, y: 50 }), { x: 100, y: 50, w: 200, h: 150, fh: true, fv: true })
  assert.deepEqual(geometriaDaLinha({ x: 100, y: 50 }, { x: 300, y: 50 }), { x: 100, y: 50, w: 200, h: 0 })
  assert.deepEqual(pontasDaLinha({ x: 10, y: 20, w: 30, h: 40, fh: true }), { p1: { x: 40, y: 20 }, p2: { x: 10, y: 60 } })
})

test('table grips keep 20 px columns and the total width; rows grow from their drawn height', () => {
  assert.deepEqual(arrastarColuna([100, 100, 100], 0, 30), [130, 70, 100])
  assert.deepEqual(arrastarColuna([100, 100, 100], 0, 500), [180, 20, 100])
  assert.deepEqual(arrastarColuna([100, 100, 100], 1, -500), [100, 20, 180])
  assert.deepEqual(arrastarLinha([40, 40], [52, 40], 0, 10), [62, 40])
  assert.deepEqual(arrastarLinha([40, 40], [52, 40], 0, -100), [20, 40])
  assert.deepEqual(arrastarLinha([10, 40], null, 0, -5), [20, 40])
})

test('marquee takes whole rotated boxes; drawing extents and the Shift axis', () => {
  const r = { x: 0, y: 0, w: 200, h: 200 }
  assert.equal(dentroDoRetangulo({ x: 0, y: 0, w: 200, h: 200 }, r), true, 'sides may touch')
  assert.equal(dentroDoRetangulo({ x: 50, y: 90, w: 100, h: 20, rot: 0 }, r), true)
  // Turned 90° the 180 x 20 bar stands 180 high around y 100: inside; 210 wide it leaves the rectangle.
  assert.equal(dentroDoRetangulo({ x: 10, y: 90, w: 180, h: 20, rot: 90 }, r), true)
  assert.equal(dentroDoRetangulo({ x: -5, y: 90, w: 210, h: 20, rot: 90 }, r), false)
  assert.deepEqual(extensoes({ x: 0, y: 0 }, { x: -30, y: 10 }, true), { dx: -30, dy: 30 })
  assert.deepEqual(extensoes({ x: 0, y: 0 }, { x: 0, y: -20 }, true), { dx: 20, dy: -20 })
  assert.deepEqual(soUmEixo(5, -9), { dx: 0, dy: -9 })
  assert.deepEqual(soUmEixo(-9, 5), { dx: -9, dy: 0 })
  assert.deepEqual(soUmEixo(7, 7), { dx: 0, dy: 7 })
})
