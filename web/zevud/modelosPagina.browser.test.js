// "Meus modelos" in the word processor's built page (a plain browser, so
// IndexedDB): a letterhead saved as a template from Arquivo › Salvar como,
// its tile on the page "Novo", made the default, Ctrl+O on it, deleted;
// replacing across case; a default that cannot be read; new from a file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { caixaAberta as caixa, escolherNaCaixa as escolher, servirWeb, abrirNavegador, RAIZ } from '../../tests/harness/navegador.js';
import { abrirZevud } from './testes/janelaZevud.js';
import { exportDocx } from './escritorDocx.js';
import { defaultHeaderFooter, defaultPageSetup } from './modelo.js';

const VERMELHO = `data:image/png;base64,${readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'timbre.png')).toString('base64')}`;
const p = (texto) => ({ type: 'paragraph', content: [{ type: 'text', text: texto }] });

let servidor, navegador, timbrado;
before(async () => {
  servidor = await servirWeb();
  navegador = await abrirNavegador();
  const hf = { ...defaultHeaderFooter(), header: [p('SILVA & ASSOCIADOS ADVOGADOS')], footer: [p('Rua do Ouvidor, 50 - Rio de Janeiro')] };
  hf.bg = [{ src: VERMELHO, fit: 'fill', pages: 'all' }];
  const { blob } = await exportDocx({ doc: { type: 'doc', content: [p('Texto do papel timbrado')] }, page: defaultPageSetup(), hf }, 'Timbre');
  timbrado = Buffer.from(await blob.arrayBuffer()).toString('base64');
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

async function novaPagina() {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  const pg = await abrirZevud(ctx, `${servidor.url}/index.html`);
  return { p: pg, ctx };
}

const texto = (pg) => pg.evaluate(() => document.querySelector('.ProseMirror').innerText.trim());
const titulo = (pg) => pg.evaluate(() => document.getElementById('docTitle').textContent);
const tiles = (pg) => pg.evaluate(() => [...document.querySelectorAll('#meusModelos .tpl')].map((t) => ({
  nome: t.dataset.name, padrao: Boolean(t.querySelector('.tpl-padrao')), mini: Boolean(t.querySelector('img.mini')), icone: Boolean(t.querySelector('svg')),
})));

async function fecharAvisos(pg) {
  await pg.waitForTimeout(0);
  while (await pg.locator('.overlay [data-escolha]').count()) await pg.click('.overlay [data-escolha]');
}

/** "Novo a partir de arquivo…" with the picker answering `nome` and `dados` (base64). */
async function novoDeArquivo(pg, nome, dados) {
  await pg.evaluate(([n, d]) => { window.proximoArquivo = { name: n, dados: d }; }, [nome, dados]);
  await abrirNovo(pg);
  await pg.click('#backstage [data-bs="fromfile"]');
}

async function abrirNovo(pg) {
  await pg.click('#tabs .tab.file');
  await pg.click('#backstage .bs-nav [data-bs="new"]');
  await pg.waitForFunction(() => !document.querySelector('#meusModelos')?.textContent.includes('Carregando…'));
}

async function salvarComoModelo(pg, nome) {
  await pg.click('#tabs .tab.file');
  await pg.click('#backstage .bs-nav [data-bs="saveas"]');
  await pg.click('#backstage [data-bs="saveas-tpl"]');
  await pg.waitForSelector('.overlay [data-campo="nome"]');
  const proposto = await pg.inputValue('.overlay [data-campo="nome"]');
  await pg.fill('.overlay [data-campo="nome"]', nome);
  await pg.click('.overlay .ok');
  return proposto;
}

async function menuDoModelo(pg, nome, item) {
  await pg.click(`#meusModelos .tpl[data-name="${nome}"] [data-bs="tplmenu"]`);
  const itens = await pg.evaluate(() => [...document.querySelectorAll('.menu .mi, .menu .msep')].map((m) => (m.classList.contains('msep') ? '—' : m.textContent.trim())));
  // A real click: the menu must stand above the backstage it opens from.
  if (item) await pg.locator('.menu .mi', { hasText: item }).click();
  return itens;
}

test('o papel timbrado vira modelo, aparece em Novo, vira padrão do Ctrl+O e, excluído, o Ctrl+O volta a dar página em branco', async () => {
  const { p: pg, ctx } = await novaPagina();
  // A .dotx comes in as a new, untitled copy.
  await novoDeArquivo(pg, 'Timbre.dotx', timbrado);
  await pg.waitForFunction(() => document.querySelector('.ProseMirror').innerText.includes('Texto do papel timbrado'));
  await fecharAvisos(pg);
  assert.equal(await titulo(pg), 'Documento1');

  await pg.click('#tabs .tab.file');
  await pg.click('#backstage .bs-nav [data-bs="new"]');
  await pg.waitForFunction(() => document.querySelector('#meusModelos')?.textContent.includes('Você ainda não tem modelos'));
  await pg.keyboard.press('Escape');

  assert.equal(await salvarComoModelo(pg, 'Papel timbrado'), 'Papel timbrado');
  await pg.waitForFunction(() => document.getElementById('toast').textContent === 'Modelo “Papel timbrado” salvo em Meus modelos');

  await abrirNovo(pg);
  assert.deepEqual(await tiles(pg), [{ nome: 'Papel timbrado', padrao: false, mini: true, icone: false }]);
  assert.deepEqual(await menuDoModelo(pg, 'Papel timbrado', 'Usar como modelo padrão dos documentos novos'),
    ['Criar documento a partir deste modelo', 'Usar como modelo padrão dos documentos novos', '—', 'Excluir']);
  await pg.waitForFunction(() => document.querySelector('#meusModelos .tpl-padrao'));
  assert.deepEqual(await menuDoModelo(pg, 'Papel timbrado'),
    ['Criar documento a partir deste modelo', 'Não usar como modelo padrão', '—', 'Excluir']);
  await pg.keyboard.press('Escape');
  await pg.keyboard.press('Escape');

  // A blank document first, then Ctrl+O on the default template.
  await pg.click('#tabs .tab.file');
  await pg.click('#backstage [data-bs="close"]');
  await pg.waitForFunction(() => document.querySelector('.ProseMirror').innerText.trim() === '');
  await pg.keyboard.press('Control+o');
  await pg.waitForFunction(() => document.querySelector('.ProseMirror').innerText.includes('Texto do papel timbrado'));
  await fecharAvisos(pg);
  assert.equal(await titulo(pg), 'Documento1');
  const timbre = await pg.evaluate(() => document.getElementById('scroll').innerText);
  assert.match(timbre, /SILVA & ASSOCIADOS/);

  // Deleting the default: asked first, then the grid is empty and Ctrl+O is blank.
  await abrirNovo(pg);
  await menuDoModelo(pg, 'Papel timbrado', 'Excluir');
  const q = await caixa(pg);
  assert.equal(q.titulo, 'Excluir modelo');
  assert.match(q.corpo, /Excluir o modelo “Papel timbrado”\? Os documentos já criados a partir dele não são afetados\./);
  await escolher(pg, 'Excluir');
  await pg.waitForFunction(() => document.querySelector('#meusModelos')?.textContent.includes('Você ainda não tem modelos'));
  assert.equal(await pg.evaluate(() => localStorage.getItem('crvl.modelo.padrao')), null);
  await pg.keyboard.press('Escape');
  // Ctrl+O reaches the document only once the backstage has closed.
  await pg.waitForFunction(() => !document.getElementById('backstage').classList.contains('open'));
  await pg.keyboard.press('Control+o');
  // The letterhead's text on screen may count as a change to discard first.
  await pg.waitForFunction(() => document.querySelector('.ProseMirror').innerText.trim() === '' || document.querySelector('.overlay [data-escolha]'));
  if (await pg.locator('.overlay [data-escolha]').count()) await escolher(pg, 'Descartar e criar novo');
  await pg.waitForFunction(() => document.querySelector('.ProseMirror').innerText.trim() === '');
  assert.deepEqual(pg.erros, []);
  await ctx.close();
});

test('salvar "papel timbrado" sobre "Papel timbrado" pergunta e deixa um só modelo, que continua padrão; a ordem é a brasileira', async () => {
  const { p: pg, ctx } = await novaPagina();
  await pg.keyboard.type('Contrato social');
  for (const nome of ['Zebra', 'Ábaco', 'abacate', 'Papel timbrado']) {
    await salvarComoModelo(pg, nome);
    await pg.waitForFunction((n) => document.getElementById('toast').textContent === `Modelo “${n}” salvo em Meus modelos`, nome);
  }
  await abrirNovo(pg);
  await menuDoModelo(pg, 'Papel timbrado', 'Usar como modelo padrão dos documentos novos');
  await pg.waitForFunction(() => document.querySelector('#meusModelos .tpl-padrao'));
  await pg.keyboard.press('Escape');

  await salvarComoModelo(pg, 'papel timbrado');
  const q = await caixa(pg);
  assert.equal(q.titulo, 'Salvar como modelo');
  assert.match(q.corpo, /Já existe um modelo chamado “Papel timbrado”\. Deseja substituí-lo\?/);
  assert.deepEqual(q.botoes, ['Substituir', 'Cancelar']);
  await escolher(pg, 'Substituir');
  await pg.waitForFunction(() => document.getElementById('toast').textContent === 'Modelo “papel timbrado” salvo em Meus modelos');
  await abrirNovo(pg);
  assert.deepEqual((await tiles(pg)).map((t) => [t.nome, t.padrao]),
    [['abacate', false], ['Ábaco', false], ['papel timbrado', true], ['Zebra', false]]);

  // A right click on a tile opens its menu too.
  await pg.click('#meusModelos .tpl[data-name="Zebra"]', { button: 'right' });
  await pg.waitForSelector('.menu .mi');
  assert.equal(await pg.locator('.menu .mi').first().textContent(), 'Criar documento a partir deste modelo');
  assert.deepEqual(pg.erros, []);
  await ctx.close();
});

test('um padrão que não se lê dá página em branco; arquivo de outro tipo é recusado; o nome vazio só avisa', async () => {
  const { p: pg, ctx } = await novaPagina();
  await pg.evaluate(() => localStorage.setItem('crvl.modelo.padrao', 'Sumiu'));
  await pg.keyboard.type('x');
  await pg.keyboard.press('Control+z');
  await pg.keyboard.press('Control+o');
  await pg.waitForFunction(() => document.getElementById('docTitle').textContent === 'Documento1');
  assert.equal(await texto(pg), '');
  assert.equal(await pg.locator('.overlay').count(), 0);

  await novoDeArquivo(pg, 'foto.png', Buffer.from('png').toString('base64'));
  const q = await caixa(pg);
  assert.equal(q.titulo, 'Novo a partir de arquivo');
  assert.match(q.corpo, /Escolha um arquivo do Word \(\.docx ou \.dotx\)\./);
  await escolher(pg, 'OK');

  await pg.keyboard.press('Escape');
  await salvarComoModelo(pg, ' ... ');
  await pg.waitForFunction(() => document.getElementById('toast').textContent === 'Dê um nome ao modelo');
  assert.deepEqual(pg.erros, []);
  await ctx.close();
});

test('Salvar como › Modelo pelo teclado: o foco fica no nome depois que o menu Arquivo fecha; Enter salva e o documento não muda', async () => {
  const { p: pg, ctx } = await novaPagina();
  await pg.keyboard.type('Minuta de procuração');
  await pg.click('#tabs .tab.file');
  await pg.click('#backstage .bs-nav [data-bs="saveas"]');
  await pg.click('#backstage [data-bs="saveas-tpl"]');
  await pg.waitForSelector('.overlay [data-campo="nome"]');
  // The editor takes the focus back on a later frame, after the box is open.
  await pg.evaluate(() => new Promise((ok) => { requestAnimationFrame(() => requestAnimationFrame(ok)); }));
  assert.equal(await pg.evaluate(() => document.activeElement?.dataset.campo), 'nome');
  await pg.keyboard.press('Control+a');
  // A space on the close button would close the box and send the rest of the name to the document.
  await pg.keyboard.type('Procuração ad judicia');
  await pg.keyboard.press('Enter');
  await pg.waitForFunction(() => !document.querySelector('.overlay'));
  await pg.waitForFunction(() => document.querySelector('.toast')?.textContent.includes('salvo em Meus modelos'));
  assert.equal(await texto(pg), 'Minuta de procuração');
  await abrirNovo(pg);
  assert.ok((await tiles(pg)).some((t) => t.nome === 'Procuração ad judicia'), JSON.stringify(await tiles(pg)));
  await ctx.close();
});
