// The spreadsheet's ribbon in chromium on the built page: every command the
// ribbon shows changes what it says (and Ctrl+Z, or a second press, takes it
// back); hidden controls are the ones without an operation and the command
// search never offers them; the search runs a control by its Portuguese
// name; the menus, context menus, the cell-style gallery, the keys of the
// map and the backstage pages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { servirWeb, abrirNavegador } from '../../tests/harness/navegador.js';
import { abrirVadevira } from './testes/janelaVadevira.js';

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

const PICKERS = () => {
  window.pedidos = { abrir: 0, salvar: [] };
  window.showOpenFilePicker = async () => { window.pedidos.abrir++; throw new DOMException('cancelado', 'AbortError'); };
  window.showSaveFilePicker = async ({ suggestedName }) => ({
    name: suggestedName,
    createWritable: async () => ({ write: async () => { window.pedidos.salvar.push(suggestedName); }, close: async () => {} }),
  });
};

async function novaPagina(largura = 1600) {
  const ctx = await navegador.newContext({ viewport: { width: largura, height: 900 } });
  const p = await abrirVadevira(ctx, servidor.url, { initScript: PICKERS });
  await p.evaluate(() => {
    const { wb, grid } = window.__app;
    wb.tx('base', () => wb.setContents(grid.sheet, 0, 0, [[1, 2, 3], [4, 5.25, 6], [7, 8, 'texto longo demais para a coluna']]));
    wb.clearHistory();
  });
  return { p, ctx };
}

const selecionar = (p, [r1, c1, r2, c2]) => p.evaluate((g) => window.__app.grid.select([g], { r: g.r1, c: g.c1 }), { r1, c1, r2, c2 });
const clicar = (p, cmd) => p.evaluate((c) => document.querySelector(`#ribbon [data-cmd="${c}"]:not([data-menu]), .qbtn[data-cmd="${c}"]`).click(), cmd);

// What each reader shows of the page.
const ler = (p) => p.evaluate(() => {
  const { app, wb, grid } = window.__app;
  const s = grid.sheet;
  const barra = document.querySelector('#fbar, .formula-bar');
  return {
    estilo: JSON.stringify(wb.styleAt(s, 1, 1)),
    mescla: JSON.stringify(s.merges),
    impressao: JSON.stringify(s.print),
    vista: JSON.stringify({ grade: s.showGrid, titulos: grid.showHeaders, formulas: app.showFormulas, barra: !barra.hidden, orto: grid.proxy.spellcheck }),
    zoom: String(grid.zoom),
    pedidos: JSON.stringify(window.pedidos),
    marcador: JSON.stringify(grid.marching),
    celulas: JSON.stringify(wb.hf.getSheetCells(s.id).map(([r, c]) => [r, c, wb.raw(s, r, c)])),
    filtro: JSON.stringify([s.filter, [...s.rowH.fhid]]),
  };
});

