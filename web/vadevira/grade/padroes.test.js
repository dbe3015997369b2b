import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PADROES } from '../estilos.js';
import { cobertura, pixelDoPadrao } from './padroes.js';

test('every fill pattern a style may hold has a tile of both colours; the grays cover their share', () => {
  for (const p of PADROES) {
    const c = cobertura(p);
    assert.ok(c > 0 && c < 1, `${p}: ${c}`);
  }
  assert.deepEqual(['gray0625', 'gray125', 'lightGray', 'mediumGray', 'darkGray'].map(cobertura), [0.0625, 0.125, 0.25, 0.5, 0.75]);
  // Lines run the way their names say: "up" rises to the right, "down" falls.
  assert.ok(pixelDoPadrao('lightUp', 4, 0) && pixelDoPadrao('lightUp', 3, 1) && !pixelDoPadrao('lightUp', 3, 0));
  assert.ok(pixelDoPadrao('lightDown', 0, 0) && pixelDoPadrao('lightDown', 1, 1) && !pixelDoPadrao('lightDown', 1, 0));
  assert.ok(pixelDoPadrao('lightHorizontal', 5, 0) && !pixelDoPadrao('lightHorizontal', 0, 1));
});
