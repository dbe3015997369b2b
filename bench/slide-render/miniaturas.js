// Draws 200 slides of 30 elements each as thumbnails in chromium, the way
// the thumbnails pane does: the markup of every slide built, inserted into
// its scaled frame, laid out, and the shrink pass run over them. Prints the
// median time of the repetitions, its three parts, and the time the page's
// main thread itself spent (script, style and layout); then the time the
// real thumbnails pane takes to draw and fit those in sight and near it
// (the others get their markup as scrolling brings them near).
//   node bench/slide-render/miniaturas.js [slides] [repetições]
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';
import { paginaMiniaturas, CORPO_MINIATURAS } from './paginaMiniaturas.js';

const ENTRADA = paginaMiniaturas('../');

const SLIDES = Number(process.argv[2] ?? 200);
const REPETICOES = Number(process.argv[3] ?? 5);


// The main thread's own time: on a busy machine the wall clock also counts
// the time other processes held the processor.
const METRICAS = { ThreadTime: 'cpu', LayoutDuration: 'layout', RecalcStyleDuration: 'estilo', ScriptDuration: 'script' };

const ctx = await abrirPaginaTeste(ENTRADA, { corpo: CORPO_MINIATURAS });
try {
  const p = ctx.pagina;
  const cdp = await p.context().newCDPSession(p);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const metricas = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(metrics.filter((m) => METRICAS[m.name]).map((m) => [METRICAS[m.name], m.value * 1000]));
  };
  const elementos = await p.evaluate((n) => window.preparar(n), SLIDES);
  await p.evaluate(() => document.fonts.ready);
  await p.evaluate(() => window.desenhar()); // warm-up
  const medidas = [];
  for (let r = 0; r < REPETICOES; r++) {
    const antes = await metricas();
    const m = await p.evaluate(() => window.desenhar());
    const depois = await metricas();
    for (const nome of Object.values(METRICAS)) m[nome] = depois[nome] - antes[nome];
    medidas.push(m);
  }
  const painel = [];
  for (let r = 0; r < REPETICOES; r++) painel.push(await p.evaluate(() => window.painel()));
  if (p.erros.length > 0) throw new Error(`erros na página: ${p.erros.join('; ')}`);
  const mediana = (campo) => medidas.map((m) => m[campo]).sort((a, b) => a - b)[Math.floor(medidas.length / 2)];
  const ms = (v) => `${v.toFixed(1).padStart(7)} ms`;
  console.log(`slide-render: ${SLIDES} miniaturas, ${elementos} elementos, ${REPETICOES} repetições (mediana)`);
  console.log(`  relógio: marcação      ${ms(mediana('marcacao'))}`);
  console.log(`           inserção      ${ms(mediana('insercao'))}`);
  console.log(`           shrink-to-fit ${ms(mediana('encolher'))}  (${medidas[0].encolhidas} caixas encolhidas)`);
  console.log(`           total         ${ms(mediana('total'))}  (meta: abaixo de 2000 ms)`);
  console.log(`  processador da página: ${ms(mediana('cpu'))}  (script ${mediana('script').toFixed(0)}, estilo ${mediana('estilo').toFixed(0)}, layout ${mediana('layout').toFixed(0)} ms)`);
  const doPainel = painel.map((m) => m.total).sort((a, b) => a - b)[Math.floor(painel.length / 2)];
  console.log(`  painel de miniaturas, em fatias ociosas: ${ms(doPainel)}  (mediana; ${painel[0].miniaturas} com marcação; maior tarefa ${Math.round(Math.max(...painel.map((m) => m.maior)))} ms; meta: abaixo de 2000 ms)`);
} finally {
  await ctx.fechar();
}
