// Lookup and text figures of the spreadsheet's function library:
//   (p) 10,000 exact VLOOKUPs into one table of 100,000 rows;
//   (q) 10,000 approximate VLOOKUPs into the same table (keys sorted);
//   (r) 10,000 approximate MATCHes into 100,000 unsorted numbers;
//   (s) 100,000 formulas =CONCAT("Item ",TEXT(A<n>,"#.##0,00")).
// For each: the time to enter and calculate the formulas (the data already
// loaded), and the time to recalculate them all after one change of the
// data they read; median of the repetitions, wall and CPU time, with the
// machine's load average (1, 5, 15 min) beside them.
//   node bench/vadevira-calc/pesquisa-texto.js [repetições] [carga…]
import { loadavg } from 'node:os';
import '../../web/vadevira/funcoes/index.js';
import { REPETICOES, carregar, cronometrar, fmt, ler as valor, medianaPar as mediana, roda } from './apoio.js';

const LINHAS = 100000;
const cargaDaMaquina = () => loadavg().map((x) => x.toFixed(2)).join(' ');

/**
 * One workload: `dados()` gives the rows loaded before timing, `formulas()`
 * the formulas of column C (row, text) entered in one command, `mudar(eng)`
 * the change of data after which they all recalculate.
 */
function medir(letra, nome, { dados, formulas, mudar, conferir }) {
  if (!roda(letra)) return;
  const entradas = [];
  const mudancas = [];
  let conferencia = '';
  for (let i = 0; i < REPETICOES; i++) {
    const eng = carregar(dados());
    const lista = formulas();
    entradas.push(cronometrar(() => eng.batch(() => {
      for (const [row, texto] of lista) eng.setCellContents({ sheet: 0, row, col: 2 }, texto);
    }))[0]);
    const antes = conferir(eng);
    mudancas.push(cronometrar(() => mudar(eng))[0]);
    if (i === 0) conferencia = `${antes}; depois da mudança: ${conferir(eng)}`;
    eng.destroy();
  }
  console.log(`(${letra}) ${nome}\n  conferência: ${conferencia}\n  entrar e calcular: ${fmt(mediana(entradas))}\n  mudança e recálculo: ${fmt(mediana(mudancas))}\n  carga da máquina: ${cargaDaMaquina()}`);
}

console.log(`Node ${process.version}, ${REPETICOES} repetições (mediana), carga da máquina ${cargaDaMaquina()}`);

// Column A keys 0, 3, 6, …; column B a text per row.
const tabela = () => Array.from({ length: LINHAS }, (_, r) => [r * 3, `valor ${r}`]);
const buscas = (gerar) => Array.from({ length: 10000 }, (_, k) => [k, gerar(k)]);
const mudarChave = (eng) => eng.setCellContents({ sheet: 0, row: 50000, col: 1 }, 'novo');

medir('p', '10.000 PROCV exatos em 100.000 linhas', {
  dados: tabela,
  formulas: () => buscas((k) => `=VLOOKUP(${(k * 29) % LINHAS * 3},$A$1:$B$${LINHAS},2,FALSE)`),
  mudar: mudarChave,
  conferir: (eng) => `C1 = ${valor(eng, 0, 2)}, C9999 = ${valor(eng, 9998, 2)}`,
});

medir('q', '10.000 PROCV aproximados em 100.000 linhas ordenadas', {
  dados: tabela,
  formulas: () => buscas((k) => `=VLOOKUP(${(k * 29) % LINHAS * 3 + 1},$A$1:$B$${LINHAS},2)`),
  mudar: mudarChave,
  conferir: (eng) => `C1 = ${valor(eng, 0, 2)}, C9999 = ${valor(eng, 9998, 2)}`,
});

medir('r', '10.000 CORRESP aproximados em 100.000 números fora de ordem', {
  dados: () => Array.from({ length: LINHAS }, (_, r) => [(r * 7919) % LINHAS]),
  formulas: () => buscas((k) => `=MATCH(${(k * 13) % LINHAS},$A$1:$A$${LINHAS},1)`),
  mudar: (eng) => eng.setCellContents({ sheet: 0, row: 99999, col: 0 }, 0),
  conferir: (eng) => `C1 = ${valor(eng, 0, 2)}, C2 = ${valor(eng, 1, 2)}`,
});

medir('s', '100.000 fórmulas =CONCAT("Item ",TEXT(A<n>,"#.##0,00"))', {
  dados: () => Array.from({ length: LINHAS }, (_, r) => [r * 1.25]),
  formulas: () => Array.from({ length: LINHAS }, (_, r) => [r, `=CONCAT("Item ",TEXT(A${r + 1},"#.##0,00"))`]),
  mudar: (eng) => eng.batch(() => { for (let r = 0; r < LINHAS; r++) eng.setCellContents({ sheet: 0, row: r, col: 0 }, r * 2.5); }),
  conferir: (eng) => `C1 = ${valor(eng, 0, 2)}, C100000 = ${valor(eng, LINHAS - 1, 2)}`,
});
