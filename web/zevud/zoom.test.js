import { test } from 'node:test';
import assert from 'node:assert/strict';
import { escalaMultipagina, limitarZoom, paginasPorLinha, topoDaLinha, zoomAjustado } from './zoom.js';

test('zoom e páginas por linha: arredondados, dentro dos limites, padrão quando ilegível', () => {
  for (const [entrada, zoom] of [[5, 10], [600, 500], [99.6, 100], [99.4, 99], ['150', 150], ['abc', 100], [NaN, 100], [Infinity, 100]]) {
    assert.equal(limitarZoom(entrada), zoom, `zoom ${entrada}`);
  }
  for (const [entrada, n] of [[1, 2], [7, 6], [3.4, 3], ['x', 2], [NaN, 2], [4, 4]]) {
    assert.equal(paginasPorLinha(entrada), n, `por linha ${entrada}`);
  }
});

test('a linha da página do cursor vai para o topo: página 7 com 3 por linha é a terceira linha', () => {
  assert.equal(topoDaLinha(7, 3, 1123, 0.5), 2 * (1123 + 24) * 0.5 + 10);
  assert.equal(topoDaLinha(1, 3, 1123, 0.5), 10);
  assert.equal(topoDaLinha(6, 3, 1123, 1), (1123 + 24) + 10);
});

test('escala da vista de várias páginas cabe na largura, entre 0,1 e 1,6', () => {
  // Two A4 pages in 1648 px: (1648 - 48) / (2 x 796 + 24) = 0.99
  assert.equal(Math.round(escalaMultipagina(1648, 2, 794) * 100), 99);
  assert.equal(escalaMultipagina(100, 6, 794), 0.1);
  assert.equal(escalaMultipagina(10000, 2, 794), 1.6);
});

test('largura da página e página inteira', () => {
  const area = { largura: 836, altura: 1155, pageW: 794, pageH: 1123 };
  assert.equal(zoomAjustado('largura', area), 100);
  assert.equal(zoomAjustado('pagina', area), 100);
});
