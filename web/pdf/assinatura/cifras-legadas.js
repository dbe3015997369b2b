// The two block ciphers that PKCS#12 files still use and the web view's
// cryptography interface does not offer: DES (FIPS 46-3) as three-key and
// two-key triple DES, and RC2 (RFC 2268) with an effective key length. Only
// decryption in CBC mode is needed, followed by the removal of the block
// padding. Every failure is the same "wrong password or damaged file" answer:
// with these ciphers the two cannot be told apart.

import { ErroAssinatura } from './der.js';

const MENSAGEM_SENHA = 'Senha incorreta ou arquivo de certificado danificado.';

function falhaSenha() {
  return new ErroAssinatura('senha', MENSAGEM_SENHA);
}

// ------------------------------------------------------------------- DES

// FIPS 46-3, the tables as printed there: bit 1 is the most significant bit
// of the first byte.
const IP = [
  58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
  62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
  57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19, 11, 3,
  61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7,
];
const IP_INVERSA = [
  40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
  38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
  36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
  34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9, 49, 17, 57, 25,
];
const E = [
  32, 1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9,
  8, 9, 10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
  16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25,
  24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1,
];
const P = [
  16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
  2, 8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25,
];
const PC1 = [
  57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18,
  10, 2, 59, 51, 43, 35, 27, 19, 11, 3, 60, 52, 44, 36,
  63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22,
  14, 6, 61, 53, 45, 37, 29, 21, 13, 5, 28, 20, 12, 4,
];
const PC2 = [
  14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10,
  23, 19, 12, 4, 26, 8, 16, 7, 27, 20, 13, 2,
  41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
  44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
];
const DESLOCAMENTOS = [1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1];
const S = [
  [14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7,
    0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,
    4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0,
    15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13],
  [15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10,
    3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
    0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15,
    13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9],
  [10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8,
    13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,
    13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7,
    1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12],
  [7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15,
    13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,
    10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4,
    3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14],
  [2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9,
    14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,
    4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14,
    11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3],
  [12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11,
    10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,
    9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6,
    4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13],
  [4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1,
    13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,
    1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2,
    6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12],
  [13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7,
    1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,
    7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8,
    2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11],
];

// Bit n (1-based, most significant first) of a value of `largura` bits held in a number.
function bit(valor, n, largura) {
  return (valor >>> (largura - n)) & 1;
}

// S-box j followed by P, for each of its 64 inputs: the round function then
// only ORs eight table entries.
const SP = S.map((caixa, j) => {
  const tabela = new Int32Array(64);
  for (let entrada = 0; entrada < 64; entrada++) {
    const linha = ((entrada >> 4) & 2) | (entrada & 1);
    const coluna = (entrada >> 1) & 15;
    const antesDeP = caixa[linha * 16 + coluna] << (28 - 4 * j);
    let depois = 0;
    for (let i = 0; i < 32; i++) depois |= bit(antesDeP, P[i], 32) << (31 - i);
    tabela[entrada] = depois;
  }
  return tabela;
});

// A 64-bit block as two 32-bit halves; `tabela` picks 64 of its bits.
function permutar64(alto, baixo, tabela) {
  let novoAlto = 0;
  let novoBaixo = 0;
  for (let i = 0; i < 64; i++) {
    const n = tabela[i];
    const b = n <= 32 ? bit(alto, n, 32) : bit(baixo, n - 32, 32);
    if (i < 32) novoAlto |= b << (31 - i);
    else novoBaixo |= b << (63 - i);
  }
  return [novoAlto, novoBaixo];
}

function lerPalavra(bytes, pos) {
  return ((bytes[pos] << 24) | (bytes[pos + 1] << 16) | (bytes[pos + 2] << 8) | bytes[pos + 3]) | 0;
}

function gravarPalavra(bytes, pos, valor) {
  bytes[pos] = valor >>> 24;
  bytes[pos + 1] = (valor >>> 16) & 0xff;
  bytes[pos + 2] = (valor >>> 8) & 0xff;
  bytes[pos + 3] = valor & 0xff;
}

/** The sixteen 48-bit round keys of an 8-byte DES key, each as eight 6-bit groups. */
function subchavesDes(chave) {
  const alto = lerPalavra(chave, 0);
  const baixo = lerPalavra(chave, 4);
  let c = 0;
  let d = 0;
  for (let i = 0; i < 28; i++) {
    const n = PC1[i];
    c |= (n <= 32 ? bit(alto, n, 32) : bit(baixo, n - 32, 32)) << (27 - i);
    const m = PC1[i + 28];
    d |= (m <= 32 ? bit(alto, m, 32) : bit(baixo, m - 32, 32)) << (27 - i);
  }
  const subchaves = new Uint8Array(16 * 8);
  for (let rodada = 0; rodada < 16; rodada++) {
    for (let k = 0; k < DESLOCAMENTOS[rodada]; k++) {
      c = ((c << 1) | (c >>> 27)) & 0xfffffff;
      d = ((d << 1) | (d >>> 27)) & 0xfffffff;
    }
    for (let i = 0; i < 48; i++) {
      const n = PC2[i];
      const b = n <= 28 ? bit(c, n, 28) : bit(d, n - 28, 28);
      subchaves[rodada * 8 + Math.floor(i / 6)] |= b << (5 - (i % 6));
    }
  }
  return subchaves;
}

