import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gradeFalsa } from '../testes/gradeFalsa.js';
import { LAST_ROW } from '../valores.js';

// Sheet pixels: columns 64 wide, rows 20 high; headers 20 high, 32 wide.
test('posições de colunas e linhas com tamanhos e linhas ocultas', () => {
  const g = gradeFalsa();
  g.wb.tx('t', () => {
    g.sheet.colW.setSize(1, 100);
    g.sheet.colW.setHidden(2, true);
    g.sheet.rowH.setSize(0, 30);
    g.sheet.rowH.setHidden(2, true);
    g.sheet.rowH.setHidden(3, true);
  });
  const [cs] = g.segs('col');
  const [rs] = g.segs('row');
  const colunas = [0, 1, 2, 3, 4].map((c) => g.pos(cs, g.sheet.colW, c));
  const linhas = [0, 1, 2, 3, 4, 5].map((r) => g.pos(rs, g.sheet.rowH, r));
  assert.deepEqual(colunas, [32, 96, 196, 196, 260]);
  assert.deepEqual(linhas, [20, 50, 70, 70, 70, 90]);
  // A pixel at the start of the line after hidden ones belongs to that visible line.
  assert.deepEqual([g.idxAt('col', 200), g.idxAt('row', 75), g.idxAt('col', 40), g.idxAt('row', 49)], [3, 4, 0, 0]);
  assert.deepEqual(g.cellScreenRect(0, 1), { x: 96, y: 20, w: 100, h: 30 });
});

test('painéis congelados: quatro painéis, os congelados não rolam', () => {
  const g = gradeFalsa();
  g.sheet.freeze = { rows: 2, cols: 1 };
  g.scrollTo(640, 200);
  const linhas = g.segs('row');
  const colunas = g.segs('col');
  assert.equal(g.panes().length, 4);
  assert.deepEqual(linhas.map(({ from, lo, hi }) => [from, lo, hi]), [[0, 20, 60], [12, 60, 560]]);
  assert.deepEqual(colunas.map(({ from, lo, hi }) => [from, lo, hi]), [[0, 32, 96], [11, 96, 1000]]);
  assert.equal(linhas[1].to, 38); // 12 + (560 - 60) / 20 lines, plus one
  // Frozen cells keep their place; the first scrolled cell sits right after them.
  assert.deepEqual(g.cellScreenRect(1, 0), { x: 32, y: 40, w: 64, h: 20 });
  assert.deepEqual(g.cellScreenRect(12, 11), { x: 96, y: 60, w: 64, h: 20 });
  // Pointer to line: inside the frozen area its lines, after it the scrolled ones.
  assert.deepEqual([g.idxAt('row', 45), g.idxAt('row', 61), g.idxAt('col', 95), g.idxAt('col', 100)], [1, 12, 0, 11]);
  // Bringing a frozen cell into view scrolls nothing.
  g.ensureVisible(0, 0);
  assert.deepEqual(g.scrollPos, { x: 640, y: 200 });
  assert.deepEqual(g.firstVisible(), { r: 12, c: 11 });
});

test('rolagem: limites, trazer à vista e extensão das barras', () => {
  const g = gradeFalsa();
  const max = g.maxScroll();
  assert.equal(max.y, (LAST_ROW + 1) * 20 - (560 - 20));
  assert.equal(g.scrollTo(-5, max.y + 1000), true);
  assert.deepEqual(g.scrollPos, { x: 0, y: max.y });
  g.scrollTo(0, 0);
  // Row 40 lies below the view (the scroll bar's strip counts as hidden).
  g.ensureVisible(40, 0);
  assert.equal(g.scrollY, 41 * 20 - (560 - 20 - 17));
  g.ensureVisible(3, 20);
  assert.deepEqual(g.scrollPos, { x: 21 * 64 - (1000 - 32 - 17), y: 60 });
  // A column that starts left of the view brings its left edge to the view's start.
  g.ensureVisible(3, 2);
  assert.equal(g.scrollX, 128);
  // An empty sheet scrolls 60% of a screen past the view.
  g.scrollTo(0, 0);
  const v = (1000 - 32);
  assert.equal(g.extent().x, v + 0.6 * v);
  g.wb.tx('t', () => g.wb.setContents(g.sheet, 199, 49, [[1]]));
  assert.equal(g.extent().y, 200 * 20 + 0.6 * (560 - 20));
});

test('largura do cabeçalho de linhas: dois algarismos até a linha 100 entrar na vista', () => {
  const g = gradeFalsa();
  assert.equal(g.computeHdrW(), 32);
  g.scrollTo(0, 70 * 20);
  assert.equal(g.computeHdrW(), 32);
  g.scrollTo(0, 80 * 20);
  assert.equal(g.computeHdrW(), 40);
  g.zoom = 2;
  assert.equal(g.computeHdrW(), 64); // half as many rows in view at zoom 2
  g.showHeaders = false;
  assert.deepEqual([g.computeHdrW(), g.hdrHeight()], [0, 0]);
});

test('mesclas: a seleção cresce até cobrir cada mescla que toca', () => {
  const g = gradeFalsa();
  g.sheet.merges = [{ r1: 1, c1: 1, r2: 2, c2: 3 }, { r1: 2, c1: 4, r2: 5, c2: 4 }];
  assert.deepEqual(g.expandMerges({ r1: 0, c1: 0, r2: 1, c2: 1 }), { r1: 0, c1: 0, r2: 2, c2: 3 });
  // Growing into the first merge reaches the second, which grows it again.
  assert.deepEqual(g.expandMerges({ r1: 1, c1: 3, r2: 1, c2: 3 }), { r1: 1, c1: 1, r2: 2, c2: 3 });
  assert.deepEqual(g.expandMerges({ r1: 2, c1: 3, r2: 2, c2: 4 }), { r1: 1, c1: 1, r2: 5, c2: 4 });
  g.selectCell(2, 2);
  assert.deepEqual([g.sel.active, g.curRange], [{ r: 1, c: 1 }, { r1: 1, c1: 1, r2: 2, c2: 3 }]);
  assert.deepEqual(g.cellScreenRect(2, 3), { x: 96, y: 40, w: 192, h: 40 });
});
