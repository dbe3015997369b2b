// The auto filter on the built spreadsheet page in chromium, by real keys and
// mouse: Ctrl+Shift+L puts the buttons on the header row, a button's pop-up
// filters by ticked values (with its search and "(Selecionar Tudo)") and
// sorts, the ribbon's "Limpar" and "Reaplicar", the cell menu's "Remover
// Filtro" and the "Classificar e Filtrar" menu, and "Formatar como Tabela" ›
// "Verde".
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js';
import { abrirVadevira } from './testes/janelaVadevira.js';

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

const LINHAS = [['Cliente', 'Cidade', 'Valor'], ['Silva', 'Recife', 10], ['Souza', 'Olinda', 20], ['Lima', 'Recife', 30],
  ['Costa', 'São Paulo', 40], ['Alves', '', 50], ['Rocha', 'olinda', 60]];

async function novaPagina() {
  const ctx = await navegador.newContext({ viewport: { width: 1500, height: 850 } });
  const p = await abrirVadevira(ctx, servidor.url);
  await p.evaluate((linhas) => {
    const { wb, grid } = window.__app;
    wb.tx('base', () => wb.setContents(grid.sheet, 0, 0, linhas));
    wb.clearHistory();
    grid.select([{ r1: 2, c1: 1, r2: 2, c2: 1 }], { r: 2, c: 1 });
    grid.focus();
  }, LINHAS);
  return { p, ctx };
}

const estado = (p) => p.evaluate(() => {
  const s = window.__app.grid.sheet;
  return { filtro: s.filter, ocultas: [...s.rowH.fhid].sort((a, b) => a - b) };
});
const coluna = (p, c) => p.evaluate((cc) => {
  const { wb, grid } = window.__app;
  return Array.from({ length: 7 }, (_, r) => wb.raw(grid.sheet, r, cc));
}, c);

// Presses the filter button of column c with the mouse, once the grid has painted it.
async function abrirPopup(p, c) {
  const caixa = await p.waitForFunction((cc) => {
    const g = window.__app.grid;
    const b = g.filterBtns.find((x) => x.c === cc);
    if (!b) return null;
    const h = g.host.getBoundingClientRect();
    return { x: h.left + b.x + b.w / 2, y: h.top + b.y + b.h / 2 };
  }, c).then((x) => x.jsonValue());
  await p.mouse.click(caixa.x, caixa.y);
  await p.waitForSelector('.vd-filtro');
}
const textos = (p, sel) => p.$$eval(sel, (xs) => xs.map((x) => x.textContent));