/** One DES block in place, with the round keys in forward order or reversed. */
function blocoDes(bloco, pos, subchaves, decifrar) {
  let [l, r] = permutar64(lerPalavra(bloco, pos), lerPalavra(bloco, pos + 4), IP);
  for (let rodada = 0; rodada < 16; rodada++) {
    const k = (decifrar ? 15 - rodada : rodada) * 8;
    let f = 0;
    for (let j = 0; j < 8; j++) {
      let grupo = 0;
      for (let i = 0; i < 6; i++) grupo = (grupo << 1) | bit(r, E[j * 6 + i], 32);
      f |= SP[j][grupo ^ subchaves[k + j]];
    }
    const novoR = l ^ f;
    l = r;
    r = novoR;
  }
  // the halves are swapped once more before the final permutation (R16 L16)
  const [alto, baixo] = permutar64(r, l, IP_INVERSA);
  gravarPalavra(bloco, pos, alto);
  gravarPalavra(bloco, pos + 4, baixo);
}

// ------------------------------------------------------------------- RC2

// RFC 2268 section 2, PITABLE.
const PITABLE = Uint8Array.from([
  0xd9, 0x78, 0xf9, 0xc4, 0x19, 0xdd, 0xb5, 0xed, 0x28, 0xe9, 0xfd, 0x79, 0x4a, 0xa0, 0xd8, 0x9d,
  0xc6, 0x7e, 0x37, 0x83, 0x2b, 0x76, 0x53, 0x8e, 0x62, 0x4c, 0x64, 0x88, 0x44, 0x8b, 0xfb, 0xa2,
  0x17, 0x9a, 0x59, 0xf5, 0x87, 0xb3, 0x4f, 0x13, 0x61, 0x45, 0x6d, 0x8d, 0x09, 0x81, 0x7d, 0x32,
  0xbd, 0x8f, 0x40, 0xeb, 0x86, 0xb7, 0x7b, 0x0b, 0xf0, 0x95, 0x21, 0x22, 0x5c, 0x6b, 0x4e, 0x82,
  0x54, 0xd6, 0x65, 0x93, 0xce, 0x60, 0xb2, 0x1c, 0x73, 0x56, 0xc0, 0x14, 0xa7, 0x8c, 0xf1, 0xdc,
  0x12, 0x75, 0xca, 0x1f, 0x3b, 0xbe, 0xe4, 0xd1, 0x42, 0x3d, 0xd4, 0x30, 0xa3, 0x3c, 0xb6, 0x26,
  0x6f, 0xbf, 0x0e, 0xda, 0x46, 0x69, 0x07, 0x57, 0x27, 0xf2, 0x1d, 0x9b, 0xbc, 0x94, 0x43, 0x03,
  0xf8, 0x11, 0xc7, 0xf6, 0x90, 0xef, 0x3e, 0xe7, 0x06, 0xc3, 0xd5, 0x2f, 0xc8, 0x66, 0x1e, 0xd7,
  0x08, 0xe8, 0xea, 0xde, 0x80, 0x52, 0xee, 0xf7, 0x84, 0xaa, 0x72, 0xac, 0x35, 0x4d, 0x6a, 0x2a,
  0x96, 0x1a, 0xd2, 0x71, 0x5a, 0x15, 0x49, 0x74, 0x4b, 0x9f, 0xd0, 0x5e, 0x04, 0x18, 0xa4, 0xec,
  0xc2, 0xe0, 0x41, 0x6e, 0x0f, 0x51, 0xcb, 0xcc, 0x24, 0x91, 0xaf, 0x50, 0xa1, 0xf4, 0x70, 0x39,
  0x99, 0x7c, 0x3a, 0x85, 0x23, 0xb8, 0xb4, 0x7a, 0xfc, 0x02, 0x36, 0x5b, 0x25, 0x55, 0x97, 0x31,
  0x2d, 0x5d, 0xfa, 0x98, 0xe3, 0x8a, 0x92, 0xae, 0x05, 0xdf, 0x29, 0x10, 0x67, 0x6c, 0xba, 0xc9,
  0xd3, 0x00, 0xe6, 0xcf, 0xe1, 0x9e, 0xa8, 0x2c, 0x63, 0x16, 0x01, 0x3f, 0x58, 0xe2, 0x89, 0xa9,
  0x0d, 0x38, 0x34, 0x1b, 0xab, 0x33, 0xff, 0xb0, 0xbb, 0x48, 0x0c, 0x5f, 0xb9, 0xb1, 0xcd, 0x2e,
  0xc5, 0xf3, 0xdb, 0x47, 0xe5, 0xa5, 0x9c, 0x77, 0x0a, 0xa6, 0x20, 0x68, 0xfe, 0x7f, 0xc1, 0xad,
]);

