// The spreadsheet as an office uses it, in the real program under Xvfb: an
// .xlsx named on the command line by a relative path opens in the grid; a
// Portuguese formula typed in, Ctrl+B saves it (openpyxl reads it back);
// reopened it shows the same values; the close question comes only with
// unsaved work and "Cancelar" keeps the window. Keys come from xdotool; the
// page reports each open and save on its console.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { iniciarPrograma, linhaDaPagina, RAIZ, removerPasta } from '../../tests/host/programa.js';
import { cancelarDepoisNaoSalvar, digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from '../../tests/host/xdotool.js';
import { capturarTela } from '../../tests/host/captura.js';

const FIXTURE = join(RAIZ, 'web', 'vadevira', 'testes', 'fixtures', 'honorarios.xlsx');
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-vadevira-'));
after(() => removerPasta(raiz));

function iniciar(pasta, argumentos, ambiente) {
  const p = iniciarPrograma('vadevira', { argumentos, pasta, ambiente });
  p.vistas = new Set();
  p.linha = (marca, ms = 60000) => linhaDaPagina(p, `vadevira: ${marca} `, { vistas: p.vistas, ms });
  return p;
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
    // Two ribbon tabs and the cell-style gallery, reached by the command search
    // (Alt+G): it shows the control's tab and presses it.
    for (const [busca, imagem] of [['congelar', 'vadevira-aba-exibir.png'], ['matematica', 'vadevira-aba-formulas.png'],
      ['estilos de celula', 'vadevira-galeria-estilos.png']]) {
      await teclas('alt+g');
      await digitar(busca);
      await esperarMs(300);
      await teclas('Return');
      await esperarMs(600);
      capturarTela(imagem);
      await teclas('Escape');
      await esperarMs(200);
    }
    // Back on "Página Inicial", the grid takes the keys again (a click on a cell).
    await xdotool('mousemove', '--window', janela, '118', '46', 'click', '1');
    await xdotool('mousemove', '--window', janela, '400', '420', 'click', '1');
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
    // The formula shows the result the file keeps until the page, at rest, calculates it.
    const calculado = await q.linha('calculado');
    assert.deepEqual(celula(calculado, 3, 0), ['=SUM(A1:A3)', 1630.5]);
    await janelaDe(q);
    await digitar('99');
    await teclas('Return');
    await esperarMs(1000);
    await cancelarDepoisNaoSalvar(q, 'vadevira-pergunta-fechar.png');
  } finally {
    setTimeout(() => q.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(q), { codigo: 0, sinal: null });
  const depois = execFileSync('/usr/bin/python3', ['-c',
    'import sys, openpyxl; print(openpyxl.load_workbook(sys.argv[1]).active["A1"].value)', arquivo], { encoding: 'utf8' }).trim();
  assert.equal(depois, '1200');
});

// A refused file named on the command line (its package opened in a worker
// while the page starts) ends in the sentence the page's own reading gives.
test('um arquivo recusado pela linha de comando dá a frase de sempre', { timeout: 120000 }, async () => {
  const { MENSAGENS } = await import('./arquivos/erros.js');
  const { writeFileSync } = await import('node:fs');
  const pasta = join(raiz, 'recusados');
  mkdirSync(pasta);
  // Its first bytes those of a ZIP, as the page checks before reading.
  writeFileSync(join(pasta, 'texto.xlsx'), 'PK\x03\x04 isto não é um pacote');
  copyFileSync(join(RAIZ, 'web', 'vadevira', 'arquivos', 'fixtures', 'bomba-zip.xlsx'), join(pasta, 'bomba.xlsx'));
  for (const [nome, frase] of [['texto.xlsx', MENSAGENS.naoZip], ['bomba.xlsx', MENSAGENS.grandeDemais]]) {
    const p = iniciar(pasta, [nome]);
    try {
      const recusado = await p.linha('recusado');
      assert.equal(recusado.mensagem, `Não foi possível abrir o arquivo.\n\n${frase}`, nome);
    } finally {
      p.encerrar();
      await p.fim;
    }
  }
});

// A workbook of many rows shows its grid once its first rows are read, the
// rest coming while the page rests: the first keys after the open and a
// save right away must find every row there.
test('uma pasta de muitas linhas: Ctrl+End logo ao abrir vai à última linha, e salvar em seguida grava todas', { timeout: 240000 }, async () => {
  const { writeFileSync, readFileSync } = await import('node:fs');
  await import('./funcoes/index.js');
  const { BookModel } = await import('./livro.js');
  const { writeXlsx } = await import('./arquivos/gravarXlsx.js');
  const { readXlsx } = await import('./arquivos/lerXlsx.js');
  const LINHAS = 60000;
  const original = new BookModel();
  const folha = original.addSheet('Lançamentos');
  const lista = [];
  for (let r = 0; r < LINHAS; r++) lista.push(r, 0, `Processo ${r}`, r, 1, r * 2.5, r, 2, `=B${r + 1}*2`);
  original.hf.setSheetCellList(folha.id, lista);
  const pasta = join(raiz, 'muitas');
  mkdirSync(pasta);
  const arquivo = join(pasta, 'muitas.xlsx');
  writeFileSync(arquivo, await writeXlsx(original));

  const p = iniciar(pasta, ['muitas.xlsx']);
  try {
    await p.linha('aberto');
    await janelaDe(p);
    await teclas('ctrl+End', 'Down');
    await digitar('fim');
    await teclas('Return', 'ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    assert.equal((await p.linha('salvo')).sujo, false);
  } finally {
    p.encerrar();
    await p.fim;
  }
  const salvo = new BookModel();
  await readXlsx(salvo, readFileSync(arquivo));
  const s = salvo.sheets[0];
  assert.equal(salvo.hf.getSheetCells(s.id).length, LINHAS * 3 + 1);
  assert.equal(salvo.raw(s, LINHAS, 2), 'fim', 'typed below the last row');
  assert.equal(salvo.hf.getCellValue({ sheet: s.id, row: LINHAS - 1, col: 2 }), (LINHAS - 1) * 5);
});
