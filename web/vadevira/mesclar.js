// Merging cells: merge, merge and center, merge across and unmerge.
import { normalizeRange, isWholeColumns } from './folha.js';
import { MAX_LINHAS_AJUSTE } from './formatarCelulas.js';

/** Cells counted per merge, each way, before the merge question. */
const MAX_CONTAGEM = 201;
export const MSG_MESCLAGEM = 'A mesclagem de células mantém somente o valor da célula superior esquerda e descarta os demais valores.';

export const intersecta = (a, b) => a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;

/**
 * The merges a mode makes of the selected ranges: each range of more than
 * one cell, or for "across" one per row of it. A merge that overlaps one
 * made before it is left out. `ultimaLinha` cuts whole columns (merging
 * across a million rows helps no one).
 */
export function novasMesclas(ranges, mode, ultimaLinha = Infinity) {
  const out = [];
  const juntar = (m) => { if (!out.some((o) => intersecta(o, m))) out.push(m); };
  for (const bruto of ranges) {
    const g = normalizeRange(bruto);
    if (g.r1 === g.r2 && g.c1 === g.c2) continue;
    if (mode !== 'across') {
      juntar(g);
      continue;
    }
    if (g.c1 === g.c2) continue;
    const ate = isWholeColumns(g) ? Math.min(g.r2, Math.max(ultimaLinha, g.r1)) : g.r2;
    for (let r = g.r1; r <= ate; r++) juntar({ r1: r, c1: g.c1, r2: r, c2: g.c2 });
  }
  return out;
}

/**
 * The merge command of `app`; `confirm` asks the merge question.
 * `autoFitRowsFor` fits the rows whose wrapped cells got wider or narrower.
 */
export function comandosMesclar(app, { autoFitRowsFor }) {
  const wb = () => app.wb;
  const grid = () => app.grid;

  // A merge's top-left cell wraps over the merge's summed width, the others
  // are emptied: the first row of each merge made or undone needs another height.
  function ajustarLinhas(sheet, mesclas) {
    const linhas = new Set();
    for (const m of mesclas) {
      if (linhas.size >= MAX_LINHAS_AJUSTE) break;
      linhas.add(m.r1);
    }
    autoFitRowsFor(sheet, [...linhas].sort((a, b) => a - b));
  }

  // Non-empty cells other than each merge's top-left, counted in its first rows and columns.
  function valoresPerdidos(sheet, mesclas) {
    let n = 0;
    for (const m of mesclas) {
      for (let r = m.r1; r <= Math.min(m.r2, m.r1 + MAX_CONTAGEM - 1); r++) {
        for (let c = m.c1; c <= Math.min(m.c2, m.c1 + MAX_CONTAGEM - 1); c++) {
          if ((r !== m.r1 || c !== m.c1) && !wb().isEmpty(sheet, r, c)) n++;
        }
      }
    }
    return n;
  }

  /** mode: "merge", "center", "across" or "unmerge". Resolves when done or declined. */
  async function mergeCells(mode = 'merge') {
    const sheet = grid().sheet;
    const ranges = grid().sel.ranges.map(normalizeRange);
    const tocadas = (m) => ranges.some((g) => intersecta(g, m));
    if (mode === 'unmerge' || (mode === 'center' && sheet.merges.some(tocadas))) {
      wb().tx('Desfazer Mesclagem', () => {
        const desfeitas = sheet.merges.filter(tocadas);
        wb().jr.field(sheet, 'merges', sheet.merges.filter((m) => !tocadas(m)));
        if (mode === 'center') wb().patchStyle(sheet, ranges, { ha: null });
        ajustarLinhas(sheet, desfeitas);
      });
      return;
    }
    const novas = novasMesclas(ranges, mode, wb().extent(sheet).rows - 1);
    if (!novas.length) {
      if (mode === 'center') wb().tx('Formatar Células', () => wb().patchStyle(sheet, ranges, { ha: 'center' }));
      return;
    }
    if (valoresPerdidos(sheet, novas) > 0 && !(await app.confirm(MSG_MESCLAGEM, undefined, 'OK'))) return;
    wb().tx('Mesclar Células', () => {
      const ficam = sheet.merges.filter((m) => !novas.some((n) => intersecta(n, m)));
      const trocadas = sheet.merges.filter((m) => !ficam.includes(m));
      wb().jr.field(sheet, 'merges', [...ficam, ...novas]);
      for (const m of novas) {
        if (m.c2 > m.c1) wb().clearContents(sheet, { r1: m.r1, c1: m.c1 + 1, r2: m.r1, c2: m.c2 });
        if (m.r2 > m.r1) wb().clearContents(sheet, { r1: m.r1 + 1, c1: m.c1, r2: m.r2, c2: m.c2 });
      }
      if (mode === 'center') wb().patchStyle(sheet, novas, { ha: 'center' });
      ajustarLinhas(sheet, [...novas, ...trocadas]);
      grid().select(novas, { r: novas[0].r1, c: novas[0].c1 });
    });
  }

  return { mergeCells };
}
