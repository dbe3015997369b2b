// The ribbon in the real host (build/corvalindo-teste-host, WebKitGTK, under
// Xvfb when there is no display) with the editor's whole page: the page's
// start-up with the ribbon built, the first filling of the Design tab's
// galleries (ten theme previews, four variants; goal <= 150 ms), and 1,000
// runs of the ribbon refresh on the 200-slide presentation with a text
// selection in a text box being edited and with a table selected (goal
// <= 2 ms a refresh). Prints medians with the machine's load.
//
//   npm run -s build:web && node bench/slide-faixa/atualizar.js [slides]
import { spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { resultadoDePagina } from '../../tests/host/paginaHost.js'
import { apresentacao } from '../slide-pptx/apresentacao.js'

const SLIDES = Number(process.argv[2] ?? 200)

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' })
  process.exit(r.status ?? 1)
}

const ENTRADA = `
import './web/slide/main.js';
import { fillDesignGalleries } from './web/slide/faixa.js';
import { refreshRibbonState } from './web/slide/estadoFaixa.js';
const partida = performance.now();
const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
const mediana = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const quadro = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
// 1,000 refreshes in 100 batches of 10 (the web view's clock is coarse): the median of a batch, per refresh.
function atualizacoes() {
  const lotes = [];
  for (let i = 0; i < 100; i++) {
    const t = performance.now();
    for (let k = 0; k < 10; k++) refreshRibbonState(document);
    lotes.push((performance.now() - t) / 10);
  }
  return { mediana: mediana(lotes), maximo: Math.max(...lotes) };
}
try {
  const { ciclo, store, tela } = window.__slide;
  await quadro();
  const primeiroSlide = performance.now();
  let t = performance.now();
  fillDesignGalleries(document);
  document.getElementById('themeItems').getBoundingClientRect();
  const primeiroDesign = performance.now() - t;
  const design = [];
  for (let i = 0; i < 5; i++) {
    const temas = document.getElementById('themeItems');
    const variantes = document.getElementById('varItems');
    delete temas.dataset.cheio; delete variantes.dataset.chave;
    t = performance.now();
    fillDesignGalleries(document);
    temas.getBoundingClientRect();
    design.push(performance.now() - t);
  }
  const data = await (await fetch('bench.pptx')).arrayBuffer();
  await ciclo.openPresentation({ name: 'bench.pptx', data });
  document.querySelector('.overlay .dialog button.ok')?.click();
  store.gotoSlide(100);
  await quadro();
  const slide = store.curSlide();
  const caixa = slide.els.find((e) => e.type === 'shape' && e.tx && (e.tx.paras || []).length > 3);
  const tabela = slide.els.find((e) => e.type === 'table');
  store.setSel([caixa.id]);
  tela.enterEdit(caixa.id);
  await quadro();
  tela.getEditor().commands.selectAll();
  const texto = atualizacoes();
  tela.exitEdit();
  store.setSel([tabela.id]);
  await quadro();
  const comTabela = atualizacoes();
  diga({ slides: store.S.pres.slides.length, partida, primeiroSlide, primeiroDesign, design: mediana(design), texto, comTabela });
} catch (e) {
  diga({ falha: String(e && e.stack || e) });
}
`

const raiz = mkdtempSync(join(tmpdir(), 'slide-faixa-webkit-'))
try {
  const arquivo = join(raiz, 'bench.pptx')
  writeFileSync(arquivo, await apresentacao(SLIDES))
  console.log(`carga da máquina: ${loadavg().map((v) => v.toFixed(1)).join(' ')}`)
  const r = await resultadoDePagina(raiz, ENTRADA, {
    identificador: 'quorvane.slide', corpo: '<main id="app" class="app-ppt"></main>', arquivos: [arquivo], ms: 300000,
  })
  if (r.falha) throw new Error(r.falha)
  const ms = (v) => `${v.toFixed(2)} ms`
  console.log(`WebKitGTK: partida da página com a faixa (até o módulo pronto): ${ms(r.partida)}; primeiro slide na tela: ${ms(r.primeiroSlide)}`)
  console.log(`WebKitGTK: primeira aba Design (10 temas, 4 variantes): ${ms(r.primeiroDesign)}; refeita a frio, mediana ${ms(r.design)} (meta ≤ 150 ms)`)
  console.log(`WebKitGTK: atualizar a faixa, ${r.slides} slides, texto selecionado na caixa em edição: mediana ${ms(r.texto.mediana)}, pior lote ${ms(r.texto.maximo)} (meta ≤ 2 ms)`)
  console.log(`WebKitGTK: atualizar a faixa, ${r.slides} slides, tabela selecionada: mediana ${ms(r.comTabela.mediana)}, pior lote ${ms(r.comTabela.maximo)} (meta ≤ 2 ms)`)
} finally {
  rmSync(raiz, { recursive: true, force: true })
}
