import { test } from 'node:test';
import assert from 'node:assert/strict';
import { esc } from './marcacao.js';

test('esc troca &, <, > e aspas duplas, nessa ordem, e deixa o resto', () => {
  const casos = [
    ['texto comum', 'Petição inicial', 'Petição inicial'],
    ['e comercial primeiro, sem escapar duas vezes', 'a &lt; b', 'a &amp;lt; b'],
    ['marcação', '<b>x</b>', '&lt;b&gt;x&lt;/b&gt;'],
    ['aspas duplas', 'diga "sim"', 'diga &quot;sim&quot;'],
    ['aspas simples ficam', "d'Ávila", "d'Ávila"],
    ['número', 12.5, '12.5'],
    ['nulo e ausente viram texto vazio', null, ''],
    ['ausente', undefined, ''],
  ];
  for (const [nome, entrada, esperado] of casos) assert.equal(esc(entrada), esperado, nome);
});
