import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gradeFalsa, escrever } from './testes/gradeFalsa.js';
import { criarComandos, MSG_VALOR_INVALIDO, MSG_CIRCULAR } from './comandos.js';
import { MSG_FORMULA_INVALIDA } from './entrada.js';
import { MSG_MESCLAGEM } from './mesclar.js';
import { ladosDaBorda } from './formatarCelulas.js';
import { CURRENCY_FORMAT } from './formatos.js';
import { LAST_ROW, LAST_COL } from './valores.js';

const g1 = (r1, c1, r2 = r1, c2 = c1) => ({ r1, c1, r2, c2 });
const linhas = (r1, r2) => g1(r1, 0, r2, LAST_COL);
const colunas = (c1, c2) => g1(0, c1, LAST_ROW, c2);

/** A page-less grid on a fresh workbook and the commands over it; messages and questions are recorded. */
function montar({ resposta = true } = {}) {
  const g = gradeFalsa();
  const app = {
    wb: g.wb, grid: g, alertas: [], perguntas: [],
    alertBox(t) { app.alertas.push(t); },
    async confirm(t) { app.perguntas.push(t); return resposta; },
  };
  const A = criarComandos(app);
  const s = g.sheet;
  const sel = (ranges, active) => g.select(ranges, active);
  return { g, app, A, s, wb: g.wb, sel };
}

// Everything a command may change on a sheet, as plain data.
function retrato(wb, s) {
  const celulas = {};
  for (const [r, c] of wb.hf.getSheetCells(s.id)) celulas[`${r},${c}`] = wb.raw(s, r, c);
  const estilos = {};
  for (const [k, id] of s.cells) estilos[k] = wb.style(id);
  return JSON.stringify({
    celulas, estilos, rowStyle: [...s.rowStyle], colStyle: [...s.colStyle], merges: s.merges, freeze: s.freeze,
    rowH: [...s.rowH.size], colW: [...s.colW.size], hidR: [...s.rowH.hid], hidC: [...s.colW.hid], manual: [...s.rowH.manual],
  });
}

test('entrada digitada: formatos implícitos, apóstrofo, fórmula inválida e referência circular', () => {
  const { A, app, wb, s } = montar();
  wb.tx('Teste', () => wb.patchStyle(s, [g1(1, 1)], { nf: CURRENCY_FORMAT }));
  const casos = [
    // [r, c, typed, stored, number format after]
    [0, 0, '25/12/2024', 45651, 'dd/mm/yyyy'],
    [0, 1, "'25/12/2024", "'25/12/2024", undefined],
    [1, 0, '=HOJE()', '=TODAY()', 'dd/mm/yyyy'],
    [1, 1, '=HOJE()', '=TODAY()', CURRENCY_FORMAT],
    [2, 0, '12,5%', 0.125, '0.0%'],
  ];
  for (const [r, c, texto, guardado, nf] of casos) {
    assert.equal(A.commitCell(s, r, c, texto), true, texto);
    assert.equal(wb.raw(s, r, c), guardado, texto);
    assert.equal(wb.styleAt(s, r, c).nf, nf, texto);
  }
  assert.equal(wb.undoLabel(), 'Digitação');
  assert.equal(A.commitCell(s, 3, 0, '=SOMA(A1'), false);
  assert.deepEqual(app.alertas, [MSG_FORMULA_INVALIDA]);
  assert.equal(wb.isEmpty(s, 3, 0), true);
  // A circular reference is stored and reported.
  assert.equal(A.commitCell(s, 4, 0, '=A5+1'), true);
  assert.equal(wb.raw(s, 4, 0), '=A5+1');
  assert.equal(app.alertas.at(-1), MSG_CIRCULAR);
});

