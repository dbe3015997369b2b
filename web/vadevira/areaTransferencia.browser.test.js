// Copy, paste, fill and the selection statistics on the built spreadsheet
// page in chromium: the grid's clipboard events, the fill handle and the
// selection border dragged by mouse, the copy marker and Escape, the
// status bar's statistics and the ribbon's paste menu.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js';
import { abrirVadevira } from './testes/janelaVadevira.js';

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

async function novaPagina() {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 800 } });
  const p = await abrirVadevira(ctx, servidor.url);
  await p.evaluate(() => {
    const { wb, grid } = window.__app;
    wb.tx('base', () => {
      wb.setContents(grid.sheet, 0, 0, [['Cliente', 'Valor'], ['Silva', 10], ['Souza', 20], ['Total', '=SUM(B2:B3)']]);
      wb.patchStyle(grid.sheet, [{ r1: 0, c1: 0, r2: 0, c2: 1 }], { b: true, bg: '#ffff00' });
    });
    wb.clearHistory();
    grid.focus();
  });
  return { p, ctx };
}

const selecionar = (p, r1, c1, r2 = r1, c2 = c1) => p.evaluate((g) => { window.__app.grid.select([g], { r: g.r1, c: g.c1 }); window.__app.grid.focus(); }, { r1, c1, r2, c2 });
const bruto = (p, r, c) => p.evaluate(([rr, cc]) => window.__app.wb.raw(window.__app.grid.sheet, rr, cc), [r, c]);
const caixa = (p, r, c) => p.evaluate(([rr, cc]) => {
  const g = window.__app.grid;
  const q = g.cellScreenRect(rr, cc);
  const b = g.host.getBoundingClientRect();
  return { x: b.left + q.x, y: b.top + q.y, w: q.w, h: q.h };
}, [r, c]);
async function arrastar(p, de, para, teclas = []) {
  for (const t of teclas) await p.keyboard.down(t);
  await p.mouse.move(de.x, de.y);
  await p.mouse.down();
  await p.mouse.move((de.x + para.x) / 2, (de.y + para.y) / 2, { steps: 4 });
  await p.mouse.move(para.x, para.y, { steps: 4 });
  await p.mouse.up();
  for (const t of teclas) await p.keyboard.up(t);
}

