// The annotated copy read back by pdf-lib, PDF.js, qpdf, poppler and MuPDF:
// the dictionaries as written, the existing annotations and document
// information kept, the geometry on every rotation with an offset crop box
// (pixels of pdftoppm and mutool at the places drawn on screen), and the
// refusals of encrypted and damaged files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as PDFLib from 'pdf-lib';
import { Montador } from '../leitor-pdf/montador.js';
import { documento } from '../fixtures/pdfs-de-teste.js';
import { ErroCopiaAnotada, MENSAGENS_COPIA, montarCopiaAnotada, numeroPdf, temAssinatura, textoUtf16Hex } from './copia.js';

const require = createRequire(import.meta.url);
const pdfjs = require('pdfjs-dist/legacy/build/pdf.js');
const { PDFName, PDFArray, PDFDict, PDFRef, PDFHexString, PDFRawStream } = PDFLib;

async function abrirPdfJs(bytes) {
  return pdfjs.getDocument({ data: new Uint8Array(bytes), isEvalSupported: false, verbosity: 0 }).promise;
}

/** The copy of `bytes` with `lista`, through PDF.js's viewports as the page does. */
async function copiar(bytes, lista) {
  const doc = await abrirPdfJs(bytes);
  try {
    return await montarCopiaAnotada(PDFLib, bytes, lista, {
      viewport: async (n) => (await doc.getPage(n)).getViewport({ scale: 1 }),
      paginasMostradas: doc.numPages,
    });
  } finally {
    await doc.destroy();
  }
}

const numeros = (arr) => arr.asArray().map((n) => n.asNumber());

/** The annotations of page `i` (from 0) of a file, as pdf-lib reads them. */
async function anotacoesDe(bytes, i = 0) {
  const doc = await PDFLib.PDFDocument.load(bytes, { updateMetadata: false });
  const pagina = doc.getPages()[i];
  const annots = pagina.node.lookupMaybe(PDFName.of('Annots'), PDFArray);
  return { doc, pagina, lista: annots ? annots.asArray().map((r) => doc.context.lookup(r, PDFDict)) : [] };
}

const chaves = (dict) => dict.keys().map((k) => k.asString().slice(1));

const MARCAS = [
  { id: 1, tipo: 'hl', pagina: 1, cor: '#ffe600', rects: [[72.123, 100.456, 200, 14], [72, 120, 150.5, 14]] },
  { id: 2, tipo: 'ink', pagina: 1, cor: '#5ac8ff', pontos: [[100.111, 300.222], [120.333, 310.444], [140, 305]] },
  { id: 3, tipo: 'nota', pagina: 1, cor: '#ffe600', x: 400, y: 200, texto: 'Ação §5º – prazo' },
];

