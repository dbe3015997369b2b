import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  CHAVE_AUTOCORRECAO, carregarAutoCorrecao, configPadrao, esquecerAutoCorrecao, gravarEntrada, normalizarAutoCorrecao,
  regrasAtuais, salvarAutoCorrecao,
} from './autocorrecao.js';
import { ERRO_LISTA_INVALIDA, ErroListaAutoCorrecao, exportarLista, importarLista } from './autocorrecaoArquivos.js';

const recusa = (texto, mensagem = ERRO_LISTA_INVALIDA) => assert.throws(() => importarLista(texto, configPadrao()),
  (e) => e instanceof ErroListaAutoCorrecao && e.message === mensagem, texto.slice(0, 60));

test('exportar e importar a lista: ida e volta troca também as opções', () => {
  let c = gravarEntrada(configPadrao(), ';tj', 'Tribunal de Justiça');
  c = { ...c, ativo: false, geral: { ...c.geral, fracoes: true, aspasCurvas: false }, desligados: ['stf'] };
  const texto = exportarLista(c);
  assert.match(texto, /^\{\n {2}"tipo": "corvalindo-autocorrecao",\n {2}"versao": 1,\n {2}"config": \{/);
  assert.deepEqual(importarLista(texto, configPadrao()), normalizarAutoCorrecao(c));
  assert.deepEqual(importarLista(`\ufeff${texto}`, configPadrao()), normalizarAutoCorrecao(c), 'com BOM');
});

test('importar pares: vetor com gatilho/texto e objeto de textos, opções mantidas', () => {
  const trabalho = { ...configPadrao(), geral: { ...configPadrao().geral, fracoes: true } };
  const a = importarLista(JSON.stringify([{ gatilho: 'xyz', texto: 'abc' }, { de: 'Art.', por: 'Artigo' }, { de: '', por: 'x' }, 3]), trabalho);
  assert.deepEqual(a.extras, [{ de: 'xyz', por: 'abc' }]);
  assert.equal(a.alterados['art.'], 'Artigo');
  assert.equal(a.geral.fracoes, true);
  const b = importarLista('{"tj": "Tribunal de Justiça", "ABC": "alfa"}', trabalho);
  assert.deepEqual(b.extras, [{ de: 'tj', por: 'Tribunal de Justiça' }, { de: 'abc', por: 'alfa' }]);
  // Same result as storing the pairs one by one.
  const pares = [['k1', 'um'], ['stf', 'STF'], ['k1', 'outro'], ['k2', 'dois'], ['stf', 'Supremo Tribunal Federal']];
  const umAUm = pares.reduce((c, [de, por]) => gravarEntrada(c, de, por), trabalho);
  assert.deepEqual(importarLista(JSON.stringify(pares.map(([de, por]) => ({ de, por }))), trabalho), umAUm);
});

test('importar recusa o que não é lista, em português', () => {
  for (const texto of ['{"a": 5}', '{"a": "x", "b": 5}', 'não é json', '', '[]', '{}', '[{"de": "a"}]', '"texto"', '7', 'null',
    '{"tipo": "corvalindo-autocorrecao", "versao": 1}', JSON.stringify([{ de: 'x'.repeat(61), por: 'a' }])]) recusa(texto);
  recusa(`[${'{"de":"a","por":"b"},'.repeat(20001)}{"de":"a","por":"b"}]`, 'A lista tem atalhos demais (o limite é 20.000).');
});

test('arquivo de 20 MB é recusado logo, sem analisar', (t) => {
  const analisar = t.mock.method(JSON, 'parse');
  recusa(`{"a": "${'x'.repeat(20 * 1024 * 1024)}"}`, 'O arquivo é grande demais para uma lista de AutoCorreção (o limite é 8 MB).');
  assert.equal(analisar.mock.callCount(), 0);
});

test('lista importada com milhares de atalhos entra de uma vez', () => {
  const pares = Array.from({ length: 5000 }, (_, i) => ({ de: `g${i}`, por: `texto ${i}` }));
  const c = importarLista(JSON.stringify(pares), configPadrao());
  assert.equal(c.extras.length, 5000);
  assert.equal(c.extras[4999].de, 'g4999');
});

test('armazenamento local: carregar, salvar, valor ilegível e recusa de gravação', () => {
  const guardado = new Map();
  let recusar = false;
  globalThis.localStorage = {
    getItem: (k) => guardado.get(k) ?? null,
    setItem: (k, v) => { if (recusar) throw new Error('QuotaExceededError'); guardado.set(k, v); },
  };
  try {
    guardado.set(CHAVE_AUTOCORRECAO, '{ruim');
    esquecerAutoCorrecao();
    assert.deepEqual(carregarAutoCorrecao(), configPadrao());
    assert.equal(salvarAutoCorrecao(gravarEntrada(configPadrao(), ';tj', 'Tribunal de Justiça')), true);
    assert.equal(regrasAtuais().mapa.get(';tj'), 'Tribunal de Justiça');
    esquecerAutoCorrecao();
    assert.equal(carregarAutoCorrecao().extras[0].de, ';tj', 'relido do armazenamento');
    recusar = true;
    assert.equal(salvarAutoCorrecao({ ...carregarAutoCorrecao(), ativo: false }), false, 'falha informada');
    assert.equal(carregarAutoCorrecao().ativo, false, 'a sessão continua com a nova configuração');
    assert.equal(regrasAtuais().ativo, false);
  } finally {
    delete globalThis.localStorage;
    esquecerAutoCorrecao();
  }
});
