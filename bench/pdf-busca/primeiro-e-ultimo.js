// The find bar's first search on a 300-page petition (45 lines a page) in
// chromium: the time to the first hit shown and to the last page searched,
// next to pdftotext of the same file plus counting the query's occurrences
// (accents and case ignored) in the same run, and both ratios.
//
//   node bench/pdf-busca/primeiro-e-ultimo.js
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { performance } from 'node:perf_hooks';
import { abrirModuloDeTeste } from '../../tests/harness/navegador.js';
import { mediana } from '../medida.js';
import { codigoMedicao, documento, LINHAS } from './comum.js';

const PAGINAS = 300;
const EXECUCOES = 3;
const CONSULTA = 'acao';
const VISUALIZADOR = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'pdf', 'visualizador');

/** Occurrences of the query in the text, accents and case ignored, without overlaps. */
function contar(texto, consulta) {
  const norm = texto.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
  let n = 0;
  for (let k = norm.indexOf(consulta); k >= 0; k = norm.indexOf(consulta, k + consulta.length)) n++;
  return n;
}

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-busca-300-'));
let modulo;
try {
  const bytes = await documento(PAGINAS);
  const arquivo = join(pasta, 'peticao.pdf');
  writeFileSync(arquivo, bytes);
  modulo = await abrirModuloDeTeste(codigoMedicao('../../..'), VISUALIZADOR);
  const d = bytes.toString('base64');
  const poppler = [];
  const primeira = [];
  const ultima = [];
  let contados = 0;
  let ultimo;
  for (let i = 0; i < EXECUCOES; i++) {
    const t0 = performance.now();
    contados = contar(execFileSync('pdftotext', [arquivo, '-'], { maxBuffer: 1 << 28 }).toString('utf8'), CONSULTA);
    poppler.push(performance.now() - t0);
    ultimo = await modulo.pagina.evaluate(([b, q]) => window.bench.primeiraEUltima(b, q), [d, CONSULTA]);
    primeira.push(ultimo.primeira);
    ultima.push(ultimo.ultima);
  }
  const f = (ms) => `${ms.toFixed(0)} ms`;
  const p = mediana(poppler);
  console.log(`PDF de ${PAGINAS} páginas, ${LINHAS} linhas por página (${(bytes.length / 1e6).toFixed(1)} MB), consulta "${CONSULTA}", mediana de ${EXECUCOES}`);
  console.log(`pdftotext + contagem (${contados} ocorrências):  ${f(p)}`);
  console.log(`busca até o primeiro achado:                 ${f(mediana(primeira))} (${(mediana(primeira) / p).toFixed(2)}×)`);
  console.log(`busca até a última página:                   ${f(mediana(ultima))} (${(mediana(ultima) / p).toFixed(2)}×; contador "${ultimo.contador}")`);
} finally {
  await modulo?.fechar();
  rmSync(pasta, { recursive: true, force: true });
}
