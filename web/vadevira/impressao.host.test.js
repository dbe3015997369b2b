// Printing in the real spreadsheet program under Xvfb, with real keys and
// clicks (xdotool): Ctrl+P shows the print page with its preview; the
// orientation, paper and margin lists and the two boxes each redraw the
// preview and mark the workbook changed; "Imprimir" opens GTK's print
// dialog, Escape closes it and the print root is emptied; Ctrl+B saves the
// settings, which openpyxl reads back from the file. Then GTK's file
// printer writes the PDF of a long sheet whose first row is set (through
// "Imprimir Títulos") to repeat on every page; poppler reads it back.
// Screenshots in test-results/: the print page in portrait and landscape,
// the dialog, the file printer chosen, the PDF's first page.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { iniciarPrograma, linhaDaPagina, RAIZ, removerPasta } from '../../tests/host/programa.js';
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from '../../tests/host/xdotool.js';
import { RESULTADOS, capturarTela } from '../../tests/host/captura.js';
import { BookModel } from './livro.js';
import './funcoes/index.js';
import { writeXlsx } from './arquivos/gravarXlsx.js';

const FIXTURE = join(RAIZ, 'web', 'vadevira', 'testes', 'fixtures', 'honorarios.xlsx');
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-vadevira-impressao-'));
after(() => removerPasta(raiz));

const clicar = (janela, [x, y]) => xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1');

/** The program's dialog window once it is on screen, given the keyboard. */
async function dialogoDe(p, janela) {
  const limite = Date.now() + 30000;
  for (;;) {
    const janelas = (await xdotool('search', '--onlyvisible', '--pid', String(p.processo.pid)).catch(() => '')).split('\n').filter((j) => j && j !== janela);
    if (janelas.length) {
      const id = janelas[janelas.length - 1];
      await xdotool('windowactivate', '--sync', id).catch(() => xdotool('windowfocus', '--sync', id));
      return id;
    }
    assert.ok(Date.now() < limite, 'no dialog window came');
    await esperarMs(250);
  }
}

