import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import JSZip from 'jszip';
import { DOMParser } from '@xmldom/xmldom';
import { exportDocx, AVISOS_DOCX, ErroEscritaDocx } from './escritorDocx.js';
import { importDocx } from './leitorDocx.js';
import { linkSeguro } from './docx/paragrafo.js';
import { corDocx, alvoDeLink, textoXml } from './escritaDocx/valores.js';
import { tamanhoNatural, tamanhoDeExibicao, converterComCanvas } from './escritaDocx/imagens.js';
import { defaultPageSetup, defaultHeaderFooter, cloneJson } from './modelo.js';
import { fatosDoDocumento, tipoComoEscrito, linhasDeTexto } from './escritaDocx/fixtures/fatos.js';
import {
  DOCUMENTOS, doc, p, h, t, m, ol, ul, item, celula, tabela, imagem, campo, pngSolido, GIF,
} from './escritaDocx/fixtures/documentos.js';

const LEITOR = new URL('./fixtures/docx/', import.meta.url);
const RESULTADOS = new URL('./escritaDocx/fixtures/resultados/', import.meta.url);
const NS_W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const PNG = pngSolido(4, 2, [0, 90, 160]);

const snap = (blocos, { page = {}, hf = {} } = {}) => ({
  doc: doc(...blocos), page: { ...defaultPageSetup(), ...page }, hf: { ...defaultHeaderFooter(), ...hf },
});

async function escrever(snapshot, opcoes) {
  const { blob, warnings } = await exportDocx(snapshot, 'Teste', opcoes);
  return { bytes: new Uint8Array(await blob.arrayBuffer()), warnings };
}

const ler = (bytes) => importDocx(bytes, { DOMParser });

/** The written package: its parts as text and a query helper over document.xml. */
async function pacote(snapshot, opcoes) {
  const { bytes, warnings } = await escrever(snapshot, opcoes);
  const zip = await JSZip.loadAsync(bytes);
  const partes = {};
  for (const nome of Object.keys(zip.files)) if (!zip.files[nome].dir) partes[nome] = await zip.file(nome).async('string');
  const xml = (nome) => new DOMParser().parseFromString(partes[nome], 'application/xml');
  return { bytes, warnings, partes, xml, documento: xml('word/document.xml') };
}

const els = (raiz, nome) => (raiz ? Array.from(raiz.getElementsByTagNameNS(NS_W, nome)) : []);
const el = (raiz, nome) => els(raiz, nome)[0] ?? null;
const attr = (e, nome) => e?.getAttributeNS(NS_W, nome) ?? null;
const attrs = (e, ...nomes) => nomes.map((n) => attr(e, n));
/** The body's top-level paragraphs. */
const paragrafos = (d) => els(d, 'body').flatMap((b) => Array.from(b.childNodes).filter((n) => n.localName === 'p'));

// ---- round trips ----

test('a primeira coisa do processo: várias gravações ao mesmo tempo dão o que cada uma dá sozinha', async () => {
  const documentos = Object.values(DOCUMENTOS).map((construir) => construir());
  const juntas = await Promise.all(documentos.map((d) => escrever(d)));
  for (const [i, d] of documentos.entries()) {
    const sozinha = await escrever(d);
    assert.deepEqual(fatosDoDocumento(await ler(juntas[i].bytes)), fatosDoDocumento(await ler(sozinha.bytes)), String(i));
    assert.deepEqual(juntas[i].warnings, sozinha.warnings);
  }
});

test('ida e volta: os documentos de teste do leitor mantêm textos, rótulos, tabelas, estilos, cabeçalhos e figuras', async () => {
  for (const nome of ['lo-listas', 'py-listas', 'py-tabelas', 'py-estilos', 'py-cabecalhos', 'py-imagens', 'lo-pagina']) {
    const lido = await ler(readFileSync(new URL(`${nome}.docx`, LEITOR)));
    const { bytes, warnings } = await escrever(lido);
    assert.deepEqual(warnings, [], nome);
    assert.deepEqual(fatosDoDocumento(await ler(bytes)), fatosDoDocumento(lido), nome);
  }
});

/**
 * The snapshot as the reader can give it back: links it refuses and script
 * links lose their mark; small capitals (w:smallCaps) are not read, so the
 * subtle reference keeps only its colour; cells end in a paragraph.
 */
function comoOLeitorDevolve(snapshot) {
  const copia = cloneJson(snapshot);
  const andar = (n) => {
    if (Array.isArray(n.marks)) {
      n.marks = n.marks.filter((k) => k.type !== 'link' || (alvoDeLink(k.attrs.href, new Set()) && linkSeguro(k.attrs.href)))
        .map((k) => (k.type === 'charStyle' && k.attrs.name === 'subtle-ref' ? m('textStyle', { color: '#5A5A5A' }) : k));
    }
    // a cell that does not end in a paragraph gets an empty one
    if (n.type === 'tableCell' && n.content.at(-1)?.type !== 'paragraph') n.content.push(p());
    (n.content ?? []).forEach(andar);
  };
  andar(copia.doc);
  return copia;
}

test('ida e volta: os documentos de teste do escritor voltam com os mesmos fatos', async () => {
  for (const [nome, construir] of Object.entries(DOCUMENTOS)) {
    const original = construir();
    const { bytes } = await escrever(original);
    const relido = await ler(bytes);
    assert.deepEqual(fatosDoDocumento(relido), fatosDoDocumento(comoOLeitorDevolve(original), { tipoNoNivel: tipoComoEscrito }), nome);
  }
});

test('um item com dois parágrafos tem um só número; o segundo fica alinhado ao texto do item', async () => {
  const { documento, bytes } = await pacote(snap([ol({}, item('Primeiro', p('continuação')), 'Segundo')]));
  const [a, b, c] = paragrafos(documento);
  assert.ok(el(a, 'numPr'));
  assert.equal(el(b, 'numPr'), null);
  assert.deepEqual(attrs(el(b, 'ind'), 'left'), ['720']);
  assert.equal(attr(el(el(c, 'numPr'), 'numId'), 'val'), attr(el(el(a, 'numPr'), 'numId'), 'val'));
  // read back: separate items, the labels kept
  const lido = await ler(bytes);
  assert.deepEqual(linhasDeTexto(lido.doc.content), ['    1. Primeiro', 'continuação', '    2. Segundo']);
});

