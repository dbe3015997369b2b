// The annotated copy and the marks' zoom in the real web view (WebKitGTK,
// the test build of the host), on a 300-page PDF of about 20 MB (a picture
// and a few lines of text per page) with 100 marks on 30 pages, 50 of them
// on page 1: the time to build the copy (gerarPdf) and to write it to disk
// through the host, next to `qpdf <in> <out>` (a full rewrite of the same
// file); the time to draw every mark again; and, while zooming, the script
// time of one zoom step of the viewer and of the marks' own rescale.
// Goals: the copy within 3× of qpdf's rewrite; the marks' part of a zoom
// step well under 16 ms (one transform per page, no work per mark).
// Needs the native build (bash scripts/build-native.sh) and a display.
//
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/pdf-anotacoes/webkit.js
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { performance } from 'node:perf_hooks';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { RAIZ } from '../../tests/host/programa.js';
import { mediana } from '../medida.js';

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url)], { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const PAGINAS = 300;
const LADO_IMAGEM = 150; // 150 × 150 RGB, 67.5 KB a page, uncompressed
const EXECUCOES = 3;

// A PDF with one classic table: per page a picture, two lines of text and its content stream.
function documento() {
  const partes = [Buffer.from('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n', 'latin1')];
  let tamanho = partes[0].length;
  const offsets = [];
  const obj = (n, corpo) => {
    offsets[n] = tamanho;
    const b = Buffer.concat([Buffer.from(`${n} 0 obj\n`), Buffer.isBuffer(corpo) ? corpo : Buffer.from(corpo, 'latin1'), Buffer.from('\nendobj\n')]);
    partes.push(b);
    tamanho += b.length;
  };
  const kids = Array.from({ length: PAGINAS }, (_, i) => `${4 + 3 * i} 0 R`).join(' ');
  obj(1, '<</Type/Catalog/Pages 2 0 R>>');
  obj(2, `<</Type/Pages/Kids[${kids}]/Count ${PAGINAS}/MediaBox[0 0 595 842]>>`);
  obj(3, '<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>');
  let semente = 7;
  for (let i = 0; i < PAGINAS; i++) {
    const pixels = Buffer.alloc(LADO_IMAGEM * LADO_IMAGEM * 3);
    for (let k = 0; k < pixels.length; k++) {
      semente = (semente * 1103515245 + 12345) & 0x7fffffff;
      pixels[k] = 160 + (semente >> 24);
    }
    const texto = `q 451 0 0 451 72 300 cm /Im0 Do Q BT /F1 14 Tf 72 780 Td (Pagina ${i + 1}: primeira linha) Tj 0 -20 Td (segunda linha do documento) Tj ET`;
    obj(4 + 3 * i, `<</Type/Page/Parent 2 0 R/Resources<</Font<</F1 3 0 R>>/XObject<</Im0 ${5 + 3 * i} 0 R>>>>/Contents ${6 + 3 * i} 0 R>>`);
    obj(5 + 3 * i, Buffer.concat([Buffer.from(`<</Type/XObject/Subtype/Image/Width ${LADO_IMAGEM}/Height ${LADO_IMAGEM}/ColorSpace/DeviceRGB/BitsPerComponent 8/Length ${pixels.length}>>\nstream\n`), pixels, Buffer.from('\nendstream')]));
    obj(6 + 3 * i, `<</Length ${texto.length}>>\nstream\n${texto}\nendstream`);
  }
  const total = 4 + 3 * PAGINAS;
  let xref = `xref\n0 ${total}\n0000000000 65535 f \n`;
  for (let n = 1; n < total; n++) xref += `${String(offsets[n]).padStart(10, '0')} 00000 n \n`;
  partes.push(Buffer.from(`${xref}trailer\n<</Size ${total}/Root 1 0 R>>\nstartxref\n${tamanho}\n%%EOF\n`));
  return Buffer.concat(partes);
}

const pasta = mkdtempSync(join(tmpdir(), 'bench-anotacoes-'));
try {
  const entrada = join(pasta, 'grande.pdf');
  writeFileSync(entrada, documento());
  const qpdf = [];
  for (let i = 0; i < EXECUCOES; i++) {
    const t0 = performance.now();
    execFileSync('qpdf', [entrada, join(pasta, 'qpdf.pdf')]);
    qpdf.push(performance.now() - t0);
  }
  const saida = join(pasta, 'anotado.pdf');

  const ENTRADA = `
import * as PDFLib from 'pdf-lib';
import { hospedeiro } from './web/shared/io.js';
import { VisualizadorPdf } from './web/pdf/visualizador/visualizador.js';
import { Anotacoes } from './web/pdf/anotacoes/anotacoes.js';
import { carregarPdfJs } from './web/shared/pdfjs.js';
globalThis.PDFLib = PDFLib;
const saida = {};
try {
  (await carregarPdfJs()).GlobalWorkerOptions.workerSrc = new URL('pdf.worker.min.js', document.baseURI).href;
  document.body.innerHTML = '<div id="stage" style="position:relative;width:1000px;height:700px;overflow:auto"></div><div id="thumbs" hidden></div>';
  const v = new VisualizadorPdf(document.getElementById('stage'), document.getElementById('thumbs'));
  const anot = new Anotacoes(v, document.getElementById('stage'), async () => null);
  const bytes = new Uint8Array(await (await fetch('grande.pdf')).arrayBuffer());
  await v.abrir(bytes);
  v.definirZoom(1);
  // 100 marks on 30 pages: 50 on page 1 (highlights, strokes and notes), the rest spread.
  const lista = [];
  let id = 0;
  const marca = (pagina, k) => {
    const tipo = ['hl', 'ink', 'nota'][k % 3];
    const y = 40 + (k % 25) * 30;
    if (tipo === 'hl') return { id: ++id, tipo, pagina, cor: '#ffe600', rects: [[72, y, 300, 14], [72, y + 16, 200, 14]] };
    if (tipo === 'ink') return { id: ++id, tipo, pagina, cor: '#e02020', pontos: Array.from({ length: 40 }, (_, j) => [100 + j * 8, y + (j % 5)]) };
    return { id: ++id, tipo, pagina, cor: '#ffe600', x: 450, y, texto: 'Nota ' + k };
  };
  for (let k = 0; k < 50; k++) lista.push(marca(1, k));
  for (let k = 0; k < 50; k++) lista.push(marca(2 + (k % 29) * 10, k));
  anot.restaurar(lista);
  const { fs } = await hospedeiro();
  const copia = [];
  const gravar = [];
  let tamanho = 0;
  for (let i = 0; i < ${EXECUCOES}; i++) {
    const t0 = performance.now();
    const b = await anot.gerarPdf(bytes);
    const t1 = performance.now();
    await fs.writeFile(${JSON.stringify(saida)}, b);
    copia.push(t1 - t0);
    gravar.push(performance.now() - t1);
    tamanho = b.length;
  }
  saida.copia = copia;
  saida.gravar = gravar;
  saida.tamanho = tamanho;
  const redesenhar = [];
  for (let i = 0; i < 20; i++) {
    const t0 = performance.now();
    anot.redesenhar();
    redesenhar.push(performance.now() - t0);
  }
  saida.redesenhar = redesenhar;
  const passo = [];
  const escalar = [];
  const quadros = [];
  for (let i = 0; i < 30; i++) {
    await new Promise((ok) => requestAnimationFrame(ok));
    const t0 = performance.now();
    v.definirZoom(i % 2 ? 1.1 : 1.2);
    passo.push(performance.now() - t0);
    const t1 = performance.now();
    anot.escalar();
    escalar.push(performance.now() - t1);
    const t2 = performance.now();
    void document.getElementById('stage').scrollHeight;
    quadros.push(performance.now() - t2);
  }
  Object.assign(saida, { passo, escalar, quadros, paginas: v.total, marcas: anot.quantas });
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
console.info('resultado: ' + JSON.stringify(saida));
`;
  mkdirSync(join(pasta, 'host'));
  const r = await resultadoDePagina(join(pasta, 'host'), ENTRADA, { arquivos: [entrada, join(RAIZ, 'dist', 'web', 'js', 'pdf.worker.min.js')], ms: 900000 });
  if (r.falha) throw new Error(r.falha);
  const f = (ms) => `${ms.toFixed(1)} ms`;
  const mb = (b) => `${(b / 1048576).toFixed(1)} MB`;
  const copia = mediana(r.copia);
  const gravar = mediana(r.gravar);
  const rq = mediana(qpdf);
  console.log(`WebKitGTK (página de teste do hospedeiro), PDF de ${r.paginas} páginas, ${mb(statSync(entrada).size)}, ${r.marcas} marcas em 30 páginas`);
  console.log(`cópia anotada (gerarPdf):               ${f(copia)}  (cópia de ${mb(r.tamanho)})`);
  console.log(`gravar a cópia no disco pelo hospedeiro: ${f(gravar)}`);
  console.log(`cópia + gravar:                         ${f(copia + gravar)}  (${((copia + gravar) / rq).toFixed(2)}× o qpdf; meta 3×)`);
  console.log(`qpdf <entrada> <saída>:                 ${f(rq)}`);
  console.log(`desenhar de novo as 100 marcas (50 numa página): ${f(mediana(r.redesenhar))}`);
  console.log(`passo de zoom do visualizador (300 páginas, com as marcas): ${f(mediana(r.passo))} mediana, ${f(Math.max(...r.passo))} o pior`);
  console.log(`reescala das marcas num passo de zoom: ${f(mediana(r.escalar))} mediana, ${f(Math.max(...r.escalar))} o pior; leiaute forçado depois: ${f(mediana(r.quadros))}`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
