// Signs a 10 MB PDF (one page carrying a picture that does not compress) with
// a PKCS#12 key and the "pdf-pades" profile, with no interface, invisible and
// with the stamp; prints the times next to `openssl dgst -sha256 -sign` of
// the same bytes with the same key, and the share the file's reading takes.
// Run: node bench/pades/assinar-pdf.js [MB]
import { spawnSync } from 'node:child_process';
import { medir as medirVezes } from '../medida.js';
import { abrirPfx } from '../../web/pdf/assinatura/pfx.js';
import { perfilPorId } from '../../web/pdf/assinatura/perfis.js';
import { assinarPdf } from '../../web/pdf/assinatura/pades.js';
import { resumir } from '../../web/pdf/assinatura/cms.js';
import { LeitorPdf } from '../../web/pdf/leitor-pdf/index.js';
import { fluxo } from '../../web/pdf/leitor-pdf/montador.js';
import { criarOficina } from '../../web/pdf/fixtures/pfx-openssl.js';
import { documento } from '../../web/pdf/fixtures/pdfs-de-teste.js';

const MB = Number(process.argv[2] ?? 10);
const VEZES = 5;
const medir = (funcao, vezes = VEZES) => medirVezes(funcao, vezes);

// A page with a scanned-looking picture: deterministic bytes that do not compress.
function pdfDigitalizado(tamanho) {
  const lado = Math.ceil(Math.sqrt(tamanho / 3));
  const dados = new Uint8Array(lado * lado * 3);
  let s = 20261214;
  for (let i = 0; i < dados.length; i++) dados[i] = (s = (s * 1103515245 + 12345) & 0x7fffffff) >>> 16 & 0xff;
  return documento({
    pagina: '/Resources<</XObject<</Im1 20 0 R>>>>',
    texto: 'q 595 0 0 842 0 0 cm /Im1 Do Q',
    extras: { 20: fluxo(`<</Type/XObject/Subtype/Image/Width ${lado}/Height ${lado}/ColorSpace/DeviceRGB/BitsPerComponent 8/Length ${dados.length}>>`, dados) },
  });
}

const oficina = criarOficina();
try {
  const assinador = await abrirPfx(oficina.pfx({ outros: ['intermediaria', 'raiz'] }), 'segredo');
  const perfil = perfilPorId('pdf-pades');
  const pdf = pdfDigitalizado(MB * 1024 * 1024);
  const entrada = oficina.arquivo('documento.pdf', pdf);

  const invisivel = await medir(() => assinarPdf(pdf, perfil, assinador));
  const comCarimbo = await medir(() => assinarPdf(pdf, perfil, assinador, { carimbo: { modo: 'detalhado', pagina: -1 } }));
  const leitura = await medir(() => new LeitorPdf(pdf).paginaObj(1));
  const resumo = await medir(() => resumir('SHA-256', pdf));
  const openssl = await medir(() => {
    const r = spawnSync('openssl', ['dgst', '-sha256', '-sign', oficina.chave('ecpf'), '-out', '/dev/null', entrada]);
    if (r.status !== 0) throw new Error(r.stderr.toString());
  });

  const linha = (rotulo, ms, extra = '') => console.log(`  ${rotulo.padEnd(52)} ${ms.toFixed(1).padStart(8)} ms${extra}`);
  console.log(`PDF de ${(pdf.length / 1048576).toFixed(1)} MB assinado com "pdf-pades" e chave PKCS#12 (mediana de ${VEZES}):`);
  linha('assinatura invisível', invisivel, `   (razão ${(invisivel / openssl).toFixed(2)}× o openssl)`);
  linha('com o carimbo na última página', comCarimbo, `   (razão ${(comCarimbo / openssl).toFixed(2)}× o openssl)`);
  linha('  dos quais: ler a estrutura e a página', leitura);
  linha('  dos quais: SHA-256 do arquivo todo', resumo);
  linha('openssl dgst -sha256 -sign dos mesmos bytes', openssl);
  assinador.liberar();
} finally {
  oficina.fechar();
}