// ---- units, defaults and the cases of the format ----

test('parágrafos: espaçamento, entrelinha, recuos, alinhamento, bordas e sombreamento', async () => {
  const casos = [
    // [name, block, element, attributes, expected]
    ['sem atributos: 0 antes, 8 pt depois, 1,08', p('a'), 'spacing', ['before', 'after', 'line', 'lineRule'], ['0', '160', '259', 'auto']],
    ['título: 0, 0 e linha 1', p('a', { pStyle: 'title' }), 'spacing', ['before', 'after', 'line', 'lineRule'], ['0', '0', '240', 'auto']],
    ['título de nível 1: 12 pt antes', h(1, 'a'), 'spacing', ['before', 'after', 'line'], ['240', '0', '259']],
    ['entrelinha 12pt exata', p('a', { lineHeight: '12pt' }), 'spacing', ['line', 'lineRule'], ['240', 'exact']],
    ['entrelinha 1,5', p('a', { lineHeight: 1.5 }), 'spacing', ['line', 'lineRule'], ['360', 'auto']],
    ['entrelinha ilegível fica a padrão', p('a', { lineHeight: 'abc', spaceBefore: 'x', spaceAfter: Number.NaN }), 'spacing', ['before', 'after', 'line'], ['0', '160', '259']],
    ['espaços em pt', p('a', { spaceBefore: 6.5, spaceAfter: 0 }), 'spacing', ['before', 'after'], ['130', '0']],
    ['recuo deslocado de 1 cm', p('a', { indentFirstCm: -1 }), 'ind', ['hanging', 'firstLine'], ['567', null]],
    ['recuo de primeira linha', p('a', { indentFirstCm: 1.25, indentRightCm: 0.5 }), 'ind', ['firstLine', 'right'], ['709', '284']],
    ['nível de recuo 2 sem recuo em cm', p('a', { indent: 2 }), 'ind', ['left'], ['1418']],
    ['recuo em cm vence o nível', p('a', { indent: 2, indentLeftCm: 1 }), 'ind', ['left'], ['567']],
    ['justificado', p('a', { textAlign: 'justify' }), 'jc', ['val'], ['both']],
    ['borda: tamanho mínimo 2 e espaço arredondado', p('a', { pborder: { t: [1, 'ff0000', 3.6] } }), 'top', ['val', 'sz', 'color', 'space'], ['single', '2', 'FF0000', '4']],
    ['borda sem tamanho vale 4', p('a', { pborder: { b: [0, '00FF00'] } }), 'bottom', ['sz', 'space'], ['4', '0']],
    ['sombreamento', p('a', { shade: 'rgb(217, 226, 243)' }), 'shd', ['val', 'fill', 'color'], ['clear', 'D9E2F3', 'auto']],
    ['estilo Petição', p('a', { pStyle: 'peticao' }), 'pStyle', ['val'], ['Peticao']],
    ['marca do parágrafo', p('a', { markFont: 'Arial', markSize: 10.5 }), 'rFonts', ['ascii'], ['Arial']],
  ];
  for (const [nome, bloco, elemento, nomes, esperado] of casos) {
    const { documento } = await pacote(snap([bloco]));
    assert.deepEqual(attrs(el(paragrafos(documento)[0], elemento), ...nomes), esperado, nome);
  }
  const { documento } = await pacote(snap([p('a', { pborder: { l: [4, 'auto'], r: [4, 'red'] }, indentFirstCm: 0, shade: 'nada' })]));
  for (const ausente of ['pBdr', 'ind', 'shd']) assert.equal(el(documento, ausente), null, ausente);
});

test('marcas de texto viram propriedades do trecho', async () => {
  const casos = [
    // [name, marks, element, attributes, expected]
    ['negrito', [m('bold')], 'b', [], []],
    ['sublinhado simples', [m('underline')], 'u', ['val'], ['single']],
    ['sobrescrito', [m('superscript')], 'vertAlign', ['val'], ['superscript']],
    ['primeira família, sem aspas', [m('textStyle', { fontFamily: " 'Courier New', monospace" })], 'rFonts', ['ascii'], ['Courier New']],
    ['tamanho em meios pontos', [m('textStyle', { fontSize: '10.5pt' })], 'sz', ['val'], ['21']],
    ['cor de três dígitos', [m('textStyle', { color: '#0a0' })], 'color', ['val'], ['00AA00']],
    ['destaque como sombreamento', [m('highlight', { color: 'yellow' })], 'shd', ['val', 'fill', 'color'], ['clear', 'FFFF00', 'auto']],
    ['destaque sem cor é amarelo', [m('highlight', { color: null })], 'shd', ['fill'], ['FFFF00']],
    ['ênfase sutil', [m('charStyle', { name: 'subtle-emph' })], 'color', ['val'], ['404040']],
    ['cor da marca anterior vence o estilo', [m('textStyle', { color: 'blue' }), m('charStyle', { name: 'intense-emph' })], 'color', ['val'], ['0000FF']],
    ['referência sutil: versalete', [m('charStyle', { name: 'subtle-ref' })], 'smallCaps', [], []],
  ];
  for (const [nome, marcas, elemento, nomes, esperado] of casos) {
    const { documento } = await pacote(snap([p([t('x', ...marcas)])]));
    const e = el(el(paragrafos(documento)[0], 'r'), elemento);
    assert.ok(e, nome);
    assert.deepEqual(attrs(e, ...nomes), esperado, nome);
  }
  const { documento } = await pacote(snap([p([t('x', m('textStyle', { color: 'var(--a)', fontSize: 'grande' }), m('highlight', { color: 'url(x)' }))])]));
  for (const ausente of ['color', 'sz', 'shd']) assert.equal(el(el(paragrafos(documento)[0], 'r'), ausente), null, ausente);
});