test('Ctrl+Shift+L, o pop-up do botão (busca, Selecionar Tudo, OK, classificar), Limpar e Reaplicar da faixa', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.press('Control+Shift+L');
  assert.deepEqual(await estado(p), { filtro: { r1: 0, c1: 0, r2: 6, c2: 2, crit: {} }, ocultas: [] });
  await p.waitForFunction(() => document.querySelector('#ribbon [data-cmd="filter"]').classList.contains('active'));

  await abrirPopup(p, 1);
  const itens = await textos(p, '.vd-filtro .mi .tx');
  assert.deepEqual(itens, ['Classificar de A a Z', 'Classificar de Z a A', 'Limpar Filtro de “Cidade”', 'Filtros de Texto/Número…']);
  assert.equal(await p.$eval('.vd-filtro .mi:has-text("Limpar Filtro")', (x) => x.classList.contains('apagado')), true);
  assert.deepEqual(await textos(p, '.vd-filtro-valor span'), ['(Selecionar Tudo)', '(Em Branco)', 'Olinda', 'olinda', 'Recife', 'São Paulo']);
  // Search "REC", untick all the matches, search nothing again: only Recife is off.
  await p.click('.vd-filtro-busca');
  await p.keyboard.type('REC');
  assert.deepEqual(await textos(p, '.vd-filtro-valor span'), ['(Selecionar Tudo)', 'Recife']);
  await p.click('.vd-filtro-valor:has-text("(Selecionar Tudo)")');
  await p.fill('.vd-filtro-busca', '');
  assert.deepEqual(await p.$$eval('.vd-filtro-valor input', (xs) => xs.map((x) => x.checked)), [false, true, true, true, false, true]);
  await p.click('.vd-filtro-valor:has-text("(Em Branco)")');
  mkdirSync('test-results', { recursive: true });
  await p.screenshot({ path: 'test-results/vadevira-filtro-popup.png' });
  await p.click('.vd-filtro [data-filtro="ok"]');
  assert.equal(await p.$('.vd-filtro'), null);
  assert.deepEqual(await estado(p), {
    filtro: { r1: 0, c1: 0, r2: 6, c2: 2, crit: { 1: { values: ['Olinda', 'olinda', 'São Paulo'] } } }, ocultas: [1, 3, 5],
  });
  assert.equal(await p.evaluate(() => window.__app.wb.undoLabel()), 'Filtro');

  // Z to A through the pop-up: the rows move, the filter is applied again over them.
  await abrirPopup(p, 1);
  assert.equal(await p.$eval('.vd-filtro .mi:has-text("Limpar Filtro")', (x) => x.classList.contains('apagado')), false);
  await p.click('.vd-filtro .mi:has-text("Classificar de Z a A")');
  assert.deepEqual(await coluna(p, 1), ['Cidade', 'São Paulo', 'Recife', 'Recife', 'Olinda', 'olinda', null]);
  assert.deepEqual((await estado(p)).ocultas, [2, 3, 6]);

  // Dados › Limpar shows every row; a new row below and Dados › Reaplicar grow the filter.
  await p.click('#tabs [data-tab="data"]');
  await p.click('#ribbon [data-cmd="filterClear"]:visible');
  assert.deepEqual(await estado(p), { filtro: { r1: 0, c1: 0, r2: 6, c2: 2, crit: {} }, ocultas: [] });
  await p.evaluate(() => {
    const { wb, grid } = window.__app;
    wb.tx('base', () => wb.setContents(grid.sheet, 7, 0, [['Reis', 'Natal', 70]]));
    grid.sheet.filter.crit = { 2: { op: 'gt', a: '45' } };
  });
  await p.click('#ribbon [data-cmd="filterReapply"]:visible');
  assert.deepEqual((await estado(p)).filtro.r2, 7);
  assert.deepEqual((await estado(p)).ocultas, [1, 2, 3, 4]);
  // The ribbon's Filtro takes it off again; Ctrl+Z brings the rows and the filter back step by step.
  await p.click('#ribbon [data-cmd="filter"]:visible');
  assert.deepEqual(await estado(p), { filtro: null, ocultas: [] });
  await p.evaluate(() => window.__app.grid.focus());
  await p.keyboard.press('Control+z');
  await p.keyboard.press('Control+z');
  assert.deepEqual((await estado(p)).ocultas, [1, 2, 3, 4]);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('Formatar como Tabela › Verde, o filtro da tabela pelo pop-up e "Remover Filtro" do menu da célula', async () => {
  const { p, ctx } = await novaPagina();
  await p.click('#ribbon [data-menu="asTable"]:visible');
  const cores = await p.$$eval('.popup .mi', (xs) => xs.map((x) => [x.querySelector('.tx').textContent, x.querySelector('.vd-cor-tabela')?.style.background]));
  assert.deepEqual(cores.map(([n]) => n), ['Azul', 'Verde', 'Laranja', 'Cinza', 'Vermelho', 'Roxo']);
  assert.equal(cores[1][1], 'rgb(33, 115, 70)');
  await p.click('.popup .mi:has-text("Verde")');
  const estilos = await p.evaluate(() => {
    const { wb, grid } = window.__app;
    const st = (r) => wb.styleAt(grid.sheet, r, 0);
    return [st(0).bg, st(0).fc, st(0).b, st(1).bg, st(2).bg, st(2).bb];
  });
  assert.deepEqual(estilos, ['#217346', '#ffffff', true, '#deeae3', undefined, { s: 'thin', c: '#a6c7b5' }]);
  assert.deepEqual((await estado(p)).filtro, { r1: 0, c1: 0, r2: 6, c2: 2, crit: {} });
  assert.equal(await p.evaluate(() => window.__app.wb.undoLabel()), 'Formatar como Tabela');

  await abrirPopup(p, 1);
  await p.click('.vd-filtro-valor:has-text("São Paulo")');
  await p.click('.vd-filtro [data-filtro="ok"]');
  assert.deepEqual((await estado(p)).ocultas, [4]);
  mkdirSync('test-results', { recursive: true });
  await p.screenshot({ path: 'test-results/vadevira-tabela-filtrada.png' });

  // Cancelar changes nothing.
  await abrirPopup(p, 2);
  await p.click('.vd-filtro-valor:has-text("(Selecionar Tudo)")');
  await p.click('.vd-filtro [data-filtro="cancelar"]');
  assert.deepEqual((await estado(p)).ocultas, [4]);

  // The cell's context menu: "Remover Filtro" while the sheet has one, "Filtrar" after.
  const celula = await p.evaluate(() => {
    const g = window.__app.grid;
    const q = g.cellScreenRect(2, 0);
    const h = g.host.getBoundingClientRect();
    return { x: h.left + q.x + q.w / 2, y: h.top + q.y + q.h / 2 };
  });
  await p.mouse.click(celula.x, celula.y, { button: 'right' });
  await p.click('.popup .mi:has-text("Remover Filtro")');
  assert.deepEqual(await estado(p), { filtro: null, ocultas: [] });
  await p.mouse.click(celula.x, celula.y, { button: 'right' });
  assert.ok((await textos(p, '.popup .mi .tx')).includes('Filtrar'));
  await p.keyboard.press('Escape');
  // Página Inicial › Classificar e Filtrar › Filtro, marked while the sheet has one.
  await p.click('#ribbon [data-menu="sortMenu"]:visible');
  assert.equal(await p.$eval('.popup .mi:has-text("Filtro")', (x) => x.classList.contains('on')), false);
  await p.click('.popup .mi:has-text("Filtro")');
  assert.deepEqual((await estado(p)).filtro, { r1: 0, c1: 0, r2: 6, c2: 2, crit: {} });
  await p.click('#ribbon [data-menu="sortMenu"]:visible');
  assert.equal(await p.$eval('.popup .mi:has-text("Filtro")', (x) => x.classList.contains('on')), true);
  await p.keyboard.press('Escape');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
