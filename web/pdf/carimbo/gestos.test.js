import { test } from 'node:test';
import assert from 'node:assert/strict';
import { clicado, desenhado, movido, redimensionado, tamanhoPadrao } from './gestos.js';

const [W, H] = [595, 842];

test('a click drops the default size centred on it, each side limited to the page', () => {
  const padrao = { w: 300, h: 95 };
  const casos = [ // [name, click, page, expected]
    ['middle of A4', [300, 400], [W, H], { x: 150, y: 352.5, w: 300, h: 95 }],
    ['near the bottom-right corner', [590, 840], [W, H], { x: 295, y: 747, w: 300, h: 95 }],
    ['a page narrower than the stamp', [100, 400], [200, H], { x: 0, y: 352.5, w: 200, h: 95 }],
    ['a page lower than the stamp', [300, 30], [W, 60], { x: 150, y: 0, w: 300, h: 60 }],
  ];
  for (const [nome, [px, py], [w, h], esperado] of casos) assert.deepEqual(clicado(px, py, padrao, w, h), esperado, nome);
});

test('a drawn rectangle follows the pointer to either side within the size limits', () => {
  const casos = [ // [name, start, pointer, expected]
    ['right and down', [100, 100], [400, 250], { x: 100, y: 100, w: 300, h: 150 }],
    ['left and up', [400, 300], [150, 200], { x: 150, y: 200, w: 250, h: 100 }],
    ['10 × 10 still gives 60 × 24', [100, 100], [110, 110], { x: 100, y: 100, w: 60, h: 24 }],
    ['10 × 10 to the left and up', [100, 100], [90, 90], { x: 40, y: 76, w: 60, h: 24 }],
    ['wider than 560 and taller than 400', [0, 0], [590, 800], { x: 0, y: 0, w: 560, h: 400 }],
    ['left past the page edge', [30, 100], [5, 150], { x: 0, y: 100, w: 60, h: 50 }],
  ];
  for (const [nome, [ax, ay], [px, py], esperado] of casos) assert.deepEqual(desenhado(ax, ay, px, py, W, H), esperado, nome);
});

test('moving keeps the size and the page; resizing by a corner keeps the opposite edges', () => {
  const g = { x: 200, y: 300, w: 300, h: 95 };
  assert.deepEqual(movido(g, 50, -20, W, H), { x: 250, y: 280, w: 300, h: 95 });
  assert.deepEqual(movido(g, 500, 900, W, H), { x: 295, y: 747, w: 300, h: 95 });
  assert.deepEqual(movido(g, -500, -900, W, H), { x: 0, y: 0, w: 300, h: 95 });
  const casos = [ // [handle, dx, dy, expected]
    ['se', 40, 10, { x: 200, y: 300, w: 340, h: 105 }],
    ['se', 400, 600, { x: 200, y: 300, w: 395, h: 400 }], // the page's right edge, then 400
    ['nw', -30, -20, { x: 170, y: 280, w: 330, h: 115 }],
    ['nw', 280, 90, { x: 440, y: 371, w: 60, h: 24 }], // minimum size, right and bottom edges stay
    ['sw', -300, 0, { x: 0, y: 300, w: 500, h: 95 }], // the page's left edge
    ['ne', 0, -500, { x: 200, y: 0, w: 300, h: 395 }], // the page's top edge
  ];
  for (const [alca, dx, dy, esperado] of casos) {
    const r = redimensionado(g, alca, dx, dy, W, H);
    assert.deepEqual(r, esperado, `${alca} ${dx},${dy}`);
  }
  // 560 wide at most from the west handle, the right edge in place
  const largo = redimensionado({ x: 500, y: 0, w: 90, h: 50 }, 'nw', -600, 0, 1200, H);
  assert.deepEqual([largo.x, largo.w, largo.x + largo.w], [30, 560, 590]);
  // 400 high at most from the north handle, the bottom edge in place
  const alto = redimensionado({ x: 0, y: 600, w: 90, h: 50 }, 'nw', 0, -600, W, H);
  assert.deepEqual([alto.y, alto.h, alto.y + alto.h], [250, 400, 650]);
});

test('the default size is the layout\'s within the drawing limits', () => {
  assert.deepEqual(tamanhoPadrao({ largura: 300, altura: 95 }), { w: 300, h: 95 });
  assert.deepEqual(tamanhoPadrao({ largura: 40, altura: 500 }), { w: 60, h: 400 });
});
