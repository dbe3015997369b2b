// The grid scrolled in the real web view (the test build of the host,
// WebKitGTK under Xvfb) on the benchmarks' 20,000-row workbook, without
// keys: page by page (Page Down, each frame a full paint) and by wheel
// steps of three rows (each frame moves the picture and paints the rows it
// uncovered). Prints the paint per frame and the time between animation
// frames, and what moving the picture costs each way WebKitGTK may do it:
// the canvas drawn onto itself, or through a second canvas as the grid does.
// First, as the baseline the grid's frames are judged by, the frames the
// same web view gives pages without the grid: one that draws nothing, a
// canvas of the window's size filled each frame (plain, with rows of text,
// with a transparent one above, only a small square changed) and a small
// canvas. Beside each interval, the CPU time per frame of the page process,
// the window process and the X server: where a frame's time goes.
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/vadevira-grade/rolarHost.js [quadros]
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { RAIZ, iniciarPrograma, linhaDaPagina } from '../../tests/host/programa.js';
import { montarPaginaHost } from '../../tests/host/paginaHost.js';
import { tabelaDeProcessos } from '../memoria/processos.js';

const QUADROS = Number(process.argv[2] ?? 120);

const ENTRADA = `
import './web/vadevira/funcoes/index.js';
import { GridView } from './web/vadevira/grade/grade.js';
import { livroGrande } from './bench/vadevira-arquivos/livroGrande.js';
const diga = (rotulo, valor) => console.info(rotulo + ': ' + JSON.stringify(valor));
const QUADROS = ${QUADROS};
const quadro = () => new Promise((ok) => requestAnimationFrame(ok));
// Frames of the web view itself, before the grid exists: nothing drawn; a
// canvas of the window's size filled each frame, with and without rows of
// text; the same canvas with only a small square changed; a small canvas.
const fases = [];
const quadros = async (n, aCada, nome) => {
  const v = [];
  const inicio = performance.timeOrigin + performance.now();
  let anterior = await quadro();
  for (let i = 0; i < n; i++) {
    aCada?.(i);
    const agora = await quadro();
    v.push(agora - anterior);
    anterior = agora;
  }
  if (nome) fases.push([nome, inicio, performance.timeOrigin + performance.now(), n]);
  return v;
};
const baseDaTela = async () => {
  const r = { vazia: await quadros(QUADROS, null, 'vazia') };
  const dpr = devicePixelRatio || 1;
  const tela = (w, h, alpha = false) => {
    const c = document.createElement('canvas');
    c.width = Math.round(w * dpr);
    c.height = Math.round(h * dpr);
    Object.assign(c.style, { position: 'fixed', left: '0', top: '0', width: w + 'px', height: h + 'px' });
    document.body.append(c);
    const ctx = c.getContext('2d', { alpha });
    ctx.scale(dpr, dpr);
    return { c, ctx, w, h };
  };
  const g = tela(innerWidth, innerHeight);
  const encher = (i) => {
    g.ctx.fillStyle = i % 2 ? '#ffffff' : '#f4f4f4';
    g.ctx.fillRect(0, 0, g.w, g.h);
  };
  r.cheia = await quadros(QUADROS, encher, 'cheia');
  g.ctx.font = '11pt Carlito, sans-serif';
  r.texto = await quadros(QUADROS, (i) => {
    encher(i);
    g.ctx.fillStyle = '#000000';
    for (let y = 20; y < g.h; y += 20) for (let x = 4; x < g.w; x += 64) g.ctx.fillText(String((i * 37 + y * 13 + x) % 100000), x, y);
  }, 'texto');
  r.quadrado = await quadros(QUADROS, (i) => {
    g.ctx.fillStyle = i % 2 ? '#ff0000' : '#0000ff';
    g.ctx.fillRect(10, 10, 20, 20);
  }, 'quadrado');
  // A transparent canvas of the same size above it, cleared and given a
  // small mark each frame, as the grid's overlay is.
  const o = tela(innerWidth, innerHeight, true);
  const ctxO = o.ctx;
  r.duas = await quadros(QUADROS, (i) => {
    encher(i);
    ctxO.clearRect(0, 0, o.w, o.h);
    ctxO.strokeStyle = '#217346';
    ctxO.strokeRect(100 + (i % 5) * 64, 100, 64, 20);
  }, 'duas');
  r.soCima = await quadros(QUADROS, (i) => {
    ctxO.clearRect(0, 0, o.w, o.h);
    ctxO.strokeRect(100 + (i % 5) * 64, 100, 64, 20);
  }, 'soCima');
  o.c.remove();
  g.c.remove();
  const p = tela(200, 100);
  r.pequena = await quadros(QUADROS, (i) => {
    p.ctx.fillStyle = i % 2 ? '#ffffff' : '#f4f4f4';
    p.ctx.fillRect(0, 0, p.w, p.h);
  }, 'pequena');
  p.c.remove();
  r.janela = { largura: innerWidth, altura: innerHeight, dpr };
  return r;
};
try {
  await document.fonts.ready;
  const tela = await baseDaTela();
  const book = livroGrande(20000);
  const host = document.getElementById('app');
  Object.assign(host.style, { position: 'fixed', inset: '0' });
  const grid = new GridView(host, book);
  grid.selectCell(0, 0);
  grid.flush();
  const parada = await quadros(QUADROS, null, 'parada');
  const rolar = async (passo) => {
    grid.scrollTo(0, 0);
    grid.flush();
    const pintura = [];
    const quadros = [];
    let anterior = await quadro();
    const inicio = performance.timeOrigin + performance.now();
    for (let i = 0; i < QUADROS; i++) {
      if (passo) grid.scrollTo(grid.scrollX, grid.scrollY + passo);
      else grid.movePage(1);
      const t0 = performance.now();
      grid.flush();
      pintura.push(performance.now() - t0);
      const agora = await quadro();
      quadros.push(agora - anterior);
      anterior = agora;
    }
    fases.push([passo ? 'roda' : 'pagina', inicio, performance.timeOrigin + performance.now(), QUADROS]);
    return { pintura, quadros };
  };
  const pagina = await rolar(0);
  const roda = await rolar(60);
  // A strip of most of the grid's height moved down by three rows, each way.
  const base = grid.base;
  const ctx = grid.ctxBase;
  const aux = document.createElement('canvas');
  aux.width = base.width;
  aux.height = base.height;
  const ctxAux = aux.getContext('2d', { alpha: false });
  const altura = base.height - 60;
  const copia = (sobreSi) => {
    const v = [];
    for (let i = 0; i < 40; i++) {
      const t0 = performance.now();
      if (sobreSi) ctx.drawImage(base, 0, 0, base.width, altura, 0, 60, base.width, altura);
      else {
        ctxAux.drawImage(base, 0, 0, base.width, altura, 0, 0, base.width, altura);
        ctx.drawImage(aux, 0, 0, base.width, altura, 0, 60, base.width, altura);
      }
      ctx.getImageData(0, 0, 1, 1);
      v.push(performance.now() - t0);
    }
    return v;
  };
  const sobreSi = copia(true);
  const porOutra = copia(false);
  diga('resultado', { fases, tela, parada, largura: grid.w, altura: grid.h, linhasPorPagina: grid.visibleRows(), pagina, roda, sobreSi, porOutra });
} catch (e) {
  diga('resultado', { falha: String(e) + ' ' + (e && e.stack) });
}
`;

