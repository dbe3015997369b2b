// Page Down held on a 20,000-row sheet in the real web view (the test build
// of the host, WebKitGTK under Xvfb): xdotool sends the key as a keyboard
// repeats it (about 30 presses a second: 27 ms apart plus xdotool's own time) and the page logs each
// grid paint. Prints the pages a second painted against the keys a second
// sent, the paint times, and how far behind the last key the grid ended.
// The grid keeps up when it ends on the key's row a frame or two after it.
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/vadevira-grade/teclas.js [teclas] [intervalo-ms]
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { RAIZ, iniciarPrograma, linhaDaPagina } from '../../tests/host/programa.js';
import { montarPaginaHost } from '../../tests/host/paginaHost.js';

const TECLAS = Number(process.argv[2] ?? 60);
const INTERVALO = Number(process.argv[3] ?? 27);
const executar = promisify(execFile);
const xdotool = async (...a) => (await executar('xdotool', a, { encoding: 'utf8', timeout: 60000 })).stdout.trim();

// The page: the benchmarks' 20,000-row workbook (with 20 columns) in a grid
// filling the window; every paint and key is logged with its time, and once
// no key came for 2 s the log is reported.
const ENTRADA = `
import './web/vadevira/funcoes/index.js';
import { GridView } from './web/vadevira/grade/grade.js';
import { livroGrande } from './bench/vadevira-arquivos/livroGrande.js';
const diga = (rotulo, valor) => console.info(rotulo + ': ' + JSON.stringify(valor));
try {
  await document.fonts.ready;
  const book = livroGrande(20000);
  const sheet = book.sheets[0];
  const host = document.getElementById('app');
  Object.assign(host.style, { position: 'fixed', inset: '0' });
  const grid = new GridView(host, book);
  const pintar = grid.paint.bind(grid);
  const pinturas = [];
  const teclas = [];
  grid.paint = () => {
    const t0 = performance.now();
    pintar();
    pinturas.push([t0, performance.now() - t0, grid.firstVisible().r]);
  };
  grid.proxy.addEventListener('keydown', (e) => teclas.push([performance.now(), e.key]), true);
  grid.selectCell(0, 0);
  grid.flush();
  grid.focus();
  diga('pronto', { foco: document.activeElement === grid.proxy, linhasPorPagina: grid.visibleRows(), largura: grid.w, altura: grid.h });
  await new Promise((ok) => {
    const ver = () => (teclas.length && performance.now() - teclas.at(-1)[0] > 2000 ? ok() : setTimeout(ver, 100));
    ver();
  });
  diga('resultado', { origem: performance.timeOrigin, pinturas, teclas, ativa: grid.sel.active.r, topo: grid.firstVisible().r });
} catch (e) {
  diga('resultado', { falha: String(e) + ' ' + (e && e.stack) });
}
`;

const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-bench-teclas-'));
let programa;
try {
  const pastaPaginas = join(raiz, 'paginas');
  const execucao = join(raiz, 'run');
  mkdirSync(pastaPaginas);
  mkdirSync(execucao, { mode: 0o700 });
  await montarPaginaHost(pastaPaginas, { nome: 'teclas', titulo: 'Teclas', entrada: ENTRADA });
  programa = iniciarPrograma('teste-host', {
    ambiente: {
      HOME: join(raiz, 'casa'),
      XDG_RUNTIME_DIR: execucao,
      CORVALINDO_TESTE_ID: 'quorvane.vadevira',
      CORVALINDO_TESTE_PAGINAS: pastaPaginas,
      CORVALINDO_TESTE_PAGINA: 'teclas.html',
      CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
    },
  });
  const pronto = await linhaDaPagina(programa, 'CONSOLE INFO pronto: ', { ms: 120000 });
  const janela = (await xdotool('search', '--sync', '--onlyvisible', '--pid', String(programa.processo.pid))).split('\n')[0];
  await xdotool('windowfocus', '--sync', janela);
  const t0 = Date.now();
  await xdotool('key', '--delay', String(INTERVALO), '--repeat', String(TECLAS), '--repeat-delay', '0', 'Next');
  const fimEnvio = Date.now();
  const enviar = fimEnvio - t0;
  const r = await linhaDaPagina(programa, 'CONSOLE INFO resultado: ', { ms: 180000 });
  if (r.falha) throw new Error(r.falha);
  const teclas = r.teclas.filter(([, k]) => k === 'PageDown');
  const inicio = teclas[0][0];
  const fimTeclas = teclas.at(-1)[0];
  const pinturas = r.pinturas.filter(([t]) => t >= inicio);
  const paginas = pinturas.filter((p, i) => i === 0 || p[2] !== pinturas[i - 1][2]);
  const ultima = pinturas.at(-1);
  const ordenar = (v) => [...v].sort((a, b) => a - b);
  const q = (v, f) => ordenar(v)[Math.min(v.length - 1, Math.floor(f * v.length))];
  const ms = pinturas.map((p) => p[1]);
  const duracaoPaginas = (paginas.at(-1)[0] - inicio) / 1000;
  console.log(`WebKitGTK, grade ${pronto.largura} × ${pronto.altura}, ${pronto.linhasPorPagina} linhas por página, 20.000 linhas; carga ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
  console.log(`teclas Page Down enviadas      ${TECLAS} em ${(enviar / 1000).toFixed(1)} s (${(TECLAS / (enviar / 1000)).toFixed(1)} por segundo); recebidas ${teclas.length} em ${((fimTeclas - inicio) / 1000).toFixed(1)} s`);
  console.log(`páginas pintadas               ${paginas.length} (${(paginas.length / Math.max(duracaoPaginas, 1e-3)).toFixed(1)} por segundo), pinturas ${pinturas.length}`);
  console.log(`pintura                        mediana ${q(ms, 0.5).toFixed(1)} ms   p95 ${q(ms, 0.95).toFixed(1)} ms   máx ${ordenar(ms).at(-1).toFixed(1)} ms`);
  console.log(`fim da última pintura          ${(r.origem + ultima[0] + ultima[1] - fimEnvio).toFixed(0)} ms depois da última tecla enviada (${(ultima[0] + ultima[1] - fimTeclas).toFixed(0)} ms depois da recebida); linha ativa ${r.ativa + 1}, topo ${r.topo + 1} (esperada ${Math.min(20000, 1 + TECLAS * pronto.linhasPorPagina)})`);
} finally {
  programa?.encerrar();
  await programa?.fim;
  rmSync(raiz, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