test('validação por lista: texto separado, intervalo em outra planilha, lista vazia, célula mesclada', () => {
  const { A, app, wb, s } = montar();
  const outra = wb.addSheet('Listas');
  wb.tx('Teste', () => wb.setContents(outra, 0, 0, [['Ativo'], [null], ['Baixado'], [3]]));
  s.validations = [
    { range: g1(0, 0, 9, 0), list: 'Sim; Não', allowBlank: true },
    { range: g1(0, 1, 9, 1), list: "='Listas'!$A$1:$A$4", allowBlank: false },
    { range: g1(0, 2, 9, 2), list: '=Inexistente!A1:A3', allowBlank: false },
    { range: g1(0, 3, 0, 4), list: ['x'], allowBlank: false },
  ];
  assert.deepEqual(A.validationList(s, s.validations[1]), ['Ativo', 'Baixado', '3']);
  const casos = [
    [0, 0, 'sim', true], [1, 0, 'NÃO', true], [2, 0, 'talvez', false], [3, 0, "'Sim", true],
    [0, 1, 'baixado', true], [1, 1, '3', true], [2, 1, 'Suspenso', false],
    // An unknown sheet gives an empty list, which accepts everything.
    [0, 2, 'qualquer', true],
    // Clearing is never refused.
    [4, 0, '', true],
  ];
  for (const [r, c, texto, aceito] of casos) assert.equal(A.commitCell(s, r, c, texto), aceito, `${texto}`);
  assert.equal(app.alertas.length, 2);
  assert.equal(app.alertas[0], MSG_VALOR_INVALIDO);
  // Typing into a merged area stores at its top-left cell.
  s.merges = [g1(5, 5, 6, 6)];
  A.commitCell(s, 6, 6, 'mesclada');
  assert.equal(wb.raw(s, 5, 5), 'mesclada');
  assert.equal(wb.isEmpty(s, 6, 6), true);
});

test('tamanho da fonte, formatos de número e casas decimais', () => {
  const { A, wb, s, sel } = montar();
  escrever({ wb, sheet: s }, 0, 0, [[1234.5]]);
  sel([g1(0, 0, 1, 1)]);
  const passos = [
    [72, 1, 82], [8, -1, 7], [11, 1, 12], [1, -1, 1], [100, -1, 72], [405, 1, 409], [409, 1, 409], [12, -1, 11],
  ];
  for (const [de, direcao, para] of passos) {
    wb.tx('Teste', () => wb.patchStyle(s, [g1(0, 0)], { fs: de }));
    A.changeFontSize(direcao);
    assert.equal(wb.styleAt(s, 0, 0).fs ?? 11, para, `${de} ${direcao}`);
  }
  assert.equal(wb.styleAt(s, 1, 1).fs, undefined, 'o tamanho 11 fica como padrão em toda a seleção');
  A.toggleCurrency();
  assert.equal(wb.styleAt(s, 1, 1).nf, CURRENCY_FORMAT);
  assert.equal(wb.undoLabel(), 'Formato de Número');
  A.toggleCurrency();
  assert.equal(wb.styleAt(s, 0, 0).nf, undefined);
  A.togglePercent();
  assert.equal(wb.styleAt(s, 0, 0).nf, '0%');
  A.togglePercent();
  A.moreDecimals(1);
  assert.equal(wb.styleAt(s, 1, 0).nf, '0.00');
  A.moreDecimals(-1);
  assert.equal(wb.styleAt(s, 0, 0).nf, '0.0');
  A.toggleStyle('b');
  assert.deepEqual([wb.styleAt(s, 0, 0).b, wb.styleAt(s, 1, 1).b], [true, true]);
  A.toggleStyle('b');
  assert.equal(wb.styleAt(s, 1, 1).b, undefined);
  assert.equal(wb.undoLabel(), 'Formatar Células');
});

test('bordas: os lados vizinhos acompanham e o intervalo é cortado perto da área usada', () => {
  const lados = (kind, g) => ladosDaBorda(kind, g).map(([r, c, lado, traco]) => `${r},${c},${lado},${traco?.s ?? '-'}`).sort();
  assert.deepEqual(lados('inner', g1(0, 0, 1, 1)), [
    '0,0,bb,thin', '0,0,br,thin', '0,1,bb,thin', '0,1,bl,thin', '1,0,br,thin', '1,0,bt,thin', '1,1,bl,thin', '1,1,bt,thin',
  ]);
  assert.deepEqual(lados('topBottomDouble', g1(0, 0)), ['0,0,bb,double', '0,0,bt,thin', '1,0,bt,double']);
  const { A, wb, s, g, sel } = montar();
  sel([g1(0, 0, 1, 1)]);
  A.applyBorder('all');
  assert.equal(wb.undoLabel(), 'Bordas');
  assert.deepEqual(wb.styleAt(s, 2, 0).bt, { s: 'thin', c: '#000000' }, 'A3 recebe a borda superior');
  assert.deepEqual(wb.styleAt(s, 0, 2).bl, { s: 'thin', c: '#000000' }, 'C1 recebe a borda esquerda');
  assert.equal(wb.styleAt(s, 2, 0).bb, undefined);
  A.applyBorder('none');
  assert.equal(s.cells.size, 0, 'sem borda tira também os lados vizinhos');
  // A whole column reaches only 20 rows past the used area.
  sel([colunas(3, 3)]);
  A.applyBorder('left', '#FF0000');
  assert.deepEqual(wb.styleAt(s, 20, 3).bl, { s: 'thin', c: '#ff0000' });
  assert.equal(wb.styleAt(s, 21, 3).bl, undefined);
  // A whole column over 20,000 used rows: every side of every cell, in one step.
  escrever(g, 0, 0, Array.from({ length: 20000 }, (_, i) => [i]));
  sel([colunas(0, 0)]);
  A.applyBorder('all');
  assert.deepEqual([wb.styleAt(s, 20019, 0).bb, wb.styleAt(s, 20020, 0).bt, wb.styleAt(s, 20020, 0).bb], [
    { s: 'thin', c: '#000000' }, { s: 'thin', c: '#000000' }, undefined]);
});

