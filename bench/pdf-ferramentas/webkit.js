// Redaction and pages to pictures in WebKitGTK, the engine users run: the
// PDF program of the test build of the host runs the tools from its
// Ferramentas tab on a 100-page text PDF with a CPF on every page, three
// times each (the first run also starts the tools' pdf.js worker), next to
// pdftoppm doing the same drawing (144 dpi for redaction, 150 dpi JPEG for
// the pictures). Prints each run's ms and the web process's resident memory
// before the runs, after each, and once the dialog is closed. Needs the native build and a display:
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/pdf-ferramentas/webkit.js [tarjar|pdf-imagens]
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { linhaDaPagina, processosDePagina } from '../../tests/host/programa.js';
import { programasPilotados } from '../../web/pdf/testes/programaPilotado.js';
import { gerarPdf } from '../../web/pdf/testes/pdfSimples.js';
import { medir } from '../medida.js';

const so = process.argv.slice(2);
const casos = [
  ['tarjar', {}, '-r 144 -jpeg'],
  ['pdf-imagens', { dpi: '150' }, '-r 150 -jpeg'],
].filter(([slug]) => !so.length || so.includes(slug));
const VEZES = 3;

const pasta = mkdtempSync(join(tmpdir(), 'bench-ferramentas-webkit-'));
const trabalho = join(pasta, 'trabalho');
mkdirSync(join(trabalho, 'sub'), { recursive: true });
writeFileSync(join(trabalho, 'sub', 'peticao.pdf'), gerarPdf(1));

const doc = await PDFDocument.create();
const fonte = await doc.embedFont(StandardFonts.Helvetica);
for (let i = 0; i < 100; i++) {
  const p = doc.addPage([595.28, 841.89]);
  for (let l = 0; l < 20; l++) {
    const texto = l === 5 ? `Autor inscrito no CPF 123.456.789-${String(i % 100).padStart(2, '0')}.` : `Página ${i + 1}, linha ${l + 1}: texto da petição.`;
    p.drawText(texto, { x: 56, y: 780 - l * 30, size: 11, font: fonte });
  }
}
const cpf = Buffer.from(await doc.save());
const caminho = join(pasta, 'cpf.pdf');
writeFileSync(caminho, cpf);

const PASSOS = `
const ate = async (f) => { let v; while (!(v = f())) await pausa(50); return v; };
const bytes = Uint8Array.from(atob(${JSON.stringify(cpf.toString('base64'))}), (c) => c.charCodeAt(0));
document.querySelector('#tabs .tab[data-tab="tools"]').click();
await ate(() => document.querySelector('#toolsPanel [data-local="tarjar"]'));
console.info('pronto: 1');
for (const [slug, valores] of ${JSON.stringify(casos.map(([s, v]) => [s, v]))}) {
  for (let vez = 0; vez < ${VEZES}; vez++) {
    await pausa(1000);
    document.querySelector('#toolsPanel [data-local="' + slug + '"]').click();
    const dt = new DataTransfer();
    dt.items.add(new File([bytes], 'cpf.pdf', { type: 'application/pdf' }));
    document.querySelector('.crvl-drop').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    for (const [k, v] of Object.entries(valores)) document.getElementById('crvl-op-' + k).value = v;
    const msg = document.querySelector('.crvl-msg');
    const t0 = performance.now();
    document.querySelector('.crvl-btn-run').click();
    await ate(() => msg.classList.contains('ok') || msg.classList.contains('er'));
    const ms = performance.now() - t0;
    console.info('vez: ' + JSON.stringify({ slug, ms, msg: msg.textContent, link: document.querySelector('.crvl-resultados a')?.textContent }));
  }
}
document.querySelector('.crvl-fechar').click();
await pausa(3000);
console.info('fim: 1');
`;

const rssMb = (pid) => {
  try {
    return Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
  } catch {
    return 0;
  }
};
const memoria = (p) => processosDePagina(p.processo.pid).reduce((s, pid) => s + rssMb(pid), 0);

const { programaPilotado } = programasPilotados(pasta, trabalho);
const p = await programaPilotado('bench', PASSOS);
const tempos = {};
const memorias = [];
let antes;
let depois;
try {
  await linhaDaPagina(p, 'pronto: ', { ms: 120000 });
  antes = memoria(p);
  const vistas = new Set();
  for (const [slug] of casos) {
    tempos[slug] = [];
    for (let i = 0; i < VEZES; i++) {
      const v = await linhaDaPagina(p, 'vez: ', { ms: 600000, vistas });
      if (!v.msg.startsWith('Pronto')) throw new Error(`${slug}: ${v.msg}`);
      tempos[slug].push(v.ms);
      memorias.push(memoria(p));
      tempos[`${slug}-link`] = v.link;
    }
  }
  await linhaDaPagina(p, 'fim: ', { ms: 60000 });
  depois = memoria(p);
} finally {
  p.encerrar();
  await p.fim;
}

const carga = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
console.log(`WebKitGTK (programa de teste), carga ${carga}`);
console.log('ferramenta    vezes (ms)                 pdftoppm (ms)  razão (mediana)  resultado');
for (const [slug, , opcoes] of casos) {
  const externo = await medir(() => execFileSync('pdftoppm', [...opcoes.split(' '), caminho, join(pasta, 'p')]), 3);
  const vezes = tempos[slug];
  const mediana = [...vezes].sort((a, b) => a - b)[Math.floor(vezes.length / 2)];
  console.log(`${slug.padEnd(13)} ${vezes.map((t) => t.toFixed(0)).join(' / ').padEnd(26)} ${externo.toFixed(0).padStart(13)}  ${(mediana / externo).toFixed(1).padStart(15)}  ${tempos[`${slug}-link`]}`);
}
console.log(`memória residente do processo da página: ${antes.toFixed(0)} MB antes; depois de cada execução ${memorias.map((m) => m.toFixed(0)).join(' / ')} MB; ${depois.toFixed(0)} MB com o diálogo fechado`);
rmSync(pasta, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
