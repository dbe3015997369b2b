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
const N = 20;
const doc = schema.node('doc', null, [
  ...Array.from({ length: N }, (_, i) => par(`bloco ${i}`)),
  schema.node('table', null, Array.from({ length: N }, (_, i) => linha(`l${i}`))),
  par(''),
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
const posBloco = (k) => { let pos = 0; for (let i = 0; i < k; i++) pos += doc.child(i).nodeSize; return pos; };
const blocos = (classe) => Array.from({ length: N }, (_, k) => Decoration.node(posBloco(k), posBloco(k) + doc.child(k).nodeSize, { class: classe }));
const linhas = (classe) => Array.from({ length: N }, (_, k) => Decoration.node(posLinha(k), posLinha(k) + linhaNo(k).nodeSize, { class: classe }));

// [case, decorations, drawn apart]: every child gets what the set itself would give it.
const CASOS = [
  ['blocos marcados e widgets entre eles', () => [...blocos('raiz'), Decoration.widget(posBloco(3), () => null, { marca: 'grade' })], true],
  ['linhas de tabela marcadas e um widget dentro da tabela', () => [
    ...linhas('fixa'), Decoration.widget(posLinha(1), () => null, { marca: 'grade' }), Decoration.node(posBloco(2), posBloco(3), { class: 'raiz' }),
  ], true],
  ['blocos e linhas marcados, com decorações de texto dentro deles', () => [
    ...blocos('raiz'), ...linhas('alta'),
    Decoration.inline(2, 3, { class: 'realce' }),
    Decoration.inline(posLinha(1) + 3, posLinha(1) + 4, { class: 'realce' }),
  ], true],
  ['blocos marcados e uma decoração de texto de um bloco ao seguinte', () => [
    ...blocos('raiz'), Decoration.inline(2, posBloco(1) + 3, { class: 'realce' }),
  ], false],
];

test('conjuntos de decorações de blocos dão a cada filho o mesmo que o conjunto daria', () => {
  for (const [nome, decoracoes, aparte] of CASOS) {
    const conjunto = DecorationSet.create(doc, decoracoes());
    const desenhado = deBlocos(conjunto);
    assert.deepEqual(porFilho(desenhado, doc), porFilho(conjunto, doc), nome);
    assert.equal(desenhado !== conjunto, aparte, `${nome}: desenhado à parte`);
    assert.equal(deBlocos(conjunto), desenhado, `${nome}: o mesmo objeto a cada vez`);
    assert.equal(desenhado.eq(conjunto), true, nome);
  }
  assert.equal(deBlocos(DecorationSet.empty), DecorationSet.empty);
  assert.equal(deBlocos(null), null);
});
