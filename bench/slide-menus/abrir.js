// Opening the presentation editor's drop-downs in the real host
// (build/corvalindo-teste-host, WebKitGTK, under Xvfb when there is no
// display) with the editor's whole page: the shapes panel (every preset
// drawing), the font list, the theme popup (ten previews) and the layout
// popup, each opened 15 times from its ribbon control and laid out. Prints
// the median of each with the machine's load. Goals: each <= 50 ms, the
// theme popup <= 150 ms.
//
//   npm run -s build:web && node bench/slide-menus/abrir.js
import { spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { resultadoDePagina } from '../../tests/host/paginaHost.js'

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' })
  process.exit(r.status ?? 1)
}

const ENTRADA = `
import './web/slide/main.js';
import { closePopup } from './web/shared/popups.js';
const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
const mediana = (l) => [...l].sort((a, b) => a - b)[Math.floor(l.length / 2)];
const quadro = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
try {
  const { menus, store } = window.__slide;
  await quadro();
  const caixa = store.curSlide().els.find((e) => e.tx);
  if (caixa) store.setSel([caixa.id]);
  const ancora = document.querySelector('[data-menu="fontList"]');
  const resultado = {};
  for (const id of ['shapesMenu', 'fontList', 'themesMenu', 'layoutMenu']) {
    const vezes = [];
    for (let i = 0; i < 15; i++) {
      const t = performance.now();
      menus.SlideMenus[id](ancora);
      document.querySelector('body > .popup').getBoundingClientRect();
      vezes.push(performance.now() - t);
      closePopup();
      await quadro();
    }
    resultado[id] = { mediana: mediana(vezes), primeira: vezes[0] };
  }
  diga(resultado);
} catch (e) {
  diga({ falha: String(e && e.stack || e) });
}
`

const raiz = mkdtempSync(join(tmpdir(), 'slide-menus-webkit-'))
try {
  console.log(`carga da máquina: ${loadavg().map((v) => v.toFixed(1)).join(' ')}`)
  const r = await resultadoDePagina(raiz, ENTRADA, { identificador: 'quorvane.slide', corpo: '<main id="app" class="app-ppt"></main>', ms: 300000 })
  if (r.falha) throw new Error(r.falha)
  const ms = (v) => `${v.toFixed(2)} ms`
  const NOMES = { shapesMenu: 'painel de formas (todas as formas)', fontList: 'lista de fontes', themesMenu: 'temas (10 prévias)', layoutMenu: 'layouts' }
  for (const [id, nome] of Object.entries(NOMES)) {
    const meta = id === 'themesMenu' ? 150 : 50
    console.log(`WebKitGTK: abrir ${nome}: mediana ${ms(r[id].mediana)}, primeira ${ms(r[id].primeira)} (meta ≤ ${meta} ms)`)
  }
} finally {
  rmSync(raiz, { recursive: true, force: true })
}
