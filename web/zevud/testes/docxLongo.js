// A long DOCX for the page view's tests and benchmarks: the body of the
// three-page petition LibreOffice wrote (its header with a table and a
// letterhead, its page-numbered footer, its styles) replaced by `capitulos`
// chapters of half a page each, one after another page break, a bordered
// table in every fifth. Chapter n's heading is "Capítulo n".
import JSZip from 'jszip';

const PALAVRAS = ('excelentíssimo senhor doutor juiz direito vara cível comarca autor réu ação cobrança contrato '
  + 'prazo pagamento parcela juros correção monetária honorários advocatícios sentença recurso apelação').split(' ');

function frase(semente) {
  const palavras = Array.from({ length: 14 + (semente % 9) }, (_, i) => PALAVRAS[(semente * 7 + i * 13) % PALAVRAS.length]);
  palavras[0] = palavras[0][0].toUpperCase() + palavras[0].slice(1);
  return `${palavras.join(' ')}.`;
}

const texto = (t) => `<w:r><w:t xml:space="preserve">${t}</w:t></w:r>`;
const paragrafo = (estilo, conteudo) => `<w:p><w:pPr><w:pStyle w:val="${estilo}"/></w:pPr>${conteudo}</w:p>`;
const QUEBRA = '<w:r><w:br w:type="page"/></w:r>';
const BORDA = '<w:tcBorders><w:top w:val="single" w:sz="4"/><w:left w:val="single" w:sz="4"/><w:bottom w:val="single" w:sz="4"/><w:right w:val="single" w:sz="4"/></w:tcBorders>';

function tabela(c) {
  const celula = (t, largura) => `<w:tc><w:tcPr><w:tcW w:w="${largura}" w:type="dxa"/>${BORDA}</w:tcPr>${paragrafo('Standard', texto(t))}</w:tc>`;
  const linhas = Array.from({ length: 4 }, (_, i) => `<w:tr>${celula(`Item ${c}.${i + 1}`, 2000)}${celula(frase(c + i), 5000)}${celula(`R$ ${(i + 1) * 100},00`, 2000)}</w:tr>`);
  return `<w:tbl><w:tblPr><w:tblW w:w="9000" w:type="dxa"/></w:tblPr><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="5000"/><w:gridCol w:w="2000"/></w:tblGrid>${linhas.join('')}</w:tbl>`;
}

/** The DOCX bytes (Uint8Array) of `capitulos` chapters on `modelo`, the three-page petition's bytes. */
export async function docxLongo(modelo, capitulos) {
  const zip = await JSZip.loadAsync(modelo);
  const original = await zip.file('word/document.xml').async('string');
  const corpo = [];
  for (let c = 1; c <= capitulos; c++) {
    corpo.push(paragrafo('Titulo', texto(`Capítulo ${c}`)));
    if (c % 5 === 0) corpo.push(tabela(c));
    for (let p = 0; p < 2; p++) {
      const fim = p === 1 && c < capitulos ? QUEBRA : '';
      corpo.push(paragrafo('Corpo', texto([0, 1, 2].map((f) => frase(c * 3 + p + f)).join(' ')) + fim));
    }
  }
  const inicio = original.indexOf('<w:body>') + '<w:body>'.length;
  const secao = original.lastIndexOf('<w:sectPr');
  zip.file('word/document.xml', original.slice(0, inicio) + corpo.join('') + original.slice(secao));
  return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE' });
}
