// Autocorrect in the built word processor (dist/web), typed through the
// keyboard: the legal expansions, word rules, undo and its suppression,
// Enter, links and code fonts left alone, and the header/footer editor.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js';
import { abrirZevud } from './testes/janelaZevud.js';

let servidor, navegador;
before(async () => {
  servidor = await servirWeb();
  navegador = await abrirNavegador();
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

/** A fresh page; `config` is put in local storage before the page starts. */
async function novaPagina(config = null) {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  if (config) {
    await ctx.addInitScript((texto) => localStorage.setItem('corvalindo.autocorrecao', texto), JSON.stringify(config));
  }
  const p = await abrirZevud(ctx, `${servidor.url}/index.html`);
  await p.click('#editor.ProseMirror');
  return { p, ctx };
}

const paragrafos = (p, sel = '#editor.ProseMirror') => p.evaluate((s) => [...document.querySelector(s).querySelectorAll(':scope > p')]
  .map((el) => el.textContent), sel);

test('o caminho do advogado: expansões, maiúsculas, ordinais, aspas e travessão', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('conforme art. 5o da crfb ');
  assert.deepEqual(await paragrafos(p), ['Conforme artigo 5º da Constituição da República Federativa do Brasil ']);
  await p.keyboard.press('Enter');
  await p.keyboard.type('Veja o stf e o ;hc, "o CApital" -- ok n.t.p.d.');
  await p.keyboard.press('Enter');
  await p.keyboard.type('o STF e cc ficam; 1o e n° mudam; www.site.com.br e a.b ficam ');
  assert.deepEqual((await paragrafos(p)).slice(1), [
    'Veja o Supremo Tribunal Federal e o habeas corpus, “o Capital” – ok Nestes termos, pede deferimento.',
    'O STF e cc ficam; 1º e nº mudam; www.site.com.br e a.b ficam ',
  ]);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('desfazer devolve o digitado, não corrige de novo e a digitação seguinte é outro passo', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Veja o art.');
  assert.deepEqual(await paragrafos(p), ['Veja o artigo']);
  await p.keyboard.press('Control+z');
  assert.deepEqual(await paragrafos(p), ['Veja o art.']);
  await p.keyboard.type(' 5');
  assert.deepEqual(await paragrafos(p), ['Veja o art. 5']);

  await p.keyboard.type(' do stf ');
  await p.keyboard.type('hoje');
  assert.deepEqual(await paragrafos(p), ['Veja o art. 5 do Supremo Tribunal Federal hoje']);
  await p.keyboard.press('Control+z');
  assert.deepEqual(await paragrafos(p), ['Veja o art. 5 do Supremo Tribunal Federal '], 'a digitação depois é um passo à parte');
  await p.keyboard.press('Control+z');
  assert.deepEqual(await paragrafos(p), ['Veja o art. 5 do stf '], 'a correção é um passo próprio');
  await p.keyboard.press('Backspace');
  await p.keyboard.type(' ');
  assert.deepEqual(await paragrafos(p), ['Veja o art. 5 do Supremo Tribunal Federal '], 'um novo espaço corrige outra vez');
  await ctx.close();
});

test('Enter depois do gatilho; substituto com quebra de linha cria parágrafos', async () => {
  const config = { extras: [{ de: ';fim', por: 'Termos em que\npede deferimento.' }] };
  const { p, ctx } = await novaPagina(config);
  await p.keyboard.type('Remeta ao stf');
  await p.keyboard.press('Enter');
  await p.keyboard.type('Isto é, ;fim ');
  assert.deepEqual(await paragrafos(p), ['Remeta ao Supremo Tribunal Federal', 'Isto é, Termos em que', 'pede deferimento. ']);
  await p.keyboard.press('Control+z');
  assert.deepEqual(await paragrafos(p), ['Remeta ao Supremo Tribunal Federal', 'Isto é, ;fim ']);
  await ctx.close();
});

test('dentro de link e em fonte de código nada é corrigido', async () => {
  const { p, ctx } = await novaPagina();
  await p.evaluate(() => {
    const dt = new DataTransfer();
    dt.setData('text/html', '<p>Ver <a href="https://exemplo.com.br">stf tjsp</a></p><p>Cód <span style="font-family: Consolas">stf tjsp</span></p>');
    document.querySelector('#editor.ProseMirror').dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
  });
  await p.waitForFunction(() => document.querySelector('#editor.ProseMirror').textContent.includes('Cód'));
  await p.keyboard.press('Control+End');
  for (let i = 0; i < 5; i++) await p.keyboard.press('ArrowLeft');
  await p.keyboard.type(',');
  await p.keyboard.press('ArrowUp');
  await p.keyboard.press('End');
  for (let i = 0; i < 5; i++) await p.keyboard.press('ArrowLeft');
  await p.keyboard.type(',');
  const textos = (await paragrafos(p)).filter((t) => t);
  assert.deepEqual(textos, ['Ver stf, tjsp', 'Cód stf, tjsp']);
  await ctx.close();
});

test('no editor de cabeçalho a autocorreção também vale', async () => {
  const { p, ctx } = await novaPagina();
  await p.dblclick('.rm-first-page-header');
  await p.waitForSelector('.hf-ed.header .ProseMirror');
  await p.keyboard.type('adv. inscrito na oab ');
  assert.deepEqual(await paragrafos(p, '.hf-ed .ProseMirror'), ['Advogado inscrito na Ordem dos Advogados do Brasil ']);
  await p.keyboard.press('Control+z');
  assert.deepEqual(await paragrafos(p, '.hf-ed .ProseMirror'), ['Advogado inscrito na oab ']);
  await ctx.close();
});
