import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  OID, ErroAssinatura, deBase64, deHex, hex, utf8, igual, ler, filhos, bruto, conteudo, lerOid, lerData, seq, tlv,
  concat, inteiro, oid, ctx, set, octet,
} from './der.js';
import { lerCertificado, verificarRsa, ALGORITMOS_RESUMO } from './certificado.js';
import { resumir, montarAtributos, montarSignedData, lerSignedData, prepararCoassinatura } from './cms.js';

const pasta = new URL('../fixtures/pki/', import.meta.url);
const derDe = (nome) => readFileSync(new URL(`${nome}.der`, pasta));
const temp = mkdtempSync(join(tmpdir(), 'cms-'));
test.after(() => rmSync(temp, { recursive: true, force: true }));

function arquivo(nome, bytes) {
  const caminho = join(temp, nome);
  writeFileSync(caminho, bytes);
  return caminho;
}

function pem(nome) {
  const caminho = join(temp, `${nome}.pem`);
  execFileSync('openssl', ['x509', '-inform', 'DER', '-in', new URL(`${nome}.der`, pasta).pathname, '-out', caminho]);
  return caminho;
}

// A software signer over a PKCS#8 test key, shaped like the program's signer object.
async function assinador(nomeCert, nomeChave, cadeia) {
  const textoChave = readFileSync(new URL(`${nomeChave}.key`, pasta), 'utf8');
  const pkcs8 = deBase64(textoChave.replace(/-----[^-]+-----/g, ''));
  const chaves = {};
  return {
    certificado: lerCertificado(derDe(nomeCert)),
    cadeia: cadeia.map((n) => lerCertificado(derDe(n))),
    async assinar(dados, hash) {
      chaves[hash] ??= await crypto.subtle.importKey('pkcs8', pkcs8, { name: 'RSASSA-PKCS1-v1_5', hash }, false, ['sign']);
      return new Uint8Array(await crypto.subtle.sign('RSASSA-PKCS1-v1_5', chaves[hash], dados));
    },
  };
}

const POLITICA = {
  oid: '2.16.76.1.7.1.1.2.4',
  hashHex: '1f3c904c44c392feef447e21faa7a04e85d9c0153346320f557b7042af5dcf13',
  uri: 'http://politicas.example.br/PA_AD_RB_v2_4.der',
};
const PERFIS = {
  pjeoffice: { hash: 'SHA-256', anexado: true, atributos: ['contentType', 'signingTime', 'cmsAlgorithmProtection', 'messageDigest'], algoritmoAssinatura: OID.sha256WithRSA, estilo: 'der', ordemCertificados: 'der' },
  projudi: { hash: 'SHA-512', anexado: true, atributos: ['contentType', 'signingTime', 'messageDigest'], algoritmoAssinatura: OID.rsaEncryption, estilo: 'ber-indefinido', fragmento: 1000, ordemCertificados: 'caminho' },
  serproArquivo: { hash: 'SHA-256', anexado: false, atributos: ['contentType', 'signingTime', 'cmsAlgorithmProtection', 'messageDigest', 'sigPolicyId', 'signingCertificateV2'], algoritmoAssinatura: OID.sha256WithRSA, politica: POLITICA, estilo: 'ber-indefinido', ordemCertificados: 'caminho', semCadeia: true, resumoSemNulo: true },
  serproAnexado: { hash: 'SHA-256', anexado: true, atributos: ['contentType', 'signingTime', 'cmsAlgorithmProtection', 'messageDigest', 'sigPolicyId', 'signingCertificateV2'], algoritmoAssinatura: OID.sha256WithRSA, politica: POLITICA, estilo: 'ber-indefinido', ordemCertificados: 'caminho', semCadeia: true, resumoSemNulo: true },
  tjrj: { hash: 'SHA-1', anexado: false, atributos: ['contentType', 'signingTime', 'messageDigest'], algoritmoAssinatura: OID.rsaEncryption, estilo: 'der', ordemCertificados: 'der' },
  adobe: { hash: 'SHA-256', anexado: false, atributos: ['adbeRevocationInfo', 'contentType', 'messageDigest'], algoritmoAssinatura: OID.sha256WithRSA, estilo: 'der', ordemCertificados: 'caminho' },
  pades384: { hash: 'SHA-384', anexado: false, atributos: ['contentType', 'messageDigest', 'signingCertificateV2', 'sigPolicyId'], algoritmoAssinatura: OID.sha384WithRSA, politica: POLITICA, estilo: 'der', ordemCertificados: 'caminho' },
};

