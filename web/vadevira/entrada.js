// Typed entry: what a text typed into a cell becomes (parseEntry), and the
// text a cell shows in the editor and the formula bar (editTextOf), both in
// the user's Portuguese forms.
import { parseTypedValue, textContent, needsApostrophe, formatValue, isDateFormat, isTimeFormat, round15 } from './formatos.js';
import { parseFormula, FormulaSyntaxError } from './formula.js';
import { displayToInternal, internalToDisplay } from './traducao.js';

/** The message shown when a typed formula does not parse. */
export const MSG_FORMULA_INVALIDA = 'Há um problema com esta fórmula.\n\n'
  + 'Não está tentando digitar uma fórmula? Quando o primeiro caractere é um sinal de igual (=) ou de subtração (-), '
  + 'o Corvalindo Vadevira considera que é uma fórmula.';

// HOJE( or AGORA( after a word boundary, in any case.
const RE_HOJE_AGORA = /(?<![\p{L}\p{N}_.$])(?:HOJE|AGORA)\s*\(/iu;
const RE_DATA = /^=\s*DATA\s*\(/iu;

// Syntax alone: a sheet the formula names need not exist yet.
function validarSintaxe(formula) {
  try {
    parseFormula(formula, 0, () => -1);
    return true;
  } catch (e) {
    if (e instanceof FormulaSyntaxError || (e instanceof RangeError && /call stack/i.test(e.message))) return false;
    throw e;
  }
}

/**
 * What a typed text becomes: {content, fmt?} with the content to store (null
 * clears the cell; a formula in the internal form; a number, boolean or text)
 * and the format the entry implies, or {error} with the message for a formula
 * that does not parse. `validar` checks an internal formula (the workbook
 * passes its engine's check); by default the formula's syntax is checked.
 */
export function parseEntry(text, { validar = validarSintaxe } = {}) {
  const s = String(text ?? '');
  if (s === '') return { content: null };
  if (s[0] === '=' && s.length > 1) {
    const interna = displayToInternal(s);
    if (!validar(interna)) return { error: MSG_FORMULA_INVALIDA };
    if (RE_HOJE_AGORA.test(s)) return { content: interna, fmt: /AGORA/i.test(s) ? 'dd/mm/yyyy hh:mm' : 'dd/mm/yyyy' };
    if (RE_DATA.test(s)) return { content: interna, fmt: 'dd/mm/yyyy' };
    return { content: interna };
  }
  if (s[0] === "'") return { content: s };
  const lido = parseTypedValue(s);
  if (lido) return lido.fmt ? { content: lido.value, fmt: lido.fmt } : { content: lido.value };
  return { content: textContent(s) };
}

function numeroEditavel(x) {
  return String(round15(x)).replace('.', ',');
}

/**
 * The edit text of a stored content `raw` (as the engine serialises it) in a
 * cell whose number format is `nf`: formulas in the display form, texts
 * without the apostrophe they no longer need, numbers so that typing the text
 * back gives the same value.
 */
export function editText(raw, nf) {
  if (raw === null || raw === undefined) return '';
  if (typeof raw === 'boolean') return raw ? 'VERDADEIRO' : 'FALSO';
  if (typeof raw === 'string') {
    if (raw[0] === '=') return internalToDisplay(raw);
    if (raw[0] === "'") {
      const resto = raw.slice(1);
      return needsApostrophe(resto) ? raw : resto;
    }
    return raw;
  }
  if (typeof raw !== 'number' || !Number.isFinite(raw)) return '';
  if (nf && isDateFormat(nf)) {
    let codigo;
    if (isTimeFormat(nf)) codigo = raw > 0 && raw < 1 ? 'hh:mm:ss' : 'dd/mm/yyyy hh:mm:ss';
    else codigo = Number.isInteger(raw) ? 'dd/mm/yyyy' : 'dd/mm/yyyy hh:mm:ss';
    const texto = formatValue(raw, codigo).text;
    // A number that is no date (negative, or past 9999) is edited as a number.
    return texto.startsWith('#') ? numeroEditavel(raw) : texto;
  }
  if (nf && nf.includes('%')) return String(Number((raw * 100).toPrecision(12))).replace('.', ',') + '%';
  return numeroEditavel(raw);
}

/** The edit text of cell (r, c) of a sheet of the workbook model `book`. */
export function editTextOf(book, sheet, r, c) {
  return editText(book.raw(sheet, r, c), book.styleAt(sheet, r, c).nf);
}
