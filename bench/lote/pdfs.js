// The batch benchmarks' input: a one-page PDF of about `tamanho` bytes whose
// page is a picture that does not compress, as a scanned document is.
import { documento } from '../../web/pdf/fixtures/pdfs-de-teste.js';
import { fluxo } from '../../web/pdf/leitor-pdf/montador.js';

export function pdfDigitalizado(tamanho, semente) {
  const lado = Math.ceil(Math.sqrt(tamanho / 3));
  const dados = new Uint8Array(lado * lado * 3);
  let s = semente;
  for (let i = 0; i < dados.length; i++) dados[i] = (s = (s * 1103515245 + 12345) & 0x7fffffff) >>> 16 & 0xff;
  return documento({
    pagina: '/Resources<</XObject<</Im1 20 0 R>>>>',
    texto: 'q 595 0 0 842 0 0 cm /Im1 Do Q',
    extras: { 20: fluxo(`<</Type/XObject/Subtype/Image/Width ${lado}/Height ${lado}/ColorSpace/DeviceRGB/BitsPerComponent 8/Length ${dados.length}>>`, dados) },
  });
}
