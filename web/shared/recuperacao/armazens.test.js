import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, mkdir, readdir, readFile, rm, stat, utimes, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ArmazemArquivos, classificarNome, NOME_SEM_DESCRICAO, SEM_NUVEM } from './armazens.js';
import { fsNode } from '../../../tests/apoio/recuperacao/testeApoio.js';

const ID = 'mgx0a1b2-0a1b2c3d';
const ID2 = 'mgx0a1b2-11111111';
const meta = (id, extra = {}) => ({ v: 1, id, produto: 'zevud', nome: 'Réplica', criadoEm: 1, gravadoEm: 2, tamanho: 2, versao: '1', ...extra });

let raiz, pasta;
beforeEach(async () => {
  raiz = await mkdtemp(join(tmpdir(), 'corvalindo-rec-'));
  pasta = join(raiz, '.corvalindo', 'recuperacao', 'zevud');
});
afterEach(() => rm(raiz, { recursive: true, force: true }));

const nomes = async () => (await readdir(pasta)).sort();
const envelhecer = (nome, ms) => {
  const t = (Date.now() - ms) / 1000;
  return utimes(join(pasta, nome), t, t);
};

test('classificação dos nomes de arquivo', () => {
  const casos = [
    [`${ID}.meta.json`, 'meta'], [`${ID}.json`, 'dados'], [`${ID}.json.tmp`, 'temp'], [`${ID}.meta.json.tmp`, 'temp'],
    [`${ID}.tmp`, null], [`${ID}.json.tmp.tmp`, null], ['x.json', null], ['recuperacao.json', null],
    [`../${ID}.json`, null], [`${ID.toUpperCase()}.json`, null], ['vivos', null],
  ];
  for (const [nome, tipo] of casos) assert.equal(classificarNome(nome)?.tipo ?? null, tipo, nome);
});

test('gravar, listar, ler e remover numa pasta nova, com permissões privadas', async () => {
  const a = new ArmazemArquivos(fsNode(), pasta);
  assert.deepEqual(await a.listar(), { metas: [], invalidos: 0 }, 'pasta ainda não existe');
  await a.gravar(meta(ID), '{"a":1}');
  assert.deepEqual(await nomes(), [`${ID}.json`, `${ID}.meta.json`]);
  assert.deepEqual(await a.listar(), { metas: [meta(ID)], invalidos: 0 });
  assert.equal(await a.ler(ID), '{"a":1}');
  assert.equal(await a.ler(ID2), null);
  assert.equal(await a.ler('../../segredo'), null);
  assert.equal((await stat(pasta)).mode & 0o777, 0o700);
  assert.equal((await stat(join(pasta, `${ID}.json`))).mode & 0o777, 0o600);
  await writeFile(join(pasta, `${ID}.json.tmp`), 'sobra');
  await a.remover(ID);
  assert.deepEqual(await nomes(), []);
  await assert.rejects(a.gravar(meta('../fora'), '{}'), /inválido/);
});

test('uma pasta com barra no fim dá os mesmos caminhos', async () => {
  const a = new ArmazemArquivos(fsNode(), `${pasta}/`);
  await a.gravar(meta(ID), '{}');
  assert.deepEqual(await nomes(), [`${ID}.json`, `${ID}.meta.json`]);
});

