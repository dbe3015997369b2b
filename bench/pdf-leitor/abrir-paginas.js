// Opens PDF files of growing page counts with the object reader and reads
// every page (paginaObj), next to pdfjs-dist's getDocument plus getPage of
// every page on the same bytes, in this one process, and `qpdf --check` for
// scale. Each size is written as a classic-table file and as its
// object-stream twin (made by qpdf). The time per page shows whether the
// walk grows linearly; the goal is at most half of pdfjs-dist's time.
// Then one-page files holding a single 1, 4 and 16 MB string (literal, with
// escapes and balanced parentheses, and hexadecimal) in the page
// dictionary: the time per MB shows whether strings are read in linear time.
// Run: node bench/pdf-leitor/abrir-paginas.js [pages ...]   (default 100 1000 10000)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { deflateSync } from 'node:zlib';
import { LeitorPdf } from '../../web/pdf/leitor-pdf/index.js';

const TAMANHOS = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [100, 1000, 10000];
const POR_NO = 10;

// pdfjs-dist warns at load that Node has no canvas; nothing here renders
const avisar = console.log;
console.log = () => {};
const pdfjs = createRequire(import.meta.url)('pdfjs-dist/legacy/build/pdf.js');
console.log = avisar;

// A PDF with a two-level page tree (nodes of 10 pages), one Flate content
// stream per page, and one classic cross-reference table.
function gerar(paginas) {
  const corpos = new Map();
  let proximo = 3;
  const folhas = [];
  for (let i = 0; i < paginas; i++) {
    const texto = Array.from({ length: 40 }, (_, l) => `BT /F1 11 Tf 72 ${760 - l * 17} Td (Pagina ${i + 1}, linha ${l + 1} do documento de teste) Tj ET`).join('\n');
    const dados = deflateSync(Buffer.from(texto, 'latin1'));
    const conteudo = proximo++;
    corpos.set(conteudo, Buffer.concat([Buffer.from(`<</Filter/FlateDecode/Length ${dados.length}>>\nstream\n`), dados, Buffer.from('\nendstream')]));
    folhas.push(proximo++);
    corpos.set(folhas[folhas.length - 1], `<</Type/Page/Parent PAI/Contents ${conteudo} 0 R${i % 7 === 0 ? '/Rotate 90' : ''}>>`);
  }
  const nos = [];
  for (let i = 0; i < folhas.length; i += POR_NO) {
    const no = proximo++;
    const grupo = folhas.slice(i, i + POR_NO);
    for (const f of grupo) corpos.set(f, corpos.get(f).replace('PAI', `${no} 0 R`));
    corpos.set(no, `<</Type/Pages/Parent 2 0 R/Kids[${grupo.map((f) => `${f} 0 R`).join(' ')}]/Count ${grupo.length}>>`);
    nos.push(no);
  }
  corpos.set(1, '<</Type/Catalog/Pages 2 0 R>>');
  corpos.set(2, `<</Type/Pages/Kids[${nos.map((n) => `${n} 0 R`).join(' ')}]/Count ${paginas}/MediaBox[0 0 595 842]/Resources<</Font<</F1<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>>>>>>>`);
  const partes = [Buffer.from('%PDF-1.7\n')];
  let tamanho = partes[0].length;
  const offsets = [];
  for (let n = 1; n < proximo; n++) {
    offsets[n] = tamanho;
    const parte = Buffer.concat([Buffer.from(`${n} 0 obj\n`), Buffer.from(corpos.get(n)), Buffer.from('\nendobj\n')]);
    partes.push(parte);
    tamanho += parte.length;
  }
  let xref = `xref\n0 ${proximo}\n0000000000 65535 f \n`;
  for (let n = 1; n < proximo; n++) xref += `${String(offsets[n]).padStart(10, '0')} 00000 n \n`;
  partes.push(Buffer.from(`${xref}trailer\n<</Size ${proximo}/Root 1 0 R>>\nstartxref\n${tamanho}\n%%EOF\n`));
  return Buffer.concat(partes);
}