test('mesclar: pergunta antes de descartar valores, centralizar alterna, mesclar através', async () => {
  const { A, app, wb, s, g, sel } = montar({ resposta: false });
  escrever(g, 0, 0, [['a', 'b'], [null, 'c']]);
  sel([g1(0, 0, 1, 1)]);
  await A.mergeCells('merge');
  assert.deepEqual([app.perguntas, s.merges], [[MSG_MESCLAGEM], []], 'recusar não muda nada');
  app.confirm = async () => true;
  await A.mergeCells('center');
  assert.deepEqual(s.merges, [g1(0, 0, 1, 1)]);
  assert.deepEqual([wb.raw(s, 0, 0), wb.isEmpty(s, 0, 1), wb.isEmpty(s, 1, 1)], ['a', true, true]);
  assert.equal(wb.styleAt(s, 0, 0).ha, 'center');
  assert.equal(wb.undoLabel(), 'Mesclar Células');
  // Merge and center on a merged area takes the merge and the centring away.
  sel([g1(0, 0)]);
  await A.mergeCells('center');
  assert.deepEqual([s.merges, wb.styleAt(s, 0, 0).ha, wb.undoLabel()], [[], undefined, 'Desfazer Mesclagem']);
  // On one cell it only centres.
  sel([g1(5, 5)]);
  await A.mergeCells('center');
  assert.deepEqual([s.merges, wb.styleAt(s, 5, 5).ha, wb.undoLabel()], [[], 'center', 'Formatar Células']);
  sel([g1(3, 0, 4, 2)]);
  await A.mergeCells('across');
  assert.deepEqual(s.merges, [g1(3, 0, 3, 2), g1(4, 0, 4, 2)]);
  assert.deepEqual(g.sel.active, { r: 3, c: 0 });
  // A new merge replaces the ones it overlaps (the selection grows over them).
  sel([g1(2, 1, 4, 1)]);
  await A.mergeCells('merge');
  assert.deepEqual(s.merges, [g1(2, 0, 4, 2)]);
  await A.mergeCells('unmerge');
  assert.deepEqual(s.merges, []);
});

