// The auto filter (its header row with buttons, criteria per column, rows
// hidden by it) and "Formatar como Tabela", which bands a range and puts the
// filter on it. Each change is one transaction of the workbook.
import { normalizeRange } from './folha.js';
import { parseTypedValue } from './formatos.js';

export const MSG_FILTRO_VAZIO = 'Selecione uma célula com dados para aplicar o filtro.';
export const MSG_TABELA_VAZIA = 'Selecione as células com os dados da tabela.';
/** The filter popup lists at most this many values. */
export const MAX_VALORES_FILTRO = 1500;

/** The colours of "Formatar como Tabela", in menu order. */
export const TABLE_COLORS = Object.freeze([
  ['Azul', '#4472c4'], ['Verde', '#217346'], ['Laranja', '#ed7d31'],
  ['Cinza', '#7f7f7f'], ['Vermelho', '#c00000'], ['Roxo', '#7030a0'],
].map(([name, color]) => Object.freeze({ name, color })));

/** A colour lightened towards white by `t` (0 to 1), as lower-case #rrggbb. */
export function tingir(cor, t) {
  const n = parseInt(String(cor).replace('#', ''), 16);
  const canal = (c) => Math.round(c + (255 - c) * t).toString(16).padStart(2, '0');
  return `#${canal((n >> 16) & 255)}${canal((n >> 8) & 255)}${canal(n & 255)}`;
}

/** A criterion's operand as a number: typed the Brazilian way ("1.234,5"), else a decimal whose first comma is the point. */
export function numeroDoCriterio(texto) {
  const s = String(texto ?? '').trim();
  if (!s) return null;
  const lido = parseTypedValue(s);
  if (lido && typeof lido.value === 'number') return lido.value;
  const n = Number(s.replace(',', '.'));
  return Number.isFinite(n) ? n : null;
}

const vazio = (v) => v === null || v === undefined || v === '';
// Ops that look at the value alone, never at the shown text.
const SO_VALOR = new Set(['gt', 'gte', 'lt', 'lte', 'between', 'blank', 'notBlank']);

/**
 * Does a cell (its shown text and its value) pass one criterion {op, a, b}?
 * Texts compare without regard to case; an op that is not known passes.
 */
export function matchCriterion(op, a, b, texto, valor) {
  const t = String(texto ?? '').toLocaleLowerCase('pt-BR');
  const x = String(a ?? '').toLocaleLowerCase('pt-BR');
  const numero = typeof valor === 'number';
  const na = numeroDoCriterio(a);
  switch (op) {
    case 'equals': return numero && na !== null ? valor === na : t === x;
    case 'notEquals': return !matchCriterion('equals', a, b, texto, valor);
    case 'contains': return t.includes(x);
    case 'notContains': return !t.includes(x);
    case 'begins': return t.startsWith(x);
    case 'ends': return t.endsWith(x);
    case 'gt': return numero && na !== null && valor > na;
    case 'gte': return numero && na !== null && valor >= na;
    case 'lt': return numero && na !== null && valor < na;
    case 'lte': return numero && na !== null && valor <= na;
    case 'between': {
      const nb = numeroDoCriterio(b);
      return numero && na !== null && nb !== null && na <= valor && valor <= nb;
    }
    case 'blank': return vazio(valor);
    case 'notBlank': return !vazio(valor);
    default: return true;
  }
}

const COLACAO_VALORES = new Intl.Collator('pt-BR', { numeric: true, sensitivity: 'base' });

/**
 * The values the filter popup offers for a column: the shown texts of every
 * row of the filter below its header (hidden rows too), without repeats, in
 * Brazilian order with numbers by their value, case and accents ignored.
 */
export function valoresDoFiltro(filtro, col, textoDe) {
  const vistos = new Set();
  for (let r = filtro.r1 + 1; r <= filtro.r2; r++) vistos.add(textoDe(r, col));
  return [...vistos].sort((a, b) => COLACAO_VALORES.compare(a, b));
}

/** The criteria after the popup's OK: the column's criterion dropped when every value is ticked. */
export function criterioDoPopup(crit, col, valores, marcados) {
  const novo = { ...crit };
  if (valores.every((v) => marcados.has(v))) delete novo[col];
  else novo[col] = { values: valores.filter((v) => marcados.has(v)) };
  return novo;
}

/**
 * The filter commands over `app`, with the sort module's `currentRegion`
 * and `currentRegionOrSelFull` (the selection cut to the used area).
 */
