// Sorting rows of a range, the current region around a cell and the header
// guess. Each sort is one transaction of the workbook ("Classificar").
import { cellKey, normalizeRange } from './folha.js';
import { shiftFormula } from './deslocar.js';

const COLACAO = new Intl.Collator('pt-BR', { sensitivity: 'base' });
const MAX_RODADAS_REGIAO = 200;
export const MSG_UMA_LINHA = 'Selecione mais de uma linha de dados para classificar.';

const vazio = (v) => v === null || v === undefined || v === '';
// Number < text < boolean < error.
const tipo = (v) => (typeof v === 'number' ? 0 : typeof v === 'string' ? 1 : typeof v === 'boolean' ? 2 : 3);

/** Order of two computed values for a key: empties last in either direction. */
export function compararValores(a, b, desc = false) {
  const va = vazio(a);
  const vb = vazio(b);
  if (va || vb) return va && vb ? 0 : va ? 1 : -1;
  let r = tipo(a) - tipo(b);
  if (!r) {
    if (typeof a === 'number') r = a - b;
    else if (typeof a === 'string') r = COLACAO.compare(a, b);
    else if (typeof a === 'boolean') r = Number(a) - Number(b);
    else r = COLACAO.compare(String(a?.error ?? ''), String(b?.error ?? ''));
  }
  return desc ? -r : r;
}

