// The batch dialog's list in chromium: 5,000 dropped items (pdf, docx and
// txt), then the type filter changed and the table redrawn, each change
// timed from the input event to the end of the redraw (the drawing is
// synchronous), five rounds. Prints the median and the worst in ms.
// Run: node bench/lote/dialogo.js [items]
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste } from '../../tests/harness/navegador.js';

const N = Number(process.argv[2] ?? 5000);
const AQUI = dirname(fileURLToPath(import.meta.url));

const ENTRADA = `
import { abrirLote } from './web/pdf/assinar/lote.js';
window.medir = async (n) => {
  await abrirLote({});
  const dt = new DataTransfer();
  const tipos = ['pdf', 'docx', 'txt'];
  for (let i = 0; i < n; i++) dt.items.add(new File([new Uint8Array(10 + (i % 7))], 'arquivo ' + i + '.' + tipos[i % 3]));
  document.querySelector('.sg-lote').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  while (!/^\\d+ arquivos/.test(document.querySelector('.sg-contagem').textContent)) await new Promise((ok) => setTimeout(ok, 20));
  const campo = document.querySelector('.sg-filtro');
  const tempos = [];
  const primeiros = [];
  for (let r = 0; r < 5; r++) {
    for (const filtro of ['pdf', 'docx; txt', '', '*.PDF, docx']) {
      const t0 = performance.now();
      campo.value = filtro;
      campo.dispatchEvent(new Event('input'));
      tempos.push(performance.now() - t0);
      if (r === 0) primeiros.push(filtro + ': ' + (performance.now() - t0).toFixed(1));
    }
  }
  tempos.sort((a, b) => a - b);
  return { primeiros, contagem: document.querySelector('.sg-contagem').textContent, mediana: tempos[tempos.length >> 1], pior: tempos.at(-1) };
};
`;

const modulo = await abrirModuloDeTeste(ENTRADA, join(AQUI, '..', '..'));
try {
  const r = await modulo.pagina.evaluate((n) => window.medir(n), N);
  console.log(`lista de ${N} itens: ${r.contagem}`);
  console.log(`primeira volta: ${r.primeiros.join('; ')} ms`);
  console.log(`filtrar e redesenhar: mediana ${r.mediana.toFixed(1)} ms, pior ${r.pior.toFixed(1)} ms (meta ≤ 100 ms)`);
} finally {
  await modulo.fechar();
}
