// PKCS#12 (.pfx, .p12) reader and the software signer made from it. The file
// is read on the page: its integrity MAC is checked with the password before
// anything is decrypted, the encrypted parts are opened (PBES2 of RFC 8018,
// PKCS#12 PBE of RFC 7292), and the RSA key goes to the web view's
// cryptography interface as non-extractable signing keys.
//
// The PKCS#12 key derivation repeats a digest up to hundreds of thousands of
// times; awaiting the platform's digest for each round takes tens of seconds,
// so that loop runs on a synchronous digest of @noble/hashes. PBKDF2, HMAC,
// AES and the RSA signature come from the platform.

import { sha1 } from '@noble/hashes/legacy.js';
import { sha256, sha384, sha512 } from '@noble/hashes/sha2.js';
import {
  ErroAssinatura, OID, concat, igual, utf8, zerar, ler, filhos, bruto, conteudo, lerOid, inteiroBytes,
} from './der.js';
import { lerCertificado } from './certificado.js';
import { decifrar3desCbc, decifrarRc2Cbc } from './cifras-legadas.js';
import { erroLiberado } from './perfis.js';

/** The identifiers this reader recognises. */
export const OIDS_PKCS12 = Object.freeze({
  keyBag: '1.2.840.113549.1.12.10.1.1',
  shroudedKeyBag: '1.2.840.113549.1.12.10.1.2',
  certBag: '1.2.840.113549.1.12.10.1.3',
  x509Cert: '1.2.840.113549.1.9.22.1',
  data: '1.2.840.113549.1.7.1',
  encryptedData: '1.2.840.113549.1.7.6',
  pbes2: '1.2.840.113549.1.5.13',
  pbkdf2: '1.2.840.113549.1.5.12',
  pbe3des: '1.2.840.113549.1.12.1.3',
  pbe3des2: '1.2.840.113549.1.12.1.4',
  pbeRc2_128: '1.2.840.113549.1.12.1.5',
  pbeRc2_40: '1.2.840.113549.1.12.1.6',
  aes128: '2.16.840.1.101.3.4.1.2',
  aes192: '2.16.840.1.101.3.4.1.22',
  aes256: '2.16.840.1.101.3.4.1.42',
  des3: '1.2.840.113549.3.7',
  hmacSha1: '1.2.840.113549.2.7',
  hmacSha256: '1.2.840.113549.2.9',
  hmacSha384: '1.2.840.113549.2.10',
  hmacSha512: '1.2.840.113549.2.11',
});

/** Digests of the PKCS#12 key derivation and of the MAC, by digest OID. */
export const PARAMETROS_KDF = Object.freeze({
  [OID.sha1]: Object.freeze({ nome: 'SHA-1', u: 20, v: 64, funcao: sha1 }),
  [OID.sha256]: Object.freeze({ nome: 'SHA-256', u: 32, v: 64, funcao: sha256 }),
  [OID.sha384]: Object.freeze({ nome: 'SHA-384', u: 48, v: 128, funcao: sha384 }),
  [OID.sha512]: Object.freeze({ nome: 'SHA-512', u: 64, v: 128, funcao: sha512 }),
});

/** PBKDF2 pseudo-random functions, by OID: the HMAC digest name. */
export const PRF_PBKDF2 = Object.freeze({
  [OIDS_PKCS12.hmacSha1]: 'SHA-1',
  [OIDS_PKCS12.hmacSha256]: 'SHA-256',
  [OIDS_PKCS12.hmacSha384]: 'SHA-384',
  [OIDS_PKCS12.hmacSha512]: 'SHA-512',
});

const CIFRAS_PBES2 = Object.freeze({
  [OIDS_PKCS12.aes128]: { tamanhoChave: 16, aes: true },
  [OIDS_PKCS12.aes192]: { tamanhoChave: 24, aes: true },
  [OIDS_PKCS12.aes256]: { tamanhoChave: 32, aes: true },
  [OIDS_PKCS12.des3]: { tamanhoChave: 24, aes: false },
});

