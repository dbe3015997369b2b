// The spreadsheet's bars in the real program under Xvfb: a formula typed in
// the cell shows in the formula bar with the mode "Digitar"; the right
// button on a sheet tab opens the program's tab menu (not the web view's
// own), whose "Renomear" renames the sheet, and the saved file (read by
// openpyxl) has the new name. A click on the font, size or name box selects
// its text, so that what is typed replaces it.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { iniciarPrograma, linhaDaPagina, RAIZ, removerPasta } from '../../tests/host/programa.js';
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from '../../tests/host/xdotool.js';
import { capturarTela } from '../../tests/host/captura.js';
import { comoPadrao } from './testes/programaPadrao.js';

const FIXTURE = join(RAIZ, 'web', 'vadevira', 'testes', 'fixtures', 'honorarios.xlsx');
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-vadevira-casca-'));
after(() => removerPasta(raiz));

// Where the page puts things, from the bottom of the window: the status bar
// (22 pixels) under the sheet bar (26), whose first tab starts 50 pixels in.
const PRIMEIRA_ABA = { x: 70, deBaixo: 35 };
// The tab menu opens above the pointer near the bottom; "Renomear" is the
// third of its eight rows, its middle 130 pixels above the pointer.
const RENOMEAR_ACIMA = 130;

async function alturaDaJanela(janela) {
  const m = /Geometry:\s*(\d+)x(\d+)/.exec(await xdotool('getwindowgeometry', janela));
  return Number(m[2]);
}

test('barra de fórmulas e menu da aba no programa: Renomear pelo botão direito e o arquivo salvo leva o nome', { timeout: 240000 }, async () => {
  const pasta = join(raiz, 'trabalho');
  mkdirSync(pasta);
  const arquivo = join(pasta, 'honorarios.xlsx');
  copyFileSync(FIXTURE, arquivo);
  // As the default program for .xlsx: no bar comes in above the grid after the boxes were measured.
  const p = iniciarPrograma('vadevira', { argumentos: ['honorarios.xlsx'], pasta, ambiente: { HOME: join(raiz, 'casa'), ...comoPadrao(raiz) } });
  const vistas = new Set();
  const linha = (marca) => linhaDaPagina(p, `vadevira: ${marca} `, { vistas, ms: 60000 });
  try {
    const aberto = await linha('aberto');
    assert.deepEqual(aberto.folhas, ['Planilha1']);
    const janela = await janelaDe(p);
    const altura = await alturaDaJanela(janela);

    await teclas('Down', 'Down', 'Down');
    await digitar('=SOMA(A1:A3)*B1');
    await esperarMs(1500);
    capturarTela('vadevira-barra-formulas.png');
    await teclas('Escape');
    await esperarMs(800);

    // On A4: the font and the size typed over the boxes' texts; then C5 by the name box.
    for (const [caixa, texto] of [['fontName', 'Arial'], ['fontSize', '14'], ['nameBox', 'C5']]) {
      await xdotool('mousemove', '--window', janela, ...aberto.caixas[caixa].map(String), 'click', '1');
      await esperarMs(400);
      await digitar(texto);
      if (caixa === 'fontName') capturarTela('vadevira-caixa-fonte.png');
      await teclas('Return');
      await esperarMs(400);
    }
    await digitar('fim');
    await teclas('Return');
    await esperarMs(400);

    const y = altura - PRIMEIRA_ABA.deBaixo;
    await xdotool('mousemove', '--window', janela, String(PRIMEIRA_ABA.x), String(y), 'click', '3');
    await esperarMs(1500);
    capturarTela('vadevira-menu-aba.png');
    await xdotool('mousemove', '--window', janela, String(PRIMEIRA_ABA.x + 20), String(y - RENOMEAR_ACIMA), 'click', '1');
    await esperarMs(400);
    await teclas('ctrl+a');
    await digitar('Custas');
    await teclas('Return');
    await esperarMs(400);
    // Ctrl+B saves; the file was not written by us: "Substituir o original".
    await teclas('ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    const salvo = await linha('salvo');
    assert.deepEqual([salvo.folhas, salvo.sujo], [['Custas'], false]);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
  const lido = execFileSync('/usr/bin/python3', ['-c', `import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps([ws.title, ws['A4'].font.name, ws['A4'].font.sz, ws['C5'].value]))`, arquivo], { encoding: 'utf8' });
  assert.deepEqual(JSON.parse(lido), ['Custas', 'Arial', 14, 'fim']);
});
