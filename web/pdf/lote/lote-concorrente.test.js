// A fresh process whose first act is two batch runs at once into one ZIP and
// one desktop-like folder: the signer and the ZIP library load once for
// both, and no output replaces another (each name is reserved by one run).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import JSZip from 'jszip';
import { abrirPfx } from '../assinatura/pfx.js';
import { perfilPorId } from '../assinatura/perfis.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';
import { criarBancada, documento } from '../fixtures/pades-ferramentas.js';
import { assinarLote } from './lote.js';
import { destinoZip, destinoPastaLocal } from './destinos.js';
import { fsNode } from '../testes/fsNode.js';

const oficina = criarOficina();
const bancada = criarBancada();
const pasta = mkdtempSync(join(tmpdir(), 'lote-concorrente-'));
after(() => {
  oficina.fechar();
  bancada.fechar();
  rmSync(pasta, { recursive: true, force: true });
});

test('two runs at once from a fresh start share destinations without losing a file', async () => {
  const assinador = await abrirPfx(oficina.pfx({ outros: ['intermediaria', 'raiz'] }), 'segredo');
  const itens = ['a.pdf', 'b.pdf', 'x/a.pdf'].map((nome) => ({
    nome: nome.split('/').pop(), tamanho: 0, ...(nome.includes('/') ? { caminhoRelativo: nome } : {}), ler: async () => documento(), ext: 'pdf',
  }));
  const zip = destinoZip('Assinados');
  const local = destinoPastaLocal(pasta, { desktop: true, fs: fsNode });
  const opcoes = (perfil) => ({ perfil: perfilPorId(perfil), assinador });
  const resultados = await Promise.all([
    assinarLote(itens, opcoes('pdf-pades'), {}, zip),
    assinarLote(itens, opcoes('pdf-adobe'), {}, zip),
    assinarLote(itens, opcoes('pdf-pades'), {}, local),
    assinarLote(itens, opcoes('pdf-serpro'), {}, local),
  ]);
  for (const r of resultados) assert.deepEqual([r.assinados, r.erros], [3, 0], JSON.stringify(r.itens.map((i) => i.mensagem)));
  const esperados = ['a_assinado (2).pdf', 'a_assinado.pdf', 'b_assinado (2).pdf', 'b_assinado.pdf', 'x/a_assinado (2).pdf', 'x/a_assinado.pdf'];
  const lido = await JSZip.loadAsync(await zip.finalizarZip());
  assert.deepEqual(Object.keys(lido.files).filter((n) => !lido.files[n].dir).map((n) => n.slice('Assinados/'.length)).sort(), esperados);
  assert.deepEqual([...readdirSync(pasta), ...readdirSync(join(pasta, 'x')).map((n) => `x/${n}`)].filter((n) => n !== 'x').sort(), esperados);
  // every output of the run is the one its own result describes
  for (const r of resultados.slice(0, 2)) {
    for (const i of r.itens) {
      const bytes = await lido.file(`Assinados/${i.saida}`).async('uint8array');
      const sig = bancada.pdfsig(bytes, { dump: false });
      assert.ok(sig.assinaturas[0]?.valida, sig.texto);
      assert.equal(bytes.length, i.tamanhoAssinado);
    }
  }
});