// verify at a fixed instant inside the fixtures' validity, whatever the machine's clock says
const INSTANTE_VERIFICACAO = Math.floor(
  Math.max(...['raiz', 'intermediaria', 'ecpf', 'ecnpj'].map((n) => lerCertificado(derDe(n)).notBefore.getTime())) / 1000,
) + 86400;

const documento = utf8('Petição inicial — Excelentíssimo Senhor Doutor Juiz.\n'.repeat(60));

function verificarComOpenssl(p7s, { conteudoSeparado, certfile } = {}) {
  // without the chain inside the signature the intermediate must be trusted as well
  const ancoras = certfile ? arquivo('ancoras.pem', readFileSync(pem('raiz')) + readFileSync(pem(certfile))) : pem('raiz');
  const args = ['cms', '-verify', '-attime', String(INSTANTE_VERIFICACAO), '-inform', 'DER', '-in', arquivo('assinatura.p7s', p7s), '-CAfile', ancoras, '-purpose', 'any', '-binary', '-out', join(temp, 'saida.bin')];
  if (conteudoSeparado) args.push('-content', arquivo('documento.bin', conteudoSeparado));
  const r = spawnSync('openssl', args);
  assert.equal(r.status, 0, r.stderr.toString());
  return readFileSync(join(temp, 'saida.bin'));
}

test('every profile variant verifies with openssl', async () => {
  const signer = await assinador('ecpf', 'ecpf', ['intermediaria', 'raiz']);
  const agora = new Date('2026-12-14T12:00:00Z');
  for (const [nome, opcoes] of Object.entries(PERFIS)) {
    const p7s = await montarSignedData({ opcoes, agora, conteudo: documento, assinador: signer });
    const saida = verificarComOpenssl(p7s, {
      conteudoSeparado: opcoes.anexado ? undefined : documento,
      certfile: opcoes.semCadeia ? 'intermediaria' : undefined,
    });
    assert.ok(igual(saida, documento), nome);
    const lido = lerSignedData(p7s);
    assert.equal(lido.assinantes.length, 1, nome);
    assert.equal(ALGORITMOS_RESUMO[lido.assinantes[0].hashOid], opcoes.hash, nome);
    assert.equal(lido.certificadosDer.length, opcoes.semCadeia ? 1 : 3, nome);
    assert.equal(ler(p7s).indefinido, opcoes.estilo === 'ber-indefinido', nome);
  }
});

test('a digest handed in replaces the content (detached)', async () => {
  const signer = await assinador('ecpf', 'ecpf', ['intermediaria']);
  const resumo = await resumir('SHA-256', documento);
  const p7s = await montarSignedData({ opcoes: PERFIS.adobe, resumo, assinador: signer });
  verificarComOpenssl(p7s, { conteudoSeparado: documento });
});

