import { test } from 'node:test';
import assert from 'node:assert/strict';
import { caminhoSolto, enderecosSoltos } from './soltarCaminho.js';

const EXT = ['docx', 'pdf', 'txt'];

test('caminho local do primeiro endereço aceito numa lista text/uri-list', () => {
  const casos = [
    ['file:///home/ana/Peti%C3%A7%C3%A3o%20inicial.pdf', '/home/ana/Petição inicial.pdf'],
    ['file://localhost/tmp/a.DOCX', '/tmp/a.DOCX'],
    ['# vindo do gerenciador\r\nfile:///tmp/foto.png\r\nfile:///tmp/b.txt\r\n', '/tmp/b.txt'],
    ['https://exemplo.com.br/a.pdf\nfile:///tmp/c.pdf', '/tmp/c.pdf'],
    // Another machine's share, a path with a NUL, a broken escape, no extension: none is a file to read here.
    ['file://servidor/pasta/a.pdf', null],
    ['file:///tmp/a%00.pdf', null],
    ['file:///tmp/a%E0%A4%A.pdf', null],
    ['file:///tmp/pdf', null],
    ['file:///tmp/.pdf', null],
    ['javascript:alert(1)//a.pdf', null],
    ['', null],
    [undefined, null],
  ];
  for (const [lista, esperado] of casos) assert.equal(caminhoSolto(lista, EXT), esperado, String(lista));
});

test('endereços de uma soltura: a lista quando vem, senão os endereços de arquivo do HTML', () => {
  // What WebKitGTK hands for a file dragged from a file manager: no list, a link without href.
  const html = '<a style="color: rgb(0, 0, 0); text-decoration: none;">file:///tmp/Peti%C3%A7%C3%A3o%20R&amp;D.pdf</a>';
  assert.equal(caminhoSolto(enderecosSoltos('', html), EXT), '/tmp/Petição R&D.pdf');
  assert.equal(enderecosSoltos('file:///tmp/a.pdf\r\n', html), 'file:///tmp/a.pdf\r\n');
  assert.equal(enderecosSoltos('', '<a href="file:///tmp/b.txt">b</a><a>file:///tmp/c.pdf</a>'), 'file:///tmp/b.txt\nfile:///tmp/c.pdf');
  assert.equal(enderecosSoltos(undefined, '<p>texto sem endereço</p>'), '');
  assert.equal(caminhoSolto(enderecosSoltos('', '<a href="https://exemplo.com.br/a.pdf">a.pdf</a>'), EXT), null);
});