const PBE_PKCS12 = Object.freeze({
  [OIDS_PKCS12.pbe3des]: { tamanhoChave: 24, rc2: 0 },
  [OIDS_PKCS12.pbe3des2]: { tamanhoChave: 16, rc2: 0 },
  [OIDS_PKCS12.pbeRc2_128]: { tamanhoChave: 16, rc2: 128 },
  [OIDS_PKCS12.pbeRc2_40]: { tamanhoChave: 5, rc2: 40 },
});

const HASHES_ASSINATURA = Object.freeze(['SHA-1', 'SHA-256', 'SHA-384', 'SHA-512']);

// Iteration counts come from the file: a crafted one must not hold the page
// for hours, nor may a file repeat a costly derivation for part after part.
// Real files are a few kilobytes with a handful of bags and one or two
// encrypted parts.
export const LIMITES = Object.freeze({
  iteracoes: 10_000_000,
  arquivo: 4 * 1024 * 1024,
  itens: 1000,
  partesCifradas: 8,
});

export const ORIGEM_PFX = 'Arquivo .pfx/.p12 (A1)';

const MENSAGENS = Object.freeze({
  semWebcrypto: 'Este ambiente não oferece criptografia segura (WebCrypto).',
  naoEhPfx: 'Este arquivo não parece ser um certificado digital (.pfx ou .p12).',
  chavePublica: 'Este arquivo de certificado não é do tipo suportado (protegido por chave pública).',
  macAlgoritmo: 'Algoritmo de verificação do certificado não suportado.',
  senha: 'Senha incorreta, ou o arquivo de certificado está danificado.',
  conteudo: 'Não foi possível ler o conteúdo do certificado (formato inesperado).',
  kdf: 'Função de derivação de chave não suportada no certificado.',
  prf: 'PRF do PBKDF2 não suportada no certificado.',
  cifra: (oid) => `Cifra do certificado não suportada (${oid}).`,
  protecao: (oid) => `Este arquivo de certificado usa uma proteção que o programa ainda não lê (${oid}).`,
  semChave: 'O arquivo não contém chave privada. Escolha o arquivo .pfx/.p12 do certificado (e não só o .cer).',
  semCert: 'O arquivo não contém o certificado.',
  naoRsa: 'Este certificado não usa chave RSA. Por enquanto só há suporte a certificados RSA (o padrão do ICP-Brasil A1).',
  chaveInesperada: 'Chave privada em formato inesperado.',
  chaveRecusada: 'O navegador/sistema não aceitou a chave privada deste certificado.',
  chaveSemCertificado: 'A chave privada do arquivo não corresponde a nenhum certificado dele.',
  algoritmo: (nome) => `Algoritmo de resumo não suportado: ${nome}`,
  iteracoes: 'O arquivo de certificado pede um número de iterações grande demais.',
  grande: 'O arquivo é grande demais para ser um certificado digital (.pfx ou .p12).',
  itens: 'O arquivo de certificado tem itens demais.',
  falhaAssinar: 'Falha interna ao assinar.',
});

function erro(code, message) {
  return new ErroAssinatura(code, message);
}

/** The platform's cryptography interface; 'sem-webcrypto' where there is none. */
function plataforma() {
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) throw erro('sem-webcrypto', MENSAGENS.semWebcrypto);
  return subtle;
}

// Structure checks inside the file: a plain Error, turned into the message of
// the layer that catches it.
function exigir(no, tag) {
  if (!no || (tag !== undefined && no.tag !== tag)) throw new Error('estrutura inesperada');
  return no;
}

// A non-negative INTEGER of the file, read only up to `maximo`: past it the
// answer is `mensagem`, however many bytes the INTEGER has.
function lerNatural(no, maximo, mensagem) {
  exigir(no, 0x02);
  if (no.cFim === no.cIni || no.buf[no.cIni] & 0x80) throw new Error('inteiro inválido');
  let valor = 0;
  for (const b of inteiroBytes(no)) {
    valor = valor * 256 + b;
    if (valor > maximo) throw erro('formato', mensagem);
  }
  return valor;
}

