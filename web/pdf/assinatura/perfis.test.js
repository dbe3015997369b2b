import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { OID, ler, igual, utf8, hex, lerData } from './der.js';
import { lerCertificado } from './certificado.js';
import { lerSignedData, montarSignedData } from './cms.js';
import { abrirPfx } from './pfx.js';
import { PERFIS, POLITICAS, perfilPorId, nomeSaida, assinarComPerfil } from './perfis.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';

const oficina = criarOficina();
after(() => oficina.fechar());

const derDe = (nome) => new Uint8Array(readFileSync(new URL(`../fixtures/pki/${nome}.der`, import.meta.url)));
// verify at a fixed instant inside the fixtures' validity, whatever the machine's clock says
const INSTANTE_VERIFICACAO = Math.floor(
  Math.max(...['raiz', 'intermediaria', 'ecpf', 'ecnpj'].map((n) => lerCertificado(derDe(n)).notBefore.getTime())) / 1000,
) + 86400;
const AGORA = new Date('2026-12-14T15:30:00Z');
const peticao = { nome: 'peticao.pdf', bytes: utf8('%PDF-1.7\n% Petição inicial — Excelentíssimo Senhor Doutor Juiz\n'.repeat(50)) };

let fulano;
let empresa;
before(async () => {
  fulano = await abrirPfx(oficina.pfx({ outros: ['intermediaria', 'raiz'] }), 'segredo');
  empresa = await abrirPfx(oficina.pfx({ chave: 'ecnpj', certificado: 'ecnpj', outros: ['intermediaria', 'raiz'], args: ['-legacy'] }), 'segredo');
});

/** `openssl cms -verify` of a .p7s: the content it gives back. */
function verificar(p7s, { conteudoSeparado, cades = false } = {}) {
  // the intermediate is trusted too: some profiles carry only the signer's certificate
  const ancoras = oficina.arquivo('ancoras.pem', readFileSync(oficina.pem('raiz')) + readFileSync(oficina.pem('intermediaria')));
  const saida = join(oficina.pasta, 'conteudo.bin');
  const args = ['cms', '-verify', '-attime', String(INSTANTE_VERIFICACAO), '-inform', 'DER', '-in', oficina.arquivo('assinatura.p7s', p7s),
    '-CAfile', ancoras, '-purpose', 'any', '-binary', '-out', saida];
  if (conteudoSeparado) args.push('-content', oficina.arquivo('documento.bin', conteudoSeparado));
  if (cades) args.push('-cades');
  const r = spawnSync('openssl', args);
  assert.equal(r.status, 0, r.stderr.toString());
  return new Uint8Array(readFileSync(saida));
}

const temCertificadoV2 = (perfil) => perfil.cms.atributos.includes('signingCertificateV2');

test('the eight profiles, their order and their policies', () => {
  assert.deepEqual(PERFIS.map((p) => p.id), ['pjeoffice', 'projudi-tjgo', 'serpro-arquivo', 'serpro-arquivo-anexado', 'pdf-tjrj', 'pdf-serpro', 'pdf-adobe', 'pdf-pades']);
  assert.equal(perfilPorId('pdf-adobe'), PERFIS[6]);
  for (const id of ['pdf', '', undefined, 'toString', 'PJEOFFICE']) assert.equal(perfilPorId(id), undefined, String(id));
  const politicas = Object.values(POLITICAS);
  for (const perfil of PERFIS) {
    assert.equal(perfil.pdf !== undefined, perfil.tipo === 'pdf', perfil.id);
    assert.equal(perfil.cms.atributos.includes('sigPolicyId'), politicas.includes(perfil.cms.politica), perfil.id);
    assert.ok(Object.isFrozen(perfil) && Object.isFrozen(perfil.cms) && Object.isFrozen(perfil.cms.atributos), perfil.id);
  }
  for (const p of politicas) {
    assert.match(p.uri, /^http:\/\/[\x21-\x7e]+\.der$/);
    assert.match(p.hashHex, /^[0-9a-f]{64}$/);
  }
});

test('output names', () => {
  const casos = [ // [profile, input name, output name]
    ['pdf-adobe', 'peticao.PDF', 'peticao_assinado.pdf'],
    ['pdf-adobe', 'contrato', 'contrato_assinado.pdf'],
    ['pdf-tjrj', 'anexo.pdf.pdf', 'anexo.pdf_assinado.pdf'],
    ['pjeoffice', 'peticao.pdf', 'peticao.pdf.p7s'],
    ['pjeoffice', 'peticao.pdf.p7s', 'peticao.pdf.p7s'],
    ['projudi-tjgo', 'parecer.P7M', 'parecer.P7M'],
    ['serpro-arquivo', 'peticao.pdf.p7s', 'peticao.pdf.p7s.p7s'],
    ['serpro-arquivo-anexado', 'recurso.p7s', 'recurso.p7s'],
    ['serpro-arquivo-anexado', 'recurso.p7sx', 'recurso.p7sx.p7s'],
  ];
  for (const [id, nome, esperado] of casos) assert.equal(nomeSaida(perfilPorId(id), nome), esperado, `${id} ${nome}`);
});

