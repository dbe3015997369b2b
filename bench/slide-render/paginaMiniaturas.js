// The page both thumbnail benchmarks run (chromium and WebKitGTK): 200
// slides of 30 elements each, drawn as the thumbnails pane draws them. Three
// roads: \`desenhar()\`, every slide's markup built, inserted into its scaled
// frame, laid out and fitted in one go (the engine's own cost); and
// \`painel()\`, the real pane loading the presentation until the thumbnails
// in sight and within one pane height of it are drawn and fitted (the pane
// gives the others their markup as scrolling brings them near); and
// \`salto()\`, the pane then scrolled to its end, until the thumbnails there
// are drawn and fitted.
// \`web\` is the path of web/ as the bundler resolves it from the entry.
export const paginaMiniaturas = (web) => `
import '${web}slide/texto.css';
import '${web}slide/renderizador.css';
import { renderSlide } from '${web}slide/renderizador.js';
import { shrinkToFit } from '${web}slide/textoHtml.js';
import { ShapePresets } from '${web}slide/formas.js';
import { newPres, newShape, newTextBox, newImage, newTable } from '${web}slide/modelo.js';
import { slideFromLayout } from '${web}slide/layouts.js';
import { buildTheme } from '${web}slide/temas.js';
import '${web}slide/slide.css';
import { loadPres } from '${web}slide/documento.js';
import { initThumbs, thumbsReady, thumbsLongestTask } from '${web}slide/miniaturas.js';
import { IMAGEM_DE_TESTE } from '${web}slide/fixtures/slidesDeTeste.js';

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

window.preparar = (quantas, imagem = IMAGEM_DE_TESTE) => {
  const pres = newPres();
  pres.theme = buildTheme('sobriedade');
  pres.media = { m1: imagem };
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
  const ta = performance.now();
  // The style of the last frame needs the style of the whole panel, not its layout.
  void getComputedStyle(painel.lastElementChild).color;
  const te = performance.now();
  void painel.offsetHeight;
  const t2 = performance.now();
  shrinkToFit(painel);
  void painel.offsetHeight;
  const t3 = performance.now();
  const encolhidas = painel.querySelectorAll('.tb[style*="--fs: 0"], .tb[style*="--fs:0"]').length;
  return { marcacao: t1 - t0, insercao: t2 - t1, analise: ta - t1, estilo: te - ta, layout: t2 - te, encolher: t3 - t2, total: t3 - t0, encolhidas };
};
// The time until the page runs its next task after a drawing: the engine's
// own work that follows a change of the page (drawing the screen among it).
window.depois = async () => {
  const t0 = performance.now();
  await new Promise((ok) => setTimeout(ok, 0));
  return performance.now() - t0;
};
// The pane's own road: the store loads the deck, the pane draws what is in
// sight at once and what is near it in idle slices; the figure ends when
// those are drawn and their text fitted.
window.painel = async () => {
  const thumbs = document.getElementById('thumbs');
  thumbs.textContent = '';
  thumbs.scrollTop = 0;
  const t0 = performance.now();
  loadPres(JSON.parse(JSON.stringify(window.pres)));
  await thumbsReady();
  const t1 = performance.now();
  const fitted = thumbs.querySelectorAll('.tb[data-auto="1"][style*="--fs"]').length;
  return { total: t1 - t0, maior: thumbsLongestTask(), miniaturas: thumbs.querySelectorAll('.tfs').length, caixas: fitted };
};
// The pane scrolled to its end at once: the figure ends when the last
// thumbnail has its markup and the pane has drawn and fitted all it waits for.
window.salto = async () => {
  const thumbs = document.getElementById('thumbs');
  const t0 = performance.now();
  thumbs.scrollTop = thumbs.scrollHeight;
  while (!thumbs.lastElementChild.querySelector('.tfs')) await new Promise((ok) => requestAnimationFrame(ok));
  await thumbsReady();
  return { total: performance.now() - t0, miniaturas: thumbs.querySelectorAll('.tfs').length };
};
initThumbs(document.getElementById('thumbs'), document.getElementById('sorter'));
window.pronto = true;
`

/** The body the page needs: the free panel of \`desenhar()\` and the pane of \`painel()\`. */
export const CORPO_MINIATURAS = '<div id="painel"></div><div class="app-ppt"><div class="workspace" data-mode="normal" style="height:900px">'
  + '<div id="thumbs" class="thumbs"></div><div id="sorter" class="sorter"></div></div></div>'
