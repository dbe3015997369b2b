// The batch dialog's list: 5,000 dropped items (pdf, docx and txt), then the
// type filter changed and the table redrawn, five rounds of four filters.
// Each change is timed from the input event to the end of the redraw (the
// drawing is synchronous), and again with the layout it causes (forced by
// reading the table's height), and the table scrolled to its end until the
// last row is drawn. Prints the first round, the median and the worst in ms. In chromium by default; with "webkit", in the real web view
// (WebKitGTK, the test build of the host, with the program's style sheets;
// needs the native build and starts xvfb-run when there is no display).
//
// Run: node bench/lote/dialogo.js [items] [webkit]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const argumentos = process.argv.slice(2);
const WEBKIT = argumentos.includes('webkit');
const N = Number(argumentos.find((a) => /^\d+$/.test(a)) ?? 5000);
const AQUI = dirname(fileURLToPath(import.meta.url));
const RAIZ = join(AQUI, '..', '..');

if (WEBKIT && !process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...argumentos], { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const MEDIR = `
import { abrirLote } from './web/pdf/assinar/lote.js';
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));
const mediana = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
window.medir = async (n) => {
  await abrirLote({});
  // A drop of n files (WebKit's DragEvent takes no data from a page, so the event carries a plain record).
  const tipos = ['pdf', 'docx', 'txt'];
  const files = [];
  for (let i = 0; i < n; i++) files.push(new File([new Uint8Array(10 + (i % 7))], 'arquivo ' + i + '.' + tipos[i % 3]));
  const soltar = new Event('drop', { bubbles: true, cancelable: true });
  Object.defineProperty(soltar, 'dataTransfer', { value: { items: [], files } });
  document.querySelector('.sg-lote').dispatchEvent(soltar);
  const limite = performance.now() + 60000;
  while (!/^\\d+ arquivos/.test(document.querySelector('.sg-contagem').textContent)) {
    if (performance.now() > limite) throw new Error('a lista não recebeu os itens soltos: ' + document.querySelector('.sg-contagem').textContent);
    await pausa(20);
  }
  const campo = document.querySelector('.sg-filtro');
  const tabela = document.querySelector('.sg-lote .sg-tabela');
  const js = [];
  const comLeiaute = [];
  const completa = [];
  const primeiros = [];
  const esperado = { pdf: 500, 'docx; txt': 500, '': 500, '*.PDF, docx': 500 };
  for (let r = 0; r < 5; r++) {
    for (const filtro of ['pdf', 'docx; txt', '', '*.PDF, docx']) {
      await pausa(30);
      const t0 = performance.now();
      campo.value = filtro;
      campo.dispatchEvent(new Event('input'));
      const t1 = performance.now();
      void tabela.offsetHeight;
      const t2 = performance.now();
      js.push(t1 - t0);
      comLeiaute.push(t2 - t0);
      // Scrolled to the end of the table: until its last row (of up to 500) is drawn and laid out.
      await pausa(30);
      const t3 = performance.now();
      tabela.scrollTop = tabela.scrollHeight;
      const ultima = String(Math.min(esperado[filtro], n) + 1);
      while (tabela.querySelector('tbody tr:last-child')?.getAttribute('aria-rowindex') !== ultima) await pausa(1);
      void tabela.offsetHeight;
      completa.push(performance.now() - t3);
      tabela.scrollTop = 0;
      if (r === 0) primeiros.push((filtro || '(vazio)') + ': ' + (t2 - t0).toFixed(1));
    }
  }
  return {
    primeiros, contagem: document.querySelector('.sg-contagem').textContent, linhas: tabela.querySelectorAll('tbody tr').length,
    linhasDaTabela: Number(tabela.querySelector('table').getAttribute('aria-rowcount')) - 1,
    js: { mediana: mediana(js), pior: Math.max(...js) }, leiaute: { mediana: mediana(comLeiaute), pior: Math.max(...comLeiaute) },
    completa: { mediana: mediana(completa), pior: Math.max(...completa) },
  };
};
`;

function imprimir(onde, r) {
  console.log(`${onde}: lista de ${N} itens (tabela de ${r.linhasDaTabela} linhas, ${r.linhas} na página): ${r.contagem}`);
  console.log(`  primeira volta, com o leiaute: ${r.primeiros.join('; ')} ms`);
  console.log(`  filtrar e redesenhar (script): mediana ${r.js.mediana.toFixed(1)} ms, pior ${r.js.pior.toFixed(1)} ms`);
  console.log(`  filtrar, redesenhar e o leiaute: mediana ${r.leiaute.mediana.toFixed(1)} ms, pior ${r.leiaute.pior.toFixed(1)} ms (meta ≤ 100 ms)`);
  console.log(`  rolar até o fim da tabela (linha 500 desenhada): mediana ${r.completa.mediana.toFixed(1)} ms, pior ${r.completa.pior.toFixed(1)} ms`);
}

if (WEBKIT) {
  const { resultadoDePagina } = await import('../../tests/host/paginaHost.js');
  const pasta = mkdtempSync(join(tmpdir(), 'bench-lote-dialogo-'));
  try {
    const entrada = `import './web/shared/estilo.css';
import './web/shared/moldura.css';
import './web/pdf/pdf.css';
${MEDIR}
try {
  console.info('resultado: ' + JSON.stringify(await window.medir(${N})));
} catch (e) {
  console.info('resultado: ' + JSON.stringify({ falha: String(e?.message ?? e) + '\\n' + String(e?.stack ?? '') }));
}`;
    const r = await resultadoDePagina(pasta, entrada, { ms: 600000 });
    if (r.falha) throw new Error(r.falha);
    imprimir('WebKitGTK (teste-host)', r);
  } finally {
    rmSync(pasta, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
} else {
  const { abrirModuloDeTeste } = await import('../../tests/harness/navegador.js');
  const modulo = await abrirModuloDeTeste(MEDIR, RAIZ);
  try {
    imprimir('chromium', await modulo.pagina.evaluate((n) => window.medir(n), N));
  } finally {
    await modulo.fechar();
  }
}
