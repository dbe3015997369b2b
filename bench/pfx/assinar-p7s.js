// Opens a PKCS#12 file (made by openssl) and signs a 10 MB document as a
// detached .p7s with the "serpro-arquivo" profile, with no interface; prints
// the times next to `openssl cms -sign` of the same bytes with the same key.
// Also prints how long files exported with 600,000 iterations take to open.
// Run: node bench/pfx/assinar-p7s.js [MB]
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { medir as medirVezes } from '../medida.js';
import { abrirPfx } from '../../web/pdf/assinatura/pfx.js';
import { perfilPorId, assinarComPerfil } from '../../web/pdf/assinatura/perfis.js';
import { criarOficina } from '../../web/pdf/fixtures/pfx-openssl.js';

const MB = Number(process.argv[2] ?? 10);
const VEZES = 5;
const medir = (funcao, vezes = VEZES) => medirVezes(funcao, vezes);
const SENHA = 'segredo';

// Deterministic bytes that do not compress: a document the size of a scanned petition.
function documento(tamanho) {
  const bytes = new Uint8Array(tamanho);
  let s = 20261214;
  for (let i = 0; i < tamanho; i++) bytes[i] = (s = (s * 1103515245 + 12345) & 0x7fffffff) >>> 16 & 0xff;
  return bytes;
}

const oficina = criarOficina();
try {
  const pfx = oficina.pfx({ outros: ['intermediaria', 'raiz'] });
  const dados = documento(MB * 1024 * 1024);
  const entrada = oficina.arquivo('documento.bin', dados);
  const perfil = perfilPorId('serpro-arquivo');

  const abrir = await medir(async () => (await abrirPfx(pfx, SENHA)).liberar());
  const assinador = await abrirPfx(pfx, SENHA);
  const assinar = await medir(() => assinarComPerfil(perfil, { nome: 'documento.bin', bytes: dados }, assinador));
  const total = await medir(async () => {
    const a = await abrirPfx(pfx, SENHA);
    await assinarComPerfil(perfil, { nome: 'documento.bin', bytes: dados }, a);
    a.liberar();
  });

  const assinatura = join(oficina.pasta, 'openssl.p7s');
  const openssl = await medir(() => {
    const r = spawnSync('openssl', ['cms', '-sign', '-binary', '-md', 'sha256', '-in', entrada, '-signer', oficina.pem('ecpf'),
      '-inkey', oficina.chave('ecpf'), '-certfile', oficina.pem('intermediaria'), '-outform', 'DER', '-out', assinatura]);
    if (r.status !== 0) throw new Error(r.stderr.toString());
  });
  const opensslPfx = await medir(() => {
    const r = spawnSync('openssl', ['pkcs12', '-in', oficina.arquivo('a.pfx', pfx), '-passin', `pass:${SENHA}`, '-nodes', '-out', '/dev/null']);
    if (r.status !== 0) throw new Error(r.stderr.toString());
  });

  const linha = (rotulo, ms, extra = '') => console.log(`  ${rotulo.padEnd(58)} ${ms.toFixed(1).padStart(8)} ms${extra}`);
  console.log(`PKCS#12 e .p7s destacado de ${MB} MB (mediana de ${VEZES}):`);
  linha('abrir o .pfx (PBES2, 2048 iterações)', abrir, `   (openssl pkcs12: ${opensslPfx.toFixed(1)} ms)`);
  linha(`assinar ${MB} MB com "serpro-arquivo"`, assinar);
  linha('abrir + assinar', total);
  linha('openssl cms -sign dos mesmos bytes', openssl, `   (razão ${(total / openssl).toFixed(2)}×)`);

  // current export tools write hundreds of thousands of iterations
  const casos = [
    ['PBES2 AES-256, MAC SHA-256', []],
    ['PBE 3DES e RC2-40, MAC SHA-1', ['-legacy']],
  ];
  for (const [nome, args] of casos) {
    const arquivo = oficina.pfx({ args: [...args, '-iter', '600000'] });
    const ms = await medir(async () => (await abrirPfx(arquivo, SENHA)).liberar(), 3);
    linha(`abrir com 600.000 iterações (${nome})`, ms);
  }
} finally {
  oficina.fechar();
}
