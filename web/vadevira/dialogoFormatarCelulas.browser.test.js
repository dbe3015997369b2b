// Format Cells and the conditional-format rules on the built page in
// chromium, by keys and mouse: the page each entry point opens, the
// controls redrawing the sample and the preview, state kept across pages,
// the border cross and presets, the palettes, a patch of the touched keys
// only as one undo step, merging after the style, cancel, a custom code
// that does not read, and the rule dialog with clearing by the selection.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js';
import { abrirVadevira } from './testes/janelaVadevira.js';

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

const CPF = '000"."000"."000"-"00';

async function novaPagina() {
  const ctx = await navegador.newContext({ viewport: { width: 1500, height: 900 } });
  const p = await abrirVadevira(ctx, servidor.url);
  await p.evaluate((cpf) => {
    const { wb, grid } = window.__app;
    const s = grid.sheet;
    const linhas = Array.from({ length: 19 }, (_, i) => [500 * (i + 1), `Parte ${i + 1}`, 0.0125 * (i + 1)]);
    wb.tx('base', () => {
      wb.setContents(s, 0, 0, [['Relatório de Honorários']]);
      wb.setContents(s, 1, 1, linhas);
      wb.patchStyle(s, [{ r1: 1, c1: 1, r2: 1, c2: 1 }], { nf: cpf });
      wb.patchStyle(s, [{ r1: 1, c1: 3, r2: 19, c2: 3 }], { nf: '0.000%' });
      wb.patchStyle(s, [{ r1: 4, c1: 2, r2: 4, c2: 2 }], { fn: 'Arial', fc: '#0070c0', bb: { s: 'thin', c: '#000000' } });
    });
    wb.clearHistory();
    grid.select([{ r1: 1, c1: 1, r2: 19, c2: 3 }], { r: 1, c: 1 });
    grid.focus();
  }, CPF);
  return { p, ctx };
}

const selecionar = (p, [r1, c1, r2, c2], ativa = { r: r1, c: c1 }) => p.evaluate(([g, a]) => { window.__app.grid.select([g], a); window.__app.grid.focus(); }, [{ r1, c1, r2, c2 }, ativa]);
const estilo = (p, r, c) => p.evaluate(([rr, cc]) => window.__app.wb.styleAt(window.__app.grid.sheet, rr, cc), [r, c]);
const pilha = (p) => p.evaluate(() => window.__app.wb.jr.undoStack.map((g) => g.label));
const aberto = (p) => p.waitForSelector('.overlay .dialog .vd-fc');
const fechado = (p) => p.waitForFunction(() => !document.querySelector('.overlay'));
const pagina = (p) => p.$eval('.overlay .vd-fc-pagina', (el) => el.dataset.pagina);
const marcado = (p, lista) => p.$eval(`.overlay ${lista} .vd-fc-item.sel`, (el) => el.textContent);
const exemplo = (p) => p.$eval('.overlay .vd-fc-exemplo', (el) => el.textContent);
const aba = (p, rotulo) => p.click(`.overlay .vd-fc-abas button:has-text("${rotulo}")`);
const item = (p, lista, rotulo) => p.click(`.overlay ${lista} .vd-fc-item:text-is("${rotulo}")`);


