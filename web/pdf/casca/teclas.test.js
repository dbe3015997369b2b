// The PDF page's key table: which action each key press asks for, on
// Windows and Linux (Ctrl) and on a Mac (⌘), with and without a document.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { acaoDaTecla, ehImprimir } from './teclas.js';

// [description, key event, options, expected action]
const CASOS = [
  ['Ctrl+W fecha', { key: 'w', ctrlKey: true }, {}, 'fecharDoc'],
  ['Ctrl+Shift+W não', { key: 'W', ctrlKey: true, shiftKey: true }, {}, null],
  ['Ctrl+Tab', { key: 'Tab', ctrlKey: true }, {}, 'abaSeguinte'],
  ['Ctrl+Shift+Tab', { key: 'Tab', ctrlKey: true, shiftKey: true }, {}, 'abaAnterior'],
  ['no Mac Ctrl+Tab continua Ctrl', { key: 'Tab', ctrlKey: true }, { mac: true }, 'abaSeguinte'],
  ['no Mac ⌘+Tab não é da página', { key: 'Tab', metaKey: true }, { mac: true }, null],
  ['Ctrl+F', { key: 'f', ctrlKey: true }, {}, 'find'],
  ['Ctrl+A abre arquivo', { key: 'a', ctrlKey: true }, {}, 'open'],
  ['Ctrl+A com Caps Lock', { key: 'A', ctrlKey: true }, {}, 'open'],
  ['Ctrl+O não no Windows', { key: 'o', ctrlKey: true }, {}, null],
  ['⌘O no Mac', { key: 'o', metaKey: true }, { mac: true }, 'open'],
  ['⌘A no Mac também', { key: 'a', metaKey: true }, { mac: true }, 'open'],
  ['Ctrl+A no Mac não', { key: 'a', ctrlKey: true }, { mac: true }, null],
  ['Ctrl+B salva cópia', { key: 'b', ctrlKey: true }, {}, 'saveAs'],
  ['⌘S no Mac', { key: 's', metaKey: true }, { mac: true }, 'saveAs'],
  ['Ctrl+S não no Windows', { key: 's', ctrlKey: true }, {}, null],
  ['Ctrl++', { key: '+', ctrlKey: true, shiftKey: true }, {}, 'ampliar'],
  ['Ctrl+=', { key: '=', ctrlKey: true }, {}, 'ampliar'],
  ['Ctrl+-', { key: '-', ctrlKey: true }, {}, 'reduzir'],
  ['Ctrl+_', { key: '_', ctrlKey: true, shiftKey: true }, {}, 'reduzir'],
  ['Ctrl+0', { key: '0', ctrlKey: true }, {}, 'largura'],
  ['AltGr (Ctrl+Alt) não é atalho', { key: 'w', ctrlKey: true, altKey: true }, {}, null],
  ['PageDown com documento', { key: 'PageDown' }, { documento: true }, 'descer'],
  ['Espaço com documento', { key: ' ' }, { documento: true }, 'descer'],
  ['Shift+Espaço', { key: ' ', shiftKey: true }, { documento: true }, 'subir'],
  ['PageUp', { key: 'PageUp' }, { documento: true }, 'subir'],
  ['Home', { key: 'Home' }, { documento: true }, 'inicio'],
  ['End', { key: 'End' }, { documento: true }, 'fim'],
  ['Espaço sem documento', { key: ' ' }, {}, null],
  ['End sem documento', { key: 'End' }, {}, null],
  ['Alt+End', { key: 'End', altKey: true }, { documento: true }, null],
  ['Ctrl+End', { key: 'End', ctrlKey: true }, { documento: true }, null],
  ['uma letra sozinha', { key: 'a' }, { documento: true }, null],
];

test('tabela de teclas', () => {
  for (const [descricao, evento, opcoes, esperado] of CASOS) {
    assert.equal(acaoDaTecla(evento, opcoes), esperado, descricao);
  }
});

test('Ctrl+P (⌘P no Mac) imprime com ou sem Shift, nunca com Alt', () => {
  const casos = [
    [{ key: 'p', ctrlKey: true }, {}, true],
    [{ key: 'P', ctrlKey: true, shiftKey: true }, {}, true],
    [{ key: 'p', ctrlKey: true, altKey: true }, {}, false],
    [{ key: 'p', metaKey: true }, { mac: true }, true],
    [{ key: 'p', ctrlKey: true }, { mac: true }, false],
    [{ key: 'p' }, {}, false],
  ];
  for (const [evento, opcoes, esperado] of casos) assert.equal(ehImprimir(evento, opcoes), esperado, JSON.stringify(evento));
});
