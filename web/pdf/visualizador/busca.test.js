import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { acharOcorrencias, limitesRetangulo, normalizarBusca, retangulosDoTrecho, textoDaPagina } from './busca.js';

const achar = (texto, consulta) => acharOcorrencias(normalizarBusca(texto).norm, consulta);

test('ocorrências: acentos, caixa, espaços e sobreposição', () => {
  const casos = [
    ['sem acento acha com acento, em qualquer caixa', 'Ação ação AÇÃO', 'Acao', [0, 5, 10]],
    ['dois espaços na consulta acham palavras a um espaço', 'palavra dupla', 'palavra  dupla', [0]],
    ['… e não a dois espaços', 'palavra  dupla', 'palavra dupla', []],
    ['sem sobreposição', 'aaaa', 'aa', [0, 2]],
    ['tabulação conta como espaço', 'palavra\tdupla', 'palavra dupla', [0]],
    ['espaço inseparável conta como espaço', 'palavra\u00a0dupla', 'palavra dupla', [0]],
    ['consulta só de espaços não acha nada', 'a b', '   ', []],
    ['consulta com espaços nas pontas', 'x ação y', '  ação ', [2]],
  ];
  for (const [nome, texto, consulta, esperado] of casos) assert.deepEqual(achar(texto, consulta), esperado, nome);
});

test('no máximo 5000 ocorrências por página', () => {
  assert.equal(achar('ab '.repeat(5001), 'ab').length, 5000);
});

test('o mapa de um caractere decomposto aponta para o caractere de origem', () => {
  // "é" composto vira "e" + acento (descartado); um acento solto também some.
  const { norm, mapa } = normalizarBusca('Xé\u0301 😀ã');
  assert.equal(norm, 'xe 😀a');
  // X=0, é=1, acento solto=2 (descartado), espaço=3, emoji=4..5, ã=6
  assert.deepEqual([...mapa], [0, 1, 3, 4, 4, 6]);
  const dec = normalizarBusca('ç'.normalize('NFD') + 'a');
  assert.equal(dec.norm, 'ca');
  assert.deepEqual([...dec.mapa], [0, 2]);
  // a Hangul syllable decomposes into two letters: the text as searched outgrows the page text
  const hangul = normalizarBusca('가'.repeat(40));
  assert.equal(hangul.norm, '\u1100\u1161'.repeat(40));
  assert.deepEqual([...hangul.mapa], Array.from({ length: 80 }, (_, i) => i >> 1));
});

test('texto da página: quebra de linha vira espaço, pedaços vazios somem, números ruins viram 0', () => {
  const conteudo = {
    items: [
      { str: 'Ação', transform: [12, 0, 0, 12, 10, 700], width: 30, height: 12, fontName: 'f1', hasEOL: true },
      { str: '', transform: [12, 0, 0, 12, 0, 0], width: 0, height: 0, hasEOL: false },
      { str: 'fim', transform: [0, 0, 0, 0, NaN, 600], width: undefined, height: 0, fontName: 'f2' },
    ],
    styles: { f1: { fontFamily: 'serif' } },
  };
  const p = textoDaPagina(conteudo, null);
  assert.equal(p.texto, 'Ação fim');
  assert.deepEqual(p.itens.map((i) => [i.ini, i.fim, i.x, i.w, i.h, i.fonte]), [
    [0, 4, 10, 30, 12, '12px "Times New Roman", serif'],
    [5, 8, 0, 0, 0, '1px Arial, sans-serif'],
  ]);
});

test('texto da página: o fim de linha dado num pedaço vazio separa as linhas uma vez só', () => {
  const pedaco = (str, hasEOL = false) => ({ str, hasEOL, transform: [10, 0, 0, 10, 0, 0], width: 10, height: 10 });
  const casos = [
    ['linha fechada por pedaço vazio', [pedaco('contrato.'), pedaco('', true), pedaco('Página 2')], 'contrato. Página 2'],
    ['linha que já termina com fim de linha', [pedaco('contrato.', true), pedaco('', true), pedaco('Página 2')], 'contrato. Página 2'],
    ['linha que já termina em espaço', [pedaco('contrato. '), pedaco('', true), pedaco('Página 2')], 'contrato. Página 2'],
    ['página que começa com linha vazia', [pedaco('', true), pedaco('Página 2')], 'Página 2'],
    ['pedaço vazio sem fim de linha', [pedaco('contra'), pedaco(''), pedaco('to')], 'contrato'],
  ];
  for (const [nome, items, esperado] of casos) assert.equal(textoDaPagina({ items }, null).texto, esperado, nome);
});

