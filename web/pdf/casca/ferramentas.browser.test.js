// The Ferramentas panel in chromium: a tools module that does not load
// leaves the failure text and is tried again at the next activation; once
// the module is there the panel is built once and stays built.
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

  // The served folder has no tools module: the script fails to load.
  await p.evaluate(() => Promise.all([window.montar(), window.montar()]));
  assert.deepEqual(await painel(), {
    texto: 'Não foi possível carregar as ferramentas. Feche e abra o programa de novo.Ferramentas', pronto: null, scripts: 1,
  }, 'duas ativações ao mesmo tempo compartilham uma tentativa');
  const [script] = await p.evaluate(() => [...document.querySelectorAll('script[data-crvl-vendor]')].map((s) => [s.getAttribute('src'), s.dataset.crvlVendor]));
  assert.deepEqual(script, ['pdf-modulo/corvalindo-pdf.js', 'pdf-modulo/vendor/']);
  await p.evaluate(() => window.montar());
  assert.equal((await painel()).scripts, 2, 'a falha foi esquecida: a próxima ativação tenta de novo');

  // The module present: its catalogue becomes buttons, once.
  await p.evaluate(() => {
    window.CorvalindoPdf = {
      catalogo: [{ titulo: 'Organizar', itens: [['juntar', 'j', 'Juntar', 'Junta PDFs'], ['girar', 'g', 'Girar', 'Gira']] }],
      mapa: { juntar: {}, girar: {} },
    };
  });
  await p.evaluate(() => window.montar());
  assert.deepEqual(await painel(), { texto: 'Juntar PDFsGirarOrganizar', pronto: '1', scripts: 2 });
  await p.evaluate(() => { window.CorvalindoPdf.catalogo = []; return window.montar(); });
  assert.equal((await painel()).texto, 'Juntar PDFsGirarOrganizar', 'um painel pronto não é refeito');
});