test('inserir e excluir linhas, colunas e células', () => {
  const { A, wb, s, g, sel } = montar();
  escrever(g, 0, 0, [[1, 2, 3], [4, 5, 6], [7, 8, 9], [10, null, null], ['=A4*2', '=SUM(A1:A4)', null]]);
  wb.tx('Teste', () => wb.patchStyle(s, [g1(3, 0, 3, 2)], { b: true }));
  // Rows 5 to 7 selected: three rows at row 5 with the formats of row 4.
  sel([g1(4, 1, 6, 1)], { r: 5, c: 1 });
  A.insertRows();
  assert.equal(wb.undoLabel(), 'Inserir Linhas');
  assert.deepEqual([wb.raw(s, 7, 0), wb.raw(s, 7, 1)], ['=A4*2', '=SUM(A1:A4)']);
  assert.deepEqual([4, 5, 6].map((r) => wb.styleAt(s, r, 0).b), [true, true, true]);
  assert.deepEqual([g.sel.ranges, g.sel.active], [[linhas(4, 6)], { r: 4, c: 1 }]);
  A.deleteRows();
  assert.deepEqual([wb.undoLabel(), wb.raw(s, 4, 1)], ['Excluir Linhas', '=SUM(A1:A4)']);
  // Insert cells shifting down: the column's cells move, their readers follow, styles go along.
  sel([g1(1, 0, 2, 0)]);
  A.insertCellsShift('down');
  assert.equal(wb.undoLabel(), 'Inserir Células');
  assert.deepEqual([0, 1, 2, 3, 4, 5].map((r) => wb.raw(s, r, 0)), [1, null, null, 4, 7, 10]);
  // A range only partly inside the moved block keeps its address, as when moving cells.
  assert.equal(wb.raw(s, 4, 1), '=SUM(A1:A4)');
  assert.deepEqual([wb.styleAt(s, 5, 0).b, wb.styleAt(s, 3, 0).b, wb.styleAt(s, 3, 1).b], [true, undefined, true]);
  assert.equal(wb.raw(s, 6, 0), '=A6*2');
  // Delete cells shifting up closes the gap again.
  A.deleteCellsShift('up');
  assert.equal(wb.undoLabel(), 'Excluir Células');
  assert.deepEqual([0, 1, 2, 3, 4].map((r) => wb.raw(s, r, 0)), [1, 4, 7, 10, '=A4*2']);
  sel([g1(0, 0)]);
  A.insertCellsShift('right');
  assert.deepEqual([0, 1, 2, 3].map((c) => wb.raw(s, 0, c)), [null, 1, 2, 3]);
  A.deleteCellsShift('left');
  assert.deepEqual([0, 1, 2].map((c) => wb.raw(s, 0, c)), [1, 2, 3]);
  // Columns: the span of the current range.
  sel([g1(0, 1, 0, 2)]);
  A.insertCols();
  assert.deepEqual([wb.undoLabel(), wb.raw(s, 0, 3), g.sel.ranges], ['Inserir Colunas', 2, [colunas(1, 2)]]);
  A.deleteCols();
  assert.deepEqual([wb.undoLabel(), wb.raw(s, 0, 1)], ['Excluir Colunas', 2]);
});

test('inserir células sem espaço é recusado com mensagem e nada muda', () => {
  const { A, app, wb, s, g, sel } = montar();
  escrever(g, LAST_ROW, 0, [['fim']]);
  sel([g1(0, 0)]);
  const antes = retrato(wb, s);
  assert.equal(A.insertCellsShift('down'), false);
  assert.match(app.alertas[0], /Não há espaço/);
  assert.equal(retrato(wb, s), antes);
});

test('ocultar, reexibir pelos vizinhos, tamanhos e autoajuste', () => {
  const { A, wb, s, g, sel } = montar();
  sel([colunas(2, 2)]);
  A.hideSelected('col', true);
  assert.equal(s.colW.isHidden(2), true);
  // Columns B and D selected show the hidden C between them.
  sel([colunas(1, 1), colunas(3, 3)]);
  A.hideSelected('col', false);
  assert.equal(s.colW.isHidden(2), false);
  A.setSize('col', [1, 3], 100);
  assert.deepEqual([s.colW.sizeOf(1), s.colW.sizeOf(3), wb.undoLabel()], [100, 100, 'Largura da Coluna']);
  A.setSize('row', [4], 0);
  assert.equal(s.rowH.isHidden(4), true);
  A.setSize('row', [4], 30);
  assert.deepEqual([s.rowH.isHidden(4), s.rowH.sizeOf(4), s.rowH.manual.has(4), wb.undoLabel()], [false, 30, true, 'Altura da Linha']);
  // Autofit: an empty column returns to 64 pixels; a text column fits its widest text (7 px a character + 8).
  escrever(g, 0, 1, [['Honorários advocatícios']]);
  A.autofit('col', [1, 3]);
  assert.deepEqual([s.colW.sizeOf(1), s.colW.sizeOf(3), wb.undoLabel()], [23 * 7 + 8, 64, 'Autoajuste']);
  // From a menu: whole rows fit the used columns only.
  A.setSize('col', [1, 2, 9], 100);
  sel([linhas(0, 0)]);
  A.autofitCols();
  assert.deepEqual([1, 2, 9].map((c) => s.colW.sizeOf(c)), [23 * 7 + 8, 100, 100]);
  // Rows: the hand size is forgotten; a larger font needs a taller row.
  wb.tx('Teste', () => wb.patchStyle(s, [g1(4, 0)], { fs: 20 }));
  A.autofit('row', [4]);
  assert.deepEqual([s.rowH.sizeOf(4), s.rowH.manual.has(4)], [36, false]);
});

