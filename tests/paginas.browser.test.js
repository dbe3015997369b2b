import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { servirWeb, abrirNavegador, abrirPagina } from './harness/navegador.js';

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

test('cada página de entrada carrega com o nome do programa e sem erros', async () => {
  const casos = [
    ['index.html', 'Corvalindo Zevud'],
    ['vadevira.html', 'Corvalindo Vadevira'],
    ['slide.html', 'Corvalindo Slide'],
    ['pdf.html', 'Corvalindo PDF e Selarium'],
  ];
  for (const [pagina, nome] of casos) {
    const p = await abrirPagina(navegador, `${servidor.url}/${pagina}`);
    assert.ok((await p.title()).endsWith(nome), pagina);
    await p.waitForFunction(() => document.getElementById('app')?.textContent.length > 0);
    assert.deepEqual(p.erros, [], pagina);
    await p.close();
  }
});
