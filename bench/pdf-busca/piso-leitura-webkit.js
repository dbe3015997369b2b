// How fast the page itself could go over the 300-page petition's text in the
// real web view (WebKitGTK, the test build of the host), next to the
// rendering library's text reading of every page: the file's bytes asked
// back from the library's worker, the file structure read with the PDF
// object reader, every page's content decompressed and scanned for the
// strings its text operators show (decoded as WinAnsi, one space after
// each text block), and those texts normalised and searched. This is the
// floor of a reader of ordinary pages of the page's own, not such a reader:
// it places no glyph and breaks no line the way the library does, so it
// only shows what the count would cost when it does not wait for the
// library's worker. The count it finds is printed beside the library's.
// Needs the native build (bash scripts/build-native.sh) and a display.
//
//   node bench/pdf-busca/piso-leitura-webkit.js   (starts its own Xvfb when DISPLAY is not set)
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { garantirTela } from '../startup/comum.js';
import { RAIZ } from '../../tests/host/programa.js';
import { mediana } from '../medida.js';
import { carga, documento, LINHAS, tempoPoppler } from './comum.js';

garantirTela(fileURLToPath(import.meta.url));

const PAGINAS = 300;
const EXECUCOES = 5;
const CONSULTA = 'acao';
const PALAVRA = 'ação';

const pasta = mkdtempSync(join(tmpdir(), 'bench-busca-piso-'));
try {
  const bytes = Buffer.from(await documento(PAGINAS));
  const arquivo = join(pasta, 'peticao.pdf');
  writeFileSync(arquivo, bytes);
  const ENTRADA = `
import { carregarPdfJs } from './web/shared/pdfjs.js';
import { LeitorPdf } from './web/pdf/leitor-pdf/leitor.js';
import { AnalisadorPdf } from './web/pdf/leitor-pdf/analisador.js';
import { CadeiaPdf, RefPdf } from './web/pdf/leitor-pdf/objetos.js';
import { acharOcorrencias, normalizarBusca, textoDaPagina } from './web/pdf/visualizador/busca.js';

const de64 = (d) => Uint8Array.from(atob(d), (c) => c.charCodeAt(0));
const winAnsi = new TextDecoder('windows-1252');
const CONSULTA = ${JSON.stringify(CONSULTA)};

// The strings a content stream shows with Tj, TJ, ' and ", one space after each BT … ET block.
function textoDoConteudo(dados) {
  const a = new AnalisadorPdf(dados, 0);
  const partes = [];
  const operandos = [];
  for (;;) {
    a.espacos();
    if (a.pos >= dados.length) break;
    const c = dados[a.pos];
    const letra = (c >= 0x41 && c <= 0x5a) || (c >= 0x61 && c <= 0x7a) || c === 0x27 || c === 0x22;
    if (!letra) {
      operandos.push(a.valor());
      continue;
    }
    const op = a.token();
    if (op === 'Tj' || op === "'" || op === '"') {
      const s = operandos.at(-1);
      if (s instanceof CadeiaPdf) partes.push(winAnsi.decode(s.bytes));
    } else if (op === 'TJ') {
      for (const s of operandos.at(-1) ?? []) if (s instanceof CadeiaPdf) partes.push(winAnsi.decode(s.bytes));
    } else if (op === 'ET') {
      partes.push(' ');
    }
    operandos.length = 0;
  }
  return partes.join('');
}

function fluxos(leitor, conteudo) {
  const lista = Array.isArray(leitor.resolver(conteudo)) ? leitor.resolver(conteudo) : [conteudo];
  return lista.filter((r) => r instanceof RefPdf).map((r) => {
    const o = leitor.lerObjetoEm(leitor.xref.get(r.num).a);
    return leitor.decodificar(o.valor, o.fluxo);
  });
}

const saida = { biblioteca: [], bytes: [], estrutura: [], paginas: [], contagem: [], total: [] };
try {
  const lib = await carregarPdfJs();
  lib.GlobalWorkerOptions.workerSrc = new URL('pdf.worker.min.js', document.baseURI).href;
  const d = ${JSON.stringify(bytes.toString('base64'))};
  const abrir = () => lib.getDocument({ data: de64(d), isEvalSupported: false, enableXfa: false, verbosity: 0 }).promise;
  for (let i = 0; i < ${EXECUCOES}; i++) {
    let doc = await abrir();
    let t0 = performance.now();
    const lidas = await Promise.all(Array.from({ length: doc.numPages }, (_, k) => doc.getPage(k + 1).then((p) => p.getTextContent())));
    saida.biblioteca.push(performance.now() - t0);
    saida.contadosBiblioteca = lidas.reduce((n, c) => n + acharOcorrencias(textoDaPagina(c, null).norm, CONSULTA).length, 0);
    await doc.destroy();

    doc = await abrir();
    t0 = performance.now();
    const dados = await doc.getData();
    const t1 = performance.now();
    const leitor = new LeitorPdf(dados);
    const total = leitor.totalPaginas();
    const t2 = performance.now();
    const textos = [];
    for (let n = 1; n <= total; n++) textos.push(fluxos(leitor, leitor.paginaObj(n).dic.get('Contents')).map(textoDoConteudo).join(''));
    const t3 = performance.now();
    let contados = 0;
    for (const texto of textos) contados += acharOcorrencias(normalizarBusca(texto).norm, CONSULTA).length;
    const t4 = performance.now();
    saida.bytes.push(t1 - t0);
    saida.estrutura.push(t2 - t1);
    saida.paginas.push(t3 - t2);
    saida.contagem.push(t4 - t3);
    saida.total.push(t4 - t0);
    saida.contados = contados;
    await doc.destroy();
  }
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
console.info('resultado: ' + JSON.stringify(saida));
`;
  const cargaAntes = carga();
  const host = join(pasta, 'host');
  mkdirSync(host);
  const r = await resultadoDePagina(host, ENTRADA, { arquivos: [join(RAIZ, 'dist', 'web', 'js', 'pdf.worker.min.js')], ms: 900000 });
  if (r.falha) throw new Error(r.falha);
  const { ms: p } = tempoPoppler(arquivo, PALAVRA, EXECUCOES);
  const f = (ms) => `${mediana(ms).toFixed(0)} ms`;
  console.log(`WebKitGTK (página de teste do hospedeiro), PDF de ${PAGINAS} páginas, ${LINHAS} linhas por página, consulta "${CONSULTA}", mediana de ${EXECUCOES}`);
  console.log(`carga da máquina (1, 5, 15 min): ${cargaAntes} antes, ${carga()} depois; ${availableParallelism()} núcleos`);
  console.log(`pdftotext | grep -c:                                      ${p.toFixed(0)} ms`);
  console.log(`biblioteca: texto de todas as páginas pedidas juntas:     ${f(r.biblioteca)} (${(mediana(r.biblioteca) / p).toFixed(2)}×; ${r.contadosBiblioteca} achados)`);
  console.log(`página: bytes do arquivo pedidos ao trabalhador:          ${f(r.bytes)}`);
  console.log(`página: estrutura do arquivo (leitor de objetos):         ${f(r.estrutura)}`);
  console.log(`página: conteúdo das páginas descompactado e varrido:     ${f(r.paginas)}`);
  console.log(`página: textos normalizados e buscados:                   ${f(r.contagem)}`);
  console.log(`página: tudo junto:                                       ${f(r.total)} (${(mediana(r.total) / p).toFixed(2)}×; ${r.contados} achados)`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
