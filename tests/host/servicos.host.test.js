// The program services of a real page under Xvfb: the word processor's page
// creates its controller; inside WebKitGTK on Linux it asks the host for the
// default program of .docx after 9 s and never checks for updates (they come
// from the package manager). Read from the host's diagnostic lines.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BUILD, iniciarPrograma, removerPasta } from './programa.js';

test('no Linux a página pergunta o programa padrão aos 9 s e não procura atualizações', { timeout: 60000 }, async () => {
  const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-servicos-'));
  try {
    const ambiente = { HOME: join(pasta, 'casa'), XDG_DATA_HOME: join(pasta, 'dados'), XDG_CONFIG_HOME: join(pasta, 'config') };
    for (const p of Object.values(ambiente)) mkdirSync(p);
    execFileSync(join(BUILD, 'corvalindo-instalar-entradas'), [BUILD], { env: { ...process.env, ...ambiente }, stdio: 'ignore' });

    const p = iniciarPrograma('zevud', { ambiente });
    try {
      const padrao = await p.esperar((e) => e.diag === 'comando' && e.comando === 'ext_padrao', 30000);
      assert.equal(padrao.ok, true, JSON.stringify(padrao));
      // Timed from the process's start, which comes before the controller
      // exists: the page's own version request is sent after a module
      // import and may be answered a while after the 9 s began.
      assert.ok(padrao.ms > 9000, `ext_padrao ${padrao.ms} ms depois do início do programa`);
      // Past the 10 s of the first update check elsewhere.
      await new Promise((ok) => setTimeout(ok, 2500));
      assert.deepEqual(p.eventos.filter((e) => e.diag === 'comando' && e.comando.startsWith('plugin:updater')), []);
      assert.deepEqual(p.eventos.filter((e) => /CONSOLE (ERROR|SECURITY)/.test(e.texto ?? '')), []);
    } finally {
      p.encerrar();
    }
    assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
  } finally {
    removerPasta(pasta);
  }
});
