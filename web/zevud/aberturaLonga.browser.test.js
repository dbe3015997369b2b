// A long DOCX opened in the word processor's built page (dist/web) in
// chromium: its first blocks are in the editor and drawn before the rest
// follows, and nothing reads a partial document: the rest comes in clean
// and outside the undo history, typing before it and then saving writes
// the typed text and the whole document, a draft written before it is
// whole, and another document opened before the rest came holds only
// its own blocks. A document that is one long table is laid out in
// slices that give way to the user: each key typed meanwhile is drawn
// before the next slice, and End moves the caret meanwhile. The page's animation frames can be held
// (`reterQuadros`), which keeps the rest waiting as long as a test needs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { DOMParser } from '@xmldom/xmldom';
import { caixaAberta as caixa, escolherNaCaixa as escolher, servirWeb, abrirNavegador, RAIZ } from '../../tests/harness/navegador.js';
import { abrirZevud, rascunhoGuardado, soltarArquivo as soltar } from './testes/janelaZevud.js';
import { docxLongo, docxSoTabela } from './testes/docxLongo.js';
import { importDocx } from './leitorDocx.js';

const FIXTURES = join(RAIZ, 'web', 'zevud', 'testes', 'fixtures');

// Frames asked for while `reterQuadros` is set wait in a queue until `soltarQuadros()`.
const QUADROS_RETIDOS = () => {
  const fila = [];
  const pedir = window.requestAnimationFrame.bind(window);
  window.reterQuadros = false;
  window.requestAnimationFrame = (fn) => {
    if (!window.reterQuadros) return pedir(fn);
    fila.push(fn);
    return 0;
  };
  window.soltarQuadros = () => {
    window.reterQuadros = false;
    for (const fn of fila.splice(0)) pedir(fn);
  };
};

