// Starts one of the four real programs for a test or a benchmark, with its
// own throw-away data folders and the host's diagnostic lines on stdout,
// and follows what it reports.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const RAIZ = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const BUILD = process.env.CORVALINDO_BUILD ?? join(RAIZ, 'build');

export const PROGRAMAS = [
  { codigo: 'zevud', nome: 'Corvalindo Zevud', pagina: 'index.html' },
  { codigo: 'vadevira', nome: 'Corvalindo Vadevira', pagina: 'vadevira.html' },
  { codigo: 'slide', nome: 'Corvalindo Slide', pagina: 'slide.html' },
  { codigo: 'pdf', nome: 'Corvalindo PDF e Selarium', pagina: 'pdf.html' },
];

/**
 * The environment of a user whose home and data folders all lie under
 * `base` (the runtime folder made, private): what a program started with
 * it keeps survives its restart.
 */
export function ambienteDePerfil(base) {
  mkdirSync(join(base, 'run'), { recursive: true, mode: 0o700 });
  return {
    HOME: join(base, 'casa'),
    XDG_DATA_HOME: join(base, 'dados'),
    XDG_CACHE_HOME: join(base, 'cache'),
    XDG_CONFIG_HOME: join(base, 'config'),
    XDG_RUNTIME_DIR: join(base, 'run'),
  };
}

/**
 * Starts build/corvalindo-<codigo> in the folder `pasta` (default: this
 * process's). `esperar(pred, ms)` resolves with the first diagnostic line
 * (parsed JSON) or stderr line (text) that `pred` accepts; `fim` resolves
 * with {codigo, sinal} when the process ends.
 */
export function iniciarPrograma(codigo, { argumentos = [], ambiente = {}, pasta: cwd } = {}) {
  const pasta = mkdtempSync(join(tmpdir(), `corvalindo-${codigo}-`));
  // A private runtime folder per start: the PDF program is single-instance
  // per user, so a shared one would let another running copy swallow this start.
  const execucao = join(pasta, 'execucao');
  mkdirSync(execucao, { mode: 0o700 });
  const env = {
    ...process.env,
    CORVALINDO_DIAGNOSTICO: '1',
    XDG_DATA_HOME: join(pasta, 'dados'),
    XDG_CACHE_HOME: join(pasta, 'cache'),
    XDG_CONFIG_HOME: join(pasta, 'config'),
    XDG_RUNTIME_DIR: execucao,
    GSETTINGS_BACKEND: 'memory',
    ...ambiente,
  };
  for (const [k, v] of Object.entries(env)) if (v === undefined) delete env[k];
  const inicio = process.hrtime.bigint();
  const filho = spawn(join(BUILD, `corvalindo-${codigo}`), argumentos, { cwd, env, stdio: ['ignore', 'pipe', 'pipe'] });
  const eventos = [];
  const esperas = new Set();
  const registrar = (evento) => {
    evento.ms = Number(process.hrtime.bigint() - inicio) / 1e6;
    eventos.push(evento);
    for (const e of esperas) if (e.pred(evento)) { esperas.delete(e); clearTimeout(e.relogio); e.ok(evento); }
  };
  const lerLinhas = (fluxo, tipo) => {
    let resto = '';
    fluxo.setEncoding('utf8');
    fluxo.on('data', (pedaco) => {
      const linhas = (resto + pedaco).split('\n');
      resto = linhas.pop();
      for (const l of linhas) {
        if (tipo === 'stdout') {
          try { registrar({ tipo, ...JSON.parse(l) }); continue; } catch { /* not a diagnostic line */ }
        }
        registrar({ tipo, texto: l });
      }
    });
  };
  lerLinhas(filho.stdout, 'stdout');
  lerLinhas(filho.stderr, 'stderr');
  const fim = new Promise((ok) => {
    filho.on('exit', (codigoSaida, sinal) => ok({ codigo: codigoSaida, sinal }));
    // No executable (native build missing or failed): say so at once.
    filho.on('error', (e) => {
      registrar({ tipo: 'erro', texto: e.message });
      for (const x of esperas) { clearTimeout(x.relogio); x.falhar(new Error(`corvalindo-${codigo}: ${e.message}`)); }
      esperas.clear();
      ok({ codigo: null, sinal: null, erro: e.message });
    });
  });
  fim.then(() => removerPasta(pasta));

  function esperar(pred, ms = 20000) {
    const ja = eventos.find(pred);
    if (ja) return Promise.resolve(ja);
    return new Promise((ok, falhar) => {
      if (eventos.some((x) => x.tipo === 'erro')) {
        falhar(new Error(`corvalindo-${codigo}: ${eventos.find((x) => x.tipo === 'erro').texto}`));
        return;
      }
      const e = { pred, ok, falhar };
      e.relogio = setTimeout(() => {
        esperas.delete(e);
        falhar(new Error(`corvalindo-${codigo}: nada em ${ms} ms; visto:\n${eventos.map((x) => JSON.stringify(x)).join('\n')}`));
      }, ms);
      esperas.add(e);
    });
  }
  return { processo: filho, eventos, esperar, fim, encerrar: (sinal = 'SIGTERM') => filho.kill(sinal) };
}

