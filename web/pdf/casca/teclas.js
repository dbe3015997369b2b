// The PDF page's keyboard: which action a key press asks for. Ctrl stands
// for ⌘ on a Mac, except in Ctrl+Tab; keys are compared in lower case, so
// Caps Lock changes nothing. The shell decides when keys are listened to.

/** Ctrl+P (⌘P on a Mac) without Alt, Shift not considered: printing, caught before everything else. */
export function ehImprimir(e, { mac = false } = {}) {
  const comando = mac ? e.metaKey : e.ctrlKey;
  return Boolean(comando) && !e.altKey && String(e.key ?? '').toLowerCase() === 'p';
}

/**
 * The shortcut of a key press, or null. Answers one of: fecharDoc,
 * abaSeguinte, abaAnterior, find, open, saveAs, ampliar, reduzir, largura;
 * with `documento` (a document is open) also descer, subir, inicio, fim
 * for the plain navigation keys.
 */
export function acaoDaTecla(e, { mac = false, documento = false } = {}) {
  const tecla = String(e.key ?? '').toLowerCase();
  const comando = mac ? e.metaKey : e.ctrlKey;
  if (e.ctrlKey && !e.altKey && !e.metaKey && tecla === 'tab') return e.shiftKey ? 'abaAnterior' : 'abaSeguinte';
  if (comando && !e.altKey) {
    if (!e.shiftKey) {
      switch (tecla) {
        case 'w': return 'fecharDoc';
        case 'f': return 'find';
        case 'a': return 'open';
        case 'b': return 'saveAs';
        default: break;
      }
      if (mac && tecla === 'o') return 'open';
      if (mac && tecla === 's') return 'saveAs';
    }
    if (tecla === '+' || tecla === '=') return 'ampliar';
    if (tecla === '-' || tecla === '_') return 'reduzir';
    if (tecla === '0') return 'largura';
    return null;
  }
  if (!documento || e.ctrlKey || e.metaKey || e.altKey) return null;
  switch (tecla) {
    case 'pagedown': return 'descer';
    case 'pageup': return 'subir';
    case ' ': return e.shiftKey ? 'subir' : 'descer';
    case 'home': return 'inicio';
    case 'end': return 'fim';
    default: return null;
  }
}
