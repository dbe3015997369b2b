// The find bar's full count in the real web view (WebKitGTK, the test build
// of the host) on the 300-page petition (45 lines a page): from the query
// typed to the counter's final "1 de N" (every page searched, the last hit
// reachable), and to the first hit shown, next to `pdftotext | grep -c` on
// the same file, with the machine's load and cores. Also the rendering
// library's own text reading of every page in the same web view, and the
// first run on its own: the viewer's worker then reads text for the first
// time, the later runs find its code warm.
// Needs the native build (bash scripts/build-native.sh) and a display.
//
//   node bench/pdf-busca/contagem-webkit.js   (starts its own Xvfb when DISPLAY is not set)
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { garantirTela } from '../startup/comum.js';
import { RAIZ } from '../../tests/host/programa.js';
import { mediana } from '../medida.js';
import { carga, codigoMedicao, documento, LINHAS, tempoPoppler } from './comum.js';

garantirTela(fileURLToPath(import.meta.url));

const PAGINAS = 300;
const EXECUCOES = 5;
const CONSULTA = 'acao';
// What grep looks for: the word as the petition writes it.
const PALAVRA = 'ação';

const pasta = mkdtempSync(join(tmpdir(), 'bench-busca-contagem-'));
try {
  const bytes = Buffer.from(await documento(PAGINAS));
  const arquivo = join(pasta, 'peticao.pdf');
  writeFileSync(arquivo, bytes);
  const ENTRADA = `${codigoMedicao('.')}
const saida = { proprio: [], execucoes: [] };
try {
  (await carregarPdfJs()).GlobalWorkerOptions.workerSrc = new URL('pdf.worker.min.js', document.baseURI).href;
  const d = ${JSON.stringify(bytes.toString('base64'))};
  for (let i = 0; i < ${EXECUCOES}; i++) {
    saida.proprio.push(await window.bench.pdfjs(d));
    saida.execucoes.push(await window.bench.primeiraEUltima(d, ${JSON.stringify(CONSULTA)}));
  }
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
console.info('resultado: ' + JSON.stringify(saida));
`;
  const cargaAntes = carga();
  const host = join(pasta, 'host');
  mkdirSync(host);
  const r = await resultadoDePagina(host, ENTRADA, { arquivos: [join(RAIZ, 'dist', 'web', 'js', 'pdf.worker.min.js')], ms: 900000 });
  if (r.falha) throw new Error(r.falha);
  const { ms: p, linhas } = tempoPoppler(arquivo, PALAVRA, EXECUCOES);
  const f = (ms) => `${ms.toFixed(0)} ms`;
  const primeira = mediana(r.execucoes.map((e) => e.primeira));
  const ultima = mediana(r.execucoes.map((e) => e.ultima));
  console.log(`WebKitGTK (página de teste do hospedeiro), PDF de ${PAGINAS} páginas, ${LINHAS} linhas por página (${(bytes.length / 1e6).toFixed(1)} MB), consulta "${CONSULTA}", mediana de ${EXECUCOES}`);
  console.log(`carga da máquina (1, 5, 15 min): ${cargaAntes} antes, ${carga()} depois; ${availableParallelism()} núcleos`);
  console.log(`pdftotext | grep -c (${linhas} linhas):          ${f(p)}`);
  console.log(`leitura de texto da biblioteca, todas as páginas: ${f(mediana(r.proprio))}`);
  console.log(`busca até o primeiro achado:                     ${f(primeira)} (${(primeira / p).toFixed(2)}×)`);
  console.log(`busca até a contagem final:                      ${f(ultima)} (${(ultima / p).toFixed(2)}×; contador "${r.execucoes.at(-1).contador}")`);
  const fria = r.execucoes[0].ultima;
  console.log(`  na primeira execução:                          ${f(fria)} (${(fria / p).toFixed(2)}×)`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
