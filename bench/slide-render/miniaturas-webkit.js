// The thumbnail benchmark of miniaturas.js in WebKitGTK, the engine users
// run: the same page in the test build of the host. Prints the median time
// of one go over 200 slides (markup, insertion, fitting) and the time the
// real thumbnails pane takes to draw and fit them all in its idle slices,
// beside the machine's load. Needs the native build (bash
// scripts/build-native.sh); starts Xvfb when there is no display.
//   node bench/slide-render/miniaturas-webkit.js [slides] [repetições]
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { garantirTela, mediana } from '../startup/comum.js';
import { paginaMiniaturas, CORPO_MINIATURAS } from './paginaMiniaturas.js';

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));
const SLIDES = Number(process.argv[2] ?? 200);
const REPETICOES = Number(process.argv[3] ?? 5);

const ENTRADA = `${paginaMiniaturas('./web/')}
(async () => {
  try {
    const elementos = window.preparar(${SLIDES});
    await document.fonts.ready;
    window.desenhar();
    const umaVez = [];
    for (let r = 0; r < ${REPETICOES}; r++) umaVez.push(window.desenhar());
    document.getElementById('painel').textContent = '';
    const painel = [];
    for (let r = 0; r < ${REPETICOES}; r++) painel.push(await window.painel());
    console.info('resultado: ' + JSON.stringify({ elementos, umaVez, painel }));
  } catch (e) {
    console.info('resultado: ' + JSON.stringify({ falha: String(e && e.stack || e) }));
  }
})();
`;

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-miniaturas-'));
try {
  const carga = loadavg().map((x) => x.toFixed(1)).join(' ');
  const r = await resultadoDePagina(pasta, ENTRADA, { ms: 600000, identificador: 'quorvane.slide', corpo: CORPO_MINIATURAS });
  if (r.falha) throw new Error(r.falha);
  const ms = (v) => `${v.toFixed(0).padStart(6)} ms`;
  const de = (lista, campo) => mediana(lista.map((m) => m[campo]));
  console.log(`slide-render (WebKitGTK): ${SLIDES} miniaturas, ${r.elementos} elementos, ${REPETICOES} repetições (mediana); carga ${carga}`);
  console.log(`  de uma vez: marcação ${ms(de(r.umaVez, 'marcacao'))}, inserção ${ms(de(r.umaVez, 'insercao'))}, shrink-to-fit ${ms(de(r.umaVez, 'encolher'))}, total ${ms(de(r.umaVez, 'total'))}`);
  console.log(`  painel de miniaturas, em fatias ociosas: ${ms(de(r.painel, 'total'))} (mín ${Math.min(...r.painel.map((m) => m.total)).toFixed(0)} ms; `
    + `maior tarefa ${Math.round(Math.max(...r.painel.map((m) => m.maior)))} ms; meta: abaixo de 2000 ms)`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