test('num PDF de verdade as linhas seguidas não se colam: a busca acha o fim de uma e o começo da outra separados', async () => {
  const pdf = await PDFDocument.create();
  const fonte = await pdf.embedFont(StandardFonts.Helvetica);
  const pagina = pdf.addPage([595, 842]);
  pagina.drawText('Cláusula 1 do contrato.', { x: 50, y: 800, size: 10, font: fonte });
  pagina.drawText('Página 2 da ação.', { x: 50, y: 783, size: 10, font: fonte });
  const pdfjs = createRequire(import.meta.url)('pdfjs-dist/legacy/build/pdf.js');
  const doc = await pdfjs.getDocument({ data: await pdf.save(), isEvalSupported: false, verbosity: 0 }).promise;
  try {
    const lida = await doc.getPage(1);
    const { texto, norm } = textoDaPagina(await lida.getTextContent(), lida.getViewport({ scale: 1 }));
    assert.equal(texto, 'Cláusula 1 do contrato. Página 2 da ação.');
    assert.deepEqual(acharOcorrencias(norm, 'contrato. pagina'), [14]);
    assert.deepEqual(acharOcorrencias(norm, 'contrato.pagina'), []);
  } finally {
    await doc.destroy();
  }
});

test('retângulos: um por pedaço tocado, na proporção da largura medida', () => {
  // Viewport de página de 800 pt de altura: y para baixo.
  const vp = { convertToViewportPoint: (x, y) => [x, 800 - y] };
  const conteudo = {
    items: [
      { str: 'pala', transform: [10, 0, 0, 10, 100, 700], width: 40, height: 10 },
      { str: 'vra', transform: [10, 0, 0, 10, 140, 700], width: 30, height: 10 },
    ],
  };
  const p = textoDaPagina(conteudo, vp);
  const medir = (_f, t) => t.length; // cada letra com a mesma largura
  const r = retangulosDoTrecho(p, 2, 5, medir); // "la" + "vr"
  assert.equal(r.length, 2);
  const perto = (a, b) => a.every((v, i) => Math.abs(v - b[i]) < 1e-9);
  assert.ok(perto(r[0], [120, 800 - 708.2, 20, 10.4]), String(r[0]));
  assert.ok(perto(r[1], [140, 800 - 708.2, 20, 10.4]), String(r[1]));
});

test('retângulos de texto girado: ao longo da palavra, em qualquer ângulo', () => {
  const vp = { convertToViewportPoint: (x, y) => [x, 800 - y] };
  const medir = (_f, t) => t.length;
  const cos30 = Math.cos(Math.PI / 6);
  const sin30 = Math.sin(Math.PI / 6);
  // "palavra" (7 letras, 70 pt) com corpo 10 a partir de (100, 700); acha-se "la" (letras 2 e 3).
  const casos = [
    ['0°', [10, 0, 0, 10], [120, 91.8, 20, 10.4], [120, 91.8, 140, 102.2]],
    ['90°: sobe a página', [0, 10, -10, 0], [91.8, 60, 10.4, 20], [91.8, 60, 102.2, 80]],
    ['180°', [-10, 0, 0, -10], [60, 97.8, 20, 10.4], [60, 97.8, 80, 108.2]],
    ['270°: desce a página', [0, -10, 10, 0], [97.8, 120, 10.4, 20], [97.8, 120, 108.2, 140]],
    // the corner at the start of the top side, turned 30° counter-clockwise on the page (−30° on the screen)
    ['30°', [10 * cos30, 10 * sin30, -10 * sin30, 10 * cos30],
      [100 + 20 * cos30 - 8.2 * sin30, 800 - (700 + 20 * sin30 + 8.2 * cos30), 20, 10.4, -30], null],
    // drawn mirrored: the box starts at the bottom side's corner
    ['espelhado', [10, 0, 0, -10], [120, 97.8, 20, 10.4], [120, 97.8, 140, 108.2]],
  ];
  const perto = (a, b) => a.length === b.length && a.every((v, i) => Math.abs(v - b[i]) < 1e-9);
  for (const [nome, m, esperado, limites] of casos) {
    const p = textoDaPagina({ items: [{ str: 'palavra', transform: [...m, 100, 700], width: 70, height: 10 }] }, vp);
    const [r] = retangulosDoTrecho(p, 2, 3, medir);
    assert.ok(perto(r, esperado), `${nome}: ${r}`);
    if (limites) assert.ok(perto(limitesRetangulo(r), limites), `${nome}: ${limitesRetangulo(r)}`);
  }
});
