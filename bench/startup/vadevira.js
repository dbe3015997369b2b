// Start-up of the spreadsheet: time from exec to an editable empty
// workbook; and, with a 20,000-row XLSX made as real ones are
// (bench/vadevira-arquivos/livroReal.py, or the one named on the command
// line), to the page's "aberto" line, to "x" typed at that moment
// (XTest) visible on the screen in the grid's first cells, and to the
// workbook's formulas calculated (shown with the file's results until the
// page calculates them). 5 and 3 runs, min and median in milliseconds,
// with the machine's load at each run. Where LibreOffice has Calc, Calc is
// timed on the same XLSX in alternation with ours, the same way: exec to
// its window with the file, and to "x" typed the moment that window shows
// visible on the screen, with the ratios; with a LibreOffice without
// windows (the -nogui packages), exec to the end of a headless conversion
// of the file to CSV (start, open and a trivial save).
// Needs the native build (bash scripts/build-native.sh); starts Xvfb when
// there is no display.
//
//   node bench/startup/vadevira.js [livro.xlsx]
import { spawn, spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { basename, dirname, join } from 'node:path';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import '../../web/vadevira/funcoes/index.js';
import { writeXlsx } from '../../web/vadevira/arquivos/gravarXlsx.js';
import { livroGrande } from '../vadevira-arquivos/livroGrande.js';
import { prepararLivroReal, temCalc as temCalcInstalado } from '../vadevira-arquivos/livroReal.js';
import { carga, esperarOcioso, garantirTela, localizarWriter, mediana, medirPartida, prepararWriter } from './comum.js';
import { iniciarPrograma } from '../../tests/host/programa.js';

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));
const RAIZ_BENCH = join(dirname(fileURLToPath(import.meta.url)), '..');

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-vadevira-'));
const XLSX = join(pasta, 'lancamentos.xlsx');

const temCalc = temCalcInstalado();

// The workbook as real ones are made, or the one named on the command line;
// without openpyxl, our own writer's workbook of the same size.
let origemDoLivro = prepararLivroReal(pasta, XLSX, process.argv[2]);
if (!origemDoLivro) {
  writeFileSync(XLSX, await writeXlsx(livroGrande(20000)));
  origemDoLivro = 'o nosso gravador (sem openpyxl)';
}
// Calc with a window: CORVALINDO_SOFFICE (bench/startup/writer-com-janela.sh
// unpacks one beside Debian's "-nogui" packages) or soffice on the PATH.
const janela = localizarWriter();
const comJanela = temCalc && Boolean(janela.soffice);
const perfil = join(pasta, 'perfil-calc');

// Exec to the end of Calc's headless conversion of the file to CSV.
function calcSemJanela(arquivo) {
  const t = performance.now();
  const r = spawnSync('soffice', ['--headless', '--norestore', `-env:UserInstallation=file://${perfil}`, '--convert-to', 'csv', '--outdir', join(pasta, 'csv'), arquivo], { stdio: 'ignore', timeout: 300000 });
  return r.status === 0 ? performance.now() - t : null;
}

const xdo = (...a) => spawnSync('xdotool', a, { encoding: 'utf8' }).stdout.trim();
const esperar = (ms) => new Promise((ok) => { setTimeout(ok, ms); });

// The first visible window xdotool finds with `busca`, polled every 20 ms
// until `limite` (Date.now()); null when none came.
async function acharJanela(busca, limite) {
  while (Date.now() < limite) {
    const janela = xdo('search', '--onlyvisible', ...busca).split('\n')[0];
    if (janela) return janela;
    await esperar(20);
  }
  return null;
}

// The screen watched for a key typed into a program's window, for ours
// and Calc alike (teclaVisivel): the watcher (mudancas-na-tela.py, a
// digest of each look of a rectangle) starts before the program, so that
// it reads from the moment it is told the window's rectangle (apontar).
const MUDANCAS = join(RAIZ_BENCH, 'vadevira-grade', 'mudancas-na-tela.py');
function vigiarTela() {
  const vigia = spawn('/usr/bin/python3', [MUDANCAS, '-', '300', 'resumo'], { stdio: ['pipe', 'pipe', 'ignore'] });
  vigia.stdin.on('error', () => {});
  const vistas = [];
  const pronto = new Promise((ok) => {
    let resto = '';
    vigia.stdout.on('data', (d) => {
      resto += d;
      const linhas = resto.split('\n');
      resto = linhas.pop();
      for (const l of linhas) {
        if (l === 'pronto') ok();
        const m = /^([\d.]+) (\w+)$/.exec(l);
        if (m) vistas.push([Number(m[1]), m[2]]);
      }
    });
    vigia.on('exit', ok);
  });
  return {
    pronto,
    vistas,
    // The rectangle at fractions [left, top, width, height] of the window,
    // once it has its size (Calc's shows 1 pixel wide at first).
    async apontar(janela, [rx, ry, rl, ra]) {
      let x; let y; let w; let h;
      for (const limite = Date.now() + 10000; Date.now() < limite; await esperar(10)) {
        const g = Object.fromEntries(xdo('getwindowgeometry', '--shell', janela).split('\n').map((l) => l.split('=')));
        [x, y, w, h] = ['X', 'Y', 'WIDTH', 'HEIGHT'].map((k) => Number(g[k]));
        if (w >= 400 && h >= 300) break;
      }
      vigia.stdin.write(`${x + Math.round(w * rx)} ${y + Math.round(h * ry)} ${Math.round(w * rl)} ${Math.round(h * ra)}\n`);
    },
    encerrar: () => vigia.kill('SIGKILL'),
  };
}

