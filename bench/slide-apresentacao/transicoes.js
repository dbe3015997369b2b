// The slide show's transitions and entrance effects in the real host
// (build/corvalindo-teste-host, WebKitGTK, under Xvfb when there is no
// display), on slides of 30 elements: for each transition type and each
// effect, the frames painted during the tween (median and longest interval
// between two frames) and the time from the Next key to the incoming
// slide's first painted frame. Goals: first frame <= 100 ms after the key;
// no frame over 50 ms during a tween.
//
//   node bench/slide-apresentacao/transicoes.js [repetições]
import { spawnSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { resultadoDePagina } from '../../tests/host/paginaHost.js'

const REPETICOES = Number(process.argv[2] ?? 3)

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' })
  process.exit(r.status ?? 1)
}

const ENTRADA = `
import './web/shared/estilo.css';
import './web/slide/texto.css';
import './web/slide/renderizador.css';
import './web/slide/apresentacao.css';
import { TRANSITION_TYPES, ANIM_EFFECTS, newSlideAnimation } from './web/slide/animacoes.js';
import { startShow, endShow, showState } from './web/slide/apresentacao.js';
import { newPres, newShape, newTable, newTextBox } from './web/slide/modelo.js';
import { slideFromLayout } from './web/slide/layouts.js';
import { buildTheme } from './web/slide/temas.js';

const REPETICOES = ${REPETICOES};
const quadro = () => new Promise((ok) => requestAnimationFrame(ok));
const esperar = (ms) => new Promise((ok) => setTimeout(ok, ms));

// 30 elements: title, an eight-paragraph body, ten shapes with text, two tables, 16 text boxes.
function slide(pres, n) {
  const s = slideFromLayout('titleContent', pres);
  s.els[0].tx.paras = [{ runs: [{ t: 'Fundamentos do pedido ' + n }] }];
  s.els[1].tx.paras = Array.from({ length: 8 }, (_, i) => ({ runs: [{ t: 'Precedente aplicável ao caso, item ' + (i + 1) }] }));
  for (let i = 0; i < 10; i++) {
    const el = newShape('roundRect', 60 + i * 110, 560, 100, 60);
    el.tx.paras = [{ runs: [{ t: 'Etapa ' + (i + 1), sz: 14 }] }];
    s.els.push(el);
  }
  for (let i = 0; i < 2; i++) {
    const t = newTable(3, 3, 700 + i * 280, 160, 260);
    t.cells.forEach((linha, r) => linha.forEach((cel, c) => { cel.tx.paras = [{ runs: [{ t: 'R$ ' + (r * 3 + c) * 1000 }] }]; }));
    s.els.push(t);
  }
  for (let i = 0; i < 16; i++) s.els.push(newTextBox(40 + (i % 8) * 150, 640 + Math.floor(i / 8) * 36, 140, 30, 'Nota ' + (i + 1)));
  return s;
}

const mediana = (v) => { const o = [...v].sort((a, b) => a - b); return o.length % 2 ? o[(o.length - 1) / 2] : (o[o.length / 2 - 1] + o[o.length / 2]) / 2; };

/** Starts a show of \`pres\`, presses Next, and records the frames while the show says something runs. */
async function medir(pres, correndo) {
  startShow(pres, 0, {});
  await quadro(); await quadro(); await esperar(100);
  const t0 = performance.now();
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
  const tempos = [];
  let t = await new Promise((ok) => requestAnimationFrame(ok));
  const primeiro = t - t0;
  tempos.push(t);
  while (correndo() && tempos.length < 600) {
    t = await new Promise((ok) => requestAnimationFrame(ok));
    tempos.push(t);
  }
  endShow();
  const intervalos = tempos.slice(1).map((x, i) => x - tempos[i]);
  return { primeiro, quadros: tempos.length, intervalos };
}

async function rodar() {
  const pres = newPres();
  pres.theme = buildTheme('sobriedade');
  pres.slides = [slide(pres, 1), slide(pres, 2)];
  const linhas = [];
  for (const { id } of TRANSITION_TYPES.filter((t) => t.id !== 'none' && t.id !== 'cut')) {
    pres.slides[1].tr = { type: id, dir: 'l', dur: 0.7, click: true };
    const m = { primeiro: [], quadros: [], intervalos: [] };
    for (let r = 0; r < REPETICOES; r++) {
      const x = await medir(pres, () => showState()?.transicao);
      m.primeiro.push(x.primeiro); m.quadros.push(x.quadros); m.intervalos.push(...x.intervalos);
    }
    linhas.push({ nome: 'transição ' + id, ...m });
  }
  delete pres.slides[1].tr;
  for (const { id } of ANIM_EFFECTS.filter((e) => e.id !== 'none' && e.id !== 'appear')) {
    // Every element of the first slide enters at once with the effect.
    pres.slides[0].anims = pres.slides[0].els.map((el, i) => newSlideAnimation(el.id, id, { start: i === 0 ? 'click' : 'with', dur: 0.7 }));
    const m = { primeiro: [], quadros: [], intervalos: [] };
    for (let r = 0; r < REPETICOES; r++) {
      const inicio = performance.now();
      const x = await medir(pres, () => performance.now() - inicio < 100 + 100 + 700 + 50);
      m.primeiro.push(x.primeiro); m.quadros.push(x.quadros); m.intervalos.push(...x.intervalos);
    }
    linhas.push({ nome: 'efeito ' + id + ' (30 elementos)', ...m });
  }
  return {
    janela: [innerWidth, innerHeight],
    linhas: linhas.map((l) => ({
      nome: l.nome, primeiroMediana: mediana(l.primeiro), primeiroPior: Math.max(...l.primeiro),
      quadros: mediana(l.quadros), intervaloMediana: mediana(l.intervalos), intervaloPior: Math.max(...l.intervalos),
    })),
  };
}
rodar().then((r) => console.info('resultado: ' + JSON.stringify(r)), (e) => console.info('resultado: ' + JSON.stringify({ falha: String(e && e.stack || e) })));
`

const carga = () => loadavg().map((x) => x.toFixed(1)).join(' ')
console.log(`carga da máquina no início: ${carga()}`)
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-bench-show-'))
try {
  const r = await resultadoDePagina(raiz, ENTRADA, { identificador: 'quorvane.slide', ms: 300000 })
  if (r.falha) throw new Error(r.falha)
  // A tween that ended before a second frame was painted has no interval to show.
  const f = (v) => (typeof v === 'number' ? `${v.toFixed(1).padStart(6)} ms` : '     — ms')
  console.log(`slide-apresentacao: janela ${r.janela.join(' x ')}, slide 1280 x 720 com 30 elementos, ${REPETICOES} repetições (WebKitGTK)`)
  for (const l of r.linhas) {
    console.log(`  ${l.nome.padEnd(34)} 1º quadro ${f(l.primeiroMediana)} (pior ${f(l.primeiroPior)}); ${String(l.quadros).padStart(3)} quadros, intervalo mediana ${f(l.intervaloMediana)}, pior ${f(l.intervaloPior)}`)
  }
  console.log('  metas: 1º quadro <= 100 ms depois da tecla; nenhum intervalo acima de 50 ms')
  console.log(`carga da máquina no fim: ${carga()}`)
} finally {
  rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 })
}
