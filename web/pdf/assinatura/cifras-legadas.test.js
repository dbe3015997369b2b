import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { ErroAssinatura, hex, deHex, concat } from './der.js';
import { decifrar3desCbc, decifrarRc2Cbc, tirarPreenchimento } from './cifras-legadas.js';

// a fixed seed keeps every run the same
function bytesSorteados(semente, n) {
  let s = semente;
  return Uint8Array.from({ length: n }, () => (s = (s * 1103515245 + 12345) & 0x7fffffff) >>> 16 & 0xff);
}

function cifrarComOpenssl(cifra, chave, iv, dados) {
  const r = spawnSync('openssl', ['enc', `-${cifra}`, '-provider', 'legacy', '-provider', 'default', '-K', hex(chave), '-iv', hex(iv)], { input: dados });
  assert.equal(r.status, 0, r.stderr.toString());
  return new Uint8Array(r.stdout);
}

const senhaErrada = { name: 'ErroAssinatura', code: 'senha', message: 'Senha incorreta ou arquivo de certificado danificado.' };

test('openssl ciphertexts decrypt back to the plaintext', () => {
  const cifras = [ // [openssl cipher, key length, our decryption]
    ['des-ede3-cbc', 24, (k, iv, c) => decifrar3desCbc(k, iv, c)],
    ['des-ede-cbc', 16, (k, iv, c) => decifrar3desCbc(k, iv, c)],
    ['rc2-40-cbc', 5, (k, iv, c) => decifrarRc2Cbc(k, 40, iv, c)],
    ['rc2-64-cbc', 8, (k, iv, c) => decifrarRc2Cbc(k, 64, iv, c)],
    ['rc2-cbc', 16, (k, iv, c) => decifrarRc2Cbc(k, 128, iv, c)],
  ];
  let semente = 1;
  for (const [cifra, tamanho, decifrar] of cifras) {
    for (const n of [0, 1, 7, 8, 9, 1000]) {
      const chave = bytesSorteados(semente++, tamanho);
      const iv = bytesSorteados(semente++, 8);
      const claro = bytesSorteados(semente++, n);
      const cifrado = cifrarComOpenssl(cifra, chave, iv, claro);
      assert.equal(hex(decifrar(chave, iv, cifrado)), hex(claro), `${cifra} ${n}`);
    }
  }
});

test('single DES through triple DES with three equal keys: a known answer', () => {
  // DES(133457799BBCDFF1, 0123456789ABCDEF) = 85E813540F0AB405; a second block
  // made by openssl carries the padding, so the first one is checked alone.
  const chave = deHex('133457799BBCDFF1'.repeat(3));
  const iv = new Uint8Array(8);
  const cifrado = cifrarComOpenssl('des-ede3-cbc', chave, iv, deHex('0123456789ABCDEF'));
  assert.equal(hex(cifrado.subarray(0, 8)), '85e813540f0ab405');
  assert.equal(hex(decifrar3desCbc(chave, iv, cifrado)), '0123456789abcdef');
});

test('wrong lengths and padding are a wrong password', () => {
  const chave = new Uint8Array(24).fill(1);
  const iv = new Uint8Array(8);
  const casos = [
    ['no data', new Uint8Array(0)],
    ['not a multiple of 8', new Uint8Array(12)],
  ];
  for (const [nome, dados] of casos) {
    assert.throws(() => decifrar3desCbc(chave, iv, dados), senhaErrada, nome);
    assert.throws(() => decifrarRc2Cbc(chave.subarray(0, 5), 40, iv, dados), senhaErrada, nome);
  }
  // a wrong key: the padding check catches it (openssl made the text with another key)
  const cifrado = cifrarComOpenssl('des-ede3-cbc', new Uint8Array(24).fill(2), iv, new Uint8Array(64));
  assert.throws(() => decifrar3desCbc(chave, iv, cifrado), senhaErrada);
});

test('block padding', () => {
  const com = (...fim) => concat(new Uint8Array(16).fill(0xaa), Uint8Array.from(fim));
  const aceitos = [ // [name, data, bytes kept]
    ['one byte', com(1), 16],
    ['eight bytes', com(...Array(8).fill(8)), 16],
    ['nine: longer than the block, accepted when the bytes agree', com(...Array(9).fill(9)), 16],
    ['sixteen', com(...Array(16).fill(16)), 16],
    ['the whole data', Uint8Array.from(Array(16).fill(16)), 0],
  ];
  for (const [nome, dados, resto] of aceitos) assert.equal(tirarPreenchimento(dados).length, resto, nome);
  const recusados = [
    ['zero', com(0)],
    ['seventeen', concat(new Uint8Array(8), Uint8Array.from(Array(17).fill(17)))],
    ['longer than the data', Uint8Array.of(5, 5, 5, 5)],
    ['bytes that disagree', com(3, 2, 3)],
  ];
  for (const [nome, dados] of recusados) assert.throws(() => tirarPreenchimento(dados), (e) => e instanceof ErroAssinatura && e.code === 'senha', nome);
});
