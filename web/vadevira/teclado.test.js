// The spreadsheet's keyboard map on both platform columns, and that the
// grid's hook takes only keys whose command exists.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { acaoDaTecla, criarTeclado } from './teclado.js';

const tecla = (key, mods = '') => ({
  key, ctrlKey: mods.includes('c'), metaKey: mods.includes('m'), shiftKey: mods.includes('s'), altKey: mods.includes('a'),
});

test('mapa de teclas: Windows/Linux e macOS', () => {
  const casos = [
    [tecla('n', 'c'), false, 'bold'],
    [tecla('N', 'c'), false, 'bold'],
    [tecla('b', 'c'), false, 'save'],
    [tecla('s', 'c'), false, 'underline'],
    [tecla('i', 'c'), false, 'italic'],
    [tecla('o', 'c'), false, 'newBook'],
    [tecla('a', 'c'), false, 'open'],
    [tecla('z', 'c'), false, 'undo'],
    [tecla('y', 'c'), false, 'redo'],
    [tecla('r', 'c'), false, 'redo'],
    [tecla('F12'), false, 'saveAs'],
    [tecla('9', 'c'), false, 'hideRows'],
    [tecla('0', 'm'), true, 'hideCols'],
    [tecla('(', 'cs'), false, 'unhideRows'],
    [tecla(')', 'cs'), false, 'unhideCols'],
    [tecla('b', 'm'), true, 'bold'],
    [tecla('s', 'm'), true, 'save'],
    [tecla('s', 'ms'), true, 'saveAs'],
    [tecla('n', 'm'), true, 'newBook'],
    [tecla('z', 'ms'), true, 'redo'],
    [tecla('b', 'c'), true, null],
    [tecla('b'), false, null],
    [tecla('b', 'ca'), false, null],
    [tecla('ArrowDown', 'c'), false, null],
  ];
  for (const [e, mac, acao] of casos) assert.equal(acaoDaTecla(e, mac), acao, JSON.stringify([e, mac]));
});

test('o gancho da grade só fica com a tecla quando o comando existe', () => {
  const feitos = [];
  const gancho = criarTeclado({ save: () => feitos.push('save') });
  assert.equal(gancho(tecla('b', 'c')), true);
  assert.equal(gancho(tecla('n', 'c')), false);
  assert.deepEqual(feitos, ['save']);
});