/**
 * Removes a test's temporary folder. WebKit's helper processes may still
 * be writing their caches there when the program has ended: retry, and
 * leave a stubborn folder behind rather than fail the test.
 */
export function removerPasta(pasta) {
  try {
    rmSync(pasta, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  } catch { /* a leftover temporary folder is harmless */ }
}

/** Pids of the WebKit page processes started by `pid`. */
export function processosDePagina(pid) {
  const achados = [];
  for (const nome of readdirSync('/proc')) {
    if (!/^\d+$/.test(nome)) continue;
    try {
      const stat = readFileSync(`/proc/${nome}/stat`, 'utf8');
      const [, comm, resto] = stat.match(/^\d+ \((.*)\) (.*)$/s);
      if (Number(resto.split(' ')[1]) === pid && comm.startsWith('WebKitWebProces')) achados.push(Number(nome));
    } catch { /* gone meanwhile */ }
  }
  return achados;
}

/** The text after `marca` in the first console line holding it (not in `vistas`), as JSON when it parses. */
export async function linhaDaPagina(p, marca, { ms = 60000, vistas = new Set() } = {}) {
  const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(marca) && !vistas.has(x), ms);
  vistas.add(e);
  const texto = e.texto.slice(e.texto.indexOf(marca) + marca.length);
  try { return JSON.parse(texto); } catch { return texto; }
}

/** Waits for the page's line after `marca`, then ends the program: {linha, fim}. */
export async function linhaEFim(p, marca, opcoes) {
  let linha;
  try {
    linha = await linhaDaPagina(p, marca, opcoes);
  } finally {
    p.encerrar();
  }
  return { linha, fim: await p.fim };
}

/**
 * Starts the word processor on `arquivo` (none: on its empty document)
 * with its home and data folders under `raiz`, kept between starts (a
 * restart finds its settings and drafts). `p.linha(marca, ms)` reads the
 * page's next "zevud: <marca>" line.
 */
export function iniciarZevudEm(raiz, arquivo = null) {
  const execucao = join(raiz, 'run');
  mkdirSync(execucao, { recursive: true, mode: 0o700 });
  const p = iniciarPrograma('zevud', {
    argumentos: arquivo ? [arquivo] : [],
    ambiente: {
      HOME: join(raiz, 'casa'),
      XDG_DATA_HOME: join(raiz, 'dados'),
      XDG_CACHE_HOME: join(raiz, 'cache'),
      XDG_CONFIG_HOME: join(raiz, 'config'),
      XDG_RUNTIME_DIR: execucao,
    },
  });
  p.vistas = new Set();
  p.linha = (marca, ms = 60000) => linhaDaPagina(p, `zevud: ${marca} `, { vistas: p.vistas, ms });
  return p;
}
