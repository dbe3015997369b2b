import { test } from 'node:test';
import assert from 'node:assert/strict';
import { getSchema } from '@tiptap/core';
import { Slice, Fragment } from '@tiptap/pm/model';
import { ReplaceStep, Transform } from '@tiptap/pm/transform';
import { editorExtensions, pageBreak } from './esquema.js';
import { EditorState } from '@tiptap/pm/state';
import { tableEditing } from '@tiptap/pm/tables';
import { flexWidthCss, tableRowLayout, tableFlowDecorations, linhaDaMudanca, semReparoAoDigitar } from './fluxoTabelas.js';
import { isInlineEdit } from './decoracoesDeBlocos.js';
import { documentCounts } from './layoutPagina.js';

const schema = getSchema(editorExtensions({ extras: [pageBreak] }));
const p = (texto) => ({ type: 'paragraph', content: texto ? [{ type: 'text', text: texto }] : undefined });
const celula = (texto, attrs = {}) => ({ type: 'tableCell', attrs, content: [p(texto)] });
const linha = (...celulas) => ({ type: 'tableRow', content: celulas });
const tabela = (...linhas) => schema.nodeFromJSON({ type: 'table', content: linhas });

test('flexWidthCss: larguras conhecidas, colunas flexíveis e a sobreposição de 1 px', () => {
  const casos = [
    // [column widths, first column, span, css]
    [[0, 0, 0], 0, 1, 'calc(1 * max(40px, (100% - 0px) / 3))'],
    [[0, 0, 0], 1, 1, 'calc(1px + 1 * max(40px, (100% - 0px) / 3))'],
    [[0, 0, 0], 1, 2, 'calc(1px + 2 * max(40px, (100% - 0px) / 3))'],
    [[150, 150, 150], 0, 1, '150px'],
    [[150, 150, 150], 1, 2, '301px'],
    [[200, 0, 100], 0, 2, 'calc(200px + 1 * max(40px, (100% - 300px) / 1))'],
  ];
  for (const [larguras, c, k, css] of casos) assert.equal(flexWidthCss(larguras, c, k), css, JSON.stringify([larguras, c, k]));
});

test('tableRowLayout: célula mesclada na vertical vira caixa sem borda de baixo e preenchimentos abaixo', () => {
  const t = tabela(
    linha(celula('A1', { colwidth: [100] }), celula('B1', { rowspan: 3, shade: '#ff0' }), celula('C1')),
    linha(celula('A2'), celula('C2')),
    linha(celula('A3'), celula('C3')),
    linha(celula('A4'), celula('B4', { valign: 'bottom' }), celula('C4')),
  );
  const { cells, fillers, flexCols } = tableRowLayout(t);
  assert.equal(flexCols, 2);
  const estilo = (texto) => {
    let rel = null;
    t.descendants((n, pos) => { if (n.type.name === 'tableCell' && n.textContent === texto) rel = pos; });
    return cells.find((c) => c.rel === rel)?.style;
  };
  assert.equal(estilo('A1'), 'flex:none;width:100px;');
  assert.equal(estilo('B1'), 'flex:none;width:calc(1px + 1 * max(40px, (100% - 100px) / 2));border-bottom-width:0;');
  assert.match(estilo('B4'), /display:flex;flex-direction:column;justify-content:flex-end;$/);
  assert.equal(cells.length, 10);
  // One filler in rows 2 and 3, in the middle column, before C2 and C3; the last one closes the cell.
  assert.deepEqual(fillers.map((f) => [f.order, f.last, f.shade]), [[1, false, '#ff0'], [1, true, '#ff0']]);
  const posicao = (texto) => {
    let rel = null;
    t.descendants((n, pos) => { if (n.type.name === 'tableCell' && n.textContent === texto) rel = pos; });
    return rel;
  };
  assert.deepEqual(fillers.map((f) => f.before), [posicao('C2'), posicao('C3')]);
});

test('tableRowLayout: preenchimento no fim da linha fica antes do fecho da linha', () => {
  const t = tabela(linha(celula('A1'), celula('B1', { rowspan: 2 })), linha(celula('A2')));
  const { fillers } = tableRowLayout(t);
  const segunda = t.child(0).nodeSize;
  assert.deepEqual(fillers.map((f) => [f.before, f.order, f.last]), [[segunda + t.child(1).nodeSize - 1, 1, true]]);
});

