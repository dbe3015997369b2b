// The spreadsheet's file decisions without a page: the route of an opened
// file by name and bytes, workbook names, and the draft restored sparsely
// with everything a sheet carries.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import './funcoes/index.js';
import { BookModel } from './livro.js';
import {
  LIMITE_ARQUIVO, draftSnapshot, lerRecentes, guardarRecente, nomeSemExtensao, restoreDraft, rotaDeAbertura,
} from './arquivosLivro.js';

const ZIP = [0x50, 0x4b, 3, 4];
const COMPOSTO = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];

test('rota de abertura pela extensão (qualquer caixa) e pelos primeiros bytes', () => {
  const casos = [
    ['Livro.XLSX', ZIP, 'xlsx', null],
    ['dados.csv', [0x61], 'csv', null],
    ['dados.TXT', [0x61], 'csv', null],
    ['velho.xls', COMPOSTO, 'recusado', /formato antigo \.xls/],
    ['disfarçado.xlsx', COMPOSTO, 'recusado', /por dentro está no formato antigo/],
    ['pagina.xlsx', [...Buffer.from('<html>')], 'recusado', /não é um pacote \.xlsx/],
    ['vazio.xlsx', [], 'recusado', /não é um pacote \.xlsx/],
    ['nota.pdf', [0x25, 0x50], 'recusado', /abre planilhas \.xlsx e arquivos \.csv/],
    ['sem-extensao', ZIP, 'recusado', /abre planilhas/],
  ];
  for (const [nome, bytes, rota, texto] of casos) {
    const r = rotaDeAbertura(nome, new Uint8Array(bytes));
    assert.equal(r.rota, rota, nome);
    if (texto) assert.match(r.mensagem, texto, nome);
  }
  // Past the host's limit, whatever the content: refused before any reader runs.
  const r = rotaDeAbertura('grande.csv', fakeBytes(LIMITE_ARQUIVO + 1));
  assert.equal(r.rota, 'recusado');
  assert.match(r.mensagem, /mais de 1 GB/);
});

// A view whose length passes the limit without allocating it.
function fakeBytes(n) {
  const u8 = new Uint8Array(4);
  Object.defineProperty(u8, 'byteLength', { value: n });
  return u8;
}

test('nome da pasta de trabalho: uma extensão .xlsx, .csv ou .txt final sai', () => {
  for (const [nome, esperado] of [['Honorários.xlsx', 'Honorários'], ['Livro.XLSX', 'Livro'], ['a.b.csv', 'a.b'], ['dados.txt', 'dados'], ['x.xlsx.bak', 'x.xlsx.bak']]) {
    assert.equal(nomeSemExtensao(nome), esperado);
  }
});

test('o rascunho volta esparso: uma célula em XFD1048576 não monta uma tabela densa', () => {
  const book = new BookModel();
  const s = book.addSheet('Planilha1');
  book.tx('t', () => {
    book.setContents(s, 0, 0, [[10], [20], ['=SUM(A1:A2)']]);
    book.setContents(s, 1048575, 16383, [['fim']]);
    book.setContents(s, 5, 5, [['=1/0']]);
    book.patchStyle(s, [{ r1: 0, c1: 0, r2: 0, c2: 0 }], { b: true, nf: '0.00' });
  });
  s.colW.setSize(2, 150);
  s.rowH.setHidden(4, true);
  s.freeze = { rows: 1, cols: 0 };
  s.merges = [{ r1: 10, c1: 0, r2: 10, c2: 2 }];
  s.filter = { r1: 0, c1: 0, r2: 2, c2: 0, crit: { 0: { values: ['10'] } } };
  const oculta = book.addSheet('Arquivo morto');
  oculta.hidden = true;
  book.hf.addNamedExpression('Total', '=Planilha1!$A$3');
  // A name of one sheet, read by that sheet's formulas before the workbook's.
  book.tx('t', () => book.setContents(oculta, 0, 0, [[7], ['=Total*2']]));
  book.hf.addNamedExpression('Total', '=$A$1', oculta.id);
  const draft = JSON.parse(JSON.stringify(draftSnapshot(book, { file: { name: 'Caixa', ext: 'xlsx' }, active: 1, rid: 'r1' })));
  assert.ok(JSON.stringify(draft).length < 20000, 'the draft lists cells, never a table');

  const outro = new BookModel();
  outro.addSheet('Velha');
  restoreDraft(outro, draft);
  const [p1, p2] = outro.sheets;
  assert.deepEqual(outro.sheets.map((f) => [f.name, f.hidden]), [['Planilha1', false], ['Arquivo morto', true]]);
  assert.equal(outro.value(p1, 2, 0), 30);
  assert.equal(outro.value(p1, 1048575, 16383), 'fim');
  assert.equal(outro.raw(p1, 5, 5), '=1/0');
  assert.deepEqual(outro.styleAt(p1, 0, 0), book.styleAt(s, 0, 0));
  assert.equal(p1.colW.sizeOf(2), 150);
  assert.equal(p1.rowH.isHidden(4), true);
  assert.deepEqual(p1.freeze, { rows: 1, cols: 0 });
  assert.deepEqual(p1.merges, s.merges);
  assert.deepEqual(p1.filter.crit, { 0: { values: ['10'] } });
  assert.equal(outro.hf.getNamedExpressionFormula('Total'), '=Planilha1!$A$3');
  assert.equal(p2.name, 'Arquivo morto');
  assert.deepEqual([outro.hf.getNamedExpressionFormula('Total', p2.id), outro.value(p2, 1, 0), outro.hf.listNamedExpressions()], ["='Arquivo morto'!$A$1", 14, ['Total']]);
  assert.equal(outro.dirty, false);
  assert.equal(outro.canUndo(), false);
});

test('lista de recentes: um título por entrada, a mais nova primeiro; lista ilegível conta como vazia', () => {
  const mem = new Map([['vadevira.recents', '{quebrado']]);
  const arm = { getItem: (k) => mem.get(k) ?? null, setItem: (k, v) => mem.set(k, v) };
  assert.deepEqual(lerRecentes(arm), []);
  guardarRecente(arm, { title: 'Caixa', at: 1, path: '/a/Caixa.xlsx' });
  guardarRecente(arm, { title: 'Outra', at: 2 });
  guardarRecente(arm, { title: 'Caixa', at: 3, path: '/b/Caixa.xlsx' });
  assert.deepEqual(lerRecentes(arm), [{ title: 'Caixa', at: 3, path: '/b/Caixa.xlsx' }, { title: 'Outra', at: 2 }]);
});
