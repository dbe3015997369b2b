import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import JSZip from 'jszip';
import { DOMParser } from '@xmldom/xmldom';
import { ParserXml } from './parserXml.js';
import { importDocx } from '../leitorDocx.js';
import { docxLongo } from '../testes/docxLongo.js';

const FIXTURES = join(import.meta.dirname, '..', 'fixtures', 'docx');
const MODELO = readFileSync(join(import.meta.dirname, '..', 'testes', 'fixtures', 'tres-paginas.docx'));
const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';

const documentos = async () => [
  ...readdirSync(FIXTURES).filter((n) => n.endsWith('.docx')).map((n) => [n, readFileSync(join(FIXTURES, n))]),
  ['petição com figuras', await docxLongo(MODELO, 5, { figuras: true })],
];

// Attributes as the reader sees them: ours from the element's own list, xmldom's from its map.
function atributos(el) {
  if (el.atributos) {
    const saida = [];
    for (let i = 0; i < el.atributos.length; i += 4) saida.push(el.atributos.slice(i, i + 4));
    return saida;
  }
  return Array.from(el.attributes, (a) => [a.name, a.localName, a.namespaceURI || null, a.value]);
}

/** The tree as the reader walks it: node kinds, names, namespaces, attributes and text. */
function arvore(no) {
  const linhas = [];
  const visitar = (n, nivel) => {
    const recuo = ' '.repeat(nivel);
    if (n.nodeType === 1) {
      linhas.push(`${recuo}<${n.tagName} ${n.localName} ${n.prefix ?? ''} ${n.namespaceURI ?? ''} ${JSON.stringify(atributos(n))}`);
    } else if (n.nodeType === 7) {
      linhas.push(`${recuo}?${n.target} ${JSON.stringify(n.data)}`);
    } else {
      linhas.push(`${recuo}${n.nodeType} ${JSON.stringify(n.data)}`);
    }
    for (let c = n.firstChild; c; c = c.nextSibling) {
      assert.equal(c.parentNode, n);
      visitar(c, nivel + 1);
    }
  };
  visitar(no.documentElement, 0);
  return linhas.join('\n');
}

const nosso = (texto) => new ParserXml().parseFromString(texto, 'application/xml');
const doXmldom = (texto) => new DOMParser().parseFromString(texto, 'application/xml');

test('as partes XML de documentos reais dão a mesma árvore que o xmldom, e a leitura o mesmo documento', async () => {
  let partes = 0;
  for (const [nome, bytes] of await documentos()) {
    const zip = await JSZip.loadAsync(bytes);
    for (const caminho of Object.keys(zip.files).filter((c) => /\.(xml|rels)$/.test(c))) {
      const texto = await zip.file(caminho).async('string');
      assert.equal(arvore(nosso(texto)), arvore(doXmldom(texto)), `${nome}: ${caminho}`);
      partes++;
    }
    assert.deepEqual(await importDocx(bytes, { DOMParser: ParserXml }), await importDocx(bytes, { DOMParser }), nome);
  }
  assert.ok(partes > 50);
});

