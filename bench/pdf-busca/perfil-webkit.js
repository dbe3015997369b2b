// Where the find bar's full count spends its time in the real web view
// (WebKitGTK, the test build of the host), on the 300-page petition: the
// rendering library's text reading of every page asked one after another,
// all at once, and the page objects alone; then the page's own work on what
// was read (the page texts and their normalisation, the matches, their
// rectangles with the text measured), with the machine's load beside it.
// Needs the native build (bash scripts/build-native.sh) and a display.
//
//   node bench/pdf-busca/perfil-webkit.js   (starts its own Xvfb when DISPLAY is not set)
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { RAIZ } from '../../tests/host/programa.js';
import { mediana } from '../medida.js';
import { documento, LINHAS } from './comum.js';

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url)], { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const PAGINAS = 300;
const EXECUCOES = 5;
const CONSULTA = 'acao';

const carga = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

const pasta = mkdtempSync(join(tmpdir(), 'bench-busca-perfil-'));
try {
  const bytes = Buffer.from(await documento(PAGINAS));
  const ENTRADA = `
import { carregarPdfJs } from './web/shared/pdfjs.js';
import { acharOcorrencias, normalizarConsulta, retangulosDoTrecho, textoDaPagina } from './web/pdf/visualizador/busca.js';

const de64 = (d) => Uint8Array.from(atob(d), (c) => c.charCodeAt(0));
const ctx = document.createElement('canvas').getContext('2d');
const medir = (fonte, texto) => {
  if (ctx.font !== fonte) ctx.font = fonte;
  return ctx.measureText(texto).width;
};
const saida = { seq: [], juntas: [], paginas: [], textos: [], achados: [], retangulos: [] };
try {
  const lib = await carregarPdfJs();
  lib.GlobalWorkerOptions.workerSrc = new URL('pdf.worker.min.js', document.baseURI).href;
  const d = ${JSON.stringify(bytes.toString('base64'))};
  const abrir = () => lib.getDocument({ data: de64(d), isEvalSupported: false, enableXfa: false, verbosity: 0 }).promise;
  for (let i = 0; i < ${EXECUCOES}; i++) {
    let doc = await abrir();
    let t0 = performance.now();
    for (let n = 1; n <= doc.numPages; n++) await (await doc.getPage(n)).getTextContent();
    saida.seq.push(performance.now() - t0);
    await doc.destroy();

    doc = await abrir();
    t0 = performance.now();
    await Promise.all(Array.from({ length: doc.numPages }, (_, i) => doc.getPage(i + 1)));
    saida.paginas.push(performance.now() - t0);
    await doc.destroy();

    doc = await abrir();
    t0 = performance.now();
    const lidas = await Promise.all(Array.from({ length: doc.numPages }, (_, i) => doc.getPage(i + 1).then((p) => Promise.all([p.getTextContent(), p.getViewport({ scale: 1 })]))));
    saida.juntas.push(performance.now() - t0);
    await doc.destroy();

    t0 = performance.now();
    const textos = lidas.map(([c, vp]) => textoDaPagina(c, vp));
    saida.textos.push(performance.now() - t0);
    t0 = performance.now();
    const q = normalizarConsulta(${JSON.stringify(CONSULTA)});
    const inicios = textos.map((p) => acharOcorrencias(p.norm, ${JSON.stringify(CONSULTA)}));
    saida.achados.push(performance.now() - t0);
    t0 = performance.now();
    let n = 0;
    textos.forEach((p, i) => {
      for (const k of inicios[i]) n += retangulosDoTrecho(p, p.mapa[k], p.mapa[k + q.length - 1], medir).length;
    });
    saida.retangulos.push(performance.now() - t0);
    saida.quantos = n;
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
  const f = (ms) => `${mediana(ms).toFixed(0)} ms`;
  console.log(`WebKitGTK (página de teste do hospedeiro), PDF de ${PAGINAS} páginas, ${LINHAS} linhas por página, consulta "${CONSULTA}", mediana de ${EXECUCOES}`);
  console.log(`carga da máquina (1, 5, 15 min): ${cargaAntes} antes, ${carga()} depois; ${availableParallelism()} núcleos`);
  console.log(`biblioteca: texto página a página, uma depois da outra: ${f(r.seq)}`);
  console.log(`biblioteca: texto de todas as páginas pedidas juntas:   ${f(r.juntas)}`);
  console.log(`biblioteca: só os objetos de página, todos juntos:      ${f(r.paginas)}`);
  console.log(`página: textos normalizados das ${PAGINAS} páginas:       ${f(r.textos)}`);
  console.log(`página: achados nos textos:                            ${f(r.achados)}`);
  console.log(`página: retângulos dos ${r.quantos} achados (com medidas):  ${f(r.retangulos)}`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