test('marca-texto, caneta e nota viram anotações de verdade, com a aparência e os números como devem', async () => {
  const original = documento();
  const copia = await copiar(original, MARCAS);
  const { doc, lista } = await anotacoesDe(copia);
  assert.equal(lista.length, 4, 'um Highlight por retângulo, um Ink, um Text');
  const [h1, h2, ink, nota] = lista;

  assert.deepEqual(chaves(h1), ['Type', 'Subtype', 'Rect', 'QuadPoints', 'C', 'F', 'CA', 'AP']);
  assert.equal(h1.get(PDFName.of('Subtype')).asString(), '/Highlight');
  // The page is 842 high: y goes up in the file. P1 top-left, P2 top-right, P3 bottom-left, P4 bottom-right.
  const quad = numeros(h1.lookup(PDFName.of('QuadPoints'), PDFArray));
  assert.deepEqual(quad, [72.12, 741.54, 272.12, 741.54, 72.12, 727.54, 272.12, 727.54]);
  assert.deepEqual(numeros(h1.lookup(PDFName.of('Rect'), PDFArray)), [72.12, 727.54, 272.12, 741.54]);
  assert.deepEqual(numeros(h1.lookup(PDFName.of('C'), PDFArray)), [1, 0.9, 0]);
  assert.equal(h1.lookup(PDFName.of('F')).asNumber(), 4);
  assert.equal(h1.lookup(PDFName.of('CA')).asNumber(), 1);
  const apH = h1.lookup(PDFName.of('AP'), PDFDict).lookup(PDFName.of('N'), PDFRawStream);
  assert.equal(apH.dict.lookup(PDFName.of('Subtype')).asString(), '/Form');
  const gs = apH.dict.lookup(PDFName.of('Resources'), PDFDict).lookup(PDFName.of('ExtGState'), PDFDict).lookup(PDFName.of('GS'), PDFDict);
  assert.equal(gs.get(PDFName.of('BM')).asString(), '/Multiply');
  assert.equal(Buffer.from(apH.contents).toString('latin1'),
    '/GS gs 1 0.9 0 rg 72.12 741.54 m 272.12 741.54 l 272.12 727.54 l 72.12 727.54 l h f');
  assert.deepEqual(numeros(h2.lookup(PDFName.of('QuadPoints'), PDFArray)), [72, 722, 222.5, 722, 72, 708, 222.5, 708]);

  assert.deepEqual(chaves(ink), ['Type', 'Subtype', 'Rect', 'InkList', 'BS', 'C', 'F', 'AP']);
  const tinta = ink.lookup(PDFName.of('InkList'), PDFArray).lookup(0, PDFArray);
  assert.deepEqual(numeros(tinta), [100.11, 541.78, 120.33, 531.56, 140, 537]);
  assert.equal(ink.lookup(PDFName.of('BS'), PDFDict).lookup(PDFName.of('W')).asNumber(), 3);
  assert.deepEqual(numeros(ink.lookup(PDFName.of('Rect'), PDFArray)), [97.11, 528.56, 143, 544.78]);
  assert.deepEqual(numeros(ink.lookup(PDFName.of('C'), PDFArray)), [0.35, 0.78, 1]);
  const apInk = Buffer.from(ink.lookup(PDFName.of('AP'), PDFDict).lookup(PDFName.of('N'), PDFRawStream).contents).toString('latin1');
  assert.equal(apInk, '0.35 0.78 1 RG 3 w 1 J 1 j 100.11 541.78 m 120.33 531.56 l 140 537 l S');

  assert.deepEqual(chaves(nota), ['Type', 'Subtype', 'Rect', 'Contents', 'Name', 'C', 'F', 'AP']);
  const texto = nota.get(PDFName.of('Contents'));
  assert.ok(texto instanceof PDFHexString);
  assert.equal(texto.asString(), textoUtf16Hex('Ação §5º – prazo'));
  assert.equal(texto.asString(), 'FEFF004100E700E3006F002000A7003500BA002020130020007000720061007A006F');
  assert.equal(texto.decodeText(), 'Ação §5º – prazo');
  assert.equal(nota.get(PDFName.of('Name')).asString(), '/Note');
  assert.equal(nota.lookup(PDFName.of('F')).asNumber(), 28);
  assert.deepEqual(numeros(nota.lookup(PDFName.of('Rect'), PDFArray)), [400, 622, 420, 642]);

  // No number anywhere in the new objects has more than two decimals.
  const texto2 = Buffer.from(await doc.save({ useObjectStreams: false })).toString('latin1');
  const novos = texto2.slice(texto2.indexOf('/Highlight') - 200);
  assert.doesNotMatch(novos.replace(/<[0-9A-F]+>/g, ''), /\d\.\d{3,}/);
  assert.doesNotMatch(novos, /NaN|Infinity/);

  // The document information is untouched; qpdf finds nothing wrong.
  const info = (b) => PDFLib.PDFDocument.load(b, { updateMetadata: false }).then((d) => [d.getTitle(), d.getProducer(), d.getModificationDate()]);
  assert.deepEqual(await info(copia), await info(original));
  const pasta = mkdtempSync(join(tmpdir(), 'anot-qpdf-'));
  try {
    writeFileSync(join(pasta, 'c.pdf'), copia);
    const r = spawnSync('qpdf', ['--check', join(pasta, 'c.pdf')], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stdout + r.stderr);
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
});

test('as anotações que o PDF já tinha ficam, com /Annots direto ou indireto', async () => {
  const anotacao = '<</Type/Annot/Subtype/Square/Rect[10 10 50 50]/C[1 0 0]>>';
  const casos = {
    direto: documento({ pagina: '/Annots[20 0 R]', extras: { 20: anotacao } }),
    indireto: documento({ pagina: '/Annots 21 0 R', extras: { 20: anotacao, 21: '[20 0 R]' } }),
  };
  for (const [nome, bytes] of Object.entries(casos)) {
    const copia = await copiar(bytes, [MARCAS[2]]);
    const { doc, pagina, lista } = await anotacoesDe(copia);
    assert.deepEqual(lista.map((d) => d.get(PDFName.of('Subtype')).asString()), ['/Square', '/Text'], nome);
    assert.equal(pagina.node.get(PDFName.of('Annots')) instanceof PDFRef, nome === 'indireto', nome);
    assert.ok(doc);
  }
});

// A page 600 × 800 with its crop box at (40, 50), 500 × 700, white inside it, grey outside.
function paginasGiradas() {
  const m = new Montador('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n');
  const rotacoes = [0, 90, 180, 270];
  m.obj(1, '<</Type/Catalog/Pages 2 0 R>>');
  m.obj(2, `<</Type/Pages/Kids[${rotacoes.map((_, i) => `${4 + i} 0 R`).join(' ')}]/Count 4>>`);
  const fundo = '0.5 g 0 0 600 800 re f 1 g 40 50 500 700 re f';
  m.obj(3, `<</Length ${fundo.length}>>\nstream\n${fundo}\nendstream`);
  rotacoes.forEach((r, i) => m.obj(4 + i, `<</Type/Page/Parent 2 0 R/MediaBox[0 0 600 800]/CropBox[40 50 540 750]/Rotate ${r}/Contents 3 0 R>>`));
  return m.tabela('<</Size 8/Root 1 0 R>>').bytes();
}

// Marks in page units of the page as shown: a highlight, a stroke across, a note.
const marcasDaPagina = (n) => [
  { id: 3 * n, tipo: 'hl', pagina: n, cor: '#5ac8ff', rects: [[60, 80, 120, 30]] },
  { id: 3 * n + 1, tipo: 'ink', pagina: n, cor: '#e02020', pontos: [[60, 200], [200, 200], [260, 200]] },
  { id: 3 * n + 2, tipo: 'nota', pagina: n, cor: '#ffe600', x: 300, y: 300, texto: 'n' },
];

function lerPpm(caminho) {
  const b = readFileSync(caminho);
  const cab = b.toString('latin1', 0, 40).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  const inicio = cab[0].length;
  const largura = Number(cab[1]);
  return { largura, altura: Number(cab[2]), px: (x, y) => [0, 1, 2].map((k) => b[inicio + 3 * (y * largura + x) + k]) };
}

const perto = (a, b, tol = 40) => a.every((v, i) => Math.abs(v - b[i]) <= tol);

test('em páginas giradas 0, 90, 180 e 270 com a caixa de corte deslocada, as marcas caem onde foram desenhadas', async () => {
  const original = paginasGiradas();
  const lista = [1, 2, 3, 4].flatMap(marcasDaPagina);
  const copia = await copiar(original, lista);
  // Back through PDF.js's viewport, the quad points are the corners drawn.
  const doc = await abrirPdfJs(copia);
  const pasta = mkdtempSync(join(tmpdir(), 'anot-giro-'));
  try {
    for (let n = 1; n <= 4; n++) {
      const pagina = await doc.getPage(n);
      const vp = pagina.getViewport({ scale: 1 });
      assert.deepEqual([vp.width, vp.height], n % 2 ? [500, 700] : [700, 500], `página ${n}`);
      // The written points themselves (pdf-lib reads them as they are) through the viewport.
      const { lista: escritas } = await anotacoesDe(copia, n - 1);
      const pontos = (d, chave) => {
        const v = numeros(d.lookup(PDFName.of(chave), PDFArray).asArray()[0] instanceof PDFArray
          ? d.lookup(PDFName.of(chave), PDFArray).lookup(0, PDFArray) : d.lookup(PDFName.of(chave), PDFArray));
        const saida = [];
        for (let k = 0; k < v.length; k += 2) saida.push(vp.convertToViewportPoint(v[k], v[k + 1]).map((c) => Math.round(c * 100) / 100));
        return saida;
      };
      const tipo = (t) => escritas.find((d) => d.get(PDFName.of('Subtype')).asString() === t);
      assert.deepEqual(pontos(tipo('/Highlight'), 'QuadPoints'), [[60, 80], [180, 80], [60, 110], [180, 110]], `página ${n}`);
      assert.deepEqual(pontos(tipo('/Ink'), 'InkList'), [[60, 200], [200, 200], [260, 200]], `página ${n}`);
      // PDF.js reads them back as annotations of their kind.
      assert.deepEqual((await pagina.getAnnotations()).map((a) => a.subtype), ['Highlight', 'Ink', 'Text'], `página ${n}`);
    }
    // Rendered by poppler and MuPDF at 72 dpi, one pixel per page unit.
    writeFileSync(join(pasta, 'c.pdf'), copia);
    execFileSync('pdftoppm', ['-r', '72', '-cropbox', join(pasta, 'c.pdf'), join(pasta, 'pop')]);
    execFileSync('mutool', ['draw', '-q', '-r', '72', '-o', join(pasta, 'mu-%d.ppm'), join(pasta, 'c.pdf')], { stdio: 'ignore' });
    const AZUL = [90, 200, 255];
    const VERMELHO = [224, 32, 32];
    const BRANCO = [255, 255, 255];
    const AMARELO = [255, 217, 51];
    for (let n = 1; n <= 4; n++) {
      for (const [leitor, arquivo] of [['poppler', `pop-${n}.ppm`], ['mupdf', `mu-${n}.ppm`]]) {
        const img = lerPpm(join(pasta, arquivo));
        const rotulo = `${leitor}, página ${n}`;
        assert.deepEqual([img.largura, img.altura], n % 2 ? [500, 700] : [700, 500], rotulo);
        assert.ok(perto(img.px(120, 95), AZUL), `${rotulo}: marca-texto ${img.px(120, 95)}`);
        assert.ok(perto(img.px(50, 95), BRANCO) && perto(img.px(120, 120), BRANCO), `${rotulo}: marca-texto só no retângulo`);
        assert.ok(perto(img.px(150, 200), VERMELHO, 60), `${rotulo}: traço ${img.px(150, 200)}`);
        assert.ok(perto(img.px(150, 206), BRANCO), `${rotulo}: traço fino`);
        // The note icon from its top-left corner, upright: its last line is short, its first long.
        assert.ok(perto(img.px(302, 318), AMARELO), `${rotulo}: nota ${img.px(302, 318)}`);
        assert.ok(perto(img.px(314, 315), AMARELO), `${rotulo}: a linha curta fica embaixo ${img.px(314, 315)}`);
        assert.ok(!perto(img.px(314, 306), AMARELO), `${rotulo}: a linha longa fica em cima ${img.px(314, 306)}`);
        assert.ok(perto(img.px(296, 310), BRANCO) && perto(img.px(310, 323), BRANCO), `${rotulo}: nota no lugar`);
      }
    }
  } finally {
    await doc.destroy();
    rmSync(pasta, { recursive: true, force: true });
  }
});

test('PDF criptografado é recusado em português, com senha de usuário ou só de dono', async () => {
  const pasta = mkdtempSync(join(tmpdir(), 'anot-cripto-'));
  try {
    writeFileSync(join(pasta, 'a.pdf'), documento());
    execFileSync('qpdf', ['--encrypt', 'segredo', 'dono', '256', '--', join(pasta, 'a.pdf'), join(pasta, 'usuario.pdf')]);
    execFileSync('qpdf', ['--object-streams=generate', '--encrypt', '', 'dono', '128', '--use-aes=y', '--', join(pasta, 'a.pdf'), join(pasta, 'dono.pdf')]);
    for (const nome of ['usuario.pdf', 'dono.pdf']) {
      const bytes = readFileSync(join(pasta, nome));
      await assert.rejects(montarCopiaAnotada(PDFLib, bytes, [MARCAS[2]], { viewport: () => ({ convertToPdfPoint: (x, y) => [x, y] }) }),
        (e) => e instanceof ErroCopiaAnotada && e.message === MENSAGENS_COPIA.criptografado, nome);
    }
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
});

// Object 2 written twice: the table points at the first (three pages), the
// lenient reading of pdf-lib takes the last one (two pages).
function comArvoreDuplicada() {
  const base = Buffer.from(documento({ paginas: 3 })).toString('latin1');
  const duplicata = '2 0 obj\n<</Type/Pages/Kids[6 0 R 7 0 R]/Count 2/MediaBox[0 0 595 842]>>\nendobj\n';
  const xref = base.lastIndexOf('\nxref\n') + 1;
  const antes = base.slice(0, xref);
  const tabela = base.slice(xref).replace(/startxref\n(\d+)/, (_, n) => `startxref\n${Number(n) + duplicata.length}`);
  return Buffer.from(antes + duplicata + tabela, 'latin1');
}

test('uma cópia com menos páginas que o documento mostrado não é entregue; outras falhas vêm em frase portuguesa', async () => {
  const danificado = comArvoreDuplicada();
  const js = await abrirPdfJs(danificado);
  assert.equal(js.numPages, 3);
  await js.destroy();
  await assert.rejects(copiar(danificado, [{ ...MARCAS[2], pagina: 3 }]),
    (e) => e instanceof ErroCopiaAnotada && e.message === MENSAGENS_COPIA.incompleta);
  // pdf-lib's own text only as the detail, never in the sentence: a file that is
  // no PDF, and one whose page tree pdf-lib reads but cannot walk.
  const semArvore = new Montador().obj(1, '<</Type/Catalog/Pages 9 0 R>>').obj(2, '<</Type/Page>>').tabela('<</Size 3/Root 1 0 R>>').bytes();
  for (const [rotulo, bytes] of [['não é PDF', Buffer.from('nada disso é PDF')], ['árvore de páginas ausente', semArvore]]) {
    await assert.rejects(montarCopiaAnotada(PDFLib, bytes, [MARCAS[2]], { viewport: () => ({ convertToPdfPoint: (x, y) => [x, y] }) }),
      (e) => e instanceof ErroCopiaAnotada && e.message === MENSAGENS_COPIA.leitura && e.detalhe.length > 10, rotulo);
  }
  await assert.rejects(copiar(documento(), [{ ...MARCAS[2], x: Number.NaN }]),
    (e) => e instanceof ErroCopiaAnotada && e.message === MENSAGENS_COPIA.coordenada);
});

test('números com duas casas no máximo, e a assinatura reconhecida pelos bytes', () => {
  for (const [n, texto] of [[1, '1'], [0.1 + 0.2, '0.3'], [-0.001, '0'], [72.125, '72.13'], [1e-9, '0'], [841.889999, '841.89'], [-3.5, '-3.5']]) {
    assert.equal(numeroPdf(n), texto, String(n));
  }
  assert.throws(() => numeroPdf(Infinity), ErroCopiaAnotada);
  assert.equal(temAssinatura(Buffer.from('%PDF /ByteRange [0 1 2 3]')), true);
  assert.equal(temAssinatura(Buffer.from('%PDF /ByteRang e BBByteRangx')), false);
});

test('a cópia anotada de um PDF assinado passa no qpdf e o pdfsig diz que a assinatura não vale mais', async () => {
  const { criarOficina } = await import('../fixtures/pfx-openssl.js');
  const { abrirPfx } = await import('../assinatura/pfx.js');
  const { assinarComPerfil, perfilPorId } = await import('../assinatura/perfis.js');
  const oficina = criarOficina();
  const pasta = mkdtempSync(join(tmpdir(), 'anot-assinado-'));
  try {
    const fulano = await abrirPfx(oficina.pfx({ outros: ['intermediaria', 'raiz'] }), 'segredo');
    const assinado = (await assinarComPerfil(perfilPorId('pdf-pades'), { nome: 'a.pdf', bytes: documento() }, fulano,
      { agora: new Date('2026-12-14T15:30:00Z') })).bytes;
    assert.equal(temAssinatura(assinado), true);
    const copia = await copiar(assinado, [MARCAS[0]]);
    writeFileSync(join(pasta, 'assinado.pdf'), assinado);
    writeFileSync(join(pasta, 'copia.pdf'), copia);
    const check = spawnSync('qpdf', ['--check', join(pasta, 'copia.pdf')], { encoding: 'utf8' });
    assert.equal(check.status, 0, check.stdout + check.stderr);
    const sig = (nome) => spawnSync('pdfsig', ['-nocert', join(pasta, nome)], { encoding: 'utf8' }).stdout;
    assert.match(sig('assinado.pdf'), /Signature Validation: Signature is Valid/);
    const naCopia = sig('copia.pdf');
    assert.match(naCopia, /Signature #1/);
    assert.doesNotMatch(naCopia, /Signature is Valid/);
  } finally {
    oficina.fechar();
    rmSync(pasta, { recursive: true, force: true });
  }
});
