// The presentation editor's colour picker: the ten theme slots resolved
// against the presentation's theme, five rows of tints and shades of each,
// the standard colours, "Mais Cores…" and the caller's extra rows. A theme
// colour is reported as its reference (accent1, accent1~40, bg1~-5), so it
// follows later theme changes; with `hexOnly` every pick is a hex colour.
import { closePopup, dialog, h, openPopup } from '../shared/uiComum.js'
import { esc } from '../shared/marcacao.js'
import { resolveColor } from './cores.js'
import { S } from './documento.js'

/** Theme slots in palette order. */
export const THEME_SLOTS = Object.freeze(['bg1', 'tx1', 'bg2', 'tx2', 'accent1', 'accent2', 'accent3', 'accent4', 'accent5', 'accent6'])

/** The name each slot shows in its tooltip. */
export const SLOT_NAMES = Object.freeze({
  bg1: 'Plano de Fundo 1', tx1: 'Texto 1', bg2: 'Plano de Fundo 2', tx2: 'Texto 2',
  accent1: 'Ênfase 1', accent2: 'Ênfase 2', accent3: 'Ênfase 3', accent4: 'Ênfase 4', accent5: 'Ênfase 5', accent6: 'Ênfase 6',
})

const TONS_COMUNS = Object.freeze([80, 60, 40, -25, -50])

/** Percentages of the five tint rows of each slot: positive lightens, negative darkens. */
export const SLOT_TINTS = Object.freeze({
  bg1: Object.freeze([-5, -15, -25, -35, -50]),
  tx1: Object.freeze([50, 35, 25, 15, 5]),
  ...Object.fromEntries(THEME_SLOTS.slice(2).map((s) => [s, TONS_COMUNS])),
})

/** The standard colours' row. */
export const STANDARD_COLORS = Object.freeze(['#C00000', '#FF0000', '#FFC000', '#FFFF00', '#92D050', '#00B050', '#00B0F0', '#0070C0', '#002060', '#7030A0'])

/**
 * The swatches of the palette for `theme`, row by row: the slots, the five
 * tint rows, the standard colours. Each swatch is {value, color, title}:
 * `value` is what a pick reports, `color` what it is painted with.
 */
export function paletteRows(theme, hexOnly = false) {
  const slots = THEME_SLOTS.map((slot) => {
    const color = resolveColor(slot, theme)
    return { value: hexOnly ? color : slot, color, title: SLOT_NAMES[slot] }
  })
  const tons = [0, 1, 2, 3, 4].map((k) => THEME_SLOTS.map((slot) => {
    const p = SLOT_TINTS[slot][k]
    const ref = `${slot}~${p}`
    const color = resolveColor(ref, theme)
    const title = `${SLOT_NAMES[slot]}, ${p >= 0 ? `Mais Claro ${p}` : `Mais Escuro ${-p}`}%`
    return { value: hexOnly ? color : ref, color, title }
  }))
  const padrao = STANDARD_COLORS.map((c) => ({ value: c, color: c, title: c }))
  return { slots, tons, padrao }
}

// A press acts, with its default prevented so the text being formatted keeps the focus.
function aoPressionar(el, acao) {
  el.addEventListener('mousedown', (e) => {
    if (e.button !== 0) return
    e.preventDefault()
    e.stopPropagation()
    acao()
  })
}

function item(rotulo, acao, amostra = null) {
  const el = h(`<div class="mi"><span class="ck">${amostra ? '<span class="sw-nulo"></span>' : ''}</span><span class="tx">${esc(rotulo)}</span></div>`)
  if (amostra) el.querySelector('.sw-nulo').style.background = amostra
  aoPressionar(el, acao)
  return el
}

/**
 * Opens the picker below `ancora`. Options: `autoLabel` (a black "automatic"
 * entry) or `noneLabel` (a white "none" entry), both reporting null;
 * `hexOnly`; `onPick(cor)`; `extra` [{label, run}] under the palette.
 * Every choice closes the picker first.
 */
export function openThemePalette(ancora, { autoLabel, noneLabel, hexOnly = false, onPick, extra = [] } = {}) {
  const escolher = (cor) => { closePopup(); onPick?.(cor) }
  const paleta = h('<div class="palette slide-palette"></div>')
  const rotuloNulo = autoLabel || noneLabel
  if (rotuloNulo) paleta.append(item(rotuloNulo, () => escolher(null), autoLabel ? '#000' : '#fff'), h('<div class="msep"></div>'))
  const { slots, tons, padrao } = paletteRows(S.pres?.theme, hexOnly)
  const linha = (amostras) => {
    const el = h('<div class="sws"></div>')
    for (const a of amostras) {
      const botao = h(`<button type="button" class="sw" title="${esc(a.title)}" data-cor="${esc(a.value)}"></button>`)
      botao.style.background = a.color
      aoPressionar(botao, () => escolher(a.value))
      el.append(botao)
    }
    return el
  }
  const tints = h('<div class="tints"></div>')
  for (const l of tons) tints.append(linha(l))
  paleta.append(h('<div class="ph">Cores do Tema</div>'), linha(slots), tints, h('<div class="ph ph-padrao">Cores Padrão</div>'), linha(padrao))
  paleta.append(h('<div class="msep"></div>'), item('Mais Cores…', () => {
    closePopup()
    askCustomColor('Cores').then((cor) => { if (cor) onPick?.(cor) })
  }))
  for (const x of extra ?? []) paleta.append(item(x.label, () => { closePopup(); x.run?.() }))
  openPopup(ancora, paleta)
  return paleta
}

/** The colour dialog: a hex colour, or null when cancelled. */
export async function askCustomColor(titulo, inicial = '#000000') {
  const valor = typeof inicial === 'string' && inicial.length === 7 ? inicial : '#000000'
  const r = await dialog({ title: titulo, fields: [{ id: 'c', label: 'Cor:', type: 'color', value: valor }] })
  return r ? r.c : null
}