test('cores: hexadecimais, rgb(), nomes e o que não é cor', () => {
  const casos = [
    ['#1F3763', '1F3763'], [' abc ', 'AABBCC'], ['#FfF', 'FFFFFF'], ['rgb(255, 0, 128)', 'FF0080'],
    ['rgba(10 20 30 / 0.5)', '0A141E'], ['rgb(300,0,0)', 'FF0000'], ['Navy', '000080'], ['grey', '808080'],
    ['aqua', '00FFFF'], ['orange', 'FFA500'], ['#12345', null], ['rgb(1.5, 2, 3)', null], ['hsl(0, 100%, 50%)', null],
    ['transparent', null], ['', null], [null, null], [42, null],
  ];
  for (const [valor, esperado] of casos) assert.equal(corDocx(valor), esperado, String(valor));
});

test('tabulações, quebras de linha, campos de página e links', async () => {
  const { documento, partes, warnings } = await pacote(snap([p([
    t('a\tb'), { type: 'hardBreak' }, campo('page'), campo('total'),
    t('site', m('link', { href: 'https://exemplo.com.br/a?b=1&c=2' })), t(' e ', m('link', { href: 'https://exemplo.com.br/a?b=1&c=2' }), m('bold')),
    t('ftp', m('link', { href: 'ftp://arquivos.exemplo.com.br/x' })), t('arquivo', m('link', { href: 'file:///C:/a%20b.docx' })),
    t('mau', m('link', { href: ' JaVa\tScript:alert(1)' })), t('vb', m('link', { href: 'vbscript:x' })), t('dado', m('link', { href: 'data:text/html,x' })),
    t('cor própria', m('link', { href: 'https://b.br' }), m('textStyle', { color: '#00ff00' })),
  ])]));
  const par = paragrafos(documento)[0];
  assert.equal(els(par, 'tab').length, 1);
  assert.equal(els(par, 'br').length, 1);
  assert.deepEqual(els(par, 'instrText').map((e) => e.textContent.trim()), ['PAGE', 'NUMPAGES']);
  const links = els(par, 'hyperlink');
  // neighbouring runs with one target make one link
  assert.deepEqual(links.map((l) => els(l, 'r').length), [2, 1, 1, 1]);
  assert.deepEqual(attrs(el(links[0], 'color'), 'val'), ['0563C1']);
  assert.deepEqual(attrs(el(links[0], 'u'), 'val'), ['single']);
  assert.deepEqual(attrs(el(links[3], 'color'), 'val'), ['00FF00']);
  const rels = partes['word/_rels/document.xml.rels'];
  for (const alvo of ['https://exemplo.com.br/a?b=1&amp;c=2', 'ftp://arquivos.exemplo.com.br/x', 'file:///C:/a%20b.docx']) assert.ok(rels.includes(`Target="${alvo}"`), alvo);
  assert.doesNotMatch(rels, /script|data:/i);
  assert.ok(par.textContent.includes('mauvbdado'));
  assert.deepEqual(warnings, [AVISOS_DOCX.link]);
});

test('caracteres que o XML não aceita são removidos, com um aviso', async () => {
  assert.equal(textoXml('a\u0001b\u000bc\uFFFEd\uD800e\uD83D\uDE00\tf\ng', new Set()), 'abcde\uD83D\uDE00\tf\ng');
  const { bytes, partes, warnings } = await pacote(snap([p([t('Fulano\u0007 de Tal\u001f')], { markFont: 'Ari\u0000al' })]), undefined);
  assert.deepEqual(warnings, [AVISOS_DOCX.controle]);
  for (const [nome, texto] of Object.entries(partes)) assert.doesNotMatch(texto, /[\u0000-\u0008\u000b\u000c\u000e-\u001f]/, nome);
  const lido = await ler(bytes);
  assert.equal(lido.doc.content[0].content[0].text, 'Fulano de Tal');
  const { partes: comTitulo } = await pacote(snap([p('a')]), undefined);
  assert.match(comTitulo['docProps/core.xml'], /<dc:title>Teste<\/dc:title>.*<dc:creator>Corvalindo Zevud<\/dc:creator>|<dc:creator>Corvalindo Zevud<\/dc:creator>.*<dc:title>Teste<\/dc:title>/s);
});

test('listas: referências, instâncias, início e níveis', async () => {
  const { documento, xml } = await pacote(snap([
    ol({ type: '1' }, 'um', 'dois'), p('entre'), ol({}, 'de novo'),
    ol({ start: 5, type: '1' }, 'cinco'), ol({ start: 3, type: 'i' }, item('três', ol({ start: 1, type: '1' }, 'aninhada'))),
    ul({ listStyle: 'circle' }, 'marcador'), ul({}, 'outro'),
  ]));
  const numeracao = xml('word/numbering.xml');
  const numIds = paragrafos(documento).map((par) => attr(el(el(par, 'numPr'), 'numId'), 'val'));
  const niveis = paragrafos(documento).map((par) => attr(el(el(par, 'numPr'), 'ilvl'), 'val'));
  const [um, dois, , deNovo, cinco, tres, aninhada, marcador, outro] = numIds;
  assert.equal(um, dois);
  assert.notEqual(um, deNovo);
  assert.deepEqual(niveis, ['0', '0', null, '0', '0', '0', '1', '0', '0']);
  const num = (id) => els(numeracao, 'num').find((n) => attr(n, 'numId') === id);
  const abstrato = (id) => els(numeracao, 'abstractNum').find((a) => attr(a, 'abstractNumId') === attr(el(num(id), 'abstractNumId'), 'val'));
  const nivel = (id, r) => els(abstrato(id), 'lvl').find((l) => attr(l, 'ilvl') === String(r));
  const formato = (id, r) => [attr(el(nivel(id, r), 'numFmt'), 'val'), attr(el(nivel(id, r), 'lvlText'), 'val'), attr(el(nivel(id, r), 'start'), 'val')];
  // every ordered list counts from its own start
  const inicio = (id) => attr(el(els(num(id), 'lvlOverride').find((o) => attr(o, 'ilvl') === '0'), 'startOverride'), 'val');
  assert.deepEqual([inicio(um), inicio(deNovo), inicio(cinco), inicio(tres)], ['1', '1', '5', '3']);
  assert.deepEqual(formato(cinco, 0), ['decimal', '%1.', '5']);
  assert.deepEqual(formato(tres, 0), ['lowerRoman', '%1.', '3']);
  // a nested decimal list starting at 1 takes its level's format
  assert.deepEqual(formato(aninhada, 1), ['lowerLetter', '%2.', '1']);
  assert.deepEqual(formato(um, 2), ['lowerRoman', '%3.', '1']);
  assert.deepEqual(formato(um, 3), ['decimal', '%4.', '1']);
  assert.deepEqual([0, 1, 2].map((r) => attr(el(nivel(marcador, r), 'lvlText'), 'val')), ['o', 'o', '▪']);
  assert.deepEqual([0, 1, 2].map((r) => attr(el(nivel(outro, r), 'lvlText'), 'val')), ['•', 'o', '▪']);
  assert.deepEqual(attrs(el(nivel(outro, 4), 'ind'), 'left', 'hanging'), ['2160', '360']);
  // list paragraphs take no list style of their own
  assert.equal(el(paragrafos(documento)[0], 'pStyle'), null);
});

