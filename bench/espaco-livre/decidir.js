// The stamp's placement decision in chromium: "auto" with "livre" on a
// 25-page dense document (no page has room, so ten pages are analysed) and
// "fixo" on one page, in ms per analysed page beside pdftoppm's 50 dpi grey
// raster of the same pages; the free-space search alone on an A4 grid; the
// first decision after warming the analysis worker against a cold one; and
// the browser's memory (renderer and GPU processes, RSS) at its peak while
// deciding on a 14,400 × 14,400 pt page, above the page at rest.
//
//   node bench/espaco-livre/decidir.js
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, rmSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { abrirModuloDeTeste, RAIZ } from '../../tests/harness/navegador.js';
import { medir, mediana } from '../medida.js';
import { MapaOcupacao, acharEspacoLivre } from '../../web/pdf/carimbo/espaco-livre.js';
import { documentoPaginas, linhas } from '../../web/pdf/carimbo/paginas-de-teste.js';

const CARIMBO = join(RAIZ, 'web', 'pdf', 'carimbo');
const ENTRADA = `
import { decidirPosicao } from './decisao.js';
import { aquecerAnalise } from './analise.js';
const de64 = (d) => Uint8Array.from(atob(d), (c) => c.charCodeAt(0));
window.teste = {
  async decidir(d, carimbo) {
    const t0 = performance.now();
    const r = await decidirPosicao(de64(d), carimbo, { largura: 300, altura: 95 });
    return { ms: performance.now() - t0, pagina: r.pagina, analisou: r.analisou };
  },
  aquecer: () => aquecerAnalise(),
};
`;

const texto = (i) => `${i + 1}. Clausula de teste do contrato de honorarios advocaticios firmado entre as partes, com vigencia imediata e foro da comarca.`;
const denso = documentoPaginas(Array.from({ length: 25 }, () => linhas(58, 20, 825, texto)));
const b64 = (u8) => Buffer.from(u8).toString('base64');

// RSS in MB of this browser's renderer and GPU processes (descendants of this process)
function memoriaNavegador() {
  const pais = new Map();
  const linhasCmd = new Map();
  for (const nome of readdirSync('/proc')) {
    if (!/^\d+$/.test(nome)) continue;
    try {
      const stat = readFileSync(`/proc/${nome}/stat`, 'utf8');
      pais.set(Number(nome), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      linhasCmd.set(Number(nome), readFileSync(`/proc/${nome}/cmdline`, 'utf8'));
    } catch {
      // gone meanwhile
    }
  }
  const descende = (pid) => {
    for (let p = pid, i = 0; p > 1 && i < 50; p = pais.get(p) ?? 0, i++) if (p === process.pid) return true;
    return false;
  };
  let total = 0;
  for (const [pid, cmd] of linhasCmd) {
    if (!/--type=(renderer|gpu-process)/.test(cmd) || !descende(pid)) continue;
    try {
      total += Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m)[1]) / 1024;
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

const pasta = mkdtempSync(join(tmpdir(), 'bench-espaco-'));
try {
  // pdftoppm's raster of the same ten pages
  const arquivo = join(pasta, 'denso.pdf');
  writeFileSync(arquivo, denso);
  const poppler = await medir(() => execFileSync('pdftoppm', ['-r', '50', '-gray', '-f', '16', '-l', '25', arquivo, join(pasta, 'p')]), 5);

  // the search alone: a blank A4 grid (first anchor) and a full one (whole scan)
  const grade = (cheia) => {
    const m = new MapaOcupacao(595.28, 841.89, 414, 585);
    if (cheia) m.marcar(0, 0, 595.28, 841.89);
    m.atualizar();
    return m;
  };
  const vazia = grade(false);
  const cheia = grade(true);
  const busca = (m) => {
    const t = [];
    for (let i = 0; i < 20; i++) {
      const t0 = performance.now();
      acharEspacoLivre(m, 300, 95);
      t.push(performance.now() - t0);
    }
    return mediana(t);
  };

  const frio = await abrirModuloDeTeste(ENTRADA, CARIMBO);
  const primeiraFria = await frio.pagina.evaluate(([d]) => window.teste.decidir(d, { lugar: 'fixo' }), [b64(denso)]);
  await frio.fechar();

  const { pagina, fechar } = await abrirModuloDeTeste(ENTRADA, CARIMBO);
  try {
    await pagina.evaluate(() => window.teste.aquecer());
    await new Promise((ok) => setTimeout(ok, 2000));
    const primeiraQuente = await pagina.evaluate(([d]) => window.teste.decidir(d, { lugar: 'fixo' }), [b64(denso)]);
    const auto = [];
    const fixo = [];
    for (let i = 0; i < 5; i++) {
      const a = await pagina.evaluate(([d]) => window.teste.decidir(d, { lugar: 'auto', autoPagina: 'livre' }), [b64(denso)]);
      if (a.pagina !== 25 || !a.analisou) throw new Error(`decisão inesperada: ${JSON.stringify(a)}`);
      auto.push(a.ms);
      fixo.push((await pagina.evaluate(([d]) => window.teste.decidir(d, { lugar: 'fixo' }), [b64(denso)])).ms);
    }

    // peak memory while deciding on the largest legal page
    const enorme = b64(documentoPaginas([`${linhas(20)} 0 g 13000 200 1200 800 re f`], { midia: [0, 0, 14400, 14400] }));
    await new Promise((ok) => setTimeout(ok, 1000));
    const repouso = memoriaNavegador();
    let pico = repouso;
    const amostra = setInterval(() => { pico = Math.max(pico, memoriaNavegador()); }, 25);
    const grande = await pagina.evaluate(([d]) => window.teste.decidir(d, { lugar: 'auto' }), [enorme]);
    clearInterval(amostra);
    pico = Math.max(pico, memoriaNavegador());

    const porPagina = mediana(auto) / 10;
    console.log(`"auto"/"livre", 25 páginas densas (10 analisadas): ${mediana(auto).toFixed(0)} ms, ${porPagina.toFixed(1)} ms por página`);
    console.log(`pdftoppm -r 50 -gray das mesmas 10 páginas: ${poppler.toFixed(0)} ms, ${(poppler / 10).toFixed(1)} ms por página (razão ${(porPagina / (poppler / 10)).toFixed(2)}×)`);
    console.log(`"fixo", uma página: ${mediana(fixo).toFixed(1)} ms`);
    console.log(`busca numa grade A4: ${busca(vazia).toFixed(3)} ms em branco (primeira âncora), ${busca(cheia).toFixed(1)} ms cheia (varredura inteira)`);
    console.log(`primeira decisão "fixo": ${primeiraFria.ms.toFixed(0)} ms a frio, ${primeiraQuente.ms.toFixed(0)} ms depois de aquecerAnalise`);
    console.log(`página de 14.400 × 14.400 pt: ${grande.ms.toFixed(0)} ms; memória do navegador em repouso ${repouso.toFixed(0)} MB, pico ${pico.toFixed(0)} MB (+${(pico - repouso).toFixed(0)} MB)`);
  } finally {
    await fechar();
  }
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