test('each .p7s profile signs a document that openssl verifies', async () => {
  for (const perfil of PERFIS.filter((p) => p.tipo === 'p7s')) {
    const saida = await assinarComPerfil(perfil, peticao, fulano, { agora: AGORA });
    assert.equal(saida.nome, 'peticao.pdf.p7s', perfil.id);
    assert.equal(saida.mime, 'application/pkcs7-signature', perfil.id);
    const lido = lerSignedData(saida.bytes);
    assert.equal(lido.eContent !== undefined, perfil.cms.anexado, perfil.id);
    assert.equal(ler(saida.bytes).indefinido, perfil.cms.estilo === 'ber-indefinido', perfil.id);
    const conteudo = verificar(saida.bytes, { conteudoSeparado: perfil.cms.anexado ? undefined : peticao.bytes, cades: temCertificadoV2(perfil) });
    assert.ok(igual(conteudo, peticao.bytes), perfil.id);
    const tempo = lido.assinantes[0].atributos.find((a) => a.oid === OID.signingTime);
    assert.equal(lerData(tempo.valores[0]).getTime(), AGORA.getTime(), perfil.id);
  }
});

test('the CMS options of the PDF profiles verify as detached signatures', async () => {
  for (const perfil of PERFIS.filter((p) => p.tipo === 'pdf')) {
    const p7s = await montarSignedData({ opcoes: perfil.cms, agora: AGORA, conteudo: peticao.bytes, assinador: fulano });
    verificar(p7s, { conteudoSeparado: peticao.bytes, cades: temCertificadoV2(perfil) });
  }
});

test('co-signing keeps the name, the content and the earlier signer', async () => {
  const [pje, projudi, serproAnexado, serproArquivo] = ['pjeoffice', 'projudi-tjgo', 'serpro-arquivo-anexado', 'serpro-arquivo'].map(perfilPorId);
  const primeiro = await assinarComPerfil(pje, peticao, fulano, { agora: AGORA });
  const documento = { nome: primeiro.nome, bytes: primeiro.bytes };
  for (const perfil of [projudi, serproAnexado]) {
    const segundo = await assinarComPerfil(perfil, documento, empresa, { agora: AGORA });
    assert.equal(segundo.nome, 'peticao.pdf.p7s', perfil.id);
    assert.equal(ler(segundo.bytes).indefinido, true, perfil.id);
    const lido = lerSignedData(segundo.bytes);
    const series = lido.assinantes.map((a) => hex(a.serial).replace(/^(00)+/, '')).sort();
    assert.deepEqual(series, [hex(fulano.certificado.serial), hex(empresa.certificado.serial)].sort(), perfil.id);
    assert.ok(lido.assinantes.some((a) => igual(a.bruto, lerSignedData(primeiro.bytes).assinantes[0].bruto)), perfil.id);
    assert.ok(igual(verificar(segundo.bytes), peticao.bytes), perfil.id);
  }
  // an attached .p7m keeps its name and gets the CMS type
  const p7m = await assinarComPerfil(pje, { nome: 'parecer.p7m', bytes: primeiro.bytes }, empresa);
  assert.deepEqual([p7m.nome, p7m.mime], ['parecer.p7m', 'application/pkcs7-signature']);
  assert.equal(lerSignedData(p7m.bytes).assinantes.length, 2);
  // a detached signature cannot take another one
  const destacada = await assinarComPerfil(serproArquivo, peticao, fulano);
  await assert.rejects(assinarComPerfil(pje, { nome: destacada.nome, bytes: destacada.bytes }, empresa), { name: 'ErroAssinatura', code: 'destacada' });
  // a profile that does not co-sign signs the .p7s file as a document
  const comoDocumento = await assinarComPerfil(serproArquivo, documento, empresa);
  assert.equal(comoDocumento.nome, 'peticao.pdf.p7s.p7s');
  verificar(comoDocumento.bytes, { conteudoSeparado: documento.bytes, cades: true });
});

test('failures reach the caller unchanged', async () => {
  const pje = perfilPorId('pjeoffice');
  const serpro = perfilPorId('serpro-arquivo');
  await assert.rejects(assinarComPerfil({ ...serpro, cms: { ...serpro.cms, politica: undefined } }, peticao, fulano), { name: 'ErroAssinatura', code: 'perfil' });
  await assert.rejects(assinarComPerfil(pje, { nome: 'falso.p7s', bytes: utf8('não é CMS') }, fulano), { name: 'ErroAssinatura', code: 'formato' });
  // a PDF profile loads the PDF signer, whose reader refuses a file without cross-references
  await assert.rejects(assinarComPerfil(perfilPorId('pdf-adobe'), peticao, fulano), {
    name: 'ErroAssinatura', code: 'pdf', message: 'PDF sem tabela de referências (arquivo danificado?).',
  });
  const fechado = await abrirPfx(oficina.pfx(), 'segredo');
  await assinarComPerfil(pje, peticao, fechado);
  fechado.liberar();
  await assert.rejects(assinarComPerfil(pje, peticao, fechado), { name: 'ErroAssinatura', code: 'liberado', message: 'O certificado já foi fechado.' });
});
