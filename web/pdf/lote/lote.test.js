// Batch runs with a real PKCS#12 signer (made by openssl from the test PKI)
// into an in-memory destination and into a ZIP: skipping, names, fatal and
// ordinary failures, cancel, DocMDP, co-signing, copies of unsigned files,
// progress; the signed outputs are held against pdfsig, qpdf, openssl cms,
// JSZip and unzip.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import JSZip from 'jszip';
import { ErroAssinatura, utf8, igual } from '../assinatura/der.js';
import { abrirPfx } from '../assinatura/pfx.js';
import { perfilPorId, assinarComPerfil } from '../assinatura/perfis.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';
import { criarBancada, documento } from '../fixtures/pades-ferramentas.js';
import { assinarLote, nomeSaidaLote, nomeLivre, mensagemDeFalha, MAXIMO_NUMERO_LIVRE } from './lote.js';
import { destinoZip } from './destinos.js';

process.env.TZ = 'America/Sao_Paulo';

const AGORA = new Date('2026-12-14T15:30:00Z');
const [pades, adobe, serproArquivo, pjeoffice] = ['pdf-pades', 'pdf-adobe', 'serpro-arquivo', 'pjeoffice'].map(perfilPorId);
const oficina = criarOficina();
const bancada = criarBancada();
let fulano;
before(async () => {
  fulano = await abrirPfx(oficina.pfx({ outros: ['intermediaria', 'raiz'] }), 'segredo');
});
after(() => {
  oficina.fechar();
  bancada.fechar();
});

/** A destination in memory: `arquivos` maps names to bytes; `falhar(nome)` may throw on write. */
function memoria({ existentes = [], falhar } = {}) {
  const arquivos = new Map(existentes.map((n) => [n, new Uint8Array(1)]));
  return {
    tipo: 'pasta',
    descricao: '/tmp/Assinados',
    arquivos,
    existe: async (nome) => arquivos.has(nome),
    async gravar(nome, bytes) {
      falhar?.(nome);
      assert.ok(!arquivos.has(nome), `${nome} gravado duas vezes`);
      arquivos.set(nome, bytes);
    },
  };
}

/** An item over fixed bytes; `lido` counts the reads, `falha` makes the read throw. */
function item(caminho, bytes = documento(), { falha } = {}) {
  const partes = caminho.split('/');
  const nome = partes.pop();
  const it = {
    nome,
    tamanho: bytes.length,
    ...(partes.length ? { caminhoRelativo: caminho } : {}),
    lido: 0,
    async ler() {
      it.lido++;
      if (falha) throw falha;
      return bytes;
    },
    ext: nome.includes('.') ? nome.split('.').pop().toLowerCase() : '',
  };
  return it;
}

const opcoesPadrao = (extra = {}) => ({ perfil: pades, assinador: fulano, agora: () => AGORA, ...extra });
const rodar = (itens, extra, ganchos = {}, destino = memoria()) =>
  assinarLote(itens, opcoesPadrao(extra), { ceder: async () => {}, ...ganchos }, destino).then((r) => ({ r, destino }));

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

test('a PDF run: other types are skipped unread, PDFs in any case are signed, outputs valid over the whole file', async () => {
  const [a, b, c] = [item('a.pdf'), item('b.docx', utf8('não é pdf')), item('c.PDF')];
  const { r, destino } = await rodar([a, b, c]);
  assert.deepEqual(r.itens.map((i) => [i.caminhoRelativo, i.estado, i.mensagem, i.saida]), [
    ['a.pdf', 'assinado', 'assinado', 'a_assinado.pdf'],
    ['b.docx', 'ignorado', 'ignorado: não é PDF', undefined],
    ['c.PDF', 'assinado', 'assinado', 'c_assinado.pdf'],
  ]);
  assert.equal(b.lido, 0);
  assert.deepEqual([r.total, r.assinados, r.ignorados, r.erros, r.naoProcessados, r.cancelado], [3, 2, 1, 0, 0, false]);
  assert.deepEqual([r.perfil, r.perfilId, r.hash, r.destino, r.comSobreposicao], ['PAdES ICP-Brasil', 'pdf-pades', 'SHA-256', '/tmp/Assinados', 0]);
  assert.equal(r.certificado.titular, fulano.certificado.nome);
  assert.deepEqual([r.inicio, r.fim], [AGORA, AGORA]);
  for (const i of [r.itens[0], r.itens[2]]) {
    const saida = destino.arquivos.get(i.saida);
    assert.equal(i.sha256Original, sha256(documento()));
    assert.equal(i.sha256Assinado, sha256(saida));
    assert.equal(i.tamanhoAssinado, saida.length);
    const sig = bancada.pdfsig(saida, { dump: false });
    assert.equal(sig.assinaturas.length, 1);
    assert.ok(sig.assinaturas[0].valida && sig.assinaturas[0].total, sig.texto);
    assert.ok(bancada.qpdf(saida).ok);
  }
});

