import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createCipheriv, pbkdf2Sync } from 'node:crypto';
import { join } from 'node:path';
import { ErroAssinatura, OID, ler, filhos, bruto, conteudo, lerOid, concat, seq, set, octet, ctx, inteiro, oid, nulo, tlv, deHex, utf8, hex, igual } from './der.js';
import { abrirPfx, lerPfx, derivarPkcs12, decifrarPbe, senhaBmp, PARAMETROS_KDF, OIDS_PKCS12, LIMITES } from './pfx.js';
import { criarOficina, autenticadosDe, comMacData, juntarPfx, montarPfx } from '../fixtures/pfx-openssl.js';

const oficina = criarOficina();
after(() => oficina.fechar());

const derDe = (nome) => new Uint8Array(readFileSync(new URL(`../fixtures/pki/${nome}.der`, import.meta.url)));
const SENHA = 'segredo';
// the holder's issuers in a shuffled order, with an unrelated certificate that must be dropped
const OUTROS = ['raiz', 'govbr', 'intermediaria'];
const documento = utf8('Procuração ad judicia — outorgante e outorgado.\n'.repeat(40));

const MSG = {
  senha: 'Senha incorreta, ou o arquivo de certificado está danificado.',
  senhaCifra: 'Senha incorreta ou arquivo de certificado danificado.',
  naoEhPfx: 'Este arquivo não parece ser um certificado digital (.pfx ou .p12).',
  iteracoes: 'O arquivo de certificado pede um número de iterações grande demais.',
};

function falha(code, message) {
  return (e) => {
    assert.ok(e instanceof ErroAssinatura, e?.stack);
    assert.equal(e.code, code);
    if (message !== undefined) assert.equal(e.message, message);
    return true;
  };
}

function modificar(bytes, posicao, funcao) {
  const copia = Uint8Array.from(bytes);
  copia[posicao] = funcao(copia[posicao]);
  return copia;
}

// Replaces every occurrence of one byte sequence by another of the same length.
function trocar(bytes, de, para) {
  const copia = Uint8Array.from(bytes);
  let trocas = 0;
  for (let i = 0; i + de.length <= copia.length; i++) {
    if (igual(copia.subarray(i, i + de.length), de)) {
      copia.set(para, i);
      trocas++;
    }
  }
  assert.ok(trocas > 0, `${hex(de)} não encontrado`);
  return copia;
}

// Where the last byte of the encrypted key lies in the file: a change there
// fails the key's decryption (its padding) and nothing else.
function fimDaChaveCifrada(pfx) {
  for (const info of filhos(ler(autenticadosDe(pfx)))) {
    const [tipo, envelope] = filhos(info);
    if (lerOid(tipo) !== OID.data) continue;
    for (const bolsa of filhos(ler(conteudo(filhos(envelope)[0])))) {
      const [id, valor] = filhos(bolsa);
      if (lerOid(id) !== OIDS_PKCS12.shroudedKeyBag) continue;
      const cifrado = conteudo(filhos(filhos(valor)[0])[1]);
      return cifrado.byteOffset - pfx.byteOffset + cifrado.length - 1;
    }
  }
  throw new Error('sem chave cifrada');
}

function noDoMac(pfx) {
  const [digestInfo, sal, iteracoes] = filhos(filhos(ler(pfx))[2]);
  return { digest: filhos(digestInfo)[1], sal, iteracoes };
}

test('three files opened at once as the first work of the process', async () => {
  const arquivos = [oficina.pfx({ outros: OUTROS }), oficina.pfx({ args: ['-legacy'] }), oficina.pfx({ chave: 'ecnpj', certificado: 'ecnpj' })];
  const assinadores = await Promise.all(arquivos.map((a) => abrirPfx(a, SENHA)));
  assert.deepEqual(assinadores.map((a) => a.certificado.cn), ['FULANO DE TAL:12345678901', 'FULANO DE TAL:12345678901', 'EMPRESA EXEMPLO LTDA:12345678000190']);
  const assinaturas = await Promise.all(assinadores.map((a) => a.assinar(documento, 'SHA-256')));
  assert.ok(oficina.verificaAssinatura('ecnpj', documento, assinaturas[2], 'SHA-256'));
});

