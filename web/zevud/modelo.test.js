import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  PX_PER_CM, defaultPageSetup, pageSizePx, contentWidthPx, detectPageSize, defaultHeaderFooter,
  normalizeHeaderFooter, legacyLinesToBlocks, cloneJson, isEmptyBlocks, borderCss, effectiveLeftIndentCm,
  lineHeightFactor, lineHeightCss, placeBackground, backgroundOnPage, backgroundCss, snapshot,
} from './modelo.js';

test('detectPageSize reconhece papéis com 8 px de folga e cai em "custom"', () => {
  const casos = [
    [816, 1056, { size: 'carta', landscape: false }],
    [1058, 818, { size: 'carta', landscape: true }],
    [800, 1000, { size: 'custom', landscape: false, customW: 800, customH: 1000 }],
    [794, 1123, { size: 'a4', landscape: false }],
    [1587.2, 1122.6, { size: 'a3', landscape: true }],
    [733.3, 1066.7, { size: 'custom', landscape: false, customW: 733, customH: 1067 }],
    // within 8 px of both A4 and nothing else, the first match in table order wins
    [816, 1345, { size: 'oficio', landscape: false }],
  ];
  for (const [w, h, esperado] of casos) assert.deepEqual(detectPageSize(w, h), esperado, `${w}x${h}`);
});

test('pageSizePx e contentWidthPx', () => {
  const casos = [
    [{ size: 'custom' }, { w: 794, h: 1123 }],
    [{ size: 'custom', customW: 500, customH: 700, landscape: true }, { w: 700, h: 500 }],
    [{ size: 'desconhecido' }, { w: 794, h: 1123 }],
    [{ size: 'carta', landscape: true }, { w: 1056, h: 816 }],
    [{ size: 'toString' }, { w: 794, h: 1123 }],
  ];
  for (const [page, esperado] of casos) assert.deepEqual(pageSizePx(page), esperado, JSON.stringify(page));
  assert.equal(contentWidthPx(defaultPageSetup()), Math.round(794 - 5.08 * PX_PER_CM));
});

test('defaults são registros novos a cada chamada', () => {
  const a = defaultHeaderFooter();
  a.header.push({ type: 'paragraph' });
  assert.deepEqual(defaultHeaderFooter().header, []);
  const p = defaultPageSetup();
  p.top = 1;
  assert.equal(defaultPageSetup().top, 2.54);
});

test('normalizeHeaderFooter corrige valores ruins campo a campo', () => {
  assert.deepEqual(normalizeHeaderFooter(null, 600), defaultHeaderFooter());
  assert.deepEqual(normalizeHeaderFooter([1, 2], 600), defaultHeaderFooter());
  const hf = normalizeHeaderFooter({
    header: 'x', footer: [{ type: 'paragraph' }], diffFirst: 1,
    headerDist: 20, footerDist: -1,
    bg: [{ src: 'data:image/png;base64,AA' }, { src: '' }, null, 'x', { fit: 'fill' }],
  }, 600);
  assert.deepEqual(hf.header, []);
  assert.deepEqual(hf.footer, [{ type: 'paragraph' }]);
  assert.equal(hf.diffFirst, true);
  assert.equal(hf.headerDist, 1.25);
  assert.equal(hf.footerDist, 1.25);
  assert.deepEqual(hf.bg, [{ src: 'data:image/png;base64,AA' }]);
  assert.equal(normalizeHeaderFooter({ headerDist: 0, footerDist: '1' }, 600).headerDist, 0);
  assert.equal(normalizeHeaderFooter({ headerDist: 0, footerDist: '1' }, 600).footerDist, 1.25);
});

test('linhas antigas viram parágrafo centralizado com campo de página', () => {
  const hf = normalizeHeaderFooter({ footer: [{ l: '', c: 'Página {page}', r: '' }] }, 600);
  const dez = [{ type: 'textStyle', attrs: { fontSize: '10pt' } }];
  assert.deepEqual(hf.footer, [{
    type: 'paragraph',
    attrs: { spaceBefore: 0, spaceAfter: 0, lineHeight: 1.2, textAlign: 'center' },
    content: [
      { type: 'text', text: 'Página ', marks: dez },
      { type: 'pageField', attrs: { kind: 'page' }, marks: dez },
    ],
  }]);
});

test('linha antiga com dois textos vira tabela sem bordas de três células', () => {
  const [tabela, ...resto] = legacyLinesToBlocks([{ l: 'Esq', c: '', r: 'Dir' }, { l: '', c: '', r: '' }], 100);
  assert.deepEqual(resto, []);
  assert.equal(tabela.type, 'table');
  assert.equal(tabela.attrs.borders, 'none');
  const celulas = tabela.content[0].content;
  assert.equal(celulas.length, 3);
  assert.deepEqual(celulas.map((c) => c.attrs.colwidth), [[33], [33], [33]]);
  assert.deepEqual(celulas[1].content, [{ type: 'paragraph', attrs: { spaceBefore: 0, spaceAfter: 0, lineHeight: 1.2 } }]);
  assert.equal(celulas[2].content[0].attrs.textAlign, 'right');
  assert.equal(legacyLinesToBlocks([{ l: 'a', r: 'b' }], 30)[0].content[0].content[0].attrs.colwidth[0], 30);
});

