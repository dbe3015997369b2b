// Checks for values read from files, drafts or the clipboard before they reach
// markup or inline styles. The document keeps what it read; only drawing
// filters, so a value that fails here is drawn as if it were absent and is
// still written back unchanged.

// Link targets a slide may open: web pages and e-mail.
const ESQUEMAS_DE_LINK = new Set(['http:', 'https:', 'mailto:'])

// A literal colour of a run or a resolved model colour.
const COR_LITERAL = /^#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/

// Letters, digits, blanks and the punctuation real family names use.
const NOME_DE_FAMILIA = /^[\p{L}\p{M}\p{N} ._\-&+(),!@#]{1,128}$/u

// Outline of a freeform read from a file: absolute moves, lines, cubic and
// quadratic curves and closes, with their numbers.
const DADOS_DE_CAMINHO = /^[MLCQZ0-9eE.,+\- \t\r\n]*$/

// A picture stored in the media map: an image type and Base64 data only.
const ENDERECO_DE_IMAGEM = /^data:image\/[a-z0-9.+-]{1,40};base64,[A-Za-z0-9+/]*={0,2}$/i

/**
 * The address a link may open: the target parsed as an absolute URL whose
 * scheme is http, https or mailto, in the form the browser would follow it.
 * Anything else (javascript:, data:, file:, relative or malformed) gives null.
 */
export function linkSeguro(alvo) {
  if (typeof alvo !== 'string' || alvo.trim() === '') return null
  let url
  try {
    url = new URL(alvo)
  } catch {
    return null
  }
  return ESQUEMAS_DE_LINK.has(url.protocol) ? url.href : null
}

/** A link to a slide of the same presentation: this prefix and the slide's id. */
export const PREFIXO_DE_SALTO = '#slide:'

/** The slide id a link jumps to, or null when it is not a jump inside the presentation. */
export function saltoDeSlide(alvo) {
  if (typeof alvo !== 'string' || !alvo.startsWith(PREFIXO_DE_SALTO)) return null
  const id = alvo.slice(PREFIXO_DE_SALTO.length)
  return id === '' ? null : id
}

/** The colour when it is "#" and three or six hexadecimal digits, else null. */
export function corLiteral(valor) {
  return typeof valor === 'string' && COR_LITERAL.test(valor) ? valor : null
}

/**
 * The family name without quotes and surrounding blanks when what is left is
 * made of letters, digits, blanks and the punctuation of real family names;
 * else null (backslashes, semicolons, braces and the like never reach a style).
 */
export function familiaSegura(nome) {
  if (typeof nome !== 'string') return null
  const limpo = nome.replace(/['"]/g, '').trim()
  return NOME_DE_FAMILIA.test(limpo) ? limpo : null
}

/** The data URL of a stored picture when it is an image in Base64, else null. */
export function enderecoDeImagem(endereco) {
  return typeof endereco === 'string' && ENDERECO_DE_IMAGEM.test(endereco) ? endereco : null
}

/**
 * The path data of a freeform when it holds only the commands M, L, C, Q and Z
 * (upper case) with numbers, commas and blanks between them, else null. What
 * passes cannot leave the attribute it is written into.
 */
export function caminhoSeguro(d) {
  return typeof d === 'string' && DADOS_DE_CAMINHO.test(d) && /\S/.test(d) ? d : null
}
