// The Ferramentas panel in chromium: a tools module that does not load
// leaves the failure text and is tried again at the next activation; once
// the built module loads, the panel is built once from its catalogue and
// stays built, and its buttons open the module's dialog.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { abrirModuloDeTeste, RAIZ } from '../../../tests/harness/navegador.js';

let aberto;
before(async () => {
  aberto = await abrirModuloDeTeste(`
import { montarFerramentas, PAINEL_FERRAMENTAS_INICIAL } from './web/pdf/casca/ferramentas.js';
document.body.innerHTML = '<div class="panel" id="toolsPanel">' + PAINEL_FERRAMENTAS_INICIAL + '</div>';
window.montar = () => montarFerramentas(document.getElementById('toolsPanel'));
`, RAIZ);
});
after(async () => { await aberto?.fechar(); });

test('ferramentas: falha avisa e tenta de novo; com o módulo o painel é montado uma vez', async () => {
  const p = aberto.pagina;
  const painel = () => p.evaluate(() => {
    const el = document.getElementById('toolsPanel');
    return { texto: el.textContent, pronto: el.dataset.pronto ?? null, scripts: document.querySelectorAll('script[data-crvl-vendor]').length };
  });
  assert.deepEqual(await painel(), { texto: 'Carregando as ferramentas…Ferramentas', pronto: null, scripts: 0 });

  // The tools module cannot be fetched: the script fails to load.
  await p.route('**/pdf-modulo/corvalindo-pdf.js', (rota) => rota.abort());
  await p.evaluate(() => Promise.all([window.montar(), window.montar()]));
  assert.deepEqual(await painel(), {
    texto: 'Não foi possível carregar as ferramentas. Feche e abra o programa de novo.Ferramentas', pronto: null, scripts: 1,
  }, 'duas ativações ao mesmo tempo compartilham uma tentativa');
  const [script] = await p.evaluate(() => [...document.querySelectorAll('script[data-crvl-vendor]')].map((s) => [s.getAttribute('src'), s.dataset.crvlVendor]));
  assert.deepEqual(script, ['pdf-modulo/corvalindo-pdf.js', 'pdf-modulo/vendor/']);
  await p.evaluate(() => window.montar());
  assert.equal((await painel()).scripts, 2, 'a falha foi esquecida: a próxima ativação tenta de novo');

  // The built module: its catalogue becomes buttons, once; groups without a tool are left out.
  await p.unroute('**/pdf-modulo/corvalindo-pdf.js');
  await p.evaluate(() => window.montar());
  const pronto = await painel();
  assert.equal(pronto.pronto, '1');
  assert.equal(pronto.scripts, 3);
  assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('#toolsPanel .group-label')].map((g) => g.textContent)), ['Conferir PDF', 'Organizar PDF', 'Editar PDF', 'Converter para e de PDF']);
  assert.equal(await p.evaluate(() => document.querySelectorAll('#toolsPanel [data-local]').length), 26);
  await p.evaluate(() => window.montar());
  assert.deepEqual(await painel(), pronto, 'um painel pronto não é refeito');

  // A button opens its tool in the module's dialog.
  await p.click('#toolsPanel [data-local="numerar-folhas"]');
  assert.equal(await p.textContent('.crvl-dlg[open] .crvl-dlg-t'), 'Numerar folhas dos autos');
});
