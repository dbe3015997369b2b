// The word processor's keyboard map, consulted by the editors before the
// editor library's own keys. Portuguese shortcuts on Windows and Linux
// (Ctrl+N bold, Ctrl+S underline, Ctrl+B save …); the usual ones on a Mac.
// Keys it does not name (Ctrl+Z, Ctrl+C, Ctrl+V …) go on to the library.
import { Selection, TextSelection } from '@tiptap/pm/state';

/** Ctrl+<key> on Windows and Linux -> action. */
export const TECLAS_CTRL = Object.freeze({
  n: 'bold',
  i: 'italic',
  s: 'underline',
  b: 'save',
  o: 'newDefault',
  a: 'openPage',
  p: 'print',
  t: 'selectAll',
  l: 'find',
  u: 'replace',
  e: 'alignCenter',
  j: 'alignJustify',
  q: 'alignLeft',
  g: 'alignRight',
  k: 'link',
  r: 'redo',
  enter: 'pageBreak',
  '=': 'sub',
  '+': 'sup',
});

/** ⌘<key> on a Mac -> action. */
export const TECLAS_MAC = Object.freeze({
  s: 'save',
  f: 'find',
  h: 'replace',
  k: 'link',
  p: 'print',
  n: 'newDefault',
  enter: 'pageBreak',
});

/**
 * The action of a key press, or null: Ctrl (⌘ on a Mac) with a mapped key
 * and without Alt. Tab is decided by `acaoTab`.
 */
export function acaoDaTecla(evento, { mac = false } = {}) {
  if (evento.altKey) return null;
  const modificador = mac ? evento.metaKey : evento.ctrlKey;
  if (!modificador) return null;
  const tecla = evento.key === 'Enter' ? 'enter' : String(evento.key ?? '').toLowerCase();
  const tabela = mac ? TECLAS_MAC : TECLAS_CTRL;
  return Object.hasOwn(tabela, tecla) ? tabela[tecla] : null;
}

/**
 * Whether a key event is Tab, with or without Shift. GTK names Shift+Tab
 * ISO_Left_Tab, and the web view may hand that name on: the key code and
 * the physical key tell it too.
 */
export const ehTab = (evento) => evento.key === 'Tab' || evento.key === 'ISO_Left_Tab' || evento.code === 'Tab' || evento.keyCode === 9;

/**
 * What Tab without Ctrl, ⌘ or Alt does: null when it is not such a Tab or
 * when the library takes it (inside a table or a list item: next cell,
 * deeper level); else 'tab' (insert a tab character) or 'nada' (Shift+Tab,
 * consumed). The library knows the key by the name "Tab" only: under any
 * other name, inside a list item or a table, its command is named here
 * ('afundarItem', 'subirItem', 'proximaCelula', 'celulaAnterior'), so the
 * key never leaves the editor.
 */
export function acaoTab(evento, { emTabela = false, emLista = false } = {}) {
  if (!ehTab(evento) || evento.ctrlKey || evento.metaKey || evento.altKey) return null;
  const volta = evento.shiftKey;
  if (emTabela || emLista) {
    if (evento.key === 'Tab') return null;
    if (emLista) return volta ? 'subirItem' : 'afundarItem';
    return volta ? 'celulaAnterior' : 'proximaCelula';
  }
  return volta ? 'nada' : 'tab';
}

/**
 * 'inicio' or 'fim' for Ctrl+Home and Ctrl+End (with or without Shift),
 * else null. The browser's own move does nothing in the paged editor: the
 * page decorations around the text stop it.
 */
export function acaoExtremo(evento) {
  if (!evento.ctrlKey || evento.altKey || evento.metaKey) return null;
  if (evento.key === 'Home') return 'inicio';
  if (evento.key === 'End') return 'fim';
  return null;
}

/**
 * Moves the caret of `view` to the start or the end of its document,
 * extending the selection from its anchor when `estender`.
 */
export function irAoExtremo(view, extremo, estender = false) {
  const { state } = view;
  const alvo = extremo === 'fim' ? Selection.atEnd(state.doc) : Selection.atStart(state.doc);
  const selecao = estender ? TextSelection.between(state.selection.$anchor, alvo.$head) : alvo;
  view.dispatch(state.tr.setSelection(selecao).scrollIntoView());
}

/**
 * The keyboard handler the editors consult before their own keys, over the
 * page's application object `app` and its command table `comandos`. A key
 * of the map is consumed even when its command is not built yet, so that
 * the library's own meaning of it (Ctrl+B bold, Ctrl+U underline …) never
 * runs in its place.
 * @returns {(view: object, evento: KeyboardEvent) => boolean}
 */
export function criarTeclado(app, comandos) {
  const especiais = {
    newDefault: () => app.ciclo.newDocument({ template: 'default' }),
    openPage: () => app.moldura.abrirBackstage('open'),
    selectAll: () => app.ativo().chain().focus().selectAll().run(),
  };
  return (view, evento) => {
    const extremo = acaoExtremo(evento);
    if (extremo) {
      evento.preventDefault();
      irAoExtremo(view, extremo, evento.shiftKey);
      return true;
    }
    const e = app.ativo();
    const tab = acaoTab(evento, { emTabela: e.isActive('table'), emLista: e.isActive('listItem') });
    if (tab) {
      evento.preventDefault();
      const emTabela = () => e.isActive('table');
      if (tab === 'tab') e.chain().focus().insertContent('\t').run();
      else if (tab === 'afundarItem') e.commands.sinkListItem('listItem') || (emTabela() && e.commands.goToNextCell());
      else if (tab === 'subirItem') e.commands.liftListItem('listItem') || (emTabela() && e.commands.goToPreviousCell());
      else if (tab === 'proximaCelula') e.commands.goToNextCell() || e.chain().addRowAfter().goToNextCell().run();
      else if (tab === 'celulaAnterior') e.commands.goToPreviousCell();
      return true;
    }
    const acao = acaoDaTecla(evento, { mac: app.mac });
    if (!acao) return false;
    evento.preventDefault();
    const fazer = especiais[acao] ?? comandos[acao];
    if (fazer) {
      Promise.resolve(fazer()).catch((erro) => console.error(erro)).finally(() => app.refreshRibbon());
    }
    return true;
  };
}
