// The editor extension of autocorrect, shared by the body and the
// header/footer editor. It reads the block's text before the cursor, asks
// `decidirCorrecao` and applies the answer as an undo step of its own; it
// remembers its last corrections so that undoing one is not redone at once.
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { closeHistory } from '@tiptap/pm/history';
import { MAX_CONTEXTO, caractereGatilho, decidirCorrecao, regrasAtuais } from './autocorrecao.js';

export const chaveAutoCorrecao = new PluginKey('autoCorrecao');
const MAX_ENTRADAS = 8;
const OBJ = '\ufffc';
const FONTE_CODIGO = /courier|consolas|monospace|menlo|lucida console|source code|fira code/i;

function marcaImpede(marca) {
  const nome = marca.type.name;
  if (nome === 'link' || nome === 'code') return true;
  const familia = marca.attrs?.fontFamily;
  return typeof familia === 'string' && FONTE_CODIGO.test(familia);
}

/** The context at the collapsed cursor, or null where no correction may happen. */
function contextoNoCursor(state) {
  const { selection } = state;
  if (!selection.empty) return null;
  const $pos = selection.$from;
  const bloco = $pos.parent;
  // Code blocks keep what is typed as typed.
  if (!bloco.isTextblock || bloco.type.whitespace === 'pre' || bloco.type.name === 'codeBlock') return null;
  const marcas = state.storedMarks ?? $pos.marks();
  if (marcas.some(marcaImpede)) return null;
  const pos = $pos.pos;
  const inicioBloco = $pos.start();
  const de = Math.max(inicioBloco, pos - MAX_CONTEXTO);
  const contexto = state.doc.textBetween(de, pos, null, OBJ);
  const depois = pos < $pos.end() ? state.doc.textBetween(pos, pos + 1, null, OBJ) : '';
  return { pos, contexto, depois };
}

/**
 * Applies `decisao` to the document, whose cursor text `contexto` ends at
 * `base` (the typed character, when inserted, follows it). Returns true when
 * the correction was made.
 */
function aplicar(view, decisao, contexto, ch, base) {
  const texto = contexto + ch;
  const de = base - contexto.length + decisao.inicio;
  const ate = base - contexto.length + decisao.fim;
  const doc = view.state.doc;
  if (de < 0 || ate > doc.content.size) return false;
  const previsto = texto.slice(decisao.inicio, decisao.fim);
  if (doc.textBetween(de, ate, null, OBJ) !== previsto) return false;
  const tr = view.state.tr;
  closeHistory(tr);
  const partes = decisao.novo.split('\n');
  tr.insertText(partes[0], de, ate);
  let pos = de + partes[0].length;
  for (const parte of partes.slice(1)) {
    tr.split(pos);
    pos += 2;
    if (parte) {
      tr.insertText(parte, pos);
      pos += parte.length;
    }
  }
  tr.setMeta(chaveAutoCorrecao, { entrada: { de, tam: pos - de, novo: decisao.novo, digitado: previsto } });
  tr.setMeta('uiEvent', 'autocorrect');
  view.dispatch(tr.scrollIntoView());
  // The next typing starts a new undo step instead of joining the correction.
  view.dispatch(closeHistory(view.state.tr));
  return true;
}

function tentar(view, ch, inserir, from, to) {
  const state = view.state;
  if (view.composing) return false;
  const atual = chaveAutoCorrecao.getState(state);
  const ctx = contextoNoCursor(state);
  if (!ctx || (inserir && (from !== to || from !== ctx.pos))) return false;
  if (atual?.suprimir === ctx.pos) return false;
  const decisao = decidirCorrecao(ctx.contexto, ch, ctx.depois, regrasAtuais());
  if (!decisao) return false;
  if (inserir) view.dispatch(state.tr.insertText(ch, from, to));
  aplicar(view, decisao, ctx.contexto, inserir ? ch : '', ctx.pos);
  return inserir;
}

function mapear(valor, tr, antigo) {
  if (tr.getMeta(chaveAutoCorrecao)?.entrada) {
    const nova = tr.getMeta(chaveAutoCorrecao).entrada;
    return { entradas: [...valor.entradas, nova].slice(-MAX_ENTRADAS), suprimir: null, logo: true };
  }
  if (!tr.docChanged) {
    const suprimir = valor.suprimir !== null && tr.selection.empty && tr.selection.head === valor.suprimir ? valor.suprimir : null;
    return suprimir === valor.suprimir ? valor : { ...valor, suprimir };
  }
  const entradas = [];
  let suprimir = null;
  for (const e of valor.entradas) {
    const fim = e.de + e.tam;
    const antes = fim <= antigo.content.size && antigo.textBetween(e.de, fim, '\n', OBJ) === e.novo;
    const de = tr.mapping.map(e.de, -1);
    const ate = tr.mapping.map(fim, 1);
    const doc = tr.doc;
    if (ate <= doc.content.size && doc.textBetween(de, ate, '\n', OBJ) === e.novo) {
      entradas.push({ ...e, de, tam: ate - de });
    } else if (antes && ate <= doc.content.size && de + e.digitado.length <= doc.content.size
      && doc.textBetween(de, de + e.digitado.length, '\n', OBJ) === e.digitado) {
      suprimir = de + e.digitado.length;
    }
  }
  return { entradas, suprimir, logo: false };
}

/** The autocorrect extension of both editors. */
export const autoCorrecao = Extension.create({
  name: 'autoCorrecao',
  priority: 1100,
  addProseMirrorPlugins() {
    return [new Plugin({
      key: chaveAutoCorrecao,
      state: {
        init: () => ({ entradas: [], suprimir: null, logo: false }),
        apply: (tr, valor, antigo) => mapear(valor, tr, antigo.doc),
      },
      props: {
        handleTextInput(view, from, to, texto) {
          if (texto.length !== 1 || !caractereGatilho(texto)) return false;
          return tentar(view, texto, true, from, to);
        },
        handleKeyDown(view, evento) {
          if (evento.key !== 'Enter' || evento.shiftKey || evento.ctrlKey || evento.altKey || evento.metaKey || evento.isComposing) return false;
          tentar(view, '\n', false);
          return false;
        },
      },
    })];
  },
});
