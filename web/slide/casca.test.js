// The presentation editor's quick access titles on the shared frame, where
// Ctrl+S underlines and Ctrl+B saves.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { qatPadrao } from '../shared/moldura.js'

const titulos = (html) => [...html.matchAll(/data-cmd="([^"]+)" title="([^"]*)"/g)].map((m) => [m[1], m[2]])

test('quick access titles of the presentation editor on each platform, the other programs unchanged', () => {
  for (const [programa, plataforma, esperado] of [
    ['ppt', 'Win32', [['save', 'Salvar (Ctrl+B)'], ['print', 'Imprimir (Ctrl+P)'], ['undo', 'Desfazer (Ctrl+Z)'],
      ['redo', 'Refazer (Ctrl+R)'], ['startQat', 'Apresentar do Começo (F5)']]],
    ['ppt', 'MacIntel', [['save', 'Salvar (⌘S)'], ['print', 'Imprimir (⌘P)'], ['undo', 'Desfazer (⌘Z)'],
      ['redo', 'Refazer (⌘⇧Z)'], ['startQat', 'Apresentar do Começo (F5)']]],
    ['excel', 'Linux x86_64', [['save', 'Salvar (Ctrl+S)'], ['print', 'Imprimir (Ctrl+P)'], ['undo', 'Desfazer (Ctrl+Z)'], ['redo', 'Refazer (Ctrl+Y)']]],
    ['excel', 'MacIntel', [['save', 'Salvar (⌘S)'], ['print', 'Imprimir (⌘P)'], ['undo', 'Desfazer (⌘Z)'], ['redo', 'Refazer (⇧⌘Z)']]],
  ]) assert.deepEqual(titulos(qatPadrao(programa, plataforma)), esperado, `${programa} ${plataforma}`)
})
