import { test } from 'node:test';
import assert from 'node:assert/strict';
import { atenderTrabalho } from './trabalhador.js';

// A worker's scope whose postMessage clones as a real one does: what cannot be cloned throws.
function escopo() {
  const enviadas = [];
  return {
    enviadas,
    postMessage(dado) {
      enviadas.push(structuredClone(dado));
    },
  };
}

test('o trabalhador diz que carregou e responde cada pedido; uma falha ou resposta que não se envia vira {falhou}', async () => {
  const casos = [
    ['resposta', async ({ bytes }) => ({ resposta: { tamanho: bytes.length } }), { tamanho: 3 }],
    ['falha do trabalho', async () => { throw new Error('parte recusada'); }, { falhou: true }],
    ['resposta que não se clona', async () => ({ resposta: { lido: () => {} } }), { falhou: true }],
  ];
  for (const [nome, fazer, esperado] of casos) {
    const e = escopo();
    atenderTrabalho(fazer, e);
    assert.deepEqual(e.enviadas, [{ pronto: true }], nome);
    await e.onmessage({ data: { bytes: new Uint8Array(3) } });
    assert.deepEqual(e.enviadas.slice(1), [esperado], nome);
  }
});
