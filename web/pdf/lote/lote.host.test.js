// Batch runs inside the real web view (the test build of the host under
// Xvfb) over the shell's real file system: a folder tree with a link back to
// its parent is walked once, links to files are read, and the page's first
// act is two runs at once into a desktop folder and a ZIP. Mid-run failures
// are real ones: a file past the host's 1 GiB read limit, a sub-folder whose
// name a file takes in the destination, and a cancel. Outputs are checked
// with pdfsig, qpdf and openssl; nothing that was there is replaced.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, symlinkSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from '../../../tests/host/paginaHost.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';
import { criarBancada, documento } from '../fixtures/pades-ferramentas.js';
import { removerPasta } from '../../../tests/host/programa.js';

const oficina = criarOficina();
const bancada = criarBancada();
const pasta = mkdtempSync(join(tmpdir(), 'lote-host-'));
const origem = join(pasta, 'Processo 123');
const saida = join(pasta, 'saida');
const bloqueada = join(pasta, 'bloqueada');
const docx = 'Procuração ad judicia\n'.repeat(50);

after(() => {
  oficina.fechar();
  bancada.fechar();
  removerPasta(pasta);
});

const ENTRADA = (config) => `
import { fs, opener } from './web/shared/hospedeiro.js';
import { abrirPfx } from './web/pdf/assinatura/pfx.js';
import { perfilPorId } from './web/pdf/assinatura/perfis.js';
import { assinarLote } from './web/pdf/lote/lote.js';
import { adicionarPasta, adicionarArquivos } from './web/pdf/lote/fontes.js';
import { destinoPastaLocal, destinoZip, destinoDoLote } from './web/pdf/lote/destinos.js';

const c = ${JSON.stringify(config)};
const plataforma = (respostas) => ({
  desktop: true, fs, opener, janela: globalThis,
  dialogo: { pasta: async () => respostas.pasta, abrir: async () => respostas.arquivos },
});
const resumo = (r) => ({
  itens: r.itens.map((i) => ({ caminho: i.caminhoRelativo, estado: i.estado, mensagem: i.mensagem, saida: i.saida, copiado: i.copiado,
    sha256Assinado: i.sha256Assinado, tamanhoOriginal: i.tamanhoOriginal })),
  naoProcessados: r.naoProcessados, cancelado: r.cancelado, destino: r.destino,
});
try {
  // the first act: listing, opening the certificate and two runs, all at once
  const [escolhida, assinador] = await Promise.all([
    adicionarPasta(true, plataforma({ pasta: c.origem })),
    fs.readFile(c.pfx).then((b) => abrirPfx(b, 'segredo')),
  ]);
  const semSub = await adicionarPasta(false, plataforma({ pasta: c.origem }));
  const soltos = await adicionarArquivos(plataforma({ arquivos: c.soltos }));
  const pdfs = escolhida.arquivos.filter((i) => i.ext === 'pdf' && !i.nome.startsWith('grande'));
  const zip = destinoZip('Assinados');
  const [pasta, comZip] = await Promise.all([
    assinarLote(escolhida.arquivos, { perfil: perfilPorId('pdf-pades'), assinador, copiarNaoAssinados: true }, {}, destinoPastaLocal(c.saida)),
    assinarLote(pdfs, { perfil: perfilPorId('serpro-arquivo'), assinador }, {}, zip),
  ]);
  let pedidos = 0;
  const primeiroSub = [pdfs.find((i) => i.caminhoRelativo === 'sub/a.pdf'), ...pdfs.filter((i) => i.caminhoRelativo !== 'sub/a.pdf')];
  const bloqueio = await assinarLote(primeiroSub, { perfil: perfilPorId('pdf-adobe'), assinador }, { cancelar: () => ++pedidos > 2 }, destinoPastaLocal(c.bloqueada));
  const aoLado = await destinoDoLote({ modo: 'originais', nome: 'Assinados 2026-12-14', copiar: false }, { pasta: escolhida }, plataforma({}));
  await aoLado.destino.gravar('x/teste.txt', new TextEncoder().encode('ok'));
  const bytesZip = await zip.finalizarZip();
  console.info('resultado: ' + JSON.stringify({
    lista: escolhida.arquivos.map((i) => [i.caminhoRelativo, i.tamanho, i.ext, i.path]),
    nome: escolhida.nome,
    semSub: semSub.arquivos.map((i) => i.caminhoRelativo),
    soltos: soltos.map((i) => [i.nome, i.tamanho, i.caminhoRelativo ?? null]),
    pasta: resumo(pasta), zip: resumo(comZip), bloqueio: resumo(bloqueio),
    aoLado: aoLado.destino.descricao,
    bytesZip: Array.from(bytesZip),
  }));
} catch (e) {
  console.info('resultado: ' + JSON.stringify({ falha: String(e && e.stack || e) }));
}
`;

let r;
before(async () => {
  mkdirSync(join(origem, 'sub'), { recursive: true });
  writeFileSync(join(origem, 'a.pdf'), documento());
  writeFileSync(join(origem, 'B.PDF'), documento({ paginas: 2 }));
  writeFileSync(join(origem, 'procuracao.docx'), docx);
  writeFileSync(join(origem, 'sub', 'a.pdf'), documento());
  // a link back to the parent: walked as a file list once, never entered
  symlinkSync('..', join(origem, 'sub', 'volta'));
  writeFileSync(join(pasta, 'fora.pdf'), documento());
  symlinkSync(join(pasta, 'fora.pdf'), join(origem, 'ligado.pdf'));
  // listed as a file, refused by the host's read limit
  writeFileSync(join(origem, 'grande.pdf'), '');
  truncateSync(join(origem, 'grande.pdf'), 2 ** 30 + 1);
  mkdirSync(saida);
  writeFileSync(join(saida, 'a_assinado.pdf'), 'já estava aqui');
  // the destination's "sub" is a file: the signed sub/a.pdf cannot be written
  mkdirSync(bloqueada);
  writeFileSync(join(bloqueada, 'sub'), 'não é pasta');
  writeFileSync(join(pasta, 'pfx.p12'), oficina.pfx({ outros: ['intermediaria', 'raiz'] }));
  r = await resultadoDePagina(pasta, ENTRADA({
    origem, saida, bloqueada, pfx: join(pasta, 'pfx.p12'), soltos: [join(origem, 'a.pdf'), join(origem, 'procuracao.docx')],
  }), { ms: 180000 });
  assert.equal(r.falha, undefined, r.falha);
});