test('every openssl variant opens and its key signs what openssl verifies', async () => {
  const casos = [ // [name, openssl options, password, lines of `openssl pkcs12 -info`]
    ['PBES2 AES-256, PBKDF2 SHA-256, SHA-256 MAC', [], SENHA, ['MAC: sha256', 'PKCS7 Encrypted data: PBES2, PBKDF2, AES-256-CBC', 'Shrouded Keybag: PBES2, PBKDF2, AES-256-CBC']],
    ['legacy: RC2-40 certificates, three-key 3DES key, SHA-1 MAC', ['-legacy'], SENHA, ['MAC: sha1', 'PKCS7 Encrypted data: pbeWithSHA1And40BitRC2-CBC', 'Shrouded Keybag: pbeWithSHA1And3-KeyTripleDES-CBC']],
    ['RC2-128', ['-legacy', '-certpbe', 'PBE-SHA1-RC2-128', '-keypbe', 'PBE-SHA1-RC2-128'], SENHA, ['PKCS7 Encrypted data: pbeWithSHA1And128BitRC2-CBC', 'Shrouded Keybag: pbeWithSHA1And128BitRC2-CBC']],
    ['two-key 3DES', ['-legacy', '-certpbe', 'PBE-SHA1-2DES', '-keypbe', 'PBE-SHA1-2DES'], SENHA, ['PKCS7 Encrypted data: pbeWithSHA1And2-KeyTripleDES-CBC', 'Shrouded Keybag: pbeWithSHA1And2-KeyTripleDES-CBC']],
    ['three-key 3DES with a SHA-256 MAC', ['-certpbe', 'PBE-SHA1-3DES', '-keypbe', 'PBE-SHA1-3DES'], SENHA, ['MAC: sha256', 'PKCS7 Encrypted data: pbeWithSHA1And3-KeyTripleDES-CBC']],
    ['PBES2 DES-EDE3 key, AES-128 certificates, SHA-384 MAC', ['-keypbe', 'des-ede3-cbc', '-certpbe', 'aes-128-cbc', '-macalg', 'sha384'], SENHA, ['MAC: sha384', 'PKCS7 Encrypted data: PBES2, PBKDF2, AES-128-CBC', 'Shrouded Keybag: PBES2, PBKDF2, DES-EDE3-CBC']],
    ['SHA-512 MAC', ['-macalg', 'sha512'], SENHA, ['MAC: sha512']],
    ['no MAC', ['-nomac'], SENHA, ['Warning: MAC is absent!', 'Shrouded Keybag: PBES2']],
    ['plain key bag and certificates', ['-keypbe', 'NONE', '-certpbe', 'NONE'], SENHA, ['Key bag']],
    ['non-ASCII password, PBES2', [], 'Sênha€ção 𝄞', ['PKCS7 Encrypted data: PBES2']],
    ['non-ASCII password, legacy', ['-legacy'], 'Sênha€ção 𝄞', ['Shrouded Keybag: pbeWithSHA1And3-KeyTripleDES-CBC']],
    ['empty password', [], '', ['MAC: sha256']],
    ['empty password, legacy', ['-legacy'], '', ['MAC: sha1']],
    ['empty password, legacy, no MAC', ['-legacy', '-nomac'], '', ['Warning: MAC is absent!', 'Shrouded Keybag: pbeWithSHA1And3-KeyTripleDES-CBC']],
  ];
  const hashes = ['SHA-1', 'SHA-256', 'SHA-384', 'SHA-512'];
  for (const [i, [nome, args, senha, linhas]] of casos.entries()) {
    const pfx = oficina.pfx({ outros: OUTROS, senha, args });
    const info = oficina.info(pfx, senha);
    for (const linha of linhas) assert.ok(info.some((l) => l.startsWith(linha)), `${nome}: ${linha} ∉ ${info.join(' | ')}`);
    const assinador = await abrirPfx(pfx, senha);
    assert.ok(igual(assinador.certificado.der, derDe('ecpf')), nome);
    assert.deepEqual(assinador.cadeia.map((c) => hex(c.der)), [derDe('intermediaria'), derDe('raiz')].map(hex), nome);
    assert.equal(assinador.tamanhoAssinatura, 256, nome);
    assert.equal(assinador.origem, 'Arquivo .pfx/.p12 (A1)', nome);
    assert.equal(assinador.avisoLote, undefined, nome);
    const hash = hashes[i % hashes.length];
    const assinatura = await assinador.assinar(documento, hash);
    assert.equal(assinatura.length, 256, nome);
    assert.ok(oficina.verificaAssinatura('ecpf', documento, assinatura, hash), `${nome}: ${hash}`);
    if (!args.includes('-nomac')) await assert.rejects(abrirPfx(pfx, senha ? `${senha}x` : 'x'), falha('senha', MSG.senha), nome);
  }
});

