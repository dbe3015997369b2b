// Test support (never bundled): the workbook our XLSX writer is checked
// with, by openpyxl and LibreOffice (fixtures/gerar.sh) and by the tests.
// Formulas use operators, references and names only, so that the values
// our engine computes can be compared with LibreOffice's.
import { BookModel } from '../../livro.js';
import { cellKey } from '../../folha.js';

export function livroDeProva() {
  const book = new BookModel();
  const resumo = book.addSheet('Resumo');
  const orcamento = book.addSheet('Orçamento 2024');
  const oculta = book.addSheet('Oculta');
  book.hf.setSheetCells(orcamento.id, [
    [0, 0, 'Item'], [0, 1, 'Valor'], [0, 2, 'Código'],
    [1, 0, 'Honorários'], [1, 1, 1234.5], [1, 2, "'007"],
    [2, 0, 'Custas'], [2, 1, 99.9], [2, 2, "'123"],
    [3, 0, 'Perícia'], [3, 1, '=B2*0,1'.replace(',', '.')], [3, 2, true],
    [4, 0, 'Total'], [4, 1, '=B2+B3+B4'],
    [5, 0, 'Texto com "aspas" e ; separador'],
    [6, 0, 'linha 1\nlinha 2'],
    [9, 0, 'Mesclada'],
  ]);
  book.hf.setSheetCells(resumo.id, [
    [0, 0, 'Total do orçamento'], [0, 1, "='Orçamento 2024'!B5"],
    [1, 0, 'Com taxa'], [1, 1, '=B1*(1+Taxa)'],
    [2, 0, 'Rótulo'], [2, 1, '="Total: "&B1'],
    [3, 0, 'Acima de mil'], [3, 1, '=B1>1000'],
    [4, 0, 'Quadrado'], [4, 1, "=('Orçamento 2024'!B2-'Orçamento 2024'!B3)^2"],
    [5, 0, 'Divisão por zero'], [5, 1, '=1/0'],
    [6, 0, 'Nulo'], [6, 1, '=#NULL!'],
    [7, 0, 'Referência'], [7, 1, '=#REF!'],
    [8, 0, 'Data'], [8, 1, 45383],
    [9, 0, 'Negativo'], [9, 1, -0.000123],
  ]);
  book.hf.setSheetCells(oculta.id, [[0, 0, 'segredo'], [1048575, 16383, 'canto']]);
  book.hf.addNamedExpression('Taxa', '=0.05');
  book.hf.addNamedExpression('Valores', "='Orçamento 2024'!$B$2:$B$4");
  const estilo = (sheet, r, c, s) => sheet.cells.set(cellKey(r, c), book.styleId(s));
  estilo(orcamento, 0, 0, { b: true, fn: 'Arial', fs: 14, fc: '#c00000', bg: '#dde8f5', ha: 'center', va: 'middle', bb: { s: 'double', c: '#000000' } });
  estilo(orcamento, 1, 1, { nf: '#,##0.00', bt: { s: 'thin', c: '#ff0000' }, bl: { s: 'dashed', c: '#000000' } });
  estilo(orcamento, 4, 1, { nf: '"R$"\\ #,##0.00', b: true, i: true, u: true, st: true });
  estilo(orcamento, 6, 0, { wrap: true, ind: 2, ha: 'left', va: 'top' });
  estilo(resumo, 8, 1, { nf: 'dd/mm/yyyy' });
  estilo(resumo, 9, 1, { nf: '0.00E+00' });
  estilo(orcamento, 20, 3, { bg: '#ffff00' }); // styled, empty
  orcamento.colStyle.set(5, book.styleId({ fc: '#0000ff' }));
  orcamento.colW.setSize(0, 180);
  orcamento.colW.setHidden(7, true);
  orcamento.rowH.setSize(6, 40);
  orcamento.rowH.setHidden(12, true);
  orcamento.merges = [{ r1: 9, c1: 0, r2: 10, c2: 2 }];
  orcamento.freeze = { rows: 1, cols: 1 };
  orcamento.tabColor = '#00b050';
  orcamento.showGrid = false;
  orcamento.validations = [
    { range: { r1: 1, c1: 3, r2: 99, c2: 3 }, list: ['sim', 'não', 'talvez'], allowBlank: true },
    { range: { r1: 1, c1: 4, r2: 1048575, c2: 4 }, list: "='Orçamento 2024'!$A$2:$A$5", allowBlank: false },
  ];
  orcamento.condFormats = [
    { range: { r1: 1, c1: 1, r2: 4, c2: 1 }, type: 'gt', a: '1.000,5', bg: '#ffc7ce' },
    { range: { r1: 1, c1: 1, r2: 4, c2: 1 }, type: 'between', a: '1,5', b: '10', fc: '#9c0006' },
    { range: { r1: 1, c1: 1, r2: 4, c2: 1 }, type: 'lt', a: '=DATE(2024,4,1)', bg: '#c6efce' },
    { range: { r1: 1, c1: 0, r2: 5, c2: 0 }, type: 'eq', a: 'Custas', fc: '#0000ff' },
    { range: { r1: 1, c1: 0, r2: 5, c2: 0 }, type: 'contains', a: 'Hon"x', bg: '#ffeb9c' },
    { range: { r1: 1, c1: 1, r2: 4, c2: 1 }, type: 'dup', bg: '#d9d9d9' },
  ];
  orcamento.filter = { r1: 0, c1: 0, r2: 4, c2: 2, crit: {} };
  orcamento.print = { ...orcamento.print, landscape: true, paper: 'A3', fitWidth: true, gridlines: true, area: { r1: 0, c1: 0, r2: 19, c2: 4 } };
  oculta.hidden = true;
  book.clearHistory();
  book.dirty = false;
  return book;
}