test('listar: cópias incompletas não aparecem; registros ruins contam como danificados', async () => {
  const a = new ArmazemArquivos(fsNode(), pasta, 'local', { produto: 'zevud' });
  await mkdir(pasta, { recursive: true });
  const arquivos = {
    [`${ID}.json`]: '{}', [`${ID}.meta.json`]: JSON.stringify(meta(ID, { nome: 'n'.repeat(250) })),
    [`${ID2}.meta.json`]: JSON.stringify(meta(ID2)),
    'aaaaaaaa-00000001.json': '{}', 'aaaaaaaa-00000001.meta.json': JSON.stringify(meta(ID)),
    'aaaaaaaa-00000002.json': '{}', 'aaaaaaaa-00000002.meta.json': '{quebrado',
    'aaaaaaaa-00000003.json': '{}', 'aaaaaaaa-00000003.meta.json': JSON.stringify({ ...meta('aaaaaaaa-00000003'), produto: 'pdf' }),
    'aaaaaaaa-00000004.meta.json.tmp': JSON.stringify(meta('aaaaaaaa-00000004')), 'aaaaaaaa-00000004.json': '{}',
    'leia-me.txt': 'x',
  };
  for (const [n, t] of Object.entries(arquivos)) await writeFile(join(pasta, n), t);
  await mkdir(join(pasta, 'bbbbbbbb-00000005.meta.json'));
  const dataDoTexto = new Date('2026-03-04T05:06:07Z');
  await utimes(join(pasta, 'aaaaaaaa-00000002.json'), dataDoTexto, dataDoTexto);
  const r = await a.listar();
  const ordem = (lista) => [...lista].sort((x, y) => x.id.localeCompare(y.id));
  assert.deepEqual(ordem(r.metas).map((m) => [m.id, m.nome === NOME_SEM_DESCRICAO]), [
    ['aaaaaaaa-00000001', true], ['aaaaaaaa-00000002', true], ['aaaaaaaa-00000003', true], [ID, false],
  ], 'o texto de uma descrição danificada continua oferecido');
  assert.equal(r.metas.find((m) => m.id === ID).nome.length, 200);
  const semDescricao = r.metas.find((m) => m.id === 'aaaaaaaa-00000002');
  assert.deepEqual([semDescricao.gravadoEm, semDescricao.produto], [dataDoTexto.getTime(), 'zevud'], 'data do arquivo de dados');
  assert.equal(r.invalidos, 3, 'id diferente do nome, JSON quebrado, produto desconhecido');
  // Listed that way it reads and deletes like any other copy.
  assert.equal(await a.ler('aaaaaaaa-00000002'), '{}');
  await a.remover('aaaaaaaa-00000002');
  assert.equal((await a.listar()).metas.some((m) => m.id === 'aaaaaaaa-00000002'), false);
});

test('limparSobras só apaga temporários e órfãos com uma hora ou mais', async () => {
  const a = new ArmazemArquivos(fsNode(), pasta);
  await a.gravar(meta(ID), '{}');
  const casos = [
    // name, age in ms, removed?
    ['aaaaaaaa-00000001.json.tmp', 10 * 60000, false],
    ['aaaaaaaa-00000002.json.tmp', 61 * 60000, true],
    ['aaaaaaaa-00000003.meta.json.tmp', 2 * 3600000, true],
    ['aaaaaaaa-00000004.meta.json', 10 * 60000, false],
    ['aaaaaaaa-00000005.meta.json', 3 * 3600000, true],
    ['aaaaaaaa-00000006.json', 5 * 60000, false],
    ['aaaaaaaa-00000007.json', 3 * 3600000, true],
    ['nao-e-nosso.tmp', 30 * 86400000, false],
  ];
  for (const [nome, idade] of casos) {
    await writeFile(join(pasta, nome), '{}');
    await envelhecer(nome, idade);
  }
  await envelhecer(`${ID}.json`, 200 * 86400000);
  await envelhecer(`${ID}.meta.json`, 200 * 86400000);
  const orfaoListado = await a.listar();
  assert.deepEqual(orfaoListado.metas.map((m) => m.id), [ID]);
  assert.equal(orfaoListado.invalidos, 0, 'meta órfão nem aparece nem conta como danificado');
  assert.equal(await a.limparSobras(Date.now()), 4);
  const ficou = await nomes();
  for (const [nome, , removido] of casos) assert.equal(ficou.includes(nome), !removido, nome);
  assert.ok(ficou.includes(`${ID}.json`) && ficou.includes(`${ID}.meta.json`), 'cópia completa fica');
  assert.equal(await new ArmazemArquivos(fsNode(), join(raiz, 'nada')).limparSobras(Date.now()), 0);
});

test('pasta de nuvem obrigatória ausente: listar, gravar e remover falham com a mensagem; limpar não faz nada', async () => {
  const nuvem = join(raiz, 'Dropbox');
  const a = new ArmazemArquivos(fsNode(), join(nuvem, 'Corvalindo', 'Recuperacao', 'zevud'), 'nuvem', { raizObrigatoria: nuvem });
  await assert.rejects(a.listar(), { message: SEM_NUVEM });
  await assert.rejects(a.gravar(meta(ID), '{}'), { message: SEM_NUVEM });
  await assert.rejects(a.remover(ID), { message: SEM_NUVEM });
  assert.equal(await a.limparSobras(Date.now()), 0);
  await mkdir(nuvem);
  await a.gravar(meta(ID), '{}');
  assert.equal((await a.listar()).metas.length, 1);
});

test('falha ao gravar o registro apaga o temporário e o registro anterior fica', async () => {
  const base = fsNode();
  const a = new ArmazemArquivos({ ...base, renomear: async (de, para) => { if (para.endsWith('.meta.json')) throw new Error('disco cheio'); return base.renomear(de, para); } }, pasta);
  await new ArmazemArquivos(base, pasta).gravar(meta(ID), '{"v":"antigo"}');
  await assert.rejects(a.gravar(meta(ID, { gravadoEm: 9 }), '{"v":"novo"}'), /disco cheio/);
  assert.deepEqual(await nomes(), [`${ID}.json`, `${ID}.meta.json`]);
  assert.equal(JSON.parse(await readFile(join(pasta, `${ID}.meta.json`), 'utf8')).gravadoEm, 2);
});