test('signer: every digest, unknown digest, release', async () => {
  const assinador = await abrirPfx(oficina.pfx(), SENHA);
  for (const hash of ['SHA-1', 'SHA-256', 'SHA-384', 'SHA-512']) {
    assert.ok(oficina.verificaAssinatura('ecpf', documento, await assinador.assinar(documento, hash), hash), hash);
  }
  for (const nome of ['SHA-224', 'sha256', 'MD5', 'toString']) {
    await assert.rejects(assinador.assinar(documento, nome), falha('alg', `Algoritmo de resumo não suportado: ${nome}`));
  }
  assert.deepEqual(assinador.cadeia, []); // no issuer in the file
  assinador.liberar();
  assinador.liberar();
  await assert.rejects(assinador.assinar(documento, 'SHA-256'), falha('liberado', 'O certificado já foi fechado.'));
});

test('the chain runs from the holder upwards, whatever the file order', async () => {
  const [ecpf, inter, raiz] = ['ecpf', 'intermediaria', 'raiz'].map((n) => hex(derDe(n)));
  const casos = [
    [['intermediaria', 'raiz'], [inter, raiz]],
    [['raiz', 'govbr-ac', 'govbr', 'intermediaria'], [inter, raiz]],
    [['intermediaria'], [inter]],
    [['raiz'], []], // the issuer is missing: the root alone is not on the path
  ];
  for (const [outros, esperado] of casos) {
    const assinador = await abrirPfx(oficina.pfx({ outros }), SENHA);
    assert.equal(hex(assinador.certificado.der), ecpf);
    assert.deepEqual(assinador.cadeia.map((c) => hex(c.der)), esperado, outros.join());
  }
  // the holder listed after its issuers in the file
  const primeiroAsCas = juntarPfx(oficina.pfx({ chave: null, certificado: 'raiz', outros: ['intermediaria'], args: ['-nokeys', '-nomac'] }), oficina.pfx({ outros: [], args: ['-nomac'] }));
  const assinador = await abrirPfx(primeiroAsCas, SENHA);
  assert.equal(hex(assinador.certificado.der), ecpf);
  assert.deepEqual(assinador.cadeia.map((c) => hex(c.der)), [inter, raiz]);
  // a self-signed holder has no chain
  const chave = join(oficina.pasta, 'propria.key');
  const cert = join(oficina.pasta, 'propria.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:1024', '-nodes', '-keyout', chave, '-subj', '/CN=Certificado Proprio', '-days', '30', '-out', cert], { stdio: 'ignore' });
  const proprio = await abrirPfx(oficina.pfx({ chave, certificado: cert, outros: ['raiz', 'intermediaria'] }), SENHA);
  assert.equal(proprio.certificado.cn, 'Certificado Proprio');
  assert.deepEqual(proprio.cadeia, []);
  assert.equal(proprio.tamanhoAssinatura, 128);
});

