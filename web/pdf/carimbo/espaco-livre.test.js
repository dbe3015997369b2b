import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  MapaOcupacao, mapaDeImagem, medirCobertura, testarCobertura, acharEspacoLivre, escalaAnalise, textoAncora,
  MAX_PIXELS_ANALISE, porcentagem,
} from './espaco-livre.js';

const CELULA = 72 / 50;

// a grid of a W × H pt page at 50 dpi with the given rectangles (x, y, w, h in points) occupied
function grade(W, H, ocupados = []) {
  const mapa = new MapaOcupacao(W, H, Math.ceil(W / CELULA), Math.ceil(H / CELULA));
  for (const r of ocupados) mapa.marcar(...r);
  return mapa;
}

const A4 = [595.28, 841.89];

test('pixels become cells by their luminance composited over white', () => {
  const casos = [ // [name, RGBA, occupied]
    ['transparent black', [0, 0, 0, 0], 0],
    ['opaque black', [0, 0, 0, 255], 1],
    ['grey 239', [239, 239, 239, 255], 1],
    ['grey 240', [240, 240, 240, 255], 0],
    ['faint black (alpha 10 gives 245)', [0, 0, 0, 10], 0],
    ['half black', [0, 0, 0, 128], 1],
    ['pure yellow (luminance 226)', [255, 255, 0, 255], 1],
    ['light cyan (luminance 241.5)', [210, 255, 255, 255], 0],
  ];
  const pixels = new Uint8ClampedArray(casos.flatMap(([, p]) => p));
  const mapa = mapaDeImagem(pixels, casos.length, 1, casos.length * CELULA, CELULA);
  casos.forEach(([nome, , esperado], i) => assert.equal(mapa.ocupado[i], esperado, nome));
  assert.equal(medirCobertura(mapa, 0, 0, casos.length * CELULA, CELULA).ocupadas, 4);
});

test('coverage counts cells beyond the page as free and rebuilds the table after a marking', () => {
  const mapa = grade(100 * CELULA, 100 * CELULA, [[0, 0, 100 * CELULA, 100 * CELULA]]);
  const casos = [ // [name, x, y, w, h, expected fraction]
    ['inside', 10 * CELULA, 10 * CELULA, 20 * CELULA, 10 * CELULA, 1],
    ['half beyond the right edge', 90 * CELULA, 0, 20 * CELULA, 10 * CELULA, 0.5],
    ['a quarter inside the top-left corner', -10 * CELULA, -10 * CELULA, 20 * CELULA, 20 * CELULA, 0.25],
    ['wholly outside', -50 * CELULA, 0, 10 * CELULA, 10 * CELULA, 0],
  ];
  for (const [nome, x, y, w, h, fracao] of casos) assert.equal(medirCobertura(mapa, x, y, w, h).fracao, fracao, nome);

  const vazio = grade(100, 100);
  assert.equal(medirCobertura(vazio, 0, 0, 100, 100).ocupadas, 0);
  vazio.marcar(50, 50, 1, 1);
  assert.equal(vazio.atualizado, false);
  assert.equal(medirCobertura(vazio, 0, 0, 100, 100).ocupadas, 1);
});

test('one per cent of the stamp\'s cells is the covering threshold', () => {
  // a stamp of 40 × 25 cells = 1000 cells; 4 occupied cells is 0.4 %, 10 is exactly 1 %
  const casos = [[4, false, null], [9, false, null], [10, true, '1%'], [26, true, '3%']];
  for (const [n, cobre, pct] of casos) {
    const mapa = grade(100 * CELULA, 100 * CELULA);
    for (let i = 0; i < n; i++) mapa.marcar((10 + (i % 40)) * CELULA, (10 + Math.floor(i / 40)) * CELULA, CELULA, CELULA);
    const r = testarCobertura(mapa, 10 * CELULA, 10 * CELULA, 40 * CELULA, 25 * CELULA);
    assert.equal(r.cobre, cobre, `${n} cells`);
    assert.equal(r.fracao, n / 1000);
    if (pct) assert.equal(porcentagem(r.fracao), pct);
  }
  assert.equal(porcentagem(0.004), '1%', 'a covering share below half a per cent still shows 1%');
});

test('a blank page puts the stamp 15 pt from the right and bottom edges', () => {
  const [W, H] = A4;
  const r = acharEspacoLivre(grade(W, H), 300, 95);
  assert.deepEqual({ ...r, x: +r.x.toFixed(6), y: +r.y.toFixed(6) }, { x: +(W - 315).toFixed(6), y: +(H - 110).toFixed(6), livre: true, fracao: 0, ancora: 'inferior-direita' });
  assert.equal(textoAncora(r.ancora), 'canto inferior direito');
  assert.equal(textoAncora('outro-nome'), 'outro-nome');
});

test('content within the 6 pt safety margin of the stamp blocks the place', () => {
  const [W, H] = A4;
  const x = W - 315;
  const y = H - 110;
  // a thin rule `folga` points left of the stamp's left edge, the height of the stamp
  for (const [folga, bloqueia] of [[2, true], [4, true], [9, false], [20, false]]) {
    const r = acharEspacoLivre(grade(W, H, [[x - folga - 1, y, 1, 95]]), 300, 95);
    const noCanto = Math.abs(r.x - x) < 1e-6 && Math.abs(r.y - y) < 1e-6;
    assert.equal(noCanto, !bloqueia, `rule ${folga} pt away`);
    assert.equal(r.livre, true);
    if (bloqueia) {
      // the place found keeps the margin from the rule
      assert.equal(medirCobertura(grade(W, H, [[x - folga - 1, y, 1, 95]]), r.x - 6, r.y - 6, 312, 107).ocupadas, 0);
    }
  }
});

