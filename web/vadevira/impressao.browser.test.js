// Printing on the built page, judged by real tools: the print root filled
// for a scope and printed by chromium with the page's own print rules and
// page rule (what the web view's print dialog gets), then read back by
// poppler: pdfinfo for page sizes and counts, pdftotext for titles, breaks
// and hidden rows, pdftoppm for a picture in test-results/. The print page
// of the backstage: its fields change the sheet and redraw the preview,
// and its button prints the chosen scope.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { RAIZ, servirWeb, abrirNavegador } from '../../tests/harness/navegador.js';
import { abrirVadevira } from './testes/janelaVadevira.js';

const RESULTADOS = join(RAIZ, 'test-results');
let servidor, navegador, pasta;
before(async () => {
  mkdirSync(RESULTADOS, { recursive: true });
  pasta = mkdtempSync(join(tmpdir(), 'vadevira-impressao-'));
  servidor = await servirWeb();
  navegador = await abrirNavegador();
});
after(async () => {
  await navegador?.close();
  await servidor?.fechar();
  if (pasta) rmSync(pasta, { recursive: true, force: true });
});

// The web view's dialog is replaced by a recorder of what the print root held when it was called.
const GRAVAR_IMPRESSAO = () => {
  window.impressoes = [];
  window.print = () => {
    const raiz = document.getElementById('printRoot');
    window.impressoes.push({
      blocos: raiz.querySelectorAll('.pg').length,
      texto: raiz.textContent,
      regra: document.getElementById('vdPaginaImpressao')?.textContent ?? '',
    });
  };
};

async function novaPagina() {
  const ctx = await navegador.newContext({ viewport: { width: 1500, height: 900 } });
  const p = await abrirVadevira(ctx, servidor.url, { initScript: GRAVAR_IMPRESSAO });
  return { p, ctx };
}

/**
 * Fills the current sheet: a title row "Título", `linhas` rows "linha n" in
 * A with numbers in `colunas` − 1 more columns, row 5 hidden ("OCULTA").
 */
const preencher = (p, { linhas = 60, colunas = 3, largura = 64, print = {} } = {}) => p.evaluate(([n, k, w, pr]) => {
  const { wb, grid } = window.__app;
  const s = grid.sheet;
  wb.tx('dados', () => {
    wb.setContents(s, 0, 0, [['Título', ...Array.from({ length: k - 1 }, (_, j) => `C${j + 2}`)]]);
    wb.setContents(s, 1, 0, Array.from({ length: n }, (_, i) => [i === 3 ? 'OCULTA' : `linha ${i + 2}`, ...Array.from({ length: k - 1 }, (_, j) => i * 10 + j)]));
    wb.patchStyle(s, [{ r1: 0, c1: 0, r2: 0, c2: k - 1 }], { b: true, bg: '#c6efce', bb: { s: 'medium', c: '#217346' } });
  });
  for (let c = 0; c < k; c++) s.colW.setSize(c, w);
  s.rowH.setHidden(4, true);
  Object.assign(s.print, pr);
}, [linhas, colunas, largura, print]);

/** Fills the print root for `scope`, prints the page to PDF with its page rule, empties the root; the file. */
async function pdfDe(p, scope, nome) {
  const blocos = await p.evaluate((sc) => window.__app.app.impressao.prepararImpressao(sc), scope);
  assert.ok(blocos > 0, nome);
  const arquivo = join(pasta, `${nome}.pdf`);
  writeFileSync(arquivo, await p.pdf({ preferCSSPageSize: true, printBackground: true }));
  await p.evaluate(() => window.__app.app.impressao.limparImpressao());
  return arquivo;
}

/** Page sizes in points, rounded, from pdfinfo. */
function tamanhos(arquivo) {
  const texto = execFileSync('pdfinfo', ['-f', '1', '-l', '999', arquivo], { encoding: 'utf8' });
  return [...texto.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => `${Math.round(Number(m[1]))}x${Math.round(Number(m[2]))}`);
}
const paginasDo = (arquivo) => execFileSync('pdftotext', ['-layout', arquivo, '-'], { encoding: 'utf8' }).split('\f').filter((t) => t.trim());