// From the bottom side of the border cross back by Shift+Tab through the
// colour field to the line style and forward again (the order WebKitGTK is
// given too).
async function voltarPelaCor(p) {
  const focos = [];
  for (let i = 0; i < 5; i++) {
    await p.keyboard.press('Shift+Tab');
    focos.push(await p.evaluate(() => document.activeElement.dataset.lado ?? document.activeElement.dataset.campo));
  }
  assert.deepEqual(focos, ['br', 'bl', 'bt', 'corBorda', 'traco']);
  for (const k of ['Tab', 'Tab']) await p.keyboard.press(k);
  assert.equal(await p.evaluate(() => document.activeElement.dataset.lado), 'bt');
}
test('a estrada: Ctrl+1 reconhece o formato, cinco páginas, OK é um passo só, Ctrl+Z volta', async () => {
  const { p, ctx } = await novaPagina();
  await p.keyboard.press('Control+1');
  await aberto(p);
  assert.equal(await p.textContent('.overlay .dialog .dh .t'), 'Formatar Células');
  assert.equal(await pagina(p), 'num');
  assert.equal(await marcado(p, '.vd-fc-cats'), 'Especial');
  assert.equal(await marcado(p, '.vd-fc-tipos'), 'CPF');
  assert.equal(await exemplo(p), '000.000.005-00');
  await p.keyboard.press('Escape');
  await fechado(p);

  // A 0.000% cell opens on Porcentagem with 3 decimals.
  await selecionar(p, [1, 1, 19, 3], { r: 2, c: 3 });
  await p.keyboard.press('Control+1');
  await aberto(p);
  assert.equal(await marcado(p, '.vd-fc-cats'), 'Porcentagem');
  assert.equal(await p.inputValue('.overlay [data-campo=dec]'), '3');
  assert.equal(await exemplo(p), '2,500%');

  // Moeda: R$ and 2 decimals; the sample follows the decimals typed.
  await item(p, '.vd-fc-cats', 'Moeda');
  assert.equal(await p.inputValue('.overlay [data-campo=dec]'), '3');
  assert.equal(await p.inputValue('.overlay [data-campo=simbolo]'), 'R$');
  await p.fill('.overlay [data-campo=dec]', '2');
  assert.equal(await exemplo(p), 'R$ 0,03');
  await p.selectOption('.overlay [data-campo=simbolo]', '');
  assert.equal(await exemplo(p), '0,03');
  await p.selectOption('.overlay [data-campo=simbolo]', 'R$');

  await aba(p, 'Alinhamento');
  await p.selectOption('.overlay [data-campo=ha]', 'right');
  await p.check('.overlay [data-campo=wrap]');

  await aba(p, 'Fonte');
  await p.fill('.overlay [data-campo=fn]', 'Cambria');
  await p.fill('.overlay [data-campo=fs]', '12');
  await p.selectOption('.overlay [data-campo=estiloFonte]', 'b');
  await p.click('.overlay [data-acao=corFonte]');
  await p.click('.popup.palette .sw[data-cor="#FF0000"]');
  const visual = await p.$eval('.overlay .vd-fc-visual span', (el) => [el.style.fontFamily, el.style.fontWeight, el.style.fontSize, el.style.color]);
  assert.deepEqual(visual, ['Cambria', '700', '12px', 'rgb(255, 0, 0)']);

  await aba(p, 'Borda');
  await p.selectOption('.overlay [data-campo=traco]', 'medium');
  await p.click('.overlay [data-lado=bt]');
  await p.click('.overlay [data-lado=bb]');
  assert.deepEqual(await p.$$eval('.overlay [data-lado].on', (bs) => bs.map((b) => b.dataset.lado)), ['bt', 'bb']);
  await voltarPelaCor(p);

  await aba(p, 'Preenchimento');
  await p.click('.overlay [data-acao=corFundo]');
  // A light tint of the theme colours.
  await p.click('.popup.palette .tints .sw >> nth=4');

  // Going back to a page shows what was chosen there.
  await aba(p, 'Número');
  assert.equal(await marcado(p, '.vd-fc-cats'), 'Moeda');
  assert.equal(await p.inputValue('.overlay [data-campo=dec]'), '2');
  await aba(p, 'Alinhamento');
  assert.equal(await p.inputValue('.overlay [data-campo=ha]'), 'right');

  await p.click('.overlay button.ok');
  await fechado(p);
  assert.deepEqual(await pilha(p), ['Formatar Células']);
  const s = await estilo(p, 10, 2);
  const lado = { s: 'medium', c: '#000000' };
  assert.deepEqual({ ...s, bg: undefined }, {
    nf: '"R$"\\ #,##0.00', ha: 'right', wrap: true, fn: 'Cambria', fs: 12, b: true, fc: '#ff0000', bt: lado, bb: lado, bg: undefined,
  });
  assert.match(s.bg, /^#[0-9a-f]{6}$/);
  // C5's touched keys are replaced; it gains no side that was not touched.
  const c5 = await estilo(p, 4, 2);
  assert.equal(c5.fn, 'Cambria');
  assert.deepEqual(c5.bb, lado);
  assert.equal(c5.bl, undefined);
  await p.keyboard.press('Control+z');
  assert.deepEqual(await estilo(p, 10, 2), {});
  assert.deepEqual(await estilo(p, 4, 2), { fn: 'Arial', fc: '#0070c0', bb: { s: 'thin', c: '#000000' } });
  assert.equal((await estilo(p, 2, 3)).nf, '0.000%');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('só o tamanho mudado numa seleção mista deixa as outras chaves de cada célula', async () => {
  const { p, ctx } = await novaPagina();
  await selecionar(p, [3, 1, 5, 3]);
  await p.keyboard.press('Control+1');
  await aberto(p);
  await aba(p, 'Fonte');
  // A decimal comma is kept (a text field, not a number input).
  await p.fill('.overlay [data-campo=fs]', '10,5');
  assert.equal(await p.$eval('.overlay .vd-fc-visual span', (el) => el.style.fontSize), '10.5px');
  await p.keyboard.press('Enter');
  await fechado(p);
  assert.deepEqual(await estilo(p, 4, 2), { fn: 'Arial', fc: '#0070c0', bb: { s: 'thin', c: '#000000' }, fs: 10.5 });
  assert.deepEqual(await estilo(p, 4, 3), { nf: '0.000%', fs: 10.5 });
  assert.deepEqual(await estilo(p, 3, 1), { fs: 10.5 });
  assert.deepEqual(await pilha(p), ['Formatar Células']);
  await ctx.close();
});

test('bordas num 3 × 3: Contorno como Todas nos quatro lados das nove células, Nenhuma tira', async () => {
  const { p, ctx } = await novaPagina();
  const lados = (r1, c1) => p.evaluate(([a, b]) => {
    const out = [];
    for (let r = a; r < a + 3; r++) for (let c = b; c < b + 3; c++) {
      const s = window.__app.wb.styleAt(window.__app.grid.sheet, r, c);
      out.push(['bt', 'bb', 'bl', 'br'].map((k) => s[k]?.s ?? '-').join(''));
    }
    return out;
  }, [r1, c1]);
  for (const [predef, esperado] of [['Contorno', 'thickthickthickthick'], ['Todas', 'thickthickthickthick'], ['Nenhuma', '----']]) {
    await selecionar(p, [30, 1, 32, 3]);
    await p.keyboard.press('Control+1');
    await aberto(p);
    await aba(p, 'Borda');
    await p.selectOption('.overlay [data-campo=traco]', 'thick');
    await p.click(`.overlay [data-predef]:text-is("${predef}")`);
    const cruz = await p.$$eval('.overlay [data-lado]', (bs) => bs.map((b) => b.classList.contains('on')));
    assert.deepEqual(cruz, Array(4).fill(predef !== 'Nenhuma'), predef);
    // The chosen line stays after the redraw.
    assert.equal(await p.inputValue('.overlay [data-campo=traco]'), 'thick');
    await p.click('.overlay button.ok');
    await fechado(p);
    assert.deepEqual(await lados(30, 1), Array(9).fill(esperado), predef);
  }
  await ctx.close();
});

test('paletas: Automático tira a cor da fonte, Sem Preenchimento e Sem Cor tiram o fundo', async () => {
  const { p, ctx } = await novaPagina();
  await p.evaluate(() => {
    const { wb, grid } = window.__app;
    wb.tx('cores', () => wb.patchStyle(grid.sheet, [{ r1: 40, c1: 0, r2: 41, c2: 0 }], { fc: '#ff0000', bg: '#ffff00' }));
  });
  await selecionar(p, [40, 0, 40, 0]);
  await p.keyboard.press('Control+1');
  await aberto(p);
  await aba(p, 'Fonte');
  await p.click('.overlay [data-acao=corFonte]');
  await p.click('.popup.palette .mi.auto:has-text("Automático")');
  assert.equal(await p.$eval('.overlay .vd-fc-visual span', (el) => el.style.color), 'rgb(0, 0, 0)');
  await aba(p, 'Preenchimento');
  await p.click('.overlay [data-acao=corFundo]');
  await p.click('.popup.palette .mi.auto:has-text("Sem Preenchimento")');
  await p.click('.overlay button.ok');
  await fechado(p);
  assert.deepEqual(await estilo(p, 40, 0), {});

  await selecionar(p, [41, 0, 41, 0]);
  await p.keyboard.press('Control+1');
  await aberto(p);
  await aba(p, 'Preenchimento');
  await p.click('.overlay [data-acao=semCor]');
  await p.click('.overlay button.ok');
  await fechado(p);
  assert.deepEqual(await estilo(p, 41, 0), { fc: '#ff0000' });
  await ctx.close();
});

test('Mesclar células: o lançador de Alinhamento mescla depois do estilo; desmarcar desfaz a mescla', async () => {
  const { p, ctx } = await novaPagina();
  await selecionar(p, [0, 0, 0, 3]);
  await p.click('#tabs [data-tab="home"]');
  await p.click('#ribbon .launcher[data-cmd="dlgFmtAli"]');
  await aberto(p);
  assert.equal(await pagina(p), 'ali');
  assert.equal(await p.isChecked('.overlay [data-campo=mesclar]'), false);
  await p.selectOption('.overlay [data-campo=ha]', 'center');
  await p.check('.overlay [data-campo=mesclar]');
  await p.click('.overlay button.ok');
  await fechado(p);
  const merges = () => p.evaluate(() => window.__app.grid.sheet.merges.map((m) => ({ ...m })));
  assert.deepEqual(await merges(), [{ r1: 0, c1: 0, r2: 0, c2: 3 }]);
  assert.equal((await estilo(p, 0, 0)).ha, 'center');
  assert.deepEqual(await pilha(p), ['Formatar Células', 'Mesclar Células']);

  await selecionar(p, [0, 0, 0, 3]);
  await p.keyboard.press('Control+1');
  await aberto(p);
  await aba(p, 'Alinhamento');
  assert.equal(await p.isChecked('.overlay [data-campo=mesclar]'), true);
  await p.check('.overlay [data-campo=wrap]');
  await p.uncheck('.overlay [data-campo=mesclar]');
  await p.click('.overlay button.ok');
  await fechado(p);
  assert.deepEqual(await merges(), []);
  assert.equal((await estilo(p, 0, 0)).wrap, true);
  assert.deepEqual((await pilha(p)).slice(-2), ['Formatar Células', 'Desfazer Mesclagem']);
  await ctx.close();
});

test('Cancelar não muda nada nem deixa passo; um código personalizado ilegível não quebra o diálogo', async () => {
  const { p, ctx } = await novaPagina();
  await selecionar(p, [5, 1, 5, 1]);
  await p.keyboard.press('Control+1');
  await aberto(p);
  await item(p, '.vd-fc-cats', 'Personalizado');
  assert.equal(await p.inputValue('.overlay [data-campo=pers]'), 'Geral');
  for (const codigo of ['0,0 "', '[[[', '#.##0,00;[Vermelho]-#.##0,00']) {
    await p.fill('.overlay [data-campo=pers]', codigo);
    assert.equal(typeof await exemplo(p), 'string');
  }
  assert.equal(await exemplo(p), '2.500,00');
  await aba(p, 'Fonte');
  await p.selectOption('.overlay [data-campo=estiloFonte]', 'bi');
  await p.click('.overlay button.cancel');
  await fechado(p);
  assert.deepEqual(await estilo(p, 5, 1), {});
  assert.deepEqual(await pilha(p), []);

  // The same code accepted is stored in its internal form.
  await p.keyboard.press('Control+1');
  await aberto(p);
  await item(p, '.vd-fc-cats', 'Personalizado');
  await p.fill('.overlay [data-campo=pers]', '#.##0,00;[Vermelho]-#.##0,00');
  await p.click('.overlay button.ok');
  await fechado(p);
  assert.equal((await estilo(p, 5, 1)).nf, '#,##0.00;[Red]-#,##0.00');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('cada entrada abre sua página: lançadores, linhas de menu, menus de contexto e Ctrl+1', async () => {
  const { p, ctx } = await novaPagina();
  await p.click('#tabs [data-tab="home"]');
  const abreEm = async (abrir, esperada) => {
    await selecionar(p, [1, 1, 1, 1]);
    await abrir();
    await aberto(p);
    assert.equal(await pagina(p), esperada);
    await p.click('.overlay button.cancel');
    await fechado(p);
  };
  const menu = (nome, rotulo) => async () => {
    await p.click(`#ribbon [data-menu="${nome}"]`);
    await p.click(`.popup .mi:has-text("${rotulo}")`);
  };
  for (const [cmd, esperada] of [['dlgFmtFont', 'fnt'], ['dlgFmtAli', 'ali'], ['dlgFmtNum', 'num']]) {
    await abreEm(() => p.click(`#ribbon .launcher[data-cmd="${cmd}"] >> nth=-1`), esperada);
  }
  await abreEm(menu('borders', 'Mais Bordas…'), 'bor');
  await abreEm(menu('fillColor', 'Mais Cores…'), 'fil');
  await abreEm(menu('numFmtMenu', 'Mais Formatos de Número…'), 'num');
  await abreEm(menu('currency', 'Mais Formatos Contábeis…'), 'num');
  await abreEm(menu('formatMenu', 'Formatar Células…'), 'num');
  await abreEm(() => p.keyboard.press('Control+1'), 'num');
  // Ctrl+Shift+1 is the thousands format, not the dialog.
  await p.keyboard.press('Control+Shift+1');
  assert.equal(await p.$('.overlay'), null);
  // The cell's context menu by a right click; the headers' through the grid's hook.
  await abreEm(async () => {
    const r = await p.evaluate(() => window.__app.grid.cellClientRect(1, 1));
    await p.mouse.click(r.left + 5, r.top + 5, { button: 'right' });
    assert.equal(await p.textContent('.popup .mi:has-text("Formatar Células…") .sub'), 'Ctrl+1');
    await p.click('.popup .mi:has-text("Formatar Células…")');
  }, 'num');
  for (const onde of ['col', 'row']) {
    await abreEm(async () => {
      await p.evaluate((o) => window.__app.grid.hooks.contextMenu(o, { clientX: 300, clientY: 300 }), onde);
      await p.click('.popup .mi:has-text("Formatar Células…")');
    }, 'num');
  }
  await ctx.close();
});

test('regras condicionais: rótulo, campo vazio mantém aberto, É Maior do Que 1000 e limpar pela seleção num canto', async () => {
  const { p, ctx } = await novaPagina();
  await p.click('#tabs [data-tab="home"]');
  await selecionar(p, [1, 1, 19, 1]);
  await p.click('#ribbon [data-menu="condMenu"]');
  const itens = await p.$$eval('.popup .mi .tx, .popup .mh', (els) => els.map((e) => e.textContent));
  assert.deepEqual(itens, ['Realçar Regras das Células', 'É Maior do Que…', 'É Menor do Que…', 'Está Entre…', 'É Igual a…', 'Texto que Contém…',
    'Valores Duplicados…', 'Limpar Regras das Células Selecionadas', 'Limpar Regras da Planilha Inteira']);
  await p.click('.popup .mi:has-text("É Maior do Que…")');
  await p.waitForSelector('.overlay .vd-regra');
  assert.equal(await p.textContent('.overlay .dialog .dh .t'), 'É Maior do Que');
  assert.equal(await p.textContent('.overlay .vd-regra label span >> nth=0'), 'Formatar células que são maior do que:');
  await p.keyboard.press('Enter');
  assert.ok(await p.$('.overlay .vd-regra'), 'campo vazio mantém o diálogo aberto');
  await p.fill('.overlay [data-campo=a]', '1000');
  await p.selectOption('.overlay [data-campo=look]', { label: 'Preenchimento Vermelho Claro com Texto Vermelho Escuro' });
  await p.click('.overlay button.ok');
  await p.waitForFunction(() => !document.querySelector('.overlay'));
  const regras = () => p.evaluate(() => window.__app.grid.sheet.condFormats.map((r) => ({ ...r })));
  assert.deepEqual(await regras(), [{ range: { r1: 1, c1: 1, r2: 19, c2: 1 }, type: 'gt', a: '1000', b: '', bg: '#ffc7ce', fc: '#9c0006' }]);
  assert.deepEqual(await pilha(p), ['Formatação Condicional']);
  const cores = await p.evaluate(() => [1, 2, 3].map((r) => window.__app.grid.cfAt(window.__app.grid.sheet, r, 1)));
  assert.deepEqual(cores, [null, null, { bg: '#ffc7ce', fc: '#9c0006' }]);

  // A selection touching the rule's range only at its last corner clears it.
  await selecionar(p, [19, 1, 25, 6]);
  await p.click('#ribbon [data-menu="condMenu"]');
  await p.click('.popup .mi:has-text("Limpar Regras das Células Selecionadas")');
  assert.deepEqual(await regras(), []);
  assert.deepEqual((await pilha(p)).at(-1), 'Limpar Regras');
  await p.keyboard.press('Control+z');
  assert.equal((await regras()).length, 1);
  await ctx.close();
});

test('teclado: a lista de categorias tem o foco e anda com as setas; Ctrl+Page Down troca de página; Escape no campo da fonte', async () => {
  const { p, ctx } = await novaPagina();
  await selecionar(p, [7, 1, 7, 1]);
  await p.keyboard.press('Control+1');
  await aberto(p);
  assert.equal(await p.evaluate(() => document.activeElement.classList.contains('vd-fc-cats')), true);
  await p.keyboard.press('ArrowDown');
  await p.keyboard.press('ArrowDown');
  assert.equal(await marcado(p, '.vd-fc-cats'), 'Moeda');
  assert.equal(await exemplo(p), 'R$ 3.500,00');
  await p.keyboard.press('End');
  await p.keyboard.press('ArrowUp');
  assert.equal(await marcado(p, '.vd-fc-cats'), 'Especial');
  await p.keyboard.press('Tab');
  await p.keyboard.press('ArrowDown');
  assert.equal(await marcado(p, '.vd-fc-tipos'), 'CNPJ');
  await p.keyboard.press('Control+PageDown');
  assert.equal(await pagina(p), 'ali');
  assert.equal(await p.evaluate(() => document.activeElement.dataset.campo), 'ha');
  // On "Borda" the side buttons go by Tab and Space, the focus staying on the pressed one.
  for (let i = 0; i < 3; i++) await p.keyboard.press('Control+PageUp');
  assert.equal(await pagina(p), 'bor');
  for (const k of ['Tab', 'Tab', 'Space', 'Tab', 'Tab', 'Tab', 'Space']) await p.keyboard.press(k);
  assert.deepEqual(await p.$$eval('.overlay [data-lado].on', (bs) => bs.map((b) => b.dataset.lado)), ['bt', 'bb']);
  await voltarPelaCor(p);
  await p.keyboard.press('Control+PageDown');
  assert.equal(await pagina(p), 'fil');
  // Typed in the font field, Escape closes its suggestions and keeps the text and the dialog; untouched, Escape cancels.
  await aba(p, 'Fonte');
  await p.click('.overlay [data-campo=fn]');
  await p.keyboard.press('Control+a');
  await p.keyboard.type('Cambria');
  await p.keyboard.press('Escape');
  assert.deepEqual([await p.inputValue('.overlay [data-campo=fn]'), await p.evaluate(() => Boolean(document.querySelector('.overlay .vd-fc')))], ['Cambria', true]);
  await p.click('.overlay button.ok');
  await fechado(p);
  const st = await estilo(p, 7, 1);
  assert.equal(st.nf, '00"."000"."000"/"0000"-"00');
  assert.deepEqual([st.bt, st.bb, st.bl, st.fn], [{ s: 'thin', c: '#000000' }, { s: 'thin', c: '#000000' }, undefined, 'Cambria']);
  await p.keyboard.press('Control+1');
  await aberto(p);
  await aba(p, 'Fonte');
  await p.click('.overlay [data-campo=fn]');
  await p.keyboard.press('Escape');
  await fechado(p);
  await ctx.close();
});
