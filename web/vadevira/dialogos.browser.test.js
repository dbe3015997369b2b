// The spreadsheet's dialogs on the built page in chromium, by real keys and
// mouse: the modal frame's keys and focus, the find panel beside the grid
// (drag, keys kept inside, the stored query, "Localizar Tudo" over 2,000
// hits, replacing literally in one undo step), the sort dialog's header
// box, data validation with the cell's list button, the custom filter, and
// every menu row and key that opens a dialog.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js';
import { abrirVadevira } from './testes/janelaVadevira.js';

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

async function novaPagina(linhas = [['Cliente', 'Cidade', 'Valor'], ['Silva', 'Recife', 10], ['Souza', 'Olinda', 20], ['Lima', 'Recife', 30]]) {
  const ctx = await navegador.newContext({ viewport: { width: 1500, height: 900 } });
  const p = await abrirVadevira(ctx, servidor.url);
  await p.evaluate((dados) => {
    const { wb, grid } = window.__app;
    wb.tx('base', () => wb.setContents(grid.sheet, 0, 0, dados));
    wb.clearHistory();
    grid.select([{ r1: 1, c1: 0, r2: 1, c2: 0 }], { r: 1, c: 0 });
    grid.focus();
  }, linhas);
  return { p, ctx };
}

const selecionar = (p, [r1, c1, r2, c2]) => p.evaluate((g) => { window.__app.grid.select([g], { r: g.r1, c: g.c1 }); window.__app.grid.focus(); }, { r1, c1, r2, c2 });
const ativa = (p) => p.evaluate(() => ({ ...window.__app.grid.sel.active, folha: window.__app.grid.sheet.name }));
const bruto = (p, r, c) => p.evaluate(([rr, cc]) => window.__app.wb.raw(window.__app.grid.sheet, rr, cc), [r, c]);
const gradeFocada = (p) => p.evaluate(() => document.activeElement === window.__app.grid.proxy);
const titulo = async (p) => {
  await p.waitForSelector('.overlay .dialog');
  return p.textContent('.overlay .dialog .dh .t');
};
const fechado = (p) => p.waitForFunction(() => !document.querySelector('.overlay'));

