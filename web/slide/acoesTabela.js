// Table primitives of the slide actions: inserting and deleting rows and
// columns around merged regions, merging and splitting cells and resizing a
// table as a whole. Each works on the table record in place and keeps its
// width and height equal to the sums of its columns and rows.

import { DEFAULT_INSETS, deepCopy } from './modelo.js'
import { runTemConteudo } from './texto.js'

/** Smallest column width and row height a resize leaves, in pixels. */
export const MENOR_FAIXA = 12

const soma = (lista) => lista.reduce((s, v) => s + v, 0)

function recalcular(t) {
  t.w = soma(t.cols)
  t.h = soma(t.rows)
}

const rs = (c) => c.rs ?? 1
const cs = (c) => c.cs ?? 1

function fixarSpan(cel, campo, valor) {
  if (valor > 1) cel[campo] = valor
  else delete cel[campo]
}

/** [row, col] of the anchor of cell (r, c): itself when uncovered or when no region covers it. */
export function anchorOf(t, r, c) {
  if (!t.cells[r]?.[c]?.merged) return [r, c]
  for (let i = r; i >= 0; i--) {
    for (let j = c; j >= 0; j--) {
      const cel = t.cells[i][j]
      if (!cel.merged && i + rs(cel) > r && j + cs(cel) > c) return [i, j]
    }
  }
  return [r, c]
}

// A new empty cell in the look of the neighbour it is made from.
function novaCelula(vizinha) {
  return {
    tx: {
      paras: [{ runs: [] }], anchor: vizinha?.tx?.anchor ?? 'm', ins: [...DEFAULT_INSETS],
      base: vizinha?.tx?.base ? deepCopy(vizinha.tx.base) : { sz: 18 },
    },
  }
}

/** Inserts an empty row at index i (0..rows). */
export function insertRow(t, i) {
  const n = t.rows.length
  const modelo = t.cells[Math.min(i, n - 1)] ?? []
  const linha = t.cols.map((_, c) => novaCelula(modelo[c]))
  if (i > 0 && i < n) {
    const crescidas = new Set()
    for (let c = 0; c < t.cols.length; c++) {
      const [ar, ac] = anchorOf(t, i, c)
      if (ar >= i) continue
      const ancora = t.cells[ar][ac]
      if (ar + rs(ancora) <= i) continue
      linha[c].merged = true
      if (!crescidas.has(ancora)) {
        crescidas.add(ancora)
        ancora.rs = rs(ancora) + 1
      }
    }
  }
  t.cells.splice(i, 0, linha)
  t.rows.splice(i, 0, t.rows[Math.min(i, n - 1)] ?? 48)
  recalcular(t)
}

/** Inserts an empty column at index j (0..columns). */
export function insertCol(t, j) {
  const n = t.cols.length
  const origem = Math.min(j, n - 1)
  const novas = t.cells.map((linha) => novaCelula(linha[origem]))
  if (j > 0 && j < n) {
    const crescidas = new Set()
    for (let r = 0; r < t.rows.length; r++) {
      const [ar, ac] = anchorOf(t, r, j)
      if (ac >= j) continue
      const ancora = t.cells[ar][ac]
      if (ac + cs(ancora) <= j) continue
      novas[r].merged = true
      if (!crescidas.has(ancora)) {
        crescidas.add(ancora)
        ancora.cs = cs(ancora) + 1
      }
    }
  }
  t.cells.forEach((linha, r) => linha.splice(j, 0, novas[r]))
  t.cols.splice(j, 0, t.cols[origem] ?? 120)
  recalcular(t)
}

// The cell that takes over a region whose anchor row or column goes away.
function herdar(de, para) {
  para.tx = de.tx
  if (de.fill !== undefined) para.fill = de.fill
  else delete para.fill
  delete para.merged
}

