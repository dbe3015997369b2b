// Page Down held, measured on the screen: the program opens a 20,000-row
// workbook made as real ones are (bench/vadevira-arquivos/livroReal.py,
// re-saved by Calc where LibreOffice has Calc), xdotool presses Page Down
// 60 times about 33 a second (XTest events), and the screen's pixels,
// read over and over (mudancas-na-tela.py), say when the window's cells
// last changed. Prints, per run, how long after the
// last key sent that last change came, for ours and, where LibreOffice has
// a window (bench/startup/writer-com-janela.sh, CORVALINDO_SOFFICE), for
// Calc on the same file the same way; each with the machine's load.
// Needs the native build (bash scripts/build-native.sh); starts Xvfb when
// there is no display.
//   node bench/vadevira-grade/paginaTela.js [livro.xlsx] [execuções]
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { iniciarPrograma } from '../../tests/host/programa.js';
import { prepararLivroReal } from '../vadevira-arquivos/livroReal.js';
import { garantirTela, localizarWriter, mediana, prepararWriter } from '../startup/comum.js';

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));

const TECLAS = 60;
const INTERVALO_MS = 30; // 33 presses a second
const QUIETO_MS = 3000; // no change for this long after the keys: the screen is final
const EXECUCOES = Number(process.argv[3] ?? 3);
const RAIZ_BENCH = join(dirname(fileURLToPath(import.meta.url)), '..');
const VIGIA = join(RAIZ_BENCH, 'vadevira-grade', 'mudancas-na-tela.py');
const executar = promisify(execFile);
const xdotool = async (...a) => (await executar('xdotool', a, { encoding: 'utf8', timeout: 60000 })).stdout.trim();
const carga = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const esperar = (ms) => new Promise((ok) => { setTimeout(ok, ms); });

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-pagina-tela-'));
const XLSX = join(pasta, 'lancamentos.xlsx');

/**
 * The times the pixels of the rectangle [x, y, l, a] of the screen changed
 * (mudancas-na-tela.py) while `acao` runs and until nothing there changed
 * for QUIETO_MS after it.
 */
async function mudancasDurante([x, y, l, a], acao) {
  const vigia = spawn('/usr/bin/python3', [VIGIA, String(x), String(y), String(l), String(a), String(QUIETO_MS)], { stdio: ['pipe', 'pipe', 'inherit'] });
  const tempos = [];
  let pronto;
  let acabou;
  const comecou = new Promise((ok) => { pronto = ok; });
  const fim = new Promise((ok) => { acabou = ok; });
  let resto = '';
  vigia.stdout.on('data', (d) => {
    resto += d;
    const linhas = resto.split('\n');
    resto = linhas.pop();
    for (const linha of linhas) {
      if (linha === 'pronto') pronto();
      else if (linha === 'fim') acabou();
      else tempos.push(Number(linha));
    }
  });
  vigia.on('exit', () => { pronto(); acabou(); });
  try {
    await comecou;
    const r = await acao();
    vigia.stdin.write('fim\n');
    await fim;
    return { ...r, tempos };
  } finally {
    vigia.kill('SIGKILL');
  }
}

// The held key into `janela`, timed: the wall-clock time of the last press sent.
async function segurarPageDown(janela) {
  await xdotool('windowfocus', '--sync', janela);
  await esperar(300);
  const inicio = Date.now();
  await xdotool('key', '--delay', String(INTERVALO_MS), '--repeat', String(TECLAS), '--repeat-delay', '0', 'Next');
  // xdotool waits its delay after the last press too.
  const fimEnvio = Date.now() - INTERVALO_MS;
  return { fimEnvio, porSegundo: TECLAS / ((fimEnvio - inicio) / 1000) };
}

// The middle of the window: cells only, neither the ribbon, the status
// bar nor the scroll bar.
async function faixaDaJanela(janela) {
  const g = await xdotool('getwindowgeometry', '--shell', janela);
  const v = Object.fromEntries(g.split('\n').map((l) => l.split('=')));
  const [x, y, w, h] = ['X', 'Y', 'WIDTH', 'HEIGHT'].map((k) => Number(v[k]));
  return [x, y + Math.round(h * 0.35), w - 40, Math.round(h * 0.5)];
}