test('tableFlowDecorations: sem células mescladas, as larguras vêm da tabela e só a célula alinhada tem estilo próprio', () => {
  const colunas = (n, attrs = () => ({})) => Array.from({ length: n }, (_, c) => celula(`c${c}`, attrs(c)));
  const casos = [
    // [name, rows, table style, cells with a style of their own]
    ['larguras conhecidas', [linha(...colunas(2, () => ({ colwidth: [120] }))), linha(...colunas(2, () => ({ colwidth: [120] })))],
      '--tbl-l1:120px;--tbl-l2:121px;', 0],
    ['coluna flexível e célula alinhada embaixo', [linha(celula('a', { colwidth: [100] }), celula('b')), linha(celula('c'), celula('d', { valign: 'bottom' }))],
      '--tbl-l1:100px;--tbl-l2:calc(1px + 1 * max(40px, (100% - 100px) / 1));', 1],
    ['célula mesclada', [linha(celula('a', { colspan: 2 })), linha(celula('b'), celula('c'))], null, 3],
    ['21 colunas', [linha(...colunas(21))], null, 21],
  ];
  for (const [nome, linhas, estilo, proprias] of casos) {
    const doc = schema.nodeFromJSON({ type: 'doc', content: [{ type: 'table', content: linhas }] });
    const decos = tableFlowDecorations(doc, [], new WeakMap()).find();
    const daTabela = decos.find((d) => d.from === 0);
    assert.equal(daTabela.type.attrs.style ?? null, estilo, nome);
    assert.equal(daTabela.type.attrs.class.includes('tbl-colunas'), estilo !== null, nome);
    assert.equal(decos.filter((d) => d.from > 0 && d.type.attrs?.style).length, proprias, nome);
  }
});

test('isInlineEdit: só troca de texto dentro de um bloco', () => {
  const doc = schema.nodeFromJSON({ type: 'doc', content: [p('abc'), p('def')] });
  const texto = (t) => new Slice(Fragment.from(schema.text(t)), 0, 0);
  const casos = [
    ['digitar', new ReplaceStep(2, 2, texto('x')), true],
    ['apagar dentro do bloco', new ReplaceStep(1, 3, Slice.empty), true],
    ['apagar entre blocos', new ReplaceStep(3, 7, Slice.empty), false],
    ['colar um parágrafo', new ReplaceStep(2, 2, new Slice(Fragment.from(schema.nodeFromJSON(p('z'))), 0, 0)), false],
    ['dividir o bloco', new ReplaceStep(2, 2, new Slice(Fragment.from([schema.nodeFromJSON(p()), schema.nodeFromJSON(p())]), 1, 1)), false],
  ];
  for (const [nome, passo, esperado] of casos) assert.equal(isInlineEdit(passo, doc), esperado, nome);
});

test('documentCounts: palavras, caracteres e parágrafos', () => {
  const doc = (content) => schema.nodeFromJSON({ type: 'doc', content });
  const casos = [
    ['documento vazio', [p()], { words: 0, chars: 0, noSpaces: 0, paragraphs: 0, pages: 1 }],
    ['tabela de 5 linhas', [{ type: 'table', content: ['1', '2', '3', '4', '5'].map((t) => linha(celula(t))) }], { words: 5, chars: 5, noSpaces: 5, paragraphs: 5, pages: 1 }],
    ['tabela com uma linha de espaços e uma vazia', [{ type: 'table', content: ['Ação de', '   ', ''].map((t) => linha(celula(t))) }], { words: 2, chars: 10, noSpaces: 6, paragraphs: 3, pages: 1 }],
    ['tabela em branco', [{ type: 'table', content: [' ', ''].map((t) => linha(celula(t))) }], { words: 0, chars: 1, noSpaces: 0, paragraphs: 0, pages: 1 }],
    ['lista de 3 itens', [{ type: 'bulletList', content: ['um', 'dois', 'três'].map((t) => ({ type: 'listItem', content: [p(t)] })) }], { words: 3, chars: 10, noSpaces: 10, paragraphs: 3, pages: 1 }],
    ['parágrafos e um em branco', [p('Ação de  cobrança'), p('   '), p('fim')], { words: 4, chars: 23, noSpaces: 17, paragraphs: 2, pages: 1 }],
  ];
  for (const [nome, blocos, esperado] of casos) assert.deepEqual(documentCounts(doc(blocos), 1), esperado, nome);
});