export function comandosFiltro(app, { currentRegion, currentRegionOrSelFull }) {
  const wb = () => app.wb;
  const grid = () => app.grid;
  const folha = () => grid().sheet;
  const texto = (sheet, r, c) => grid().displayText(sheet, r, c);

  // The filter-hidden rows of a sheet replaced by `nova` as one journal step.
  function trocarOcultas(sheet, nova) {
    const eixo = sheet.rowH;
    if (nova.size === eixo.fhid.size && [...nova].every((r) => eixo.fhid.has(r))) return;
    wb().jr.field(eixo, 'fhid', nova, eixo.marcar);
  }

  /** Does row r pass every criterion of the filter? */
  function passa(sheet, filtro, r, testes) {
    for (const [c, crit] of testes) {
      if (crit.values) {
        if (!crit.conjunto.has(texto(sheet, r, c))) return false;
        continue;
      }
      // The shown text is only read by the ops that compare texts.
      const t = SO_VALOR.has(crit.op) ? '' : texto(sheet, r, c);
      if (!matchCriterion(crit.op, crit.a ?? '', crit.b ?? '', t, wb().value(sheet, r, c))) return false;
    }
    return true;
  }

  /** Shows the rows the filter hid, grows it over new rows below and hides the rows that fail its criteria. */
  function applyFilter(sheet = folha()) {
    const f = sheet.filter;
    if (!f) return;
    wb().tx('Filtro', () => {
      const { rows } = wb().extent(sheet);
      let r2 = f.r2;
      const temConteudo = (r) => {
        for (let c = f.c1; c <= f.c2; c++) if (!wb().isEmpty(sheet, r, c)) return true;
        return false;
      };
      while (r2 + 1 < rows && temConteudo(r2 + 1)) r2++;
      const filtro = r2 === f.r2 ? f : { ...f, r2 };
      if (filtro !== f) wb().jr.field(sheet, 'filter', filtro);
      const testes = Object.entries(filtro.crit ?? {})
        .map(([c, crit]) => [Number(c), crit?.values ? { values: true, conjunto: new Set(crit.values) } : crit])
        .filter(([c, crit]) => crit && c >= filtro.c1 && c <= filtro.c2);
      const ocultas = new Set();
      if (testes.length) {
        for (let r = filtro.r1 + 1; r <= filtro.r2; r++) if (!passa(sheet, filtro, r, testes)) ocultas.add(r);
      }
      trocarOcultas(sheet, ocultas);
    });
  }

  /** Puts the filter on the current region (or the selection), or takes it off. */
  function toggleFilter() {
    const sheet = folha();
    if (sheet.filter) {
      wb().tx('Limpar Filtro', () => trocarOcultas(sheet, new Set()));
      wb().tx('Filtro', () => wb().jr.field(sheet, 'filter', null));
      return;
    }
    const bruto = normalizeRange(grid().curRange);
    const um = bruto.r1 === bruto.r2 && bruto.c1 === bruto.c2;
    const g = um ? currentRegion(sheet, bruto.r1, bruto.c1) : currentRegionOrSelFull();
    if (g.r1 === g.r2 && g.c1 === g.c2 && wb().isEmpty(sheet, g.r1, g.c1)) {
      app.toast?.(MSG_FILTRO_VAZIO);
      return;
    }
    wb().tx('Filtro', () => wb().jr.field(sheet, 'filter', { r1: g.r1, c1: g.c1, r2: g.r2, c2: g.c2, crit: {} }));
  }

  function reapplyFilter() {
    if (folha().filter) applyFilter(folha());
  }

  /** Removes every criterion, then applies the filter again. */
  function clearFilterCriteria() {
    const sheet = folha();
    const f = sheet.filter;
    if (!f) return;
    wb().tx('Limpar Filtro', () => wb().jr.field(sheet, 'filter', { ...f, crit: {} }));
    applyFilter(sheet);
  }

  /**
   * Bands the current range (the region around a single cell) in one colour:
   * a bold white header on the colour, thin lines under the other rows and
   * every other row tinted; the filter goes on the range.
   */
  function formatAsTable(cor) {
    const sheet = folha();
    const bruto = normalizeRange(grid().curRange);
    const um = bruto.r1 === bruto.r2 && bruto.c1 === bruto.c2;
    const g = um ? currentRegion(sheet, bruto.r1, bruto.c1) : currentRegionOrSelFull();
    if (g.r1 === g.r2 && wb().isEmpty(sheet, g.r1, g.c1)) {
      app.toast?.(MSG_TABELA_VAZIA);
      return false;
    }
    const linha = { s: 'thin', c: tingir(cor, 0.6) };
    const faixa = tingir(cor, 0.85);
    wb().tx('Formatar como Tabela', () => {
      wb().patchStyle(sheet, [{ r1: g.r1, c1: g.c1, r2: g.r1, c2: g.c2 }], { bg: cor, fc: '#ffffff', b: true });
      const impares = [];
      const pares = [];
      for (let r = g.r1 + 1; r <= g.r2; r++) ((r - g.r1) % 2 ? impares : pares).push({ r1: r, c1: g.c1, r2: r, c2: g.c2 });
      if (impares.length) wb().patchStyle(sheet, impares, { bb: linha, bg: faixa });
      if (pares.length) wb().patchStyle(sheet, pares, { bb: linha, bg: null });
      // Rows a former filter hid would stay hidden with nothing to show them again.
      trocarOcultas(sheet, new Set());
      wb().jr.field(sheet, 'filter', { r1: g.r1, c1: g.c1, r2: g.r2, c2: g.c2, crit: {} });
      wb().markDirty();
    });
    return true;
  }

  return { toggleFilter, applyFilter, reapplyFilter, clearFilterCriteria, formatAsTable };
}
