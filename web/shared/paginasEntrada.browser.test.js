// The built entry pages (dist/web, made by `npm run build:web`) show the
// application frame with working menus, dialogs and toast.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { servirWeb, abrirNavegador, abrirPagina } from '../../tests/harness/navegador.js';

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

// The word processor's, the spreadsheet's and the presentation editor's pages
// have their own frames (their ciclo and casca browser tests).

// The PDF page has its own frame (web/pdf tests it); here only what all four share.
test('a página do PDF mostra a moldura com o tema do programa', async () => {
  const p = await abrirPagina(navegador, `${servidor.url}/pdf.html`);
  await p.waitForSelector('#app .titlebar');
  assert.equal(await p.evaluate(() => document.getElementById('app').className), 'app-pdf');
  assert.equal(await p.title(), 'Documento - Corvalindo PDF e Selarium');
  for (const seletor of ['.titlebar .qat', '#cmdSearch', '#tabs .tab.file', '#ribbon .panel.active .group', '.statusbar', '#toast']) {
    assert.equal(await p.locator(seletor).first().isVisible(), true, seletor);
  }
  assert.equal(await p.evaluate(() => document.querySelector('.titlebar').getBoundingClientRect().height), 32);
  assert.deepEqual(p.erros, []);
  await p.close();
});

test('todo controle visível das páginas de entrada tem ícone desenhado ou rótulo', async () => {
  for (const pagina of ['slide.html', 'pdf.html']) {
    const p = await abrirPagina(navegador, `${servidor.url}/${pagina}`);
    await p.waitForSelector('#app .titlebar');
    const vazios = await p.evaluate(() => {
      const visivel = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
      // A glyph drawn by the stylesheet: a pseudo-element with a border or background.
      const tracado = (el, pseudo) => {
        const e = getComputedStyle(el, pseudo);
        if (pseudo && e.content === 'none') return false;
        const borda = ['Top', 'Right', 'Bottom', 'Left'].some((l) => parseFloat(e[`border${l}Width`]) > 0 && e[`border${l}Style`] !== 'none');
        return borda || e.backgroundImage !== 'none';
      };
      const desenho = (el) => [...el.querySelectorAll('svg')].some((s) => s.childElementCount > 0 && visivel(s))
        || [...el.querySelectorAll('img')].some((i) => i.complete && i.naturalWidth > 0)
        || [el, ...el.querySelectorAll('*')].some((d) => tracado(d, '::before') || tracado(d, '::after') || (d !== el && visivel(d) && tracado(d)));
      const rotulo = (el) => (el.innerText ?? '').trim() !== '' || (el.labels?.length ?? 0) > 0
        || (el.getAttribute('aria-label') ?? '').trim() !== '' || (el.placeholder ?? '').trim() !== '';
      const controles = document.querySelectorAll('#app button, #app input, #app select, #app [role=button], #app .qbtn, #app .btn, #app .tab');
      return [...controles].filter(visivel).filter((el) => !desenho(el) && !rotulo(el))
        .map((el) => `${el.className || el.tagName} ${el.dataset.cmd ?? el.title ?? ''}`.trim());
    });
    assert.deepEqual(vazios, [], pagina);
    await p.close();
  }
});
