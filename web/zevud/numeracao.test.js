import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ListNumbering, formatarNumero, codigoFormato, trocarSimbolos } from './numeracao.js';

test('formatos de número', () => {
  const casos = [
    [0, 'decimal', 7, '7'],
    [1, 'upperRoman', 1994, 'MCMXCIV'],
    [1, 'upperRoman', 0, ''],
    [2, 'lowerRoman', 4, 'iv'],
    [3, 'upperLetter', 27, 'AA'],
    [4, 'lowerLetter', 28, 'bb'],
    [3, 'upperLetter', 0, ''],
    [5, 'ordinal', 3, '3º'],
    [6, 'cardinalText', 21, 'Vinte e um'],
    [6, 'cardinalText', 13, 'Treze'],
    [6, 'cardinalText', 40, 'Quarenta'],
    [6, 'cardinalText', 100, '100'],
    [7, 'ordinalText', 21, 'Vigésimo Primeiro'],
    [7, 'ordinalText', 10, 'Décimo'],
    [7, 'ordinalText', 3, 'Terceiro'],
    [7, 'ordinalText', 0, '0'],
    [22, 'decimalZero', 9, '09'],
    [22, 'decimalZero', 10, '10'],
    [0, 'chicago', 5, '5'],
    // huge start values from a file stay short instead of exhausting memory
    [1, 'upperRoman', 2147483647, '2147483647'],
    [3, 'upperLetter', 2147483647, '2147483647'],
  ];
  for (const [codigo, nome, n, esperado] of casos) {
    assert.equal(codigoFormato(nome), codigo, nome);
    assert.equal(formatarNumero(n, codigo), esperado, `${nome} ${n}`);
  }
  assert.equal(trocarSimbolos('\uf0a7\uf06e\uf0d8\uf0fc\uf0b7x'), '▪▪➢✓•x');
});

const nivel = (formato, texto, extra = {}) => ({ inicio: 1, formato, legal: false, semReinicio: false, depois: 0, texto, papx: [], chpx: [], ...extra });

test('usos da mesma lista continuam a contagem; início sobreposto vale uma vez', () => {
  const lista = { id: 1, niveis: [nivel(0, '\u0000.'), nivel(4, '\u0001)')] };
  const n = new ListNumbering({
    listas: { 1: lista },
    usos: [{ lista: 1, trocas: [] }, { lista: 1, trocas: [{ nivel: 0, inicio: 10, definicao: null }] }],
  });
  const textos = [[1, 0], [1, 1], [1, 1], [2, 0], [2, 0], [1, 0], [2, 1]].map(([u, l]) => n.proximo(u, l).texto);
  assert.deepEqual(textos, ['1.', 'a)', 'b)', '10.', '11.', '12.', 'a)']);
  assert.equal(n.proximo(3, 0), null);
  assert.equal(n.proximo(1, 5), null);
});

test('níveis profundos reiniciam, exceto semReinicio; rasos ausentes tomam o início', () => {
  const lista = {
    id: 'x',
    niveis: [nivel(0, '\u0000.', { inicio: 3 }), nivel(0, '\u0000.\u0001.'), nivel(0, '\u0002', { semReinicio: true })],
  };
  const n = new ListNumbering({ listas: new Map([['x', lista]]), usos: [{ lista: 'x', trocas: [] }] });
  assert.equal(n.proximo(1, 1).texto, '3.1.');
  assert.equal(n.proximo(1, 2).texto, '1');
  assert.equal(n.proximo(1, 0).texto, '4.');
  assert.equal(n.proximo(1, 1).texto, '4.1.');
  assert.equal(n.proximo(1, 2).texto, '2');
});

test('numeração legal escreve em decimal os outros níveis; marcadores e "none"', () => {
  const lista = {
    id: 1,
    niveis: [nivel(1, '\u0000.'), nivel(1, '\u0000.\u0001', { legal: true }), nivel(23, '\uf0a7'), nivel(255, '\u0000')],
  };
  const troca = { nivel: 0, inicio: null, definicao: nivel(3, '(\u0000)') };
  const n = new ListNumbering({ listas: { 1: lista }, usos: [{ lista: 1, trocas: [] }, { lista: 1, trocas: [troca] }] });
  assert.equal(n.proximo(1, 0).texto, 'I.');
  assert.equal(n.proximo(1, 1).texto, '1.I');
  assert.equal(n.proximo(1, 2).texto, '▪');
  assert.equal(n.proximo(1, 3).texto, '');
  const r = n.proximo(2, 0);
  assert.deepEqual([r.texto, r.valor, r.nivel], ['(B)', 2, troca.definicao]);
  assert.equal(n.nivelDe(2, 0), troca.definicao);
  assert.equal(n.nivelDe(1, 0), lista.niveis[0]);
});
