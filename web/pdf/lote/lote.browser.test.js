// The browser folder destination over Chromium's origin-private file system
// (real directory handles): a batch signed with a PKCS#12 signer through the
// browser's own cryptography, sub-folders made, an existing name kept, the
// folder walked back, and the batch destination chosen through the
// directory picker (answered with the same private folder).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { abrirModuloDeTeste } from '../../../tests/harness/navegador.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';
import { criarBancada, documento } from '../fixtures/pades-ferramentas.js';

const ENTRADA = `
import { abrirPfx } from '../assinatura/pfx.js';
import { perfilPorId } from '../assinatura/perfis.js';
import { assinarLote } from './lote.js';
import { criarItem, listarPastaNavegador } from './fontes.js';
import { destinoPastaNavegador, destinoDoLote, podeGravarPastas } from './destinos.js';

window.teste = {
  async rodar(pfx, pdf) {
    const raiz = await navigator.storage.getDirectory();
    const pasta = await raiz.getDirectoryHandle('Assinados', { create: true });
    const antigo = await (await pasta.getFileHandle('a_assinado.pdf', { create: true })).createWritable();
    await antigo.write('já estava aqui');
    await antigo.close();
    const assinador = await abrirPfx(new Uint8Array(pfx), 'segredo');
    const arquivo = (nome, bytes) => new File([new Uint8Array(bytes)], nome);
    const itens = [['a.pdf', pdf], ['x/y/a.pdf', pdf], ['b.docx', [1, 2, 3]]].map(([caminho, bytes]) => {
      const f = arquivo(caminho.split('/').pop(), bytes);
      return criarItem({ nome: f.name, tamanho: f.size, caminhoRelativo: caminho.includes('/') ? caminho : undefined, ler: async () => new Uint8Array(await f.arrayBuffer()) });
    });
    const destino = destinoPastaNavegador(pasta, 'Assinados');
    const r = await assinarLote(itens, { perfil: perfilPorId('pdf-pades'), assinador, copiarNaoAssinados: true }, {}, destino);
    let recusa = null;
    try { await destino.gravar('a_assinado.pdf', new Uint8Array([1])); } catch (e) { recusa = [e.code, e.message]; }
    const lista = await listarPastaNavegador(pasta, true);
    const lidos = {};
    for (const i of lista) lidos[i.caminhoRelativo] = Array.from(await i.ler());
    window.showDirectoryPicker = async () => raiz;
    const escolhido = await destinoDoLote({ modo: 'outro', nome: 'Lote 2', copiar: false }, {});
    await escolhido.destino.gravar('sub/z.txt', new TextEncoder().encode('z'));
    const z = await (await (await (await raiz.getDirectoryHandle('Lote 2')).getDirectoryHandle('sub')).getFileHandle('z.txt')).getFile();
    return {
      itens: r.itens.map((i) => [i.caminhoRelativo, i.estado, i.saida ?? i.copiado]),
      recusa, lidos, podePastas: podeGravarPastas(),
      existeFundo: await destino.existe('x/nada/a.pdf'),
      escolhido: escolhido.destino.descricao, z: await z.text(),
    };
  },
};
`;

const oficina = criarOficina();
const bancada = criarBancada();
let modulo;
before(async () => {
  modulo = await abrirModuloDeTeste(ENTRADA, dirname(fileURLToPath(import.meta.url)));
});
after(async () => {
  await modulo?.fechar();
  oficina.fechar();
  bancada.fechar();
});

test('a batch into a browser folder: signed, copied, numbered beside an existing name, walked back', async () => {
  const pdf = documento();
  const r = await modulo.pagina.evaluate(([pfx, d]) => window.teste.rodar(pfx, d),
    [Array.from(oficina.pfx({ outros: ['intermediaria', 'raiz'] })), Array.from(pdf)]);
  assert.deepEqual(r.itens, [
    ['a.pdf', 'assinado', 'a_assinado (2).pdf'],
    ['x/y/a.pdf', 'assinado', 'x/y/a_assinado.pdf'],
    ['b.docx', 'ignorado', 'b.docx'],
  ]);
  assert.deepEqual(r.recusa, ['destino', 'O arquivo “a_assinado.pdf” já existe na pasta de destino e não será substituído.']);
  assert.deepEqual(Object.keys(r.lidos), ['a_assinado (2).pdf', 'a_assinado.pdf', 'b.docx', 'x/y/a_assinado.pdf']);
  assert.equal(Buffer.from(r.lidos['a_assinado.pdf']).toString(), 'já estava aqui');
  assert.deepEqual(r.lidos['b.docx'], [1, 2, 3]);
  for (const nome of ['a_assinado (2).pdf', 'x/y/a_assinado.pdf']) {
    const sig = bancada.pdfsig(new Uint8Array(r.lidos[nome]), { dump: false });
    assert.ok(sig.assinaturas[0]?.valida && sig.assinaturas[0].total, `${nome}: ${sig.texto}`);
  }
  assert.deepEqual([r.podePastas, r.existeFundo, r.escolhido, r.z], [true, false, '/Lote 2', 'z']);
  assert.deepEqual(modulo.pagina.erros, []);
});
