import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gradeFalsa, escrever } from './testes/gradeFalsa.js';
import { criarComandos } from './comandos.js';
import {
  MSG_FILTRO_VAZIO, MSG_TABELA_VAZIA, MAX_VALORES_FILTRO, TABLE_COLORS, criterioDoPopup, matchCriterion, tingir, valoresDoFiltro,
} from './filtro.js';
import { valoresVisiveis } from './dialogos.js';

const g1 = (r1, c1, r2 = r1, c2 = c1) => ({ r1, c1, r2, c2 });

function montar() {
  const g = gradeFalsa();
  const app = { wb: g.wb, grid: g, toasts: [], alertBox() {}, toast(t) { app.toasts.push(t); } };
  return { g, app, A: criarComandos(app), s: g.sheet, wb: g.wb };
}
const ocultas = (s) => [...s.rowH.fhid].sort((a, b) => a - b);

test('matchCriterion: cada operação, com números digitados como 1.234,5', () => {
  const casos = [
    // op, a, b, texto, valor, esperado
    ['equals', '1.234,5', '', '1.234,50', 1234.5, true],
    ['equals', '1234,5', '', '1234,5', 1234.5, true],
    ['equals', 'SILVA', '', 'Silva', 'Silva', true],
    ['equals', '10', '', '10', '10', true],
    ['equals', '10', '', 'dez', 'dez', false],
    ['notEquals', '1.234,5', '', '1.234,5', 1234.5, false],
    ['notEquals', 'a', '', 'b', 'b', true],
    ['contains', 'LVA', '', 'Silva', 'Silva', true],
    ['contains', 'x', '', 'Silva', 'Silva', false],
    ['notContains', 'x', '', 'Silva', 'Silva', true],
    ['begins', 'si', '', 'Silva', 'Silva', true],
    ['begins', 'va', '', 'Silva', 'Silva', false],
    ['ends', 'VA', '', 'Silva', 'Silva', true],
    ['gt', '1.234,5', '', '1.235', 1235, true],
    ['gt', '1.234,5', '', '1.234,5', 1234.5, false],
    ['gt', '1', '', 'texto', 'texto', false],
    ['gt', 'abc', '', '5', 5, false],
    ['gte', '1.234,5', '', '1.234,5', 1234.5, true],
    ['lt', '0,5', '', '0,25', 0.25, true],
    ['lt', '2.5', '', '2', 2, true],
    ['lte', '-3', '', '-3', -3, true],
    ['between', '1', '1.000', '500', 500, true],
    ['between', '1', '1.000', '1.001', 1001, false],
    ['between', '1', '', '5', 5, false],
    ['blank', '', '', '', null, true],
    ['blank', '', '', '', '', true],
    ['blank', '', '', '0', 0, false],
    ['notBlank', '', '', '0', 0, true],
    ['qualquer', 'x', '', 'y', 'y', true],
  ];
  for (const [op, a, b, texto, valor, esperado] of casos) {
    assert.equal(matchCriterion(op, a, b, texto, valor), esperado, `${op} ${a} ${b} ${texto}`);
  }
});

test('filtro: liga na região com Ctrl+Shift+L, valores escondem linhas, cresce para baixo, desfaz e refaz', () => {
  const { A, app, g, s, wb } = montar();
  escrever(g, 0, 0, [['Nome', 'Situação', 'Valor'], ['Ana', 'ativo', 1], ['Bia', 'baixado', 2], ['Caio', 'ativo', 3]]);
  for (let r = 4; r < 10; r++) escrever(g, r, 0, [[`P${r}`, 'ativo', r]]);
  g.select([g1(1, 1)]);
  A.toggleFilter();
  assert.deepEqual(s.filter, { ...g1(0, 0, 9, 2), crit: {} });
  assert.equal(wb.undoLabel(), 'Filtro');
  s.filter.crit[1] = { values: ['ativo'] };
  A.applyFilter(s);
  assert.deepEqual(ocultas(s), [2]);
  assert.equal(wb.undoLabel(), 'Filtro');
  // Rows 11 and 12 get data: the filter reaches them when applied again.
  escrever(g, 10, 0, [['Duda', 'baixado', 5], ['Edu', 'ativo', 6]]);
  A.reapplyFilter();
  assert.equal(s.filter.r2, 11);
  assert.deepEqual(ocultas(s), [2, 10]);
  wb.undo();
  assert.deepEqual([s.filter.r2, ...ocultas(s)], [9, 2]);
  wb.redo();
  assert.deepEqual([s.filter.r2, ...ocultas(s)], [11, 2, 10]);
  // An op criterion on the numbers, with a Brazilian operand.
  s.filter.crit = { 2: { op: 'gte', a: '3,5' } };
  A.applyFilter(s);
  assert.deepEqual(ocultas(s), [1, 2, 3]);
  // The statistics skip rows the filter hid.
  g.select([g1(1, 2, 11, 2)]);
  assert.equal(A.selectionStats().sum, 4 + 5 + 6 + 7 + 8 + 9 + 5 + 6);
  // Clearing: one step for the criteria, one that shows the rows.
  A.clearFilterCriteria();
  assert.deepEqual([ocultas(s), s.filter.crit], [[], {}]);
  assert.equal(wb.undoLabel(), 'Filtro');
  wb.undo();
  assert.equal(wb.undoLabel(), 'Limpar Filtro');
  assert.deepEqual(ocultas(s), [1, 2, 3]);
  wb.undo();
  assert.deepEqual(s.filter.crit, { 2: { op: 'gte', a: '3,5' } });
  wb.redo();
  wb.redo();
  // Off again: the hidden rows come back first, then the filter goes.
  s.filter.crit = { 1: { values: ['baixado'] } };
  A.applyFilter(s);
  A.toggleFilter();
  assert.deepEqual([s.filter, ocultas(s)], [null, []]);
  wb.undo();
  assert.deepEqual([Boolean(s.filter), wb.undoLabel()], [true, 'Limpar Filtro']);
  wb.undo();
  assert.deepEqual(ocultas(s), [1, 3, 4, 5, 6, 7, 8, 9, 11]);
  assert.deepEqual(app.toasts, []);
});

