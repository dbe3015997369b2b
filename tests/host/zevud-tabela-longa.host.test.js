// A document that is one table of 313 pages (7,501 rows), named on the
// command line of the real word processor under Xvfb: keys typed on its
// first screen while the rest of its rows are still laid out in slices
// (the status bar says "paginando…") are drawn before every page is laid
// out, End and Home move the caret there meanwhile, and saving keeps
// every row in order with the text where it was typed.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import JSZip from 'jszip';
import { iniciarZevudEm, RAIZ, removerPasta } from './programa.js';
import { RESULTADOS } from './captura.js';
import { digitar, janelaDe, pedirFechamento, teclas, terminar, xdotool } from './xdotool.js';
import { docxSoTabela } from '../../web/zevud/testes/docxLongo.js';

const LINHAS = 7501;
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-zevud-tabela-'));
after(() => removerPasta(raiz));

/**
 * The committed script that tells where the screen changed inside the
 * rectangle `x y largura altura`: `base()` keeps it as it is, `olhar(png)`
 * gives the bands of rows that changed since, [{topo, altura, colunas}].
 */
function vigiarTela(x, y, largura, altura) {
  const filho = spawn('/usr/bin/python3', [join(RAIZ, 'tests', 'host', 'diferencas-tela.py'), String(x), String(y), String(largura), String(altura)],
    { stdio: ['pipe', 'pipe', 'inherit'] });
  const linhas = createInterface({ input: filho.stdout })[Symbol.asyncIterator]();
  const pedir = async (comando) => {
    filho.stdin.write(`${comando}\n`);
    const { value } = await linhas.next();
    return value;
  };
  return {
    base: () => pedir('base'),
    async olhar(png = '') {
      const resposta = await pedir(`olhar ${png}`);
      if (!resposta || resposta === 'nada') return [];
      return resposta.split(';').map((f) => {
        const [topo, alt, colunas] = f.trim().split(' ').map(Number);
        return { topo, altura: alt, colunas };
      });
    },
    fechar: () => filho.stdin.end(),
  };
}

/** The text of each row's cells, in order, in a saved DOCX's body. */
function linhasSalvas(corpo) {
  return [...corpo.matchAll(/<w:tr[ >][\s\S]*?<\/w:tr>/g)].map(([tr]) => [...tr.matchAll(/<w:tc[ >][\s\S]*?<\/w:tc>/g)]
    .map(([tc]) => [...tc.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)].map((m) => m[1]).join('')));
}

test('tabela de 313 páginas: o que se digita na primeira tela durante a paginação aparece logo, End e Home valem, e o arquivo salvo guarda todas as linhas em ordem', { timeout: 900000 }, async (t) => {
  const arquivo = join(raiz, 'Planilha de débitos.docx');
  const modelo = readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx'));
  writeFileSync(arquivo, await docxSoTabela(modelo, LINHAS));
  mkdirSync(RESULTADOS, { recursive: true });
  const p = iniciarZevudEm(join(raiz, 'dados'), arquivo);
  let tela = null;
  try {
    const aberto = await p.linha('aberto', 300000);
    assert.match(aberto.texto, /^Linha 1\n/);
    assert.equal(aberto.paginado, false);
    const janela = await janelaDe(p);
    // The document's area: the window less its ribbon above, its status
    // bar below and the scroll bar (the rows laid out meanwhile move its thumb).
    const geometria = await xdotool('getwindowgeometry', '--shell', janela);
    const g = Object.fromEntries(geometria.split('\n').map((l) => l.split('=')));
    const [x, y, largura, altura] = ['X', 'Y', 'WIDTH', 'HEIGHT'].map((k) => Number(g[k]));
    tela = vigiarTela(x, y + 150, largura - 40, altura - 150 - 40);
    // Typed once the first screen stands still: a bar shown above the
    // document moves it all, and is no letter.
    await tela.base();
    for (let k = 0; k < 50; k++) {
      await esperarMs(200);
      if ((await tela.olhar()).length === 0) break;
      await tela.base();
    }
    // The caret stands at the start of the first cell: End, letters, Home, letters.
    await teclas('End');
    await digitar('XYZW');
    await teclas('Home');
    await digitar('MMMM');
    // Looked at again and again until the letters show: a band of a line's
    // height across many columns (the caret alone is a column or two, the
    // letterhead's picture drawn again is twice as tall); a change of the
    // whole area (a bar shown above the document) is taken as the new start.
    const digitado = Date.now();
    let vistas = null;
    for (let k = 0; k < 600 && !vistas; k++) {
      const faixas = await tela.olhar(join(RESULTADOS, 'zevud-tabela-longa-digitado.png'));
      const linhasMudadas = faixas.reduce((n, f) => n + f.altura, 0);
      if (linhasMudadas > 120) await tela.base();
      else if (faixas.some((f) => f.colunas >= 30 && f.altura <= 30)) vistas = faixas;
      else await esperarMs(50);
    }
    t.diagnostic(`letras vistas ${Date.now() - digitado} ms depois da última tecla enviada: ${JSON.stringify(vistas)}`);
    const paginadoAntes = p.eventos.some((e) => typeof e.texto === 'string' && e.texto.includes('zevud: paginado '));
    assert.ok(vistas, 'as letras digitadas não apareceram');
    assert.equal(paginadoAntes, false, 'as letras só apareceram depois de todas as páginas dispostas');
    const paginado = await p.linha('paginado', 600000);
    assert.ok(paginado.paginas >= 250, `${paginado.paginas} páginas`);
    await teclas('ctrl+b');
    await esperarMs(1500);
    // The file was not written by us: "Substituir o original".
    await teclas('Tab', 'Return');
    const salvo = await p.linha('salvo', 300000);
    assert.equal(salvo.sujo, false);
    pedirFechamento(p);
  } finally {
    tela?.fechar();
    setTimeout(() => p.encerrar('SIGKILL'), 60000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });

  const corpo = await (await JSZip.loadAsync(readFileSync(arquivo))).file('word/document.xml').async('string');
  const linhas = linhasSalvas(corpo);
  assert.equal(linhas.length, LINHAS);
  assert.equal(linhas[0][0], 'MMMMLinha 1XYZW');
  const foraDeOrdem = linhas.slice(1).findIndex((celulas, i) => celulas[0] !== `Linha ${i + 2}`);
  assert.equal(foraDeOrdem, -1, `linha ${foraDeOrdem + 2}: ${JSON.stringify(linhas[foraDeOrdem + 1])}`);
});
