import assert from 'node:assert/strict';
import { afterEach, beforeEach, test } from 'node:test';

import {
  EVENTO_PEDIDO_FECHAMENTO, aoPedirFechamento, caminho, dialogo, emDesktop, fs, invocar, janela, opener,
} from './hospedeiro.js';

// A stand-in for the host: records calls, answers from a table, and serves
// the transfer route like the host's scheme does.
let chamadas;
let pedidosHttp;
let respostas;
let corpoLeitura;
let fetchOriginal;

beforeEach(() => {
  chamadas = [];
  pedidosHttp = [];
  respostas = { 'plugin:fs|read_file': { bilhete: 'b1' }, 'plugin:fs|write_file': { bilhete: 'b2' }, 'plugin:fs|write_text_file': { bilhete: 'b3' } };
  corpoLeitura = { status: 200, corpo: new Uint8Array([0, 255, 10]) };
  globalThis.__corvalindo__ = {
    async invoke(c, a) {
      chamadas.push([c, a]);
      if (c === 'falha') throw new Error('operação não permitida: falha');
      return respostas[c] ?? null;
    },
    async listen() { return async () => {}; },
  };
  fetchOriginal = globalThis.fetch;
  globalThis.fetch = async (url, opcoes = {}) => {
    pedidosHttp.push({ url, metodo: opcoes.method ?? 'GET', corpo: opcoes.body });
    if ((opcoes.method ?? 'GET') === 'GET') return new Response(corpoLeitura.corpo, { status: corpoLeitura.status });
    return new Response(null, { status: 200 });
  };
});

afterEach(() => {
  delete globalThis.__corvalindo__;
  globalThis.fetch = fetchOriginal;
});

test('wrappers send the shell operation with its argument names', async () => {
  const casos = [
    [() => fs.exists('/a'), 'plugin:fs|exists', { path: '/a' }],
    [() => fs.mkdir('/a/b', { recursive: true }), 'plugin:fs|mkdir', { path: '/a/b', options: { recursive: true } }],
    [() => fs.remove('/a'), 'plugin:fs|remove', { path: '/a', options: { recursive: false } }],
    [() => fs.rename('/a', '/b'), 'plugin:fs|rename', { oldPath: '/a', newPath: '/b' }],
    [() => fs.writeTextFile('/a', 'olá', { append: true }), 'plugin:fs|write_text_file', { path: '/a', contents: 'olá', options: { append: true } }],
    [() => dialogo.abrir({ multiplo: true, filtros: [{ name: 'Word', extensions: ['docx'] }], caminhoPadrao: '/x' }),
      'plugin:dialog|open', { multiple: true, directory: false, filters: [{ name: 'Word', extensions: ['docx'] }], defaultPath: '/x', title: undefined }],
    [() => dialogo.pasta({ titulo: 'Escolha' }), 'plugin:dialog|open', { multiple: false, directory: true, defaultPath: undefined, title: 'Escolha' }],
    [() => dialogo.mensagem('Salvar?', { botoes: ['Sim', 'Não'] }), 'plugin:dialog|message', { message: 'Salvar?', title: undefined, kind: undefined, buttons: ['Sim', 'Não'] }],
    [() => opener.mostrarNaPasta('/a/b.pdf'), 'plugin:opener|reveal_item_in_dir', { paths: ['/a/b.pdf'] }],
    [() => caminho.join('/home/ana', '.corvalindo'), 'plugin:path|join', { paths: ['/home/ana', '.corvalindo'] }],
    [() => caminho.pastaPessoal(), 'plugin:path|resolve_directory', { directory: 'home' }],
    [() => janela.telaCheia(1), 'plugin:window|set_fullscreen', { label: 'main', value: true }],
  ];
  for (const [chamar, comando, argumentos] of casos) {
    chamadas = [];
    await chamar();
    assert.deepEqual(chamadas, [[comando, argumentos]], comando);
  }
});

test('binary read and write go through a ticket and one fetch, not the channel', async () => {
  const lido = await fs.readFile('/doc.pdf');
  assert.deepEqual([...lido], [0, 255, 10]);
  assert.deepEqual(pedidosHttp.map((p) => [p.url, p.metodo]), [['/__fs/b1', 'GET']]);

  pedidosHttp = [];
  await fs.writeFile('/saida.pdf', new Blob([new Uint8Array([1, 2, 3])]));
  assert.deepEqual(chamadas.at(-1), ['plugin:fs|write_file', { path: '/saida.pdf', options: { append: false } }]);
  assert.ok(pedidosHttp[0].corpo instanceof Uint8Array, 'a Blob is read before it is posted');
  assert.deepEqual([...pedidosHttp[0].corpo], [1, 2, 3]);

  // A long text goes as UTF-8 bytes, not inline.
  pedidosHttp = [];
  await fs.writeTextFile('/grande.json', 'ç'.repeat(70000));
  assert.deepEqual(chamadas.at(-1), ['plugin:fs|write_text_file', { path: '/grande.json', options: { append: false } }]);
  assert.equal(pedidosHttp[0].corpo.length, 140000);
});

test('a refused transfer rejects with the host text', async () => {
  corpoLeitura = { status: 404, corpo: 'No such file or directory (os error 2)' };
  await assert.rejects(fs.readFile('/sumiu'), { message: 'No such file or directory (os error 2)' });
  await assert.rejects(invocar('falha'), { message: 'operação não permitida: falha' });
});

test('outside the desktop host every call rejects', async () => {
  delete globalThis.__corvalindo__;
  assert.equal(emDesktop(), false);
  await assert.rejects(fs.exists('/a'), { message: 'recurso disponível só no programa instalado' });
});

test('the close request: let go destroys the window, held or failed keeps it, one at a time', async () => {
  const ouvintes = new Map();
  globalThis.__corvalindo__.listen = async (evento, fn) => {
    ouvintes.set(evento, fn);
    return async () => { ouvintes.delete(evento); };
  };
  const pedir = () => ouvintes.get(EVENTO_PEDIDO_FECHAMENTO)({ event: EVENTO_PEDIDO_FECHAMENTO, id: 1, payload: null });
  const destruicoes = () => chamadas.filter(([c]) => c === 'plugin:window|destroy').length;
  let liberar;
  const casos = [
    ['lets go', async () => {}, 1],
    ['holds', async ({ segurar }) => { segurar(); }, 0],
    ['fails', async () => { throw new Error('defeito da página'); }, 0],
  ];
  const erroOriginal = console.error;
  console.error = () => {};
  try {
    for (const [nome, fn, esperado] of casos) {
      chamadas = [];
      const parar = await aoPedirFechamento(fn);
      await pedir();
      assert.equal(destruicoes(), esperado, nome);
      await parar();
    }
  } finally {
    console.error = erroOriginal;
  }

  // A second request while the first question is up does nothing.
  chamadas = [];
  let vezes = 0;
  await aoPedirFechamento(() => { vezes += 1; return new Promise((ok) => { liberar = ok; }); });
  const primeiro = pedir();
  await pedir();
  assert.equal(vezes, 1);
  liberar();
  await primeiro;
  assert.equal(destruicoes(), 1);
  await assert.rejects(aoPedirFechamento(null), TypeError);
});
