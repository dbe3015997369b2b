// The function catalogue as entries {pt, en, cat, sig, desc}, and the name
// maps between the Portuguese and the English function names. Everything is
// built once from the catalogue lines when the module loads; the names of
// functions the engine does not implement are translated too (such a formula
// then evaluates to #NAME?), but only implemented ones are offered to the user.
import { CATALOGUE_LINES, EXTRA_FUNCTION_NAMES, PT_FUNCTION_ALIASES } from './catalogo-dados.js';

/** Category letter → category name; any other letter counts as M. */
export const CATEGORY_NAMES = Object.freeze({
  M: 'Matemática e Trigonometria',
  E: 'Estatística',
  L: 'Lógica',
  T: 'Texto',
  D: 'Data e Hora',
  P: 'Pesquisa e Referência',
  F: 'Financeira',
  I: 'Informações',
  G: 'Engenharia',
  B: 'Banco de Dados',
});

/** The text without combining marks: MÉDIA → MEDIA, SOMASEQÜÊNCIA → SOMASEQUENCIA. */
export function stripAccents(text) {
  return String(text).normalize('NFD').replace(/[\u0300-\u036f]/g, '');
}

function lerLinha(linha) {
  const [nomes, letra, args, desc] = linha.split('|');
  const [en, pt] = nomes.split('=');
  return Object.freeze({ pt, en, cat: CATEGORY_NAMES[letra] ?? CATEGORY_NAMES.M, sig: `${pt}(${args})`, desc });
}

/** Every catalogue entry, in catalogue order, implemented or not. */
export const FunctionCatalogue = Object.freeze(CATALOGUE_LINES.map(lerLinha));

/**
 * The catalogue entries whose English name (compared in upper case) is among
 * `names`, in catalogue order: what the workbook offers, given the names the
 * engine registers. A new list; the full catalogue stays as it is.
 */
export function pruneCatalogue(names, catalogue = FunctionCatalogue) {
  const tem = new Set(Array.from(names, (n) => String(n).toUpperCase()));
  return Object.freeze(catalogue.filter((e) => tem.has(e.en.toUpperCase())));
}

function montarMapas() {
  const enToPt = new Map();
  const ptToEn = new Map();
  for (const { en, pt } of FunctionCatalogue) {
    enToPt.set(en.toUpperCase(), pt);
    ptToEn.set(pt.toUpperCase(), en);
  }
  for (const linha of EXTRA_FUNCTION_NAMES) {
    const [en, pt] = linha.split('=');
    if (!enToPt.has(en.toUpperCase())) enToPt.set(en.toUpperCase(), pt);
    if (!ptToEn.has(pt.toUpperCase())) ptToEn.set(pt.toUpperCase(), en);
  }
  for (const [pt, en] of PT_FUNCTION_ALIASES) if (!ptToEn.has(pt.toUpperCase())) ptToEn.set(pt.toUpperCase(), en);
  for (const [pt, en] of [...ptToEn]) {
    const semAcento = stripAccents(pt);
    if (!ptToEn.has(semAcento)) ptToEn.set(semAcento, en);
  }
  return { enToPt, ptToEn };
}

const mapas = montarMapas();

/** English name (upper case) → Portuguese name. */
export const namesEnToPt = mapas.enToPt;
/** Portuguese name (upper case, with or without accents, aliases included) → English name. */
export const namesPtToEn = mapas.ptToEn;