test('Ctrl+P, a prévia segue papel, orientação, margens e caixas; "Imprimir" abre o diálogo do GTK, Escape esvazia a raiz; Ctrl+B guarda a configuração', { timeout: 300000 }, async () => {
  const pasta = join(raiz, 'trabalho');
  mkdirSync(pasta);
  const arquivo = join(pasta, 'honorarios.xlsx');
  copyFileSync(FIXTURE, arquivo);
  const p = iniciarPrograma('vadevira', { argumentos: ['honorarios.xlsx'], pasta, ambiente: { HOME: join(raiz, 'casa') } });
  p.vistas = new Set();
  p.linha = (marca, ms = 60000) => linhaDaPagina(p, `vadevira: ${marca} `, { vistas: p.vistas, ms });
  try {
    await p.linha('aberto');
    const janela = await janelaDe(p);
    // The default-program bar comes in below the ribbon once its check answers.
    await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {});
    await esperarMs(1000);

    await teclas('ctrl+p');
    let previa = await p.linha('previa');
    assert.deepEqual([previa.config.paper, previa.config.landscape, previa.sujo], ['A4', false, false]);
    assert.ok(previa.papel[1] > previa.papel[0], `retrato: ${previa.papel}`);
    await esperarMs(500);
    capturarTela('vadevira-imprimir-retrato.png');

    // Each list opens as GTK's menu at its chosen entry: arrows move, Return picks.
    const passos = [
      ['vdImpOrientacao', ['Down', 'Return'], (c) => c.landscape === true],
      ['vdImpPapel', ['Up', 'Return'], (c) => c.paper === 'A3'],
      ['vdImpMargens', ['Down', 'Down', 'Return'], (c) => c.margin === 'narrow'],
      ['vdImpAjustar', [], (c, a) => c.fitWidth !== a.fitWidth],
      ['vdImpGrade', [], (c, a) => c.gridlines !== a.gridlines],
    ];
    for (const [campo, setas, guardado] of passos) {
      const antes = previa;
      await clicar(janela, antes.alvos[campo]);
      if (setas.length) {
        await esperarMs(700);
        await teclas(...setas);
      }
      // The preview lines up to the one drawn after this change.
      do previa = await p.linha('previa', 20000);
      while (!guardado(previa.config, antes.config));
      assert.equal(previa.sujo, true, campo);
    }
    assert.ok(previa.papel[0] > previa.papel[1], `paisagem: ${previa.papel}`);
    await esperarMs(500);
    capturarTela('vadevira-imprimir-paisagem.png');

    await clicar(janela, previa.alvos.doprint);
    const dialogo = await p.linha('impressao');
    assert.deepEqual(dialogo, { fase: 'dialogo', paginas: 1 });
    await dialogoDe(p, janela);
    await esperarMs(3000);
    capturarTela('vadevira-dialogo-impressao.png');
    // While the dialog is open the pages stay: its preview and printing read them.
    assert.equal(p.eventos.some((x) => typeof x.texto === 'string' && x.texto.includes('vadevira: impressao {"fase":"limpa"')), false,
      'the print root was emptied while the dialog was open');
    await teclas('Escape');
    assert.deepEqual(await p.linha('impressao'), { fase: 'limpa', paginas: 0 });

    // Ctrl+B on the grid; the file was not written by us: "Substituir o original".
    await janelaDe(p);
    await esperarMs(500);
    await teclas('ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    const salvo = await p.linha('salvo');
    assert.equal(salvo.sujo, false);
    pedirFechamento(p);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
  const lido = execFileSync('/usr/bin/python3', ['-c',
    'import sys, openpyxl; ws = openpyxl.load_workbook(sys.argv[1]).active; s = ws.page_setup;'
    + ' print(repr([s.orientation, int(s.paperSize), ws.sheet_properties.pageSetUpPr.fitToPage, ws.print_options.gridLines]))',
    arquivo], { encoding: 'utf8' }).trim();
  // The workbook's fit to width was off: the box turned it on; its grid lines were off too.
  assert.equal(lido, "['landscape', 8, True, True]");
});

// WebKitGTK lays pages out at 0.8 pt a pixel unless the content is wider than
// the page: the page blocks, cut for 96 pixels to the inch, must print at that
// scale, or their last rows spill onto sheets of their own without the title row.
test('"Imprimir para arquivo" no diálogo do GTK grava o PDF da planilha: a linha de título em toda página, a linha oculta fora', {
  timeout: 300000,
}, async () => {
  const pasta = join(raiz, 'pdf');
  mkdirSync(pasta);
  const casa = join(raiz, 'casa-pdf');
  // 150 rows of processes under a title row; row 6 hidden.
  const livro = new BookModel();
  const s = livro.addSheet('Processos');
  livro.tx('dados', () => livro.setContents(s, 0, 0, [['Título', 'Valor'], ...Array.from({ length: 150 }, (_, i) => [i === 4 ? 'OCULTA' : `processo ${i + 2}`, i * 10])]));
  s.rowH.setHidden(5, true);
  const arquivo = join(pasta, 'processos.xlsx');
  writeFileSync(arquivo, await writeXlsx(livro));
  const p = iniciarPrograma('vadevira', { argumentos: ['processos.xlsx'], pasta, ambiente: { HOME: casa } });
  p.vistas = new Set();
  p.linha = (marca, ms = 60000) => linhaDaPagina(p, `vadevira: ${marca} `, { vistas: p.vistas, ms });
  try {
    await p.linha('aberto');
    const janela = await janelaDe(p);
    await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {});
    await esperarMs(1000);
    // "Imprimir Títulos" through the command search: its field takes the rows.
    await teclas('alt+g');
    await digitar('imprimir titulos');
    await esperarMs(400);
    await teclas('Return');
    await esperarMs(800);
    await digitar('$1:$1');
    await teclas('Return');
    await esperarMs(500);
    await teclas('ctrl+p');
    const previa = await p.linha('previa');
    assert.deepEqual(previa.config.titleRows, [0, 0]);
    await clicar(janela, previa.alvos.doprint);
    await p.linha('impressao');
    const dialogo = await dialogoDe(p, janela);
    await esperarMs(2000);
    // The one printer under Xvfb is GTK's file printer: pick its row (the dialog stands centred on the
    // 1600 × 1000 screen), then print.
    assert.ok(dialogo);
    await xdotool('mousemove', '403', '237', 'click', '1');
    await esperarMs(1000);
    capturarTela('vadevira-dialogo-impressao-arquivo.png');
    await teclas('Return');
    assert.deepEqual(await p.linha('impressao'), { fase: 'limpa', paginas: 0 });
    await esperarMs(1500);
  } finally {
    p.encerrar('SIGKILL');
  }
  await terminar(p);
  const pdf = [join(casa, 'output.pdf'), join(pasta, 'output.pdf'), join(casa, 'Documents', 'output.pdf')].find((c) => existsSync(c));
  assert.ok(pdf, 'no PDF written');
  execFileSync('pdftoppm', ['-r', '60', '-f', '1', '-l', '1', '-singlefile', '-png', pdf, join(RESULTADOS, 'vadevira-impressao-webkit')]);
  const paginas = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' }).split('\f').filter((t) => t.trim());
  assert.ok(paginas.length >= 3, `${paginas.length} páginas`);
  for (const [i, texto] of paginas.entries()) assert.match(texto, /Título/, `página ${i + 1}`);
  // A 20-pixel row is 15 pt on paper.
  const topos = [...execFileSync('pdftotext', ['-f', '1', '-l', '1', '-bbox', pdf, '-'], { encoding: 'utf8' })
    .matchAll(/yMin="([\d.]+)"[^>]*>processo</g)].map((m) => Number(m[1]));
  const passo = (topos.at(-1) - topos[0]) / (topos.length - 1);
  assert.ok(Math.abs(passo - 15) < 0.2, `linhas a ${passo} pt`);
  // The last row's value (its name is cut at the next column, as on screen).
  assert.match(paginas.at(-1), /\b1490\b/);
  assert.doesNotMatch(paginas.join(''), /OCULTA/);
});