test('isEmptyBlocks e cloneJson', () => {
  const casos = [
    [undefined, true], [[], true], [[{ type: 'paragraph' }, { type: 'paragraph', content: [] }], true],
    [[{ type: 'paragraph', content: [{ type: 'text', text: 'a' }] }], false],
    [[{ type: 'table', content: [] }], false],
  ];
  for (const [blocos, esperado] of casos) assert.equal(isEmptyBlocks(blocos), esperado, JSON.stringify(blocos));
  const a = { x: [1, { y: 2 }] };
  const b = cloneJson(a);
  b.x[1].y = 3;
  assert.equal(a.x[1].y, 2);
});

test('borderCss desenha só lados válidos, com mínimo de 0,5pt e recuo até 31pt', () => {
  const casos = [
    [{ t: [4, 'auto', 0] }, 0, ''],
    [{ t: [2, '000000'] }, 0, 'border-top:0.5pt solid #000000;'],
    [{ b: [24, 'FF0000', 4] }, 0, 'border-bottom:3pt solid #FF0000;'],
    [{ l: [8, 'ff00ff', 40] }, 1, 'border-left:1pt solid #ff00ff;padding-left:31pt;'],
    [{ r: [8, '00ff00', 0], t: [8, '00ff00', 1] }, 1,
      'border-top:1pt solid #00ff00;padding-top:1pt;border-right:1pt solid #00ff00;'],
    [null, 0, ''],
    [{ t: [4, '000000;x:y'] }, 0, ''],
  ];
  for (const [borda, modo, esperado] of casos) assert.equal(borderCss(borda, modo), esperado, JSON.stringify(borda));
});

test('recuo esquerdo efetivo e fator de linha', () => {
  assert.equal(effectiveLeftIndentCm({ indent: 2, indentLeftCm: null }), 2.5);
  assert.equal(effectiveLeftIndentCm({ indent: 2, indentLeftCm: 1 }), 1);
  assert.equal(effectiveLeftIndentCm({}), 0);
  const run = (fonte) => ({ type: 'text', text: 'x', marks: [{ type: 'textStyle', attrs: { fontFamily: fonte } }] });
  const casos = [
    [{ type: 'paragraph' }, 1.22],
    [{ type: 'paragraph', attrs: { markFont: 'Cambria' } }, 1.17],
    [{ type: 'heading', attrs: { markFont: 'Cambria' } }, 1.22],
    [{ type: 'paragraph', attrs: { markFont: 'Courier New' }, content: [run('Liberation Serif')] }, 1.15],
    [{ type: 'heading', content: [run('Arial'), run('Courier New')] }, 1.13],
  ];
  for (const [bloco, k] of casos) assert.equal(lineHeightFactor(bloco), k, JSON.stringify(bloco));
  assert.equal(lineHeightCss({ type: 'paragraph', attrs: { lineHeight: '18pt' } }), '18pt');
  assert.equal(lineHeightCss({ type: 'paragraph', attrs: { lineHeight: 1.5 } }), '1.83');
  assert.equal(lineHeightCss({ type: 'paragraph', attrs: {} }), '1.3176');
});

test('placeBackground e backgroundOnPage', () => {
  const casos = [
    [{ fit: 'rect', x: 10, y: 20, w: 30, h: 40 }, { x: 10, y: 20, w: 30, h: 40 }],
    [{ fit: 'rect', w: 30 }, { x: 0, y: 0, w: 800, h: 1000 }],
    [{ fit: 'center', nw: 400, nh: 100 }, { x: 0, y: 400, w: 800, h: 200 }],
    [{ fit: 'original', nw: 1000, nh: 100 }, { x: -100, y: 450, w: 1000, h: 100 }],
    [{ fit: 'outra' }, { x: 0, y: 0, w: 800, h: 1000 }],
  ];
  for (const [camada, caixa] of casos) assert.deepEqual(placeBackground(camada, 800, 1000), caixa, camada.fit);
  const paginas = (pages) => [0, 1, 2].map((i) => backgroundOnPage({ pages }, i));
  assert.deepEqual(paginas('all'), [true, true, true]);
  assert.deepEqual(paginas('first'), [true, false, false]);
  assert.deepEqual(paginas('rest'), [false, true, true]);
});

test('backgroundCss empilha as camadas página a página', () => {
  const camadas = [{ fit: 'fill', pages: 'all' }, { fit: 'rect', x: 5, y: 7, w: 10, h: 10, pages: 'first' }];
  const css = backgroundCss(camadas, 100, 200, 2, 210.4, ['--a', '--b']);
  assert.deepEqual(css, {
    image: 'var(--a), var(--b), var(--a)',
    size: '100px 200px, 10px 10px, 100px 200px',
    position: '0px 0px, 5px 7px, 0px 210px',
    repeat: 'no-repeat, no-repeat, no-repeat',
  });
});

test('snapshot não compartilha dados com os registros vivos', () => {
  const page = defaultPageSetup();
  const hf = defaultHeaderFooter();
  hf.header.push({ type: 'paragraph' });
  const s = snapshot({ getJSON: () => ({ type: 'doc', content: [] }) }, page, hf);
  page.top = 9;
  hf.header[0].type = 'heading';
  assert.equal(s.page.top, 2.54);
  assert.equal(s.hf.header[0].type, 'paragraph');
});
