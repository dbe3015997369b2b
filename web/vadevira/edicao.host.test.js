// Editing in the real spreadsheet program under Xvfb, by keys and mouse:
// text another program put on the X clipboard (xclip) pasted with Ctrl+V;
// Ctrl+C gives the X clipboard the cells as tab-separated text and Ctrl+V
// pastes them elsewhere; Alt+= sums the column above; the ribbon's "Colar"
// reads the X clipboard itself; Ctrl+Shift+L and a filter button's pop-up
// hide rows; Ctrl+B saves, and openpyxl reads the values, the formula, the
// hidden rows and the filter back. Cells copied in the spreadsheet paste
// into the word processor's real window as a table that keeps its bold.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import JSZip from 'jszip';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { iniciarPrograma, linhaDaPagina, RAIZ, removerPasta } from '../../tests/host/programa.js';
import { janelaDe, pedirFechamento, teclas, terminar, xdotool } from '../../tests/host/xdotool.js';
import { capturarTela } from '../../tests/host/captura.js';
import { comoPadrao, python } from './testes/programaPadrao.js';

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-vadevira-edicao-'));
after(() => removerPasta(raiz));

// The window's layout at its default size: cells of 64 × 20 pixels after
// a 32-pixel row header, row 1 at y = 208; the ribbon's "Colar".
const celula = (r, c) => [String(64 + 64 * c), String(218 + 20 * r)];
const BOTAO_COLAR = ['31', '80'];

/** Puts text on the X clipboard as another program does (xclip stays to serve it). */
function noClipboard(texto) {
  const x = spawn('xclip', ['-selection', 'clipboard', '-i'], { stdio: ['pipe', 'ignore', 'ignore'] });
  x.stdin.end(texto);
  return new Promise((ok) => x.on('exit', ok));
}
const doClipboard = () => execFileSync('xclip', ['-selection', 'clipboard', '-o'], { encoding: 'utf8', timeout: 10000 });