test('filtro: uma célula vazia só avisa; uma seleção é cortada à área usada', () => {
  const { A, app, g, s, wb } = montar();
  g.select([g1(5, 5)]);
  A.toggleFilter();
  assert.deepEqual([s.filter, app.toasts, wb.canUndo()], [null, [MSG_FILTRO_VAZIO], false]);
  escrever(g, 0, 0, [['a', 'b'], [1, 2]]);
  g.select([g1(0, 0, 1048575, 1)]);
  A.toggleFilter();
  assert.deepEqual(s.filter, { ...g1(0, 0, 1, 1), crit: {} });
  A.applyFilter(s);
  assert.deepEqual(ocultas(s), []);
});

test('valores do pop-up: ordem brasileira com números pelo valor, linhas ocultas incluídas, sem repetir; OK com tudo marcado tira o critério', () => {
  const { g, s } = montar();
  escrever(g, 0, 0, [['Item'], ['item 10'], ['Ítem 9'], ['item 2'], [null], ['abacate'], ['item 2'], ['Zebra'], ['évora']]);
  s.rowH.setFiltered(2, true);
  const f = { ...g1(0, 0, 8, 0), crit: {} };
  const valores = valoresDoFiltro(f, 0, (r, c) => g.displayText(s, r, c));
  assert.deepEqual(valores, ['', 'abacate', 'évora', 'item 2', 'Ítem 9', 'item 10', 'Zebra']);
  assert.deepEqual(criterioDoPopup({ 3: { op: 'blank' } }, 0, valores, new Set(valores)), { 3: { op: 'blank' } });
  assert.deepEqual(criterioDoPopup({ 0: { values: ['x'] } }, 0, valores, new Set(['Zebra', ''])), { 0: { values: ['', 'Zebra'] } });
  // The search: a lower-case substring; at most MAX_VALORES_FILTRO shown.
  assert.deepEqual(valoresVisiveis(valores, 'ITEM'), ['item 2', 'item 10']);
  const muitos = Array.from({ length: MAX_VALORES_FILTRO + 20 }, (_, i) => `v${i}`);
  assert.equal(valoresVisiveis(muitos, '').length, MAX_VALORES_FILTRO);
});

test('Formatar como Tabela: cabeçalho, faixas tingidas, linhas finas e o filtro; desfazer; célula vazia só avisa', () => {
  const { A, app, g, s, wb } = montar();
  assert.deepEqual(TABLE_COLORS.map((t) => t.name), ['Azul', 'Verde', 'Laranja', 'Cinza', 'Vermelho', 'Roxo']);
  assert.deepEqual([tingir('#217346', 0.85), tingir('#217346', 0.6), tingir('#4472C4', 0)], ['#deeae3', '#a6c7b5', '#4472c4']);
  escrever(g, 0, 0, [['Cliente', 'Valor'], ['Ana', 1], ['Bia', 2], ['Caio', 3]]);
  wb.tx('Teste', () => wb.patchStyle(s, [g1(2, 0)], { bg: '#ff0000', i: true }));
  g.select([g1(2, 1)]);
  A.formatAsTable('#217346');
  assert.equal(wb.undoLabel(), 'Formatar como Tabela');
  const st = (r, c) => wb.styleAt(s, r, c);
  assert.deepEqual([st(0, 1).bg, st(0, 1).fc, st(0, 1).b], ['#217346', '#ffffff', true]);
  assert.deepEqual([st(1, 0).bg, st(2, 0).bg, st(3, 1).bg], ['#deeae3', undefined, '#deeae3']);
  assert.deepEqual(st(2, 0).bb, { s: 'thin', c: '#a6c7b5' });
  assert.equal(st(2, 0).i, true);
  assert.deepEqual(s.filter, { ...g1(0, 0, 3, 1), crit: {} });
  wb.undo();
  assert.deepEqual([s.filter, st(2, 0).bg, st(0, 0).b], [null, '#ff0000', undefined]);
  g.select([g1(8, 8)]);
  assert.equal(A.formatAsTable('#4472c4'), false);
  assert.deepEqual([app.toasts, wb.canRedo()], [[MSG_TABELA_VAZIA], true]);
});
