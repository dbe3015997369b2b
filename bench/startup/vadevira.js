// Start-up of the spreadsheet: time from exec to an editable empty
// workbook, and to an editable grid with a 20,000-row XLSX named on the
// command line (the page reports both on its console once the workbook is
// in the grid). 5 and 3 runs, min and median in milliseconds. Needs the
// native build (bash scripts/build-native.sh); starts Xvfb when there is
// no display.
//
//   node bench/startup/vadevira.js
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import '../../web/vadevira/funcoes/index.js';
import { writeXlsx } from '../../web/vadevira/arquivos/gravarXlsx.js';
import { livroGrande } from '../vadevira-arquivos/livroGrande.js';
import { garantirTela, mediana, medirPartida } from './comum.js';

garantirTela(fileURLToPath(import.meta.url));

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-vadevira-'));
const XLSX = join(pasta, 'lancamentos.xlsx');
writeFileSync(XLSX, await writeXlsx(livroGrande(20000)));

async function medir(argumentos, marca) {
  const { ms, estado } = await medirPartida('vadevira', argumentos, marca);
  return { ms, celulas: estado.celulas.length };
}

try {
  console.log('corvalindo-vadevira: início até a grade editável');
  console.log('caso                         execuções   mín (ms)   mediana (ms)');
  for (const [nome, argumentos, marca, vezes] of [
    ['pasta vazia', [], 'pronto', 5],
    ['XLSX de 20.000 linhas', [XLSX], 'aberto', 3],
  ]) {
    const tempos = [];
    for (let i = 0; i < vezes; i++) tempos.push((await medir(argumentos, marca)).ms);
    console.log(`${nome.padEnd(28)} ${String(vezes).padStart(9)}   ${Math.min(...tempos).toFixed(0).padStart(8)}   ${mediana(tempos).toFixed(0).padStart(12)}`);
  }
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
