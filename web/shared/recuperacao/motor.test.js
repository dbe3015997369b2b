import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  ControladorRecuperacao, AVISOS, LIMITE_TEXTO, idValido, juntar, normalizarConfig, normalizarMeta,
  novoIdRecuperacao, partirTexto, serializarCooperativo, carregarConfig, gravarConfig, gravarEmPartes, juntarEmPecas,
} from './motor.js';
import { registroEmPasta } from './sistema.js';
import { armazemMemoria, fsNode, registro, relogioFalso } from '../../../tests/apoio/recuperacao/testeApoio.js';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const S = 1000;

/** A controller over in-memory stores and a fake clock, with an editor that has changes. */
function montar({
  segundos = 20, nuvem = false, doc = { texto: 'Petição inicial' },
  relogio = relogioFalso(), local = armazemMemoria('local'), batidas = registro({}), modificado, textoSnapshot,
} = {}) {
  const remota = armazemMemoria('nuvem');
  const editor = { alterado: true, conteudo: true, doc, nome: 'Contestação.docx', caminho: '' };
  const avisos = [];
  const cfg = normalizarConfig({ local: { segundos }, nuvem: nuvem ? { ativo: true, pasta: '/nuvem' } : {} });
  const pendencias = registro([]);
  const ctl = new ControladorRecuperacao({
    produto: 'zevud',
    versao: () => '1.2.3',
    obterSnapshot: () => editor.doc,
    nomeDocumento: () => editor.nome,
    caminhoOriginal: () => editor.caminho,
    alterado: () => editor.alterado,
    temConteudo: () => editor.conteudo,
    local: () => local,
    nuvem: () => (cfg.nuvem.ativo ? remota : null),
    config: () => cfg,
    aviso: (t) => avisos.push(t),
    batidas,
    pendencias,
    modificado,
    relogio,
    textoSnapshot: textoSnapshot && (() => textoSnapshot(editor)),
  });
  return { ctl, relogio, local, remota, editor, avisos, cfg, batidas, pendencias };
}

test('ids: forma, validação e ordem pelo tempo', () => {
  const id = novoIdRecuperacao(Date.UTC(2026, 0, 1));
  assert.match(id, /^[0-9a-z]{8}-[0-9a-f]{8}$/);
  assert.ok(novoIdRecuperacao(1) < novoIdRecuperacao(2 ** 40));
  const casos = [
    ['0abcdef-0123abcd', true], ['abcdef-01234567', true], ['abcdefghijkl-89abcdef', true],
    ['abcde-01234567', false], ['abcdefghijklm-01234567', false], ['ABCDEF-01234567', false],
    ['abcdef-0123456g', false], ['abcdef-0123456', false], ['../../etc-01234567', false],
    ['abcdef-01234567/', false], ['abcdef_01234567', false], [42, false], [null, false],
  ];
  for (const [v, esperado] of casos) assert.equal(idValido(v), esperado, String(v));
});

test('normalização das configurações', () => {
  const seg = (v) => normalizarConfig({ local: { segundos: v } }).local.segundos;
  const casos = [[3, 5], [1000, 600], [12.6, 13], ['30', 30], [0, 20], [undefined, 20], [-4, 20], ['abc', 20],
    ['', 20], [Infinity, 20], [null, 20], [4.6, 5]];
  for (const [entrada, esperado] of casos) assert.equal(seg(entrada), esperado, `segundos ${entrada}`);
  assert.deepEqual(normalizarConfig(undefined), {
    local: { ativo: true, segundos: 20 }, nuvem: { ativo: false, pasta: '', servico: '' },
  });
  assert.equal(normalizarConfig({ local: { ativo: 0 } }).local.ativo, true);
  assert.equal(normalizarConfig({ local: { ativo: false } }).local.ativo, false);
  assert.equal(normalizarConfig({ nuvem: { ativo: true, pasta: '' } }).nuvem.ativo, false);
  assert.equal(normalizarConfig({ nuvem: { ativo: 'true', pasta: '/x' } }).nuvem.ativo, false);
  assert.deepEqual(normalizarConfig({ nuvem: { ativo: true, pasta: '/x', servico: 7 } }).nuvem,
    { ativo: true, pasta: '/x', servico: '' });
});

test('configurações: arquivo compartilhado, depois armazenamento local, depois padrão', async () => {
  const mem = new Map();
  const armazenamento = { getItem: (k) => mem.get(k) ?? null, setItem: (k, v) => mem.set(k, v) };
  assert.equal((await carregarConfig({ armazenamento })).local.segundos, 20);
  await gravarConfig(normalizarConfig({ local: { segundos: 45 } }), { armazenamento });
  assert.equal((await carregarConfig({ armazenamento })).local.segundos, 45);
  const comArquivo = (texto) => carregarConfig({ armazenamento, lerCompartilhado: async () => texto });
  assert.equal((await comArquivo('{"local":{"segundos":90}}')).local.segundos, 90);
  assert.equal((await comArquivo('  ')).local.segundos, 45, 'arquivo vazio');
  assert.equal((await comArquivo('{quebrado')).local.segundos, 45, 'arquivo inválido');
  assert.equal((await carregarConfig({ armazenamento, lerCompartilhado: async () => { throw new Error('x'); } }))
    .local.segundos, 45);
  mem.set('recuperacao.config.v1', 'lixo');
  assert.equal((await carregarConfig({ armazenamento })).local.segundos, 20);
  const gravados = [];
  await gravarConfig({ a: 1 }, {
    armazenamento: { setItem() { throw new Error('cheio'); } },
    gravarCompartilhado: async (n, t) => gravados.push([n, t]),
  });
  assert.deepEqual(gravados, [['recuperacao.json', '{"a":1}']]);
});