test('a stamp wider than the page minus 30 pt shrinks the edge margin down to 0', () => {
  const casos = [ // [stamp width, expected x] on a 200 × 300 page
    [160, 25], [170, 15], [180, 10], [200, 0], [250, 0],
  ];
  for (const [w, x] of casos) {
    const r = acharEspacoLivre(grade(200, 300), w, 50);
    assert.ok(Math.abs(r.x - x) < 1e-9, `width ${w}: x ${r.x}`);
    assert.equal(r.ancora, 'inferior-direita');
  }
});

test('the anchors are tried in order, then the full scan, then the least covered place', () => {
  const [W, H] = A4;
  const base = [0, 0, W, 180]; // a header band
  const casos = [ // [name, occupied rectangles, expected anchor]
    ['bottom-right corner taken', [[W - 200, H - 200, 200, 200]], 'inferior-esquerda'],
    ['bottom corners taken', [[W - 100, H - 200, 100, 200], [0, H - 200, 100, 200]], 'inferior-centro'],
    ['bottom band taken', [[0, H - 260, W, 260]], 'superior-direita'],
    ['bottom band and top-right taken', [[0, H - 260, W, 260], [W - 100, 0, 100, 200]], 'superior-esquerda'],
    ['bottom band and top corners taken', [[0, H - 260, W, 260], [W - 100, 0, 100, 200], [0, 0, 100, 200]], 'superior-centro'],
    ['only the middle free', [base, [0, H - 260, W, 260]], 'varredura'],
  ];
  for (const [nome, ocupados, ancora] of casos) {
    const mapa = grade(W, H, ocupados);
    const r = acharEspacoLivre(mapa, 300, 95);
    assert.equal(r.ancora, ancora, nome);
    assert.equal(medirCobertura(mapa, r.x - 6, r.y - 6, 312, 107).ocupadas, 0, nome);
  }
  // the full scan keeps the free place nearest the bottom-right corner
  const r = acharEspacoLivre(grade(W, H, [base, [0, H - 260, W, 260]]), 300, 95);
  assert.ok(Math.abs(r.x - (W - 315)) < 1e-6, 'as far right as the edge margin allows');
  assert.ok(Math.abs(r.y + 95 + 6 - (H - 260)) <= CELULA, 'as low as the taken band allows');
});

test('a full page gives the least covered place', () => {
  const [W, H] = A4;
  const cheia = acharEspacoLivre(grade(W, H, [[0, 0, W, H]]), 300, 95);
  assert.deepEqual([cheia.livre, cheia.fracao, cheia.ancora], [false, 1, 'menor-ocupacao']);
  assert.ok(Math.abs(cheia.x - (W - 315)) < 1e-6 && Math.abs(cheia.y - (H - 110)) < 1e-6, 'ties go to the bottom-right corner');

  // a full page with a hole a little smaller than the stamp: the stamp goes over the hole
  const mapa = grade(W, H);
  for (const [x, y, w, h] of [[0, 0, W, 300], [0, 300, 100, 200], [380, 300, W - 380, 200], [0, 380, W, H - 380]]) mapa.marcar(x, y, w, h);
  const r = acharEspacoLivre(mapa, 300, 95);
  assert.equal(r.livre, false);
  assert.equal(r.ancora, 'menor-ocupacao');
  assert.ok(r.x >= 77 && r.x <= 103 && r.y >= 282 && r.y <= 303, `${r.x}, ${r.y}`);
  assert.ok(r.fracao > 0 && r.fracao < 0.3, String(r.fracao));
});

test('the analysis raster stays within 4 million pixels and keeps 50 dpi up to A0', () => {
  const casos = [ // [name, width, height, keeps 50 dpi]
    ['A4', 595.28, 841.89, true],
    ['A0', 2383.94, 3370.39, true],
    ['largest legal page', 14400, 14400, false],
    ['long strip', 14400, 200, true],
    ['wide strip', 14400, 600, false],
  ];
  for (const [nome, w, h, exato] of casos) {
    const e = escalaAnalise(w, h);
    assert.equal(e === 50 / 72, exato, nome);
    assert.ok(Math.ceil(w * e) * Math.ceil(h * e) <= MAX_PIXELS_ANALISE, nome);
    assert.ok(Math.ceil(w * e) * Math.ceil(h * e) > MAX_PIXELS_ANALISE * 0.99 || exato, `${nome}: not lowered more than needed`);
  }
});

test('marking many rectangles at once marks the same cells as one by one', () => {
  const retangulos = [
    [10, 10, 100, 20], [50, 15, 100, 40], [0, 0, 1, 1], [-30, 200, 60, 10], [500, 800, 200, 200],
    [120, 300, 0, 10], [300, 300, 0.1, 0.1], [Number.NaN, 5, 10, 10], [200, 400, 50, 50], [210, 410, 10, 10],
  ];
  const umPorUm = grade(...A4);
  for (const r of retangulos) umPorUm.marcar(...r);
  const todos = grade(...A4);
  todos.marcarTodos(retangulos);
  assert.deepEqual(todos.ocupado, umPorUm.ocupado);
  assert.equal(todos.atualizado, false);
  assert.ok(umPorUm.ocupado.some((v) => v === 1));
});
