// Recalculation figures of the spreadsheet engine on these workloads:
//   (a) a chain of 100,000 formulas, each reading the one before; change the head;
//   (b) 10,000 SUMs over 100-cell ranges; change one input;
//   (c) load and calculate 200,000 cells (half numbers, half formulas);
//   (d) wide ranges: 10,000 rows of 70 numbers with a row total in each row;
//   (e) whole rows as operands: =SUM(1:5000+1) and =1:5000+1 over 5,000 filled rows;
//   (f) 20,000 running totals =SUM($A$1:A<n>); change A1;
//   (g) 1,000 × SUM(A:A) over 40,000 rows; change A1;
//   (h) 200,000 plain numbers (heap of a cell without formula);
//   (i) a sparse sheet: a few cells far apart, one at XFD1048576, loaded and saved.
// Prints times (median of the repetitions), heap growth and heap per cell.
//   node --expose-gc bench/vadevira-calc/calcular.js [repetições] [carga…]
// With names of workloads (a … i) only those run.
import { FormulaEngine } from '../../web/vadevira/engine.js';
import { registerFunction, sumNumbers } from '../../web/vadevira/valores.js';
import { REPETICOES, agora, carregar, cpu, fmt, gc, medianaPar, mudarE, roda } from './apoio.js';

registerFunction('SUM', (args, ctx) => sumNumbers(args, ctx), { min: 1 });

const heapMB = () => process.memoryUsage().heapUsed / 1048576;

function medir(nome, preparar, mudar, celulas) {
  if (!roda(nome[1])) return;
  const cargas = [];
  const mudancas = [];
  let memoria = 0;
  for (let i = 0; i < REPETICOES; i++) {
    gc();
    const antes = heapMB();
    const c0 = cpu();
    const t0 = agora();
    const eng = preparar();
    const t1 = agora();
    const c1 = cpu();
    gc();
    memoria = heapMB() - antes;
    const c2 = cpu();
    const t2 = agora();
    const conferir = mudar(eng, i);
    const t3 = agora();
    const c3 = cpu();
    cargas.push([t1 - t0, c1 - c0]);
    mudancas.push([t3 - t2, c3 - c2]);
    if (i === 0) console.log(`  conferência: ${conferir}`);
    eng.destroy();
  }
  const porCelula = celulas ? `\n  memória por célula: ${(memoria * 1024 / celulas).toFixed(2)} KB (${celulas} células)` : '';
  console.log(`${nome}\n  carregar e calcular: ${fmt(medianaPar(cargas))}\n  mudança e recálculo: ${fmt(medianaPar(mudancas))}\n  memória retida: ${memoria.toFixed(1)} MB${porCelula}`);
}

console.log(`Node ${process.version}, ${REPETICOES} repetições (mediana)`);

medir('(a) cadeia de 100.000 fórmulas', () => {
  const linhas = [[1]];
  for (let r = 1; r < 100000; r++) linhas.push([`=A${r}+1`]);
  return carregar(linhas);
}, (eng, i) => mudarE(eng, [0, 0], 10 + i, [99999, 0], 'A100000'), 100000);

medir('(b) 10.000 SOMAs de 100 células', () => {
  const linhas = [];
  for (let r = 0; r < 10099; r++) linhas.push([r + 1, r < 10000 ? `=SUM(A${r + 1}:A${r + 100})` : null]);
  return carregar(linhas);
}, (eng, i) => mudarE(eng, [5000, 0], 1000 + i, [5000, 1], 'B5001'), 20099);

medir('(c) 200.000 células (100.000 números, 100.000 fórmulas)', () => {
  const linhas = [];
  for (let r = 0; r < 20000; r++) {
    const linha = [];
    for (let c = 0; c < 5; c++) linha.push(r * 5 + c);
    const n = r + 1;
    linha.push(`=A${n}+B${n}`, `=C${n}*D${n}`, `=F${n}-G${n}/2`, `=E${n}*1.5+F${n}`, `=SUM(A${n}:E${n})`);
    linhas.push(linha);
  }
  return carregar(linhas);
}, (eng, i) => mudarE(eng, [19999, 0], i, [19999, 9], 'J20000'), 200000);

medir('(d) 10.000 linhas × 70 colunas com total por linha', () => {
  const linhas = [];
  for (let r = 0; r < 10000; r++) {
    const linha = [];
    for (let c = 0; c < 70; c++) linha.push(r + c);
    linha.push(`=SUM(A${r + 1}:BR${r + 1})`);
    linhas.push(linha);
  }
  return carregar(linhas);
}, (eng, i) => mudarE(eng, [4999, 30], 1000 + i, [4999, 70], 'BS5000'), 710000);

medir('(e) linhas inteiras como operandos: =SUM(1:5000+1) e =1:5000+1', () => {
  const linhas = [];
  for (let r = 0; r < 5000; r++) linhas.push([r, 1, 2, 3, 4]);
  linhas.push(['=SUM(1:5000+1)', '=1:5000+1']);
  return carregar(linhas);
}, (eng, i) => {
  eng.setCellContents({ sheet: 0, row: 0, col: 0 }, 10 + i);
  const v = (c) => { const x = eng.getCellValue({ sheet: 0, row: 5000, col: c }); return x && x.value ? x.value : x; };
  return `A5001 = ${v(0)}, B5001 = ${v(1)}`;
}, 25002);

medir('(f) 20.000 totais acumulados =SUM($A$1:A<n>)', () => {
  const linhas = [];
  for (let r = 0; r < 20000; r++) linhas.push([r % 7, `=SUM($A$1:A${r + 1})`]);
  return carregar(linhas);
}, (eng, i) => mudarE(eng, [0, 0], 100 + i, [19999, 1], 'B20000'), 40000);

medir('(g) 1.000 × SUM(A:A) sobre 40.000 linhas', () => {
  const linhas = [];
  for (let r = 0; r < 40000; r++) linhas.push(r < 1000 ? [r % 13, '=SUM(A:A)'] : [r % 13]);
  return carregar(linhas);
}, (eng, i) => mudarE(eng, [0, 0], 100 + i, [999, 1], 'B1000'), 41000);

medir('(h) 200.000 números', () => {
  const linhas = [];
  for (let r = 0; r < 20000; r++) {
    const linha = [];
    for (let c = 0; c < 10; c++) linha.push(r * 10 + c + 0.5);
    linhas.push(linha);
  }
  return carregar(linhas);
}, (eng, i) => mudarE(eng, [0, 0], i, [0, 0], 'A1'), 200000);

medir('(i) planilha esparsa: A1, SM500001, XFD1048576; mudar A1 e gravar', () => {
  const eng = new FormulaEngine();
  eng.addSheet('Planilha1');
  eng.setSheetCells(0, [[0, 0, 5], [500000, 506, '=A1*2'], [1048575, 16383, '=SUM(A:A)+SM500001']]);
  return eng;
}, (eng, i) => {
  eng.setCellContents({ sheet: 0, row: 0, col: 0 }, 6 + i);
  const gravadas = eng.getSheetCells(0);
  return `${gravadas.length} células gravadas, XFD1048576 = ${eng.getCellValue({ sheet: 0, row: 1048575, col: 16383 })}`;
});
