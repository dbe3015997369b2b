// The 20,000-row workbook saved as XLSX in the real web view (the test
// build of the host, WebKitGTK under Xvfb): the whole save, and apart what
// its last steps cost there (the sheet's XML text encoded, then deflated
// by JSZip's JavaScript deflater and by the platform's CompressionStream).
// Also the longest turn the page waited for during the save: what a click
// on the page waits for at most while a workbook is saved.
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/vadevira-arquivos/salvarHost.js [repetições]
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';

const REPETICOES = Number(process.argv[2] ?? 5);

const ENTRADA = `
import './web/vadevira/funcoes/index.js';
import JSZip from 'jszip';
import { writeXlsx } from './web/vadevira/arquivos/gravarXlsx.js';
import { loadExcelJs } from './web/vadevira/arquivos/exceljs.js';
import { livroGrande } from './bench/vadevira-arquivos/livroGrande.js';
const diga = (rotulo, valor) => console.info(rotulo + ': ' + JSON.stringify(valor));
try {
  await loadExcelJs();
  const book = livroGrande(20000);
  await writeXlsx(book);
  const salvar = [];
  const espera = [];
  let bytes;
  for (let i = 0; i < ${REPETICOES}; i++) {
    // A timer asked every 5 ms while the save runs: how late it comes is
    // how long the page did not answer.
    let maior = 0;
    let ativo = true;
    let previsto = performance.now() + 5;
    const vigiar = () => {
      if (!ativo) return;
      maior = Math.max(maior, performance.now() - previsto);
      previsto = performance.now() + 5;
      setTimeout(vigiar, 5);
    };
    setTimeout(vigiar, 5);
    const t0 = performance.now();
    bytes = await writeXlsx(book);
    salvar.push(performance.now() - t0);
    ativo = false;
    espera.push(maior);
  }
  const zip = await JSZip.loadAsync(bytes);
  const xml = await zip.file('xl/worksheets/sheet1.xml').async('string');
  const codificar = [];
  const jszip = [];
  const nativo = [];
  for (let i = 0; i < ${REPETICOES}; i++) {
    let t = performance.now();
    const b = new TextEncoder().encode(xml);
    codificar.push(performance.now() - t);
    t = performance.now();
    const z = new JSZip();
    z.file('x.xml', b);
    await z.generateAsync({ type: 'uint8array', compression: 'DEFLATE', compressionOptions: { level: 1 } });
    jszip.push(performance.now() - t);
    t = performance.now();
    await new Response(new Blob([b]).stream().pipeThrough(new CompressionStream('deflate-raw'))).arrayBuffer();
    nativo.push(performance.now() - t);
  }
  diga('resultado', { mb: bytes.length / 1048576, xmlMb: xml.length / 1048576, salvar, espera, codificar, jszip, nativo });
} catch (e) {
  diga('resultado', { falha: String(e) + ' ' + (e && e.stack) });
}
`;

const resumo = (nome, v) => {
  const o = [...v].sort((a, b) => a - b);
  console.log(`${nome.padEnd(52)} mediana ${o[Math.floor(o.length / 2)].toFixed(0).padStart(6)} ms   mín ${o[0].toFixed(0).padStart(6)} ms   (${o.length})`);
};

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-salvar-host-'));
try {
  const carga = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  const antes = carga();
  const r = await resultadoDePagina(pasta, ENTRADA, { ms: 300000, identificador: 'quorvane.vadevira', corpo: '<div id="app"></div>' });
  if (r.falha) throw new Error(r.falha);
  console.log(`WebKitGTK, 20.000 linhas × 10 colunas: XLSX de ${r.mb.toFixed(2)} MB, folha de ${r.xmlMb.toFixed(2)} MB de XML (carga ${antes} → ${carga()})`);
  resumo('salvar XLSX', r.salvar);
  resumo('  maior espera da página durante o salvar', r.espera);
  resumo('  XML da folha em UTF-8 (TextEncoder)', r.codificar);
  resumo('  compactar a folha: JSZip, nível 1', r.jszip);
  resumo('  compactar a folha: CompressionStream', r.nativo);
} finally {
  rmSync(pasta, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
