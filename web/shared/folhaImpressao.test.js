import test from 'node:test';
import assert from 'node:assert/strict';
import { folhaDaRegra } from './folhaImpressao.js';

test('a folha sai da primeira regra @page com tamanho', () => {
  const casos = [
    ['@page { size: A4; margin: 0; }', [210, 297]],
    ['@page { size: A4 portrait; margin: 0 }', [210, 297]],
    ['@page { size: a4 landscape }', [297, 210]],
    ['@page { size: 960px 540px; margin: 0 }', [254, 142.875]],
    ['@page folha0 { size: 612pt 792pt; margin: 0; }\n@page { size: 595.5pt 842pt; margin: 0; }', [215.9, 279.4]],
    ['@page { margin: 0 }\n@page { size: 21cm 29.7cm }', [210, 297]],
    ['@page{size:A4;margin:2cm}', [210, 297]],
    ['body { color: red }', null],
    ['@page { size: auto }', null],
    ['@page { size: 10px }', null],
    ['@page { size: 1e999px 10px }', null],
  ];
  for (const [css, esperado] of casos) {
    const folha = folhaDaRegra(css);
    assert.deepEqual(folha && [folha.larguraMm, folha.alturaMm].map((v) => Math.round(v * 1000) / 1000), esperado, css);
  }
});
