// The five-key patch of Format Cells over 600,000 cells of a 100,000-row
// sheet and its undo, inside the real web view (WebKitGTK, the test build
// of the host): the median and the worst of the repetitions, with the
// machine's load beside the figures. Needs the native build and a display.
//
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/vadevira-formatar/webkit.js [repetições]
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';

const REPETICOES = Number(process.argv[2] ?? 5);
const LINHAS = 100000;
const COLUNAS = 6;

const ENTRADA = `
import { BookModel } from './web/vadevira/livro.js';
import { estadoInicial, patchDoDialogo } from './web/vadevira/dialogoFormatarCelulas.js';
const saida = { feito: [], desfeito: [] };
try {
  const wb = new BookModel();
  const sheet = wb.addSheet();
  wb.tx('base', () => wb.setContents(sheet, 0, 0, Array.from({ length: ${LINHAS} }, (_, r) => Array.from({ length: ${COLUNAS} }, (__, c) => (c % 2 ? 'Parte ' + r : r * 10 + c)))));
  wb.clearHistory();
  const e = estadoInicial({}, 1234.5678, false);
  Object.assign(e, { ha: 'right', wrap: true, fn: 'Cambria', fs: 12, bg: '#ddebf7' });
  for (const k of ['ha', 'wrap', 'fn', 'fs', 'bg']) e.tocadas.add(k);
  const patch = patchDoDialogo(e);
  const faixa = [{ r1: 0, c1: 0, r2: ${LINHAS - 1}, c2: ${COLUNAS - 1} }];
  for (let i = 0; i < ${REPETICOES}; i++) {
    let t = performance.now();
    wb.tx('Formatar Células', () => wb.patchStyle(sheet, faixa, patch));
    saida.feito.push(performance.now() - t);
    saida.celulas = sheet.cells.size;
    t = performance.now();
    wb.undo();
    saida.desfeito.push(performance.now() - t);
    saida.depois = sheet.cells.size;
  }
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
console.info('resultado: ' + JSON.stringify(saida));
`;

const carga = () => loadavg()[0].toFixed(1);
const pasta = mkdtempSync(join(tmpdir(), 'bench-formatar-webkit-'));
try {
  const antes = carga();
  const r = await resultadoDePagina(pasta, ENTRADA, { ms: 600000, identificador: 'quorvane.vadevira' });
  if (r.falha) throw new Error(r.falha);
  const resumo = (xs) => {
    const o = [...xs].sort((a, b) => a - b);
    return `mediana ${o[Math.floor(o.length / 2)].toFixed(0)} ms, pior ${o.at(-1).toFixed(0)} ms`;
  };
  console.log(`carga da máquina (1 min): ${antes} antes, ${carga()} depois`);
  console.log(`WebKitGTK (página de teste do hospedeiro), ${REPETICOES} repetições`);
  console.log(`patch de 5 chaves em ${LINHAS * COLUNAS} células (${r.celulas} entradas): ${resumo(r.feito)}`);
  console.log(`desfazer (${r.depois} entradas depois): ${resumo(r.desfeito)}`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
