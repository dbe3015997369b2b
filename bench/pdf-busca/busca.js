// The find bar on a 500-page text PDF (45 lines a page) in chromium: time
// to the first result of a first search (every page text read), of a
// repeated query, next to pdftotext on the same file and to the rendering
// library's own text reading of every page in the same browser; and how
// the counter's "Lendo <n>/<total>" moves (the longest gap between two
// animation frames while reading says whether the page froze).
//
//   node bench/pdf-busca/busca.js   (WebKitGTK: bench/pdf-busca/webkit.js)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { performance } from 'node:perf_hooks';
import { abrirModuloDeTeste } from '../../tests/harness/navegador.js';
import { mediana } from '../medida.js';
import { codigoMedicao, documento, LINHAS, PAGINAS } from './comum.js';

const EXECUCOES = 3;
const VISUALIZADOR = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'pdf', 'visualizador');

const ENTRADA = codigoMedicao('../../..');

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