test('Ctrl+C e Ctrl+V pelos eventos da grade: fórmula deslocada, estilo junto, marcador e Escape; texto de fora', async () => {
  const { p, ctx } = await novaPagina();
  await selecionar(p, 0, 0, 3, 1);
  await p.keyboard.press('Control+c');
  assert.equal(await p.evaluate(() => JSON.stringify(window.__app.grid.marching?.rect)), JSON.stringify([{ r1: 0, c1: 0, r2: 3, c2: 1 }]));
  mkdirSync('test-results', { recursive: true });
  await p.screenshot({ path: 'test-results/vadevira-marcador-copia.png' });
  await selecionar(p, 0, 4);
  // The page's own paste event, empty of text as a refused read leaves it: the internal clipboard pastes.
  await p.evaluate(() => window.__app.grid.proxy.dispatchEvent(new ClipboardEvent('paste', { clipboardData: new DataTransfer(), bubbles: true, cancelable: true })));
  assert.equal(await bruto(p, 3, 5), '=SUM(F2:F3)');
  assert.equal(await p.evaluate(() => window.__app.wb.styleAt(window.__app.grid.sheet, 0, 4).b), true);
  await p.keyboard.press('Escape');
  assert.equal(await p.evaluate(() => window.__app.grid.marching), null);
  assert.equal(await p.evaluate(() => window.__app.A.hasInternalClip()), true);
  // What a copy event carries: the text and a table with bold and fill.
  const dados = await p.evaluate(() => {
    const dt = new DataTransfer();
    window.__app.grid.select([{ r1: 0, c1: 0, r2: 1, c2: 1 }]);
    window.__app.grid.proxy.dispatchEvent(new ClipboardEvent('copy', { clipboardData: dt, bubbles: true, cancelable: true }));
    return { texto: dt.getData('text/plain'), html: dt.getData('text/html') };
  });
  assert.equal(dados.texto, 'Cliente\tValor\r\nSilva\t10\r\n');
  assert.match(dados.html, /<td style="font-weight:bold;background:#ffff00">Cliente<\/td>/);
  // Text from another program: typed entries, quoted line breaks.
  await selecionar(p, 10, 0);
  await p.evaluate(() => {
    const dt = new DataTransfer();
    dt.setData('text/plain', 'Nome\tData\r\n"Maria\r\nda Silva"\t25/12/2024\r\n');
    window.__app.grid.proxy.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
  });
  assert.deepEqual([await bruto(p, 11, 0), await bruto(p, 11, 1)], ['Maria\nda Silva', 45651]);
  await p.keyboard.press('Control+z');
  assert.equal(await bruto(p, 11, 0), null);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('alça de preenchimento e borda da seleção pelo mouse; Ctrl+D; Alt+=', async () => {
  const { p, ctx } = await novaPagina();
  await p.evaluate(() => {
    const { wb, grid } = window.__app;
    wb.tx('base', () => wb.setContents(grid.sheet, 0, 3, [['janeiro']]));
  });
  await selecionar(p, 0, 3);
  const d1 = await caixa(p, 0, 3);
  const d4 = await caixa(p, 3, 3);
  await arrastar(p, { x: d1.x + d1.w - 1, y: d1.y + d1.h - 1 }, { x: d4.x + d4.w / 2, y: d4.y + d4.h / 2 });
  assert.deepEqual([await bruto(p, 1, 3), await bruto(p, 3, 3)], ['fevereiro', 'abril']);
  // The border of D1:D4 dragged two columns right moves the block.
  await selecionar(p, 0, 3, 3, 3);
  const borda = { x: d1.x + 1, y: d1.y + d1.h / 2 };
  const f1 = await caixa(p, 0, 5);
  await arrastar(p, borda, { x: f1.x + 1, y: f1.y + f1.h / 2 });
  assert.deepEqual([await bruto(p, 0, 5), await bruto(p, 0, 3)], ['janeiro', null]);
  assert.equal(await p.evaluate(() => window.__app.wb.undoLabel()), 'Recortar e Colar');
  // Ctrl+D copies the first row down; Alt+= sums the numbers above.
  await selecionar(p, 1, 1, 2, 1);
  await p.keyboard.press('Control+d');
  assert.equal(await bruto(p, 2, 1), 10);
  await selecionar(p, 4, 1);
  await p.keyboard.press('Control+z');
  await selecionar(p, 3, 2);
  await p.evaluate(() => window.__app.wb.tx('base', () => window.__app.wb.setContents(window.__app.grid.sheet, 1, 2, [[1], [2]])));
  await selecionar(p, 3, 2);
  await p.keyboard.press('Alt+Equal');
  assert.equal(await bruto(p, 3, 2), '=SUM(C2:C3)');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('estatísticas da seleção na barra de status e o menu Colar da faixa', async () => {
  const { p, ctx } = await novaPagina();
  const stats = () => p.evaluate(() => {
    const el = document.getElementById('stStats');
    return el.hidden ? [] : [...el.children].map((s) => s.textContent);
  });
  const esperar = async (esperado) => {
    for (let i = 0; i < 40 && JSON.stringify(await stats()) !== JSON.stringify(esperado); i++) await p.waitForTimeout(25);
    assert.deepEqual(await stats(), esperado);
  };
  await p.evaluate(() => window.__app.wb.tx('base', () => window.__app.wb.setContents(window.__app.grid.sheet, 0, 6, [[1234567.891], [2], [0]])));
  await selecionar(p, 0, 6, 0, 6);
  await esperar([]);
  await selecionar(p, 0, 6, 2, 6);
  await esperar(['Média: 411.523,297', 'Contagem: 3', 'Soma: 1.234.569,891']);
  await p.evaluate(() => window.__app.wb.tx('base', () => window.__app.wb.setContents(window.__app.grid.sheet, 0, 7, [[1], [1], [0]])));
  await selecionar(p, 0, 7, 2, 7);
  await esperar(['Média: 0,6666666667', 'Contagem: 3', 'Soma: 2']);
  await selecionar(p, 0, 0, 3, 0);
  await esperar(['Contagem: 4']);
  await p.screenshot({ path: 'test-results/vadevira-estatisticas.png' });
  // The ribbon's paste menu: values of a copied formula.
  await selecionar(p, 3, 1);
  await p.keyboard.press('Control+c');
  await selecionar(p, 8, 8);
  await p.click('#ribbon [data-menu="paste"]:visible');
  await p.click('.menu .mi:has-text("Valores")');
  for (let i = 0; i < 40 && (await bruto(p, 8, 8)) === null; i++) await p.waitForTimeout(25);
  assert.equal(await bruto(p, 8, 8), 30);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
