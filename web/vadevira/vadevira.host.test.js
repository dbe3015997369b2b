// The spreadsheet as an office uses it, in the real program under Xvfb: an
// .xlsx named on the command line by a relative path opens in the grid; a
// Portuguese formula typed in, Ctrl+B saves it (openpyxl reads it back);
// reopened it shows the same values; the close question comes only with
// unsaved work and "Cancelar" keeps the window. Keys come from xdotool; the
// page reports each open and save on its console.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile as execFileCb, execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { BUILD, RAIZ, iniciarPrograma, linhaDaPagina } from '../../tests/host/programa.js';
import { capturarTela } from '../../tests/host/captura.js';

const executar = promisify(execFileCb);
const FIXTURE = join(RAIZ, 'web', 'vadevira', 'testes', 'fixtures', 'honorarios.xlsx');
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-vadevira-'));
after(() => rmSync(raiz, { recursive: true, force: true }));

async function xdotool(...argumentos) {
  const { stdout } = await executar('xdotool', argumentos, { encoding: 'utf8', timeout: 20000 });
  return stdout.trim();
}

/** The program's window, given the keyboard. */
async function janelaDe(p) {
  const limite = Date.now() + 20000;
  for (;;) {
    try {
      const id = (await xdotool('search', '--onlyvisible', '--pid', String(p.processo.pid))).split('\n')[0];
      if (id) {
        await xdotool('windowfocus', '--sync', id);
        return id;
      }
    } catch (erro) {
      if (Date.now() > limite) throw erro;
    }
    await esperarMs(200);
  }
}

const teclas = async (...t) => { for (const k of t) await xdotool('key', '--clearmodifiers', k); };
const digitar = (texto) => xdotool('type', '--delay', '20', texto);
const pedirFechamento = (p) => execFileSync(join(BUILD, 'corvalindo-pedir-fechamento'), [String(p.processo.pid)]);

function iniciar(pasta, argumentos, ambiente) {
  const p = iniciarPrograma('vadevira', { argumentos, pasta, ambiente });
  p.vistas = new Set();
  p.linha = (marca, ms = 60000) => linhaDaPagina(p, `vadevira: ${marca} `, { vistas: p.vistas, ms });
  return p;
}

async function terminar(p, ms = 20000) {
  const relogio = setTimeout(() => p.encerrar('SIGKILL'), ms);
  const fim = await p.fim;
  clearTimeout(relogio);
  return fim;
}

const celula = (linha, r, c) => linha.celulas.find(([rr, cc]) => rr === r && cc === c)?.slice(2) ?? null;

test('abrir pela linha de comando (caminho relativo), digitar =SOMA, Ctrl+B, reabrir e fechar', { timeout: 240000 }, async () => {
  const pasta = join(raiz, 'trabalho');
  mkdirSync(pasta);
  const arquivo = join(pasta, 'honorarios.xlsx');
  copyFileSync(FIXTURE, arquivo);
  const casa = { HOME: join(raiz, 'casa') };

  const p = iniciar(pasta, ['honorarios.xlsx'], casa);
  try {
    const aberto = await p.linha('aberto');
    assert.equal(aberto.titulo, 'honorarios');
    // The page's title; the host keeps the window's own title as the product name.
    assert.equal(aberto.janela, 'honorarios - Corvalindo Vadevira');
    assert.equal(aberto.sujo, false);
    assert.deepEqual(celula(aberto, 1, 0), [350.5, 350.5]);
    assert.deepEqual(celula(aberto, 0, 1), ['Honorários', 'Honorários']);
    const janela = await janelaDe(p);

    await teclas('Down', 'Down', 'Down');
    await digitar('=SOMA(A1:A3)');
    await teclas('Return');
    await esperarMs(500);
    capturarTela('vadevira-janela.png');
    // The second ribbon tab, for the record; the tab keeps the grid's focus.
    await xdotool('mousemove', '--window', janela, '205', '46', 'click', '1');
    await esperarMs(400);
    capturarTela('vadevira-aba-exibir.png');
    await xdotool('mousemove', '--window', janela, '118', '46', 'click', '1');
    await esperarMs(300);
    // Ctrl+B saves; the file was not written by us: "Substituir o original".
    await teclas('ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    const salvo = await p.linha('salvo');
    assert.equal(salvo.sujo, false);
    assert.deepEqual(celula(salvo, 3, 0), ['=SUM(A1:A3)', 1630.5]);
    // Clean workbook: the window closes without a question.
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });

  const lido = execFileSync('/usr/bin/python3', ['-c',
    'import sys, openpyxl; ws = openpyxl.load_workbook(sys.argv[1]).active; print(repr([ws["A2"].value, ws["A4"].value, ws["B1"].value]))',
    arquivo], { encoding: 'utf8' }).trim();
  assert.equal(lido, "[350.5, '=SUM(A1:A3)', 'Honorários']");

  // Reopened: the same values; unsaved typing brings the close question.
  const q = iniciar(pasta, ['honorarios.xlsx'], casa);
  try {
    const reaberto = await q.linha('aberto');
    assert.deepEqual(celula(reaberto, 3, 0), ['=SUM(A1:A3)', 1630.5]);
    await janelaDe(q);
    await digitar('99');
    await teclas('Return');
    await esperarMs(1000);
    pedirFechamento(q);
    await esperarMs(1000);
    capturarTela('vadevira-pergunta-fechar.png');
    // "Cancelar" (Escape): the window stays.
    await teclas('Escape');
    await esperarMs(1500);
    assert.equal(q.processo.exitCode, null, 'a janela fechou apesar de Cancelar');
    // "Não salvar": the window closes and the file keeps what was saved.
    pedirFechamento(q);
    await esperarMs(1000);
    await teclas('Tab', 'Return');
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(q), { codigo: 0, sinal: null });
  const depois = execFileSync('/usr/bin/python3', ['-c',
    'import sys, openpyxl; print(openpyxl.load_workbook(sys.argv[1]).active["A1"].value)', arquivo], { encoding: 'utf8' }).trim();
  assert.equal(depois, '1200');
});
