// The find bar's benchmark in the real web view (WebKitGTK, the test build
// of the host): the rendering library's own text reading of a 500-page PDF,
// the first search (every page text read), another query and the first one
// again, and the longest gap between animation frames while reading.
// Needs the native build (bash scripts/build-native.sh) and a display.
//
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/pdf-busca/webkit.js
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { garantirTela } from '../startup/comum.js';
import { RAIZ } from '../../tests/host/programa.js';
import { codigoMedicao, documento, LINHAS, PAGINAS } from './comum.js';

garantirTela(fileURLToPath(import.meta.url));

const bytes = Buffer.from(await documento());
const ENTRADA = `${codigoMedicao('.')}
const saida = {};
try {
  (await carregarPdfJs()).GlobalWorkerOptions.workerSrc = new URL('pdf.worker.min.js', document.baseURI).href;
  const d = ${JSON.stringify(bytes.toString('base64'))};
  saida.proprio = await window.bench.pdfjs(d);
  Object.assign(saida, await window.bench.busca(d));
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
console.info('resultado: ' + JSON.stringify(saida));
`;

const pasta = mkdtempSync(join(tmpdir(), 'bench-busca-webkit-'));
try {
  const r = await resultadoDePagina(pasta, ENTRADA, { arquivos: [join(RAIZ, 'dist', 'web', 'js', 'pdf.worker.min.js')], ms: 600000 });
  if (r.falha) throw new Error(r.falha);
  const f = (ms) => `${ms.toFixed(0)} ms`;
  console.log(`WebKitGTK (página de teste do hospedeiro), PDF de ${PAGINAS} páginas, ${LINHAS} linhas por página`);
  console.log(`leitura de texto da biblioteca, todas as páginas:  ${f(r.proprio)}`);
  console.log(`primeira busca até o primeiro resultado:           ${f(r.primeira)} (${(r.primeira / r.proprio).toFixed(2)}×; contador "${r.contador}")`);
  console.log(`outra consulta (2500 achados):                     ${f(r.outra)}`);
  console.log(`a primeira consulta de novo (2500 achados):        ${f(r.repetida)}`);
  console.log(`"Lendo n/${PAGINAS}" mostrados: ${r.lendo}; maior intervalo entre quadros durante a leitura: ${f(r.maiorIntervalo)}`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
