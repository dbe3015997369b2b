import { test } from 'node:test';
import assert from 'node:assert/strict';
import { getSchema } from '@tiptap/core';
import { editorExtensions, pageBreak } from './esquema.js';
import { EditorState, TextSelection } from '@tiptap/pm/state';
import { history, undo } from '@tiptap/pm/history';
import { chaveBusca, findMatches, pluginBusca, searchReplace, searchState } from './busca.js';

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

// After an edit only the touched blocks are searched again; whatever the
// edit, the kept matches and their highlights must be those of a whole
// search of the new document, with exactly the current one in orange.
test('searchReplace: depois de cada edição os resultados e os destaques são os de uma busca completa', () => {
  const inicial = () => {
    const d = doc(
      { type: 'heading', attrs: { level: 1 }, content: [t('Prazo do contrato')] },
      p('o prazo de ', t('pra', ['bold']), 'zo e outro prazo'),
      p('nada aqui'),
      { type: 'bulletList', content: [{ type: 'listItem', content: [p('prazo no item')] }] },
      { type: 'table', content: [{ type: 'tableRow', content: [{ type: 'tableCell', content: [p('célula com prazo')] }] }] },
      p('fim: prazo'),
    );
    let s = EditorState.create({ doc: d, plugins: [pluginBusca()] });
    s = s.apply(s.tr.setMeta(chaveBusca, { query: 'prazo' }));
    return s.apply(s.tr.setMeta(chaveBusca, { current: 4 }));
  };
  const posDe = (s, texto, n = 0) => {
    let achado = null;
    let vistos = 0;
    s.doc.descendants((no, pos) => {
      if (achado === null && no.isText) {
        let i = no.text.indexOf(texto);
        while (i >= 0 && achado === null) {
          if (vistos++ === n) achado = pos + i;
          i = no.text.indexOf(texto, i + 1);
        }
      }
    });
    assert.notEqual(achado, null, texto);
    return achado;
  };
  const edicoes = [
    // [what it shows, (state) => transaction]
    ['digitar dentro de um resultado', (s) => s.tr.insertText('x', posDe(s, 'prazo', 1) + 2)],
    ['digitar formando um resultado novo', (s) => s.tr.insertText(' prazo', posDe(s, 'nada') + 4)],
    ['digitar colado ao fim de um resultado', (s) => s.tr.insertText('s', posDe(s, 'outro prazo') + 11)],
    ['apagar atravessando dois parágrafos', (s) => s.tr.delete(posDe(s, 'outro') + 2, posDe(s, 'aqui'))],
    ['juntar dois parágrafos formando um resultado', (s) => {
      const nada = posDe(s, 'nada');
      const tr = s.tr.insertText('azo ', nada).insertText(' pr', posDe(s, 'outro prazo') + 11);
      return tr.join(tr.doc.resolve(tr.mapping.map(nada, -1)).before(1));
    }],
    ['dividir um parágrafo no meio de um resultado', (s) => s.tr.split(posDe(s, 'prazo', 1) + 2)],
    ['trocar parágrafo por título', (s) => s.tr.setBlockType(posDe(s, 'nada'), posDe(s, 'nada'), schema.nodes.heading, { level: 2 })],
    ['tirar o negrito do meio da palavra', (s) => s.tr.removeMark(0, s.doc.content.size, schema.marks.bold)],
    ['apagar um bloco inteiro', (s) => s.tr.delete(posDe(s, 'nada') - 1, posDe(s, 'nada') + 10)],
    ['colar blocos com resultados', (s) => s.tr.replaceWith(posDe(s, 'nada'), posDe(s, 'nada'), [schema.text('prazo '), schema.text('prazo')])],
    ['mudar a célula da tabela', (s) => s.tr.insertText('prazo', posDe(s, 'célula'))],
    ['várias etapas numa só transação', (s) => {
      const tr = s.tr;
      for (let i = 0; i < 5; i++) tr.insertText('prazo ', posDe(s, 'fim'));
      return tr.delete(1, 4);
    }],
    ['apagar o documento todo', (s) => s.tr.delete(0, s.doc.content.size)],
  ];
  for (const [nome, editar] of edicoes) {
    const s = inicial();
    const depois = s.apply(editar(s));
    const { matches, current } = searchState(depois);
    assert.deepEqual(matches, findMatches(depois.doc, 'prazo'), nome);
    assert.ok(current >= 0 && (current < matches.length || current === 0), nome);
    const decos = chaveBusca.getState(depois).decos.find();
    assert.deepEqual(decos.map((d) => [d.from, d.to]).sort((a, b) => a[0] - b[0]), matches.map((m) => [m.from, m.to]), nome);
    const laranja = decos.filter((d) => /search-current/.test(d.type.attrs.class)).map((d) => [d.from, d.to]);
    assert.deepEqual(laranja, matches.length ? [[matches[current].from, matches[current].to]] : [], nome);
  }
  // Moving only repaints the current match.
  const s = inicial();
  const depois = s.apply(s.tr.setMeta(chaveBusca, { current: 1 }));
  const laranja = chaveBusca.getState(depois).decos.find().filter((d) => /search-current/.test(d.type.attrs.class));
  assert.deepEqual(laranja.map((d) => d.from), [searchState(depois).matches[1].from]);
  assert.equal(chaveBusca.getState(depois).decos.find().length, searchState(depois).matches.length);
});