test('validação e normalização do registro de uma cópia', () => {
  const base = { v: 1, id: 'mgx0a1b2-0a1b2c3d', produto: 'vadevira', gravadoEm: 1000 };
  const recusados = [
    ['não objeto', 'x'], ['nulo', null], ['lista', [base]], ['versão 2', { ...base, v: 2 }],
    ['id inválido', { ...base, id: 'x' }], ['produto pdf', { ...base, produto: 'pdf' }],
    ['gravadoEm texto', { ...base, gravadoEm: '1000' }], ['gravadoEm NaN', { ...base, gravadoEm: NaN }],
  ];
  for (const [nome, reg] of recusados) assert.equal(normalizarMeta(reg), null, nome);
  assert.equal(normalizarMeta(base, 'mgx0a1b2-ffffffff'), null, 'id diferente do nome do arquivo');
  assert.deepEqual(normalizarMeta(base, base.id), {
    v: 1, id: base.id, produto: 'vadevira', nome: 'Documento sem nome', criadoEm: 1000, gravadoEm: 1000,
    tamanho: 0, versao: '',
  });
  const n = normalizarMeta({ ...base, nome: 'a'.repeat(250), criadoEm: 5, tamanho: -1, caminho: '', versao: 3 });
  assert.equal(n.nome.length, 200);
  assert.equal(n.criadoEm, 5);
  assert.equal(n.tamanho, 0);
  assert.equal('caminho' in n, false);
  assert.equal(n.versao, '');
  assert.equal(normalizarMeta({ ...base, caminho: '/home/ana/a.docx', tamanho: 12 }).caminho, '/home/ana/a.docx');
});

test('juntar caminhos', () => {
  const casos = [
    [['/home/ana/', '/x/'], '/home/ana/x'],
    [['C:\\Users\\ana\\', 'x'], 'C:\\Users\\ana\\x'],
    [['C:/Users/ana/', '/.corvalindo/', 'recuperacao'], 'C:/Users/ana\\.corvalindo\\recuperacao'],
    [['/home/ana', '.corvalindo', 'recuperacao', 'zevud'], '/home/ana/.corvalindo/recuperacao/zevud'],
    [['\\\\servidor\\docs', 'Corvalindo'], '\\\\servidor\\docs\\Corvalindo'],
  ];
  for (const [args, esperado] of casos) assert.equal(juntar(...args), esperado, args.join(' + '));
});

test('partirTexto não corta um par de substitutos', () => {
  const texto = 'ab😀cd';
  assert.deepEqual(partirTexto(texto, 3), ['ab😀', 'cd']);
  assert.deepEqual(partirTexto(texto, 2), ['ab', '😀', 'cd']);
  assert.deepEqual(partirTexto('', 4), []);
  assert.equal(partirTexto('x😀'.repeat(1000), 7).join(''), 'x😀'.repeat(1000));
});

test('gravarEmPartes: um texto curto numa chamada, um longo ou uma lista em pedaços acrescentados', async () => {
  const casos = [
    ['abcd', [['escrever', 'abcd']]],
    ['abc😀def', [['escrever', 'abc😀'], ['acrescentar', 'def']]],
    ['', [['escrever', '']]],
    [['ab', 'cdefg😀', ''], [['escrever', 'ab'], ['acrescentar', 'cdef'], ['acrescentar', 'g😀'], ['acrescentar', '']]],
    [[], [['escrever', '']]],
  ];
  for (const [texto, esperado] of casos) {
    const chamadas = [];
    const escrever = async (t) => chamadas.push(['escrever', t]);
    const acrescentar = async (t) => chamadas.push(['acrescentar', t]);
    await gravarEmPartes(texto, escrever, acrescentar, 4);
    assert.deepEqual(chamadas, esperado, JSON.stringify(texto));
  }
});

test('juntarEmPecas: textos curtos juntados até o tamanho, um longo sozinho, a vez dada depois de cada pedaço', async () => {
  const casos = [
    [['a', 'bc', 'd', 'efgh', 'i'], ['abcd', 'efgh', 'i']],
    [['abcdefghij', 'k', 'l'], ['abcdefghij', 'kl']],
    [['ab', 'abcdefghij'], ['ab', 'abcdefghij']],
    [[], []],
  ];
  for (const [lista, esperado] of casos) {
    let vezes = 0;
    assert.deepEqual(await juntarEmPecas(lista, async () => { vezes++; }, 4), esperado, JSON.stringify(lista));
    assert.equal(vezes, esperado.length);
  }
});

