// The word processor's schema: the configured editor kit plus our own
// attributes, marks and nodes. The main editor and the header/footer editor
// build their extension lists from `editorExtensions`, so both share one
// schema and one way of reading and writing page markup.
import { Extension, Mark, Node, mergeAttributes } from '@tiptap/core';
import { StarterKit } from '@tiptap/starter-kit';
import { TextAlign } from '@tiptap/extension-text-align';
import { Highlight } from '@tiptap/extension-highlight';
import { Image } from '@tiptap/extension-image';
import { Table, TableRow, TableCell, TableHeader } from '@tiptap/extension-table';
import { TextStyle, Color, FontFamily, FontSize } from '@tiptap/extension-text-style';
import { Subscript } from '@tiptap/extension-subscript';
import { Superscript } from '@tiptap/extension-superscript';
import { Plugin, PluginKey, TextSelection } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { borderCss, lineHeightFactor } from './modelo.js';
import { autoCorrecao } from './autocorrecaoExtensao.js';
import { semReparoAoDigitar } from './fluxoTabelas.js';
import { vistaEmEspera } from './layoutPagina.js';
import {
  corValida, fonteValida, comprimentoValido, alinhamentoVerticalValido, estiloListaValido,
} from './valoresCss.js';

const BLOCOS_TEXTO = ['paragraph', 'heading'];
const CELULAS = ['tableCell', 'tableHeader'];
const RECUO_MAXIMO = 12;
const CM_POR_NIVEL = 1.25;
const NUMERO_DECIMAL = /^\d+(?:\.\d+)?$/;

/** Number-valued attribute from markup: empty -> null, else the number (null when not a number). */
function numeroDe(texto) {
  if (texto == null || String(texto).trim() === '') return null;
  const n = Number(texto);
  return Number.isFinite(n) ? n : null;
}

/** Indent level within 0..12; anything that is not a number is 0. */
function nivelDeRecuo(n) {
  return Number.isFinite(n) ? Math.min(RECUO_MAXIMO, Math.max(0, Math.trunc(n))) : 0;
}

function jsonDe(texto) {
  if (!texto) return null;
  try {
    const v = JSON.parse(texto);
    return v !== null && typeof v === 'object' && !Array.isArray(v) ? v : null;
  } catch {
    return null;
  }
}

// An attribute kept in a data-* attribute and shown through a style.
function atributoNumerico(dado, estilo) {
  return {
    default: null,
    parseHTML: (el) => numeroDe(el.getAttribute(dado)),
    renderHTML: (attrs, nome) => {
      const v = typeof attrs[nome] === 'number' && Number.isFinite(attrs[nome]) ? attrs[nome] : null;
      if (v === null) return {};
      return { [dado]: String(v), style: estilo(v) };
    },
  };
}

function renderizar(nome, render) {
  return { ...render, renderHTML: (attrs) => render.renderHTML(attrs, nome) };
}

