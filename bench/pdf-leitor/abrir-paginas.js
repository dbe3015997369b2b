// Opens a 300-page PDF with the object reader and walks every page, for a
// classic-table file and its object-stream twin (made by qpdf); prints the
// time next to `qpdf --check` on the same file.
// Run: node bench/pdf-leitor/abrir-paginas.js [pages]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { deflateSync } from 'node:zlib';
import { LeitorPdf } from '../../web/pdf/leitor-pdf/index.js';

const PAGINAS = Number(process.argv[2] ?? 300);
const POR_NO = 10;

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

function medir(funcao, vezes = 5) {
  const tempos = [];
  for (let i = 0; i < vezes; i++) {
    const t0 = performance.now();
    funcao();
    tempos.push(performance.now() - t0);
  }
  tempos.sort((a, b) => a - b);
  return tempos[Math.floor(vezes / 2)];
}

const pasta = mkdtempSync(join(tmpdir(), 'bench-pdf-'));
try {
  const classico = join(pasta, 'classico.pdf');
  const compacto = join(pasta, 'objstm.pdf');
  writeFileSync(classico, gerar(PAGINAS));
  execFileSync('qpdf', ['--object-streams=generate', classico, compacto]);
  console.log(`arquivo\tbytes\tpáginas\tabrir+percorrer (ms)\tqpdf --check (ms)`);
  for (const arquivo of [classico, compacto]) {
    const bytes = new Uint8Array(readFileSync(arquivo));
    let total = 0;
    const nosso = medir(() => {
      const leitor = new LeitorPdf(bytes);
      total = leitor.totalPaginas();
      for (let p = 1; p <= total; p++) leitor.paginaObj(p);
    });
    const qpdf = medir(() => execFileSync('qpdf', ['--check', arquivo], { stdio: 'ignore' }), 3);
    console.log(`${arquivo.split('/').pop()}\t${bytes.length}\t${total}\t${nosso.toFixed(1)}\t${qpdf.toFixed(1)}`);
  }
} finally {
  rmSync(pasta, { recursive: true, force: true });
}
