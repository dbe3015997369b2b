// The recent certificates: reading and normalising the shared file, the
// changes, the text written, and the suggestion at start.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  ARQUIVO_RECENTES, CHAVE_RECENTES, atualizarRecentes, carregarRecentes, marcarAusentes, normalizarRecentes,
  registrarArquivoUsado, registrarInstaladoUsado, removerRecente, sugerirCertificado, textoRecentes,
} from './recentes-certificados.js';

// Stores in memory: the shared file and the local copy, with what was written.
function armazens({ arquivo = null, local = null, falhaGravar = false } = {}) {
  const a = {
    arquivo, local, gravados: [],
    async lerCompartilhado(nome) { assert.equal(nome, ARQUIVO_RECENTES); return a.arquivo; },
    async gravarCompartilhado(nome, texto) {
      if (falhaGravar) throw new Error('disco cheio');
      a.gravados.push([nome, texto]);
      a.arquivo = texto;
      return true;
    },
    lerPreferencia(chave) { assert.equal(chave, CHAVE_RECENTES); return a.local; },
    gravarPreferencia(chave, texto) {
      if (falhaGravar) throw new Error('cota');
      a.local = texto;
    },
  };
  return a;
}

const hora = (h) => `2026-03-0${h}T10:00:00.000Z`;
const entrada = (caminho, ultimoUso, extra = {}) => ({ caminho, ultimoUso, ...extra });

test('reading normalises: one entry per path, newest first, bad times last, at most ten', async () => {
  const recentes = [
    entrada('/home/ana/certs/a.pfx', hora(1)),
    entrada('/home/ana/certs/b.pfx', 'ontem'),
    entrada('C:\\Users\\Ana\\c.pfx', hora(3)),
    entrada('c:/users/ana/C.PFX', hora(9)), // the same Windows file: the first stays
    entrada('/home/ana/certs/a.pfx', hora(8)), // the same path again
    entrada('/home/ana/certs/A.pfx', hora(2)), // another file on Linux
    entrada('/d.p12', hora(4), { nome: 'meu.p12', titular: 'ANA', validoAte: '2030-01-01T00:00:00.000Z' }),
    entrada('/e.pfx', hora(5)), entrada('/f.pfx', hora(6)), entrada('/g.pfx', hora(7)),
    entrada('/h.pfx', '2026-02-01T00:00:00.000Z'), entrada('/i.pfx', '2026-01-01T00:00:00.000Z'),
    { caminho: '' }, 'lixo', null, { caminho: 7 },
  ];
  const r = await carregarRecentes(armazens({ arquivo: JSON.stringify({ recentes, ultima: { tipo: 'arquivo', ref: '/d.p12', em: 'x' } }) }));
  assert.deepEqual(r.recentes.map((e) => e.caminho), [
    '/g.pfx', '/f.pfx', '/e.pfx', '/d.p12', 'C:\\Users\\Ana\\c.pfx', '/home/ana/certs/A.pfx', '/home/ana/certs/a.pfx',
    '/h.pfx', '/i.pfx', '/home/ana/certs/b.pfx',
  ]);
  assert.deepEqual(r.recentes[3], { caminho: '/d.p12', nome: 'meu.p12', titular: 'ANA', validoAte: '2030-01-01T00:00:00.000Z', ultimoUso: hora(4) });
  assert.deepEqual(r.recentes[4], { caminho: 'C:\\Users\\Ana\\c.pfx', nome: 'c.pfx', titular: '', validoAte: '', ultimoUso: hora(3) });
  assert.equal(r.recentes[9].ultimoUso, '');
  assert.deepEqual(r.ultima, { tipo: 'arquivo', ref: '/d.p12', em: '' });
});

test('what counts as nothing: no file, bad JSON (even with a good local copy), odd shapes', async () => {
  const boa = textoRecentes(registrarArquivoUsado({ recentes: [], ultima: null }, { caminho: '/a.pfx' }, new Date(hora(1))));
  const casos = [
    [{ arquivo: null, local: boa }, 1],
    [{ arquivo: '', local: boa }, 1],
    [{ arquivo: '{não é json', local: boa }, 0],
    [{ arquivo: null, local: '[1,2]' }, 0],
    [{ arquivo: '{"recentes":{"caminho":"/a.pfx"},"ultima":{"tipo":"outro","ref":"x"}}' }, 0],
    [{ arquivo: '"texto"' }, 0],
  ];
  for (const [fonte, n] of casos) {
    const r = await carregarRecentes(armazens(fonte));
    assert.equal(r.recentes.length, n, JSON.stringify(fonte));
    if (n === 0) assert.equal(r.ultima, null);
  }
  const quebrado = { ...armazens(), lerCompartilhado: async () => { throw new Error('E/S'); }, lerPreferencia: () => { throw new Error('negado'); } };
  assert.deepEqual(await carregarRecentes(quebrado), { versao: 1, recentes: [], ultima: null });
});

