// Find and replace in the real word processor under Xvfb, with xdotool:
// Ctrl+L and a word light up its matches, Enter walks them, Ctrl+U and the
// pane's "Substituir Tudo" replace them all, a click on the second entry of
// "Títulos" puts the caret at that heading, Ctrl+B saves, and the saved
// document holds the replacements and no highlight. Screenshots of the pane
// at 100 % and 200 % go to test-results/.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import JSZip from 'jszip';
import { Document, HeadingLevel, Packer, Paragraph } from 'docx';
import { iniciarZevudEm, removerPasta } from './programa.js';
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from './xdotool.js';
import { capturarTela } from './captura.js';

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-zevud-busca-'));
after(() => removerPasta(raiz));

// The second row of "Títulos" in the 1280 x 820 window, under the bar that
// offers to open .docx files with the program.
const SEGUNDO_TITULO = [140, 464];

const iniciar = (arquivo) => iniciarZevudEm(raiz, arquivo);

const corpo = async (caminho) => (await JSZip.loadAsync(readFileSync(caminho))).file('word/document.xml').async('string');

test('localizar, andar, substituir tudo, ir ao segundo título, Ctrl+B', { timeout: 240000 }, async () => {
  const arquivo = join(raiz, 'Parecer.docx');
  writeFileSync(arquivo, await Packer.toBuffer(new Document({
    sections: [{
      children: [
        new Paragraph({ text: 'Dos fatos', heading: HeadingLevel.HEADING_1 }),
        new Paragraph('O prazo venceu. O prazo foi contado e o prazo final é hoje.'),
        new Paragraph({ text: 'Do direito', heading: HeadingLevel.HEADING_2 }),
        new Paragraph('Sem prazo.'),
      ],
    }],
  })));
  const p = iniciar(arquivo);
  try {
    await p.linha('aberto');
    const janela = await janelaDe(p);
    // The bar asking about the default program comes a few seconds after
    // the start and moves the pane down: the points below count on it.
    await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {});
    await esperarMs(1500);

    await teclas('ctrl+l');
    await esperarMs(500);
    await digitar('prazo');
    await teclas('Return', 'Return');
    await esperarMs(1500);
    capturarTela('zevud-busca-painel.png');

    // Ctrl+U: the replace field; Tab passes the case box, Anterior, Próximo and Substituir.
    await teclas('ctrl+u');
    await esperarMs(300);
    await digitar('termo');
    await teclas('Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Return');
    await esperarMs(1500);
    capturarTela('zevud-busca-substituido.png');

    await xdotool('mousemove', '--window', janela, String(SEGUNDO_TITULO[0]), String(SEGUNDO_TITULO[1]), 'click', '1');
    await esperarMs(800);
    await digitar('X');

    // The new word lit up at 200 % (Ctrl and the wheel over the pages, 10 % a notch).
    await teclas('ctrl+l');
    await esperarMs(300);
    await digitar('termo');
    await xdotool('mousemove', '--window', janela, '800', '500');
    await xdotool('keydown', 'ctrl');
    await xdotool('click', '--repeat', '10', '--delay', '60', '4');
    await xdotool('keyup', 'ctrl');
    await esperarMs(1500);
    capturarTela('zevud-busca-zoom-200.png');

    await teclas('ctrl+b');
    await esperarMs(1500);
    await teclas('Tab', 'Return');
    const salvo = await p.linha('salvo');
    assert.equal(salvo.sujo, false);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });

  const xml = await corpo(arquivo);
  assert.equal((xml.match(/termo/g) ?? []).length, 4);
  assert.doesNotMatch(xml, /prazo|search-hit|search-current/);
  assert.match(xml, />XDo direito</);

  // Reopened: the replacements are there.
  const q = iniciar(arquivo);
  try {
    const aberto = await q.linha('aberto');
    assert.match(aberto.texto, /O termo venceu\. O termo foi contado e o termo final é hoje\./);
    pedirFechamento(q);
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(q), { codigo: 0, sinal: null });
});