test('co-signing keeps the first signer and both verify', async () => {
  const primeiro = await assinador('ecpf', 'ecpf', ['intermediaria']);
  const segundo = await assinador('ecnpj', 'ecnpj', ['intermediaria']);
  const original = await montarSignedData({ opcoes: PERFIS.projudi, conteudo: documento, assinador: primeiro });
  const { parte, conteudo: doc } = prepararCoassinatura(original);
  assert.ok(igual(doc, documento));
  const coassinado = await montarSignedData({ opcoes: { ...PERFIS.pjeoffice, resumoSemNulo: true }, conteudo: doc, assinador: segundo, existente: parte });
  assert.ok(igual(verificarComOpenssl(coassinado), documento));
  const lido = lerSignedData(coassinado);
  assert.equal(lido.assinantes.length, 2);
  // SHA-512 with NULL, SHA-256 without: both kept; the shared intermediate written once
  assert.deepEqual(lido.digestAlgorithms.map(hex).sort(), [
    hex(seq(oid(OID.sha256))), hex(seq(oid(OID.sha512), Uint8Array.of(5, 0))),
  ].sort());
  assert.equal(lido.certificadosDer.length, 3);
  assert.ok(lido.assinantes.some((a) => igual(a.bruto, lerSignedData(original).assinantes[0].bruto)));
  // a third signature with an equal digest encoding keeps one entry for it
  const terceiro = await montarSignedData({ opcoes: PERFIS.pjeoffice, conteudo: doc, assinador: primeiro, existente: prepararCoassinatura(coassinado).parte });
  assert.equal(lerSignedData(terceiro).digestAlgorithms.length, 3);
  verificarComOpenssl(terceiro);
  // a detached signature cannot be co-signed
  const destacada = await montarSignedData({ opcoes: PERFIS.adobe, conteudo: documento, assinador: primeiro });
  assert.throws(() => prepararCoassinatura(destacada), { name: 'ErroAssinatura', code: 'destacada' });
});

test('signatures made by openssl are read and their signed attributes check', async () => {
  const cert = lerCertificado(derDe('ecpf'));
  const chave = new URL('ecpf.key', pasta).pathname;
  const casos = [
    ['attached DER', ['-nodetach', '-md', 'sha384'], 'SHA-384', true],
    ['attached BER streamed', ['-nodetach', '-stream', '-indef', '-md', 'sha512'], 'SHA-512', true],
    ['detached', ['-md', 'sha1'], 'SHA-1', false],
    ['no signed attributes', ['-nodetach', '-noattr', '-md', 'sha256'], 'SHA-256', true],
    ['no certificates', ['-nodetach', '-nocerts'], 'SHA-256', true],
  ];
  const entrada = arquivo('entrada.bin', documento);
  for (const [nome, extra, hash, anexado] of casos) {
    const saida = join(temp, 'openssl.p7s');
    execFileSync('openssl', ['cms', '-sign', '-binary', '-in', entrada, '-signer', pem('ecpf'), '-inkey', chave, '-certfile', pem('intermediaria'), '-outform', 'DER', '-out', saida, ...extra]);
    const lido = lerSignedData(readFileSync(saida));
    const [a] = lido.assinantes;
    assert.equal(lido.eContentTipo, OID.data, nome);
    assert.equal(lido.eContent ? igual(lido.eContent, documento) : false, anexado, nome);
    assert.equal(lido.certificadosDer.length, extra.includes('-nocerts') ? 1 : 2, nome); // -nocerts drops the signer, keeps -certfile
    assert.equal(ALGORITMOS_RESUMO[a.hashOid], hash, nome);
    assert.ok(igual(a.issuerDer, cert.issuerDer), nome);
    assert.equal(hex(a.serial), '0080112233445566778899aabbccddeeff', nome); // sign octet kept
    if (extra.includes('-noattr')) {
      assert.deepEqual([a.atributos.length, a.atributosParaVerificar], [0, undefined], nome);
      assert.equal(await verificarRsa(cert.spki, hash, documento, a.assinatura), true, nome);
    } else {
      const md = a.atributos.find((x) => x.oid === OID.messageDigest);
      assert.ok(igual(conteudo(md.valores[0]), await resumir(hash, documento)), nome);
      assert.equal(await verificarRsa(cert.spki, hash, a.atributosParaVerificar, a.assinatura), true, nome);
    }
  }
});

