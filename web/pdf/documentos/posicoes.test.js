import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  CHAVE_POSICOES, CHAVE_RECENTES, chavePosicao, gravarPosicao, lembrarRecente, lerPosicao, lerPosicoes, lerRecentes,
} from './posicoes.js';
import { gravarPreferencia, lerPreferencia } from './preferencias.js';
import { lerOpcoesVisualizador, OPCOES_PADRAO, CHAVE_OPCOES } from '../visualizador/opcoesVisualizador.js';

// Local storage as a page has it, with a switch to make it refuse like a full or private one.
function armazenamento() {
  const dados = new Map();
  const s = {
    recusar: false,
    getItem(k) { if (s.recusar) throw new Error('SecurityError'); return dados.has(k) ? dados.get(k) : null; },
    setItem(k, v) { if (s.recusar) throw new Error('QuotaExceededError'); dados.set(k, String(v)); },
  };
  return s;
}

beforeEach(() => { globalThis.localStorage = armazenamento(); });

test('preferências nunca falham: leitura recusada dá null, gravação recusada é ignorada', () => {
  gravarPreferencia('a', 'b');
  assert.equal(lerPreferencia('a'), 'b');
  localStorage.recusar = true;
  assert.equal(lerPreferencia('a'), null);
  assert.doesNotThrow(() => gravarPreferencia('a', 'c'));
  delete globalThis.localStorage;
  assert.equal(lerPreferencia('a'), null);
});

test('posições: 81 documentos guardam os 80 mais recentes, e reescrever move para o fim', () => {
  for (let i = 1; i <= 81; i++) gravarPosicao(chavePosicao(`doc${i}.pdf`, i * 10), { p: i, z: 'largura' });
  let chaves = Object.keys(lerPosicoes());
  assert.equal(chaves.length, 80);
  assert.equal(chaves[0], 'doc2.pdf|20');
  gravarPosicao('doc2.pdf|20', { p: 9, z: 1.5 });
  chaves = Object.keys(lerPosicoes());
  assert.equal(chaves.at(-1), 'doc2.pdf|20');
  assert.deepEqual(lerPosicao('doc2.pdf|20'), { p: 9, z: 1.5 });
  assert.equal(lerPosicao('doc1.pdf|10'), null);
});

test('posições ilegíveis contam como vazias e campos inválidos são deixados de lado', () => {
  const casos = [['{quebrado', {}], ['[1,2]', {}], ['null', {}], ['"texto"', {}]];
  for (const [texto, esperado] of casos) {
    gravarPreferencia(CHAVE_POSICOES, texto);
    assert.deepEqual(lerPosicoes(), esperado, texto);
  }
  gravarPreferencia(CHAVE_POSICOES, JSON.stringify({ 'a|1': { p: 'sete', z: 'enorme' }, 'b|2': { p: 3.5, z: 0 }, 'c|3': 5 }));
  assert.deepEqual(lerPosicao('a|1'), {});
  assert.deepEqual(lerPosicao('b|2'), {});
  assert.equal(lerPosicao('c|3'), null);
  gravarPosicao('d|4', { p: 2, z: 'pagina' });
  assert.deepEqual(Object.keys(lerPosicoes()), ['a|1', 'b|2', 'c|3', 'd|4']);
});

test('recentes: 10 no máximo, sem repetir caminho, só documentos com caminho', () => {
  for (let i = 1; i <= 12; i++) lembrarRecente(`d${i}.pdf`, `/docs/d${i}.pdf`, i);
  lembrarRecente('solto.pdf', undefined, 99);
  lembrarRecente('d5.pdf', '/docs/d5.pdf', 100);
  const lista = lerRecentes();
  assert.equal(lista.length, 10);
  assert.deepEqual(lista[0], { title: 'd5.pdf', path: '/docs/d5.pdf', at: 100 });
  assert.equal(lista.filter((r) => r.path === '/docs/d5.pdf').length, 1);
  assert.ok(!lista.some((r) => r.title === 'solto.pdf'));
  gravarPreferencia(CHAVE_RECENTES, '{"não": "lista"}');
  assert.deepEqual(lerRecentes(), []);
});

test('opções do visualizador: guardadas sobre o padrão, campo de tipo errado fica no padrão', () => {
  assert.deepEqual(lerOpcoesVisualizador(), OPCOES_PADRAO);
  gravarPreferencia(CHAVE_OPCOES, JSON.stringify({ miniaturas: false, painelSempre: 'sim', zoom: '100' }));
  assert.deepEqual(lerOpcoesVisualizador(), { ...OPCOES_PADRAO, miniaturas: false, zoom: '100' });
  gravarPreferencia(CHAVE_OPCOES, '{quebrado');
  assert.deepEqual(lerOpcoesVisualizador(), OPCOES_PADRAO);
});
