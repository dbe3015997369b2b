// The editing workloads of edicao.js in the web view users run (WebKitGTK,
// the test build of the host): each done once after a warm-up run of its
// own, then undone, timed in the page. Needs the native build
// (bash scripts/build-native.sh) and a display.
//
//   node bench/vadevira-edicao/webkit.js [letras…]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)], { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const letras = process.argv.slice(2);
const ENTRADA = `import { CARGAS } from './bench/vadevira-edicao/cargas.js';
const letras = ${JSON.stringify(letras)};
const saida = {};
try {
  for (const [letra, [nome, preparar]] of Object.entries(CARGAS)) {
    if (letras.length && !letras.includes(letra)) continue;
    const medidas = [];
    for (let i = 0; i < 2; i++) {
      const [m, fazer, semPasso] = preparar();
      let t0 = performance.now();
      fazer();
      const feito = performance.now() - t0;
      t0 = performance.now();
      if (!semPasso) m.wb.undo();
      medidas.push({ feito, desfeito: semPasso ? null : performance.now() - t0 });
    }
    saida[letra] = { nome, ...medidas[1] };
  }
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
console.info('resultado: ' + JSON.stringify(saida));
`;

const pasta = mkdtempSync(join(tmpdir(), 'bench-edicao-webkit-'));
try {
  const r = await resultadoDePagina(pasta, ENTRADA, { ms: 900000, identificador: 'quorvane.vadevira' });
  if (r.falha) throw new Error(r.falha);
  console.log('WebKitGTK (página de teste do hospedeiro), segunda execução de cada carga');
  for (const [letra, { nome, feito, desfeito }] of Object.entries(r)) {
    console.log(`${letra}) ${nome}: ${feito.toFixed(0)} ms${desfeito === null ? '' : `; desfazer ${desfeito.toFixed(0)} ms`}`);
  }
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
