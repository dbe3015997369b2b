import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BookModel, MAX_PATCH_CELLS } from './livro.js';
import { cellKey } from './folha.js';
import { AxisSizes } from './eixo.js';
import { Journal } from './diario.js';
import { shiftFormula } from './deslocar.js';
import { isColor, isFontName } from './estilos.js';

const LAST_ROW = 1048575;
const LAST_COL = 16383;
const g = (r1, c1, r2 = r1, c2 = c1) => ({ r1, c1, r2, c2 });

function novoLivro() {
  const book = new BookModel();
  const sheet = book.addSheet();
  return { book, sheet };
}

// Everything a command may change, as plain data.
function foto(book) {
  const eixo = (a) => ({ size: [...a.size].sort((x, y) => x[0] - y[0]), hid: [...a.hid].sort(), fhid: [...a.fhid].sort(), manual: [...a.manual].sort() });
  const estilos = (m) => [...m].sort((a, b) => a[0] - b[0]).map(([k, id]) => [k, book.style(id)]);
  return book.sheets.map((s) => ({
    id: s.id,
    name: s.name,
    conteudo: book.hf.getSheetCells(s.id),
    valores: book.hf.getSheetCells(s.id).map(([r, c]) => book.value(s, r, c)),
    cells: estilos(s.cells),
    rowStyle: estilos(s.rowStyle),
    colStyle: estilos(s.colStyle),
    merges: s.merges,
    freeze: s.freeze,
    filter: s.filter,
    validations: s.validations,
    condFormats: s.condFormats,
    colW: eixo(s.colW),
    rowH: eixo(s.rowH),
    offsets: [s.rowH.offset(40), s.colW.offset(40), s.rowH.at(500), s.colW.at(900)],
  }));
}