// "x" typed as XTest events into the focused window once `digitar`
// resolves, timed on the screen where the sheet's first cells are: once
// the program rests (`repouso`) and a while more, the looks the cells
// then take (the caret may blink) are the key's, and the key was visible
// at the first look of those after it was sent. An Escape afterwards must
// bring another look (the typing cancelled): else the key was never
// taken. Answers the wall-clock times (Date.now()) the key was sent and
// visible, {enviada, visivel}, or null (the reason on stderr).
const DEPOIS_DO_REPOUSO_MS = 1500;
async function teclaVisivel(vigia, janela, regiao, digitar, repouso) {
  const { vistas } = vigia;
  await vigia.apontar(janela, regiao);
  await digitar;
  xdo('windowfocus', '--sync', janela);
  const enviada = Date.now();
  spawnSync('xdotool', ['key', 'x']);
  await repouso();
  const inicioDoRepouso = Date.now();
  await esperar(DEPOIS_DO_REPOUSO_MS);
  const aoRepousar = vistas.filter(([t]) => t < inicioDoRepouso).pop();
  const finais = new Set([aoRepousar, ...vistas.filter(([t]) => t >= inicioDoRepouso)].filter(Boolean).map(([, d]) => d));
  const cancelada = vistas.length;
  spawnSync('xdotool', ['key', 'Escape']);
  await esperar(1000);
  if (!vistas.slice(cancelada).some(([, d]) => !finais.has(d))) {
    console.error('  (a tecla não mudou as células: não foi tomada)');
    return null;
  }
  const visivel = vistas.find(([t, d]) => t >= enviada && finais.has(d))?.[0];
  if (visivel === undefined) console.error('  (nenhuma vista das células depois da tecla é a do repouso)');
  return visivel === undefined ? null : { enviada, visivel };
}

// Where the first cells are, as fractions of the window (left, top, width,
// height): below the ribbon and the formula bar in ours, below the menus,
// toolbars and input line in Calc.
const CELULAS_NOSSAS = [0, 0.24, 0.3, 0.16];
const CELULAS_DO_CALC = [0, 0.12, 0.3, 0.16];

// Calc with a window: exec to the workbook's window, and to "x" typed into
// it the moment that window shows, visible on the screen (the same
// measure as ours, teclaVisivel); without one, exec to the end of a
// headless conversion of the file to CSV. Null when nothing came in 120 s.
async function calc(arquivo) {
  if (!comJanela) return { ms: calcSemJanela(arquivo), tecla: null, atraso: null };
  const vigia = vigiarTela();
  await vigia.pronto;
  const inicio = Date.now();
  const filho = spawn(janela.soffice, ['--norestore', '--nologo', `-env:UserInstallation=file://${perfil}`, '--calc', arquivo], { stdio: 'ignore', detached: true });
  try {
    const achada = await acharJanela(['--name', basename(arquivo).replace(/\.[^.]+$/, '')], inicio + 120000);
    if (!achada) return { ms: null, tecla: null, atraso: null };
    const ms = Date.now() - inicio;
    const t = await teclaVisivel(vigia, achada, CELULAS_DO_CALC, Promise.resolve(), () => esperarOcioso(filho.pid));
    return { ms, tecla: t && t.visivel - inicio, atraso: t && t.enviada - inicio - ms };
  } finally {
    vigia.encerrar();
    // soffice starts soffice.bin in its own process group.
    try { process.kill(-filho.pid, 'SIGKILL'); } catch { /* gone */ }
    await esperar(1000);
  }
}

async function medir(argumentos, marca) {
  if (!argumentos.length) {
    const { ms, estado } = await medirPartida('vadevira', argumentos, marca);
    return { ms, tempos: estado.tempos };
  }
  // A workbook: editable at its "aberto" line, where "x" is typed
  // (teclaVisivel); its formulas, shown with the file's results until
  // then, calculated at its "calculado" line.
  const vigia = vigiarTela();
  await vigia.pronto;
  const inicio = Date.now();
  const p = iniciarPrograma('vadevira', { argumentos });
  const linha = (prefixo) => p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(prefixo), 120000);
  try {
    const calculado = linha('vadevira: calculado ');
    calculado.catch(() => {});
    const prefixo = `vadevira: ${marca} `;
    const aberto = linha(prefixo);
    aberto.catch(() => {});
    const achada = await acharJanela(['--pid', String(p.processo.pid)], inicio + 120000);
    const t = achada && await teclaVisivel(vigia, achada, CELULAS_NOSSAS, aberto, () => calculado);
    const dito = await aberto;
    const estado = JSON.parse(dito.texto.slice(dito.texto.indexOf(prefixo) + prefixo.length));
    return {
      ms: dito.ms, tecla: t ? t.visivel - inicio : null, atraso: t ? t.enviada - inicio - dito.ms : null, calculado: (await calculado).ms, tempos: estado.tempos,
    };
  } finally {
    vigia.encerrar();
    p.encerrar();
    await p.fim;
  }
}