test('texto longo gravado em pedaços chega inteiro', async () => {
  const a = new ArmazemArquivos(fsNode({ peca: 1000 }), pasta);
  const texto = JSON.stringify({ t: 'ção😀'.repeat(1500) });
  await a.gravar(meta(ID), texto);
  assert.equal(await a.ler(ID), texto);
});

test('registros em pasta: duas janelas mudam cada uma a sua entrada sem apagar a da outra', async () => {
  const { registroEmPasta } = await import('./sistema.js');
  const vivos = join(pasta, 'vivos');
  const a = registroEmPasta(fsNode(), vivos, { comValor: true });
  const b = registroEmPasta(fsNode(), vivos, { comValor: true });
  assert.deepEqual(await a.ler(), {});
  const ra = await a.ler();
  const rb = await b.ler();
  await a.gravar({ ...ra, [ID]: 100 });
  await b.gravar({ ...rb, [ID2]: 200 });
  assert.deepEqual(await a.ler(), { [ID]: 100, [ID2]: 200 });
  await writeFile(join(vivos, '..txt'), '1');
  await writeFile(join(vivos, 'aaaaaaaa-00000001.txt'), 'lixo');
  const r = await b.ler();
  delete r[ID2];
  await b.gravar(r);
  assert.deepEqual(await a.ler(), { [ID]: 100 });
  // A window waiting to take another id says which in its entry; a value
  // naming no valid id is not a heartbeat.
  await b.gravar({ ...(await b.ler()), [ID2]: { em: 300, toma: ID } });
  assert.equal(await readFile(join(vivos, `${ID2}.txt`), 'utf8'), `300 ${ID}`);
  assert.deepEqual(await a.ler(), { [ID]: 100, [ID2]: { em: 300, toma: ID } });
  await b.gravar({ [ID]: 100, [ID2]: 310 });
  assert.deepEqual(await a.ler(), { [ID]: 100, [ID2]: 310 });
  await writeFile(join(vivos, `${ID2}.txt`), '320 ../fora');
  assert.deepEqual(await a.ler(), { [ID]: 100 });
  const pend = registroEmPasta(fsNode(), join(pasta, 'pendentes'), { comValor: false });
  assert.deepEqual(await pend.ler(), []);
  await pend.gravar([ID, '../../fora']);
  assert.deepEqual(await pend.ler(), [ID]);
  assert.deepEqual(await readdir(join(pasta, 'pendentes')), [`${ID}.txt`]);
});

test('fachada do sistema sobre o módulo do hospedeiro', async () => {
  const { criarFsNativo } = await import('./sistema.js');
  const n = fsNode();
  const chamadas = [];
  const host = {
    fs: {
      exists: n.existe,
      mkdir: (c, o) => { chamadas.push(['mkdir', o]); return mkdir(c, { recursive: o.recursive }); },
      readDir: async (c) => (await n.listar(c)).map((e) => ({ name: e.nome, isDirectory: e.pasta, isFile: !e.pasta })),
      readTextFile: n.lerTexto,
      writeTextFile: async (c, t, o) => { chamadas.push(['escrever', t.length, o?.append ?? false]); return (o?.append ? (await import('node:fs/promises')).appendFile : writeFile)(c, t); },
      rename: n.renomear,
      remove: n.remover,
      stat: async (c) => (c.endsWith('sem-data') ? { mtime: null } : { mtime: await n.modificado(c) }),
    },
    caminho: { pastaPessoal: async () => `${raiz}/` },
    dialogo: { pasta: async (o) => `escolhida:${o.titulo}` },
    opener: { abrirCaminho: async (c) => chamadas.push(['abrir', c]) },
  };
  const f = criarFsNativo(host);
  assert.equal(await f.pastaLocalDoProduto('slide'), `${raiz}/.corvalindo/recuperacao/slide`);
  assert.equal(await f.escolherPasta('Título'), 'escolhida:Título');
  const a = new ArmazemArquivos(f.sistemaNativo, await f.pastaLocalDoProduto('zevud'));
  await a.gravar(meta(ID), '{"x":1}');
  assert.deepEqual((await a.listar()).metas.map((m) => m.id), [ID]);
  assert.equal(await f.sistemaNativo.modificado(join(raiz, 'sem-data')), null);
  assert.deepEqual(chamadas[0], ['mkdir', { recursive: true }]);
});
