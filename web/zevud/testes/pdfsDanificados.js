// Damaged PDFs of the kinds that kept PDF.js decoding for minutes or sent
// the import down the wrong road: pictures declaring huge sizes or bit
// depths, counts of 1e308, and a cross-reference chain whose /Prev entries
// point at each other. Each is a small, otherwise well-formed file with a
// valid cross-reference table (unless the damage is in that table). Test
// support for Node and the host tests: never bundled into a page.

const latin1 = (s) => Buffer.from(s, 'latin1');

/**
 * A PDF from its objects (texts of "n 0 obj … endobj" bodies, numbered from
 * 1) with a correct cross-reference table; `trailer` adds to the trailer.
 */
export function montarPdf(objetos, { trailer = '' } = {}) {
  let s = '%PDF-1.7\n%\xe2\xe3\xcf\xd3\n';
  const posicoes = [];
  objetos.forEach((corpo, i) => {
    posicoes.push(s.length);
    s += `${i + 1} 0 obj\n${corpo}\nendobj\n`;
  });
  const xref = s.length;
  s += `xref\n0 ${objetos.length + 1}\n0000000000 65535 f \n`;
  for (const p of posicoes) s += `${String(p).padStart(10, '0')} 00000 n \n`;
  s += `trailer\n<< /Size ${objetos.length + 1} /Root 1 0 R ${trailer}>>\nstartxref\n${xref}\n%%EOF\n`;
  return latin1(s);
}

const fluxo = (dic, dados) => `<< ${dic} /Length ${dados.length} >>\nstream\n${dados}\nendstream`;

/** One page drawing the image XObject whose dictionary is `imagem` (its stream holds `dados`). */
function paginaComImagem(imagem, dados = 'xxxxxxxx', { contagem = '1' } = {}) {
  return montarPdf([
    '<< /Type /Catalog /Pages 2 0 R >>',
    `<< /Type /Pages /Kids [3 0 R] /Count ${contagem} >>`,
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im1 4 0 R >> >> /Contents 5 0 R >>',
    fluxo(`/Type /XObject /Subtype /Image ${imagem}`, dados),
    fluxo('', 'q 500 0 0 700 40 60 cm /Im1 Do Q'),
  ]);
}

/** Text lines on one page (Helvetica). */
const conteudoTexto = (linhas) => `BT /F1 12 Tf 72 770 Td 14 TL ${linhas.map((l) => `(${l}) '`).join(' ')} ET`;

/**
 * A text page whose cross-reference chain loops: the last section's /Prev
 * names the first, whose /Prev names the last, and the first section's
 * offsets are wrong.
 */
function cadeiaCircular() {
  const objetos = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>',
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
    fluxo('', conteudoTexto(['Contrato de prestacao de servicos advocaticios', 'Clausula primeira do objeto do contrato'])),
  ];
  let s = '%PDF-1.7\n';
  const posicoes = objetos.map((corpo, i) => {
    const p = s.length;
    s += `${i + 1} 0 obj\n${corpo}\nendobj\n`;
    return p;
  });
  const secao = (prev, deslocar) => {
    const inicio = s.length;
    s += `xref\n0 ${objetos.length + 1}\n0000000000 65535 f \n`;
    for (const p of posicoes) s += `${String(p + deslocar).padStart(10, '0')} 00000 n \n`;
    s += `trailer\n<< /Size ${objetos.length + 1} /Root 1 0 R /Prev ${prev} >>\n`;
    return inicio;
  };
  // The second section's start is known only after the first is written: its length is fixed.
  const primeira = s.length;
  const largura = 6 + 4 + 20 * (objetos.length + 1) + 60;
  const segunda = primeira + largura;
  secao(segunda, 7);
  s = s.padEnd(segunda, ' ');
  secao(primeira, 0);
  s += `startxref\n${segunda}\n%%EOF\n`;
  return latin1(s);
}

/** [name, bytes] of every damaged kind. */
export function pdfsDanificados() {
  return [
    ['imagem de 2^64 bits por componente', paginaComImagem('/Width 64 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 18446744073709551616')],
    ['imagem de 1e308 × 1e308 pixels', paginaComImagem('/Width 1e308 /Height 1e308 /ColorSpace /DeviceGray /BitsPerComponent 8')],
    ['imagem de 200.000 × 200.000 pixels', paginaComImagem('/Width 200000 /Height 200000 /ColorSpace /DeviceRGB /BitsPerComponent 16')],
    ['imagem JPEG de 60.000 × 60.000 pixels', paginaComImagem('/Width 60000 /Height 60000 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode',
      '\xff\xd8\xff\xc0\x00\x11\x08\xea\x60\xea\x60\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xd9')],
    ['contagem de páginas 1e308', paginaComImagem('/Width 1e308 /Height 8 /ColorSpace /DeviceGray /BitsPerComponent 8', 'x'.repeat(64), { contagem: '1e308' })],
    ['cadeia de /Prev circular', cadeiaCircular()],
  ];
}
