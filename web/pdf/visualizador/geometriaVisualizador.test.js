import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  calcularEscala, modoLimitado, numeroPagina, paginaMaisVisivel, paginaNoDeslocamento, razaoPixels, tamanhoCaixa,
  MAX_PIXELS_CANVAS,
} from './geometriaVisualizador.js';
import { dpiImpressao, escalaImpressao, estiloImpressao } from './impressao.js';

const A4 = { w: 595.28, h: 841.89 };

test('escala por modo: número limitado, largura e página pela página 1, 1 sem páginas', () => {
  const area = { largura: 1024, altura: 700, pagina1: A4 };
  const casos = [
    ['número dentro', 2, area, 2],
    ['número acima de 5', 9, area, 5],
    ['número abaixo de 0,1', 0.01, area, 0.1],
    ['largura', 'largura', area, 1000 / 595.28],
    ['página: a altura manda', 'pagina', area, 676 / 841.89],
    ['largura numa área estreita não passa de 0,1 para baixo', 'largura', { largura: 10, altura: 10, pagina1: { w: 5000, h: 5000 } }, 0.1],
    ['área menor que 100 px conta como 100', 'largura', { largura: 40, altura: 40, pagina1: A4 }, 100 / 595.28],
    ['sem páginas', 'largura', { largura: 800, altura: 600, pagina1: null }, 1],
  ];
  for (const [nome, modo, a, esperado] of casos) assert.ok(Math.abs(calcularEscala(modo, a) - esperado) < 1e-9, nome);
});

test('zoom fixo pedido fica entre 0,25 e 4; os modos de ajuste passam', () => {
  assert.equal(modoLimitado(10), 4);
  assert.equal(modoLimitado(0.1), 0.25);
  assert.equal(modoLimitado(1.5), 1.5);
  assert.equal(modoLimitado('pagina'), 'pagina');
});

test('caixa da página: arredondada, nunca menor que 8 px', () => {
  assert.deepEqual(tamanhoCaixa(595.28, 841.89, 1), [595, 842]);
  assert.deepEqual(tamanhoCaixa(2, 3, 0.1), [8, 8]);
});

test('razão de pixels: tela 4 desenha em 3; A0 a 400 % fica dentro de 24 milhões de pixels', () => {
  assert.equal(razaoPixels(600, 800, 4), 3);
  assert.equal(razaoPixels(600, 800, 1.5), 1.5);
  const [w, h] = [2384 * 4, 3370 * 4];
  const r = razaoPixels(w, h, 2);
  assert.ok(r < 1);
  assert.ok(Math.ceil(w * r) * Math.ceil(h * r) <= MAX_PIXELS_CANVAS * 1.001);
  assert.ok(Math.abs(w * r * h * r - MAX_PIXELS_CANVAS) < 1);
});

test('página num deslocamento: bisseção sobre os topos', () => {
  const tops = [12, 500, 988, 1476];
  const casos = [[0, 0], [12, 0], [499, 0], [500, 1], [1000, 2], [99999, 3]];
  for (const [y, i] of casos) assert.equal(paginaNoDeslocamento(tops, y), i, `y=${y}`);
  assert.equal(paginaNoDeslocamento([], 50), 0);
});

test('página atual: a que mostra mais pixels; empate fica com a de cima', () => {
  const tops = [12, 512];
  const alturas = [490, 490];
  // View [262, 762): 240 px of page 1, 250 of page 2.
  assert.equal(paginaMaisVisivel(tops, alturas, 0, 1, 262, 500), 1);
  // View [257, 757): 245 px of each.
  assert.equal(paginaMaisVisivel(tops, alturas, 0, 1, 257, 500), 0);
});

test('número de página: arredondado, 1 para o que não é número, dentro do documento', () => {
  const casos = [[0, 1], ['abc', 1], [undefined, 1], [2.6, 3], [' 7 ', 7], [15, 10], [-3, 1]];
  for (const [n, esperado] of casos) assert.equal(numeroPagina(n, 10), esperado, String(n));
});

test('impressão: resolução pela contagem de páginas e figura limitada a 24 milhões de pixels', () => {
  assert.deepEqual([40, 41, 200, 201].map(dpiImpressao), [200, 150, 150, 120]);
  assert.equal(escalaImpressao(595.28, 841.89, 200), 200 / 72);
  const s = escalaImpressao(2384, 3370, 200);
  assert.ok(Math.abs(2384 * s * 3370 * s - MAX_PIXELS_CANVAS) < 1);
  const estilo = estiloImpressao([{ nome: 'folha0', largura: '595.28', altura: '841.89' }, { nome: 'folha1', largura: '841.89', altura: '1190.55' }]);
  assert.match(estilo, /@page \{ size: 595\.28pt 841\.89pt; margin: 0; \}/);
  assert.match(estilo, /@page folha1 \{ size: 841\.89pt 1190\.55pt; margin: 0; \}/);
  assert.match(estiloImpressao([]), /@page \{ size: A4; margin: 0; \}/);
});