test('tabelas: grade, larguras, bordas, mesclagens, sombreamento e alinhamento', async () => {
  const { documento } = await pacote(snap([
    tabela('all', [celula('a'), celula('b'), celula('c')]),
    tabela('none', [celula('a', { colwidth: [100] }), celula('b', { colspan: 2, colwidth: [0, 50] })], [celula('c', { rowspan: 1 }), celula('d'), celula('e')]),
    tabela('custom', [celula('a', { border: { t: [1, '00ff00'], b: [0, 'FF0000'], l: [4, 'auto'] }, shade: 'silver', valign: 'middle' }), celula([imagem(PNG, { width: 10, height: 10 })], { valign: 'bottom' })]),
    tabela('outra', [celula('a', { colspan: 2, rowspan: 2 }), celula('b')], [celula('c')]),
  ]));
  const tabelas = els(documento, 'tbl').filter((tb) => tb.parentNode.localName === 'body');
  const grade = (tb) => els(tb, 'gridCol').map((g) => Number(attr(g, 'w')));
  // A4 with 2.54 cm margins: 602 px shared by the columns without widths
  assert.deepEqual(grade(tabelas[0]), [3010, 3010, 3010]);
  assert.deepEqual(attrs(el(tabelas[0], 'tblW'), 'w', 'type'), ['9030', 'dxa']);
  assert.deepEqual(attrs(el(tabelas[0], 'tblLayout'), 'type'), ['fixed']);
  assert.deepEqual(grade(tabelas[1]), [1500, 6780, 750]);
  const celulas = (tb) => els(tb, 'tc');
  assert.deepEqual(celulas(tabelas[1]).map((c) => attr(el(c, 'tcW'), 'w')), ['1500', '7530', '1500', '6780', '750']);
  assert.deepEqual(attrs(el(el(celulas(tabelas[1])[0], 'tcBorders'), 'top'), 'val', 'sz', 'color'), ['none', '0', 'auto']);
  assert.deepEqual(attrs(el(el(celulas(tabelas[0])[0], 'tcBorders'), 'left'), 'val', 'sz', 'color'), ['single', '4', '000000']);
  const [a, b] = celulas(tabelas[2]);
  const lado = (c, nome) => attrs(el(el(c, 'tcBorders'), nome), 'val', 'sz', 'color');
  assert.deepEqual([lado(a, 'top'), lado(a, 'bottom'), lado(a, 'left'), lado(a, 'right')],
    [['single', '2', '00FF00'], ['single', '4', 'FF0000'], ['none', '0', 'auto'], ['none', '0', 'auto']]);
  assert.deepEqual(attrs(el(a, 'shd'), 'fill'), ['C0C0C0']);
  assert.deepEqual([attrs(el(a, 'vAlign'), 'val'), attrs(el(b, 'vAlign'), 'val')], [['center'], ['bottom']]);
  assert.deepEqual(attrs(el(el(a, 'tcMar'), 'left'), 'w'), ['108']);
  // a cell ending in a picture gets an empty paragraph after it
  assert.equal(Array.from(b.childNodes).filter((n) => n.localName === 'p').length, 2);
  const mesclada = celulas(tabelas[3]);
  assert.deepEqual(mesclada.map((c) => [attr(el(c, 'gridSpan'), 'val'), attr(el(c, 'vMerge'), 'val')]),
    [['2', 'restart'], [null, null], ['2', 'continue'], [null, null]]);
  // an unknown border value draws all lines
  assert.deepEqual(lado(mesclada[1], 'top'), ['single', '4', '000000']);
});

