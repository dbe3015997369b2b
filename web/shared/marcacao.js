// Markup helpers every page builds its elements with.

/**
 * Parses trimmed markup and returns its first element, not yet placed in the
 * page; null when the markup holds no element. Anything after the first
 * element is dropped.
 * @param {string} marcacao
 * @returns {Element|null}
 */
export function h(marcacao) {
  const modelo = document.createElement('template');
  modelo.innerHTML = String(marcacao ?? '').trim();
  const primeiro = modelo.content.firstElementChild;
  if (!primeiro) return null;
  // Adopt into the page's document so listeners and styles behave as usual.
  return document.importNode(primeiro, true);
}

/**
 * Escapes a text for markup: "&", "<", ">" and the double quote, in that
 * order. The single quote stays, so attribute values must use double quotes.
 * @param {unknown} texto
 * @returns {string}
 */
export function esc(texto) {
  return String(texto ?? '')
    .replaceAll('&', '&amp;')
    .replaceAll('<', '&lt;')
    .replaceAll('>', '&gt;')
    .replaceAll('"', '&quot;');
}