// One page whose dictionary holds one string of `mb` megabytes.
function gerarCadeia(mb, tipo) {
  const n = mb * 1024 * 1024;
  const cadeia = tipo === 'literal' ? `(${'Peti(c)ao\\n\\(xyz'.repeat(n / 16)})` : `<${'4A6f'.repeat(n / 4)}>`;
  const corpos = [
    '<</Type/Catalog/Pages 2 0 R>>',
    '<</Type/Pages/Kids[3 0 R]/Count 1/MediaBox[0 0 595 842]>>',
    `<</Type/Page/Parent 2 0 R/PieceInfo<</Corvalindo<</Private ${cadeia}>>>>>>`,
  ];
  let texto = '%PDF-1.7\n';
  const offsets = corpos.map((corpo, i) => {
    const off = texto.length;
    texto += `${i + 1} 0 obj\n${corpo}\nendobj\n`;
    return off;
  });
  const xref = texto.length;
  texto += `xref\n0 4\n0000000000 65535 f \n${offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('')}`;
  texto += `trailer\n<</Size 4/Root 1 0 R>>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(texto, 'latin1');
}

async function medir(funcao, vezes) {
  const tempos = [];
  for (let i = 0; i < vezes; i++) {
    const t0 = performance.now();
    await funcao();
    tempos.push(performance.now() - t0);
  }
  tempos.sort((a, b) => a - b);
  return tempos[Math.floor(vezes / 2)];
}

function nosso(bytes) {
  const leitor = new LeitorPdf(bytes);
  const total = leitor.totalPaginas();
  for (let p = 1; p <= total; p++) leitor.paginaObj(p);
  return total;
}

async function doPdfjs(bytes) {
  // getDocument takes the bytes over: each run gets its own copy
  const documento = await pdfjs.getDocument({ data: bytes.slice(), isEvalSupported: false, verbosity: 0 }).promise;
  try {
    for (let p = 1; p <= documento.numPages; p++) await documento.getPage(p);
    return documento.numPages;
  } finally {
    await documento.destroy();
  }
}

const pasta = mkdtempSync(join(tmpdir(), 'bench-pdf-'));
try {
  // first runs load code and warm the engines for both readers
  const aquecimento = new Uint8Array(gerar(20));
  nosso(aquecimento);
  await doPdfjs(aquecimento);
  console.log('arquivo\tpáginas\tbytes\tleitor (ms)\tleitor por página (µs)\tpdfjs-dist (ms)\tleitor ÷ pdfjs\tqpdf --check (ms)');
  for (const paginas of TAMANHOS) {
    const classico = join(pasta, `classico-${paginas}.pdf`);
    const compacto = join(pasta, `objstm-${paginas}.pdf`);
    writeFileSync(classico, gerar(paginas));
    execFileSync('qpdf', ['--object-streams=generate', classico, compacto]);
    const vezes = paginas >= 5000 ? 3 : 5;
    for (const arquivo of [classico, compacto]) {
      const bytes = new Uint8Array(readFileSync(arquivo));
      if (nosso(bytes) !== paginas || (await doPdfjs(bytes)) !== paginas) throw new Error(`${arquivo}: número de páginas errado`);
      const ms = await medir(() => nosso(bytes), vezes);
      const msPdfjs = await medir(() => doPdfjs(bytes), vezes);
      const msQpdf = await medir(() => execFileSync('qpdf', ['--check', arquivo], { stdio: 'ignore' }), 3);
      const nome = arquivo.split('/').pop().replace(/-\d+\.pdf$/, '.pdf');
      console.log(`${nome}\t${paginas}\t${bytes.length}\t${ms.toFixed(1)}\t${((ms * 1000) / paginas).toFixed(1)}\t${msPdfjs.toFixed(1)}\t${(ms / msPdfjs).toFixed(3)}\t${msQpdf.toFixed(1)}`);
    }
  }
  console.log('\ncadeia\tMB\tbytes\tleitor (ms)\tleitor por MB (ms)\tpdfjs-dist (ms)\tleitor ÷ pdfjs');
  for (const tipo of ['literal', 'hexadecimal']) {
    for (const mb of [1, 4, 16]) {
      const bytes = new Uint8Array(gerarCadeia(mb, tipo));
      if (nosso(bytes) !== 1) throw new Error(`cadeia ${tipo} de ${mb} MB: número de páginas errado`);
      const ms = await medir(() => nosso(bytes), 3);
      // pdfjs-dist takes seconds per MB here: one run of it for the larger files
      const msPdfjs = await medir(() => doPdfjs(bytes), mb > 1 ? 1 : 3);
      console.log(`${tipo}\t${mb}\t${bytes.length}\t${ms.toFixed(1)}\t${(ms / mb).toFixed(1)}\t${msPdfjs.toFixed(1)}\t${(ms / msPdfjs).toFixed(3)}`);
    }
  }
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
