import test from 'node:test'
import assert from 'node:assert/strict'
import { ShapePresets, presetById, resolveGeometry, shapeCategories, shapeGallery } from './formas.js'
import { fmtCoord } from './caminhos.js'

// Commands of a path with their numbers, checked against the path format:
// absolute upper-case commands, the letter followed directly by its numbers,
// one space between numbers, each in its shortest decimal form (at most two
// decimals, no trailing zeros, no exponent, no "-0").
const ARGUMENTOS = { M: 2, L: 2, H: 1, V: 1, Q: 4, C: 6, S: 4, A: 7, Z: 0 }
const NUMERO = /^-?(?:0|[1-9]\d*)(?:\.\d?[1-9])?$/

function comandos(d) {
  assert.match(d, /^M/, `starts with a move: ${d}`)
  const lista = []
  let resto = d
  while (resto) {
    const m = /^([MLHVQCSAZ])([^MLHVQCSAZ]*)/.exec(resto)
    assert.ok(m, `command expected at "${resto.slice(0, 20)}" in ${d}`)
    const numeros = m[2] === '' ? [] : m[2].split(' ')
    assert.equal(numeros.length, ARGUMENTOS[m[1]], `${m[0]} in ${d}`)
    for (const n of numeros) assert.match(n, NUMERO, `number "${n}" in ${d}`)
    if (m[1] === 'A') {
      assert.equal(numeros[2], '0', `arc rotation in ${d}`)
      assert.ok(['0', '1'].includes(numeros[3]) && ['0', '1'].includes(numeros[4]), `arc flags in ${d}`)
    }
    lista.push([m[1], numeros.map(Number)])
    resto = resto.slice(m[0].length)
  }
  return lista
}

// The points the outline passes through (ends of moves, lines and curves; no control points).
function pontosDaCurva(d) {
  const pontos = []
  let [x, y] = [0, 0]
  for (const [letra, n] of comandos(d)) {
    if (letra === 'Z') continue
    if (letra === 'H') x = n[0]
    else if (letra === 'V') y = n[0]
    else [x, y] = n.slice(-2)
    pontos.push([x, y])
  }
  return pontos
}

const noCaminho = (pontos, [x, y]) => pontos.some(([px, py]) => px === Number(fmtCoord(x)) && py === Number(fmtCoord(y)))

const naElipse = (w, h, graus, r = 1) => [w / 2 + (w / 2) * Math.cos((graus * Math.PI) / 180) * r, h / 2 + (h / 2) * Math.sin((graus * Math.PI) / 180) * r]
const estrela = (n, razao) => (w, h) => [[w / 2, 0], naElipse(w, h, -90 + 180 / n, razao)]
const pontaDoBalao = (w, h) => [w / 2 - 0.20833 * w, h / 2 + 0.625 * h]

