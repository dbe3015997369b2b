import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  seq, set, oid, tlv, octet, inteiro, utcTime, ctx, utf8, deLatin1, deHex, hex, OID,
} from './der.js';
import {
  lerCertificado, identificarCertificado, ehCertificadoIcp, ehRaizIcp, verificarEmitidoPor, verificarRsa,
  classeIcp, inscricaoOab, mascararCpf, formatarCpf, formatarCnpj, mascararCnpj, nomeDoEmissor,
} from './certificado.js';
import { raizesDeTeste, tipoDaRaiz } from './raizes.js';

const pki = (nome) => readFileSync(new URL(`../fixtures/pki/${nome}.der`, import.meta.url));
const cert = (nome) => lerCertificado(pki(nome));

// ---- a tiny certificate builder for the cases the openssl fixtures don't cover
const utf8s = (texto) => tlv(0x0c, utf8(texto));
const printable = (texto) => tlv(0x13, deLatin1(texto));
const nome = (...atributos) => seq(...atributos.map(([tipo, valor]) => set(seq(oid(tipo), typeof valor === 'string' ? utf8s(valor) : valor))));
const extensao = (tipo, valor) => seq(oid(tipo), octet(valor));
const outroNome = (tipo, valor) => tlv(0xa0, [oid(tipo), ctx(0, valor)].reduce((a, b) => Uint8Array.from([...a, ...b])));
const san = (...nomes) => extensao('2.5.29.17', seq(...nomes));
const politicas = (...oids) => extensao('2.5.29.32', seq(...oids.map((o) => seq(oid(o)))));
const usoChave = (bits) => extensao('2.5.29.15', tlv(0x03, bits));
function montar({ serial = Uint8Array.of(1), subject = [['2.5.4.3', 'FULANO']], issuer = [['2.5.4.3', 'AC X']], extensoes, versao = true, aposExtensoes }) {
  const alg = seq(oid(OID.sha256WithRSA), Uint8Array.of(5, 0));
  const campos = [
    ...(versao ? [ctx(0, inteiro(2))] : []),
    inteiro(serial),
    alg,
    nome(...issuer),
    seq(utcTime(new Date('2024-01-01T00:00:00Z')), utcTime(new Date('2030-01-01T00:00:00Z'))),
    nome(...subject),
    seq(seq(oid(OID.rsaEncryption), Uint8Array.of(5, 0)), tlv(0x03, Uint8Array.of(0, 0))),
    ...(aposExtensoes ?? []),
    ...(extensoes ? [ctx(3, seq(...extensoes))] : []),
  ];
  return seq(seq(...campos), alg, tlv(0x03, Uint8Array.of(0, 1, 2, 3)));
}

test('identity of the fixture certificates', () => {
  const casos = [
    ['ecpf', {
      titular: 'FULANO DE TAL', documento: { rotulo: 'CPF', valor: '123.456.789-01', mascarado: '***.456.789-**' },
      responsavel: null, tipo: 'e-CPF A3', emissor: 'AC Teste Corvalindo v5', serie: '80112233…CCDDEEFF',
      serieCompleta: '80112233445566778899AABBCCDDEEFF', oab: 'OAB/SP nº 123456',
    }],
    ['ecnpj', {
      titular: 'EMPRESA EXEMPLO LTDA', documento: { rotulo: 'CNPJ', valor: '12.345.678/0001-90', mascarado: '**.345.678/0001-**' },
      responsavel: 'MARIA DA SILVA (CPF 987.654.321-00)', tipo: 'e-CNPJ A1', emissor: 'AC Teste Corvalindo v5', serie: '0A',
      serieCompleta: '0A', oab: null,
    }],
    ['govbr', {
      titular: 'JOÃO DA SILVA', documento: { rotulo: 'CPF', valor: '111.222.333-44', mascarado: '***.222.333-**' },
      responsavel: null, tipo: 'Certificado gov.br', emissor: 'AC Final do Governo Federal do Brasil v1', serie: '04',
      serieCompleta: '04', oab: null,
    }],
    ['raiz', {
      titular: 'Autoridade Certificadora Raiz Brasileira v5', documento: null, responsavel: null, tipo: 'Certificado ICP-Brasil',
      emissor: 'Autoridade Certificadora Raiz Brasileira v5', serie: '01', serieCompleta: '01', oab: null,
    }],
    ['vencido', {
      titular: 'CERTIFICADO VENCIDO', documento: { rotulo: 'CPF', valor: '987.654.321-00', mascarado: '***.654.321-**' },
      responsavel: null, tipo: 'e-CPF', emissor: 'AC Teste Corvalindo v5', serie: '05', serieCompleta: '05', oab: null,
    }],
    ['semassinatura', {
      titular: 'SOMENTE CIFRA', documento: null, responsavel: null, tipo: 'Certificado ICP-Brasil',
      emissor: 'AC Teste Corvalindo v5', serie: '06', serieCompleta: '06', oab: null,
    }],
    ['ec', {
      titular: 'Raiz ECDSA', documento: null, responsavel: null, tipo: '', emissor: 'Raiz ECDSA', oab: null,
    }],
  ];
  for (const [arquivo, esperado] of casos) {
    const id = identificarCertificado(cert(arquivo));
    for (const [campo, valor] of Object.entries(esperado)) {
      assert.deepEqual(id[campo], valor, `${arquivo}.${campo}`);
    }
  }
});