function lerIteracoes(no) {
  return lerNatural(no, LIMITES.iteracoes, MENSAGENS.iteracoes);
}

// The contents of an implicitly tagged OCTET STRING: primitive, or its
// pieces joined when constructed.
function octetosImplicitos(no) {
  if (!(no.tag & 0x20)) return conteudo(no);
  return concat(...filhos(no).map((pedaco) => conteudo(exigir(pedaco, pedaco.tag === 0x24 ? 0x24 : 0x04))));
}

// ------------------------------------------------------------- derivations

/**
 * The password as a BMPString: each UTF-16 code unit high byte first, then
 * two zero bytes. The empty password gives no bytes (see `candidatosSenha`).
 */
export function senhaBmp(senha) {
  if (senha.length === 0) return new Uint8Array(0);
  const saida = new Uint8Array(senha.length * 2 + 2);
  for (let i = 0; i < senha.length; i++) {
    const c = senha.charCodeAt(i);
    saida[2 * i] = c >>> 8;
    saida[2 * i + 1] = c & 0xff;
  }
  return saida;
}

// Writers disagree on the empty password: some derive from no bytes, others
// from the two-byte terminator. Both are tried, in this order.
function candidatosSenha(senha) {
  if (senha.length > 0) return [senhaBmp(senha)];
  return [new Uint8Array(0), new Uint8Array(2)];
}

function repetirAte(bytes, v) {
  if (bytes.length === 0) return new Uint8Array(0);
  const saida = new Uint8Array(v * Math.ceil(bytes.length / v));
  for (let i = 0; i < saida.length; i++) saida[i] = bytes[i % bytes.length];
  return saida;
}

/**
 * RFC 7292 appendix B.2: `tamanho` bytes derived from the password bytes,
 * the salt and the iteration count, with purpose `id` (1 key, 2 IV, 3 MAC).
 * `resumo` is an entry of `PARAMETROS_KDF`.
 */
export function derivarPkcs12(resumo, senha, sal, iteracoes, id, tamanho) {
  const { funcao, u, v } = resumo;
  const i = concat(repetirAte(sal, v), repetirAte(senha, v));
  const di = new Uint8Array(v + i.length);
  di.fill(id, 0, v);
  const saida = new Uint8Array(tamanho);
  const b = new Uint8Array(v);
  try {
    for (let pos = 0; pos < tamanho; pos += u) {
      di.set(i, v);
      let a = funcao(di);
      for (let n = 1; n < iteracoes; n++) {
        const seguinte = funcao(a);
        a.fill(0);
        a = seguinte;
      }
      saida.set(a.subarray(0, Math.min(u, tamanho - pos)), pos);
      if (pos + u < tamanho) {
        for (let k = 0; k < v; k++) b[k] = a[k % u];
        // each v-byte block of I becomes (block + B + 1) mod 2^(8v), big-endian
        for (let bloco = 0; bloco < i.length; bloco += v) {
          let vaiUm = 1;
          for (let k = v - 1; k >= 0; k--) {
            const soma = i[bloco + k] + b[k] + vaiUm;
            i[bloco + k] = soma & 0xff;
            vaiUm = soma >>> 8;
          }
        }
      }
      a.fill(0);
    }
    return saida;
  } finally {
    zerar(i, di, b);
  }
}

async function hmac(nome, chave, dados) {
  const subtle = plataforma();
  const k = await subtle.importKey('raw', chave, { name: 'HMAC', hash: nome }, false, ['sign']);
  return new Uint8Array(await subtle.sign('HMAC', k, dados));
}

