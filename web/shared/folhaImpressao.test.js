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

test('as margens da regra vão junto, como o CSS as lê', () => {
  const casos = [
    ['@page { size: A4; margin: 0; }', { t: 0, r: 0, b: 0, l: 0 }],
    ['@page { size: 420mm 297mm; margin: 1.9cm 1.8cm 1.9cm 1.8cm; }', { t: 19, r: 18, b: 19, l: 18 }],
    ['@page { size: A4; margin: 10mm 5mm }', { t: 10, r: 5, b: 10, l: 5 }],
    ['@page { size: A4; margin: 10mm 5mm 2mm }', { t: 10, r: 5, b: 2, l: 5 }],
    ['@page { size: A4 }', undefined],
    ['@page { size: A4; margin: auto }', undefined],
  ];
  for (const [css, esperado] of casos) {
    const m = folhaDaRegra(css).margensMm;
    assert.deepEqual(m && Object.fromEntries(Object.entries(m).map(([k, v]) => [k, Math.round(v * 1000) / 1000])), esperado, css);
  }
});
