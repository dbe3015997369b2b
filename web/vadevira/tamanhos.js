// Row heights and column widths: the height a row needs for its fonts and
// wrapped texts, fitting rows the user did not size by hand, sizes set by
// hand and automatic fitting of rows and columns.
import { isWholeColumns, isWholeRows, keyRow } from './folha.js';

/** Default row height and column width in pixels (stored as no size). */
export const ALTURA_PADRAO = 20;
export const LARGURA_PADRAO = 64;
/** Columns a row's height looks at. */
const MAX_COLUNAS_ALTURA = 400;
/** Rows fitted again after a column resize. */
const MAX_LINHAS_QUEBRA = 500;
/** Rows a column fit reads. */
const MAX_LINHAS_LARGURA = 5000;
const LARGURA_MIN = 12;
const LARGURA_MAX = 800;
/** Room for the filter button in the filter's header row. */
const FOLGA_FILTRO = 18;

/** One line of text in a font of `pontos` points, in pixels. */
export const alturaDaLinhaDeTexto = (pontos) => Math.max(ALTURA_PADRAO, Math.round(pontos * 1.82));

/** The width of a cell's columns: its merge's summed widths when it lies in one. */
function larguraDaCelula(sheet, r, c) {
  const m = sheet.mergeAt(r, c);
  if (!m) return sheet.colW.sizeOf(c);
  let w = 0;
  for (let i = m.c1; i <= m.c2; i++) w += sheet.colW.sizeOf(i);
  return w;
}

const alturaPara = (L, linhas) => (linhas > 1 ? L * linhas - 2 : L);

