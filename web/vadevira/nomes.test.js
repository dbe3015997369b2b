import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BookModel } from './livro.js';
import { parseRef, defineName, MSG_NOME_INVALIDO } from './dialogos.js';
import { passoZoom } from './barraEstado.js';
import { posicaoAntes } from './abasFolhas.js';
import { LAST_ROW, LAST_COL } from './valores.js';

function livro() {
  const book = new BookModel();
  const p1 = book.addSheet('Planilha1');
  const custas = book.addSheet("Custas d'Ana");
  return { book, p1, custas };
}

test('referências digitadas: células, intervalos, colunas, linhas, planilha nomeada e nomes definidos', () => {
  const { book, p1, custas } = livro();
  book.hf.addNamedExpression('Total', "='Custas d''Ana'!$B$2:$C$3");
  book.hf.addNamedExpression('Taxa', '=0.05');
  const casos = [
    ['c5', p1, { r1: 4, c1: 2, r2: 4, c2: 2 }],
    [' $D$9:b2 ', p1, { r1: 1, c1: 1, r2: 8, c2: 3 }],
    ['C:A', p1, { r1: 0, c1: 0, r2: LAST_ROW, c2: 2 }],
    ['7:3', p1, { r1: 2, c1: 0, r2: 6, c2: LAST_COL }],
    ["'custas d''ana'!A1", custas, { r1: 0, c1: 0, r2: 0, c2: 0 }],
    ['total', custas, { r1: 1, c1: 1, r2: 2, c2: 2 }],
    ['XFD1048576', p1, { r1: LAST_ROW, c1: LAST_COL, r2: LAST_ROW, c2: LAST_COL }],
  ];
  for (const [texto, folha, rect] of casos) assert.deepEqual(parseRef(book, texto, p1), { sheet: folha, rect }, texto);
  for (const texto of ['', 'A0', 'XFE1', 'A1048577', 'Outra!A1', 'Taxa', 'Inexistente', 'A1:B2:C3']) {
    assert.equal(parseRef(book, texto, p1), null, texto);
  }
});

test('definir nome: regras do nome, fórmula absoluta com a planilha entre aspas e redefinição', () => {
  const { book, p1, custas } = livro();
  for (const nome of ['', '1ano', 'A1', 'abc123', 'com espaço', 'a-b']) assert.equal(defineName(book, nome, { r1: 0, c1: 0, r2: 0, c2: 0 }, p1), MSG_NOME_INVALIDO, nome);
  assert.equal(defineName(book, 'Honorários_2024', { r1: 1, c1: 1, r2: 4, c2: 2 }, custas), null);
  assert.equal(book.hf.getNamedExpressionFormula('honorários_2024'), "='Custas d''Ana'!$B$2:$C$5");
  assert.equal(defineName(book, 'HONORÁRIOS_2024', { r1: 0, c1: 0, r2: 0, c2: 0 }, p1), null);
  assert.deepEqual(parseRef(book, 'Honorários_2024', custas), { sheet: p1, rect: { r1: 0, c1: 0, r2: 0, c2: 0 } });
  assert.equal(book.dirty, true);
});

test('passos do zoom e posição de uma planilha movida', () => {
  for (const [de, direcao, para] of [[0.95, 1, 1.1], [1, -1, 0.9], [0.1, -1, 0], [1.1, 1, 1.2], [3.95, 1, 4.1]]) {
    assert.equal(passoZoom(de, direcao), para, `${de} ${direcao}`);
  }
  const [a, b, c, d] = ['a', 'b', 'c', 'd'];
  // Moving a before d lands right before d; null is the end; moving d before a puts it first.
  assert.deepEqual([posicaoAntes([a, b, c, d], a, d), posicaoAntes([a, b, c, d], b, null), posicaoAntes([a, b, c, d], d, a)], [2, 3, 0]);
});
