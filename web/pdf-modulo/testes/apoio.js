// Test material of the tools module in Node: pdf-lib and JSZip as the
// globals the module expects, fixtures whose pages are told apart by their
// width, and the poppler and qpdf views of an output.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import * as PDFLib from 'pdf-lib';
import JSZip from 'jszip-modulo';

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
