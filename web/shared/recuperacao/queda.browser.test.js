// The browser is killed (SIGKILL) while a document is unsaved; started again
// on the same profile, the page offers the copy back and restores the text.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { CHROMIUM } from '../../../tests/harness/navegador.js';
import { abrirPaginaTeste } from '../../../tests/apoio/paginaTeste.js';

const ENTRADA = `
import './estilo.css';
import './recuperacao/recuperacao.css';
import { montarDemo } from '../../tests/apoio/recuperacao/demo.js';
import { ArmazemNavegador } from './recuperacao/armazens.js';
window.ArmazemNavegador = ArmazemNavegador;
window.demo = montarDemo();
window.pronto = true;
`;

const limpar = [];
after(async () => {
  for (const f of limpar.reverse()) await f();
});

/** Starts chromium on `perfil` in its own process group and connects to it. */
async function iniciarChromium(perfil) {
  const filho = spawn(CHROMIUM, [
    '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${perfil}`, '--remote-debugging-port=0', 'about:blank',
  ], { detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
  const fim = new Promise((ok) => filho.on('exit', ok));
  const ws = await new Promise((ok, falha) => {
    let texto = '';
    const t = setTimeout(() => falha(new Error(`chromium não respondeu: ${texto}`)), 20000);
    filho.stderr.on('data', (d) => {
      texto += d;
      const m = /DevTools listening on (ws:\S+)/.exec(texto);
      if (m) { clearTimeout(t); ok(m[1]); }
    });
    filho.on('exit', () => falha(new Error(`chromium saiu: ${texto}`)));
  });
  const navegador = await chromium.connectOverCDP(ws);
  return {
    navegador,
    contexto: navegador.contexts()[0],
    matar: async () => {
      process.kill(-filho.pid, 'SIGKILL');
      await fim;
    },
  };
}

test('kill -9 com documento não salvo: ao reabrir, a barra oferece a cópia e ela volta', async () => {
  const servidor = await abrirPaginaTeste(ENTRADA);
  limpar.push(() => servidor.fechar());
  const perfil = await mkdtemp(join(tmpdir(), 'corvalindo-perfil-'));
  limpar.push(() => rm(perfil, { recursive: true, force: true }));
  const url = `${servidor.url}/index.html`;

  let c = await iniciarChromium(perfil);
  limpar.push(() => c.matar().catch(() => {}));
  let p = await c.contexto.newPage();
  await p.goto(url);
  await p.waitForFunction(() => window.pronto === true);
  // The shortest interval, so the timed copy comes within seconds.
  await p.evaluate(() => localStorage.setItem('recuperacao.config.v1', JSON.stringify({ local: { segundos: 5 } })));
  await p.reload();
  await p.waitForFunction(() => window.pronto === true);
  const texto = 'Termos em que pede deferimento. São Paulo, 14 de dezembro de 2026.';
  await p.fill('#doc', texto);
  await p.waitForFunction(async () => (await new ArmazemNavegador('zevud').listar()).metas.length === 1, null,
    { timeout: 15000, polling: 250 });
  // Chromium hands its storage writes to disk a few seconds after they
  // complete (measured here: lost at 3 s, kept from 6 s); a crash inside that
  // window loses them whatever the page does.
  await new Promise((ok) => setTimeout(ok, 10000));
  await c.matar();

  c = await iniciarChromium(perfil);
  p = await c.contexto.newPage();
  // Reopened a minute later: the dead window's last heartbeat is no longer live.
  await p.clock.setFixedTime(Date.now() + 60000);
  await p.goto(url);
  await p.waitForFunction(() => window.pronto === true);
  const barra = await p.waitForSelector('#recBar', { timeout: 10000 });
  assert.match(await barra.$eval('.mt', (e) => e.textContent), /sessão anterior: “Documento1”\.$/);
  await barra.$eval('[data-recbar=recuperar]', (b) => b.click());
  await p.waitForSelector('.rec-janela .rec-item');
  await p.click('.rec-janela [data-rec=abrir]');
  await p.waitForFunction(() => !document.querySelector('.rec-janela'));
  assert.equal(await p.$eval('#doc', (e) => e.value), texto);
  await c.matar();
});
