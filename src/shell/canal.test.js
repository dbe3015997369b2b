// The page side of the channel, run against a fake message handler that
// behaves like WebKit's: postMessage(text) -> Promise of the reply text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const CODIGO = readFileSync(new URL('./canal.js', import.meta.url), 'utf8');

/** Loads the channel into a fresh window; `responder(msg)` plays the host. */
function carregar(responder, { comWebkit = true } = {}) {
  const enviadas = [];
  const janela = { setTimeout, clearTimeout, console: { error: () => {} } };
  janela.window = janela;
  if (comWebkit) {
    janela.webkit = {
      messageHandlers: {
        corvalindo: {
          postMessage(texto) {
            const msg = JSON.parse(texto);
            enviadas.push(msg);
            return responder(msg);
          },
        },
      },
    };
  }
  vm.runInNewContext(CODIGO.replace('__TOKEN_DO_CANAL__', 'tok123'), janela);
  return { host: janela.__corvalindo__, enviadas, janela };
}

test('invoke envia texto JSON com o token e devolve o valor', async () => {
  const { host, enviadas } = carregar(async (m) => JSON.stringify({ recebi: m.a }));
  const valor = await host.invoke('ler_compartilhado', { nome: 'certificados.json', f: () => 1 });
  assert.deepEqual(JSON.parse(JSON.stringify(valor)), { recebi: { nome: 'certificados.json' } });
  assert.deepEqual(JSON.parse(JSON.stringify(enviadas)), [
    { t: 'tok123', c: 'ler_compartilhado', a: { nome: 'certificados.json' } },
  ]);
});

test('respostas vazias viram null; argumentos ausentes viram objeto vazio', async () => {
  for (const resposta of [undefined, null, '', 'null']) {
    const { host, enviadas } = carregar(async () => resposta);
    assert.equal(await host.invoke('take_pending_file'), null);
    assert.deepEqual(JSON.parse(JSON.stringify(enviadas[0].a)), {});
  }
});

test('a recusa do host chega como ErroComando cujo texto é a mensagem', async () => {
  const casos = [
    ['texto', 'comando desconhecido: x'],
    ['Error', 'nome não permitido'],
  ];
  for (const [tipo, texto] of casos) {
    const { host } = carregar(async () => { throw tipo === 'texto' ? texto : new Error(texto); });
    const erro = await host.invoke('x').catch((e) => e);
    assert.equal(erro.name, 'ErroComando');
    assert.equal(erro.message, texto);
    assert.equal(String(erro), texto);
  }
});

test('argumentos que o JSON não representa rejeitam sem enviar nada', async () => {
  const { host, enviadas } = carregar(async () => 'null');
  const ciclico = {};
  ciclico.eu = ciclico;
  const erro = await host.invoke('x', ciclico).catch((e) => e);
  assert.equal(erro.name, 'ErroComando');
  assert.match(erro.message, /^argumentos que não podem ser enviados ao programa/);
  assert.equal(enviadas.length, 0);
  await assert.rejects(host.invoke(''), { name: 'TypeError' });
});

test('um pedido sem resposta rejeita depois do tempo-limite', async () => {
  const { host } = carregar(() => new Promise(() => {}));
  const erro = await host.invoke('assinar_resumo', {}, { tempoLimite: 30 }).catch((e) => e);
  assert.equal(erro.message, 'o programa não respondeu a tempo (assinar_resumo)');
});

test('listen, emit, once e o fim da escuta', async () => {
  let proximo = 0;
  const { host, enviadas } = carregar(async (m) => {
    if (m.c === 'plugin:event|listen') return JSON.stringify(++proximo);
    if (m.c === 'plugin:event|emit') host.__receber(m.a.event, m.a.payload);
    return 'null';
  });
  const vistos = [];
  const parar = await host.listen('arquivos-pendentes', (e) => vistos.push(['a', e.payload]));
  await host.listen('arquivos-pendentes', () => { throw new Error('ouvinte com defeito'); });
  await host.once('arquivos-pendentes', (e) => vistos.push(['uma', e.payload]));
  await host.emit('arquivos-pendentes', 1);
  await host.emit('arquivos-pendentes');
  await parar();
  await parar();
  await host.emit('arquivos-pendentes', 3);
  host.__receber('outro-evento', 4);
  assert.deepEqual(vistos, [['a', 1], ['uma', 1], ['a', null]]);
  const unlisten = enviadas.filter((m) => m.c === 'plugin:event|unlisten');
  assert.equal(unlisten.length, 2, 'once e parar, cada um uma vez');
  await assert.rejects(host.listen('x', 'não é função'), { name: 'TypeError' });
});

test('um evento que chega entre o registro no host e a resposta do listen não se perde', async () => {
  const { host } = carregar(async (m) => {
    // The host registers the listener, then sends the event before its answer.
    if (m.c === 'plugin:event|listen') {
      host.__receber(m.a.event, 'cedo');
      return '7';
    }
    return 'null';
  });
  const vistos = [];
  await host.listen('janela:pedido-fechamento', (e) => vistos.push([e.id, e.payload]));
  host.__receber('janela:pedido-fechamento', 'depois');
  assert.deepEqual(vistos, [[7, 'cedo'], [7, 'depois']]);
});

test('sem o canal do WebKit (navegador comum) nada é definido', () => {
  const { host } = carregar(null, { comWebkit: false });
  assert.equal(host, undefined);
});

test('o objeto do host não pode ser trocado pela página', () => {
  const { janela, host } = carregar(async () => 'null');
  assert.throws(() => { 'use strict'; janela.__corvalindo__ = {}; }, TypeError);
  assert.equal(janela.__corvalindo__, host);
  assert.ok(Object.isFrozen(host));
});
