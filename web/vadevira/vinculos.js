// Links of cells: a stored =HYPERLINK("…") opens its address through the
// system's browser, and only web, mail and telephone addresses do; a file,
// script or program address in a workbook from outside never runs.

const ESQUEMAS = Object.freeze(['http:', 'https:', 'mailto:', 'tel:']);
const HIPERLINK = /^=\s*HYPERLINK\(\s*"((?:[^"]|"")*)"/i;

/** The address a cell's stored content links to, or null (no link, or an address that is not allowed). */
export function destinoDoVinculo(conteudo) {
  if (typeof conteudo !== 'string') return null;
  const m = HIPERLINK.exec(conteudo);
  if (!m) return null;
  const endereco = m[1].replace(/""/g, '"').trim();
  let url;
  try {
    url = new URL(endereco);
  } catch {
    return null;
  }
  return ESQUEMAS.includes(url.protocol) ? endereco : null;
}
