// Reading typed numbers, the Paragraph dialog's reading of a block, the page
// setup a Page Setup answer makes, and the picture size arithmetic.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  camposParagrafo, formatCm, novoTamanhoImagem, opcoesEntreLinhas, paginaDoDialogo, parseNumber,
} from './dialogosFormatacao.js';
import { contentWidthPx, defaultPageSetup, PX_PER_CM } from './modelo.js';

test('parseNumber lê a vírgula decimal e conta como 0 o que não é número', () => {
  const casos = [
    ['2,54', 2.54], ['10,5', 10.5], ['1.5', 1.5], ['-1', -1], ['abc', 0], ['', 0], [null, 0], ['-', 0],
    ['1.234,5', 1234.5], ['2,5 cm', 2.5], [' 3 ', 3], ['9'.repeat(400), 0],
  ];
  for (const [texto, esperado] of casos) assert.equal(parseNumber(texto), esperado, JSON.stringify(texto));
});

test('formatCm arredonda a duas casas com vírgula', () => {
  const casos = [[2.54, '2,54'], [2.5, '2,5'], [1.256, '1,26'], [1.254, '1,25'], [0, '0'], [-0.001, '0'], [21, '21'], [96 / PX_PER_CM, '2,54'], [NaN, '0']];
  for (const [valor, esperado] of casos) assert.equal(formatCm(valor), esperado, String(valor));
});

test('o diálogo Parágrafo lê recuos, o especial e o entre linhas do bloco', () => {
  const valores = (a) => Object.fromEntries(camposParagrafo(a).map((c) => [c.id, c.value]));
  const casos = [
    [{ indent: 2 }, { esquerda: '2,5', especial: 'none', por: '1,25', depois: '8', linhas: '1.08', alinhamento: 'left' }],
    [{ indentLeftCm: 3, indent: 2 }, { esquerda: '3' }],
    [{ indentFirstCm: -0.5 }, { especial: 'hanging', por: '0,5' }],
    [{ indentFirstCm: 1.25 }, { especial: 'first', por: '1,25' }],
    [{ spaceBefore: 12, spaceAfter: 0, textAlign: 'justify', indentRightCm: 1.5 }, { antes: '12', depois: '0', alinhamento: 'justify', direita: '1,5' }],
    [{ lineHeight: 1.5 }, { linhas: '1.5' }],
    [{ lineHeight: 'abc' }, { linhas: '1.08' }],
  ];
  for (const [attrs, esperado] of casos) {
    const lido = valores(attrs);
    for (const [campo, v] of Object.entries(esperado)) assert.equal(lido[campo], v, `${JSON.stringify(attrs)} ${campo}`);
  }
});

test('entre linhas: os rótulos da lista e um valor de fora acrescentado no fim', () => {
  assert.deepEqual(opcoesEntreLinhas(1.08).map((o) => o.label),
    ['Simples', 'Múltiplos 1,08', 'Múltiplos 1,15', '1,5 linhas', 'Duplo', 'Múltiplos 2,5', 'Múltiplos 3']);
  const comExtra = camposParagrafo({ lineHeight: 1.3 }).find((c) => c.id === 'linhas');
  assert.equal(comExtra.value, '1.3');
  assert.deepEqual(comExtra.options.at(-1), { value: '1.3', label: '1,3' });
  assert.equal(comExtra.options.length, 8);
});

test('Configurar Página: margens nunca abaixo de 0, papel personalizado em px, e margens sem área de texto recusadas', () => {
  const a4 = defaultPageSetup();
  const resposta = (extra) => ({ top: '2,54', bottom: '2,54', left: '2,54', right: '2,54', orientacao: 'retrato', tamanho: 'a4', largura: '21', altura: '29,7', ...extra });
  const negativa = paginaDoDialogo(a4, resposta({ top: '-1' })).page;
  assert.equal(negativa.top, 0);
  assert.equal(negativa.margin, 'custom');
  const pessoal = paginaDoDialogo(a4, resposta({ tamanho: 'custom', largura: '21,5', altura: '30' })).page;
  assert.deepEqual([pessoal.size, pessoal.customW, pessoal.customH], ['custom', 813, 1134]);
  const inalterada = paginaDoDialogo(a4, resposta({})).page;
  assert.deepEqual({ ...inalterada, margin: 'normal' }, a4, 'OK sem mudança só torna a predefinição "custom"');

  const recusas = [
    [resposta({ left: '15', right: '15' }), /esquerda e direita somam 30 cm.*21 cm de largura/],
    [resposta({ left: '10,5', right: '10,5' }), /esquerda e direita/],
    // Landscape A4 is 29,7 cm wide but only 21 cm high.
    [resposta({ top: '11', bottom: '10', orientacao: 'paisagem' }), /superior e inferior somam 21 cm.*21 cm de altura/],
    [resposta({ tamanho: 'a5', left: '8', right: '7' }), /esquerda e direita/],
    [resposta({ tamanho: 'custom', largura: '0', altura: '30' }), /maiores que zero/],
    [resposta({ tamanho: 'custom', largura: '-5', altura: '30' }), /maiores que zero/],
  ];
  for (const [r, mensagem] of recusas) {
    const { page, erro } = paginaDoDialogo(a4, r);
    assert.equal(page, undefined, JSON.stringify(r));
    assert.match(erro, mensagem);
  }
  // The same margins fit a landscape page: the text column stays positive.
  const deitada = paginaDoDialogo(a4, resposta({ left: '12', right: '12', orientacao: 'paisagem' })).page;
  assert.ok(contentWidthPx(deitada) > 0);
});

test('tamanho da imagem: um lado mudado puxa o outro; abaixo de 8 px ou sem mudança nada acontece', () => {
  const atual = { w: 400, h: 200 };
  const cm = (px) => formatCm(px / PX_PER_CM);
  const casos = [
    [['5', cm(200)], { w: Math.round(5 * PX_PER_CM), h: Math.round(2.5 * PX_PER_CM) }],
    [[cm(400), '2,5'], { w: Math.round(5 * PX_PER_CM), h: Math.round(2.5 * PX_PER_CM) }],
    [['4', '4'], { w: Math.round(4 * PX_PER_CM), h: Math.round(4 * PX_PER_CM) }],
    [[cm(400), cm(200)], null],
    [['0,2', cm(200)], null],
    [['abc', cm(200)], null],
    [['10', '0,1'], null],
  ];
  for (const [[l, a], esperado] of casos) assert.deepEqual(novoTamanhoImagem(atual, l, a), esperado, `${l} x ${a}`);
});