/** The size commands of `app` (its workbook `wb` and grid `grid`). */
export function comandosTamanho(app) {
  const wb = () => app.wb;
  const grid = () => app.grid;

  /** Height a row needs for the fonts and the wrapped texts of its first columns. */
  function neededRowHeight(sheet, row) {
    let h = ALTURA_PADRAO;
    const n = Math.min(wb().extent(sheet).cols, MAX_COLUNAS_ALTURA);
    for (let c = 0; c < n; c++) {
      const sid = wb().styleIdAt(sheet, row, c);
      const estilo = wb().style(sid);
      const L = alturaDaLinhaDeTexto(estilo.fs ?? 11);
      let linhas = 1;
      if (estilo.wrap) {
        const texto = grid().displayText(sheet, row, c);
        if (texto !== '') linhas = grid().wrapCount(sid, texto, larguraDaCelula(sheet, row, c));
      }
      h = Math.max(h, alturaPara(L, linhas));
    }
    return h;
  }

  /**
   * Fits the rows the user did not size by hand; inside the caller's step.
   * `overrides` maps a row to {c, text}: a text not yet in the engine that the
   * row must also hold, wrapped in column c.
   */
  function autoFitRowsFor(sheet, rows, overrides) {
    for (const row of rows) {
      if (sheet.rowH.manual.has(row)) continue;
      let h = neededRowHeight(sheet, row);
      const extra = overrides?.get(row);
      if (extra) {
        const sid = wb().styleIdAt(sheet, row, extra.c);
        const estilo = wb().style(sid);
        if (estilo.wrap) {
          const linhas = grid().wrapCount(sid, String(extra.text), larguraDaCelula(sheet, row, extra.c));
          h = Math.max(h, alturaPara(alturaDaLinhaDeTexto(estilo.fs ?? 11), linhas));
        }
      }
      if (h !== sheet.rowH.sizeOf(row)) sheet.rowH.setSize(row, h === ALTURA_PADRAO ? undefined : h);
    }
  }

  // Rows that may hold a wrapping cell, ascending, at most MAX_LINHAS_QUEBRA:
  // those with a wrapping cell entry, those whose own style wraps, and the
  // used rows when a column's style wraps (its cells without an entry of
  // their own wrap too).
  function linhasComQuebra(sheet) {
    const linhas = new Set();
    const quebra = (sid) => wb().style(sid).wrap;
    for (const [k, sid] of sheet.cells) {
      if (linhas.size >= MAX_LINHAS_QUEBRA) break;
      if (quebra(sid)) linhas.add(keyRow(k));
    }
    for (const [r, sid] of sheet.rowStyle) {
      if (linhas.size >= MAX_LINHAS_QUEBRA) break;
      if (quebra(sid)) linhas.add(r);
    }
    if ([...sheet.colStyle.values()].some(quebra)) {
      const usadas = wb().extent(sheet).rows;
      for (let r = 0; r < usadas && linhas.size < MAX_LINHAS_QUEBRA; r++) linhas.add(r);
    }
    return [...linhas].sort((a, b) => a - b);
  }

  /** Sets the lines' size by hand: the default is stored as none, 0 hides a line, more shows it. */
  function setSize(axis, lines, px) {
    const sheet = grid().sheet;
    const linha = axis === 'row';
    const eixo = linha ? sheet.rowH : sheet.colW;
    const tamanho = Math.round(Number(px));
    if (!Number.isFinite(tamanho) || tamanho < 0) return;
    wb().tx(linha ? 'Altura da Linha' : 'Largura da Coluna', () => {
      for (const i of lines) {
        if (tamanho === 0) {
          eixo.setHidden(i, true);
          continue;
        }
        eixo.setSize(i, tamanho === eixo.def ? undefined : tamanho);
        eixo.setHidden(i, false);
        if (linha) eixo.setManual(i, tamanho !== eixo.def);
      }
      if (!linha) autoFitRowsFor(sheet, linhasComQuebra(sheet));
    });
  }

  // The width a column's texts need, or undefined when it shows none.
  function larguraNecessaria(sheet, c) {
    const linhas = Math.min(wb().extent(sheet).rows, MAX_LINHAS_LARGURA);
    const filtro = sheet.filter;
    let maior = 0;
    for (let r = 0; r < linhas; r++) {
      if (wb().isEmpty(sheet, r, c)) continue;
      const m = sheet.mergeAt(r, c);
      if (m && m.c2 > m.c1) continue;
      const texto = grid().displayText(sheet, r, c);
      if (texto === '') continue;
      const sid = wb().styleIdAt(sheet, r, c);
      let w = grid().measureText(sid, texto) + 8 + (wb().style(sid).ind ?? 0) * 9;
      if (filtro && r === filtro.r1 && c >= filtro.c1 && c <= filtro.c2) w += FOLGA_FILTRO;
      maior = Math.max(maior, w);
    }
    return maior > 0 ? Math.max(LARGURA_MIN, Math.min(Math.ceil(maior), LARGURA_MAX)) : undefined;
  }

  /** Fits rows to their contents (their hand size forgotten) or columns to their widest text. */
  function autofit(axis, lines) {
    const sheet = grid().sheet;
    wb().tx('Autoajuste', () => {
      if (axis === 'row') {
        for (const r of lines) {
          sheet.rowH.setManual(r, false);
          const h = neededRowHeight(sheet, r);
          sheet.rowH.setSize(r, h === ALTURA_PADRAO ? undefined : h);
        }
      } else {
        for (const c of lines) sheet.colW.setSize(c, larguraNecessaria(sheet, c));
      }
    });
  }

  /** The rows (or columns) of the selection, whole lines cut to the used area, for the fit commands of menus. */
  function linhasSelecionadas(axis) {
    const out = new Set();
    const { rows, cols } = wb().extent(grid().sheet);
    for (const g of grid().sel.ranges) {
      if (axis === 'row') {
        const ate = isWholeColumns(g) ? Math.min(g.r2, Math.max(rows, g.r1 + 1) - 1) : g.r2;
        for (let r = g.r1; r <= ate; r++) out.add(r);
      } else {
        const ate = isWholeRows(g) ? Math.min(g.c2, Math.max(cols, g.c1 + 1) - 1) : g.c2;
        for (let c = g.c1; c <= ate; c++) out.add(c);
      }
    }
    return [...out].sort((a, b) => a - b);
  }

  return {
    neededRowHeight,
    autoFitRowsFor,
    setSize,
    autofit,
    autofitRows: () => autofit('row', linhasSelecionadas('row')),
    autofitCols: () => autofit('col', linhasSelecionadas('col')),
  };
}
