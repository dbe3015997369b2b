// Start-up of the word processor: time from exec to an editable empty
// document, and for long DOCX files named on the command line the time to
// the first page editable on screen ("aberto") and to every page laid out
// ("paginado"), as the page reports them on its console. The documents
// (web/zevud/testes/docxLongo.js): "peticao", 300 one-page chapters after
// 299 page breaks; "figuras", the same with a picture on every page;
// "tabela", one table of 4,000 rows (about 300 pages); "cem", the 100-page
// DOCX of bench/zevud-paginas. Beside each, LibreOffice Writer on the same
// file in the same run, alternating: its first page is its window titled
// with the document on screen, its pages all laid out when its processes
// last used the CPU before resting (for the empty document, its window
// mapped). Writer runs with a profile that exists, as every user's does:
// one unmeasured start that opens the first document and quits writes it.
// Writer's column is left out when soffice or xdotool is missing, or it
// has no window (localizarWriter, comum.js). Min and median in
// milliseconds, ratio of the medians, and the machine's load (1 minute)
// over the runs of each line: LibreOffice slows far more than our
// programs under load, so the ratios hold on a quiet machine only. Needs
// the native build (bash scripts/build-native.sh); starts Xvfb when there
// is no display.
//
//   node bench/startup/zevud.js [rodadas] [documentos]   (documentos: vazio,cem,peticao,figuras,tabela; padrão: vazio,peticao,figuras,tabela)
import { fileURLToPath } from 'node:url';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { RAIZ, iniciarPrograma } from '../../tests/host/programa.js';
import { docxLongo, docxTabela } from '../../web/zevud/testes/docxLongo.js';
import {
  carga, esperarOcioso, garantirTela, localizarWriter, mediana, medirPartida, partidaDoWriter, prepararWriter,
} from './comum.js';

const RODADAS = Number(process.argv[2] ?? 3);
const PEDIDOS = (process.argv[3] ?? 'vazio,peticao,figuras,tabela').split(',');

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-partida-'));
const perfil = join(pasta, 'perfil-writer');
process.on('exit', () => rmSync(pasta, { recursive: true, force: true }));
const MODELO = readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx'));
// Both programs open copies in the run's own folder: Writer leaves its lock
// file beside the document it opens.
const DOCUMENTOS = {
  cem: ['DOCX de 100 páginas', 'cem-paginas.docx', () => readFileSync(join(RAIZ, 'bench', 'zevud-paginas', 'cem-paginas.docx'))],
  peticao: ['petição de 300 páginas', 'peticao-300.docx', () => docxLongo(MODELO, 300)],
  figuras: ['petição, figura por página', 'peticao-figuras-300.docx', () => docxLongo(MODELO, 300, { figuras: true })],
  tabela: ['tabela de 300 páginas', 'tabela-300.docx', () => docxTabela(MODELO, 4000)],
};
const casos = [];
for (const pedido of PEDIDOS) {
  if (pedido === 'vazio') {
    casos.push({ nome: 'documento vazio', arquivo: null });
    continue;
  }
  const doc = DOCUMENTOS[pedido];
  if (!doc) {
    console.error(`documento desconhecido: ${pedido} (vazio, ${Object.keys(DOCUMENTOS).join(', ')})`);
    process.exit(2);
  }
  const arquivo = join(pasta, doc[1]);
  writeFileSync(arquivo, await doc[2]());
  casos.push({ nome: doc[0], arquivo });
}

const { soffice, motivo } = localizarWriter();
let temWriter = Boolean(soffice);

