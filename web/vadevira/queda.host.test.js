// The spreadsheet killed with kill -9 in the middle of unsaved work, in the
// real program under Xvfb: started again with the same home folder, the
// typed value comes back, from the local draft or from the recovered copy
// the recovery service keeps in ~/.corvalindo/recuperacao/vadevira.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { iniciarPrograma, linhaDaPagina, removerPasta } from '../../tests/host/programa.js';
import { digitar, janelaDe, teclas, terminar } from '../../tests/host/xdotool.js';

const TEXTO = 'Prazo fatal 15/01';
const raiz = mkdtempSync(join(tmpdir(), 'corvalindo-vadevira-queda-'));
after(() => removerPasta(raiz));

// One user: the same home and the same data folders (the web view's storage) on every start.
function iniciar(casa) {
  const ambiente = { HOME: casa, XDG_DATA_HOME: join(casa, 'dados'), XDG_CONFIG_HOME: join(casa, 'config'), XDG_CACHE_HOME: join(casa, 'cache') };
  const p = iniciarPrograma('vadevira', { ambiente });
  p.vistas = new Set();
  p.linha = (marca, ms = 60000) => linhaDaPagina(p, `vadevira: ${marca} `, { vistas: p.vistas, ms });
  return p;
}

/** The recovered copies of the spreadsheet that hold a text, read from disk. */
function copiasCom(casa, texto) {
  const pasta = join(casa, '.corvalindo', 'recuperacao', 'vadevira');
  if (!existsSync(pasta)) return [];
  return readdirSync(pasta).filter((n) => n.endsWith('.json') && !n.endsWith('.meta.json'))
    .filter((n) => readFileSync(join(pasta, n), 'utf8').includes(texto));
}

test('kill -9 com trabalho não salvo: a partida seguinte traz o valor digitado de volta', { timeout: 240000 }, async () => {
  const casa = join(raiz, 'casa');
  mkdirSync(casa);
  const p = iniciar(casa);
  try {
    const pronto = await p.linha('pronto');
    assert.deepEqual(pronto.celulas, []);
    await janelaDe(p);
    await digitar(TEXTO);
    await teclas('Return');
    // The draft follows every change after a short pause; the recovery copy on its own beat.
    const limite = Date.now() + 90000;
    while (!copiasCom(casa, TEXTO).length && Date.now() < limite) await esperarMs(500);
    assert.ok(copiasCom(casa, TEXTO).length, 'a cópia de recuperação não chegou ao disco');
  } finally {
    p.encerrar('SIGKILL');
  }
  assert.equal((await p.fim).sinal, 'SIGKILL');

  const q = iniciar(casa);
  try {
    const pronto = await q.linha('pronto');
    assert.deepEqual(pronto.celulas.find(([r, c]) => r === 0 && c === 0)?.slice(2), [TEXTO, TEXTO], JSON.stringify(pronto));
    // Restored, not saved: the work is still marked unsaved.
    assert.equal(pronto.sujo, true);
  } finally {
    q.encerrar('SIGKILL');
  }
  await terminar(q);
});