let servidor, navegador, longo, blocosLongo;
before(async () => {
  servidor = await servirWeb();
  navegador = await abrirNavegador();
  longo = await docxLongo(readFileSync(join(FIXTURES, 'tres-paginas.docx')), 300);
  blocosLongo = textosDosBlocos((await importDocx(longo, { DOMParser })).doc);
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

/** The text of each top-level block of a document's JSON, as the editor's `textContent` gives it. */
function textosDosBlocos(doc) {
  const texto = (no) => no.text ?? (no.content ?? []).map(texto).join('');
  return (doc.content ?? []).map(texto);
}

async function novaPagina() {
  const ctx = await navegador.newContext({ viewport: { width: 1400, height: 900 } });
  await ctx.addInitScript(QUADROS_RETIDOS);
  const p = await abrirZevud(ctx, `${servidor.url}/index.html`);
  p.linhas = [];
  p.on('console', (m) => { if (m.text().startsWith('zevud: ')) p.linhas.push(m.text()); });
  return { p, ctx };
}

/** The page's first "zevud: <marca>" line after the `desde`-th, as JSON. */
async function linha(p, marca, desde = 0) {
  const prefixo = `zevud: ${marca} `;
  for (const limite = Date.now() + 120000; Date.now() < limite; await p.waitForTimeout(50)) {
    const achada = p.linhas.slice(desde).find((l) => l.startsWith(prefixo));
    if (achada) return JSON.parse(achada.slice(prefixo.length));
  }
  throw new Error(`sem a linha "${marca}"`);
}

/** The main editor's blocks' texts, dirty state and the save indicator. */
const documento = (p) => p.evaluate(() => {
  const { editor } = document.getElementById('editor');
  const textos = [];
  editor.state.doc.forEach((b) => textos.push(b.textContent));
  return { textos, indicador: document.getElementById('saveState').textContent };
});

/** Drops `nome` with frames held and waits until its title shows: its first blocks are in, its rest waits. */
async function soltarRetido(p, nome, bytes) {
  await p.evaluate(() => { window.reterQuadros = true; });
  await soltar(p, nome, bytes);
  // Polled by time: the waiting's own frames are held too.
  await p.waitForFunction((t) => document.getElementById('docTitle').textContent === t, nome.replace(/\.docx$/, ''), { polling: 50 });
}

test('documento longo: a primeira tela antes do resto; depois dele, o documento inteiro, sem alteração e sem nada a desfazer', async () => {
  const { p, ctx } = await novaPagina();
  await soltarRetido(p, 'Petição longa.docx', longo);
  // A key that only moves the caret ends the opening's settling, and leaves the rest waiting.
  await p.keyboard.press('ArrowDown');
  await p.evaluate(() => window.soltarQuadros());
  const aberto = await linha(p, 'aberto');
  assert.ok(aberto.blocos < blocosLongo.length / 10, `blocos na primeira tela: ${aberto.blocos}`);
  assert.ok(aberto.texto.startsWith(blocosLongo[0]), aberto.texto);
  assert.deepEqual([aberto.sujo, aberto.paginado, aberto.paginas > 0], [false, false, true]);

  const paginado = await linha(p, 'paginado');
  assert.deepEqual([paginado.blocos, paginado.sujo, paginado.paginado], [blocosLongo.length, false, true]);
  const antes = await documento(p);
  assert.deepEqual(antes.textos, blocosLongo);
  assert.equal(antes.indicador, 'Salvo neste PC');
  // Undo has nothing to take back: the rest is no step of the user's.
  await p.keyboard.press('Control+z');
  await p.waitForTimeout(900);
  assert.deepEqual(await documento(p), antes);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('digitar na primeira página antes do resto e salvar com Ctrl+B grava o texto digitado e o documento inteiro', async () => {
  const { p, ctx } = await novaPagina();
  await soltarRetido(p, 'Petição longa.docx', longo);
  // The caret is at the start of the document opened.
  await p.keyboard.type('Urgente. ');
  await p.keyboard.press('Enter');
  // Typing and Enter leave the rest waiting.
  const digitado = await documento(p);
  assert.ok(digitado.textos.length < blocosLongo.length / 10, `blocos: ${digitado.textos.length}`);
  assert.equal(digitado.textos[0], 'Urgente. ');

  await p.keyboard.press('Control+b');
  await p.evaluate(() => window.soltarQuadros());
  assert.deepEqual((await caixa(p)).botoes, ['Salvar uma cópia', 'Substituir o original', 'Cancelar']);
  await escolher(p, 'Salvar uma cópia');
  await p.waitForFunction(() => window.salvos.length === 1);
  const salvo = await p.evaluate(() => window.salvos[0].bytes);
  const esperado = ['Urgente. ', ...blocosLongo];
  assert.deepEqual(textosDosBlocos((await importDocx(Uint8Array.from(salvo), { DOMParser })).doc), esperado);
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Salvo neste PC');
  assert.deepEqual((await documento(p)).textos, esperado);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('o rascunho escrito antes do resto tem o documento inteiro e volta inteiro depois de recarregar', async () => {
  const { p, ctx } = await novaPagina();
  await soltarRetido(p, 'Petição longa.docx', longo);
  // Typing while the rest waits writes the draft after a pause, the rest still waiting.
  await p.keyboard.type('Urgente. ');
  await p.keyboard.press('Enter');
  let rascunho = null;
  for (const limite = Date.now() + 30000; rascunho?.dirty !== true; await p.waitForTimeout(50)) {
    assert.ok(Date.now() < limite, 'o rascunho alterado não foi gravado');
    rascunho = await rascunhoGuardado(p);
  }
  assert.ok((await documento(p)).textos.length < blocosLongo.length / 10);
  const esperado = ['Urgente. ', ...blocosLongo];
  assert.deepEqual(textosDosBlocos(rascunho.file.doc), esperado);
  await p.evaluate(() => window.soltarQuadros());

  await p.reload();
  await p.waitForFunction(() => document.getElementById('docTitle').textContent === 'Petição longa');
  await p.waitForFunction((n) => document.getElementById('editor').editor.state.doc.childCount === n, esperado.length);
  assert.deepEqual((await documento(p)).textos, esperado);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('outro documento aberto antes do resto do longo fica só com os seus blocos', async () => {
  const { p, ctx } = await novaPagina();
  await soltarRetido(p, 'Petição longa.docx', longo);
  const curto = readFileSync(join(FIXTURES, 'tres-paginas.docx'));
  const linhas = p.linhas.length;
  await soltarRetido(p, 'Contestação.docx', curto);
  await p.evaluate(() => window.soltarQuadros());
  const aberto = await linha(p, 'paginado', linhas);
  const esperado = textosDosBlocos((await importDocx(curto, { DOMParser })).doc);
  assert.equal(aberto.blocos, esperado.length);
  // The long document's rest would have come two frames and a task after it was dropped.
  await p.waitForTimeout(500);
  const final = await documento(p);
  assert.deepEqual([final.textos, final.indicador], [esperado, 'Salvo neste PC']);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('tabela longa: cada tecla digitada durante as fatias é desenhada antes da fatia seguinte, End e Home movem o cursor, e a tabela acaba inteira', async () => {
  const { p, ctx } = await novaPagina();
  const tabela = await docxSoTabela(readFileSync(join(FIXTURES, 'tres-paginas.docx')), 3000);
  // The editor's transactions and the page's frames, in order: slices, keys, frames.
  await p.evaluate(() => {
    window.ordem = [];
    const quadro = () => {
      window.ordem.push('quadro');
      window.requestAnimationFrame(quadro);
    };
    window.requestAnimationFrame(quadro);
    const ligar = () => {
      const ed = document.getElementById('editor').editor;
      if (!ed) return setTimeout(ligar, 20);
      ed.on('transaction', ({ transaction: tr }) => {
        if (tr.getMeta('hfRevelacao$') !== undefined) window.ordem.push('fatia');
        else if (tr.docChanged && tr.getMeta('addToHistory') !== false) window.ordem.push('tecla');
      });
      return null;
    };
    ligar();
  });
  await soltar(p, 'Planilha de débitos.docx', tabela);
  const aberto = await linha(p, 'aberto');
  assert.match(aberto.texto, /^Linha 1\n/);
  assert.equal(aberto.paginado, false);
  await p.keyboard.press('End');
  await p.keyboard.type('XY', { delay: 30 });
  await p.keyboard.press('Home');
  await p.keyboard.type('AB', { delay: 30 });
  const enquanto = await p.evaluate(() => document.getElementById('editor').editor.state.doc.firstChild.firstChild.firstChild.textContent);
  assert.equal(enquanto, 'ABLinha 1XY');
  const paginado = await linha(p, 'paginado');
  assert.ok(paginado.paginas > 60, `${paginado.paginas} páginas`);
  const ordem = await p.evaluate(() => window.ordem.filter((x, i, a) => x !== 'quadro' || a[i - 1] !== 'quadro'));
  // Slices came after the keys: the keys were typed while the table was laid out.
  const primeiraTecla = ordem.indexOf('tecla');
  assert.ok(primeiraTecla >= 0 && ordem.slice(ordem.lastIndexOf('tecla')).includes('fatia'), ordem.join(' '));
  for (let i = primeiraTecla; i >= 0; i = ordem.indexOf('tecla', i + 1)) {
    const fatia = ordem.indexOf('fatia', i);
    if (fatia < 0) continue;
    assert.ok(ordem.slice(i, fatia).includes('quadro'), `uma fatia antes do quadro da tecla: ${ordem.slice(i, fatia + 1).join(' ')}`);
  }
  const linhas = await p.evaluate(() => {
    const textos = [];
    document.getElementById('editor').editor.state.doc.firstChild.forEach((linha) => textos.push(linha.firstChild.textContent));
    return textos;
  });
  assert.equal(linhas.length, 3000);
  assert.deepEqual(linhas.slice(1).filter((t, i) => t !== `Linha ${i + 2}`), []);
  assert.deepEqual(p.erros, []);
  await ctx.close();
});

test('o rascunho de uma tabela de 313 páginas, maior que o armazenamento local aceita, é gravado e volta inteiro, alterado', async () => {
  const { p, ctx } = await novaPagina();
  const tabela = await docxSoTabela(readFileSync(join(FIXTURES, 'tres-paginas.docx')), 7501);
  await soltar(p, 'Planilha de débitos.docx', tabela);
  await linha(p, 'aberto');
  await p.keyboard.press('End');
  await p.keyboard.type(' pago');
  // The page says "Não salvo" once the changed draft is stored. Reading
  // the stored draft over and over meanwhile would hold the page's own
  // thread, which writes it, for seconds on a loaded machine.
  await p.waitForFunction(() => document.getElementById('saveState').textContent === 'Não salvo', null, { timeout: 180000 });
  const rascunho = await rascunhoGuardado(p);
  assert.equal(rascunho?.dirty, true, 'o rascunho guardado não é o alterado');
  // More than local storage takes.
  assert.ok(JSON.stringify(rascunho).length > 6e6, `${JSON.stringify(rascunho).length} caracteres`);

  await p.reload();
  await p.waitForFunction(() => document.getElementById('docTitle').textContent === 'Planilha de débitos');
  const linhas = await p.evaluate(() => {
    const textos = [];
    document.getElementById('editor').editor.state.doc.firstChild.forEach((l) => textos.push(l.firstChild.textContent));
    return textos;
  });
  assert.deepEqual([linhas.length, linhas[0], linhas[7500]], [7501, 'Linha 1 pago', 'Linha 7501']);
  assert.equal((await documento(p)).indicador, 'Não salvo');
  assert.deepEqual(p.erros, []);
  await ctx.close();
});
