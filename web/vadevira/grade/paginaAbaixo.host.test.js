// Page Down held down in the real window (the test build of the host,
// WebKitGTK under Xvfb) over a 20,000-row sheet: xdotool presses the key
// at a keyboard's repeat rate and the page counts the presses it received. Once the keys stop, the selection must be
// as many pages down as there were presses, and the last picture painted
// must show that page: no scroll still pending behind the key.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from '../../../tests/host/paginaHost.js';
import { removerPasta } from '../../../tests/host/programa.js';

const executar = promisify(execFile);

// 20,000 rows of texts, numbers and a formula a row; every paint logs the
// first row it drew. Once no key came for 600 ms and two frames went by,
// the page reports.
const ENTRADA = `
import './web/vadevira/funcoes/index.js';
import { BookModel } from './web/vadevira/livro.js';
import { GridView } from './web/vadevira/grade/grade.js';
const diga = (rotulo, valor) => console.info(rotulo + ': ' + JSON.stringify(valor));
const quadro = () => new Promise((ok) => requestAnimationFrame(ok));
try {
  await document.fonts.ready;
  const book = new BookModel();
  const sheet = book.addSheet('Lançamentos');
  const lista = [];
  for (let r = 0; r < 20000; r++) {
    lista.push(r, 0, 'Processo ' + r, r, 1, 'Cliente ' + (r % 97), r, 2, r * 37.5, r, 3, (r % 50) * 1.25, r, 4, '=C' + (r + 1) + '+D' + (r + 1));
  }
  book.hf.setSheetCellList(sheet.id, lista);
  const host = document.getElementById('app');
  Object.assign(host.style, { position: 'fixed', inset: '0' });
  const grid = new GridView(host, book);
  const pintar = grid.paint.bind(grid);
  let pintura = null;
  grid.paint = () => {
    pintar();
    pintura = { t: performance.now(), topo: grid.firstVisible().r };
  };
  let teclas = 0;
  let ultimaTecla = 0;
  grid.proxy.addEventListener('keydown', (e) => {
    if (e.key !== 'PageDown') return;
    teclas++;
    ultimaTecla = performance.now();
  }, true);
  grid.selectCell(0, 0);
  grid.flush();
  grid.focus();
  const foco = document.activeElement === grid.proxy;
  diga('pronto', { foco });
  while (!teclas || performance.now() - ultimaTecla < 600) await new Promise((ok) => setTimeout(ok, 50));
  await quadro();
  await quadro();
  diga('resultado', {
    foco,
    teclas,
    linhasPorPagina: grid.visibleRows(),
    ativa: grid.sel.active,
    topo: grid.firstVisible().r,
    pintura,
    ultimaTecla,
  });
} catch (e) {
  diga('resultado', { falha: String(e) + ' ' + (e && e.stack) });
}
`;

let relatorio;

before(async () => {
  const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-pagina-abaixo-'));
  try {
    relatorio = await resultadoDePagina(raiz, ENTRADA, {
      ms: 120000,
      identificador: 'quorvane.vadevira',
      corpo: '<div id="app"></div>',
      // As a held key reaches the page: 40 presses 28 ms apart, a
      // keyboard's repeat rate. (Under Xvfb the web view takes a held
      // key, xdotool keydown … keyup, as one press: the server's own
      // repeats do not reach it.) The page counts what arrived.
      aoPronto: async (p) => {
        const janela = (await xdotool('search', '--sync', '--onlyvisible', '--pid', String(p.processo.pid))).split('\n')[0];
        await xdotool('windowfocus', '--sync', janela, 'key', '--delay', '28', '--repeat', '40', '--repeat-delay', '0', 'Next');
      },
    });
  } finally {
    removerPasta(raiz);
  }
});

async function xdotool(...argumentos) {
  const { stdout } = await executar('xdotool', argumentos, { encoding: 'utf8', timeout: 30000 });
  return stdout.trim();
}

test('Page Down segurada: a seleção desce uma página por repetição e a última pintura mostra onde ela parou', (t) => {
  assert.equal(relatorio.foco, true, 'a área de texto da grade não tem o foco');
  assert.equal(relatorio.falha, undefined, relatorio.falha);
  const { teclas, linhasPorPagina, ativa, topo, pintura, ultimaTecla } = relatorio;
  t.diagnostic(`${teclas} teclas; última pintura ${(pintura.t - ultimaTecla).toFixed(0)} ms depois da última tecla`);
  assert.ok(teclas > 1, `só ${teclas} tecla chegou à página`);
  assert.deepEqual(ativa, { r: teclas * linhasPorPagina, c: 0 }, `${teclas} teclas de ${linhasPorPagina} linhas`);
  assert.equal(topo, ativa.r, 'a primeira linha visível acompanha a seleção');
  assert.equal(pintura.topo, topo, 'a última pintura mostra a página da última tecla');
  assert.ok(pintura.t >= ultimaTecla, 'a tela foi pintada depois da última tecla');
});
