// Pictures in WebKitGTK, the web view users run: readImage on files made by
// ImageMagick in a page of the test build of the host (a large photo
// scaled to JPEG, a small PNG kept, transparency kept as PNG, a corrupt
// file and a tiny PNG declaring 30000 x 30000 pixels refused in Portuguese
// with the page still answering), and the dialogs' text fields keeping a
// typed decimal comma.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from './paginaHost.js';
import { pastaImagens } from '../../web/zevud/testes/imagensTeste.js';
import { removerPasta } from './programa.js';

const ARQUIVOS = ['foto-4000x3000.jpg', 'largo-2500x1000.png', 'transparente-3200x2000.png', 'corrompida.png', 'enorme-30000x30000.png'];

const ENTRADA = `
import { readImage } from './web/zevud/imagens.js';
import { parseNumber } from './web/zevud/dialogosFormatacao.js';
import { dialog } from './web/shared/uiComum.js';
const r = {};
for (const nome of ${JSON.stringify(ARQUIVOS)}) {
  const bytes = new Uint8Array(await (await fetch(nome)).arrayBuffer());
  try {
    const img = await readImage(new File([bytes], nome, { type: nome.endsWith('.png') ? 'image/png' : 'image/jpeg' }));
    const igual = img.src.slice(img.src.indexOf(',') + 1) === btoa(Array.from(bytes, (b) => String.fromCharCode(b)).join(''));
    r[nome] = { tipo: img.src.slice(5, img.src.indexOf(';')), nw: img.nw, nh: img.nh, igual };
  } catch (e) {
    r[nome] = { erro: e.message };
  }
}
// A dialog's number field typed with a decimal comma.
const resposta = dialog({ title: 'Fonte', fields: [{ id: 'tamanho', label: 'Tamanho:', value: '11' }] });
const campo = document.querySelector('[data-campo="tamanho"]');
campo.focus();
campo.select();
document.execCommand('insertText', false, '10,5');
document.querySelector('.overlay .ok').click();
const lido = await resposta;
r.campo = { texto: lido.tamanho, numero: parseNumber(lido.tamanho) };
console.info('resultado: ' + JSON.stringify(r));
`;

test('readImage no WebKitGTK: reduz, mantém, preserva transparência e recusa em português; o campo guarda a vírgula', { timeout: 180000 }, async () => {
  const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-imagens-host-'));
  try {
    const imagens = pastaImagens();
    const r = await resultadoDePagina(pasta, ENTRADA, {
      identificador: 'quorvane.zevud',
      arquivos: ARQUIVOS.map((n) => join(imagens, n)),
      ms: 120000,
    });
    assert.deepEqual(r, {
      'foto-4000x3000.jpg': { tipo: 'image/jpeg', nw: 2000, nh: 1500, igual: false },
      'largo-2500x1000.png': { tipo: 'image/png', nw: 2500, nh: 1000, igual: true },
      'transparente-3200x2000.png': { tipo: 'image/png', nw: 2000, nh: 1250, igual: false },
      'corrompida.png': { erro: 'Imagem inválida. Use um arquivo PNG ou JPG.' },
      'enorme-30000x30000.png': { erro: 'Imagem grande demais (30.000 × 30.000 pixels). Use uma imagem de até 100 megapixels.' },
      campo: { texto: '10,5', numero: 10.5 },
    });
  } finally {
    removerPasta(pasta);
  }
});
