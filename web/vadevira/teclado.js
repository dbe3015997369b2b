// The spreadsheet's keyboard map: the keys the grid hands over while no
// cell is being edited. A mapped key is always taken, so that neither the
// grid nor the web view gives it another meaning; its action runs when the
// page has it and does nothing while its part is not built.

/** Ctrl+<key> on every platform (⌘ on macOS). */
const COMUNS = Object.freeze({
  '`': 'showFormulas', ';': 'insertDate', ':': 'insertTime',
  $: 'fmtCurrency', '%': 'fmtPercent', '!': 'fmtThousands',
  9: 'hideRows', 0: 'hideCols', '(': 'unhideRows', ')': 'unhideCols',
  '+': 'insertCellsDialog', '-': 'deleteCellsDialog',
});

/** Ctrl+<key> on Windows and Linux; the Shift forms are decided in `acaoDaTecla`. */
export const TECLAS_CTRL = Object.freeze({
  n: 'bold', i: 'italic', s: 'underline', b: 'save', u: 'replace', 5: 'strike', o: 'newBook', a: 'openPage',
  p: 'printPage', l: 'find', t: 'selectAll', z: 'undo', y: 'redo', r: 'redo', d: 'fillDown', k: 'hyperlink',
  "'": 'showFormulas',
});

/** ⌘<key> on macOS. */
export const TECLAS_MAC = Object.freeze({
  n: 'newBook', i: 'italic', s: 'save', b: 'bold', u: 'underline', o: 'openPage', a: 'selectAll', p: 'printPage',
  f: 'find', h: 'replace', z: 'undo', y: 'redo', d: 'fillDown', k: 'hyperlink',
});

// Shift with a digit key names the symbol above it on a US keyboard.
const SIMBOLO_DO_DIGITO = Object.freeze({ Digit1: '!', Digit4: '$', Digit5: '%', Digit9: '(', Digit0: ')', Equal: '+' });

/**
 * The action name of a key event, or null. `mac` picks the macOS column of
 * the keys that differ by platform.
 */
export function acaoDaTecla(e, mac = false) {
  const ctrl = mac ? e.metaKey : e.ctrlKey;
  const k = String(e.key ?? '');
  if (!ctrl) {
    if (e.ctrlKey || e.metaKey) return null;
    if (e.altKey) return k === '=' || e.code === 'Equal' ? 'autoSum' : null;
    if (k === 'F5' && !e.shiftKey) return 'gotoDialog';
    if (k === 'F12' && !e.shiftKey) return 'saveAs';
    if (k === 'F3' && e.shiftKey) return 'insertFn';
    return null;
  }
  if (e.altKey) return null;
  const simbolo = e.shiftKey && Object.hasOwn(SIMBOLO_DO_DIGITO, e.code) ? SIMBOLO_DO_DIGITO[e.code] : k;
  if (simbolo === '1' && !e.shiftKey) return 'formatCellsDialog';
  if (Object.hasOwn(COMUNS, simbolo)) return COMUNS[simbolo];
  const letra = k.toLowerCase();
  if (mac) {
    if (letra === 's' && e.shiftKey) return 'saveAs';
    if (letra === 'z' && e.shiftKey) return 'redo';
    if (letra === 'x' && e.shiftKey) return 'strike';
    if (letra === 'f' && e.shiftKey) return 'toggleFilter';
    return Object.hasOwn(TECLAS_MAC, letra) ? TECLAS_MAC[letra] : null;
  }
  if (letra === 'l' && e.shiftKey) return 'toggleFilter';
  return Object.hasOwn(TECLAS_CTRL, letra) ? TECLAS_CTRL[letra] : null;
}

/**
 * The grid's key hook over the page's actions `acoes` (name → function):
 * runs the action of a mapped key, calls `depois` (the ribbon state), and
 * answers whether it took the key.
 */
export function criarTeclado(acoes, mac = false, depois = () => {}) {
  return (e) => {
    const acao = acaoDaTecla(e, mac);
    if (!acao) return false;
    const fazer = acoes[acao];
    if (typeof fazer === 'function') {
      Promise.resolve(fazer()).catch((erro) => console.error(erro)).finally(depois);
    }
    return true;
  };
}
