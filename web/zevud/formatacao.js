// Formatting operations of the Home tab that go beyond one toggle: the
// style gallery, alignment of paragraphs or a selected picture, font size,
// the installed fonts, case changes and pasting from the clipboard. Each
// acts on the editor it is given (the active one) in one chained command.
import { NodeSelection } from '@tiptap/pm/state';
import { esc, isFontInstalled } from '../shared/uiComum.js';

export const DEFAULT_FONT = 'Calibri';
export const DEFAULT_SIZE = 11;

export const FONT_SIZES = Object.freeze([8, 9, 10, 10.5, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72]);

export const FONT_CANDIDATES = Object.freeze([
  'Arial', 'Arial Narrow', 'Bookman Old Style', 'Calibri', 'Calibri Light', 'Cambria', 'Candara', 'Century Gothic',
  'Comic Sans MS', 'Consolas', 'Courier New', 'Garamond', 'Georgia', 'Helvetica', 'Helvetica Neue', 'Impact',
  'Lucida Sans', 'Palatino', 'Palatino Linotype', 'Segoe UI', 'Tahoma', 'Times New Roman', 'Trebuchet MS', 'Verdana',
]);

/** The gallery's entries in order: kind p (paragraph style), h (heading of `level`) or c (character style). */
export const STYLE_GALLERY = Object.freeze([
  { id: 'normal', name: '¶ Normal', kind: 'p', preview: 'font:11px Calibri, Carlito, sans-serif' },
  { id: 'nospacing', name: '¶ Sem Espaç…', kind: 'p', preview: 'font:11px Calibri, Carlito, sans-serif' },
  { id: 'h1', name: 'Título 1', kind: 'h', level: 1, preview: 'font:16px "Calibri Light", Carlito, sans-serif;color:#2f5496' },
  { id: 'h2', name: 'Título 2', kind: 'h', level: 2, preview: 'font:13px "Calibri Light", Carlito, sans-serif;color:#2f5496' },
  { id: 'title', name: 'Título', kind: 'p', preview: 'font:28px "Calibri Light", Carlito, sans-serif;letter-spacing:-1px' },
  { id: 'subtitle', name: 'Subtítulo', kind: 'p', preview: 'font:11px Calibri, Carlito, sans-serif;color:#5a5a5a;letter-spacing:.7px' },
  { id: 'subtle-emph', name: 'Ênfase Sutil', kind: 'c', preview: 'font:italic 11px Calibri, Carlito, sans-serif;color:#404040' },
  { id: 'emph', name: 'Ênfase', kind: 'c', preview: 'font:italic 11px Calibri, Carlito, sans-serif' },
  { id: 'intense-emph', name: 'Ênfase Int…', kind: 'c', preview: 'font:italic 11px Calibri, Carlito, sans-serif;color:#4472c4' },
  { id: 'strong', name: 'Forte', kind: 'c', preview: 'font:bold 11px Calibri, Carlito, sans-serif' },
  { id: 'quote', name: 'Citação', kind: 'p', preview: 'font:italic 11px Calibri, Carlito, sans-serif;color:#404040' },
  {
    id: 'intense-quote', name: 'Citação In…', kind: 'p',
    preview: 'font:italic 11px Calibri, Carlito, sans-serif;color:#4472c4;border-top:1px solid #4472c4;border-bottom:1px solid #4472c4;padding:2px 0',
  },
  { id: 'subtle-ref', name: 'Referência…', kind: 'c', preview: 'font:11px Calibri, Carlito, sans-serif;font-variant:small-caps;color:#5a5a5a' },
  { id: 'h3', name: 'Título 3', kind: 'h', level: 3, preview: 'font:12px "Calibri Light", Carlito, sans-serif;color:#1f3763' },
  { id: 'abnt', name: 'Citação ABNT', kind: 'p', preview: 'font:10px "Times New Roman", serif' },
  { id: 'peticao', name: 'Petição', kind: 'p', preview: 'font:12px "Times New Roman", serif' },
]);

const entradaDe = (id) => STYLE_GALLERY.find((e) => e.id === id) ?? null;

/** Markup of one gallery button; `classe` adds the look of the ribbon or the galleryAll panel. */
export function botaoGaleria(entrada) {
  return `<button type="button" class="gal-item gitem" data-style="${esc(entrada.id)}" title="${esc(entrada.name)}">`
    + `<span class="amostra" style="${esc(entrada.preview)}">AaBbCcDc</span><span class="nome">${esc(entrada.name)}</span></button>`;
}

/** Fills the gallery element with one button per entry. */
export function renderGallery(elemento) {
  elemento.innerHTML = STYLE_GALLERY.map(botaoGaleria).join('');
}

/** Applies a gallery entry to the selection: heading, paragraph style, or the character style toggled. */
export function applyStyle(editor, id) {
  const entrada = entradaDe(id);
  if (!entrada) return false;
  const cadeia = editor.chain().focus();
  if (entrada.kind === 'h') return cadeia.setHeading({ level: entrada.level }).run();
  if (entrada.kind === 'c') {
    return editor.isActive('charStyle', { name: id })
      ? cadeia.unsetMark('charStyle').run()
      : cadeia.setMark('charStyle', { name: id }).run();
  }
  return cadeia.setParagraph().updateAttributes('paragraph', { pStyle: id === 'normal' ? null : id }).run();
}

/** The gallery entry of the caret's block: h1..h3 in a heading, else the paragraph's style, else "normal". */
export function currentStyle(editor) {
  for (const level of [1, 2, 3]) if (editor.isActive('heading', { level })) return `h${level}`;
  return editor.getAttributes('paragraph').pStyle || 'normal';
}

function imagemSelecionada(editor) {
  const { selection } = editor.state;
  return selection instanceof NodeSelection && selection.node.type.name === 'image' ? selection.node : null;
}