test('serializarCooperativo dá o mesmo texto que JSON.stringify', async () => {
  class Data2 { constructor() { this.x = 1; } toJSON(k) { return `data:${k}`; } }
  const fundo = (n) => (n === 0 ? { folha: [1, 'a', null] } : { n, filho: fundo(n - 1), irmaos: [n, { m: n }] });
  const longa = Array.from({ length: 20000 }, (_, i) => [i, i % 3 ? `célula ${i}` : { f: `=A${i}*2` }, i % 7 === 0]);
  longa[9000] = new Data2();
  longa[12000] = new Date(Date.UTC(2026, 0, 2));
  delete longa[15000];
  longa[15001] = undefined;
  longa[15002] = () => 1;
  const corpus = [
    null, 0, -0, 1.5e300, NaN, Infinity, true, 'aspas " e \\ e \n e \u2028 e 😀', '\ud800',
    [], {}, [undefined, () => 1, Symbol('s'), null], { a: undefined, b: () => 1, c: 1 },
    { doc: { type: 'doc', content: [{ type: 'p', attrs: { nivel: [1, [2, [3, { d: 4 }]]] } }] } },
    new Date(Date.UTC(2026, 0, 2)), { quando: new Date(0), outro: new Data2(), lista: [new Data2()] },
    [new Number(3), new String('s'), new Boolean(false)], { '': 1, 'chave "estranha"': 2, 10: 'n', 2: 'm' },
    Object.assign(Object.create({ herdado: 1 }), { proprio: 2 }),
    Array.from({ length: 3000 }, (_, i) => ({ i, t: `linha ${i}`, sub: { v: [i, i / 3] } })),
    // Deep, long (runs of members broken by a toJSON that is told its index, a hole, undefined, a function),
    // a long text, an object of many keys.
    fundo(300), { planilha: { abas: [{ dados: longa }] } }, ['x'.repeat(600000), 'fim'],
    Object.fromEntries(Array.from({ length: 9000 }, (_, i) => [`k${i}`, i % 2 ? { v: i } : undefined])),
  ];
  for (const valor of corpus) {
    assert.equal(await serializarCooperativo(valor), JSON.stringify(valor) ?? 'null', JSON.stringify(valor)?.slice(0, 60));
  }
  assert.equal(await serializarCooperativo(undefined), 'null');
  const ciclo = { a: {} };
  ciclo.a.b = ciclo;
  await assert.rejects(serializarCooperativo(ciclo), TypeError);
  const cicloFundo = { lista: Array.from({ length: 5000 }, (_, i) => ({ i })) };
  cicloFundo.lista[4000].volta = cicloFundo.lista;
  await assert.rejects(serializarCooperativo(cicloFundo), TypeError);
  await assert.rejects(serializarCooperativo({ n: 1n }), TypeError);
});

test('serializarCooperativo cede a vez durante um valor grande, também no fundo, e para quando ceder falha', async () => {
  const largo = Array.from({ length: 400 }, (_, i) => ({ i, bloco: Array.from({ length: 2000 }, (_, j) => ({ j })) }));
  let voltas = 0;
  const marcador = setInterval(() => { voltas++; }, 1);
  const texto = await serializarCooperativo(largo);
  clearInterval(marcador);
  assert.equal(texto, JSON.stringify(largo));
  assert.ok(voltas > 0, 'o laço de eventos rodou durante a serialização');

  // One long list five levels down: written in parts, a turn between them.
  const fundo = { a: { b: { c: { d: { linhas: Array.from({ length: 100000 }, (_, i) => [i, `linha ${i}`]) } } } } };
  let vezes = 0;
  assert.equal(await serializarCooperativo(fundo, { turnoMs: -1, ceder: async () => { vezes++; } }), JSON.stringify(fundo));
  assert.ok(vezes > 10, `${vezes} vezes`);
  const parada = new Error('parada');
  await assert.rejects(serializarCooperativo(fundo, { turnoMs: -1, ceder: async () => { throw parada; } }), parada);
});

test('agendamento: uma alteração grava após t; alterações constantes gravam até 3t depois da primeira', async () => {
  const { ctl, relogio, local } = montar({ segundos: 20 });
  ctl.alterou();
  await relogio.avancar(19 * S);
  assert.equal(local.gravacoes.length, 0);
  await relogio.avancar(1 * S);
  await ctl.ocioso();
  assert.equal(local.gravacoes.length, 1);
  const meta = local.gravacoes[0].meta;
  assert.deepEqual({ ...meta, id: undefined }, {
    v: 1, id: undefined, produto: 'zevud', nome: 'Contestação.docx', criadoEm: ctl.criadoEm,
    gravadoEm: relogio.agora(), tamanho: JSON.stringify({ texto: 'Petição inicial' }).length, versao: '1.2.3',
  });
  assert.equal(meta.id, ctl.id);

  const b = montar({ segundos: 20 });
  const inicio = b.relogio.agora();
  const momentos = [];
  for (let t = 0; t < 70; t += 5) {
    b.ctl.alterou();
    await b.relogio.avancar(5 * S);
    await b.ctl.ocioso();
    while (momentos.length < b.local.gravacoes.length) momentos.push(b.local.gravacoes[momentos.length].meta.gravadoEm - inicio);
  }
  assert.equal(momentos[0], 60 * S);
});

