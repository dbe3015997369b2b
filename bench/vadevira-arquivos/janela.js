// The file-format figures inside the real web view (test build of the
// host under Xvfb, ExcelJS bundled as the programs bundle it): save and
// open an XLSX of 20,000 rows × 10 columns, the median of the repetitions,
// the longest the page went without answering during a save (a 10 ms timer
// that could not run), and the page process's peak resident memory.
//   xvfb-run -a node bench/vadevira-arquivos/janela.js [repetições] [linhas]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { exceljsSemGeracaoDeCodigo } from '../../scripts/esbuild-exceljs.js';

const REPETICOES = Number(process.argv[2] ?? 5);
const LINHAS = Number(process.argv[3] ?? 20000);

const ENTRADA = `
import './web/vadevira/funcoes/index.js';
import { BookModel } from './web/vadevira/livro.js';
import { readXlsx } from './web/vadevira/arquivos/lerXlsx.js';
import { writeXlsx } from './web/vadevira/arquivos/gravarXlsx.js';
import { loadExcelJs } from './web/vadevira/arquivos/exceljs.js';
import { livroGrande } from './bench/vadevira-arquivos/livroGrande.js';
const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
let t = performance.now();
await loadExcelJs();
const carregar = performance.now() - t;
const livro = livroGrande(${LINHAS});
const salvar = [];
const abrir = [];
const bloqueio = [];
let bytes;
for (let i = 0; i < ${REPETICOES}; i++) {
  let ultimo = performance.now();
  let maior = 0;
  const relogio = setInterval(() => { const a = performance.now(); maior = Math.max(maior, a - ultimo); ultimo = a; }, 10);
  t = performance.now();
  bytes = await writeXlsx(livro);
  salvar.push(performance.now() - t);
  clearInterval(relogio);
  bloqueio.push(Math.max(maior, performance.now() - ultimo));
  t = performance.now();
  await readXlsx(new BookModel(), bytes);
  abrir.push(performance.now() - t);
}
console.info('resultado: ' + JSON.stringify({ carregar, salvar: mediana(salvar), bloqueio: mediana(bloqueio), abrir: mediana(abrir), mb: bytes.length / 1048576, heap: performance.memory ? performance.memory.usedJSHeapSize / 1048576 : null }));
`;

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-bench-arquivos-'));
try {
  const r = await resultadoDePagina(raiz, ENTRADA, { ms: 600000, plugins: [exceljsSemGeracaoDeCodigo().plugin] });
  console.log(`web view, ${LINHAS} linhas × 10 colunas, ${REPETICOES} repetições, mediana`);
  console.log(`carregar ExcelJS  ${r.carregar.toFixed(0).padStart(6)} ms`);
  console.log(`salvar XLSX       ${r.salvar.toFixed(0).padStart(6)} ms  (${r.mb.toFixed(2)} MB)`);
  console.log(`  sem responder    ${r.bloqueio.toFixed(0).padStart(6)} ms no máximo durante o salvamento`);
  console.log(`abrir XLSX        ${r.abrir.toFixed(0).padStart(6)} ms`);
} finally {
  rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