test('a change writes compact JSON in the fixed key order to both copies; a bad file gets a fresh one', async () => {
  const a = armazens({ arquivo: 'lixo', local: 'lixo' });
  const agora = new Date(Date.UTC(2026, 2, 5, 12, 30, 0, 7));
  await atualizarRecentes((r) => registrarArquivoUsado(r, { caminho: '/home/ana/x.pfx', titular: 'ANA', validoAte: new Date(Date.UTC(2027, 0, 2)) }, agora), a);
  const esperado = '{"versao":1,"recentes":[{"caminho":"/home/ana/x.pfx","nome":"x.pfx","titular":"ANA","validoAte":"2027-01-02T00:00:00.000Z",'
    + '"ultimoUso":"2026-03-05T12:30:00.007Z"}],"ultima":{"tipo":"arquivo","ref":"/home/ana/x.pfx","em":"2026-03-05T12:30:00.007Z"}}';
  assert.deepEqual(a.gravados, [[ARQUIVO_RECENTES, esperado]]); // gravarCompartilhado adds the final line feed
  assert.equal(a.local, esperado);
  // `ausente` is never written, and writing failures never reach the caller.
  const comAusente = { versao: 1, recentes: [{ caminho: '/a', nome: 'a', titular: '', validoAte: '', ultimoUso: '', ausente: true }], ultima: null };
  assert.doesNotMatch(textoRecentes(comAusente), /ausente/);
  const r = await atualizarRecentes((x) => registrarInstaladoUsado(x, 'nss:1', agora), armazens({ falhaGravar: true }));
  assert.equal(r.ultima.ref, 'nss:1');
});

test('changes: reopen moves to the top, the eleventh drops the oldest, removal and the last used', async () => {
  let r = { versao: 1, recentes: [], ultima: null };
  for (let i = 1; i <= 10; i++) r = registrarArquivoUsado(r, { caminho: `/c/${i}.pfx` }, new Date(Date.UTC(2026, 0, i)));
  r = registrarArquivoUsado(r, { caminho: '/c/3.pfx', titular: 'NOVO' }, new Date(Date.UTC(2026, 1, 1)));
  assert.deepEqual(r.recentes.slice(0, 3).map((e) => [e.caminho, e.titular]), [['/c/3.pfx', 'NOVO'], ['/c/10.pfx', ''], ['/c/9.pfx', '']]);
  assert.equal(r.recentes.length, 10);
  r = registrarArquivoUsado(r, { caminho: '/c/11.pfx' }, new Date(Date.UTC(2026, 1, 2)));
  assert.equal(r.recentes.length, 10);
  assert.ok(!r.recentes.some((e) => e.caminho === '/c/1.pfx'), 'the oldest goes');
  assert.deepEqual(r.ultima, { tipo: 'arquivo', ref: '/c/11.pfx', em: '2026-02-02T00:00:00.000Z' });

  assert.equal(removerRecente(r, '/c/5.pfx').ultima, r.ultima, 'removing another file keeps the last used');
  const sem = removerRecente(r, '/c/11.pfx');
  assert.equal(sem.ultima, null);
  assert.equal(sem.recentes.length, 9);
  const instalado = registrarInstaladoUsado(r, 'tok:7', new Date(Date.UTC(2026, 1, 3)));
  assert.deepEqual(instalado.recentes, r.recentes);
  assert.equal(removerRecente(instalado, '/c/11.pfx').ultima.tipo, 'instalado');
});

test('absent marks in parallel (a failure counts as absent) and the suggestion at start', async () => {
  const entradas = [{ caminho: '/a.pfx' }, { caminho: '/b.pfx' }, { caminho: '/c.pfx' }];
  let emVoo = 0;
  let maximo = 0;
  const existe = async (c) => {
    emVoo++;
    maximo = Math.max(maximo, emVoo);
    await new Promise((ok) => setTimeout(ok, 5));
    emVoo--;
    if (c === '/c.pfx') throw new Error('sem permissão');
    return c === '/b.pfx';
  };
  assert.deepEqual((await marcarAusentes(entradas, existe)).map((e) => e.ausente), [true, false, true]);
  assert.equal(maximo, 3, 'the tests run at once');

  const recentes = [{ caminho: '/novo.pfx' }, { caminho: '/velho.pfx' }];
  const instalados = [{ id: 'nss:1' }];
  const casos = [
    [{ tipo: 'arquivo', ref: '/velho.pfx' }, [], { tipo: 'arquivo', caminho: '/velho.pfx' }],
    [{ tipo: 'arquivo', ref: '/velho.pfx' }, ['/velho.pfx'], { tipo: 'arquivo', caminho: '/novo.pfx' }], // the last file was deleted
    [{ tipo: 'arquivo', ref: '/fora.pfx' }, [], { tipo: 'arquivo', caminho: '/novo.pfx' }],
    [{ tipo: 'instalado', ref: 'nss:1' }, [], { tipo: 'instalado', id: 'nss:1' }],
    [{ tipo: 'instalado', ref: 'tok:9' }, [], { tipo: 'arquivo', caminho: '/novo.pfx' }], // no longer installed
    [{ tipo: 'instalado', ref: 'tok:9' }, ['/novo.pfx', '/velho.pfx'], undefined],
    [null, ['/novo.pfx'], { tipo: 'arquivo', caminho: '/velho.pfx' }],
  ];
  for (const [ultima, ausentes, esperado] of casos) {
    assert.deepEqual(sugerirCertificado({ recentes, ultima }, new Set(ausentes), instalados), esperado, JSON.stringify([ultima, ausentes]));
  }
});

test('normalising keeps the first of equal paths written with backslashes', () => {
  const r = normalizarRecentes({ recentes: [entrada('\\\\srv\\certs\\a.pfx', hora(1)), entrada('//srv/certs/a.pfx', hora(2))] });
  assert.deepEqual(r.recentes.map((e) => e.caminho), ['\\\\srv\\certs\\a.pfx']);
});
