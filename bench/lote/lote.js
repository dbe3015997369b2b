// Batch signing of N PDFs of about 1 MB each (a page with a picture that does
// not compress) with a PKCS#12 key: PAdES into a folder and into a ZIP, and
// the detached .p7s profile into a folder. Prints ms per file, the total and
// the peak memory of the process, next to one signing alone of one of the
// files and to a shell loop of `openssl cms -sign -binary -outform DER` over
// the same files.
// Run: node bench/lote/lote.js [files] [MB]
// With --host the runs happen in the real web view (the test build of the
// host under Xvfb, reading and writing through the shell) and the peak is the
// web process's: xvfb-run -a node bench/lote/lote.js --host [files] [MB]
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { medir } from '../medida.js';
import { abrirPfx } from '../../web/pdf/assinatura/pfx.js';
import { perfilPorId, assinarComPerfil } from '../../web/pdf/assinatura/perfis.js';
import { criarOficina } from '../../web/pdf/fixtures/pfx-openssl.js';
import { assinarLote } from '../../web/pdf/lote/lote.js';
import { destinoPastaLocal, destinoZip } from '../../web/pdf/lote/destinos.js';
import { listarPastaLocal } from '../../web/pdf/lote/fontes.js';
import { fsNode } from '../../web/pdf/testes/fsNode.js';
import { pdfDigitalizado } from './pdfs.js';

const argumentos = process.argv.slice(2).filter((a) => a !== '--host');
const NO_HOST = process.argv.includes('--host');
const ARQUIVOS = Number(argumentos[0] ?? 200);
const MB = Number(argumentos[1] ?? 1);

const linha = (rotulo, valor) => console.log(`  ${rotulo.padEnd(58)} ${valor}`);

async function rodarEmNode(entrada, pastaSaida, pfx) {
  const plataforma = { desktop: true, fs: fsNode };
  const assinador = await abrirPfx(pfx, 'segredo');
  const itens = await listarPastaLocal(fsNode, entrada, false);
  const uma = itens[0];
  const bytesUm = await uma.ler();
  const sozinha = await medir(() => assinarComPerfil(perfilPorId('pdf-pades'), { nome: uma.nome, bytes: bytesUm }, assinador), 5);
  const resultados = {};
  for (const [nome, perfil, destino] of [
    ['PAdES numa pasta', 'pdf-pades', () => destinoPastaLocal(join(pastaSaida, 'pades'), plataforma)],
    ['.p7s destacado numa pasta', 'serpro-arquivo', () => destinoPastaLocal(join(pastaSaida, 'p7s'), plataforma)],
    // last: a ZIP holds every signed file, so the process's peak grows with it
    ['PAdES num ZIP', 'pdf-pades', () => destinoZip('Assinados')],
  ]) {
    mkdirSync(join(pastaSaida, 'pades'), { recursive: true });
    mkdirSync(join(pastaSaida, 'p7s'), { recursive: true });
    globalThis.gc?.();
    const d = destino();
    const t0 = performance.now();
    const r = await assinarLote(itens, { perfil: perfilPorId(perfil), assinador }, {}, d);
    if (d.tipo === 'zip') await d.finalizarZip();
    const ms = performance.now() - t0;
    if (r.assinados !== itens.length) throw new Error(`${nome}: ${r.erros} erros (${r.itens.find((i) => i.estado === 'erro')?.mensagem})`);
    resultados[nome] = { ms, pico: process.resourceUsage().maxRSS / 1024 };
  }
  assinador.liberar();
  return { sozinha, resultados };
}

const oficina = criarOficina();
const pasta = mkdtempSync(join(tmpdir(), 'bench-lote-'));
try {
  const entrada = join(pasta, 'entrada');
  mkdirSync(entrada);
  for (let i = 0; i < ARQUIVOS; i++) writeFileSync(join(entrada, `processo-${String(i + 1).padStart(4, '0')}.pdf`), pdfDigitalizado(MB * 1024 * 1024, 20261214 + i));
  const pfx = oficina.pfx({ outros: ['intermediaria', 'raiz'] });

  // the shell loop of openssl over the same files
  const pem = oficina.pem('ecpf');
  const laco = `for f in "${entrada}"/*.pdf; do openssl cms -sign -binary -outform DER -in "$f" -signer "${pem}" -inkey "${oficina.chave('ecpf')}" -out "${join(pasta, 'ossl.p7s')}" || exit 1; done`;
  const t0 = performance.now();
  const r = spawnSync('sh', ['-c', laco]);
  if (r.status !== 0) throw new Error(`openssl: ${r.stderr}`);
  const msOpenssl = performance.now() - t0;

  const { sozinha, resultados } = NO_HOST
    ? await (await import('./lote-host.js')).rodarNoHost(entrada, join(pasta, 'saida'), pfx)
    : await rodarEmNode(entrada, join(pasta, 'saida'), pfx);

  console.log(`Lote de ${ARQUIVOS} PDFs de ${MB} MB, chave PKCS#12, ${NO_HOST ? 'na página do programa (WebKitGTK)' : 'em Node'}:`);
  linha('uma assinatura sozinha (pdf-pades, mediana de 5)', `${sozinha.toFixed(1)} ms`);
  for (const [nome, { ms, pico }] of Object.entries(resultados)) {
    const porArquivo = ms / ARQUIVOS;
    const razao = nome.startsWith('.p7s') ? `${(ms / msOpenssl).toFixed(2)}× o laço do openssl` : `${(porArquivo / sozinha).toFixed(2)}× uma sozinha`;
    linha(nome, `${porArquivo.toFixed(1)} ms/arquivo, total ${(ms / 1000).toFixed(1)} s, pico ${pico.toFixed(0)} MB (${razao})`);
  }
  linha('laço do openssl cms -sign -binary -outform DER', `${(msOpenssl / ARQUIVOS).toFixed(1)} ms/arquivo, total ${(msOpenssl / 1000).toFixed(1)} s`);
} finally {
  oficina.fechar();
  rmSync(pasta, { recursive: true, force: true });
}
