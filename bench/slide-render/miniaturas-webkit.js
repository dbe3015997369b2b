// The thumbnail benchmark of miniaturas.js in WebKitGTK, the engine users
// run: the same page in the test build of the host. Prints the median time
// of one go over 200 slides (markup, insertion, fitting), the time the real
// thumbnails pane takes to draw and fit the thumbnails in sight and near it
// (the others get their markup as scrolling brings them near), and the time
// it takes to draw those at its end after a jump there, beside the
// machine's load. On a busy machine the wall clock also counts
// the time other processes held the processor, so each road also prints the
// processor time WebKit's page process spent on it (read from /proc at marks
// the page prints, with a pause after each). Needs the native build (bash
// scripts/build-native.sh); starts Xvfb when there is no display. With
// "foto", the pictures are one 1600×1200 photo-like JPEG (noise, made by
// ImageMagick) instead of the small test picture.
//   node bench/slide-render/miniaturas-webkit.js [slides] [repetições] [foto]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { processosDePagina } from '../../tests/host/programa.js';
import { garantirTela, mediana } from '../startup/comum.js';
import { paginaMiniaturas, CORPO_MINIATURAS } from './paginaMiniaturas.js';

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));
const SLIDES = Number(process.argv[2] ?? 200);
const REPETICOES = Number(process.argv[3] ?? 5);
const FOTO = process.argv[4] === 'foto';

const PAUSA_MS = 1500;
const ENTRADA = `${paginaMiniaturas('./web/')}
// A mark for the processor reading, then a pause in which the page does nothing.
const marca = (nome) => { console.info('marca: ' + nome); return new Promise((ok) => setTimeout(ok, ${PAUSA_MS})); };
(async () => {
  try {
    const elementos = window.preparar(${SLIDES}${FOTO ? ', ' + JSON.stringify(fotoDeTeste()) : ''});
    await document.fonts.ready;
    window.desenhar();
    const umaVez = [];
    await marca('uma-vez');
    for (let r = 0; r < ${REPETICOES}; r++) {
      const m = window.desenhar();
      m.depois = await window.depois();
      umaVez.push(m);
    }
    document.getElementById('painel').textContent = '';
    await marca('painel');
    const painel = [];
    for (let r = 0; r < ${REPETICOES}; r++) painel.push({ ...await window.painel(), salto: await window.salto() });
    await marca('fim');
    console.info('resultado: ' + JSON.stringify({ elementos, umaVez, painel }));
  } catch (e) {
    console.info('resultado: ' + JSON.stringify({ falha: String(e && e.stack || e) }));
  }
})();
`;

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-miniaturas-'));
try {
  const carga = loadavg().map((x) => x.toFixed(1)).join(' ');
  // Processor time (ms) of the page processes at each mark.
  const cpu = {};
  const seguir = async (p) => {
    const vistas = new Set();
    for (const nome of ['uma-vez', 'painel', 'fim']) {
      const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(`marca: ${nome}`) && !vistas.has(x), 600000).catch(() => null);
      if (!e) return;
      vistas.add(e);
      cpu[nome] = processosDePagina(p.processo.pid).reduce((soma, pid) => soma + tempoDeProcessador(pid), 0);
    }
  };
  const r = await resultadoDePagina(pasta, ENTRADA, { ms: 600000, identificador: 'quorvane.slide', corpo: CORPO_MINIATURAS, aoIniciar: seguir });
  if (r.falha) throw new Error(r.falha);
  const porRepeticao = (de, ate) => (cpu[de] !== undefined && cpu[ate] !== undefined ? `${((cpu[ate] - cpu[de]) / REPETICOES).toFixed(0)} ms` : '?');
  const ms = (v) => `${v.toFixed(0).padStart(6)} ms`;
  const de = (lista, campo) => mediana(lista.map((m) => m[campo]));
  console.log(`slide-render (WebKitGTK): ${SLIDES} miniaturas, ${r.elementos} elementos${FOTO ? ', fotos JPEG 1600×1200' : ''}, ${REPETICOES} repetições (mediana); carga ${carga}`);
  console.log(`  de uma vez: marcação ${ms(de(r.umaVez, 'marcacao'))}, inserção ${ms(de(r.umaVez, 'insercao'))} `
    + `(análise ${ms(de(r.umaVez, 'analise'))}, estilo ${ms(de(r.umaVez, 'estilo'))}, layout ${ms(de(r.umaVez, 'layout'))}), `
    + `shrink-to-fit ${ms(de(r.umaVez, 'encolher'))}, total ${ms(de(r.umaVez, 'total'))}, até a tarefa seguinte ${ms(de(r.umaVez, 'depois'))}; `
    + `processador da página ${porRepeticao('uma-vez', 'painel')} por repetição`);
  console.log(`  painel de miniaturas, em fatias ociosas: ${ms(de(r.painel, 'total'))} (mín ${Math.min(...r.painel.map((m) => m.total)).toFixed(0)} ms; `
    + `${r.painel[0].miniaturas} com marcação, as demais ao rolar; `
    + `maior tarefa ${Math.round(Math.max(...r.painel.map((m) => m.maior)))} ms; meta: abaixo de 2000 ms); `
    + `salto ao fim do painel ${ms(mediana(r.painel.map((m) => m.salto.total)))}; `
    + `processador da página ${porRepeticao('painel', 'fim')} por repetição (com o salto)`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}

/** A 1600×1200 photo-like JPEG as a data URL: a plasma with noise, so it weighs what a real photo does. */
function fotoDeTeste() {
  const arquivo = join(mkdtempSync(join(tmpdir(), 'corvalindo-bench-foto-')), 'foto.jpg');
  try {
    execFileSync('convert', ['-size', '1600x1200', '-seed', '7', 'plasma:fractal', '-attenuate', '0.4', '+noise', 'Gaussian', '-quality', '85', arquivo]);
    return `data:image/jpeg;base64,${readFileSync(arquivo).toString('base64')}`;
  } finally {
    rmSync(join(arquivo, '..'), { recursive: true, force: true });
  }
}

/** User and system time of a process so far, in ms (0 once it is gone). */
function tempoDeProcessador(pid) {
  try {
    const campos = readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ');
    // utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
    return ((Number(campos[11]) + Number(campos[12])) * 1000) / 100;
  } catch {
    return 0;
  }
}
