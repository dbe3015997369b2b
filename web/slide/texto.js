// Text bodies of shapes and table cells: making one from plain text, reading
// its text back, working out a paragraph's effective formatting from its own
// settings and its body's defaults, and labelling bullets and numbered lists.
// Drawing the text as HTML is textoHtml.js.

/** Bullet names and their glyphs. */
export const BULLET_GLYPHS = Object.freeze({ disc: '•', circle: '○', square: '▪', dash: '–', arrow: '➢', check: '✓' })

const GLIFOS = new Set(Object.values(BULLET_GLYPHS))

const ALINHAMENTOS = new Set(['l', 'c', 'r', 'j'])

// List levels run from 0 to 8.
const NIVEL_MAXIMO = 8

// Greedy Roman numerals would repeat "m" once per thousand; past this a
// number from a damaged file is written in figures instead.
const MAIOR_ROMANO = 100000

const ROMANOS = [
  [1000, 'm'], [900, 'cm'], [500, 'd'], [400, 'cd'], [100, 'c'], [90, 'xc'],
  [50, 'l'], [40, 'xl'], [10, 'x'], [9, 'ix'], [5, 'v'], [4, 'iv'], [1, 'i'],
]

// Family names of the theme when a theme record lacks them.
const FAMILIA_DE_TITULOS = 'Calibri Light'
const FAMILIA_DE_CORPO = 'Calibri'

/**
 * A text body from plain text: one paragraph per line, one run holding the
 * line (none for an empty line), with `extra` fields laid over.
 */
export function bodyFromText(texto, extra = {}) {
  const paras = String(texto ?? '').split('\n').map((linha) => ({ runs: linha === '' ? [] : [{ t: linha }] }))
  return { paras, ...extra }
}

/** The paragraph's text; a slide-number field reads "‹#›", a date field "‹data›". */
export function paraText(para) {
  return (para?.runs ?? []).map((run) => {
    if (run.fld === 'slidenum') return '‹#›'
    if (run.fld === 'datetime') return '‹data›'
    return run.t ?? ''
  }).join('')
}

/** The body's paragraphs as text, one line each; "" for no body. */
export function bodyText(body) {
  return (body?.paras ?? []).map(paraText).join('\n')
}

/** Whether a run shows something: text or a field. */
export function runTemConteudo(run) {
  return Boolean(run?.fld) || (typeof run?.t === 'string' && run.t !== '')
}

/** True when there is no body or none of its runs has text or is a field. */
export function isBodyEmpty(body) {
  return !(body?.paras ?? []).some((para) => (para?.runs ?? []).some(runTemConteudo))
}

/** The family a font reference names: "major" the theme's heading family, "minor" or nothing its body family. */
export function resolveFont(ref, theme) {
  if (ref === 'major') return theme?.major || FAMILIA_DE_TITULOS
  if (ref == null || ref === '' || ref === 'minor') return theme?.minor || FAMILIA_DE_CORPO
  return String(ref)
}

// A number the model may hold: finite, or nothing. Values of any other kind
// count as not set, so nothing non-finite reaches a style.
function numero(v) {
  return typeof v === 'number' && Number.isFinite(v) ? v : undefined
}

function texto(v) {
  return typeof v === 'string' ? v : undefined
}

/** The paragraph's list level, 0..8; anything that is not a whole number is 0. */
export function nivelDe(para) {
  const lvl = para?.lvl
  return Number.isInteger(lvl) ? Math.min(Math.max(lvl, 0), NIVEL_MAXIMO) : 0
}

/**
 * The effective {al, bu, ml, ind, lh, sb, sa, sz, c, f, b, i} of a paragraph.
 * Alignment, bullet, margins and spacing come from the paragraph, else from
 * the body's `base`; size, colour, family, bold and italic from the base only
 * (runs override those one by one when drawn).
 */
