import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Schema } from '@tiptap/pm/model';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { deBlocos } from './decoracoesDeBlocos.js';

const schema = new Schema({
  nodes: {
    doc: { content: 'block+' },
    paragraph: { group: 'block', content: 'text*' },
    table: { group: 'block', content: 'row+' },
    row: { content: 'cell+' },
    cell: { content: 'paragraph+' },
    text: {},
  },
});
const par = (t) => schema.node('paragraph', null, t ? [schema.text(t)] : []);
const linha = (t) => schema.node('row', null, [schema.node('cell', null, [par(t)]), schema.node('cell', null, [par(`${t}b`)])]);
const doc = schema.node('doc', null, [
  par('um'), par('dois'), schema.node('table', null, [linha('a'), linha('b'), linha('c')]), par('três'), par(''),
]);

/** [from, to, class or widget] of every decoration a set gives a node's children, child by child, down to the leaves. */
function porFilho(conjunto, no, inicio = 0) {
  const saida = [];
  no.forEach((filho, offset) => {
    const dele = conjunto.forChild(offset, filho);
    const achadas = dele.find ? dele.find() : dele.members.flatMap((m) => m.find());
    saida.push([inicio + offset, achadas.map((d) => [d.from, d.to, d.spec.marca ?? d.type.attrs?.class ?? 'widget'])]);
    if (!filho.isLeaf) saida.push(...porFilho(dele, filho, inicio + offset + 1));
  });
  return saida;
}

const posLinha = (k) => {
  let pos = null;
  doc.descendants((n, p) => { if (n.type.name === 'row' && pos === null && k-- === 0) pos = p; return pos === null; });
  return pos;
};
const linhaNo = (k) => doc.nodeAt(posLinha(k));

// [case, decorations]: every child gets what the set itself would give it.
const CASOS = [
  ['blocos marcados e um widget', () => [
    Decoration.node(0, doc.child(0).nodeSize, { class: 'raiz' }),
    Decoration.node(doc.child(0).nodeSize, doc.child(0).nodeSize + doc.child(1).nodeSize, { class: 'raiz' }),
    Decoration.widget(doc.child(0).nodeSize, () => null, { marca: 'grade' }),
  ]],
  ['linhas de tabela marcadas e um widget dentro da tabela', () => [
    Decoration.node(posLinha(0), posLinha(0) + linhaNo(0).nodeSize, { class: 'fixa' }),
    Decoration.node(posLinha(2), posLinha(2) + linhaNo(2).nodeSize, { class: 'alta' }),
    Decoration.widget(posLinha(1), () => null, { marca: 'grade' }),
  ]],
  ['com uma decoração de texto', () => [
    Decoration.node(0, doc.child(0).nodeSize, { class: 'raiz' }),
    Decoration.inline(2, 3, { class: 'realce' }),
    Decoration.inline(posLinha(1) + 3, posLinha(1) + 4, { class: 'realce' }),
  ]],
];

test('conjuntos de decorações de blocos dão a cada filho o mesmo que o conjunto daria', () => {
  for (const [nome, decoracoes] of CASOS) {
    const conjunto = DecorationSet.create(doc, decoracoes());
    const desenhado = deBlocos(conjunto);
    assert.deepEqual(porFilho(desenhado, doc), porFilho(conjunto, doc), nome);
    assert.equal(deBlocos(conjunto), desenhado, `${nome}: o mesmo objeto a cada vez`);
    assert.equal(desenhado.eq(conjunto), true, nome);
  }
  assert.equal(deBlocos(DecorationSet.empty), DecorationSet.empty);
  assert.equal(deBlocos(null), null);
});
