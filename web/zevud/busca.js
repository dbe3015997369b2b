// Find and replace in the body editor: the matches of a query in the
// document (block by block, never across blocks), the `searchReplace`
// extension that keeps them with the current one in the editor state and
// lights them up, and its commands to move between matches and replace them.
import { Extension } from '@tiptap/core';
import { Fragment, Slice } from '@tiptap/pm/model';
import { Plugin, PluginKey, TextSelection } from '@tiptap/pm/state';
import { ReplaceStep, StepMap } from '@tiptap/pm/transform';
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
  const busca = preparar(query, caseSensitive);
  const achados = [];
  doc.descendants((no, pos) => {
    if (!no.isTextblock) return true;
    acharNoBloco(no, pos, busca, achados);
    return false;
  });
  return achados;
}

function preparar(query, caseSensitive) {
  const dobrar = dobrarCaixa(caseSensitive);
  let alvo = '';
  for (const ch of query) alvo += dobrar(ch);
  return { alvo, dobrar };
}

// Appends to `achados` the matches inside the textblock `no` at `pos`.
function acharNoBloco(no, pos, { alvo, dobrar }, achados) {
  if (no.content.size === 0) return;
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
}

/**
 * Above this many steps a transaction (a replace-all) is searched again
 * whole: following each changed range through every later step costs more.
 */
const PASSOS_INCREMENTAIS = 100;

/** The ranges of `tr.doc` that the transaction's steps wrote, as [from, to]. */
function faixasAlteradas(tr) {
  let faixas = [];
  for (const mapa of tr.mapping.maps) {
    faixas = faixas.map(([a, b]) => [mapa.map(a, -1), mapa.map(b, 1)]);
    mapa.forEach((_de, _ate, a, b) => faixas.push([a, b]));
  }
  return faixas;
}

/**
 * The textblocks of `doc` (sorted, as [start, end]) that touch one of
 * `faixas`, with the matches found in them.
 */
function blocosRefeitos(doc, faixas, busca) {
  const blocos = new Map();
  const tamanho = doc.content.size;
  for (const [a, b] of faixas) {
    doc.nodesBetween(Math.max(0, Math.min(a, b) - 1), Math.min(tamanho, Math.max(a, b) + 1), (no, pos) => {
      if (!no.isTextblock) return true;
      if (!blocos.has(pos)) blocos.set(pos, no);
      return false;
    });
  }
  const ordem = [...blocos.keys()].sort((x, y) => x - y);
  const achados = [];
  for (const pos of ordem) acharNoBloco(blocos.get(pos), pos, busca, achados);
  return { blocos: ordem.map((pos) => [pos, pos + blocos.get(pos).nodeSize]), achados };
}

/**
 * The matches after a small transaction: those of the untouched blocks
 * follow the mapping, the touched blocks are searched again. Null when the
 * transaction has too many steps for this to pay.
 */
function matchesMapeados(tr, doc, anteriores, busca) {
  if (tr.steps.length > PASSOS_INCREMENTAIS) return null;
  const { blocos, achados } = blocosRefeitos(doc, faixasAlteradas(tr), busca);
  const mantidos = [];
  let k = 0;
  for (const m of anteriores) {
    const de = tr.mapping.mapResult(m.from, 1);
    const ate = tr.mapping.mapResult(m.to, -1);
    if (de.deleted || ate.deleted || ate.pos - de.pos !== m.to - m.from) continue;
    while (k < blocos.length && blocos[k][1] <= de.pos) k++;
    if (k < blocos.length && blocos[k][0] < ate.pos && de.pos < blocos[k][1]) continue;
    mantidos.push({ from: de.pos, to: ate.pos });
  }
  // Both lists are in document order: merge them.
  const matches = [];
  let i = 0;
  let j = 0;
  while (i < mantidos.length || j < achados.length) {
    if (j >= achados.length || (i < mantidos.length && mantidos[i].from < achados[j].from)) matches.push(mantidos[i++]);
    else matches.push(achados[j++]);
  }
  return { matches, blocos, achados };
}

/** The search state of an editor state: {query, caseSensitive, matches, current}. */
export function searchState(state) {
  return chaveBusca.getState(state)?.busca ?? VAZIO;
}

const deco = (m, atual) => Decoration.inline(m.from, m.to,
  { class: atual ? 'search-hit search-current' : 'search-hit' }, atual ? { atual: true } : undefined);

function decoracoes(doc, { matches, current }) {
  if (!matches.length) return DecorationSet.empty;
  return DecorationSet.create(doc, matches.map((m, i) => deco(m, i === current)));
}

// Index of the match covering exactly from..to, or -1 (matches are in order).
function indiceDe(matches, from, to) {
  let lo = 0;
  let hi = matches.length - 1;
  while (lo <= hi) {
    const meio = (lo + hi) >> 1;
    const m = matches[meio];
    if (m.from < from) lo = meio + 1;
    else if (m.from > from) hi = meio - 1;
    else return m.to === to ? meio : -1;
  }
  return -1;
}

