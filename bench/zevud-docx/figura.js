// Saving a document that holds a 20 MB picture (a photograph's worth of
// bytes that do not compress, behind a PNG header): ms for the DOCX writer
// to give the package's bytes, in WebKitGTK (the test host's page, the
// engine users run) and in Node, with the package's size and the machine's
// load beside each figure. Goal: at most 2 s in WebKitGTK.
//
//   node bench/zevud-docx/figura.js [megabytes] [repetições]
import { spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { exportDocx } from '../../web/zevud/escritorDocx.js';
import { defaultHeaderFooter, defaultPageSetup } from '../../web/zevud/modelo.js';

const MB = Number(process.argv[2] ?? 20);
const REPETICOES = Number(process.argv[3] ?? 3);

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const carga = () => `carga ${loadavg().map((v) => v.toFixed(1)).join(' ')}`;
const mediana = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// A PNG signature and header of 4000 x 3000 pixels, then random bytes.
const cabecalho = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52,
  0, 0, 0x0f, 0xa0, 0, 0, 0x0b, 0xb8, 8, 2, 0, 0, 0]);
const figura = Buffer.concat([cabecalho, randomBytes(MB * 1024 * 1024)]);
const dataUrl = `data:image/png;base64,${figura.toString('base64')}`;

const ENTRADA = `
import { exportDocx } from './web/zevud/escritorDocx.js';
import { defaultHeaderFooter, defaultPageSetup } from './web/zevud/modelo.js';
const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
try {
  const src = await (await fetch('figura.txt')).text();
  const snapshot = {
    doc: { type: 'doc', content: [
      { type: 'paragraph', content: [{ type: 'text', text: 'Laudo fotográfico do imóvel' }] },
      { type: 'image', attrs: { src, width: 600, height: 450 } },
    ] },
    page: defaultPageSetup(), hf: defaultHeaderFooter(),
  };
  const voltas = [];
  let tamanho = 0;
  for (let i = 0; i < ${REPETICOES}; i++) {
    const t0 = performance.now();
    const { bytes } = await exportDocx(snapshot, 'Laudo');
    voltas.push(performance.now() - t0);
    tamanho = bytes.length;
  }
  diga({ voltas, tamanho, fromBase64: typeof Uint8Array.fromBase64 === 'function' });
} catch (e) {
  diga({ falha: String(e && e.stack || e) });
}
`;

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-docx-figura-'));
try {
  const texto = join(pasta, 'figura.txt');
  writeFileSync(texto, dataUrl);
  mkdirSync(join(pasta, 'host'));
  const r = await resultadoDePagina(join(pasta, 'host'), ENTRADA, { identificador: 'quorvane.zevud', arquivos: [texto], ms: 600000 });
  if (r.falha) throw new Error(r.falha);
  console.log(`figura de ${MB} MB (${dataUrl.length} caracteres em Base64)`);
  console.log(`WebKitGTK: ${mediana(r.voltas).toFixed(0)} ms mediana de ${r.voltas.length} (${r.voltas.map((v) => v.toFixed(0)).join(', ')}), `
    + `pacote ${r.tamanho} bytes, Uint8Array.fromBase64 ${r.fromBase64 ? 'sim' : 'não'} (${carga()})`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}

const snapshot = {
  doc: { type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text: 'Laudo' }] }, { type: 'image', attrs: { src: dataUrl, width: 600, height: 450 } }] },
  page: defaultPageSetup(),
  hf: defaultHeaderFooter(),
};
const voltas = [];
let tamanho = 0;
for (let i = 0; i < REPETICOES; i++) {
  const t0 = performance.now();
  const { bytes } = await exportDocx(snapshot, 'Laudo', { converterImagem: null });
  voltas.push(performance.now() - t0);
  tamanho = bytes.length;
}
console.log(`Node: ${mediana(voltas).toFixed(0)} ms mediana de ${voltas.length} (${voltas.map((v) => v.toFixed(0)).join(', ')}), pacote ${tamanho} bytes (${carga()})`);