test('empty password: a MAC from no bytes or from the two-byte terminator', async () => {
  const pfx = oficina.pfx({ senha: '' });
  const candidatos = [['no bytes', new Uint8Array(0)], ['two zero bytes', new Uint8Array(2)]];
  for (const [nome, bytes] of candidatos) {
    for (const digest of ['sha1', 'sha512']) {
      const assinador = await abrirPfx(oficina.remacar(pfx, bytes, digest), '');
      assert.equal(assinador.certificado.cn, 'FULANO DE TAL:12345678901', `${nome} ${digest}`);
    }
  }
  // a MAC made from another password is refused before anything is decrypted
  await assert.rejects(abrirPfx(oficina.remacar(pfx, senhaBmp('outra')), ''), falha('senha', MSG.senha));
  // a MAC from no bytes does not stand for a non-empty password
  await assert.rejects(abrirPfx(oficina.remacar(oficina.pfx(), new Uint8Array(0)), SENHA), falha('senha', MSG.senha));
});

test('a damaged MAC is refused before any decryption', async () => {
  const pfx = oficina.pfx({ args: ['-legacy'] });
  const { digest } = noDoMac(pfx);
  const macDanificado = modificar(pfx, digest.cIni, (b) => b ^ 1);
  await assert.rejects(abrirPfx(macDanificado, SENHA), falha('senha', MSG.senha));
  // the content damaged as well: triple DES would answer without the comma, the MAC answers first
  const ambos = modificar(macDanificado, fimDaChaveCifrada(pfx), (b) => b ^ 0x55);
  await assert.rejects(abrirPfx(ambos, SENHA), falha('senha', MSG.senha));
  // the same damage without a MAC reaches the cipher
  await assert.rejects(abrirPfx(comMacData(ambos), SENHA), falha('senha', MSG.senhaCifra));
});

test('several keys and certificates: the first key is used, the second never decrypted', async () => {
  const primeiro = oficina.pfx({ outros: ['intermediaria', 'raiz'], args: ['-nomac'] });
  const segundoSo = oficina.pfx({ chave: 'ecnpj', certificado: null, args: ['-nocerts', '-nomac'] });
  const segundoCert = oficina.pfx({ chave: null, certificado: 'ecnpj', args: ['-nokeys', '-nomac'] });
  // damage the last block of the second key so that decrypting it fails: a
  // damaged last block still ends in valid padding about once in 256
  // (openssl draws a new salt and IV each run), and another damage is
  // tried then
  let segundoDanificado = null;
  for (let mascara = 0xff; !segundoDanificado; mascara--) {
    const danificado = modificar(segundoSo, fimDaChaveCifrada(segundoSo), (b) => b ^ mascara);
    if (await abrirPfx(juntarPfx(danificado, segundoCert), SENHA).then(() => false, () => true)) segundoDanificado = danificado;
  }
  await assert.rejects(abrirPfx(juntarPfx(segundoDanificado, segundoCert), SENHA), falha('senha'));
  const junto = juntarPfx(primeiro, segundoDanificado, segundoCert);
  const conteudoLido = await lerPfx(junto, SENHA);
  assert.deepEqual(conteudoLido.certificados.map((c) => c.cn), ['FULANO DE TAL:12345678901', 'AC Teste Corvalindo v5', 'Autoridade Certificadora Raiz Brasileira v5', 'EMPRESA EXEMPLO LTDA:12345678000190']);
  const assinador = await abrirPfx(junto, SENHA);
  assert.equal(assinador.certificado.cn, 'FULANO DE TAL:12345678901');
  assert.equal(assinador.cadeia.length, 2);
  // with a MAC over the joined file (made by openssl) it opens the same way
  assert.equal((await abrirPfx(oficina.remacar(junto, senhaBmp(SENHA), 'sha1'), SENHA)).certificado.cn, 'FULANO DE TAL:12345678901');
});

