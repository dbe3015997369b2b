// Find and replace in the body editor: the matches of a query in the
// document (block by block, never across blocks), the `searchReplace`
// extension that keeps them with the current one in the editor state and
// lights them up, and its commands to move between matches and replace them.
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey, TextSelection } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';

export const chaveBusca = new PluginKey('searchReplace');

const OBJ = '\ufffc';
const VAZIO = Object.freeze({ query: '', caseSensitive: false, matches: Object.freeze([]), current: 0 });

// The text of one textblock folded for comparison, one entry per UTF-16 unit
// of the folded text: the document positions where its source character
// starts and ends, and whether the unit opens or closes that character's
// folded form. Lower-casing a character may change its length ("İ" becomes
// two units), so positions come from this map, never from string offsets.
function textoDoBloco(bloco, inicio, dobrar) {
  let texto = '';
  const de = [];
  const ate = [];
  const abre = [];
  const fecha = [];
  const empurrar = (forma, p, tam) => {
    texto += forma;
    for (let k = 0; k < forma.length; k++) {
      de.push(p);
      ate.push(p + tam);
      abre.push(k === 0);
      fecha.push(k === forma.length - 1);
    }
  };
  bloco.forEach((filho, desloc) => {
    const p = inicio + desloc;
    if (!filho.isText) {
      empurrar(OBJ, p, filho.nodeSize);
      return;
    }
    let i = 0;
    for (const ch of filho.text) {
      empurrar(dobrar(ch), p + i, ch.length);
      i += ch.length;
    }
  });
  return { texto, de, ate, abre, fecha };
}

const dobrarCaixa = (caseSensitive) => (caseSensitive ? (ch) => ch : (ch) => ch.toLowerCase());

/**
 * Every match of `query` in `doc`, in document order, as {from, to}: each
 * textblock (also inside tables and lists) on its own, left to right,
 * without overlap; an inline object other than text stands for one U+FFFC.
 * Without `caseSensitive` characters are compared lower-cased one by one, and
 * a match covers exactly the characters it was found on.
 */
export function findMatches(doc, query, caseSensitive = false) {
  if (!query) return [];
  const dobrar = dobrarCaixa(caseSensitive);
  let alvo = '';
  for (const ch of query) alvo += dobrar(ch);
  const achados = [];
  doc.descendants((no, pos) => {
    if (!no.isTextblock) return true;
    if (no.content.size === 0) return false;
    const m = textoDoBloco(no, pos + 1, dobrar);
    let i = m.texto.indexOf(alvo);
    while (i >= 0) {
      const fim = i + alvo.length - 1;
      // Only whole characters: a match that starts or ends inside the folded
      // form of one character is no match.
      if (m.abre[i] && m.fecha[fim]) {
        achados.push({ from: m.de[i], to: m.ate[fim] });
        i = m.texto.indexOf(alvo, fim + 1);
      } else {
        i = m.texto.indexOf(alvo, i + 1);
      }
    }
    return false;
  });
  return achados;
}

/** The search state of an editor state: {query, caseSensitive, matches, current}. */
export function searchState(state) {
  return chaveBusca.getState(state)?.busca ?? VAZIO;
}

function decoracoes(doc, { matches, current }) {
  if (!matches.length) return DecorationSet.empty;
  return DecorationSet.create(doc, matches.map((m, i) => Decoration.inline(m.from, m.to,
    { class: i === current ? 'search-hit search-current' : 'search-hit' })));
}

function aplicar(tr, valor, doc) {
  const meta = tr.getMeta(chaveBusca);
  if (!meta && !tr.docChanged) return valor;
  let { query, caseSensitive, current } = valor.busca;
  let recalcular = tr.docChanged;
  if (meta && typeof meta.query === 'string' && meta.query !== query) {
    query = meta.query;
    current = 0;
    recalcular = true;
  }
  if (meta && typeof meta.caseSensitive === 'boolean' && meta.caseSensitive !== caseSensitive) {
    caseSensitive = meta.caseSensitive;
    recalcular = true;
  }
  if (meta && Number.isInteger(meta.current)) current = meta.current;
  const matches = recalcular ? (query ? findMatches(doc, query, caseSensitive) : VAZIO.matches) : valor.busca.matches;
  if (current < 0 || current >= matches.length) current = 0;
  const busca = { query, caseSensitive, matches, current };
  const mesmo = matches === valor.busca.matches && current === valor.busca.current;
  return { busca, decos: mesmo ? valor.decos.map(tr.mapping, doc) : decoracoes(doc, busca) };
}

// Makes match `indice` current, selects it and scrolls it into view.
function irPara(indice, { state, tr, dispatch }) {
  const { matches } = searchState(state);
  if (!matches.length) return false;
  if (dispatch) {
    const m = matches[indice];
    tr.setMeta(chaveBusca, { current: indice });
    tr.setSelection(TextSelection.create(tr.doc, m.from, m.to));
    tr.scrollIntoView();
  }
  return true;
}

/** Find and replace over the body editor's document. */
export const searchReplace = Extension.create({
  name: 'searchReplace',

  addCommands() {
    return {
      setSearch: (query, caseSensitive) => ({ tr, dispatch }) => {
        if (dispatch) {
          const meta = { query: String(query ?? '') };
          if (typeof caseSensitive === 'boolean') meta.caseSensitive = caseSensitive;
          tr.setMeta(chaveBusca, meta);
          tr.setMeta('addToHistory', false);
        }
        return true;
      },
      searchNext: () => (props) => {
        const { matches, current } = searchState(props.state);
        return irPara(matches.length ? (current + 1) % matches.length : 0, props);
      },
      searchPrev: () => (props) => {
        const { matches, current } = searchState(props.state);
        return irPara(matches.length ? (current - 1 + matches.length) % matches.length : 0, props);
      },
      replaceCurrent: (texto) => ({ state, tr, dispatch }) => {
        const { matches, current } = searchState(state);
        const m = matches[current];
        if (!m) return false;
        if (dispatch) substituir(tr, m, texto);
        return true;
      },
      replaceAll: (texto) => ({ state, tr, dispatch }) => {
        const { matches } = searchState(state);
        if (!matches.length) return false;
        if (dispatch) for (let i = matches.length - 1; i >= 0; i--) substituir(tr, matches[i], texto);
        return true;
      },
    };
  },

  addProseMirrorPlugins() {
    return [new Plugin({
      key: chaveBusca,
      state: {
        init: () => ({ busca: VAZIO, decos: DecorationSet.empty }),
        apply: (tr, valor, _antigo, novo) => aplicar(tr, valor, novo.doc),
      },
      props: {
        decorations: (state) => chaveBusca.getState(state)?.decos ?? null,
      },
    })];
  },
});

// The replacement goes in as plain text, without the marks of what it replaces.
function substituir(tr, { from, to }, texto) {
  const t = String(texto ?? '');
  if (t) tr.replaceWith(from, to, tr.doc.type.schema.text(t));
  else tr.delete(from, to);
}