test('signed attributes: order, encodings and time', async () => {
  const signer = await assinador('ecpf', 'ecpf', []);
  const atributosDe = async (opcoes, agora = new Date('2026-01-02T03:04:05Z')) => {
    const p7s = await montarSignedData({ opcoes, agora, conteudo: documento, assinador: signer });
    return lerSignedData(p7s).assinantes[0];
  };
  const pje = await atributosDe(PERFIS.pjeoffice);
  assert.deepEqual(pje.atributos.map((a) => a.oid), [OID.contentType, OID.signingTime, OID.cmsAlgorithmProtection, OID.messageDigest]);
  assert.equal(lerData(pje.atributos[1].valores[0]).toISOString(), '2026-01-02T03:04:05.000Z');
  // after 2049 the signing time is a GeneralizedTime
  const tarde = await atributosDe(PERFIS.pjeoffice, new Date('2051-06-07T08:09:10Z'));
  assert.equal(tarde.atributos[1].valores[0].tag, 0x18);
  assert.equal(lerData(tarde.atributos[1].valores[0]).toISOString(), '2051-06-07T08:09:10.000Z');

  const serpro = await atributosDe(PERFIS.serproAnexado);
  const protecao = serpro.atributos.find((a) => a.oid === OID.cmsAlgorithmProtection);
  assert.equal(hex(bruto(filhos(protecao.valores[0])[0])), hex(seq(oid(OID.sha256))));
  assert.equal(hex(bruto(filhos(protecao.valores[0])[1])), hex(tlv(0xa1, concat(oid(OID.sha256WithRSA), Uint8Array.of(5, 0)))));
  // every attribute with a one-octet length comes before the long ones
  const comprimentos = serpro.atributos.map((a) => a.bruto[1]);
  assert.deepEqual(comprimentos, [...comprimentos].sort((x, y) => (x >= 0x80) - (y >= 0x80) || 0));
  assert.ok(comprimentos.some((l) => l >= 0x80));
  const politica = serpro.atributos.find((a) => a.oid === OID.sigPolicyId);
  assert.equal(hex(bruto(politica.valores[0])), hex(seq(
    oid(POLITICA.oid), seq(seq(oid(OID.sha256)), octet(deHex(POLITICA.hashHex))),
    seq(seq(oid(OID.spUri), tlv(0x16, utf8(POLITICA.uri))))),
  ));

  const certV2 = async (hash) => {
    const [a] = await montarAtributos({ opcoes: { ...PERFIS.pades384, hash, atributos: ['signingCertificateV2'] }, resumo: new Uint8Array(32), assinador: signer });
    return filhos(filhos(filhos(filhos(ler(a))[1])[0])[0])[0]; // ESSCertIDv2
  };
  const cert = signer.certificado;
  const v256 = filhos(await certV2('SHA-256'));
  assert.equal(v256[0].tag, 0x04);
  assert.ok(igual(conteudo(v256[0]), await resumir('SHA-256', cert.der)));
  assert.equal(hex(bruto(v256[1])), hex(seq(seq(tlv(0xa4, cert.issuerDer)), inteiro(cert.serial))));
  const v512 = filhos(await certV2('SHA-512'));
  assert.equal(hex(bruto(v512[0])), hex(seq(oid(OID.sha512))));
  assert.ok(igual(conteudo(v512[1]), await resumir('SHA-512', cert.der)));

  assert.deepEqual(await montarAtributos({ opcoes: { ...PERFIS.adobe, atributos: ['desconhecido', 'adbeRevocationInfo'] }, conteudo: documento, assinador: signer }),
    [seq(oid('1.2.840.113583.1.1.8'), set(seq()))]);
});