test('output names: sub-folders kept, repeated names numbered, empty suffix, taken names in the destination', async () => {
  const casos = [ // [name, items, options, names already in the destination, expected outputs]
    ['sub-folders', ['x/a.pdf', 'y/a.pdf'], {}, [], ['x/a_assinado.pdf', 'y/a_assinado.pdf']],
    ['same name twice', ['a.pdf', 'a.pdf'], {}, [], ['a_assinado.pdf', 'a_assinado (2).pdf']],
    ['empty suffix', ['a.pdf'], { sufixo: '' }, [], ['a.pdf']],
    ['own suffix', ['Contrato.Final.PDF'], { sufixo: '-ok' }, [], ['Contrato.Final-ok.pdf']],
    ['taken in the destination', ['a.pdf'], {}, ['a_assinado.pdf', 'a_assinado (2).pdf'], ['a_assinado (3).pdf']],
  ];
  for (const [nome, caminhos, extra, existentes, esperado] of casos) {
    const { r } = await rodar(caminhos.map((c) => item(c)), extra, {}, memoria({ existentes }));
    assert.deepEqual(r.itens.map((i) => i.saida), esperado, nome);
  }
});

test('copies of unsigned files keep their bytes and name, and say so; a failed copy leaves the result alone', async () => {
  const docx = utf8('conteúdo do docx');
  const destino = memoria({ existentes: ['b.docx'] });
  const { r } = await rodar([item('b.docx', docx), item('sub/c.txt', utf8('c')), item('a.pdf')], { copiarNaoAssinados: true }, {}, destino);
  assert.deepEqual(r.itens.map((i) => [i.estado, i.mensagem, i.copiado]), [
    ['ignorado', 'ignorado: não é PDF — cópia do original gravada na pasta nova', 'b (2).docx'],
    ['ignorado', 'ignorado: não é PDF — cópia do original gravada na pasta nova', 'sub/c.txt'],
    ['assinado', 'assinado', undefined],
  ]);
  assert.ok(igual(destino.arquivos.get('b (2).docx'), docx));

  const semEspaco = memoria({ falhar: (n) => { if (n.endsWith('.docx')) throw new Error('ENOSPC: no space left on device'); } });
  const { r: r2 } = await rodar([item('b.docx', docx)], { copiarNaoAssinados: true }, {}, semEspaco);
  assert.deepEqual([r2.itens[0].estado, r2.itens[0].mensagem, r2.itens[0].copiado], ['ignorado', 'ignorado: não é PDF', undefined]);
});

/** A signer that signs like `fulano` but throws `erro` on its n-th document. */
function assinadorQueFalha(n, erro) {
  let documentos = 0;
  let ultimo = null;
  return {
    ...fulano,
    async assinar(dados, hash) {
      // one call per document: the PAdES profile signs once per file
      if (dados !== ultimo) documentos++;
      ultimo = dados;
      if (documentos === n) throw erro;
      return fulano.assinar(dados, hash);
    },
  };
}

