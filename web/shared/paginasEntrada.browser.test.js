// The built entry pages (dist/web, made by `npm run build:web`) show the
// application frame with working menus, dialogs and toast.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { servirWeb, abrirNavegador, abrirPagina } from '../../tests/harness/navegador.js';

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

// The word processor's and the spreadsheet's pages have their own frames
// (web/zevud/ciclo.browser.test.js, web/vadevira/ciclo.browser.test.js).
const PAGINAS = [
  ['slide.html', 'app-ppt', 'Apresentação1 - Corvalindo Slide'],
  ['pdf.html', 'app-pdf', 'Documento - Corvalindo PDF e Selarium'],
];

test('cada página de entrada mostra a moldura com menus, diálogos e aviso', async () => {
  for (const [pagina, classe, titulo] of PAGINAS) {
    const p = await abrirPagina(navegador, `${servidor.url}/${pagina}`);
    await p.waitForSelector('#app .titlebar');
    assert.equal(await p.evaluate(() => document.getElementById('app').className), classe, pagina);
    assert.equal(await p.title(), titulo, pagina);
    for (const seletor of ['.titlebar .qat', '#cmdSearch', '#tabs .tab.file', '#ribbon .panel.active .group', '.statusbar', '#toast']) {
      assert.equal(await p.locator(seletor).first().isVisible(), true, `${pagina}: ${seletor}`);
    }
    // The theme and frame stylesheets are applied.
    assert.equal(await p.evaluate(() => document.querySelector('.titlebar').getBoundingClientRect().height), 32, pagina);

    await p.click('#ribbon [data-menu=paste]');
    assert.equal(await p.locator('.popup.menu .mi').count(), 3, `${pagina}: menu`);
    await p.click('.popup .mi:has-text("Manter Somente Texto")');
    await p.waitForSelector('#toast.show');
    assert.equal(await p.textContent('#toast'), 'Colado somente o texto.', pagina);

    await p.click('#ribbon [data-cmd=find]');
    await p.waitForSelector('.overlay .dialog');
    await p.keyboard.type('prazo');
    await p.keyboard.press('Enter');
    await p.waitForFunction(() => document.getElementById('toast').textContent.includes('prazo'));
    assert.equal(await p.locator('.overlay').count(), 0, pagina);

    // The embedded substitute behind "Arial" loads from the page's own files.
    assert.equal(await p.evaluate(async () => (await document.fonts.load('16px Arial')).length), 1, pagina);
    assert.deepEqual(p.erros, [], pagina);
    await p.close();
  }
});
