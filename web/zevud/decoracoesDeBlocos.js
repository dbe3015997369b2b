// What the page view's layout and its flowing tables both stand on:
// decoration sets that mark blocks, rows and cells (node decorations and
// widgets, no inline ones), drawn without looking for inline decorations
// where there are none; the zoom factor the editor is drawn at; and
// whether a step only types or deletes text inside one block.
import { DecorationSet } from '@tiptap/pm/view';
import { ReplaceStep } from '@tiptap/pm/transform';

/**
 * Drawing a node's children, ProseMirror asks the set for each child's
 * decorations, and the set looks through every decoration of its own
 * level for inline ones that reach into that child: a key typed in a
 * document of 1,500 blocks with 900 marked paragraphs made over a million
 * comparisons, and a table of 4,000 rows as many per row marked. Without
 * an inline decoration at its level the set gives the child's own set
 * alone, which is what it would give after looking; the child's set is
 * drawn the same way.
 */
class ConjuntoDeBlocos extends DecorationSet {
  forChild(offset, node) {
    const { local } = this;
    this.local = [];
    try {
      const filho = super.forChild(offset, node);
      return filho.local?.length >= MINIMO_DE_BLOCOS ? deBlocos(filho) : filho;
    } finally {
      this.local = local;
    }
  }
}

/**
 * Decorations at a child's level from which its set is drawn apart as
 * well: a row's set (its cells) is looked through as it is, and thousands
 * of rows are not each kept apart.
 */
const MINIMO_DE_BLOCOS = 16;

const desenhados = new WeakMap();

/**
 * `conjunto` drawn without looking for inline decorations when it holds
 * none at its level, the same object for the same set (ProseMirror
 * compares the sets of one update with those of the last); any other set
 * as it is.
 */
export function deBlocos(conjunto) {
  if (!(conjunto instanceof DecorationSet) || conjunto instanceof ConjuntoDeBlocos || conjunto === DecorationSet.empty) return conjunto;
  let c = desenhados.get(conjunto);
  if (c === undefined) {
    c = conjunto.local.some((d) => d.inline) ? conjunto : new ConjuntoDeBlocos(conjunto.local, conjunto.children);
    desenhados.set(conjunto, c);
  }
  return c;
}

/** On-screen width over layout width of the editor element (1 when unknown). */
export function fatorZoom(dom) {
  const largura = dom.offsetWidth;
  if (!largura) return 1;
  const z = dom.getBoundingClientRect().width / largura;
  return Number.isFinite(z) && z > 0 ? z : 1;
}

/** Whether a step only replaces inline content inside one text block. */
export function isInlineEdit(step, doc) {
  if (!(step instanceof ReplaceStep) || step.structure) return false;
  const { slice } = step;
  if (slice.openStart !== 0 || slice.openEnd !== 0) return false;
  let inline = true;
  slice.content.forEach((n) => { if (!n.isInline) inline = false; });
  if (!inline) return false;
  const $de = doc.resolve(step.from);
  return $de.parent.isTextblock && $de.sameParent(doc.resolve(step.to));
}