test('failures in the middle of a run: fatal codes stop it, others go on to the next file', async () => {
  const dez = () => Array.from({ length: 10 }, (_, i) => item(`d${i + 1}.pdf`));
  const casos = [ // [name, error on file 3, items, not processed, cancelled, message of file 3]
    ['wrong PIN', new ErroAssinatura('pin', 'PIN incorreto.'), 3, 7, true, 'PIN incorreto.'],
    ['token removed', new ErroAssinatura('token', 'O token foi removido.'), 3, 7, true, 'O token foi removido.'],
    ['format of one file', new ErroAssinatura('formato', 'Estrutura inesperada.'), 10, 0, false, 'Estrutura inesperada.'],
    ['a foreign error', new TypeError('x is undefined'), 10, 0, false, 'Falha ao processar: x is undefined'],
  ];
  for (const [nome, erro, quantos, naoProcessados, cancelado, mensagem] of casos) {
    const { r } = await rodar(dez(), { assinador: assinadorQueFalha(3, erro) });
    assert.deepEqual([r.itens.length, r.naoProcessados, r.cancelado, r.erros], [quantos, naoProcessados, cancelado, 1], nome);
    assert.deepEqual([r.itens[2].estado, r.itens[2].mensagem], ['erro', mensagem], nome);
    assert.equal(r.assinados, quantos - 1, nome);
  }
});

test('unreadable inputs, unwritable destination and broken PDFs are errors of that file only', async () => {
  const negado = memoria({ falhar: (n) => { if (n.startsWith('b')) throw new Error('não foi possível gravar “/x/b_assinado.pdf”: permissão negada'); } });
  const cheio = memoria({ falhar: () => { throw new Error('QuotaExceededError'); } });
  const estranho = memoria({ falhar: () => { throw new Error('disco desmontado'); } });
  const casos = [ // [name, items, destination, [state, message] per item]
    ['unreadable', [item('a.pdf', undefined, { falha: new Error('arquivo ou pasta não encontrado') }), item('b.pdf')], memoria(),
      [['erro', 'Não foi possível ler o arquivo: arquivo ou pasta não encontrado'], ['assinado', 'assinado']]],
    ['refused folder', [item('a.pdf'), item('b.pdf'), item('c.pdf')], negado,
      [['assinado', 'assinado'], ['erro', 'Não foi possível gravar: sem permissão na pasta de destino.'], ['assinado', 'assinado']]],
    ['full disk', [item('a.pdf')], cheio, [['erro', 'Não foi possível gravar: disco cheio.']]],
    ['other write failure', [item('a.pdf')], estranho, [['erro', 'Não foi possível gravar o arquivo assinado: disco desmontado']]],
    ['not a PDF inside', [item('a.pdf', utf8('olá')), item('b.pdf')], memoria(), [['erro', 'O arquivo não é um PDF.'], ['assinado', 'assinado']]],
  ];
  for (const [nome, itens, destino, esperado] of casos) {
    const { r } = await rodar(itens, {}, {}, destino);
    assert.deepEqual(r.itens.map((i) => [i.estado, i.mensagem]), esperado, nome);
    assert.equal(r.cancelado, false, nome);
  }
});

test('cancel asked during file 4: file 4 finishes, the run stops with four results', async () => {
  let pedido = false;
  const vistos = [];
  const itens = Array.from({ length: 10 }, (_, i) => item(`d${i + 1}.pdf`));
  const { r } = await rodar(itens, {}, {
    cancelar: () => pedido,
    onProgresso: (p) => {
      vistos.push(p);
      if (p.indice === 4 && p.concluidos === 3) pedido = true;
    },
  });
  assert.deepEqual([r.itens.length, r.assinados, r.naoProcessados, r.cancelado], [4, 4, 6, true]);
  const ultimo = vistos.at(-1);
  assert.deepEqual([ultimo.indice, ultimo.nomeAtual, ultimo.concluidos], [5, '', 4]);
});

test('progress: the estimate stays 0 until a file ends, then follows the time per file', async () => {
  const vistos = [];
  await rodar([item('a.pdf'), item('x.docx'), item('b.pdf')], {}, { onProgresso: (p) => vistos.push({ ...p }) });
  assert.deepEqual(vistos.map((p) => [p.indice, p.nomeAtual, p.concluidos, p.assinados, p.ignorados]), [
    [1, 'a.pdf', 0, 0, 0], [1, 'a.pdf', 1, 1, 0],
    [2, 'x.docx', 1, 1, 0], [2, 'x.docx', 2, 1, 1],
    [3, 'b.pdf', 2, 1, 1], [3, 'b.pdf', 3, 2, 1],
    [3, '', 3, 2, 1],
  ]);
  assert.equal(vistos[0].restanteMs, 0);
  for (const p of vistos) {
    assert.ok(Number.isInteger(p.decorridoMs) && Number.isInteger(p.restanteMs), JSON.stringify(p));
    if (p.concluidos > 0) assert.equal(p.restanteMs, Math.round(p.decorridoMs / p.concluidos * (p.total - p.concluidos)));
  }
});

