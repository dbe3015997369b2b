// Start-up of the word processor: time from exec to an editable empty
// document, and to a 100-page and a 300-page DOCX (300 one-page chapters
// after 299 page breaks, web/zevud/testes/docxLongo.js) named on the
// command line, editable on screen ("aberto") and with every page laid
// out ("paginado"), as the page reports them on its console. 5 and 3 runs,
// min and median in milliseconds. Needs the native build (bash
// scripts/build-native.sh); starts Xvfb when there is no display.
//
//   node bench/startup/zevud.js
import { fileURLToPath } from 'node:url';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { RAIZ } from '../../tests/host/programa.js';
import { docxLongo } from '../../web/zevud/testes/docxLongo.js';
import { garantirTela, mediana, medirPartida } from './comum.js';

const CEM_PAGINAS = join(RAIZ, 'bench', 'zevud-paginas', 'cem-paginas.docx');

garantirTela(fileURLToPath(import.meta.url));

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-partida-'));
process.on('exit', () => rmSync(pasta, { recursive: true, force: true }));
const TREZENTAS_PAGINAS = join(pasta, 'trezentas-paginas.docx');
writeFileSync(TREZENTAS_PAGINAS, await docxLongo(readFileSync(join(RAIZ, 'web', 'zevud', 'testes', 'fixtures', 'tres-paginas.docx')), 300));

async function medir(argumentos, marca) {
  const { ms, estado } = await medirPartida('zevud', argumentos, marca);
  return { ms, paginas: estado.paginas };
}

console.log('corvalindo-zevud: início até o documento editável');
console.log('caso                         execuções   mín (ms)   mediana (ms)   páginas');
for (const [nome, argumentos, marca, vezes] of [
  ['documento vazio', [], 'pronto', 5],
  ['DOCX de 100 páginas', [CEM_PAGINAS], 'aberto', 3],
  ['DOCX de 100 páginas paginado', [CEM_PAGINAS], 'paginado', 3],
  ['DOCX de 300 páginas', [TREZENTAS_PAGINAS], 'aberto', 3],
  ['DOCX de 300 páginas paginado', [TREZENTAS_PAGINAS], 'paginado', 3],
]) {
  const medidas = [];
  for (let i = 0; i < vezes; i++) medidas.push(await medir(argumentos, marca));
  const tempos = medidas.map((m) => m.ms);
  console.log(`${nome.padEnd(28)} ${String(vezes).padStart(9)}   ${Math.min(...tempos).toFixed(0).padStart(8)}   `
    + `${mediana(tempos).toFixed(0).padStart(12)}   ${String(medidas.at(-1).paginas).padStart(7)}`);
}
