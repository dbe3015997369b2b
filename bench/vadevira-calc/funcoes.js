// Figures of the function library on large workloads, with every function
// registered as the spreadsheet has them:
//   (a) 10,000 SUMs of 100-cell ranges; change one input;
//   (b) 1,000 SUMIFS with two criteria over 100,000 rows; change an
//       amount, then a criterion value of the data, then one formula's
//       criterion cell;
//   (c) STDEV over 1,000,000 numbers: enter it, then change one of them.
// Prints times (median of the repetitions) of loading and calculating,
// and of each change with its recalculation.
//   node --expose-gc bench/vadevira-calc/funcoes.js [repetições] [carga…]
import '../../web/vadevira/funcoes/index.js';
import { REPETICOES, carregar, cronometrar, fmt, gc, ler, medianaPar, mudarE, roda } from './apoio.js';

// `mudancas`: [label, fn(eng, i) → check text], each timed after the load.
function medir(nome, preparar, mudancas) {
  if (!roda(nome[1])) return;
  const cargas = [];
  const tempos = mudancas.map(() => []);
  for (let i = 0; i < REPETICOES; i++) {
    gc();
    const [t, eng] = cronometrar(preparar);
    cargas.push(t);
    mudancas.forEach(([rotulo, fn], k) => {
      const [tm, conferir] = cronometrar(() => fn(eng, i));
      tempos[k].push(tm);
      if (i === 0) console.log(`  conferência (${rotulo}): ${conferir}`);
    });
    eng.destroy();
  }
  console.log(nome);
  console.log(`  carregar e calcular: ${fmt(medianaPar(cargas))}`);
  mudancas.forEach(([rotulo], k) => console.log(`  ${rotulo}: ${fmt(medianaPar(tempos[k]))}`));
}

console.log(`Node ${process.version}, ${REPETICOES} repetições (mediana)`);


medir('(a) 10.000 SUMs de 100 células', () => {
  const linhas = [];
  for (let r = 0; r < 10099; r++) linhas.push([r + 1, r < 10000 ? `=SUM(A${r + 1}:A${r + 100})` : null]);
  return carregar(linhas);
}, [
  ['mudar A5001 e recalcular', (eng, i) => mudarE(eng, [5000, 0], 1000 + i, [5000, 1], 'B5001')],
  ['mudar A5002 e recalcular', (eng, i) => mudarE(eng, [5001, 0], 2000 + i, [5000, 1], 'B5001')],
]);

// Data: A the office (100 of them), B the month (1..12), C the amount.
// Formulas: G<n> = SUMIFS(C, A, E<n>, B, F<n>) for the pairs (office, month)
// in E and F.
const LINHAS_SUMIFS = 100000;
const FORMULAS_SUMIFS = 1000;
medir('(b) 1.000 SUMIFS com dois critérios sobre 100.000 linhas', () => {
  const linhas = [];
  for (let r = 0; r < LINHAS_SUMIFS; r++) {
    const linha = [`Escritório ${(r * 7) % 100}`, (r % 12) + 1, (r % 997) + 0.25];
    if (r < FORMULAS_SUMIFS) {
      linha.push(null, `Escritório ${r % 100}`, (r % 12) + 1,
        `=SUMIFS($C$1:$C$${LINHAS_SUMIFS},$A$1:$A$${LINHAS_SUMIFS},E${r + 1},$B$1:$B$${LINHAS_SUMIFS},F${r + 1})`);
    }
    linhas.push(linha);
  }
  return carregar(linhas);
}, [
  ['mudar um valor (C50001) e recalcular as 1.000', (eng, i) => mudarE(eng, [50000, 2], 10 + i, [0, 6], 'G1')],
  ['mudar um critério dos dados (B50001) e recalcular as 1.000', (eng, i) => mudarE(eng, [50000, 1], (i % 12) + 1, [0, 6], 'G1')],
  ['mudar o critério de uma fórmula (F1) e recalcular', (eng, i) => mudarE(eng, [0, 5], ((i + 5) % 12) + 1, [0, 6], 'G1')],
]);

medir('(c) STDEV sobre 1.000.000 números', () => {
  const linhas = [];
  for (let r = 0; r < 1000000; r++) linhas.push([((r * 7919) % 10007) / 7]);
  return carregar(linhas);
}, [
  // The first evaluation also reads the column into the engine's list.
  ['escrever =STDEV(A1:A1000000) e calcular', (eng) => mudarE(eng, [0, 1], '=STDEV(A1:A1000000)', [0, 1], 'B1')],
  ['mudar A500000 e recalcular', (eng, i) => mudarE(eng, [499999, 0], 3 + i, [0, 1], 'B1')],
]);
