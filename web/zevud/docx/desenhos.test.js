import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DOMParser } from '@xmldom/xmldom';
import { posicaoAncora, posicaoVml, comprimentoVml } from './desenhos.js';
import { defaultPageSetup } from '../modelo.js';

const WP = 'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"';
const ancora = (corpo) => new DOMParser().parseFromString(`<wp:anchor ${WP}>${corpo}</wp:anchor>`, 'application/xml').documentElement;
const h = (rel, filho) => `<wp:positionH relativeFrom="${rel}">${filho}</wp:positionH>`;
const v = (rel, filho) => `<wp:positionV relativeFrom="${rel}">${filho}</wp:positionV>`;
const desvio = (px) => `<wp:posOffset>${px * 9525}</wp:posOffset>`;
const alinha = (a) => `<wp:align>${a}</wp:align>`;

// A4 with 2.54 cm margins: 96 px margins, text column 602 px wide, 931 px high.
const cabecalho = { kind: 'header', page: defaultPageSetup(), pw: 794, ph: 1123, distPx: 47, layers: [] };
const rodape = { ...cabecalho, kind: 'footer' };

test('posição de figuras ancoradas no cabeçalho e no rodapé', () => {
  const casos = [
    ['página, deslocamentos', cabecalho, h('page', desvio(10)) + v('page', desvio(20)), { x: 10, y: 20 }],
    ['coluna, deslocamento', cabecalho, h('column', desvio(10)) + v('page', desvio(0)), { x: 106, y: 0 }],
    ['centro da página', cabecalho, h('page', alinha('center')) + v('page', alinha('center')), { x: 347, y: 512 }],
    ['direita da margem', cabecalho, h('margin', alinha('right')) + v('margin', alinha('bottom')), { x: 598, y: 927 }],
    ['a partir da margem direita', cabecalho, h('rightMargin', desvio(5)) + v('topMargin', alinha('top')), { x: 703, y: 96 }],
    ['parágrafo no cabeçalho', cabecalho, h('page', desvio(0)) + v('paragraph', desvio(3)), { x: 0, y: 50 }],
    ['parágrafo no rodapé', rodape, h('page', desvio(0)) + v('line', desvio(0)), { x: 0, y: 1058 }],
  ];
  for (const [nome, hf, corpo, esperado] of casos) {
    assert.deepEqual(posicaoAncora(ancora(corpo), 100, 100, hf), esperado, nome);
  }
});

test('posição de formas VML pelo estilo', () => {
  const casos = [
    ['página', cabecalho, { 'mso-position-horizontal-relative': 'page', 'mso-position-vertical-relative': 'page', 'margin-left': '30pt', 'margin-top': '1in' }, { x: 40, y: 96 }],
    ['texto e margem', cabecalho, { 'margin-left': '1cm', 'mso-position-vertical-relative': 'margin', 'margin-top': '10mm' }, { x: 134, y: 134 }],
    ['alinhada', cabecalho, { 'mso-position-horizontal': 'center', 'mso-position-vertical': 'bottom', 'mso-position-vertical-relative': 'page' }, { x: 347, y: 1023 }],
    ['rodapé sem referência', rodape, { 'margin-top': '0' }, { x: 96, y: 1058 }],
  ];
  for (const [nome, hf, decl, esperado] of casos) assert.deepEqual(posicaoVml(decl, 100, 100, hf), esperado, nome);
  const medidas = [['72pt', 96], ['1in', 96], ['1cm', 37.795], ['10mm', 37.795], ['12', 12], ['12px', 12], ['auto', null], [undefined, null]];
  for (const [texto, px] of medidas) {
    const r = comprimentoVml(texto);
    if (px === null) assert.equal(r, null, texto);
    else assert.ok(Math.abs(r - px) < 1e-9, texto);
  }
});