/** The sort commands over `app` (see criarComandos). */
export function comandosClassificar(app) {
  const wb = () => app.wb;
  const grid = () => app.grid;
  const folha = () => grid().sheet;

  /** A1 to the last used cell, or null for an empty sheet. */
  function usedRect(sheet) {
    const { rows, cols } = wb().extent(sheet);
    return rows && cols ? { r1: 0, c1: 0, r2: rows - 1, c2: cols - 1 } : null;
  }

  /** The block of filled cells around (r, c). */
  function currentRegion(sheet, r, c) {
    const { rows, cols } = wb().extent(sheet);
    const cheia = (rr, cc) => rr >= 0 && cc >= 0 && rr < rows && cc < cols && !wb().isEmpty(sheet, rr, cc);
    if (![[r, c], [r - 1, c], [r + 1, c], [r, c - 1], [r, c + 1]].some(([a, b]) => cheia(a, b))) return { r1: r, c1: c, r2: r, c2: c };
    const g = { r1: r, c1: c, r2: r, c2: c };
    const linhaTem = (rr) => { for (let cc = g.c1 - 1; cc <= g.c2 + 1; cc++) if (cheia(rr, cc)) return true; return false; };
    const colunaTem = (cc) => { for (let rr = g.r1 - 1; rr <= g.r2 + 1; rr++) if (cheia(rr, cc)) return true; return false; };
    for (let rodada = 0; rodada < MAX_RODADAS_REGIAO; rodada++) {
      let cresceu = false;
      if (g.r1 > 0 && linhaTem(g.r1 - 1)) { g.r1--; cresceu = true; }
      if (g.r2 < rows - 1 && linhaTem(g.r2 + 1)) { g.r2++; cresceu = true; }
      if (g.c1 > 0 && colunaTem(g.c1 - 1)) { g.c1--; cresceu = true; }
      if (g.c2 < cols - 1 && colunaTem(g.c2 + 1)) { g.c2++; cresceu = true; }
      if (!cresceu) break;
    }
    return g;
  }

  function cortarUsado(sheet, bruto) {
    const g = normalizeRange(bruto);
    const { rows, cols } = wb().extent(sheet);
    return { ...g, r2: Math.min(g.r2, Math.max(g.r1, rows - 1)), c2: Math.min(g.c2, Math.max(g.c1, cols - 1)) };
  }

  /** The current region for a single cell, else the selection cut to the used area. */
  function currentRegionOrSel() {
    const g = normalizeRange(grid().curRange);
    if (g.r1 === g.r2 && g.c1 === g.c2) return currentRegion(folha(), g.r1, g.c1);
    return cortarUsado(folha(), g);
  }

  /** The selection cut to the used area, keeping at least its first row and column. */
  const currentRegionOrSelFull = () => cortarUsado(folha(), grid().curRange);

  /** Does the first row of the range look like a header? */
  function guessHeader(sheet, bruto) {
    const g = normalizeRange(bruto);
    if (g.r1 === g.r2) return false;
    let textos = 0;
    let outros = 0;
    let sinal = false;
    for (let c = g.c1; c <= g.c2; c++) {
      const h = wb().value(sheet, g.r1, c);
      if (vazio(h)) continue;
      const d = wb().value(sheet, g.r1 + 1, c);
      if (typeof h === 'string') textos++; else outros++;
      const a = wb().styleAt(sheet, g.r1, c);
      const b = wb().styleAt(sheet, g.r1 + 1, c);
      if ((typeof d === 'number' && typeof h === 'string') || Boolean(a.b) !== Boolean(b.b) || (a.bg ?? null) !== (b.bg ?? null)) sinal = true;
    }
    return textos > 0 && outros === 0 && sinal;
  }

  /** Sorts the rows of a range by keys [{col, desc}], the first row kept as a header when `hasHeader`. */
  function sortRange(bruto, keys, hasHeader = false) {
    const sheet = folha();
    const g = normalizeRange(bruto);
    const r1 = hasHeader ? g.r1 + 1 : g.r1;
    if (g.r2 - r1 + 1 < 2) return false;
    const linhas = [];
    for (let r = r1; r <= g.r2; r++) {
      const brutos = [];
      const estilos = [];
      for (let c = g.c1; c <= g.c2; c++) { brutos.push(wb().raw(sheet, r, c)); estilos.push(sheet.cells.get(cellKey(r, c))); }
      linhas.push({ r, brutos, estilos, chaves: keys.map((k) => wb().value(sheet, r, k.col)) });
    }
    const ordem = [...linhas].sort((a, b) => {
      for (let i = 0; i < keys.length; i++) {
        const x = compararValores(a.chaves[i], b.chaves[i], keys[i].desc);
        if (x) return x;
      }
      return a.r - b.r;
    });
    wb().tx('Classificar', () => {
      const bloco = ordem.map((l, i) => l.brutos.map((v) => (typeof v === 'string' && v[0] === '=' ? shiftFormula(v, r1 + i - l.r, 0) : v)));
      wb().setContents(sheet, r1, g.c1, bloco);
      const chaves = [];
      const valores = [];
      ordem.forEach((l, i) => l.estilos.forEach((id, j) => {
        const k = cellKey(r1 + i, g.c1 + j);
        if (id !== sheet.cells.get(k)) { chaves.push(k); valores.push(id); }
      }));
      if (chaves.length) wb().jr.mapSetMany(sheet.cells, chaves, valores);
      wb().markDirty();
    });
    return true;
  }

  /** Sorts the current region (or the selection) by the active column. */
  function quickSort(desc = false) {
    const sheet = folha();
    const g = currentRegionOrSel();
    if (g.r1 === g.r2) {
      app.toast?.(MSG_UMA_LINHA);
      return false;
    }
    return sortRange(g, [{ col: grid().sel.active.c, desc }], guessHeader(sheet, g));
  }

  /**
   * Keeps the first of each group of equal data rows of the region (or the
   * selection); returns how many rows were dropped. Cells stay apart in the
   * key and an empty cell equals only an empty cell.
   */
  function removeDuplicates(hasHeader) {
    const sheet = folha();
    const g = currentRegionOrSel();
    const cab = hasHeader ?? guessHeader(sheet, g);
    const r1 = cab ? g.r1 + 1 : g.r1;
    const vistas = new Set();
    const mantidas = [];
    for (let r = r1; r <= g.r2; r++) {
      const partes = [];
      for (let c = g.c1; c <= g.c2; c++) {
        const v = wb().value(sheet, r, c);
        partes.push(vazio(v) ? null : typeof v === 'string' ? v.toLocaleLowerCase('pt-BR') : typeof v === 'object' ? { e: v.error } : v);
      }
      const chave = JSON.stringify(partes);
      if (vistas.has(chave)) continue;
      vistas.add(chave);
      mantidas.push(r);
    }
    const removidas = g.r2 - r1 + 1 - mantidas.length;
    if (!removidas) return 0;
    wb().tx('Remover Duplicatas', () => {
      const largura = g.c2 - g.c1 + 1;
      const bloco = mantidas.map((r, i) => Array.from({ length: largura }, (_, j) => {
        const v = wb().raw(sheet, r, g.c1 + j);
        return typeof v === 'string' && v[0] === '=' ? shiftFormula(v, r1 + i - r, 0) : v;
      }));
      for (let i = 0; i < removidas; i++) bloco.push(Array(largura).fill(null));
      const estilos = mantidas.map((r) => Array.from({ length: largura }, (_, j) => sheet.cells.get(cellKey(r, g.c1 + j))));
      wb().setContents(sheet, r1, g.c1, bloco);
      const chaves = [];
      const valores = [];
      estilos.forEach((linha, i) => linha.forEach((id, j) => {
        const k = cellKey(r1 + i, g.c1 + j);
        if (id !== sheet.cells.get(k)) { chaves.push(k); valores.push(id); }
      }));
      if (chaves.length) wb().jr.mapSetMany(sheet.cells, chaves, valores);
      wb().markDirty();
    });
    return removidas;
  }

  return {
    usedRect, currentRegion, currentRegionOrSel, currentRegionOrSelFull, dupRegion: currentRegionOrSel, guessHeader, sortRange, quickSort, removeDuplicates,
  };
}
