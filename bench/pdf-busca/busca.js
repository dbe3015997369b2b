// The find bar on a 500-page text PDF (45 lines a page) in chromium: time
// to the first result of a first search (every page text read), of a
// repeated query, next to pdftotext on the same file and to the rendering
// library's own text reading of every page in the same browser; and how
// the counter's "Lendo <n>/<total>" moves (the longest gap between two
// animation frames while reading says whether the page froze).
//
//   node bench/pdf-busca/busca.js
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { performance } from 'node:perf_hooks';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { abrirModuloDeTeste } from '../../tests/harness/navegador.js';
import { mediana } from '../medida.js';

const PAGINAS = 500;
const LINHAS = 45;
const EXECUCOES = 3;
const VISUALIZADOR = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'pdf', 'visualizador');

const ENTRADA = `
import { carregarPdfJs } from '../../shared/pdfjs.js';
import { VisualizadorPdf } from './visualizador.js';
import { BuscaPdf } from './busca.js';
const de64 = (d) => Uint8Array.from(atob(d), (c) => c.charCodeAt(0));
document.body.innerHTML = '<div id="center" style="position:relative;display:flex;width:1000px;height:700px"><div id="stage" style="flex:1;overflow:auto"></div><div id="thumbs" hidden></div></div>';
const v = new VisualizadorPdf(document.getElementById('stage'), document.getElementById('thumbs'));
const busca = new BuscaPdf(v, document.getElementById('center'));
const esperarContador = (pred) => new Promise((ok) => {
  const olhar = () => (pred(busca.contador.textContent) ? ok() : requestAnimationFrame(olhar));
  olhar();
});
window.bench = {
  async pdfjs(d) {
    const lib = await carregarPdfJs();
    const doc = await lib.getDocument({ data: de64(d) }).promise;
    const t0 = performance.now();
    for (let n = 1; n <= doc.numPages; n++) await (await doc.getPage(n)).getTextContent();
    const ms = performance.now() - t0;
    await doc.destroy();
    return ms;
  },
  async busca(d) {
    await v.abrir(de64(d));
    busca.reiniciar();
    busca.abrir();
    const lendo = new Set();
    let maiorIntervalo = 0;
    let ultimo = performance.now();
    let medindo = true;
    const quadro = () => {
      const agora = performance.now();
      maiorIntervalo = Math.max(maiorIntervalo, agora - ultimo);
      ultimo = agora;
      if (/^Lendo/.test(busca.contador.textContent)) lendo.add(busca.contador.textContent);
      if (medindo) requestAnimationFrame(quadro);
    };
    requestAnimationFrame(quadro);
    const t0 = performance.now();
    busca.campo.value = 'acao';
    busca.buscar();
    await esperarContador((t) => /de/.test(t));
    const primeira = performance.now() - t0;
    medindo = false;
    const t1 = performance.now();
    busca.campo.value = 'clausula';
    await busca.buscar();
    const outra = performance.now() - t1;
    const t2 = performance.now();
    busca.campo.value = 'acao';
    await busca.buscar();
    const repetida = performance.now() - t2;
    return { primeira, outra, repetida, contador: busca.contador.textContent, lendo: lendo.size, maiorIntervalo };
  },
};
`;

async function documento() {
  const pdf = await PDFDocument.create();
  const fonte = await pdf.embedFont(StandardFonts.Helvetica);
  for (let p = 1; p <= PAGINAS; p++) {
    const pagina = pdf.addPage([595, 842]);
    for (let l = 0; l < LINHAS; l++) {
      const texto = l % 9 === 0 ? `Página ${p}, linha ${l + 1}: ação de cobrança, cláusula ${l + 1} do contrato.`
        : `Página ${p}, linha ${l + 1}: texto corrido do contrato de honorários advocatícios.`;
      pagina.drawText(texto, { x: 50, y: 800 - l * 17, size: 10, font: fonte });
    }
  }
  return Buffer.from(await pdf.save());
}

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-busca-'));
let modulo;
try {
  const bytes = await documento();
  const arquivo = join(pasta, 'quinhentas.pdf');
  writeFileSync(arquivo, bytes);
  const poppler = [];
  for (let i = 0; i < EXECUCOES; i++) {
    const t0 = performance.now();
    execFileSync('pdftotext', [arquivo, '-'], { maxBuffer: 1 << 28 });
    poppler.push(performance.now() - t0);
  }
  modulo = await abrirModuloDeTeste(ENTRADA, VISUALIZADOR);
  const d = bytes.toString('base64');
  const proprio = [];
  const primeira = [];
  const repetida = [];
  const outra = [];
  let ultimo;
  for (let i = 0; i < EXECUCOES; i++) {
    proprio.push(await modulo.pagina.evaluate((b) => window.bench.pdfjs(b), d));
    ultimo = await modulo.pagina.evaluate((b) => window.bench.busca(b), d);
    primeira.push(ultimo.primeira);
    repetida.push(ultimo.repetida);
    outra.push(ultimo.outra);
  }
  const f = (ms) => `${ms.toFixed(0)} ms`;
  console.log(`PDF de ${PAGINAS} páginas, ${LINHAS} linhas por página (${(bytes.length / 1e6).toFixed(1)} MB), mediana de ${EXECUCOES}`);
  console.log(`pdftotext do arquivo inteiro:                         ${f(mediana(poppler))}`);
  console.log(`leitura de texto da biblioteca, todas as páginas:     ${f(mediana(proprio))}`);
  console.log(`primeira busca até o primeiro resultado:              ${f(mediana(primeira))} (${(mediana(primeira) / mediana(proprio)).toFixed(2)}× a leitura da biblioteca; contador "${ultimo.contador}")`);
  console.log(`outra consulta (textos já lidos, 2500 achados):      ${f(mediana(outra))}`);
  console.log(`a primeira consulta de novo (2500 achados):           ${f(mediana(repetida))}`);
  console.log(`"Lendo n/${PAGINAS}" mostrados: ${ultimo.lendo}; maior intervalo entre quadros durante a leitura: ${f(ultimo.maiorIntervalo)}`);
} finally {
  await modulo?.fechar();
  rmSync(pasta, { recursive: true, force: true });
}
