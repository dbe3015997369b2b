// The text forms numbers and words take in slide markup: pixel lengths,
// plain numbers, attribute values, and the reading of a number the document
// may or may not hold.

import { fmtCoord } from './caminhos.js'

/** The number when it is a finite number, else `padrao`: nothing non-finite reaches the markup. */
export function numero(v, padrao = 0) {
  return typeof v === 'number' && Number.isFinite(v) ? v : padrao
}

/** A length in pixels: rounded to the hundredth (halves upward), shortest form, "px" (12.345 gives "12.35px"). */
export function fmtPx(v) {
  return fmtCoord(v) + 'px'
}

/** A number unrounded, in the shortest form that reads back as the same number; "0" when not finite. */
export function fmtNum(v) {
  return Number.isFinite(v) ? String(v) : '0'
}

/** An attribute value: &, the double quote and < as entities. */
export function escAttr(texto) {
  return String(texto ?? '').replaceAll('&', '&amp;').replaceAll('"', '&quot;').replaceAll('<', '&lt;')
}

/**
 * A ribbon field's text as a number: the first comma is the decimal point,
 * every character but digits, points and minus signs is dropped, and what is
 * left is read as a decimal; no number at all, or a text that is not one
 * number ("1.2.3", "-"), reads as 0. A run of digits too long for a number
 * reads as Infinity, which each field's bounds then meet.
 */
export function readFieldNumber(texto) {
  const limpo = String(texto ?? '').replace(',', '.').replace(/[^0-9.-]/g, '')
  return /^-?(\d+\.?\d*|\.\d+)$/.test(limpo) ? Number(limpo) : 0
}

/** A number as the ribbon shows it: at most `casas` decimals, with a decimal comma (10,5). */
export function decimalComma(v, casas = 2) {
  const f = 10 ** casas
  return String(Math.round(v * f) / f).replace('.', ',')
}
