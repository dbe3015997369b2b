// Page tools of the browser PDF tools module in chromium, next to qpdf doing
// the same work on the same files: joining four copies of a 500-page PDF,
// splitting a 1,000-page PDF into single pages, and stamping sheet numbers
// on its 1,000 pages. Each tool runs through the dialog (click to "Pronto");
// the message line's updates during the run are counted, so a run that
// never lets the page repaint shows as 1 update.
//   node bench/pdf-ferramentas/ferramentas.js   (after npm run build:web)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { abrirNavegador, abrirPagina, servirWeb } from '../../tests/harness/navegador.js';
import { medir } from '../medida.js';

const pasta = mkdtempSync(join(tmpdir(), 'bench-ferramentas-'));

/** A PDF of `n` A4 pages, each with a few lines of text in its own content stream. */
async function pdfDePaginas(n) {
  const doc = await PDFDocument.create();
  const fonte = await doc.embedFont(StandardFonts.Helvetica);
  for (let i = 0; i < n; i++) {
    const p = doc.addPage([595.28, 841.89]);
    for (let l = 0; l < 20; l++) p.drawText(`Página ${i + 1}, linha ${l + 1}: Excelentíssimo Senhor Doutor Juiz de Direito.`, { x: 56, y: 780 - l * 30, size: 11, font: fonte });
  }
  return doc.save();
}

const quinhentas = await pdfDePaginas(500);
const mil = await pdfDePaginas(1000);
const a = join(pasta, 'quinhentas.pdf');
const b = join(pasta, 'mil.pdf');
writeFileSync(a, quinhentas);
writeFileSync(b, mil);
const carimbo = join(pasta, 'carimbo.pdf');
{
  const doc = await PDFDocument.create();
  const p = doc.addPage([595.28, 841.89]);
  p.drawText('Fls. 1', { x: 520, y: 20, size: 11, font: await doc.embedFont(StandardFonts.HelveticaBold) });
  writeFileSync(carimbo, await doc.save());
}

const qpdf = (...args) => () => execFileSync('qpdf', args, { stdio: 'ignore' });
const partes = join(pasta, 'partes');
const tempoQpdf = {
  juntar: await medir(qpdf('--empty', '--pages', a, a, a, a, '--', join(pasta, 'q-juntado.pdf')), 3),
  dividir: await medir(() => {
    rmSync(partes, { recursive: true, force: true });
    execFileSync('mkdir', ['-p', partes]);
    qpdf('--split-pages', b, join(partes, 'parte-%d.pdf'))();
  }, 3),
  'numerar-folhas': await medir(qpdf(b, '--overlay', carimbo, '--repeat=1', '--', join(pasta, 'q-carimbado.pdf')), 3),
};
const qpdfPartes = readdirSync(partes).length;

const servidor = await servirWeb({
  extras: {
    '/bench.html': { corpo: '<!doctype html><meta charset="utf-8"><link rel="stylesheet" href="/pdf-modulo/corvalindo-pdf.css"><script src="/pdf-modulo/corvalindo-pdf.js" data-crvl-vendor="/pdf-modulo/vendor/"></script>' },
    '/quinhentas.pdf': { tipo: 'application/pdf', corpo: Buffer.from(quinhentas) },
    '/mil.pdf': { tipo: 'application/pdf', corpo: Buffer.from(mil) },
  },
});
const navegador = await abrirNavegador();
const pagina = await abrirPagina(navegador, `${servidor.url}/bench.html`);
await pagina.waitForFunction(() => window.CorvalindoPdf);

/** One run of `slug` on the named files through the dialog: {ms, mensagens, resultado}. */
const rodar = (slug, arquivos, valores) => pagina.evaluate(async ({ slug, arquivos, valores }) => {
  const files = [];
  for (const nome of arquivos) files.push(new File([await (await fetch(`/${nome}`)).blob()], nome, { type: 'application/pdf' }));
  window.CorvalindoPdf.abrir(slug);
  const dt = new DataTransfer();
  for (const f of files) dt.items.add(f);
  document.querySelector('.crvl-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  for (const [k, v] of Object.entries(valores)) document.getElementById(`crvl-op-${k}`).value = v;
  const msg = document.querySelector('.crvl-msg');
  const vistas = [];
  const observador = new MutationObserver(() => vistas.push(msg.textContent));
  observador.observe(msg, { childList: true, characterData: true, subtree: true });
  // Repaints during the run: animation frames that came.
  let quadros = 0;
  let ligado = true;
  const contar = () => { if (!ligado) return; quadros++; requestAnimationFrame(contar); };
  requestAnimationFrame(contar);
  const t0 = performance.now();
  document.querySelector('.crvl-btn-run').click();
  while (!msg.classList.contains('ok') && !msg.classList.contains('er')) await new Promise((ok) => setTimeout(ok, 5));
  const ms = performance.now() - t0;
  ligado = false;
  observador.disconnect();
  return { ms, mensagens: new Set(vistas).size, quadros, resultado: msg.textContent, link: document.querySelector('.crvl-resultados a')?.textContent };
}, { slug, arquivos, valores });

const casos = [
  ['juntar', ['quinhentas.pdf', 'quinhentas.pdf', 'quinhentas.pdf', 'quinhentas.pdf'], {}, '4 × 500 páginas'],
  ['dividir', ['mil.pdf'], { n: '1' }, '1.000 páginas em 1.000 arquivos'],
  ['numerar-folhas', ['mil.pdf'], { formato: 'fls-total' }, '1.000 páginas'],
];
console.log(`Chromium ${navegador.version()}; qpdf ${execFileSync('qpdf', ['--version']).toString().split('\n')[0]} (${qpdfPartes} partes no dividir)`);
console.log('ferramenta        trabalho                          módulo (ms)  qpdf (ms)  razão  atualizações da mensagem  quadros');
for (const [slug, arquivos, valores, trabalho] of casos) {
  const tempos = [];
  let ultimo;
  for (let i = 0; i < 3; i++) {
    ultimo = await rodar(slug, arquivos, valores);
    if (!ultimo.resultado.startsWith('Pronto')) throw new Error(`${slug}: ${ultimo.resultado}`);
    tempos.push(ultimo.ms);
  }
  tempos.sort((x, y) => x - y);
  const ms = tempos[1];
  const q = tempoQpdf[slug];
  console.log(`${slug.padEnd(17)} ${trabalho.padEnd(33)} ${ms.toFixed(0).padStart(11)}  ${q.toFixed(0).padStart(9)}  ${(ms / q).toFixed(1).padStart(5)}  ${String(ultimo.mensagens).padStart(24)}  ${String(ultimo.quadros).padStart(7)}   ${ultimo.link}`);
}
void performance;
await navegador.close();
await servidor.fechar();
rmSync(pasta, { recursive: true, force: true });
