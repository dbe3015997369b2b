import { test } from 'node:test'
import assert from 'node:assert/strict'
import {
  parseXmlText, decodeEntities, childByName, childrenNamed, childPath, descendantsNamed, attrValue, numAttr,
} from './xml.js'
import { ErroPptx, MENSAGENS_PPTX } from './erros.js'

test('entity references decode in one pass, only the predefined names and numbers', () => {
  const casos = [
    ['&amp;lt;', '&lt;'],
    ['&#65;&#x41;&#X41;', 'AAA'],
    ['a&nbsp;b', 'a&nbsp;b'],
    ['&#x110000;|&#1114112;', '|'],
    ['&#xD800;', ''],
    ['&quot;&apos;&gt;', '"\'>'],
    ['sem referência', 'sem referência'],
  ]
  for (const [entrada, saida] of casos) assert.equal(decodeEntities(entrada), saida, entrada)
})

test('the parser keeps prefixes, attributes as written, text and CDATA, and survives broken text', () => {
  const raiz = parseXmlText(`<?xml version="1.0"?><!-- c --><p:sld xmlns:p="x" a = 'um &amp; dois' b="x>y" b="ultimo" c=sem>` +
    `<a:t>  dois <!-- corte -->espaços  </a:t><x:t><![CDATA[<cru>&amp;]]></x:t><vazio/></p:sld>`)
  assert.equal(raiz.n, 'p:sld')
  assert.equal(attrValue(raiz, 'a'), 'um & dois')
  assert.equal(attrValue(raiz, 'b'), 'ultimo')
  assert.equal(attrValue(raiz, 'c'), undefined)
  assert.deepEqual(childrenNamed(raiz, 't').map((t) => t.t), ['  dois espaços  ', '<cru>&amp;'])
  assert.equal(childByName(raiz, 'vazio').c.length, 0)

  // Unclosed elements close at the end, stray end tags are ignored, an unterminated comment runs to the end.
  const torto = parseXmlText('</solto><a><b><c>texto<!-- sem fim <d/>')
  assert.equal(childPath(torto, 'b/c').t, 'texto')
  assert.equal(descendantsNamed(torto, 'd').length, 0)
  assert.equal(parseXmlText('só texto').n, '#root')
})

test('navigation matches any prefix by local name but attribute names exactly', () => {
  const raiz = parseXmlText('<r><p:sp x:id="1"><q:sp/></p:sp><sp r:id="a"/><z:sp/></r>')
  assert.equal(childrenNamed(raiz, 'sp').length, 3)
  assert.equal(descendantsNamed(raiz, 'sp').length, 4)
  assert.equal(attrValue(childByName(raiz, 'sp'), 'r:id'), undefined)
  assert.equal(attrValue(childrenNamed(raiz, 'sp')[1], 'r:id'), 'a')
  assert.equal(childPath(raiz, 'sp/falta'), undefined)
  assert.equal(childByName(undefined, 'sp'), undefined)
})

test('numbers: leading numeric text, default for absent, empty, words and overflow', () => {
  const no = parseXmlText('<n a="12.5px" b="" c="indefinite" d="-3" e="1e999"/>')
  assert.deepEqual(['a', 'b', 'c', 'd', 'e', 'z'].map((k) => numAttr(no, k, 7)), [12.5, 7, 7, -3, 7, 7])
})

test('nesting and element counts past the limits fail the read in Portuguese; nothing declared expands', () => {
  const fundo = '<a>'.repeat(300) + '</a>'.repeat(300)
  const muitos = '<r>' + '<x/>'.repeat(50) + '</r>'
  for (const [texto, limites] of [[fundo, undefined], [muitos, { profundidade: 10, elementos: 20 }]]) {
    assert.throws(() => parseXmlText(texto, limites), (e) => e instanceof ErroPptx && e.message === MENSAGENS_PPTX.grandeDemais)
  }
  // Deep but allowed: the walk over descendants uses no recursion.
  assert.equal(descendantsNamed(parseXmlText('<a>'.repeat(250)), 'a').length, 249)
  const bomba = '<!DOCTYPE r [<!ENTITY a "xxxxxxxxxx"><!ENTITY b "&a;&a;&a;&a;">]><r>&b;&b;</r>'
  assert.equal(parseXmlText(bomba).t, '&b;&b;')
})
