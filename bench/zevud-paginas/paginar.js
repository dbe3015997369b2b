// The word processor's page view on a 100-page DOCX (cem-paginas.docx, made
// by LibreOffice from generated text: web/zevud/testes/gerar-documentos.js)
// or, with "trezentas", on 300 one-chapter pages after 299 page breaks
// (web/zevud/testes/docxLongo.js): milliseconds from the bytes to the
// document read, to its first screen and to every page laid out, the
// memory of the web process, and the relayout after typing one character
// on page 90 (150 of 300), in chromium and in the real host
// (build/corvalindo-teste-host, under Xvfb when there is no display).
//
//   node bench/zevud-paginas/paginar.js [repetições] [cem|trezentas]
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js';
import { iniciarPrograma } from '../../tests/host/programa.js';
import { montarPaginaHost } from '../../tests/host/paginaHost.js';
import { docxLongo } from '../../web/zevud/testes/docxLongo.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const REPETICOES = Number(process.argv[2] ?? 3);
const TREZENTAS = process.argv[3] === 'trezentas';
const PASTA = mkdtempSync(join(tmpdir(), 'corvalindo-bench-docx-'));
process.on('exit', () => rmSync(PASTA, { recursive: true, force: true }));
const DOCX = join(PASTA, 'documento.docx');
writeFileSync(DOCX, TREZENTAS
  ? await docxLongo(readFileSync(join(AQUI, '..', '..', 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx')), 300)
  : readFileSync(join(AQUI, 'cem-paginas.docx')));
const PAGINA_DIGITADA = TREZENTAS ? 150 : 90;
const ESPERA_RELAYOUT_MS = 60;

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const mediana = (v) => {
  const o = [...v].sort((a, b) => a - b);
  return o.length % 2 ? o[(o.length - 1) / 2] : (o[o.length / 2 - 1] + o[o.length / 2]) / 2;
};
const ms = (v) => `${v.toFixed(0).padStart(7)} ms`;

/** Resident and proportional memory of a process, in MB. */
function memoria(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const rss = Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
  let pss = NaN;
  try {
    pss = Number(/Pss:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]) / 1024;
  } catch { /* older kernels */ }
  return { rss, pss };
}

const mb = ({ rss, pss }) => `RSS ${rss.toFixed(0)} MB, PSS ${pss.toFixed(0)} MB`;

/** Main-thread work of the renderer in a trace, ms. */
function trabalho(eventos) {
  const principal = eventos.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  return eventos
    .filter((e) => e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask' && principal && e.pid === principal.pid && e.tid === principal.tid)
    .reduce((soma, e) => soma + e.dur / 1000, 0);
}

async function chromium() {
  const sessao = await abrirPaginaTeste(`import '../zevud/testes/paginaTeste.js';`);
  const { pagina, navegador } = sessao;
  try {
    const b64 = readFileSync(DOCX).toString('base64');
    const cargas = [];
    for (let i = 0; i < REPETICOES; i++) {
      cargas.push(await pagina.evaluate(async (dados) => zevud.medirCarga(Uint8Array.from(atob(dados), (c) => c.charCodeAt(0))), b64));
    }
    const cdpNavegador = await navegador.newBrowserCDPSession();
    const { processInfo } = await cdpNavegador.send('SystemInfo.getProcessInfo');
    const renderer = processInfo.filter((p) => p.type === 'renderer').map((p) => ({ pid: p.id, ...memoria(p.id) }))
      .sort((a, b) => b.rss - a.rss)[0];

    // Typing on page 90, traced: the renderer's main-thread work from the keystroke until the pages settle.
    await pagina.evaluate((n) => zevud.prepararDigitacao(n), PAGINA_DIGITADA);
    const cdp = await pagina.context().newCDPSession(pagina);
    const eventos = [];
    cdp.on('Tracing.dataCollected', (d) => eventos.push(...d.value));
    const terminou = new Promise((ok) => cdp.once('Tracing.tracingComplete', ok));
    await cdp.send('Tracing.start', { categories: 'toplevel,devtools.timeline', transferMode: 'ReportEvents' });
    const digitacao = await pagina.evaluate(() => zevud.digitar());
    await cdp.send('Tracing.end');
    await terminou;
    return { cargas, renderer, digitacao, trabalho: trabalho(eventos) };
  } finally {
    await sessao.fechar();
  }
}

/** Pids of the WebKit page processes started by `pid`. */
function processosDePagina(pid) {
  const achados = [];
  for (const nome of readdirSync('/proc')) {
    if (!/^\d+$/.test(nome)) continue;
    try {
      const [, comm, resto] = readFileSync(`/proc/${nome}/stat`, 'utf8').match(/^\d+ \((.*)\) (.*)$/s);
      if (Number(resto.split(' ')[1]) === pid && comm.startsWith('WebKitWebProces')) achados.push(Number(nome));
    } catch { /* gone meanwhile */ }
  }
  return achados;
}

const ENTRADA = `
import './web/zevud/testes/paginaTeste.js';
const diga = (valor) => console.info('resultado: ' + JSON.stringify(valor));
try {
  const bytes = new Uint8Array(await (await fetch('documento.docx')).arrayBuffer());
  const cargas = [];
  for (let i = 0; i < ${REPETICOES}; i++) cargas.push(await zevud.medirCarga(bytes));
  await zevud.prepararDigitacao(${PAGINA_DIGITADA});
  const digitacao = await zevud.digitar();
  diga({ cargas, digitacao });
} catch (e) {
  diga({ falha: String(e && e.stack || e) });
}
`;

async function host() {
  const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-bench-paginas-'));
  try {
    const paginas = join(raiz, 'paginas');
    mkdirSync(paginas);
    await montarPaginaHost(paginas, { nome: 'bench', entrada: ENTRADA, arquivos: [DOCX] });
    const p = iniciarPrograma('teste-host', {
      ambiente: {
        HOME: join(raiz, 'casa'),
        CORVALINDO_TESTE_ID: 'quorvane.zevud',
        CORVALINDO_TESTE_PAGINAS: paginas,
        CORVALINDO_TESTE_PAGINA: 'bench.html',
      },
    });
    try {
      const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes('resultado: '), 600000);
      const r = JSON.parse(e.texto.slice(e.texto.indexOf('resultado: ') + 'resultado: '.length));
      if (r.falha) throw new Error(r.falha);
      const [web] = processosDePagina(p.processo.pid);
      return { ...r, web: web ? memoria(web) : null };
    } finally {
      p.encerrar();
      await p.fim;
    }
  } finally {
    rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

function imprimir(nome, { cargas, digitacao }, memoriaWeb, trabalhoDepois) {
  const paginas = cargas[cargas.length - 1].paginas;
  console.log(`${nome}: ${paginas} páginas, mediana de ${cargas.length} cargas`);
  console.log(`  ler o DOCX                    ${ms(mediana(cargas.map((c) => c.ler)))}`);
  console.log(`  primeira tela                 ${ms(mediana(cargas.map((c) => c.primeiraTela)))}`);
  console.log(`  paginar                       ${ms(mediana(cargas.map((c) => c.paginar)))}`);
  console.log(`  dos bytes às páginas          ${ms(mediana(cargas.map((c) => c.total)))}`);
  console.log(`  processo web                  ${memoriaWeb ? mb(memoriaWeb) : 'não encontrado'}`);
  console.log(`  digitar na página ${digitacao.pagina}: transação e layout ${ms(digitacao.transacao)}`);
  console.log(`  até as páginas assentarem     ${ms(digitacao.ateAssentar)} (inclui a espera de ${ESPERA_RELAYOUT_MS} ms e quadros de conferência)`);
  if (trabalhoDepois !== undefined) console.log(`  trabalho depois da transação  ${ms(trabalhoDepois)} (a relayout após a espera e os quadros; tarefas da thread principal no trace)`);
}

const c = await chromium();
imprimir('chromium', c, c.renderer, c.trabalho - c.digitacao.transacao);
let h = null;
try {
  h = await host();
} catch (e) {
  console.log(`host: não medido (${e.message.split('\n')[0]})`);
}
if (h) imprimir('host (WebKitGTK)', h, h.web);
