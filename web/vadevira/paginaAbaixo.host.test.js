// Page Down held in the real program (corvalindo-vadevira under Xvfb) over
// a generated 20,000-row workbook: xdotool presses the key 60 times about
// 33 a second. Every key reaches the page and the grid stops at the row of
// the last one. How far the screen 200 ms after the last key's release is
// from the screen at rest is reported beside the test, not judged: on a
// loaded machine it is a figure (bench/vadevira-grade/paginaTela.js prints
// it against the goal), not a fault.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { BookModel } from './livro.js';
import './funcoes/index.js';
import { writeXlsx } from './arquivos/gravarXlsx.js';
import { iniciarPrograma, linhaDaPagina, removerPasta } from '../../tests/host/programa.js';
import { janelaDe, xdotool } from '../../tests/host/xdotool.js';
import { capturarTela } from '../../tests/host/captura.js';

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-vadevira-pagina-'));
after(() => removerPasta(raiz));

const TECLAS = 60;

// How many lines of the window's middle band (the cells: neither ribbon
// nor status bar, nor the scroll bar at the right) of the first screenshot differ from the second's, with
// the second moved up or down by whole lines as far as that makes the
// fewest differ: a notice bar that came in between moves the grid down.
const COMPARAR = `
import sys
import gi
gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf
a, b = (GdkPixbuf.Pixbuf.new_from_file(f) for f in sys.argv[1:3])
y0, y1, x1 = (int(v) for v in sys.argv[3:6])
pa, pb = a.get_pixels(), b.get_pixels()
passo, n = a.get_rowstride(), a.get_n_channels()
linha = lambda p, y: p[y * passo:y * passo + x1 * n]
print(min(sum(linha(pa, y) != linha(pb, y + d) for y in range(y0, y1)) for d in range(-80, 81) if 0 <= y0 + d and y1 + d <= b.get_height()))
`;

async function livro(caminho) {
  const book = new BookModel();
  const s = book.addSheet('Lançamentos');
  const celulas = [];
  for (let r = 0; r < 20000; r++) celulas.push([r, 0, `Processo ${r + 1}`], [r, 1, r * 37.5], [r, 2, `Cliente ${r % 97}`], [r, 3, `=B${r + 1}*2`]);
  book.hf.setSheetCells(s.id, celulas);
  writeFileSync(caminho, await writeXlsx(book));
}

test('Page Down segurada 60 vezes: todas as teclas chegam e a grade para na linha da última', { timeout: 300000 }, async (t) => {
  const arquivo = join(raiz, 'lancamentos.xlsx');
  await livro(arquivo);
  const p = iniciarPrograma('vadevira', { argumentos: [arquivo], pasta: raiz });
  const vistas = new Set();
  const linha = (marca) => linhaDaPagina(p, `vadevira: ${marca} `, { vistas, ms: 240000 });
  try {
    await linha('aberto');
    await linha('calculado');
    const janela = await janelaDe(p);
    await xdotool('windowfocus', '--sync', janela);
    await esperarMs(500);
    const geometria = Object.fromEntries((await xdotool('getwindowgeometry', '--shell', janela)).split('\n').map((l) => l.split('=')));
    const [x, y, w, h] = ['X', 'Y', 'WIDTH', 'HEIGHT'].map((k) => Number(geometria[k]));
    const faixa = [y + Math.round(h * 0.35), y + Math.round(h * 0.85), x + w - 40];
    await xdotool('key', '--delay', '30', '--repeat', String(TECLAS), '--repeat-delay', '0', 'Next');
    // xdotool returns after its delay past the last release.
    await esperarMs(200 - 30);
    const logo = capturarTela('vadevira-pagina-abaixo-200ms.png');
    const paginas = await linha('paginas');
    await esperarMs(1000);
    const final = capturarTela('vadevira-pagina-abaixo-final.png');
    assert.equal(paginas.teclas, TECLAS, 'todas as teclas chegaram à página');
    assert.deepEqual(paginas.ativa, { r: TECLAS * paginas.linhasPorPagina, c: 0 });
    assert.equal(paginas.topo, paginas.ativa.r, 'a primeira linha visível é a da última tecla');
    const diferentes = Number(execFileSync('/usr/bin/python3', ['-c', COMPARAR, logo, final, ...faixa.map(String)], { encoding: 'utf8' }).trim());
    t.diagnostic(`linhas da tela 200 ms depois da última tecla diferentes da tela parada: ${diferentes} (carga ${readFileSync('/proc/loadavg', 'utf8').split(' ')[0]})`);
  } finally {
    p.encerrar('SIGKILL');
    await p.fim;
  }
});
