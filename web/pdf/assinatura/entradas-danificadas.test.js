// Damaged copies of the fixtures (bytes changed, bits flipped, cut short) must
// either read or fail with ErroAssinatura: never a TypeError, a RangeError or
// a stack overflow that the dialogs could not show.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { ErroAssinatura } from './der.js';
import { lerCertificado } from './certificado.js';
import { lerSignedData, montarSignedData } from './cms.js';
import { LeitorPdf } from '../leitor-pdf/index.js';

const pasta = (sub) => new URL(`../fixtures/${sub}/`, import.meta.url);
const arquivos = (sub, fim) => readdirSync(pasta(sub)).filter((n) => n.endsWith(fim)).map((n) => new Uint8Array(readFileSync(new URL(n, pasta(sub)))));

// a fixed seed keeps every run the same
function sorteador(semente) {
  let s = semente;
  return () => (s = (s * 1103515245 + 12345) & 0x7fffffff) / 0x80000000;
}

function danificar(bytes, sorte) {
  const copia = Uint8Array.from(bytes);
  for (let i = 1 + Math.floor(sorte() * 4); i > 0; i--) {
    const r = sorte();
    const p = Math.floor(sorte() * copia.length);
    if (r < 0.5) copia[p] = Math.floor(sorte() * 256);
    else if (r < 0.85) copia[p] ^= 1 << Math.floor(sorte() * 8);
    else return copia.subarray(0, p);
  }
  return copia;
}

function conferir(nome, originais, ler, vezes) {
  const sorte = sorteador(20261214);
  for (const original of originais) {
    for (let i = 0; i < vezes; i++) {
      const bytes = danificar(original, sorte);
      try {
        ler(bytes);
      } catch (e) {
        assert.ok(e instanceof ErroAssinatura, `${nome}: ${e?.stack}`);
      }
    }
  }
}

test('damaged certificates', () => conferir('certificado', arquivos('pki', '.der'), lerCertificado, 300));

test('damaged signatures', async () => {
  const assinador = { certificado: lerCertificado(arquivos('pki', 'ecpf.der')[0]), cadeia: [], assinar: async () => new Uint8Array(256).fill(7) };
  const opcoes = { hash: 'SHA-256', anexado: true, atributos: ['contentType', 'messageDigest'], algoritmoAssinatura: '1.2.840.113549.1.1.11' };
  const assinaturas = [];
  for (const estilo of ['der', 'ber-indefinido']) {
    assinaturas.push(await montarSignedData({ opcoes: { ...opcoes, estilo, fragmento: 100 }, conteudo: new Uint8Array(300).fill(65), assinador }));
  }
  conferir('assinatura', assinaturas, lerSignedData, 1000);
});

test('damaged PDF files', () => {
  conferir('pdf', arquivos('pdf', '.pdf'), (bytes) => {
    const leitor = new LeitorPdf(bytes);
    const total = Math.min(leitor.totalPaginas(), 10);
    for (let p = 1; p <= total; p++) leitor.paginaObj(p);
    for (const num of leitor.xref.keys()) leitor.obj(num);
  }, 200);
});
