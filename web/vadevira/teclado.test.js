// The spreadsheet's keyboard map on both platform columns, and that the
// grid's hook takes every mapped key but runs only actions that exist.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { acaoDaTecla, criarTeclado } from './teclado.js';

const tecla = (key, mods = '', code = '') => ({
  key, code, ctrlKey: mods.includes('c'), metaKey: mods.includes('m'), shiftKey: mods.includes('s'), altKey: mods.includes('a'),
});

test('mapa de teclas: Windows/Linux e macOS', () => {
  // [event, macOS, action]
  const casos = [
    // The letters that differ by platform.
    [tecla('n', 'c'), false, 'bold'], [tecla('N', 'c'), false, 'bold'], [tecla('n', 'm'), true, 'newBook'],
    [tecla('b', 'c'), false, 'save'], [tecla('b', 'm'), true, 'bold'],
    [tecla('s', 'c'), false, 'underline'], [tecla('s', 'm'), true, 'save'], [tecla('S', 'ms'), true, 'saveAs'],
    [tecla('u', 'c'), false, 'replace'], [tecla('u', 'm'), true, 'underline'], [tecla('h', 'm'), true, 'replace'],
    [tecla('i', 'c'), false, 'italic'], [tecla('i', 'm'), true, 'italic'],
    [tecla('o', 'c'), false, 'newBook'], [tecla('o', 'm'), true, 'openPage'],
    [tecla('a', 'c'), false, 'openPage'], [tecla('a', 'm'), true, 'selectAll'], [tecla('t', 'c'), false, 'selectAll'], [tecla('t', 'm'), true, null],
    [tecla('p', 'c'), false, 'printPage'], [tecla('p', 'm'), true, 'printPage'],
    [tecla('l', 'c'), false, 'find'], [tecla('L', 'cs'), false, 'toggleFilter'], [tecla('f', 'm'), true, 'find'], [tecla('F', 'ms'), true, 'toggleFilter'],
    [tecla('f', 'c'), false, null], [tecla('l', 'm'), true, null],
    [tecla('X', 'ms'), true, 'strike'], [tecla('x', 'c'), false, null],
    [tecla('z', 'c'), false, 'undo'], [tecla('Z', 'ms'), true, 'redo'], [tecla('y', 'c'), false, 'redo'], [tecla('r', 'c'), false, 'redo'], [tecla('r', 'm'), true, null],
    [tecla('d', 'c'), false, 'fillDown'], [tecla('k', 'm'), true, 'hyperlink'],
    // Ctrl+5 strikes through; with Shift it is the percent format, whatever the layout writes for it.
    [tecla('5', 'c', 'Digit5'), false, 'strike'], [tecla('5', 'm', 'Digit5'), true, null],
    [tecla('%', 'cs', 'Digit5'), false, 'fmtPercent'], [tecla('5', 'cs', 'Digit5'), false, 'fmtPercent'],
    [tecla('$', 'cs', 'Digit4'), false, 'fmtCurrency'], [tecla('!', 'cs', 'Digit1'), false, 'fmtThousands'],
    [tecla('1', 'c', 'Digit1'), false, 'formatCellsDialog'],
    [tecla('9', 'c', 'Digit9'), false, 'hideRows'], [tecla('0', 'm', 'Digit0'), true, 'hideCols'],
    [tecla('(', 'cs', 'Digit9'), false, 'unhideRows'], [tecla(')', 'cs', 'Digit0'), false, 'unhideCols'],
    [tecla('+', 'cs', 'Equal'), false, 'insertCellsDialog'], [tecla('-', 'c', 'Minus'), false, 'deleteCellsDialog'],
    [tecla('`', 'c'), false, 'showFormulas'], [tecla("'", 'c'), false, 'showFormulas'], [tecla("'", 'm'), true, null],
    [tecla(';', 'c'), false, 'insertDate'], [tecla(':', 'cs', 'Semicolon'), false, 'insertTime'],
    // Without Ctrl.
    [tecla('F5'), false, 'gotoDialog'], [tecla('F12'), false, 'saveAs'], [tecla('F3', 's'), false, 'insertFn'], [tecla('F3'), false, null],
    [tecla('=', 'a', 'Equal'), false, 'autoSum'],
    [tecla('b'), false, null], [tecla('b', 'ca'), false, null], [tecla('b', 'c'), true, null], [tecla('ArrowDown', 'c'), false, null],
  ];
  for (const [e, mac, acao] of casos) assert.equal(acaoDaTecla(e, mac), acao, JSON.stringify([e, mac]));
});

test('o gancho da grade fica com toda tecla do mapa, mas só executa as ações que existem', async () => {
  const feitos = [];
  let depois = 0;
  const gancho = criarTeclado({ save: () => feitos.push('save') }, false, () => { depois++; });
  assert.equal(gancho(tecla('b', 'c')), true);
  assert.equal(gancho(tecla('-', 'c')), true, 'tecla de uma parte ainda não construída: tomada e inerte');
  assert.equal(gancho(tecla('ArrowDown', 'c')), false, 'fora do mapa: segue para a navegação da grade');
  await new Promise((r) => setTimeout(r, 0));
  assert.deepEqual(feitos, ['save']);
  assert.equal(depois, 1);
});
