// Test support (Node): PDF pages for the free-space finder, and what poppler
// makes of them. A LibreOffice page of dense text, then pages written by
// hand (a picture, a form widget, a hidden and a visible annotation, a page
// turned by qpdf, a cropped page), joined and rotated by qpdf; the 50 dpi
// grey raster of `pdftoppm` and the word boxes of `pdftotext -bbox-layout`.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import pako from 'pako';
import { Montador, fluxo } from '../leitor-pdf/montador.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
export const CARTA_LIBREOFFICE = join(AQUI, '..', 'fixtures', 'pdf', 'carta-libreoffice.pdf');

/** Content drawing `n` lines of Helvetica from (x, y) down, 14 pt apart. */
export function linhas(n, x = 72, y = 760, texto = (i) => `Linha ${i + 1}: clausula de teste do contrato de honorarios advocaticios.`) {
  let t = `BT /F1 11 Tf ${x} ${y} Td 14 TL`;
  for (let i = 0; i < n; i++) t += ` (${texto(i)}) Tj T*`;
  return `${t} ET`;
}

// an RGB gradient picture of 64 × 48 pixels, dark enough to be content everywhere
function figura() {
  const dados = new Uint8Array(64 * 48 * 3);
  for (let y = 0; y < 48; y++) {
    for (let x = 0; x < 64; x++) {
      const i = (y * 64 + x) * 3;
      dados[i] = x * 3;
      dados[i + 1] = 60 + y * 2;
      dados[i + 2] = 180 - x;
    }
  }
  const z = pako.deflate(dados);
  return fluxo(`<</Type/XObject/Subtype/Image/Width 64/Height 48/ColorSpace/DeviceRGB/BitsPerComponent 8/Filter/FlateDecode/Length ${z.length}>>`, z);
}

const quadrado = (w, h) => fluxo(`<</Type/XObject/Subtype/Form/BBox[0 0 ${w} ${h}]/Length 40>>`, `0.1 0.1 0.1 rg 0 0 ${w} ${h} re f`.padEnd(40, ' '));

/**
 * Five pages written by hand: 1 a picture under a caption, 2 a text field
 * widget with its appearance, 3 a hidden annotation beside a visible one,
 * 4 text (turned by qpdf later), 5 text with a CropBox cutting part of it.
 */
export function paginasMao() {
  const m = new Montador('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n');
  const conteudos = [
    `${linhas(2)} q 300 0 0 200 150 400 cm /Im1 Do Q`,
    `${linhas(3)} BT /F1 10 Tf 72 700 Td (Nome do cliente:) Tj ET`,
    linhas(4),
    linhas(30),
    linhas(50, 20, 820),
  ];
  const paginas = [
    '/Resources<</Font<</F1 4 0 R>>/XObject<</Im1 30 0 R>>>>',
    '/Annots[40 0 R]',
    '/Annots[50 0 R 51 0 R]',
    '',
    '/CropBox[50 100 500 700]',
  ];
  m.obj(1, '<</Type/Catalog/Pages 2 0 R/AcroForm<</Fields[40 0 R]/DA(/Helv 0 Tf 0 g)/DR<</Font<</Helv 4 0 R>>>>>>>>');
  m.obj(2, `<</Type/Pages/Kids[${paginas.map((_, i) => `${10 + i} 0 R`).join(' ')}]/Count ${paginas.length}/MediaBox[0 0 595 842]>>`);
  m.obj(4, '<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>');
  paginas.forEach((extra, i) => {
    const recursos = extra.startsWith('/Resources') ? '' : '/Resources<</Font<</F1 4 0 R>>>>';
    m.obj(10 + i, `<</Type/Page/Parent 2 0 R${recursos}/Contents ${20 + i} 0 R${extra}>>`);
    m.obj(20 + i, fluxo(`<</Length ${conteudos[i].length}>>`, conteudos[i]));
  });
  m.obj(30, figura());
  const ap = 'q 0 0 0 RG 1 w 0.5 0.5 227 29 re S Q BT /Helv 12 Tf 0 g 4 9 Td (Maria da Silva) Tj ET';
  m.obj(40, '<</Type/Annot/Subtype/Widget/FT/Tx/T(cliente)/V(Maria da Silva)/Rect[72 640 300 670]/F 4/P 11 0 R/DA(/Helv 12 Tf 0 g)/AP<</N 41 0 R>>>>');
  m.obj(41, fluxo(`<</Type/XObject/Subtype/Form/BBox[0 0 228 30]/Resources<</Font<</Helv 4 0 R>>>>/Length ${ap.length}>>`, ap));
  m.obj(50, '<</Type/Annot/Subtype/Square/Rect[100 100 400 300]/F 2/C[0 0 0]/AP<</N 52 0 R>>>>');
  m.obj(51, '<</Type/Annot/Subtype/Square/Rect[350 450 500 560]/F 4/C[0 0 0]/AP<</N 53 0 R>>>>');
  m.obj(52, quadrado(300, 200));
  m.obj(53, quadrado(150, 110));
  return m.tabela('<</Size 54/Root 1 0 R>>').bytes();
}

