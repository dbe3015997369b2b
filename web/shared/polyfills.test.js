import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  at, findLast, findLastIndex, toSorted, toSpliced, comValor, replaceAll, promiseAny, withResolvers,
  sinalTempo, clonar, uuid, instalarPolyfills,
} from './polyfills.js';

test('substitutos de array e texto se comportam como os nativos', () => {
  const xs = [3, 1, 2];
  const casos = [
    ['at negativo', at.call(xs, -1), xs.at(-1)],
    ['at fora', at.call(xs, 5), undefined],
    ['at em texto', at.call('ação', -1), 'o'],
    ['findLast', findLast.call(xs, (x) => x > 1), 2],
    ['findLastIndex sem achado', findLastIndex.call(xs, (x) => x > 9), -1],
    ['toSorted', toSorted.call(xs), [1, 2, 3]],
    ['toSpliced', toSpliced.call(xs, 1, 1, 'a', 'b'), [3, 'a', 'b', 2]],
    ['with negativo', comValor.call(xs, -1, 9), [3, 1, 9]],
    ['replaceAll sem padrões de $', replaceAll.call('a.b.c', '.', '$&'), 'a$&b$&c'],
    ['replaceAll com função', replaceAll.call('aXbX', 'X', (m, i) => `[${i}]`), 'a[1]b[3]'],
    ['replaceAll com expressão global', replaceAll.call('a1b2', /\d/g, '#'), 'a#b#'],
  ];
  for (const [nome, obtido, esperado] of casos) assert.deepEqual(obtido, esperado, nome);
  assert.deepEqual(xs, [3, 1, 2], 'o original não muda');
  assert.throws(() => comValor.call(xs, 3, 0), RangeError);
  assert.throws(() => replaceAll.call('a', /a/, 'b'), TypeError);
});

test('Promise.any, withResolvers e o sinal de tempo esgotado', async () => {
  assert.equal(await promiseAny([Promise.reject(new Error('x')), Promise.resolve(2)]), 2);
  await assert.rejects(promiseAny([Promise.reject(new Error('a')), Promise.reject(new Error('b'))]),
    (e) => e.name === 'AggregateError' && e.errors.map((x) => x.message).join() === 'a,b');
  await assert.rejects(promiseAny([]), { name: 'AggregateError' });
  const { promise, resolve } = withResolvers.call(Promise);
  resolve('ok');
  assert.equal(await promise, 'ok');
  const sinal = sinalTempo(5);
  await new Promise((ok) => sinal.addEventListener('abort', ok));
  assert.equal(sinal.reason.message, 'Tempo esgotado');
  assert.equal(sinal.reason.name, 'TimeoutError');
});

test('clonar copia a fundo e mantém referências circulares', () => {
  const original = { data: new Date(0), mapa: new Map([['k', [1, 2]]]), bytes: new Uint8Array([1, 2, 3]), conjunto: new Set([1]) };
  original.eu = original;
  const copia = clonar(original);
  assert.notEqual(copia, original);
  assert.equal(copia.eu, copia);
  assert.deepEqual(copia.mapa.get('k'), [1, 2]);
  assert.notEqual(copia.bytes.buffer, original.bytes.buffer);
  assert.deepEqual([...copia.bytes], [1, 2, 3]);
  assert.equal(copia.data.getTime(), 0);
  assert.throws(() => clonar({ f() {} }), { name: 'DataCloneError' });
});

test('uuid tem a forma da versão 4', () => {
  assert.match(uuid(), /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
});

test('instalar não troca o que já existe e preenche o que falta', () => {
  const alvo = { Array: { prototype: {} }, String: { prototype: { at: 'nativo' } }, Object: {}, Promise: {}, crypto: { getRandomValues: (b) => b } };
  instalarPolyfills(alvo);
  assert.equal(alvo.String.prototype.at, 'nativo');
  assert.equal(alvo.Array.prototype.toSorted, toSorted);
  assert.equal(typeof alvo.Object.hasOwn, 'function');
  assert.equal(typeof alvo.crypto.randomUUID, 'function');
  assert.equal(typeof alvo.structuredClone, 'function');
});
