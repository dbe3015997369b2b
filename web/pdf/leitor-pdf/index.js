// leitor-pdf/: the PDF object reader the signer and the verifier read files with.

export { NomePdf, RefPdf, CadeiaPdf, DicionarioPdf, BrutoPdf, serializarPdf, numeroPdf } from './objetos.js';
export { AnalisadorPdf } from './analisador.js';
export { LeitorPdf, LIMITES_LEITOR } from './leitor.js';
