// Start-up of the spreadsheet: time from exec to an editable empty
// workbook, and to an editable grid (and, on the screen, to a key typed
// with xdotool at that moment showing in the grid's first cells) with a 20,000-row XLSX made as real
// ones are (bench/vadevira-arquivos/livroReal.py) named on the command line (the page reports both on its console once the workbook is
// in the grid), and to the workbook's formulas calculated (shown with the
// file's results until the page, at rest, calculates them). 5 and 3 runs,
// min and median in milliseconds. Where
// LibreOffice is installed, Calc is timed on the same XLSX in alternation
// with ours, and the ratio printed: exec to its window with the file
// (xdotool), or, with a LibreOffice without windows (the -nogui
// packages), exec to the end of a headless conversion of the file to CSV
// (start, open and a trivial save).
// Needs the native build (bash scripts/build-native.sh); starts Xvfb when
// there is no display.
//
//   node bench/startup/vadevira.js [livro.xlsx]
import { spawn, spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { basename, dirname, join } from 'node:path';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import '../../web/vadevira/funcoes/index.js';
import { writeXlsx } from '../../web/vadevira/arquivos/gravarXlsx.js';
import { livroGrande } from '../vadevira-arquivos/livroGrande.js';
import { garantirTela, localizarWriter, mediana, medirPartida, prepararWriter } from './comum.js';
import { iniciarPrograma } from '../../tests/host/programa.js';

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));
const RAIZ_BENCH = join(dirname(fileURLToPath(import.meta.url)), '..');

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-vadevira-'));
const XLSX = join(pasta, 'lancamentos.xlsx');

// Calc only where LibreOffice has its spreadsheet part (some installs carry Writer alone).
const temCalc = spawnSync('sh', ['-c', 'command -v soffice']).status === 0 && existsSync('/usr/lib/libreoffice/share/registry/calc.xcd');

// The workbook as real ones are made (livroReal.py: openpyxl, shared
// strings, two formulas a row, styles), re-saved by Calc where it exists;
// without openpyxl, our own writer's workbook of the same size.
// A workbook named on the command line is timed as it is (made once, the
// re-save by Calc takes minutes on a busy machine).
const dado = process.argv[2];
const real = dado ? { status: 0 } : spawnSync('/usr/bin/python3', [join(RAIZ_BENCH, 'vadevira-arquivos', 'livroReal.py'), join(pasta, 'openpyxl.xlsx'), '20000'], { stdio: 'ignore', timeout: 600000 });
let origemDoLivro = 'openpyxl';
if (dado) {
  copyFileSync(dado, XLSX);
  origemDoLivro = dado;
} else if (real.status !== 0) {
  writeFileSync(XLSX, await writeXlsx(livroGrande(20000)));
  origemDoLivro = 'o nosso gravador (sem openpyxl)';
} else if (temCalc) {
  const conv = spawnSync('soffice', ['--headless', '--norestore', `-env:UserInstallation=file://${join(pasta, 'perfil-conversao')}`, '--convert-to', 'xlsx', '--outdir', join(pasta, 'calc'), join(pasta, 'openpyxl.xlsx')], { stdio: 'ignore', timeout: 600000 });
  if (conv.status === 0 && existsSync(join(pasta, 'calc', 'openpyxl.xlsx'))) {
    copyFileSync(join(pasta, 'calc', 'openpyxl.xlsx'), XLSX);
    origemDoLivro = 'openpyxl, salvo de novo pelo Calc';
  } else copyFileSync(join(pasta, 'openpyxl.xlsx'), XLSX);
} else copyFileSync(join(pasta, 'openpyxl.xlsx'), XLSX);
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

// Exec to Calc's window with the file on screen (polled); null when it does
// not come in 120 s.
async function calc(arquivo) {
  if (!comJanela) return calcSemJanela(arquivo);
  const inicio = process.hrtime.bigint();
  const ms = () => Number(process.hrtime.bigint() - inicio) / 1e6;
  const filho = spawn(janela.soffice, ['--norestore', '--nologo', `-env:UserInstallation=file://${perfil}`, '--calc', arquivo], { stdio: 'ignore', detached: true });
  try {
    while (ms() < 120000) {
      const r = spawnSync('xdotool', ['search', '--onlyvisible', '--name', basename(arquivo).replace(/\.[^.]+$/, '')], { encoding: 'utf8' });
      if (r.status === 0 && r.stdout.trim()) return ms();
      await new Promise((ok) => setTimeout(ok, 20));
    }
    return null;
  } finally {
    // soffice starts soffice.bin in its own process group.
    try { process.kill(-filho.pid, 'SIGKILL'); } catch { /* gone */ }
    await new Promise((ok) => setTimeout(ok, 1000));
  }
}

