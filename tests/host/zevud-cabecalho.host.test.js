// The header of a letterhead DOCX edited in the real word processor under
// Xvfb: a double click on the page's header opens the header editor, what is
// typed goes into the header (not the body), Ctrl+B saves it into the file's
// header part, and after a new start a double click shows it again in the
// header editor. The multi-page view opens in the same window. The same
// letterhead under 300 one-page chapters after 299 page breaks opens on 300
// pages, and typing at its end, saving over it and reopening keep 300. Keys,
// clicks and the wheel come from xdotool; the page reports the header
// editor, the view, its opens and saves on its console. Screenshots go to
// test-results/.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import JSZip from 'jszip';
import { iniciarZevudEm, RAIZ, removerPasta } from './programa.js';
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from './xdotool.js';
import { capturarTela } from './captura.js';
import { docxLongo } from '../../web/zevud/testes/docxLongo.js';

const FIXTURE = join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx');
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-zevud-cab-'));
after(() => removerPasta(raiz));

// Points of the first page's header band in the 1280 x 820 window at 100 %
// (the letterhead's table, then above and below it): the first double click
// that the page reports as an open header editor wins.
const PONTOS_CABECALHO = [[400, 278], [640, 250], [640, 300]];

const iniciar = (arquivo) => iniciarZevudEm(raiz, arquivo);

// Laying out 300 pages in WebKitGTK took minutes on a loaded machine.
const ESPERA_LONGA_MS = 20 * 60000;

/** Waits for the page's lines "aberto" and then "paginado" (all pages laid out). */
async function abertoEPaginado(p) {
  const aberto = await p.linha('aberto', ESPERA_LONGA_MS);
  const paginado = await p.linha('paginado', ESPERA_LONGA_MS);
  return { aberto, paginado };
}

/** Double-clicks the header band until the page reports the header editor open. */
async function abrirCabecalho(p, janela) {
  for (const [x, y] of PONTOS_CABECALHO) {
    await xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '--repeat', '2', '--delay', '80', '1');
    try {
      return await p.linha('cabecalho', 2500);
    } catch { /* not on the header: the next point */ }
  }
  throw new Error('o duplo clique no cabeçalho não abriu o editor de cabeçalho');
}

async function partes(caminho) {
  const zip = await JSZip.loadAsync(readFileSync(caminho));
  const cabecalhos = await Promise.all(zip.file(/^word\/header\d*\.xml$/).map((f) => f.async('string')));
  return { corpo: await zip.file('word/document.xml').async('string'), cabecalhos: cabecalhos.join('\n') };
}

test('cabeçalho: duplo clique, digitar, Ctrl+B, reabrir e ver de novo; várias páginas na janela', { timeout: 240000 }, async () => {
  const arquivo = join(raiz, 'Timbre.docx');
  copyFileSync(FIXTURE, arquivo);
  const p = iniciar(arquivo);
  try {
    await p.linha('aberto');
    const documento = await p.linha('paginado');
    const janela = await janelaDe(p);
    await esperarMs(800);
    const editor = await abrirCabecalho(p, janela);
    assert.equal(editor.parte, 'header');
    assert.doesNotMatch(editor.texto, /Rua das Flores/);
    await digitar(' Rua das Flores 100');
    await esperarMs(600);
    capturarTela('zevud-programa-cabecalho-editando.png');
    await teclas('Escape');
    await esperarMs(400);
    // Ctrl+B saves; the file was not written by us: "Substituir o original".
    await teclas('ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    assert.equal((await p.linha('salvo')).sujo, false);
    const salvo = await partes(arquivo);
    assert.match(salvo.cabecalhos, /Rua das Flores 100/);
    assert.doesNotMatch(salvo.corpo, /Rua das Flores/, 'o texto do cabeçalho foi parar no corpo');

    // "Várias Páginas…" through the command search (Alt+G, by its tip), 3 a row; Escape goes back.
    await teclas('alt+g');
    await digitar('quantas paginas');
    await esperarMs(400);
    await teclas('Return');
    await esperarMs(800);
    await teclas('ctrl+a');
    await digitar('3');
    await teclas('Return');
    assert.deepEqual(await p.linha('vista'), { varias: true, porLinha: 3, paginas: documento.paginas });
    await esperarMs(1000);
    capturarTela('zevud-programa-varias-paginas.png');
    await teclas('Escape');
    assert.equal((await p.linha('vista')).varias, false);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });

  // A new start: the header editor opens on what was saved.
  const q = iniciar(arquivo);
  try {
    await q.linha('aberto');
    const janela = await janelaDe(q);
    await esperarMs(800);
    const editor = await abrirCabecalho(q, janela);
    assert.match(editor.texto, /Rua das Flores 100/);
    await teclas('Escape');
    await esperarMs(300);
    pedirFechamento(q);
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(q), { codigo: 0, sinal: null });
});

// The 300-page road lays the whole document out twice in the real program;
// its first screen comes early, but every page laid out still takes
// minutes in WebKitGTK: it runs when CORVALINDO_TESTE_LONGO=1 asks for it.
const LONGO = process.env.CORVALINDO_TESTE_LONGO === '1';

test('300 páginas: abrir, ir ao fim, digitar, salvar por cima e reabrir com 300 páginas', { timeout: 3 * ESPERA_LONGA_MS, skip: !LONGO && 'só com CORVALINDO_TESTE_LONGO=1' }, async () => {
  const arquivo = join(raiz, 'Longo.docx');
  writeFileSync(arquivo, await docxLongo(readFileSync(FIXTURE), 300));
  const p = iniciar(arquivo);
  try {
    const { aberto, paginado } = await abertoEPaginado(p);
    // The first screen is editable before the rest of the pages are laid out.
    assert.match(aberto.texto, /^Capítulo 1\n/);
    assert.equal(aberto.paginado, false);
    assert.ok(aberto.paginas < 300, `páginas na primeira tela: ${aberto.paginas}`);
    assert.deepEqual([paginado.paginas, paginado.paginado], [300, true]);
    await janelaDe(p);
    await esperarMs(500);
    await teclas('ctrl+End');
    await digitar(' Nestes termos, pede deferimento.');
    await esperarMs(1000);
    capturarTela('zevud-300-paginas-fim.png');
    await teclas('ctrl+b');
    await esperarMs(1500);
    await teclas('Tab', 'Return');
    const salvo = await p.linha('salvo', ESPERA_LONGA_MS);
    assert.match(salvo.fim, /Nestes termos, pede deferimento\.\n*$/);
    assert.equal(salvo.paginas, 300);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 60000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });

  const q = iniciar(arquivo);
  try {
    const { paginado: reaberto } = await abertoEPaginado(q);
    assert.equal(reaberto.paginas, 300);
    assert.match(reaberto.fim, /Nestes termos, pede deferimento\.\n*$/);
    pedirFechamento(q);
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 60000).unref();
  }
  assert.deepEqual(await terminar(q), { codigo: 0, sinal: null });
});
