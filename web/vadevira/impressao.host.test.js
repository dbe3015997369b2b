// Printing in the real spreadsheet program under Xvfb, with real keys and
// clicks (xdotool): Ctrl+P shows the print page with its preview; the
// orientation, paper and margin lists and the two boxes each redraw the
// preview and mark the workbook changed; "Imprimir" opens GTK's print
// dialog, Escape closes it and the print root is emptied; Ctrl+B saves the
// settings, which openpyxl reads back from the file. Screenshots in
// test-results/: the print page in portrait and landscape, the dialog.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { RAIZ, iniciarPrograma, linhaDaPagina } from '../../tests/host/programa.js';
import { janelaDe, pedirFechamento, teclas, terminar, xdotool } from '../../tests/host/xdotool.js';
import { capturarTela } from '../../tests/host/captura.js';

const FIXTURE = join(RAIZ, 'web', 'vadevira', 'testes', 'fixtures', 'honorarios.xlsx');
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-vadevira-impressao-'));
after(() => rmSync(raiz, { recursive: true, force: true }));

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
      ['vdImpAjustar', [], (c) => c.fitWidth === false],
      ['vdImpGrade', [], (c) => c.gridlines === true],
    ];
    for (const [campo, setas, guardado] of passos) {
      const antes = previa;
      await clicar(janela, antes.alvos[campo]);
      if (setas.length) {
        await esperarMs(700);
        await teclas(...setas);
      }
      previa = await p.linha('previa', 20000);
      assert.ok(guardado(previa.config), `${campo}: ${JSON.stringify(previa.config)}`);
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
  assert.equal(lido, "['landscape', 8, False, True]");
});
