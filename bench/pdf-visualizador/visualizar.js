// The PDF viewer in the real program: time from exec to page 1 of a
// 300-page PDF given on the command line being on screen (5 runs), then a
// scroll through the whole document with the mouse wheel, with the web
// process's memory (PSS and RSS) sampled along the way. Memory should stay
// flat while scrolling: pages far from view are released.
// Needs the native build (bash scripts/build-native.sh) and a display.
//
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/pdf-visualizador/visualizar.js
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as esperar } from 'node:timers/promises';
import { iniciarPrograma, processosDePagina } from '../../tests/host/programa.js';
import { corDaPagina, gerarPdf } from '../../web/pdf/testes/pdfSimples.js';

const AQUI = dirname(fileURLToPath(import.meta.url));
const EXECUCOES = 5;
const PAGINAS = 300;
// A point inside page 1's coloured area with the window at the screen's top-left corner.
const PONTO = [700, 600];

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url)], { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const mediana = (v) => {
  const o = [...v].sort((a, b) => a - b);
  return o.length % 2 ? o[(o.length - 1) / 2] : (o[o.length / 2 - 1] + o[o.length / 2]) / 2;
};

function memoria(pid) {
  const texto = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const campo = (nome) => Number(texto.match(new RegExp(`^${nome}:\\s+(\\d+) kB`, 'm'))[1]) / 1024;
  return { pss: campo('Pss'), rss: campo('Rss') };
}

function vigiar(cor) {
  const filho = spawn('/usr/bin/python3', [join(AQUI, 'vigiar-tela.py'), String(PONTO[0]), String(PONTO[1]), ...cor.map(String), '30'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  let saida = '';
  filho.stdout.on('data', (d) => { saida += d; });
  return new Promise((ok, falhar) => filho.on('exit', (c) => (c === 0 ? ok(Number(saida.trim())) : falhar(new Error('a página 1 não apareceu')))));
}

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-visualizador-'));
try {
  const arquivo = join(pasta, 'trezentas.pdf');
  writeFileSync(arquivo, gerarPdf(PAGINAS));
  const tempos = [];
  const depoisDaPagina = [];
  console.log(`início até a página 1 na tela, PDF de ${PAGINAS} páginas na linha de comando (${EXECUCOES} execuções)`);
  for (let i = 0; i < EXECUCOES; i++) {
    const vigia = vigiar(corDaPagina(1));
    await esperar(150);
    const inicio = Date.now();
    const p = iniciarPrograma('pdf', { argumentos: [arquivo], ambiente: { XDG_DATA_HOME: join(pasta, `dados-${i}`) } });
    try {
      const ms = (await vigia) - inicio;
      const pagina = await p.esperar((e) => e.diag === 'pagina', 30000);
      tempos.push(ms);
      depoisDaPagina.push(Math.round(ms - pagina.ms));
    } finally {
      if (i < EXECUCOES - 1) {
        p.encerrar();
        await p.fim;
      } else {
        await rolarTudo(p);
        p.encerrar();
        await p.fim;
      }
    }
  }
  console.log(`  desde o exec:                mín ${Math.min(...tempos)} ms   mediana ${mediana(tempos)} ms   (${tempos.join(', ')})`);
  console.log(`  desde a página carregada:    mín ${Math.min(...depoisDaPagina)} ms   mediana ${mediana(depoisDaPagina)} ms   (${depoisDaPagina.join(', ')})`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}

async function rolarTudo(p) {
  await esperar(1500);
  const [web] = processosDePagina(p.processo.pid);
  const amostras = [['aberto', memoria(web)]];
  execFileSync('xdotool', ['mousemove', String(PONTO[0]), String(PONTO[1])]);
  // About 28 wheel steps per page at fit width; 10 000 steps go past page 300.
  const lotes = 20;
  const inicio = Date.now();
  for (let l = 1; l <= lotes; l++) {
    execFileSync('xdotool', ['click', '--repeat', '500', '--delay', '1', '5']);
    await esperar(200);
    amostras.push([`${l * 5}% da rolagem`, memoria(web)]);
  }
  const ms = Date.now() - inicio;
  await esperar(1500);
  amostras.push(['parado no fim', memoria(web)]);
  console.log(`rolagem do começo ao fim com a roda do mouse: ${ms} ms (${lotes} lotes de 500 passos)`);
  console.log('memória do processo da página        PSS (MB)   RSS (MB)');
  for (const [quando, m] of amostras) {
    console.log(`  ${quando.padEnd(34)} ${m.pss.toFixed(0).padStart(7)}   ${m.rss.toFixed(0).padStart(8)}`);
  }
}
