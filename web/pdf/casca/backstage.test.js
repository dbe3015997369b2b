// The backstage's greeting by the hour and its signatures line.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { saudacao, textoAssinaturas } from './backstage.js';

test('saudação pela hora local', () => {
  const as = (h, m) => saudacao(new Date(2026, 0, 5, h, m));
  assert.deepEqual([as(0, 0), as(11, 59), as(12, 0), as(17, 59), as(18, 0), as(23, 59)],
    ['Bom dia', 'Bom dia', 'Boa tarde', 'Boa tarde', 'Boa noite', 'Boa noite']);
});

test('linha das assinaturas: conferindo, nenhuma ou quantas', () => {
  assert.equal(textoAssinaturas(null), 'conferindo…');
  assert.equal(textoAssinaturas({ tipo: 'pdf', assinaturas: [], avisos: [] }), 'nenhuma');
  assert.equal(textoAssinaturas({ tipo: 'pdf', assinaturas: [{}, {}], avisos: [] }), '2 (veja no painel Assinaturas)');
});
