// The spreadsheet's shell around the grid in chromium: the formula bar's
// buttons, colouring and mode text, names from the name box, the zoom
// control, the sheet-tab menu, column sizes by pointer, and the editing
// commands' questions and refusals as the user meets them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js';
import { abrirVadevira } from './testes/janelaVadevira.js';

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

async function novaPagina() {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  const p = await abrirVadevira(ctx, servidor.url);
  return { p, ctx };
}

const texto = (p, sel) => p.textContent(sel);
const celula = (p, r, c) => p.evaluate(([rr, cc]) => window.__app.wb.raw(window.__app.grid.sheet, rr, cc), [r, c]);
const selecionar = (p, r, c) => p.evaluate(([rr, cc]) => { window.__app.grid.selectCell(rr, cc); window.__app.grid.focus(); }, [r, c]);
const caixa = async (p) => {
  await p.waitForSelector('.overlay .dialog');
  return p.evaluate(() => document.querySelector('.overlay .dialog').innerText);
};
const escolher = (p, rotulo) => p.click(`.overlay [data-escolha]:text-is("${rotulo}")`);

test('barra de fórmulas: modo, Cancelar e Inserir, cores das referências, Alt+Enter, expandir; nome definido pela caixa de nome', async () => {
  const { p, ctx } = await novaPagina();
  assert.equal(await texto(p, '#stMode'), 'Pronto');
  await selecionar(p, 0, 0);
  await p.keyboard.type('12');
  assert.equal(await texto(p, '#stMode'), 'Digitar');
  assert.equal(await p.getAttribute('#fbOk', 'class'), 'fb-btn on');
  assert.equal(await p.inputValue('#fInput'), '12');
  // F2 during the edit switches between entering and editing.
  await p.keyboard.press('F2');
  assert.equal(await texto(p, '#stMode'), 'Editar');
  await p.click('#fbCancel');
  assert.deepEqual([await texto(p, '#stMode'), await celula(p, 0, 0), await p.getAttribute('#fbOk', 'class')], ['Pronto', null, 'fb-btn']);
  await p.keyboard.press('F2');
  assert.equal(await texto(p, '#stMode'), 'Editar');
  await p.keyboard.type('=A2+Planilha1!B3:C4');
  // Each reference in its own colour over the transparent text.
  const cores = await p.$$eval('#fmirror span', (ss) => ss.map((s) => [s.textContent, s.style.color]));
  assert.deepEqual(cores.map(([t]) => t), ['A2', 'Planilha1!B3:C4']);
  assert.notEqual(cores[0][1], cores[1][1]);
  assert.equal(await p.$eval('#fInput', (c) => c.classList.contains('formula')), true);
  await p.click('#fbOk');
  assert.equal(await celula(p, 0, 0), '=A2+Planilha1!B3:C4');
  assert.deepEqual([await texto(p, '#stMode'), await p.$eval('#fmirror', (m) => m.innerHTML)], ['Pronto', '']);

  // Typed in the field: Alt+Enter breaks the line, Tab stores and moves right.
  await selecionar(p, 1, 0);
  await p.click('#fInput');
  assert.equal(await texto(p, '#stMode'), 'Editar');
  await p.keyboard.type('Vara');
  await p.keyboard.press('Alt+Enter');
  await p.keyboard.type('Cível');
  await p.keyboard.press('Tab');
  assert.equal(await celula(p, 1, 0), 'Vara\nCível');
  assert.equal(await p.inputValue('#nameBox'), 'B2');
  // A formula longer than the field: the colours scroll along with the text.
  await p.click('#fInput');
  await p.keyboard.type(`=${'A1+'.repeat(90)}B2`);
  // The mirror follows on the field's scroll event, which comes with the next frame.
  await p.waitForFunction(() => document.getElementById('fInput').scrollLeft > 0
    && document.getElementById('fmirror').scrollLeft === document.getElementById('fInput').scrollLeft, null, { timeout: 5000 });
  await p.keyboard.press('Escape');
  await p.click('#fExpand');
  assert.equal(await p.$eval('#ffield', (f) => f.classList.contains('tall') && f.offsetHeight), 66);

  // A text that is no reference becomes a name for the current range.
  await p.evaluate(() => window.__app.grid.select([{ r1: 0, c1: 0, r2: 1, c2: 0 }]));
  await p.fill('#nameBox', 'Honorarios');
  await p.press('#nameBox', 'Enter');
  await p.waitForFunction(() => document.getElementById('toast').textContent === 'Nome “Honorarios” definido');
  await selecionar(p, 5, 5);
  await p.fill('#nameBox', 'honorarios');
  await p.press('#nameBox', 'Enter');
  assert.deepEqual(await p.evaluate(() => window.__app.grid.sel.ranges), [{ r1: 0, c1: 0, r2: 1, c2: 0 }]);

  // The workbook's name from the title bar, without the characters a file name cannot hold.
  await p.click('#docTitle');
  await p.fill('.overlay input[data-campo="nome"]', ' Ação: Silva/Souza ');
  await p.click('.overlay button.ok');
  assert.deepEqual(await p.evaluate(() => [document.title, document.getElementById('docTitle').textContent]),
    ['Ação SilvaSouza - Corvalindo Vadevira', 'Ação SilvaSouza.xlsx']);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('zoom na barra de status: passos de um décimo arredondados e limites; o controle deslizante acompanha', async () => {
  const { p, ctx } = await novaPagina();
  const zoom = () => p.evaluate(() => [window.__app.grid.zoom, document.getElementById('zRange').value, document.getElementById('zPct').textContent]);
  await p.evaluate(() => window.__app.grid.setZoom(0.95));
  await p.click('#zPlus');
  assert.deepEqual(await zoom(), [1.1, '110', '110%']);
  await p.evaluate(() => window.__app.grid.setZoom(0.1));
  await p.click('#zMinus');
  assert.deepEqual(await zoom(), [0.1, '10', '10%']);
  await p.$eval('#zRange', (r) => { r.value = '250'; r.dispatchEvent(new Event('input', { bubbles: true })); });
  assert.deepEqual(await zoom(), [2.5, '250', '250%']);
  // The statistics show for a selection of more than one cell; the page views open the print page.
  assert.deepEqual(await p.$$eval('#stStats, #vPage, #vBreak', (es) => es.map((e) => e.hidden)), [true, false, false]);
  for (const vista of ['#vPage', '#vBreak']) {
    await p.click(vista);
    await p.waitForSelector('#backstage.open #vdPrevia');
    assert.equal(await p.textContent('#vdPrevia'), 'Não há nada para imprimir nesta planilha.');
    await p.keyboard.press('Escape');
    await p.waitForFunction(() => !document.getElementById('backstage').classList.contains('open'));
  }
  await ctx.close();
});

// The right press opens the program's menu; no browser menu comes with it
// (near the bottom the menu covers the pointer, so the event ends on it).
async function menuDaAba(p, nome) {
  await p.evaluate(() => {
    window.menusDoNavegador = 0;
    document.addEventListener('contextmenu', (e) => { if (!e.defaultPrevented) window.menusDoNavegador++; }, { once: true });
  });
  await p.click(`.stab:text-is("${nome}")`, { button: 'right' });
  await p.waitForSelector('.popup.menu');
  assert.equal(await p.evaluate(() => window.menusDoNavegador), 0);
  return p.$$eval('.popup.menu .mi', (ms) => ms.map((m) => (m.classList.contains('disabled') ? `(${m.textContent})` : m.textContent)));
}
const itemDoMenu = (p, rotulo) => p.click(`.popup.menu .mi:has-text("${rotulo}")`);
const abas = (p) => p.$$eval('.stab', (ts) => ts.map((t) => (t.classList.contains('active') ? `[${t.textContent}]` : t.textContent)).join(' '));

test('menu da aba: excluir, mover ou copiar, cor, ocultar e reexibir; arrastar a aba muda a ordem', async () => {
  const { p, ctx } = await novaPagina();
  await p.evaluate(() => { for (const n of ['B', 'C', 'D', 'E']) window.__app.wb.addSheet(n); window.__app.app.refresh(); });
  // Going to another sheet and back keeps each sheet's selection.
  await selecionar(p, 4, 2);
  await p.click('.stab:text-is("B")');
  await p.click('.stab:text-is("Planilha1")');
  assert.equal(await p.inputValue('#nameBox'), 'C5');
  assert.deepEqual(await menuDaAba(p, 'C'), ['Inserir…', 'Excluir', 'Renomear', 'Mover ou Copiar…', 'Cor da Guia…', 'Ocultar', '(Reexibir…)']);
  // Deleting the current sheet, third of five, shows the sheet now third.
  await itemDoMenu(p, 'Excluir');
  assert.match(await caixa(p), /Você deseja mesmo excluir a planilha “C”\?\s+Os dados poderão ser excluídos permanentemente/);
  await escolher(p, 'Excluir');
  assert.equal(await abas(p), 'Planilha1 B [D] E');

  // Move B before E: it lands right before E; copy D to the end: the copy is current.
  await menuDaAba(p, 'B');
  await itemDoMenu(p, 'Mover ou Copiar…');
  // The list shows its rows (130 pixels), not one squashed line.
  assert.equal(await p.$eval('.overlay select', (s) => s.getBoundingClientRect().height), 130);
  await p.selectOption('.overlay select', { label: 'E' });
  await p.click('.overlay button.ok');
  assert.equal(await abas(p), 'Planilha1 D [B] E');
  await menuDaAba(p, 'D');
  await itemDoMenu(p, 'Mover ou Copiar…');
  await p.check('.overlay input[type=checkbox]');
  await p.click('.overlay button.ok');
  assert.equal(await abas(p), 'Planilha1 D B E [D (2)]');

  // Tab colour, then hide three sheets: hiding stops at the last visible one, and so does deleting.
  await menuDaAba(p, 'E');
  await itemDoMenu(p, 'Cor da Guia…');
  await p.click('.popup.palette .sw[data-cor="#000000"]');
  assert.match(await p.getAttribute('.stab:text-is("E")', 'style'), /--tabc:#000000/);
  for (const n of ['Planilha1', 'D', 'B', 'E']) {
    await menuDaAba(p, n);
    await itemDoMenu(p, 'Ocultar');
  }
  assert.equal(await abas(p), '[D (2)]');
  assert.deepEqual((await menuDaAba(p, 'D (2)')).slice(-2), ['(Ocultar)', 'Reexibir…']);
  await itemDoMenu(p, 'Excluir');
  assert.match(await caixa(p), /deve conter pelo menos uma planilha visível/);
  await escolher(p, 'OK');
  await menuDaAba(p, 'D (2)');
  await itemDoMenu(p, 'Reexibir…');
  await p.selectOption('.overlay select', { label: 'B' });
  await p.click('.overlay button.ok');
  assert.equal(await abas(p), '[B] D (2)');
  assert.equal(await p.evaluate(() => window.__app.wb.dirty), true);

  // Dragging B onto "D (2)" puts it at that tab's place.
  const de = await p.$eval('.stab:text-is("B")', (t) => t.getBoundingClientRect().toJSON());
  const para = await p.$eval('.stab:text-is("D (2)")', (t) => t.getBoundingClientRect().toJSON());
  await p.mouse.move(de.x + 5, de.y + 5);
  await p.mouse.down();
  await p.mouse.move(para.x + 10, para.y + 5, { steps: 4 });
  assert.equal(await p.$eval('.stab:text-is("D (2)")', (t) => t.classList.contains('dragover')), true);
  await p.mouse.up();
  assert.deepEqual(await p.evaluate(() => window.__app.wb.sheets.map((s) => s.name)), ['Planilha1', 'D', 'E', 'D (2)', 'B']);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('comandos na tela: largura arrastada e autoajuste com desfazer, pergunta da mesclagem, valor fora da lista recusado', async () => {
  const { p, ctx } = await novaPagina();
  await selecionar(p, 0, 1);
  await p.keyboard.type('Honorários advocatícios de sucumbência');
  await p.keyboard.press('Enter');
  // The border between the headers of B and C: drag it 40 pixels, then double-click it.
  const borda = await p.evaluate(() => {
    const g = window.__app.grid;
    const r = g.host.getBoundingClientRect();
    return { x: r.x + g.hdrW + g.sheet.colW.offset(2) - g.scrollX, y: r.y + g.hdrHeight() / 2 };
  });
  await p.mouse.move(borda.x, borda.y);
  await p.mouse.down();
  await p.mouse.move(borda.x + 40, borda.y, { steps: 4 });
  await p.mouse.up();
  const largura = () => p.evaluate(() => [window.__app.grid.sheet.colW.sizeOf(1), window.__app.wb.undoLabel()]);
  assert.deepEqual(await largura(), [104, 'Largura da Coluna']);
  await p.mouse.dblclick(borda.x + 40, borda.y);
  const [ajustada, rotulo] = await largura();
  assert.equal(rotulo, 'Autoajuste');
  assert.ok(ajustada > 180 && ajustada < 400, String(ajustada));
  await p.keyboard.press('Control+z');
  assert.deepEqual(await largura(), [104, 'Largura da Coluna']);

  // Merging two filled cells asks first; OK keeps the top-left value only.
  await selecionar(p, 1, 0);
  await p.keyboard.type('x');
  await p.keyboard.press('Enter');
  await p.evaluate(() => { window.__app.grid.select([{ r1: 0, c1: 0, r2: 1, c2: 1 }]); window.__app.A.mergeCells('center'); });
  assert.match(await caixa(p), /mantém somente o valor da célula superior esquerda/);
  await escolher(p, 'OK');
  await p.waitForFunction(() => window.__app.grid.sheet.merges.length === 1);
  assert.deepEqual([await celula(p, 0, 0), await celula(p, 0, 1), await celula(p, 1, 0)], [null, null, null]);

  // A value outside the cell's list is refused and the edit stays open.
  await p.evaluate(() => { window.__app.grid.sheet.validations = [{ range: { r1: 4, c1: 0, r2: 4, c2: 0 }, list: 'Sim;Não', allowBlank: true }]; });
  await selecionar(p, 4, 0);
  await p.keyboard.type('talvez');
  await p.keyboard.press('Enter');
  assert.match(await caixa(p), /O valor que você digitou não é válido\.\s+Um usuário restringiu/);
  await escolher(p, 'OK');
  assert.deepEqual([await celula(p, 4, 0), await p.evaluate(() => window.__app.grid.edit?.text)], [null, 'talvez']);
  await p.keyboard.press('Control+a');
  await p.keyboard.type('NÃO');
  await p.keyboard.press('Enter');
  assert.equal(await celula(p, 4, 0), 'NÃO');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('caixas de fonte, de tamanho e de nome: clicar e digitar substitui o texto', async () => {
  const { p, ctx } = await novaPagina();
  const ativa = () => p.evaluate(() => { const g = window.__app.grid; return [g.sel.active.r, g.sel.active.c]; });
  const estiloA1 = () => p.evaluate(() => window.__app.wb.styleAt(window.__app.grid.sheet, 0, 0));
  for (const [caixaId, digitado, conferir] of [
    ['#fontName', 'Arial', async () => assert.equal((await estiloA1()).fn, 'Arial')],
    ['#fontSize', '14', async () => assert.equal((await estiloA1()).fs, 14)],
    ['#nameBox', 'C5', async () => assert.deepEqual(await ativa(), [4, 2])],
  ]) {
    await selecionar(p, 0, 0);
    await p.click(caixaId);
    await p.keyboard.type(digitado);
    assert.equal(await p.inputValue(caixaId), digitado, caixaId);
    await p.keyboard.press('Enter');
    await conferir();
  }
  assert.deepEqual(await p.evaluate(() => window.__app.wb.hf.listNamedExpressions()), [], 'no name defined from the name box');
  await ctx.close();
});
