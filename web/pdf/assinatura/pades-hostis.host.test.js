// The PDF signer inside the real web view (the test build of the host): a
// PKCS#12 key opened with WebKit's cryptography signs a stamped file with
// every PDF profile, and the crafted files end in a sound update or our
// Portuguese error there too. pdfsig, qpdf and openssl check what came out.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { resultadoDePagina } from '../../../tests/host/paginaHost.js';
import { concat, deBase64 } from './der.js';
import { PERFIS, perfilPorId } from './perfis.js';
import { CASOS_ASSINATURA_HOSTIS } from './pades-hostis.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';
import { criarBancada } from '../fixtures/pades-ferramentas.js';
import { removerPasta } from '../../../tests/host/programa.js';

const PERFIS_PDF = PERFIS.filter((p) => p.tipo === 'pdf').map((p) => p.id);
const usaCades = (id) => perfilPorId(id).cms.atributos.includes('signingCertificateV2');

// The page's first act is signing with every profile at once, the signer
// module loaded on that first use.
const ENTRADA = (pfx) => `
import { abrirPfx } from './web/pdf/assinatura/pfx.js';
import { bytesParaB64 } from './web/pdf/assinatura/der.js';
import { perfilPorId, assinarComPerfil } from './web/pdf/assinatura/perfis.js';
import { documento } from './web/pdf/fixtures/pdfs-de-teste.js';
const saida = { perfis: {}, casos: {} };
try {
  const assinador = await abrirPfx(new Uint8Array(${JSON.stringify(Array.from(pfx))}), 'segredo');
  const opcoes = { agora: new Date('2026-12-14T15:30:00Z'), motivo: 'Petição', local: 'Brasília', carimbo: { pagina: -1 } };
  const peticao = { nome: 'peticao.pdf', bytes: documento({ paginas: 3, pagina: '/Rotate 90' }) };
  const ids = ${JSON.stringify(PERFIS_PDF)};
  const assinados = await Promise.all(ids.map((id) => assinarComPerfil(perfilPorId(id), peticao, assinador, opcoes)));
  ids.forEach((id, i) => { saida.perfis[id] = bytesParaB64(assinados[i].bytes); });
  const { CASOS_ASSINATURA_HOSTIS, assinarCaso } = await import('./web/pdf/assinatura/pades-hostis.js');
  for (const caso of CASOS_ASSINATURA_HOSTIS) {
    const { resumo, bytes } = await assinarCaso(caso, assinador);
    saida.casos[caso.nome] = { resumo, bytes: bytes && bytesParaB64(bytes) };
  }
  assinador.liberar();
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
console.info('resultado: ' + JSON.stringify(saida));
`;

const oficina = criarOficina();
const bancada = criarBancada();
let raiz;
let obtido;

before(async () => {
  raiz = mkdtempSync(join(tmpdir(), 'corvalindo-pades-'));
  obtido = await resultadoDePagina(raiz, ENTRADA(oficina.pfx({ outros: ['intermediaria', 'raiz'] })), { ms: 240000 });
});

after(() => {
  oficina.fechar();
  bancada.fechar();
  if (raiz) removerPasta(raiz);
});

// `entrada`: the unsigned file, when qpdf may find it damaged already; the
// signed one must then be no worse
function confere(bytes, nome, cades, entrada) {
  if (!entrada || bancada.qpdf(entrada).ok) assert.ok(bancada.qpdf(bytes).ok, nome);
  const { assinaturas, texto } = bancada.pdfsig(bytes);
  assert.equal(assinaturas.length, 1, `${nome}: ${texto}`);
  const [a] = assinaturas;
  assert.ok(a.valida && a.confiavel && a.total, `${nome}: ${a.texto}`);
  const openssl = bancada.openssl(a.cms, concat(...a.faixas.map(([i, f]) => bytes.subarray(i, f))), { cades });
  assert.ok(openssl.ok, `${nome}: ${openssl.saida}`);
}

test('no web view, todos os perfis de PDF assinam ao mesmo tempo com a chave do PKCS#12 e pdfsig e openssl aceitam', () => {
  assert.equal(obtido.falha, undefined, obtido.falha);
  assert.deepEqual(Object.keys(obtido.perfis), PERFIS_PDF);
  for (const id of PERFIS_PDF) confere(deBase64(obtido.perfis[id]), id, usaCades(id));
});

test('no web view, cada arquivo forjado termina numa assinatura sã ou no nosso erro', () => {
  assert.deepEqual(Object.keys(obtido.casos), CASOS_ASSINATURA_HOSTIS.map((c) => c.nome));
  for (const caso of CASOS_ASSINATURA_HOSTIS) {
    const { resumo, bytes } = obtido.casos[caso.nome];
    assert.deepEqual(resumo, caso.esperado, caso.nome);
    if (bytes) confere(deBase64(bytes), caso.nome, usaCades(caso.perfil ?? 'pdf-pades'), caso.arquivo());
  }
});
