// The function library in a browser's JavaScript engine (its collator, its
// number formatting and its call stack are not Node's): the whole
// cross-check table gives there what it gives in Node (to the last bits
// of the platform's mathematical functions).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { readFileSync } from 'node:fs';
import { servirWeb, abrirNavegador, abrirPagina, RAIZ } from '../../../tests/harness/navegador.js';
import { calcularCasos } from './planilha-de-teste.js';

let servidor, navegador;
before(async () => {
  servidor = await servirWeb({ pasta: join(RAIZ, 'web'), extras: { '/funcoes.html': { corpo: '<!doctype html><title>funções</title>' } } });
  navegador = await abrirNavegador();
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

test('a tabela de conferência dá no navegador o mesmo que no Node', async () => {
  const entrada = JSON.parse(readFileSync(new URL('./fixtures/casos-funcoes-i.json', import.meta.url), 'utf8'));
  const p = await abrirPagina(navegador, `${servidor.url}/funcoes.html`);
  const noNavegador = await p.evaluate(async (casos) => {
    const { calcularCasos: calcular } = await import('/vadevira/funcoes/planilha-de-teste.js');
    return calcular(casos);
  }, entrada);
  // Math.log and its relatives may differ in the last bit between engines.
  const noNode = calcularCasos(entrada);
  const diferentes = entrada.casos.filter((c, i) => {
    const [a, b] = [noNavegador[i], noNode[i]];
    if (typeof a === 'number' && typeof b === 'number') return Math.abs(a - b) > 1e-13 * Math.max(Math.abs(a), Math.abs(b));
    return JSON.stringify(a) !== JSON.stringify(b);
  }).map((c) => c.f);
  assert.deepEqual(diferentes, []);
  assert.deepEqual(p.erros, []);
  await p.close();
});
