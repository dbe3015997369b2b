// Editing commands at real sizes, in Node over the workbook model and the
// page-less grid: copy and paste of 100,000 cells with formulas, a paste of
// 1 MB of tab-separated text, a fill of 100,000 cells with a series, a sort
// of 100,000 rows × 5 columns on two keys, duplicate removal over 100,000
// rows, a filter applied to 100,000 rows and the statistics of a
// whole-column selection; each with its undo.
// Usage: node bench/vadevira-edicao/edicao.js [repetições] [letras…]
import { REPETICOES, roda, cronometrar, fmt, medianaPar, gc } from '../vadevira-calc/apoio.js';
import { CARGAS } from './cargas.js';

for (const [letra, [nome, preparar]] of Object.entries(CARGAS)) {
  if (!roda(letra)) continue;
  const feitos = [];
  const desfeitos = [];
  for (let i = 0; i < REPETICOES; i++) {
    const [m, fazer, semPasso] = preparar();
    gc();
    feitos.push(cronometrar(fazer)[0]);
    if (!semPasso) desfeitos.push(cronometrar(() => m.wb.undo())[0]);
  }
  console.log(`${letra}) ${nome}: ${fmt(medianaPar(feitos))}${desfeitos.length ? `; desfazer ${fmt(medianaPar(desfeitos))}` : ''}`);
}