test('key and certificates that do not fit', async () => {
  const ec = join(oficina.pasta, 'ec.key');
  const ecCert = join(oficina.pasta, 'ec.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes', '-keyout', ec, '-subj', '/CN=Chave EC', '-days', '30', '-out', ecCert], { stdio: 'ignore' });
  const soChave = (chave) => oficina.pfx({ chave, certificado: null, args: ['-nocerts', '-nomac'] });
  const soCerts = (certificado, outros = []) => oficina.pfx({ chave: null, certificado, outros, args: ['-nokeys', '-nomac'] });
  const casos = [
    ['certificates only', oficina.pfx({ chave: null, certificado: 'ecpf', outros: ['intermediaria'], args: ['-nokeys'] }), 'sem-chave', 'O arquivo não contém chave privada. Escolha o arquivo .pfx/.p12 do certificado (e não só o .cer).'],
    ['key only', oficina.pfx({ certificado: null, args: ['-nocerts'] }), 'sem-cert', 'O arquivo não contém o certificado.'],
    ['an ECDSA key', oficina.pfx({ chave: ec, certificado: ecCert }), 'alg', 'Este certificado não usa chave RSA. Por enquanto só há suporte a certificados RSA (o padrão do ICP-Brasil A1).'],
    ['a key that matches no certificate', juntarPfx(soChave('ecpf'), soCerts('ecnpj', ['intermediaria'])), 'chave', 'A chave privada do arquivo não corresponde a nenhum certificado dele.'],
    ['the key and only CA certificates', juntarPfx(soChave('ecpf'), soCerts('raiz', ['intermediaria'])), 'chave', 'A chave privada do arquivo não corresponde a nenhum certificado dele.'],
  ];
  for (const [nome, pfx, code, message] of casos) await assert.rejects(abrirPfx(pfx, SENHA), falha(code, message), nome);
});

test('schemes and structures the reader does not take', async () => {
  const semMac = oficina.pfx({ args: ['-nomac'] });
  const pkcs12Sha256 = oid(OIDS_PKCS12.hmacSha256);
  const oidCamellia = '1.2.392.200011.61.1.1.1.4';
  const soCertificados = oficina.pfx({ chave: null, certificado: 'ecpf', args: ['-nokeys', '-nomac'] });
  const bolsaChave = seq(oid(OIDS_PKCS12.keyBag), ctx(0, seq(inteiro(0), seq(oid(OID.rsaEncryption), nulo()), octet(nulo()))));
  const chaveRuim = seq(oid(OID.data), ctx(0, octet(seq(bolsaChave))));
  const casos = [
    ['MAC with MD5', oficina.pfx({ args: ['-macalg', 'md5'] }), 'formato', 'Algoritmo de verificação do certificado não suportado.'],
    ['key under RC4', oficina.pfx({ args: ['-legacy', '-keypbe', 'PBE-SHA1-RC4-128'] }), 'formato', 'Este arquivo de certificado usa uma proteção que o programa ainda não lê (1.2.840.113549.1.12.1.1).'],
    ['key under Camellia', oficina.pfx({ args: ['-keypbe', 'camellia-256-cbc'] }), 'formato', `Cifra do certificado não suportada (${oidCamellia}).`],
    ['PBKDF2 with HMAC-SHA-224', trocar(semMac, pkcs12Sha256, oid('1.2.840.113549.2.8')), 'formato', 'PRF do PBKDF2 não suportada no certificado.'],
    ['PBES2 without PBKDF2', trocar(semMac, oid(OIDS_PKCS12.pbkdf2), oid('1.2.840.113549.1.5.14')), 'formato', 'Função de derivação de chave não suportada no certificado.'],
    ['public-key integrity', seq(inteiro(3), seq(oid(OID.signedData), ctx(0, seq()))), 'formato', 'Este arquivo de certificado não é do tipo suportado (protegido por chave pública).'],
    ['a certificate', derDe('ecpf'), 'formato', MSG.naoEhPfx],
    ['text', utf8('-----BEGIN CERTIFICATE-----\nMIIB\n'), 'formato', MSG.naoEhPfx],
    ['empty', new Uint8Array(0), 'formato', MSG.naoEhPfx],
    ['an AuthenticatedSafe that is not a sequence', montarPfx(octet(Uint8Array.of(1, 2, 3))), 'formato', 'Não foi possível ler o conteúdo do certificado (formato inesperado).'],
    ['a key bag that is not a key', montarPfx(seq(chaveRuim, ...filhos(ler(autenticadosDe(soCertificados))).map(bruto))), 'formato', 'Chave privada em formato inesperado.'],
  ];
  for (const [nome, pfx, code, message] of casos) await assert.rejects(abrirPfx(pfx, SENHA), falha(code, message), nome);
});