// [command, selection, reader, how it goes back: 'z' (Ctrl+Z) or 'again' (a second press)]
const CASOS = [
  ['bold', [1, 1, 1, 1], 'estilo', 'z'], ['italic', [1, 1, 1, 1], 'estilo', 'z'], ['underline', [1, 1, 1, 1], 'estilo', 'z'],
  ['grow', [1, 1, 1, 1], 'estilo', 'z'], ['shrink', [1, 1, 1, 1], 'estilo', 'z'],
  ['borders', [1, 1, 1, 1], 'estilo', 'z'], ['fillColor', [1, 1, 1, 1], 'estilo', 'z'], ['fontColor', [1, 1, 1, 1], 'estilo', 'z'],
  ['alignTop', [1, 1, 1, 1], 'estilo', 'z'], ['alignMiddle', [1, 1, 1, 1], 'estilo', 'z'],
  ['alignLeft', [1, 1, 1, 1], 'estilo', 'z'], ['alignCenter', [1, 1, 1, 1], 'estilo', 'z'], ['alignRight', [1, 1, 1, 1], 'estilo', 'z'],
  ['wrap', [1, 1, 1, 1], 'estilo', 'z'], ['indent', [1, 1, 1, 1], 'estilo', 'z'],
  ['currency', [1, 1, 1, 1], 'estilo', 'z'], ['percent', [1, 1, 1, 1], 'estilo', 'z'], ['thousands', [1, 1, 1, 1], 'estilo', 'z'],
  ['decInc', [1, 1, 1, 1], 'estilo', 'z'], ['decDec', [1, 1, 1, 1], 'estilo', 'z'],
  ['mergeCenter', [4, 4, 4, 5], 'mescla', 'z'],
  // Copy marks the block; "Colar" then pastes it (the internal clipboard when the system's is refused).
  ['cut', [0, 0, 0, 1], 'marcador', null], ['copy', [0, 0, 1, 1], 'marcador', null], ['paste', [6, 6, 6, 6], 'celulas', 'z'],
  // Descending, then ascending again: the rows of the region change order each time.
  ['sortZA', [0, 0, 0, 0], 'celulas', null], ['sortAZ', [0, 0, 0, 0], 'celulas', null],
  ['filter', [0, 0, 0, 0], 'filtro', 'again'],
  ['fitWidth', [0, 0, 0, 0], 'impressao', 'again'], ['gridPrint', [0, 0, 0, 0], 'impressao', 'again'],
  ['gridView', [0, 0, 0, 0], 'vista', 'again'], ['toggleGrid', [0, 0, 0, 0], 'vista', 'again'],
  ['toggleHeadings', [0, 0, 0, 0], 'vista', 'again'], ['toggleFormulaBar', [0, 0, 0, 0], 'vista', 'again'],
  ['showFormulas', [0, 0, 0, 0], 'vista', 'again'], ['spell', [0, 0, 0, 0], 'vista', 'again'],
  ['zoomSel', [0, 0, 2, 1], 'zoom', null], ['zoom100', [0, 0, 0, 0], 'zoom', null],
  ['importCsv', [0, 0, 0, 0], 'pedidos', null], ['save', [0, 0, 0, 0], 'pedidos', null],
];
// Commands tested on their own below: the dialogs, the painter, the outdent
// (it needs an indent first), undo and redo, and "Normal", which is the view
// the sheet is always in; "Limpar" and "Reaplicar" of the filter (they
// need criteria first, tested with the filter's pop-up); "Imprimir" and
// "Layout da Página", which open the print page (tested with printing).
const A_PARTE = new Set(['headerFooter', 'printTitles', 'defineName', 'nameManager', 'painter', 'outdent', 'alignBottom', 'undo', 'redo', 'viewNormal',
  'filterClear', 'filterReapply', 'insertFn', 'sortDlg', 'removeDup', 'validation', 'hyperlink', 'zoomDlg', 'print', 'viewPage',
  'dlgFmtFont', 'dlgFmtAli', 'dlgFmtNum']);