// Points every preset's outline must pass through at w x h with its default values (m = min(w, h)).
const PONTOS_CHAVE = {
  line: (w, h) => [[0, 0], [w, h]],
  rect: (w, h) => [[0, 0], [w, 0], [w, h], [0, h]],
  roundRect: (w, h, m) => [[m * 0.16667, 0], [w, m * 0.16667], [w - m * 0.16667, h]],
  snip1Rect: (w, h, m) => [[w - m * 0.16667, 0], [w, m * 0.16667], [w, h], [0, h]],
  round2SameRect: (w, h, m) => [[m * 0.16667, 0], [w, h], [0, h]],
  ellipse: (w, h) => [[0, h / 2], [w, h / 2]],
  triangle: (w, h) => [[w / 2, 0], [w, h], [0, h]],
  rtTriangle: (w, h) => [[0, 0], [w, h], [0, h]],
  parallelogram: (w, h, m) => [[m / 4, 0], [w, 0], [w - m / 4, h], [0, h]],
  trapezoid: (w, h, m) => [[m / 4, 0], [w - m / 4, 0], [w, h], [0, h]],
  diamond: (w, h) => [[w / 2, 0], [w, h / 2], [w / 2, h], [0, h / 2]],
  pentagon: (w, h) => [[w / 2, 0], naElipse(w, h, -18), naElipse(w, h, 54)],
  hexagon: (w, h, m) => [[m / 4, 0], [w, h / 2], [0, h / 2]],
  octagon: (w, h, m) => [[m * 0.29289, 0], [w, m * 0.29289], [0, h - m * 0.29289]],
  plus: (w, h, m) => [[m / 4, 0], [w - m / 4, m / 4], [w, h - m / 4], [m / 4, m / 4]],
  heart: (w, h) => [[w / 2, h], [w / 2, 0.28 * h]],
  lightningBolt: (w, h) => [[0.39 * w, 0], [w, 0.78 * h], [0, 0.2 * h]],
  moon: (w, h) => [[w, h], [w, 0]],
  smileyFace: (w, h) => [[0, h / 2], [w, h / 2], [0.25 * w, 0.6 * h], [0.75 * w, 0.6 * h], [0.29 * w, 0.38 * h]],
  cloud: (w, h) => [[0.18 * w, 0.78 * h], [0.52 * w, 0.25 * h], [0.88 * w, 0.4 * h]],
  frame: (w, h, m) => [[0, 0], [w, h], [m / 8, m / 8], [w - m / 8, h - m / 8]],
  donut: (w, h, m) => [[0, h / 2], [w, h / 2], [m / 4, h / 2], [w - m / 4, h / 2]],
  can: (w, h, m) => [[0, m / 8], [w, m / 8], [w, h - m / 8], [0, h - m / 8]],
  cube: (w, h, m) => [[0, m / 4], [m / 4, 0], [w, 0], [w, h - m / 4], [w - m / 4, h], [0, h]],
  foldedCorner: (w, h, m) => [[w, h - m * 0.16667], [w - m * 0.16667, h]],
  leftBracket: (w, h) => [[w, 0], [0.3 * w, 0], [0.3 * w, h], [w, h]],
  rightBracket: (w, h) => [[0, 0], [0.7 * w, 0], [0.7 * w, h], [0, h]],
  leftBrace: (w, h) => [[w, 0], [0, h / 2], [w, h]],
  rightBrace: (w, h) => [[0, 0], [w, h / 2], [0, h]],
  rightArrow: (w, h) => [[w, h / 2], [w - Math.min(w, h / 2), 0], [0, h / 4]],
  leftArrow: (w, h) => [[0, h / 2], [Math.min(w, h / 2), 0], [w, h / 4]],
  upArrow: (w, h) => [[w / 2, 0], [0, Math.min(h, w / 2)], [w / 4, h]],
  downArrow: (w, h) => [[w / 2, h], [0, h - Math.min(h, w / 2)], [w / 4, 0]],
  leftRightArrow: (w, h) => [[0, h / 2], [w, h / 2], [Math.min(w / 2, h / 2), 0]],
  upDownArrow: (w, h) => [[w / 2, 0], [w / 2, h], [0, Math.min(h / 2, w / 2)]],
  chevron: (w, h, m) => [[w, h / 2], [m / 2, h / 2], [0, 0]],
  homePlate: (w, h, m) => [[w, h / 2], [w - m / 2, 0], [0, h]],
  notchedRightArrow: (w, h) => [[w, h / 2], [h / 4, h / 2], [0, h / 4]],
  mathPlus: (w, h, m) => [[(w - 0.2352 * m) / 2, 0.1 * h], [0.9 * w, (h + 0.2352 * m) / 2]],
  mathMinus: (w, h, m) => [[0.1 * w, (h - 0.2352 * m) / 2], [0.9 * w, (h + 0.2352 * m) / 2]],
  mathMultiply: (w, h, m) => [[w / 2, h / 2 - 1.4 * 0.12 * m], [0.12 * w, 0.12 * h + 0.12 * m]],
  mathEqual: (w, h, m) => [[0.1 * w, h / 2 - 0.1 * h - 0.7 * m * 0.2352], [0.9 * w, h / 2 + 0.1 * h + 0.7 * m * 0.2352]],
  flowChartProcess: (w, h) => [[0, 0], [w, 0], [w, h], [0, h]],
  flowChartAlternateProcess: (w, h, m) => [[0.167 * m, 0], [w, h - 0.167 * m]],
  flowChartDecision: (w, h) => [[w / 2, 0], [w, h / 2], [w / 2, h], [0, h / 2]],
  flowChartInputOutput: (w, h) => [[0.2 * w, 0], [0.8 * w, h]],
  flowChartTerminator: (w, h) => [[Math.min(w, h) / 2, 0], [w - Math.min(w, h) / 2, h]],
  flowChartDocument: (w, h) => [[w, 0.82 * h], [0, 0.85 * h]],
  flowChartPredefinedProcess: (w, h) => [[w, h], [0.125 * w, h], [0.875 * w, h]],
  flowChartConnector: (w, h) => [[0, h / 2], [w, h / 2]],
  flowChartPreparation: (w, h) => [[0, h / 2], [w, h / 2], [0.2 * w, 0]],
  star4: estrela(4, 0.25),
  star5: estrela(5, 0.38196),
  star6: estrela(6, 0.57736),
  star8: estrela(8, 0.75),
  star10: estrela(10, 0.85066),
  star12: estrela(12, 0.75),
  star16: estrela(16, 0.75),
  wave: (w, h) => [[0, h / 8], [0.5 * w, h / 8], [w, h / 8], [w, h - h / 8], [0, h - h / 8]],
  wedgeRectCallout: (w, h) => [pontaDoBalao(w, h), [0, 0], [w, h]],
  wedgeRoundRectCallout: (w, h) => [pontaDoBalao(w, h), [Math.min(w, h) * 0.1667, 0]],
  wedgeEllipseCallout: (w, h) => [pontaDoBalao(w, h)],
  cloudCallout: (w, h) => {
    const [px, py] = pontaDoBalao(w, h)
    return [[0.18 * w, 0.78 * 0.8 * h], [px - 0.025 * w, py]]
  },
}

