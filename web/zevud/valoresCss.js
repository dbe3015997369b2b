// Checks for values that end up inside inline styles. Documents and pasted
// markup are outside input: a colour must be a colour and a font name a font
// name, or a crafted value could add declarations of its own.

const COR_HEX = /^#(?:[0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/;
const COR_FUNCAO = /^(?:rgba?|hsla?)\(\s*[0-9.%+\-]+(?:\s*[,/ ]\s*[0-9.%+\-]+){2,3}\s*\)$/i;
const COR_NOME = /^[a-zA-Z]{3,24}$/;
const NOME_FONTE = /^[\p{L}\p{N} ._\-&+()]{1,64}$/u;
const COMPRIMENTO = /^\d{1,4}(?:\.\d{1,4})?(?:pt|px|cm|mm|in|em|%)?$/;
const ALINHAMENTO_VERTICAL = new Set(['top', 'middle', 'bottom', 'baseline']);
const ESTILO_LISTA = new Set(['disc', 'circle', 'square']);

/** The colour when it is a plain CSS colour (hex, rgb()/hsl() or a name), else null. */
export function corValida(valor) {
  if (typeof valor !== 'string') return null;
  const v = valor.trim();
  return COR_HEX.test(v) || COR_FUNCAO.test(v) || COR_NOME.test(v) ? v : null;
}

/**
 * The font name without quotes, backslashes and semicolons, when what is
 * left is made of letters, digits, blanks and the punctuation real font
 * names use; else null.
 */
export function fonteValida(valor) {
  if (typeof valor !== 'string') return null;
  const v = valor.replace(/['"\\;]/g, '').trim();
  return NOME_FONTE.test(v) ? v : null;
}

/** A bare number or a number with a CSS length unit; else null. */
export function comprimentoValido(valor) {
  if (typeof valor === 'number') return Number.isFinite(valor) ? String(valor) : null;
  if (typeof valor !== 'string') return null;
  const v = valor.trim();
  return COMPRIMENTO.test(v) ? v : null;
}

/** A vertical alignment keyword for table cells; else null. */
export function alinhamentoVerticalValido(valor) {
  return ALINHAMENTO_VERTICAL.has(valor) ? valor : null;
}

/** A bullet style keyword ("disc", "circle", "square"); else null. */
export function estiloListaValido(valor) {
  return ESTILO_LISTA.has(valor) ? valor : null;
}