async function rodadaNossa() {
  const p = iniciarPrograma('vadevira', { argumentos: [XLSX] });
  const linha = (prefixo) => p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(prefixo), 300000)
    .then((e) => JSON.parse(e.texto.slice(e.texto.indexOf(prefixo) + prefixo.length)));
  try {
    await linha('vadevira: aberto ');
    await linha('vadevira: calculado ');
    const janela = (await xdotool('search', '--sync', '--onlyvisible', '--pid', String(p.processo.pid))).split('\n')[0];
    const faixa = await faixaDaJanela(janela);
    const paginas = linha('vadevira: paginas ');
    paginas.catch(() => {});
    const r = await mudancasDurante(faixa, () => segurarPageDown(janela));
    const pagina = await paginas;
    if (process.env.DETALHE) console.log(JSON.stringify({ chegadas: pagina.chegadas, pinturas: pagina.pinturas }));
    return { ...r, recebidas: pagina.teclas, linha: pagina.ativa.r + 1, recebida: pagina.ultimaTecla - r.fimEnvio };
  } finally {
    p.encerrar();
    await p.fim;
  }
}

async function rodadaCalc(soffice, perfil) {
  const filho = spawn(soffice, ['--norestore', '--nologo', `-env:UserInstallation=file://${perfil}`, '--calc', XLSX], { stdio: 'ignore', detached: true });
  try {
    const nome = basename(XLSX).replace(/\.[^.]+$/, '');
    const janela = (await xdotool('search', '--sync', '--onlyvisible', '--name', nome)).split('\n')[0];
    // The open ends with the cells drawn and Calc at rest.
    await esperar(5000);
    return await mudancasDurante(await faixaDaJanela(janela), () => segurarPageDown(janela));
  } finally {
    try { process.kill(-filho.pid, 'SIGKILL'); } catch { /* gone */ }
    await esperar(1000);
  }
}

function linhaDoResultado(nome, r) {
  const depois = r.tempos.filter((t) => t >= r.fimEnvio - TECLAS * INTERVALO_MS);
  const ultima = depois.length ? depois[depois.length - 1] - r.fimEnvio : null;
  // The changes after the last key, each in ms after it: the frames that came late.
  const tardias = r.tempos.filter((t) => t > r.fimEnvio).map((t) => (t - r.fimEnvio).toFixed(0));
  const extra = `${r.recebidas !== undefined ? `   ${r.recebidas} recebidas (a última ${r.recebida.toFixed(0)} ms depois de enviada), linha ${r.linha}` : ''}   mudanças depois da última tecla: ${tardias.join(' ') || 'nenhuma'}`;
  console.log(`${nome.padEnd(18)} ${r.porSegundo.toFixed(0).padStart(4)}/s   ${ultima === null ? 'sem mudança' : `${ultima.toFixed(0).padStart(6)} ms`}${extra}   carga ${carga()}`);
  return ultima;
}

try {
  const origem = prepararLivroReal(pasta, XLSX, process.argv[2]);
  if (!origem) throw new Error('livroReal.py falhou (openpyxl instalado?)');
  console.log(`Page Down segurada (${TECLAS} teclas XTest), da última tecla enviada à última mudança das células na tela; pasta de 20.000 linhas feita por ${origem}; carga ${carga()}`);
  const lo = localizarWriter();
  const perfil = join(pasta, 'perfil-calc');
  if (lo.soffice) await prepararWriter(lo.soffice, perfil, XLSX);
  const nossos = [];
  const calcs = [];
  for (let i = 0; i < EXECUCOES; i++) {
    const n = linhaDoResultado('Corvalindo', await rodadaNossa());
    if (n !== null) nossos.push(n);
    if (lo.soffice) {
      const r = await rodadaCalc(lo.soffice, perfil).catch(() => null);
      const c = r ? linhaDoResultado('LibreOffice Calc', r) : null;
      if (!r) console.log('LibreOffice Calc   não mostrou a pasta numa janela');
      if (c !== null) calcs.push(c);
    }
  }
  if (nossos.length) console.log(`mediana, nosso: ${mediana(nossos).toFixed(0)} ms`);
  if (calcs.length) console.log(`mediana, Calc: ${mediana(calcs).toFixed(0)} ms`);
  if (!lo.soffice) console.log(`(sem o Calc: ${lo.motivo})`);
} finally {
  rmSync(pasta, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
