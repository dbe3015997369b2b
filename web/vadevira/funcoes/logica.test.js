import { test } from 'node:test';
import assert from 'node:assert/strict';
import { livro, calcular, conferir, mostrar, valorDe, endereco } from './testes/livro.js';

// A1:A3 hold 0, 5 and 7; B1:B3 texts; C1:C3 an error among booleans.
const dados = () => livro({
  A1: 0, A2: 5, A3: 7, B1: 'a', B2: 'b', B3: 'c', C1: true, C2: '=1/0', C3: false, D1: 'VERDADEIRO',
});

test('IF, IFS, SWITCH e CHOOSE avaliam só o que precisam', () => {
  conferir(assert, dados(), [
    ['=IF(FALSE,1)', false],
    ['=IF(TRUE,,2)', 0],
    ['=IF(FALSE,1,)', 0],
    ['=IF(TRUE,1,1/0)', 1],
    ['=IF(FALSE,1/0,"b")', 'b'],
    ['=IF(D1,"sim","não")', 'sim'],
    ['=IF("x",1,2)', ['#VALUE!', 'Valor não pode ser convertido em lógico']],
    ['=IF(1/0,1,2)', '#DIV/0!'],
    ['=IF(TRUE,A1:A3)', '#VALUE!'],
    ['=IFS(FALSE,1,TRUE,2,1/0,3)', 2],
    ['=IFS(FALSE,1)', ['#N/A', 'Nenhuma condição verdadeira']],
    ['=IFS(TRUE,1,FALSE)', ['#N/A', 'Número de argumentos inválido']],
    ['=IFS(1/0,1,TRUE,2)', '#DIV/0!'],
    ['=SWITCH("abc","ABC",1,2)', 1],
    ['=SWITCH(2,1,"a",2,"b")', 'b'],
    ['=SWITCH(3,1,"a",2,"b","outro")', 'outro'],
    ['=SWITCH(3,1,"a",2,"b")', ['#N/A', 'Nenhuma correspondência']],
    ['=SWITCH(Z9,0,"zero")', 'zero'],
    ['=SWITCH(Z9,"","vazio","x")', 'vazio'],
    ['=SWITCH("1",1,"número","texto")', 'texto'],
    ['=SWITCH(1,1,"a",1/0)', 'a'],
    ['=SWITCH(1/0,1,"a")', '#DIV/0!'],
    ['=SWITCH(2,1/0,"a",2,"b")', '#DIV/0!'],
    ['=CHOOSE(2,"a","b","c")', 'b'],
    ['=CHOOSE(2.9,"a","b","c")', 'b'],
    ['=CHOOSE(1,"a",1/0)', 'a'],
    ['=CHOOSE(0,"a")', ['#VALUE!', 'Índice inválido']],
    ['=CHOOSE(3,"a","b")', ['#VALUE!', 'Índice inválido']],
    ['=ROWS(CHOOSE(2,A1,B1:B3))', 3],
  ]);
});

test('IF com um intervalo por condição toma a linha da fórmula', () => {
  const e = dados();
  assert.equal(calcular(e, '=IF(A1:A3,"sim","não")', 'E1'), 'não');
  assert.equal(calcular(e, '=IF(A1:A3,"sim","não")', 'E2'), 'sim');
  assert.equal(mostrar(calcular(e, '=IF(A1:A3,"sim","não")', 'E5')), '#VALUE!');
});

test('AND, OR, XOR e NOT', () => {
  conferir(assert, dados(), [
    ['=AND(B1:B3)', '#VALUE!'],
    ['=AND(TRUE,"verdadeiro")', true],
    ['=OR(1,"x")', ['#VALUE!', 'Valor não pode ser convertido em lógico']],
    ['=AND(A2:A3,B1:B3,TRUE)', true],
    ['=AND(A1:A3)', false],
    ['=OR(A1:A3)', true],
    ['=OR(C1:C3)', '#DIV/0!'],
    ['=OR(C1,C3)', true],
    ['=AND(,TRUE)', true],
    ['=AND({1,0})', false],
    ['=OR({"x",0})', false],
    ['=AND(Z1:Z9)', '#VALUE!'],
    // One empty cell is a one-cell range with no logical value in it.
    ['=AND(Z9)', '#VALUE!'],
    ['=XOR(TRUE,TRUE,TRUE)', true],
    ['=XOR(TRUE,1)', false],
    ['=XOR(A1:A3)', false],
    ['=NOT(0)', true],
    ['=NOT("falso")', true],
    ['=NOT(A2)', false],
    ['=NOT("talvez")', '#VALUE!'],
  ]);
});

test('TRUE() e FALSE(): um lógico digitado sobrevive a gravar e reabrir', () => {
  const e = livro({ A1: '=true', A2: '=AND(false,TRUE())', A3: '={TRUE,false}' });
  const gravadas = ['A1', 'A2', 'A3'].map((a) => e.getCellSerialized(endereco(e, a)));
  assert.deepEqual(gravadas, ['=TRUE()', '=AND(FALSE(),TRUE())', '={TRUE(),FALSE()}']);
  const outro = livro(Object.fromEntries(gravadas.map((f, i) => [`A${i + 1}`, f])));
  assert.deepEqual(['A1', 'A2', 'A3'].map((a) => valorDe(outro, a)), [true, false, true]);
  assert.equal(mostrar(calcular(outro, '=TRUE(1)')), '#N/A');
});
