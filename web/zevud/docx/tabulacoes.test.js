import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dividirPorTabulacoes } from './tabulacoes.js';

const paragrafo = (texto) => ({ type: 'paragraph', attrs: { indentLeftCm: 1, spaceAfter: 0 }, content: [{ type: 'text', text: texto }] });
const tab = (pos, type = 'left') => ({ pos, type });

test('parágrafo com tabulações no cabeçalho vira tabela de uma linha', () => {
  const casos = [
    ['esquerda, centro, direita', 'a\tb\tc', [tab(4680, 'center'), tab(9360, 'right')], 576, [[224, 'left'], [176, 'center'], [176, 'right']]],
    ['esquerda e direita', 'a\tb', [tab(9000, 'right')], 602, [[300, 'left'], [300, 'right']]],
    ['direita além da coluna', 'a\tb', [tab(12000, 'right')], 602, [[301, 'left'], [301, 'right']]],
    ['parada de barra não conta', 'a\tb', [tab(500, 'bar'), tab(3000, 'center')], 400, [[200, 'left'], [200, 'center']]],
    ['parada removida', 'a\tb', [tab(3000, 'center'), tab(3000, 'clear')], 400, null],
    ['tudo à esquerda', 'a\tb', [tab(3000)], 400, null],
    ['sem tabulação no texto', 'ab', [tab(3000, 'center')], 400, null],
    ['sem paradas', 'a\tb', [], 400, null],
    ['larguras mínimas', 'a\tb\tc\td', [tab(30, 'center'), tab(60, 'center'), tab(90, 'right')], 40, [[20, 'left'], [20, 'center'], [20, 'center'], [20, 'right']]],
  ];
  for (const [nome, texto, tabs, contentPx, esperado] of casos) {
    const tabela = dividirPorTabulacoes(paragrafo(texto), { tabs }, { contentPx });
    if (esperado === null) {
      assert.equal(tabela, null, nome);
      continue;
    }
    const celulas = tabela.content[0].content;
    assert.deepEqual(celulas.map((c) => [c.attrs.colwidth[0], c.content[0].attrs.textAlign ?? 'left']), esperado, nome);
    assert.equal(tabela.attrs.borders, 'none', nome);
    // the cells' paragraphs keep spacing but lose the indents
    assert.deepEqual(celulas[0].content[0].attrs, { spaceAfter: 0 }, nome);
  }
});
