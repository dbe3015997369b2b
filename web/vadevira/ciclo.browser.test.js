// The spreadsheet's built page (dist/web/vadevira.html) in chromium: the
// workbook's life through the real shell: typing values and Portuguese
// formulas, inserting a row, saving with the Portuguese key, opening the
// saved file again, the draft after a reload, refused files and the
// questions about unsaved work. The browser's pickers are replaced by ones
// that keep and hand over bytes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { caixaAberta as caixa, escolherNaCaixa as escolher, SELETORES_FALSOS, servirWeb, abrirNavegador, RAIZ } from '../../tests/harness/navegador.js';

const FIXTURES = join(RAIZ, 'web', 'vadevira', 'arquivos', 'fixtures');
const b64 = (bytes) => Buffer.from(bytes).toString('base64');

let servidor, navegador;
before(async () => { servidor = await servirWeb(); navegador = await abrirNavegador(); });
after(async () => { await navegador?.close(); await servidor?.fechar(); });

async function novaPagina({ contexto, consulta = '' } = {}) {
  const ctx = contexto ?? await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  await ctx.addInitScript(SELETORES_FALSOS);
  const p = await ctx.newPage();
  p.erros = [];
  p.on('pageerror', (e) => p.erros.push(String(e)));
  p.on('console', (m) => { if (m.type() === 'error' && !/canal/.test(m.text())) p.erros.push(m.text()); });
  await p.goto(`${servidor.url}/vadevira.html${consulta}`);
  await p.waitForFunction(() => window.__app?.grid && document.getElementById('saveState')?.textContent);
  return { p, ctx };
}

const estado = (p) => p.evaluate(() => {
  const { app, wb } = window.__app;
  const s = app.grid.sheet;
  const celulas = {};
  for (const [r, c] of wb.hf.getSheetCells(s.id)) celulas[`${r},${c}`] = [wb.raw(s, r, c), wb.value(s, r, c)];
  return {
    titulo: document.getElementById('docTitle').textContent,
    janela: document.title,
    indicador: document.getElementById('saveState').textContent,
    folhas: wb.sheets.map((f) => f.name),
    sujo: wb.dirty,
    celulas,
  };
});

async function digitar(p, ref, texto) {
  await p.evaluate(([r, c]) => { window.__app.grid.selectCell(r, c); window.__app.grid.focus(); }, ref);
  await p.keyboard.type(texto);
  await p.keyboard.press('Enter');
}


async function abrir(p, name, bytes) {
  await p.evaluate((a) => { window.proximoArquivo = a; }, { name, dados: b64(bytes) });
  // Ctrl+A shows the backstage's "Abrir" page; "Procurar…" asks for the file.
  await p.keyboard.press('Control+a');
  await p.click('#backstage [data-bs="browse"]');
}

test('começa vazia em Planilha1; digitar, inserir linha, salvar com Ctrl+B e reabrir dá os mesmos valores e fórmulas', async () => {
  const { p, ctx } = await novaPagina();
  let e = await estado(p);
  assert.deepEqual(e.folhas, ['Planilha1']);
  assert.equal(e.janela, 'Pasta1 - Corvalindo Vadevira');
  assert.equal(e.indicador, 'Salvo neste PC');
  assert.equal(e.sujo, false);

  await digitar(p, [0, 0], '10');
  await digitar(p, [1, 0], '2,5');
  await digitar(p, [2, 0], '7');
  await digitar(p, [3, 0], '=SOMA(A1:A3)');
  e = await estado(p);
  assert.deepEqual(e.celulas['3,0'], ['=SUM(A1:A3)', 19.5]);
  assert.equal(e.indicador, 'Alterações não salvas');

  // A row inserted above the second moves the values and the formula's references.
  await p.evaluate(() => window.__app.grid.selectCell(1, 0));
  await p.click('#ribbon [data-menu="insertMenu"]');
  await p.click('.popup .mi:has-text("Inserir Linhas na Planilha")');
  e = await estado(p);
  assert.deepEqual(e.celulas['4,0'], ['=SUM(A1:A4)', 19.5]);
  assert.deepEqual(e.celulas['2,0'], [2.5, 2.5]);

  await p.evaluate(() => window.__app.grid.focus());
  await p.keyboard.press('Control+b');
  await p.waitForFunction(() => window.salvos.length === 1);
  e = await estado(p);
  assert.equal(e.titulo, 'Pasta1.xlsx');
  assert.equal(e.sujo, false);
  const salvo = await p.evaluate(() => window.salvos[0]);
  assert.equal(salvo.name, 'Pasta1.xlsx');
  assert.deepEqual(salvo.bytes.slice(0, 2), [0x50, 0x4b]);

  // Reopened in a fresh page: the same values and formulas, the file's name in the title.
  const { p: p2, ctx: ctx2 } = await novaPagina({ consulta: '?new' });
  await abrir(p2, 'Honorários.xlsx', salvo.bytes);
  await p2.waitForFunction(() => document.title === 'Honorários - Corvalindo Vadevira');
  const e2 = await estado(p2);
  assert.deepEqual(e2.celulas, e.celulas);
  assert.equal(e2.sujo, false);
  assert.deepEqual([...p.erros, ...p2.erros], []);
  await ctx.close();
  await ctx2.close();
});

