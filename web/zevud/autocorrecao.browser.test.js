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
  await p.click('#editor.ProseMirror > p');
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

const guardado = (p) => p.evaluate(() => JSON.parse(localStorage.getItem('corvalindo.autocorrecao') ?? 'null'));
const msg = (p) => p.evaluate(() => {
  const el = document.querySelector('.ac-dlg .ac-msg');
  return { texto: el.textContent, erro: el.classList.contains('erro') };
});
async function abrirDialogo(p) {
  await p.click('#tabs [data-tab="review"]');
  await p.click('#ribbon [data-cmd="autocorrect"]');
  await p.waitForSelector('.ac-dlg .ac-de-in');
}
async function adicionar(p, de, por) {
  await p.fill('.ac-dlg .ac-de-in', de);
  await p.fill('.ac-dlg .ac-por-in', por);
  await p.click('.ac-dlg [data-ac="adicionar"]');
}

test('diálogo: gravar, alterar padrão, aviso de gatilho curto, busca, caixas das linhas e OK', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Texto');
  await abrirDialogo(p);
  assert.equal(await p.evaluate(() => document.activeElement.dataset.ac), 'de', 'o gatilho tem o foco');
  assert.match(await p.textContent('.ac-dlg'), /Usar a lista padrão jurídica \(174 atalhos de 174\)/);

  await adicionar(p, 'Art.', 'Artigo');
  assert.deepEqual(await msg(p), { texto: 'Atalho “art.” salvo.', erro: false });
  assert.equal(await p.inputValue('.ac-dlg .ac-de-in'), 'art.');
  assert.equal(await p.textContent('.ac-dlg [data-ac="adicionar"]'), 'Atualizar');
  await adicionar(p, 'tj', 'Tribunal de Justiça');
  assert.match((await msg(p)).texto, /Atenção: gatilhos curtos .* \(ex\.: ;tj\)\.$/);
  await adicionar(p, 'p.u.', 'parágrafo único');
  assert.equal((await msg(p)).texto, 'Atalho “p.u.” salvo.');
  await adicionar(p, 'x'.repeat(61), 'longo');
  assert.equal((await msg(p)).erro, true, 'gatilho longo demais é recusado, não some depois');
  await adicionar(p, '', 'x');
  assert.deepEqual(await msg(p), { texto: 'Digite o texto a substituir (o gatilho).', erro: true });
  await adicionar(p, 'abc', '   ');
  assert.deepEqual(await msg(p), { texto: 'Digite o texto que vai no lugar.', erro: true });

  // Enter in the trigger field adds; the keys never reach the document.
  await p.fill('.ac-dlg .ac-por-in', 'Tribunal de Justiça');
  await p.fill('.ac-dlg .ac-de-in', ';tj');
  await p.press('.ac-dlg .ac-de-in', 'Enter');
  assert.equal((await msg(p)).texto, 'Atalho “;tj” salvo.');

  await p.fill('.ac-dlg .ac-busca', 'tribunal');
  const achados = await p.$$eval('.ac-dlg tr[data-de]', (trs) => trs.map((t) => t.dataset.de));
  assert.ok(achados.includes('stf') && achados.includes('tjsp') && achados.includes(';tj') && !achados.includes('art.'));
  await p.click('.ac-dlg tr[data-de="stf"] input[type=checkbox]');
  await p.fill('.ac-dlg .ac-busca', 'zzz');
  assert.equal(await p.textContent('.ac-dlg .ac-vazio'), 'Nenhum atalho encontrado.');
  await p.fill('.ac-dlg .ac-busca', '');
  await p.click('.ac-dlg tr[data-de="cpc"] td.ac-de');
  assert.equal(await p.inputValue('.ac-dlg .ac-por-in'), 'Código de Processo Civil');
  await p.click('.ac-dlg [data-ac="excluir"]');
  assert.equal((await msg(p)).texto, 'Atalho excluído.');
  assert.equal(await guardado(p), null, 'nada gravado antes do OK');
  await p.click('.ac-dlg [data-ac="ok"]');
  await p.waitForSelector('.ac-dlg', { state: 'detached' });
  const c = await guardado(p);
  assert.deepEqual(c.alterados, { 'art.': 'Artigo' });
  assert.deepEqual(c.extras, [{ de: 'tj', por: 'Tribunal de Justiça' }, { de: ';tj', por: 'Tribunal de Justiça' }]);
  assert.deepEqual(c.desligados, ['stf']);
  assert.deepEqual(c.excluidos, ['cpc']);
  assert.equal(await p.evaluate(() => document.activeElement.id), 'editor', 'o foco volta ao documento');
  assert.deepEqual(await paragrafos(p), ['Texto'], 'nenhuma tecla chegou ao documento');
  await p.keyboard.type(' o stf e ;tj ');
  assert.deepEqual(await paragrafos(p), ['Texto o stf e Tribunal de Justiça ']);

  // Saving the default replacement back removes the change.
  await abrirDialogo(p);
  await adicionar(p, 'art.', 'artigo');
  await p.click('.ac-dlg [data-ac="ok"]');
  assert.deepEqual((await guardado(p)).alterados, {});
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('diálogo: Restaurar padrão pergunta e mantém as opções; Cancelar, ✕ e Escape não gravam', async () => {
  const { p, ctx } = await novaPagina({ desligados: ['stf'], geral: { fracoes: true } });
  await abrirDialogo(p);
  await p.click('.ac-dlg [data-ac="restaurar"]');
  await p.waitForSelector('.ac-conf');
  assert.equal(await p.evaluate(() => document.activeElement.textContent), 'Restaurar');
  await p.keyboard.press('Escape');
  await p.waitForSelector('.ac-conf', { state: 'detached' });
  assert.equal(await p.isChecked('.ac-dlg tr[data-de="stf"] input'), false, 'Escape na pergunta não restaura');
  await p.click('.ac-dlg [data-ac="restaurar"]');
  await p.click('.ac-conf .ok');
  assert.equal((await msg(p)).texto, 'Lista padrão restaurada. Clique em OK para aplicar.');
  assert.equal(await p.isChecked('.ac-dlg tr[data-de="stf"] input'), true);
  assert.equal(await p.isChecked('.ac-dlg [data-k="fracoes"]'), true);
  for (const fechar of [() => p.click('.ac-dlg [data-ac="cancelar"]'), () => p.click('.ac-dlg .x'), () => p.keyboard.press('Escape')]) {
    if (!(await p.$('.ac-dlg'))) await abrirDialogo(p);
    await p.click('.ac-dlg [data-k="inicioFrase"]');
    await fechar();
    await p.waitForSelector('.ac-dlg', { state: 'detached' });
    assert.deepEqual((await guardado(p)).desligados, ['stf']);
    assert.equal((await guardado(p)).geral.inicioFrase ?? true, true);
  }
  await ctx.close();
});

test('diálogo: exportar e importar a lista; arquivo inválido não fecha o diálogo', async () => {
  const { p, ctx } = await novaPagina();
  await abrirDialogo(p);
  await adicionar(p, ';tj', 'Tribunal de Justiça');
  await p.click('.ac-dlg [data-k="fracoes"]');
  await p.click('.ac-dlg [data-ac="exportar"]');
  await p.waitForFunction(() => window.salvos.length === 1);
  assert.equal((await msg(p)).texto, 'Lista exportada para “autocorrecao-corvalindo.json”.');
  const salvo = await p.evaluate(() => window.salvos[0]);
  const lista = JSON.parse(Buffer.from(salvo.bytes).toString('utf8'));
  assert.equal(lista.tipo, 'corvalindo-autocorrecao');
  assert.equal(lista.config.geral.fracoes, true);

  const importar = async (nome, texto) => {
    await p.evaluate(([n, d]) => { window.proximoArquivo = { name: n, dados: d }; }, [nome, Buffer.from(texto).toString('base64')]);
    // Each import names its file or says it is invalid: wait for this one's message, not the last one's.
    const antes = await p.textContent('.ac-dlg .ac-msg');
    await p.click('.ac-dlg [data-ac="importar"]');
    await p.waitForFunction((a) => !['', a].includes(document.querySelector('.ac-dlg .ac-msg').textContent), antes);
    return msg(p);
  };
  await p.click('.ac-dlg [data-k="fracoes"]');
  assert.deepEqual(await importar('ruim.json', '{"a": 5}'), { texto: 'O arquivo não é uma lista de AutoCorreção válida.', erro: true });
  assert.deepEqual(await importar('pares.json', '\ufeff[{"gatilho": "xyz", "texto": "abc"}]'),
    { texto: 'Lista “pares.json” importada. Clique em OK para aplicar.', erro: false });
  assert.equal(await p.isChecked('.ac-dlg [data-k="fracoes"]'), false, 'lista simples mantém as opções');
  await importar('exportada.json', Buffer.from(salvo.bytes).toString('utf8'));
  assert.equal(await p.isChecked('.ac-dlg [data-k="fracoes"]'), true, 'lista exportada traz as opções');
  await p.click('.ac-dlg [data-ac="ok"]');
  const c = await guardado(p);
  assert.deepEqual(c.extras, [{ de: ';tj', por: 'Tribunal de Justiça' }]);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('página Opções: as duas linhas, o interruptor grava na hora', async () => {
  const { p, ctx } = await novaPagina();
  await p.click('#tabs .tab.file');
  await p.click('#backstage .it[data-bs="options"]');
  await p.waitForSelector('#backstage [data-bs="ac-toggle"]');
  const estado = () => p.textContent('#backstage [data-bs="ac-toggle"] .ac-estado');
  assert.equal(await estado(), 'Ativado');
  assert.match(await p.textContent('#backstage .bs-main'), /Altere a maneira como o Corvalindo Zevud corrige/);
  await p.click('#backstage [data-bs="ac-toggle"]');
  await p.waitForFunction(() => document.querySelector('#backstage .ac-estado')?.textContent === 'Desativado');
  assert.equal((await guardado(p)).ativo, false);
  await p.click('#backstage [data-bs="ac-open"]');
  await p.waitForSelector('.ac-dlg');
  assert.equal(await p.isChecked('.ac-dlg [data-ac="ativo"]'), false);
  await p.keyboard.press('Escape');
  await p.waitForSelector('#backstage [data-bs="ac-toggle"]');
  assert.equal(await p.evaluate(() => document.getElementById('backstage').classList.contains('open')), true);
  await p.click('#backstage [data-bs="ac-toggle"]');
  await p.waitForFunction(() => document.querySelector('#backstage .ac-estado')?.textContent === 'Ativado');
  assert.equal((await guardado(p)).ativo, true);
  await ctx.close();
});

// A click on a row of the options page moves the page's selection into the
// backstage, which closing it takes away: the editor must get its caret back.
for (const [nome, usarLinha] of [
  ['Opções de AutoCorreção…', async (p) => {
    await p.click('#backstage [data-bs="ac-open"]');
    await p.click('.ac-dlg .ac-de-in');
    await p.keyboard.type(';xz');
    await p.click('.ac-dlg .ac-por-in');
    await p.keyboard.type('xis');
    await p.click('.ac-dlg [data-ac="adicionar"]');
    await p.click('.ac-dlg [data-ac="ok"]');
    await p.waitForSelector('.ac-dlg', { state: 'detached' });
  }],
  ['Substituir texto ao digitar', async (p) => {
    const antes = await p.textContent('#backstage .ac-estado');
    await p.click('#backstage [data-bs="ac-toggle"]');
    await p.waitForFunction((a) => document.querySelector('#backstage .ac-estado')?.textContent !== a, antes);
  }],
]) {
  test(`página Opções: depois de “${nome}”, Voltar e um clique no texto, a digitação chega ao documento`, async () => {
    const { p, ctx } = await novaPagina();
    await p.keyboard.type('Um ');
    for (const sair of ['Voltar', 'Escape']) {
      await p.click('#tabs .tab.file');
      await p.click('#backstage .it[data-bs="options"]');
      await usarLinha(p);
      if (sair === 'Voltar') await p.click('#backstage .back');
      else await p.keyboard.press('Escape');
      await p.waitForFunction(() => !document.getElementById('backstage').classList.contains('open'));
      // The editor takes its focus back on the next frame, putting its own
      // selection over any the page has then: click only once it has.
      await p.waitForFunction(() => document.activeElement?.id === 'editor');
      await p.click('#editor.ProseMirror > p');
      // The click lands right of the text, where a trailing space may be
      // taken into the selection: End puts the caret after it.
      await p.keyboard.press('End');
      await p.keyboard.type(`${sair} `);
    }
    assert.deepEqual(await paragrafos(p), ['Um Voltar Escape ']);
    assert.deepEqual(p.erros, []);
    await ctx.close();
  });
}

test('diálogo numa janela baixa: a lista de atalhos mantém a sua altura e o corpo rola', async () => {
  const ctx = await navegador.newContext({ viewport: { width: 1280, height: 720 } });
  const p = await abrirZevud(ctx, `${servidor.url}/index.html`);
  await p.click('#tabs .tab.file');
  await p.click('#backstage .it[data-bs="options"]');
  await p.click('#backstage [data-bs="ac-open"]');
  await p.waitForSelector('.ac-dlg .ac-tabela tr');
  const medidas = await p.evaluate(() => {
    const db = document.querySelector('.ac-dlg .db');
    return { tabela: document.querySelector('.ac-dlg .ac-tabela').getBoundingClientRect().height, rola: db.scrollHeight > db.clientHeight };
  });
  assert.ok(medidas.tabela >= 190, JSON.stringify(medidas));
  assert.equal(medidas.rola, true);
  await ctx.close();
});

test('a pesquisa de comandos oferece “Opções de AutoCorreção”, que abre o diálogo e devolve o foco ao texto', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.type('Um ');
  await p.keyboard.press('Alt+g');
  await p.keyboard.type('autocorre');
  await p.waitForSelector('#cmdResults .r');
  const linhas = await p.evaluate(() => [...document.querySelectorAll('#cmdResults .r')].map((r) => r.textContent));
  assert.ok(linhas.some((t) => t.includes('Opções de AutoCorreção')), JSON.stringify(linhas));
  await p.click('#cmdResults .r:has-text("Opções de AutoCorreção")');
  await p.waitForSelector('.ac-dlg');
  await p.keyboard.press('Escape');
  await p.waitForSelector('.ac-dlg', { state: 'detached' });
  await p.keyboard.type('dois');
  assert.deepEqual(await paragrafos(p), ['Um dois']);
  await ctx.close();
});
