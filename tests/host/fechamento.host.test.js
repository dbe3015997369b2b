// The window's close request in the real host under Xvfb: a page that holds
// it keeps the window and the process, one that lets it go closes it, a page
// without a listener closes at once, so does the PDF program with nothing
// unsaved from its first moments, and a page whose
// process is stopped cannot keep the window past a second request 5 s
// later. Also: the top frame sent away from the program's pages gets the
// entry page back. The close comes as a window manager sends it
// (WM_DELETE_WINDOW, build/corvalindo-pedir-fechamento).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as esperarMs } from 'node:timers/promises';
import { BUILD, iniciarPrograma, linhaDaPagina, processosDePagina } from './programa.js';

function pedirFechamento(p) {
  execFileSync(join(BUILD, 'corvalindo-pedir-fechamento'), [String(p.processo.pid)]);
}

const decisao = (p, nome, depois = 0) =>
  p.esperar((e) => e.diag === 'fechamento' && e.decisao === nome && p.eventos.indexOf(e) >= depois);

/** Whether `pid` is gone (or only a zombie waiting to be reaped). */
function terminado(pid) {
  if (!existsSync(`/proc/${pid}`)) return true;
  try {
    return readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].startsWith('Z');
  } catch { return true; }
}

function hostDeTeste(pagina) {
  return iniciarPrograma('teste-host', { ambiente: { CORVALINDO_TESTE_PAGINA: pagina, CORVALINDO_TESTE_ID: 'quorvane.zevud' } });
}

test('página que segura o fechamento: a janela e o processo ficam; SIGTERM ainda fecha', { timeout: 60000 }, async () => {
  const p = hostDeTeste('fechar.html?segura');
  const vistas = new Set();
  try {
    await linhaDaPagina(p, 'pronto: fechar', { vistas });
    for (const n of [1, 2]) {
      pedirFechamento(p);
      assert.equal(await linhaDaPagina(p, 'pedido-fechamento: ', { vistas }), n);
      await p.esperar((e) => e.diag === 'fechamento-recebido' && !vistas.has(e)).then((e) => vistas.add(e));
      assert.equal(p.processo.exitCode, null, 'o processo terminou com a página segurando o fechamento');
    }
    assert.equal(p.eventos.filter((e) => e.diag === 'fechamento' && e.decisao !== 'avisar').length, 0);
  } finally {
    p.encerrar();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
});

test('página que libera o fechamento: a janela fecha', { timeout: 60000 }, async () => {
  const p = hostDeTeste('fechar.html');
  try {
    await linhaDaPagina(p, 'pronto: fechar');
    pedirFechamento(p);
    assert.equal(await linhaDaPagina(p, 'pedido-fechamento: '), 1);
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 20000).unref();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
});

test('sem ouvinte o fechamento é imediato', { timeout: 60000 }, async () => {
  const p = hostDeTeste('fechar.html?sem-ouvinte');
  try {
    await linhaDaPagina(p, 'pronto: fechar');
    pedirFechamento(p);
    await decisao(p, 'fechar');
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 20000).unref();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
});

// The PDF program listens only to ask about unsaved marks: without any, one
// request closes it at any moment of its start, before its listener is in
// place (the host closes) or while the listener's registration is answered.
test('o programa PDF sem marcas fecha ao primeiro pedido, já na partida', { timeout: 60000 }, async () => {
  const p = iniciarPrograma('pdf');
  try {
    await p.esperar((e) => e.diag === 'comando' && e.comando === 'plugin:app|version');
    pedirFechamento(p);
    await p.esperar((e) => e.diag === 'fechamento');
  } finally {
    setTimeout(() => p.encerrar('SIGKILL'), 20000).unref();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
  assert.equal(p.eventos.filter((e) => e.diag === 'fechamento').length, 1, 'um só pedido bastou');
});

test('página parada (SIGSTOP) não prende a janela: o segundo pedido 5 s depois fecha', { timeout: 60000 }, async () => {
  const p = hostDeTeste('fechar.html?segura');
  let pagina;
  try {
    try {
      await linhaDaPagina(p, 'pronto: fechar');
      [pagina] = processosDePagina(p.processo.pid);
      assert.ok(pagina, 'processo da página não encontrado');
      process.kill(pagina, 'SIGSTOP');
      pedirFechamento(p);
      await decisao(p, 'avisar');
      // A second request at once only waits for the page.
      pedirFechamento(p);
      await decisao(p, 'aguardar');
      assert.equal(p.processo.exitCode, null);
      await esperarMs(5500);
      pedirFechamento(p);
      await decisao(p, 'forcar');
    } finally {
      setTimeout(() => p.encerrar('SIGKILL'), 20000).unref();
    }
    assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
    for (let i = 0; i < 100 && !terminado(pagina); i++) await esperarMs(100);
    assert.ok(terminado(pagina), `o processo parado da página ${pagina} ficou para trás`);
    assert.equal(p.eventos.some((e) => e.texto?.includes('pedido-fechamento')), false);
  } finally {
    // A stopped page process left behind, whatever failed above, would hold
    // the program's output open and this file would never end.
    if (pagina && !terminado(pagina)) process.kill(pagina, 'SIGKILL');
  }
});

test('a página que leva a janela para fora do programa volta à página de entrada', { timeout: 60000 }, async () => {
  const p = hostDeTeste('navegar.html');
  const vistas = new Set();
  try {
    for (const n of [1, 2, 3]) assert.equal(await linhaDaPagina(p, 'carga: ', { vistas }), `${n} 0.4.20`);
    const recusadas = p.eventos.filter((e) => e.diag === 'navegacao-recusada').map((e) => e.uri.split(':')[0]);
    assert.deepEqual(recusadas, ['about', 'blob']);
  } finally {
    p.encerrar();
  }
  assert.deepEqual(await p.fim, { codigo: 0, sinal: null });
});