// An encryptedData ContentInfo under `algoritmo` holding junk: only the
// parameters are ever looked at when they are refused.
function parteCifrada(algoritmo) {
  const eci = seq(oid(OID.data), algoritmo, tlv(0x80, new Uint8Array(64)));
  return seq(oid(OIDS_PKCS12.encryptedData), ctx(0, seq(inteiro(0), eci)));
}
const comCifrado = (algoritmo) => montarPfx(seq(parteCifrada(algoritmo)));

test('hostile files fail fast', async () => {
  const pfx = oficina.pfx();
  const { digest, sal } = noDoMac(pfx);
  const macCom = (iteracoes) => comMacData(pfx, seq(seq(seq(oid(OID.sha256), nulo()), octet(conteudo(digest))), octet(conteudo(sal)), iteracoes));
  const enorme = tlv(0x02, concat(Uint8Array.of(0x7f), new Uint8Array(100_000).fill(0xff)));
  const sal8 = octet(new Uint8Array(8));
  const pbkdf2 = (iteracoes) => seq(oid(OIDS_PKCS12.pbes2), seq(seq(oid(OIDS_PKCS12.pbkdf2), seq(sal8, iteracoes)), seq(oid(OIDS_PKCS12.aes256), octet(new Uint8Array(16)))));
  const muitasBolsas = montarPfx(seq(seq(oid(OID.data), ctx(0, octet(seq(...Array(LIMITES.itens + 1).fill(seq(oid('1.2.3'), ctx(0, nulo())))))))));
  const aninhado = concat(...Array(5000).fill(Uint8Array.of(0x30, 0x80)));
  const casos = [
    ['MAC iterations one past the limit', macCom(inteiro(LIMITES.iteracoes + 1)), MSG.iteracoes],
    ['MAC iterations 2^31 - 1', macCom(inteiro(2 ** 31 - 1)), MSG.iteracoes],
    ['MAC iterations of 100,000 bytes', macCom(enorme), MSG.iteracoes],
    ['PKCS#12 PBE iterations', comCifrado(seq(oid(OIDS_PKCS12.pbe3des), seq(sal8, inteiro(2 ** 40)))), MSG.iteracoes],
    ['PBKDF2 iterations', comCifrado(pbkdf2(inteiro(0xffffffff))), MSG.iteracoes],
    ['PBKDF2 key length of 2^31', comCifrado(seq(oid(OIDS_PKCS12.pbes2), seq(seq(oid(OIDS_PKCS12.pbkdf2), seq(sal8, inteiro(1), inteiro(2 ** 31))), seq(oid(OIDS_PKCS12.aes256), octet(new Uint8Array(16)))))), 'Não foi possível ler o conteúdo do certificado (formato inesperado).'],
    ['too many bags', muitasBolsas, 'O arquivo de certificado tem itens demais.'],
    ['too many encrypted parts', montarPfx(seq(...Array(LIMITES.partesCifradas + 1).fill(parteCifrada(seq(oid(OIDS_PKCS12.pbe3des), seq(sal8, inteiro(LIMITES.iteracoes))))))), 'O arquivo de certificado tem itens demais.'],
    ['nested too deep', aninhado, MSG.naoEhPfx],
    ['larger than any certificate file', concat(pfx, new Uint8Array(LIMITES.arquivo)), 'O arquivo é grande demais para ser um certificado digital (.pfx ou .p12).'],
  ];
  for (const [nome, bytes, message] of casos) await assert.rejects(abrirPfx(bytes, SENHA), falha('formato', message), nome);
  // cut anywhere: the outer element is incomplete
  for (let corte = 0; corte < pfx.length; corte += 61) {
    await assert.rejects(abrirPfx(pfx.subarray(0, corte), SENHA), falha('formato', MSG.naoEhPfx), `corte ${corte}`);
  }
});