test('colar de outro programa, copiar e colar, Alt+=, Colar da faixa, filtro pelo botão, Ctrl+B e openpyxl', { timeout: 300000 }, async () => {
  const arquivo = join(raiz, 'clientes.xlsx');
  python('import sys, openpyxl; wb = openpyxl.Workbook(); wb.active.title = "Planilha1"; wb.save(sys.argv[1])', arquivo);
  const p = iniciarPrograma('vadevira', { argumentos: [arquivo], pasta: raiz, ambiente: { HOME: join(raiz, 'casa'), ...comoPadrao(raiz) } });
  const vistas = new Set();
  const linha = (marca) => linhaDaPagina(p, `vadevira: ${marca} `, { vistas });
  let salvo;
  try {
    await linha('aberto');
    const janela = await janelaDe(p);
    const clicar = async ([x, y]) => { await xdotool('mousemove', '--window', janela, x, y, 'click', '1'); await esperarMs(400); };

    // Another program's tab-separated text, a quoted field with a line break in it.
    await noClipboard('Cliente\tCidade\tValor\r\nSilva\tRecife\t10\r\nSouza\tOlinda\t20\r\nLima\tRecife\t30\r\n"Costa\nFilho"\tSão Paulo\t40\r\n');
    await teclas('ctrl+v');
    await esperarMs(600);
    // The pasted block stays selected: Ctrl+C hands it to the X clipboard.
    await teclas('ctrl+c');
    await esperarMs(600);
    capturarTela('vadevira-programa-copia.png');
    assert.equal(doClipboard(), 'Cliente\tCidade\tValor\r\nSilva\tRecife\t10\r\nSouza\tOlinda\t20\r\nLima\tRecife\t30\r\n"Costa\nFilho"\tSão Paulo\t40\r\n');
    await teclas('Right', 'Right', 'Right', 'Right', 'ctrl+v');
    await esperarMs(600);
    // Under the copy's numbers (G2:G5), Alt+= writes the sum.
    await teclas('Down', 'Down', 'Down', 'Down', 'Down', 'Right', 'Right', 'alt+equal');
    // The web view may still be working through the keys when a click
    // comes, and the click does not wait behind them.
    await esperarMs(2000);
    // The ribbon's Colar reads what another program put on the X clipboard.
    await noClipboard('externo');
    await clicar(celula(0, 8));
    await clicar(BOTAO_COLAR);
    await esperarMs(600);
    capturarTela('vadevira-programa-colar-faixa.png');

    // Ctrl+Shift+L on the list, then the button of "Cidade": untick Recife, OK.
    await clicar(celula(1, 1));
    await teclas('ctrl+shift+l');
    await esperarMs(1500);
    await clicar(['151', '219']);
    await esperarMs(400);
    capturarTela('vadevira-programa-filtro-popup.png');
    await clicar(['183', '441']);
    await clicar(['250', '497']);
    await esperarMs(600);
    capturarTela('vadevira-programa-filtro.png');

    // Ctrl+B saves; the file was not written by us: "Substituir o original".
    await teclas('ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    salvo = await linha('salvo');
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
  assert.equal(salvo.sujo, false);

  const lido = JSON.parse(python(`import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps({
  'valores': [[c.value for c in r] for r in ws.iter_rows(min_row=1, max_row=6, max_col=9)],
  'ocultas': [r for r in range(1, 7) if ws.row_dimensions[r].hidden],
  'filtro': ws.auto_filter.ref,
}))`, arquivo));
  const lista = [['Cliente', 'Cidade', 'Valor'], ['Silva', 'Recife', 10], ['Souza', 'Olinda', 20], ['Lima', 'Recife', 30], ['Costa\nFilho', 'São Paulo', 40]];
  assert.deepEqual(lido.valores.slice(0, 5).map((r) => r.slice(0, 3)), lista);
  assert.deepEqual(lido.valores.slice(0, 5).map((r) => r.slice(4, 7)), lista);
  assert.equal(lido.valores[5][6], '=SUM(G2:G5)');
  assert.equal(lido.valores[0][8], 'externo');
  assert.deepEqual(lido.ocultas, [2, 4]);
  assert.equal(lido.filtro, 'A1:C5');
});

test('copiar na planilha (texto e tabela HTML) e colar na janela do processador de texto', { timeout: 300000 }, async () => {
  const pasta = join(raiz, 'entre-programas');
  mkdirSync(pasta);
  const planilha = join(pasta, 'valores.xlsx');
  python(`import sys, openpyxl
from openpyxl.styles import Font, PatternFill
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "Planilha1"
ws.append(["Cliente", "Valor"]); ws.append(["Silva", 10])
for c in ws[1]: c.font = Font(bold=True); c.fill = PatternFill("solid", fgColor="FFFF00")
wb.save(sys.argv[1])`, planilha);
  const documento = join(pasta, 'Petição.docx');
  copyFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx'), documento);
  const v = iniciarPrograma('vadevira', { argumentos: [planilha], pasta, ambiente: { HOME: join(pasta, 'casa'), ...comoPadrao(pasta) } });
  const z = iniciarPrograma('zevud', { argumentos: [documento], pasta, ambiente: { HOME: join(pasta, 'casa') } });
  let salvo;
  try {
    await linhaDaPagina(v, 'vadevira: aberto ');
    await janelaDe(v);
    await teclas('shift+Right', 'shift+Down', 'ctrl+c');
    await esperarMs(600);
    assert.equal(doClipboard(), 'Cliente\tValor\r\nSilva\t10\r\n');
    const html = execFileSync('xclip', ['-selection', 'clipboard', '-t', 'text/html', '-o'], { encoding: 'utf8', timeout: 10000 });
    // The web view hands the table on with its styles rewritten in its own form.
    assert.match(html, /<td style="font-weight: ?bold; ?background: ?(#ffff00|rgb\(255, 255, 0\));?">Cliente<\/td>/);

    const vistas = new Set();
    await linhaDaPagina(z, 'zevud: paginado ', { vistas });
    // Both windows stand at the same place: the word processor's comes on top.
    await xdotool('windowraise', await janelaDe(z));
    await esperarMs(500);
    await teclas('ctrl+End', 'Return', 'ctrl+v');
    await esperarMs(1000);
    capturarTela('zevud-colado-da-planilha.png');
    await teclas('ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    salvo = await linhaDaPagina(z, 'zevud: salvo ', { vistas });
    pedirFechamento(z);
    pedirFechamento(v);
  } finally {
    setTimeout(() => { z.encerrar('SIGKILL'); v.encerrar('SIGKILL'); }, 30000).unref();
  }
  assert.deepEqual(await terminar(z), { codigo: 0, sinal: null });
  assert.deepEqual(await terminar(v), { codigo: 0, sinal: null });
  assert.match(salvo.fim, /Cliente\s*Valor\s*Silva\s*10\s*$/);
  const xml = await (await JSZip.loadAsync(readFileSync(documento))).file('word/document.xml').async('string');
  const tabela = xml.slice(xml.lastIndexOf('<w:tbl>'));
  assert.match(tabela, /<w:b\/>|<w:b w:val="(1|true)"\/>/, 'o cabeçalho copiado continua em negrito');
  assert.match(tabela, /Silva/);
});