test('documentCounts: depois de editar um bloco, a contagem é a do documento novo', () => {
  const antes = schema.nodeFromJSON({ type: 'doc', content: [p('um dois'), { type: 'pageBreak' }, p('três'), p('quatro cinco')] });
  assert.deepEqual(documentCounts(antes, 2), { words: 5, chars: 23, noSpaces: 21, paragraphs: 3, pages: 2 });
  // Typing a word into the third block and emptying the last one: the
  // other blocks are shared with the document before, counted already.
  const depois = antes.replace(antes.content.size - 13, antes.content.size - 1, Slice.empty)
    .replace(antes.child(0).nodeSize + 1 + 5, antes.child(0).nodeSize + 1 + 5, new Slice(Fragment.from(schema.text(' seis')), 0, 0));
  assert.equal(depois.child(0), antes.child(0));
  assert.equal(depois.textBetween(0, depois.content.size, '|'), 'um dois|três seis|');
  assert.deepEqual(documentCounts(depois, 2), { words: 4, chars: 16, noSpaces: 14, paragraphs: 2, pages: 2 });
});

test('linhaDaMudanca: a linha que guarda a mudança inteira, nas duas versões do documento', () => {
  const doc = schema.nodeFromJSON({
    type: 'doc',
    content: [
      p('Antes'),
      { type: 'table', content: [
        linha(celula('A1'), celula('B1')),
        linha(celula('A2'), { type: 'tableCell', content: [p('B2'), { type: 'table', content: [linha(celula('interna'))] }] }),
        linha(celula('A3'), celula('B3')),
      ] },
      p('Depois'),
    ],
  });
  const posDe = (texto) => {
    let pos = null;
    doc.descendants((n, q) => { if (pos === null && n.isText && n.text === texto) pos = q; return pos === null; });
    return pos;
  };
  const linhaDe = (texto) => doc.resolve(posDe(texto)).before(2);
  const casos = [
    // [name, change, row holding it]
    ['letra numa célula', (tr) => tr.insert(posDe('B1') + 2, schema.text('x')), linhaDe('B1')],
    ['letras repetidas ao lado de iguais', (tr) => tr.insert(posDe('B1') + 2, schema.text('11')), linhaDe('B1')],
    ['texto apagado de duas células da mesma linha', (tr) => tr.delete(posDe('A3') + 1, posDe('A3') + 2).delete(posDe('B3') - 1, posDe('B3')), linhaDe('A3')],
    ['tabela dentro de uma célula: a linha de fora', (tr) => tr.insert(posDe('interna') + 3, schema.text('x')), linhaDe('A2')],
    ['duas linhas', (tr) => tr.insert(posDe('A1') + 1, schema.text('x')).insert(posDe('A3') + 2, schema.text('y')), null],
    ['linha nova', (tr) => tr.insert(doc.resolve(posDe('A3')).before(2), schema.nodeFromJSON(linha(celula('N1'), celula('N2')))), null],
    ['parágrafo fora da tabela', (tr) => tr.insert(posDe('Depois') + 1, schema.text('x')), null],
    ['nada mudou', (tr) => tr, null],
  ];
  for (const [nome, mudar, esperada] of casos) {
    const novo = mudar(new Transform(doc)).doc;
    assert.equal(linhaDaMudanca(doc, novo), esperada, nome);
  }
});

test('semReparoAoDigitar: a tabela é reparada depois de toda mudança que não seja só texto dentro de parágrafos', () => {
  // The second row lacks a cell: the table-editing plugin adds it to any table a transaction changed.
  const doc = schema.nodeFromJSON({ type: 'doc', content: [{ type: 'table', content: [linha(celula('A1'), celula('B1')), linha(celula('A2'))] }] });
  let a2 = null;
  doc.descendants((n, pos) => { if (n.isText && n.text === 'A2') a2 = pos; });
  const fimDaTabela = doc.child(0).nodeSize - 1;
  const celulasPorLinha = (d) => { const t = d.child(0); return Array.from({ length: t.childCount }, (_, i) => t.child(i).childCount); };
  const casos = [
    // [change, the transaction, cells per row after it: with the plugin as it comes, and as the text editor uses it]
    ['uma letra digitada', (st) => st.tr.insertText('x', a2 + 1), [2, 2], [2, 1]],
    ['uma letra apagada', (st) => st.tr.delete(a2, a2 + 1), [2, 2], [2, 1]],
    ['uma linha nova', (st) => st.tr.insert(fimDaTabela, schema.nodeFromJSON(linha(celula('A3'), celula('B3')))), [2, 2, 2], [2, 2, 2]],
    ['um parágrafo a mais numa célula', (st) => st.tr.insert(a2 + 3, schema.nodeFromJSON(p('mais'))), [2, 2], [2, 2]],
  ];
  for (const [nome, mudar, comum, doTexto] of casos) {
    for (const [plugin, esperado] of [[tableEditing(), comum], [semReparoAoDigitar(tableEditing()), doTexto]]) {
      const estado = EditorState.create({ doc, plugins: [plugin] });
      assert.deepEqual(celulasPorLinha(estado.apply(mudar(estado)).doc), esperado, nome);
    }
  }
});
