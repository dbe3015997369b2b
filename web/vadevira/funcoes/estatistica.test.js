import { test } from 'node:test';
import assert from 'node:assert/strict';
import { planilha, conferirTabela } from './planilha-de-teste.js';
import { getFunction } from '../valores.js';

test('LARGE, SMALL, RANK e RANK.AVG', () => {
  const p = planilha([[1, 'x'], [3, 2], [3, '=1/0'], [5, null]]);
  conferirTabela(assert, p, [
    ['=LARGE(A1:A4,1)', 5], ['=LARGE(A1:A4,2)', 3], ['=LARGE(A1:A4,1.2)', 3], ['=SMALL(A1:A4,1)', 1], ['=SMALL(A1:A4,4)', 5],
    ['=SMALL(A1:A4,5)', '#NUM!'], ['=LARGE(A1:A4,0)', '#NUM!'], ['=LARGE(B1:B2,1)', 2], ['=LARGE(B1:B3,1)', '#DIV/0!'],
    ['=RANK(3,{1,3,3,5})', 2], ['=RANK.AVG(3,{1,3,3,5})', 2.5], ['=RANK(3,{1,3,3,5},1)', 2], ['=RANK.AVG(3,{1,3,3,5},1)', 2.5],
    ['=RANK(5,A1:A4)', 1], ['=RANK(1,A1:A4)', 4], ['=RANK.EQ(1,A1:A4,1)', 1], ['=RANK(2,A1:A4)', '#N/A'],
    ['=RANK("3",A1:A4)', 2], ['=RANK.AVG(5,A1:A4)', 1],
  ], 0);
  assert.deepEqual(p.erro('=RANK(4,A1:A4)'), ['#N/A', 'Valor não encontrado no intervalo']);
});

test('variância, desvios e médias', () => {
  const p = planilha([[2, 'a'], [4, true], [4, 7], [4, null], [5], [5], [7], [9]]);
  conferirTabela(assert, p, [
    ['=VARP(A1:A8)', 4], ['=STDEVP(A1:A8)', 2], ['=VAR(A1:A8)', 32 / 7], ['=STDEV(A1:A8)', Math.sqrt(32 / 7)],
    ['=VAR.S(A1:A8)', 32 / 7], ['=VAR.P(A1:A8)', 4], ['=STDEV.S(A1:A8)', Math.sqrt(32 / 7)], ['=STDEV.P(A1:A8)', 2],
    ['=VAR(1)', '#DIV/0!'], ['=VARP(1)', 0], ['=VARP(B1:B2)', '#DIV/0!'], ['=STDEV(B1:B3)', '#DIV/0!'], ['=STDEV(3,"5")', Math.SQRT2],
    ['=DEVSQ(A1:A8)', 32], ['=DEVSQ(B1:B2)', 0], ['=AVEDEV(A1:A8)', 1.5], ['=AVEDEV(B1:B2)', '#NUM!'],
    ['=GEOMEAN(2,8)', 4], ['=GEOMEAN(1,0)', '#NUM!'], ['=GEOMEAN(B1:B2)', '#NUM!'], ['=HARMEAN(1,2,4)', 12 / 7],
    ['=HARMEAN(1,-1)', '#NUM!'], ['=HARMEAN(B1:B2)', '#NUM!'],
    // Deviations of large numbers close together lose nothing.
    ['=VAR(1000000001,1000000002,1000000003)', 1], ['=STDEVP(1E+14+2,1E+14+4)', 1],
  ], 1e-9);
});

