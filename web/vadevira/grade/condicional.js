// Conditional formats as the grid paints them: every rule whose range holds
// the cell is tested in order, and each match lays its fill and font colour
// over the earlier ones. Duplicate counts are kept per rule and model
// version.
import { rangeContains } from '../folha.js';
import { valueText } from '../valores.js';

// Rows and columns of a rule's range that the duplicate count looks at.
const DUP_LINHAS = 20001;
const DUP_COLUNAS = 201;

/** An operand as a number ("1,5" reads 1.5), or NaN. */
function operandoNumero(a) {
  const t = String(a ?? '').trim().replace(',', '.');
  return t === '' ? NaN : Number(t);
}

/** The text of a cell value for text comparisons (numbers in the engine's plain form). */
function textoDe(v) {
  if (typeof v === 'boolean') return v ? 'VERDADEIRO' : 'FALSO';
  return valueText(v);
}

const vazioOuErro = (v) => v === null || v === undefined || v === '' || (typeof v === 'object');

/**
 * Whether a rule matches a value: gt, lt, eq, between, contains, dup (dup
 * through `contagem`, the counts of the rule's texts in upper case).
 */
export function ruleMatches(rule, v, contagem) {
  if (vazioOuErro(v)) return false;
  const a = operandoNumero(rule.a);
  switch (rule.type) {
    case 'gt': return typeof v === 'number' && v > a;
    case 'lt': return typeof v === 'number' && v < a;
    case 'eq':
      if (typeof v === 'number' && !Number.isNaN(a)) return v === a;
      return textoDe(v).toLowerCase() === String(rule.a ?? '').toLowerCase();
    case 'between': {
      const b = operandoNumero(rule.b);
      return typeof v === 'number' && v >= Math.min(a, b) && v <= Math.max(a, b);
    }
    case 'contains': return textoDe(v).toLowerCase().includes(String(rule.a ?? '').toLowerCase());
    case 'dup': return (contagem?.get(textoDe(v).toUpperCase()) ?? 0) > 1;
    default: return false;
  }
}

export const metodosCondicional = {
  // Counts of the texts of a dup rule's range, per model version.
  contagemDuplicados(rule) {
    const e = this.dupCache.get(rule);
    if (e && e.ver === this.wb.version) return e.map;
    const map = new Map();
    const g = rule.range;
    const r2 = Math.min(g.r2, g.r1 + DUP_LINHAS - 1);
    const c2 = Math.min(g.c2, g.c1 + DUP_COLUNAS - 1);
    const usado = this.wb.dims(this.sheet);
    for (let r = g.r1; r <= Math.min(r2, usado.rows - 1); r++) {
      for (let c = g.c1; c <= Math.min(c2, usado.cols - 1); c++) {
        const v = this.wb.value(this.sheet, r, c);
        if (vazioOuErro(v)) continue;
        const t = textoDe(v).toUpperCase();
        map.set(t, (map.get(t) ?? 0) + 1);
      }
    }
    this.dupCache.set(rule, { ver: this.wb.version, map });
    return map;
  },

  /** {bg, fc} of the conditional formats matching the cell's value, or null. */
  cfAt(sheet, r, c, value) {
    const regras = sheet.condFormats;
    if (!regras.length) return null;
    const v = value === undefined ? this.wb.value(sheet, r, c) : value;
    if (vazioOuErro(v)) return null;
    let out = null;
    for (const regra of regras) {
      if (!regra.range || !rangeContains(regra.range, r, c)) continue;
      const contagem = regra.type === 'dup' ? this.contagemDuplicados(regra) : null;
      if (!ruleMatches(regra, v, contagem)) continue;
      out = { ...out };
      if (regra.bg) out.bg = regra.bg;
      if (regra.fc) out.fc = regra.fc;
    }
    return out;
  },
};