test('moldura: primeiro campo focado e selecionado, Enter aceita (não de um botão nem da lista), Escape cancela, OK recusado mantém aberta, foco volta à grade', async () => {
  const { p, ctx } = await novaPagina();
  await p.click('#tabs [data-tab="home"]');
  await p.click('#ribbon [data-menu="formatMenu"]');
  await p.click('.popup .mi:has-text("Largura da Coluna…")');
  assert.equal(await titulo(p), 'Largura da Coluna');
  const campo = await p.evaluate(() => {
    const el = document.activeElement;
    return [el.dataset.campo, el.value, el.selectionStart, el.selectionEnd];
  });
  assert.deepEqual(campo, ['largura', '8,43', 0, 4]);
  // Out of range: the dialog stays open, nothing changes.
  await p.keyboard.type('256');
  await p.keyboard.press('Enter');
  assert.equal(await titulo(p), 'Largura da Coluna');
  assert.equal(await p.evaluate(() => window.__app.grid.sheet.colW.sizeOf(0)), 64);
  await p.fill('.overlay [data-campo=largura]', '10,5');
  await p.keyboard.press('Enter');
  await fechado(p);
  assert.equal(await p.evaluate(() => window.__app.grid.sheet.colW.sizeOf(0)), 79);
  assert.ok(await gradeFocada(p));

  // Enter on the cancel button presses that button; Escape cancels.
  await p.keyboard.press('Control+-');
  assert.equal(await titulo(p), 'Excluir');
  await p.focus('.overlay button.cancel');
  await p.keyboard.press('Enter');
  await fechado(p);
  assert.equal(await bruto(p, 1, 0), 'Silva');
  await p.keyboard.press('F5');
  assert.equal(await titulo(p), 'Ir para');
  await p.keyboard.press('Escape');
  await fechado(p);
  assert.ok(await gradeFocada(p));

  // Enter inside the function list box does not accept; a bad reference is told and keeps "Ir para" open.
  await p.keyboard.press('Shift+F3');
  assert.equal(await titulo(p), 'Inserir Função');
  await p.focus('.overlay .vd-funcoes');
  await p.keyboard.press('Enter');
  assert.equal(await titulo(p), 'Inserir Função');
  await p.keyboard.press('Escape');
  await fechado(p);
  await p.keyboard.press('F5');
  await p.keyboard.type('A0');
  await p.keyboard.press('Enter');
  await p.waitForSelector('.overlay .msgbox');
  assert.equal(await p.textContent('.overlay .msgbox p'), 'Referência inválida.');
  await p.click('.overlay [data-escolha="ok"]');
  assert.equal(await titulo(p), 'Ir para');
  await p.fill('.overlay [data-campo=ref]', 'b2:c3');
  await p.keyboard.press('Enter');
  await fechado(p);
  assert.deepEqual(await p.evaluate(() => window.__app.grid.sel.ranges), [{ r1: 1, c1: 1, r2: 2, c2: 2 }]);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('localizar: painel ao lado da grade, arrastado pelo título, teclas ficam nele, Enter acha a próxima entre planilhas, consulta guardada, 2.000 acertos com 1.000 listados', async () => {
  const linhas = Array.from({ length: 2000 }, (_, i) => [`processo ${i + 1}`]);
  const { p, ctx } = await novaPagina(linhas);
  await p.evaluate(() => {
    const { wb, app } = window.__app;
    const outra = wb.addSheet('Minha Planilha');
    wb.tx('x', () => wb.setContents(outra, 4, 2, [['Processo final']]));
    app.refresh();
  });
  await selecionar(p, [1998, 0, 1998, 0]);
  await p.keyboard.press('Control+l');
  await p.waitForSelector('.modeless.vd-localizar');
  assert.equal(await p.evaluate(() => document.querySelectorAll('.overlay').length), 0, 'não é modal');
  const caixa = await p.evaluate(() => {
    const b = document.querySelector('.vd-localizar').getBoundingClientRect();
    const g = document.getElementById('gridHost').getBoundingClientRect();
    return { b: { x: b.x, y: b.y, right: b.right }, g: { right: g.right, top: g.top } };
  });
  assert.ok(caixa.b.right <= caixa.g.right && caixa.b.y >= caixa.g.top, JSON.stringify(caixa));
  // Typed keys stay in the panel: no edit opens in the grid.
  await p.keyboard.type('processo');
  assert.equal(await p.evaluate(() => window.__app.grid.edit), null);
  await p.selectOption('.vd-localizar [data-campo=dentro]', 'book');
  await p.focus('.vd-localizar [data-campo=consulta]');
  await p.keyboard.press('Enter');
  assert.deepEqual(await ativa(p), { r: 1999, c: 0, folha: 'Planilha1' });
  await p.keyboard.press('Enter');
  assert.deepEqual(await ativa(p), { r: 4, c: 2, folha: 'Minha Planilha' });
  await p.keyboard.press('Enter');
  assert.deepEqual(await ativa(p), { r: 0, c: 0, folha: 'Planilha1' });

  // Dragging the header moves the panel.
  const cabecalho = await p.$('.vd-localizar .dh .t');
  const q = await cabecalho.boundingBox();
  await p.mouse.move(q.x + 5, q.y + 5);
  await p.mouse.down();
  await p.mouse.move(q.x - 195, q.y + 105, { steps: 4 });
  await p.mouse.up();
  const depois = await p.evaluate(() => document.querySelector('.vd-localizar').getBoundingClientRect().toJSON());
  assert.deepEqual([Math.round(depois.x - caixa.b.x), Math.round(depois.y - caixa.b.y)], [-200, 100]);

  await p.selectOption('.vd-localizar [data-campo=dentro]', 'sheet');
  await p.click('.vd-localizar button:text-is("Localizar Tudo")');
  assert.equal(await p.textContent('.vd-localizar .vd-info'), '2000 célula(s) encontrada(s)');
  assert.equal(await p.$$eval('.vd-localizar .vd-acerto', (xs) => xs.length), 1000);
  await p.click('.vd-localizar .vd-acerto >> nth=9');
  assert.deepEqual(await ativa(p), { r: 9, c: 0, folha: 'Planilha1' });
  await p.fill('.vd-localizar [data-campo=consulta]', 'inexistente');
  await p.keyboard.press('Enter');
  assert.equal(await p.textContent('.vd-localizar .vd-info'), 'Não foi possível encontrar os dados que você está procurando.');
  await p.keyboard.press('Escape');
  await p.waitForFunction(() => !document.querySelector('.vd-localizar'));
  assert.ok(await gradeFocada(p));
  // The next opening starts on the stored query, selected.
  await p.keyboard.press('Control+l');
  await p.waitForSelector('.vd-localizar');
  assert.deepEqual(await p.evaluate(() => { const el = document.activeElement; return [el.value, el.selectionStart, el.selectionEnd]; }), ['inexistente', 0, 11]);
  await p.click('.vd-localizar .dh .x');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('substituir: Ctrl+U troca literalmente, uma por vez ou todas num só passo "Substituir"', async () => {
  const { p, ctx } = await novaPagina([['custa 10'], ['custa 10,5'], ['outra'], ['=SUM(10,0)']]);
  await selecionar(p, [2, 0, 2, 0]);
  await p.keyboard.press('Control+u');
  await p.waitForSelector('.vd-localizar [data-campo=substituto]');
  await p.fill('.vd-localizar [data-campo=consulta]', '10');
  await p.fill('.vd-localizar [data-campo=substituto]', 'R$$ $&');
  // "Substituir" on a cell that is no hit finds the next one first.
  await p.click('.vd-localizar button:text-is("Substituir")');
  assert.deepEqual(await ativa(p), { r: 3, c: 0, folha: 'Planilha1' });
  await p.click('.vd-localizar button:text-is("Substituir Tudo")');
  assert.equal(await p.textContent('.vd-localizar .vd-info'), '3 substituição(ões) feita(s)');
  assert.deepEqual([await bruto(p, 0, 0), await bruto(p, 1, 0), await bruto(p, 3, 0)], ['custa R$$ $&', 'custa R$$ $&,5', '=SUM(10,0)']);
  assert.equal(await p.evaluate(() => window.__app.wb.undoLabel()), 'Substituir');
  await p.click('.vd-localizar .dh .x');
  await p.keyboard.press('Control+z');
  assert.deepEqual([await bruto(p, 0, 0), await bruto(p, 1, 0)], ['custa 10', 'custa 10,5']);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('classificar: a caixa de cabeçalho redesenha as colunas mantendo a escolha; OK classifica em dois níveis', async () => {
  const { p, ctx } = await novaPagina([['Cliente', 'Cidade', 'Valor'], ['Silva', 'Recife', 10], ['Souza', 'Olinda', 20], ['Lima', 'Recife', 30]]);
  await selecionar(p, [2, 1, 2, 1]);
  await p.click('#tabs [data-tab="data"]');
  await p.click('#ribbon [data-cmd="sortDlg"]');
  assert.equal(await titulo(p), 'Classificar');
  const opcoes = (i) => p.$$eval(`.overlay [data-nivel="${i}"] option`, (xs) => xs.map((x) => x.textContent));
  assert.equal(await p.isChecked('.overlay [data-campo=cabecalho]'), true);
  assert.deepEqual(await opcoes(0), ['Cliente', 'Cidade', 'Valor']);
  assert.deepEqual(await opcoes(1), ['(nenhum)', 'Cliente', 'Cidade', 'Valor']);
  assert.equal(await p.inputValue('.overlay [data-nivel="0"]'), '1');
  await p.selectOption('.overlay [data-nivel="1"]', '2');
  await p.selectOption('.overlay [data-ordem="1"]', 'desc');
  await p.click('.overlay [data-campo=cabecalho]');
  assert.deepEqual(await opcoes(0), ['Coluna A', 'Coluna B', 'Coluna C']);
  assert.deepEqual([await p.inputValue('.overlay [data-nivel="0"]'), await p.inputValue('.overlay [data-nivel="1"]')], ['1', '2']);
  await p.click('.overlay [data-campo=cabecalho]');
  await p.click('.overlay button.ok');
  await fechado(p);
  const nomes = await p.evaluate(() => [0, 1, 2, 3].map((r) => window.__app.wb.raw(window.__app.grid.sheet, r, 0)));
  assert.deepEqual(nomes, ['Cliente', 'Souza', 'Lima', 'Silva']);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('validação de dados: lista com o botão na célula, a lista suspensa grava e devolve o foco; "Qualquer valor" remove', async () => {
  const { p, ctx } = await novaPagina();
  await selecionar(p, [1, 3, 3, 3]);
  await p.click('#tabs [data-tab="data"]');
  await p.click('#ribbon [data-cmd="validation"]');
  assert.equal(await titulo(p), 'Validação de Dados');
  await p.selectOption('.overlay [data-campo=permitir]', 'list');
  await p.fill('.overlay [data-campo=fonte]', 'Sim; Não;;Talvez');
  await p.click('.overlay button.ok');
  await fechado(p);
  assert.deepEqual(await p.evaluate(() => window.__app.grid.sheet.validations), [{ range: { r1: 1, c1: 3, r2: 3, c2: 3 }, list: ['Sim', 'Não', 'Talvez'], allowBlank: true }]);
  await selecionar(p, [2, 3, 2, 3]);
  await p.evaluate(() => window.__app.grid.hooks.onSelect());
  // The grid draws the button at the active cell (on its next frame: until
  // then it stands at the last one); a press opens the list under it.
  const botao = await p.waitForFunction(() => {
    const g = window.__app.grid;
    if (g.valBtn?.r !== 2 || g.valBtn.c !== 3) return null;
    const h = g.host.getBoundingClientRect();
    return { x: h.left + g.valBtn.x + g.valBtn.w / 2, y: h.top + g.valBtn.y + g.valBtn.h / 2 };
  }).then((x) => x.jsonValue());
  await p.mouse.click(botao.x, botao.y);
  await p.waitForSelector('.val-list');
  assert.deepEqual(await p.$$eval('.val-list .mi .tx', (xs) => xs.map((x) => x.textContent)), ['Sim', 'Não', 'Talvez']);
  await p.click('.val-list .mi:has-text("Talvez")');
  assert.equal(await bruto(p, 2, 3), 'Talvez');
  assert.ok(await gradeFocada(p));
  // The cell menu offers the list while the rule covers the cell.
  const q = await p.evaluate(() => window.__app.grid.cellClientRect(2, 3));
  await p.mouse.click(q.x + 10, q.y + 5, { button: 'right' });
  await p.click('.popup .mi:has-text("Escolher da Lista Suspensa…")');
  await p.waitForSelector('.val-list .mi.on:has-text("Talvez")');
  await p.click('.val-list .mi:has-text("Sim")');
  assert.equal(await bruto(p, 2, 3), 'Sim');
  // "Qualquer valor" over a part of the range removes the whole rule; the button goes.
  await selecionar(p, [3, 3, 3, 3]);
  await p.click('#ribbon [data-cmd="validation"]');
  assert.equal(await p.inputValue('.overlay [data-campo=fonte]'), 'Sim;Não;Talvez');
  await p.selectOption('.overlay [data-campo=permitir]', 'any');
  await p.click('.overlay button.ok');
  await fechado(p);
  assert.deepEqual(await p.evaluate(() => window.__app.grid.sheet.validations), []);
  await p.waitForFunction(() => !window.__app.grid.valBtn);
  await p.keyboard.press('Control+z');
  assert.equal(await p.evaluate(() => window.__app.grid.sheet.validations.length), 1);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('filtro personalizado pelo pop-up do botão: operador e valores preenchidos pelo critério', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.press('Control+Shift+L');
  const abrirPopup = async () => {
    const caixa = await p.waitForFunction(() => {
      const g = window.__app.grid;
      const b = g.filterBtns.find((x) => x.c === 2);
      if (!b) return null;
      const h = g.host.getBoundingClientRect();
      return { x: h.left + b.x + b.w / 2, y: h.top + b.y + b.h / 2 };
    }).then((x) => x.jsonValue());
    await p.mouse.click(caixa.x, caixa.y);
    await p.click('.vd-filtro .mi:has-text("Filtros de Texto/Número…")');
    assert.equal(await titulo(p), 'Filtro Personalizado');
  };
  await abrirPopup();
  assert.equal(await p.inputValue('.overlay [data-campo=op]'), 'contains');
  await p.selectOption('.overlay [data-campo=op]', 'between');
  await p.fill('.overlay [data-campo=a]', '15');
  await p.fill('.overlay [data-campo=b]', '30');
  await p.click('.overlay button.ok');
  await fechado(p);
  assert.deepEqual(await p.evaluate(() => [...window.__app.grid.sheet.rowH.fhid]), [1]);
  await abrirPopup();
  assert.deepEqual([await p.inputValue('.overlay [data-campo=op]'), await p.inputValue('.overlay [data-campo=a]'), await p.inputValue('.overlay [data-campo=b]')], ['between', '15', '30']);
  await p.keyboard.press('Escape');
  await fechado(p);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('inserir função, zoom, link, colar especial, remover duplicatas e inserir células fazem o que pedem', async () => {
  const { p, ctx } = await novaPagina([['Nome', 'Valor'], ['Ana', 1], ['Ana', 1], ['Bia', 2]]);
  // Inserir Função: the search narrows the list, OK starts the formula in the cell.
  await selecionar(p, [6, 0, 6, 0]);
  await p.click('#fx');
  assert.equal(await titulo(p), 'Inserir Função');
  await p.keyboard.type('procv');
  assert.equal(await p.textContent('.overlay .vd-funcao.sel'), 'PROCV');
  assert.match(await p.textContent('.overlay .vd-assinatura b'), /^PROCV\(/);
  await p.keyboard.press('Enter');
  await fechado(p);
  assert.equal(await p.evaluate(() => window.__app.grid.edit?.text), '=PROCV(');
  assert.ok(await gradeFocada(p));
  await p.keyboard.press('Escape');

  await p.click('#tabs [data-tab="view"]');
  await p.click('#ribbon [data-cmd="zoomDlg"]');
  assert.equal(await p.isChecked('.overlay input[name=zoom][value="100"]'), true);
  await p.fill('.overlay [data-campo=pct]', '500');
  await p.click('.overlay button.ok');
  await fechado(p);
  assert.equal(await p.evaluate(() => window.__app.grid.zoom), 1);
  await p.click('#ribbon [data-cmd="zoomDlg"]');
  await p.fill('.overlay [data-campo=pct]', '150');
  await p.click('.overlay button.ok');
  await p.waitForFunction(() => window.__app.grid.zoom === 1.5);

  await selecionar(p, [0, 3, 0, 3]);
  await p.keyboard.press('Control+k');
  assert.equal(await titulo(p), 'Inserir Hiperlink');
  await p.fill('.overlay [data-campo=texto]', 'Tribunal');
  await p.fill('.overlay [data-campo=endereco]', 'https://www.tjpe.jus.br/');
  await p.keyboard.press('Enter');
  await fechado(p);
  assert.equal(await bruto(p, 0, 3), '=HYPERLINK("https://www.tjpe.jus.br/","Tribunal")');
  const estilo = await p.evaluate(() => window.__app.wb.styleAt(window.__app.grid.sheet, 0, 3));
  assert.deepEqual([estilo.fc, estilo.u], ['#0563c1', true]);

  await selecionar(p, [1, 0, 1, 0]);
  await p.click('#tabs [data-tab="data"]');
  await p.click('#ribbon [data-cmd="removeDup"]');
  assert.equal(await titulo(p), 'Remover Duplicatas');
  assert.match(await p.textContent('.overlay .db'), /Serão comparadas todas as colunas de A1:B4\./);
  assert.equal(await p.isChecked('.overlay [data-campo=cabecalho]'), true);
  await p.click('.overlay button.ok');
  await p.waitForSelector('.overlay .msgbox');
  assert.equal(await p.textContent('.overlay .msgbox p'), '1 valor(es) duplicado(s) encontrado(s) e removido(s).');
  await p.click('.overlay [data-escolha="ok"]');
  await fechado(p);
  assert.deepEqual([await bruto(p, 2, 0), await bruto(p, 3, 0)], ['Bia', null]);

  // Inserir Células: shift to the right.
  await selecionar(p, [1, 0, 1, 0]);
  await p.keyboard.press('Control+Shift+Equal');
  assert.equal(await titulo(p), 'Inserir');
  await p.check('.overlay input[name=desloc][value=right]');
  await p.click('.overlay button.ok');
  await fechado(p);
  assert.deepEqual([await bruto(p, 1, 0), await bruto(p, 1, 1)], [null, 'Ana']);

  // Colar Especial: values only.
  await p.evaluate(() => { const { wb, grid } = window.__app; wb.tx('f', () => wb.setContents(grid.sheet, 8, 0, [[2, '=A9*10']])); });
  await selecionar(p, [8, 1, 8, 1]);
  await p.keyboard.press('Control+c');
  await selecionar(p, [9, 1, 9, 1]);
  await p.click('#tabs [data-tab="home"]');
  await p.click('#ribbon [data-menu="paste"]');
  await p.click('.popup .mi:has-text("Colar Especial…")');
  assert.equal(await titulo(p), 'Colar Especial');
  await p.check('.overlay input[name=colar][value=values]');
  await p.click('.overlay button.ok');
  await fechado(p);
  await p.waitForFunction(() => window.__app.wb.raw(window.__app.grid.sheet, 9, 1) !== null);
  assert.equal(await bruto(p, 9, 1), 20);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

// [how it opens, the dialog's title]
const ENTRADAS = [
  [['key', 'F5'], 'Ir para'], [['key', 'Shift+F3'], 'Inserir Função'], [['key', 'Control+k'], 'Inserir Hiperlink'],
  [['key', 'Control+Shift+Equal'], 'Inserir'], [['key', 'Control+-'], 'Excluir'],
  [['menu', 'home', 'insertMenu', 'Inserir Células…'], 'Inserir'], [['menu', 'home', 'deleteMenu', 'Excluir Células…'], 'Excluir'],
  [['menu', 'home', 'formatMenu', 'Altura da Linha…'], 'Altura da Linha'], [['menu', 'home', 'formatMenu', 'Largura da Coluna…'], 'Largura da Coluna'],
  [['menu', 'home', 'paste', 'Colar Especial…'], 'Colar Especial'], [['menu', 'home', 'autosumMenu', 'Mais Funções…'], 'Inserir Função'],
  [['menu', 'formulas', 'fnText', 'Inserir Função…'], 'Inserir Função'], [['menu', 'home', 'sortMenu', 'Classificação Personalizada…'], 'Classificar'],
  [['menu', 'home', 'findMenu', 'Ir para…'], 'Ir para'],
  [['cmd', 'formulas', 'insertFn'], 'Inserir Função'], [['cmd', 'data', 'sortDlg'], 'Classificar'], [['cmd', 'data', 'removeDup'], 'Remover Duplicatas'],
  [['cmd', 'data', 'validation'], 'Validação de Dados'], [['cmd', 'insert', 'hyperlink'], 'Inserir Hiperlink'], [['cmd', 'view', 'zoomDlg'], 'Zoom'],
  [['contexto', 'cell', 'Inserir…'], 'Inserir'], [['contexto', 'cell', 'Excluir…'], 'Excluir'], [['contexto', 'cell', 'Colar Especial…'], 'Colar Especial'],
  [['contexto', 'col', 'Largura da Coluna…'], 'Largura da Coluna'], [['contexto', 'row', 'Altura da Linha…'], 'Altura da Linha'],
];

test('cada linha de menu, botão e tecla nova abre o seu diálogo', async () => {
  const { p, ctx } = await novaPagina();
  for (const [[tipo, a, b, rotulo], esperado] of ENTRADAS) {
    await selecionar(p, [1, 1, 1, 1]);
    if (tipo === 'key') {
      await p.keyboard.press(a);
    } else if (tipo === 'menu') {
      await p.click(`#tabs [data-tab="${a}"]`);
      await p.click(`#ribbon [data-menu="${b}"]`);
      await p.click(`.popup .mi:has-text("${rotulo}")`);
    } else if (tipo === 'cmd') {
      await p.click(`#tabs [data-tab="${a}"]`);
      await p.click(`#ribbon [data-cmd="${b}"]`);
    } else {
      const q = await p.evaluate((kind) => {
        const g = window.__app.grid;
        const h = g.host.getBoundingClientRect();
        const c = g.cellClientRect(1, 1);
        if (kind === 'col') return { x: c.x + 10, y: h.top + 8 };
        if (kind === 'row') return { x: h.left + 10, y: c.y + 5 };
        return { x: c.x + 10, y: c.y + 5 };
      }, a);
      await p.mouse.click(q.x, q.y, { button: 'right' });
      await p.click(`.popup .mi:has-text("${b}")`);
    }
    assert.equal(await titulo(p), esperado, `${tipo} ${a} ${b ?? ''} ${rotulo ?? ''}`);
    await p.keyboard.press('Escape');
    await fechado(p);
  }
  // Ctrl+L and the menu's "Substituir…" open the panel, in find and in replace mode.
  await p.keyboard.press('Control+l');
  await p.waitForSelector('.vd-localizar:not(:has([data-campo=substituto]))');
  await p.click('#tabs [data-tab="home"]');
  await p.click('#ribbon [data-menu="findMenu"]');
  await p.click('.popup .mi:has-text("Substituir…")');
  await p.waitForSelector('.vd-localizar [data-campo=substituto]');
  assert.equal(await p.evaluate(() => document.querySelectorAll('.vd-localizar').length), 1);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
