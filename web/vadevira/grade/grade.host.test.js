// The grid inside the real window: the grid's test page in the test build of
// the host (build/corvalindo-teste-host, WebKitGTK under Xvfb) shows the
// demonstration ledger; keys pressed by xdotool type entries into cells,
// which reach the workbook model through its typed entry; the page reads
// its own canvas pixels, and a screenshot goes to test-results/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { existsSync, mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { iniciarPrograma, linhaDaPagina, RAIZ, removerPasta } from '../../../tests/host/programa.js';
import { capturarTela } from '../../../tests/host/captura.js';
import { montarPaginaHost } from '../../../tests/host/paginaHost.js';

const executar = promisify(execFile);

// The page puts the active cell on G2, says it is ready, waits until the
// typed entries arrived (or 30 s passed) and reports the model and pixels.
const ENTRADA = `
import './web/vadevira/testes/paginaGrade.js';
const diga = (rotulo, valor) => console.info(rotulo + ': ' + JSON.stringify(valor));
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));
try {
  while (!window.pronto) await pausa(50);
  const g = window.grade;
  const { grid, book, sheet } = g.estado;
  grid.selectCell(1, 6);
  grid.flush();
  grid.focus();
  const a1 = grid.cellScreenRect(0, 0);
  diga('pronto', { foco: document.activeElement === grid.proxy });
  const limite = Date.now() + 30000;
  while (Date.now() < limite && !(book.value(sheet, 3, 6) === 'Sim' && !grid.editing)) await pausa(100);
  grid.flush();
  const g2 = grid.cellScreenRect(1, 6);
  // Pixels read in the real web view: the header fill of A1 and the darkest
  // pixel of G2's text, both on the opaque base canvas.
  let tinta = 255;
  for (let x = g2.x + 2; x < g2.x + g2.w - 2; x++) {
    for (let y = g2.y + 2; y < g2.y + g2.h - 2; y++) tinta = Math.min(tinta, g.pixel(x, y)[0]);
  }
  diga('resultado', {
    valores: [1, 2, 3].map((r) => book.value(sheet, r, 6)),
    formula: book.raw(sheet, 2, 6),
    ativa: grid.sel.active,
    editando: grid.editing,
    fundoA1: g.pixel(a1.x + 120, a1.y + 10),
    tinta,
  });
} catch (e) {
  diga('resultado', { falha: String(e) + ' ' + (e && e.stack) });
}
`;

let raiz;
let programa;
let relatorio;
let captura;

async function xdotool(...argumentos) {
  const { stdout } = await executar('xdotool', argumentos, { encoding: 'utf8', timeout: 30000 });
  return stdout.trim();
}

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-grade-'));
  const paginas = join(raiz, 'paginas');
  const execucao = join(raiz, 'run');
  mkdirSync(paginas);
  mkdirSync(execucao, { mode: 0o700 });
  await montarPaginaHost(paginas, { nome: 'grade', titulo: 'Grade', entrada: ENTRADA });
  programa = iniciarPrograma('teste-host', {
    ambiente: {
      HOME: join(raiz, 'casa'),
      XDG_RUNTIME_DIR: execucao,
      CORVALINDO_TESTE_ID: 'quorvane.vadevira',
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'grade.html',
      CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
    },
  });
  const pronto = await linhaDaPagina(programa, 'CONSOLE INFO pronto: ');
  assert.equal(pronto.foco, true, 'a área de texto da grade não tem o foco');
  // Other host tests share the X screen: this program's own visible window
  // gets the keyboard right before each burst of keys. Only keys of the
  // plain keymap: xdotool maps other characters onto a spare key for a
  // moment, and the program may read the key before the mapping arrives.
  const janela = (await xdotool('search', '--sync', '--onlyvisible', '--pid', String(programa.processo.pid))).split('\n')[0];
  const teclar = (...comandos) => xdotool('windowfocus', '--sync', janela, ...comandos);
  await teclar('type', '--delay', '40', 'Recurso');
  await teclar('key', 'Return');
  await teclar('type', '--delay', '40', '=D2*2');
  await teclar('key', 'Return');
  await teclar('type', '--delay', '40', 'Nada');
  await teclar('key', 'Escape');
  await teclar('type', '--delay', '40', 'Sim');
  await teclar('key', 'Return');
  relatorio = await linhaDaPagina(programa, 'CONSOLE INFO resultado: ');
  captura = capturarTela('grade-host.png');
});

after(async () => {
  programa?.encerrar();
  await programa?.fim;
  if (raiz) removerPasta(raiz);
});

test('teclas de verdade: digitar grava pela entrada tipada, fórmula calcula, Escape descarta, Enter desce', () => {
  assert.equal(relatorio.falha, undefined, relatorio.falha);
  assert.deepEqual(relatorio.valores, ['Recurso', 25001, 'Sim']);
  assert.equal(relatorio.formula, '=D2*2');
  assert.deepEqual(relatorio.ativa, { r: 4, c: 6 });
  assert.equal(relatorio.editando, false);
});

test('pixels lidos no WebKitGTK e captura de tela em test-results/', () => {
  // The header row's fill #d9ead3 beside A1's text, and G2's dark text.
  assert.deepEqual(relatorio.fundoA1, [0xd9, 0xea, 0xd3, 255]);
  assert.ok(relatorio.tinta < 110, `texto de G2 claro demais: ${relatorio.tinta}`);
  assert.ok(existsSync(captura), captura);
  assert.equal(readFileSync(captura).subarray(1, 4).toString('latin1'), 'PNG');
});
