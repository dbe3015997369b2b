// The workbook of the file-format benchmarks: rows × 10 columns of texts,
// numbers, dates, booleans, a formula column and a styled header.
import { BookModel } from '../../web/vadevira/livro.js';
import { cellKey } from '../../web/vadevira/folha.js';

export const COLUNAS = 10;

export function livroGrande(linhas = 20000) {
  const book = new BookModel();
  const s = book.addSheet('Lançamentos');
  const celulas = [];
  const titulos = ['Processo', 'Cliente', 'Comarca', 'Data', 'Honorários', 'Custas', 'Total', 'Situação', 'Parcelas', 'Observação'];
  titulos.forEach((t, c) => celulas.push([0, c, t]));
  for (let r = 1; r < linhas; r++) {
    celulas.push(
      [r, 0, `${String(r).padStart(7, '0')}-12.2024.8.26.0100`], [r, 1, `Cliente ${r % 997}`], [r, 2, ['São Paulo', 'Campinas', 'Santos'][r % 3]],
      [r, 3, 45292 + (r % 365)], [r, 4, (r * 37.5) % 10000], [r, 5, (r % 50) * 1.25], [r, 6, `=E${r + 1}+F${r + 1}`],
      [r, 7, r % 7 === 0], [r, 8, r % 12 + 1], [r, 9, r % 5 === 0 ? 'Recurso "pendente"; ver autos' : ''],
    );
  }
  book.hf.setSheetCells(s.id, celulas.filter((c) => c[2] !== ''));
  const cabecalho = book.styleId({ b: true, bg: '#dde8f5' });
  for (let c = 0; c < COLUNAS; c++) s.cells.set(cellKey(0, c), cabecalho);
  s.colStyle.set(3, book.styleId({ nf: 'dd/mm/yyyy' }));
  s.colStyle.set(4, book.styleId({ nf: '"R$"\\ #,##0.00' }));
  s.freeze = { rows: 1, cols: 0 };
  return book;
}
