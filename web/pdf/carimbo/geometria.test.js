import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  normalizarRotacao, caixaVisivel, caixaExibida, posicaoAncorada, limitarNaPagina, paraEspacoDoUsuario,
  converterReferencia, deTopoEsquerda, paraTopoEsquerda,
} from './geometria.js';

test('rotation in quarter turns', () => {
  const casos = [[undefined, 0], [0, 0], [90, 90], [-90, 270], [450, 90], [44, 0], [45, 90], [179, 180], [-180, 180], [720, 0], [Number.NaN, 0], [Infinity, 0]];
  for (const [graus, esperado] of casos) assert.equal(normalizarRotacao(graus), esperado, String(graus));
});

test('visible box: the crop box inside the media box, else the media box', () => {
  const a4 = [0, 0, 595, 842];
  const casos = [ // [name, media, crop, expected]
    ['no crop box', a4, null, a4],
    ['crop inside', a4, [20, 30, 575, 812], [20, 30, 575, 812]],
    ['corners swapped', [595, 842, 0, 0], [575, 812, 20, 30], [20, 30, 575, 812]],
    ['crop larger than media', a4, [-10, -10, 700, 900], a4],
    ['crop partly outside', a4, [500, 800, 700, 900], [500, 800, 595, 842]],
    ['crop outside the media', a4, [600, 900, 700, 1000], a4],
    ['crop of zero width', a4, [10, 10, 10, 500], a4],
    ['crop with three numbers', a4, [0, 0, 100], a4],
    ['crop with a non-finite number', a4, [0, 0, Number.NaN, 100], a4],
  ];
  for (const [nome, media, corte, esperado] of casos) assert.deepEqual(caixaVisivel(media, corte), esperado, nome);
});

test('displayed box swaps width and height at 90 and 270 degrees', () => {
  const caixa = [20, 30, 575, 812];
  assert.deepEqual(caixaExibida(caixa, 0), caixa);
  assert.deepEqual(caixaExibida(caixa, 180), caixa);
  assert.deepEqual(caixaExibida(caixa, 90), [20, 30, 802, 585]);
  assert.deepEqual(caixaExibida(caixa, -90), [20, 30, 802, 585]);
});

test('the seven anchored positions, 36 points from the edges by default', () => {
  const caixa = [0, 0, 595, 842];
  const casos = [ // [position, {esquerda, topo}] for a 300 × 95 stamp
    ['inferior-direita', { esquerda: 259, topo: 131 }],
    ['inferior-esquerda', { esquerda: 36, topo: 131 }],
    ['inferior-centro', { esquerda: 147.5, topo: 131 }],
    ['superior-direita', { esquerda: 259, topo: 806 }],
    ['superior-esquerda', { esquerda: 36, topo: 806 }],
    ['superior-centro', { esquerda: 147.5, topo: 806 }],
    ['centro', { esquerda: 147.5, topo: 468.5 }],
  ];
  for (const [posicao, esperado] of casos) assert.deepEqual(posicaoAncorada(caixa, posicao, 300, 95), esperado, posicao);
  assert.deepEqual(posicaoAncorada([10, 20, 110, 220], 'inferior-esquerda', 10.333, 10, 5), { esquerda: 15, topo: 35 });
  assert.deepEqual(posicaoAncorada(caixa, 'centro', 100.001, 33.333), { esquerda: 247.5, topo: 437.67 });
});

test('clamping into the displayed box; a stamp larger than the box is pinned left and bottom', () => {
  const caixa = [20, 30, 575, 812];
  const casos = [ // [esquerda, topo, largura, altura, expected]
    [100, 500, 300, 95, { esquerda: 100, topo: 500 }],
    [-50, 900, 300, 95, { esquerda: 20, topo: 812 }],
    [500, 40, 300, 95, { esquerda: 275, topo: 125 }],
    [100, 500, 600, 900, { esquerda: 20, topo: 930 }],
    [100.126, 500.004, 10, 10, { esquerda: 100.13, topo: 500 }],
  ];
  for (const [esquerda, topo, largura, altura, esperado] of casos) {
    assert.deepEqual(limitarNaPagina(caixa, esquerda, topo, largura, altura), esperado, `${esquerda},${topo}`);
  }
});

test('displayed rectangle in page space, with the appearance matrix', () => {
  const visivel = [20, 30, 575, 812];
  const r = { esquerda: 100, topo: 300, largura: 200, altura: 50 };
  // c = X − x0, l = Y − y0 of the corners (100, 250) and (300, 300): c 80..280, l 220..270
  const casos = [ // [rotation, rect, matrix]
    [0, [100, 250, 300, 300], undefined],
    [90, [575 - 270, 30 + 80, 575 - 220, 30 + 280], [0, 1, -1, 0, 0, 0]],
    [180, [575 - 280, 812 - 270, 575 - 80, 812 - 220], [-1, 0, 0, -1, 0, 0]],
    [270, [20 + 220, 812 - 280, 20 + 270, 812 - 80], [0, -1, 1, 0, 0, 0]],
  ];
  for (const [giro, rect, matriz] of casos) assert.deepEqual(paraEspacoDoUsuario(visivel, giro, r), { rect, matriz }, String(giro));
  assert.deepEqual(paraEspacoDoUsuario([0, 0, 595, 842], 0, { esquerda: 1 / 3, topo: 2 / 3, largura: 1, altura: 0.5 }).rect, [0.33, 0.17, 1.33, 0.67]);
});

test('page boxes far out keep finite places instead of overflowing in the rounding', () => {
  const longe = [0, 0, 1e307, 1e307];
  const lugar = posicaoAncorada(longe, 'superior-direita', 300, 95);
  assert.ok(Number.isFinite(lugar.esquerda) && Number.isFinite(lugar.topo), JSON.stringify(lugar));
  const limitado = limitarNaPagina(longe, 1e307, 1e307, 300, 95);
  assert.ok(Number.isFinite(limitado.esquerda) && Number.isFinite(limitado.topo), JSON.stringify(limitado));
  assert.ok(paraEspacoDoUsuario(longe, 90, { ...lugar, largura: 300, altura: 95 }).rect.every(Number.isFinite));
});

test('a batch rectangle carried from the sample page to another page', () => {
  const a4 = [0, 0, 595.28, 841.89];
  const r = { esquerda: 280, topo: 130, largura: 300, altura: 95 };
  const casos = [ // [name, reference, target, expected]
    ['A4 to Letter: the centre keeps its relative place', a4, [0, 0, 612, 792],
      { esquerda: 292.08, topo: 125.11, escalado: true }],
    ['within 1 pt of A4: only moved with the box', a4, [10, 20, 606, 862.5],
      { esquerda: 290, topo: 150, escalado: false }],
    ['zero-width reference: the centre goes to the middle', [0, 0, 0, 841.89], [0, 0, 612, 792],
      { esquerda: 156, topo: 125.11, escalado: true }],
  ];
  for (const [nome, ref, alvo, esperado] of casos) assert.deepEqual(converterReferencia(r, ref, alvo), esperado, nome);
});

test('top-left frame and displayed frame convert into each other on offset boxes', () => {
  for (const caixa of [[0, 0, 595, 842], [20, 30, 575, 812], [-100, 50, 300, 250]]) {
    const { esquerda, topo } = deTopoEsquerda(caixa, 12.5, 40.25);
    assert.deepEqual(paraTopoEsquerda(caixa, esquerda, topo), { x: 12.5, y: 40.25 }, String(caixa));
    assert.equal(esquerda, caixa[0] + 12.5);
    assert.equal(topo, caixa[3] - 40.25);
  }
});