async function pbkdf2(nome, senha, sal, iteracoes, tamanho) {
  const subtle = plataforma();
  const senhaUtf8 = utf8(senha);
  try {
    const base = await subtle.importKey('raw', senhaUtf8, 'PBKDF2', false, ['deriveBits']);
    return new Uint8Array(await subtle.deriveBits({ name: 'PBKDF2', hash: nome, salt: sal, iterations: iteracoes }, base, tamanho * 8));
  } catch (e) {
    if (e instanceof ErroAssinatura) throw e;
    throw erro('formato', MENSAGENS.conteudo);
  } finally {
    zerar(senhaUtf8);
  }
}

// ---------------------------------------------------------------- decryption

async function decifrarPbes2(parametros, cifrado, senha) {
  const [kdfNo, esquemaNo] = filhos(exigir(parametros, 0x30));
  const [kdfOid, kdfParametros] = filhos(exigir(kdfNo, 0x30));
  if (lerOid(exigir(kdfOid, 0x06)) !== OIDS_PKCS12.pbkdf2) throw erro('formato', MENSAGENS.kdf);
  const [salNo, iteracoesNo, ...resto] = filhos(exigir(kdfParametros, 0x30));
  const sal = conteudo(exigir(salNo, 0x04));
  const iteracoes = lerIteracoes(iteracoesNo);
  if (iteracoes < 1) throw new Error('iterações');
  let tamanhoChave;
  let prf = 'SHA-1';
  for (const no of resto) {
    if (no.tag === 0x02) tamanhoChave = lerNatural(no, 1024, MENSAGENS.conteudo);
    else if (no.tag === 0x30) {
      prf = PRF_PBKDF2[lerOid(exigir(filhos(no)[0], 0x06))];
      if (!prf) throw erro('formato', MENSAGENS.prf);
    }
  }
  const [cifraOid, ivNo] = filhos(exigir(esquemaNo, 0x30));
  const oidCifra = lerOid(exigir(cifraOid, 0x06));
  const cifra = CIFRAS_PBES2[oidCifra];
  if (!cifra) throw erro('formato', MENSAGENS.cifra(oidCifra));
  // a key length other than the cipher's can never decrypt: the file is malformed
  if (tamanhoChave !== undefined && tamanhoChave !== cifra.tamanhoChave) throw new Error('tamanho de chave');
  const iv = conteudo(exigir(ivNo, 0x04));
  const chave = await pbkdf2(prf, senha, sal, iteracoes, cifra.tamanhoChave);
  try {
    if (!cifra.aes) return decifrar3desCbc(chave, iv, cifrado);
    const subtle = plataforma();
    const k = await subtle.importKey('raw', chave, 'AES-CBC', false, ['decrypt']);
    return new Uint8Array(await subtle.decrypt({ name: 'AES-CBC', iv }, k, cifrado));
  } catch (e) {
    if (e instanceof ErroAssinatura) throw e;
    throw erro('senha', MENSAGENS.senha);
  } finally {
    zerar(chave);
  }
}

function decifrarPbePkcs12(esquema, parametros, cifrado, senhaBytes) {
  const [salNo, iteracoesNo] = filhos(exigir(parametros, 0x30));
  const sal = conteudo(exigir(salNo, 0x04));
  const iteracoes = lerIteracoes(iteracoesNo);
  const resumo = PARAMETROS_KDF[OID.sha1];
  const chave = derivarPkcs12(resumo, senhaBytes, sal, iteracoes, 1, esquema.tamanhoChave);
  const iv = derivarPkcs12(resumo, senhaBytes, sal, iteracoes, 2, 8);
  try {
    if (esquema.rc2) return decifrarRc2Cbc(chave, esquema.rc2, iv, cifrado);
    return decifrar3desCbc(chave, iv, cifrado);
  } finally {
    zerar(chave, iv);
  }
}

/**
 * Decrypts `cifrado` under the scheme of the AlgorithmIdentifier `algoritmo`
 * (a DER node): PBES2 with the password's UTF-8 bytes, PKCS#12 PBE with its
 * BMP bytes. Throws `ErroAssinatura` ('senha', 'formato'), or a plain Error
 * for a malformed structure.
 */
