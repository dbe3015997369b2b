// Draws 200 slides of 30 elements each as thumbnails in chromium, the way
// the thumbnails pane does: the markup of every slide built, inserted into
// its scaled frame, laid out, and the shrink pass run over them. Prints the
// median time of the repetitions, its three parts, and the time the page's
// main thread itself spent (script, style and layout).
//   node bench/slide-render/miniaturas.js [slides] [repetições]
import { abrirPaginaTeste } from '../../web/shared/paginaTeste.js';

const SLIDES = Number(process.argv[2] ?? 200);
const REPETICOES = Number(process.argv[3] ?? 5);

const ENTRADA = `
import '../slide/texto.css';
import '../slide/renderizador.css';
import { renderSlide } from '../slide/renderizador.js';
import { shrinkToFit } from '../slide/textoHtml.js';
import { ShapePresets } from '../slide/formas.js';
import { newPres, newShape, newTextBox, newImage, newTable } from '../slide/modelo.js';
import { slideFromLayout } from '../slide/layouts.js';
import { buildTheme } from '../slide/temas.js';
import { IMAGEM_DE_TESTE } from '../slide/fixtures/slidesDeTeste.js';

const LARGURA_DA_MINIATURA = 166;

const texto = (n, frase) => Array.from({ length: n }, (_, i) => frase + ' ' + (i + 1)).join('\\n');

// 30 elements: 2 placeholders (the body long enough to shrink), 10 preset
// shapes with text, 4 lines, 4 cropped pictures, 2 tables and 8 text boxes.
function slide(pres, n) {
  const s = slideFromLayout('titleContent', pres);
  s.els[0].tx.paras = [{ runs: [{ t: 'Fundamentos do pedido ' + n }] }];
  s.els[1].tx.paras = texto(14, 'Precedente do tribunal aplicável ao caso').split('\\n').map((t) => ({ runs: [{ t }] }));
  for (let i = 0; i < 10; i++) {
    const preset = ShapePresets[(n * 7 + i * 5) % ShapePresets.length].id;
    const el = newShape(preset === 'line' ? 'rect' : preset, 60 + i * 110, 520, 100, 80);
    el.tx.paras = [{ runs: [{ t: 'Etapa ' + (i + 1) }] }];
    s.els.push(el);
  }
  for (let i = 0; i < 4; i++) s.els.push(newShape(i % 2 ? 'lineArrow2' : 'lineArrow', 80 + i * 250, 640, 200, i * 10));
  for (let i = 0; i < 4; i++) s.els.push(Object.assign(newImage('m1', 900 + (i % 2) * 180, 160 + Math.floor(i / 2) * 130, 160, 110), { crop: { l: 0.05 * i, r: 0.1, t: 0, b: 0.05 } }));
  for (let i = 0; i < 2; i++) {
    const t = newTable(3, 3, 40 + i * 420, 360, 380);
    t.cells.forEach((linha, r) => linha.forEach((cel, c) => { cel.tx.paras = [{ runs: [{ t: 'R$ ' + (r * 3 + c) * 1000 }] }]; }));
    s.els.push(t);
  }
  for (let i = 0; i < 8; i++) s.els.push(newTextBox(40 + i * 150, 680, 140, 30, 'Nota ' + (i + 1)));
  return s;
}

window.preparar = (quantas) => {
  const pres = newPres();
  pres.theme = buildTheme('sobriedade');
  pres.media = { m1: IMAGEM_DE_TESTE };
  for (let n = 0; n < quantas; n++) pres.slides.push(slide(pres, n));
  window.pres = pres;
  return pres.slides.reduce((soma, s) => soma + s.els.length, 0);
};

window.desenhar = () => {
  const pres = window.pres;
  const painel = document.getElementById('painel');
  painel.textContent = '';
  const escala = LARGURA_DA_MINIATURA / pres.w;
  const t0 = performance.now();
  const marcacoes = pres.slides.map((s, i) => renderSlide(pres, s, { mode: 'thumb', slideNum: i + 1, idp: 't' + s.id }));
  const t1 = performance.now();
  painel.innerHTML = marcacoes.map((m) =>
    '<div class="tf" style="width:' + LARGURA_DA_MINIATURA + 'px;height:' + pres.h * escala + 'px;overflow:hidden">' +
    '<div class="tfs" style="transform:scale(' + escala + ');transform-origin:0 0;--hl:' + pres.theme.colors.hlink + '">' + m + '</div></div>').join('');
  void painel.offsetHeight;
  const t2 = performance.now();
  shrinkToFit(painel);
  void painel.offsetHeight;
  const t3 = performance.now();
  const encolhidas = painel.querySelectorAll('.tb[style*="--fs: 0"], .tb[style*="--fs:0"]').length;
  return { marcacao: t1 - t0, insercao: t2 - t1, encolher: t3 - t2, total: t3 - t0, encolhidas };
};
window.pronto = true;
`;

// The main thread's own time: on a busy machine the wall clock also counts
// the time other processes held the processor.
const METRICAS = { ThreadTime: 'cpu', LayoutDuration: 'layout', RecalcStyleDuration: 'estilo', ScriptDuration: 'script' };

const ctx = await abrirPaginaTeste(ENTRADA, { corpo: '<div id="painel"></div>' });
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
  if (p.erros.length > 0) throw new Error(`erros na página: ${p.erros.join('; ')}`);
  const mediana = (campo) => medidas.map((m) => m[campo]).sort((a, b) => a - b)[Math.floor(medidas.length / 2)];
  const ms = (v) => `${v.toFixed(1).padStart(7)} ms`;
  console.log(`slide-render: ${SLIDES} miniaturas, ${elementos} elementos, ${REPETICOES} repetições (mediana)`);
  console.log(`  relógio: marcação      ${ms(mediana('marcacao'))}`);
  console.log(`           inserção      ${ms(mediana('insercao'))}`);
  console.log(`           shrink-to-fit ${ms(mediana('encolher'))}  (${medidas[0].encolhidas} caixas encolhidas)`);
  console.log(`           total         ${ms(mediana('total'))}  (meta: abaixo de 2000 ms)`);
  console.log(`  processador da página: ${ms(mediana('cpu'))}  (script ${mediana('script').toFixed(0)}, estilo ${mediana('estilo').toFixed(0)}, layout ${mediana('layout').toFixed(0)} ms)`);
} finally {
  await ctx.fechar();
}
