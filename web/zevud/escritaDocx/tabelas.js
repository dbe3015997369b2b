// Tables: the grid of column widths, spans, cell borders, shading and
// alignment. Cells' blocks are written by the block writer passed in.
import { Table, TableRow, TableCell, Paragraph, WidthType, TableLayoutType, BorderStyle, ShadingType, VerticalAlignTable } from 'docx';
import { TWIPS_POR_PX, corDocx, ladoDeBorda, numeroFinito } from './valores.js';

const LARGURA_MINIMA = 40;
const MARGEM_CELULA = 108;
// Word's limit on columns of one table.
const COLUNAS_MAXIMAS = 63;

const LINHA_SIMPLES = Object.freeze({ style: BorderStyle.SINGLE, size: 4, color: '000000' });
const SEM_LINHA = Object.freeze({ style: BorderStyle.NONE, size: 0, color: 'auto' });
const LADOS = Object.freeze([['t', 'top'], ['r', 'right'], ['b', 'bottom'], ['l', 'left']]);

function vao(valor) {
  const n = Math.round(numeroFinito(valor) ?? 1);
  return Math.max(1, n);
}

function celulasDe(linha) {
  return (Array.isArray(linha?.content) ? linha.content : []).filter((c) => c?.type === 'tableCell' || c?.type === 'tableHeader');
}

/**
 * Grid column widths in px: the first row's colspans give the column
 * count and its cells' `colwidth` the widths; missing widths share what
 * is left of the text column (at least 40 px each).
 */
export function largurasDaGrade(tabela, contentPx) {
  const primeira = celulasDe(tabela.content?.[0]);
  const larguras = [];
  for (const c of primeira) {
    const span = vao(c.attrs?.colspan);
    const dadas = Array.isArray(c.attrs?.colwidth) ? c.attrs.colwidth : [];
    for (let k = 0; k < span && larguras.length < COLUNAS_MAXIMAS; k++) {
      const w = numeroFinito(dadas[k]);
      larguras.push(w && w > 0 ? w : null);
    }
  }
  if (larguras.length === 0) larguras.push(null);
  const faltam = larguras.filter((w) => w === null).length;
  if (faltam > 0) {
    const conhecida = larguras.reduce((s, w) => s + (w ?? 0), 0);
    let parte = Math.max(0, contentPx - conhecida) / faltam;
    if (Math.round(parte) === 0) parte = contentPx / larguras.length;
    parte = Math.max(LARGURA_MINIMA, parte);
    for (let i = 0; i < larguras.length; i++) if (larguras[i] === null) larguras[i] = parte;
  }
  return larguras;
}

function bordasDaCelula(modo, celula) {
  const b = {};
  for (const [chave, lado] of LADOS) {
    if (modo === 'none') b[lado] = { ...SEM_LINHA };
    else if (modo === 'custom') b[lado] = ladoDeBorda(celula.attrs?.border?.[chave]) ?? { ...SEM_LINHA };
    else b[lado] = { ...LINHA_SIMPLES };
  }
  return b;
}

const twips = (px) => Math.round(px * TWIPS_POR_PX);

/**
 * A table, or null when it has no cells; `escreverBlocos(blocos, ctx)` writes a cell's blocks. Row spans
 * are written on the spanning cell; the library adds the continuation
 * cells of the rows below.
 */
export function escreverTabela(no, ctx, escreverBlocos) {
  const larguras = largurasDaGrade(no, ctx.contentPx);
  const colunas = larguras.map(twips);
  const modo = ['none', 'custom'].includes(no.attrs?.borders) ? no.attrs.borders : 'all';
  const ocupadas = []; // per row, the grid columns taken by cells spanning down from above
  const linhas = [];
  (Array.isArray(no.content) ? no.content : []).forEach((linha, r) => {
    const tomadas = ocupadas[r] ?? new Set();
    let coluna = 0;
    const celulas = celulasDe(linha).map((celula) => {
      while (tomadas.has(coluna)) coluna += 1;
      const colspan = vao(celula.attrs?.colspan);
      const rowspan = vao(celula.attrs?.rowspan);
      for (let rr = r + 1; rr < r + rowspan; rr++) {
        ocupadas[rr] ??= new Set();
        for (let cc = coluna; cc < coluna + colspan; cc++) ocupadas[rr].add(cc);
      }
      let largura = 0;
      for (let cc = coluna; cc < coluna + colspan; cc++) largura += colunas[cc] ?? colunas[colunas.length - 1];
      coluna += colspan;
      return escreverCelula(celula, { colspan, rowspan, largura, modo }, ctx, escreverBlocos);
    });
    if (celulas.length > 0) linhas.push(new TableRow({ children: celulas }));
  });
  // Word refuses a table without rows.
  if (linhas.length === 0) return null;
  const bordasTabela = modo === 'all' ? LINHA_SIMPLES : SEM_LINHA;
  return new Table({
    rows: linhas,
    columnWidths: colunas,
    width: { size: colunas.reduce((s, w) => s + w, 0), type: WidthType.DXA },
    layout: TableLayoutType.FIXED,
    borders: Object.fromEntries(['top', 'bottom', 'left', 'right', 'insideHorizontal', 'insideVertical'].map((k) => [k, { ...bordasTabela }])),
  });
}

function escreverCelula(celula, { colspan, rowspan, largura, modo }, ctx, escreverBlocos) {
  const blocos = Array.isArray(celula.content) ? celula.content : [];
  const filhos = escreverBlocos(blocos, ctx);
  if (filhos.length === 0 || blocos[blocos.length - 1]?.type !== 'paragraph') filhos.push(new Paragraph({}));
  const opcoes = {
    children: filhos,
    width: { size: largura, type: WidthType.DXA },
    borders: bordasDaCelula(modo, celula),
    margins: { left: MARGEM_CELULA, right: MARGEM_CELULA },
  };
  if (colspan > 1) opcoes.columnSpan = colspan;
  if (rowspan > 1) opcoes.rowSpan = rowspan;
  const sombra = corDocx(celula.attrs?.shade);
  if (sombra) opcoes.shading = { type: ShadingType.CLEAR, fill: sombra, color: 'auto' };
  if (celula.attrs?.valign === 'middle') opcoes.verticalAlign = VerticalAlignTable.CENTER;
  else if (celula.attrs?.valign === 'bottom') opcoes.verticalAlign = VerticalAlignTable.BOTTOM;
  return new TableCell(opcoes);
}
