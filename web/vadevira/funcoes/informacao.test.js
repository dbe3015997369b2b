import { test } from 'node:test';
import assert from 'node:assert/strict';
import { livro, calcular, conferir, mostrar } from './testes/livro.js';

// A1 a number, A2 a text, A3 the empty text, A4 an error, A5 #N/A, A6 a
// boolean, A7 a formula that does not parse; A8 and beyond empty.
const dados = () => {
  const e = livro({
    A1: 3, A2: 'texto', A3: "'", A4: '=1/0', A5: '=NA()', A6: true, A7: '=SUM(', B1: '=A1*2',
    'Dados!A1': 1,
  }, ['Planilha1', 'Dados', 'Terceira']);
  e.addNamedExpression('Faixa', '=Planilha1!$A$1:$A$3');
  return e;
};

test('IFERROR e IFNA', () => {
  conferir(assert, dados(), [
    ['=IFERROR(1/0,5)', 5],
    ['=IFERROR(A1,5)', 3],
    ['=IFERROR(A4,"erro")', 'erro'],
    ['=IFERROR(A1:A3,"vários")', 'vários'],
    ['=IFERROR({1,2},"x")', 1],
    ['=IFERROR(1/0,1/0)', '#DIV/0!'],
    ['=IFERROR(1/0,)', 0],
    ['=IFNA(A4,"x")', '#DIV/0!'],
    ['=IFNA(A5,"x")', 'x'],
    ['=IFNA(NA(),)', 0],
  ]);
  // A range whose single value is an error counts as that error.
  assert.equal(calcular(dados(), '=IFERROR(A1:A7,"e")', 'C4'), 'e');
  assert.equal(calcular(dados(), '=IFERROR(A1:A7,"e")', 'C2'), 'texto');
  // A value that is not an error comes back as it came: a range stays a range.
  assert.equal(calcular(dados(), '=ROWS(IFERROR(A1:A3,0))', 'C2'), 3);
  assert.equal(calcular(dados(), '=ROWS(IFERROR(A1:A3,0))', 'C9'), 1);
});

test('as funções É…', () => {
  conferir(assert, dados(), [
    ['=ISERR(A5)', false], ['=ISERR(A4)', true], ['=ISERROR(A5)', true], ['=ISNA(A5)', true], ['=ISNA(A4)', false],
    ['=ISBLANK(A3)', false], ['=ISBLANK(A9)', true], ['=ISBLANK(A1)', false],
    ['=ISNUMBER(A1)', true], ['=ISNUMBER("1")', false], ['=ISNUMBER(A1:A3)', false],
    ['=ISTEXT(A2)', true], ['=ISTEXT(A3)', true], ['=ISTEXT(A9)', false],
    ['=ISNONTEXT(A9)', true], ['=ISNONTEXT(A4)', true], ['=ISNONTEXT(A2)', false],
    ['=ISLOGICAL(A6)', true], ['=ISLOGICAL(1)', false],
    ['=ISERROR(A1:B2)', true],
    ['=ISEVEN(-2.5)', true], ['=ISODD(3.9)', true], ['=ISODD(A9)', false], ['=ISEVEN("4")', true],
    ['=ISEVEN("x")', '#VALUE!'], ['=ISEVEN(A4)', '#DIV/0!'],
    ['=ISREF(A1)', true], ['=ISREF(A1:B2)', true], ['=ISREF(Faixa)', true], ['=ISREF(OFFSET(A1,1,1))', true],
    ['=ISREF(1)', false], ['=ISREF("A1")', false], ['=ISREF(1/0)', false], ['=ISREF(Inexistente)', false],
    ['=ISFORMULA(B1)', true], ['=ISFORMULA(A7)', true], ['=ISFORMULA(A1)', false], ['=ISFORMULA(B1:C9)', true],
    ['=ISFORMULA(1)', ['#VALUE!', 'Referência esperada']],
  ]);
});

test('NA, N, T e TYPE', () => {
  conferir(assert, dados(), [
    ['=NA()', '#N/A'],
    ['=N(A1)', 3], ['=N(TRUE)', 1], ['=N(A2)', 0], ['=N("7")', 0], ['=N(A9)', 0], ['=N(A4)', '#DIV/0!'],
    ['=T(A2)', 'texto'], ['=T(A1)', ''], ['=T(A5)', '#N/A'],
    ['=TYPE(A1:B2)', 64], ['=TYPE({1,2})', 64], ['=TYPE(A4)', 16], ['=TYPE(A2)', 2], ['=TYPE(A6)', 4],
    ['=TYPE(A9)', 1], ['=TYPE(A1)', 1], ['=TYPE(A1:A1)', 1],
  ]);
});

test('SHEET e SHEETS seguem a ordem em que as planilhas foram criadas', () => {
  const e = dados();
  conferir(assert, e, [
    ['=SHEET(Dados!A1)', 2], ['=SHEET("terceira")', 3], ['=SHEET("Nada")', '#N/A'], ['=SHEET(A1:B2)', 1],
    ['=SHEETS()', 3], ['=SHEETS(Dados!A1)', 3],
  ]);
  assert.equal(calcular(e, '=SHEET()', 'Terceira!B2'), 3);
  e.removeSheet(e.getSheetId('Dados'));
  assert.equal(mostrar(calcular(e, '=SHEET()', 'Terceira!B3')), 2);
});