test('figuras: formatos, tamanho natural, redução à coluna e avisos', async () => {
  const bmp = new Uint8Array(30);
  new DataView(bmp.buffer).setInt32(18, 33, true);
  new DataView(bmp.buffer).setInt32(22, -12, true);
  const jpeg = Uint8Array.from([0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc2, 0, 11, 8, 0, 50, 0, 70, 3, 0, 0, 0]);
  const tamanhos = [
    ['png', Uint8Array.from(Buffer.from(PNG.split(',')[1], 'base64')), { largura: 4, altura: 2 }],
    ['gif', Uint8Array.from(Buffer.from(GIF.split(',')[1], 'base64')), { largura: 1, altura: 1 }],
    ['bmp', bmp, { largura: 33, altura: 12 }],
    ['jpg', jpeg, { largura: 70, altura: 50 }],
    ['jpg', Uint8Array.from([0xff, 0xd8, 0xff]), null],
    ['png', new Uint8Array(8), null],
  ];
  for (const [tipo, bytes, esperado] of tamanhos) assert.deepEqual(tamanhoNatural(bytes, tipo), esperado, tipo);
  const exibicao = [
    [[null, null], { largura: 4, altura: 2 }, { largura: 4, altura: 2 }],
    [[100, null], { largura: 4, altura: 2 }, { largura: 100, altura: 50 }],
    [[null, 30], { largura: 4, altura: 2 }, { largura: 4, altura: 30 }],
    [[1204, 100], { largura: 4, altura: 2 }, { largura: 602, altura: 50 }],
    [[null, null], null, { largura: 200, altura: 100 }],
  ];
  for (const [[w, hh], natural, esperado] of exibicao) assert.deepEqual(tamanhoDeExibicao(w, hh, natural, 602), esperado);

  const { documento, partes, warnings } = await pacote(snap([
    imagem(PNG, { align: 'center' }), imagem(`data:image/JPEG;base64,${Buffer.from(jpeg).toString('base64')}`, { width: 'x' }),
    imagem('https://exemplo.com.br/logo.png'), imagem('data:image/tiff;base64,AAAA'), imagem('data:image/png;base64,@@@'),
    imagem('data:image/svg+xml;base64,PHN2Zy8+'), imagem(PNG, { width: 3000, height: 1000 }),
    // bytes that are no picture are dropped; a mislabelled PNG is written as PNG
    imagem('data:image/png;base64,AAAAAAAA'), imagem(PNG.replace('image/png', 'image/jpeg'), { width: 8 }),
  ]));
  const extents = Array.from(documento.getElementsByTagName('wp:extent')).map((e) => [e.getAttribute('cx') / 9525, e.getAttribute('cy') / 9525]);
  assert.deepEqual(extents, [[4, 2], [70, 50], [602, 201], [8, 4]]);
  assert.deepEqual(Object.keys(partes).filter((n) => n.startsWith('word/media/')).map((n) => n.split('.').pop()).sort(), ['jpg', 'png']);
  assert.deepEqual(attrs(el(paragrafos(documento)[0], 'jc'), 'val'), ['center']);
  assert.deepEqual(attrs(el(paragrafos(documento)[0], 'spacing'), 'after'), ['160']);
  assert.ok(Object.keys(partes).some((n) => /^word\/media\/.*\.jpg$/.test(n)));
  // without a canvas the SVG picture cannot be drawn: dropped once, with the warning
  assert.deepEqual(warnings, [AVISOS_DOCX.imagem]);
});

test('SVG e WebP passam pelo conversor para PNG; sem conversor saem com aviso', async () => {
  const svg = 'data:image/svg+xml;utf8,<svg xmlns="http://www.w3.org/2000/svg" width="30" height="10"/>';
  const webp = 'data:image/webp;base64,UklGRg==';
  const chamadas = [];
  const converterImagem = async (src, exibicao) => {
    chamadas.push([src.slice(0, 15), exibicao]);
    return { bytes: Uint8Array.from(Buffer.from(PNG.split(',')[1], 'base64')), largura: 30, altura: 10 };
  };
  const s = snap([imagem(svg, { width: 60, height: 20 }), imagem(webp)], { hf: { bg: [{ src: webp, fit: 'fill', pages: 'all' }] } });
  const { documento, partes, warnings } = await pacote(s, { converterImagem });
  assert.deepEqual(warnings, []);
    // one conversion per picture, for the largest box it is shown in (here the layer's page)
  assert.deepEqual(chamadas.sort(), [['data:image/svg+', { largura: 60, altura: 20 }], ['data:image/webp', { largura: 794, altura: 1123 }]]);
  assert.deepEqual(Array.from(documento.getElementsByTagName('wp:extent')).map((e) => [e.getAttribute('cx') / 9525, e.getAttribute('cy') / 9525]), [[60, 20], [30, 10]]);
  assert.ok(Object.keys(partes).filter((n) => n.startsWith('word/media/')).every((n) => n.endsWith('.png')));
  assert.equal(await converterComCanvas(svg), null);
  const semConversor = await pacote(s, { converterImagem: null });
  assert.deepEqual(semConversor.warnings, [AVISOS_DOCX.imagem, AVISOS_DOCX.imagemFundo]);
  const falha = await pacote(s, { converterImagem: async () => null });
  assert.equal(els(falha.documento, 'drawing').length, 0);
});

test('página: tamanho, orientação, margens e distâncias', async () => {
  const casos = [
    ['A4 retrato', {}, {}, ['11910', '16845', 'portrait'], ['1440', '1440', '1440', '1440', '709', '709']],
    ['A4 paisagem', { landscape: true }, {}, ['16845', '11910', 'landscape'], null],
    ['Carta e margens ABNT', { size: 'carta', top: 3, bottom: 2, left: 3, right: 2 }, { headerDist: 0, footerDist: 25 }, ['12240', '15840', 'portrait'], ['1701', '1134', '1701', '1134', '0', '709']],
    ['tamanho próprio, margem ilegível', { size: 'custom', customW: 500, customH: 400, top: 'x', left: -1 }, {}, ['6000', '7500', 'portrait'], ['1440', '1440', '1440', '1440', '709', '709']],
  ];
  for (const [nome, page, hf, tamanho, margens] of casos) {
    const { documento } = await pacote(snap([p('a')], { page, hf }));
    assert.deepEqual(attrs(el(documento, 'pgSz'), 'w', 'h', 'orient'), tamanho, nome);
    if (margens) assert.deepEqual(attrs(el(documento, 'pgMar'), 'top', 'bottom', 'left', 'right', 'header', 'footer'), margens, nome);
  }
  const vazio = await pacote({ doc: { type: 'doc', content: [] }, page: null, hf: 'x' });
  assert.equal(paragrafos(vazio.documento).length, 1);
  assert.equal(el(vazio.documento, 'headerReference'), null);
  assert.equal(el(vazio.documento, 'titlePg'), null);
});