test('quebra de texto: a linha cresce ao digitar e ao estreitar a coluna, mas não se foi dimensionada à mão', () => {
  const { A, wb, s, sel } = montar();
  sel([g1(0, 0, 1, 0)]);
  A.applyStyle({ wrap: true });
  // 64 px wide minus 6: 8 characters a line at 7 px each.
  A.commitCell(s, 0, 0, 'processo trabalhista');
  assert.equal(s.rowH.sizeOf(0), 20 * 3 - 2);
  A.setSize('col', [0], 200);
  assert.equal(s.rowH.sizeOf(0), 20);
  A.setSize('row', [1], 25);
  A.commitCell(s, 1, 0, 'processo trabalhista');
  assert.equal(s.rowH.sizeOf(1), 25);
  A.setSize('col', [0], 64);
  assert.deepEqual([s.rowH.sizeOf(0), s.rowH.sizeOf(1)], [58, 25]);
});

test('quebra de texto vinda do estilo da coluna ou da linha: a linha acompanha a largura da coluna', () => {
  const { A, wb, s, sel } = montar();
  // 8 characters a line in a 64-pixel column, 28 in a 200-pixel one.
  wb.tx('Teste', () => wb.setContents(s, 3, 2, [['processo trabalhista']]));
  wb.tx('Teste', () => wb.setContents(s, 6, 0, [[null, 'processo trabalhista']]));
  sel([colunas(2, 2)]);
  A.applyStyle({ wrap: true });
  sel([linhas(6, 6)]);
  A.applyStyle({ wrap: true });
  assert.deepEqual([s.rowH.sizeOf(3), s.rowH.sizeOf(6)], [58, 58], 'sem entrada de estilo própria, as células quebram');
  A.setSize('col', [2], 200);
  A.setSize('col', [1], 200);
  assert.deepEqual([s.rowH.sizeOf(3), s.rowH.sizeOf(6)], [20, 20], 'coluna larga: uma linha só');
  A.setSize('col', [2], 64);
  assert.equal(s.rowH.sizeOf(3), 58, 'coluna estreita de novo: a linha volta a crescer');
});

test('quebra de texto em célula mesclada: mesclar e desfazer a mesclagem reajustam a altura da linha', async () => {
  const { A, wb, s, sel } = montar();
  sel([g1(0, 0), g1(4, 0)]);
  A.applyStyle({ wrap: true });
  A.commitCell(s, 0, 0, 'processo trabalhista');
  A.commitCell(s, 4, 0, 'processo trabalhista');
  assert.deepEqual([s.rowH.sizeOf(0), s.rowH.sizeOf(4)], [58, 58], 'numa coluna de 64 pixels, três linhas');
  // Four columns side by side: 35 characters a line.
  const casos = [
    // [selection, mode, height of row 0, height of row 4]
    [[g1(0, 0, 0, 3)], 'merge', 20, 58],
    [[g1(0, 0)], 'unmerge', 58, 58],
    [[g1(0, 0, 0, 3)], 'center', 20, 58],
    [[g1(0, 0)], 'center', 58, 58],
    [[g1(0, 0, 1, 3), g1(4, 0, 5, 3)], 'across', 20, 20],
  ];
  for (const [faixas, modo, h0, h4] of casos) {
    sel(faixas);
    await A.mergeCells(modo);
    assert.deepEqual([s.rowH.sizeOf(0), s.rowH.sizeOf(4)], [h0, h4], modo);
  }
  wb.undo();
  assert.deepEqual([s.rowH.sizeOf(0), s.rowH.sizeOf(4)], [58, 58], 'desfazer devolve as alturas com a mesclagem');
  // A row sized by hand keeps its size.
  A.setSize('row', [4], 25);
  sel([g1(4, 0, 4, 3)]);
  await A.mergeCells('merge');
  assert.equal(s.rowH.sizeOf(4), 25);
});

