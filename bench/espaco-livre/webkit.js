// The stamp's placement decision in the real web view (WebKitGTK, the test
// build of the host): "auto" with "livre" on a 25-page dense document (ten
// pages analysed) and "fixo" on one page, in ms per analysed page, the
// first decision after warming the analysis worker, and the search alone.
// Needs the native build (bash scripts/build-native.sh) and a display.
//
//   xvfb-run -a -s '-screen 0 1600x1000x24' node bench/espaco-livre/webkit.js
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { resultadoDePagina } from '../../tests/host/paginaHost.js';
import { RAIZ } from '../../tests/host/programa.js';
import { documentoPaginas, linhas } from '../../web/pdf/carimbo/paginas-de-teste.js';

if (!process.env.DISPLAY) {
  const r = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1600x1000x24', process.execPath, fileURLToPath(import.meta.url)], { stdio: 'inherit' });
  process.exit(r.status ?? 1);
}

const texto = (i) => `${i + 1}. Clausula de teste do contrato de honorarios advocaticios firmado entre as partes, com vigencia imediata e foro da comarca.`;
const denso = documentoPaginas(Array.from({ length: 25 }, () => linhas(58, 20, 825, texto)));

const ENTRADA = `
import { carregarPdfJs } from './web/shared/pdfjs.js';
import { decidirPosicao } from './web/pdf/carimbo/decisao.js';
import { aquecerAnalise } from './web/pdf/carimbo/analise.js';
import { MapaOcupacao, acharEspacoLivre } from './web/pdf/carimbo/espaco-livre.js';
const mediana = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const saida = {};
try {
  const lib = await carregarPdfJs();
  lib.GlobalWorkerOptions.workerSrc = new URL('pdf.worker.min.js', document.baseURI).href;
  await aquecerAnalise();
  await new Promise((ok) => setTimeout(ok, 2000));
  const bytes = new Uint8Array(${JSON.stringify(Array.from(denso))});
  const tamanho = { largura: 300, altura: 95 };
  const medir = async (carimbo) => { const t0 = performance.now(); const d = await decidirPosicao(bytes, carimbo, tamanho); return [performance.now() - t0, d]; };
  [saida.primeira] = await medir({ lugar: 'fixo' });
  const auto = [];
  const fixo = [];
  for (let i = 0; i < 5; i++) {
    const [ms, d] = await medir({ lugar: 'auto', autoPagina: 'livre' });
    if (d.pagina !== 25 || !d.analisou) throw new Error('decisão inesperada');
    auto.push(ms);
    fixo.push((await medir({ lugar: 'fixo' }))[0]);
  }
  const grade = (cheia) => { const m = new MapaOcupacao(595.28, 841.89, 414, 585); if (cheia) m.marcar(0, 0, 595.28, 841.89); m.atualizar(); return m; };
  const busca = (m) => { const t = []; for (let i = 0; i < 20; i++) { const t0 = performance.now(); acharEspacoLivre(m, 300, 95); t.push(performance.now() - t0); } return mediana(t); };
  Object.assign(saida, { auto: mediana(auto), fixo: mediana(fixo), vazia: busca(grade(false)), cheia: busca(grade(true)) });
} catch (e) {
  saida.falha = String(e?.stack ?? e);
}
console.info('resultado: ' + JSON.stringify(saida));
`;

const pasta = mkdtempSync(join(tmpdir(), 'bench-espaco-webkit-'));
try {
  const r = await resultadoDePagina(pasta, ENTRADA, { arquivos: [join(RAIZ, 'dist', 'web', 'js', 'pdf.worker.min.js')], ms: 600000 });
  if (r.falha) throw new Error(r.falha);
  console.log('WebKitGTK (página de teste do hospedeiro)');
  console.log(`"auto"/"livre", 25 páginas densas (10 analisadas): ${r.auto.toFixed(0)} ms, ${(r.auto / 10).toFixed(1)} ms por página`);
  console.log(`"fixo", uma página: ${r.fixo.toFixed(1)} ms; primeira decisão depois de aquecerAnalise: ${r.primeira.toFixed(0)} ms`);
  console.log(`busca numa grade A4: ${r.vazia.toFixed(3)} ms em branco, ${r.cheia.toFixed(1)} ms cheia (varredura inteira)`);
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
