// Start-up of the word processor: time from exec to an editable empty
// document, and to a 100-page and a 300-page DOCX (300 one-page chapters
// after 299 page breaks, web/zevud/testes/docxLongo.js) named on the
// command line, editable on screen ("aberto") and with every page laid
// out ("paginado"), as the page reports them on its console; beside each,
// LibreOffice Writer on the same file in the same run, alternating (its
// time: its window titled with the document on screen; for the empty
// document, its window mapped). Writer's column is left out when soffice
// or xdotool is missing, or it has no window (localizarWriter, comum.js). Min and median in milliseconds, ratio of the
// medians. Needs the native build (bash scripts/build-native.sh); starts
// Xvfb when there is no display.
//
//   node bench/startup/zevud.js [rodadas] [até-100]   (até-100: sem o DOCX de 300 páginas)
import { fileURLToPath } from 'node:url';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { RAIZ } from '../../tests/host/programa.js';
import { docxLongo } from '../../web/zevud/testes/docxLongo.js';
import { garantirTela, localizarWriter, mediana, medirPartida, partidaDoWriter } from './comum.js';

const RODADAS = Number(process.argv[2] ?? 3);
const ATE_CEM = process.argv[3] === 'até-100';

garantirTela(fileURLToPath(import.meta.url), process.argv.slice(2));

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-partida-'));
const perfil = join(pasta, 'perfil-writer');
process.on('exit', () => rmSync(pasta, { recursive: true, force: true }));
// Both programs open copies in the run's own folder: Writer leaves its lock
// file beside the document it opens.
const CEM_PAGINAS = join(pasta, 'cem-paginas.docx');
copyFileSync(join(RAIZ, 'bench', 'zevud-paginas', 'cem-paginas.docx'), CEM_PAGINAS);
const TREZENTAS_PAGINAS = join(pasta, 'trezentas-paginas.docx');
writeFileSync(TREZENTAS_PAGINAS, await docxLongo(readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx')), 300));
const { soffice, motivo } = localizarWriter();
let temWriter = Boolean(soffice);

async function medir(argumentos, marca) {
  try {
    const { ms, estado } = await medirPartida('zevud', argumentos, marca);
    return { ms, paginas: estado.paginas };
  } catch {
    return null;
  }
}

const writer = (arquivo) => partidaDoWriter(soffice, perfil, arquivo);

const CASOS = [
  ['documento vazio', null, 'pronto'],
  ['DOCX de 100 páginas', CEM_PAGINAS, 'aberto'],
  ['DOCX de 100 páginas paginado', CEM_PAGINAS, 'paginado'],
  ['DOCX de 300 páginas', TREZENTAS_PAGINAS, 'aberto'],
  ['DOCX de 300 páginas paginado', TREZENTAS_PAGINAS, 'paginado'],
];

const fmt = (v) => (v.length ? Math.min(...v).toFixed(0) : '—').padStart(8);
const fmtMed = (v) => (v.length ? mediana(v).toFixed(0) : '—').padStart(12);

console.log('corvalindo-zevud: início até o documento editável, ao lado do LibreOffice Writer no mesmo arquivo (rodadas alternadas)');
console.log(`caso                         execuções   mín (ms)   mediana (ms)   páginas   Writer mediana (ms)   razão`);
// A first start of Writer makes its profile: not counted; when its window
// never comes, Writer is left out.
if (temWriter && (await writer(null)) === null) {
  temWriter = false;
  console.log('a janela do LibreOffice Writer não apareceu em 120 s: sem a coluna do Writer');
}
const doWriter = new Map();
for (const [nome, arquivo, marca] of CASOS.filter(([, arquivo]) => !ATE_CEM || arquivo !== TREZENTAS_PAGINAS)) {
  const nossos = [];
  const deles = [];
  let paginas = '—';
  for (let i = 0; i < RODADAS; i++) {
    const m = await medir(arquivo ? [arquivo] : [], marca);
    if (m) { nossos.push(m.ms); paginas = m.paginas; }
    // Writer's time is the same for "aberto" and "paginado" of one file: measured once per file and round.
    const chave = `${arquivo}|${i}`;
    if (temWriter && !doWriter.has(chave)) doWriter.set(chave, await writer(arquivo));
    const w = doWriter.get(chave);
    if (w !== null && w !== undefined) deles.push(w);
  }
  const razao = nossos.length && deles.length ? `${(mediana(nossos) / mediana(deles)).toFixed(2)}×` : '—';
  console.log(`${nome.padEnd(28)} ${String(nossos.length).padStart(9)}   ${fmt(nossos)}   ${fmtMed(nossos)}   ${String(paginas).padStart(7)}   `
    + `${(deles.length ? mediana(deles).toFixed(0) : '—').padStart(19)}   ${razao.padStart(6)}`);
}
if (!temWriter && motivo) console.log(`sem a coluna do Writer: ${motivo}`);