test('percentis e quartis', () => {
  const p = planilha([[1], [2], [3], [4], ['x']]);
  conferirTabela(assert, p, [
    ['=PERCENTILE(A1:A5,0.25)', 1.75], ['=PERCENTILE.EXC(A1:A5,0.25)', 1.25], ['=QUARTILE(A1:A5,4)', 4],
    ['=PERCENTILE.EXC(A1:A5,0.1)', '#NUM!'], ['=PERCENTILE(A1:A5,0)', 1], ['=PERCENTILE(A1:A5,1)', 4],
    ['=PERCENTILE.INC(A1:A5,0.5)', 2.5], ['=PERCENTILE(A1:A5,1.1)', '#NUM!'], ['=PERCENTILE(A1:A5,-0.1)', '#NUM!'],
    ['=PERCENTILE.EXC(A1:A5,0.8)', 4], ['=PERCENTILE.EXC(A1:A5,0.81)', '#NUM!'], ['=PERCENTILE.EXC(A1:A5,0)', '#NUM!'],
    ['=PERCENTILE(A5,0.5)', '#VALUE!'], ['=PERCENTILE(A5:A5,0.5)', '#NUM!'], ['=PERCENTILE({5,1,3},0.5)', 3],
    ['=QUARTILE(A1:A5,1)', 1.75], ['=QUARTILE.INC(A1:A5,0)', 1], ['=QUARTILE(A1:A5,4.9)', 4], ['=QUARTILE(A1:A5,5)', '#NUM!'],
    ['=QUARTILE(A1:A5,-1)', '#NUM!'], ['=QUARTILE.EXC(A1:A5,1)', 1.25], ['=QUARTILE.EXC(A1:A5,3)', 3.75],
    ['=QUARTILE.EXC(A1:A5,0)', '#NUM!'], ['=QUARTILE.EXC(A1:A5,4)', '#NUM!'],
  ], 1e-15);
});

test('reta de mínimos quadrados: SLOPE, INTERCEPT, FORECAST, CORREL e RSQ', () => {
  // y = 2x + 1 with one text among the x and one among the y.
  const p = planilha([[1, 3, 1], [2, 5, 1], ['t', 7, 1], [4, 'u', 1], [5, 11, 1], [6, 13, '=1/0']]);
  conferirTabela(assert, p, [
    ['=SLOPE(B1:B5,A1:A5)', 2], ['=INTERCEPT(B1:B5,A1:A5)', 1], ['=FORECAST(10,B1:B5,A1:A5)', 21],
    ['=FORECAST.LINEAR(0,B1:B5,A1:A5)', 1], ['=CORREL(A1:A5,B1:B5)', 1], ['=RSQ(B1:B5,A1:A5)', 1],
    ['=SLOPE({3,5,7},{1,2,3})', 2], ['=SLOPE(B1:B5,{1;2;3;4;5})', 2], ['=SLOPE(B1:B2,A1:B1)', 1],
    ['=SLOPE(B1:B5,A1:A4)', '#N/A'], ['=SLOPE(C1:C5,A1:A5)', 0], ['=SLOPE(B1:B5,C1:C5)', '#DIV/0!'],
    ['=CORREL(A1:A5,C1:C5)', '#DIV/0!'], ['=RSQ(C1:C5,A1:A5)', '#DIV/0!'], ['=SLOPE(B1,A1)', '#DIV/0!'],
    ['=SLOPE(B1:B6,C1:C6)', '#DIV/0!'], ['=SLOPE(C1:C6,B1:B6)', '#DIV/0!'],
    ['=CORREL({1,2,3},{1,2,4})', 0.9819805060619657], ['=RSQ({1,2,4},{1,2,3})', 0.9642857142857143],
    ['=SLOPE(B:B,A:A)', 2],
  ], 1e-12);
  assert.deepEqual(p.erro('=SLOPE(B1:B5,A1:A4)'), ['#N/A', 'Intervalos de tamanhos diferentes']);
});

test('apelidos partilham a entrada do nome original', () => {
  const pares = [['MODE.SNGL', 'MODE'], ['RANK.EQ', 'RANK'], ['VAR.S', 'VAR'], ['VAR.P', 'VARP'], ['STDEV.S', 'STDEV'],
    ['STDEV.P', 'STDEVP'], ['PERCENTILE.INC', 'PERCENTILE'], ['QUARTILE.INC', 'QUARTILE'], ['FORECAST.LINEAR', 'FORECAST']];
  planilha();
  for (const [apelido, nome] of pares) assert.equal(getFunction(apelido), getFunction(nome), apelido);
});