// At the page's "aberto" line (program start + `msAberto`), a key typed
// with xdotool (XTest) and the first change of the screen's pixels where
// the grid's first cells are (mudancas-na-tela.py): the time from the
// program's start to the typed key on the screen, or null.
const MUDANCAS = join(RAIZ_BENCH, 'vadevira-grade', 'mudancas-na-tela.py');
async function teclaNaTela(p, msAberto) {
  // The program's start on the wall clock: the line has just come.
  const inicioRelogio = Date.now() - msAberto;
  const xdo = (...a) => spawnSync('xdotool', a, { encoding: 'utf8' }).stdout.trim();
  const janela = xdo('search', '--onlyvisible', '--pid', String(p.processo.pid)).split('\n')[0];
  if (!janela) return null;
  const g = Object.fromEntries(xdo('getwindowgeometry', '--shell', janela).split('\n').map((l) => l.split('=')));
  const [x, y, w, h] = ['X', 'Y', 'WIDTH', 'HEIGHT'].map((k) => Number(g[k]));
  xdo('windowfocus', '--sync', janela);
  const vigia = spawn('/usr/bin/python3', [MUDANCAS, String(x), String(y + Math.round(h * 0.24)), String(Math.round(w * 0.3)), String(Math.round(h * 0.16)), '300'], { stdio: ['pipe', 'pipe', 'ignore'] });
  try {
    const mudancas = [];
    await new Promise((ok) => {
      let resto = '';
      vigia.stdout.on('data', (d) => {
        resto += d;
        const linhas = resto.split('\n');
        resto = linhas.pop();
        for (const l of linhas) if (l === 'pronto') ok(); else if (/^[\d.]+$/.test(l)) mudancas.push(Number(l));
      });
      vigia.on('exit', ok);
    });
    const enviada = Date.now();
    spawnSync('xdotool', ['key', 'x']);
    const limite = Date.now() + 30000;
    while (Date.now() < limite && !mudancas.some((t) => t >= enviada)) await new Promise((ok) => setTimeout(ok, 10));
    const primeira = mudancas.find((t) => t >= enviada);
    return primeira === undefined ? null : primeira - inicioRelogio;
  } finally {
    vigia.kill('SIGKILL');
  }
}

async function medir(argumentos, marca) {
  if (!argumentos.length) {
    const { ms, estado } = await medirPartida('vadevira', argumentos, marca);
    return { ms, tempos: estado.tempos };
  }
  // A workbook: editable at its "aberto" line; its formulas, shown with the
  // file's results until then, calculated at its "calculado" line.
  const p = iniciarPrograma('vadevira', { argumentos });
  const linha = (prefixo) => p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(prefixo), 120000);
  try {
    const calculado = linha('vadevira: calculado ');
    calculado.catch(() => {});
    const prefixo = `vadevira: ${marca} `;
    const aberto = await linha(prefixo);
    const estado = JSON.parse(aberto.texto.slice(aberto.texto.indexOf(prefixo) + prefixo.length));
    const tecla = await teclaNaTela(p, aberto.ms);
    return { ms: aberto.ms, tecla, calculado: (await calculado).ms, tempos: estado.tempos };
  } finally {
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
  console.log('caso                         execuções   mín (ms)   mediana (ms)   razão');
  // A first start of Calc makes its profile; it is not timed. With a window
  // it opens the file, rests and quits as a user does, so that the profile
  // is written whole.
  if (comJanela) await prepararWriter(janela.soffice, perfil, XLSX);
  else if (temCalc) await calc(XLSX);
  for (const [nome, argumentos, marca, vezes] of [
    ['pasta vazia', [], 'pronto', 5],
    ['XLSX de 20.000 linhas', [XLSX], 'aberto', 3],
  ]) {
    const tempos = [];
    const teclas = [];
    const calculados = [];
    const fases = [];
    const tCalc = [];
    for (let i = 0; i < vezes; i++) {
      const m = await medir(argumentos, marca);
      tempos.push(m.ms);
      if (m.tecla) teclas.push(m.tecla);
      if (m.calculado !== undefined) calculados.push(m.calculado);
      fases.push(m.tempos);
      if (temCalc && argumentos.length) {
        const t = await calc(XLSX);
        if (t !== null) tCalc.push(t);
      }
    }
    const razao = tCalc.length ? `${(mediana(tempos) / mediana(tCalc)).toFixed(2)}×` : '';
    console.log(`${nome.padEnd(28)} ${String(vezes).padStart(9)}   ${Math.min(...tempos).toFixed(0).padStart(8)}   ${mediana(tempos).toFixed(0).padStart(12)}   ${razao}`);
    console.log(`  carga: ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
    if (teclas.length) console.log(`${'  tecla digitada na tela'.padEnd(28)} ${String(teclas.length).padStart(9)}   ${Math.min(...teclas).toFixed(0).padStart(8)}   ${mediana(teclas).toFixed(0).padStart(12)}   ${tCalc.length ? `${(mediana(teclas) / mediana(tCalc)).toFixed(2)}×` : ''}`);
    if (calculados.length) console.log(`${'  fórmulas calculadas'.padEnd(28)} ${String(calculados.length).padStart(9)}   ${Math.min(...calculados).toFixed(0).padStart(8)}   ${mediana(calculados).toFixed(0).padStart(12)}`);
    const porFase = fasesMedianas(fases);
    if (porFase) console.log(`  fases na página (ms): ${porFase}`);
    if (tCalc.length) console.log(`${(comJanela ? '  LibreOffice Calc, janela' : '  Calc sem janela, até o CSV').padEnd(28)} ${String(tCalc.length).padStart(9)}   ${Math.min(...tCalc).toFixed(0).padStart(8)}   ${mediana(tCalc).toFixed(0).padStart(12)}`);
  }
  if (!temCalc) console.log('(LibreOffice ausente: sem a coluna do Calc)');
  else if (!comJanela) console.log(`(Calc sem janela: ${janela.motivo})`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