/** The alignment a selected picture shows ("left" when it has none), or null without one. */
export function alinhamentoImagem(editor) {
  const imagem = imagemSelecionada(editor);
  return imagem ? imagem.attrs.align ?? 'left' : null;
}

/** left, center, right: a selected picture's `align` (left clears it), else the paragraphs'; justify always the paragraphs'. */
export function alignSelection(editor, alinhamento) {
  if (alinhamento !== 'justify' && imagemSelecionada(editor)) {
    return editor.chain().focus().updateAttributes('image', { align: alinhamento === 'left' ? null : alinhamento }).run();
  }
  return editor.chain().focus().setTextAlign(alinhamento).run();
}

/** Sets the text style's font size to `pt` points. */
export function setFontSizePt(editor, pt) {
  return editor.chain().focus().setFontSize(`${pt}pt`).run();
}

/** The number in the selection's font size, else 11. */
export function currentFontSize(editor) {
  const n = parseFloat(editor.getAttributes('textStyle').fontSize);
  return Number.isFinite(n) && n > 0 ? n : DEFAULT_SIZE;
}

const fontes = { lista: null };
/** The candidate fonts this machine can show, sorted; built once. */
export function availableFonts() {
  fontes.lista ??= FONT_CANDIDATES.filter((f) => isFontInstalled(f)).sort((a, b) => a.localeCompare(b, 'pt-BR'));
  return fontes.lista;
}

// Case transforms over one piece of text. Letters are Unicode letters.
export const CASE_TRANSFORMS = Object.freeze({
  sentenceCase: (t) => t.toLocaleLowerCase('pt-BR')
    .replace(/^(\s*)(\p{L})/u, (_, b, l) => b + l.toLocaleUpperCase('pt-BR'))
    .replace(/([.!?]\s+)(\p{L})/gu, (_, p, l) => p + l.toLocaleUpperCase('pt-BR')),
  lowerCase: (t) => t.toLocaleLowerCase('pt-BR'),
  upperCase: (t) => t.toLocaleUpperCase('pt-BR'),
  capitalizeWords: (t) => t.toLocaleLowerCase('pt-BR')
    .replace(/(^|\s)(\p{L})/gu, (_, b, l) => b + l.toLocaleUpperCase('pt-BR')),
  toggleCase: (t) => [...t].map((c) => (c === c.toLocaleUpperCase('pt-BR') ? c.toLocaleLowerCase('pt-BR') : c.toLocaleUpperCase('pt-BR'))).join(''),
});

/** The word at an empty selection: the run of non-blank characters around it in its paragraph. */
function palavraNoCursor(state) {
  const { $from } = state.selection;
  const texto = $from.parent.textBetween(0, $from.parent.content.size, '\uFFFC', '\uFFFC');
  let ini = $from.parentOffset;
  let fim = ini;
  while (ini > 0 && !/\s|\uFFFC/.test(texto[ini - 1])) ini--;
  while (fim < texto.length && !/\s|\uFFFC/.test(texto[fim])) fim++;
  return { from: $from.start() + ini, to: $from.start() + fim };
}

/**
 * Replaces each text node of the selection (or of the word at the caret),
 * over its covered part, by `transform` of that part, keeping its marks; one
 * transaction.
 */
export function changeCase(editor, transform) {
  const f = CASE_TRANSFORMS[transform];
  if (!f) return false;
  const { state } = editor;
  const { from, to } = state.selection.empty ? palavraNoCursor(state) : state.selection;
  if (from === to) return false;
  const pedacos = [];
  state.doc.nodesBetween(from, to, (no, pos) => {
    if (!no.isText) return true;
    const a = Math.max(from, pos);
    const b = Math.min(to, pos + no.nodeSize);
    if (a < b) pedacos.push({ a, b, texto: no.text.slice(a - pos, b - pos), marks: no.marks });
    return false;
  });
  const tr = state.tr;
  for (const p of pedacos.reverse()) {
    const novo = f(p.texto);
    if (novo !== p.texto) tr.replaceWith(p.a, p.b, state.schema.text(novo, p.marks));
  }
  if (!tr.docChanged) return false;
  editor.view.dispatch(tr);
  editor.commands.focus();
  return true;
}

/** Inline content of plain text: its lines with a line break between them. */
export function textoComQuebras(texto) {
  const saida = [];
  String(texto).replace(/\r\n?/g, '\n').split('\n').forEach((linha, i) => {
    if (i > 0) saida.push({ type: 'hardBreak' });
    if (linha) saida.push({ type: 'text', text: linha });
  });
  return saida;
}

async function lerTextoDaAreaDeTransferencia() {
  return navigator.clipboard.readText();
}

/**
 * Pastes the clipboard into the editor: its HTML when it has some, else
 * its text with line breaks; when the web view refuses, the toast tells
 * the keys. `semFormatacao` pastes the text only.
 */
export async function pasteFromClipboard(editor, { toast, mac = false, semFormatacao = false } = {}) {
  editor.commands.focus();
  if (!semFormatacao) {
    try {
      for (const item of await navigator.clipboard.read()) {
        if (item.types.includes('text/html')) {
          const html = await (await item.getType('text/html')).text();
          editor.chain().focus().insertContent(html).run();
          return true;
        }
      }
    } catch { /* the plain text below */ }
  }
  try {
    const texto = await lerTextoDaAreaDeTransferencia();
    const conteudo = textoComQuebras(texto);
    if (conteudo.length) editor.chain().focus().insertContent(conteudo).run();
    return true;
  } catch {
    if (semFormatacao) toast?.('Use Ctrl+Shift+V');
    else toast?.(`Use ${mac ? '⌘V' : 'Ctrl+V'} para colar`);
    return false;
  }
}
