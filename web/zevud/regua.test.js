import { test } from 'node:test';
import assert from 'node:assert/strict';
import { arrastarMarcador, geometriaRegua, marcasRegua, posicoesMarcadores, recuosDoBloco, textoCm } from './regua.js';
import { defaultPageSetup, PX_PER_CM } from './modelo.js';

const A4 = { ...defaultPageSetup(), size: 'A4', landscape: false, left: 3, right: 2 };

test('arrastar marcadores: deslocamento mantém a primeira linha, limites da largura do texto', () => {
  const W = 16;
  const casos = [
    ['deslocamento mantém a primeira linha', 'hanging', 3, { left: 2, first: 0, right: 0 }, { left: 3, first: -1, right: 0 }],
    ['deslocamento não passa da margem', 'hanging', -2, { left: 2, first: 1, right: 0 }, { left: 0, first: 3, right: 0 }],
    ['recuo à esquerda', 'left', 4.5, { left: 0, first: 1.25, right: 0 }, { left: 4.5, first: 1.25, right: 0 }],
    ['recuo à esquerda até W - 1', 'left', 40, { left: 0, first: 0, right: 0 }, { left: 15, first: 0, right: 0 }],
    ['primeira linha relativa ao recuo', 'first', 3.25, { left: 2, first: 0, right: 0 }, { left: 2, first: 1.25, right: 0 }],
    ['primeira linha não vai além de W - 1', 'first', 20, { left: 2, first: 0, right: 0 }, { left: 2, first: 13, right: 0 }],
    ['direita conta da margem direita', 'right', 14, { left: 0, first: 0, right: 0 }, { left: 0, first: 0, right: 2 }],
    ['direita não deixa o texto com menos de 1 cm', 'right', -5, { left: 0, first: 0, right: 0 }, { left: 0, first: 0, right: 15 }],
    ['direita não passa da margem', 'right', 17, { left: 0, first: 0, right: 3 }, { left: 0, first: 0, right: 0 }],
    // The markers against each other: 1 cm of text between the indents, the first line from the margin on.
    ['direita para 1 cm depois do recuo à esquerda', 'right', 1, { left: 10, first: 0, right: 0 }, { left: 10, first: 0, right: 5 }],
    ['direita para 1 cm depois da primeira linha', 'right', 1, { left: 8, first: 2, right: 0 }, { left: 8, first: 2, right: 5 }],
    ['esquerda para 1 cm antes do recuo à direita', 'left', 14, { left: 0, first: 0, right: 10 }, { left: 5, first: 0, right: 10 }],
    ['deslocamento para 1 cm antes do recuo à direita', 'hanging', 14, { left: 2, first: 0, right: 10 }, { left: 5, first: -3, right: 10 }],
    ['primeira linha para 1 cm antes do recuo à direita', 'first', 14, { left: 2, first: 0, right: 10 }, { left: 2, first: 3, right: 10 }],
    ['esquerda não deixa a primeira linha antes da margem', 'left', 0.5, { left: 3, first: -2, right: 0 }, { left: 2, first: -2, right: 0 }],
    ['primeira linha não vai antes da margem', 'first', -3, { left: 2, first: 0, right: 0 }, { left: 2, first: -2, right: 0 }],
  ];
  for (const [nome, marcador, x, antes, depois] of casos) assert.deepEqual(arrastarMarcador(marcador, x, antes, W), depois, nome);
});

test('régua: marcas por centímetro a partir da margem, mais finas só com zoom', () => {
  const tipos = (z) => new Set(marcasRegua(geometriaRegua(0, z, A4)).map((m) => m.tipo));
  assert.deepEqual(tipos(0.6), new Set(['numero']));
  assert.deepEqual(tipos(1), new Set(['numero', 'meio']));
  assert.deepEqual(tipos(1.5), new Set(['numero', 'meio', 'quarto']));
  const g = geometriaRegua(100, 1, A4);
  const numeros = marcasRegua(g).filter((m) => m.tipo === 'numero');
  // 3 cm of left margin (1, 2, 3 to its left) and 18 cm after it on a 21-cm page; no 0.
  assert.deepEqual(numeros.map((m) => m.texto).join(' '), '3 2 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18');
  for (const m of marcasRegua(g)) assert.ok(m.x >= g.pageLeft && m.x <= g.pageRight);
  assert.equal(Math.round(g.textLeft), Math.round(101 + 3 * PX_PER_CM));
});

test('marcadores e valores lidos do bloco', () => {
  const g = geometriaRegua(0, 2, A4);
  const r = recuosDoBloco({ indent: 2, indentFirstCm: -0.5 });
  assert.deepEqual(r, { left: 2.5, first: -0.5, right: 0 });
  const p = posicoesMarcadores(g, r);
  assert.equal(p.first, g.textLeft + 2 * PX_PER_CM * 2);
  assert.equal(p.left, g.textLeft + 2.5 * PX_PER_CM * 2);
  assert.equal(p.right, g.textRight);
  assert.deepEqual([textoCm(1.256), textoCm(-1), textoCm(0.1 + 0.2)], ['1,26 cm', '-1 cm', '0,3 cm']);
});