test('o rascunho volta depois de recarregar, alterado; "?new" começa vazia sem apagá-lo', async () => {
  const { p, ctx } = await novaPagina();
  await digitar(p, [0, 0], 'Processo');
  await digitar(p, [1048575, 16383], '=1/0');
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Rascunho salvo neste PC');
  await p.reload();
  await p.waitForFunction(() => window.__app?.grid);
  let e = await estado(p);
  assert.equal(e.indicador, 'Rascunho restaurado');
  assert.equal(e.sujo, true);
  assert.deepEqual(e.celulas['0,0'], ['Processo', 'Processo']);
  assert.equal(e.celulas['1048575,16383'][0], '=1/0');

  await p.goto(`${servidor.url}/vadevira.html?new`);
  await p.waitForFunction(() => window.__app?.grid);
  e = await estado(p);
  assert.deepEqual(e.celulas, {});
  assert.ok(await p.evaluate(() => localStorage.getItem('vadevira.draft.v1')?.includes('Processo')));
  await ctx.close();
});

test('arquivos recusados e CSV com ";" em Latin-1: a planilha da tela só muda numa leitura bem-sucedida', async () => {
  const { p, ctx } = await novaPagina({ consulta: '?new' });
  await digitar(p, [0, 0], 'mantido');
  const casos = [
    ['antigo.xls', [0xd0, 0xcf, 0x11, 0xe0], /formato antigo \.xls/],
    ['falso.xlsx', [...Buffer.from('<html>não é zip</html>')], /não é um pacote \.xlsx/],
    ['nota.pdf', [0x25, 0x50, 0x44, 0x46], /abre planilhas \.xlsx e arquivos \.csv/],
  ];
  for (const [nome, bytes, texto] of casos) {
    // Unsaved work: the discard question first.
    await abrir(p, nome, bytes);
    await caixa(p);
    await escolher(p, 'Continuar');
    await p.waitForFunction(() => document.querySelectorAll('.overlay .dialog').length === 1 && /não|antigo/.test(document.querySelector('.overlay .dialog').innerText));
    const c = await caixa(p);
    assert.match(c.corpo, texto, nome);
    await escolher(p, 'OK');
    assert.deepEqual((await estado(p)).celulas['0,0'], ['mantido', 'mantido'], nome);
  }
  await abrir(p, 'clientes.csv', readFileSync(join(FIXTURES, 'lo-ponto-e-virgula-1252.csv')));
  await caixa(p);
  await escolher(p, 'Continuar');
  await p.waitForFunction(() => document.title === 'clientes - Corvalindo Vadevira');
  const e = await estado(p);
  assert.equal(e.titulo, 'clientes.csv');
  assert.equal(e.sujo, false);
  assert.ok(Object.values(e.celulas).some(([v]) => typeof v === 'string' && /[çãéó]/.test(v)), JSON.stringify(e.celulas));
  assert.equal(await p.evaluate(() => window.__app.app.file.sep), ';');
  // The title bar names the format the file is read and saved in; the window, the name alone.
  for (const [nome, arquivo, titulo, janela] of [
    ['Livro.XLSX', 'py-completo.xlsx', 'Livro.xlsx', 'Livro - Corvalindo Vadevira'],
    ['dados.txt', 'lo-virgula-utf8.csv', 'dados.csv', 'dados - Corvalindo Vadevira'],
  ]) {
    await abrir(p, nome, readFileSync(join(FIXTURES, arquivo)));
    await p.waitForFunction((t) => document.title === t, janela);
    assert.equal((await estado(p)).titulo, titulo, nome);
  }
  await ctx.close();
});

test('uma abertura e um gravar que falham depois de começar: a mensagem fica acima da camada de espera e o clique no OK a fecha', async () => {
  const { p, ctx } = await novaPagina({ consulta: '?new' });
  const semCamada = () => p.evaluate(() => !document.getElementById('vdOcupado'));
  // A package signature with nothing of a package after it: refused by the reader, after "Abrindo…".
  await abrir(p, 'quebrado.xlsx', [0x50, 0x4b, 0x03, 0x04, ...Buffer.from('nada de um pacote aqui')]);
  let c = await caixa(p);
  assert.match(c.corpo, /Não foi possível abrir o arquivo\./);
  assert.ok(await semCamada());
  // A real pointer click: it fails if anything lies over the button.
  await p.click('.overlay [data-escolha]:text-is("OK")', { timeout: 3000 });
  await p.waitForFunction(() => !document.querySelector('.overlay .dialog'));

  await p.evaluate(() => { window.__app.app.io.saveFile = async () => { throw new Error('disco cheio'); }; });
  await digitar(p, [0, 0], '1');
  await p.keyboard.press('Control+b');
  c = await caixa(p);
  assert.match(c.corpo, /Não foi possível salvar\./);
  assert.ok(await semCamada());
  await p.click('.overlay [data-escolha]:text-is("OK")', { timeout: 3000 });
  await p.waitForFunction(() => !document.querySelector('.overlay .dialog'));
  assert.equal((await estado(p)).sujo, true);
  await ctx.close();
});