/** Deletes row i; false, with nothing changed, for a one-row table. */
export function deleteRow(t, i) {
  if (t.rows.length <= 1) return false
  for (let c = 0; c < t.cols.length; c++) {
    const cel = t.cells[i][c]
    if (!cel.merged && rs(cel) > 1 && t.cells[i + 1]?.[c]) {
      const abaixo = t.cells[i + 1][c]
      herdar(cel, abaixo)
      fixarSpan(abaixo, 'cs', cs(cel))
      fixarSpan(abaixo, 'rs', rs(cel) - 1)
      for (let k = 1; k < cs(cel); k++) if (t.cells[i + 1][c + k]) t.cells[i + 1][c + k].merged = true
    } else if (cel.merged) {
      const [ar, ac] = anchorOf(t, i, c)
      if (ar < i && ac === c) fixarSpan(t.cells[ar][ac], 'rs', rs(t.cells[ar][ac]) - 1)
    }
  }
  t.cells.splice(i, 1)
  t.rows.splice(i, 1)
  recalcular(t)
  return true
}

/** Deletes column j; false, with nothing changed, for a one-column table. */
export function deleteCol(t, j) {
  if (t.cols.length <= 1) return false
  for (let r = 0; r < t.rows.length; r++) {
    const cel = t.cells[r][j]
    if (!cel.merged && cs(cel) > 1 && t.cells[r][j + 1]) {
      const direita = t.cells[r][j + 1]
      herdar(cel, direita)
      fixarSpan(direita, 'rs', rs(cel))
      fixarSpan(direita, 'cs', cs(cel) - 1)
      for (let k = 1; k < rs(cel); k++) if (t.cells[r + k]?.[j + 1]) t.cells[r + k][j + 1].merged = true
    } else if (cel.merged) {
      const [ar, ac] = anchorOf(t, r, j)
      if (ac < j && ar === r) fixarSpan(t.cells[ar][ac], 'cs', cs(t.cells[ar][ac]) - 1)
    }
  }
  for (const linha of t.cells) linha.splice(j, 1)
  t.cols.splice(j, 1)
  recalcular(t)
  return true
}

const temTexto = (para) => (para?.runs ?? []).some(runTemConteudo)

/** Merges the cells of rows r1..r2 and columns c1..c2 (inclusive, r1 <= r2, c1 <= c2) into one region. */
export function mergeRange(t, r1, c1, r2, c2) {
  if (r1 === r2 && c1 === c2) return
  const ancora = t.cells[r1][c1]
  const juntos = [...(ancora.tx?.paras ?? [])]
  for (let r = r1; r <= r2; r++) {
    for (let c = c1; c <= c2; c++) {
      const cel = t.cells[r][c]
      if ((r === r1 && c === c1) || cel.merged) continue
      juntos.push(...(cel.tx?.paras ?? []).filter(temTexto))
    }
  }
  const paras = juntos.filter((p, k) => k === 0 || (p.runs ?? []).length > 0)
  ancora.tx ??= novaCelula().tx
  ancora.tx.paras = paras.length > 0 ? deepCopy(paras) : [{ runs: [] }]
  for (let r = r1; r <= r2; r++) {
    for (let c = c1; c <= c2; c++) {
      if (r === r1 && c === c1) continue
      const cel = t.cells[r][c]
      cel.merged = true
      delete cel.rs
      delete cel.cs
    }
  }
  delete ancora.merged
  fixarSpan(ancora, 'cs', c2 - c1 + 1)
  fixarSpan(ancora, 'rs', r2 - r1 + 1)
}

/** Splits the merged region covering cell (r, c); every cell shows its own text again. */
export function splitAt(t, r, c) {
  const [ar, ac] = anchorOf(t, r, c)
  const ancora = t.cells[ar][ac]
  if (rs(ancora) === 1 && cs(ancora) === 1) return
  for (let i = ar; i < ar + rs(ancora); i++) {
    for (let j = ac; j < ac + cs(ancora); j++) if (t.cells[i]?.[j]) delete t.cells[i][j].merged
  }
  delete ancora.rs
  delete ancora.cs
}

/** Scales the columns to total width W and the rows to total height H, none below 12 px. */
export function resizeTable(t, W, H) {
  const largura = soma(t.cols) || 1
  const altura = soma(t.rows) || 1
  t.cols = t.cols.map((v) => Math.max(MENOR_FAIXA, (v * W) / largura))
  t.rows = t.rows.map((v) => Math.max(MENOR_FAIXA, (v * H) / altura))
  recalcular(t)
}