test('XML bem formado escrito de outros jeitos dá a árvore do xmldom', () => {
  const casos = [
    ['prefixos trocados e redeclarados', `<x:document xmlns:x="${W}"><x:body><w:p xmlns:w="${W}" w:rsidR="1"/><x:p xmlns:x="urn:outro" x:a="2"/></x:body></x:document>`],
    ['espaço de nomes padrão e desfeito', `<document xmlns="${W}"><p a="1"/><q xmlns=""><r/></q></document>`],
    ['quebras CRLF e CR no texto e nos atributos', `<a b="1\r\n2\r3">x\r\ny\rz</a>`],
    ['tabulação e quebra num atributo, e as referências a elas', '<a b="1\t2\n3" c="&#9;&#10;&#13;">&#13;</a>'],
    ['entidades e referências', '<a b="&lt;&amp;&quot;&apos;&gt;">&lt;p&gt; &#xE9; &#233; &#x1F600;</a>'],
    ['CDATA, comentários e instruções', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<!-- antes --><?pi antes?><a><![CDATA[<b>&amp;]]><!-- c --><?alvo dados  mais?>t</a><!-- depois -->'],
    ['marca de BOM', '\ufeff<a/>'],
    ['">" e aspas trocadas em atributos', `<a b='x"y' c="a>b" d = "1" ></a >`],
    ['xml:space', '<a xml:space="preserve"> </a>'],
  ];
  for (const [nome, texto] of casos) assert.equal(arvore(nosso(texto)), arvore(doXmldom(texto)), nome);
});

test('o DOM que o leitor usa: atributos por nome e por espaço de nomes, descendentes e texto', () => {
  const doc = nosso(`<w:document xmlns:w="${W}"><w:body><w:p w:rsidR="1" id="7"><w:r><w:t>a</w:t><w:t>b<!-- c --><![CDATA[d]]></w:t></w:r></w:p></w:body></w:document>`);
  const p = doc.getElementsByTagNameNS('*', 'p')[0];
  assert.equal(p.getAttributeNS(W, 'rsidR'), '1');
  assert.equal(p.getAttribute('w:rsidR'), '1');
  assert.equal(p.hasAttributeNS(W, 'id'), false);
  assert.equal(p.getAttribute('id'), '7');
  assert.equal(p.getAttributeNS(W, 'nada'), null);
  assert.equal(p.textContent, 'abd');
  assert.deepEqual(doc.getElementsByTagNameNS('*', 't').map((t) => t.textContent), ['a', 'bd']);
  assert.deepEqual(p.getElementsByTagNameNS('*', 'p'), []);
  assert.equal(doc.getElementsByTagName('parsererror').length, 0);
  assert.equal(doc.documentElement.lastChild.localName, 'body');
});

test('o que não é XML bem formado, ou traz DTD, é recusado', () => {
  const casos = [
    ['DTD', '<!DOCTYPE a [<!ENTITY e "x">]><a>&e;</a>'],
    ['entidade desconhecida', '<a>&nbsp;</a>'],
    ['"&" solto', '<a>a & b</a>'],
    ['referência a caractere proibido', '<a>&#1;</a>'],
    ['referência a metade de um par', '<a>&#xD800;</a>'],
    ['prefixo não declarado', '<w:a/>'],
    ['prefixo não declarado num atributo', '<a x:b="1"/>'],
    ['prefixo com nome de propriedade', '<toString:a/>'],
    ['prefixo ligado a vazio', '<a xmlns:x=""/>'],
    ['prefixo xmlns num elemento', '<xmlns:a/>'],
    ['atributo repetido', '<a b="1" b="2"/>'],
    ['atributo repetido por espaço de nomes', '<a xmlns:x="urn:u" xmlns:y="urn:u" x:b="1" y:b="2"/>'],
    ['atributo sem aspas', '<a b=1/>'],
    ['atributos sem espaço entre eles', '<a b="1"c="2"/>'],
    ['"<" num atributo', '<a b="<"/>'],
    ['marca de fim trocada', '<a><b></a></b>'],
    ['marca de fim sem início', '<a></b></a>'],
    ['elemento sem fim', '<a><b>'],
    ['duas raízes', '<a/><b/>'],
    ['texto depois da raiz', '<a/>lixo'],
    ['texto antes da raiz', 'lixo<a/>'],
    ['sem raiz', '<!-- só isto -->'],
    ['"]]>" no texto', '<a>x]]>y</a>'],
    ['"--" num comentário', '<a><!-- x -- y --></a>'],
    ['comentário sem fim', '<a><!-- x</a>'],
    ['CDATA sem fim', '<a><![CDATA[x</a>'],
    ['declaração XML no meio', '<a><?xml version="1.0"?></a>'],
    ['nome de marca inválido', '<a><1b/></a>'],
    ['marca sem ">"', '<a><b</a>'],
  ];
  for (const [nome, texto] of casos) assert.throws(() => nosso(texto), /XML malformado|não declarado/, nome);
  assert.throws(() => new ParserXml().parseFromString('<a/>', 'text/html'), TypeError);
});

test('um elemento com cem mil atributos se lê em tempo linear, e um nome repetido entre eles é achado', () => {
  const muitos = Array.from({ length: 100000 }, (_, i) => `a${i}="${i}"`).join(' ');
  assert.equal(nosso(`<r ${muitos}/>`).documentElement.getAttribute('a99999'), '99999');
  assert.throws(() => nosso(`<r ${muitos} a5="x"/>`), /atributo repetido/);
});