// a fixed seed keeps every run the same
function sorteador(semente) {
  let s = semente;
  return () => (s = (s * 1103515245 + 12345) & 0x7fffffff) / 0x80000000;
}

test('damaged files only ever fail with ErroAssinatura', async () => {
  const sorte = sorteador(20261214);
  const originais = [oficina.pfx({ outros: ['intermediaria'] }), oficina.pfx({ args: ['-legacy', '-nomac'] }), oficina.pfx({ args: ['-keypbe', 'des-ede3-cbc', '-nomac'] })];
  for (const original of originais) {
    for (let i = 0; i < 80; i++) {
      const copia = Uint8Array.from(original);
      for (let n = 1 + Math.floor(sorte() * 3); n > 0; n--) copia[Math.floor(sorte() * copia.length)] = Math.floor(sorte() * 256);
      try {
        await abrirPfx(copia, SENHA);
      } catch (e) {
        assert.ok(e instanceof ErroAssinatura, e?.stack);
      }
    }
  }
});

test('the PKCS#12 derivation agrees with openssl', () => {
  const casos = [ // [digest, password bytes, salt, iterations, id, length]
    ['sha1', senhaBmp('segredo'), deHex('0102030405060708'), 2048, 1, 24],
    ['sha1', senhaBmp('segredo'), deHex('0102030405060708'), 2048, 2, 8],
    ['sha1', senhaBmp('Sênha𝄞'), deHex('ff'.repeat(20)), 1, 1, 5],
    ['sha1', new Uint8Array(0), deHex('0a0b0c0d0e0f1011'), 100, 3, 20],
    ['sha256', new Uint8Array(2), deHex('0a0b0c0d0e0f1011'), 1000, 3, 32],
    ['sha384', senhaBmp('x'.repeat(70)), deHex('aa'.repeat(130)), 3, 1, 100],
    ['sha512', senhaBmp('segredo'), deHex('0102'), 7, 3, 64],
  ];
  const porNome = { sha1: OID.sha1, sha256: OID.sha256, sha384: OID.sha384, sha512: OID.sha512 };
  for (const [digest, senha, sal, iteracoes, id, tamanho] of casos) {
    const nosso = derivarPkcs12(PARAMETROS_KDF[porNome[digest]], senha, sal, iteracoes, id, tamanho);
    assert.equal(hex(nosso), hex(oficina.kdfPkcs12(digest, senha, sal, iteracoes, id, tamanho)), `${digest} ${iteracoes} ${id} ${tamanho}`);
  }
  assert.equal(hex(senhaBmp('A𝄞')), '0041d834dd1e0000');
  assert.equal(hex(senhaBmp('')), '');
});

