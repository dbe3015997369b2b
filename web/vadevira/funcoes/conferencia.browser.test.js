// The workbook of the cross-check computed in a browser's JavaScript engine
// (its collator, regular expressions and Unicode tables are not Node's):
// every result equals Node's (numbers to the last few bits, where the two
// engines' powers may differ).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { readFileSync } from 'node:fs';
import { servirWeb, abrirNavegador, abrirPagina, RAIZ } from '../../../tests/harness/navegador.js';
import { livro, endereco, mostrar } from './testes/livro.js';

const casos = JSON.parse(readFileSync(new URL('./fixtures/casos-funcoes-ii.json', import.meta.url), 'utf8'));

let servidor, navegador;
before(async () => {
  servidor = await servirWeb({ pasta: join(RAIZ, 'web'), extras: { '/funcoes.html': { corpo: '<!doctype html><title>funções</title>' } } });
  navegador = await abrirNavegador();
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

// Runs in Node and in the page alike: the values of the cases, errors as text.
async function calcularCasos({ dados, formulas }, { livro, endereco, mostrar }) {
  const e = livro(dados, ['Planilha1', 'Minha planilha']);
  e.batch(() => formulas.forEach((f, i) => e.setCellContents(endereco(e, `L${i + 1}`), f)));
  return formulas.map((f, i) => mostrar(e.getCellValue(endereco(e, `L${i + 1}`))));
}

test('as fórmulas da conferência dão no navegador o mesmo que no Node', async () => {
  const p = await abrirPagina(navegador, `${servidor.url}/funcoes.html`);
  const noNavegador = await p.evaluate(async ({ casos, fonte }) => {
    const apoio = await import('/vadevira/funcoes/testes/livro.js');
    return new Function(`return (${fonte})`)()(casos, apoio);
  }, { casos, fonte: calcularCasos.toString() });
  const noNode = await calcularCasos(casos, { livro, endereco, mostrar });
  const diferentes = [];
  casos.formulas.forEach((f, i) => {
    const [a, b] = [noNavegador[i], noNode[i]];
    const igual = typeof a === 'number' && typeof b === 'number' ? Math.abs(a - b) <= 1e-12 * Math.max(1, Math.abs(b)) : a === b;
    if (!igual) diferentes.push(`${f}: ${a} no navegador, ${b} no Node`);
  });
  assert.deepEqual(diferentes, []);
  assert.deepEqual(p.erros, []);
  await p.close();
});
