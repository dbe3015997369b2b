// The worker that writes an annotated copy: pdf-lib from the tools module's
// vendor folder, the annotations already in PDF terms, the new file's bytes
// or the failure's sentence back. The page ends it when it takes too long.
import { ErroCopiaAnotada, MENSAGENS_COPIA, gravarCopiaAnotada } from './copia.js';

globalThis.onmessage = async ({ data }) => {
  try {
    try {
      globalThis.importScripts(data.pdfLib);
    } catch {
      throw new ErroCopiaAnotada(MENSAGENS_COPIA.carregar);
    }
    if (!globalThis.PDFLib) throw new ErroCopiaAnotada(MENSAGENS_COPIA.semBiblioteca);
    const bytes = await gravarCopiaAnotada(globalThis.PDFLib, data.bytes, data.anotacoes, data.paginasMostradas);
    globalThis.postMessage({ bytes }, [bytes.buffer]);
  } catch (e) {
    const nosso = e instanceof ErroCopiaAnotada;
    globalThis.postMessage({
      mensagem: nosso ? e.message : MENSAGENS_COPIA.gravacao,
      detalhe: nosso ? e.detalhe : String(e?.message ?? e).slice(0, 300),
    });
  }
};
