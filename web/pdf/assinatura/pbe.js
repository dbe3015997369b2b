// Password-based protection of PKCS#12 files: the PKCS#12 key derivation
// (RFC 7292 appendix B.2), PBES2 with PBKDF2 (RFC 8018) and the PKCS#12 PBE
// schemes, with the identifiers they are named by.
//
// The PKCS#12 key derivation repeats a digest up to hundreds of thousands of
// times; awaiting the platform's digest for each round takes tens of seconds,
// so that loop runs on a synchronous digest of @noble/hashes. PBKDF2 and AES
// come from the platform, triple DES and RC2 from ./cifras-legadas.js.

import { sha1 } from '@noble/hashes/legacy.js';
import { sha256, sha384, sha512 } from '@noble/hashes/sha2.js';
import { ErroAssinatura, OID, concat, utf8, zerar, exigir, filhos, octetos, lerOid, inteiroBytes } from './der.js';
import { decifrar3desCbc, decifrarRc2Cbc } from './cifras-legadas.js';

/** The identifiers the PKCS#12 reader recognises. */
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

// An iteration count comes from the file: a crafted one must not hold the page for hours.
export const MAXIMO_ITERACOES = 10_000_000;

/** Messages shared with the PKCS#12 reader. */
export const MENSAGENS = Object.freeze({
  semWebcrypto: 'Este ambiente não oferece criptografia segura (WebCrypto).',
  senha: 'Senha incorreta, ou o arquivo de certificado está danificado.',
  conteudo: 'Não foi possível ler o conteúdo do certificado (formato inesperado).',
  kdf: 'Função de derivação de chave não suportada no certificado.',
  prf: 'PRF do PBKDF2 não suportada no certificado.',
  cifra: (oid) => `Cifra do certificado não suportada (${oid}).`,
  protecao: (oid) => `Este arquivo de certificado usa uma proteção que o programa ainda não lê (${oid}).`,
  iteracoes: 'O arquivo de certificado pede um número de iterações grande demais.',
});

/** An `ErroAssinatura` with the code and message given. */
export function erro(code, message) {
  return new ErroAssinatura(code, message);
}

/** The platform's cryptography interface; 'sem-webcrypto' where there is none. */
export function plataforma() {
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) throw erro('sem-webcrypto', MENSAGENS.semWebcrypto);
  return subtle;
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

/** An iteration count of the file; past `MAXIMO_ITERACOES` a 'formato' failure. */
export function lerIteracoes(no) {
  return lerNatural(no, MAXIMO_ITERACOES, MENSAGENS.iteracoes);
}

// ------------------------------------------------------------- derivations

/**
 * The password as a BMPString: each UTF-16 code unit high byte first, then
 * two zero bytes. The empty password gives no bytes (the reader also tries
 * the two-byte terminator).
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

// Block size of each HMAC digest: RFC 2104 pads a shorter key with zeros to
// this size, so the empty password and one of that many zero bytes give the
// same PBKDF2 output.
const BLOCO_HMAC = Object.freeze({ 'SHA-1': 64, 'SHA-256': 64, 'SHA-384': 128, 'SHA-512': 128 });

async function pbkdf2(nome, senha, sal, iteracoes, tamanho) {
  const subtle = plataforma();
  // WebKit refuses a PBKDF2 key of no bytes: the empty password goes as its zero-filled equal
  const senhaUtf8 = senha.length > 0 ? utf8(senha) : new Uint8Array(BLOCO_HMAC[nome]);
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
  const sal = octetos(salNo);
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
  const iv = octetos(ivNo);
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
  const sal = octetos(salNo);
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