// Moves the current highlight to match `current` in a set that is right
// for every other match.
function acertarAtual(decos, doc, matches, current) {
  const antigas = decos.find(undefined, undefined, (marca) => marca.atual === true);
  const m = matches[current];
  const sobre = m ? decos.find(m.from, m.to).filter((d) => d.from === m.from && d.to === m.to) : [];
  decos = decos.remove([...antigas, ...sobre]);
  const novas = antigas.filter((d) => indiceDe(matches, d.from, d.to) >= 0 && !(m && d.from === m.from)).map((d) => deco(d, false));
  if (m) novas.push(deco(m, true));
  return novas.length ? decos.add(doc, novas) : decos;
}

function aplicar(tr, valor, doc) {
  const meta = tr.getMeta(chaveBusca);
  if (!meta && !tr.docChanged) return valor;
  let { query, caseSensitive, current } = valor.busca;
  let recalcular = false;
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
  if (meta?.refazer) recalcular = true;
  if (!query) {
    if (valor.busca.query === '' && valor.busca.caseSensitive === caseSensitive) return valor;
    return { busca: { ...VAZIO, caseSensitive }, decos: DecorationSet.empty };
  }
  // A document change with the same query: only the blocks it touched are searched again.
  const mapeado = !recalcular && tr.docChanged
    ? matchesMapeados(tr, doc, valor.busca.matches, preparar(query, caseSensitive)) : null;
  let matches = valor.busca.matches;
  if (mapeado) matches = mapeado.matches;
  else if (recalcular || tr.docChanged) matches = findMatches(doc, query, caseSensitive);
  if (current < 0 || current >= matches.length) current = 0;
  const busca = { query, caseSensitive, matches, current };
  let decos;
  if (mapeado) {
    decos = valor.decos.map(tr.mapping, doc);
    for (const [de, ate] of mapeado.blocos) decos = decos.remove(decos.find(de, ate));
    if (mapeado.achados.length) decos = decos.add(doc, mapeado.achados.map((m) => deco(m, false)));
    decos = acertarAtual(decos, doc, matches, current);
  } else if (matches === valor.busca.matches) {
    decos = current === valor.busca.current ? valor.decos : acertarAtual(valor.decos, doc, matches, current);
  } else {
    decos = decoracoes(doc, busca);
  }
  return { busca, decos };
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

// Highlights are drawn only for the matches on and around the screen (a
// few thousand highlighted spans slow every keystroke's layout): a window
// of match indices kept by the plugin's view, widened when the screen
// nears its edge, and always the current match.
const MARGEM_PEDIDA = 0.5;
const MARGEM_DADA = 1.5;

// Index of the first match whose box ends below `y` (viewport px), by the
// matches' document order.
function primeiroAbaixo(view, matches, y) {
  let lo = 0;
  let hi = matches.length;
  while (lo < hi) {
    const meio = (lo + hi) >> 1;
    if (view.coordsAtPos(matches[meio].to, -1).bottom < y) lo = meio + 1;
    else hi = meio;
  }
  return lo;
}

function faixaNaTela(view, matches, margem) {
  const h = window.innerHeight || document.documentElement.clientHeight || 1000;
  return [primeiroAbaixo(view, matches, -margem * h), primeiroAbaixo(view, matches, h + margem * h)];
}

/** The plugin that keeps the search state and its highlights. */
export function pluginBusca() {
  // [first, end) indices of the matches drawn; null draws them all (no view yet).
  let janela = null;
  let cache = null;
  const visiveis = (state) => {
    const valor = chaveBusca.getState(state);
    if (!valor || !janela) return valor?.decos ?? null;
    const { matches, current } = valor.busca;
    if (cache?.decos === valor.decos && cache.janela === janela) return cache.conjunto;
    let conjunto = DecorationSet.empty;
    const [i, f] = [Math.min(janela[0], matches.length), Math.min(janela[1], matches.length)];
    if (matches.length) {
      const achadas = i < f ? valor.decos.find(matches[i].from, matches[f - 1].to) : [];
      const atual = matches[current];
      if (atual && (current < i || current >= f)) achadas.push(...valor.decos.find(atual.from, atual.to));
      conjunto = DecorationSet.create(state.doc, achadas);
    }
    cache = { decos: valor.decos, janela, conjunto };
    return conjunto;
  };
  return new Plugin({
    key: chaveBusca,
    state: {
      init: () => ({ busca: VAZIO, decos: DecorationSet.empty }),
      apply: (tr, valor, _antigo, novo) => aplicar(tr, valor, novo.doc),
    },
    props: {
      decorations: visiveis,
    },
    view(view) {
      let quadro = 0;
      let pendente = false;
      let query = null;
      const conferir = () => {
        quadro = 0;
        pendente = false;
        if (view.isDestroyed || !view.dom.isConnected) return;
        const { busca } = chaveBusca.getState(view.state);
        if (!busca.matches.length) {
          query = busca.query;
          return;
        }
        const nova = busca.query !== query;
        query = busca.query;
        if (!nova) {
          const [i, f] = faixaNaTela(view, busca.matches, MARGEM_PEDIDA);
          if (i >= janela[0] && f <= janela[1]) return;
        }
        janela = faixaNaTela(view, busca.matches, MARGEM_DADA);
        view.setProps({});
      };
      const agendar = () => {
        if (!quadro) quadro = requestAnimationFrame(conferir);
      };
      // Scrolls of any box around the pages (capture: they do not bubble).
      window.addEventListener('scroll', agendar, { capture: true, passive: true });
      window.addEventListener('resize', agendar);
      janela = [0, 0];
      return {
        // After an update the window is checked before the next frame is drawn.
        update: (_view, anterior) => {
          if (pendente || (chaveBusca.getState(anterior) === chaveBusca.getState(view.state) && anterior.doc === view.state.doc)) return;
          pendente = true;
          queueMicrotask(conferir);
        },
        destroy: () => {
          cancelAnimationFrame(quadro);
          window.removeEventListener('scroll', agendar, { capture: true });
          window.removeEventListener('resize', agendar);
          janela = null;
        },
      };
    },
  });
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
        if (dispatch) substituirTodos(tr, matches, texto);
        return true;
      },
    };
  },

  addProseMirrorPlugins() {
    return [pluginBusca()];
  },
});

