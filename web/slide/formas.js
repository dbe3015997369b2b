// ShapePresets: the 63 preset shapes the editor draws, the eight categories
// the shape gallery shows them in, and the resolver that turns a shape's
// geometry (preset name, adjust values, or a freeform read from a file) into
// SVG path data. Preset names and adjust values are DrawingML's (values in
// 1/100000), carried through files unchanged; each preset is drawn with its
// own simple formula.

import {
  A, C, H, L, M, Q, S, V, Z, arrowPathH, arrowPathV, calloutPath, calloutTip, cloudPath, ellipsePath,
  polyPath, regularPolygonPath, roundRectPath, starPath,
} from './caminhos.js'
import { caminhoSeguro } from './filtros.js'
import { congelar } from './modelo.js'

export {
  arrowPathH, arrowPathV, calloutPath, cloudPath, ellipsePath, fmtCoord, polyPath, regularPolygonPath, roundRectPath, starPath,
} from './caminhos.js'

/** The gallery's categories, in gallery order. */
export const shapeCategories = congelar([
  { id: 'lines', label: 'Linhas' },
  { id: 'rect', label: 'Retângulos' },
  { id: 'basic', label: 'Formas Básicas' },
  { id: 'arrows', label: 'Setas Largas' },
  { id: 'equation', label: 'Formas de Equação' },
  { id: 'flow', label: 'Fluxograma' },
  { id: 'stars', label: 'Estrelas e Faixas' },
  { id: 'callouts', label: 'Textos Explicativos' },
])

// a1, a2 of the notation: a raw value as a fraction.
const f = (v) => v / 100000

const retangulo = (w, h) => M(0, 0) + H(w) + V(h) + H(0) + Z
const losango = (w, h) => polyPath([[w / 2, 0], [w, h / 2], [w / 2, h], [0, h / 2]])
const elipse = (w, h) => ellipsePath(w / 2, h / 2, w / 2, h / 2)
const estrela = (n) => (w, h, [v]) => starPath(n, w, h, v / 50000)
const balao = (tipo) => (w, h, v) => calloutPath(w, h, v, tipo)

