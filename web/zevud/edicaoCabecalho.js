// Header and footer operations on the block lists of the header/footer
// set: page-number paragraphs and their removal, page fields at the caret
// and the borderless layout tables of letterheads; the step that makes a
// change of the header's or footer's distance an undo step.
import { Step, StepMap, StepResult } from '@tiptap/pm/transform';

/** Field of the set for a kind ("header"/"footer") and variant ("first"/"rest"). */
export function campoDoConjunto(kind, variant) {
  if (kind === 'header') return variant === 'first' ? 'firstHeader' : 'header';
  return variant === 'first' ? 'firstFooter' : 'footer';
}

const CAMPOS = Object.freeze(['header', 'footer', 'firstHeader', 'firstFooter']);

const texto = (t) => ({ type: 'text', text: t });
const campo = (kind) => ({ type: 'pageField', attrs: { kind } });

/** The inline content a page field form inserts: "number", "total", "page" or "page of total". */
export function conteudoCampo(forma) {
  if (forma === 'number') return [campo('page')];
  if (forma === 'total') return [campo('total')];
  if (forma === 'page') return [texto('Página '), campo('page')];
  return [texto('Página '), campo('page'), texto(' de '), campo('total')];
}

/** "Página X" or "Página X de Y" as a paragraph aligned to `align` ("left" gives no alignment). */
export function pageNumberParagraph(align, withTotal) {
  return {
    type: 'paragraph',
    attrs: { textAlign: align === 'left' ? null : align, spaceBefore: 0, spaceAfter: 0 },
    content: conteudoCampo(withTotal ? 'pageOfTotal' : 'page'),
  };
}

// What is left of a page-number line once its fields are gone.
const RESTO_DE_NUMERO = /^(?:\s|p[aá]gina|p[aá]g\.?|de|\/|-)*$/iu;

const TEXTUAIS = new Set(['paragraph', 'heading']);

function limparBlocos(blocos) {
  let tirou = false;
  const saida = [];
  for (const b of blocos) {
    if (!Array.isArray(b?.content)) {
      saida.push(b);
      continue;
    }
    const novo = { ...b };
    if (TEXTUAIS.has(b.type)) {
      const resto = b.content.filter((n) => n.type !== 'pageField');
      if (resto.length === b.content.length) {
        saida.push(b);
        continue;
      }
      tirou = true;
      const texto = resto.map((n) => (n.type === 'text' ? n.text : '\u0000')).join('');
      if (b.type === 'paragraph' && RESTO_DE_NUMERO.test(texto)) continue;
      if (resto.length) novo.content = resto;
      else delete novo.content;
    } else {
      const r = limparBlocos(b.content);
      if (!r.tirou) {
        saida.push(b);
        continue;
      }
      tirou = true;
      // A cell or list item never stays without a block.
      novo.content = r.blocos.length || !/Cell|Header|Item/.test(b.type) ? r.blocos : [{ type: 'paragraph' }];
    }
    saida.push(novo);
  }
  return { tirou, blocos: saida };
}

/**
 * Takes every page field out of the four lists of `hf`. A paragraph that
 * lost a field and holds nothing else than the words around a page number
 * ("Página", "pág.", "de", "/", "-") goes away whole. True when anything
 * changed.
 */
export function removePageNumbers(hf) {
  let mudou = false;
  for (const nome of CAMPOS) {
    if (!Array.isArray(hf[nome])) continue;
    const r = limparBlocos(hf[nome]);
    if (r.tirou) {
      hf[nome] = r.blocos;
      mudou = true;
    }
  }
  return mudou;
}

/**
 * A borderless one-row table of 2 (30 % and the rest, the second aligned
 * right) or 3 (thirds: left, centre, right) columns over the content width
 * `w` in px.
 */
export function headerTable(colunas, w) {
  const larguras = colunas === 3
    ? [Math.round(w / 3), Math.round(w / 3), w - 2 * Math.round(w / 3)]
    : [Math.round(0.3 * w), w - Math.round(0.3 * w)];
  const alinhamentos = colunas === 3 ? ['left', 'center', 'right'] : ['left', 'right'];
  return {
    type: 'table',
    attrs: { borders: 'none' },
    content: [{
      type: 'tableRow',
      content: larguras.map((largura, i) => ({
        type: 'tableCell',
        attrs: { colspan: 1, rowspan: 1, colwidth: [largura] },
        content: [{ type: 'paragraph', attrs: { textAlign: alinhamentos[i], spaceBefore: 0, spaceAfter: 0 } }],
      })),
    }],
  };
}

/**
 * An editor step that changes a field of the header/footer set kept beside
 * the document (`headerDist`, `footerDist`) from `de` to `para`. It leaves
 * the document as it is, so the editor's history keeps it as a step of its
 * own: undo hands back the inverse, redo the step again. Whoever holds the
 * set applies the steps of each transaction (`passosDoConjunto`).
 */
export class PassoConjunto extends Step {
  constructor(campo, de, para) {
    super();
    this.campo = campo;
    this.de = de;
    this.para = para;
  }

  apply(doc) { return StepResult.ok(doc); }

  getMap() { return StepMap.empty; }

  invert() { return new PassoConjunto(this.campo, this.para, this.de); }

  map() { return this; }

  toJSON() { return { stepType: 'conjuntoCabecalho', campo: this.campo, de: this.de, para: this.para }; }

  static fromJSON(_schema, json) { return new PassoConjunto(json.campo, json.de, json.para); }
}
Step.jsonID('conjuntoCabecalho', PassoConjunto);

/** The set's steps of a transaction, in order. */
export const passosDoConjunto = (tr) => tr.steps.filter((passo) => passo instanceof PassoConjunto);
