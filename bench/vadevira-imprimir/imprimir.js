// Printing a sheet of 1,000 and of 10,000 rows × 20 columns (styles, borders,
// merges, a title row) in the spreadsheet's built page: sheetHtml, the print
// up to the dialog's call (print root filled and laid out), the preview and
// the emptying of the print root (see carga.js), in chromium and, when the
// native build is there, in WebKitGTK (the host's test build, under Xvfb
// when there is no display). Where LibreOffice is installed, its headless
// conversion of the same workbook (saved as XLSX by the page) to PDF, start
// included, is timed in the same run as the peer.
// Goals: the print of 10,000 rows ≤ 0.5 × LibreOffice's conversion; the
// preview ≤ 200 ms for any sheet; the root empty within 1 s of the dialog.
//   npm run -s build:web && node bench/vadevira-imprimir/imprimir.js [linhas…]
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { RAIZ, servirWeb, abrirNavegador } from '../../tests/harness/navegador.js';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { medirImpressao } from './carga.js';

const LINHAS = process.argv.slice(2).map(Number).filter((n) => n > 1);
if (!LINHAS.length) LINHAS.push(1000, 10000);
const carga = () => `carga da máquina: ${loadavg().map((v) => v.toFixed(1)).join(' ')}`;
const ms = (x) => `${x.toFixed(0)} ms`;

function mostrar(onde, r) {
  console.log(`${onde}, ${r.linhas} linhas × 20 colunas (${(r.tamanhoHtml / 1e6).toFixed(1)} MB de HTML, ${r.alturaPx} px de altura): `
    + `sheetHtml ${ms(r.sheetHtml)}; impressão até o diálogo ${ms(r.imprimir)} (marcação ${ms(r.montar)}, o resto leiaute); prévia ${ms(r.previa)} (máx ${ms(r.previaMax)}, meta ≤ 200 ms); `
    + `raiz vazia ${ms(r.raizVazia)} após o diálogo (meta ≤ 1000 ms)`);
}

// The WebKitGTK run, in its own process under the display.
if (process.argv.includes('--webkit')) {
  const dir = mkdtempSync(join(tmpdir(), 'vadevira-imprimir-webkit-'));
  try {
    const entrada = `import './web/vadevira/main.js';
import { medirImpressao } from './bench/vadevira-imprimir/carga.js';
const saida = [];
try {
  for (const n of ${JSON.stringify(LINHAS)}) saida.push(await medirImpressao(window.__app.app, n));
  console.info('resultado: ' + JSON.stringify({ saida }));
} catch (e) {
  console.info('resultado: ' + JSON.stringify({ falha: String(e?.stack ?? e) }));
}
`;
    const r = await resultadoDePagina(dir, entrada, { ms: 900000, identificador: 'quorvane.vadevira', corpo: '<div id="app" class="app-excel"></div>' });
    if (r.falha) throw new Error(r.falha);
    for (const x of r.saida) mostrar('WebKitGTK', x);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  process.exit(0);
}

const pasta = mkdtempSync(join(tmpdir(), 'vadevira-imprimir-'));
const libreoffice = ['soffice', 'libreoffice'].find((n) => spawnSync('which', [n]).status === 0);
const nossos = {};
try {
  console.log(carga());
  const servidor = await servirWeb();
  const navegador = await abrirNavegador();
  try {
    for (const n of LINHAS) {
      const ctx = await navegador.newContext({ viewport: { width: 1500, height: 950 } });
      // Saving as XLSX writes through this picker, whose bytes the peer converts.
      await ctx.addInitScript(() => {
        window.showSaveFilePicker = async ({ suggestedName }) => ({
          name: suggestedName,
          createWritable: async () => ({ write: async (b) => { window.xlsxGravado = [...new Uint8Array(await new Response(b).arrayBuffer())]; }, close: async () => {} }),
        });
      });
      const p = await ctx.newPage();
      await p.goto(`${servidor.url}/vadevira.html?new`);
      await p.waitForFunction(() => window.__app?.grid);
      const r = await p.evaluate(`(${medirImpressao.toString()})(window.__app.app, ${n})`);
      mostrar('chromium', r);
      nossos[n] = r;
      if (libreoffice) {
        const bytes = await p.evaluate(async () => {
          await window.__app.app.files.saveBook(true, 'xlsx');
          return window.xlsxGravado ?? null;
        });
        if (bytes) writeFileSync(join(pasta, `folha-${n}.xlsx`), Buffer.from(bytes));
      }
      await ctx.close();
    }
  } finally {
    await navegador.close();
    await servidor.fechar();
  }

  if (existsSync(join(RAIZ, 'build', 'corvalindo-teste-host'))) {
    const rodar = () => spawnSync(process.execPath, [fileURLToPath(import.meta.url), '--webkit', ...LINHAS.map(String)], { stdio: 'inherit' });
    if (process.env.DISPLAY) rodar();
    else spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), '--webkit', ...LINHAS.map(String)], { stdio: 'inherit' });
  } else {
    console.log('WebKitGTK: sem build/corvalindo-teste-host (bash scripts/build-native.sh), não medido');
  }

  if (!libreoffice) {
    console.log('LibreOffice não está instalado nesta máquina: sem a conversão de comparação (meta: impressão de 10.000 linhas ≤ 0,5 × a conversão)');
  } else {
    for (const n of LINHAS) {
      const xlsx = join(pasta, `folha-${n}.xlsx`);
      if (!existsSync(xlsx)) continue;
      const t = performance.now();
      spawnSync(libreoffice, ['--headless', '--convert-to', 'pdf', '--outdir', pasta, xlsx], { stdio: 'ignore', timeout: 600000 });
      const lo = performance.now() - t;
      console.log(`LibreOffice --convert-to pdf, ${n} linhas: ${ms(lo)}; nossa impressão ${ms(nossos[n].imprimir)} = ${(nossos[n].imprimir / lo).toFixed(2)} × (meta ≤ 0,5)`);
    }
  }
  console.log(carga());
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
