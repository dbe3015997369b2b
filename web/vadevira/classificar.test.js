import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gradeFalsa, escrever } from './testes/gradeFalsa.js';
import { criarComandos } from './comandos.js';
import { compararValores, MSG_UMA_LINHA } from './classificar.js';

const g1 = (r1, c1, r2 = r1, c2 = c1) => ({ r1, c1, r2, c2 });

function montar() {
  const g = gradeFalsa();
  const app = { wb: g.wb, grid: g, toasts: [], alertBox() {}, toast(t) { app.toasts.push(t); } };
  return { g, app, A: criarComandos(app), s: g.sheet, wb: g.wb };
}
const coluna = (wb, s, c, r1, r2) => Array.from({ length: r2 - r1 + 1 }, (_, i) => wb.raw(s, r1 + i, c));

test('comparação: tipos, vazios por último nos dois sentidos, colação brasileira', () => {
  const valores = [10, 'abc', null, true, '', { error: '#DIV/0!' }];
  const asc = [...valores].sort((a, b) => compararValores(a, b));
  assert.deepEqual(asc.slice(0, 4), [10, 'abc', true, { error: '#DIV/0!' }]);
  assert.deepEqual([...valores].sort((a, b) => compararValores(a, b, true)).slice(0, 4), [{ error: '#DIV/0!' }, true, 'abc', 10]);
  assert.equal(compararValores('é', 'e'), 0);
  assert.ok(compararValores('Ábaco', 'azul') < 0);
  assert.ok(compararValores('zebra', 'Érica') > 0);
});

test('classificar: cabeçalho mantido, estabilidade, fórmulas e estilos com a linha, alturas ficam; desfazer', () => {
  const { A, g, s, wb } = montar();
  escrever(g, 0, 0, [['Nome', 'Valor', 'Dobro'], ['Souza', 2, '=B2*2'], ['silva', 1, '=B3*2'], ['Álvares', 2, '=B4*2'], ['b', null, null]]);
  wb.tx('Teste', () => { wb.patchStyle(s, [g1(0, 0, 0, 2)], { b: true }); wb.patchStyle(s, [g1(2, 0)], { i: true }); });
  s.rowH.setSize(2, 40);
  const alturas = JSON.stringify([...s.rowH.size]);
  g.select([g1(1, 1)]);
  assert.equal(A.guessHeader(s, g1(0, 0, 4, 2)), true);
  assert.deepEqual(A.currentRegion(s, 1, 1), g1(0, 0, 4, 2));
  A.quickSort(false);
  assert.deepEqual(coluna(wb, s, 0, 0, 4), ['Nome', 'silva', 'Souza', 'Álvares', 'b']);
  assert.deepEqual(coluna(wb, s, 2, 1, 3), ['=B2*2', '=B3*2', '=B4*2']);
  assert.equal(wb.styleAt(s, 1, 0).i, true);
  assert.equal(wb.styleAt(s, 2, 0).i, undefined);
  assert.equal(JSON.stringify([...s.rowH.size]), alturas);
  assert.equal(wb.undoLabel(), 'Classificar');
  g.select([g1(1, 0)]);
  A.quickSort(true);
  assert.deepEqual(coluna(wb, s, 0, 1, 4), ['Souza', 'silva', 'b', 'Álvares']);
  wb.undo();
  assert.deepEqual(coluna(wb, s, 0, 1, 4), ['silva', 'Souza', 'Álvares', 'b']);
  wb.undo();
  assert.deepEqual(coluna(wb, s, 0, 1, 4), ['Souza', 'silva', 'Álvares', 'b']);
  assert.equal(wb.styleAt(s, 2, 0).i, true);
});

test('classificar: lista do caso 10, abc, vazio, VERDADEIRO; uma linha só dá o aviso', () => {
  const { A, app, g, s, wb } = montar();
  escrever(g, 0, 0, [[10], ['abc'], [null], [true]]);
  A.sortRange(g1(0, 0, 3, 0), [{ col: 0, desc: false }], false);
  assert.deepEqual(coluna(wb, s, 0, 0, 3), [10, 'abc', true, null]);
  A.sortRange(g1(0, 0, 3, 0), [{ col: 0, desc: true }], false);
  assert.deepEqual(coluna(wb, s, 0, 0, 3), [true, 'abc', 10, null]);
  escrever(g, 10, 5, [['só']]);
  g.select([g1(10, 5)]);
  assert.equal(A.quickSort(false), false);
  assert.deepEqual(app.toasts, [MSG_UMA_LINHA]);
  assert.equal(A.guessHeader(s, g1(0, 0, 0, 3)), false);
});

test('remover duplicatas: cabeçalho fica, primeira de cada repetida fica; células não se juntam na chave; vazio não é "null"', () => {
  const { A, g, s, wb } = montar();
  escrever(g, 0, 0, [['Parte', 'Vara'], ['Ana', 'X'], ['ANA', 'x'], ['ab', 'c'], ['a', 'bc'], [null, 'z'], ['null', 'z'], ['Ana', 'X']]);
  wb.tx('Teste', () => wb.patchStyle(s, [g1(0, 0, 0, 1)], { b: true }));
  const antes = [0, 1, 2, 3, 4, 5, 6, 7].map((r) => [wb.raw(s, r, 0), wb.raw(s, r, 1)]);
  g.select([g1(2, 0)]);
  assert.equal(A.removeDuplicates(), 2);
  assert.deepEqual([0, 1, 2, 3, 4, 5, 6, 7].map((r) => [wb.raw(s, r, 0), wb.raw(s, r, 1)]), [
    ['Parte', 'Vara'], ['Ana', 'X'], ['ab', 'c'], ['a', 'bc'], [null, 'z'], ['null', 'z'], [null, null], [null, null],
  ]);
  assert.equal(wb.undoLabel(), 'Remover Duplicatas');
  assert.equal(A.removeDuplicates(true), 0);
  wb.undo();
  assert.deepEqual([0, 1, 2, 3, 4, 5, 6, 7].map((r) => [wb.raw(s, r, 0), wb.raw(s, r, 1)]), antes);
});