const ATRIBUTOS_PARAGRAFO = {
  shade: {
    default: null,
    parseHTML: (el) => corValida(el.getAttribute('data-shade')),
    renderHTML: ({ shade }) => {
      const cor = corValida(shade);
      return cor ? { 'data-shade': cor, style: `background-color:${cor}` } : {};
    },
  },
  pStyle: {
    default: null,
    parseHTML: (el) => el.getAttribute('data-pstyle') || null,
    renderHTML: ({ pStyle }) => {
      if (typeof pStyle !== 'string' || !/^[a-z][a-z0-9-]*$/.test(pStyle)) return {};
      return { 'data-pstyle': pStyle, class: `s-${pStyle}` };
    },
  },
  indent: {
    default: 0,
    parseHTML: (el) => nivelDeRecuo(parseInt(el.getAttribute('data-indent') ?? '', 10)),
    renderHTML: ({ indent }) => {
      const nivel = nivelDeRecuo(indent);
      if (nivel === 0) return {};
      return { 'data-indent': String(nivel), style: `margin-left:${nivel * CM_POR_NIVEL}cm` };
    },
  },
  indentLeftCm: renderizar('indentLeftCm', atributoNumerico('data-left-cm', (v) => `margin-left:${v}cm`)),
  indentRightCm: renderizar('indentRightCm', atributoNumerico('data-right-cm', (v) => `margin-right:${v}cm`)),
  indentFirstCm: renderizar('indentFirstCm', atributoNumerico('data-first-cm', (v) => `text-indent:${v}cm`)),
  markFont: {
    default: null,
    parseHTML: (el) => fonteValida(el.getAttribute('data-mark-font')),
    renderHTML: ({ markFont }) => {
      const fonte = fonteValida(markFont);
      return fonte ? { 'data-mark-font': fonte, style: `font-family:'${fonte}',Calibri,sans-serif` } : {};
    },
  },
  markSize: renderizar('markSize', atributoNumerico('data-mark-size', (v) => `font-size:${v}pt`)),
  pborder: {
    default: null,
    parseHTML: (el) => jsonDe(el.getAttribute('data-pborder')),
    renderHTML: ({ pborder }) => {
      if (pborder === null || typeof pborder !== 'object') return {};
      const css = borderCss(pborder, 1);
      return css ? { 'data-pborder': JSON.stringify(pborder), style: css } : { 'data-pborder': JSON.stringify(pborder) };
    },
  },
  lineHeight: {
    default: null,
    parseHTML: (el) => {
      const lh = el.style.getPropertyValue('--lh').trim();
      if (lh !== '') return NUMERO_DECIMAL.test(lh) ? Number(lh) : comprimentoValido(lh);
      return el.style.lineHeight || null;
    },
    renderHTML: ({ lineHeight }) => {
      if (lineHeight == null || lineHeight === '') return {};
      const texto = String(lineHeight);
      if (NUMERO_DECIMAL.test(texto)) return { style: `--lh:${texto}` };
      const v = comprimentoValido(texto);
      return v ? { style: `line-height:${v}` } : {};
    },
  },
  spaceBefore: renderizar('spaceBefore', atributoNumerico('data-space-before', (v) => `margin-top:${v}pt`)),
  spaceAfter: renderizar('spaceAfter', atributoNumerico('data-space-after', (v) => `margin-bottom:${v}pt`)),
};

const ATRIBUTOS_CELULA = {
  shade: ATRIBUTOS_PARAGRAFO.shade,
  valign: {
    default: null,
    parseHTML: (el) => alinhamentoVerticalValido(el.getAttribute('data-valign')),
    renderHTML: ({ valign }) => {
      const v = alinhamentoVerticalValido(valign);
      return v ? { 'data-valign': v, style: `vertical-align:${v}` } : {};
    },
  },
  border: {
    default: null,
    parseHTML: (el) => jsonDe(el.getAttribute('data-border')),
    renderHTML: ({ border }) => {
      if (border === null || typeof border !== 'object') return {};
      const css = borderCss(border, 0);
      return css ? { 'data-border': JSON.stringify(border), style: css } : { 'data-border': JSON.stringify(border) };
    },
  },
};

const ATRIBUTO_BORDAS_TABELA = {
  borders: {
    default: 'all',
    parseHTML: (el) => {
      const v = el.getAttribute('data-borders');
      return v === 'none' || v === 'custom' ? v : 'all';
    },
    renderHTML: ({ borders }) => {
      if (borders === 'none') return { 'data-borders': 'none', class: 'no-borders' };
      if (borders === 'custom') return { 'data-borders': 'custom', class: 'no-borders custom-borders' };
      return {};
    },
  },
};

const ATRIBUTO_ESTILO_LISTA = {
  listStyle: {
    default: null,
    parseHTML: (el) => estiloListaValido(el.style.listStyleType),
    renderHTML: ({ listStyle }) => {
      const v = estiloListaValido(listStyle);
      return v ? { style: `list-style-type:${v}` } : {};
    },
  },
};

const ATRIBUTO_ALINHAMENTO_IMAGEM = {
  align: {
    default: null,
    parseHTML: (el) => {
      const v = el.getAttribute('data-align');
      return v === 'center' || v === 'right' ? v : null;
    },
    renderHTML: ({ align }) => {
      if (align === 'center') return { 'data-align': 'center', style: 'display:block;margin:0 auto' };
      if (align === 'right') return { 'data-align': 'right', style: 'display:block;margin-left:auto' };
      return {};
    },
  },
};

/**
 * Draws a picture's node view as its attributes say: the alignment on the
 * view's flex container (the picture itself sits in a shrink-wrapped
 * frame, where its own margins align nothing) and the width and height on
 * the picture. The library's view draws the size only when it is made, and
 * every later change of the attributes rewrites the picture's style
 * attribute, which took the size away (a picture aligned with Ctrl+E went
 * back to its natural size on screen while the file kept the right one).
 */
