import { test } from 'node:test';
import assert from 'node:assert/strict';
import { criarCadeia, drenarPendentes, iniciarPendentes } from './pendentes.js';

// A host whose commands answer from `respostas` (a value, or {erro}) and record the calls.
function hostFalso(respostas) {
  const chamadas = [];
  const ouvintes = new Map();
  return {
    chamadas,
    ouvintes,
    async invocar(comando) {
      chamadas.push(comando);
      const r = typeof respostas[comando] === 'function' ? respostas[comando]() : respostas[comando];
      if (r && r.erro) throw new Error(r.erro);
      return r ?? null;
    },
    async ouvir(evento, fn) { ouvintes.set(evento, fn); return () => {}; },
  };
}

function alvoRegistrado() {
  const feitos = [];
  return {
    feitos,
    abrirCaminho: async (c) => { await new Promise((ok) => setTimeout(ok, 5)); feitos.push(`abrir ${c}`); },
    executarAcao: async (a) => { feitos.push(`acao ${a}`); },
  };
}

test('um passe: fila, depois o arquivo pendente sem repetir, cada um em ordem, e a ação por último', async () => {
  const casos = [
    ['primeiro documento na fila e como pendente abre uma vez',
      { take_pending_files: ['/a.pdf', '/b.pdf'], take_pending_file: '/a.pdf', take_pending_acao: ' ASSINAR ' },
      ['abrir /a.pdf', 'abrir /b.pdf', 'acao  ASSINAR ']],
    ['fila que falha é ignorada',
      { take_pending_files: { erro: 'envenenada' }, take_pending_file: '/c.pdf', take_pending_acao: null },
      ['abrir /c.pdf']],
    ['ação vazia não roda', { take_pending_files: [], take_pending_file: null, take_pending_acao: '  ' }, []],
    ['ação que falha é ignorada', { take_pending_files: ['/d.pdf'], take_pending_file: null, take_pending_acao: { erro: 'x' } }, ['abrir /d.pdf']],
  ];
  for (const [nome, respostas, esperado] of casos) {
    const host = hostFalso(respostas);
    const alvo = alvoRegistrado();
    await drenarPendentes(host.invocar, alvo);
    assert.deepEqual(alvo.feitos, esperado, nome);
  }
});

test('falha do arquivo pendente encerra o passe antes de abrir qualquer coisa', async () => {
  const host = hostFalso({ take_pending_files: ['/a.pdf'], take_pending_file: { erro: 'sem estado' } });
  const alvo = alvoRegistrado();
  await assert.rejects(drenarPendentes(host.invocar, alvo));
  assert.deepEqual(alvo.feitos, []);
  assert.ok(!host.chamadas.includes('take_pending_acao'));
});

test('a cadeia roda um trabalho depois do outro; um que falha não para os seguintes', async () => {
  const cadeia = criarCadeia();
  const feitos = [];
  cadeia.acrescentar(async () => { await new Promise((ok) => setTimeout(ok, 20)); feitos.push(1); });
  cadeia.acrescentar(async () => { throw new Error('falhou'); });
  await cadeia.acrescentar(async () => { feitos.push(3); });
  assert.deepEqual(feitos, [1, 3]);
});

test('cada "arquivos-pendentes" acrescenta um passe depois dos anteriores', async () => {
  const filas = [['/1.pdf'], ['/2.pdf', '/3.pdf'], ['/4.pdf']];
  const host = hostFalso({ take_pending_files: () => filas.shift() ?? [], take_pending_file: null, take_pending_acao: null });
  const alvo = alvoRegistrado();
  const cadeia = await iniciarPendentes(async () => host, alvo);
  assert.deepEqual(alvo.feitos, ['abrir /1.pdf']);
  host.ouvintes.get('arquivos-pendentes')({ payload: null });
  host.ouvintes.get('open-file')({ payload: '/solto.pdf' });
  host.ouvintes.get('arquivos-pendentes')({ payload: null });
  await cadeia.acrescentar(async () => {});
  assert.deepEqual(alvo.feitos, ['abrir /1.pdf', 'abrir /2.pdf', 'abrir /3.pdf', 'abrir /solto.pdf', 'abrir /4.pdf']);
});

test('sem o hospedeiro não há trabalho nem mensagem', async () => {
  const alvo = alvoRegistrado();
  await iniciarPendentes(async () => { throw new Error('recurso disponível só no programa instalado'); }, alvo);
  assert.deepEqual(alvo.feitos, []);
});