test('cabeçalhos, rodapés e camadas do timbrado', async () => {
  const logo = pngSolido(2, 2, [0, 0, 0]);
  const casos = [
    {
      nome: 'camada só da primeira página liga a primeira página e repete o cabeçalho',
      hf: { header: [p('Topo')], bg: [{ src: logo, fit: 'rect', x: 10, y: 20, w: 30, h: 40, pages: 'first' }] },
      tipos: ['default', 'first'], titulo: true,
      partes: { default: ['Topo', 0], first: ['Topo', 1] },
    },
    {
      nome: 'camada de todas as páginas sem primeira página diferente',
      hf: { bg: [{ src: logo, fit: 'fill', pages: 'all' }, { src: logo, fit: 'center', nw: 100, nh: 50, pages: 'all' }] },
      tipos: ['default'], titulo: false, partes: { default: ['', 2] },
    },
    {
      nome: 'primeira página diferente com rodapés',
      hf: { diffFirst: true, footer: [p('Interno')], firstFooter: [p('Capa')] },
      tipos: [], titulo: true, partes: {}, rodapes: { default: 'Interno', first: 'Capa' },
    },
    { nome: 'cabeçalho só com parágrafos vazios não é escrito', hf: { header: [p(), p()] }, tipos: [], titulo: false, partes: {} },
  ];
  for (const caso of casos) {
    const { documento, xml, partes } = await pacote(snap([p('corpo')], { hf: caso.hf }));
    const refs = els(documento, 'headerReference');
    assert.deepEqual(refs.map((r) => attr(r, 'type')), caso.tipos, caso.nome);
    assert.equal(el(documento, 'titlePg') !== null, caso.titulo, caso.nome);
    const rels = partes['word/_rels/document.xml.rels'];
    const alvo = (r) => /Id="([^"]+)"[^>]*Target="([^"]+)"|Target="([^"]+)"[^>]*Id="([^"]+)"/g;
    const caminhos = Object.fromEntries([...rels.matchAll(alvo())].map((x) => [x[1] ?? x[4], x[2] ?? x[3]]));
    for (const [tipo, [texto, figuras]] of Object.entries(caso.partes)) {
      const r = refs.find((x) => attr(x, 'type') === tipo);
      const parte = xml(`word/${caminhos[r.getAttributeNS('http://schemas.openxmlformats.org/officeDocument/2006/relationships', 'id')]}`);
      assert.equal(els(el(parte, 'p'), 't').map((x) => x.textContent).join(''), texto, `${caso.nome}: ${tipo}`);
      assert.equal(parte.getElementsByTagName('wp:anchor').length, figuras, `${caso.nome}: ${tipo}`);
    }
    for (const [tipo, texto] of Object.entries(caso.rodapes ?? {})) {
      const r = els(documento, 'footerReference').find((x) => attr(x, 'type') === tipo);
      const parte = xml(`word/${caminhos[r.getAttributeNS('http://schemas.openxmlformats.org/officeDocument/2006/relationships', 'id')]}`);
      assert.equal(parte.documentElement.textContent, texto, `${caso.nome}: rodapé ${tipo}`);
    }
  }
});

test('camadas: posição na página, atrás do texto, na ordem; cabeçalho que termina em tabela', async () => {
  const logo = pngSolido(2, 2, [0, 0, 0]);
  const { partes, warnings } = await pacote(snap([p('corpo')], {
    hf: {
      header: [tabela('none', [celula('a')])],
      bg: [
        { src: logo, fit: 'rect', x: 10, y: 20, w: 30, h: 40, pages: 'all' },
        { src: logo, fit: 'original', nw: 100, nh: 60, pages: 'all' },
        { src: 'data:image/tiff;base64,AAAA', fit: 'fill', pages: 'all' },
      ],
    },
  }));
  assert.deepEqual(warnings, [AVISOS_DOCX.imagemFundo]);
  const parte = new DOMParser().parseFromString(partes['word/header1.xml'], 'application/xml');
  const corpo = Array.from(parte.documentElement.childNodes).filter((n) => n.nodeType === 1);
  assert.deepEqual(corpo.map((n) => n.localName), ['p', 'tbl', 'p']);
  // the pictures ride in a new first paragraph without spacing
  assert.deepEqual(attrs(el(corpo[0], 'spacing'), 'before', 'after'), ['0', '0']);
  assert.deepEqual(attrs(el(corpo[2], 'spacing'), 'before', 'after', 'line', 'lineRule'), ['0', '0', '20', 'exact']);
  const ancoras = Array.from(parte.getElementsByTagName('wp:anchor'));
  const desvio = (a, eixo) => Number(a.getElementsByTagName(`wp:position${eixo}`)[0].getElementsByTagName('wp:posOffset')[0].textContent) / 9525;
  const caixa = (a) => [desvio(a, 'H'), desvio(a, 'V'), ...['cx', 'cy'].map((k) => a.getElementsByTagName('wp:extent')[0].getAttribute(k) / 9525)];
  // "original" is centred on the 794 x 1123 px page at its natural size
  assert.deepEqual(ancoras.map(caixa), [[10, 20, 30, 40], [347, 532, 100, 60]]);
  for (const a of ancoras) {
    assert.deepEqual(['behindDoc', 'allowOverlap', 'locked'].map((k) => a.getAttribute(k)), ['1', '1', '0']);
    assert.equal(a.getElementsByTagName('wp:positionH')[0].getAttribute('relativeFrom'), 'page');
    assert.equal(a.getElementsByTagName('wp:wrapNone').length, 1);
  }
  assert.ok(Number(ancoras[0].getAttribute('relativeHeight')) < Number(ancoras[1].getAttribute('relativeHeight')));
});

