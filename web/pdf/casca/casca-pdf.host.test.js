// The PDF program's frame in the real web view under Xvfb, driven with the
// keyboard and the mouse through xdotool: keys move through the document
// and zoom, the command search runs controls of the Exibir and Início tabs,
// the Arquivo tab opens the backstage with the document's summary, Escape
// closes it and Ctrl+W closes the document. The page reports its state in
// console lines; screenshots of each tab shown and of the backstage go to
// test-results/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { capturarTela } from '../../../tests/host/captura.js';
import { digitar, janelaDe, teclas, terminar, xdotool } from '../../../tests/host/xdotool.js';
import { esperarEstado, observarEstado, programasPilotados } from '../testes/programaPilotado.js';
import { corDaPagina, gerarPdf } from '../testes/pdfSimples.js';
import { contarCores, esperarTela, lerPng } from '../testes/tela.js';
import { removerPasta } from '../../../tests/host/programa.js';

const ACENTO = [14, 90, 66];
const RIBBON_ESCURA = [43, 45, 48];

let pasta;
let trabalho;
let programaPilotado;
before(() => {
  pasta = mkdtempSync(join(tmpdir(), 'corvalindo-pdf-casca-'));
  trabalho = join(pasta, 'trabalho');
  mkdirSync(trabalho, { recursive: true });
  writeFileSync(join(trabalho, 'seis.pdf'), gerarPdf(6));
  ({ programaPilotado } = programasPilotados(pasta, trabalho));
});
// The web view's helper processes can outlive the program by seconds under load.
after(() => removerPasta(pasta));

// Reports every new state of the frame in one console line.
const OBSERVAR = observarEstado(`{
  aba: document.querySelector('#tabs .tab.active')?.dataset.tab ?? null,
  backstage: document.getElementById('backstage').classList.contains('open'),
  paginaBs: document.getElementById('backstage').querySelector('.bs-nav .it.sel')?.dataset.bs ?? null,
  info: document.getElementById('backstage').querySelector('.bs-info')?.textContent ?? null,
  pagina: document.getElementById('stPag').textContent,
  zoom: document.getElementById('zPct').textContent,
  miniaturas: !document.getElementById('thumbs').classList.contains('fechado'),
  escuro: document.body.classList.contains('escuro'),
  busca: document.activeElement?.id === 'cmdSearch',
  resultados: [...document.querySelectorAll('#cmdResults .r')].map((r) => r.firstChild.textContent),
}`);

test('no programa de verdade: teclas, busca de comandos, abas Início e Exibir, backstage e fechar', { timeout: 180000 }, async () => {
  const p = await programaPilotado('a', OBSERVAR, ['seis.pdf']);
  try {
    await esperarEstado(p, (e) => e.pagina === 'Página 1 de 6', 'aberto');
    const janela = await janelaDe(p);
    // The keyboard goes to the document area, as after a click on a page.
    await xdotool('mousemove', '--window', janela, '700', '500', 'click', '1');

    await teclas('End');
    await esperarEstado(p, (e) => e.pagina === 'Página 6 de 6', 'End');
    await esperarTela('pdf-casca-fim.png', (i) => contarCores(i, [corDaPagina(6)])[0] > 20000);
    await teclas('Home');
    await esperarEstado(p, (e) => e.pagina === 'Página 1 de 6', 'Home');
    const antes = (await esperarEstado(p, () => true, 'zoom')).zoom;
    await teclas('ctrl+equal');
    await esperarEstado(p, (e) => Number.parseInt(e.zoom, 10) === Number.parseInt(antes, 10) + 10, 'Ctrl+=');

    // The command search finds the Exibir tab's check box by its name, without the accent.
    await teclas('alt+g');
    await esperarEstado(p, (e) => e.busca, 'Alt+G');
    await digitar('miniaturas');
    await esperarEstado(p, (e) => e.resultados.join() === 'Miniaturas', 'resultados');
    await teclas('Return');
    await esperarEstado(p, (e) => e.aba === 'view' && !e.miniaturas, 'Miniaturas pela busca');
    await esperarMs(500);
    capturarTela('pdf-casca-aba-exibir.png');

    // The dark reading mode turns the ribbon dark in the real web view, and back.
    for (const ligado of [true, false]) {
      await teclas('alt+g');
      await digitar('inverter cores');
      await esperarEstado(p, (e) => e.resultados.join() === 'Inverter cores', 'resultados');
      await teclas('Return');
      await esperarEstado(p, (e) => e.escuro === ligado, `escuro ${ligado}`);
      if (ligado) await esperarTela('pdf-casca-escuro.png', (i) => contarCores(i, [RIBBON_ESCURA], 4)[0] > 50000);
    }

    await teclas('alt+g');
    await digitar('proxima pagina');
    await esperarEstado(p, (e) => e.resultados.join() === 'Próxima página', 'resultados');
    await teclas('Return');
    await esperarEstado(p, (e) => e.aba === 'home' && e.pagina === 'Página 2 de 6', 'Próxima página pela busca');
    await esperarMs(500);
    capturarTela('pdf-casca-aba-inicio.png');

    // A click on "Arquivo" (the first tab, under the title bar) opens the backstage with the document's summary.
    await xdotool('mousemove', '--window', janela, '30', '47', 'click', '1');
    const bs = await esperarEstado(p, (e) => e.backstage, 'Arquivo');
    assert.equal(bs.paginaBs, 'home');
    assert.match(bs.info, /^Arquivo seis\.pdfPáginas 6Tamanho \d+ KBLocal .*\/trabalho\/seis\.pdfAssinaturas nenhuma$/);
    // The navigation column fills the window's left side in the accent colour.
    await esperarTela('pdf-casca-backstage.png', (i) => contarCores(i, [ACENTO], 8)[0] > 100000);
    await teclas('Escape');
    await esperarEstado(p, (e) => !e.backstage, 'Escape');

    await teclas('ctrl+w');
    await esperarEstado(p, (e) => e.pagina === 'Nenhum PDF aberto', 'Ctrl+W');
    await esperarMs(500);
    const imagem = lerPng(capturarTela('pdf-casca-boas-vindas.png'));
    assert.equal(contarCores(imagem, [corDaPagina(2)])[0] < 1000, true, 'a página ainda está na tela');
    assert.equal(p.eventos.filter((e) => /CONSOLE (ERROR|SECURITY)/.test(e.texto ?? '')).length, 0,
      p.eventos.filter((e) => /CONSOLE/.test(e.texto ?? '')).map((e) => e.texto).join('\n'));
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
    p.encerrar();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
});
