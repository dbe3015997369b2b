import { test } from 'node:test';
import assert from 'node:assert/strict';
import { planilha, conferirTabela } from './planilha-de-teste.js';

test('médias, máximos e mínimos: só números nos intervalos, A conta textos e lógicos', () => {
  const p = planilha([['a', 1, 'x'], ['b', 2, true], ['c', 6, '=1/0'], [null, 'n', 4]]);
  conferirTabela(assert, p, [
    ['=AVERAGE(A1:A3)', '#DIV/0!'], ['=AVERAGEA(A1:A3)', 0], ['=MAX(A1:A3)', 0], ['=MIN(A1:A3)', 0], ['=MEDIAN(A1:A3)', '#NUM!'],
    ['=AVERAGE(B1:B4)', 3], ['=AVERAGE(B1:B4,"3",TRUE)', 13 / 5], ['=AVERAGE(B1:B4,"x")', '#VALUE!'],
    ['=AVERAGEA(B1:B4)', 9 / 4], ['=AVERAGEA(C1:C2)', 0.5], ['=MAXA(A1:A3)', 0], ['=MINA(B1:B4)', 0], ['=MAXA(C1:C2)', 1],
    ['=MAX(B1:B4,-1)', 6], ['=MIN(B1:B4,-1)', -1], ['=MAX(C1:C4)', '#DIV/0!'], ['=MAX({1,"9",TRUE})', 1],
    ['=MEDIAN(B1:B4)', 2], ['=MEDIAN(B1:B4,10)', 4], ['=MEDIAN(5)', 5], ['=AVERAGE(C1:C4)', '#DIV/0!'],
  ], 0);
});

test('MODE: o mais repetido, o primeiro nos empates', () => {
  const p = planilha([[1, 'x'], [2, 2], [2, true], [3, '=1/0']]);
  conferirTabela(assert, p, [
    ['=MODE(1,2,2,3,3)', 2], ['=MODE(3,3,1,2,2)', 3], ['=MODE(A1:A4)', 2], ['=MODE(B1:B3,"2","2",TRUE,TRUE)', '#N/A'],
    ['=MODE({1,1,2})', 1], ['=MODE.SNGL(1,2,3)', '#N/A'], ['=MODE(B1:B4)', '#DIV/0!'], ['=MODE(A1:A3,B4)', '#DIV/0!'],
  ], 0);
  assert.deepEqual(p.erro('=MODE(1,2,3)'), ['#N/A', 'Nenhum valor se repete']);
});

test('COUNT, COUNTA e COUNTBLANK', () => {
  const p = planilha([[1, '=""'], [true, '=1/0'], ['2', null], ['x', 0]]);
  conferirTabela(assert, p, [
    ['=COUNT(1,TRUE,"2","x")', 3], ['=COUNT(A1:A4)', 1], ['=COUNT({1,"2",TRUE})', 1], ['=COUNT(1,,2)', 2], ['=COUNT(B2)', 0],
    ['=COUNTA(B1:B4)', 3], ['=COUNTA(A1:B4)', 7], ['=COUNTA(1,"",B2,1/0,D9)', 4], ['=COUNTA({1,""})', 2],
    ['=COUNTBLANK(B1:B4)', 2], ['=COUNTBLANK(A1:B4)', 2], ['=COUNTBLANK(C1:C3)', 3], ['=COUNTBLANK(B3)', 1], ['=COUNTBLANK(A1)', 0],
    ['=COUNTBLANK(A:A)', 1048572], ['=COUNTBLANK(5)', '#VALUE!'], ['=COUNTBLANK({1})', '#VALUE!'],
  ], 0);
});

test('SUBTOTAL', () => {
  const p = planilha([[1, 4], [2, 'x'], [3, 6], [null, '=1/0']]);
  conferirTabela(assert, p, [
    ['=SUBTOTAL(9,A1:A3,B1:B3)', 16], ['=SUBTOTAL(109,A1:A3,B1:B3)', 16], ['=SUBTOTAL(3,A1:A3,B1:B3)', 6],
    ['=SUBTOTAL(1,A1:A3)', 2], ['=SUBTOTAL(2,A1:B3)', 5], ['=SUBTOTAL(4,A1:B3)', 6], ['=SUBTOTAL(5,A1:B3)', 1],
    ['=SUBTOTAL(6,A1:A3)', 6], ['=SUBTOTAL(7,A1:A3)', 1], ['=SUBTOTAL(8,A1:A3)', Math.sqrt(2 / 3)], ['=SUBTOTAL(10,A1:A3)', 1],
    ['=SUBTOTAL(11,A1:A3)', 2 / 3], ['=SUBTOTAL(1.9,A1:A3)', 2], ['=SUBTOTAL(101,B2:B2)', '#DIV/0!'], ['=SUBTOTAL(101,B2)', '#DIV/0!'], ['=SUBTOTAL(4,B2:B2)', 0],
    ['=SUBTOTAL(6,B2:B2)', 0], ['=SUBTOTAL(12,A1)', '#VALUE!'], ['=SUBTOTAL(100,A1)', '#VALUE!'], ['=SUBTOTAL(112,A1)', '#VALUE!'],
    // The numbers are collected first, whatever the function number.
    ['=SUBTOTAL(12,B4)', '#DIV/0!'], ['=SUBTOTAL(9,B1:B4)', '#DIV/0!'], ['=SUBTOTAL(9,{0.1,0.2})', 0.30000000000000004],
  ], 1e-15);
});
