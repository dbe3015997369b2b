// What the start-up benchmarks share: running under Xvfb when there is no
// display, one timed start of a program, and the median.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync, realpathSync, rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { iniciarPrograma } from '../../tests/host/programa.js';

/** Runs `script` (with `argumentos`) again under xvfb-run when there is no display, and ends with its status. */
export function garantirTela(script, argumentos = []) {
  if (process.env.DISPLAY) return;
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, script, ...argumentos], { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

export function mediana(v) {
  const o = [...v].sort((a, b) => a - b);
  return o.length % 2 ? o[(o.length - 1) / 2] : (o[o.length / 2 - 1] + o[o.length / 2]) / 2;
}

/**
 * Starts corvalindo-<codigo> with `argumentos` and waits for its page's line
 * "<codigo>: <marca> {…}": the time since the start and the state it printed.
 */
export async function medirPartida(codigo, argumentos, marca) {
  const p = iniciarPrograma(codigo, { argumentos });
  const prefixo = `${codigo}: ${marca} `;
  try {
    const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(prefixo), 120000);
    return { ms: e.ms, estado: JSON.parse(e.texto.slice(e.texto.indexOf(prefixo) + prefixo.length)) };
  } finally {
    p.encerrar();
    await p.fim;
  }
}

/**
 * The LibreOffice that can show a window: CORVALINDO_SOFFICE when set, else
 * soffice on the PATH. {soffice} when it has a window system plug-in and
 * xdotool is there, else {motivo} in Portuguese. Debian's "-nogui" packages
 * have none: bench/startup/writer-com-janela.sh unpacks the packages with
 * a window into a folder of its own and names that soffice.
 */
export function localizarWriter() {
  const soffice = process.env.CORVALINDO_SOFFICE || 'soffice';
  const r = spawnSync('sh', ['-c', 'command -v "$1"', 'sh', soffice], { encoding: 'utf8' });
  if (r.status !== 0) return { motivo: 'LibreOffice ausente' };
  if (spawnSync('sh', ['-c', 'command -v xdotool'], { stdio: 'ignore' }).status !== 0) return { motivo: 'xdotool ausente' };
  const programa = dirname(realpathSync(r.stdout.trim()));
  if (!existsSync(programa) || !readdirSync(programa).some((n) => /^libvclplug_/.test(n)))
    return { motivo: `o LibreOffice em ${programa} não tem interface gráfica (pacotes -nogui): `
      + 'rode bench/startup/writer-com-janela.sh e defina CORVALINDO_SOFFICE' };
  return { soffice: r.stdout.trim() };
}

/**
 * Exec to LibreOffice Writer's window on screen, with the profile folder
 * `perfil`: the window titled with the file's name (its name without
 * extension), or any Writer window for an empty document (which opens
 * without the Start Center). Polled, since the window of a first start can
 * vanish while it is searched; null when it does not come in `limite` ms.
 * `aoAbrir(pid)`, when given, is awaited with Writer on screen, before it is ended.
 */
export async function partidaDoWriter(soffice, perfil, arquivo = null, limite = 120000, aoAbrir = null) {
  const inicio = process.hrtime.bigint();
  const ms = () => Number(process.hrtime.bigint() - inicio) / 1e6;
  const filho = spawn(soffice, ['--norestore', '--nologo', `-env:UserInstallation=file://${perfil}`, arquivo ?? 'private:factory/swriter'],
    { stdio: 'ignore', detached: true });
  const busca = arquivo ? ['--name', basename(arquivo).replace(/\.[^.]+$/, '')] : ['--class', 'libreoffice-writer'];
  try {
    while (ms() < limite) {
      const r = spawnSync('xdotool', ['search', '--onlyvisible', ...busca], { encoding: 'utf8' });
      if (r.status === 0 && r.stdout.trim()) {
        const tempo = ms();
        if (aoAbrir) await aoAbrir(filho.pid);
        return tempo;
      }
      await new Promise((ok) => setTimeout(ok, 20));
    }
    return null;
  } finally {
    // soffice starts soffice.bin in its own process group.
    try { process.kill(-filho.pid, 'SIGKILL'); } catch { /* gone */ }
    await new Promise((ok) => setTimeout(ok, 1000));
  }
}

