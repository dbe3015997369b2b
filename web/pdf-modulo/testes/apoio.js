// Test material of the tools module in Node: pdf-lib and JSZip as the
// globals the module expects, fixtures whose pages are told apart by their
// width, and the poppler and qpdf views of an output.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import * as PDFLib from 'pdf-lib';
import JSZip from 'jszip-modulo';
import { CATALOGO, Montador, fluxo } from '../../pdf/leitor-pdf/montador.js';

globalThis.PDFLib ??= PDFLib;
globalThis.JSZip ??= JSZip;

export { PDFLib, JSZip };

/**
 * A PDF whose page i is `larguras[i]` points wide and 300 high. `paginas`
 * may give per page {rotacao, corte: [x, y, w, h], extra: bytes of an
 * unused stream that makes the page heavy}.
 */
export async function pdfDeLarguras(larguras, paginas = []) {
  const doc = await PDFLib.PDFDocument.create();
  larguras.forEach((w, i) => {
    const p = doc.addPage([w, 300]);
    const { rotacao, corte, extra } = paginas[i] ?? {};
    if (rotacao) p.setRotation(PDFLib.degrees(rotacao));
    if (corte) p.setCropBox(...corte);
    if (extra) p.node.set(PDFLib.PDFName.of('CrvlDados'), doc.context.register(doc.context.stream(extra)));
  });
  return doc.save();
}

export const arquivo = (bytes, nome = 'entrada.pdf', tipo = 'application/pdf') => new File([bytes], nome, { type: tipo });

export const bytesDe = async (blob) => new Uint8Array(await blob.arrayBuffer());

let pasta;
let contador = 0;
/** Writes the bytes to a throw-away file and answers its path. */
export function gravarTemp(bytes, nome = 'saida.pdf') {
  pasta ??= mkdtempSync(join(tmpdir(), 'crvl-modulo-'));
  const caminho = join(pasta, `${++contador}-${nome}`);
  writeFileSync(caminho, bytes);
  return caminho;
}
process.on('exit', () => { if (pasta) rmSync(pasta, { recursive: true, force: true }); });

/** qpdf --check passes without warnings. */
export function qpdfCheck(caminho) {
  const r = spawnSync('qpdf', ['--check', caminho], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`qpdf --check falhou (${r.status}): ${r.stdout}${r.stderr}`);
}

/** Every page's size and rotation as pdfinfo reports them: [{w, h, rot}]. */
export function paginasPdfinfo(caminho) {
  const n = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [caminho], { encoding: 'utf8' }))[1]);
  const saida = execFileSync('pdfinfo', ['-f', '1', '-l', String(n), '-box', caminho], { encoding: 'utf8' });
  const paginas = [];
  for (const m of saida.matchAll(/Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts/g)) paginas[Number(m[1]) - 1] = { w: Number(m[2]), h: Number(m[3]) };
  for (const m of saida.matchAll(/Page\s+(\d+) rot:\s+(\d+)/g)) paginas[Number(m[1]) - 1].rot = Number(m[2]);
  for (const m of saida.matchAll(/Page\s+(\d+) CropBox:\s+([\d.\s-]+)/g)) paginas[Number(m[1]) - 1].crop = m[2].trim().split(/\s+/).map(Number);
  return paginas;
}

/** Checks an output PDF with qpdf and answers its pages as pdfinfo sees them. */
export async function conferirPdf(blobOuBytes, nome) {
  const bytes = blobOuBytes instanceof Uint8Array ? blobOuBytes : await bytesDe(blobOuBytes);
  const caminho = gravarTemp(bytes, nome);
  qpdfCheck(caminho);
  return { caminho, paginas: paginasPdfinfo(caminho) };
}

export const larguras = (paginas) => paginas.map((p) => p.w);

/**
 * A PDF of `n` A4 pages written as office suites write them: each page's
 * text in a Flate stream whose /Length is an object of its own after it,
 * and every tenth page's compressed data ending in a carriage return (the
 * checksum's last byte, tuned by a comment), the byte a reader that looks
 * for "endstream" takes for the line's end.
 */
export function pdfComprimentosIndiretos(n) {
  // Case numbers that vary from line to line, so a page does not compress to nothing.
  const numero = (k) => String((k * 2654435761) % 1e10).padStart(10, '0');
  const m = new Montador();
  const pagina = (i) => 4 + 3 * i;
  m.obj(1, CATALOGO);
  m.obj(2, `<</Type/Pages/Count ${n}/Kids[${Array.from({ length: n }, (_, i) => `${pagina(i)} 0 R`).join(' ')}]>>`);
  m.obj(3, '<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>');
  for (let i = 0; i < n; i++) {
    let dados;
    for (let k = 0; ; k++) {
      const linhas = Array.from({ length: 30 }, (_, l) => `BT /F1 11 Tf 60 ${780 - l * 24} Td (Folha ${i + 1}, linha ${l + 1}: processo ${numero(i * 30 + l)}.) Tj ET`);
      dados = deflateSync(Buffer.from(`${linhas.join('\n')}\n% ${'a'.repeat(k)}\n`, 'latin1'));
      if (i % 10 || dados.at(-1) === 0x0d) break;
    }
    m.obj(pagina(i), `<</Type/Page/Parent 2 0 R/MediaBox[0 0 595.28 841.89]/Resources<</Font<</F1 3 0 R>>>>/Contents ${pagina(i) + 1} 0 R>>`);
    m.obj(pagina(i) + 1, fluxo(`<</Filter/FlateDecode/Length ${pagina(i) + 2} 0 R>>`, dados));
    m.obj(pagina(i) + 2, String(dados.length));
  }
  return m.tabela(`<</Size ${pagina(n)}/Root 1 0 R>>`).bytes();
}

let fixtures = null;
/**
 * The fixtures of testes/gerar-fixtures.py, written once per test process:
 * {manifesto, ler(nome) → bytes}; the LibreOffice form is the committed file.
 */
export function fixturesDeFormulario() {
  if (!fixtures) {
    const destino = gravarTemp(Buffer.alloc(0), 'fixtures');
    rmSync(destino);
    execFileSync('/usr/bin/python3', [new URL('./gerar-fixtures.py', import.meta.url).pathname, destino]);
    const ler = (nome) => readFileSync(nome === 'formulario-libreoffice.pdf' ? new URL(`./${nome}`, import.meta.url) : join(destino, nome));
    fixtures = { manifesto: JSON.parse(readFileSync(join(destino, 'manifesto.json'), 'utf8')), ler };
  }
  return fixtures;
}
