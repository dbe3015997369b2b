// Analysis and conversion tools of the browser PDF tools module in chromium,
// next to poppler and Ghostscript doing comparable work on the same files:
// pages to JPEG at 150 dpi (100 A4 pages), redaction of a 100-page text PDF
// with a CPF on every page (pages drawn at 144 dpi), size reduction of a
// scanned PDF of about 50 MB, and the comparison of two 300-page versions.
// Prints the median of three runs and the page's JS heap before and after.
//   node bench/pdf-ferramentas/analise.js [ferramenta…]   (after npm run build:web)
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { PDFDocument, PDFName, PDFRawStream, StandardFonts } from 'pdf-lib';
import { abrirNavegador, abrirPagina, servirWeb } from '../../tests/harness/navegador.js';
import { medir } from '../medida.js';

const so = process.argv.slice(2);
const quer = (slug) => !so.length || so.includes(slug);
const pasta = mkdtempSync(join(tmpdir(), 'bench-analise-'));

async function pdfDeTexto(n, linha) {
  const doc = await PDFDocument.create();
  const fonte = await doc.embedFont(StandardFonts.Helvetica);
  for (let i = 0; i < n; i++) {
    const p = doc.addPage([595.28, 841.89]);
    for (let l = 0; l < 20; l++) p.drawText(linha(i, l), { x: 56, y: 780 - l * 30, size: 11, font: fonte });
  }
  return Buffer.from(await doc.save());
}

/** About `mb` MB of scanned pages: 1240 × 1754 RGB pictures with grain, Flate-compressed. */
async function pdfDigitalizado(mb) {
  const doc = await PDFDocument.create();
  const w = 1240;
  const h = 1754;
  let s = 1;
  let total = 0;
  while (total < mb * 1048576) {
    const px = Buffer.alloc(w * h * 3);
    for (let i = 0; i < px.length; i++) {
      s = (s * 1103515245 + 12345) & 0x7fffffff;
      px[i] = 200 + (s % 40);
    }
    const dados = deflateSync(px, { level: 1 });
    total += dados.length;
    const ref = doc.context.register(PDFRawStream.of(doc.context.obj({
      Type: 'XObject', Subtype: 'Image', Width: w, Height: h, ColorSpace: 'DeviceRGB', BitsPerComponent: 8, Filter: 'FlateDecode',
    }), dados));
    const p = doc.addPage([595.28, 841.89]);
    p.node.set(PDFName.of('Resources'), doc.context.obj({ XObject: { Im: ref } }));
    p.node.set(PDFName.of('Contents'), doc.context.register(doc.context.stream('q 595.28 0 0 841.89 0 0 cm /Im Do Q')));
  }
  return Buffer.from(await doc.save());
}

const arquivos = {
  'cem.pdf': await pdfDeTexto(100, (i, l) => `Página ${i + 1}, linha ${l + 1}: Excelentíssimo Senhor Doutor Juiz de Direito.`),
  'cpf.pdf': await pdfDeTexto(100, (i, l) => (l === 5 ? `Autor inscrito no CPF 123.456.789-${String(i % 100).padStart(2, '0')}.` : `Página ${i + 1}, linha ${l + 1}: texto da petição.`)),
  // Ten paragraphs of two lines on each page: 3,000 per version, the largest comparison allowed.
  'v1.pdf': await pdfDeTexto(300, (i, l) => (l % 2 ? 'o autor requer a citação.' : `Parágrafo ${i * 10 + l / 2} da versão, em que`)),
  'v2.pdf': await pdfDeTexto(300, (i, l) => (l % 2 ? `o autor requer a ${(i * 10 + (l - 1) / 2) % 37 === 0 ? 'intimação' : 'citação'}.` : `Parágrafo ${i * 10 + l / 2} da versão, em que`)),
  'scan.pdf': quer('comprimir') ? await pdfDigitalizado(50) : Buffer.alloc(0),
};
for (const [nome, bytes] of Object.entries(arquivos)) writeFileSync(join(pasta, nome), bytes);
const em = (n) => join(pasta, n);

const externos = {
  'pdf-imagens': await medir(() => execFileSync('pdftoppm', ['-r', '150', '-jpeg', em('cem.pdf'), join(pasta, 'p')]), 3),
  tarjar: await medir(() => execFileSync('pdftoppm', ['-r', '144', '-jpeg', em('cpf.pdf'), join(pasta, 't')]), 3),
};
let gsTamanho = null;
if (spawnSync('which', ['gs']).status === 0) {
  externos.comprimir = await medir(() => execFileSync('gs', ['-q', '-dBATCH', '-dNOPAUSE', '-sDEVICE=pdfwrite', '-dPDFSETTINGS=/ebook', `-sOutputFile=${em('gs.pdf')}`, em('scan.pdf')]), 1);
  gsTamanho = statSync(em('gs.pdf')).size;
}

