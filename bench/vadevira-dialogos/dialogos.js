// The dialogs' workloads in Node over the workbook model and the page-less
// grid (3 sheets × 100,000 rows × 10 columns): "Localizar Tudo",
// "Localizar Próxima" from the middle, "Substituir Tudo" of 100,000 hits
// with its undo, and the "Inserir Função" list per keystroke. Prints the
// machine's load beside the figures.
// Usage: node bench/vadevira-dialogos/dialogos.js [repetições] [cargas…]
import { loadavg } from 'node:os';
import { REPETICOES, roda, cronometrar, fmt, medianaPar, gc } from '../vadevira-calc/apoio.js';
import { CARGAS, filtrarPorTecla, montarLivro } from './cargas.js';

console.log(`carga da máquina (1 min): ${loadavg()[0].toFixed(1)}`);
let m = montarLivro();
for (const [nome, [rotulo, fazer, desfaz]] of Object.entries(CARGAS)) {
  if (!roda(nome)) continue;
  const feitos = [];
  const desfeitos = [];
  let resultado;
  for (let i = 0; i < REPETICOES; i++) {
    gc();
    const [t, r] = cronometrar(() => fazer(m));
    feitos.push(t);
    resultado = r;
    if (desfaz) {
      desfeitos.push(cronometrar(() => m.wb.undo())[0]);
      m.g.dispCache.clear();
    }
  }
  console.log(`${rotulo}: ${fmt(medianaPar(feitos))}${desfeitos.length ? `; desfazer ${fmt(medianaPar(desfeitos))}` : ''} → ${resultado}`);
}
if (roda('funcoes')) {
  const { pior, tamanhos } = filtrarPorTecla(m.wb.catalogue);
  console.log(`lista de "Inserir Função" por tecla: pior tecla ${pior.toFixed(2)} ms (listas ${tamanhos.join(', ')})`);
}
m = null;
console.log(`carga da máquina (1 min): ${loadavg()[0].toFixed(1)}`);