export async function decifrarPbe(algoritmo, cifrado, senha, senhaBytes) {
  const [oidNo, parametros] = filhos(exigir(algoritmo, 0x30));
  const esquema = lerOid(exigir(oidNo, 0x06));
  if (esquema === OIDS_PKCS12.pbes2) return decifrarPbes2(parametros, cifrado, senha);
  const pbe = PBE_PKCS12[esquema];
  if (pbe) return decifrarPbePkcs12(pbe, parametros, cifrado, senhaBytes);
  throw erro('formato', MENSAGENS.protecao(esquema));
}

// ------------------------------------------------------------------ reading

function lerEstruturaExterna(bytes) {
  let partes;
  try {
    const pfx = exigir(ler(bytes), 0x30);
    partes = filhos(pfx);
    exigir(partes[0], 0x02);
    exigir(partes[1], 0x30);
  } catch {
    throw erro('formato', MENSAGENS.naoEhPfx);
  }
  let autenticados;
  try {
    const [tipo, envelope] = filhos(partes[1]);
    if (lerOid(exigir(tipo, 0x06)) !== OIDS_PKCS12.data) throw erro('formato', MENSAGENS.chavePublica);
    autenticados = conteudo(exigir(filhos(exigir(envelope, 0xa0))[0], 0x04));
  } catch (e) {
    if (e instanceof ErroAssinatura) throw e;
    throw erro('formato', MENSAGENS.naoEhPfx);
  }
  return { autenticados, macData: partes[2]?.tag === 0x30 ? partes[2] : undefined };
}

// The candidate whose MAC matches, or 'senha'. Nothing is decrypted before this.
async function verificarMac(macData, autenticados, candidatos) {
  let resumo;
  let esperado;
  let sal;
  let iteracoes = 1;
  try {
    const [digestInfo, salNo, iteracoesNo] = filhos(macData);
    const [algoritmo, digestNo] = filhos(exigir(digestInfo, 0x30));
    const oidResumo = lerOid(exigir(filhos(exigir(algoritmo, 0x30))[0], 0x06));
    resumo = PARAMETROS_KDF[oidResumo];
    if (!resumo) throw erro('formato', MENSAGENS.macAlgoritmo);
    esperado = conteudo(exigir(digestNo, 0x04));
    sal = conteudo(exigir(salNo, 0x04));
    if (iteracoesNo) iteracoes = lerIteracoes(iteracoesNo);
  } catch (e) {
    if (e instanceof ErroAssinatura) throw e;
    throw erro('formato', MENSAGENS.naoEhPfx);
  }
  for (const candidato of candidatos) {
    const chave = derivarPkcs12(resumo, candidato, sal, iteracoes, 3, resumo.u);
    let calculado;
    try {
      calculado = await hmac(resumo.nome, chave, autenticados);
    } finally {
      zerar(chave);
    }
    if (igual(calculado, esperado)) return candidato;
  }
  throw erro('senha', MENSAGENS.senha);
}

function lerSafeContents(bytes, bolsas) {
  for (const bolsa of filhos(exigir(ler(bytes), 0x30))) {
    if (bolsas.length >= LIMITES.itens) throw erro('formato', MENSAGENS.itens);
    const [tipo, envelope] = filhos(exigir(bolsa, 0x30));
    bolsas.push({ tipo: lerOid(exigir(tipo, 0x06)), valor: exigir(filhos(exigir(envelope, 0xa0))[0]) });
  }
}

