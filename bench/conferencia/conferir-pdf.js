// Verifies a PDF of about 10 MB carrying 10 signatures (five profiles, two
// signers, each signature an incremental update) and prints the time next to
// pdfsig on the same file, with and without pdfsig's certificate checks.
// Run: node bench/conferencia/conferir-pdf.js [MB]
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { medir } from '../medida.js';
import { abrirPfx } from '../../web/pdf/assinatura/pfx.js';
import { perfilPorId } from '../../web/pdf/assinatura/perfis.js';
import { assinarPdf } from '../../web/pdf/assinatura/pades.js';
import { conferirPdf } from '../../web/pdf/assinatura/conferencia.js';
import { raizesDeTeste } from '../../web/pdf/assinatura/raizes.js';
import { fluxo } from '../../web/pdf/leitor-pdf/montador.js';
import { criarOficina } from '../../web/pdf/fixtures/pfx-openssl.js';
import { criarBancada, documento } from '../../web/pdf/fixtures/pades-ferramentas.js';

const MB = Number(process.argv[2] ?? 10);
const VEZES = 5;
const PERFIS = ['pdf-pades', 'pdf-adobe', 'pdf-serpro', 'pdf-tjrj', 'pdf-pades'];

// An attachment-like stream of bytes that do not compress.
function pdfGrande(tamanho) {
  const dados = new Uint8Array(tamanho);
  let s = 1214;
  for (let i = 0; i < dados.length; i++) dados[i] = (s = (s * 1103515245 + 12345) & 0x7fffffff) >>> 16 & 0xff;
  return documento({ catalogo: '/Anexo 20 0 R', extras: { 20: fluxo(`<</Length ${dados.length}>>`, dados) } });
}

const oficina = criarOficina();
const bancada = criarBancada();
try {
  const fulano = await abrirPfx(oficina.pfx({ outros: ['intermediaria', 'raiz'] }), 'segredo');
  const empresa = await abrirPfx(oficina.pfx({ chave: 'ecnpj', certificado: 'ecnpj', outros: ['intermediaria', 'raiz'] }), 'segredo');
  let pdf = pdfGrande(MB * 1024 * 1024);
  for (let i = 0; i < 10; i++) pdf = await assinarPdf(pdf, perfilPorId(PERFIS[i % PERFIS.length]), i % 2 ? empresa : fulano);
  const caminho = bancada.arquivo('dez.pdf', pdf);
  // the test root stands for the Brazilian root, as in the tests: every signature ends "ok" or, with SHA-1 or no chain, "atencao"
  raizesDeTeste.aceitar(readFileSync(new URL('../../web/pdf/fixtures/pki/raiz.der', import.meta.url)));
  const resultados = await conferirPdf(pdf);
  const alterado = (r) => r.avisos.includes('O documento recebeu alterações depois desta assinatura.');
  if (resultados.length !== 10 || resultados.some((r) => r.situacao === 'invalida' || alterado(r))) throw new Error('verificação inesperada');

  const nosso = await medir(() => conferirPdf(pdf), VEZES);
  const pdfsig = (extra) => medir(() => {
    const r = spawnSync('pdfsig', ['-nssdir', `sql:${bancada.pasta}/nss`, ...extra, caminho]);
    if (r.status !== 0) throw new Error(r.stderr.toString());
  }, VEZES);
  const comCertificados = await pdfsig([]);
  const semCertificados = await pdfsig(['-nocert']);

  const linha = (rotulo, ms, extra = '') => console.log(`  ${rotulo.padEnd(44)} ${ms.toFixed(1).padStart(8)} ms${extra}`);
  console.log(`PDF de ${(pdf.length / 1048576).toFixed(1)} MB com 10 assinaturas (mediana de ${VEZES}):`);
  linha('conferirPdf', nosso, `   (razão ${(nosso / comCertificados).toFixed(2)}× o pdfsig)`);
  linha('pdfsig (com a cadeia conferida no NSS)', comCertificados);
  linha('pdfsig -nocert', semCertificados);
  fulano.liberar();
  empresa.liberar();
} finally {
  oficina.fechar();
  bancada.fechar();
}
