// Redaction in chromium on the fixtures of testes/gerar-fixtures.py: text
// drawn turned on turned pages, numbers split across lines and across a
// page break, values typed into form fields. Every output is read back by
// pdftotext, mutool and a pdftoppm render: no matched number is left, the
// boxes lie over the glyphs, and the fields that did not match keep their
// values.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { abrirNavegador, abrirPagina, servirWeb } from '../../tests/harness/navegador.js';
import { PDFLib, fixturesDeFormulario, gravarTemp, qpdfCheck } from './testes/apoio.js';
import { executarFerramenta as executar } from './testes/dialogo.js';

const { manifesto: MANIFESTO, ler } = fixturesDeFormulario();
const entrada = (arquivo) => ({ name: arquivo, mimeType: 'application/pdf', buffer: ler(arquivo) });

let servidor;
let navegador;
let fonte;
before(async () => {
  servidor = await servirWeb({
    extras: { '/crvl.html': { corpo: '<!doctype html><meta charset="utf-8"><link rel="stylesheet" href="/pdf-modulo/corvalindo-pdf.css"><script src="/pdf-modulo/corvalindo-pdf.js" data-crvl-vendor="/pdf-modulo/vendor"></script>' } },
  });
  navegador = await abrirNavegador();
  fonte = await (await PDFLib.PDFDocument.create()).embedFont(PDFLib.StandardFonts.Helvetica);
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

const abrir = async () => {
  const p = await abrirPagina(navegador, `${servidor.url}/crvl.html`);
  await p.waitForFunction(() => window.CorvalindoPdf);
  return p;
};

const TODOS = { cpf: 'sim', cnpj: 'sim', email: 'sim', telefone: 'sim' };

/** The text of every page as pdftotext and as mutool read it. */
function textos(caminho) {
  return {
    pdftotext: execFileSync('pdftotext', [caminho, '-'], { encoding: 'utf8' }),
    mutool: execFileSync('mutool', ['draw', '-q', '-F', 'txt', '-o', '-', caminho], { encoding: 'utf8' }),
  };
}

/** Fails when any run of five digits of a number is still among the digits of the text. */
function semNumeros(texto, numeros, rotulo) {
  const digitos = texto.replace(/\D/g, '');
  for (const n of numeros) {
    const d = n.replace(/\D/g, '');
    for (let i = 0; i + 5 <= d.length; i++) assert.ok(!digitos.includes(d.slice(i, i + 5)), `${rotulo}: “${d.slice(i, i + 5)}” de ${n} continua no texto`);
  }
}

/** Grey levels of page `n` rendered at 72 dpi (a pixel a point). */
function renderizar(caminho, n) {
  const pgm = execFileSync('pdftoppm', ['-gray', '-r', '72', '-f', String(n), '-l', String(n), caminho]);
  const cab = pgm.toString('latin1', 0, 40).match(/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  const w = Number(cab[1]);
  const px = pgm.subarray(cab[0].length);
  return { w, h: Number(cab[2]), em: (x, y) => px[Math.round(y) * w + Math.round(x)] };
}

/** Share of the points (display coordinates) with a light pixel within 2 pixels: none under a box. */
const claros = (img, pontos) => pontos.filter(([x, y]) => [-2, -1, 0, 1, 2].some((dx) => [-2, -1, 0, 1, 2].some((dy) => img.em(x + dx, y + dy) > 128))).length / pontos.length;

/** Where a point of the page's own space is shown, from the top left, for a page w × h turned by `rotate`. */
function exibido([x, y], [w, h], rotate) {
  return { 0: [x, h - y], 90: [y, x], 180: [w - x, y], 270: [h - y, w - x] }[rotate];
}

/**
 * The middles of the glyphs of `trecho`, drawn after `antes` in a string
 * whose text matrix is m (Helvetica at 12 points), in the page's space.
 */
function meiosDosGlifos(antes, trecho, [a, b, c, d, e, f], todos = false) {
  const pontos = [];
  for (let k = 0; k < trecho.length; k++) {
    if (!todos && !/\d/.test(trecho[k])) continue;
    const s = fonte.widthOfTextAtSize(antes + trecho.slice(0, k), 12) + fonte.widthOfTextAtSize(trecho[k], 12) / 2;
    const t = 0.35 * 12;
    pontos.push([a * s + c * t + e, b * s + d * t + f]);
  }
  return pontos;
}

test('tarjar texto girado: as tarjas ficam sobre os algarismos em todo giro do texto e da página', async () => {
  const p = await abrir();
  for (const caso of MANIFESTO.turnos) {
    const rotulo = `texto a ${caso.angulo}°, /Rotate ${caso.rotate}`;
    const r = await executar(p, 'tarjar', [entrada(caso.arquivo)], TODOS);
    assert.deepEqual(r.linhas, [['ok', '3 trecho(s) tarjado(s) em 1 página(s): 1. Confira o arquivo antes de usar.']], rotulo);
    const caminho = gravarTemp(r.arquivos[0].bytes, caso.arquivo);
    qpdfCheck(caminho);
    for (const [leitor, texto] of Object.entries(textos(caminho))) semNumeros(texto, caso.numeros, `${rotulo}, ${leitor}`);
    const img = renderizar(caminho, 1);
    const tamanho = caso.rotate % 180 ? [caso.tamanho[1], caso.tamanho[0]] : caso.tamanho;
    assert.deepEqual([img.w, img.h], tamanho.map(Math.ceil), rotulo);
    caso.textos.forEach(([texto, m], k) => {
      const rotuloLinha = caso.rotulos[k];
      for (const ponto of meiosDosGlifos(rotuloLinha, caso.numeros[k], m)) {
        const [x, y] = exibido(ponto, caso.tamanho, caso.rotate);
        assert.ok(img.em(x, y) < 60, `${rotulo}: ${caso.numeros[k]} descoberto em (${Math.round(x)}, ${Math.round(y)})`);
      }
      // The label before the number stays readable: the box does not reach it.
      const claro = claros(img, meiosDosGlifos('', rotuloLinha.slice(0, 8), m, true).map((q) => exibido(q, caso.tamanho, caso.rotate)));
      assert.ok(claro >= 0.9, `${rotulo}: “${texto.slice(0, 8)}” ficou coberto (${claro})`);
    });
  }
  assert.deepEqual(p.erros, []);
  await p.close();
});

test('tarjar números partidos no fim da linha e na virada da página: cada parte coberta na sua página', async () => {
  const p = await abrir();
  const caso = MANIFESTO.partidos;
  const r = await executar(p, 'tarjar', [entrada(caso.arquivo)], TODOS);
  assert.deepEqual(r.linhas, [['ok', '10 trecho(s) tarjado(s) em 3 página(s): 1, 2, 3. Confira o arquivo antes de usar.']]);
  const caminho = gravarTemp(r.arquivos[0].bytes, caso.arquivo);
  qpdfCheck(caminho);
  for (const [leitor, texto] of Object.entries(textos(caminho))) semNumeros(texto, caso.numeros, leitor);
  // The parts on each side of the break, and the page number and heading between them left uncovered.
  const partes = [
    [1, 'Testemunha inscrita no CPF sob o n. ', '987.654.321-'],
    [2, '', '10'],
    [2, '10, residente nesta capital, telefone ', '(21) 9876'],
    [3, '', '5-4321'],
  ];
  for (const [n, antes, trecho] of partes) {
    const [, m] = caso.paginas[n - 1].textos.find(([t]) => t.startsWith(antes + trecho));
    const img = renderizar(caminho, n);
    for (const ponto of meiosDosGlifos(antes, trecho, m)) {
      const [x, y] = exibido(ponto, [595.28, 841.89], 0);
      assert.ok(img.em(x, y) < 60, `página ${n}: “${trecho}” descoberto`);
    }
  }
  // The page number before the break and the heading after it stay uncovered.
  for (const [n, texto, m] of [[1, 'fl. 1', [1, 0, 0, 1, 500, 40]], [2, 'Petição inicial', [1, 0, 0, 1, 250, 800]]]) {
    const claro = claros(renderizar(caminho, n), meiosDosGlifos('', texto, m, true).map((q) => exibido(q, [595.28, 841.89], 0)));
    assert.ok(claro >= 0.9, `página ${n}: “${texto}” ficou coberto (${claro})`);
  }
  assert.deepEqual(p.erros, []);
  await p.close();
});

test('tarjar campos de formulário: o campo que casa sai e fica coberto, os outros continuam com o valor', async () => {
  const p = await abrir();
  const caso = MANIFESTO.campos;
  const r = await executar(p, 'tarjar', [entrada(caso.arquivo)], TODOS);
  assert.deepEqual(r.linhas, [
    ['ok', '4 trecho(s) tarjado(s) em 2 página(s): 1, 2. Confira o arquivo antes de usar.'],
    ['info', 'Entre eles, 3 campo(s) de formulário, retirado(s) do arquivo: página 1 (1), página 2 (2).'],
  ]);
  const caminho = gravarTemp(r.arquivos[0].bytes, caso.arquivo);
  qpdfCheck(caminho);
  const lidos = textos(caminho);
  for (const [leitor, texto] of Object.entries(lidos)) semNumeros(texto, caso.numeros, leitor);
  for (const valor of caso.ficam) assert.ok(lidos.pdftotext.includes(valor), `“${valor}” sumiu do pdftotext: ${lidos.pdftotext}`);
  for (const valor of caso.ficam) assert.ok(lidos.mutool.includes(valor), `“${valor}” sumiu do mutool: ${lidos.mutool}`);
  // The form keeps only the fields that did not match, each on its page.
  const qdf = execFileSync('qpdf', ['--qdf', '--object-streams=disable', caminho, '-']).toString('latin1');
  for (const nome of ['nome', 'cidade', 'nota']) assert.match(qdf, new RegExp(`/T \\(${nome}\\)`));
  for (const nome of ['cpf', 'cpf_representante', 'telefone']) assert.doesNotMatch(qdf, new RegExp(`/T \\(${nome}\\)`));
  // The matched fields' places are black in the pictures.
  for (const c of caso.campos.filter((k) => ['cpf', 'cpf_representante', 'telefone'].includes(k.nome))) {
    const img = renderizar(caminho, c.pagina + 1);
    const [x0, y0, x1, y1] = c.rect;
    for (const x of [x0 + 5, (x0 + x1) / 2, x1 - 5]) assert.ok(img.em(x, 841.89 - (y0 + y1) / 2) < 60, `${c.nome}: o lugar do campo não está coberto`);
  }
  assert.deepEqual(p.erros, []);
  await p.close();
});

test('tarjar campos numa página deitada (/Rotate 90): o campo que fica continua no seu lugar, sobre a imagem girada', async () => {
  const p = await abrir();
  const caso = MANIFESTO.campos.girado;
  const r = await executar(p, 'tarjar', [entrada(caso.arquivo)], TODOS);
  assert.deepEqual(r.linhas, [
    ['ok', '2 trecho(s) tarjado(s) em 1 página(s): 1. Confira o arquivo antes de usar.'],
    ['info', 'Entre eles, 1 campo(s) de formulário, retirado(s) do arquivo: página 1 (1).'],
  ]);
  const caminho = gravarTemp(r.arquivos[0].bytes, caso.arquivo);
  qpdfCheck(caminho);
  const lidos = textos(caminho);
  for (const [leitor, texto] of Object.entries(lidos)) {
    semNumeros(texto, ['111.444.777-35', '222.333.444-55'], leitor);
    assert.match(texto.replace(/\s+/g, ' '), /Joana Pereira/, leitor);
  }
  // The page keeps its turn and the field its rectangle; the picture is shown upright.
  const saida = await PDFLib.PDFDocument.load(r.arquivos[0].bytes);
  assert.equal(saida.getPage(0).getRotation().angle, 90);
  const [campo] = saida.getForm().getFields();
  assert.equal(campo.getName(), 'nome');
  const { x, y, width, height } = campo.acroField.getWidgets()[0].getRectangle();
  assert.deepEqual([x, y, x + width, y + height], caso.campos[0].rect);
  const img = renderizar(caminho, 1);
  assert.deepEqual([img.w, img.h], [842, 596]);
  const [antes, numero, m] = caso.texto;
  for (const ponto of meiosDosGlifos(antes, numero, m)) {
    const [px, py] = exibido(ponto, [595.28, 841.89], 90);
    assert.ok(img.em(px, py) < 60, `o CPF do texto descoberto em (${Math.round(px)}, ${Math.round(py)})`);
  }
  const [x0, y0, x1, y1] = caso.campos[1].rect;
  const [cx, cy] = exibido([(x0 + x1) / 2, (y0 + y1) / 2], [595.28, 841.89], 90);
  assert.ok(img.em(cx, cy) < 60, 'o lugar do campo do CPF não está coberto');
  const rotulo = claros(img, meiosDosGlifos('', 'CPF da autora', m, true).map((q) => exibido(q, [595.28, 841.89], 90)));
  assert.ok(rotulo >= 0.9, `o rótulo ficou coberto (${rotulo})`);
  assert.deepEqual(p.erros, []);
  await p.close();
});