// The bags of the AuthenticatedSafe, in file order. `abertos` collects every
// decrypted buffer, so the caller can overwrite them once the bags are used.
async function lerBolsas(autenticados, senha, senhaBytes, abertos) {
  const bolsas = [];
  const informacoes = filhos(exigir(ler(autenticados), 0x30)).map((info) => {
    const [tipo, envelope] = filhos(exigir(info, 0x30));
    return { tipo: lerOid(exigir(tipo, 0x06)), envelope };
  });
  if (informacoes.length > LIMITES.itens) throw erro('formato', MENSAGENS.itens);
  // counted before the first derivation, so a crafted file fails at once
  if (informacoes.filter((i) => i.tipo === OIDS_PKCS12.encryptedData).length > LIMITES.partesCifradas) {
    throw erro('formato', MENSAGENS.itens);
  }
  for (const { tipo, envelope } of informacoes) {
    if (tipo === OIDS_PKCS12.data) {
      lerSafeContents(conteudo(exigir(filhos(exigir(envelope, 0xa0))[0], 0x04)), bolsas);
    } else if (tipo === OIDS_PKCS12.encryptedData) {
      const [, eci] = filhos(exigir(filhos(exigir(envelope, 0xa0))[0], 0x30));
      const [, algoritmo, cifradoNo] = filhos(exigir(eci, 0x30));
      if (!cifradoNo || (cifradoNo.tag !== 0x80 && cifradoNo.tag !== 0xa0)) throw new Error('sem conteúdo cifrado');
      const claro = await decifrarPbe(algoritmo, octetosImplicitos(cifradoNo), senha, senhaBytes);
      abertos.push(claro);
      lerSafeContents(claro, bolsas);
    }
  }
  return bolsas;
}

function moduloDaChave(pkcs8) {
  try {
    const [, algoritmo, chavePrivada] = filhos(exigir(ler(pkcs8), 0x30));
    if (lerOid(exigir(filhos(exigir(algoritmo, 0x30))[0], 0x06)) !== OID.rsaEncryption) {
      throw erro('alg', MENSAGENS.naoRsa);
    }
    const [, n] = filhos(exigir(ler(conteudo(exigir(chavePrivada, 0x04))), 0x30));
    return Uint8Array.from(inteiroBytes(exigir(n, 0x02)));
  } catch (e) {
    zerar(pkcs8);
    if (e instanceof ErroAssinatura && e.code === 'alg') throw e;
    throw erro('formato', MENSAGENS.chaveInesperada);
  }
}

async function lerConteudo(autenticados, senha, senhaBytes) {
  const abertos = [];
  const certificados = [];
  let pkcs8;
  try {
    const bolsas = await lerBolsas(autenticados, senha, senhaBytes, abertos);
    for (const { tipo, valor } of bolsas) {
      if (tipo === OIDS_PKCS12.certBag) {
        const [idNo, envelope] = filhos(exigir(valor, 0x30));
        if (lerOid(exigir(idNo, 0x06)) !== OIDS_PKCS12.x509Cert) continue;
        certificados.push(lerCertificado(conteudo(exigir(filhos(exigir(envelope, 0xa0))[0], 0x04))));
      } else if (tipo === OIDS_PKCS12.keyBag && !pkcs8) {
        pkcs8 = Uint8Array.from(bruto(exigir(valor, 0x30)));
      } else if (tipo === OIDS_PKCS12.shroudedKeyBag && !pkcs8) {
        const [algoritmo, cifradoNo] = filhos(exigir(valor, 0x30));
        pkcs8 = await decifrarPbe(algoritmo, conteudo(exigir(cifradoNo, 0x04)), senha, senhaBytes);
      }
    }
  } catch (e) {
    zerar(pkcs8);
    if (e instanceof ErroAssinatura) throw e;
    throw erro('formato', MENSAGENS.conteudo);
  } finally {
    zerar(...abertos);
  }
  if (!pkcs8) throw erro('sem-chave', MENSAGENS.semChave);
  if (certificados.length === 0) {
    zerar(pkcs8);
    throw erro('sem-cert', MENSAGENS.semCert);
  }
  return { certificados, pkcs8, chavePublicaN: moduloDaChave(pkcs8) };
}

/**
 * Reads a PKCS#12 file with its password: `{ certificados, pkcs8,
 * chavePublicaN }`, the key a private copy the caller overwrites. Throws
 * `ErroAssinatura`.
 */