test('nada não finito nem aninhamento sem fim chega ao arquivo', async () => {
  let fundo = p('fundo');
  for (let i = 0; i < 200; i++) fundo = { type: 'blockquote', content: [fundo] };
  const { partes, warnings } = await pacote(snap([
    p([t('x', m('textStyle', { fontSize: Infinity }))], { spaceBefore: Infinity, indentLeftCm: Number.NaN, lineHeight: -2, markSize: 'NaN' }),
    h(Number.NaN, 'título'), tabela('all', [celula('a', { colspan: Infinity, colwidth: [Number.NaN] })]),
    imagem(PNG, { width: -5, height: Infinity }), imagem(PNG, { width: 1, height: 1e12 }), ol({ start: Number.NaN }, 'a'), fundo,
    tabela('all'),
  ], {
    page: { size: 'custom', customW: 1e9, customH: 5, top: 1e9 },
    hf: { bg: [{ src: PNG, fit: 'rect', x: Number.NaN, y: Infinity, w: 'x', h: 10 }, { src: PNG, fit: 'rect', x: -1e30, y: 1e30, w: 1e30, h: 1e30 }] },
  }));
  for (const [nome, texto] of Object.entries(partes)) assert.doesNotMatch(texto, /NaN|Infinity/, nome);
  assert.deepEqual(warnings, ['Um trecho com listas ou tabelas aninhadas demais não foi gravado']);
  const documento = new DOMParser().parseFromString(partes['word/document.xml'], 'application/xml');
  // drawings, pages and margins stay within what Word opens; a table without rows is not written
  const extensoes = Array.from(documento.getElementsByTagName('wp:extent')).map((e) => Number(e.getAttribute('cy')));
  assert.ok(extensoes.every((v) => v <= 2147483647), String(extensoes));
  assert.deepEqual(attrs(el(documento, 'pgSz'), 'w', 'h'), ['75', '31680']);
  assert.deepEqual(attrs(el(documento, 'pgMar'), 'top'), ['31680']);
  assert.equal(els(documento, 'tbl').length, 1);
});

test('uma falha dentro da gravação chega como ErroEscritaDocx com frase em português', async () => {
  const content = new Proxy([], { get: (alvo, chave) => (chave === Symbol.iterator ? () => { throw new Error('internal failure'); } : alvo[chave]) });
  await assert.rejects(exportDocx({ doc: { type: 'doc', content } }), (e) => e instanceof ErroEscritaDocx
    && e.code === 'biblioteca' && e.message === 'Não foi possível gravar o documento no formato do Word (.docx).' && e.cause.message === 'internal failure');
});

// ---- outside checks, made by gerar.sh and committed ----

const lerResultado = (nome) => readFileSync(new URL(nome, RESULTADOS));

/** Parts of a package with the values that change on every write (dates, link ids, drawing ids) blanked. */
test('figuras vão ao pacote como vieram: os mesmos bytes, guardados sem nova compressão, um arquivo por figura', async () => {
  // A picture whose bytes would shrink to almost nothing if compressed again: 256 KB of zeros after a real PNG.
  const base = Buffer.from(PNG.split(',')[1], 'base64');
  const grande = Buffer.concat([base, Buffer.alloc(256 * 1024)]);
  const srcGrande = `data:image/png;base64,${grande.toString('base64')}`;
  const gif = Buffer.from(GIF.split(',')[1], 'base64');
  const hf = {
    header: [p(t('Escritório')), imagem(GIF)],
    bg: [{ src: srcGrande, fit: 'fill', pages: 'all' }],
  };
  // The same picture in the body, in the header, as the letterhead and under a data URL with blanks.
  const comBrancos = srcGrande.replace(/(.{76})/g, '$1\n');
  const { bytes, partes } = await pacote(snap([imagem(srcGrande, { width: 40 }), imagem(GIF), imagem(comBrancos, { width: 20 })], { hf }));
  const zip = await JSZip.loadAsync(bytes);
  const midias = Object.keys(partes).filter((n) => n.startsWith('word/media/')).sort();
  const conteudos = await Promise.all(midias.map((n) => zip.file(n).async('nodebuffer')));
  assert.deepEqual(conteudos.map((c) => c.length).sort((a, b) => a - b), [gif.length, grande.length]);
  assert.ok(conteudos.some((c) => c.equals(grande)) && conteudos.some((c) => c.equals(gif)));
  assert.ok(bytes.length > grande.length, `${bytes.length} bytes: a figura foi comprimida de novo`);
  // Read back, every picture is the one written.
  const lido = await ler(bytes);
  const fontes = lido.doc.content.filter((b) => b.type === 'image').map((b) => b.attrs.src);
  assert.deepEqual(fontes.map((f) => Buffer.from(f.split(',')[1], 'base64').length), [grande.length, gif.length, grande.length]);
  assert.equal(Buffer.from(lido.hf.bg[0].src.split(',')[1], 'base64').equals(grande), true);
});

async function partesEstaveis(bytes) {
  const zip = await JSZip.loadAsync(bytes);
  const saida = {};
  for (const nome of Object.keys(zip.files).sort()) {
    if (zip.files[nome].dir || nome === 'docProps/core.xml') continue;
    saida[nome] = (await zip.file(nome).async('string')).replace(/rId(?!\d+")[^"]+/g, 'rIdLink')
      // the docx library numbers drawings across every document of the process
      .replace(/<wp:docPr id="\d+"/g, '<wp:docPr id="n"');
  }
  return saida;
}

test('os arquivos verificados por fora são os que o escritor grava hoje (senão rode gerar.sh)', async () => {
  for (const [nome, construir] of Object.entries(DOCUMENTOS)) {
    const { bytes } = await escrever(construir(), undefined);
    const atual = await partesEstaveis(bytes);
    const gravado = await partesEstaveis(lerResultado(`${nome}.docx`));
    // the title is the fixture's name in the committed files
    assert.deepEqual(Object.keys(atual), Object.keys(gravado), nome);
    for (const parte of Object.keys(atual)) {
      const [a, g] = [atual[parte], gravado[parte]];
      let i = 0;
      while (i < a.length && a[i] === g[i]) i += 1;
      assert.ok(a === g, `${nome}: ${parte} mudou (…${a.slice(i - 80, i + 80)}…); rode web/zevud/escritaDocx/fixtures/gerar.sh`);
    }
  }
});

const normalizar = (l) => l.trim().replace(/^[•◦▪■]\s+/, '• ').replace(/\s+/g, ' ');

test('o LibreOffice lê os arquivos com o mesmo texto e os mesmos rótulos de lista', () => {
  for (const [nome, construir] of Object.entries(DOCUMENTOS)) {
    const lo = lerResultado(`${nome}.lo.txt`).toString('utf8').replace(/^\uFEFF/, '').split(/\r?\n/).map(normalizar);
    while (lo.at(-1) === '') lo.pop();
    assert.deepEqual(lo, linhasDeTexto(construir().doc.content).map(normalizar), nome);
  }
});

