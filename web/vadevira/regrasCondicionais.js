// Conditional-format rules made from the ribbon: the rule dialog of each
// type (its field labels and looks), appending the rule to the sheet
// through the journal, and clearing the rules of the selection or of the
// whole sheet. The grid paints them (grade/condicional.js).
import { esc, h } from '../shared/marcacao.js';
import { normalizeRange } from './folha.js';

/** The looks a rule can give: label, fill, text colour (absent = not set). */
export const CF_LOOKS = Object.freeze([
  { label: 'Preenchimento Vermelho Claro com Texto Vermelho Escuro', bg: '#ffc7ce', fc: '#9c0006' },
  { label: 'Preenchimento Amarelo com Texto Amarelo Escuro', bg: '#ffeb9c', fc: '#9c5700' },
  { label: 'Preenchimento Verde com Texto Verde Escuro', bg: '#c6efce', fc: '#006100' },
  { label: 'Preenchimento Vermelho Claro', bg: '#ffc7ce' },
  { label: 'Texto Vermelho', fc: '#9c0006' },
]);

/** Rule types in menu order, with their titles. */
export const TIPOS_REGRA = Object.freeze([
  ['gt', 'É Maior do Que'], ['lt', 'É Menor do Que'], ['between', 'Está Entre'], ['eq', 'É Igual a'], ['contains', 'Texto que Contém'], ['dup', 'Valores Duplicados'],
]);
const TITULOS = Object.fromEntries(TIPOS_REGRA);

export const MSG_DUPLICADOS = 'Formatar células que contêm valores duplicados.';

/** The label of a rule type's first field ("" for dup, which has none). */
export function rotuloDaRegra(tipo) {
  if (tipo === 'dup') return '';
  if (tipo === 'between') return 'Formatar células que estão entre:';
  const titulo = TITULOS[tipo].toLocaleLowerCase('pt-BR').replace(/^(é|está) /, '');
  return `Formatar células que são ${titulo}:`;
}

/** The rule record the dialog makes; null while a needed first value is empty. */
export function novaRegra(tipo, a, b, look, range) {
  const primeiro = String(a ?? '').trim();
  if (tipo !== 'dup' && !primeiro) return null;
  const estilo = CF_LOOKS[look] ?? CF_LOOKS[0];
  const regra = { range: { ...range }, type: tipo, a: tipo === 'dup' ? '' : primeiro, b: tipo === 'between' ? String(b ?? '').trim() : '' };
  if (estilo.bg) regra.bg = estilo.bg;
  if (estilo.fc) regra.fc = estilo.fc;
  return regra;
}

const cruzam = (a, b) => a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;

/** The rules left after clearing those that touch `range` (any overlap, a corner included). */
export const regrasSemIntervalo = (regras, range) => regras.filter((r) => !r.range || !cruzam(normalizeRange(r.range), normalizeRange(range)));

/**
 * The rule commands over the page's application object `app` (workbook,
 * grid), its editing commands `A` (currentRegionOrSelFull) and the modal
 * frame `modal`.
 */
export function criarRegrasCondicionais(app, A, modal) {
  const wb = () => app.wb;
  const grid = () => app.grid;
  const folha = () => grid().sheet;
  const alcance = () => (typeof A.currentRegionOrSelFull === 'function' ? A.currentRegionOrSelFull() : normalizeRange(grid().curRange));

  /** The rule dialog of one type; resolves true once a rule was added. */
  async function condFormatDialog(tipo) {
    if (!TITULOS[tipo]) return false;
    const looks = CF_LOOKS.map((l, i) => `<option value="${i}">${esc(l.label)}</option>`).join('');
    const campos = tipo === 'dup'
      ? `<p>${esc(MSG_DUPLICADOS)}</p>`
      : `<label class="fld"><span>${esc(rotuloDaRegra(tipo))}</span><input type="text" data-campo="a"></label>`
        + (tipo === 'between' ? '<label class="fld"><span>e</span><input type="text" data-campo="b"></label>' : '');
    const corpo = h(`<div class="vd-regra">${campos}<label class="fld"><span>com</span><select data-campo="look">${looks}</select></label></div>`);
    let regra = null;
    const ok = await modal({
      title: TITULOS[tipo],
      body: corpo,
      width: 400,
      onOk: () => {
        const valor = (n) => corpo.querySelector(`[data-campo="${n}"]`)?.value ?? '';
        regra = novaRegra(tipo, valor('a'), valor('b'), Number(valor('look')), alcance());
        if (!regra) {
          corpo.querySelector('[data-campo="a"]')?.focus();
          return false;
        }
        return true;
      },
    });
    if (!ok || !regra) {
      grid().focus();
      return false;
    }
    const sheet = folha();
    wb().tx('Formatação Condicional', () => {
      wb().jr.field(sheet, 'condFormats', [...sheet.condFormats, regra]);
      wb().markDirty();
    });
    grid().invalidate();
    grid().focus();
    return true;
  }

  /** Clears the rules of the whole sheet ("sheet") or those touching the current range ("sel"). */
  function clearCondRules(quais = 'sel') {
    const sheet = folha();
    const ficam = quais === 'sheet' ? [] : regrasSemIntervalo(sheet.condFormats, grid().curRange);
    if (ficam.length === sheet.condFormats.length) return;
    wb().tx('Limpar Regras', () => {
      wb().jr.field(sheet, 'condFormats', ficam);
      wb().markDirty();
    });
    grid().invalidate();
  }

  return { condFormatDialog, clearCondRules };
}