test('casca: caixa de nome, barra de fórmulas e teclas de negrito e desfazer', async () => {
  const { p, ctx } = await novaPagina({ consulta: '?new' });
  await p.evaluate(() => {
    const { wb } = window.__app;
    wb.addSheet('Custas');
    wb.hf.addNamedExpression('Total', '=Custas!$B$2');
  });
  await p.evaluate(() => window.__app.app.refresh());
  const ativa = () => p.evaluate(() => [window.__app.app.grid.sheet.name, window.__app.app.grid.sel.ranges[0], document.getElementById('nameBox').value]);
  for (const [texto, esperado] of [
    ['c5', ['Planilha1', { r1: 4, c1: 2, r2: 4, c2: 2 }, 'C5']],
    ['B2:D9', ['Planilha1', { r1: 1, c1: 1, r2: 8, c2: 3 }, 'B2']],
    ['Total', ['Custas', { r1: 1, c1: 1, r2: 1, c2: 1 }, 'B2']],
    ['Planilha1!A3', ['Planilha1', { r1: 2, c1: 0, r2: 2, c2: 0 }, 'A3']],
  ]) {
    await p.fill('#nameBox', texto);
    await p.press('#nameBox', 'Enter');
    assert.deepEqual(await ativa(), esperado, texto);
  }
  await p.fill('#nameBox', 'XYZ99999999');
  await p.press('#nameBox', 'Enter');
  assert.match((await caixa(p)).corpo, /O nome digitado não é válido/);
  await escolher(p, 'OK');

  // Typed in the formula bar: stored in the active cell (A3) on Enter.
  await p.click('#fInput');
  await p.keyboard.type('=2*21');
  await p.keyboard.press('Enter');
  const e = await estado(p);
  assert.deepEqual(e.celulas['2,0'], ['=2*21', 42]);

  // Ctrl+N is bold here; Ctrl+Z undoes it, Ctrl+Y does it again.
  await p.evaluate(() => { window.__app.grid.selectCell(2, 0); window.__app.grid.focus(); });
  const negrito = () => p.evaluate(() => Boolean(window.__app.wb.styleAt(window.__app.grid.sheet, 2, 0).b));
  await p.keyboard.press('Control+n');
  assert.equal(await negrito(), true);
  await p.waitForFunction(() => document.querySelector('[data-cmd="bold"]').classList.contains('active'));
  await p.keyboard.press('Control+z');
  assert.equal(await negrito(), false);
  await p.keyboard.press('Control+y');
  assert.equal(await negrito(), true);

  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('abas das planilhas: "+" acrescenta, duplo clique renomeia com as regras de nome; Ctrl+clique só abre vínculos da web', async () => {
  const { p, ctx } = await novaPagina({ consulta: '?new' });
  await p.click('#addSheet');
  let e = await estado(p);
  assert.deepEqual(e.folhas, ['Planilha1', 'Planilha2']);
  assert.equal(await p.textContent('.stab.active'), 'Planilha2');
  assert.equal(e.sujo, true);

  const renomear = async (nome) => {
    await p.dblclick('.stab.active');
    await p.fill('.stab input', nome);
    await p.press('.stab input', 'Enter');
  };
  for (const [nome, texto] of [
    ['Custas: 2025', /não pode conter os caracteres +\\ \/ \? \* \[ \] : +nem ter mais de 31/],
    ['x'.repeat(32), /nem ter mais de 31 caracteres/],
    ['planilha1', /já está sendo usado por outra planilha/],
  ]) {
    await renomear(nome);
    assert.match((await caixa(p)).corpo, texto, nome);
    await escolher(p, 'OK');
    assert.deepEqual((await estado(p)).folhas, ['Planilha1', 'Planilha2'], nome);
  }
  await renomear('  Custas  ');
  e = await estado(p);
  assert.deepEqual(e.folhas, ['Planilha1', 'Custas']);
  assert.equal(await p.textContent('.stab.active'), 'Custas');

  await p.evaluate(() => {
    window.abertos = [];
    window.open = (url) => { window.abertos.push(url); return null; };
    const { wb, grid } = window.__app;
    wb.tx('t', () => wb.setContents(grid.sheet, 0, 0, [['=HYPERLINK("https://www.tjsp.jus.br/","TJSP")', '=HYPERLINK("file:///etc/passwd","x")']]));
    grid.flush();
  });
  for (const c of [0, 1]) {
    const ponto = await p.evaluate((c) => {
      const { grid } = window.__app;
      const q = grid.cellClientRect(0, c);
      return { x: q.x + 5, y: q.y + 5 };
    }, c);
    await p.keyboard.down('Control');
    await p.mouse.click(ponto.x, ponto.y);
    await p.keyboard.up('Control');
  }
  assert.deepEqual(await p.evaluate(() => window.abertos), ['https://www.tjsp.jus.br/']);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