/** One start of ours: ms to the first page editable and to every page laid out, and the page count. */
async function nossa(arquivo) {
  if (!arquivo) {
    try {
      return { aberto: (await medirPartida('zevud', [], 'pronto')).ms };
    } catch {
      return null;
    }
  }
  const p = iniciarPrograma('zevud', { argumentos: [arquivo] });
  const linha = (marca) => (x) => typeof x.texto === 'string' && x.texto.includes(`zevud: ${marca} `);
  try {
    const aberto = await p.esperar(linha('aberto'), 180000);
    const paginado = await p.esperar(linha('paginado'), 600000);
    const texto = paginado.texto;
    return { aberto: aberto.ms, paginado: paginado.ms, paginas: JSON.parse(texto.slice(texto.indexOf('{'))).paginas };
  } catch {
    return null;
  } finally {
    p.encerrar();
    await p.fim;
  }
}

/** One start of Writer: ms to its window on screen and to its processes resting (the pages laid out). */
async function doWriter(arquivo) {
  const t0 = Number(process.hrtime.bigint()) / 1e6;
  let ocioso = null;
  const janela = await partidaDoWriter(soffice, perfil, arquivo, 600000, arquivo ? async (pid) => {
    ocioso = (await esperarOcioso(pid)) - t0;
  } : null);
  return janela === null ? null : { aberto: janela, paginado: ocioso ?? janela };
}

console.log('corvalindo-zevud: início até o documento editável e até todas as páginas dispostas, '
  + 'ao lado do LibreOffice Writer (perfil já existente) no mesmo arquivo, rodadas alternadas');
console.log(`carga da máquina no início: ${carga()} (compare em máquina calma, carga abaixo de 2)`);
if (temWriter) {
  // The unmeasured start that leaves Writer's profile as a user's is.
  if (!(await prepararWriter(soffice, perfil, casos.find((c) => c.arquivo)?.arquivo))) {
    temWriter = false;
    console.log(`a janela do LibreOffice Writer não apareceu em duas partidas (carga ${carga()}): sem a coluna do Writer`);
  }
}
const resultados = casos.map(() => ({ nossos: [], deles: [], cargas: [], paginas: '—' }));
for (let i = 0; i < RODADAS; i++) {
  for (const [k, caso] of casos.entries()) {
    const r = resultados[k];
    r.cargas.push(carga());
    const m = await nossa(caso.arquivo);
    if (m) {
      r.nossos.push(m);
      r.paginas = m.paginas ?? r.paginas;
    }
    r.cargas.push(carga());
    if (temWriter) {
      const w = await doWriter(caso.arquivo);
      if (w) r.deles.push(w);
    }
  }
}

const fmt = (v, largura) => (v === null || v === undefined ? '—' : v.toFixed(0)).padStart(largura);
console.log(`${'documento'.padEnd(28)} ${'medida'.padEnd(22)} execuções   mín (ms)   mediana (ms)   páginas   Writer mediana (ms)   razão   carga`);
for (const [k, caso] of casos.entries()) {
  const { nossos, deles, cargas, paginas } = resultados[k];
  const faixaCarga = `${Math.min(...cargas)}–${Math.max(...cargas)}`;
  const medidas = caso.arquivo ? [['primeira página editável', 'aberto'], ['todas as páginas', 'paginado']] : [['editável', 'aberto']];
  for (const [rotulo, campo] of medidas) {
    const v = nossos.map((m) => m[campo]).filter(Number.isFinite);
    const w = deles.map((m) => m[campo]).filter(Number.isFinite);
    const med = v.length ? mediana(v) : null;
    const medW = w.length ? mediana(w) : null;
    const razao = med !== null && medW ? `${(med / medW).toFixed(2)}×` : '—';
    console.log(`${caso.nome.padEnd(28)} ${rotulo.padEnd(22)} ${String(v.length).padStart(9)}   ${fmt(v.length ? Math.min(...v) : null, 8)}   `
      + `${fmt(med, 12)}   ${String(caso.arquivo ? paginas : '—').padStart(7)}   ${fmt(medW, 19)}   ${razao.padStart(6)}   ${faixaCarga}`);
  }
}
if (!temWriter && motivo) console.log(`sem a coluna do Writer: ${motivo}`);
console.log('a tecla na página 150, da tecla aos pixels, é medida por bench/zevud-paginas/perfil.js');
