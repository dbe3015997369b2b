// Recalculation figures of the spreadsheet engine on three workloads:
//   (a) a chain of 100,000 formulas, each reading the one before; change the head;
//   (b) 10,000 SUMs over 100-cell ranges; change one input;
//   (c) load and calculate 200,000 cells (half numbers, half formulas).
// Prints times (median of the repetitions) and heap growth.
//   node --expose-gc bench/vadevira-calc/calcular.js [repetições]
import { FormulaEngine } from '../../web/vadevira/engine.js';
import { registerFunction, collectNumbers } from '../../web/vadevira/valores.js';

const REPETICOES = Number(process.argv[2] ?? 5);

registerFunction('SUM', (args, ctx) => {
  let s = 0;
  for (const n of collectNumbers(args, ctx)) s += n;
  return s;
}, { min: 1 });

const gc = globalThis.gc ?? (() => {});
const heapMB = () => process.memoryUsage().heapUsed / 1048576;
const agora = () => performance.now();
const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (ms) => `${ms.toFixed(1)} ms`;

function medir(nome, preparar, mudar) {
  const cargas = [];
  const mudancas = [];
  let memoria = 0;
  for (let i = 0; i < REPETICOES; i++) {
    gc();
    const antes = heapMB();
    const t0 = agora();
    const eng = preparar();
    const t1 = agora();
    gc();
    memoria = heapMB() - antes;
    const t2 = agora();
    const conferir = mudar(eng, i);
    const t3 = agora();
    cargas.push(t1 - t0);
    mudancas.push(t3 - t2);
    if (i === 0) console.log(`  conferência: ${conferir}`);
    eng.destroy();
  }
  console.log(`${nome}\n  carregar e calcular: ${fmt(mediana(cargas))}\n  mudança e recálculo: ${fmt(mediana(mudancas))}\n  memória retida: ${memoria.toFixed(1)} MB`);
}

console.log(`Node ${process.version}, ${REPETICOES} repetições (mediana)`);

medir('(a) cadeia de 100.000 fórmulas', () => {
  const eng = new FormulaEngine();
  eng.addSheet('Planilha1');
  const linhas = [[1]];
  for (let r = 1; r < 100000; r++) linhas.push([`=A${r}+1`]);
  eng.setSheetContent(0, linhas);
  return eng;
}, (eng, i) => {
  eng.setCellContents({ sheet: 0, row: 0, col: 0 }, 10 + i);
  return `A100000 = ${eng.getCellValue({ sheet: 0, row: 99999, col: 0 })}`;
});

medir('(b) 10.000 SOMAs de 100 células', () => {
  const eng = new FormulaEngine();
  eng.addSheet('Planilha1');
  const linhas = [];
  for (let r = 0; r < 10099; r++) linhas.push([r + 1, r < 10000 ? `=SUM(A${r + 1}:A${r + 100})` : null]);
  eng.setSheetContent(0, linhas);
  return eng;
}, (eng, i) => {
  eng.setCellContents({ sheet: 0, row: 5000, col: 0 }, 1000 + i);
  return `B5001 = ${eng.getCellValue({ sheet: 0, row: 5000, col: 1 })}`;
});

medir('(c) 200.000 células (100.000 números, 100.000 fórmulas)', () => {
  const eng = new FormulaEngine();
  eng.addSheet('Planilha1');
  const linhas = [];
  for (let r = 0; r < 20000; r++) {
    const linha = [];
    for (let c = 0; c < 5; c++) linha.push(r * 5 + c);
    const n = r + 1;
    linha.push(`=A${n}+B${n}`, `=C${n}*D${n}`, `=F${n}-G${n}/2`, `=E${n}*1.5+F${n}`, `=SUM(A${n}:E${n})`);
    linhas.push(linha);
  }
  eng.setSheetContent(0, linhas);
  return eng;
}, (eng, i) => {
  eng.setCellContents({ sheet: 0, row: 19999, col: 0 }, i);
  return `J20000 = ${eng.getCellValue({ sheet: 0, row: 19999, col: 9 })}`;
});