test('sem alterações, documento vazio ou as duas cópias desligadas: nada é gravado', async () => {
  const casos = [
    ['sem alterações', (m) => { m.editor.alterado = false; }],
    ['documento vazio', (m) => { m.editor.conteudo = false; }],
    ['cópias desligadas', (m) => { m.cfg.local.ativo = false; }],
  ];
  for (const [nome, preparar] of casos) {
    const m = montar();
    preparar(m);
    m.ctl.alterou();
    await m.relogio.avancar(120 * S);
    await m.ctl.flush(true);
    assert.equal(m.local.gravacoes.length, 0, nome);
  }
});

test('salvar descarta a gravação na fila e apaga a cópia; nova alteração grava de novo sob o mesmo id', async () => {
  const { ctl, relogio, local } = montar();
  ctl.alterou();
  await relogio.avancar(20 * S);
  await ctl.ocioso();
  assert.equal(local.copias.size, 1);
  // A write waiting on the queue behind a slow task, then a save.
  let soltar;
  const trava = new Promise((ok) => { soltar = ok; });
  ctl.enfileirar(() => trava);
  ctl.alterou();
  ctl.gravarAgora(false);
  ctl.salvou();
  soltar();
  await ctl.ocioso();
  assert.equal(local.copias.size, 0, 'a cópia foi apagada e não voltou');
  assert.equal(local.gravacoes.length, 1);
  const id = ctl.id;
  ctl.alterou();
  await relogio.avancar(20 * S);
  await ctl.ocioso();
  assert.deepEqual([...local.copias.keys()], [id]);
});

test('flush(true) captura o texto antes de a edição mudar o documento', async () => {
  const { ctl, local, editor } = montar();
  ctl.alterou();
  const fim = ctl.flush(true);
  editor.doc = { texto: 'outro documento' };
  await fim;
  assert.equal(local.gravacoes[0].texto, '{"texto":"Petição inicial"}');
});

test('cópia periódica pelo textoSnapshot: o documento do pedido, feito aos poucos; salvar ou uma cópia imediata no meio a dispensam', async () => {
  const casos = [
    ['edição durante a construção', (m) => { m.editor.doc = { texto: 'depois' }; }, ['{"texto":"antes"}'], true],
    ['salvar durante a construção', (m) => { m.ctl.salvou(); }, [], false],
    ['cópia imediata durante a construção', (m) => { m.editor.doc = { texto: 'depois' }; m.ctl.alterou(); m.ctl.flush(true); }, ['{"texto":"depois"}'], false],
  ];
  for (const [nome, durante, textos, terminou] of casos) {
    const construcoes = [];
    const m = montar({
      doc: { texto: 'antes' },
      // Holds the document of the moment; its text follows after two turns.
      textoSnapshot: (editor) => {
        const doc = editor.doc;
        return async (ceder) => {
          const c = { fim: false };
          construcoes.push(c);
          await ceder();
          if (construcoes.length === 1) durante(m);
          await ceder();
          c.fim = true;
          // A list of texts, one after another the document's JSON.
          return ['{"texto":', JSON.stringify(doc.texto), '}'];
        };
      },
    });
    m.ctl.alterou();
    await m.relogio.avancar(20 * S);
    await m.ctl.ocioso();
    assert.deepEqual(m.local.gravacoes.map((g) => [g.texto, g.meta.tamanho]), textos.map((t) => [t, t.length]), nome);
    assert.equal(construcoes[0].fim, terminou, nome);
    assert.equal(construcoes.length, 1, `${nome}: a cópia imediata vem do obterSnapshot`);
  }
});

test('textoSnapshot que falha ou não dá texto: nada gravado, e a cópia seguinte grava', async () => {
  const casos = [
    ['falha', async () => { throw new Error('quebrou'); }],
    ['número', async () => 42],
    ['lista com outra coisa', async () => ['{"a":', 1, '}']],
    ['lista vazia', async () => []],
  ];
  for (const [nome, gerar] of casos) {
    let vez = 0;
    const m = montar({ textoSnapshot: () => (vez++ === 0 ? gerar : async () => ['{"ok":', 'true}']) });
    m.ctl.alterou();
    await m.relogio.avancar(20 * S);
    await m.ctl.ocioso();
    assert.equal(m.local.gravacoes.length, 0, nome);
    m.ctl.alterou();
    await m.relogio.avancar(20 * S);
    await m.ctl.ocioso();
    assert.deepEqual(m.local.gravacoes.map((g) => g.texto), ['{"ok":true}'], nome);
  }
});

