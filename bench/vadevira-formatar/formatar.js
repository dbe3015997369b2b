// Format Cells at real size in Node: the dialog's five-key patch over
// 600,000 cells of a 100,000-row sheet and its undo, and the sample
// re-rendered at each keystroke of a custom code typed in display form.
// Prints the machine's load beside the figures.
// Usage: node --expose-gc bench/vadevira-formatar/formatar.js [repetições]
import { loadavg } from 'node:os';
import { REPETICOES, cronometrar, fmt, medianaPar, gc } from '../vadevira-calc/apoio.js';
import { BookModel } from '../../web/vadevira/livro.js';
import { codigoDoEstado, estadoInicial, patchDoDialogo, textoAmostra } from '../../web/vadevira/dialogoFormatarCelulas.js';
import { formatFromDisplay } from '../../web/vadevira/formatos.js';

const LINHAS = 100000;
const COLUNAS = 6;

console.log(`carga da máquina (1 min): ${loadavg()[0].toFixed(1)}`);
const wb = new BookModel();
const sheet = wb.addSheet();
wb.tx('base', () => wb.setContents(sheet, 0, 0, Array.from({ length: LINHAS }, (_, r) => Array.from({ length: COLUNAS }, (__, c) => (c % 2 ? `Parte ${r}` : r * 10 + c)))));
wb.clearHistory();

// The patch OK builds after touching five keys.
const e = estadoInicial({}, 1234.5678, false);
Object.assign(e, { ha: 'right', wrap: true, fn: 'Cambria', fs: 12, bg: '#ddebf7' });
for (const k of ['ha', 'wrap', 'fn', 'fs', 'bg']) e.tocadas.add(k);
const patch = patchDoDialogo(e);
const faixa = [{ r1: 0, c1: 0, r2: LINHAS - 1, c2: COLUNAS - 1 }];

const feitos = [];
const desfeitos = [];
for (let i = 0; i < REPETICOES; i++) {
  gc();
  feitos.push(cronometrar(() => wb.tx('Formatar Células', () => wb.patchStyle(sheet, faixa, patch)))[0]);
  desfeitos.push(cronometrar(() => wb.undo())[0]);
}
console.log(`patch de 5 chaves em ${LINHAS * COLUNAS} células: ${fmt(medianaPar(feitos))}; desfazer ${fmt(medianaPar(desfeitos))}`);

// The custom field: each keystroke turns the display text into a code and renders the sample.
const digitado = '#.##0,00 "processos";[Vermelho]-#.##0,00;"zero"';
let pior = 0;
const st = { ...e.num, cat: 'pers' };
for (let i = 1; i <= digitado.length; i++) {
  const t0 = performance.now();
  st.pers = formatFromDisplay(digitado.slice(0, i));
  textoAmostra(1234.5678, codigoDoEstado(st));
  pior = Math.max(pior, performance.now() - t0);
}
console.log(`amostra por tecla no código personalizado (${digitado.length} teclas): pior ${pior.toFixed(2)} ms`);
