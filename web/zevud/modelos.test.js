// Template names: what reaches the template folder as a file name, and the
// name proposed when a document is saved as a template.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanTemplateName, nomeProposto, nomeValido, pngDataUrl } from './modelos.js';

test('cleanTemplateName: só fica um nome de arquivo dentro da pasta de modelos', () => {
  const longo = 'Procuração ad judicia et extra '.repeat(4);
  const casos = [
    ['  Contrato: cliente/2024.  ', 'Contrato cliente 2024'],
    ['...', ''],
    ['. . .', ''],
    ['..', ''],
    ['../../.bashrc', '.. .. .bashrc'],
    ['..\\..\\segredo', '.. .. segredo'],
    ['a\u0000b\u0007c\u001fd\te\nf', 'a b c d e f'],
    ['   \t  ', ''],
    ['Papel*timbrado?<novo>|"x"', 'Papel timbrado novo x'],
    ['Petição inicial', 'Petição inicial'],
    ['a'.repeat(81), 'a'.repeat(80)],
    // Cut at 80, the end must not be left with a dot or a blank.
    [`${'b'.repeat(79)}. fim`, 'b'.repeat(79)],
    [longo, longo.slice(0, 80).trimEnd()],
  ];
  for (const [entrada, esperado] of casos) {
    const limpo = cleanTemplateName(entrada);
    assert.equal(limpo, esperado, JSON.stringify(entrada));
    assert.ok(!/[\\/]/.test(limpo) && limpo !== '.' && limpo !== '..', JSON.stringify(entrada));
    if (limpo) assert.ok(nomeValido(limpo));
  }
  // A name that needs cleaning is not a stored name (padrao.txt, a tile's data-name).
  for (const cru of ['../x', 'a/b', ' x', 'x.', '', null, 7]) assert.equal(nomeValido(cru), false, String(cru));
});

test('nomeProposto: documentos sem nome propõem "Papel timbrado"', () => {
  for (const [titulo, esperado] of [
    ['Documento3', 'Papel timbrado'],
    ['Documento', 'Papel timbrado'],
    ['Documento12', 'Papel timbrado'],
    ['Contrato', 'Contrato'],
    ['Documento de João', 'Documento de João'],
  ]) assert.equal(nomeProposto(titulo), esperado, titulo);
});

test('pngDataUrl converte em pedaços sem estourar a pilha', () => {
  const bytes = new Uint8Array(300_000);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31) & 255;
  const url = pngDataUrl(bytes);
  assert.ok(url.startsWith('data:image/png;base64,'));
  assert.deepEqual(Buffer.from(url.split(',')[1], 'base64'), Buffer.from(bytes));
});