function aleatorio(semente) {
  let x = semente >>> 0;
  return () => {
    x = (x + 0x6d2b79f5) >>> 0;
    let t = x;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// One command of each kind the editing commands are made of.
const COMANDOS = [
  ['Digitação', (b, s, n) => b.setContents(s, n(12), n(6), [[n(100), `=A${n(10) + 1}*2`], ['texto', n(2) ? true : null]])],
  ['Colar', (b, s, n) => b.setContents(s, n(10), n(5), Array.from({ length: 3 }, () => [n(9), `=SUM(A1:B${n(5) + 1})`, "'0" + n(9)]))],
  ['Limpar', (b, s, n) => b.clearContents(s, g(n(10), n(5), n(10) + 3, n(5) + 2))],
  ['Formatar Células', (b, s, n) => b.patchStyle(s, [g(n(12), n(6), n(12) + 2, n(6) + 1)], { b: n(2) === 1, bg: ['#ff0000', '#00ff00', undefined][n(3)] })],
  ['Formatar Colunas', (b, s, n) => { const c = n(8); b.patchStyle(s, [g(0, c, LAST_ROW, c + 1)], { i: true, fc: '#0000ff' }); }],
  ['Formatar Linhas', (b, s, n) => { const r = n(12); b.patchStyle(s, [g(r, 0, r, LAST_COL)], (st) => ({ fs: (st.fs ?? 11) + 1 })); }],
  ['Formatar Planilha', (b, s, n) => b.patchStyle(s, [g(0, 0, LAST_ROW, LAST_COL)], { nf: ['0.00', 'General'][n(2)] })],
  ['Mesclar', (b, s, n) => { const r = n(12); const c = n(6); b.jr.field(s, 'merges', [...s.merges.filter((m) => m.r2 < r || m.r1 > r + 1), g(r, c, r + 1, c + 2)]); }],
  ['Desfazer Mesclagem', (b, s) => b.jr.field(s, 'merges', s.merges.slice(1))],
  ['Largura da Coluna', (b, s, n) => s.colW.setSize(n(10), [30, 100, undefined][n(3)])],
  ['Altura da Linha', (b, s, n) => { const r = n(15); s.rowH.setSize(r, 10 + n(40)); s.rowH.setManual(r, true); }],
  ['Ocultar', (b, s, n) => (n(2) ? s.rowH.setHidden(n(15), true) : s.colW.setHidden(n(10), n(2) === 1))],
  ['Filtrar', (b, s, n) => { b.jr.field(s, 'filter', { r1: 0, c1: 0, r2: 12, c2: 4, crit: { 1: { values: ['a'] } } }); s.rowH.setFiltered(n(12) + 1, true); }],
  ['Congelar Painéis', (b, s, n) => b.jr.field(s, 'freeze', { rows: n(4), cols: n(3) })],
  ['Validação', (b, s, n) => b.jr.field(s, 'validations', [...s.validations, { range: g(n(10), n(4), n(10) + 2, n(4)), list: ['Sim', 'Não'], allowBlank: true }])],
  ['Formatação Condicional', (b, s, n) => b.jr.field(s, 'condFormats', [...s.condFormats, { range: g(n(10), 0, n(10) + 4, 2), type: 'gt', a: '5', bg: '#ffff00' }])],
  ['Inserir Linhas', (b, s, n) => b.insertLines(s, true, n(12), 1 + n(3))],
  ['Excluir Linhas', (b, s, n) => b.deleteLines(s, true, n(12), 1 + n(3))],
  ['Inserir Colunas', (b, s, n) => b.insertLines(s, false, n(6), 1 + n(2))],
  ['Excluir Colunas', (b, s, n) => b.deleteLines(s, false, n(6), 1 + n(2))],
  ['Vários', (b, s, n) => b.tx('interno', () => { b.setContents(s, n(5), n(5), [[n(50)]]); b.patchStyle(s, [g(0, 0, 2, 2)], { u: true }); s.colW.setSize(n(5), 77); })],
];

test('desfazer e refazer de cada tipo de comando restauram tudo exatamente', () => {
  for (const semente of [1, 2, 3, 4]) {
    const rnd = aleatorio(semente);
    const n = (k) => Math.floor(rnd() * k);
    const { book } = novoLivro();
    const outra = book.addSheet('Outra');
    book.tx('Digitação', () => book.setContents(outra, 0, 0, [['=Planilha1!A1+1', '=SUM(Planilha1!A1:C5)']]));
    // A step is recorded when it reads the selection a second time, after fn.
    let leituras = 0;
    book.getSel = () => { leituras++; return null; };
    const fotos = [foto(book)];
    const rotulos = [];
    for (let passo = 0; passo < 120; passo++) {
      const [rotulo, fazer] = COMANDOS[passo < COMANDOS.length ? passo : n(COMANDOS.length)];
      leituras = 0;
      book.tx(rotulo, () => fazer(book, book.sheets[0], n));
      if (leituras === 2) {
        fotos.push(foto(book));
        rotulos.push(rotulo);
      } else {
        assert.deepEqual(foto(book), fotos.at(-1), rotulo);
      }
    }
    assert.ok(rotulos.length > 100);
    for (let i = fotos.length - 1; i > 0; i--) {
      assert.equal(book.undoLabel(), rotulos[i - 1]);
      book.undo();
      assert.deepEqual(foto(book), fotos[i - 1], `semente ${semente}: desfazer ${rotulos[i - 1]} (passo ${i})`);
    }
    for (let i = 1; i < fotos.length; i++) {
      book.redo();
      assert.deepEqual(foto(book), fotos[i], `semente ${semente}: refazer ${rotulos[i - 1]} (passo ${i})`);
    }
  }
});

test('transações: vazias, aninhadas, com erro; hfq só dentro de uma', () => {
  const { book, sheet } = novoLivro();
  let avisos = 0;
  book.onChange = () => { avisos++; };
  book.dirty = false;
  const v0 = book.version;
  assert.equal(book.tx('Nada', () => 7), 7);
  assert.equal(book.canUndo(), false);
  assert.equal(book.dirty, false);
  assert.equal(avisos, 1);
  assert.ok(book.version > v0);

  book.tx('Externo', () => {
    assert.ok(book.inTx && book.journalActive());
    book.tx('Interno', () => book.setContents(sheet, 0, 0, [[1]]));
    book.patchStyle(sheet, [g(0, 0)], { b: true });
  });
  assert.equal(book.undoLabel(), 'Externo');
  assert.ok(book.dirty && !book.inTx);
  book.undo();
  assert.equal(book.canUndo(), false);
  assert.equal(book.raw(sheet, 0, 0), null);
  assert.equal(book.styleIdAt(sheet, 0, 0), 0);
  book.redo();

  assert.throws(() => book.tx('Falha', () => {
    sheet.colW.setSize(3, 99);
    book.patchStyle(sheet, [g(5, 5)], { i: true });
    book.setContents(sheet, 9, 9, [[9]]);
    throw new Error('falhou');
  }), /falhou/);
  assert.equal(sheet.colW.sizeOf(3), 64);
  assert.equal(book.styleIdAt(sheet, 5, 5), 0);
  assert.equal(book.raw(sheet, 9, 9), null);
  assert.equal(book.undoLabel(), 'Externo');
  assert.equal(book.canRedo(), false);

  assert.throws(() => book.hfq(() => {}), { message: 'hfq fora de transação' });
  // An op pushed with no transaction open stays applied and is not recorded.
  book.jr.field(sheet, 'freeze', { rows: 1, cols: 0 });
  assert.equal(book.undoLabel(), 'Externo');
});

test('falha do motor no meio de um passo: modelo e motor voltam e as histórias seguem juntas', () => {
  const { book, sheet } = novoLivro();
  book.tx('Digitação', () => book.setContents(sheet, 0, 0, [['primeiro']]));
  book.tx('Digitação', () => book.setContents(sheet, LAST_ROW, 0, [['na última linha']]));
  book.undo();
  assert.ok(book.canRedo());
  book.redo();
  // The insertion would push the last row out: the engine refuses it after
  // the step's first engine operation has already written B1.
  assert.throws(() => book.tx('Inserir Linhas', () => {
    book.setContents(sheet, 0, 1, [['parcial']]);
    book.patchStyle(sheet, [g(0, 0)], { b: true });
    book.insertLines(sheet, true, 0, 1);
  }));
  assert.equal(book.raw(sheet, 0, 1), null);
  assert.equal(book.styleIdAt(sheet, 0, 0), 0);
  assert.equal(book.raw(sheet, 0, 0), 'primeiro');
  // Each remaining undo still takes its own engine group.
  book.undo();
  assert.equal(book.raw(sheet, LAST_ROW, 0), null);
  assert.equal(book.raw(sheet, 0, 0), 'primeiro');
  book.undo();
  assert.equal(book.raw(sheet, 0, 0), null);
  book.redo();
  book.redo();
  assert.equal(book.raw(sheet, LAST_ROW, 0), 'na última linha');
});

test('o passo 1001 descarta o mais antigo; desfazer para após 1000', () => {
  const { book, sheet } = novoLivro();
  for (let i = 0; i < 1001; i++) book.tx('Digitação', () => book.setContents(sheet, i, 0, [[i]]));
  let n = 0;
  while (book.canUndo()) { book.undo(); n++; }
  assert.equal(n, 1000);
  assert.equal(book.raw(sheet, 0, 0), 0);
  assert.equal(book.raw(sheet, 1, 0), null);
  while (book.canRedo()) book.redo();
  assert.equal(book.raw(sheet, 1000, 0), 1000);
});

test('desfazer e refazer devolvem a seleção de antes e de depois', () => {
  const { book, sheet } = novoLivro();
  const outra = book.addSheet();
  let sel = { sheetId: sheet.id, ranges: [g(0, 0)], active: { r: 0, c: 0 } };
  const restauradas = [];
  book.getSel = () => sel;
  book.restoreSel = (s) => { restauradas.push(s); sel = s; };
  book.tx('Digitação', () => {
    book.setContents(outra, 2, 2, [[1]]);
    sel = { sheetId: outra.id, ranges: [g(2, 2)], active: { r: 2, c: 2 } };
  });
  book.undo();
  assert.deepEqual(restauradas.at(-1), { sheetId: sheet.id, ranges: [g(0, 0)], active: { r: 0, c: 0 } });
  book.redo();
  assert.deepEqual(restauradas.at(-1), { sheetId: outra.id, ranges: [g(2, 2)], active: { r: 2, c: 2 } });
});

test('estilos internados; cores e fontes validadas antes de chegar à tabela', () => {
  const { book, sheet } = novoLivro();
  assert.equal(book.styleId({ b: false, ind: 0 }), 0);
  assert.equal(book.styleId({ u: true, b: true }), book.styleId({ b: true, u: true }));
  assert.equal(book.styleId({ b: true, i: false }), book.styleId({ b: true }));
  assert.equal(book.styleId({ fn: 'Calibri', fs: 11, nf: 'General', va: 'bottom' }), 0);
  assert.equal(book.styleId({ fc: '#FF0000' }), book.styleId({ fc: '#ff0000' }));
  const ruins = [
    { fc: 'red' }, { bg: 'url(javascript:x)' }, { bg: '#ff00001' }, { fn: 'Arial; } body { color: red' },
    { fn: '"Arial"' }, { fn: 'Arial</style>' }, { fn: '' }, { fs: Number.NaN }, { fs: Infinity }, { ind: 99 },
    { bt: { s: 'thin', c: 'expression(1)' } }, { bt: { s: 'grossa' } }, { ha: 'meio' }, { x: 1 },
    { u: 'triple' }, { u: 1 }, { vs: 'super' }, { rot: 91 }, { rot: 12.5 }, { rot: 'vertical' }, { rot: 0 },
    { pt: 'solid' }, { pt: 'url(x)' }, { pc: '#ff0000' },
  ];
  for (const r of ruins) assert.equal(book.styleId(r), 0, JSON.stringify(r));
  assert.deepEqual(book.style(book.styleId({ fn: 'Times New Roman', bb: { s: 'double', c: '#00AA00' } })), { bb: { s: 'double', c: '#00aa00' }, fn: 'Times New Roman' });
  // Double underline, superscript, rotation and patterned fills as a file gives them.
  for (const [dado, canonico] of [
    [{ u: 'double', vs: 'sub' }, { u: 'double', vs: 'sub' }],
    [{ rot: -90 }, { rot: -90 }], [{ rot: 'v' }, { rot: 'v' }],
    [{ pt: 'darkUp', pc: '#FF0000', bg: '#FFFF00' }, { bg: '#ffff00', pc: '#ff0000', pt: 'darkUp' }],
    [{ pt: 'gray125', pc: '#000000' }, { pt: 'gray125' }], [{ pt: 'darkUp', pc: 'red' }, { pt: 'darkUp' }],
  ]) assert.deepEqual(book.style(book.styleId(dado)), canonico, JSON.stringify(dado));
  assert.ok(isColor('#a1b2c3') && !isColor('#abc') && isFontName('Liberation Sans') && !isFontName(' Arial'));
  book.tx('Formatar Células', () => book.patchStyle(sheet, [g(0, 0)], { fc: 'javascript:alert(1)', b: true }));
  assert.deepEqual(book.styleAt(sheet, 0, 0), { b: true });
  assert.deepEqual(book.style(9999), {});
});

test('estilo de célula, linha e coluna; entrada 0 vence a linha', () => {
  const { book, sheet } = novoLivro();
  book.tx('Formatar', () => {
    book.patchStyle(sheet, [g(3, 0, 3, LAST_COL)], { bg: '#ffff00' });
    book.patchStyle(sheet, [g(0, 2, LAST_ROW, 2)], { i: true });
  });
  assert.deepEqual(book.styleAt(sheet, 3, 7), { bg: '#ffff00' });
  assert.deepEqual(book.styleAt(sheet, 9, 2), { i: true });
  assert.deepEqual(book.styleAt(sheet, 3, 2), { bg: '#ffff00' });
  book.tx('Limpar Formatos', () => book.patchStyle(sheet, [g(3, 5)], { bg: null }));
  assert.equal(sheet.cells.get(cellKey(3, 5)), 0);
  assert.deepEqual(book.styleAt(sheet, 3, 5), {});
  // A default result on a cell with no row or column style drops the entry.
  book.tx('Formatar', () => book.patchStyle(sheet, [g(8, 8)], { u: true }));
  book.tx('Formatar', () => book.patchStyle(sheet, [g(8, 8)], { u: undefined }));
  assert.equal(sheet.cells.has(cellKey(8, 8)), false);
});

test('limites do patch de estilo: 600.000 células; a planilha inteira pelas colunas usadas', () => {
  const { book, sheet } = novoLivro();
  book.tx('Formatar', () => book.patchStyle(sheet, [g(0, 0, 999999, 9)], { b: true }));
  assert.equal(sheet.cells.size, MAX_PATCH_CELLS);
  assert.equal(book.styleIdAt(sheet, MAX_PATCH_CELLS / 10 - 1, 9), book.styleId({ b: true }));
  assert.equal(book.styleIdAt(sheet, MAX_PATCH_CELLS / 10, 0), 0);
  const { book: b2, sheet: s2 } = novoLivro();
  b2.tx('Digitação', () => b2.setContents(s2, 0, 99, [[1]]));
  b2.tx('Formatar', () => b2.patchStyle(s2, [g(0, 0, LAST_ROW, LAST_COL)], { fc: '#123456' }));
  assert.equal(s2.colStyle.size, 150);
  assert.equal(s2.rowStyle.size, 0);
});

test('inserir linhas copia os formatos da linha de cima; excluir encolhe ou remove mesclagens e o filtro', () => {
  const { book, sheet } = novoLivro();
  book.tx('Formatar', () => {
    book.patchStyle(sheet, [g(0, 0, 0, 3)], { b: true });
    book.patchStyle(sheet, [g(4, 1, 4, 2)], { i: true });
  });
  book.tx('Inserir', () => book.insertLines(sheet, true, 0, 2));
  assert.equal(book.styleIdAt(sheet, 0, 0), 0);
  assert.equal(book.styleIdAt(sheet, 2, 0), book.styleId({ b: true }));
  book.tx('Inserir', () => book.insertLines(sheet, true, 7, 2));
  assert.deepEqual([book.styleAt(sheet, 7, 1), book.styleAt(sheet, 8, 2), book.styleAt(sheet, 9, 1), book.styleAt(sheet, 7, 0)], [{ i: true }, { i: true }, {}, {}]);
  assert.deepEqual(book.styleAt(sheet, 6, 1), { i: true });

  book.tx('Preparar', () => {
    book.jr.field(sheet, 'merges', [g(10, 0, 12, 1), g(20, 0, 21, 0), g(30, 0, 31, 2)]);
    book.jr.field(sheet, 'filter', { r1: 40, c1: 0, r2: 45, c2: 3, crit: { 2: { op: 'gt', a: '1' } } });
  });
  book.tx('Excluir', () => book.deleteLines(sheet, true, 10, 3)); // the whole first merge
  assert.deepEqual(sheet.merges, [g(17, 0, 18, 0), g(27, 0, 28, 2)]);
  book.tx('Excluir', () => book.deleteLines(sheet, true, 18, 1)); // reduced to one cell
  assert.deepEqual(sheet.merges, [g(26, 0, 27, 2)]);
  book.tx('Excluir', () => book.deleteLines(sheet, true, 27, 5)); // part of it
  assert.deepEqual(sheet.merges, [g(26, 0, 26, 2)]);
  assert.deepEqual(sheet.filter, { r1: 31, c1: 0, r2: 36, c2: 3, crit: { 2: { op: 'gt', a: '1' } } });
  book.tx('Excluir', () => book.deleteLines(sheet, true, 30, 10));
  assert.equal(sheet.filter, null);
  book.tx('Inserir Colunas', () => book.insertLines(sheet, false, 1, 1));
  assert.deepEqual(sheet.merges, [g(26, 0, 26, 3)]);
});

test('tamanhos das linhas: deslocamentos, linhas ocultas e o pixel de cada linha', () => {
  const a = new AxisSizes(20, 1048576, new Journal());
  a.setSize(2, 50);
  a.setHidden(3, true);
  a.setFiltered(5, true);
  assert.deepEqual([a.offset(0), a.offset(2), a.offset(3), a.offset(4), a.offset(6), a.offset(7)], [0, 40, 90, 90, 110, 130]);
  assert.deepEqual([a.at(-5), a.at(0), a.at(39), a.at(40), a.at(89), a.at(90), a.at(109), a.at(110)], [0, 0, 1, 2, 2, 4, 4, 6]);
  assert.equal(a.total(), 1048576 * 20 + 30 - 20 - 20);
  assert.equal(a.at(1e12), 1048575);
  a.shift(0, 2);
  assert.deepEqual([a.sizeOf(4), a.isHidden(5), a.isHidden(7)], [50, true, true]);
  assert.throws(() => a.setSize(1, Number.NaN), RangeError);
});

test('mover fórmulas: referências relativas andam, absolutas ficam, textos não mudam', () => {
  const casos = [
    ['=A1+$B$2', -1, 0, '=#REF!+$B$2'],
    ['=A2+$B$2', 1, 1, '=B3+$B$2'],
    ['=SUM(a1:B2)+"A1"', 1, 0, '=SUM(A2:B3)+"A1"'],
    ['=CONCAT("diz ""A1""",C3)', 2, 0, '=CONCAT("diz ""A1""",C5)'],
    ['=LOG10(A1)', 1, 0, '=LOG10(A2)'],
    ["='Ações ''24'!A1+Planilha1!B$2+Outra.1!$C3", 2, 1, "='Ações ''24'!B3+Planilha1!C$2+Outra.1!$C5"],
    ['=SUM(A:C)+SUM(1:3)', 2, 1, '=SUM(B:D)+SUM(3:5)'],
    ['=A1:B1', 0, -1, '=#REF!:A1'],
    ['=XFD1', 0, 1, '=#REF!'],
    ['=A1048576', 1, 0, '=#REF!'],
    ['=Nome_A1+A1B', 1, 0, '=Nome_A1+A1B'],
    ['texto A1', 1, 1, 'texto A1'],
    ['=A1', 0, 0, '=A1'],
  ];
  for (const [f, dr, dc, esperado] of casos) assert.equal(shiftFormula(f, dr, dc), esperado, f);
});

test('planilhas: nomes livres, renomear, remover, duplicar, mover, reiniciar', () => {
  const { book, sheet } = novoLivro();
  assert.equal(sheet.name, 'Planilha1');
  assert.equal(book.addSheet('planilha1').name, 'planilha2');
  assert.equal(book.uniqueName('Vendas'), 'Vendas');
  const v = book.addSheet('Vendas (2)');
  assert.equal(book.uniqueName('Vendas (2)'), 'Vendas (2)2');
  assert.equal(book.uniqueName('PLANILHA1'), 'PLANILHA3');
  assert.equal(book.nextDefaultName(), 'Planilha4');
  assert.equal(book.sheetByName('VENDAS (2)'), v);

  book.tx('Digitação', () => book.setContents(sheet, 0, 0, [[2, '=A1*10', "='Vendas (2)'!A1"]]));
  assert.ok(book.canUndo());
  book.renameSheet(v, 'Receitas');
  assert.equal(book.canUndo(), false);
  assert.equal(book.raw(sheet, 0, 2), '=Receitas!A1');

  book.tx('Formatar', () => {
    book.patchStyle(sheet, [g(0, 0, 0, 1)], { b: true });
    book.jr.field(sheet, 'merges', [g(5, 0, 6, 1)]);
    book.jr.field(sheet, 'freeze', { rows: 1, cols: 1 });
    book.jr.field(sheet, 'validations', [{ range: g(1, 1, 3, 1), list: ['a', 'b'], allowBlank: false }]);
    book.jr.field(sheet, 'filter', { r1: 0, c1: 0, r2: 4, c2: 1, crit: {} });
    sheet.colW.setSize(1, 120);
    sheet.rowH.setHidden(7, true);
    sheet.rowH.setFiltered(3, true);
    sheet.rowH.setManual(2, true);
  });
  book.hf.addNamedExpression('Base', '=$A$1', sheet.id);
  book.tx('Digitação', () => book.setContents(sheet, 0, 3, [['=Base+1']]));
  const copia = book.duplicateSheet(sheet);
  assert.equal(copia.name, 'Planilha1 (2)');
  // The copy's own name reads the copy.
  assert.equal(book.hf.getNamedExpressionFormula('Base', copia.id), "='Planilha1 (2)'!$A$1");
  assert.equal(book.sheets.indexOf(copia), 1);
  assert.equal(book.raw(copia, 0, 1), '=A1*10');
  assert.equal(book.value(copia, 0, 1), 20);
  book.tx('Digitação', () => book.setContents(copia, 0, 0, [[5]]));
  assert.deepEqual([book.value(copia, 0, 1), book.value(sheet, 0, 1)], [50, 20]);
  assert.deepEqual([book.value(copia, 0, 3), book.value(sheet, 0, 3)], [6, 3]);
  assert.deepEqual(book.styleAt(copia, 0, 1), { b: true });
  assert.deepEqual(copia.merges, sheet.merges);
  assert.notEqual(copia.merges, sheet.merges);
  assert.deepEqual([copia.freeze, copia.validations, copia.colW.sizeOf(1), copia.rowH.isHidden(7)], [sheet.freeze, sheet.validations, 120, true]);
  assert.deepEqual([copia.filter, copia.rowH.isHidden(3), copia.rowH.manual.has(2)], [null, false, false]);

  book.moveSheet(copia, 99);
  assert.equal(book.sheets.at(-1), copia);
  book.moveSheet(copia, -3);
  assert.equal(book.sheets[0], copia);

  const receitas = book.sheetByName('Receitas');
  book.removeSheet(receitas);
  assert.deepEqual(book.value(sheet, 0, 2), { error: '#REF!', message: book.value(sheet, 0, 2).message });
  assert.equal(book.byId.has(receitas.id), false);
  assert.throws(() => book.renameSheet(receitas, 'X'), /Planilha inexistente/);

  book.reset();
  assert.deepEqual([book.sheets.length, book.styles.length, book.dirty, book.canUndo()], [0, 1, false, false]);
  assert.equal(book.addSheet().name, 'Planilha1');
});

test('valores, extensão e limpeza numa planilha esparsa sem alocar pelos seus limites', () => {
  const { book, sheet } = novoLivro();
  book.tx('Digitação', () => book.setContents(sheet, 0, 0, [['=1/0', 'a', '=A1:A2']]));
  assert.deepEqual(book.value(sheet, 0, 0).error, '#DIV/0!');
  assert.equal(book.value(sheet, 0, 1), 'a');
  assert.equal(book.value(sheet, 5, 5), null);
  assert.equal(book.isEmpty(sheet, 5, 5), true);
  book.tx('Digitação', () => book.setContents(sheet, LAST_ROW, LAST_COL, [['canto']]));
  book.tx('Mesclar', () => book.jr.field(sheet, 'merges', [g(2, 2, 3, 3)]));
  assert.deepEqual(book.extent(sheet), { rows: LAST_ROW + 1, cols: LAST_COL + 1 });
  const copia = book.duplicateSheet(sheet);
  assert.equal(book.raw(copia, LAST_ROW, LAST_COL), 'canto');
  book.tx('Limpar', () => book.clearContents(copia, g(0, 0, LAST_ROW, LAST_COL)));
  assert.deepEqual(book.hf.getSheetCells(copia.id), []);
  book.undo();
  assert.equal(book.hf.getSheetCells(copia.id).length, 4);
  const antes = book.hf.getSheetCells(sheet.id);
  book.tx('Limpar', () => book.clearContents(sheet, g(100, 100, 200, 200)));
  assert.deepEqual(book.hf.getSheetCells(sheet.id), antes);
  book.undo();
  assert.deepEqual(book.hf.getSheetCells(sheet.id), antes);
});
