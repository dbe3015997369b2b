import { test } from 'node:test';
import assert from 'node:assert/strict';
import { displayOf, wrapLines, fontText, geralCurto } from './texto.js';
import { formatGeneral } from '../formatos.js';
import { gradeFalsa, escrever, LARGURA_CARACTERE } from '../testes/gradeFalsa.js';

test('exibição de valores: erros em português, textos, números, datas, booleanos', () => {
  const casos = [
    // [value, style, budget, text, align]
    [null, {}, 30, '', 'left'],
    [{ error: '#N/A' }, {}, 30, '#N/D', 'center'],
    [{ error: '#VALUE!' }, {}, 30, '#VALOR!', 'center'],
    [{ error: '#CYCLE!' }, {}, 30, '#CIRC!', 'center'],
    ['Processo', {}, 30, 'Processo', 'left'],
    ['Processo', { nf: '"nº "@' }, 30, 'nº Processo', 'left'],
    [1234.5, {}, 30, '1234,5', 'right'],
    [1234.5678, {}, 5, '1235', 'right'], // General shrinks to the budget
    [1234.5, { nf: '#,##0.00' }, 30, '1.234,50', 'right'],
    [45300, { nf: 'dd/mm/yyyy' }, 30, '09/01/2024', 'right'],
    [true, {}, 30, 'VERDADEIRO', 'center'],
    [-3, { nf: '0;[Red]-0' }, 30, '-3', 'right'],
  ];
  for (const [v, st, cap, texto, align] of casos) {
    const d = displayOf(v, st, cap);
    assert.deepEqual([d.text, d.align], [texto, align], JSON.stringify(v));
  }
  assert.equal(displayOf(-3, { nf: '0;[Red]-0' }).color, '#ff0000');
  assert.equal(displayOf(5, {}).numeric, true);
});

test('quebra de linhas: palavras inteiras, espaços no fim caem, palavra longa quebra por caractere', () => {
  const medir = (t) => t.length; // one unit per character
  const casos = [
    ['um dois tres', 7, ['um dois', 'tres']],
    ['um  dois', 4, ['um', 'dois']],
    ['abcdefghij', 4, ['abcd', 'efgh', 'ij']],
    ['a\n\nb', 10, ['a', '', 'b']],
    ['  recuo inicial', 20, ['  recuo inicial']],
    ['fim   ', 3, ['fim']],
    ['', 5, ['']],
  ];
  for (const [texto, largura, esperado] of casos) assert.deepEqual(wrapLines(medir, texto, largura), esperado, texto);
});

test('fonte do canvas: itálico, negrito, tamanho em pixels e zoom', () => {
  assert.equal(fontText({}), '14.667px Calibri, Carlito, "Segoe UI", Arial, sans-serif');
  assert.equal(fontText({ b: true, i: true, fs: 12, fn: 'Arial' }, 2), 'italic bold 32px "Arial", Calibri, Carlito, "Segoe UI", Arial, sans-serif');
});

test('medidas para largura e altura automáticas, e o texto de uma célula', () => {
  const g = gradeFalsa();
  assert.equal(g.measureText(0, 'abc\nabcdef'), 6 * LARGURA_CARACTERE);
  // 130 px less the padding hold 17 characters a line, 100 px 13.
  assert.equal(g.wrapCount(0, 'palavra palavra palavra', 130), 2);
  assert.equal(g.wrapCount(0, 'palavra palavra palavra', 100), 3);
  escrever(g, 0, 0, [[0.1 + 0.2, 'texto']]);
  assert.deepEqual([g.displayText(g.sheet, 0, 0), g.displayText(g.sheet, 0, 1)], ['0,3', 'texto']);
});

test('cache de exibição: muda com o valor e o estilo, não com outras células', () => {
  const g = gradeFalsa();
  escrever(g, 0, 0, [[10]]);
  const d1 = g.exibicao(0, 0, 0, 30);
  escrever(g, 5, 5, [[1]]);
  assert.equal(g.exibicao(0, 0, 0, 30), d1);
  escrever(g, 0, 0, [[11]]);
  assert.equal(g.exibicao(0, 0, 0, 30).text, '11');
  g.showFormulas = true;
  escrever(g, 1, 0, [['=A1*2']]);
  assert.equal(g.exibicao(1, 0, 0, 30).text, '=A1*2');
});

test('atalho do formato Geral: quando responde, responde como formatGeneral', () => {
  // A seeded walk over magnitudes, signs, decimals and budgets.
  let semente = 12345;
  const aleatorio = () => { semente = (semente * 1103515245 + 12345) % 2147483648; return semente / 2147483648; };
  let respondidos = 0;
  for (let i = 0; i < 20000; i++) {
    const escala = 10 ** Math.floor(aleatorio() * 24 - 10);
    let x = (aleatorio() - 0.3) * escala;
    if (i % 3 === 0) x = Math.round(x);
    if (i % 7 === 0) x = Math.round(x * 100) / 100;
    const orcamento = 1 + Math.floor(aleatorio() * 16);
    const curto = geralCurto(x, orcamento);
    if (curto === null) continue;
    respondidos++;
    assert.equal(curto, formatGeneral(x, orcamento), `${x} em ${orcamento}`);
  }
  assert.ok(respondidos > 5000, String(respondidos));
  assert.deepEqual([geralCurto(0.1 + 0.2), geralCurto(1e-7), geralCurto(123456789012), geralCurto(-12.5, 4)], [null, null, null, null]);
});