function desenharImagem(vista, node) {
  const { dom } = vista;
  const img = dom?.querySelector?.('img');
  if (!img) return;
  const { align } = node.attrs;
  dom.style.justifyContent = align === 'center' ? 'center' : align === 'right' ? 'flex-end' : '';
  for (const lado of ['width', 'height']) {
    const valor = Number(node.attrs[lado]);
    if (valor > 0 && img.style[lado] !== `${valor}px`) img.style[lado] = `${valor}px`;
  }
}

/**
 * The picture node with its view drawn by `desenharImagem` when made and
 * after every update; a picture of a long document waiting for its slice
 * is drawn empty, its picture read when its slice comes.
 */
const ImagemAlinhada = Image.extend({
  addNodeView() {
    const fabrica = this.parent?.();
    if (!fabrica) return null;
    return (props) => {
      const espera = vistaEmEspera(props.node, props.decorations);
      if (espera) return espera;
      const vista = fabrica(props);
      desenharImagem(vista, props.node);
      const atualizar = vista.update?.bind(vista);
      if (atualizar) {
        vista.update = (node, ...resto) => {
          const ok = atualizar(node, ...resto);
          if (ok) desenharImagem(vista, node);
          return ok;
        };
      }
      return vista;
    };
  },
});

/** Runs `mudar(attrs)` on every paragraph and heading the selection touches; true when any changed. */
function mudarBlocos(mudar) {
  return ({ state, tr, dispatch }) => {
    let mudou = false;
    for (const { $from, $to } of state.selection.ranges) {
      state.doc.nodesBetween($from.pos, $to.pos, (node, pos) => {
        if (!BLOCOS_TEXTO.includes(node.type.name)) return true;
        const novos = { ...node.attrs, ...mudar(node.attrs) };
        if (Object.keys(novos).some((k) => novos[k] !== node.attrs[k])) {
          mudou = true;
          if (dispatch) tr.setNodeMarkup(pos, undefined, novos);
        }
        return false;
      });
    }
    return mudou;
  };
}

const FATOR_PADRAO = 1.22;

/** Font factor of a paragraph or heading node (see `lineHeightFactor`). */
function fatorDoBloco(no) {
  const content = [];
  no.forEach((filho) => content.push({ marks: filho.marks.map((m) => ({ type: m.type.name, attrs: m.attrs })) }));
  return lineHeightFactor({ type: no.type.name, attrs: no.attrs, content });
}

/** Replaces, in `conjunto`, the font-factor decorations of the text blocks that touch from..to. */
function decorarFatores(conjunto, doc, de, ate, base) {
  let saida = conjunto;
  doc.nodesBetween(de, ate, (no, pos) => {
    if (!BLOCOS_TEXTO.includes(no.type.name)) return true;
    saida = saida.remove(saida.find(pos, pos + no.nodeSize, (marca) => marca.fatorFonte).filter((d) => d.from === pos));
    const deco = decoracaoDoFator(no, pos, base);
    if (deco) saida = saida.add(doc, [deco]);
    return false;
  });
  return saida;
}

/** The font-factor decoration of the text block `no` at `pos`; null at the editor's own factor `base`. */
function decoracaoDoFator(no, pos, base) {
  const k = fatorDoBloco(no);
  return k === base ? null : Decoration.node(pos, pos + no.nodeSize, { style: `--fk:${k}` }, { fatorFonte: true });
}

/**
 * The font factors of a whole document: the factor most of its text blocks
 * have becomes the editor's own, and only the blocks with another one are
 * decorated, in one set (adding them one by one costs far more on a long
 * document; and a long table whose every paragraph carried one made each
 * key walk them all).
 */
function fatoresDoDocumento(doc) {
  const blocos = [];
  const contagem = new Map();
  doc.descendants((no, pos) => {
    if (!BLOCOS_TEXTO.includes(no.type.name)) return true;
    const k = fatorDoBloco(no);
    blocos.push([no, pos, k]);
    contagem.set(k, (contagem.get(k) ?? 0) + 1);
    return false;
  });
  let base = FATOR_PADRAO;
  for (const [k, n] of contagem) if (n > (contagem.get(base) ?? 0)) base = k;
  const lista = [];
  for (const [no, pos, k] of blocos) {
    if (k !== base) lista.push(Decoration.node(pos, pos + no.nodeSize, { style: `--fk:${k}` }, { fatorFonte: true }));
  }
  return { base, conjunto: DecorationSet.create(doc, lista) };
}