test('falhas de gravação: aviso uma vez, nova tentativa, aviso de novo só depois de um sucesso', async () => {
  const { ctl, relogio, local, avisos } = montar({ segundos: 10 });
  local.falhar.add('gravar');
  ctl.alterou();
  await relogio.avancar(10 * S);
  await ctl.ocioso();
  await relogio.avancar(10 * S);
  await ctl.ocioso();
  assert.deepEqual(avisos, [AVISOS.local]);
  local.falhar.delete('gravar');
  await relogio.avancar(10 * S);
  await ctl.ocioso();
  assert.equal(local.copias.size, 1, 'a nova tentativa gravou');
  local.falhar.add('gravar');
  ctl.alterou();
  await relogio.avancar(10 * S);
  await ctl.ocioso();
  assert.deepEqual(avisos, [AVISOS.local, AVISOS.local]);
});

test('nuvem: grava nas duas, avisa quando a nuvem falha, e apaga pendências depois de salvar', async () => {
  const { ctl, relogio, local, remota, avisos, pendencias } = montar({ nuvem: true });
  ctl.alterou();
  await relogio.avancar(20 * S);
  await ctl.ocioso();
  assert.equal(local.copias.size, 1);
  assert.equal(remota.copias.size, 1);
  assert.equal(ctl.ultimaNuvem, relogio.agora());
  remota.falhar.add('remover');
  await ctl.salvou();
  assert.deepEqual(pendencias.valor, [ctl.id]);
  assert.equal(remota.copias.size, 1);
  remota.falhar.clear();
  remota.falhar.add('gravar');
  ctl.alterou();
  await relogio.avancar(20 * S);
  await ctl.ocioso();
  assert.equal(ctl.nuvemComProblema, true);
  assert.deepEqual(avisos, [AVISOS.nuvem]);
  remota.falhar.clear();
  await relogio.avancar(20 * S);
  await ctl.ocioso();
  assert.equal(ctl.nuvemComProblema, false);
  assert.deepEqual(pendencias.valor, [], 'a pendência saiu da lista depois da gravação na nuvem');
});

test('documento grande demais: aviso uma vez por página e nada gravado', async () => {
  const { ctl, relogio, local, avisos, editor } = montar();
  editor.doc = { t: 'x'.repeat(LIMITE_TEXTO) };
  for (let i = 0; i < 2; i++) {
    ctl.alterou();
    await relogio.avancar(20 * S);
    await ctl.ocioso();
  }
  assert.equal(local.gravacoes.length, 0);
  assert.deepEqual(avisos, [AVISOS.grande]);
});

test('listar junta por id e ordena; lerItem dá os motivos de falha', async () => {
  const { ctl, local, remota, cfg } = montar({ nuvem: true });
  const meta = (id, gravadoEm) => ({ v: 1, id, produto: 'zevud', nome: id, criadoEm: 1, gravadoEm, tamanho: 2, versao: '' });
  await local.gravar(meta('aaaaaaaa-00000001', 100), '{}');
  await local.gravar(meta('aaaaaaaa-00000002', 500), '{"de":"local"}');
  await remota.gravar(meta('aaaaaaaa-00000002', 600), '{"de":"nuvem"}');
  await local.gravar(meta('aaaaaaaa-00000003', 900), '{}');
  await remota.gravar(meta('aaaaaaaa-00000003', 800), '{}');
  await remota.gravar(meta('aaaaaaaa-00000004', 300), 'lixo');
  const r = await ctl.listar();
  assert.deepEqual(r.itens.map((i) => [i.meta.id.slice(-1), i.meta.gravadoEm, i.origem, i.fonte]), [
    ['3', 900, 'ambos', 'local'], ['2', 600, 'ambos', 'nuvem'], ['4', 300, 'nuvem', 'nuvem'], ['1', 100, 'local', 'local'],
  ]);
  assert.deepEqual(await ctl.lerItem(r.itens[1]), { ok: true, dados: { de: 'nuvem' } });
  remota.falhar.add('ler');
  assert.deepEqual(await ctl.lerItem(r.itens[1]), { ok: true, dados: { de: 'local' } }, 'a nuvem falhou, veio do computador');
  remota.falhar.clear();
  const comTexto = async (texto) => {
    local.copias.get('aaaaaaaa-00000001').texto = texto;
    return (await ctl.lerItem(r.itens[3])).motivo;
  };
  assert.equal(await comTexto(null), 'arquivo vazio');
  assert.equal(await comTexto('  \n'), 'arquivo vazio');
  assert.equal(await comTexto('{quebrado'), 'arquivo corrompido');
  assert.equal(await comTexto('"texto"'), 'conteúdo inesperado');
  assert.equal(await comTexto('null'), 'conteúdo inesperado');
  // Beyond the recovery limit: refused before it is parsed, whatever it holds.
  const enorme = `{"t":"${'x'.repeat(LIMITE_TEXTO)}"}`;
  assert.deepEqual(await (async () => { local.copias.get('aaaaaaaa-00000001').texto = enorme; return ctl.lerItem(r.itens[3]); })(),
    { ok: false, grande: true, motivo: 'A cópia de recuperação é grande demais para ser aberta.' });
  assert.deepEqual((await (async () => { local.copias.get('aaaaaaaa-00000001').texto = '[1]'; return ctl.lerItem(r.itens[3]); })()).dados, [1]);
  local.falhar.add('ler');
  assert.equal((await ctl.lerItem(r.itens[3])).motivo, 'não foi possível ler o arquivo');
  assert.equal((await ctl.lerItem({ meta: meta('aaaaaaaa-00000009', 1), origem: 'nuvem', fonte: 'nuvem' }))
    .motivo, 'arquivo vazio', 'a loja não tem o texto');
  cfg.nuvem.ativo = false;
  assert.equal((await ctl.lerItem({ meta: meta('aaaaaaaa-00000009', 1), origem: 'nuvem', fonte: 'nuvem' }))
    .motivo, 'arquivo não encontrado', 'nenhuma loja a tentar');
  cfg.nuvem.ativo = true;
  remota.falhar.add('listar');
  const sem = await ctl.listar();
  assert.equal(sem.nuvemIndisponivel, true);
  assert.equal(sem.itens.length, 3);
});

