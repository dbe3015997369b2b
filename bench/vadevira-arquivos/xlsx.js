// Figures of the spreadsheet's file formats on a workbook of 20,000 rows ×
// 10 columns (texts, numbers, dates, a formula column, a styled header):
//   save as XLSX, open that XLSX, save as CSV, open that CSV.
// Prints the median time of the repetitions (wall and CPU), the heap that
// stays after each step and the process's peak resident memory.
//   node --expose-gc bench/vadevira-arquivos/xlsx.js [repetições] [linhas]
import '../../web/vadevira/funcoes/index.js';
import { BookModel } from '../../web/vadevira/livro.js';
import { readXlsx } from '../../web/vadevira/arquivos/lerXlsx.js';
import { writeXlsx } from '../../web/vadevira/arquivos/gravarXlsx.js';
import { loadExcelJs } from '../../web/vadevira/arquivos/exceljs.js';
import { decodeTextFile, readCsv, writeCsv } from '../../web/vadevira/arquivos/csv.js';
import { livroGrande, COLUNAS } from './livroGrande.js';

const REPETICOES = Number(process.argv[2] ?? 5);
const LINHAS = Number(process.argv[3] ?? 20000);

const gc = globalThis.gc ?? (() => {});
const heapMB = () => process.memoryUsage().heapUsed / 1048576;
const cpu = () => { const u = process.cpuUsage(); return (u.user + u.system) / 1000; };
const mediana = (xs) => [...xs].sort((a, b) => a[0] - b[0])[Math.floor(xs.length / 2)];

async function medir(nome, fazer) {
  const vezes = [];
  let memoria = 0;
  let resultado;
  for (let i = 0; i < REPETICOES; i++) {
    gc();
    const antes = heapMB();
    const c0 = cpu();
    const t0 = performance.now();
    resultado = await fazer();
    vezes.push([performance.now() - t0, cpu() - c0]);
    gc();
    memoria = heapMB() - antes;
  }
  const [ms, cpuMs] = mediana(vezes);
  console.log(`${nome.padEnd(22)} ${ms.toFixed(0).padStart(6)} ms (CPU ${cpuMs.toFixed(0)} ms)  heap retido ${memoria.toFixed(1)} MB`);
  return resultado;
}

await loadExcelJs(); // the first XLSX costs the module load once, measured apart
const t0 = performance.now();
const livro = livroGrande(LINHAS);
console.log(`${LINHAS} linhas × ${COLUNAS} colunas montadas em ${(performance.now() - t0).toFixed(0)} ms; ${REPETICOES} repetições, mediana`);
const xlsx = await medir('salvar XLSX', () => writeXlsx(livro));
console.log(`  arquivo: ${(xlsx.length / 1048576).toFixed(2)} MB`);
await medir('abrir XLSX', async () => {
  const book = new BookModel();
  await readXlsx(book, xlsx);
  return book;
});
const csv = await medir('salvar CSV', () => writeCsv(livro, livro.sheets[0], ';'));
console.log(`  arquivo: ${(csv.length / 1048576).toFixed(2)} MB`);
await medir('abrir CSV', () => {
  const book = new BookModel();
  readCsv(book, decodeTextFile(csv));
  return book;
});
console.log(`pico de memória residente do processo: ${(process.resourceUsage().maxRSS / 1024).toFixed(0)} MB`);
