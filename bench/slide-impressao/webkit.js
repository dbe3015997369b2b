// The "Arquivo" view and the print preparation in the real host
// (build/corvalindo-teste-host, WebKitGTK, under Xvfb when there is no
// display) with the editor's whole page: opening the backstage on its start
// page (the four template previews drawn each time; goal <= 100 ms), and
// preparing the print of the 200-slide presentation as full-page slides and
// as handouts of six a page (markup, layout and text fitting, before the
// dialog would open).
//
//   npm run -s build:web && node bench/slide-impressao/webkit.js [slides]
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
const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
const mediana = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
try {
  const { casca, ciclo, impressao, store } = window.__slide;
  const aberturas = [];
  for (let i = 0; i < 9; i++) {
    casca.moldura.fecharBackstage();
    const t = performance.now();
    casca.moldura.abrirBackstage('home');
    document.getElementById('backstage').getBoundingClientRect();
    aberturas.push(performance.now() - t);
  }
  casca.moldura.fecharBackstage();
  const data = await (await fetch('bench.pptx')).arrayBuffer();
  await ciclo.openPresentation({ name: 'bench.pptx', data });
  document.querySelector('.overlay .dialog button.ok')?.click();
  const preparos = {};
  for (const [nome, o] of [['slides', { what: 'slides' }], ['folhetos6', { what: 'handout', perPage: 6 }]]) {
    const t = performance.now();
    const r = impressao.prepararImpressao(o);
    document.getElementById('printRoot').getBoundingClientRect();
    preparos[nome] = { ms: performance.now() - t, paginas: r.paginas };
    r.limpar();
  }
  diga({ slides: store.S.pres.slides.length, aberturaMediana: mediana(aberturas), aberturaMaxima: Math.max(...aberturas), preparos });
} catch (e) {
  diga({ falha: String(e && e.stack || e) });
}
`

const raiz = mkdtempSync(join(tmpdir(), 'slide-impressao-webkit-'))
try {
  const arquivo = join(raiz, 'bench.pptx')
  writeFileSync(arquivo, await apresentacao(SLIDES))
  console.log(`carga da máquina: ${loadavg().map((v) => v.toFixed(1)).join(' ')}`)
  const r = await resultadoDePagina(raiz, ENTRADA, {
    identificador: 'quorvane.slide', corpo: '<main id="app" class="app-ppt"></main>', arquivos: [arquivo], ms: 300000,
  })
  if (r.falha) throw new Error(r.falha)
  console.log(`WebKitGTK: abrir os bastidores (página inicial): mediana ${r.aberturaMediana.toFixed(1)} ms, máximo ${r.aberturaMaxima.toFixed(1)} ms (meta ≤ 100 ms)`)
  for (const [nome, v] of Object.entries(r.preparos)) {
    console.log(`WebKitGTK: preparar a impressão (${nome}, ${r.slides} slides): ${v.ms.toFixed(0)} ms, ${v.paginas} páginas`)
  }
} finally {
  rmSync(raiz, { recursive: true, force: true })
}
