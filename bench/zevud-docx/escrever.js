// Writes a 100-page document (A4, headings, justified paragraphs with marks
// and links, numbered and bulleted lists, a table every few pages, a header
// with a letterhead and a footer with page numbers) as .docx and prints the
// time per write and the file size. Goal: under 300 ms.
//   node bench/zevud-docx/escrever.js [páginas] [repetições]
import { deflateSync, crc32 } from 'node:zlib';
import { exportDocx } from '../../web/zevud/escritorDocx.js';
import { defaultPageSetup, defaultHeaderFooter } from '../../web/zevud/modelo.js';

const PAGINAS = Number(process.argv[2] ?? 100);
const REPETICOES = Number(process.argv[3] ?? 7);
const FRASE = 'Ante o exposto, requer a procedência dos pedidos, com a condenação do réu ao pagamento das custas e honorários advocatícios, nos termos do art. 85 do Código de Processo Civil. ';

const t = (text, marks) => (marks ? { type: 'text', text, marks } : { type: 'text', text });
const p = (content, attrs = {}) => ({ type: 'paragraph', attrs, content });
const item = (texto) => ({ type: 'listItem', content: [p([t(texto)])] });
const celula = (texto) => ({ type: 'tableCell', attrs: { colspan: 1, rowspan: 1, colwidth: null }, content: [p([t(texto)])] });

function png(largura, altura) {
  const pedaco = (tipo, dados) => {
    const corpo = Buffer.concat([Buffer.from(tipo), dados]);
    const n = Buffer.alloc(4);
    n.writeUInt32BE(dados.length);
    const c = Buffer.alloc(4);
    c.writeUInt32BE(crc32(corpo) >>> 0);
    return Buffer.concat([n, corpo, c]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(largura, 0);
  ihdr.writeUInt32BE(altura, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  const linha = Buffer.concat([Buffer.from([0]), Buffer.alloc(largura * 3, 200)]);
  const dados = deflateSync(Buffer.concat(Array.from({ length: altura }, () => linha)));
  const bytes = Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), pedaco('IHDR', ihdr), pedaco('IDAT', dados), pedaco('IEND', Buffer.alloc(0))]);
  return `data:image/png;base64,${bytes.toString('base64')}`;
}

/** About one A4 page of text per step: a heading, four paragraphs and a list; a table every fifth page. */
function documento() {
  const blocos = [];
  for (let n = 1; n <= PAGINAS; n++) {
    blocos.push({ type: 'heading', attrs: { level: 2 }, content: [t(`${n}. Dos fundamentos`)] });
    for (let i = 0; i < 4; i++) {
      blocos.push(p([
        t(FRASE.repeat(2)), t('Súmula 7 do STJ', [{ type: 'bold' }]), t('. '),
        t('Consulte o processo', [{ type: 'link', attrs: { href: `https://www.exemplo.jus.br/processo/${n}` } }]), t('. ' + FRASE),
      ], { textAlign: 'justify', indentFirstCm: 1.25, lineHeight: 1.5 }));
    }
    const lista = n % 2 === 0
      ? { type: 'orderedList', attrs: { start: 1, type: 'a' }, content: [item('citação do réu;'), item('produção de provas;'), item('procedência.')] }
      : { type: 'bulletList', attrs: { listStyle: null }, content: [item('documento um'), item('documento dois')] };
    blocos.push(lista);
    if (n % 5 === 0) {
      blocos.push({
        type: 'table', attrs: { borders: 'all' },
        content: [['Parcela', 'Vencimento', 'Valor'], ['1', '10/01/2025', 'R$ 1.000,00'], ['2', '10/02/2025', 'R$ 1.000,00']]
          .map((linha) => ({ type: 'tableRow', content: linha.map(celula) })),
      });
    }
  }
  const hf = {
    ...defaultHeaderFooter(),
    header: [p([t('Escritório Modelo Advogados — OAB/SP 123.456')], { textAlign: 'right' })],
    footer: [p([t('Página '), { type: 'pageField', attrs: { kind: 'page' } }, t(' de '), { type: 'pageField', attrs: { kind: 'total' } }], { textAlign: 'center' })],
    bg: [{ src: png(794, 60), fit: 'rect', x: 0, y: 1063, w: 794, h: 60, pages: 'all' }],
  };
  return { doc: { type: 'doc', content: blocos }, page: defaultPageSetup(), hf };
}

const snapshot = documento();
await exportDocx(snapshot, 'Petição'); // warm-up
const tempos = [];
let tamanho = 0;
for (let r = 0; r < REPETICOES; r++) {
  const inicio = process.hrtime.bigint();
  const { blob } = await exportDocx(snapshot, 'Petição');
  tempos.push(Number(process.hrtime.bigint() - inicio) / 1e6);
  tamanho = blob.size;
}
tempos.sort((a, b) => a - b);
const mediana = tempos[Math.floor(tempos.length / 2)];
console.log(`zevud-docx: ${PAGINAS} páginas, ${snapshot.doc.content.length} blocos`);
console.log(`  mediana ${mediana.toFixed(1)} ms (mín ${tempos[0].toFixed(1)}, máx ${tempos.at(-1).toFixed(1)}) em ${REPETICOES} repetições; meta: 300 ms`);
console.log(`  arquivo de ${(tamanho / 1024).toFixed(0)} KB`);