test('PBES2 with every PBKDF2 digest, empty password included, agrees with node:crypto', async () => {
  const prfs = { 'SHA-1': [OIDS_PKCS12.hmacSha1, 'sha1'], 'SHA-256': [OIDS_PKCS12.hmacSha256, 'sha256'], 'SHA-384': [OIDS_PKCS12.hmacSha384, 'sha384'], 'SHA-512': [OIDS_PKCS12.hmacSha512, 'sha512'] };
  const sal = deHex('0011223344556677');
  const iv = deHex('000102030405060708090a0b0c0d0e0f');
  const claro = utf8('conteúdo cifrado de teste');
  for (const [nome, [oidPrf, digest]] of Object.entries(prfs)) {
    for (const senha of ['', 'segredo']) {
      const chave = pbkdf2Sync(senha, sal, 1000, 32, digest);
      const cifra = createCipheriv('aes-256-cbc', chave, iv);
      const cifrado = new Uint8Array(Buffer.concat([cifra.update(claro), cifra.final()]));
      const algoritmo = ler(seq(oid(OIDS_PKCS12.pbes2), seq(
        seq(oid(OIDS_PKCS12.pbkdf2), seq(octet(sal), inteiro(1000), seq(oid(oidPrf), nulo()))),
        seq(oid(OIDS_PKCS12.aes256), octet(iv)),
      )));
      assert.equal(hex(await decifrarPbe(algoritmo, cifrado, senha, new Uint8Array(0))), hex(claro), `${nome} '${senha}'`);
    }
  }
});

test('without WebCrypto nothing is attempted', async () => {
  const original = Object.getOwnPropertyDescriptor(globalThis, 'crypto');
  Object.defineProperty(globalThis, 'crypto', { value: {}, configurable: true });
  try {
    await assert.rejects(abrirPfx(oficina.pfx(), SENHA), falha('sem-webcrypto', 'Este ambiente não oferece criptografia segura (WebCrypto).'));
  } finally {
    Object.defineProperty(globalThis, 'crypto', original);
  }
});

test('bags and contents of other types are skipped', async () => {
  // a CRL bag and an unknown ContentInfo type between the real ones
  const pfx = oficina.pfx({ outros: ['intermediaria'], args: ['-nomac'] });
  const infos = filhos(ler(autenticadosDe(pfx))).map(bruto);
  const crl = seq(oid(OID.data), ctx(0, octet(seq(seq(oid('1.2.840.113549.1.12.10.1.4'), ctx(0, seq(oid('1.2.840.113549.1.9.23.1'), ctx(0, octet(new Uint8Array(3))))), set())))));
  const envelopado = seq(oid('1.2.840.113549.1.7.3'), ctx(0, seq()));
  const assinador = await abrirPfx(montarPfx(seq(crl, infos[0], envelopado, ...infos.slice(1))), SENHA);
  assert.equal(assinador.certificado.cn, 'FULANO DE TAL:12345678901');
});

test('a file exported by an NSS store (BER, indefinite lengths, constructed OCTET STRING) opens and signs', async () => {
  const p12 = new Uint8Array(readFileSync(new URL('../fixtures/pki/nss-exportado.p12', import.meta.url)));
  assert.deepEqual([p12[1], ler(p12).indefinido], [0x80, true]); // as gerar-p12-nss.sh checks with openssl asn1parse
  const assinador = await abrirPfx(p12, SENHA);
  assert.equal(hex(assinador.certificado.der), hex(derDe('ecpf')));
  assert.deepEqual(assinador.cadeia.map((c) => hex(c.der)), ['intermediaria', 'raiz'].map((n) => hex(derDe(n))));
  assert.ok(oficina.verificaAssinatura('ecpf', documento, await assinador.assinar(documento, 'SHA-256'), 'SHA-256'));
  await assert.rejects(abrirPfx(p12, 'outra'), falha('senha', MSG.senha));
  assinador.liberar();
});
