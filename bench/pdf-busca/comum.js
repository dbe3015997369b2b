// What the find-bar benchmarks share: the 500-page text PDF (45 lines a
// page) and the page code that times the rendering library's own text
// reading and the find bar's first, other and repeated searches.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { mediana } from '../medida.js';

export const PAGINAS = 500;
export const LINHAS = 45;

/** The page code (the module imports come from `raiz`: the folder holding web/). */
export const codigoMedicao = (raiz) => `
import { carregarPdfJs } from '${raiz}/web/shared/pdfjs.js';
import { VisualizadorPdf } from '${raiz}/web/pdf/visualizador/visualizador.js';
import { BuscaPdf } from '${raiz}/web/pdf/visualizador/busca.js';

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
    const doc = await lib.getDocument({ data: de64(d), isEvalSupported: false, enableXfa: false, verbosity: 0 }).promise;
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
  // A first search of a freshly opened document: the time to its first hit shown and to its last page searched.
  async primeiraEUltima(d, consulta) {
    await v.abrir(de64(d));
    busca.reiniciar();
    busca.abrir();
    const t0 = performance.now();
    busca.campo.value = consulta;
    const fim = busca.buscar();
    await esperarContador((t) => /de/.test(t));
    const primeira = performance.now() - t0;
    await fim;
    return { primeira, ultima: performance.now() - t0, contador: busca.contador.textContent };
  },
}`;

/** The text PDF of `paginas` pages (PAGINAS by default). */
export async function documento(paginas = PAGINAS) {
  const pdf = await PDFDocument.create();
  const fonte = await pdf.embedFont(StandardFonts.Helvetica);
  for (let p = 1; p <= paginas; p++) {
    const pagina = pdf.addPage([595, 842]);
    for (let l = 0; l < LINHAS; l++) {
      const texto = l % 9 === 0 ? `Página ${p}, linha ${l + 1}: ação de cobrança, cláusula ${l + 1} do contrato.`
        : `Página ${p}, linha ${l + 1}: texto corrido do contrato de honorários advocatícios.`;
      pagina.drawText(texto, { x: 50, y: 800 - l * 17, size: 10, font: fonte });
    }
  }
  return Buffer.from(await pdf.save());
}

/** The machine's load over 1, 5 and 15 minutes. */
export const carga = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

/** `pdftotext arquivo - | grep -c palavra` run `vezes` times: the median time in ms and the lines it counted. */
export function tempoPoppler(arquivo, palavra, vezes) {
  const tempos = [];
  let linhas = 0;
  for (let i = 0; i < vezes; i++) {
    const t0 = performance.now();
    linhas = Number(execFileSync('sh', ['-c', 'pdftotext "$1" - | grep -c "$2"', 'sh', arquivo, palavra]).toString().trim());
    tempos.push(performance.now() - t0);
  }
  return { ms: mediana(tempos), linhas };
}
