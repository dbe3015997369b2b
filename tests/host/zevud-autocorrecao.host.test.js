// Autocorrect in the real word processor under Xvfb, typed with xdotool: the
// lawyer's sentence is expanded at the start of a paragraph, Ctrl+Z right
// after an expansion gives the typed text back, the dialog opened from
// Arquivo › Opções adds a shortcut that the body and the header then use,
// Ctrl+B saves the expansions into the file, and after a new start the
// shortcut still expands (the list lives in the program's data folder).
// Clicks go to points of the 1280 x 820 window; the page reports opens,
// saves and the dialog's close on its console. Screenshots go to test-results/.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import JSZip from 'jszip';
import { iniciarZevudEm, RAIZ, removerPasta } from './programa.js';
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from './xdotool.js';
import { capturarTela } from './captura.js';

const FIXTURE = join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx');
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-zevud-ac-'));
after(() => removerPasta(raiz));

// Points in the window at 100 %: the "Arquivo" tab, the backstage's
// "Voltar" and "Opções", the options page's first row, and the dialog's OK.
// Keys typed with xdotool may still be on their way when a click lands:
// each stretch of typing ends at a save (whose line comes after every key
// before it) or a pause before the next click.
const PONTO = {
  arquivo: [35, 47], voltar: [30, 58], opcoes: [70, 459], abrirDialogo: [500, 146], ok: [759, 773],
};
// The first page's header band (the letterhead's table, then above and below it).
const PONTOS_CABECALHO = [[400, 278], [640, 250], [640, 300]];

const iniciar = (arquivo) => iniciarZevudEm(raiz, arquivo);

const clicar = (janela, [x, y], vezes = 1) => xdotool('mousemove', '--window', janela, String(x), String(y),
  'click', '--repeat', String(vezes), '--delay', '80', '1');

async function abrirCabecalho(p, janela) {
  for (const ponto of PONTOS_CABECALHO) {
    await clicar(janela, ponto, 2);
    try {
      return await p.linha('cabecalho', 2500);
    } catch { /* not on the header: the next point */ }
  }
  throw new Error('o duplo clique no cabeçalho não abriu o editor de cabeçalho');
}

/** Ctrl+B (the first time over a file we did not write: "Substituir o original"); the page's "salvo" line. */
async function salvar(p, primeira = false) {
  await teclas('ctrl+b');
  if (primeira) {
    await esperarMs(1500);
    await teclas('Tab', 'Return');
  }
  return p.linha('salvo');
}

async function partes(caminho) {
  const zip = await JSZip.loadAsync(readFileSync(caminho));
  const cabecalhos = await Promise.all(zip.file(/^word\/header\d*\.xml$/).map((f) => f.async('string')));
  return { corpo: await zip.file('word/document.xml').async('string'), cabecalhos: cabecalhos.join('\n') };
}

/** The text of each paragraph of a part, in order. */
const paragrafosDoXml = (xml) => (xml.match(/<w:p\/>|<w:p[ >][\s\S]*?<\/w:p>/g) ?? [])
  .map((p) => [...p.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)].map((m) => m[1]).join(''));

test('autocorreção no programa: a frase do advogado, desfazer, atalho novo pelo diálogo de Opções, Ctrl+B e nova partida', { timeout: 300000 }, async () => {
  const arquivo = join(raiz, 'Petição.docx');
  copyFileSync(FIXTURE, arquivo);
  const p = iniciar(arquivo);
  try {
    await p.linha('aberto');
    await p.linha('paginado');
    const janela = await janelaDe(p);
    await esperarMs(800);

    await teclas('ctrl+End', 'Return');
    await digitar('conforme art. 5o da crfb ');
    // Undo right after an expansion gives the typed text back; the next blank does not expand it again.
    await digitar('o stf ');
    await teclas('ctrl+z');
    await digitar('julgou.');
    // Saving is also the point where every key typed so far has been handled.
    let salvo = await salvar(p, true);
    assert.match(salvo.fim, /\nConforme artigo 5º da Constituição da República Federativa do Brasil o stf julgou\.$/);
    capturarTela('zevud-autocorrecao-digitado.png');

    // Arquivo › Opções › "Opções de AutoCorreção…": a new shortcut, OK.
    await clicar(janela, PONTO.arquivo);
    await esperarMs(1000);
    await clicar(janela, PONTO.opcoes);
    await esperarMs(1000);
    capturarTela('zevud-autocorrecao-opcoes.png');
    await clicar(janela, PONTO.abrirDialogo);
    await esperarMs(1500);
    // The trigger field has the focus; Tab passes "Adicionar" (and the disabled "Excluir") to "Por".
    await digitar(';tj');
    await teclas('Tab', 'Tab');
    await digitar('Tribunal de Justiça');
    await teclas('ctrl+Return');
    await esperarMs(3000);
    capturarTela('zevud-autocorrecao-dialogo.png');
    await clicar(janela, PONTO.ok);
    assert.deepEqual(await p.linha('autocorrecao'), { gravado: true, ativo: true, extras: [';tj'] });

    // Back on the document: the caret is where it was, and the new shortcut expands.
    await esperarMs(800);
    await clicar(janela, PONTO.voltar);
    await esperarMs(800);
    await digitar(' Ao ;tj ');
    salvo = await salvar(p);
    assert.match(salvo.fim, /julgou\. Ao Tribunal de Justiça $/);

    // The header editor corrects too (the first page's header, back at the top).
    await teclas('ctrl+Home');
    await xdotool('mousemove', '--window', janela, '640', '500', 'click', '--repeat', '15', '--delay', '30', '4');
    await esperarMs(1000);
    const cabecalho = await abrirCabecalho(p, janela);
    assert.equal(cabecalho.parte, 'header');
    await teclas('ctrl+End');
    await digitar(' stf ');
    await esperarMs(500);
    await teclas('Escape');
    salvo = await salvar(p);
    assert.equal(salvo.sujo, false);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });

  const { corpo, cabecalhos } = await partes(arquivo);
  assert.equal(paragrafosDoXml(corpo).at(-1),
    'Conforme artigo 5º da Constituição da República Federativa do Brasil o stf julgou. Ao Tribunal de Justiça ');
  assert.match(cabecalhos, /Supremo Tribunal Federal /);
  assert.doesNotMatch(corpo, /Supremo Tribunal Federal/);

  // A new start: the shortcut added in the dialog still expands.
  const q = iniciar(arquivo);
  try {
    await q.linha('aberto');
    await janelaDe(q);
    await esperarMs(800);
    await teclas('ctrl+End');
    await digitar('e ;tj ');
    const salvo = await salvar(q, true);
    assert.match(salvo.fim, /Ao Tribunal de Justiça e Tribunal de Justiça \n*$/);
    pedirFechamento(q);
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(q), { codigo: 0, sinal: null });
});
