import { test } from 'node:test';
import assert from 'node:assert/strict';
import { getSchema } from '@tiptap/core';
import { EditorState, TextSelection } from '@tiptap/pm/state';
import { editorExtensions, pageBreak } from './esquema.js';
import { decoracoesDeVazios, vaziosAposTransacao } from './layoutPagina.js';

const schema = getSchema(editorExtensions({ extras: [pageBreak] }));
const p = (texto) => ({ type: 'paragraph', content: texto ? [{ type: 'text', text: texto }] : undefined });
const item = (texto) => ({ type: 'listItem', content: [p(texto)] });
const celula = (texto) => ({ type: 'tableCell', content: [p(texto)] });

/** Where the empty-block marks stand, as "from-to". */
const marcas = (decos, doc) => decos.find(0, doc.content.size).map((d) => `${d.from}-${d.to}`).sort();

/** Position just inside the `n`-th text block of the document (counting from 0). */
function dentroDoBloco(doc, n) {
  let achada = null;
  let k = 0;
  doc.descendants((no, pos) => {
    if (achada !== null) return false;
    if (!no.isTextblock) return true;
    if (k++ === n) achada = pos + 1;
    return false;
  });
  return achada;
}

test('vaziosAposTransacao: as marcas dos blocos vazios após cada edição são as de uma contagem nova', () => {
  const inicial = schema.nodeFromJSON({
    type: 'doc',
    content: [
      p('um'), p(), p('dois'), { type: 'pageBreak' }, p(),
      { type: 'bulletList', content: [item('a'), item(), item('c')] },
      { type: 'table', content: [{ type: 'tableRow', content: [celula(''), celula('x')] }] },
      p('fim'),
    ],
  });
  const casos = [
    ['digitar num bloco vazio', (tr) => tr.insertText('z', dentroDoBloco(tr.doc, 1))],
    ['esvaziar um bloco', (tr) => { const a = dentroDoBloco(tr.doc, 0); return tr.delete(a, a + 2); }],
    ['dividir um bloco no fim (bloco vazio novo)', (tr) => tr.setSelection(TextSelection.create(tr.doc, dentroDoBloco(tr.doc, 2) + 4)).split(dentroDoBloco(tr.doc, 2) + 4)],
    ['juntar dois blocos', (tr) => { const b = dentroDoBloco(tr.doc, 2); return tr.join(b - 1); }],
    ['apagar através de vários blocos', (tr) => tr.delete(dentroDoBloco(tr.doc, 0) + 1, dentroDoBloco(tr.doc, 3) + 1)],
    ['digitar num item de lista vazio', (tr) => tr.insertText('b', dentroDoBloco(tr.doc, 5))],
    ['digitar numa célula vazia', (tr) => tr.insertText('y', dentroDoBloco(tr.doc, 7))],
    ['vários passos numa transação', (tr) => {
      tr.insertText('q', dentroDoBloco(tr.doc, 1));
      const a = dentroDoBloco(tr.doc, 9);
      return tr.delete(a, a + 3).insertText('w', dentroDoBloco(tr.doc, 0));
    }],
    ['trocar o documento inteiro', (tr) => tr.replaceWith(0, tr.doc.content.size, [schema.nodeFromJSON(p()), schema.nodeFromJSON(p('só'))])],
  ];
  // Each case edits the document the case before left, so the marks are
  // carried over a chain of transactions as in the editor.
  let estado = EditorState.create({ doc: inicial, schema });
  let decos = decoracoesDeVazios(inicial);
  for (const [nome, editar] of casos) {
    const tr = editar(estado.tr);
    assert.ok(tr.docChanged, nome);
    decos = vaziosAposTransacao(decos, tr);
    estado = estado.apply(tr);
    assert.deepEqual(marcas(decos, estado.doc), marcas(decoracoesDeVazios(estado.doc), estado.doc), nome);
  }
});