export async function lerPfx(bytes, senha) {
  plataforma();
  if (bytes.length > LIMITES.arquivo) throw erro('formato', MENSAGENS.grande);
  const { autenticados, macData } = lerEstruturaExterna(bytes);
  const candidatos = candidatosSenha(senha);
  try {
    if (macData) return await lerConteudo(autenticados, senha, await verificarMac(macData, autenticados, candidatos));
    // Without a MAC only decryption can tell which empty-password form the
    // writer used: the first that reads wins, else the first one's failure.
    let primeiraFalha;
    for (const candidato of candidatos) {
      try {
        return await lerConteudo(autenticados, senha, candidato);
      } catch (e) {
        primeiraFalha ??= e;
      }
    }
    throw primeiraFalha;
  } finally {
    zerar(...candidatos);
  }
}

// ---------------------------------------------------------------- the holder

function moduloDoCertificado(cert) {
  try {
    const [algoritmo, chave] = filhos(ler(cert.spki));
    if (lerOid(filhos(algoritmo)[0]) !== OID.rsaEncryption || chave.tag !== 0x03) return null;
    const [n] = filhos(ler(chave.buf, chave.cIni + 1, chave.cFim));
    return n.tag === 0x02 ? inteiroBytes(n) : null;
  } catch {
    return null;
  }
}

const MAXIMO_CADEIA = 10;

/**
 * The holder (the certificate whose RSA modulus is the key's) and its issuer
 * chain from the file's certificates, nearest issuer first. A key that matches
 * no certificate fails with 'chave'.
 */
export function escolherTitularECadeia(certificados, modulo) {
  const titular = certificados.find((c) => {
    const n = moduloDoCertificado(c);
    return n !== null && igual(n, modulo);
  });
  if (!titular) throw erro('chave', MENSAGENS.chaveSemCertificado);
  const cadeia = [];
  let atual = titular;
  for (let i = 0; i < MAXIMO_CADEIA && !atual.selfSigned; i++) {
    const emissor = certificados.find((c) => c !== atual && igual(c.subjectDer, atual.issuerDer));
    if (!emissor || emissor === titular || cadeia.includes(emissor)) break;
    cadeia.push(emissor);
    atual = emissor;
  }
  return { titular, cadeia };
}

// ----------------------------------------------------------------- the signer

/**
 * Opens a PKCS#12 file with its password and returns the signer object
 * (`Assinador`) of its holder. Throws `ErroAssinatura` with the codes
 * 'sem-webcrypto', 'formato', 'senha', 'sem-chave', 'sem-cert', 'alg', 'chave'.
 */
export async function abrirPfx(bytes, senha) {
  const { certificados, pkcs8, chavePublicaN } = await lerPfx(bytes, senha);
  let chaves = {};
  let titular;
  let cadeia;
  try {
    ({ titular, cadeia } = escolherTitularECadeia(certificados, chavePublicaN));
    const subtle = plataforma();
    try {
      for (const hash of HASHES_ASSINATURA) {
        chaves[hash] = await subtle.importKey('pkcs8', pkcs8, { name: 'RSASSA-PKCS1-v1_5', hash }, false, ['sign']);
      }
    } catch {
      throw erro('formato', MENSAGENS.chaveRecusada);
    }
  } finally {
    zerar(pkcs8);
  }
  return {
    certificado: titular,
    cadeia,
    tamanhoAssinatura: chavePublicaN.length,
    origem: ORIGEM_PFX,
    async assinar(dados, hash) {
      if (!chaves) throw erroLiberado();
      const chave = Object.hasOwn(chaves, hash) ? chaves[hash] : undefined;
      if (!chave) throw erro('alg', MENSAGENS.algoritmo(hash));
      const subtle = plataforma();
      try {
        return new Uint8Array(await subtle.sign('RSASSA-PKCS1-v1_5', chave, dados));
      } catch {
        throw erro('interno', MENSAGENS.falhaAssinar);
      }
    },
    liberar() {
      chaves = null;
    },
  };
}
