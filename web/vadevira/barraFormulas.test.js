import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formulaColorida } from './barraFormulas.js';

test('fórmula colorida: cada referência na cor do seu índice, o resto escapado', () => {
  const cores = ['#111111', '#222222'];
  assert.equal(formulaColorida('=SE(A1<"<img src=x onerror=alert(1)>";B2:C3;A1)', (k) => cores[k % 2]),
    '=SE(<span style="color:#111111">A1</span>&lt;&quot;&lt;img src=x onerror=alert(1)&gt;&quot;;'
    + '<span style="color:#222222">B2:C3</span>;<span style="color:#111111">A1</span>)<br>');
});