test('excluir: apaga nas duas; falha na nuvem fica pendente e é repassada', async () => {
  const { ctl, local, remota, pendencias, relogio } = montar({ nuvem: true });
  const meta = { v: 1, id: 'bbbbbbbb-00000001', produto: 'zevud', gravadoEm: relogio.agora() };
  await local.gravar(meta, '{}');
  await remota.gravar(meta, '{}');
  remota.falhar.add('remover');
  await assert.rejects(ctl.excluir({ meta }), /falha simulada em remover/);
  assert.equal(local.copias.size, 0);
  assert.deepEqual(pendencias.valor, [meta.id]);
  remota.falhar.clear();
  const r = await ctl.limpar();
  assert.deepEqual(r, { local: 0, nuvem: 0 });
  assert.equal(remota.copias.size, 0);
  assert.deepEqual(pendencias.valor, []);
});

test('limpar apaga cópias de mais de 90 dias, menos a própria', async () => {
  const { ctl, relogio, local } = montar();
  const dia = 86400000;
  const agora = relogio.agora();
  const meta = (id, idade) => ({ v: 1, id, produto: 'zevud', gravadoEm: agora - idade });
  await local.gravar(meta('cccccccc-00000001', 91 * dia), '{}');
  await local.gravar(meta('cccccccc-00000002', 89 * dia), '{}');
  await local.gravar(meta(ctl.id, 200 * dia), '{}');
  assert.deepEqual(await ctl.limpar(), { local: 1, nuvem: 0 });
  assert.deepEqual([...local.copias.keys()].sort(), ['cccccccc-00000002', ctl.id].sort());
});

const pausa = () => new Promise((ok) => setImmediate(ok));

test('usarSessao: uma batida viva é esperada até vencer; a janela que segue batendo fica com o id', async () => {
  const outro = 'dddddddd-00000010';
  const casos = [
    // [name, age of the other's heartbeat (s), what happens meanwhile, seconds advanced, outcome]
    ['batida de 40 s: toma na hora', 40, null, 0, true],
    ['batida de 10 s: aos 20 s ainda espera', 10, null, 20, 'esperando'],
    ['batida de 10 s de uma janela morta: toma quando vence', 10, null, 21, true],
    ['batida 5 s no futuro: ainda viva no limite', -5, null, 31, false],
    ['janela viva que segue batendo: desiste no limite', 10, 'batendo', 31, false],
    ['documento substituído durante a espera', 10, 'substituido', 31, false],
    ['id inválido', 40, null, 0, false],
  ];
  for (const [nome, idade, enquanto, segundos, esperado] of casos) {
    const { ctl, relogio, batidas } = montar();
    const id = nome === 'id inválido' ? '../x' : outro;
    batidas.gravar({ [outro]: relogio.agora() - idade * S });
    if (enquanto === 'batendo') relogio.repetir(() => batidas.gravar({ ...batidas.valor, [outro]: relogio.agora() }), 10 * S);
    const proprio = ctl.id;
    let resposta;
    const feito = ctl.usarSessao(id).then((r) => { resposta = r; });
    await pausa();
    if (enquanto === 'substituido') {
      await relogio.avancar(5 * S);
      await ctl.substituido();
      await relogio.avancar((segundos - 5) * S);
    } else {
      await relogio.avancar(segundos * S);
    }
    await pausa();
    if (esperado === 'esperando') {
      assert.equal(resposta, undefined, nome);
      assert.equal(ctl.id, proprio, nome);
      continue;
    }
    await feito;
    assert.equal(resposta, esperado, nome);
    if (esperado) {
      assert.equal(ctl.id, id, nome);
      assert.equal(proprio in batidas.valor, false, `${nome}: a batida do id próprio sai`);
      assert.equal(batidas.valor[id], relogio.agora(), nome);
    } else {
      assert.notEqual(ctl.id, id, nome);
    }
  }
});

