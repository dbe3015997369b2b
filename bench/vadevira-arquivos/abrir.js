// Opening a 20,000-row workbook written by another program: openpyxl (the
// Debian python3 module, where installed) writes it the way it writes any
// workbook (inline texts, a formula column, dates and currency by their
// formats, a bold header with a fill, a frozen first row); without openpyxl
// our own writer makes the same workbook. The reader opens those bytes in
// Node, in chromium and in the web view of the test build of the host
// (where built), the median of the repetitions and, where the engine tells
// it, the heap in use after the last open.
//   xvfb-run -a node --expose-gc bench/vadevira-arquivos/abrir.js [repetições] [linhas]
import '../../web/vadevira/funcoes/index.js';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BookModel } from '../../web/vadevira/livro.js';
import { readXlsx } from '../../web/vadevira/arquivos/lerXlsx.js';
import { writeXlsx } from '../../web/vadevira/arquivos/gravarXlsx.js';
import { loadExcelJs } from '../../web/vadevira/arquivos/exceljs.js';
import { livroGrande } from './livroGrande.js';
import { exceljsSemGeracaoDeCodigo } from '../../scripts/esbuild-exceljs.js';
import { montarPaginaHost, resultadoDePagina } from '../../tests/host/paginaHost.js';
import { RAIZ } from '../../tests/host/programa.js';
import { servirWeb, abrirNavegador, abrirPagina } from '../../tests/harness/navegador.js';

const REPETICOES = Number(process.argv[2] ?? 5);
const LINHAS = Number(process.argv[3] ?? 20000);
const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const OPENPYXL = `
import datetime, sys
import openpyxl
from openpyxl.styles import Font, PatternFill
n, destino = int(sys.argv[1]), sys.argv[2]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Lançamentos'
ws.append(['Processo', 'Cliente', 'Comarca', 'Data', 'Honorários', 'Custas', 'Total', 'Situação', 'Parcelas', 'Observação'])
for c in range(1, 11):
    ws.cell(1, c).font = Font(bold=True)
    ws.cell(1, c).fill = PatternFill('solid', fgColor='DDE8F5')
inicio = datetime.date(2024, 1, 1)
for r in range(2, n + 1):
    ws.append([f'{r:07d}-12.2024.8.26.0100', f'Cliente {r % 997}', ['São Paulo', 'Campinas', 'Santos'][r % 3],
               inicio + datetime.timedelta(days=r % 365), (r * 37.5) % 10000, (r % 50) * 1.25, f'=E{r}+F{r}',
               r % 7 == 0, r % 12 + 1, 'Recurso "pendente"; ver autos' if r % 5 == 0 else None])
    ws.cell(r, 4).number_format = 'DD/MM/YYYY'
    ws.cell(r, 5).number_format = '"R$" #,##0.00'
ws.freeze_panes = 'A2'
wb.save(destino)
`;

// The page's part: the same open as in Node, on the file beside the page.
const ENTRADA = `
import './web/vadevira/funcoes/index.js';
import { BookModel } from './web/vadevira/livro.js';
import { readXlsx } from './web/vadevira/arquivos/lerXlsx.js';
import { loadExcelJs } from './web/vadevira/arquivos/exceljs.js';
const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const bytes = new Uint8Array(await (await fetch('livro.xlsx')).arrayBuffer());
await loadExcelJs();
const vezes = [];
let celulas = 0;
for (let i = 0; i < ${REPETICOES}; i++) {
  const t = performance.now();
  const book = new BookModel();
  await readXlsx(book, bytes);
  vezes.push(performance.now() - t);
  celulas = book.hf.getSheetKeys(book.sheets[0].id).length;
}
console.info('resultado: ' + JSON.stringify({ abrir: mediana(vezes), celulas, heap: performance.memory ? performance.memory.usedJSHeapSize / 1048576 : null }));
`;

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-abrir-'));
const linha = (onde, r) => console.log(`${onde.padEnd(24)} ${r.abrir.toFixed(0).padStart(6)} ms${r.heap ? `   heap em uso ${r.heap.toFixed(0)} MB` : ''}   (${r.celulas} células)`);
try {
  const arquivo = join(pasta, 'livro.xlsx');
  const py = spawnSync('/usr/bin/python3', ['-c', OPENPYXL, String(LINHAS), arquivo], { stdio: 'ignore' });
  const autor = py.status === 0 && existsSync(arquivo) ? 'openpyxl' : 'Corvalindo Vadevira (sem openpyxl)';
  if (py.status !== 0) writeFileSync(arquivo, await writeXlsx(livroGrande(LINHAS)));
  const bytes = new Uint8Array(readFileSync(arquivo));
  console.log(`${LINHAS} linhas × 10 colunas escritas por ${autor}, ${(bytes.length / 1048576).toFixed(2)} MB; ${REPETICOES} aberturas, mediana`);

  await loadExcelJs();
  const vezes = [];
  let celulas = 0;
  for (let i = 0; i < REPETICOES; i++) {
    globalThis.gc?.();
    const t = performance.now();
    const book = new BookModel();
    await readXlsx(book, bytes);
    vezes.push(performance.now() - t);
    celulas = book.hf.getSheetKeys(book.sheets[0].id).length;
  }
  linha('Node', { abrir: mediana(vezes), celulas, heap: process.memoryUsage().heapUsed / 1048576 });

  // Chromium, on the page the web view gets.
  const paginas = join(pasta, 'chromium');
  await montarPaginaHost(paginas, { nome: 'pagina', entrada: ENTRADA, arquivos: [arquivo], plugins: [exceljsSemGeracaoDeCodigo().plugin] });
  const servidor = await servirWeb({ pasta: paginas });
  const navegador = await abrirNavegador();
  try {
    const pagina = await abrirPagina(navegador, 'about:blank');
    const resultado = new Promise((ok) => pagina.on('console', (m) => { const t = m.text(); if (t.startsWith('resultado: ')) ok(JSON.parse(t.slice(11))); }));
    await pagina.goto(`${servidor.url}/pagina.html`);
    linha('chromium', await resultado);
  } finally {
    await navegador.close();
    await servidor.fechar();
  }

  if (existsSync(join(RAIZ, 'build', 'corvalindo-teste-host')) && process.env.DISPLAY) {
    const raiz = join(pasta, 'webkit');
    mkdirSync(raiz);
    linha('WebKitGTK (web view)', await resultadoDePagina(raiz, ENTRADA, { ms: 600000, arquivos: [arquivo], plugins: [exceljsSemGeracaoDeCodigo().plugin] }));
  } else console.log('WebKitGTK: sem build/corvalindo-teste-host ou sem tela (xvfb-run -a)');
} finally {
  rmSync(pasta, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