// Each row: id, label, category, default values (null for none), path (w, h,
// values) with every value already in place, and `aberta` for outlines that are never filled.
const LINHAS_DA_TABELA = [
  ['line', 'Linha', 'lines', null, (w, h) => M(0, 0) + L(w, h), true],
  ['rect', 'Retângulo', 'rect', null, retangulo],
  ['roundRect', 'Retângulo: Cantos Arredondados', 'rect', [16667], (w, h, [v]) => roundRectPath(w, h, Math.min(w, h) * f(v))],
  ['snip1Rect', 'Retângulo: Um Canto Recortado', 'rect', [16667], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return polyPath([[0, 0], [w - i, 0], [w, i], [w, h], [0, h]])
  }],
  // The second value is kept and written back but does not change the drawing.
  ['round2SameRect', 'Retângulo: Cantos Superiores Arredondados', 'rect', [16667, 0], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return M(i, 0) + H(w - i) + Q(w, 0, w, i) + V(h) + H(0) + V(i) + Q(0, 0, i, 0) + Z
  }],
  ['ellipse', 'Elipse', 'basic', null, elipse],
  ['triangle', 'Triângulo Isósceles', 'basic', [50000], (w, h, [v]) => polyPath([[w * f(v), 0], [w, h], [0, h]])],
  ['rtTriangle', 'Triângulo Retângulo', 'basic', null, (w, h) => polyPath([[0, 0], [w, h], [0, h]])],
  ['parallelogram', 'Paralelogramo', 'basic', [25000], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return polyPath([[i, 0], [w, 0], [w - i, h], [0, h]])
  }],
  ['trapezoid', 'Trapézio', 'basic', [25000], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return polyPath([[i, 0], [w - i, 0], [w, h], [0, h]])
  }],
  ['diamond', 'Losango', 'basic', null, losango],
  ['pentagon', 'Pentágono Regular', 'basic', null, (w, h) => regularPolygonPath(5, w, h)],
  ['hexagon', 'Hexágono', 'basic', [25000], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return polyPath([[i, 0], [w - i, 0], [w, h / 2], [w - i, h], [i, h], [0, h / 2]])
  }],
  ['octagon', 'Octógono', 'basic', [29289], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return polyPath([[i, 0], [w - i, 0], [w, i], [w, h - i], [w - i, h], [i, h], [0, h - i], [0, i]])
  }],
  ['plus', 'Cruz', 'basic', [25000], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return polyPath([[i, 0], [w - i, 0], [w - i, i], [w, i], [w, h - i], [w - i, h - i], [w - i, h], [i, h], [i, h - i], [0, h - i], [0, i], [i, i]])
  }],
  ['heart', 'Coração', 'basic', null, (w, h) =>
    M(w / 2, h) + C(-0.1 * w, 0.55 * h, 0.05 * w, -0.05 * h, w / 2, 0.28 * h) + C(0.95 * w, -0.05 * h, 1.1 * w, 0.55 * h, w / 2, h) + Z],
  ['lightningBolt', 'Raio', 'basic', null, (w, h) => polyPath([
    [0.39 * w, 0], [0.78 * w, 0.33 * h], [0.6 * w, 0.38 * h], [w, 0.78 * h], [0.45 * w, 0.52 * h],
    [0.57 * w, 0.47 * h], [0, 0.2 * h], [0.22 * w, 0.1 * h], [0.3 * w, 0.17 * h],
  ])],
  ['moon', 'Lua', 'basic', [50000], (w, h, [v]) => {
    const i = w * f(v)
    return M(w, h) + A(w, h / 2, 0, 1, w, 0) + A(Math.max(1, w - i), h / 2, 0, 0, w, h) + Z
  }],
  ['smileyFace', 'Rosto Sorridente', 'basic', null, (w, h) =>
    elipse(w, h) + ellipsePath(0.34 * w, 0.38 * h, 0.05 * w, 0.07 * h) + ellipsePath(0.66 * w, 0.38 * h, 0.05 * w, 0.07 * h) +
    M(0.25 * w, 0.6 * h) + Q(0.5 * w, 0.9 * h, 0.75 * w, 0.6 * h)],
  ['cloud', 'Nuvem', 'basic', null, cloudPath],
  ['frame', 'Moldura', 'basic', [12500], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return retangulo(w, h) + M(i, i) + V(h - i) + H(w - i) + V(i) + Z
  }],
  ['donut', 'Rosca', 'basic', [25000], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return elipse(w, h) + ellipsePath(w / 2, h / 2, Math.max(1, w / 2 - i), Math.max(1, h / 2 - i))
  }],
  // The second subpath is the visible front rim of the top.
  ['can', 'Cilindro', 'basic', [25000], (w, h, [v]) => {
    const i = (Math.min(w, h) * f(v)) / 2
    return M(0, i) + A(w / 2, i, 0, 1, w, i) + V(h - i) + A(w / 2, i, 0, 1, 0, h - i) + Z + M(0, i) + A(w / 2, i, 0, 0, w, i)
  }],
  ['cube', 'Cubo', 'basic', [25000], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return polyPath([[0, i], [i, 0], [w, 0], [w, h - i], [w - i, h], [0, h]]) + M(0, i) + H(w - i) + V(h) + M(w - i, i) + L(w, 0)
  }],
  ['foldedCorner', 'Canto Dobrado', 'basic', [16667], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return polyPath([[0, 0], [w, 0], [w, h - i], [w - i, h], [0, h]]) + M(w - i, h) + V(h - i) + H(w)
  }],
  ['leftBracket', 'Colchete Esquerdo', 'basic', null, (w, h) => M(w, 0) + H(0.3 * w) + V(h) + H(w), true],
  ['rightBracket', 'Colchete Direito', 'basic', null, (w, h) => M(0, 0) + H(0.7 * w) + V(h) + H(0), true],
  ['leftBrace', 'Chave Esquerda', 'basic', null, (w, h) =>
    M(w, 0) + Q(0.5 * w, 0, 0.5 * w, 0.15 * h) + V(0.4 * h) + Q(0.5 * w, 0.5 * h, 0, 0.5 * h) +
    Q(0.5 * w, 0.5 * h, 0.5 * w, 0.6 * h) + V(0.85 * h) + Q(0.5 * w, h, w, h), true],
  ['rightBrace', 'Chave Direita', 'basic', null, (w, h) =>
    M(0, 0) + Q(0.5 * w, 0, 0.5 * w, 0.15 * h) + V(0.4 * h) + Q(0.5 * w, 0.5 * h, w, 0.5 * h) +
    Q(0.5 * w, 0.5 * h, 0.5 * w, 0.6 * h) + V(0.85 * h) + Q(0.5 * w, h, 0, h), true],
  ['rightArrow', 'Seta para a Direita', 'arrows', [50000, 50000], (w, h, v) => arrowPathH(w, h, v, 'right')],
  ['leftArrow', 'Seta para a Esquerda', 'arrows', [50000, 50000], (w, h, v) => arrowPathH(w, h, v, 'left')],
  ['upArrow', 'Seta para Cima', 'arrows', [50000, 50000], (w, h, v) => arrowPathV(w, h, v, 'up')],
  ['downArrow', 'Seta para Baixo', 'arrows', [50000, 50000], (w, h, v) => arrowPathV(w, h, v, 'down')],
  ['leftRightArrow', 'Seta para a Esquerda e para a Direita', 'arrows', [50000, 50000], (w, h, [v1, v2]) => {
    const t = h * f(v1)
    const k = Math.min(w / 2, h * f(v2))
    const s = (h - t) / 2
    return polyPath([[0, h / 2], [k, 0], [k, s], [w - k, s], [w - k, 0], [w, h / 2], [w - k, h], [w - k, s + t], [k, s + t], [k, h]])
  }],
  ['upDownArrow', 'Seta para Cima e para Baixo', 'arrows', [50000, 50000], (w, h, [v1, v2]) => {
    const t = w * f(v1)
    const k = Math.min(h / 2, w * f(v2))
    const s = (w - t) / 2
    return polyPath([[w / 2, 0], [w, k], [s + t, k], [s + t, h - k], [w, h - k], [w / 2, h], [0, h - k], [s, h - k], [s, k], [0, k]])
  }],
  ['chevron', 'Divisa', 'arrows', [50000], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return polyPath([[0, 0], [w - i, 0], [w, h / 2], [w - i, h], [0, h], [i, h / 2]])
  }],
  ['homePlate', 'Seta: Pentágono', 'arrows', [50000], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return polyPath([[0, 0], [w - i, 0], [w, h / 2], [w - i, h], [0, h]])
  }],
  ['notchedRightArrow', 'Seta Chanfrada para a Direita', 'arrows', [50000, 50000], (w, h, [v1, v2]) => {
    const t = h * f(v1)
    const k = Math.min(w, h * f(v2))
    const s = (h - t) / 2
    return polyPath([[0, s], [w - k, s], [w - k, 0], [w, h / 2], [w - k, h], [w - k, s + t], [0, s + t], [t / 2, h / 2]])
  }],
  ['mathPlus', 'Adição', 'equation', [23520], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    const [x1, x2, y1, y2] = [(w - i) / 2, (w + i) / 2, (h - i) / 2, (h + i) / 2]
    return polyPath([
      [x1, 0.1 * h], [x2, 0.1 * h], [x2, y1], [0.9 * w, y1], [0.9 * w, y2], [x2, y2],
      [x2, 0.9 * h], [x1, 0.9 * h], [x1, y2], [0.1 * w, y2], [0.1 * w, y1], [x1, y1],
    ])
  }],
  ['mathMinus', 'Subtração', 'equation', [23520], (w, h, [v]) => {
    const i = Math.min(w, h) * f(v)
    return polyPath([[0.1 * w, (h - i) / 2], [0.9 * w, (h - i) / 2], [0.9 * w, (h + i) / 2], [0.1 * w, (h + i) / 2]])
  }],
  // The value is kept and written back but does not change the drawing.
  ['mathMultiply', 'Multiplicação', 'equation', [23520], (w, h) => {
    const k = 0.12 * Math.min(w, h)
    const [cx, cy] = [w / 2, h / 2]
    return polyPath([
      [0.12 * w + k, 0.12 * h], [cx, cy - 1.4 * k], [0.88 * w - k, 0.12 * h], [0.88 * w, 0.12 * h + k],
      [cx + 1.4 * k, cy], [0.88 * w, 0.88 * h - k], [0.88 * w - k, 0.88 * h], [cx, cy + 1.4 * k],
      [0.12 * w + k, 0.88 * h], [0.12 * w, 0.88 * h - k], [cx - 1.4 * k, cy], [0.12 * w, 0.12 * h + k],
    ])
  }],
  ['mathEqual', 'Igual', 'equation', [23520], (w, h, [v]) => {
    const i = 0.7 * Math.min(w, h) * f(v)
    const g = 0.1 * h
    return polyPath([[0.1 * w, h / 2 - g - i], [0.9 * w, h / 2 - g - i], [0.9 * w, h / 2 - g], [0.1 * w, h / 2 - g]]) +
      polyPath([[0.1 * w, h / 2 + g], [0.9 * w, h / 2 + g], [0.9 * w, h / 2 + g + i], [0.1 * w, h / 2 + g + i]])
  }],
  ['flowChartProcess', 'Fluxograma: Processo', 'flow', null, retangulo],
  ['flowChartAlternateProcess', 'Fluxograma: Processo Alternativo', 'flow', null, (w, h) => roundRectPath(w, h, 0.167 * Math.min(w, h))],
  ['flowChartDecision', 'Fluxograma: Decisão', 'flow', null, losango],
  ['flowChartInputOutput', 'Fluxograma: Dados', 'flow', null, (w, h) => polyPath([[0.2 * w, 0], [w, 0], [0.8 * w, h], [0, h]])],
  ['flowChartTerminator', 'Fluxograma: Terminação', 'flow', null, (w, h) => {
    const n = Math.min(h / 2, w / 2)
    return M(n, 0) + H(w - n) + A(n, h / 2, 0, 1, w - n, h) + H(n) + A(n, h / 2, 0, 1, n, 0) + Z
  }],
  ['flowChartDocument', 'Fluxograma: Documento', 'flow', null, (w, h) =>
    M(0, 0) + H(w) + V(0.82 * h) + C(0.75 * w, 0.62 * h, 0.5 * w, 1.05 * h, 0, 0.85 * h) + Z],
  ['flowChartPredefinedProcess', 'Fluxograma: Processo Predefinido', 'flow', null, (w, h) =>
    retangulo(w, h) + M(0.125 * w, 0) + V(h) + M(0.875 * w, 0) + V(h)],
  ['flowChartConnector', 'Fluxograma: Conector', 'flow', null, elipse],
  ['flowChartPreparation', 'Fluxograma: Preparação', 'flow', null, (w, h) =>
    polyPath([[0.2 * w, 0], [0.8 * w, 0], [w, h / 2], [0.8 * w, h], [0.2 * w, h], [0, h / 2]])],
  ['star4', 'Estrela: 4 Pontas', 'stars', [12500], estrela(4)],
  ['star5', 'Estrela: 5 Pontas', 'stars', [19098], estrela(5)],
  ['star6', 'Estrela: 6 Pontas', 'stars', [28868], estrela(6)],
  ['star8', 'Estrela: 8 Pontas', 'stars', [37500], estrela(8)],
  ['star10', 'Estrela: 10 Pontas', 'stars', [42533], estrela(10)],
  ['star12', 'Estrela: 12 Pontas', 'stars', [37500], estrela(12)],
  ['star16', 'Estrela: 16 Pontas', 'stars', [37500], estrela(16)],
  ['wave', 'Onda', 'stars', [12500], (w, h, [v]) => {
    const i = h * f(v)
    return M(0, i) + C(0.25 * w, -i, 0.25 * w, 3 * i, 0.5 * w, i) + S(0.75 * w, -i, w, i) + V(h - i) +
      C(0.75 * w, h + i, 0.75 * w, h - 3 * i, 0.5 * w, h - i) + S(0.25 * w, h + i, 0, h - i) + Z
  }],
  ['wedgeRectCallout', 'Texto Explicativo: Retângulo', 'callouts', [-20833, 62500], balao('rect')],
  ['wedgeRoundRectCallout', 'Texto Explicativo: Retângulo Arredondado', 'callouts', [-20833, 62500], balao('round')],
  ['wedgeEllipseCallout', 'Texto Explicativo: Oval', 'callouts', [-20833, 62500], balao('ellipse')],
  ['cloudCallout', 'Texto Explicativo: Nuvem', 'callouts', [-20833, 62500], (w, h, v) => {
    const [px, py] = calloutTip(w, h, v)
    return cloudPath(w, 0.8 * h) +
      ellipsePath(w / 2 + (px - w / 2) * 0.35, 0.8 * h + (py - 0.8 * h) * 0.3, 0.04 * w, 0.03 * h) +
      ellipsePath(px, py, 0.025 * w, 0.02 * h)
  }],
]