/** Runs `fn(pasta)` with a temporary folder removed afterwards. */
export function emPasta(fn) {
  const pasta = mkdtempSync(join(tmpdir(), 'crvl-espaco-'));
  try {
    return fn(pasta);
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
}

/**
 * The six fixture pages in one file: the LibreOffice letter's first page,
 * then the hand pages of `paginasMao`, page 5 turned 90° by qpdf.
 * @returns {Buffer}
 */
export function documentoAnalise() {
  return emPasta((pasta) => {
    const mao = join(pasta, 'mao.pdf');
    const saida = join(pasta, 'saida.pdf');
    writeFileSync(mao, paginasMao());
    execFileSync('qpdf', ['--empty', '--pages', CARTA_LIBREOFFICE, '1', mao, '1-5', '--', saida]);
    const girada = join(pasta, 'girada.pdf');
    execFileSync('qpdf', ['--rotate=+90:5', saida, girada]);
    return readFileSync(girada);
  });
}

/** Hands `bytes` to a poppler tool as a file: fn(path). */
export const comoArquivo = (bytes, fn) => emPasta((pasta) => {
  const arquivo = join(pasta, 'doc.pdf');
  writeFileSync(arquivo, bytes);
  return fn(arquivo);
});

/** The 50 dpi grey raster of page `n` by pdftoppm: {largura, altura, cinza}. */
export function rasterPoppler(bytes, n, dpi = 50) {
  return comoArquivo(bytes, (arquivo) => {
    const pgm = execFileSync('pdftoppm', ['-r', String(dpi), '-gray', '-cropbox', '-f', String(n), '-l', String(n), arquivo], { maxBuffer: 1 << 28 });
    // binary PGM: "P5 w h max" then one byte a pixel
    const cabeca = /^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(pgm.subarray(0, 64).toString('latin1'));
    const [todo, w, h] = cabeca;
    return { largura: Number(w), altura: Number(h), cinza: pgm.subarray(todo.length) };
  });
}

/** The word boxes of page `n` by pdftotext, in points from the top-left of the visible box: [{palavra, x0, y0, x1, y1}]. */
export function palavrasPoppler(bytes, n) {
  return comoArquivo(bytes, (arquivo) => {
    const html = execFileSync('pdftotext', ['-bbox-layout', '-cropbox', '-f', String(n), '-l', String(n), arquivo, '-'], { maxBuffer: 1 << 26 }).toString();
    const palavras = [];
    for (const m of html.matchAll(/<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)<\/word>/g)) {
      palavras.push({ palavra: m[5], x0: Number(m[1]), y0: Number(m[2]), x1: Number(m[3]), y1: Number(m[4]) });
    }
    return palavras;
  });
}

/** Content covering a whole 595 × 842 page in black. */
export const CHEIA = '0 g 0 0 595 842 re f';

/**
 * A document written by hand with one page per content (Helvetica as F1),
 * each with `dicionario(i)` added to its page dictionary (a /Rotate, a
 * /MediaBox…); the page tree's MediaBox is `midia`.
 */
export function documentoPaginas(conteudos, { midia = [0, 0, 595, 842], dicionario = () => '' } = {}) {
  const m = new Montador('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n');
  const n = conteudos.length;
  m.obj(1, '<</Type/Catalog/Pages 2 0 R>>');
  m.obj(2, `<</Type/Pages/Kids[${conteudos.map((_, i) => `${10 + 2 * i} 0 R`).join(' ')}]/Count ${n}/MediaBox[${midia.join(' ')}]>>`);
  m.obj(4, '<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>');
  conteudos.forEach((c, i) => {
    m.obj(10 + 2 * i, `<</Type/Page/Parent 2 0 R/Resources<</Font<</F1 4 0 R>>>>/Contents ${11 + 2 * i} 0 R${dicionario(i)}>>`);
    m.obj(11 + 2 * i, fluxo(`<</Length ${c.length}>>`, c));
  });
  return m.tabela(`<</Size ${11 + 2 * n}/Root 1 0 R>>`).bytes();
}

/** The grey raster of page `n` at 72 dpi (one pixel a point, the page as displayed): {largura, altura, cinza}. */
export const raster72 = (bytes, n = 1) => rasterPoppler(bytes, n, 72);