test('content pieces in the BER style', async () => {
  const falso = { certificado: lerCertificado(derDe('ecpf')), cadeia: [], assinar: async () => new Uint8Array(256) };
  const pedacos = async (bytes, opcoes) => {
    const lido = ler(await montarSignedData({ opcoes, conteudo: bytes, assinador: falso }));
    const sd = filhos(filhos(filhos(lido)[1])[0]);
    const octetos = filhos(filhos(sd[2])[1])[0];
    return [octetos.tag, octetos.tag === 0x24 ? filhos(octetos).map((p) => p.cFim - p.cIni) : octetos.cFim - octetos.cIni, sd[2].indefinido];
  };
  const doc = new Uint8Array(2500).fill(7);
  assert.deepEqual(await pedacos(doc, PERFIS.projudi), [0x24, [1000, 1000, 500], true]);
  assert.deepEqual(await pedacos(new Uint8Array(0), PERFIS.projudi), [0x24, [], true]);
  assert.deepEqual(await pedacos(doc, { ...PERFIS.projudi, estilo: 'der' }), [0x04, 2500, false]);
  assert.deepEqual(await pedacos(doc, { ...PERFIS.projudi, fragmento: 0 }), [0x04, 2500, true]);
  // BER pieces read back whole, like the DER twin
  const ber = await montarSignedData({ opcoes: PERFIS.projudi, conteudo: doc, assinador: falso });
  assert.ok(igual(lerSignedData(ber).eContent, doc));
  // a detached BER signature keeps a definite EncapsulatedContentInfo
  const destacada = ler(await montarSignedData({ opcoes: PERFIS.serproArquivo, conteudo: doc, assinador: falso }));
  const encap = filhos(filhos(filhos(destacada)[1])[0])[2];
  assert.equal(hex(bruto(encap)), hex(seq(oid(OID.data))));
});

test('the length depends only on the digest and signature lengths', async () => {
  const cert = lerCertificado(derDe('ecpf'));
  const com = (byte) => ({ certificado: cert, cadeia: [lerCertificado(derDe('intermediaria'))], assinar: async () => new Uint8Array(256).fill(byte) });
  for (const opcoes of Object.values(PERFIS)) {
    const a = await montarSignedData({ opcoes: { ...opcoes, anexado: false }, resumo: new Uint8Array(32), agora: new Date(0), assinador: com(0) });
    const b = await montarSignedData({ opcoes: { ...opcoes, anexado: false }, resumo: new Uint8Array(32).fill(0xff), agora: new Date(), assinador: com(0xff) });
    assert.equal(a.length, b.length);
  }
});

test('certificate order and chain options', async () => {
  const signer = await assinador('ecpf', 'ecpf', ['intermediaria', 'raiz']);
  const ordem = async (opcoes) => lerSignedData(await montarSignedData({ opcoes, conteudo: documento, assinador: signer })).certificadosDer;
  const [ecpf, inter, raiz] = ['ecpf', 'intermediaria', 'raiz'].map(derDe);
  const caminho = await ordem({ ...PERFIS.pjeoffice, ordemCertificados: 'caminho' });
  assert.deepEqual(caminho.map(hex), [ecpf, inter, raiz].map(hex));
  const porDer = await ordem(PERFIS.pjeoffice);
  assert.deepEqual(porDer.map(hex), [ecpf, inter, raiz].map(hex).sort());
  assert.equal((await ordem({ ...PERFIS.pjeoffice, semCadeia: true })).length, 1);
});

test('builder failures', async () => {
  const signer = await assinador('ecpf', 'ecpf', []);
  const erroDoAssinador = new ErroAssinatura('liberado', 'O certificado já foi fechado.');
  const casos = [
    ['no content and no digest', { opcoes: PERFIS.adobe, assinador: signer }, { code: 'interno', message: 'Sem conteúdo para assinar.' }],
    ['attached without content', { opcoes: PERFIS.pjeoffice, resumo: new Uint8Array(32), assinador: signer }, { code: 'interno', message: 'Assinatura anexada precisa do conteúdo.' }],
    ['policy missing', { opcoes: { ...PERFIS.serproArquivo, politica: undefined }, conteudo: documento, assinador: signer }, { code: 'perfil', message: 'Este perfil exige uma política de assinatura.' }],
    ['signer failure passes through', { opcoes: PERFIS.adobe, conteudo: documento, assinador: { ...signer, assinar: async () => { throw erroDoAssinador; } } }, erroDoAssinador],
  ];
  for (const [nome, pedido, esperado] of casos) await assert.rejects(montarSignedData(pedido), esperado, nome);
});