test('certificate fields match openssl', () => {
  const c = cert('ecpf');
  assert.equal(c.subject, 'C=BR, O=ICP-Brasil, ST=SP, L=Sao Paulo, OU=AC Teste Corvalindo v5, OU=Presencial, CN=FULANO DE TAL:12345678901');
  assert.equal(c.issuer, 'C=BR, O=ICP-Brasil, OU=Autoridade Certificadora Raiz Brasileira v5, CN=AC Teste Corvalindo v5');
  assert.equal(hex(c.serial), '80112233445566778899aabbccddeeff');
  assert.equal(c.sigAlgOid, OID.sha256WithRSA);
  assert.deepEqual(c.policies, ['2.16.76.1.2.3.10']);
  assert.deepEqual(c.otherNames.map((o) => o.oid), ['2.16.76.1.3.1', '2.16.76.1.3.6', '2.16.76.1.3.5', '2.16.76.1.4.2.1.1']);
  assert.equal(c.cpf, '12345678901');
  assert.equal(c.ca, false);
  assert.equal(c.usoAssinatura, true);
  const intermediaria = cert('intermediaria');
  assert.equal(intermediaria.ca, true);
  assert.equal(hex(c.authorityKeyId), hex(intermediaria.subjectKeyId));
  assert.equal(c.der.length, pki('ecpf').length);
  assert.equal(cert('vencido').notAfter.toISOString(), '2021-01-01T00:00:00.000Z');
  assert.equal(cert('vencido').notBefore.toISOString(), '2020-01-01T00:00:00.000Z');
  assert.equal(cert('semassinatura').usoAssinatura, false);
  // the record does not depend on the caller's buffer
  const bytes = Uint8Array.from(pki('ecnpj'));
  const lido = lerCertificado(bytes);
  bytes.fill(0);
  assert.equal(lido.cnpj, '12345678000190');
  assert.equal(lido.der[0], 0x30);
});

