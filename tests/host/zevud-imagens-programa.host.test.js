// Formatting dialogs, pictures, a link and a letterhead in the real word
// processor under Xvfb: Ctrl+K on a selection with a typed address, the
// "Fonte" and "Parágrafo" dialogs by their group launchers, "Configurar
// Página" by the Layout launcher, the letterhead menu with its picture
// chosen in the system's file dialog, a logo in the header editor and a
// photo by Inserir › Imagens, both through the same dialog given the test's
// file path; Ctrl+B, a new start on the saved file, and the link, the photo,
// the logo and the letterhead are there. Clicks go to points of the
// 1280 x 820 window at 100 %; the page reports each dialog, picture and
// save on its console. Screenshots go to test-results/.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import JSZip from 'jszip';
import { iniciarZevudEm, RAIZ, removerPasta } from './programa.js';
import { digitar, janelaDe, pedirFechamento, responderDialogoArquivo, teclas, terminar, xdotool } from './xdotool.js';
import { capturarTela } from './captura.js';
import { pastaImagens } from '../../web/zevud/testes/imagensTeste.js';

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-zevud-imagens-'));
after(() => removerPasta(raiz));

const ENDERECO = 'https://www.exemplo.com.br/processo/0012345';
// The text column of the fixture's A4 page, in px.
const LARGURA_COLUNA = 605;
const SOFFICE = ['/usr/bin/soffice', '/usr/bin/libreoffice'].find((c) => existsSync(c));
const ferramenta = (programa, ...args) => execFileSync(programa, args, { encoding: 'utf8' });

// Points of the 1280 x 820 window at 100 %.
const PONTO = {
  inicio: [140, 47], inserir: [194, 47], layout: [252, 47],
  lancadorFonte: [495, 149], lancadorParagrafo: [657, 149], lancadorPagina: [420, 149],
  imagens: [252, 100], imagemDeFundo: [42, 100], hfImagem: [266, 100], titulo: [380, 310], escolherTimbrado: [99, 176],
};
// The first page's header band: the first double click that the page reports as an open header editor wins.
const PONTOS_CABECALHO = [[400, 278], [640, 250], [640, 300]];

const clicar = (janela, [x, y]) => xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1');

/**
 * Clicks `ponto` (after the tab `aba`, when given) and waits for the page's
 * line of the dialog titled `titulo`. On a loaded machine a click can land
 * while the last dialog is still going away: it is tried again.
 */
async function abrirDialogo(p, janela, ponto, titulo, { aba = null } = {}) {
  for (let tentativa = 1; ; tentativa++) {
    if (aba) {
      await clicar(janela, aba);
      await esperarMs(800);
    }
    await clicar(janela, ponto);
    try {
      const d = await p.linha('dialogo', 20000);
      assert.equal(d.titulo, titulo);
      return d.campos;
    } catch (e) {
      if (tentativa === 3 || e instanceof assert.AssertionError) throw e;
    }
  }
}

async function abrirCabecalho(p, janela) {
  for (const [x, y] of PONTOS_CABECALHO) {
    await xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '--repeat', '2', '--delay', '80', '1');
    try {
      return await p.linha('cabecalho', 2500);
    } catch { /* not on the header: the next point */ }
  }
  throw new Error('o duplo clique no cabeçalho não abriu o editor de cabeçalho');
}

