// The dialogs' workloads of dialogos.js in the web view users run
// (WebKitGTK, the test build of the host): each run twice on one workbook of
// 3 sheets × 100,000 rows × 10 columns, the second run printed, with the
// machine's load. Needs the native build (bash scripts/build-native.sh) and
// a display.
//
//   node bench/vadevira-dialogos/webkit.js [cargas…]
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)], { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const cargas = process.argv.slice(2);
const ENTRADA = `import { CARGAS, filtrarPorTecla, montarLivro } from './bench/vadevira-dialogos/cargas.js';
const cargas = ${JSON.stringify(cargas)};
const saida = {};
try {
  const m = montarLivro();
  for (const [nome, [rotulo, fazer, desfaz]] of Object.entries(CARGAS)) {
    if (cargas.length && !cargas.includes(nome)) continue;
    let medida = null;
    for (let i = 0; i < 2; i++) {
      let t0 = performance.now();
      fazer(m);
      const feito = performance.now() - t0;
      t0 = performance.now();
      if (desfaz) m.wb.undo();
      medida = { rotulo, feito, desfeito: desfaz ? performance.now() - t0 : null };
    }
    saida[nome] = medida;
  }
  if (!cargas.length || cargas.includes('funcoes')) {
    filtrarPorTecla(m.wb.catalogue);
    const { pior } = filtrarPorTecla(m.wb.catalogue);
    saida.funcoes = { rotulo: 'lista de "Inserir Função", pior tecla', feito: pior, desfeito: null };
  }
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
console.info('resultado: ' + JSON.stringify(saida));
`;

const pasta = mkdtempSync(join(tmpdir(), 'bench-dialogos-webkit-'));
try {
  console.log(`carga da máquina (1 min): ${loadavg()[0].toFixed(1)}`);
  const r = await resultadoDePagina(pasta, ENTRADA, { ms: 900000, identificador: 'quorvane.vadevira' });
  if (r.falha) throw new Error(r.falha);
  console.log('WebKitGTK (página de teste do hospedeiro), segunda execução de cada carga');
  for (const { rotulo, feito, desfeito } of Object.values(r)) {
    console.log(`${rotulo}: ${feito.toFixed(feito < 10 ? 2 : 0)} ms${desfeito === null ? '' : `; desfazer ${desfeito.toFixed(0)} ms`}`);
  }
  console.log(`carga da máquina (1 min): ${loadavg()[0].toFixed(1)}`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