/**
 * Ranges, in the transaction's final document, that its steps touched;
 * null when a step does not say where it acted.
 */
function faixasAlteradas(tr) {
  const faixas = [];
  for (const [i, passo] of tr.steps.entries()) {
    const de = passo.from ?? passo.pos;
    const ate = passo.to ?? (passo.pos === undefined ? undefined : passo.pos + 1);
    if (de === undefined || ate === undefined) return null;
    const depois = tr.mapping.slice(i);
    faixas.push([depois.map(de, -1), depois.map(ate, 1)]);
  }
  return faixas;
}

/**
 * Sets the custom property --fk (the font factor of the document look):
 * on the editor, the factor most paragraphs and headings have; on every
 * block whose fonts give another, its own; and keeps them current block by
 * block as the document changes (the editor's own factor is chosen again
 * when a change does not say where it acted).
 */
function fatorDaFonte() {
  return new Plugin({
    key: new PluginKey('fatorDaFonte'),
    state: {
      init: (_, { doc }) => fatoresDoDocumento(doc),
      apply(tr, atual) {
        if (!tr.docChanged) return atual;
        const faixas = faixasAlteradas(tr);
        if (!faixas) return fatoresDoDocumento(tr.doc);
        const { base } = atual;
        let saida = atual.conjunto.map(tr.mapping, tr.doc);
        const tamanho = tr.doc.content.size;
        for (const [a, b] of faixas) saida = decorarFatores(saida, tr.doc, Math.max(0, Math.min(a, b) - 1), Math.min(tamanho, Math.max(a, b) + 1), base);
        return { base, conjunto: saida };
      },
    },
    props: {
      decorations(estado) { return this.getState(estado).conjunto; },
      attributes(estado) { return { style: `--fk:${this.getState(estado).base}` }; },
    },
  });
}

/** Paragraph attributes (indents, spacing, line height, shading, borders, styles) and their commands. */
export const paragraphFormat = Extension.create({
  name: 'paragraphFormat',
  addProseMirrorPlugins() {
    return [fatorDaFonte()];
  },
  addGlobalAttributes() {
    return [
      { types: BLOCOS_TEXTO, attributes: ATRIBUTOS_PARAGRAFO },
      { types: CELULAS, attributes: ATRIBUTOS_CELULA },
      { types: ['table'], attributes: ATRIBUTO_BORDAS_TABELA },
      { types: ['bulletList'], attributes: ATRIBUTO_ESTILO_LISTA },
      { types: ['image'], attributes: ATRIBUTO_ALINHAMENTO_IMAGEM },
    ];
  },
  addCommands() {
    return {
      changeIndent: (delta) => mudarBlocos((a) => ({
        indent: Math.min(RECUO_MAXIMO, Math.max(0, (a.indent || 0) + delta)),
        indentLeftCm: null,
      })),
      toggleFirstLine: () => mudarBlocos((a) => ({ indentFirstCm: a.indentFirstCm != null ? null : CM_POR_NIVEL })),
      setLineHeight: (valor) => mudarBlocos(() => ({ lineHeight: valor })),
      setSpaceBefore: (pt) => mudarBlocos(() => ({ spaceBefore: pt })),
      setSpaceAfter: (pt) => mudarBlocos(() => ({ spaceAfter: pt })),
      setIndentCm: (qual, cm) => mudarBlocos(() => {
        if (qual === 'left') return { indentLeftCm: cm || null, indent: 0 };
        if (qual === 'right') return { indentRightCm: cm || null };
        return { indentFirstCm: cm || null };
      }),
    };
  },
});

/** Character style mark: a span with data-cs and the class cs-<name>. */
export const charStyle = Mark.create({
  name: 'charStyle',
  addAttributes() {
    return {
      name: {
        default: null,
        parseHTML: (el) => el.getAttribute('data-cs') || null,
        renderHTML: ({ name }) => {
          if (typeof name !== 'string' || !/^[a-z][a-z0-9-]*$/.test(name)) return {};
          return { 'data-cs': name, class: `cs-${name}` };
        },
      },
    };
  },
  parseHTML() {
    return [{ tag: 'span[data-cs]' }];
  },
  renderHTML({ HTMLAttributes }) {
    return ['span', HTMLAttributes, 0];
  },
});