test('DocMDP 1 refuses, already signed files are skipped or co-signed as asked', async () => {
  const certificado = documento({
    catalogo: '/Perms<</DocMDP 10 0 R>>',
    extras: { 10: '<</Type/Sig/Filter/Adobe.PPKLite/Reference[<</Type/SigRef/TransformMethod/DocMDP/TransformParams<</Type/TransformParams/P 1/V/1.2>>>>]>>' },
  });
  const jaAssinado = (await assinarComPerfil(adobe, { nome: 'j.pdf', bytes: documento() }, fulano, { agora: AGORA })).bytes;
  const { r: pular, destino } = await rodar([item('c.pdf', certificado), item('j.pdf', jaAssinado)], { jaAssinados: 'pular' });
  assert.deepEqual(pular.itens.map((i) => [i.estado, i.mensagem]), [
    ['erro', 'Este PDF foi assinado com certificação que proíbe qualquer alteração (DocMDP nível 1): não dá para acrescentar assinatura.'],
    ['ignorado', 'ignorado: já tem assinatura'],
  ]);
  assert.equal(destino.arquivos.size, 0);

  const { r: coassinar, destino: d2 } = await rodar([item('j.pdf', jaAssinado)], { jaAssinados: 'coassinar' });
  assert.equal(coassinar.itens[0].estado, 'assinado');
  const sig = bancada.pdfsig(d2.arquivos.get('j_assinado.pdf'), { dump: false });
  assert.deepEqual(sig.assinaturas.map((s) => [s.valida, s.total]), [[true, false], [true, true]], sig.texto);
});

test('a .p7s run signs every file detached, verified by openssl cms', async () => {
  const docx = utf8('Procuração — outorgante e outorgado\n'.repeat(20));
  const { r, destino } = await rodar([item('a.pdf'), item('p/b.docx', docx)], { perfil: serproArquivo });
  assert.deepEqual(r.itens.map((i) => [i.estado, i.saida]), [['assinado', 'a.pdf.p7s'], ['assinado', 'p/b.docx.p7s']]);
  assert.equal(r.hash, 'SHA-256');
  for (const [saida, conteudo] of [['a.pdf.p7s', documento()], ['p/b.docx.p7s', docx]]) {
    const v = bancada.openssl(destino.arquivos.get(saida), conteudo);
    assert.ok(v.ok, v.saida);
  }
});

test('a run into a ZIP: entries stored under the folder name, read back by JSZip and unzip', async () => {
  const destino = destinoZip('Assinados 2026-12-14');
  assert.deepEqual([destino.descricao, destino.nomeZip], ['Assinados 2026-12-14.zip (baixado ao final)', 'Assinados 2026-12-14.zip']);
  const { r } = await rodar([item('a.pdf'), item('x/a.pdf'), item('a.pdf'), item('b.docx', utf8('b'))], { copiarNaoAssinados: true }, {}, destino);
  assert.deepEqual(r.itens.map((i) => i.saida ?? i.copiado), ['a_assinado.pdf', 'x/a_assinado.pdf', 'a_assinado (2).pdf', 'b.docx']);
  const zip = await destino.finalizarZip();
  const lido = await JSZip.loadAsync(zip);
  const nomes = Object.keys(lido.files).filter((n) => !lido.files[n].dir).sort();
  assert.deepEqual(nomes, ['Assinados 2026-12-14/a_assinado (2).pdf', 'Assinados 2026-12-14/a_assinado.pdf', 'Assinados 2026-12-14/b.docx', 'Assinados 2026-12-14/x/a_assinado.pdf']);
  const assinado = await lido.file('Assinados 2026-12-14/x/a_assinado.pdf').async('uint8array');
  assert.equal(sha256(assinado), r.itens[1].sha256Assinado);
  const v = spawnSync('unzip', ['-v', bancada.arquivo('a.zip', zip)], { encoding: 'utf8' });
  assert.equal(v.status, 0, v.stderr);
  const linhas = v.stdout.split('\n').filter((l) => l.includes('Assinados 2026-12-14/') && !l.trim().endsWith('/'));
  assert.equal(linhas.length, 4);
  for (const l of linhas) assert.match(l, /^\s*\d+\s+Stored\s/, l);

  const semPasta = destinoZip('');
  await semPasta.gravar('a.pdf', utf8('x'));
  assert.deepEqual([semPasta.nomeZip, Object.keys((await JSZip.loadAsync(await semPasta.finalizarZip())).files)], ['Assinados.zip', ['a.pdf']]);
});