// The replacement goes in as plain text, without the marks of what it replaces.
// A typed address in it stays text too (no automatic link).
function substituir(tr, { from, to }, texto) {
  tr.setMeta('preventAutolink', true);
  const t = String(texto ?? '');
  if (t) tr.replaceWith(from, to, tr.doc.type.schema.text(t));
  else tr.delete(from, to);
}

/**
 * A replacement of many ranges at once: one step over the top-level blocks
 * that hold them, whose map still tells every range apart, so positions,
 * the selection and other plugins' decorations between the ranges follow
 * them as they would follow one step per range.
 */
class SubstituicaoEmLote extends ReplaceStep {
  constructor(from, to, slice, mapa) {
    super(from, to, slice);
    this.mapa = mapa;
  }

  getMap() {
    return this.mapa;
  }

  invert(doc) {
    return new SubstituicaoEmLote(this.from, this.from + this.slice.size, doc.slice(this.from, this.to), this.mapa.invert());
  }
}

// The content of a textblock starting at `inicio` with the matches from
// `cursor.k` on that lie in it replaced by the text node `novo` (null deletes).
function trocarNoBloco(bloco, inicio, matches, cursor, novo) {
  const fim = inicio + bloco.content.size;
  const partes = [];
  let ultimo = 0;
  while (cursor.k < matches.length && matches[cursor.k].to <= fim) {
    const { from, to } = matches[cursor.k++];
    partes.push(bloco.content.cut(ultimo, from - inicio));
    if (novo) partes.push(Fragment.from(novo));
    ultimo = to - inicio;
  }
  partes.push(bloco.content.cut(ultimo));
  return partes.reduce((a, b) => a.append(b));
}

// `conteudo` (starting at `inicio`) with the matches replaced; nodes
// without a match stay the same objects, so the view keeps their drawing.
function refazer(conteudo, inicio, matches, cursor, novo) {
  const filhos = [];
  conteudo.forEach((filho, desloc) => {
    const de = inicio + desloc;
    if (cursor.k >= matches.length || matches[cursor.k].from >= de + filho.nodeSize || filho.isLeaf) filhos.push(filho);
    else if (filho.isTextblock) filhos.push(filho.copy(trocarNoBloco(filho, de + 1, matches, cursor, novo)));
    else filhos.push(filho.copy(refazer(filho.content, de + 1, matches, cursor, novo)));
  });
  return Fragment.fromArray(filhos);
}

// Every match (in order, inside textblocks) replaced by `texto` as plain
// text, in one step: a step per match makes every plugin follow each range
// through all the later ones.
function substituirTodos(tr, matches, texto) {
  const t = String(texto ?? '');
  const novo = t ? tr.doc.type.schema.text(t) : null;
  const a = tr.doc.resolve(matches[0].from).before(1);
  const b = tr.doc.resolve(matches[matches.length - 1].to).after(1);
  const conteudo = refazer(tr.doc.content.cut(a, b), a, matches, { k: 0 }, novo);
  const faixas = [];
  for (const { from, to } of matches) faixas.push(from, to - from, t.length);
  tr.step(new SubstituicaoEmLote(a, b, new Slice(conteudo, 0, 0), new StepMap(faixas)));
  tr.setMeta('preventAutolink', true);
  tr.setMeta(chaveBusca, { refazer: true });
}
