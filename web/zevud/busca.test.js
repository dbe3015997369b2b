import { test } from 'node:test';
import assert from 'node:assert/strict';
import { getSchema } from '@tiptap/core';
import { editorExtensions, pageBreak } from './esquema.js';
import { findMatches, searchReplace } from './busca.js';

const schema = getSchema(editorExtensions({ extras: [pageBreak, searchReplace] }));
const t = (text, marks) => ({ type: 'text', text, ...(marks ? { marks: marks.map((type) => ({ type })) } : {}) });
const p = (...partes) => ({ type: 'paragraph', content: partes.map((x) => (typeof x === 'string' ? t(x) : x)) });
const doc = (...blocos) => schema.nodeFromJSON({ type: 'doc', content: blocos });
const campo = { type: 'pageField' };
const quebra = { type: 'hardBreak' };

/** The text each match covers, read back from the document by its positions. */
const achados = (d, query, caso = false) => findMatches(d, query, caso).map(({ from, to }) => d.textBetween(from, to, '|', '¤'));

test('findMatches: ocorrências sem sobreposição, nunca entre blocos, objetos e marcas', () => {
  const casos = [
    // [what it shows, document, query, case sensitive, texts found]
    ['"ab" em "abab"', doc(p('abab')), 'ab', false, ['ab', 'ab']],
    ['"aa" em "aaa": sem sobreposição', doc(p('aaa')), 'aa', false, ['aa']],
    ['"abc" partido por um campo', doc(p('ab', campo, 'c')), 'abc', false, []],
    ['"abc" partido por uma quebra de linha', doc(p('ab', quebra, 'c')), 'abc', false, []],
    ['palavra meio em negrito', doc(p('o pra', t('zo', ['bold']), ' corre')), 'prazo', false, ['prazo']],
    ['nunca entre parágrafos', doc(p('fim do'), p('prazo')), 'do prazo', false, []],
    ['título, célula de tabela e item de lista', doc(
      { type: 'heading', attrs: { level: 1 }, content: [t('Prazo')] },
      { type: 'table', content: [{ type: 'tableRow', content: [{ type: 'tableCell', content: [p('prazo da célula')] }] }] },
      { type: 'bulletList', content: [{ type: 'listItem', content: [p('outro PRAZO')] }] },
    ), 'prazo', false, ['Prazo', 'prazo', 'PRAZO']],
    ['com diferença de maiúsculas', doc(p('Prazo prazo PRAZO')), 'prazo', true, ['prazo']],
    ['sem diferença de maiúsculas', doc(p('Prazo prazo PRAZO')), 'PRAZO', false, ['Prazo', 'prazo', 'PRAZO']],
    ['consulta vazia', doc(p('texto')), '', false, []],
    ['parágrafo vazio', doc(p(), p('a')), 'a', false, ['a']],
  ];
  for (const [nome, d, query, caso, esperado] of casos) assert.deepEqual(achados(d, query, caso), esperado, nome);
});

// Lower-casing "İ" gives two units: whole-block lower-casing would shift
// every later match by one, and a replacement would cut outside its match.
test('findMatches: caracteres cuja forma minúscula muda de tamanho não deslocam as posições', () => {
  const casos = [
    ['İstanbul e o prazo', 'prazo', ['prazo']],
    ['İİİ prazo İ prazo', 'PRAZO', ['prazo', 'prazo']],
    ['Straße e o prazo', 'prazo', ['prazo']],
    ['ﬁm do prazo', 'prazo', ['prazo']],
    ['𝒜 emoji 😀 e o prazo', 'prazo', ['prazo']],
    ['İstanbul', 'İstanbul', ['İstanbul']],
    ['İstanbul', 'i̇stanbul', ['İstanbul']],
  ];
  for (const [texto, query, esperado] of casos) {
    const d = doc(p(texto));
    assert.deepEqual(achados(d, query), esperado, texto);
    for (const { from, to } of findMatches(d, query)) assert.equal(to - from, d.textBetween(from, to).length, texto);
  }
  // Half of a character's folded form is no match: "i" does not find "İ".
  assert.deepEqual(achados(doc(p('İ')), 'i'), []);
  assert.deepEqual(achados(doc(p('İ')), '\u0307'), []);
});
