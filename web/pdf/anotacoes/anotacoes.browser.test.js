// The Anotar tab in chromium, as built (dist/web): the highlighter over
// selected text, the pen, notes, the eraser, undo, the colour menu and the
// count; the marks of each tab through switching and closing; the annotated
// copy saved, read back and opened in the tab; and its refusals (signed
// bytes asked first, pdf-lib that does not load, encrypted and damaged files).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as PDFLib from 'pdf-lib';
import { gerarPdf } from '../testes/pdfSimples.js';
import { servirPaginaPdf } from '../testes/paginaPdfTeste.js';
import { MENSAGENS_COPIA } from './copia.js';

// Page 1: two lines, then one line written in two pieces side by side; page 2: one line.
async function contrato() {
  const doc = await PDFLib.PDFDocument.create();
  const fonte = await doc.embedFont(PDFLib.StandardFonts.Helvetica);
  const p1 = doc.addPage([595, 842]);
  p1.drawText('Primeira linha do contrato', { x: 72, y: 760, size: 20, font: fonte });
  p1.drawText('Segunda linha do contrato', { x: 72, y: 730, size: 20, font: fonte });
  p1.drawText('Cláusula', { x: 72, y: 680, size: 20, font: fonte });
  p1.drawText('primeira', { x: 72 + fonte.widthOfTextAtSize('Cláusula ', 20), y: 680, size: 20, font: fonte });
  const p2 = doc.addPage([595, 842]);
  p2.drawText('Linha da segunda página', { x: 72, y: 760, size: 20, font: fonte });
  return Buffer.from(await doc.save({ useObjectStreams: false }));
}

// Object 2 written twice: the table (read by the viewer) has three pages, pdf-lib's lenient reading two.
function danificado() {
  const base = gerarPdf(3).toString('latin1');
  const duplicata = '2 0 obj\n<< /Type /Pages /Count 2 /Kids [5 0 R 7 0 R] >>\nendobj\n';
  const xref = base.lastIndexOf('\nxref\n') + 1;
  return Buffer.from(base.slice(0, xref) + duplicata
    + base.slice(xref).replace(/startxref\n(\d+)/, (_, n) => `startxref\n${Number(n) + duplicata.length}`), 'latin1');
}

const ARQUIVOS = { 'outro.pdf': gerarPdf(2, { titulo: 'Outro' }), 'danificado.pdf': danificado() };