const TAMANHOS = [[200, 100], [60, 150]]

test('every preset draws in the path format, through its key points, at two sizes', () => {
  assert.deepEqual(Object.keys(PONTOS_CHAVE), ShapePresets.map((p) => p.id), 'one row per preset, in order')
  for (const p of ShapePresets) {
    for (const [w, h] of TAMANHOS) {
      const { d } = resolveGeometry(p.id, w, h)
      const pontos = pontosDaCurva(d)
      for (const ponto of PONTOS_CHAVE[p.id](w, h, Math.min(w, h))) {
        assert.ok(noCaminho(pontos, ponto), `${p.id} ${w}x${h}: passes through ${ponto.map(fmtCoord)}: ${d}`)
      }
      if (p.cat !== 'callouts') {
        for (const [x, y] of pontos) assert.ok(x >= 0 && x <= w && y >= 0 && y <= h, `${p.id} ${w}x${h}: ${x},${y} inside the box`)
      }
    }
  }
})

test('adjust values at their extremes still give finite paths in the format', () => {
  const extremos = [0, 100000, -100000, 250000, 1e20]
  for (const p of ShapePresets.filter((preset) => preset.adj)) {
    for (const [w, h] of TAMANHOS) {
      for (const v of extremos) {
        for (let i = 0; i < p.adj.length; i++) {
          const valores = p.adj.map((padrao, j) => (j === i ? v : padrao))
          const { d } = resolveGeometry(p.id, w, h, valores)
          assert.doesNotMatch(d, /NaN|Infinity|e/, `${p.id} ${valores}`)
          comandos(d)
        }
      }
    }
  }
})

test('the shapes and sizes the library is specified with', () => {
  const casos = [
    ['rect', 100, 50, undefined, 'M0 0H100V50H0Z'],
    ['roundRect', 100, 50, undefined, 'M8.33 0H91.67Q100 0 100 8.33V41.67Q100 50 91.67 50H8.33Q0 50 0 41.67V8.33Q0 0 8.33 0Z'],
    ['roundRect', 100, 50, [100000], 'M25 0H75Q100 0 100 25V25Q100 50 75 50H25Q0 50 0 25V25Q0 0 25 0Z'],
    ['ellipse', 100, 50, undefined, 'M0 25A50 25 0 1 0 100 25A50 25 0 1 0 0 25Z'],
    ['star5', 100, 100, undefined, 'M50 0L61.23 34.55L97.55 34.55L68.16 55.9L79.39 90.45L50 69.1L20.61 90.45L31.84 55.9L2.45 34.55L38.77 34.55Z'],
    ['rightArrow', 200, 100, undefined, 'M0 25L150 25L150 0L200 50L150 100L150 75L0 75Z'],
    ['rightArrow', 40, 100, undefined, 'M0 25L0 25L0 0L40 50L0 100L0 75L0 75Z'],
    ['wedgeRectCallout', 200, 100, undefined, 'M0 0L200 0L200 0L200 100L200 100L83.33 100L58.33 112.5L33.33 100L0 100L0 100L0 0L0 0Z'],
    ['line', 120, 0, undefined, 'M0 0L120 1'],
    ['rightArrow', 200, 100, [30000], 'M0 35L150 35L150 0L200 50L150 100L150 65L0 65Z'],
    ['rightArrow', 200, 100, [null, 30000], 'M0 25L170 25L170 0L200 50L170 100L170 75L0 75Z'],
    ['rightArrow', 200, 100, ['30000', Infinity], 'M0 25L150 25L150 0L200 50L150 100L150 75L0 75Z'],
    ['rightArrow', 200, 100, [], 'M0 25L150 25L150 0L200 50L150 100L150 75L0 75Z'],
    ['nãoExiste', 100, 50, [5], 'M0 0H100V50H0Z'],
    ['custom', 100, 50, undefined, 'M0 0H100V50H0Z'],
    ['rect', 0, -5, undefined, 'M0 0H1V1H0Z'],
    ['rect', NaN, Infinity, undefined, 'M0 0H1V1H0Z'],
  ]
  for (const [geom, w, h, adj, esperado] of casos) {
    assert.equal(resolveGeometry(geom, w, h, adj).d, esperado, `${geom} ${w}x${h} ${JSON.stringify(adj)}`)
  }
  for (const v of [0, 23520, 100000, -50000]) {
    assert.equal(resolveGeometry('mathMultiply', 90, 60, [v]).d, resolveGeometry('mathMultiply', 90, 60).d, 'mathMultiply ignores its value')
  }
  assert.equal(resolveGeometry('round2SameRect', 90, 60, [16667, 50000]).d, resolveGeometry('round2SameRect', 90, 60).d)
})

