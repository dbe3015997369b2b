// Figures of the spreadsheet's file formats on a workbook of 20,000 rows ×
// 10 columns (texts, numbers, dates, a formula column, a styled header):
//   save as XLSX, open that XLSX, save as CSV, open that CSV.
// Prints the median time of the repetitions (wall and CPU), the heap that
// stays after each step and the process's peak resident memory. Where
// LibreOffice is installed, Calc converts the same XLSX to XLSX (start,
// open and save) and to CSV (start, open and a trivial save) as many times,
// in alternation; the difference of their medians is Calc's XLSX save,
// printed next to ours with the ratio.
//   node --expose-gc bench/vadevira-arquivos/xlsx.js [repetições] [linhas]
import '../../web/vadevira/funcoes/index.js';
import { BookModel } from '../../web/vadevira/livro.js';
import { readXlsx } from '../../web/vadevira/arquivos/lerXlsx.js';
import { writeXlsx } from '../../web/vadevira/arquivos/gravarXlsx.js';
import { loadExcelJs } from '../../web/vadevira/arquivos/exceljs.js';
import { decodeTextFile, readCsv, writeCsv } from '../../web/vadevira/arquivos/csv.js';
import { livroGrande, COLUNAS } from './livroGrande.js';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const REPETICOES = Number(process.argv[2] ?? 5);
const LINHAS = Number(process.argv[3] ?? 20000);

const gc = globalThis.gc ?? (() => {});
const carga = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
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
console.log(`carga da máquina: ${carga()}`);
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
const temCalc = spawnSync('sh', ['-c', 'command -v soffice']).status === 0;
if (temCalc) {
  const pasta = mkdtempSync(join(tmpdir(), 'bench-calc-xlsx-'));
  try {
    const origem = join(pasta, 'livro.xlsx');
    writeFileSync(origem, xlsx);
    const converter = (formato) => {
      const t = performance.now();
      const r = spawnSync('soffice', ['--headless', '--norestore', `-env:UserInstallation=file://${join(pasta, 'perfil')}`, '--convert-to', formato, '--outdir', join(pasta, formato), origem], { stdio: 'ignore', timeout: 300000 });
      return r.status === 0 ? performance.now() - t : null;
    };
    converter('csv'); // the profile is made once, untimed
    const vezes = { xlsx: [], csv: [], nosso: [] };
    for (let i = 0; i < REPETICOES; i++) {
      const t = performance.now();
      await writeXlsx(livro);
      vezes.nosso.push(performance.now() - t);
      for (const f of ['xlsx', 'csv']) { const ms = converter(f); if (ms !== null) vezes[f].push(ms); }
    }
    const med = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
    if (vezes.xlsx.length && vezes.csv.length) {
      const salvarCalc = med(vezes.xlsx) - med(vezes.csv);
      console.log(`Calc: abrir e salvar XLSX ${med(vezes.xlsx).toFixed(0)} ms, abrir e salvar CSV ${med(vezes.csv).toFixed(0)} ms; salvar XLSX ≈ ${salvarCalc.toFixed(0)} ms`);
      // On a loaded machine the two conversions' spread can exceed the
      // save itself: no ratio is printed from a difference that is not one.
      if (salvarCalc > 0) console.log(`salvar XLSX, nosso ${med(vezes.nosso).toFixed(0)} ms (alternado com o Calc) = ${(med(vezes.nosso) / salvarCalc).toFixed(2)}× o do Calc`);
      else console.log(`salvar XLSX, nosso ${med(vezes.nosso).toFixed(0)} ms (alternado com o Calc); a diferença das conversões do Calc não mede o salvar aqui: sem razão (repita com mais repetições ou com a máquina livre)`);
    } else console.log('Calc não converteu o arquivo: sem a comparação');
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
} else console.log('(LibreOffice ausente: sem a comparação com o Calc)');
console.log(`carga da máquina: ${carga()}`);
console.log(`pico de memória residente do processo: ${(process.resourceUsage().maxRSS / 1024).toFixed(0)} MB`);