test('ICP root and self-signed tests', async () => {
  const raiz = cert('raiz');
  const intermediaria = cert('intermediaria');
  const ecpf = cert('ecpf');
  // the test root carries the Brazilian root's name: that alone is not enough
  assert.equal(ehRaizIcp(raiz), false);
  raizesDeTeste.aceitar(raiz.der);
  raizesDeTeste.aceitar(intermediaria.der);
  raizesDeTeste.aceitar(cert('govbr-ac').der, 'govbr');
  try {
    assert.equal(ehRaizIcp(raiz), true);
    assert.equal(ehRaizIcp(cert('govbr-ac')), false);
    assert.equal(tipoDaRaiz(cert('govbr-ac')), 'govbr');
    assert.equal(ehRaizIcp(intermediaria), false); // its hash is listed, but it is not self-signed
  } finally {
    raizesDeTeste.esquecer();
  }
  assert.equal(ehRaizIcp(raiz), false);
  assert.equal(ehCertificadoIcp(ecpf), true);
  assert.equal(ehCertificadoIcp(cert('ec')), false);
  const casos = [
    [ecpf, intermediaria, true],
    [intermediaria, raiz, true],
    [raiz, raiz, true],
    [ecpf, raiz, false],
    [cert('govbr'), cert('govbr-ac'), true],
    [cert('ec'), cert('ec'), false],
    [cert('pss'), cert('pss'), false],
  ];
  for (const [c, emissor, esperado] of casos) {
    assert.equal(await verificarEmitidoPor(c, emissor), esperado, `${c.cn} por ${emissor.cn}`);
  }
  // any bad argument answers false, never a rejection
  const ruins = [[null, raiz], [undefined, undefined], [raiz, null], [{}, raiz], [raiz, {}], [raiz, { spki: 'x' }],
    [{ ...raiz, sigAlgOid: 'constructor' }, raiz], [{ ...raiz, tbs: null }, raiz], [{ ...raiz, signature: 7 }, raiz], ['x', 'y']];
  for (const [c, emissor] of ruins) assert.equal(await verificarEmitidoPor(c, emissor), false);
  // an ArrayBuffer, as WebCrypto and fetch give bytes, reads like a Uint8Array
  const bytes = pki('ecpf');
  const doBuffer = lerCertificado(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
  assert.equal(doBuffer.cpf, ecpf.cpf);
  assert.equal(await verificarEmitidoPor(doBuffer, intermediaria), true);
  assert.equal(await verificarRsa(new Uint8Array(3), 'SHA-256', new Uint8Array(1), new Uint8Array(1)), false);
  assert.equal(await verificarRsa(cert('ec').spki, 'SHA-256', new Uint8Array(1), new Uint8Array(1)), false);
});

test('identity fields from built certificates', () => {
  const casos = [
    ['no extensions; CPF from the common name', { subject: [['2.5.4.3', 'FULANO DE TAL:12345678901']] },
      { cpf: '12345678901', cnpj: undefined, nome: 'FULANO DE TAL', ca: false, usoAssinatura: true, policies: [], otherNames: [], subjectKeyId: undefined, authorityKeyId: undefined }],
    ['CNPJ from the common name', { subject: [['2.5.4.3', 'EMPRESA:12345678000190']] }, { cnpj: '12345678000190', cpf: undefined, nome: 'EMPRESA' }],
    ['12 digits: cut from the name, no number', { subject: [['2.5.4.3', 'X:123456789012']] }, { cpf: undefined, cnpj: undefined, nome: 'X' }],
    ['10 digits stay in the name', { subject: [['2.5.4.3', 'X:1234567890']] }, { cpf: undefined, nome: 'X:1234567890' }],
    ['no common name', { subject: [['2.5.4.6', 'BR'], ['2.5.4.10', 'Org, Ltda']] }, { nome: 'C=BR, O=Org, Ltda', cn: '' }],
    ['empty common name', { subject: [['2.5.4.3', ' :12345678901']] }, { nome: 'CN= :12345678901', cpf: '12345678901' }],
    ['short CPF otherName ignored', { subject: [['2.5.4.3', 'A:12345678901']], extensoes: [san(outroNome('2.16.76.1.3.1', printable('010119801234567890')))] }, { cpf: '12345678901' }],
    ['CPF otherName of 30 characters', { subject: [['2.5.4.3', 'A:12345678901']], extensoes: [san(outroNome('2.16.76.1.3.1', printable('010119809998887776612345678901')))] }, { cpf: '99988877766' }],
    ['otherName in an OCTET STRING', { extensoes: [san(outroNome('2.16.76.1.3.3', octet(deLatin1('11222333000144\xe7'))))] }, { cnpj: '11222333000144' }],
    ['empty otherName wrapper', { extensoes: [san(tlv(0xa0, oid('2.16.76.1.3.1')))] }, { otherNames: [{ oid: '2.16.76.1.3.1', valor: '' }] }],
    ['later otherName of a type wins', { extensoes: [san(outroNome('2.16.76.1.3.2', printable(' ANA ')), outroNome('2.16.76.1.3.2', printable(' BIA ')))] }, { responsavelNome: 'BIA' }],
    ['keyUsage keyCertSign and cRLSign only', { extensoes: [usoChave(Uint8Array.of(1, 0x06))] }, { usoAssinatura: false }],
    ['keyUsage without a flag byte', { extensoes: [usoChave(Uint8Array.of(0))] }, { usoAssinatura: false }],
    ['keyUsage nonRepudiation', { extensoes: [usoChave(Uint8Array.of(6, 0x40))] }, { usoAssinatura: true }],
    ['basicConstraints false', { extensoes: [extensao('2.5.29.19', seq(Uint8Array.of(1, 1, 0)))] }, { ca: false }],
    ['basicConstraints empty', { extensoes: [extensao('2.5.29.19', seq())] }, { ca: false }],
    ['repeated extension: the later one', { extensoes: [politicas('1.2.3'), politicas('2.16.76.1.2.1.1', '1.2')] }, { policies: ['2.16.76.1.2.1.1', '1.2'] }],
    ['unknown critical extension ignored', { extensoes: [seq(oid('1.2.3.4'), Uint8Array.of(1, 1, 0xff), octet(Uint8Array.of(5, 0)))] }, { policies: [] }],
    ['no version; unique IDs skipped', { versao: false, aposExtensoes: [tlv(0x81, Uint8Array.of(0, 1)), tlv(0x82, Uint8Array.of(0, 2))], extensoes: [politicas('2.16.76.1.2.2.1')] }, { policies: ['2.16.76.1.2.2.1'] }],
    ['serial with a leading zero byte', { serial: Uint8Array.of(0, 0, 0x80, 1) }, { serial: Uint8Array.of(0x80, 1) }],
    ['BMPString and multi-valued RDN', { subject: [['2.5.4.3', tlv(0x1e, Uint8Array.of(0, 0x41, 0, 0xe7))], ['1.2.3', 'x']] }, { subject: 'CN=Aç, 1.2.3=x', cn: 'Aç' }],
  ];
  for (const [descricao, entrada, esperado] of casos) {
    const c = lerCertificado(montar(entrada));
    for (const [campo, valor] of Object.entries(esperado)) {
      const real = c[campo] instanceof Uint8Array ? Uint8Array.from(c[campo]) : c[campo];
      assert.deepEqual(real, valor, `${descricao}: ${campo}`);
    }
  }
});

test('identity texts from built certificates', () => {
  const id = (entrada) => identificarCertificado(lerCertificado(montar(entrada)));
  const icp = [['2.5.4.10', 'ICP-Brasil'], ['2.5.4.3', 'AC X']];
  const casos = [
    ['issuer GovBr beats ICP policies', { issuer: [['2.5.4.3', 'AC GOVBR']], extensoes: [politicas('2.16.76.1.2.3')] }, 'tipo', 'Certificado gov.br'],
    ['issuer gov-br any case', { issuer: [['2.5.4.10', 'gOv-bR']] }, 'tipo', 'Certificado gov.br'],
    ['e-CPF A3 from a policy with more arcs', { subject: [['2.5.4.3', 'A:12345678901']], issuer: icp, extensoes: [politicas('2.16.76.1.2.3.10')] }, 'tipo', 'e-CPF A3'],
    ['e-CPF without a class', { subject: [['2.5.4.3', 'A:12345678901']], extensoes: [politicas('2.16.76.1.2.301.1')] }, 'tipo', 'e-CPF'],
    ['ICP by the subject text', { subject: [['2.5.4.10', 'icp-brasil'], ['2.5.4.3', 'A']] }, 'tipo', 'Certificado ICP-Brasil'],
    ['not ICP', {}, 'tipo', ''],
    ['16-byte serial shortened', { serial: deHex('0102030405060708090a0b0c0d0e0f10') }, 'serie', '01020304…0D0E0F10'],
    ['10-byte serial in full', { serial: deHex('0102030405060708090a') }, 'serie', '0102030405060708090A'],
    ['both numbers: the CNPJ shows', { subject: [['2.5.4.3', 'A:12345678901']], extensoes: [san(outroNome('2.16.76.1.3.3', printable('12345678000190')))] }, 'documento', { rotulo: 'CNPJ', valor: '12.345.678/0001-90', mascarado: '**.345.678/0001-**' }],
    ['responsible name alone', { subject: [['2.5.4.3', 'E:12345678000190']], extensoes: [san(outroNome('2.16.76.1.3.2', printable('MARIA')))] }, 'responsavel', 'MARIA'],
    ['responsible CPF alone', { subject: [['2.5.4.3', 'E:12345678000190']], extensoes: [san(outroNome('2.16.76.1.3.4', printable('0101198012345678901')))] }, 'responsavel', '(CPF 123.456.789-01)'],
    ['a person has no responsible', { subject: [['2.5.4.3', 'A:12345678901']], extensoes: [san(outroNome('2.16.76.1.3.2', printable('MARIA')))] }, 'responsavel', null],
    ['OAB from a subject attribute', { subject: [['2.5.4.3', 'A'], ['2.16.76.1.4.2.1.1', 'sp/0012345']] }, 'oab', 'OAB/SP nº 12345'],
    ['OAB from OU', { subject: [['2.5.4.11', 'Inscrito na OAB'], ['2.5.4.3', 'A']] }, 'oab', 'Inscrito na OAB'],
    ['OU OABX is no OAB', { subject: [['2.5.4.11', 'OABX'], ['2.5.4.3', 'A']] }, 'oab', null],
    ['empty OAB otherName, next candidate', { subject: [['2.5.4.3', 'A'], ['2.16.76.1.4.2.1.2', 'RJ-000']], extensoes: [san(outroNome('2.16.76.1.4.2.1.1', printable('  ')))] }, 'oab', 'OAB/RJ nº 0'],
    ['issuer without CN', { issuer: [['2.5.4.10', 'Org']] }, 'emissor', 'O=Org'],
  ];
  for (const [descricao, entrada, campo, esperado] of casos) assert.deepEqual(id(entrada)[campo], esperado, descricao);
});

test('text helpers', () => {
  const oab = (valor) => inscricaoOab({ otherNames: [{ oid: '2.16.76.1.4.2.1.1', valor }], subjectRdns: [] });
  const casosOab = [
    ['123456SP', 'OAB/SP nº 123456'], ['SP 123456', 'OAB/SP nº 123456'], ['sp/0012345', 'OAB/SP nº 12345'],
    ['12345-6/SP', 'OAB: 12345-6/SP'], ['  123 - mg ', 'OAB/MG nº 123'], ['1234567890SP', 'OAB: 1234567890SP'],
    ['SP  /  42', 'OAB/SP nº 42'], ['', null],
  ];
  for (const [valor, esperado] of casosOab) assert.equal(oab(valor), esperado, valor);
  const casosClasse = [
    [['2.16.76.1.2.1'], 'A1'], [['2.16.76.1.2.4.7'], 'A4'], [['2.16.76.1.2.102.1'], 'S2'], [['2.16.76.1.2.204'], 'T4'],
    [['2.16.76.1.2.5', '2.16.76.1.2.201.3'], 'T1'], [['2.16.76.1.2.301'], ''], [['2.16.76.1.21'], ''], [[], ''],
  ];
  for (const [lista, esperado] of casosClasse) assert.equal(classeIcp(lista), esperado, lista.join());
  assert.equal(formatarCpf('12345678901'), '123.456.789-01');
  assert.equal(mascararCpf('12345678901'), '***.456.789-**');
  assert.equal(mascararCpf('1234567890'), '');
  assert.equal(mascararCpf(undefined), '');
  assert.equal(formatarCnpj('12345678000190'), '12.345.678/0001-90');
  assert.equal(formatarCnpj('123'), '');
  assert.equal(mascararCnpj('12345678000190'), '**.345.678/0001-**');
  assert.equal(nomeDoEmissor('C=BR, O=X, CN=AC Y, OU=Z'), 'AC Y');
  assert.equal(nomeDoEmissor('O=XCN=Q, C=BR'), 'O=XCN=Q, C=BR');
  assert.equal(nomeDoEmissor('CN=Primeira, CN=Segunda'), 'Primeira');
});

// the built certificate with the 'Z' of its notBefore replaced by 'X'
function comDataInvalida() {
  const bytes = montar({});
  const pos = hex(bytes).indexOf(hex(deLatin1('240101000000Z'))) / 2;
  bytes[pos + 12] = 0x58;
  return bytes;
}

test('bytes that are no certificate are refused with formato', () => {
  const bom = pki('ecpf');
  const casos = [
    ['PEM text', utf8('-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n'), undefined],
    ['truncated', bom.subarray(0, 500), 'Dados ASN.1 truncados.'],
    ['empty', new Uint8Array(0), 'Dados ASN.1 incompletos.'],
    ['a lone SEQUENCE', Uint8Array.of(0x30, 0), 'Não foi possível ler o certificado (formato inesperado).'],
    ['malformed extension', montar({ extensoes: [extensao('2.5.29.32', seq(inteiro(1)))] }), 'Não foi possível ler o certificado (formato inesperado).'],
    ['extension value not an OCTET STRING', montar({ extensoes: [seq(oid('2.5.29.15'), Uint8Array.of(5, 0))] }), 'Não foi possível ler o certificado (formato inesperado).'],
    ['bad validity date', comDataInvalida(), 'Data inválida no certificado.'],
  ];
  for (const [descricao, bytes, mensagem] of casos) {
    assert.throws(() => lerCertificado(bytes), (e) => e.name === 'ErroAssinatura' && e.code === 'formato' && (!mensagem || e.message === mensagem), descricao);
  }
  // trailing bytes after the certificate are not part of it
  const comSobra = lerCertificado(Uint8Array.from([...bom, 1, 2, 3]));
  assert.equal(comSobra.der.length, bom.length);
});
