// How fast the XLSX reader refuses crafted workbooks at their real sizes:
// parts that together state 420 MB (each under the part limit), 100,000
// conditional-format rules, 1,000,000 cell formats and 100,000 defined
// names, each in a package of a few hundred KB. Prints, per file, its
// size, the time to the refusal and its message, and the process's peak
// resident memory. The goal is a refusal in under a second.
//   node --expose-gc bench/vadevira-arquivos/bombas.js
import JSZip from 'jszip';
import '../../web/vadevira/funcoes/index.js';
import { BookModel } from '../../web/vadevira/livro.js';
import { readXlsx } from '../../web/vadevira/arquivos/lerXlsx.js';
import { pacote } from '../../web/vadevira/arquivos/testes/pacotes.js';

const MIB = 1024 * 1024;

async function partesGrandes() {
  const base = await pacote();
  const zip = await JSZip.loadAsync(base);
  const branco = ' '.repeat(60 * MIB);
  for (let i = 0; i < 7; i++) zip.file(`xl/extra${i}.xml`, branco);
  return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE', compressionOptions: { level: 9 } });
}

const estilos = (n) => `<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs count="${n}">${'<xf/>'.repeat(n)}</cellXfs></styleSheet>`;
const regras = (n) => Array.from({ length: n }, (_, i) => `<conditionalFormatting sqref="A${i + 1}"><cfRule type="cellIs" priority="${i + 1}" operator="greaterThan"><formula>${i}</formula></cfRule></conditionalFormatting>`).join('');
const nomes = (n) => Array.from({ length: n }, (_, i) => `<definedName name="N${i}">Plan!$A$${(i % 1000) + 1}</definedName>`).join('');

const casos = [
  ['7 partes de 60 MB', partesGrandes],
  ['100.000 regras condicionais', () => pacote({ folha: `<sheetData/>${regras(100000)}` })],
  ['1.000.000 formatos de célula', () => pacote({ partes: { 'xl/styles.xml': estilos(1000000) } })],
  ['100.000 nomes definidos', () => pacote({ nomes: nomes(100000) })],
];

// The reader's library loads once, as in a page that has opened a file before.
await readXlsx(new BookModel(), await pacote()).catch(() => {});

for (const [nome, fazer] of casos) {
  const bytes = await fazer();
  globalThis.gc?.();
  const t0 = performance.now();
  let saida;
  try {
    await readXlsx(new BookModel(), bytes);
    saida = 'ABERTO (não recusado)';
  } catch (e) {
    saida = e.message;
  }
  const ms = performance.now() - t0;
  console.log(`${nome.padEnd(30)} ${(bytes.length / 1024).toFixed(0).padStart(6)} KB  ${ms.toFixed(0).padStart(6)} ms  ${saida}`);
}
console.log(`memória residente máxima ${(process.resourceUsage().maxRSS / 1024).toFixed(0)} MB`);