const servidor = await servirWeb({
  extras: {
    '/bench.html': { corpo: '<!doctype html><meta charset="utf-8"><script src="/pdf-modulo/corvalindo-pdf.js" data-crvl-vendor="/pdf-modulo/vendor/"></script>' },
    ...Object.fromEntries(Object.entries(arquivos).map(([n, b]) => [`/${n}`, { tipo: 'application/pdf', corpo: b }])),
  },
});
const navegador = await abrirNavegador();
const pagina = await abrirPagina(navegador, `${servidor.url}/bench.html`);
await pagina.waitForFunction(() => window.CorvalindoPdf);
const cdp = await pagina.context().newCDPSession(pagina);
const heap = async () => {
  await cdp.send('HeapProfiler.collectGarbage');
  return (await pagina.evaluate(() => performance.memory.usedJSHeapSize)) / 1048576;
};

const rodar = (slug, nomes, valores) => pagina.evaluate(async ({ slug, nomes, valores }) => {
  const files = [];
  for (const nome of nomes) files.push(new File([await (await fetch(`/${nome}`)).blob()], nome, { type: 'application/pdf' }));
  window.CorvalindoPdf.abrir(slug);
  const dt = new DataTransfer();
  for (const f of files) dt.items.add(f);
  document.querySelector('.crvl-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  for (const [k, v] of Object.entries(valores)) document.getElementById(`crvl-op-${k}`).value = v;
  const msg = document.querySelector('.crvl-msg');
  const t0 = performance.now();
  document.querySelector('.crvl-btn-run').click();
  while (!msg.classList.contains('ok') && !msg.classList.contains('er')) await new Promise((ok) => setTimeout(ok, 5));
  const ms = performance.now() - t0;
  const a = document.querySelector('.crvl-resultados a');
  return { ms, resultado: msg.textContent, link: a?.textContent, tamanho: a ? (await (await fetch(a.href)).blob()).size : 0 };
}, { slug, nomes, valores });

const casos = [
  ['pdf-imagens', ['cem.pdf'], { dpi: '150' }, '100 páginas A4, 150 dpi', 'pdftoppm -r 150 -jpeg'],
  ['tarjar', ['cpf.pdf'], { termos: '' }, '100 páginas, 1 CPF em cada', 'pdftoppm -r 144 -jpeg'],
  ['comprimir', ['scan.pdf'], { nivel: 'medio' }, `digitalizado de ${(arquivos['scan.pdf'].length / 1048576).toFixed(0)} MB`, 'gs /ebook'],
  ['comparar', ['v1.pdf', 'v2.pdf'], {}, '2 × 300 páginas', '—'],
];
console.log(`Chromium ${navegador.version()}`);
console.log('ferramenta    trabalho                        módulo (ms)  externo (ms)  razão  heap antes/depois (MB)  resultado');
for (const [slug, nomes, valores, trabalho, externo] of casos.filter(([slug]) => quer(slug))) {
  const antes = await heap();
  const tempos = [];
  let ultimo;
  for (let i = 0; i < (slug === 'comprimir' ? 1 : 3); i++) {
    ultimo = await rodar(slug, nomes, valores);
    if (!ultimo.resultado.startsWith('Pronto')) throw new Error(`${slug}: ${ultimo.resultado}`);
    tempos.push(ultimo.ms);
  }
  tempos.sort((x, y) => x - y);
  const ms = tempos[Math.floor(tempos.length / 2)];
  const depois = await heap();
  const q = externos[slug];
  const extra = slug === 'comprimir' && gsTamanho ? ` (gs: ${(gsTamanho / 1048576).toFixed(1)} MB; razão de tamanho ${(ultimo.tamanho / gsTamanho).toFixed(2)})` : '';
  console.log(`${slug.padEnd(13)} ${trabalho.padEnd(31)} ${ms.toFixed(0).padStart(11)}  ${(q ? q.toFixed(0) : '—').padStart(12)}  ${(q ? (ms / q).toFixed(1) : '—').padStart(5)}  ${`${antes.toFixed(0)} / ${depois.toFixed(0)}`.padStart(22)}  ${ultimo.link ?? ultimo.resultado}${extra}  [${externo}]`);
}
await navegador.close();
await servidor.fechar();
rmSync(pasta, { recursive: true, force: true });