/** RFC 2268 section 2: the 64 16-bit words K[0..63] of a key of 1 to 128 bytes. */
function expandirChaveRc2(chave, bitsEfetivos) {
  const t = chave.length;
  if (t < 1 || t > 128 || bitsEfetivos < 1 || bitsEfetivos > 1024) {
    throw new RangeError(`chave RC2 de ${t} bytes, ${bitsEfetivos} bits efetivos`);
  }
  const l = new Uint8Array(128);
  l.set(chave);
  for (let i = t; i < 128; i++) l[i] = PITABLE[(l[i - 1] + l[i - t]) & 0xff];
  const t8 = Math.ceil(bitsEfetivos / 8);
  const tm = 0xff >> (8 * t8 - bitsEfetivos);
  l[128 - t8] = PITABLE[l[128 - t8] & tm];
  for (let i = 127 - t8; i >= 0; i--) l[i] = PITABLE[l[i + 1] ^ l[i + t8]];
  const k = new Uint16Array(64);
  for (let i = 0; i < 64; i++) k[i] = l[2 * i] | (l[2 * i + 1] << 8);
  l.fill(0);
  return k;
}

const ROTACOES_RC2 = [1, 2, 3, 5];

/** RFC 2268 section 4: one block decrypted in place. */
function blocoRc2(bloco, pos, k) {
  const r = new Uint16Array(4);
  for (let i = 0; i < 4; i++) r[i] = bloco[pos + 2 * i] | (bloco[pos + 2 * i + 1] << 8);
  let j = 63;
  const misturaReversa = () => {
    for (let i = 3; i >= 0; i--) {
      const s = ROTACOES_RC2[i];
      r[i] = (r[i] >>> s) | (r[i] << (16 - s));
      r[i] -= k[j--] + (r[(i + 3) & 3] & r[(i + 2) & 3]) + (~r[(i + 3) & 3] & r[(i + 1) & 3]);
    }
  };
  const amassaReversa = () => {
    for (let i = 3; i >= 0; i--) r[i] -= k[r[(i + 3) & 3] & 63];
  };
  for (let n = 0; n < 5; n++) misturaReversa();
  amassaReversa();
  for (let n = 0; n < 6; n++) misturaReversa();
  amassaReversa();
  for (let n = 0; n < 5; n++) misturaReversa();
  for (let i = 0; i < 4; i++) {
    bloco[pos + 2 * i] = r[i] & 0xff;
    bloco[pos + 2 * i + 1] = r[i] >>> 8;
  }
  r.fill(0);
}

// ------------------------------------------------------------- CBC, padding

// CBC decryption of 8-byte blocks with `decifrarBloco(bytes, pos)` working in place.
function decifrarCbc(iv, dados, decifrarBloco) {
  if (dados.length === 0 || dados.length % 8 !== 0) throw falhaSenha();
  if (iv.length !== 8) throw falhaSenha();
  const saida = Uint8Array.from(dados);
  for (let pos = 0; pos < saida.length; pos += 8) {
    decifrarBloco(saida, pos);
    const anterior = pos === 0 ? iv : dados.subarray(pos - 8, pos);
    for (let i = 0; i < 8; i++) saida[pos + i] ^= anterior[i];
  }
  try {
    return tirarPreenchimento(saida);
  } finally {
    saida.fill(0);
  }
}

/**
 * The data without its block padding (RFC 5652 6.3): a last byte n from 1 to
 * 16 and n bytes equal to n. Returns a copy. Throws `ErroAssinatura` 'senha'.
 */
export function tirarPreenchimento(dados) {
  const n = dados[dados.length - 1];
  if (!(n >= 1 && n <= 16 && n <= dados.length)) throw falhaSenha();
  for (let i = dados.length - n; i < dados.length; i++) if (dados[i] !== n) throw falhaSenha();
  return dados.slice(0, dados.length - n);
}

/**
 * Triple DES (EDE) CBC decryption with a 16-byte (K1 K2 K1) or 24-byte key,
 * padding removed. Throws `ErroAssinatura` 'senha' on a bad length or padding.
 */
export function decifrar3desCbc(chave, iv, dados) {
  if (chave.length !== 16 && chave.length !== 24) throw new RangeError(`chave 3DES de ${chave.length} bytes`);
  const k1 = subchavesDes(chave.subarray(0, 8));
  const k2 = subchavesDes(chave.subarray(8, 16));
  const k3 = chave.length === 24 ? subchavesDes(chave.subarray(16, 24)) : k1;
  try {
    return decifrarCbc(iv, dados, (bloco, pos) => {
      blocoDes(bloco, pos, k3, true);
      blocoDes(bloco, pos, k2, false);
      blocoDes(bloco, pos, k1, true);
    });
  } finally {
    k1.fill(0);
    k2.fill(0);
    k3.fill(0);
  }
}

/**
 * RC2 CBC decryption with the given effective key length in bits, padding
 * removed. Throws `ErroAssinatura` 'senha' on a bad length or padding.
 */
export function decifrarRc2Cbc(chave, bitsEfetivos, iv, dados) {
  const k = expandirChaveRc2(chave, bitsEfetivos);
  try {
    return decifrarCbc(iv, dados, (bloco, pos) => blocoRc2(bloco, pos, k));
  } finally {
    k.fill(0);
  }
}