let servidor;
before(async () => {
  ARQUIVOS['Contrato.PDF'] = await contrato();
  // Bytes that carry "ByteRange" count as signed.
  ARQUIVOS['assinado.pdf'] = Buffer.concat([ARQUIVOS['outro.pdf'], Buffer.from('%ByteRange\n')]);
  const pasta = mkdtempSync(join(tmpdir(), 'anot-cripto-'));
  try {
    writeFileSync(join(pasta, 'a.pdf'), ARQUIVOS['Contrato.PDF']);
    execFileSync('qpdf', ['--encrypt', 'segredo', 'dono', '256', '--', join(pasta, 'a.pdf'), join(pasta, 'u.pdf')]);
    execFileSync('qpdf', ['--encrypt', '', 'dono', '256', '--modify=none', '--', join(pasta, 'a.pdf'), join(pasta, 'd.pdf')]);
    ARQUIVOS['com-senha.pdf'] = readFileSync(join(pasta, 'u.pdf'));
    ARQUIVOS['restrito.pdf'] = readFileSync(join(pasta, 'd.pdf'));
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
  servidor = await servirPaginaPdf(ARQUIVOS);
});
after(async () => { await servidor?.fechar(); });

const texto = (p, s) => p.evaluate((sel) => document.querySelector(sel)?.textContent ?? null, s);
const esperarDesenho = (p, n) => p.waitForSelector(`.pg[data-n="${n}"].ok canvas`, { timeout: 20000 });
const esperarTexto = (p, n) => p.waitForFunction((k) => document.querySelectorAll(`.pg[data-n="${k}"] .textLayer span`).length > 0, n, { timeout: 20000 });

async function abrir(p, nome) {
  await p.evaluate((n) => { window.proximo = n; }, nome);
  await p.click('.titlebar [data-cmd=open]');
  await p.waitForFunction((n) => document.title.startsWith(n), nome, { timeout: 20000 });
  await esperarDesenho(p, 1);
}

async function esperarToast(p, trecho) {
  await p.waitForFunction((t) => {
    const el = document.getElementById('toast');
    return el.classList.contains('show') && el.textContent.includes(t);
  }, trecho, { timeout: 10000 });
}

/** The marks on screen: per mark id, its page and the kind and count of its elements. */
const marcas = (p) => p.evaluate(() => {
  const saida = {};
  for (const el of document.querySelectorAll('.anot [data-anot]')) {
    const id = el.dataset.anot;
    const tipo = el.classList.contains('hl') ? 'hl' : el.classList.contains('nota') ? 'nota' : 'ink';
    saida[id] ??= { pagina: Number(el.closest('.pg').dataset.n), tipo, n: 0 };
    saida[id].n += 1;
  }
  return Object.values(saida);
});

/**
 * Selects from the start of the text piece containing `de` to the end of the one containing `ate`, then releases the mouse.
 * After a zoom change the pages lay their text out again one by one, so the selection waits until both pieces are there.
 */
async function selecionar(p, de, ate) {
  await p.waitForFunction(([a, b]) => {
    const acha = (t) => [...document.querySelectorAll('.textLayer span')].find((s) => s.textContent.includes(t))?.firstChild;
    const ini = acha(a);
    const fim = acha(b);
    if (!ini || !fim) return false;
    document.getSelection().setBaseAndExtent(ini, 0, fim, fim.length);
    document.getElementById('stage').dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
    return true;
  }, [de, ate], { timeout: 20000 });
}

/** A point of page n's box at (x, y) page units, in window coordinates. */
const pontoDaPagina = (p, n, x, y) => p.evaluate(([k, px, py]) => {
  const r = document.querySelector(`.pg[data-n="${k}"]`).getBoundingClientRect();
  const escala = r.width / 595;
  return [r.left + px * escala, r.top + py * escala];
}, [n, x, y]);

async function comPagina(fn) {
  const p = await servidor.abrir();
  try {
    await fn(p);
  } finally {
    await p.contexto.close();
  }
}

test('marca-texto, caneta, nota, borracha, desfazer, cor e contagem', async () => {
  await comPagina(async (p) => {
    // Without a document a tool only says so.
    await p.click('#tabs [data-tab=anot]');
    await p.click('#ribbon [data-cmd=anotMarca]');
    await esperarToast(p, 'Abra um PDF primeiro');
    await abrir(p, 'Contrato.PDF');
    await p.locator('#zRange').fill('100');
    assert.equal(await texto(p, '#anotInfo'), 'Nenhuma anotação');
    await esperarTexto(p, 1);

    await p.click('#ribbon [data-cmd=anotMarca]');
    await esperarToast(p, 'Marca-texto: selecione o texto com o mouse');
    assert.equal(await p.evaluate(() => document.querySelector('[data-cmd=anotMarca]').classList.contains('on')), true);
    // Two lines: one mark, two rectangles; the same line in two pieces: one rectangle.
    await selecionar(p, 'Primeira linha', 'Segunda linha');
    await p.waitForFunction(() => document.querySelectorAll('.anot .hl').length > 0);
    assert.deepEqual(await marcas(p), [{ pagina: 1, tipo: 'hl', n: 2 }]);
    assert.equal(await p.evaluate(() => document.getSelection().isCollapsed), true);
    await selecionar(p, 'Cláusula', 'primeira');
    await p.waitForFunction(() => document.querySelectorAll('.anot [data-anot]').length === 3);
    assert.deepEqual((await marcas(p)).map((m) => m.n), [2, 1]);
    // Across two pages: two marks; undo takes the last page's away.
    await p.locator('#zRange').fill('50');
    await esperarTexto(p, 2);
    await selecionar(p, 'Cláusula', 'segunda página');
    await p.waitForFunction(() => document.querySelectorAll('.pg[data-n="2"] .anot .hl').length > 0);
    assert.deepEqual((await marcas(p)).map((m) => `${m.pagina}:${m.n}`), ['1:2', '1:1', '1:1', '2:1']);
    assert.equal(await texto(p, '#anotInfo'), '4 anotação(ões) não salva(s)');
    await p.click('#ribbon [data-cmd=anotDesfazer]');
    assert.deepEqual((await marcas(p)).map((m) => `${m.pagina}:${m.n}`), ['1:2', '1:1', '1:1']);
    await p.locator('#zRange').fill('100');

    // The colour menu: six colours, the current one ticked.
    await p.click('#ribbon [data-menu=anotCor]');
    const itens = () => p.evaluate(() => [...document.querySelectorAll('.popup .mi')].map((m) => m.textContent + (m.classList.contains('on') ? '*' : '')));
    assert.deepEqual(await itens(), ['✓Amarelo*', 'Verde', 'Rosa', 'Azul', 'Vermelho', 'Preto']);
    await p.locator('.popup .mi', { hasText: 'Azul' }).dispatchEvent('mousedown', { button: 0 });
    await p.click('#ribbon [data-menu=anotCor]');
    assert.deepEqual((await itens()).filter((t) => t.endsWith('*')), ['✓Azul*']);
    await p.keyboard.press('Escape');

    // The pen: a click without movement adds nothing; a drag adds one stroke, dropping steps under 1.2 units.
    await p.click('#ribbon [data-cmd=anotCaneta]');
    await esperarToast(p, 'Caneta: arraste sobre a página para desenhar');
    assert.equal(await p.evaluate(() => document.querySelector('[data-cmd=anotMarca]').classList.contains('on')), false);
    const [x0, y0] = await pontoDaPagina(p, 1, 100, 400);
    await p.mouse.click(x0, y0);
    assert.equal((await marcas(p)).length, 3);
    await p.mouse.move(x0, y0);
    await p.mouse.down();
    for (let i = 1; i <= 40; i++) await p.mouse.move(x0 + i * 0.5, y0);
    for (let i = 1; i <= 20; i++) await p.mouse.move(x0 + 20 + i * 5, y0 + i * 2);
    await p.mouse.up();
    await p.waitForFunction(() => document.querySelector('.anot polyline[data-anot]') != null);
    const linha = await p.evaluate(() => {
      const l = document.querySelector('.anot polyline[data-anot]');
      return { cor: l.getAttribute('stroke'), pontos: l.getAttribute('points').split(' ').map((q) => q.split(',').map(Number)) };
    });
    assert.equal(linha.cor, '#5ac8ff');
    for (let i = 1; i < linha.pontos.length; i++) {
      const [a, b] = [linha.pontos[i - 1], linha.pontos[i]];
      assert.ok(Math.hypot(b[0] - a[0], b[1] - a[1]) >= 1.1, `passo ${i}: ${JSON.stringify(linha.pontos)}`);
    }
    assert.ok(linha.pontos.length >= 15 && linha.pontos.length <= 40, String(linha.pontos.length));

    // The note: a blank answer adds nothing; a text makes an icon; editing to blank removes it.
    await p.click('#ribbon [data-cmd=anotNota]');
    await esperarToast(p, 'Nota: clique no lugar da página onde quer a nota');
    const [xn, yn] = await pontoDaPagina(p, 1, 400, 300);
    await p.mouse.click(xn, yn);
    await p.waitForSelector('.overlay .dialog');
    assert.equal(await texto(p, '.overlay .dh .t'), 'Nota');
    assert.equal(await texto(p, '.overlay .fld span'), 'Texto da nota');
    assert.equal(await texto(p, '.overlay .df .ok'), 'Salvar');
    await p.keyboard.type('   ');
    await p.click('.overlay .df .ok');
    assert.equal((await marcas(p)).filter((m) => m.tipo === 'nota').length, 0);
    await p.mouse.click(xn, yn);
    await p.waitForSelector('.overlay .dialog');
    await p.keyboard.type('  Prazo de 15 dias ');
    await p.keyboard.press('Enter');
    await p.waitForSelector('.anot .nota');
    assert.equal(await p.getAttribute('.anot .nota', 'title'), 'Prazo de 15 dias');
    assert.equal(await texto(p, '#anotInfo'), '5 anotação(ões) não salva(s)');
    await p.click('#ribbon [data-cmd=anotNota]');
    await p.click('.anot .nota');
    await p.waitForSelector('.overlay .dialog');
    assert.equal(await p.inputValue('.overlay input'), 'Prazo de 15 dias');
    await p.fill('.overlay input', ' ');
    await p.click('.overlay .df .ok');
    await p.waitForFunction(() => !document.querySelector('.anot .nota'));

    // The eraser: outside its mode a click on a highlight or a stroke does nothing; in it, the whole mark goes.
    const centro = (sel) => p.evaluate((s) => { const r = document.querySelector(s).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; }, sel);
    const [xh, yh] = await centro('.anot .hl');
    await p.mouse.click(xh, yh);
    assert.equal((await marcas(p)).length, 4);
    await p.click('#ribbon [data-cmd=anotBorracha]');
    await esperarToast(p, 'Borracha: clique numa anotação para apagar');
    await p.mouse.click(xh, yh);
    assert.deepEqual((await marcas(p)).map((m) => `${m.tipo}:${m.n}`), ['hl:1', 'hl:1', 'ink:1']);
    // The active tool's button switches it off.
    await p.click('#ribbon [data-cmd=anotBorracha]');
    assert.equal(await p.evaluate(() => document.querySelectorAll('#ribbon [data-panel=anot] .on').length), 0);
    assert.equal(await p.evaluate(() => document.getElementById('stage').className.includes('anot')), false);

    // "Apagar tudo" asks; "Cancelar" keeps the marks.
    await p.click('#ribbon [data-cmd=anotLimpar]');
    assert.equal(await texto(p, '.overlay .db'), 'Apagar as 3 anotações que ainda não foram salvas?');
    await p.click('.overlay [data-escolha=cancelar]');
    assert.equal((await marcas(p)).length, 3);
    await p.click('#ribbon [data-cmd=anotLimpar]');
    await p.click('.overlay [data-escolha=apagar]');
    assert.equal((await marcas(p)).length, 0);
    assert.equal(await texto(p, '#anotInfo'), 'Nenhuma anotação');
    assert.deepEqual(p.erros, []);
  });
});

async function nota(p, n, x, y, textoNota) {
  await p.click('#ribbon [data-cmd=anotNota]');
  const [xn, yn] = await pontoDaPagina(p, n, x, y);
  await p.mouse.click(xn, yn);
  await p.waitForSelector('.overlay .dialog');
  await p.keyboard.type(textoNota);
  await p.keyboard.press('Enter');
  await p.waitForFunction((t) => [...document.querySelectorAll('.anot .nota')].some((e) => e.title === t), textoNota);
  await p.click('#ribbon [data-cmd=anotNota]');
}

test('as marcas ficam com a aba ao trocar e fechar; a cópia anotada é salva e aberta na mesma aba', async () => {
  await comPagina(async (p) => {
    await abrir(p, 'Contrato.PDF');
    await p.click('#tabs [data-tab=anot]');
    await esperarTexto(p, 1);
    await p.click('#ribbon [data-cmd=anotMarca]');
    await selecionar(p, 'Primeira linha', 'Segunda linha');
    await p.click('#ribbon [data-cmd=anotMarca]');
    await nota(p, 1, 400, 300, 'Ação §5º – prazo');
    assert.equal(await texto(p, '#anotInfo'), '2 anotação(ões) não salva(s)');

    // Another tab starts without marks; Ctrl+Tab back brings them again.
    await abrir(p, 'outro.pdf');
    assert.equal(await texto(p, '#anotInfo'), 'Nenhuma anotação');
    assert.equal((await marcas(p)).length, 0);
    await nota(p, 1, 100, 100, 'do outro');
    await p.keyboard.press('Control+Tab');
    await p.waitForFunction(() => document.title.startsWith('Contrato.PDF'));
    await esperarDesenho(p, 1);
    assert.deepEqual((await marcas(p)).map((m) => `${m.tipo}:${m.n}`), ['hl:2', 'nota:1']);
    assert.equal(await texto(p, '#anotInfo'), '2 anotação(ões) não salva(s)');

    // Closing the inactive tab counts its kept marks; "Cancelar" keeps it.
    await p.click('#docTabs .dt:not(.on) .x');
    await p.waitForSelector('.overlay .msgbox');
    assert.match(await texto(p, '.overlay .db'), /“outro\.pdf” tem 1 anotação\(ões\) que ainda não foram salvas/);
    await p.click('.overlay [data-escolha=nao]');
    assert.equal(await p.locator('#docTabs .dt').count(), 2);

    // Save: the suggested name, the copy written, then shown in the same tab from page 1 without marks.
    await p.click('#ribbon [data-cmd=anotSalvar]');
    await esperarToast(p, 'Cópia anotada salva e aberta');
    const gravado = await p.evaluate(() => window.gravados.at(-1));
    assert.equal(gravado.nome, 'Contrato (anotado).pdf');
    assert.equal(await p.evaluate(() => document.title.split(' - ')[0]), 'Contrato (anotado).pdf');
    assert.deepEqual(await p.evaluate(() => [...document.querySelectorAll('#docTabs .dt')].map((d) => d.textContent.replace('✕', ''))),
      ['Contrato (anotado).pdf', 'outro.pdf']);
    assert.equal(await texto(p, '#anotInfo'), 'Nenhuma anotação');
    assert.equal(await texto(p, '#stPag'), 'Página 1 de 2');
    assert.equal((await marcas(p)).length, 0);
    const copia = await PDFLib.PDFDocument.load(Uint8Array.from(gravado.bytes));
    const annots = copia.getPages()[0].node.lookup(PDFLib.PDFName.of('Annots'), PDFLib.PDFArray).asArray()
      .map((r) => copia.context.lookup(r).get(PDFLib.PDFName.of('Subtype')).asString());
    assert.deepEqual(annots, ['/Highlight', '/Highlight', '/Text']);
    // The copy's highlights cover the two lines drawn.
    const quad = copia.context.lookup(copia.getPages()[0].node.lookup(PDFLib.PDFName.of('Annots'), PDFLib.PDFArray).get(0))
      .lookup(PDFLib.PDFName.of('QuadPoints')).asArray().map((n) => n.asNumber());
    assert.ok(quad[0] >= 70 && quad[0] <= 74 && quad[1] > 775 && quad[5] < 762, JSON.stringify(quad));
    // The other tab kept its own mark.
    await p.keyboard.press('Control+Tab');
    await p.waitForFunction(() => document.title.startsWith('outro.pdf'));
    await p.waitForSelector('.anot .nota');
    assert.deepEqual(p.erros, []);
  });
});

async function marcarUmaLinha(p, nome) {
  await abrir(p, nome);
  await p.click('#tabs [data-tab=anot]');
  await nota(p, 1, 200, 200, 'marca');
}

const caixa = (p) => p.evaluate(() => ({
  titulo: document.querySelector('.overlay .msgbox .dh .t')?.textContent ?? null,
  corpo: document.querySelector('.overlay .msgbox .db')?.textContent ?? null,
}));

test('salvar: assinatura pergunta antes, cancelar não grava, pdf-lib que não carrega tenta de novo', async () => {
  await comPagina(async (p) => {
    await p.click('#tabs [data-tab=anot]');
    await p.click('#ribbon [data-cmd=anotSalvar]');
    await esperarToast(p, 'Abra um PDF primeiro');
    await abrir(p, 'assinado.pdf');
    await p.click('#ribbon [data-cmd=anotSalvar]');
    await esperarToast(p, 'Ainda não há anotações. Use o marca-texto, a caneta ou a nota.');
    await nota(p, 1, 200, 200, 'marca');

    // Signed bytes ask first; "Cancelar" writes nothing.
    await p.click('#ribbon [data-cmd=anotSalvar]');
    await p.waitForSelector('.overlay .msgbox');
    assert.equal((await caixa(p)).titulo, 'Este PDF tem assinatura digital');
    await p.click('.overlay [data-escolha=cancelar]');
    assert.equal(await p.evaluate(() => window.gravados.length), 0);
    assert.equal((await marcas(p)).length, 1);

    // pdf-lib that does not load: the box, the marks stay, and the next try loads it.
    await p.route('**/pdf-modulo/vendor/pdf-lib.min.js', (r) => r.abort());
    await p.click('#ribbon [data-cmd=anotSalvar]');
    await p.click('.overlay [data-escolha=salvar]');
    await p.waitForFunction(() => document.querySelector('.overlay .msgbox .dh .t')?.textContent === 'Não foi possível gravar as anotações');
    assert.deepEqual(await caixa(p), { titulo: 'Não foi possível gravar as anotações', corpo: MENSAGENS_COPIA.carregar });
    assert.equal(await p.locator('#busy.on').count(), 0);
    await p.click('.overlay [data-escolha=ok]');
    assert.equal((await marcas(p)).length, 1);
    await p.unroute('**/pdf-modulo/vendor/pdf-lib.min.js');

    // A cancelled save dialog keeps the marks (the copy is built, pdf-lib now loads).
    await p.evaluate(() => { window.salvarCancela = true; });
    await p.click('#ribbon [data-cmd=anotSalvar]');
    await p.click('.overlay [data-escolha=salvar]');
    await esperarToast(p, 'Cópia não salva; as anotações continuam na tela');
    assert.equal((await marcas(p)).length, 1);
    assert.equal(await p.evaluate(() => window.gravados.length), 0);
    await p.evaluate(() => { window.salvarCancela = false; });

    await p.click('#ribbon [data-cmd=anotSalvar]');
    await p.click('.overlay [data-escolha=salvar]');
    await esperarToast(p, 'Cópia anotada salva e aberta');
    assert.equal(await p.evaluate(() => window.gravados.at(-1).nome), 'assinado (anotado).pdf');
    assert.deepEqual(p.erros.filter((e) => !e.includes('Failed to load resource')), []);
  });
});

test('PDF criptografado (com senha ou só com restrições) e PDF danificado: recusa em português, as marcas ficam', async () => {
  await comPagina(async (p) => {
    const casos = [
      ['com-senha.pdf', MENSAGENS_COPIA.criptografado],
      ['restrito.pdf', MENSAGENS_COPIA.criptografado],
      ['danificado.pdf', MENSAGENS_COPIA.incompleta],
    ];
    for (const [nome, mensagem] of casos) {
      await p.evaluate((n) => { window.proximo = n; }, nome);
      await p.click('.titlebar [data-cmd=open]');
      if (nome === 'com-senha.pdf') {
        await p.waitForSelector('#pdfSenha');
        await p.keyboard.type('segredo');
        await p.keyboard.press('Enter');
      }
      await p.waitForFunction((n) => document.title.startsWith(n), nome, { timeout: 20000 });
      await esperarDesenho(p, 1);
      await p.click('#tabs [data-tab=anot]');
      await nota(p, 1, 200, 200, `marca de ${nome}`);
      await p.click('#ribbon [data-cmd=anotSalvar]');
      await p.waitForSelector('.overlay .msgbox');
      assert.deepEqual(await caixa(p), { titulo: 'Não foi possível gravar as anotações', corpo: mensagem }, nome);
      await p.click('.overlay [data-escolha=ok]');
      assert.equal((await marcas(p)).length, 1, nome);
      assert.equal(await p.evaluate(() => document.title.split(' - ')[0]), nome);
    }
    assert.equal(await p.evaluate(() => window.gravados.length), 0);
  });
});
