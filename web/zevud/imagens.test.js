// The size a picture file declares, read before the web view decodes it,
// on files made by ImageMagick; and the size a picture is inserted at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cabecalhoImagem, pngInteiro, tamanhoInserido, MAX_PIXELS } from './imagens.js';
import { bytesImagem } from './testes/imagensTeste.js';

test('o cabeçalho de PNG e JPEG diz o tipo e o tamanho, sem decodificar', () => {
  const casos = [
    ['foto-4000x3000.jpg', { tipo: 'image/jpeg', w: 4000, h: 3000 }],
    ['largo-2500x1000.png', { tipo: 'image/png', w: 2500, h: 1000 }],
    ['transparente-3200x2000.png', { tipo: 'image/png', w: 3200, h: 2000 }],
    ['timbrado-a4-300dpi.jpg', { tipo: 'image/jpeg', w: 2480, h: 3508 }],
    ['enorme-30000x30000.png', { tipo: 'image/png', w: 30000, h: 30000 }],
  ];
  for (const [nome, esperado] of casos) assert.deepEqual(cabecalhoImagem(new Uint8Array(bytesImagem(nome))), esperado, nome);
  assert.ok(30000 * 30000 > MAX_PIXELS && 6000 * 4000 < MAX_PIXELS);
  assert.equal(cabecalhoImagem(new TextEncoder().encode('isto não é uma imagem')), null);
  assert.equal(cabecalhoImagem(new Uint8Array([0x89, 0x50])), null);
});

test('um PNG cortado ou com pedaços além do fim não conta como inteiro', () => {
  const inteiro = new Uint8Array(bytesImagem('largo-2500x1000.png'));
  assert.equal(pngInteiro(inteiro), true);
  assert.equal(pngInteiro(new Uint8Array(bytesImagem('transparente-3200x2000.png'))), true);
  assert.equal(pngInteiro(new Uint8Array(bytesImagem('corrompida.png'))), false);
  assert.equal(pngInteiro(inteiro.subarray(0, inteiro.length - 12)), false, 'sem o pedaço final');
  assert.equal(pngInteiro(inteiro.subarray(0, 8)), false);
});

test('tamanho inserido: no máximo a coluna de texto; no cabeçalho no máximo 260 x 140', () => {
  const casos = [
    [[2000, 1500, 605, false], { w: 605, h: 454 }],
    [[400, 300, 605, false], { w: 400, h: 300 }],
    [[800, 400, 605, true], { w: 260, h: 130 }],
    [[300, 600, 605, true], { w: 70, h: 140 }],
    [[100, 4000, 605, true], { w: 10, h: 140 }],
    [[200, 100, 605, true], { w: 200, h: 100 }],
  ];
  for (const [[nw, nh, coluna, cabecalho], esperado] of casos) {
    assert.deepEqual(tamanhoInserido(nw, nh, coluna, cabecalho), esperado, `${nw}x${nh}${cabecalho ? ' no cabeçalho' : ''}`);
  }
});