test('malformed SignedData is refused with formato', async () => {
  const signer = await assinador('ecpf', 'ecpf', ['intermediaria']);
  const bom = await montarSignedData({ opcoes: PERFIS.pjeoffice, conteudo: documento, assinador: signer });
  const ber = await montarSignedData({ opcoes: PERFIS.projudi, conteudo: documento, assinador: signer });
  const naoEh = 'O arquivo não é uma assinatura digital (CMS/PKCS#7 SignedData).';
  const inesperado = 'Não foi possível ler a assinatura (formato CMS/PKCS#7 inesperado).';
  const lido = lerSignedData(bom);
  const comSki = (() => {
    // the same signer identified by subjectKeyIdentifier ([0]) instead of issuer and serial
    const si = filhos(ler(lido.assinantes[0].bruto)).map(bruto);
    si[1] = tlv(0x80, Uint8Array.of(1, 2, 3));
    const sd = seq(inteiro(1), set(...lido.digestAlgorithms), seq(oid(OID.data)), set(seq(...si)));
    return seq(oid(OID.signedData), ctx(0, sd));
  })();
  const aninhado = concat(...Array(500).fill(Uint8Array.of(0x30, 0x80)), ...Array(500).fill(Uint8Array.of(0, 0)));
  const casos = [
    ['empty', new Uint8Array(0), 'Dados ASN.1 incompletos.'],
    ['truncated DER', bom.subarray(0, bom.length - 10), 'Dados ASN.1 truncados.'],
    ['truncated BER', ber.subarray(0, ber.length - 2), 'Dados ASN.1 truncados.'],
    ['wrong inner length', (() => { const c = Uint8Array.from(bom); c[c.length - 258] ^= 0x01; return c; })(), undefined],
    ['deep nesting', aninhado, 'Dados ASN.1 aninhados demais.'],
    ['enveloped data', seq(oid('1.2.840.113549.1.7.3'), ctx(0, seq())), naoEh],
    ['a certificate', derDe('ecpf'), naoEh],
    ['SignedData without signers', seq(oid(OID.signedData), ctx(0, seq(inteiro(1), set(), seq(oid(OID.data))))), inesperado],
    ['signer by key identifier', comSki, inesperado],
    ['empty ContentInfo', seq(), naoEh],
  ];
  for (const [nome, bytes, mensagem] of casos) {
    assert.throws(() => lerSignedData(bytes), (e) => e instanceof ErroAssinatura && e.code === 'formato' && (!mensagem || e.message === mensagem), nome);
  }
});

test('reading skips revocation information and tolerates no certificates', async () => {
  const signer = await assinador('ecpf', 'ecpf', []);
  const bom = await montarSignedData({ opcoes: PERFIS.pjeoffice, conteudo: documento, assinador: signer });
  const sd = filhos(filhos(filhos(ler(bom))[1])[0]).map(bruto);
  const comCrl = seq(oid(OID.signedData), ctx(0, seq(sd[0], sd[1], sd[2], sd[3], tlv(0xa1, seq()), sd[4])));
  const semCerts = seq(oid(OID.signedData), ctx(0, seq(sd[0], sd[1], sd[2], sd[4])));
  assert.equal(lerSignedData(comCrl).assinantes.length, 1);
  assert.deepEqual(lerSignedData(semCerts).certificadosDer, []);
  assert.equal(lerSignedData(semCerts).assinantes.length, 1);
  // a long-form attribute length survives into the bytes to verify
  const a = lerSignedData(bom).assinantes[0];
  assert.equal(a.atributosParaVerificar[0], 0x31);
  assert.equal(await verificarRsa(signer.certificado.spki, 'SHA-256', a.atributosParaVerificar, a.assinatura), true);
  assert.equal(lerOid(ler(oid(OID.data))), OID.data);
});