test('freeforms stretch their own path over the box; unusable ones draw as rectangles', () => {
  const d = 'M0 0L10 0C10 5, 5 10, 0 10Q2 2 0 0Z'
  assert.deepEqual(resolveGeometry('custom', 300, 150, undefined, { d, w: 10, h: 10 }),
    { d, open: false, sx: 30, sy: 15, vw: 10, vh: 10, custom: true })
  assert.deepEqual(resolveGeometry('custom', 300, 150, undefined, { d, w: 0, h: -4 }),
    { d, open: false, sx: 300, sy: 150, vw: 1, vh: 1, custom: true }, 'a size of 0 counts as 1')
  const rect = resolveGeometry('rect', 300, 150)
  for (const ruim of ['M0 0L1 1" onload="x', 'M0 0A1 1 0 0 0 1 1', '<script>', '', '   ', 42, null]) {
    assert.deepEqual(resolveGeometry('custom', 300, 150, undefined, { d: ruim, w: 1, h: 1 }), rect, String(ruim))
  }
  assert.deepEqual(resolveGeometry('rect', 300, 150, undefined, { d, w: 10, h: 10 }), rect, 'a record on a preset is ignored')
})

test('fmtCoord: hundredths, halves upward, shortest form, never an exponent or NaN', () => {
  const casos = [
    [0, '0'], [-0, '0'], [-0.004, '0'], [12.345, '12.35'], [0.125, '0.13'], [-0.125, '-0.12'], [-1.5, '-1.5'],
    [100, '100'], [1 / 3, '0.33'], [2.1, '2.1'], [1e21, '1000000000000000000000'], [-3.25e22, '-32500000000000000000000'],
    [1e308, '1' + '0'.repeat(308)], [NaN, '0'], [Infinity, '0'], [-Infinity, '0'],
  ]
  for (const [x, esperado] of casos) assert.equal(fmtCoord(x), esperado, String(x))
})

test('the catalogue: 63 presets in 8 categories, open outlines, the gallery entries', () => {
  assert.equal(ShapePresets.length, 63)
  assert.equal(new Set(ShapePresets.map((p) => p.id)).size, 63)
  const categorias = shapeCategories.map((c) => c.id)
  assert.deepEqual(categorias, ['lines', 'rect', 'basic', 'arrows', 'equation', 'flow', 'stars', 'callouts'])
  for (const p of ShapePresets) {
    assert.ok(categorias.includes(p.cat), p.id)
    assert.equal(presetById[p.id], p)
    assert.doesNotMatch(p.label, /Zevud/)
  }
  assert.deepEqual(ShapePresets.filter((p) => p.open).map((p) => p.id), ['line', 'leftBracket', 'rightBracket', 'leftBrace', 'rightBrace'])
  assert.equal(presetById.cloudCallout.label, 'Texto Explicativo: Nuvem')
  assert.equal(presetById.toString, undefined)
  assert.deepEqual(presetById.star6.adj, [28868])
  const [linhas, , basicas] = shapeGallery
  assert.deepEqual(linhas.items.map((i) => i.id), ['line', 'lineArrow', 'lineArrow2'])
  assert.deepEqual(basicas.items[0], { id: 'textBox', label: 'Caixa de Texto' })
  assert.equal(basicas.items.length, 1 + ShapePresets.filter((p) => p.cat === 'basic').length)
  // The gallery draws each icon at 14 x 14 from the path with its defaults.
  for (const p of ShapePresets) comandos(p.path(14, 14, p.adj ?? []))
})