test('usarSessao depois de esperar: uma cópia por documento', async () => {
  const outro = 'dddddddd-00000010';
  const casos = [
    // Changes while waiting are written under the taken id once it is taken.
    ['gravada durante a espera', null, [outro], 'Petição inicial, revista'],
    // A write that cannot wait (the document is about to go) goes under the
    // own id and moves to the taken id afterwards.
    ['gravação imediata durante a espera', 'imediata', [outro], 'Petição inicial, revista'],
    // Saved to a file while waiting: the older copy of the taken id goes too.
    ['salvo durante a espera', 'salvou', [], null],
  ];
  for (const [nome, enquanto, ficam, texto] of casos) {
    const { ctl, relogio, local, batidas, editor } = montar({ segundos: 5 });
    batidas.gravar({ [outro]: relogio.agora() - 10 * S });
    await local.gravar({ v: 1, id: outro, produto: 'zevud', gravadoEm: relogio.agora() - 12 * S }, '{"texto":"Petição inicial"}');
    const proprio = ctl.id;
    const feito = ctl.usarSessao(outro);
    await pausa();
    assert.equal(ctl.idSessao(), outro, `${nome}: o rascunho segue com o id esperado`);
    editor.doc = { texto: 'Petição inicial, revista' };
    ctl.alterou();
    await relogio.avancar(6 * S);
    if (enquanto === 'imediata') await ctl.flush(true);
    await ctl.ocioso();
    assert.equal(local.copias.has(proprio), enquanto === 'imediata', `${nome}: cópia com o id próprio durante a espera`);
    assert.equal(JSON.parse(local.copias.get(outro).texto).texto, 'Petição inicial', `${nome}: a cópia esperada fica como estava`);
    if (enquanto === 'salvou') {
      editor.alterado = false;
      ctl.salvou();
    }
    await relogio.avancar(15 * S);
    assert.equal(await feito, true, nome);
    await ctl.ocioso();
    assert.deepEqual([...local.copias.keys()], ficam, nome);
    if (texto) assert.deepEqual(JSON.parse(local.copias.get(outro).texto), { texto }, nome);
  }
});

test('salvo em arquivo durante a espera pela batida: a cópia esperada sai na hora, mesmo que a janela feche antes de tomar o id', async () => {
  const outro = 'dddddddd-00000010';
  const relogio = relogioFalso();
  const { ctl, local, batidas, editor } = montar({ relogio, segundos: 5, modificado: async () => relogio.agora() });
  batidas.gravar({ [outro]: relogio.agora() - 2 * S });
  await local.gravar({ v: 1, id: outro, produto: 'zevud', gravadoEm: relogio.agora() - 4 * S }, '{"texto":"Petição inicial"}');
  ctl.usarSessao(outro);
  await pausa();
  Object.assign(editor, { alterado: false, caminho: '/home/ana/Salvo.docx' });
  ctl.salvou();
  await ctl.ocioso();
  assert.equal(ctl.idSessao(), outro, 'ainda esperando a batida');
  assert.deepEqual([...local.copias.keys()], []);
  ctl.pararRotinas();
});

/** The clock of one window: once `morrer` is called none of its timers runs again (kill -9). */
function relogioDaJanela(relogio) {
  let morto = false;
  const vivo = (fn) => () => { if (!morto) fn(); };
  return {
    ...relogio,
    definir: (fn, ms) => relogio.definir(vivo(fn), ms),
    repetir: (fn, ms) => relogio.repetir(vivo(fn), ms),
    morrer() { morto = true; },
  };
}