test('tabela de comandos: cada comando mostrado faz o que diz e volta com Ctrl+Z ou um segundo clique', async () => {
  const { p, ctx } = await novaPagina();
  const mostrados = await p.evaluate(() => [...document.querySelectorAll('#ribbon [data-cmd]:not([data-menu]), .qbtn[data-cmd]')]
    .filter((b) => !b.closest('[hidden]')).map((b) => b.dataset.cmd));
  const comCaso = new Set(CASOS.map(([c]) => c));
  assert.deepEqual([...new Set(mostrados)].filter((c) => !comCaso.has(c) && !A_PARTE.has(c)), [], 'todo comando mostrado tem seu caso');

  for (const [cmd, sel, campo, volta] of CASOS) {
    if (!mostrados.includes(cmd)) continue;
    await selecionar(p, sel);
    if (cmd === 'zoom100') await p.evaluate(() => window.__app.grid.setZoom(1.5));
    const antes = await ler(p);
    await clicar(p, cmd);
    // Opening another file asks first about the unsaved changes.
    if (cmd === 'importCsv') await p.click('.overlay [data-escolha="yes"]');
    // Saving and opening finish after the click.
    let depois = await ler(p);
    for (let i = 0; i < 200 && depois[campo] === antes[campo]; i++) {
      await p.waitForTimeout(50);
      depois = await ler(p);
    }
    assert.notEqual(depois[campo], antes[campo], cmd);
    if (volta === 'z') {
      await p.evaluate(() => window.__app.grid.focus());
      await p.keyboard.press('Control+z');
      assert.deepEqual(await ler(p), antes, `${cmd}: Ctrl+Z`);
    } else if (volta === 'again') {
      await clicar(p, cmd);
      assert.deepEqual(await ler(p), antes, `${cmd}: segundo clique`);
    }
  }

  // The two print dialogs of the ribbon: what is typed is what the sheet keeps; Cancelar changes nothing.
  if (mostrados.includes('printTitles')) {
    await clicar(p, 'printTitles');
    await p.fill('.overlay input[data-campo="rows"]', ' $4:$2 ');
    await p.click('.overlay button.ok');
    assert.deepEqual(JSON.parse((await ler(p)).impressao).titleRows, [1, 3]);
    await clicar(p, 'printTitles');
    assert.equal(await p.inputValue('.overlay input[data-campo="rows"]'), '$2:$4');
    await p.fill('.overlay input[data-campo="rows"]', 'linha 1');
    await p.click('.overlay button.ok');
    assert.equal(JSON.parse((await ler(p)).impressao).titleRows, undefined);
  }
  if (mostrados.includes('headerFooter')) {
    await clicar(p, 'headerFooter');
    await p.fill('.overlay input[data-campo="header"]', 'Processo nº 0001234-56');
    await p.click('.overlay button.ok');
    const antes = await ler(p);
    assert.equal(JSON.parse(antes.impressao).header, 'Processo nº 0001234-56');
    await clicar(p, 'headerFooter');
    await p.fill('.overlay input[data-campo="header"]', 'outro');
    await p.click('.overlay button.cancel');
    assert.equal((await ler(p)).impressao, antes.impressao);
  }
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('pincel, recuo e alinhamento por célula: o estilo copiado vai para onde se clica', async () => {
  const { p, ctx } = await novaPagina();
  const tem = await p.evaluate(() => !document.querySelector('#ribbon [data-cmd="painter"]').closest('[hidden]'));
  if (tem) {
    await p.evaluate(() => {
      const { wb, grid } = window.__app;
      wb.tx('x', () => wb.patchStyle(grid.sheet, [{ r1: 0, c1: 0, r2: 0, c2: 0 }], { b: true, bg: '#c6efce', ind: 2, ha: 'left' }));
      grid.selectCell(0, 0);
    });
    await clicar(p, 'painter');
    assert.equal(await p.evaluate(() => document.querySelector('[data-cmd="painter"]').classList.contains('active')), true);
    const caixa = await p.evaluate(() => {
      const { grid } = window.__app;
      const r = grid.host.getBoundingClientRect();
      return { x: r.x + grid.hdrW + 64 * 2 + 20, y: r.y + 20 + 20 * 2 + 8 }; // C3
    });
    await p.mouse.click(caixa.x, caixa.y);
    await p.waitForFunction(() => window.__app.wb.styleAt(window.__app.grid.sheet, 2, 2).b === true);
    assert.equal(await p.evaluate(() => document.querySelector('[data-cmd="painter"]').classList.contains('active')), false);
    assert.equal(await p.evaluate(() => window.__app.wb.undoLabel()), 'Pincel de Formatação');

    // Outdent of indent 2: 1, then nothing and no longer left-aligned.
    await selecionar(p, [0, 0, 0, 0]);
    await clicar(p, 'outdent');
    assert.deepEqual(await p.evaluate(() => { const s = window.__app.wb.styleAt(window.__app.grid.sheet, 0, 0); return [s.ind, s.ha]; }), [1, 'left']);
    await clicar(p, 'outdent');
    assert.deepEqual(await p.evaluate(() => { const s = window.__app.wb.styleAt(window.__app.grid.sheet, 0, 0); return [s.ind ?? 0, s.ha ?? null]; }), [0, null]);
    // Left on a range where one cell is already left: that one loses it, the other gets it.
    await p.evaluate(() => { const { wb, grid } = window.__app; wb.tx('x', () => wb.patchStyle(grid.sheet, [{ r1: 1, c1: 0, r2: 1, c2: 0 }], { ha: 'left' })); });
    await selecionar(p, [1, 0, 1, 1]);
    await clicar(p, 'alignLeft');
    assert.deepEqual(await p.evaluate(() => [0, 1].map((c) => window.__app.wb.styleAt(window.__app.grid.sheet, 1, c).ha ?? null)), [null, 'left']);
    // Bottom alignment removes the vertical alignment.
    await clicar(p, 'alignTop');
    await clicar(p, 'alignBottom');
    assert.equal(await p.evaluate(() => window.__app.wb.styleAt(window.__app.grid.sheet, 1, 1).va ?? null), null);
    // The font and size fields: Enter applies (a decimal comma; 11 and Calibri are the defaults, stored as none); bad sizes change nothing.
    await selecionar(p, [1, 1, 1, 1]);
    const fonte = () => p.evaluate(() => { const s = window.__app.wb.styleAt(window.__app.grid.sheet, 1, 1); return [s.fn ?? null, s.fs ?? null]; });
    for (const [campo, texto, esperado] of [['#fontSize', '10,5', [null, 10.5]], ['#fontName', 'Arial', ['Arial', 10.5]], ['#fontSize', '500', ['Arial', 10.5]],
      ['#fontSize', '11', ['Arial', null]], ['#fontName', 'Calibri', [null, null]]]) {
      await p.fill(campo, texto);
      await p.press(campo, 'Enter');
      assert.deepEqual(await fonte(), esperado, `${campo} ${texto}`);
    }
    await p.waitForFunction(() => document.getElementById('fontSize').value === '11');
    // The size list under its field: the current size marked, a choice applied.
    await p.click('#ribbon [data-menu="sizeList"]');
    assert.equal(await p.textContent('.popup .mi.on .tx'), '11');
    await p.click('.popup .mi:has-text("14") >> nth=0');
    assert.deepEqual(await fonte(), [null, 14]);
  }
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('controles ocultos: só os sem operação, e a pesquisa não os oferece; "Mostrar Fórmulas" pela pesquisa', async () => {
  const { p, ctx } = await novaPagina();
  const r = await p.evaluate(() => {
    const { app } = window.__app;
    const ocultos = [...document.querySelectorAll('#ribbon [data-cmd], #ribbon [data-menu], .qbtn')].filter((b) => b.hidden);
    return {
      errados: ocultos.filter((b) => (b.dataset.menu ? false : Object.hasOwn(app.comandos, b.dataset.cmd))).map((b) => b.dataset.cmd),
      imprimir: document.querySelector('.qbtn[data-cmd="print"]').hidden,
    };
  });
  assert.deepEqual(r.errados, []);
  assert.equal(r.imprimir, false, 'a impressão existe: o botão aparece');

  const buscar = async (texto) => {
    await p.keyboard.press('Alt+g');
    await p.keyboard.type(texto);
    await p.waitForSelector('#cmdResults.open');
    const achados = await p.$$eval('#cmdResults .r', (rs) => rs.map((x) => x.firstChild.textContent));
    return achados;
  };
  // The conditional-format menu is offered once, as a menu.
  assert.deepEqual(await buscar('Formatação Condicional'), ['Formatação Condicional']);
  await p.keyboard.press('Escape');
  // A split button gives two entries: its command and its menu.
  assert.deepEqual(await buscar('mescl'), ['Mesclar e Centralizar', 'Opções de mesclagem']);
  await p.keyboard.press('Escape');
  // Accents and case do not matter; Enter runs the first entry on its tab.
  assert.deepEqual(await buscar('formulas'), ['Mostrar Fórmulas', 'Barra de Fórmulas']);
  await p.keyboard.press('Enter');
  await p.waitForFunction(() => window.__app.app.showFormulas === true);
  assert.equal(await p.evaluate(() => document.querySelector('#tabs .tab.active').dataset.tab), 'formulas');
  await p.waitForFunction(() => document.querySelector('[data-cmd="showFormulas"]').classList.contains('active'));
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('menus: congelar, limpar, inserir; menu de contexto das linhas; galeria de estilos; Layout da Página', async () => {
  const { p, ctx } = await novaPagina();
  const item = async (menu, rotulo) => {
    await p.click(`#ribbon [data-menu="${menu}"]:visible`);
    await p.click(`.popup .mi:has-text("${rotulo}")`);
  };
  const sheet = (fn) => p.evaluate(fn);
  await selecionar(p, [2, 1, 2, 1]);
  await p.click('#tabs [data-tab="view"]');
  await item('freezeMenu', 'Congelar Painéis');
  assert.deepEqual(await sheet(() => window.__app.grid.sheet.freeze), { rows: 2, cols: 1 });
  await p.click('#ribbon [data-menu="freezeMenu"]:visible');
  assert.equal(await p.evaluate(() => document.querySelector('.popup .mi:last-child').classList.contains('disabled')), false);
  await p.click('.popup .mi:has-text("Descongelar Painéis")');
  assert.deepEqual(await sheet(() => window.__app.grid.sheet.freeze), { rows: 0, cols: 0 });
  await p.click('#ribbon [data-menu="freezeMenu"]:visible');
  assert.equal(await p.evaluate(() => document.querySelector('.popup .mi:last-child').classList.contains('disabled')), true, 'nada congelado');
  // While the menu is open no control above the grid carries a title (the program shows it above the menu); closed, they come back.
  const titulos = () => p.evaluate(() => document.querySelectorAll('.titlebar [title], #tabs [title], #ribbon [title], #fbar [title]').length);
  assert.equal(await titulos(), 0, 'menu aberto');
  await p.keyboard.press('Escape');
  assert.ok(await titulos() > 50, 'menu fechado');
  assert.equal(await p.getAttribute('#ribbon [data-menu="freezeMenu"]', 'title'), 'Congelar Painéis');

  // Page layout: orientation, breaks (not on the first row, never twice).
  await p.click('#tabs [data-tab="layout"]');
  await item('orientMenu', 'Paisagem');
  assert.equal(await sheet(() => window.__app.grid.sheet.print.landscape), true);
  for (const linha of [0, 4, 4]) {
    await selecionar(p, [linha, 0, linha, 0]);
    await item('breaksMenu', 'Inserir Quebra de Página');
  }
  assert.deepEqual(await sheet(() => window.__app.grid.sheet.print.breaksR), [4]);
  await item('breaksMenu', 'Redefinir Todas as Quebras de Página');
  assert.deepEqual(await sheet(() => window.__app.grid.sheet.print.breaksR), []);
  assert.equal(await sheet(() => window.__app.wb.dirty), true);
  // Margins and paper, marked in their menus; the print area from the current region, then none.
  await item('marginsMenu', 'Estreita');
  await item('sizeMenu', 'A3');
  assert.deepEqual(await sheet(() => [window.__app.grid.sheet.print.margin, window.__app.grid.sheet.print.paper]), ['narrow', 'A3']);
  await p.click('#ribbon [data-menu="marginsMenu"]:visible');
  assert.deepEqual(await p.$$eval('.popup .mi.on .tx b', (xs) => xs.map((x) => x.textContent)), ['Estreita']);
  await p.keyboard.press('Escape');
  await selecionar(p, [1, 1, 1, 1]);
  await item('printAreaMenu', 'Definir Área de Impressão');
  assert.deepEqual(await sheet(() => window.__app.grid.sheet.print.area), { r1: 0, c1: 0, r2: 2, c2: 2 });
  await p.waitForFunction(() => /Área de impressão definida/.test(document.getElementById('toast')?.textContent ?? ''));
  await item('printAreaMenu', 'Limpar Área de Impressão');
  assert.equal(await sheet(() => 'area' in window.__app.grid.sheet.print), false);

  // Context menu of a row header: Ocultar hides the row.
  await p.click('#tabs [data-tab="home"]');
  const caixa = await p.evaluate(() => { const r = window.__app.grid.host.getBoundingClientRect(); return { x: r.x + 10, y: r.y + 20 + 20 * 1 + 10 }; });
  await p.mouse.click(caixa.x, caixa.y, { button: 'right' });
  const itens = await p.$$eval('.popup .mi .tx', (xs) => xs.map((x) => x.textContent));
  assert.ok(itens.includes('Inserir') && itens.includes('Ocultar') && itens.includes('Reexibir'), JSON.stringify(itens));
  await p.click('.popup .mi:has-text("Ocultar")');
  assert.deepEqual(await sheet(() => [...window.__app.grid.sheet.rowH.hid]), [1]);

  // Células > Inserir > Inserir Planilha: a new sheet before the current one, shown.
  await item('insertMenu', 'Inserir Planilha');
  assert.deepEqual(await sheet(() => [window.__app.wb.sheets.map((f) => f.name), window.__app.grid.sheet.name]), [['Planilha2', 'Planilha1'], 'Planilha2']);
  await p.click('.stab[title="Planilha1"]');

  // The borders button keeps the kind of the first two blocks: after "Borda Inferior Dupla" it still draws all borders.
  await selecionar(p, [8, 1, 8, 1]);
  await item('borders', 'Borda Inferior Dupla');
  assert.equal(await sheet(() => window.__app.wb.styleAt(window.__app.grid.sheet, 8, 1).bb?.s), 'double');
  await selecionar(p, [10, 1, 10, 1]);
  await clicar(p, 'borders');
  assert.deepEqual(await sheet(() => { const s = window.__app.wb.styleAt(window.__app.grid.sheet, 10, 1); return [s.bt?.s, s.bb?.s, s.bl?.s, s.br?.s]; }), ['thin', 'thin', 'thin', 'thin']);

  // A colour chosen in the palette paints the button's bar and becomes what the button applies.
  await selecionar(p, [3, 3, 3, 3]);
  await p.click('#ribbon [data-menu="fillColor"]');
  await p.click('.palette .sw[data-cor="#92D050"]');
  await selecionar(p, [3, 4, 3, 4]);
  await clicar(p, 'fillColor');
  assert.deepEqual(await sheet(() => [3, 4].map((c) => window.__app.wb.styleAt(window.__app.grid.sheet, 3, c).bg)), ['#92d050', '#92d050']);
  assert.equal(await p.evaluate(() => getComputedStyle(document.getElementById('bar-fillColor')).backgroundColor), 'rgb(146, 208, 80)');
  await p.click('#ribbon [data-menu="fillColor"]');
  await p.click('.palette .mi.auto');
  assert.equal(await sheet(() => window.__app.wb.styleAt(window.__app.grid.sheet, 3, 4).bg), undefined);

  // The cell-style gallery (when styles can be applied): one click, one undo step.
  if (await p.evaluate(() => !document.getElementById('styleGal').hidden)) {
    await selecionar(p, [0, 0, 0, 0]);
    await p.click('#styleItems [data-cstyle="ruim"]');
    assert.deepEqual(await sheet(() => { const s = window.__app.wb.styleAt(window.__app.grid.sheet, 0, 0); return [s.bg, s.fc]; }), ['#ffc7ce', '#9c0006']);
    assert.equal(await sheet(() => window.__app.wb.undoLabel()), 'Estilo de Célula');
    await p.click('#ribbon [data-menu="cellStylesMenu"]:visible');
    await p.waitForSelector('.popup.vd-estilos, .vd-estilos');
    await p.screenshot({ path: 'test-results/vadevira-galeria-estilos.png' });
    await p.keyboard.press('Escape');
  }
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('faixa compacta abaixo de 1480 pixels; Ctrl+; data de hoje; teclas de partes futuras ficam inertes', async () => {
  const { p, ctx } = await novaPagina(1300);
  assert.equal(await p.evaluate(() => document.getElementById('ribbon').classList.contains('compact')), true);
  await p.setViewportSize({ width: 1550, height: 900 });
  await p.waitForFunction(() => !document.getElementById('ribbon').classList.contains('compact'));

  await selecionar(p, [5, 0, 5, 0]);
  await p.evaluate(() => window.__app.grid.focus());
  await p.keyboard.press('Control+;');
  const hoje = new Date();
  const [valor, texto] = await p.evaluate(() => {
    const { wb, grid } = window.__app;
    return [wb.value(grid.sheet, 5, 0), grid.displayText(grid.sheet, 5, 0)];
  });
  assert.equal(typeof valor, 'number');
  assert.equal(texto, `${String(hoje.getDate()).padStart(2, '0')}/${String(hoje.getMonth() + 1).padStart(2, '0')}/${hoje.getFullYear()}`);

  // Ctrl+Shift+5 is the percent format, Ctrl+5 strikes through; Ctrl+Shift+4 the currency format.
  const estiloB2 = () => p.evaluate(() => { const s = window.__app.wb.styleAt(window.__app.grid.sheet, 1, 1); return [s.nf ?? null, Boolean(s.st)]; });
  await selecionar(p, [1, 1, 1, 1]);
  await p.evaluate(() => window.__app.grid.focus());
  await p.keyboard.press('Control+Shift+5');
  assert.deepEqual(await estiloB2(), ['0%', false]);
  await p.keyboard.press('Control+5');
  assert.deepEqual(await estiloB2(), ['0%', true]);
  await p.keyboard.press('Control+Shift+4');
  assert.deepEqual(await estiloB2(), ['"R$"\\ #,##0.00', true]);

  // Keys of parts built later change nothing and do not move the active cell (Ctrl+1 opens Format Cells, tested with it).
  const antes = await p.evaluate(() => [window.__app.wb.version, JSON.stringify(window.__app.grid.sel)]);
  for (const k of ['Control+d']) await p.keyboard.press(k);
  assert.deepEqual(await p.evaluate(() => [window.__app.wb.version, JSON.stringify(window.__app.grid.sel)]), antes);
  assert.equal(await p.evaluate(() => document.querySelectorAll('.overlay').length), 0);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('Arquivo: páginas Novo, Abrir, Informações e Salvar como; Ctrl+A abre "Abrir"; salvar como CSV', async () => {
  const { p, ctx } = await novaPagina();
  await p.evaluate(() => window.__app.grid.focus());
  await p.keyboard.press('Control+a');
  await p.waitForSelector('#backstage.open');
  assert.match(await p.textContent('#backstage .bs-main'), /Abrir.*Procurar….*Recentes.*Nenhuma pasta de trabalho recente\./s);
  // Printing exists: its entry shows.
  assert.equal(await p.evaluate(() => document.querySelector('#backstage [data-bs="print"]').hidden), false);
  await p.click('#backstage [data-bs="info"]');
  const info = await p.textContent('#backstage .bs-main');
  assert.match(info, /Pasta1\.xlsx.*Ainda não salvo em arquivo/s);
  assert.match(info, /1 \(Planilha1\)/);
  assert.match(info, /3 linhas × 3 colunas/);
  await p.click('#backstage [data-bs="new"]');
  assert.match(await p.textContent('#backstage .bs-main'), /Pasta de trabalho em branco/);
  await p.click('#backstage [data-bs="saveas"]');
  await p.click('#backstage [data-bs="as-csv1"]');
  await p.waitForFunction(() => window.pedidos.salvar.length === 1);
  assert.deepEqual(await p.evaluate(() => [window.pedidos.salvar[0], document.getElementById('docTitle').textContent,
    document.getElementById('backstage').classList.contains('open')]), ['Pasta1.csv', 'Pasta1.csv', false]);
  // The recent list now has the file, with its time.
  await p.click('#tabs [data-tab="file"]');
  assert.match(await p.textContent('#backstage .bs-main'), /Pasta1.*Neste computador/s);
  await p.keyboard.press('Escape');
  assert.equal(await p.evaluate(() => document.getElementById('backstage').classList.contains('open')), false);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('funções pelo menu da categoria, símbolo na célula e arquivo solto na janela', async () => {
  const { p, ctx } = await novaPagina();
  // Fórmulas > Matemática e Trigonometria > SOMA: an edit "=SOMA(" in the active cell.
  await selecionar(p, [4, 0, 4, 0]);
  await p.click('#tabs [data-tab="formulas"]');
  await p.click('#ribbon [data-menu="fnMath"]');
  const itens = await p.$$eval('.popup .mi .tx', (xs) => xs.map((x) => x.textContent));
  // The category's functions, then the dialog of them all.
  assert.equal(itens.at(-1), 'Inserir Função…');
  const nomes = itens.slice(0, -1);
  assert.ok(nomes.includes('SOMA') && !nomes.includes('SE'), 'só a categoria do menu');
  assert.deepEqual(nomes, [...nomes].sort((a, b) => a.localeCompare(b, 'pt-BR')));
  await p.click('.popup .mi:has-text("SOMA") >> nth=0');
  assert.equal(await p.evaluate(() => window.__app.grid.edit?.text), '=SOMA(');
  await p.keyboard.type('A1:A2)');
  // "Mais Funções" holds three categories under their headings.
  await p.click('#ribbon [data-menu="fnMore"]');
  assert.deepEqual(await p.$$eval('.popup .mh', (xs) => xs.map((x) => x.textContent)), ['Estatística', 'Informações', 'Engenharia']);
  await p.click('.popup .mi:has-text("MÁXIMO") >> nth=0');
  assert.equal(await p.evaluate(() => window.__app.grid.edit?.text), '=SOMA(A1:A2)MÁXIMO(');
  await p.keyboard.press('Escape');

  // Inserir > Símbolo: after the cell's text, without an edit.
  await p.evaluate(() => { const { wb, grid } = window.__app; wb.tx('x', () => wb.setContents(grid.sheet, 6, 0, [['Art. 5']])); grid.selectCell(6, 0); });
  await p.click('#tabs [data-tab="insert"]');
  await p.click('#ribbon [data-menu="symbolMenu"]');
  assert.equal(await p.$$eval('.symgrid .sym', (xs) => xs.length), 49);
  await p.click('.symgrid .sym[title="§"]');
  assert.equal(await p.evaluate(() => window.__app.wb.value(window.__app.grid.sheet, 6, 0)), 'Art. 5§');

  // A CSV dropped on the grid opens after the question about the unsaved changes.
  await p.evaluate(() => {
    const dt = new DataTransfer();
    dt.items.add(new File(['Parte;Valor\r\nAutor;1.234,50\r\n'], 'custas.csv', { type: 'text/csv' }));
    document.getElementById('gridHost').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  });
  await p.click('.overlay [data-escolha="yes"]');
  await p.waitForFunction(() => document.getElementById('docTitle').textContent === 'custas.csv' || document.title.startsWith('custas'));
  assert.equal(await p.evaluate(() => window.__app.wb.value(window.__app.grid.sheet, 1, 1)), 1234.5);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('nomes: Definir Nome, a lista da caixa de nome e o Gerenciador de Nomes', async () => {
  const { p, ctx } = await novaPagina();
  await selecionar(p, [0, 1, 2, 1]);
  await p.click('#tabs [data-tab="formulas"]');
  await clicar(p, 'defineName');
  assert.equal(await p.inputValue('.overlay input[data-campo="ref"]'), 'Planilha1!B1:B3');
  await p.fill('.overlay input[data-campo="nome"]', 'Honorarios');
  await p.click('.overlay button.ok');
  await p.waitForFunction(() => window.__app.wb.hf.listNamedExpressions().includes('Honorarios'));
  // A bad reference and a bad name are told apart.
  for (const [nome, ref, msg] of [['Outro', 'Planilha9!A1', 'A referência não é válida.'], ['A1', 'B1', 'Nome inválido.']]) {
    await clicar(p, 'defineName');
    await p.fill('.overlay input[data-campo="nome"]', nome);
    await p.fill('.overlay input[data-campo="ref"]', ref);
    await p.click('.overlay button.ok');
    await p.waitForSelector('.overlay .msgbox');
    assert.equal(await p.textContent('.overlay .msgbox p'), msg);
    await p.click('.overlay [data-escolha="ok"]');
  }
  // The name box's list takes the selection to the name.
  await selecionar(p, [5, 5, 5, 5]);
  await p.click('[data-menu="nameMenu"]');
  await p.click('.popup .mi:has-text("Honorarios")');
  assert.deepEqual(await p.evaluate(() => window.__app.grid.sel.ranges[0]), { r1: 0, c1: 1, r2: 2, c2: 1 });
  // The manager: "Excluir Nome" without a choice keeps it open; with one, the name goes.
  await clicar(p, 'nameManager');
  assert.match(await p.textContent('.overlay .vd-nomes'), /Honorarios.*\$B\$1:\$B\$3/);
  await p.click('.overlay [data-escolha="excluir"]');
  await p.waitForSelector('.overlay .vd-nomes');
  await p.click('.overlay .vd-nome');
  await p.click('.overlay [data-escolha="excluir"]');
  await p.waitForFunction(() => !document.querySelector('.overlay'));
  assert.deepEqual(await p.evaluate(() => window.__app.wb.hf.listNamedExpressions()), []);
  await p.click('[data-menu="nameMenu"]');
  assert.deepEqual(await p.$$eval('.popup .mi', (xs) => xs.map((x) => [x.textContent, x.classList.contains('disabled')])), [['(Nenhum nome definido)', true]]);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
