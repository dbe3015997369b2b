// The Brazilian roots, recognised by the SHA-256 of the whole certificate
// (DER), never by name: anyone can make a certificate named "Autoridade
// Certificadora Raiz Brasileira", nobody else can make one with its key.
// The hashes are the ones the ITI publishes.
import { sha256 } from '@noble/hashes/sha2.js';
import { hex } from './der.js';

const RAIZES = new Map([
  // Autoridade Certificadora Raiz Brasileira v5, v6, v7, v12 (signing), v10 (TLS), v11 (code signing)
  ['caa53fc6091c6951887c976e378f6ef89aa6377c55d97b6475422b71ed7e9b17', 'icp-brasil'],
  ['3bdb9b509352f1d3d71c2bf64d9a38a4e6cebda27809d77f7ac476cbde6e314a', 'icp-brasil'],
  ['5657e70580eb678983f3ed7dfce091d84cae6549389a47fccda8d0e4dc2cf576', 'icp-brasil'],
  ['d8478e37ce19c690cf657381e68fe600e4e1a042536830f06847e03e554c4b01', 'icp-brasil'],
  ['6e0bff069a26994c15de2c4888cc54af84882e5495b7fbf66be9ccffec7489f6', 'icp-brasil'],
  ['1406710058180fa4081aab3f246f1702429c552a11fa3143b84c88cb3ab8e5e7', 'icp-brasil'],
  // Autoridade Certificadora Raiz do Governo Federal do Brasil v1 (gov.br)
  ['163bd003bc0df2beab88174b6d5b450b6e1dc973a64b2dc2a33218544f49ef4e', 'govbr'],
]);

// Roots the tests make with openssl; empty in the program, which never
// calls `raizesDeTeste`.
const DE_TESTE = new Map();

/** The SHA-256 of a certificate's DER, lower-case hexadecimal. */
export function impressaoDigital(der) {
  return hex(sha256(der));
}

/** "icp-brasil" or "govbr" for a self-signed certificate that is one of the Brazilian roots, else undefined. */
export function tipoDaRaiz(cert) {
  if (!cert?.selfSigned || !cert.der) return undefined;
  const h = impressaoDigital(cert.der);
  return RAIZES.get(h) ?? DE_TESTE.get(h);
}

/**
 * Test-only: the test PKI's roots count as the given kind of Brazilian root
 * until `esquecer` is called. The shipped table is never changed.
 */
export const raizesDeTeste = Object.freeze({
  aceitar(der, tipo = 'icp-brasil') {
    if (tipo !== 'icp-brasil' && tipo !== 'govbr') throw new TypeError(tipo);
    DE_TESTE.set(impressaoDigital(der), tipo);
  },
  esquecer() {
    DE_TESTE.clear();
  },
});