export function resolveParagraph(body, para) {
  const B = body?.base ?? {}
  const p = para ?? {}
  const L = nivelDe(p)
  const buBase = texto(B.bu)
  const comBase = buBase !== undefined && buBase !== 'none'
  const bu = texto(p.bu) ?? buBase ?? 'none'
  const comMarcador = bu !== 'none'

  const mlProprio = numero(p.ml)
  const indProprio = numero(p.ind)
  let ml = mlProprio ?? numero(B.ml) ?? (comBase ? 24 + 48 * L : 48 * L)
  let ind = indProprio ?? numero(B.ind) ?? (comBase ? 24 : 0)
  if (comMarcador && !comBase && mlProprio === undefined) {
    // Bullets turned on where the body has none.
    ml = 24 + 48 * L
    ind = indProprio ?? 24
  } else if (!comMarcador && comBase && mlProprio === undefined && indProprio === undefined) {
    // Bullets turned off where the body has them.
    ml = 48 * L
    ind = 0
  }

  const al = [p.al, B.al].find((v) => ALINHAMENTOS.has(v)) ?? 'l'
  const lh = numero(p.lh) ?? numero(B.lh) ?? 1
  const sb = numero(p.sb) ?? numero(B.sb) ?? (comBase ? (L === 0 ? 10 : 5) : 0)
  const sa = numero(p.sa) ?? numero(B.sa) ?? 0
  const tamanhos = Array.isArray(B.szs) ? B.szs : null
  const sz = (tamanhos ? numero(tamanhos[L]) : undefined) ?? numero(B.sz) ?? 18
  return {
    al, bu, ml, ind, lh, sb, sa, sz,
    c: B.c ?? 'tx1',
    f: B.f ?? 'minor',
    b: B.b === true,
    i: B.i === true,
  }
}

/**
 * One label per paragraph (null for a paragraph without bullet). Numbered
 * lists count per level: a list goes on across deeper paragraphs and starts
 * again after a paragraph of its own or a higher level that is not numbered,
 * or when the numbering format of its level changes.
 */
export function listLabels(body, paras) {
  const contadores = new Map()
  const formatos = new Map()
  const largar = (acima) => {
    for (const nivel of [...contadores.keys()]) if (nivel > acima) contadores.delete(nivel)
  }
  return (paras ?? []).map((para) => {
    const { bu } = resolveParagraph(body, para)
    const L = Number.isInteger(para?.lvl) ? para.lvl : 0
    if (bu.startsWith('n:')) {
      const formato = bu.slice(2)
      largar(L)
      if (formatos.get(L) !== formato) contadores.set(L, 0)
      formatos.set(L, formato)
      const atual = contadores.get(L) ?? 0
      const inicio = Number.isInteger(para?.sn) ? para.sn - 1 : 0
      const valor = (atual !== 0 ? atual : inicio) + 1
      contadores.set(L, valor)
      return numberLabel(formato, valor)
    }
    largar(L - 1)
    if (bu === 'none') return null
    if (Object.hasOwn(BULLET_GLYPHS, bu)) return BULLET_GLYPHS[bu]
    if (bu.startsWith('c:') && bu.length > 2) return String.fromCodePoint(bu.codePointAt(2))
    return '•'
  })
}

/** Whether a label is one of the bullet glyphs (drawn in a symbol family) rather than a number or character. */
export function rotuloEGlifo(rotulo) {
  return GLIFOS.has(rotulo)
}

/**
 * The label of number n in format F: its first character picks the counting
 * ("1" figures, "a"/"A" letters, "i" Roman, anything else upper-case Roman)
 * and the rest follows the number: ("a)", 28) gives "ab)", ("I.", 14) "XIV.".
 */
export function numberLabel(formato, n) {
  const F = String(formato ?? '')
  const k = Number.isFinite(n) ? Math.trunc(n) : 0
  const estilo = F[0]
  let numeral
  if (estilo === '1') numeral = String(k)
  else if (estilo === 'a') numeral = letras(k)
  else if (estilo === 'A') numeral = letras(k).toUpperCase()
  else if (estilo === 'i') numeral = romano(k)
  else numeral = romano(k).toUpperCase()
  return numeral + F.slice(1)
}

// Bijective base 26: 1 a, 26 z, 27 aa.
function letras(n) {
  let saida = ''
  for (let resto = n; resto > 0; resto = Math.floor((resto - 1) / 26)) {
    saida = String.fromCharCode(97 + (resto - 1) % 26) + saida
  }
  return saida
}

function romano(n) {
  if (n > MAIOR_ROMANO) return String(n)
  let saida = ''
  let resto = n
  for (const [valor, simbolo] of ROMANOS) {
    while (resto >= valor) {
      saida += simbolo
      resto -= valor
    }
  }
  return saida
}