/** Page number or page count field, drawn by page layout. */
export const pageField = Node.create({
  name: 'pageField',
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,
  addAttributes() {
    return {
      kind: {
        default: 'page',
        parseHTML: (el) => (el.getAttribute('data-field') === 'numpages' ? 'total' : 'page'),
        renderHTML: ({ kind }) => (kind === 'total'
          ? { 'data-field': 'numpages', class: 'hf-np' }
          : { 'data-field': 'page', class: 'hf-pn rm-page-number' }),
      },
    };
  },
  parseHTML() {
    return [{ tag: 'span[data-field]' }];
  },
  renderHTML({ HTMLAttributes }) {
    return ['span', HTMLAttributes];
  },
});

/** Manual page break block. */
export const pageBreak = Node.create({
  name: 'pageBreak',
  group: 'block',
  atom: true,
  selectable: true,
  parseHTML() {
    return [{ tag: 'div[data-page-break]' }];
  },
  renderHTML({ HTMLAttributes }) {
    return ['div', mergeAttributes(HTMLAttributes, { 'data-page-break': '1', class: 'page-break' })];
  },
  addCommands() {
    return {
      insertPageBreak: () => ({ commands }) =>
        commands.insertContent([{ type: this.name }, { type: 'paragraph' }]),
    };
  },
});

/**
 * The caret when an editor takes the focus while the page's selection is
 * elsewhere (in a text field, or in text that was taken away, like the
 * backstage's): the browser leaves the editor without any, and a click at
 * the caret's own position does not give it one back (the editor sees the
 * same selection and writes nothing), so typed keys would be lost. The
 * editor's selection is put into the page as the focus arrives.
 */
export const caretAoFocar = Extension.create({
  name: 'caretAoFocar',
  addProseMirrorPlugins() {
    return [new Plugin({
      props: {
        handleDOMEvents: {
          focus(view) {
            const sel = view.dom.ownerDocument.getSelection();
            const { selection } = view.state;
            if (!sel || !(selection instanceof TextSelection)) return false;
            if (sel.rangeCount && view.dom.contains(sel.anchorNode) && view.dom.contains(sel.focusNode)) return false;
            try {
              const ancora = view.domAtPos(selection.anchor);
              const cabeca = view.domAtPos(selection.head);
              sel.setBaseAndExtent(ancora.node, ancora.offset, cabeca.node, cabeca.offset);
            } catch { /* a position without a place in the page: the editor places it on its next update */ }
            return false;
          },
        },
      },
    })];
  },
});

/** Tables whose editing plugin does not repair them after a key typed in a cell (see fluxoTabelas.js). */
const TabelaDoTexto = Table.extend({
  addProseMirrorPlugins() {
    return this.parent().map(semReparoAoDigitar);
  },
});

/**
 * The extension list shared by the main and the header/footer editor.
 * Both hold the autocorrect extension; `extras` are appended (in the main editor
 * `pageBreak` and the layout, search and table-flow extensions).
 */
export function editorExtensions({ extras = [] } = {}) {
  return [
    StarterKit.configure({
      code: false,
      codeBlock: false,
      heading: { levels: [1, 2, 3] },
      link: {
        openOnClick: false,
        autolink: true,
        HTMLAttributes: { rel: 'noopener noreferrer nofollow' },
      },
    }),
    TextAlign.configure({
      types: BLOCOS_TEXTO,
      defaultAlignment: 'left',
      alignments: ['left', 'center', 'right', 'justify'],
    }),
    Highlight.configure({ multicolor: true }),
    ImagemAlinhada.configure({
      inline: false,
      allowBase64: true,
      resize: {
        enabled: true,
        directions: ['top-left', 'top-right', 'bottom-left', 'bottom-right'],
        minWidth: 30,
        minHeight: 30,
        alwaysPreserveAspectRatio: true,
      },
    }),
    TabelaDoTexto.configure({ resizable: true }),
    TableRow,
    TableHeader,
    TableCell,
    TextStyle,
    Color,
    FontFamily,
    FontSize,
    Subscript,
    Superscript,
    paragraphFormat,
    charStyle,
    pageField,
    autoCorrecao,
    caretAoFocar,
    ...extras,
  ];
}