test('impressão em PDF: A4 retrato, título em toda página, quebra antes da linha 21, linha oculta fora; figura da primeira página', async () => {
  const { p, ctx } = await novaPagina();
  await preencher(p, { linhas: 80, print: { titleRows: [0, 0], breaksR: [20], header: 'Escritório — relação de processos' } });
  const arquivo = await pdfDe(p, 'active', 'vadevira-impressao-a4');
  const paginas = paginasDo(arquivo);
  assert.ok(paginas.length >= 2, String(paginas.length));
  assert.ok(tamanhos(arquivo).every((t) => t === '595x842'), tamanhos(arquivo).join());
  for (const [i, texto] of paginas.entries()) assert.match(texto, /Título/, `página ${i + 1}`);
  // Row 21 (1-based) starts the second page, right under the repeated title.
  assert.match(paginas[0], /linha 20\b/);
  assert.doesNotMatch(paginas[0], /linha 21\b/);
  assert.match(paginas[1], /Título[\s\S]*?\n\s*linha 21\b/);
  assert.doesNotMatch(paginas.join(''), /OCULTA/);
  assert.match(paginas[0], /Escritório — relação de processos/);
  execFileSync('pdftoppm', ['-r', '60', '-f', '1', '-l', '1', '-singlefile', '-png', arquivo, join(RESULTADOS, 'vadevira-impressao-a4')]);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('padrões de preenchimento e texto girado no papel: o ladrilho da grade sobre a cor do fundo, o texto virado no centro da célula', async () => {
  const { p, ctx } = await novaPagina();
  await p.evaluate(() => {
    const { wb, grid } = window.__app;
    const s = grid.sheet;
    wb.tx('dados', () => {
      wb.setContents(s, 0, 0, [['', 'NOVENTA', 'QUARENTA E CINCO', 'PÉ']]);
      wb.patchStyle(s, [{ r1: 0, c1: 0, r2: 0, c2: 0 }], { pt: 'darkVertical', pc: '#ff0000', bg: '#ffff00' });
      wb.patchStyle(s, [{ r1: 0, c1: 1, r2: 0, c2: 1 }], { rot: 90 });
      wb.patchStyle(s, [{ r1: 0, c1: 2, r2: 0, c2: 2 }], { rot: 45 });
      wb.patchStyle(s, [{ r1: 0, c1: 3, r2: 0, c2: 3 }], { rot: 'v' });
    });
    for (let c = 0; c < 4; c++) s.colW.setSize(c, 120);
    s.rowH.setSize(0, 120);
  });
  const arquivo = await pdfDe(p, 'active', 'vadevira-impressao-padroes');
  // The turned texts, laid out as on paper: centred on their cells, 90° upright, the stacked letters from the top.
  await p.evaluate(() => window.__app.app.impressao.prepararImpressao('active'));
  await p.addStyleTag({ content: '#printRoot { display: block !important; }' });
  const caixas = await p.$$eval('#printRoot td', (tds) => tds.slice(1, 4).map((td) => {
    const c = td.getBoundingClientRect();
    const g = td.querySelector('.gir').getBoundingClientRect();
    return { dx: Math.round(g.x + g.width / 2 - (c.x + c.width / 2)) || 0, dy: Math.round(g.y + g.height / 2 - (c.y + c.height / 2)) || 0, w: g.width, h: g.height, topo: Math.round(g.y - c.y), alturaCelula: c.height };
  }));
  assert.deepEqual(caixas.slice(0, 2).map((c) => [c.dx, c.dy]), [[0, 0], [0, 0]], JSON.stringify(caixas));
  assert.ok(caixas[0].h > 3 * caixas[0].w, JSON.stringify(caixas[0]));
  assert.ok(Math.abs(caixas[1].h - caixas[1].w) < 2, JSON.stringify(caixas[1]));
  assert.equal(caixas[2].dx, 0);
  assert.ok(caixas[2].topo <= 3 && caixas[2].h > 2 * caixas[2].w, JSON.stringify(caixas[2]));
  assert.ok(caixas.every((c) => c.alturaCelula === 120), 'rows keep their height');
  await p.evaluate(() => window.__app.app.impressao.limparImpressao());
  // The printed page at 96 dpi: the pattern's red stripes and the yellow ground between them, half and half.
  execFileSync('pdftoppm', ['-r', '96', '-f', '1', '-l', '1', '-singlefile', '-png', arquivo, join(RESULTADOS, 'vadevira-impressao-padroes')]);
  const ppm = execFileSync('pdftoppm', ['-r', '96', '-f', '1', '-l', '1', '-singlefile', arquivo], { maxBuffer: 16e6 });
  const [, w, h] = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 32).toString('latin1'));
  const inicio = ppm.length - w * h * 3;
  let vermelhos = 0;
  let amarelos = 0;
  for (let i = inicio; i < ppm.length; i += 3) {
    if (ppm[i] > 200 && ppm[i + 2] < 80) {
      if (ppm[i + 1] < 80) vermelhos++;
      else if (ppm[i + 1] > 200) amarelos++;
    }
  }
  assert.ok(vermelhos > 3000 && amarelos > 3000 && vermelhos / amarelos > 0.6 && vermelhos / amarelos < 1.6, `${vermelhos} vermelhos, ${amarelos} amarelos`);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('pasta inteira: todas as páginas no papel da primeira planilha; ajuste à largura muda o número de páginas', async () => {
  const { p, ctx } = await novaPagina();
  await preencher(p, { linhas: 20, print: { paper: 'A3', landscape: true } });
  await p.evaluate(() => {
    const { app, wb } = window.__app;
    const s2 = wb.addSheet('Segunda');
    wb.tx('dados', () => wb.setContents(s2, 0, 0, [['segunda']]));
    const oculta = wb.addSheet('Oculta');
    wb.tx('dados', () => wb.setContents(oculta, 0, 0, [['não sai']]));
    oculta.hidden = true;
    app.refresh();
  });
  const todas = await pdfDe(p, 'all', 'vadevira-impressao-pasta');
  const paginas = paginasDo(todas);
  assert.deepEqual(tamanhos(todas), ['1191x842', '1191x842']);
  assert.match(paginas[1], /segunda/);
  assert.doesNotMatch(paginas.join(''), /não sai/);

  // A sheet 30 columns of 120 px wide: fit to the page's width it holds its 100 rows on one page, unscaled several.
  await p.evaluate(() => window.__app.app.activateSheet(1));
  await preencher(p, { linhas: 100, colunas: 30, largura: 120, print: { paper: 'A4', fitWidth: true } });
  const ajustada = tamanhos(await pdfDe(p, 'active', 'vadevira-impressao-ajustada')).length;
  await p.evaluate(() => { window.__app.grid.sheet.print.fitWidth = false; });
  const larga = tamanhos(await pdfDe(p, 'active', 'vadevira-impressao-larga')).length;
  assert.equal(ajustada, 1);
  assert.ok(larga > ajustada, `${larga} páginas sem ajuste`);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('printSheets até a chamada da impressão: páginas no lugar, raiz vazia depois; nada a imprimir avisa', async () => {
  const { p, ctx } = await novaPagina();
  // Nothing to print: the toast, no dialog, and the preview's sentence.
  await p.evaluate(() => { window.__app.app.impressao.printSheets('active'); window.__app.grid.focus(); });
  await p.waitForFunction(() => document.getElementById('toast').textContent === 'Não há nada para imprimir.');
  await p.keyboard.press('Control+p');
  await p.waitForSelector('#backstage.open #vdPrevia');
  assert.equal(await p.textContent('#vdPrevia'), 'Não há nada para imprimir nesta planilha.');
  assert.equal(await p.$eval('#vdPrevia .vd-previa-vazia', (e) => getComputedStyle(e).color), 'rgb(136, 136, 136)');
  await p.keyboard.press('Escape');

  await preencher(p, { linhas: 5, print: { paper: 'Oficio', landscape: true } });
  await p.evaluate(() => window.__app.app.impressao.printSheets('active'));
  await p.waitForFunction(() => window.impressoes.length === 1);
  const [gravada] = await p.evaluate(() => window.impressoes);
  assert.equal(gravada.blocos, 1);
  assert.match(gravada.texto, /linha 2/);
  assert.match(gravada.regra, /size: 355\.6mm 215\.9mm;/);
  // Without an after-print event the root empties shortly after the dialog returns; with one, at once.
  await p.waitForFunction(() => document.getElementById('printRoot').childElementCount === 0);
  await p.evaluate(() => {
    window.print = () => { window.cheio = document.getElementById('printRoot').childElementCount; window.dispatchEvent(new Event('afterprint')); window.vazio = document.getElementById('printRoot').childElementCount; };
    window.__app.app.impressao.printSheets('active');
  });
  await p.waitForFunction(() => window.vazio !== undefined);
  assert.deepEqual(await p.evaluate(() => [window.cheio, window.vazio]), [1, 0]);
  // A second print (Imprimir, then Exportar) started within the second the
  // first one waits to empty the root: the second dialog still gets its pages.
  await p.evaluate(() => {
    window.impressoes = [];
    window.print = () => {
      window.impressoes.push(document.getElementById('printRoot').querySelectorAll('.pg').length);
      if (window.impressoes.length === 1) setTimeout(() => window.__app.app.impressao.printSheets('active'), 960);
    };
    window.__app.app.impressao.printSheets('active');
  });
  await p.waitForFunction(() => window.impressoes.length === 2);
  assert.deepEqual(await p.evaluate(() => window.impressoes), [1, 1]);
  await p.waitForFunction(() => document.getElementById('printRoot').childElementCount === 0);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('página Imprimir: Ctrl+P mostra as configurações e a prévia; cada mudança guarda, marca alterado e redesenha; Imprimir e Exportar imprimem', async () => {
  const { p, ctx } = await novaPagina();
  await preencher(p, { linhas: 40, colunas: 20, largura: 90, print: { header: 'Relação de processos', footer: 'Página 1' } });
  await p.evaluate(() => { window.__app.wb.dirty = false; });
  await p.evaluate(() => window.__app.grid.focus());
  await p.keyboard.press('Control+p');
  await p.waitForSelector('#backstage.open #vdPrevia .paper');
  const previa = () => p.$eval('#vdPrevia .paper', (e) => {
    const r = e.getBoundingClientRect();
    const pg = e.querySelector('.pg');
    return { w: Math.round(r.width), h: Math.round(r.height), zoom: pg.style.zoom, margem: e.querySelector('.vd-pagina').style.padding };
  });
  const inicio = await previa();
  assert.ok(inicio.h > inicio.w, 'retrato');
  // Header and footer centred on the printable width, as on paper.
  const centros = await p.$eval('#vdPrevia .vd-area', (area) => [area, area.querySelector('.phdr'), area.querySelector('.pftr')].map((e) => {
    const r = e.getBoundingClientRect();
    return Math.round(r.left + r.width / 2);
  }));
  const linhasCentradas = await p.$$eval('#vdPrevia .phdr, #vdPrevia .pftr', (es) => es.map((e) => getComputedStyle(e).textAlign));
  assert.deepEqual([centros[1] - centros[0], centros[2] - centros[0], linhasCentradas], [0, 0, ['center', 'center']]);
  await p.screenshot({ path: join(RESULTADOS, 'vadevira-pagina-imprimir-retrato.png') });
  const passos = [
    ['#vdImpOrientacao', 'paisagem', (s) => s.landscape === true, (a, d) => d.w > d.h && a.h > a.w],
    ['#vdImpPapel', 'A3', (s) => s.paper === 'A3', (a, d) => d.zoom !== a.zoom],
    ['#vdImpMargens', 'narrow', (s) => s.margin === 'narrow', (a, d) => d.margem !== a.margem && d.zoom !== a.zoom],
    ['#vdImpAjustar', false, (s) => s.fitWidth === false, (a, d) => d.zoom !== a.zoom],
    ['#vdImpGrade', true, (s) => s.gridlines === true, () => true],
  ];
  let antes = inicio;
  for (const [campo, valor, guardado, redesenhado] of passos) {
    await p.evaluate(() => { window.__app.wb.dirty = false; });
    await p.$eval('#vdPrevia .paper', (e) => { e.dataset.antigo = '1'; });
    if (typeof valor === 'boolean') await p.setChecked(campo, valor);
    else await p.selectOption(campo, valor);
    // The preview is drawn anew: the old sheet of paper is gone.
    await p.waitForFunction(() => !document.querySelector('#vdPrevia .paper[data-antigo]'));
    const depois = await previa();
    assert.ok(guardado(await p.evaluate(() => window.__app.grid.sheet.print)), campo);
    assert.ok(redesenhado(antes, depois), `${campo}: ${JSON.stringify([antes, depois])}`);
    assert.equal(await p.evaluate(() => window.__app.wb.dirty), true, campo);
    antes = depois;
  }
  assert.ok(await p.$eval('#vdPrevia td', (td) => getComputedStyle(td).borderRightColor === 'rgb(208, 208, 208)'), 'linhas de grade na prévia');
  await p.screenshot({ path: join(RESULTADOS, 'vadevira-pagina-imprimir-paisagem.png') });

  // "Imprimir" with the whole workbook: the backstage closes and the dialog gets every visible sheet,
  // the first unscaled and wider than its paper in two bands of columns.
  await p.evaluate(() => { const { wb, app } = window.__app; const s = wb.addSheet('Outra'); wb.tx('x', () => wb.setContents(s, 0, 0, [['outra']])); app.refresh(); });
  await p.selectOption('#vdImpEscopo', 'all');
  await p.click('[data-bs="doprint"]');
  await p.waitForFunction(() => window.impressoes.length === 1);
  assert.equal(await p.evaluate(() => document.getElementById('backstage').classList.contains('open')), false);
  assert.equal(await p.evaluate(() => window.impressoes[0].blocos), 3);
  assert.match(await p.evaluate(() => window.impressoes[0].texto), /outra/);
  assert.match(await p.evaluate(() => window.impressoes[0].regra), /size: 420mm 297mm; margin: 1\.91cm 0\.64cm 1\.91cm 0\.64cm;/);
  // Exportar › "Criar documento PDF" names GTK's file printer and prints the current sheet (its two bands).
  await p.evaluate(() => window.__app.app.moldura.abrirBackstage('export'));
  assert.match(await p.textContent('[data-bs="pdf"]'), /Criar documento PDF.*escolha “Imprimir para arquivo” como impressora/);
  await p.click('[data-bs="pdf"]');
  await p.waitForFunction(() => window.impressoes.length === 2);
  assert.equal(await p.evaluate(() => window.impressoes[1].blocos), 2);
  assert.doesNotMatch(await p.evaluate(() => window.impressoes[1].texto), /outra/);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
