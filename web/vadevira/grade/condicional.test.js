import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gradeFalsa, escrever } from '../testes/gradeFalsa.js';

const regra = (type, a, b, extra = {}) => ({ range: { r1: 0, c1: 0, r2: 9, c2: 0 }, type, a, b, bg: '#ff0000', ...extra });

test('regras condicionais por tipo de valor', () => {
  const g = gradeFalsa();
  // A1..A8: 10, "10", "ABC", 5, "processo civil", empty, #DIV/0!, 2,5
  escrever(g, 0, 0, [[10], ["'10"], ['ABC'], [5], ['processo civil'], [null], ['=1/0'], [2.5]]);
  const casos = [
    // [rule, rows that match]
    [regra('eq', '10'), [0, 1]],
    [regra('eq', 'abc'), [2]],
    [regra('gt', '5'), [0]],
    [regra('lt', '2,6'), [7]],
    [regra('between', '6', '2'), [3, 7]],
    [regra('contains', 'CIVIL'), [4]],
  ];
  for (const [r, esperadas] of casos) {
    g.sheet.condFormats = [r];
    const linhas = [];
    for (let i = 0; i < 8; i++) if (g.cfAt(g.sheet, i, 0)) linhas.push(i);
    assert.deepEqual(linhas, esperadas, `${r.type} ${r.a}`);
  }
});

test('duplicados e sobreposição de regras em ordem', () => {
  const g = gradeFalsa();
  escrever(g, 0, 0, [['Silva'], ['Souza'], ['SILVA'], [3], [3]]);
  g.sheet.condFormats = [regra('dup'), regra('eq', 'souza', undefined, { bg: '#00ff00', fc: '#0000ff' }), regra('gt', '1', undefined, { bg: '#ffff00' })];
  assert.deepEqual([0, 1, 2, 3, 4, 5].map((r) => g.cfAt(g.sheet, r, 0)), [
    { bg: '#ff0000' }, { bg: '#00ff00', fc: '#0000ff' }, { bg: '#ff0000' }, { bg: '#ffff00' }, { bg: '#ffff00' }, null,
  ]);
  // The counts follow the model's version.
  escrever(g, 2, 0, [['Costa']]);
  assert.equal(g.cfAt(g.sheet, 0, 0), null);
  // Outside the rule's range nothing applies.
  escrever(g, 0, 1, [['Silva']]);
  assert.equal(g.cfAt(g.sheet, 0, 1), null);
});
