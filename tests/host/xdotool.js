// Driving a program's window under Xvfb the way a user does: xdotool for
// keys, typing and focus, the host's close request, and waiting for the
// process to end.
import { execFile as execFileCb, execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { setTimeout as esperarMs } from 'node:timers/promises';
import assert from 'node:assert/strict';
import { BUILD } from './programa.js';
import { capturarTela } from './captura.js';

const executar = promisify(execFileCb);

export async function xdotool(...argumentos) {
  const { stdout } = await executar('xdotool', argumentos, { encoding: 'utf8', timeout: 20000 });
  return stdout.trim();
}

/** The program's window, given the keyboard. */
export async function janelaDe(p) {
  const limite = Date.now() + 20000;
  for (;;) {
    try {
      const id = (await xdotool('search', '--onlyvisible', '--pid', String(p.processo.pid))).split('\n')[0];
      if (id) {
        await xdotool('windowfocus', '--sync', id);
        return id;
      }
    } catch (erro) {
      if (Date.now() > limite) throw erro;
    }
    await esperarMs(200);
  }
}

export const teclas = async (...t) => { for (const k of t) await xdotool('key', '--clearmodifiers', k); };
// A character the keyboard map lacks (ã, ç, …) is typed by binding it to a
// spare key for that moment: a program that reads the key after the binding
// is taken back, on a busy machine, finds no character there. Those go one
// at a time with a long delay; the rest at typing speed.
export async function digitar(texto) {
  for (const parte of texto.match(/[\x00-\x7f]+|[^\x00-\x7f]/gu) ?? []) {
    const ascii = /^[\x00-\x7f]/.test(parte);
    await xdotool('type', '--delay', ascii ? '20' : '300', parte);
    // The keys after it wait for the program to take the map back too.
    if (!ascii) await esperarMs(300);
  }
}
/** Area in px of an X window, 0 when it went away. */
async function area(janela) {
  const g = await xdotool('getwindowgeometry', janela).catch(() => '');
  const m = /Geometry: (\d+)x(\d+)/.exec(g);
  return m ? Number(m[1]) * Number(m[2]) : 0;
}

const visiveis = async (p) => (await xdotool('search', '--onlyvisible', '--pid', String(p.processo.pid)).catch(() => '')).split('\n').filter(Boolean);

/**
 * Answers the system's file dialog of `p` with `caminho`: the window titled
 * `titulo`, or else the largest visible window besides `janela` (its
 * tooltips are windows too). It may start in "Recent", where a typed path
 * is not taken: Alt+Home leaves it first; Ctrl+L gives its location field
 * and Delete drops the field's inline completion before Return. On a loaded
 * machine the first keys can reach the dialog before its field is there:
 * while the dialog stays open, the path is typed again. `tela` names the
 * screenshot of the typed path.
 */
export async function responderDialogoArquivo(p, janela, caminho, { titulo = null, tela = null, ms = 60000 } = {}) {
  // Away from the dialog's side bar, whose tooltips take windows of their own.
  if (janela) await xdotool('mousemove', '--window', janela, '1270', '810');
  const limite = Date.now() + ms;
  let dialogo = null;
  while (!dialogo && Date.now() < limite) {
    let maior = 0;
    for (const j of await visiveis(p)) {
      if (j === janela) continue;
      if (titulo) {
        if ((await xdotool('getwindowname', j).catch(() => '')) === titulo) dialogo = j;
        continue;
      }
      const a = await area(j);
      if (a > Math.max(maior, 200 * 200)) [dialogo, maior] = [j, a];
    }
    if (!dialogo) await esperarMs(200);
  }
  assert.ok(dialogo, `o diálogo de arquivos do sistema${titulo ? ` "${titulo}"` : ''} não apareceu`);
  await esperarMs(800);
  for (let tentativa = 1; ; tentativa++) {
    await xdotool('windowfocus', '--sync', dialogo);
    await teclas('alt+Home');
    await esperarMs(300);
    await teclas('ctrl+l');
    await esperarMs(400);
    await teclas('ctrl+a');
    await digitar(caminho);
    await esperarMs(400);
    if (tela) capturarTela(tela);
    await teclas('Delete', 'Return');
    const fim = Date.now() + 20000;
    while (Date.now() < fim && (await visiveis(p)).includes(dialogo)) await esperarMs(300);
    if (!(await visiveis(p)).includes(dialogo)) return;
    capturarTela(`dialogo-arquivo-tentativa-${tentativa}.png`);
    assert.ok(tentativa < 3, `o diálogo de arquivos do sistema não aceitou "${caminho}"`);
  }
}

/**
 * Opens the word processor's Arquivo tab and its backstage page `id`
 * (`p` from iniciarZevudEm); answers the page's line, with where its rows are.
 */
export async function bastidoresZevud(p, janela, id) {
  const clicar = ([x, y]) => xdotool('mousemove', '--window', janela, String(x), String(y), 'click', '1');
  await clicar([35, 47]);
  const inicio = await p.linha('bastidores');
  await clicar(inicio.alvos[`nav:${id}`]);
  for (;;) {
    const l = await p.linha('bastidores');
    if (l.pagina === id) return l;
  }
}

export const pedirFechamento = (p) => execFileSync(join(BUILD, 'corvalindo-pedir-fechamento'), [String(p.processo.pid)]);

/** The process's end ({codigo, sinal}), killed after `ms`. */
export async function terminar(p, ms = 20000) {
  const relogio = setTimeout(() => p.encerrar('SIGKILL'), ms);
  const fim = await p.fim;
  clearTimeout(relogio);
  return fim;
}

/**
 * With unsaved work on screen: the host's close request brings the question
 * (captured as `tela`), "Cancelar" (Escape) keeps the window, and a second
 * request answered "Não salvar" lets it close.
 */
export async function cancelarDepoisNaoSalvar(p, tela) {
  pedirFechamento(p);
  await esperarMs(1000);
  capturarTela(tela);
  await teclas('Escape');
  await esperarMs(1500);
  assert.equal(p.processo.exitCode, null, 'a janela fechou apesar de Cancelar');
  pedirFechamento(p);
  await esperarMs(1000);
  await teclas('Tab', 'Return');
}