// The value at each position: the element's when it is a finite number, else
// that position's default (a one-value list on a two-value preset keeps the
// second default; a damaged entry draws as if it were missing).
function valoresNoLugar(valores, padroes) {
  const lista = Array.isArray(valores) ? valores : []
  return padroes.map((padrao, i) => (typeof lista[i] === 'number' && Number.isFinite(lista[i]) ? lista[i] : padrao))
}

function preset([id, label, cat, adj, desenhar, aberta]) {
  const padroes = adj ?? []
  return {
    id, label, cat,
    ...(aberta ? { open: true } : {}),
    ...(adj ? { adj } : {}),
    path: (w, h, valores) => desenhar(w, h, valoresNoLugar(valores, padroes)),
  }
}

/** The 63 preset records, in gallery order: {id, label, cat, open?, adj?, path(w, h, values)}. */
export const ShapePresets = congelar(LINHAS_DA_TABELA.map(preset))

/** The presets by id (no inherited keys, so any text can be looked up). */
export const presetById = Object.freeze(Object.assign(Object.create(null), ...ShapePresets.map((p) => ({ [p.id]: p }))))

/**
 * What the shape gallery and menu offer per category: the lines category as
 * a plain line and the two arrow lines the shape factory makes, and the basic
 * shapes after the text box entry.
 */