/** The machine's load over the last minute, with one decimal. */
export const carga = () => Math.round(loadavg()[0] * 10) / 10;

/** CPU time (clock ticks) used so far by every process of the process group `grupo`. */
function cpuDoGrupo(grupo) {
  let total = 0;
  for (const nome of readdirSync('/proc')) {
    if (!/^\d+$/.test(nome)) continue;
    try {
      // The fields after the command's closing parenthesis: pgrp is the 3rd, utime and stime the 12th and 13th.
      const stat = readFileSync(`/proc/${nome}/stat`, 'utf8');
      const campos = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(campos[2]) === grupo) total += Number(campos[11]) + Number(campos[12]);
    } catch { /* gone */ }
  }
  return total;
}

/**
 * Waits until the process group `grupo` uses no CPU for `calma` ms and
 * returns the moment (process.hrtime in ms) it last did: LibreOffice lays
 * out the rest of a document after its window shows the first page.
 */
export async function esperarOcioso(grupo, { calma = 600, limite = 120000 } = {}) {
  const agora = () => Number(process.hrtime.bigint()) / 1e6;
  const inicio = agora();
  let antes = cpuDoGrupo(grupo);
  let ultimo = agora();
  while (agora() - ultimo < calma && agora() - inicio < limite) {
    await new Promise((ok) => setTimeout(ok, 40));
    const cpu = cpuDoGrupo(grupo);
    if (cpu !== antes) {
      antes = cpu;
      ultimo = agora();
    }
  }
  return ultimo;
}

/** Whether the process `pid` still runs (a zombie counts as ended). */
function vivo(pid) {
  try {
    return !/^\S+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
}

/**
 * The first visible window of `busca` (xdotool search terms), polled while
 * the process `pid` lives: at most `limite` ms, and while its process group
 * kept using the CPU within the last `parado` ms (a first start on a loaded
 * machine takes minutes, one that hangs is given up). Null when none came.
 */
async function esperarJanela(pid, busca, { limite = 600000, parado = 60000 } = {}) {
  const inicio = Date.now();
  let cpu = cpuDoGrupo(pid);
  let ativo = Date.now();
  while (Date.now() - inicio < limite && Date.now() - ativo < parado && vivo(pid)) {
    const r = spawnSync('xdotool', ['search', '--onlyvisible', ...busca], { encoding: 'utf8' });
    const janela = r.status === 0 ? r.stdout.trim().split('\n')[0] : '';
    if (janela) return janela;
    await new Promise((ok) => setTimeout(ok, 200));
    const agora = cpuDoGrupo(pid);
    if (agora !== cpu) {
      cpu = agora;
      ativo = Date.now();
    }
  }
  return null;
}

/**
 * One start of LibreOffice Writer on `arquivo` (an empty document when
 * null) that is not measured: it opens the document, waits for its CPU to rest and quits as a user does
 * (Ctrl+Q), so the profile `perfil` is written whole, as every user's is,
 * before the measured starts. A first start writes the profile before its
 * window shows: it is waited for as long as it works (minutes under load),
 * and tried again once, on a profile made anew, when no window came. True
 * when its window came.
 */
export async function prepararWriter(soffice, perfil, arquivo = null) {
  const busca = arquivo ? ['--name', basename(arquivo).replace(/\.[^.]+$/, '')] : ['--class', 'libreoffice-writer'];
  for (let tentativa = 0; tentativa < 2; tentativa++) {
    if (tentativa > 0) rmSync(perfil, { recursive: true, force: true });
    const filho = spawn(soffice, ['--norestore', '--nologo', `-env:UserInstallation=file://${perfil}`, arquivo ?? 'private:factory/swriter'],
      { stdio: 'ignore', detached: true });
    const fim = new Promise((ok) => filho.on('exit', ok));
    try {
      const janela = await esperarJanela(filho.pid, busca);
      if (!janela) continue;
      await esperarOcioso(filho.pid);
      spawnSync('xdotool', ['key', '--window', janela, 'ctrl+q']);
      await Promise.race([fim, new Promise((ok) => setTimeout(ok, 30000))]);
      return true;
    } finally {
      try { process.kill(-filho.pid, 'SIGKILL'); } catch { /* gone */ }
      await new Promise((ok) => setTimeout(ok, 1000));
    }
  }
  return false;
}
