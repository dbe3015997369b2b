// Test support: a drag of files and folders from another program onto the
// window under test, through the X server's drag-and-drop protocol: a small
// GTK window (fonteArrasto.c, built here with the host's compiler and GTK)
// offers the paths as a file manager does, and xdotool carries the pointer
// with the button held to a point of the screen.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const AQUI = dirname(fileURLToPath(import.meta.url));
const TITULO = 'fonte-de-arrasto';
let executavel = null;

function compilar() {
  if (executavel) return executavel;
  const saida = join(mkdtempSync(join(tmpdir(), 'corvalindo-arrasto-')), 'fonte');
  const gtk = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0'], { encoding: 'utf8' }).trim().split(/\s+/);
  execFileSync('cc', ['-o', saida, join(AQUI, 'fonteArrasto.c'), ...gtk], { stdio: 'pipe' });
  executavel = saida;
  return saida;
}

const pausa = (ms) => new Promise((ok) => { setTimeout(ok, ms); });
const xdotool = (args) => execFileSync('xdotool', args, { encoding: 'utf8' });

/** Drags `caminhos` from the source window (put at the screen's top right) to the point `[x, y]`, and drops them. */
export async function arrastarArquivos(caminhos, [x, y]) {
  const fonte = spawn(compilar(), caminhos, { stdio: 'ignore' });
  try {
    let id = '';
    for (let i = 0; i < 100 && !id; i++) {
      await pausa(100);
      try { id = xdotool(['search', '--onlyvisible', '--name', TITULO]).trim().split('\n')[0]; } catch { /* not mapped yet */ }
    }
    if (!id) throw new Error('a janela de onde arrastar não apareceu');
    xdotool(['windowmove', '--sync', id, '1380', '0']);
    await pausa(500);
    xdotool(['mousemove', '--sync', '1440', '40', 'mousedown', '1']);
    // In steps, as a hand moves: the drag starts past GTK's threshold and each window on the way sees the pointer.
    const passos = 8;
    for (let i = 1; i <= passos; i++) {
      xdotool(['mousemove', '--sync', String(Math.round(1440 + (x - 1440) * i / passos)), String(Math.round(40 + (y - 40) * i / passos))]);
      await pausa(150);
    }
    await pausa(600);
    xdotool(['mouseup', '1']);
    await pausa(500);
  } finally {
    fonte.kill();
  }
}