// "Substituir Tudo" makes one step of all the replacements: the document,
// the selection and positions held between the matches must come out as
// with one plain replacement per match, and one undo must bring it all back.
test('replaceAll: o mesmo documento e as mesmas posições que uma troca por resultado, desfeito de uma vez', () => {
  const d = doc(
    { type: 'heading', attrs: { level: 1 }, content: [t('Prazo do contrato')] },
    p('o prazo de ', t('pra', ['bold']), t('zo', ['italic']), ' e ', t('outro prazo', ['bold'])),
    p('nada aqui'),
    { type: 'bulletList', content: [{ type: 'listItem', content: [p('prazo no item'), p('e PRAZO', quebra, 'prazo')] }] },
    { type: 'table', content: [{ type: 'tableRow', content: [
      { type: 'tableCell', content: [p('célula com prazo')] },
      { type: 'tableCell', content: [p('sem nada')] },
    ] }] },
    p('İstanbul prazo ', campo, ' prazo'),
    p('fim'),
  );
  const comandos = searchReplace.config.addCommands();
  const casos = [
    // [query, replacement, case-sensitive]
    ['prazo', 'lapso', false],
    ['prazo', '', false],
    ['prazo', 'prazo longo', false],
    ['prazo', 'X', true],
    ['o', 'ó', false],
  ];
  for (const [query, troca, caso] of casos) {
    const nome = `${query} → ${troca}`;
    let s = EditorState.create({ doc: d, plugins: [pluginBusca(), history()] });
    s = s.apply(s.tr.setMeta(chaveBusca, { query, caseSensitive: caso }));
    const { matches } = searchState(s);
    assert.ok(matches.length > 1, nome);
    // The caret inside the second match's block, after it; a mark held just after the first match.
    const cursor = matches[1].to + 1;
    s = s.apply(s.tr.setSelection(TextSelection.create(s.doc, cursor)));
    const marco = matches[0].to + 1;

    const referencia = s.tr;
    for (let i = matches.length - 1; i >= 0; i--) {
      if (troca) referencia.replaceWith(matches[i].from, matches[i].to, schema.text(troca));
      else referencia.delete(matches[i].from, matches[i].to);
    }
    const tr = s.tr;
    assert.equal(comandos.replaceAll(troca)({ state: s, tr, dispatch: () => {} }), true, nome);
    assert.ok(tr.doc.eq(referencia.doc), nome);
    assert.equal(tr.selection.head, referencia.selection.head, nome);
    assert.equal(tr.mapping.map(marco, -1), referencia.mapping.map(marco, -1), nome);
    const dentro = matches[0].from + 1;
    assert.deepEqual([tr.mapping.mapResult(dentro).deleted, tr.mapping.map(dentro)],
      [referencia.mapping.mapResult(dentro).deleted, referencia.mapping.map(dentro)], nome);

    const depois = s.apply(tr);
    assert.deepEqual(searchState(depois).matches, findMatches(depois.doc, query, caso), nome);
    let desfeito = null;
    undo(depois, (x) => { desfeito = depois.apply(x); });
    assert.ok(desfeito.doc.eq(d), nome);
    assert.equal(desfeito.selection.head, cursor, nome);
  }
});
