// Where the find bar's full count spends its time in the real web view
// (WebKitGTK, the test build of the host), on the 300-page petition: the
// rendering library's text reading of every page asked one after another,
// all at once, and the page objects alone; then the page's own work on what
// was read (the page texts and their normalisation, the matches, their
// rectangles with the text measured), with the machine's load beside it.
// Last, the processor time of the web process's threads (the page's main
// thread, the library's worker, the script compilers) during the find bar's
// count in the viewer and during the library's reading of every page asked
// at once: processor time, unlike the clock, hardly grows with the load.
// Needs the native build (bash scripts/build-native.sh) and a display.
//
//   node bench/pdf-busca/perfil-webkit.js   (starts its own Xvfb when DISPLAY is not set)
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { garantirTela } from '../startup/comum.js';
import { RAIZ, processosDePagina } from '../../tests/host/programa.js';
import { mediana } from '../medida.js';
import { carga, codigoMedicao, documento, LINHAS } from './comum.js';

garantirTela(fileURLToPath(import.meta.url));

const PAGINAS = 300;
const EXECUCOES = 5;
const CONSULTA = 'acao';

const TICKS_POR_SEGUNDO = 100;

/** Processor time (ms) of each thread of process `pid`, by "name#tid". */
function temposDosFios(pid) {
  const tempos = new Map();
  for (const fio of readdirSync(`/proc/${pid}/task`)) {
    try {
      const [, nome, resto] = readFileSync(`/proc/${pid}/task/${fio}/stat`, 'utf8').match(/^\d+ \((.*)\) (.*)$/s);
      const campos = resto.split(' ');
      tempos.set(`${nome}#${fio}`, ((Number(campos[11]) + Number(campos[12])) * 1000) / TICKS_POR_SEGUNDO);
    } catch { /* the thread ended meanwhile */ }
  }
  return tempos;
}

// The kind of a web process thread, by its name.
function tipoDoFio(chave, pid) {
  const [nome, fio] = chave.split('#');
  if (Number(fio) === pid) return 'principal';
  if (nome.startsWith('WebCore: Worker')) return 'trabalhador';
  if (nome.startsWith('JITWorker')) return 'compilador';
  return 'outros';
}

const pasta = mkdtempSync(join(tmpdir(), 'bench-busca-perfil-'));
try {
  const bytes = Buffer.from(await documento(PAGINAS));
  const ENTRADA = `${codigoMedicao('.')}
import { acharOcorrencias, normalizarConsulta, retangulosDoTrecho, textoDaPagina } from './web/pdf/visualizador/busca.js';

// A mark line, then a pause: the benchmark reads the threads' times while the page is idle.
const marcar = async (nome) => {
  console.info('marca: ' + nome);
  await new Promise((ok) => setTimeout(ok, 700));
};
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
  // Processor time: the find bar's count in the viewer, then the library's reading of every page at once.
  await window.bench.primeiraEUltima(d, ${JSON.stringify(CONSULTA)});
  for (let i = 0; i < ${EXECUCOES}; i++) {
    await marcar('antes');
    await window.bench.primeiraEUltima(d, ${JSON.stringify(CONSULTA)});
    await marcar('busca');
    const doc = await abrir();
    await marcar('antes');
    await Promise.all(Array.from({ length: doc.numPages }, (_, i) => doc.getPage(i + 1).then((p) => p.getTextContent())));
    await marcar('juntas');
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
  // Each mark's threads' times, and per phase (the mark that ends it) the time each kind of thread spent.
  const fases = { busca: {}, juntas: {} };
  const aoIniciar = (p) => {
    let visto = 0;
    let anterior = null;
    let web = null;
    const olhar = async () => {
      for (;;) {
        // Short waits, so nothing keeps this process alive once the program has ended.
        const e = await p.esperar((x) => p.eventos.indexOf(x) >= visto && typeof x.texto === 'string' && x.texto.includes('marca: '), 5000).catch(() => null);
        if (!e) {
          if (p.processo.exitCode !== null || p.processo.signalCode !== null) return;
          continue;
        }
        visto = p.eventos.indexOf(e) + 1;
        web ??= processosDePagina(p.processo.pid)[0];
        if (!web) continue;
        const agora = temposDosFios(web);
        const fase = fases[e.texto.slice(e.texto.indexOf('marca: ') + 'marca: '.length).trim()];
        if (anterior && fase) {
          for (const [chave, ms] of agora) {
            const tipo = tipoDoFio(chave, web);
            fase[tipo] = (fase[tipo] ?? 0) + ms - (anterior.get(chave) ?? 0);
          }
        }
        anterior = agora;
      }
    };
    olhar();
  };
  const r = await resultadoDePagina(host, ENTRADA, { arquivos: [join(RAIZ, 'dist', 'web', 'js', 'pdf.worker.min.js')], ms: 600000, aoIniciar });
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
  const fios = (fase) => ['principal', 'trabalhador', 'compilador', 'outros'].map((t) => `${t} ${((fase[t] ?? 0) / EXECUCOES).toFixed(0)} ms`).join(', ');
  console.log(`tempo de processador por execução, contagem da barra de busca no visualizador: ${fios(fases.busca)}`);
  console.log(`tempo de processador por execução, leitura da biblioteca com as páginas juntas: ${fios(fases.juntas)}`);
  console.log(`(fios do processo da página: principal = a página; trabalhador = o da biblioteca; compilador = compilação de scripts; em passos de ${1000 / TICKS_POR_SEGUNDO} ms)`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
