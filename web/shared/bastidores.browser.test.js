// The "Arquivo" view of the three editors in chromium, on their built pages:
// while it covers the document, nothing typed, pasted or committed by an
// input method reaches the document behind it, not even after a script
// gives the document its focus back; Escape leaves it and the document
// takes keys again where it was.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js';
import { abrirZevud } from '../zevud/testes/janelaZevud.js';
import { abrirVadevira } from '../vadevira/testes/janelaVadevira.js';

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

// Each program: how its page opens with some text being edited, the
// element that holds the focus while it is edited, and what its document holds.
const PROGRAMAS = [
  {
    nome: 'texto',
    abrir: async (ctx) => {
      const p = await abrirZevud(ctx, `${servidor.url}/index.html`);
      await p.keyboard.type('PROCURAÇÃO AD JUDICIA');
      return p;
    },
    campo: '.ProseMirror',
    ler: (p) => p.evaluate(() => document.querySelector('.ProseMirror').innerText.trim()),
  },
  {
    nome: 'planilha',
    abrir: async (ctx) => {
      const p = await abrirVadevira(ctx, servidor.url);
      await p.evaluate(() => { window.__app.grid.selectCell(0, 0); window.__app.grid.focus(); });
      await p.keyboard.type('Honorários');
      await p.keyboard.press('Enter');
      await p.evaluate(() => window.__app.grid.selectCell(0, 1));
      return p;
    },
    campo: '.g-proxy',
    ler: (p) => p.evaluate(() => {
      const { wb, grid } = window.__app;
      return JSON.stringify([[0, 0], [0, 1], [1, 0], [1, 1]].map(([r, c]) => wb.raw(grid.sheet, r, c) ?? null)) + (grid.edit ? ' (editando)' : '');
    }),
  },
  {
    nome: 'apresentação',
    abrir: async (ctx) => {
      const p = await ctx.newPage();
      p.erros = [];
      p.on('pageerror', (e) => p.erros.push(String(e)));
      await p.goto(`${servidor.url}/slide.html`);
      await p.waitForFunction(() => window.__slide && document.querySelector('#stage .el.ph-title'));
      const [x, y] = await p.evaluate(() => {
        const r = document.querySelector('#stage .el.ph-title').getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
      });
      await p.mouse.dblclick(x, y);
      await p.waitForFunction(() => window.__slide.tela.getEditor());
      await p.keyboard.type('Sustentação oral');
      return p;
    },
    campo: '#stage .ProseMirror',
    ler: (p) => p.evaluate(() => document.querySelector('#stage .el.ph-title').innerText.trim()),
  },
];

/** A paste and an input method's text aimed at the document's own element, as the web view sends them. */
const colarEIme = (p, campo) => p.evaluate((seletor) => {
  const alvo = document.querySelector(seletor);
  const dados = new DataTransfer();
  dados.setData('text/plain', 'colado');
  alvo.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dados, bubbles: true, cancelable: true }));
  alvo.dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true, data: '' }));
  alvo.dispatchEvent(new InputEvent('beforeinput', { inputType: 'insertCompositionText', data: 'ime', bubbles: true, cancelable: true }));
  alvo.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true, data: 'ime' }));
}, campo);

const focoNoBackstage = (p) => p.evaluate(() => document.getElementById('backstage').contains(document.activeElement));

for (const programa of PROGRAMAS) {
  test(`${programa.nome}: com o Arquivo aberto nada digitado, colado ou vindo do método de entrada chega ao documento; Esc devolve o foco`, async () => {
    const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } });
    const p = await programa.abrir(ctx);
    const antes = await programa.ler(p);
    for (const abrir of [() => p.click('#tabs .tab.file'), () => p.evaluate(() => document.querySelector('#tabs .tab.file').click())]) {
      await abrir();
      await p.waitForSelector('#backstage.open');
      assert.equal(await focoNoBackstage(p), true, programa.nome);
      await p.keyboard.type('xyz');
      await p.keyboard.press('Delete');
      await p.keyboard.press('Backspace');
      await p.keyboard.press('Control+v');
      await p.keyboard.insertText('ímé');
      await colarEIme(p, programa.campo);
      // A script that gives the document its focus while it is covered (a late focus call).
      await p.evaluate((seletor) => document.querySelector(seletor)?.focus(), programa.campo);
      assert.equal(await focoNoBackstage(p), true, `${programa.nome}: foco devolvido por script`);
      await p.keyboard.type('abc');
      await p.keyboard.insertText('ímé');
      assert.equal(await programa.ler(p), antes, programa.nome);
      await p.keyboard.press('Escape');
      await p.waitForFunction(() => !document.getElementById('backstage').classList.contains('open'));
      assert.equal(await programa.ler(p), antes, programa.nome);
    }
    // The document has the keyboard again, where it was.
    await p.waitForFunction((seletor) => document.activeElement?.matches(seletor), programa.campo);
    assert.deepEqual(p.erros, []);
    await ctx.close();
  });
}

test('texto: Ctrl+A abre Arquivo › Abrir e o que se digita depois fica fora do documento; Esc e o texto volta a receber teclas no mesmo lugar', async () => {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  const p = await PROGRAMAS[0].abrir(ctx);
  await p.keyboard.press('Home');
  await p.keyboard.press('Control+a');
  await p.waitForSelector('#backstage.open [data-bs="browse"]');
  for (const tecla of ['x', 'y', 'z', 'Delete', 'Delete', 'Delete', 'Backspace', 'Control+v', 'Enter']) await p.keyboard.press(tecla);
  assert.equal(await PROGRAMAS[0].ler(p), 'PROCURAÇÃO AD JUDICIA');
  await p.keyboard.press('Escape');
  await p.waitForFunction(() => !document.getElementById('backstage').classList.contains('open'));
  await p.keyboard.type('» ');
  assert.equal(await PROGRAMAS[0].ler(p), '» PROCURAÇÃO AD JUDICIA');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