test('programa: Ctrl+K, Fonte, Parágrafo, Configurar Página, timbrado, logomarca e foto pelo diálogo do sistema; Ctrl+B e a nova partida mantêm tudo', { timeout: 600000 }, async () => {
  const imagens = pastaImagens();
  const foto = join(raiz, 'foto.jpg');
  const logo = join(raiz, 'logo.png');
  const timbre = join(raiz, 'timbrado.jpg');
  copyFileSync(join(imagens, 'foto-4000x3000.jpg'), foto);
  copyFileSync(join(imagens, 'logo-800x400.png'), logo);
  copyFileSync(join(imagens, 'timbrado-a4-300dpi.jpg'), timbre);
  const documento = join(raiz, 'Petição.docx');
  copyFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx'), documento);

  let p = iniciarZevudEm(raiz, documento);
  let blocosSalvos;
  try {
    const inicial = await p.linha('aberto');
    await p.linha('paginado');
    const janela = await janelaDe(p);
    await esperarMs(1000);

    // Ctrl+K on the first line (the heading "Seção 1"), the address typed.
    await clicar(janela, PONTO.titulo);
    await esperarMs(300);
    await teclas('Home', 'shift+End');
    await teclas('ctrl+k');
    const link = await p.linha('dialogo');
    assert.equal(link.titulo, 'Inserir Hiperlink');
    assert.equal(link.campos.texto, 'Seção 1');
    await teclas('Tab', 'ctrl+a');
    await digitar(ENDERECO);
    await teclas('Return');
    assert.deepEqual(await p.linha('dialogo-fim'), { titulo: 'Inserir Hiperlink', feito: true });

    // "Fonte" by its launcher: the size typed with a decimal comma. The
    // heading is selected again once the link is in place.
    await esperarMs(500);
    await teclas('Home', 'shift+End');
    await esperarMs(300);
    const fonte = await abrirDialogo(p, janela, PONTO.lancadorFonte, 'Fonte');
    assert.ok(fonte.tamanho);
    await esperarMs(500);
    capturarTela('zevud-imagens-programa-fonte.png');
    // The first text field, "Tamanho:", has the keyboard.
    await teclas('ctrl+a');
    await digitar('16,5');
    await teclas('Return');
    assert.deepEqual(await p.linha('dialogo-fim'), { titulo: 'Fonte', feito: true });

    // "Parágrafo" by its launcher: the left indent, its first field, typed with a decimal comma.
    const paragrafo = await abrirDialogo(p, janela, PONTO.lancadorParagrafo, 'Parágrafo');
    assert.equal(paragrafo.esquerda, '0');
    await esperarMs(500);
    capturarTela('zevud-imagens-programa-paragrafo.png');
    // The first text field, "Recuo à esquerda (cm):", has the keyboard.
    await teclas('ctrl+a');
    await digitar('1,5');
    await teclas('Return');
    assert.deepEqual(await p.linha('dialogo-fim'), { titulo: 'Parágrafo', feito: true });
    // Opened again, it reads the indent back; Cancel (Escape) changes nothing.
    assert.equal((await abrirDialogo(p, janela, PONTO.lancadorParagrafo, 'Parágrafo')).esquerda, '1,5');
    await teclas('Escape');
    assert.deepEqual(await p.linha('dialogo-fim'), { titulo: 'Parágrafo', feito: false });

    // Layout › "Configurar Página" by its launcher.
    const pagina = await abrirDialogo(p, janela, PONTO.lancadorPagina, 'Configurar Página', { aba: PONTO.layout });
    assert.ok(pagina);
    await esperarMs(500);
    capturarTela('zevud-imagens-programa-configurar-pagina.png');
    await teclas('Return');
    assert.deepEqual(await p.linha('dialogo-fim'), { titulo: 'Configurar Página', feito: true });

    // Layout › "Imagem de Fundo": the menu, then its first row chooses the picture.
    await clicar(janela, PONTO.imagemDeFundo);
    await esperarMs(1000);
    capturarTela('zevud-imagens-programa-menu-timbrado.png');
    await clicar(janela, PONTO.escolherTimbrado);
    await responderDialogoArquivo(p, janela, timbre, { tela: 'zevud-imagens-programa-dialogo-arquivo.png' });
    // The chosen picture fills every page, before the picture the file placed itself.
    assert.deepEqual((await p.linha('timbrado', 120000))[0], { fit: 'fill', pages: 'all' });

    // The header editor by a double click on the header, and its "Imagem" on the ribbon tab "Cabeçalho e Rodapé".
    await abrirCabecalho(p, janela);
    await esperarMs(1000);
    await clicar(janela, PONTO.hfImagem);
    await responderDialogoArquivo(p, janela, logo);
    assert.deepEqual(await p.linha('imagem', 120000), { feito: true, w: 260, h: 130, cabecalho: true, tipo: 'image/png' });
    await esperarMs(500);
    await teclas('Escape');
    await esperarMs(1500);
    capturarTela('zevud-imagens-programa-timbrado-e-logomarca.png');

    // Inserir › Imagens at the end of the body: the photo comes in scaled down, within the text column.
    await clicar(janela, PONTO.titulo);
    await teclas('ctrl+End');
    await clicar(janela, PONTO.inserir);
    await esperarMs(800);
    await clicar(janela, PONTO.imagens);
    await responderDialogoArquivo(p, janela, foto);
    const inserida = await p.linha('imagem', 120000);
    assert.equal(inserida.feito, true);
    assert.equal(inserida.cabecalho, false);
    assert.equal(inserida.tipo, 'image/jpeg');
    assert.ok(inserida.w > 300 && inserida.w <= LARGURA_COLUNA && Math.abs(inserida.h / inserida.w - 0.75) < 0.01, JSON.stringify(inserida));
    await esperarMs(800);

    // Ctrl+B; the file was not written by us: "Substituir o original".
    await teclas('ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    const salvo = await p.linha('salvo', 120000);
    assert.equal(salvo.sujo, false);
    blocosSalvos = salvo.blocos;
    // The photo, and the empty paragraph the editor keeps after a picture that ends the document.
    assert.equal(blocosSalvos, inicial.blocos + 2);
    pedirFechamento(p);
    assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }

  // What the file holds: the photo in the body, the link with its address, the logo in the header.
  const zip = await JSZip.loadAsync(readFileSync(documento));
  const texto = async (nome) => zip.file(nome).async('string');
  const corpo = await texto('word/document.xml');
  assert.match(corpo, /<w:hyperlink [^>]*r:id=/);
  assert.match(corpo, /<w:ind w:left="851"\/>/, 'o recuo de 1,5 cm');
  assert.match(await texto('word/_rels/document.xml.rels'), new RegExp(`Target="${ENDERECO.replace(/[./]/g, '\\$&')}"[^>]*TargetMode="External"`));
  assert.match(corpo, /<w:sz w:val="33"\/>/, 'o tamanho 16,5 pt da fonte');
  assert.match(corpo, /<a:blip r:embed=/, 'a foto no corpo');
  const cabecalhos = await Promise.all(zip.file(/^word\/header\d*\.xml$/).map((f) => f.async('string')));
  assert.ok(cabecalhos.some((x) => /<a:blip r:embed=/.test(x)), 'a logomarca no cabeçalho');
  assert.ok(zip.file(/^word\/media\/.+\.jpe?g$/).length >= 2, 'a foto e o timbrado');

  // A new start on the saved file: the same blocks, the link's address and the font size read back by their dialogs.
  p = iniciarZevudEm(raiz, documento);
  try {
    const reaberto = await p.linha('aberto');
    await p.linha('paginado');
    assert.equal(reaberto.blocos, blocosSalvos);
    assert.match(reaberto.texto, /^Seção 1\n/);
    const janela = await janelaDe(p);
    await esperarMs(1500);
    capturarTela('zevud-imagens-programa-reaberto.png');
    await clicar(janela, PONTO.titulo);
    await esperarMs(300);
    await teclas('Home', 'shift+End', 'ctrl+k');
    const link = await p.linha('dialogo');
    assert.deepEqual([link.titulo, link.campos.endereco], ['Inserir Hiperlink', ENDERECO]);
    await teclas('Escape');
    await p.linha('dialogo-fim');
    await teclas('Home', 'shift+End');
    assert.equal((await abrirDialogo(p, janela, PONTO.lancadorFonte, 'Fonte')).tamanho, '16,5');
    await teclas('Escape');
    await p.linha('dialogo-fim');
    await teclas('ctrl+End');
    await esperarMs(1500);
    capturarTela('zevud-imagens-programa-reaberto-foto.png');
    pedirFechamento(p);
    assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }

  // LibreOffice reads the saved file and prints it: the photo, the logo and
  // the letterhead are on its pages; it reads the link with its address.
  if (!SOFFICE) return;
  const saida = join(raiz, 'lo');
  execFileSync(SOFFICE, ['--headless', `-env:UserInstallation=file://${join(raiz, 'perfil-lo')}`, '--convert-to', 'pdf', '--outdir', saida, documento],
    { stdio: 'ignore', timeout: 300000 });
  const pdf = join(saida, 'Petição.pdf');
  const lista = ferramenta('pdfimages', '-list', pdf).split('\n').slice(2).filter(Boolean).map((l) => l.trim().split(/\s+/));
  // page num type width height ...
  const tamanhos = new Set(lista.map((c) => `${c[3]}x${c[4]}`));
  // LibreOffice brings pictures down to its print resolution: the photo keeps its 4:3.
  assert.ok(lista.some((c) => Number(c[3]) >= 1000 && Math.abs(Number(c[3]) / Number(c[4]) - 4 / 3) < 0.01), `a foto: ${[...tamanhos]}`);
  assert.ok(tamanhos.has('800x400'), `a logomarca: ${[...tamanhos]}`);
  assert.ok(lista.some((c) => c[0] === '1' && Number(c[4]) > Number(c[3]) && Number(c[4]) >= 1000), `o timbrado na página 1: ${[...tamanhos]}`);
  assert.match(ferramenta('pdftotext', pdf, '-'), /Seção 1/);
  // Its PDF carries no link annotations here: the link is read from its own document format.
  execFileSync(SOFFICE, ['--headless', `-env:UserInstallation=file://${join(raiz, 'perfil-lo')}`, '--convert-to', 'odt', '--outdir', saida, documento],
    { stdio: 'ignore', timeout: 300000 });
  const odt = await JSZip.loadAsync(readFileSync(join(saida, 'Petição.odt')));
  assert.match(await odt.file('content.xml').async('string'), new RegExp(`<text:a [^>]*xlink:href="${ENDERECO.replace(/[./]/g, '\\$&')}"[^>]*>(?:<[^>]+>)*Seção 1`));
  // Page 1 rendered: the letterhead's dark band across the top of the page.
  const png = join(saida, 'pagina1');
  ferramenta('pdftoppm', '-r', '30', '-f', '1', '-l', '1', '-png', pdf, png);
  const faixa = ferramenta('convert', `${png}-1.png`, '-crop', '100%x2%+0+0', '-resize', '1x1!', '-format', '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]', 'info:');
  const [r, g, b] = faixa.split(',').map(Number);
  assert.ok(b > 90 && r < 80, `a faixa do timbrado no alto da página 1: rgb ${faixa}`);
});
