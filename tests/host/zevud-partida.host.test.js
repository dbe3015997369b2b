// The start of the word processor with a file named on the command line,
// in the real program under Xvfb: a file that cannot be read and a damaged
// DOCX end in their Portuguese box and leave an empty document that takes
// typing (the close question then asks about it); a draft left with
// unsaved work by a killed process is asked about before the named file
// replaces it, and the file then opens whole, with none of the draft. The
// 300-page petition named on the command line takes typing on its first
// page at once, a close asked for right after the keys waits for them, and
// Ctrl+B then writes the typed text and every chapter.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { iniciarZevudEm, RAIZ, removerPasta } from './programa.js';
import { digitar, janelaDe, pedirFechamento, teclas, terminar } from './xdotool.js';
import JSZip from 'jszip';
import { MENSAGENS } from '../../web/zevud/docx/erros.js';
import { docxLongo } from '../../web/zevud/testes/docxLongo.js';

const FIXTURE = join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx');
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-zevud-partida-'));
after(() => removerPasta(raiz));

/** Data folders of their own per case, kept between the case's starts, as a user's are. */
const iniciar = (nome, arquivo) => iniciarZevudEm(join(raiz, nome), arquivo);

test('arquivo nomeado que não se lê ou DOCX danificado: a caixa em português, e o documento vazio aceita a digitação', { timeout: 240000 }, async (t) => {
  const danificado = join(raiz, 'Contestação danificada.docx');
  // A real package with 300 bytes of its compressed parts overwritten.
  const bytes = readFileSync(FIXTURE);
  bytes.fill(0x41, Math.floor(bytes.length / 3), Math.floor(bytes.length / 3) + 300);
  writeFileSync(danificado, bytes);
  const sumido = join(raiz, 'pen drive', 'Recurso.docx');
  const casos = [
    ['ilegível', sumido, ['O arquivo “Recurso.docx” não pôde ser lido.', `Caminho: ${sumido}`]],
    ['danificado', danificado, [MENSAGENS.danificado]],
  ];
  for (const [nome, arquivo, motivos] of casos) {
    await t.test(nome, async () => {
      const p = iniciar(nome, arquivo);
      try {
        const caixa = await p.linha('caixa');
        assert.equal(caixa.titulo, 'Não foi possível abrir');
        for (const motivo of motivos) assert.ok(caixa.texto.includes(motivo), `${motivo}\n${caixa.texto}`);
        await janelaDe(p);
        await esperarMs(500);
        await teclas('Return');
        await esperarMs(500);
        await digitar('Prazo em dobro');
        await esperarMs(800);
        // Unsaved text in the empty document: the close question asks about it.
        pedirFechamento(p);
        const fechar = await p.linha('caixa');
        assert.deepEqual([fechar.titulo, fechar.texto], ['Fechar', 'Deseja salvar as alterações em “Documento1”?']);
        await esperarMs(500);
        await teclas('Tab', 'Return');
      } finally {
        setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
      }
      assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
    });
  }
});

test('rascunho com alterações e um arquivo nomeado na partida: a pergunta antes, e o arquivo abre sem nada do rascunho', { timeout: 240000 }, async () => {
  const p = iniciar('rascunho');
  try {
    await p.linha('pronto');
    await janelaDe(p);
    await digitar('Rascunho esquecido');
    // The draft is written 700 ms after the last change, and WebKit puts
    // local storage on disk a few seconds after that.
    await esperarMs(10000);
  } finally {
    p.encerrar('SIGKILL');
  }
  assert.equal((await p.fim).sinal, 'SIGKILL');

  const arquivo = join(raiz, 'Petição inicial.docx');
  copyFileSync(FIXTURE, arquivo);
  const q = iniciar('rascunho', arquivo);
  try {
    const pergunta = await q.linha('caixa');
    assert.equal(pergunta.titulo, 'Abrir outro documento');
    await janelaDe(q);
    await esperarMs(1000);
    assert.equal(q.eventos.some((e) => e.texto?.includes('zevud: aberto ')), false, 'o arquivo abriu antes da resposta');
    await teclas('Return');
    const aberto = await q.linha('aberto');
    assert.deepEqual([aberto.titulo, aberto.sujo], ['Petição inicial', false]);
    assert.ok(aberto.texto.length > 100, JSON.stringify(aberto));
    assert.doesNotMatch(`${aberto.texto}\n${aberto.fim}`, /Rascunho esquecido/);
    // The file on screen is clean: the window closes without a question.
    pedirFechamento(q);
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(q), { codigo: 0, sinal: null });
});

test('petição de 300 páginas nomeada na partida: o que se digita na primeira página logo que ela aparece, com o fechamento pedido em seguida, fica no documento, e Ctrl+B grava o texto e todos os capítulos', { timeout: 600000 }, async () => {
  const arquivo = join(raiz, 'Petição longa.docx');
  writeFileSync(arquivo, await docxLongo(readFileSync(FIXTURE), 300));
  const p = iniciar('longa', arquivo);
  try {
    const aberto = await p.linha('aberto', 240000);
    assert.match(aberto.texto, /^Capítulo 1\n/);
    await janelaDe(p);
    await digitar('Urgente. ');
    // The close reaches the page at once, the keys one at a time while it
    // lays the pages out: the question waits for them, so none of them
    // answers it (a space would press "Salvar").
    pedirFechamento(p);
    const fechar = await p.linha('caixa');
    assert.equal(fechar.titulo, 'Fechar');
    await esperarMs(500);
    await teclas('Escape');
    await teclas('ctrl+b');
    await esperarMs(1500);
    // The file was not written by us: "Substituir o original".
    await teclas('Tab', 'Return');
    const salvo = await p.linha('salvo', 240000);
    assert.equal(salvo.sujo, false);
    // What was on screen first was the document's start; the file holds all of it.
    assert.ok(aberto.blocos < salvo.blocos, `${aberto.blocos} blocos na primeira tela, ${salvo.blocos} salvos`);
    assert.match(salvo.texto, /^Urgente\. Capítulo 1\n/);
    const corpo = await (await JSZip.loadAsync(readFileSync(arquivo))).file('word/document.xml').async('string');
    assert.match(corpo, /Urgente\. /);
    assert.match(corpo, /Capítulo 300</);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 60000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
});
