// Long DOCX files for the page view's tests and benchmarks: the body of the
// three-page petition LibreOffice wrote (its header with a table and a
// letterhead, its page-numbered footer, its styles) replaced by `capitulos`
// chapters of half a page each, one after another page break, a bordered
// table in every fifth and, when asked, a picture in each (chapter n's
// heading is "Capítulo n"); or by one bordered table of many rows, after
// a title or alone (a document that is one table, as a script writes it).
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

const ID_FIGURA = 'rIdFiguraCapitulo';
/** A picture of 6 x 4 cm drawn in line, the letterhead's PNG of the petition. */
const figura = (n) => `<w:p><w:pPr><w:pStyle w:val="Corpo"/></w:pPr><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">`
  + `<wp:extent cx="2160000" cy="1440000"/><wp:docPr id="${n + 1000}" name="Figura ${n}"/>`
  + '<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
  + `<pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:nvPicPr><pic:cNvPr id="${n + 1000}" name="figura${n}.png"/><pic:cNvPicPr/></pic:nvPicPr>`
  + `<pic:blipFill><a:blip r:embed="${ID_FIGURA}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>`
  + '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="2160000" cy="1440000"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>'
  + '</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>';

/** `zip` with its body replaced by the markup `corpo` (the last section's properties kept). */
async function trocarCorpo(zip, corpo) {
  const original = await zip.file('word/document.xml').async('string');
  const inicio = original.indexOf('<w:body>') + '<w:body>'.length;
  const secao = original.lastIndexOf('<w:sectPr');
  zip.file('word/document.xml', original.slice(0, inicio) + corpo + original.slice(secao));
  return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE' });
}

/**
 * The DOCX bytes (Uint8Array) of `capitulos` chapters on `modelo`, the
 * three-page petition's bytes; with `figuras`, a picture in every chapter.
 */
export async function docxLongo(modelo, capitulos, { figuras = false } = {}) {
  const zip = await JSZip.loadAsync(modelo);
  if (figuras) {
    const rels = await zip.file('word/_rels/document.xml.rels').async('string');
    zip.file('word/_rels/document.xml.rels', rels.replace('</Relationships>',
      `<Relationship Id="${ID_FIGURA}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image1.png"/></Relationships>`));
  }
  const corpo = [];
  for (let c = 1; c <= capitulos; c++) {
    corpo.push(paragrafo('Titulo', texto(`Capítulo ${c}`)));
    if (figuras) corpo.push(figura(c));
    if (c % 5 === 0) corpo.push(tabela(c));
    for (let p = 0; p < 2; p++) {
      const fim = p === 1 && c < capitulos ? QUEBRA : '';
      corpo.push(paragrafo('Corpo', texto([0, 1, 2].map((f) => frase(c * 3 + p + f)).join(' ')) + fim));
    }
  }
  return trocarCorpo(zip, corpo.join(''));
}

/**
 * The DOCX bytes of one bordered table of `linhas` rows (item, a sentence,
 * a value) on `modelo`, the three-page petition's bytes, after a title.
 */
export async function docxTabela(modelo, linhas) {
  const zip = await JSZip.loadAsync(modelo);
  const celula = (t, largura) => `<w:tc><w:tcPr><w:tcW w:w="${largura}" w:type="dxa"/>${BORDA}</w:tcPr>${paragrafo('Standard', texto(t))}</w:tc>`;
  const corpo = [paragrafo('Titulo', texto('Planilha de débitos'))];
  corpo.push('<w:tbl><w:tblPr><w:tblW w:w="9000" w:type="dxa"/></w:tblPr><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="5000"/><w:gridCol w:w="2000"/></w:tblGrid>');
  for (let i = 1; i <= linhas; i++) corpo.push(`<w:tr>${celula(`Item ${i}`, 2000)}${celula(frase(i), 5000)}${celula(`R$ ${i},00`, 2000)}</w:tr>`);
  corpo.push('</w:tbl>', paragrafo('Corpo', texto('Fim da planilha.')));
  return trocarCorpo(zip, corpo.join(''));
}

/**
 * The DOCX bytes of a document that is one bordered table of `linhas`
 * rows and nothing else, on `modelo`'s page, styles, header and footer:
 * each row about two lines high ("Linha n", a text of eight words, a sum,
 * 7 pt after each), row n's first cell "Linha n". 7,501 rows fill about 313 pages.
 */
export async function docxSoTabela(modelo, linhas) {
  const zip = await JSZip.loadAsync(modelo);
  const celula = (t, largura) => `<w:tc><w:tcPr><w:tcW w:w="${largura}" w:type="dxa"/>${BORDA}</w:tcPr>`
    + `<w:p><w:pPr><w:pStyle w:val="Standard"/><w:spacing w:after="140"/></w:pPr>${texto(t)}</w:p></w:tc>`;
  const corpo = ['<w:tbl><w:tblPr><w:tblW w:w="9000" w:type="dxa"/></w:tblPr><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="5000"/><w:gridCol w:w="2000"/></w:tblGrid>'];
  for (let i = 1; i <= linhas; i++) {
    corpo.push(`<w:tr>${celula(`Linha ${i}`, 2000)}${celula(PALAVRAS.slice(i % 8, i % 8 + 8).join(' '), 5000)}${celula(`R$ ${i},00`, 2000)}</w:tr>`);
  }
  corpo.push('</w:tbl>');
  return trocarCorpo(zip, corpo.join(''));
}
