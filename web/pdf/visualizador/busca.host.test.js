// The find bar and the bookmarks pane in the real program under Xvfb,
// driven with xdotool: the PDF from the command line, Ctrl+F, typing, Enter
// walking the matches to their pages, the dark reading mode's highlights,
// Escape; then Exibir › Marcadores through the command search and a click
// on an item. Screenshots go to test-results/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { digitar, janelaDe, teclas, terminar, xdotool } from '../../../tests/host/xdotool.js';
import { esperarEstado, observarEstado, programasPilotados } from '../testes/programaPilotado.js';
import { contarCores, esperarTela } from '../testes/tela.js';
import { outlinePdf } from './pdfsMarcadores.js';
import { removerPasta } from '../../../tests/host/programa.js';

// The active match: orange at 60 % multiplied over the white page; under the dark mode not multiplied, over black.
const ATIVO_CLARO = [255, 186, 102];
const ATIVO_ESCURO = [140, 77, 0];

let pasta;
let trabalho;
let programaPilotado;
before(async () => {
  pasta = mkdtempSync(join(tmpdir(), 'corvalindo-pdf-busca-'));
  trabalho = join(pasta, 'trabalho');
  mkdirSync(trabalho, { recursive: true });
  writeFileSync(join(trabalho, 'marcadores.pdf'), await outlinePdf(2));
  ({ programaPilotado } = programasPilotados(pasta, trabalho));
});
after(() => removerPasta(pasta));

// Reports every new state in one console line, with the bookmark rows' centres
// and the text of the row under the pointer.
const OBSERVAR = observarEstado(`{
  sob: window.rotuloSobPonteiro ?? null,
  pagina: document.getElementById('stPag').textContent,
  barra: document.querySelector('.busca-pdf.aberta') != null,
  focoNaBarra: document.activeElement?.getAttribute('aria-label') === 'Buscar no PDF',
  contador: document.querySelector('.busca-cont')?.textContent ?? null,
  escuro: document.body.classList.contains('escuro'),
  resultados: [...document.querySelectorAll('#cmdResults .r')].map((r) => r.firstChild.textContent),
  marcadores: [...document.querySelectorAll('#marcpane .m')].map((m) => {
    const r = m.getBoundingClientRect();
    return { t: m.textContent, x: Math.round(r.left + 40), y: Math.round(r.top + r.height / 2), atual: m.classList.contains('atual') };
  }),
}`) + `
document.addEventListener('mouseover', (e) => {
  window.rotuloSobPonteiro = e.target.closest?.('.m')?.textContent ?? e.target.nodeName;
  relatar();
});
`;

// Each wait below has its own limit and names its step when it runs out. The
// whole test's limit leaves room for every step to be slow at once (three
// real programs side by side on a loaded machine): a step that never comes
// fails with its own name, not with the test's time.
test('no programa de verdade: Ctrl+F, digitar, Enter vai às páginas dos achados; Marcadores leva à página do item', { timeout: 600000 }, async () => {
  const p = await programaPilotado('a', OBSERVAR, ['marcadores.pdf']);
  try {
    // The start and page 1's drawing: 8 s beside two other real programs at load 15.
    await esperarEstado(p, (e) => e.pagina === 'Página 1 de 3', 'aberto', 60000);
    const janela = await janelaDe(p);
    await xdotool('mousemove', '--window', janela, '700', '500', 'click', '1');

    await teclas('ctrl+f');
    await esperarEstado(p, (e) => e.barra && e.focoNaBarra, 'Ctrl+F');
    await digitar('acao');
    await esperarEstado(p, (e) => e.contador === '1 de 2' && e.pagina === 'Página 2 de 3', 'primeiro achado');
    await teclas('Return');
    await esperarEstado(p, (e) => e.contador === '2 de 2' && e.pagina === 'Página 3 de 3', 'Enter');
    await esperarTela('pdf-busca.png', (i) => contarCores(i, [ATIVO_CLARO], 16)[0] > 100);
    await teclas('shift+Return');
    await esperarEstado(p, (e) => e.contador === '1 de 2' && e.pagina === 'Página 2 de 3', 'Shift+Enter');

    // The dark reading mode: the highlights are laid over the dark page, not multiplied.
    await xdotool('mousemove', '--window', janela, '700', '500', 'click', '1');
    await teclas('alt+g');
    await digitar('inverter cores');
    await esperarEstado(p, (e) => e.resultados.join() === 'Inverter cores', 'resultados');
    await teclas('Return');
    await esperarEstado(p, (e) => e.escuro, 'escuro');
    await esperarTela('pdf-busca-escuro.png', (i) => contarCores(i, [ATIVO_ESCURO], 24)[0] > 100);
    await teclas('alt+g');
    await digitar('inverter cores');
    await esperarEstado(p, (e) => e.resultados.join() === 'Inverter cores', 'resultados');
    await teclas('Return');
    await esperarEstado(p, (e) => !e.escuro, 'claro');

    await xdotool('mousemove', '--window', janela, '700', '500', 'click', '1');
    await teclas('ctrl+f');
    await esperarEstado(p, (e) => e.focoNaBarra, 'Ctrl+F de novo');
    await teclas('Escape');
    await esperarEstado(p, (e) => !e.barra, 'Escape');

    // Exibir › Marcadores through the command search, then a click on an item.
    await xdotool('mousemove', '--window', janela, '700', '500', 'click', '1');
    await teclas('alt+g');
    await digitar('marcadores');
    await esperarEstado(p, (e) => e.resultados.join() === 'Marcadores', 'resultados');
    await teclas('Return');
    const aberto = await esperarEstado(p, (e) => e.marcadores.length === 6, 'painel');
    assert.deepEqual(aberto.marcadores.map((m) => m.t), ['(sem título)', 'Nomeado', 'Por índice', '▾Fundo', '▾Nível 1', 'Nível 2']);
    // The click waits until the page sees the pointer over the row. On a
    // loaded machine the pane may still be laying its rows out under the
    // pointer: the row is looked for again and clicked again, a few times.
    let estado = aberto;
    for (let tentativa = 1; ; tentativa++) {
      const nomeado = estado.marcadores[1];
      await xdotool('mousemove', '--window', janela, String(nomeado.x), String(nomeado.y));
      await esperarEstado(p, (e) => e.sob === 'Nomeado', 'ponteiro no item');
      await xdotool('click', '1');
      try {
        await esperarEstado(p, (e) => e.pagina === 'Página 3 de 3' && e.marcadores[1]?.atual, 'clique no item', 10000);
        break;
      } catch (erro) {
        if (tentativa >= 3) throw erro;
        estado = await esperarEstado(p, (e) => e.marcadores.length === 6, 'painel');
      }
    }
    await esperarMs(500);
    await esperarTela('pdf-marcadores.png', () => true);
    assert.equal(p.eventos.filter((e) => /CONSOLE (ERROR|SECURITY)/.test(e.texto ?? '')).length, 0,
      p.eventos.filter((e) => /CONSOLE/.test(e.texto ?? '')).map((e) => e.texto).join('\n'));
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
    p.encerrar();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
});
