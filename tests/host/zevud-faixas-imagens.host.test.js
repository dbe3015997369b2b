// One start of the real word processor under Xvfb on a three-page petition
// with a letterhead and two pictures, driven as a user does:
// - a slow, damaged PDF opened through Arquivo › Abrir and the system's file
//   dialog: Escape ends its reading, the petition stays;
// - the view scrolled to the middle of the document: a double click on a
//   page's footer and on the next page's header opens the editor over that
//   band, the view stays where it was;
// - the left picture selected from the keyboard, Ctrl+E then Ctrl+G: the PDF
//   the program exports draws both pictures where and at the size the
//   document says (mutool's trace of the page);
// - Arquivo › Salvar como › Modelo, a name typed over the proposed one and
//   Enter: the template is saved and the document keeps its text.
// The page tells each step on its console (the bands on screen once a scroll
// stops); clicks go to the points it tells. Screenshots go to test-results/.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import JSZip from 'jszip';
import { iniciarZevudEm, removerPasta } from './programa.js';
import {
  bastidoresZevud, digitar, janelaDe, pedirFechamento, responderDialogoArquivo, teclas, terminar, xdotool,
} from './xdotool.js';
import { capturarTela } from './captura.js';
import { exportDocx } from '../../web/zevud/escritorDocx.js';
import { PX_PER_CM, defaultHeaderFooter, defaultPageSetup, pageSizePx } from '../../web/zevud/modelo.js';
import { pngSolido } from '../../web/zevud/escritaDocx/fixtures/documentos.js';
import { pdfsDanificados } from '../../web/zevud/testes/pdfsDanificados.js';

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-zevud-faixas-'));
after(() => removerPasta(raiz));

const clicar = (janela, [x, y]) => xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1');
const par = (texto, attrs) => ({ type: 'paragraph', ...(attrs ? { attrs } : {}), content: [{ type: 'text', text: texto }] });

// The pictures as the file has them, in px at 100 %: one left-aligned, one centred.
const ESQUERDA = { w: 240, h: 120, cor: [0, 0, 255] };
const CENTRO = { w: 200, h: 100, cor: [255, 0, 0] };
const PAGINAS = ['Primeira página 1.1', 'Segunda página 2.1', 'Terceira página 3.1'];

async function peticao() {
  const hf = { ...defaultHeaderFooter(), header: [par('Silva & Souza Advogados')], footer: [par('Rua do Ouvidor, 50')] };
  const corpo = [
    par('Relatório de diligências'),
    { type: 'image', attrs: { src: pngSolido(24, 12, ESQUERDA.cor), width: ESQUERDA.w, height: ESQUERDA.h } },
    par(PAGINAS[0]),
    { type: 'image', attrs: { src: pngSolido(20, 10, CENTRO.cor), width: CENTRO.w, height: CENTRO.h, align: 'center' } },
  ];
  for (const texto of PAGINAS.slice(1)) corpo.push({ type: 'pageBreak' }, par(texto));
  const { blob } = await exportDocx({ doc: { type: 'doc', content: corpo }, page: defaultPageSetup(), hf }, 'Diligências');
  const docs = join(raiz, 'docs');
  mkdirSync(docs, { recursive: true });
  const caminho = join(docs, 'Diligências.docx');
  writeFileSync(caminho, Buffer.from(await blob.arrayBuffer()));
  return { caminho, docs };
}

/** Whether the bands told on screen hold both the footer of page 1 and the header of page 2. */
const meioDoDocumento = (f) => Boolean(f?.faixas.some((x) => x.parte === 'footer' && x.indice === 0)
  && f.faixas.some((x) => x.parte === 'header' && x.indice === 1));

/** Pictures drawn on the first page of `pdf`, from mutool's trace: [width, height, left, top] in pt, top-down. */
function imagensDaPagina(pdf) {
  const trace = execFileSync('mutool', ['trace', pdf, '1'], { encoding: 'utf8' });
  return [...trace.matchAll(/<fill_image [^>]*transform="([^"]+)"/g)].map(([, m]) => {
    const [a, , , d, e, f] = m.trim().split(/\s+/).map(Number);
    return [a, d, e, f].map((v) => Math.round(v * 10) / 10);
  });
}