// The phases of the page's open, each the milliseconds since the one before
// (the first since the page started): the file from the host, the reader's
// module, the package unpacked, the library, its pass, the cells scanned,
// the sheets and the engine, the grid. Medians of the runs.
const FASES = ['inicio', 'arquivo', 'leitor', 'pacote', 'biblioteca', 'livro', 'celulas', 'folhas', 'grade'];
function fasesMedianas(lista) {
  const validas = lista.filter(Boolean);
  if (!validas.length) return '';
  return FASES.map((f, i) => {
    const v = validas.map((t) => (i === 0 ? t[f] : t[f] - t[FASES[i - 1]])).filter(Number.isFinite);
    return v.length ? `${f} ${mediana(v).toFixed(0)}` : null;
  }).filter(Boolean).join(' · ');
}

try {
  console.log(`corvalindo-vadevira: início até a grade editável (carga da máquina: ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')})`);
  console.log(`XLSX de 20.000 linhas feito por ${origemDoLivro}`);
  console.log('caso                             vezes   mín (ms)   mediana (ms)   razão (nosso/Calc)');
  // A first start of Calc makes its profile; it is not timed. With a window
  // it opens the file, rests and quits as a user does, so that the profile
  // is written whole.
  if (comJanela) await prepararWriter(janela.soffice, perfil, XLSX);
  else if (temCalc) await calc(XLSX);
  const linha = (nome, v, razao = '') => console.log(`${nome.padEnd(32)} ${String(v.length).padStart(5)}   ${Math.min(...v).toFixed(0).padStart(8)}   ${mediana(v).toFixed(0).padStart(12)}   ${razao}`);
  const razao = (nossos, deles) => (nossos.length && deles.length ? `${(mediana(nossos) / mediana(deles)).toFixed(2)}×` : '');
  for (const [nome, argumentos, marca, vezes] of [
    ['pasta vazia', [], 'pronto', 5],
    ['XLSX de 20.000 linhas, "aberto"', [XLSX], 'aberto', 3],
  ]) {
    const tempos = [];
    const teclas = [];
    const atrasos = [];
    const calculados = [];
    const fases = [];
    const janelasCalc = [];
    const teclasCalc = [];
    const atrasosCalc = [];
    const cargas = [];
    for (let i = 0; i < vezes; i++) {
      cargas.push(carga());
      const m = await medir(argumentos, marca);
      tempos.push(m.ms);
      if (m.tecla) { teclas.push(m.tecla); atrasos.push(m.atraso); }
      if (m.calculado !== undefined) calculados.push(m.calculado);
      fases.push(m.tempos);
      if (temCalc && argumentos.length) {
        cargas.push(carga());
        const c = await calc(XLSX);
        if (c.ms !== null) janelasCalc.push(c.ms);
        if (c.tecla) { teclasCalc.push(c.tecla); atrasosCalc.push(c.atraso); }
      }
    }
    linha(nome, tempos, razao(tempos, janelasCalc));
    if (teclas.length || teclasCalc.length) {
      if (teclas.length) linha('  tecla digitada na tela', teclas, razao(teclas, teclasCalc));
      if (teclas.length) console.log(`    (digitada ${mediana(atrasos).toFixed(0)} ms depois do "aberto", mediana)`);
    }
    if (calculados.length) linha('  fórmulas calculadas', calculados);
    const porFase = fasesMedianas(fases);
    if (porFase) console.log(`  fases na página (ms): ${porFase}`);
    if (janelasCalc.length) linha(comJanela ? '  LibreOffice Calc, janela' : '  Calc sem janela, até o CSV', janelasCalc);
    if (teclasCalc.length) {
      linha('  Calc, tecla digitada na tela', teclasCalc);
      console.log(`    (digitada ${mediana(atrasosCalc).toFixed(0)} ms depois da janela, mediana)`);
    } else if (comJanela && argumentos.length) console.log('  Calc, tecla digitada na tela: não apareceu');
    console.log(`  carga da máquina a cada execução: ${cargas.join(' · ')}`);
  }
  if (!temCalc) console.log('(LibreOffice ausente: sem a coluna do Calc)');
  else if (!comJanela) console.log(`(Calc sem janela: ${janela.motivo})`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