test('quedas seguidas durante a espera pela batida: o id do rascunho passa adiante, uma cópia por documento', async () => {
  const casos = [
    // [name, whether the waiting window dies]
    ['a janela que esperava caiu: a terceira toma o id quando a batida dela vence', true],
    ['a janela que esperava segue viva: a terceira desiste e fica com o seu', false],
  ];
  for (const [nome, cai] of casos) {
    const relogio = relogioFalso();
    const local = armazemMemoria('local');
    // Each window keeps its heartbeat in its own file of one folder, as the programs do.
    const vivos = join(await mkdtemp(join(tmpdir(), 'rec-vivos-')), 'vivos');
    const batidas = () => registroEmPasta(fsNode(), vivos, { comValor: true });
    const lidas = () => batidas().ler();
    const janela = () => {
      const r = relogioDaJanela(relogio);
      const j = montar({ segundos: 5, relogio: r, local, batidas: batidas() });
      j.ctl.iniciarRotinas();
      return { ...j, morrer: () => r.morrer() };
    };
    // Lets each window's heartbeat work reach the folder.
    const assentar = (...js) => Promise.all(js.map((j) => j.ctl.batidasVivas()));
    // The first window writes its copy and dies.
    const a = janela();
    a.ctl.alterou();
    await relogio.avancar(6 * S);
    await a.ctl.ocioso();
    a.morrer();
    const id = a.ctl.idSessao();
    assert.deepEqual([...local.copias.keys()], [id], nome);
    // The second restores the draft and waits for the dead window's beat.
    await relogio.avancar(2 * S);
    const b = janela();
    b.ctl.usarSessao(id);
    await relogio.avancar(1 * S);
    await assentar(b);
    assert.equal(b.ctl.idSessao(), id, `${nome}: o rascunho da segunda guarda o id esperado`);
    assert.equal((await lidas())[b.ctl.id]?.toma, id, `${nome}: a batida da segunda diz o id que espera`);
    b.editor.doc = { texto: 'Petição inicial, revista' };
    b.ctl.alterou();
    await relogio.avancar(7 * S);
    await b.ctl.ocioso();
    assert.deepEqual([...local.copias.keys()], [id], `${nome}: nada gravado sob outro id durante a espera`);
    if (cai) b.morrer();
    // The third starts with the draft the second left.
    await relogio.avancar(2 * S);
    const c = janela();
    let tomou;
    const feito = c.ctl.usarSessao(b.ctl.idSessao()).then((r) => { tomou = r; });
    // The first window's beat has lapsed; the second's wait still holds the id.
    await relogio.avancar(20 * S);
    await assentar(b, c);
    assert.equal(tomou, undefined, `${nome}: ainda esperando`);
    assert.ok((await c.ctl.idsVivos()).includes(id), nome);
    for (let i = 0; i < 15; i++) {
      await relogio.avancar(S);
      await assentar(b, c);
    }
    await feito;
    await c.ctl.ocioso();
    assert.equal(tomou, cai, nome);
    if (cai) {
      assert.equal(c.ctl.idSessao(), id, nome);
      assert.deepEqual([...local.copias.keys()], [id], `${nome}: uma cópia`);
    } else {
      // The second took the id when the first's beat lapsed; the third writes under its own.
      assert.equal(b.ctl.id, id, nome);
      assert.notEqual(c.ctl.idSessao(), id, nome);
    }
    for (const j of [a, b, c]) j.ctl.pararRotinas();
  }
});

test('id tomado de um rascunho já salvo: a cópia mais velha que o arquivo sai', async () => {
  const outro = 'dddddddd-00000010';
  const casos = [
    // [name, file written (s after the copy), document changed, copy stays]
    ['arquivo gravado depois da cópia', 30, false, false],
    ['arquivo gravado antes da cópia', -30, false, true],
    ['documento alterado depois de restaurado', 30, true, true],
    ['sem data do arquivo', null, false, true],
  ];
  for (const [nome, depois, alterado, fica] of casos) {
    const relogio = relogioFalso();
    const gravadoEm = relogio.agora() - 60 * S;
    const modificado = async () => (depois === null ? null : gravadoEm + depois * S);
    const { ctl, local, editor } = montar({ relogio, modificado });
    Object.assign(editor, { alterado, caminho: '/home/ana/peticao.docx' });
    await local.gravar({ v: 1, id: outro, produto: 'zevud', gravadoEm }, '{"texto":"Petição"}');
    assert.equal(await ctl.usarSessao(outro), true, nome);
    await ctl.ocioso();
    assert.equal(local.copias.has(outro), fica, nome);
    ctl.pararRotinas();
  }
});

test('batidas: ids vivos, substituido e encerrarBatida', async () => {
  const { ctl, relogio, batidas } = montar();
  const agora = relogio.agora();
  const outro40 = 'dddddddd-00000040';
  batidas.gravar({ [outro40]: agora - 40 * S, 'dddddddd-00000900': agora - 400 * S, '../x': agora });
  assert.equal(await ctl.usarSessao(outro40), true);
  await ctl.batidaAgora();
  assert.deepEqual(Object.keys(batidas.valor), [outro40], 'velhas e inválidas descartadas');
  await ctl.substituido();
  assert.notEqual(ctl.id, outro40);
  assert.equal(outro40 in batidas.valor, false);
  assert.equal(batidas.valor[ctl.id], relogio.agora());
  await ctl.encerrarBatida();
  assert.equal(ctl.id in batidas.valor, false);
});

test('rotinas: batida a cada 10 s e limpeza diária', async () => {
  const { ctl, relogio, batidas, local } = montar();
  await ctl.iniciarRotinas();
  const meta = { v: 1, id: 'eeeeeeee-00000001', produto: 'zevud', gravadoEm: relogio.agora() - 89.5 * 86400000 };
  await local.gravar(meta, '{}');
  await relogio.avancar(10 * S);
  await ctl.ocioso();
  assert.equal(batidas.valor[ctl.id], relogio.agora());
  await relogio.avancar(86400 * S);
  await ctl.ocioso();
  assert.equal(local.copias.size, 0);
  ctl.pararRotinas();
  assert.equal(relogio.pendentes(), 0);
});

test('adotar continua sob o id da cópia restaurada e grava depois de t', async () => {
  const { ctl, relogio, local } = montar();
  const meta = { v: 1, id: 'ffffffff-00000001', produto: 'zevud', criadoEm: 77, gravadoEm: 80 };
  ctl.adotar(meta);
  await relogio.avancar(20 * S);
  await ctl.ocioso();
  assert.equal(local.gravacoes[0].meta.id, meta.id);
  assert.equal(local.gravacoes[0].meta.criadoEm, 77);
});
