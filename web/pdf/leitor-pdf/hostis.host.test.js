// The crafted PDF files inside the real web view: a page in the test build of
// the host reads each one with the object reader, whose stack there differs
// from Node's, and reports what it got; every file must end in the expected
// result or ErroAssinatura, never a stack overflow or a hang.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from '../../../tests/host/paginaHost.js';
import { CASOS_HOSTIS } from './hostis.js';
import { removerPasta } from '../../../tests/host/programa.js';

const ENTRADA = `
import { CASOS_HOSTIS, lerCaso } from './web/pdf/leitor-pdf/hostis.js';
const obtidos = {};
for (const caso of CASOS_HOSTIS) obtidos[caso.nome] = lerCaso(caso);
console.info('resultado: ' + JSON.stringify(obtidos));
`;

let raiz;
let obtidos;

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-pdf-hostis-'));
  obtidos = await resultadoDePagina(raiz, ENTRADA, { ms: 180000 });
});

after(() => {
  if (raiz) removerPasta(raiz);
});

test('no web view, cada PDF forjado termina no resultado certo ou em ErroAssinatura', () => {
  assert.deepEqual(Object.keys(obtidos), CASOS_HOSTIS.map((c) => c.nome));
  for (const caso of CASOS_HOSTIS) assert.deepEqual(obtidos[caso.nome], caso.esperado, caso.nome);
});
