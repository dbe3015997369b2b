// Writes a 200-page text PDF (A4, 50 justified lines a page, as a long
// petition exports) and prints pages per second and the file size.
//   node bench/pdf-escritor/escrever.js [páginas] [repetições]
import { EscritorPdf, paraWinAnsi, larguraTexto, tamanhoArquivo } from '../../web/shared/escritorPdf.js';

const PAGINAS = Number(process.argv[2] ?? 200);
const REPETICOES = Number(process.argv[3] ?? 5);
const FRASE = 'Ante o exposto, requer a procedência dos pedidos, com a condenação do réu ao pagamento das custas e honorários advocatícios — art. 85 do CPC. ';

function linhas() {
  const palavras = paraWinAnsi(FRASE.repeat(4)).split(' ');
  const saida = [];
  let atual = '';
  for (const p of palavras) {
    const tentativa = atual ? `${atual} ${p}` : p;
    if (larguraTexto(tentativa, 'Times-Roman') * 16 / 1000 > 640 && atual) {
      saida.push(atual);
      atual = p;
    } else {
      atual = tentativa;
    }
  }
  return saida;
}

function escrever(texto) {
  const escritor = new EscritorPdf({ titulo: 'Petição de teste' });
  for (let n = 0; n < PAGINAS; n++) {
    const p = escritor.addPage(794, 1123);
    p.text(`Folha ${n + 1}`, 680, 60, 10, 'Helvetica', [90, 90, 90]);
    for (let i = 0; i < 50; i++) p.text(texto[i % texto.length], 76, 100 + i * 19.5, 16, 'Times-Roman', [0, 0, 0], 640);
    p.line(76, 1060, 718, 1060, 1, [150, 150, 150]);
    p.fim();
  }
  return escritor.build();
}

const texto = linhas();
escrever(texto); // warm-up
const tempos = [];
let bytes;
for (let r = 0; r < REPETICOES; r++) {
  const inicio = process.hrtime.bigint();
  bytes = escrever(texto);
  tempos.push(Number(process.hrtime.bigint() - inicio) / 1e6);
}
tempos.sort((a, b) => a - b);
const mediana = tempos[Math.floor(tempos.length / 2)];
console.log(`pdf-escritor: ${PAGINAS} páginas, ${PAGINAS * 51} trechos de texto`);
console.log(`  mediana ${mediana.toFixed(1)} ms (mín ${tempos[0].toFixed(1)}, máx ${tempos.at(-1).toFixed(1)}) em ${REPETICOES} repetições`);
console.log(`  ${(PAGINAS / (mediana / 1000)).toFixed(0)} páginas/s, arquivo de ${tamanhoArquivo(bytes.length)}`);