test('the folder walk: sub-folders once, a link to the parent skipped, a link to a file read, sizes from the file system', () => {
  assert.equal(r.nome, 'Processo 123');
  assert.deepEqual(r.lista.map(([rel]) => rel), ['B.PDF', 'a.pdf', 'grande.pdf', 'ligado.pdf', 'procuracao.docx', 'sub/a.pdf']);
  assert.deepEqual(r.lista.find(([rel]) => rel === 'grande.pdf').slice(1), [2 ** 30 + 1, 'pdf', join(origem, 'grande.pdf')]);
  assert.deepEqual(r.lista.find(([rel]) => rel === 'procuracao.docx').slice(1, 3), [Buffer.byteLength(docx), 'docx']);
  assert.deepEqual(r.semSub, ['B.PDF', 'a.pdf', 'grande.pdf', 'ligado.pdf', 'procuracao.docx']);
  assert.deepEqual(r.soltos, [['a.pdf', documento().length, null], ['procuracao.docx', Buffer.byteLength(docx), null]]);
});

test('a run into a desktop folder: signed, skipped, unreadable, copied; an existing file is never replaced', () => {
  const porCaminho = Object.fromEntries(r.pasta.itens.map((i) => [i.caminho, i]));
  assert.deepEqual(Object.fromEntries(Object.entries(porCaminho).map(([k, i]) => [k, [i.estado, i.saida ?? i.copiado]])), {
    'B.PDF': ['assinado', 'B_assinado.pdf'],
    'a.pdf': ['assinado', 'a_assinado (2).pdf'],
    'grande.pdf': ['erro', undefined],
    'ligado.pdf': ['assinado', 'ligado_assinado.pdf'],
    'procuracao.docx': ['ignorado', 'procuracao.docx'],
    'sub/a.pdf': ['assinado', 'sub/a_assinado.pdf'],
  });
  assert.equal(porCaminho['grande.pdf'].mensagem,
    `Não foi possível ler o arquivo: não foi possível ler “${join(origem, 'grande.pdf')}”: o arquivo passa do limite de 1 GiB`);
  assert.equal(porCaminho['procuracao.docx'].mensagem, 'ignorado: não é PDF — cópia do original gravada na pasta nova');
  assert.equal(readFileSync(join(saida, 'a_assinado.pdf'), 'utf8'), 'já estava aqui');
  assert.equal(readFileSync(join(saida, 'procuracao.docx'), 'utf8'), docx);
  assert.equal(r.pasta.destino, saida);
  for (const nome of ['B_assinado.pdf', 'a_assinado (2).pdf', 'ligado_assinado.pdf', join('sub', 'a_assinado.pdf')]) {
    const bytes = new Uint8Array(readFileSync(join(saida, nome)));
    const sig = bancada.pdfsig(bytes, { dump: false });
    assert.ok(sig.assinaturas.length === 1 && sig.assinaturas[0].valida && sig.assinaturas[0].total, `${nome}: ${sig.texto}`);
    assert.ok(bancada.qpdf(bytes).ok, nome);
  }
  assert.deepEqual(readdirSync(join(saida, 'sub')), ['a_assinado.pdf']);
});

test('the .p7s run at the same time went into its ZIP, each signature verified by openssl', async () => {
  const { default: JSZip } = await import('jszip');
  const zip = await JSZip.loadAsync(new Uint8Array(r.bytesZip));
  assert.deepEqual(r.zip.itens.map((i) => i.saida), ['B.PDF.p7s', 'a.pdf.p7s', 'ligado.pdf.p7s', 'sub/a.pdf.p7s']);
  for (const i of r.zip.itens) {
    const cms = await zip.file(`Assinados/${i.saida}`).async('uint8array');
    const conteudo = new Uint8Array(readFileSync(join(origem, i.caminho)));
    const v = bancada.openssl(cms, conteudo);
    assert.ok(v.ok, `${i.saida}: ${v.saida}`);
  }
});

test('mid-run write failure and cancel: the folder taken by a file is an error of that file, the cancel stops after it', () => {
  assert.deepEqual(r.bloqueio.itens.map((i) => [i.caminho, i.estado]), [['sub/a.pdf', 'erro'], ['B.PDF', 'assinado']]);
  assert.equal(r.bloqueio.itens[0].mensagem,
    `Não foi possível gravar o arquivo assinado: não foi possível criar a pasta “${join(bloqueada, 'sub')}”: parte do caminho não é uma pasta`);
  assert.deepEqual([r.bloqueio.cancelado, r.bloqueio.naoProcessados], [true, 2]);
  assert.equal(readFileSync(join(bloqueada, 'sub'), 'utf8'), 'não é pasta');
  assert.match(r.aoLado, /Processo 123\/Assinados 2026-12-14$/);
  assert.equal(readFileSync(join(origem, 'Assinados 2026-12-14', 'x', 'teste.txt'), 'utf8'), 'ok');
});
