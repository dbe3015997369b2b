// Files dragged from another program (a file manager, a mail client) reach
// the desktop's web view with no file: the page reads the file itself from
// its path, as it does with the file named on the command line. WebKitGTK
// keeps the list of addresses (text/uri-list) from the page and hands only
// an HTML link whose text is the file's address, so the addresses are taken
// from either.

/**
 * The addresses of a drop as a text/uri-list: the list itself when the web
 * view gives it, else the file addresses written in its HTML.
 * @param {string} lista
 * @param {string} html
 * @returns {string}
 */
export function enderecosSoltos(lista, html) {
  if (String(lista ?? '').trim()) return String(lista);
  const achados = String(html ?? '').match(/file:\/\/[^\s"'<>]+/g) ?? [];
  return achados.map((e) => e.replace(/&amp;/g, '&')).join('\n');
}

/**
 * The local path of the first address in a text/uri-list whose name ends in
 * one of `extensoes` (lower case, no dot); null when there is none. Only
 * file addresses of this machine count (no host, or "localhost"); lines
 * starting with "#" are comments.
 * @param {string} lista
 * @param {readonly string[]} extensoes
 * @returns {string|null}
 */
export function caminhoSolto(lista, extensoes) {
  for (const linha of String(lista ?? '').split(/\r?\n/)) {
    const texto = linha.trim();
    if (!texto || texto.startsWith('#')) continue;
    let endereco;
    try {
      endereco = new URL(texto);
    } catch {
      continue;
    }
    if (endereco.protocol !== 'file:' || (endereco.hostname !== '' && endereco.hostname !== 'localhost')) continue;
    let caminho;
    try {
      caminho = decodeURIComponent(endereco.pathname);
    } catch {
      continue;
    }
    // A NUL or line break in a path is no file a user dragged.
    if (!caminho.startsWith('/') || /[\u0000-\u001f]/.test(caminho)) continue;
    const nome = caminho.slice(caminho.lastIndexOf('/') + 1);
    const ponto = nome.lastIndexOf('.');
    if (ponto <= 0 || !extensoes.includes(nome.slice(ponto + 1).toLowerCase())) continue;
    return caminho;
  }
  return null;
}