const resumo = (nome, v) => {
  const o = [...v].sort((a, b) => a - b);
  const q = (f) => o[Math.min(o.length - 1, Math.floor(f * o.length))];
  console.log(`${nome.padEnd(50)} mediana ${q(0.5).toFixed(2).padStart(7)} ms   p95 ${q(0.95).toFixed(2).padStart(7)} ms   máx ${o[o.length - 1].toFixed(2).padStart(7)} ms   (${o.length})`);
};

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-rolar-host-'));
let programa;
let amostrador;
try {
  const paginas = join(pasta, 'paginas');
  const execucao = join(pasta, 'run');
  mkdirSync(paginas);
  mkdirSync(execucao, { mode: 0o700 });
  await montarPaginaHost(paginas, { nome: 'pagina', entrada: ENTRADA, corpo: '<div id="app"></div>' });
  programa = iniciarPrograma('teste-host', {
    ambiente: {
      HOME: join(pasta, 'casa'),
      XDG_RUNTIME_DIR: execucao,
      CORVALINDO_TESTE_ID: 'quorvane.vadevira',
      CORVALINDO_TESTE_PAGINAS: paginas,
      CORVALINDO_TESTE_PAGINA: 'pagina.html',
      CORVALINDO_TESTE_PERMISSOES: join(RAIZ, 'config', 'comum.json'),
    },
  });
  // Every 50 ms: the CPU time of the X server started beside this program
  // (xvfb-run's Xvfb), the host's window process and the processes it started.
  const amostras = [];
  amostrador = setInterval(() => {
    const t = tabelaDeProcessos();
    const raiz = programa.processo.pid;
    const porNome = {};
    const somar = (nome, p) => { porNome[nome] = (porNome[nome] ?? 0) + p.cpuMs; };
    for (const [pid, p] of t) {
      if (pid === raiz) somar('janela', p);
      else if (p.ppid === process.ppid && p.nome === 'Xvfb') somar('Xvfb', p);
      else {
        let acima = p.ppid;
        while (acima > 1 && acima !== raiz) acima = t.get(acima)?.ppid ?? 0;
        if (acima === raiz) somar(p.nome, p);
      }
    }
    amostras.push([Date.now(), porNome]);
  }, 50);
  const r = await linhaDaPagina(programa, 'CONSOLE INFO resultado: ', { ms: 300000 });
  clearInterval(amostrador);
  if (r.falha) throw new Error(r.falha);
  // CPU per frame of each process in each phase (nearest samples to its ends).
  const em = (t) => amostras.reduce((a, b) => (Math.abs(b[0] - t) < Math.abs(a[0] - t) ? b : a))[1];
  const cpuPorFase = Object.fromEntries(r.fases.map(([f, a, b, n]) => {
    const [ia, ib] = [em(a), em(b)];
    return [f, Object.fromEntries(Object.keys(ib).map((k) => [k, (ib[k] - (ia[k] ?? 0)) / n]))];
  }));
  const cpuTexto = (f) => Object.entries(cpuPorFase[f] ?? {}).filter(([, v]) => v > 0).map(([k, v]) => `${k} ${v.toFixed(1)}`).join(', ');
  const t = r.tela;
  console.log(`WebKitGTK, janela ${t.janela.largura} × ${t.janela.altura}, devicePixelRatio ${t.janela.dpr}; carga ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
  console.log('Sem a grade, intervalo entre quadros:');
  const comCpu = (rotulo, v, f) => { resumo(rotulo, v); console.log(`      CPU por quadro (ms): ${cpuTexto(f)}`); };
  comCpu('  página vazia', t.vazia, 'vazia');
  comCpu('  tela do tamanho da janela preenchida', t.cheia, 'cheia');
  comCpu('  a mesma, com texto em linhas', t.texto, 'texto');
  comCpu('  a mesma, só um quadrado de 20 px mudado', t.quadrado, 'quadrado');
  comCpu('  a mesma, e outra transparente por cima', t.duas, 'duas');
  comCpu('  só a transparente de cima mudada', t.soCima, 'soCima');
  comCpu('  tela de 200 × 100 preenchida', t.pequena, 'pequena');
  console.log(`WebKitGTK, grade ${r.largura} × ${r.altura}, ${r.linhasPorPagina} linhas por página, 20.000 linhas`);
  comCpu('grade parada: intervalo entre quadros', r.parada, 'parada');
  resumo(`Page Down, ${QUADROS} páginas: pintura por quadro`, r.pagina.pintura);
  comCpu('Page Down: intervalo entre quadros', r.pagina.quadros, 'pagina');
  resumo(`roda, ${QUADROS} passos de 3 linhas: pintura por quadro`, r.roda.pintura);
  comCpu('roda: intervalo entre quadros', r.roda.quadros, 'roda');
  resumo('faixa deslocada: a tela desenhada sobre si', r.sobreSi);
  resumo('faixa deslocada: por uma segunda tela', r.porOutra);
  console.log(`carga ao fim ${readFileSync('/proc/loadavg', 'utf8').trim()}`);
} finally {
  clearInterval(amostrador);
  programa?.encerrar();
  await programa?.fim;
  rmSync(pasta, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
