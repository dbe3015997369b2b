// Conditional-format rules from the ribbon: field labels, the rule record,
// clearing by the selection (a corner is enough) or the whole sheet as one
// undo step, and the new rule as the grid paints it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BookModel } from './livro.js';
import { CF_LOOKS, TIPOS_REGRA, rotuloDaRegra, novaRegra, regrasSemIntervalo, criarRegrasCondicionais } from './regrasCondicionais.js';
import { gradeFalsa, escrever } from './testes/gradeFalsa.js';

const g = (r1, c1, r2 = r1, c2 = c1) => ({ r1, c1, r2, c2 });

test('rótulos do primeiro campo por tipo de regra', () => {
  assert.deepEqual(TIPOS_REGRA.map(([tipo]) => rotuloDaRegra(tipo)), [
    'Formatar células que são maior do que:',
    'Formatar células que são menor do que:',
    'Formatar células que estão entre:',
    'Formatar células que são igual a:',
    'Formatar células que são texto que contém:',
    '',
  ]);
  assert.equal(CF_LOOKS[0].label, 'Preenchimento Vermelho Claro com Texto Vermelho Escuro');
  assert.equal(CF_LOOKS[4].label, 'Texto Vermelho');
});

test('registro da regra: campo vazio recusado, visual sem cores ausentes', () => {
  const faixa = g(1, 1, 19, 3);
  assert.equal(novaRegra('gt', '', '', 0, faixa), null);
  assert.equal(novaRegra('between', '   ', '5', 0, faixa), null);
  assert.deepEqual(novaRegra('gt', ' 1000 ', 'x', 0, faixa), { range: faixa, type: 'gt', a: '1000', b: '', bg: '#ffc7ce', fc: '#9c0006' });
  assert.deepEqual(novaRegra('between', '1', '2,5', 3, faixa), { range: faixa, type: 'between', a: '1', b: '2,5', bg: '#ffc7ce' });
  assert.deepEqual(novaRegra('dup', '', '', 4, faixa), { range: faixa, type: 'dup', a: '', b: '', fc: '#9c0006' });
  assert.deepEqual(novaRegra('contains', 'Silva', '', 2, faixa), { range: faixa, type: 'contains', a: 'Silva', b: '', bg: '#c6efce', fc: '#006100' });
});

test('limpar regras que tocam a seleção, só num canto inclusive', () => {
  const regras = [
    { range: g(0, 0, 4, 4), type: 'gt', a: '1' },
    { range: g(5, 5, 9, 9), type: 'lt', a: '1' },
    { range: g(10, 0, 12, 2), type: 'eq', a: '1' },
  ];
  assert.deepEqual(regrasSemIntervalo(regras, g(4, 4, 5, 5)).map((r) => r.type), ['eq']);
  assert.deepEqual(regrasSemIntervalo(regras, g(9, 9, 4, 4)).map((r) => r.type), ['eq']);
  assert.deepEqual(regrasSemIntervalo(regras, g(6, 0, 7, 3)).map((r) => r.type), ['gt', 'lt', 'eq']);
});

test('limpar regras é um passo de desfazer no diário; sem nada a limpar, nenhum passo', () => {
  const book = new BookModel();
  const sheet = book.addSheet();
  const regras = [{ range: g(0, 0, 3, 3), type: 'gt', a: '1', bg: '#ffc7ce' }, { range: g(10, 10), type: 'dup', a: '' }];
  book.tx('base', () => book.jr.field(sheet, 'condFormats', regras));
  book.clearHistory();
  const grade = { sheet, curRange: g(3, 3, 6, 6), invalidate() {}, focus() {} };
  const { clearCondRules } = criarRegrasCondicionais({ wb: book, grid: grade }, {}, null);
  clearCondRules('sel');
  assert.deepEqual(sheet.condFormats.map((r) => r.type), ['dup']);
  assert.equal(book.undoLabel(), 'Limpar Regras');
  grade.curRange = g(20, 20);
  clearCondRules('sel');
  assert.equal(book.jr.undoStack.length, 1);
  clearCondRules('sheet');
  assert.deepEqual(sheet.condFormats, []);
  book.undo();
  book.undo();
  assert.deepEqual(sheet.condFormats, regras);
});

test('a regra "É Maior do Que" 1000 colore só as células acima de 1000', () => {
  const grade = gradeFalsa();
  escrever(grade, 1, 1, [[999, 1000.5], [1000, 'texto'], [5000, null]]);
  grade.sheet.condFormats = [novaRegra('gt', '1000', '', 0, g(1, 1, 3, 2))];
  const coloridas = [];
  for (let r = 1; r <= 3; r++) for (let c = 1; c <= 2; c++) if (grade.cfAt(grade.sheet, r, c)) coloridas.push([r, c, grade.cfAt(grade.sheet, r, c)]);
  assert.deepEqual(coloridas, [[1, 2, { bg: '#ffc7ce', fc: '#9c0006' }], [3, 1, { bg: '#ffc7ce', fc: '#9c0006' }]]);
});
