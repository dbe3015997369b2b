// Timing a word processor on the screen, the same way for ours and for
// LibreOffice Writer: keys sent as X events (XTest) and the screen read
// back (tela.py). From the program's exec: "editável", a key typed on the
// document's first line visible (the key is sent once the document area
// has rested for 300 ms, again every 3 s until one shows); then keys typed
// there one after another, each from its X event to the changed pixels;
// "todas as páginas", the status bar's last change before it stays still
// for 3 s (its page count final); then keys typed on a page found by its
// text (Ctrl+F, the text, Enter, Escape, End), each from its X event to
// the changed pixels. The machine's load is read beside each round.
import { spawn, spawnSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadavg } from 'node:os';

const AQUI = dirname(fileURLToPath(import.meta.url));

/** The machine's load over the last minute, with one decimal. */
export const carga = () => Math.round(loadavg()[0] * 10) / 10;

/** The screen's side (tela.py), one command at a time. */
export function abrirTela() {
  const filho = spawn('/usr/bin/python3', [join(AQUI, 'tela.py')], { stdio: ['pipe', 'pipe', 'inherit'] });
  const linhas = createInterface({ input: filho.stdout })[Symbol.asyncIterator]();
  let fila = Promise.resolve();
  const pedir = (comando) => {
    const resposta = fila.then(async () => {
      filho.stdin.write(`${comando}\n`);
      return (await linhas.next()).value ?? '';
    });
    fila = resposta.catch(() => {});
    return resposta;
  };
  return { pedir, fechar: () => filho.stdin.end() };
}

const xdotool = (...args) => spawnSync('xdotool', args, { encoding: 'utf8' });
const esperar = (ms) => new Promise((ok) => setTimeout(ok, ms));

/** The first visible window of `busca` (xdotool search terms), polled for `limite` ms: {id, x, y, largura, altura} or null. */
export async function janelaNaTela(busca, limite = 300000) {
  const fim = Date.now() + limite;
  while (Date.now() < fim) {
    const r = xdotool('search', '--onlyvisible', ...busca);
    const id = r.status === 0 ? r.stdout.trim().split('\n')[0] : '';
    if (id) {
      const g = Object.fromEntries(xdotool('getwindowgeometry', '--shell', id).stdout.trim().split('\n').map((l) => l.split('=')));
      const largura = Number(g.WIDTH);
      const altura = Number(g.HEIGHT);
      // A window still being mapped has no size yet.
      if (largura > 200 && altura > 200) return { id, x: Number(g.X), y: Number(g.Y), largura, altura };
    }
    await esperar(20);
  }
  return null;
}

/** The document's area of a window (below toolbars and rulers, above status bar, clear of the scroll bar) and its status bar. */
function regioes(j) {
  const doc = [j.x + Math.round(j.largura * 0.08), j.y + 200, Math.round(j.largura * 0.8), j.altura - 200 - 60];
  const status = [j.x, j.y + j.altura - 34, j.largura, 34];
  return { doc: doc.join(' '), status: status.join(' ') };
}

/**
 * How long a key is watched for, in ms: a key typed while a slice of a
 * long table is laid out on a loaded machine may wait seconds for it, and
 * shows then (late, not lost).
 */
const LIMITE_TECLA_MS = 20000;

/**
 * ms of each key typed at `regiao`, X event to changed pixels (null for a
 * key that showed nothing in LIMITE_TECLA_MS). A key drawn in the same frame as a
 * larger change (tela.py's "junto") counts to that frame, and is counted
 * in `tempos.juntos`: it was drawn, not lost.
 */
async function teclasNaTela(tela, regiao, n) {
  const tempos = [];
  tempos.juntos = 0;
  for (let i = 0; i < n; i++) {
    const partes = (await tela.pedir(`tecla ${regiao} x ${LIMITE_TECLA_MS}`)).split(' ');
    if (partes[0] === 'nada') tempos.push(null);
    else if (partes[0] === 'junto') {
      tempos.push(Number(partes[2]) - Number(partes[1]));
      tempos.juntos++;
    } else tempos.push(Number(partes[1]) - Number(partes[0]));
    await esperar(120);
  }
  return tempos;
}

/**
 * One round on `arquivo`: `iniciar()` starts the program and answers
 * {inicio (Date.now() at exec), busca (xdotool search terms of its
 * window), encerrar()}. `teclasPrimeira` keys typed on the first screen
 * right after it is editable; `pagina` {texto, teclas}, keys typed after
 * finding `texto` once every page is laid out. {editavel, primeiraTela,
 * todas, pagina, carga} in ms.
 */
export async function rodadaNaTela(tela, iniciar, { teclasPrimeira = 0, pagina = null } = {}) {
  const cargaInicio = carga();
  const programa = await iniciar();
  try {
    const j = await janelaNaTela(programa.busca);
    if (!j) return null;
    xdotool('windowfocus', '--sync', j.id);
    const { doc, status } = regioes(j);
    let editavel = null;
    const limite = Date.now() + 300000;
    while (editavel === null && Date.now() < limite) {
      await tela.pedir(`estavel ${doc} 300 3000`);
      const [envio, mudanca] = (await tela.pedir(`tecla ${doc} x 3000`)).split(' ');
      if (envio !== 'nada') editavel = Number(mudanca) - programa.inicio;
    }
    if (editavel === null) return null;
    const primeiraTela = await teclasNaTela(tela, doc, teclasPrimeira);
    const fimStatus = (await tela.pedir(`estavel ${status} 3000 600000`)).split(' ').pop();
    const todas = Number(fimStatus) - programa.inicio;
    let naPagina = [];
    if (pagina) {
      xdotool('key', '--clearmodifiers', 'ctrl+f');
      await esperar(1500);
      xdotool('type', '--delay', '40', pagina.texto);
      await esperar(500);
      xdotool('key', 'Return');
      await esperar(1500);
      xdotool('key', 'Escape');
      await esperar(1000);
      xdotool('key', 'End');
      await esperar(1000);
      naPagina = await teclasNaTela(tela, doc, pagina.teclas);
    }
    return { editavel, primeiraTela, todas, pagina: naPagina, carga: `${cargaInicio}–${carga()}` };
  } finally {
    await programa.encerrar();
  }
}

/** Median and 95th percentile of the numbers of `v` (nulls are keys that never showed: counted as the worst). */
export function resumo(v) {
  const o = v.map((x) => (x === null ? Infinity : x)).sort((a, b) => a - b);
  if (o.length === 0) return { mediana: null, p95: null };
  const q = (f) => o[Math.min(o.length - 1, Math.ceil(f * o.length) - 1)];
  return { mediana: o.length % 2 ? o[(o.length - 1) / 2] : (o[o.length / 2 - 1] + o[o.length / 2]) / 2, p95: q(0.95) };
}