test('names: output names per profile, free names up to 99999, failure texts', async () => {
  const saidas = [ // [profile, name, suffix, expected]
    [pades, 'contrato.PDF', '_assinado', 'contrato_assinado.pdf'],
    [pades, 'contrato.pdf.pdf', '', 'contrato.pdf.pdf'],
    [pjeoffice, 'peticao.p7s', '_assinado', 'peticao_assinado.p7s'],
    [pjeoffice, 'peticao.P7M', '_x', 'peticao_x.p7s'],
    [pjeoffice, 'peticao.pdf', '_assinado', 'peticao.pdf.p7s'],
    [serproArquivo, 'peticao.p7s', '_assinado', 'peticao.p7s.p7s'],
  ];
  for (const [perfil, nome, sufixo, esperado] of saidas) assert.equal(nomeSaidaLote(perfil, nome, sufixo), esperado, `${perfil.id} ${nome}`);

  const tomados = (conjunto) => ({ existe: async (n) => conjunto.has(n) });
  const livres = [ // [name, taken, expected]
    ['a.pdf', [], 'a.pdf'],
    ['a.pdf', ['a.pdf', 'a (2).pdf'], 'a (3).pdf'],
    ['LEIAME', ['LEIAME'], 'LEIAME (2)'],
    ['x/a.tar.gz', ['x/a.tar.gz'], 'x/a.tar (2).gz'],
    ['pasta.v2/arquivo', ['pasta.v2/arquivo'], 'pasta.v2/arquivo (2)'],
  ];
  for (const [nome, lista, esperado] of livres) assert.equal(await nomeLivre(tomados(new Set(lista)), nome), esperado, nome);
  const quase = new Set(['a.pdf', ...Array.from({ length: MAXIMO_NUMERO_LIVRE - 2 }, (_, i) => `a (${i + 2}).pdf`)]);
  assert.equal(await nomeLivre(tomados(quase), 'a.pdf'), 'a (99999).pdf');
  quase.add('a (99999).pdf');
  await assert.rejects(nomeLivre(tomados(quase), 'a.pdf'),
    { name: 'ErroAssinatura', code: 'destino', message: 'Não foi possível escolher um nome livre para a.pdf' });

  const falhas = [ // [failure, text]
    [new ErroAssinatura('pin', 'PIN incorreto.'), 'PIN incorreto.'],
    [new Error('ENOSPC: no space left on device, write'), 'Não foi possível gravar: disco cheio.'],
    [new Error('não foi possível gravar “/a”: não há espaço livre no disco'), 'Não foi possível gravar: disco cheio.'],
    [Object.assign(new Error('The quota has been exceeded.'), { name: 'QuotaExceededError' }), 'Não foi possível gravar: disco cheio.'],
    [new Error('EACCES: permission denied, open'), 'Não foi possível gravar: sem permissão na pasta de destino.'],
    [Object.assign(new Error('The request is not allowed by the user agent.'), { name: 'NotAllowedError' }), 'Não foi possível gravar: sem permissão na pasta de destino.'],
    [new Error('não foi possível gravar “/a”: permissão negada'), 'Não foi possível gravar: sem permissão na pasta de destino.'],
    [new Error('outra coisa'), 'Falha ao processar: outra coisa'],
    ['texto solto', 'Falha ao processar: texto solto'],
  ];
  for (const [falha, texto] of falhas) assert.equal(mensagemDeFalha(falha), texto, String(falha));
});