test('programa: Esc encerra a leitura lenta de um PDF; duplo clique em rodapé e cabeçalho no meio do documento; imagens no PDF exportado; modelo salvo pelo teclado', { timeout: 420000 }, async () => {
  const { caminho, docs } = await peticao();
  const lento = join(docs, 'Imagem estragada.pdf');
  writeFileSync(lento, pdfsDanificados().find(([nome]) => nome.includes('bits por componente'))[1]);
  const p = iniciarZevudEm(raiz, caminho);
  try {
    const aberto = await p.linha('aberto');
    assert.deepEqual(aberto.texto.split('\n').filter((l) => /página \d\.1$/.test(l)), PAGINAS);
    await p.linha('paginado');
    let janela = await janelaDe(p);
    // The default-program bar comes in below the ribbon once its check answers: points are read after it.
    await p.esperar((x) => x.comando === 'ext_padrao', 20000).catch(() => {});
    await esperarMs(800);

    // Escape while a picture keeps PDF.js decoding: the reading ends, quietly, the petition stays.
    const abrir = await bastidoresZevud(p, janela, 'open');
    await clicar(janela, abrir.alvos.browse);
    await responderDialogoArquivo(p, janela, lento);
    assert.deepEqual(await p.linha('pdf-leitura'), { estado: 'lendo' });
    janela = await janelaDe(p);
    await esperarMs(1000);
    capturarTela('zevud-faixas-pdf-lendo.png');
    const antesEsc = performance.now();
    await teclas('Escape');
    assert.deepEqual(await p.linha('pdf-leitura', 10000), { estado: 'cancelada' });
    console.log(`# Esc até o fim da leitura do PDF: ${Math.round(performance.now() - antesEsc)} ms (meta: 1 s)`);
    await esperarMs(500);
    assert.ok(!p.eventos.some((x) => typeof x.texto === 'string' && x.texto.includes('zevud: pdf {')), 'a leitura cancelada mostrou uma caixa');

    // The view scrolled so that the end of page 1 and the top of page 2 stand mid-screen.
    await xdotool('mousemove', '--window', janela, '640', '500');
    let vista = null;
    // A wheel step may scroll over several frames, each reported: the
    // view is read once it has stopped.
    const vistaParada = async () => {
      let v = await p.linha('faixas', 5000);
      for (;;) {
        try { v = await p.linha('faixas', 400); } catch { return v; }
      }
    };
    for (let i = 0; i < 40 && !meioDoDocumento(vista); i++) {
      await xdotool('click', '5');
      vista = await vistaParada();
    }
    assert.ok(meioDoDocumento(vista), JSON.stringify(vista));
    const casos = [
      // [band, its index among that kind's bands (the page less one)]
      ['footer', 0],
      ['header', 1],
    ];
    for (const [parte, indice] of casos) {
      const { rolagem, faixas } = vista;
      assert.ok(rolagem > 0, `${parte} ${indice}: a vista não rolou`);
      const banda = faixas.find((x) => x.parte === parte && x.indice === indice);
      assert.ok(banda, `${parte} ${indice} fora da tela: ${JSON.stringify(faixas)}`);
      const [x, y, w, h] = banda.caixa;
      const ponto = [Math.round(x + w / 2), Math.round(y + Math.min(h / 2, 8))];
      await xdotool('mousemove', '--window', janela, String(ponto[0]), String(ponto[1]), 'click', '--repeat', '2', '--delay', '80', '1');
      const editor = await p.linha('cabecalho', 10000);
      assert.deepEqual([editor.parte, editor.indice, editor.rolagem], [parte, indice, rolagem], `${parte} ${indice}`);
      // The editor lies over the band clicked: the view did not move under the pointer.
      const [, topo, , altura] = editor.caixa;
      assert.ok(ponto[1] >= topo - 1 && ponto[1] <= topo + altura + 1, `${parte} ${indice}: ${JSON.stringify(editor.caixa)} ${ponto}`);
      await digitar(' X');
      await esperarMs(300);
      capturarTela(`zevud-faixas-${parte}-${indice + 1}.png`);
      await teclas('Escape');
      await esperarMs(600);
    }

    // The left picture selected from the keyboard (the line above, then Down), centred, then right-aligned.
    await teclas('ctrl+Home', 'Down', 'ctrl+e', 'ctrl+g');
    await esperarMs(500);
    capturarTela('zevud-faixas-imagens.png');
    const salvarComo = await bastidoresZevud(p, janela, 'saveas');
    await clicar(janela, salvarComo.alvos.pdf);
    await p.linha('pdf-opcoes');
    await esperarMs(800);
    await teclas('Return');
    await p.linha('pdf-progresso');
    // Paths and names typed through xdotool are plain ASCII: a loaded machine can drop a bound accented key.
    const pdf = join(docs, 'Diligencias.pdf');
    await responderDialogoArquivo(p, janela, pdf);
    assert.equal((await p.linha('pdf-salvo', 120000)).caminho, pdf);
    await p.linha('pdf-mensagem');
    await esperarMs(500);
    await teclas('Escape');
    const pagina = defaultPageSetup();
    const pt = (px) => px * 0.75;
    const coluna = { esquerda: pt(pagina.left * PX_PER_CM), direita: pt(pageSizePx(pagina).w - pagina.right * PX_PER_CM) };
    const imagens = imagensDaPagina(pdf);
    assert.equal(imagens.length, 2, JSON.stringify(imagens));
    const [direita, centro] = imagens;
    // [picture, its size in the file, its left edge as the alignment puts it], in pt; half a point of rounding.
    const imagensEsperadas = [
      ['Ctrl+E, Ctrl+G', direita, ESQUERDA, coluna.direita - pt(ESQUERDA.w)],
      ['centralizada', centro, CENTRO, (coluna.esquerda + coluna.direita - pt(CENTRO.w)) / 2],
    ];
    for (const [nome, [w, h, x], arquivo, esquerda] of imagensEsperadas) {
      const esperado = [pt(arquivo.w), pt(arquivo.h), esquerda];
      assert.ok([w, h, x].every((v, i) => Math.abs(v - esperado[i]) <= 0.5), `${nome}: [w, h, x] ${[w, h, x]}, esperado ${esperado}`);
    }
    const texto = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
    for (const linha of PAGINAS) assert.match(texto, new RegExp(linha));

    // Salvar como › Modelo: the name typed over the proposed one, Enter.
    const modelo = await bastidoresZevud(p, janela, 'saveas');
    await clicar(janela, modelo.alvos['saveas-tpl']);
    await p.linha('modelo-dialogo');
    await esperarMs(500);
    capturarTela('zevud-faixas-modelo-dialogo.png');
    await teclas('ctrl+a');
    await digitar('Relatorio de diligencias 2');
    await teclas('Return');
    assert.deepEqual(await p.linha('modelo-salvo'), { nome: 'Relatorio de diligencias 2', miniatura: true });
    const pasta = join(raiz, 'casa', '.corvalindo', 'modelos');
    assert.ok(readdirSync(pasta).includes('Relatorio de diligencias 2.docx'));
    const corpoModelo = await (await JSZip.loadAsync(readFileSync(join(pasta, 'Relatorio de diligencias 2.docx')))).file('word/document.xml').async('string');
    const textos = [...corpoModelo.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)].map(([, t]) => t);
    assert.deepEqual(textos, ['Relatório de diligências', ...PAGINAS]);

    // Ctrl+B over the file the program did not write ("Substituir o original"): the body as it came.
    await teclas('ctrl+b');
    await esperarMs(800);
    await teclas('Tab', 'Return');
    const salvo = await p.linha('salvo');
    assert.equal(salvo.texto, aberto.texto);
    pedirFechamento(p);
  } catch (e) {
    capturarTela('zevud-faixas-falha.png');
    throw e;
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 30000).unref();
  }
  assert.deepEqual(await terminar(p), { codigo: 0, sinal: null });
});