test('o python-docx abre os arquivos e vê a estrutura escrita', () => {
  for (const [nome, construir] of Object.entries(DOCUMENTOS)) {
    const s = construir();
    const py = JSON.parse(lerResultado(`${nome}.python.json`));
    assert.deepEqual([py.autor, py.titulo], ['Corvalindo Zevud', nome], nome);
    assert.equal(py.secoes.length, 1, nome);
    const [secao] = py.secoes;
    const retrato = [Math.min, Math.max].map((f) => f(...[s.page.size === 'carta' ? 816 : 794, s.page.size === 'carta' ? 1056 : 1123]) * 15);
    assert.deepEqual([secao.largura, secao.altura, secao.orientacao], s.page.landscape ? [retrato[1], retrato[0], 'paisagem'] : [...retrato, 'retrato'], nome);
    const cm = (v) => Math.round(v * 567);
    assert.deepEqual(secao.margens, [cm(s.page.top), cm(s.page.bottom), cm(s.page.left), cm(s.page.right), cm(s.hf.headerDist), cm(s.hf.footerDist)], nome);
    // the body's top-level paragraphs and tables, in order
    const topo = py.corpo.map((b) => (b.p ? b.p.texto.replace(/\n/g, '') : `[tabela ${b.tabela.linhas}x${b.tabela.colunas}]`));
    const esperado = [];
    const visitar = (blocos) => {
      for (const b of blocos) {
        if (b.type === 'table') esperado.push(`[tabela ${b.content.length}x${b.content[0].content.reduce((n, c) => n + c.attrs.colspan, 0)}]`);
        else if (b.type === 'blockquote') visitar(b.content);
        else if (b.type === 'bulletList' || b.type === 'orderedList') b.content.forEach((i) => visitar(i.content));
        else esperado.push(linhasDeTexto([b]).join(''));
      }
    };
    visitar(s.doc.content);
    assert.deepEqual(topo, esperado, nome);
    const primeiraDiferente = s.hf.diffFirst || s.hf.bg.some((l) => l.pages !== 'all');
    assert.equal(secao.primeira_diferente, primeiraDiferente, nome);
  }
  const completo = JSON.parse(lerResultado('completo.python.json'));
  assert.deepEqual(completo.figuras, [[160, 80], [40, 20], [300, 30]]);
  const numerados = completo.corpo.filter((b) => b.p?.nivel !== null && b.p?.nivel !== undefined).map((b) => [b.p.nivel, b.p.texto]);
  assert.deepEqual(numerados.slice(0, 4), [[0, 'Citação do réu.'], [0, 'Procedência do pedido:'], [1, 'pagamento do principal;'], [1, 'juros e correção.']]);
  const paginas = JSON.parse(lerResultado('primeira-pagina.python.json')).secoes[0];
  assert.deepEqual(paginas.cabecalho_primeira.paragrafos.map((x) => x.texto), ['Cabeçalho da capa']);
  assert.deepEqual(paginas.cabecalho.tabelas[0].celulas, [['Processo 0001234-56.2024', 'Folha ']]);
});

/** A binary PGM image (what pdftoppm -gray writes): {largura, altura, cinza(x, y)}. */
function lerPgm(bytes) {
  const cabecalho = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.subarray(0, 40).toString('latin1'));
  const [, largura, altura] = cabecalho.map(Number);
  const inicio = cabecalho[0].length;
  return { largura, altura, cinza: (x, y) => bytes[inicio + y * largura + x] };
}

/** Mean grey of a box given in page px (96 dpi) on a page drawn at 20 dpi. */
function mediaNaCaixa(img, { x, y, w, h }) {
  const k = 20 / 96;
  let soma = 0;
  let n = 0;
  for (let j = Math.ceil(y * k); j < Math.floor((y + h) * k); j++) {
    for (let i = Math.ceil(x * k); i < Math.floor((x + w) * k); i++) { soma += img.cinza(i, j); n += 1; }
  }
  return soma / n;
}

test('o LibreOffice desenha o timbrado e o cabeçalho da primeira página onde devem estar', () => {
  const paginasDe = (nome) => lerResultado(`${nome}.paginas.txt`).toString('utf8').split('\f').filter((x) => x.trim() !== '');
  // every written file converts to PDF
  for (const nome of Object.keys(DOCUMENTOS)) assert.ok(paginasDe(nome).length >= 1, nome);

  const [capa, interna] = paginasDe('primeira-pagina');
  assert.match(capa, /Cabeçalho da capa/);
  assert.doesNotMatch(capa, /Processo 0001234|Rodapé das folhas/);
  assert.match(interna, /Processo 0001234-56\.2024/);
  assert.match(interna, /Folha 2/);
  assert.match(interna, /Rodapé das folhas internas/);
  const topo = { x: 113, y: 38, w: 200, h: 12 };
  const [p1, p2] = ['primeira-pagina-1', 'primeira-pagina-2'].map((n) => lerPgm(lerResultado(`${n}.pgm`)));
  assert.ok(mediaNaCaixa(p2, topo) < mediaNaCaixa(p1, topo) - 10, 'o cabeçalho das folhas internas não aparece na capa');

  const { hf } = DOCUMENTOS.timbrado();
  const [faixa, logo] = hf.bg;
  const [t1, t2] = ['timbrado-1', 'timbrado-2'].map((n) => lerPgm(lerResultado(`${n}.pgm`)));
  const cinza = [mediaNaCaixa(t1, faixa), mediaNaCaixa(t2, faixa)];
  for (const g of cinza) assert.ok(Math.abs(g - 128) < 16, `faixa cinza em todas as páginas: ${cinza}`);
  assert.ok(mediaNaCaixa(t1, logo) < 30, 'logotipo preto na primeira página');
  assert.ok(mediaNaCaixa(t2, logo) > 240, 'sem logotipo nas outras');
  assert.match(paginasDe('timbrado')[1], /Cabeçalho do timbrado/);
});