test('limpar conteúdo, formatos ou tudo', () => {
  const { A, wb, s, g, sel } = montar();
  escrever(g, 0, 0, [[1, 2], [3, 4]]);
  wb.tx('Teste', () => {
    wb.patchStyle(s, [linhas(0, 0)], { b: true });
    wb.patchStyle(s, [g1(1, 0, 1, 1)], { i: true });
    wb.jr.field(s, 'merges', [g1(1, 0, 1, 1)]);
  });
  sel([g1(0, 0, 1, 1)]);
  A.clearSelection('formats');
  assert.equal(wb.undoLabel(), 'Limpar Formatos');
  assert.deepEqual([wb.styleAt(s, 0, 0).b, wb.styleAt(s, 0, 5).b, wb.styleAt(s, 1, 0).i, s.merges], [undefined, true, undefined, []]);
  assert.equal(wb.raw(s, 0, 0), 1, 'o conteúdo fica');
  A.clearSelection();
  assert.deepEqual([wb.undoLabel(), wb.isEmpty(s, 0, 0)], ['Limpar', true]);
  wb.undo();
  wb.undo();
  A.clearSelection('all');
  assert.deepEqual([wb.undoLabel(), wb.isEmpty(s, 1, 1), wb.styleAt(s, 1, 1).i], ['Limpar Tudo', true, undefined]);
});

test('cada comando é um passo: desfazer volta exatamente ao estado anterior', async () => {
  const comandos = [
    ['commitCell', (A, s) => A.commitCell(s, 1, 1, 'novo')],
    ['applyBorder', (A) => A.applyBorder('thickOuter')],
    ['mergeCells', (A) => A.mergeCells('center')],
    ['insertCellsShift', (A) => A.insertCellsShift('right')],
    ['deleteCellsShift', (A) => A.deleteCellsShift('up')],
    ['insertRows', (A) => A.insertRows()],
    ['deleteCols', (A) => A.deleteCols()],
    ['setFreeze', (A) => A.setFreeze(2, 1)],
    ['clearSelection all', (A) => A.clearSelection('all')],
    ['autofit', (A) => A.autofit('col', [0, 1])],
    ['changeFontSize', (A) => A.changeFontSize(1)],
  ];
  for (const [nome, rodar] of comandos) {
    const { A, wb, s, g, sel } = montar();
    escrever(g, 0, 0, [['a', 'b', '=A1&B1'], ['c', 'd', null], [1, 2, '=SUM(A3:B3)']]);
    wb.tx('Teste', () => wb.patchStyle(s, [g1(0, 0, 0, 2)], { b: true, bg: '#ffff00' }));
    sel([g1(0, 0, 1, 1)]);
    const antes = retrato(wb, s);
    const passos = wb.jr.undoStack.length;
    await rodar(A, s);
    assert.equal(wb.jr.undoStack.length, passos + 1, `${nome}: um passo`);
    assert.notEqual(retrato(wb, s), antes, `${nome}: mudou algo`);
    wb.undo();
    assert.equal(retrato(wb, s), antes, `${nome}: desfeito`);
  }
});

test('o que os comandos fazem volta igual depois de gravar e ler o XLSX', async () => {
  const [{ writeXlsx }, { readXlsx }, { BookModel }] = await Promise.all([
    import('./arquivos/gravarXlsx.js'), import('./arquivos/lerXlsx.js'), import('./livro.js'), import('./funcoes/index.js')]);
  const { A, wb, s, sel } = montar();
  A.commitCell(s, 0, 0, 'Honorários de sucumbência');
  A.commitCell(s, 1, 0, '1234,5');
  sel([g1(0, 0, 0, 2)]);
  await A.mergeCells('center');
  sel([g1(1, 0, 2, 1)]);
  A.applyBorder('thickOuter', '#C00000');
  A.toggleCurrency();
  A.changeFontSize(1);
  A.toggleStyle('i');
  sel([g1(3, 0)]);
  A.applyStyle({ wrap: true });
  A.commitCell(s, 3, 0, 'texto longo que quebra em várias linhas');
  A.setSize('col', [2], 90);
  A.setSize('row', [5], 33);
  A.hideSelected('row', true);
  const lido = new BookModel();
  await readXlsx(lido, await writeXlsx(wb));
  const [f] = lido.sheets;
  const retratoDe = (book, folha) => ({
    mesclas: folha.merges,
    estilos: [[0, 0], [1, 0], [1, 1], [2, 1], [3, 0], [1, 2]].map(([r, c]) => book.styleAt(folha, r, c)),
    tamanhos: [folha.colW.sizeOf(2), folha.rowH.sizeOf(3), folha.rowH.sizeOf(5), folha.rowH.isHidden(3)],
  });
  assert.deepEqual(retratoDe(lido, f), retratoDe(wb, s));
});
