// The spreadsheet's keyboard map: the keys the grid hands over while no
// cell is being edited. Only keys whose operation exists are taken; the
// others go on to the grid's navigation.

/**
 * The action name of a key event, or null. `mac` picks the macOS column of
 * the keys that differ by platform.
 */
export function acaoDaTecla(e, mac = false) {
  const ctrl = mac ? e.metaKey : e.ctrlKey;
  if (!ctrl) {
    if (e.key === 'F12' && !e.altKey) return 'saveAs';
    return null;
  }
  if (e.altKey) return null;
  const k = String(e.key ?? '').toLowerCase();
  const comuns = { 9: 'hideRows', 0: 'hideCols', '(': 'unhideRows', ')': 'unhideCols' };
  if (Object.hasOwn(comuns, k)) return comuns[k];
  const tabela = mac
    ? { n: 'newBook', i: 'italic', b: 'bold', u: 'underline', o: 'open', z: e.shiftKey ? 'redo' : 'undo', y: 'redo', s: e.shiftKey ? 'saveAs' : 'save' }
    : { n: 'bold', i: 'italic', s: 'underline', b: 'save', o: 'newBook', a: 'open', z: 'undo', y: 'redo', r: 'redo' };
  return Object.hasOwn(tabela, k) ? tabela[k] : null;
}

/** The grid's key hook: runs the command of the key and answers whether it took it. */
export function criarTeclado(comandos, mac = false) {
  return (e) => {
    const acao = acaoDaTecla(e, mac);
    if (!acao || typeof comandos[acao] !== 'function') return false;
    comandos[acao]();
    return true;
  };
}
