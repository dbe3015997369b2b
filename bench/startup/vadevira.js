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
import { iniciarPrograma } from '../../tests/host/programa.js';
import { livroGrande } from '../vadevira-arquivos/livroGrande.js';
import { garantirTela, mediana } from './comum.js';

garantirTela(fileURLToPath(import.meta.url));

const pasta = mkdtempSync(join(tmpdir(), 'corvalindo-bench-vadevira-'));
const XLSX = join(pasta, 'lancamentos.xlsx');
writeFileSync(XLSX, await writeXlsx(livroGrande(20000)));

async function medir(argumentos, marca) {
  const p = iniciarPrograma('vadevira', { argumentos });
  try {
    const e = await p.esperar((x) => typeof x.texto === 'string' && x.texto.includes(`vadevira: ${marca} `), 120000);
    const estado = JSON.parse(e.texto.slice(e.texto.indexOf(`vadevira: ${marca} `) + marca.length + 11));
    return { ms: e.ms, celulas: estado.celulas.length };
  } finally {
    p.encerrar();
    await p.fim;
  }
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
