import { test } from 'node:test';
import assert from 'node:assert/strict';
import { getSchema } from '@tiptap/core';
import { EditorState, Plugin, PluginKey, TextSelection } from '@tiptap/pm/state';
import { editorExtensions, pageBreak } from './esquema.js';
import { decoracoesAdiadas, decoracoesDeVazios, quebrasIncrementais, revelacaoEmFatias, revelarAte, vaziosAposTransacao } from './layoutPagina.js';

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

/** Position of the first text `t` of the document. */
function posDoTexto(doc, t) {
  let achada = null;
  doc.descendants((no, pos) => {
    if (achada === null && no.isText && no.text.includes(t)) achada = pos + no.text.indexOf(t);
    return achada === null;
  });
  return achada;
}

/** Position just after the first table row of the document. */
function depoisDaLinha(doc) {
  let achada = null;
  doc.descendants((no, pos) => {
    if (achada === null && no.type.name === 'tableRow') achada = pos + no.nodeSize;
    return achada === null;
  });
  return achada;
}

/** Position of the first line break of the document, or null. */
function posDaQuebra(doc) {
  let achada = null;
  doc.descendants((no, pos) => {
    if (achada === null && no.type.name === 'hardBreak') achada = pos;
    return achada === null;
  });
  return achada;
}

// The pagination's plugin of the marks after line breaks, as the page view
// makes it again: its decorations carried over each edit.
const chaveQuebras = new PluginKey('brDecoration');
const [pluginQuebras] = quebrasIncrementais([new Plugin({ key: chaveQuebras, props: { decorations: (st) => chaveQuebras.getState(st) } })]);

const linhaVazia = () => schema.nodeFromJSON({ type: 'tableRow', content: [celula(''), celula('')] });

test('vaziosAposTransacao e quebrasIncrementais: as marcas dos blocos vazios e das quebras de linha após cada edição são as de uma contagem nova', () => {
  const inicial = schema.nodeFromJSON({
    type: 'doc',
    content: [
      p('um'), p(), p('dois'), { type: 'pageBreak' }, p(),
      { type: 'bulletList', content: [item('a'), item(), item('c')] },
      { type: 'table', content: [{ type: 'tableRow', content: [celula(''), celula('x')] }] },
      { type: 'paragraph', content: [{ type: 'text', text: 'f' }, { type: 'hardBreak' }, { type: 'text', text: 'im' }] },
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
    ['esvaziar uma célula', (tr) => { const a = posDoTexto(tr.doc, 'x'); return tr.delete(a, a + 1); }],
    ['dividir o parágrafo de uma célula (parágrafo vazio novo nela)', (tr) => tr.split(posDoTexto(tr.doc, 'y') + 1)],
    ['inserir uma linha de células vazias', (tr) => tr.insert(depoisDaLinha(tr.doc), linhaVazia())],
    ['preencher uma célula da linha nova', (tr) => tr.insertText('n', depoisDaLinha(tr.doc) + 3)],
    ['apagar a primeira linha', (tr) => tr.delete(depoisDaLinha(tr.doc) - tr.doc.resolve(depoisDaLinha(tr.doc) - 1).node(2).nodeSize, depoisDaLinha(tr.doc))],
    ['quebra de linha numa célula', (tr) => tr.insert(posDoTexto(tr.doc, 'n') + 1, schema.nodes.hardBreak.create())],
    ['apagar uma quebra de linha', (tr) => tr.delete(posDaQuebra(tr.doc), posDaQuebra(tr.doc) + 1)],
    ['trocar o documento inteiro', (tr) => tr.replaceWith(0, tr.doc.content.size, [schema.nodeFromJSON(p()), schema.nodeFromJSON(p('só'))])],
  ];
  // Each case edits the document the case before left, so the marks are
  // carried over a chain of transactions as in the editor.
  let estado = EditorState.create({ doc: inicial, schema, plugins: [pluginQuebras] });
  let decos = decoracoesDeVazios(inicial);
  const quebras = (st) => marcas(chaveQuebras.getState(st), st.doc);
  assert.equal(quebras(estado).length, 1);
  for (const [nome, editar] of casos) {
    const tr = editar(estado.tr);
    assert.ok(tr.docChanged, nome);
    decos = vaziosAposTransacao(decos, tr);
    estado = estado.apply(tr);
    assert.deepEqual(marcas(decos, estado.doc), marcas(decoracoesDeVazios(estado.doc), estado.doc), nome);
    assert.deepEqual(quebras(estado), quebras(EditorState.create({ doc: estado.doc, plugins: [pluginQuebras] })), nome);
  }
});

test('revelacaoEmFatias: cada fatia deixa à espera as mesmas partes que uma marcação feita do zero, em blocos e linhas de tabela', () => {
  const linha = (texto) => ({ type: 'tableRow', content: [celula(texto), celula('x')] });
  const tabela = (n, prefixo) => ({ type: 'table', content: Array.from({ length: n }, (_, i) => linha(`${prefixo}${i + 1}`)) });
  const paragrafos = (n, prefixo) => Array.from({ length: n }, (_, i) => p(`${prefixo} ${i + 1}`));
  // 30 paragraphs, a table of 100 rows, 30 paragraphs and a last table of 20 rows: 180 parts.
  const doc = schema.nodeFromJSON({ type: 'doc', content: [...paragrafos(30, 'A'), tabela(100, 'T'), ...paragrafos(30, 'B'), tabela(20, 'U')] });
  const [plugin] = revelacaoEmFatias.config.addProseMirrorPlugins.call({ options: { alturaPagina: () => 1123 } });
  let state = EditorState.create({ schema, doc, plugins: [plugin] });
  // Up to a block, into the first table, past it, to the last block and its rows, to the end.
  for (const n of [31, 35, 130, 131, 145, 160, 161, 175, 180]) {
    state = state.apply(revelarAte(state.tr, n));
    const esperadas = decoracoesAdiadas(doc, n);
    const { decos } = plugin.getState(state);
    assert.deepEqual(decos ? marcas(decos, doc) : null, esperadas ? marcas(esperadas, doc) : null, `${n} partes dispostas`);
  }
});
