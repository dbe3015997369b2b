// The signature pane in the program (test build of the host, the PDF page as
// built): a PDF of about 10 MB with 10 signatures given on the command line.
// Prints the milliseconds from the start of the process to page 1 drawn and
// to the 10 cards drawn (median of 3 starts), next to pdfsig on the same
// file and to page 1 of the same file without signatures. Goals: cards
// within 2× pdfsig; page 1 at most 10 % later than for the unsigned file.
// Needs the native build (bash scripts/build-native.sh) and a display.
//
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/conferencia/painel-programa.js [MB]
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { mediana, medir } from '../medida.js';
import { abrirPfx } from '../../web/pdf/assinatura/pfx.js';
import { perfilPorId } from '../../web/pdf/assinatura/perfis.js';
import { assinarPdf } from '../../web/pdf/assinatura/pades.js';
import { fluxo } from '../../web/pdf/leitor-pdf/montador.js';
import { criarOficina } from '../../web/pdf/fixtures/pfx-openssl.js';
import { criarBancada, documento } from '../../web/pdf/fixtures/pades-ferramentas.js';
import { encerrar, pilotar } from '../../web/pdf/testes/pilotoLivre.js';

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const MB = Number(process.argv[2] ?? 10);
const PARTIDAS = 3;
const PERFIS = ['pdf-pades', 'pdf-adobe', 'pdf-serpro', 'pdf-tjrj', 'pdf-pades'];

function pdfGrande(tamanho) {
  const dados = new Uint8Array(tamanho);
  let s = 1214;
  for (let i = 0; i < dados.length; i++) dados[i] = (s = (s * 1103515245 + 12345) & 0x7fffffff) >>> 16 & 0xff;
  return documento({ catalogo: '/Anexo 20 0 R', extras: { 20: fluxo(`<</Length ${dados.length}>>`, dados) } });
}

// Reports once when page 1 is drawn and once when the pane holds its cards.
const PASSOS = (cartoes) => `
const pausa = (ms) => new Promise((ok) => setTimeout(ok, ms));
let pagina = false;
let feitos = false;
const olhar = () => {
  if (!pagina && document.querySelector('.pg[data-n="1"].ok canvas')) { pagina = true; console.info('marca: pagina1'); }
  if (!feitos && document.querySelectorAll('#sigpane .sp-card').length === ${cartoes}) { feitos = true; console.info('marca: cartoes'); }
  if (!feitos && ${cartoes} === 0 && document.getElementById('stSig')?.textContent === 'Sem assinaturas') { feitos = true; console.info('marca: cartoes'); }
};
new MutationObserver(olhar).observe(document.body, { subtree: true, childList: true, attributes: true });
`;

const oficina = criarOficina();
const bancada = criarBancada();
const pasta = mkdtempSync(join(tmpdir(), 'bench-painel-'));
const trabalho = join(pasta, 'trabalho');
mkdirSync(trabalho);
try {
  const fulano = await abrirPfx(oficina.pfx({ outros: ['intermediaria', 'raiz'] }), 'segredo');
  const empresa = await abrirPfx(oficina.pfx({ chave: 'ecnpj', certificado: 'ecnpj', outros: ['intermediaria', 'raiz'] }), 'segredo');
  const limpo = pdfGrande(MB * 1024 * 1024);
  let assinado = limpo;
  for (let i = 0; i < 10; i++) assinado = await assinarPdf(assinado, perfilPorId(PERFIS[i % PERFIS.length]), i % 2 ? empresa : fulano);
  writeFileSync(join(trabalho, 'limpo.pdf'), limpo);
  writeFileSync(join(trabalho, 'assinado.pdf'), assinado);
  const caminho = bancada.arquivo('assinado.pdf', assinado);

  let n = 0;
  async function partida(arquivo, cartoes) {
    const p = await pilotar(pasta, trabalho, `b${n++}`, { passos: PASSOS(cartoes), argumentos: [arquivo] });
    try {
      const marca = (m) => p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(`marca: ${m}`), 120000).then((x) => x.ms);
      const [pagina1, todos] = await Promise.all([marca('pagina1'), marca('cartoes')]);
      return { pagina1, todos };
    } finally {
      await encerrar(p);
    }
  }
  const semAssinatura = [];
  const comAssinatura = [];
  // Alternate the two files, so a slower moment of the machine weighs on both.
  for (let i = 0; i < PARTIDAS; i++) {
    semAssinatura.push(await partida('limpo.pdf', 0));
    comAssinatura.push(await partida('assinado.pdf', 10));
  }
  const pdfsig = await medir(() => {
    const r = spawnSync('pdfsig', ['-nssdir', `sql:${bancada.pasta}/nss`, caminho]);
    if (r.status !== 0) throw new Error(r.stderr.toString());
  }, 5);

  const p1Limpo = mediana(semAssinatura.map((x) => x.pagina1));
  const p1 = mediana(comAssinatura.map((x) => x.pagina1));
  const cartoes = mediana(comAssinatura.map((x) => x.todos));
  const linha = (rotulo, ms, extra = '') => console.log(`  ${rotulo.padEnd(52)} ${ms.toFixed(0).padStart(7)} ms${extra}`);
  console.log(`PDF de ${(assinado.length / 1048576).toFixed(1)} MB com 10 assinaturas, na linha de comando (mediana de ${PARTIDAS} partidas):`);
  linha('início → página 1 desenhada (sem assinaturas)', p1Limpo);
  linha('início → página 1 desenhada (com 10 assinaturas)', p1, `   (${((p1 / p1Limpo - 1) * 100).toFixed(1)} % a mais; meta ≤ 10 %)`);
  linha('início → 10 cartões no painel', cartoes);
  linha('página 1 → 10 cartões', cartoes - p1, `   (razão ${((cartoes - p1) / pdfsig).toFixed(2)}× o pdfsig; meta ≤ 2×)`);
  linha('pdfsig no mesmo arquivo (processo inteiro, mediana de 5)', pdfsig);
  fulano.liberar();
  empresa.liberar();
} finally {
  oficina.fechar();
  bancada.fechar();
  rmSync(pasta, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}