export const shapeGallery = congelar(shapeCategories.map((categoria) => {
  if (categoria.id === 'lines') {
    return { ...categoria, items: [{ id: 'line', label: 'Linha' }, { id: 'lineArrow', label: 'Seta de Linha' }, { id: 'lineArrow2', label: 'Seta de Duas Pontas' }] }
  }
  const items = ShapePresets.filter((p) => p.cat === categoria.id).map(({ id, label }) => ({ id, label }))
  return { ...categoria, items: categoria.id === 'basic' ? [{ id: 'textBox', label: 'Caixa de Texto' }, ...items] : items }
}))

// A size the paths are computed on: at least 1, and 1 for anything not a finite number.
const medida = (v) => (Number.isFinite(v) ? Math.max(1, v) : 1)

// The size of a freeform's own space: a size of 0 (or a damaged one) counts as 1.
const tamanhoProprio = (v) => (Number.isFinite(v) && v > 0 ? v : 1)

/**
 * The outline of a shape element as {d, open, sx, sy, vw, vh, custom}: a
 * freeform's own path stretched over the w x h box, or the preset's path
 * computed on the box (each side at least 1). sx and sy scale the path's
 * space to the box; vw by vh is the size of that space (the SVG view box);
 * `custom` tells a freeform. An unknown preset draws as a rectangle; a
 * freeform without a usable record (or with path data that is not plain M,
 * L, C, Q and Z) falls back to the preset lookup. Never throws.
 */
export function resolveGeometry(geom, w, h, adj, custom) {
  const d = geom === 'custom' ? caminhoSeguro(custom?.d) : null
  if (d) {
    const vw = tamanhoProprio(custom.w)
    const vh = tamanhoProprio(custom.h)
    return { d, open: false, sx: w / vw, sy: h / vh, vw, vh, custom: true }
  }
  const p = (typeof geom === 'string' && presetById[geom]) || presetById.rect
  const valores = Array.isArray(adj) && adj.length > 0 ? adj : p.adj ?? []
  const vw = medida(w)
  const vh = medida(h)
  return { d: p.path(vw, vh, valores), open: p.open === true, sx: 1, sy: 1, vw, vh, custom: false }
}
