// The search engine of find and replace: the text bodies of a presentation
// in search order (every slide, its elements back to front, a table's cells
// row by row), the matches of a search text in them, and the replacement of
// one match or of every occurrence. It works on the presentation record
// alone; the floating panel (painelLocalizar.js) drives it.

/** Replacements made in one paragraph by `replaceEverywhere` stop at this number. */
export const MAX_SUBSTITUICOES_POR_PARAGRAFO = 10001

/** The searchable bodies, in search order: {slide, el, cell?, body}. */
export function textBodies(pres) {
  const corpos = []
  ;(pres?.slides ?? []).forEach((slide, s) => {
    for (const el of slide?.els ?? []) {
      if (el?.type === 'shape' && el.tx) corpos.push({ slide: s, el: el.id, body: el.tx })
      else if (el?.type === 'table' && Array.isArray(el.cells)) {
        el.cells.forEach((linha, r) => {
          ;(linha ?? []).forEach((celula, c) => {
            if (celula && !celula.merged && celula.tx) corpos.push({ slide: s, el: el.id, cell: [r, c], body: celula.tx })
          })
        })
      }
    }
  })
  return corpos
}

// A field stands for one character of the searchable text; any character
// will do, since an occurrence that covers a field is never taken.
const CAMPO = '\uFFFC'

const comprimentoDoRun = (run) => (run?.fld ? 1 : typeof run?.t === 'string' ? run.t.length : 0)

// Lower case one UTF-16 unit at a time, so offsets stay those of the original text.
function minusculas(texto) {
  const direto = texto.toLowerCase()
  if (direto.length === texto.length) return direto
  let r = ''
  for (const ch of texto) {
    const m = ch.toLowerCase()
    r += m.length === ch.length ? m : ch
  }
  return r
}

/** The paragraph's searchable text (a field counts as one character) and the offsets of its fields. */
export function searchableText(para) {
  let texto = ''
  const campos = []
  for (const run of para?.runs ?? []) {
    if (run?.fld) {
      campos.push(texto.length)
      texto += CAMPO
    } else if (typeof run?.t === 'string') texto += run.t
  }
  return { texto, campos }
}

// The first occurrence of `agulha` at or after `desde` that covers no field, or -1.
function proxima(texto, campos, agulha, desde) {
  let c = texto.indexOf(agulha, desde)
  while (c >= 0 && campos.length > 0 && campos.some((k) => k >= c && k < c + agulha.length)) c = texto.indexOf(agulha, c + 1)
  return c
}

/** Every match of `busca` in search order: {slide, el, cell?, para, start, end}; none for an empty search. */
export function findAll(pres, busca, caseSensitive = false) {
  const agulha = caseSensitive ? String(busca ?? '') : minusculas(String(busca ?? ''))
  if (agulha === '') return []
  const achados = []
  for (const { slide, el, cell, body } of textBodies(pres)) {
    ;(body.paras ?? []).forEach((para, p) => {
      const lido = searchableText(para)
      const texto = caseSensitive ? lido.texto : minusculas(lido.texto)
      for (let c = proxima(texto, lido.campos, agulha, 0); c >= 0; c = proxima(texto, lido.campos, agulha, c + agulha.length)) {
        achados.push(cell ? { slide, el, cell: [...cell], para: p, start: c, end: c + agulha.length } : { slide, el, para: p, start: c, end: c + agulha.length })
      }
    })
  }
  return achados
}

/**
 * Replaces the characters start..end of one paragraph: the replacement goes
 * into the first text run the range overlaps, taking its formatting; fields
 * stay; a run left empty goes. With no run overlapping, the replacement is
 * appended as a run without formatting.
 */
export function spliceParagraph(para, start, end, replacement) {
  const novo = String(replacement ?? '')
  const runs = []
  let pos = 0
  let posto = false
  for (const run of para.runs ?? []) {
    const a = pos
    const b = pos + comprimentoDoRun(run)
    pos = b
    if (run?.fld || b <= start || a >= end) {
      runs.push(run)
      continue
    }
    const t = typeof run.t === 'string' ? run.t : ''
    const texto = t.slice(0, Math.max(0, start - a)) + (posto ? '' : novo) + (end - a < t.length ? t.slice(end - a) : '')
    posto = true
    if (texto !== '') runs.push({ ...run, t: texto })
  }
  if (!posto && novo !== '') runs.push({ t: novo })
  para.runs = runs
}

// The body the match points at, or null when its slide, element or cell has gone.
function corpoDoAchado(pres, achado) {
  const slide = pres?.slides?.[achado?.slide]
  const el = slide?.els?.find((e) => e.id === achado.el)
  if (!el) return null
  if (achado.cell) {
    if (el.type !== 'table') return null
    const celula = el.cells?.[achado.cell[0]]?.[achado.cell[1]]
    return celula && !celula.merged ? celula.tx ?? null : null
  }
  return el.type === 'shape' ? el.tx ?? null : null
}

/** Replaces the match's characters; false (nothing changed) when what it points at has gone. */
export function replaceMatch(pres, achado, replacement) {
  const para = corpoDoAchado(pres, achado)?.paras?.[achado.para]
  if (!para) return false
  spliceParagraph(para, achado.start, achado.end, replacement)
  return true
}

/**
 * Replaces every occurrence of `busca`, going on after each inserted text
 * (a replacement holding the search text is not replaced again), at most
 * 10,001 times in one paragraph; returns the number of replacements.
 */
export function replaceEverywhere(pres, busca, replacement, caseSensitive = false) {
  const agulha = caseSensitive ? String(busca ?? '') : minusculas(String(busca ?? ''))
  if (agulha === '') return 0
  const novo = String(replacement ?? '')
  let total = 0
  for (const { body } of textBodies(pres)) {
    for (const para of body.paras ?? []) {
      let desde = 0
      for (let feitas = 0; feitas < MAX_SUBSTITUICOES_POR_PARAGRAFO; feitas++) {
        const lido = searchableText(para)
        const texto = caseSensitive ? lido.texto : minusculas(lido.texto)
        const c = proxima(texto, lido.campos, agulha, desde)
        if (c < 0) break
        spliceParagraph(para, c, c + agulha.length, novo)
        desde = c + novo.length
        total++
      }
    }
  }
  return total
}

/**
 * How far into the paragraph's shown text (fields as the editor shows them,
 * `textoDoCampo(run)`) the searchable offset `n` lies.
 */
export function shownOffset(para, n, textoDoCampo) {
  let pesquisavel = 0
  let mostrado = 0
  for (const run of para?.runs ?? []) {
    const len = comprimentoDoRun(run)
    const visto = run?.fld ? textoDoCampo(run).length : len
    if (n <= pesquisavel + len) return mostrado + (run?.fld ? (n > pesquisavel ? visto : 0) : n - pesquisavel)
    pesquisavel += len
    mostrado += visto
  }
  return mostrado + Math.max(0, n - pesquisavel)
}
