// Test support: signed files made at test time by our signer with the test
// PKI (and one openssl-made holder whose names carry markup), for the
// verification dialog, the signature pane and the real program. Node only.
import { execFileSync } from 'node:child_process';
import { createPrivateKey } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { abrirPfx } from '../assinatura/pfx.js';
import { abrirInstalado } from '../assinatura/instalado.js';
import { PERFIS, assinarComPerfil, perfilPorId } from '../assinatura/perfis.js';
import { latin1 } from '../assinatura/der.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';
import { assinarResumo } from '../fixtures/ponte-de-teste.js';
import { documento } from '../fixtures/pdfs-de-teste.js';

const PKI = (nome) => new URL(`../fixtures/pki/${nome}`, import.meta.url).pathname;
export const AGORA = new Date('2026-12-14T15:30:00Z');
export const CONTRATO = new TextEncoder().encode('Contrato de honorários — versão assinada.');
/** What the hostile holder's and issuer's names carry. */
export const MARCACAO = '<img src=x onerror="window.xss=1"> & Cia';

/** The root of the test PKI, as DER (the tests may count it as the Brazilian root). */
export const raizDeTeste = () => readFileSync(PKI('raiz.der'));

async function signatario(certDer, chavePem, cadeia = []) {
  const chave = createPrivateKey(chavePem);
  const chamar = async (comando, a) => {
    if (comando === 'cadeia_certificados') return cadeia.map((c) => Buffer.from(c).toString('base64'));
    return assinarResumo(chave, a.algoritmo, a.resumoB64);
  };
  return abrirInstalado({ id: 'x', der_b64: Buffer.from(certDer).toString('base64') }, chamar);
}

// A root and a holder whose names carry markup and an ampersand.
async function signatarioHostil(pasta) {
  const o = (args) => execFileSync('openssl', args, { cwd: pasta, stdio: ['ignore', 'pipe', 'pipe'] });
  o(['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'h-raiz.key', '-out', 'h-raiz.pem', '-days', '3650', '-sha256',
    '-subj', `/C=BR/O=Teste/CN=AC ${MARCACAO}`]);
  o(['req', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'h.key', '-out', 'h.csr', '-subj', `/C=BR/O=Teste/CN=${MARCACAO}:98765432100`]);
  writeFileSync(join(pasta, 'h.cnf'), 'keyUsage=critical,digitalSignature,nonRepudiation\n');
  o(['x509', '-req', '-in', 'h.csr', '-CA', 'h-raiz.pem', '-CAkey', 'h-raiz.key', '-set_serial', '91', '-days', '365', '-sha256',
    '-extfile', 'h.cnf', '-outform', 'DER', '-out', 'h.der']);
  o(['x509', '-in', 'h-raiz.pem', '-outform', 'DER', '-out', 'h-raiz.der']);
  return signatario(readFileSync(join(pasta, 'h.der')), readFileSync(join(pasta, 'h.key')), [readFileSync(join(pasta, 'h-raiz.der'))]);
}

// The document's title changed inside the first signed range: the page still draws.
function adulterar(bytes) {
  const b = Uint8Array.from(bytes);
  b[latin1(b).indexOf('(Peticao)') + 1] ^= 1;
  return b;
}

/**
 * The signed files, by name:
 * - "assinado.pdf": one PAdES signature by FULANO DE TAL (CPF 12345678901);
 * - "duas.pdf": that one, then a second (Adobe) by the company (CNPJ 12345678000190);
 * - "adulterado.pdf": "assinado.pdf" with the document's title changed
 *   (Peticao → Qeticao) inside the signed range;
 * - "duas-uma-ruim.pdf": "adulterado.pdf" signed again by the company: the
 *   first signature is broken, the second (over the changed file) holds;
 * - "sem-assinatura.pdf": the same document unsigned;
 * - "destacado.p7s" and "contrato.txt": a detached signature and its document;
 * - "hostil.pdf": signed by the holder whose names carry markup (CPF 98765432100);
 * - "perfil-<id>.pdf|.p7s": every profile's output (the .p7s of detached
 *   profiles need "contrato.txt").
 */
export async function gerarAssinados() {
  const oficina = criarOficina();
  const pasta = mkdtempSync(join(tmpdir(), 'assinados-'));
  try {
    const fulano = await abrirPfx(oficina.pfx({ outros: ['intermediaria', 'raiz'] }), 'segredo');
    const empresa = await abrirPfx(oficina.pfx({ chave: 'ecnpj', certificado: 'ecnpj', outros: ['intermediaria', 'raiz'] }), 'segredo');
    const hostil = await signatarioHostil(pasta);
    const pdf = documento();
    const assinar = (id, bytes, quem, nome = 'a.pdf') => assinarComPerfil(perfilPorId(id), { nome, bytes }, quem, { agora: AGORA });
    const uma = (await assinar('pdf-pades', pdf, fulano)).bytes;
    const duas = (await assinar('pdf-adobe', uma, empresa)).bytes;
    const adulterado = adulterar(uma);
    const semDoc = PERFIS.find((p) => p.tipo === 'p7s' && !p.cms.anexado);
    const destacado = { ...semDoc, cms: { ...semDoc.cms, semCadeia: false } };
    const arquivos = {
      'assinado.pdf': uma,
      'duas.pdf': duas,
      'adulterado.pdf': adulterado,
      'duas-uma-ruim.pdf': (await assinar('pdf-adobe', adulterado, empresa)).bytes,
      'sem-assinatura.pdf': pdf,
      'destacado.p7s': (await assinarComPerfil(destacado, { nome: 'contrato.txt', bytes: CONTRATO }, fulano, { agora: AGORA })).bytes,
      'contrato.txt': CONTRATO,
      'hostil.pdf': (await assinar('pdf-pades', pdf, hostil)).bytes,
    };
    for (const perfil of PERFIS) {
      const entrada = perfil.tipo === 'pdf' ? { nome: 'peticao.pdf', bytes: pdf } : { nome: 'contrato.txt', bytes: CONTRATO };
      const saida = await assinarComPerfil(perfil, entrada, fulano, { agora: AGORA });
      arquivos[`perfil-${perfil.id}.${perfil.tipo === 'pdf' ? 'pdf' : 'p7s'}`] = saida.bytes;
    }
    return Object.fromEntries(Object.entries(arquivos).map(([n, b]) => [n, Buffer.from(b)]));
  } finally {
    oficina.fechar();
    rmSync(pasta, { recursive: true, force: true });
  }
}
