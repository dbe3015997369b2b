// The page's second PDF.js worker, "crvl-analise", which parses the pages
// the free-space finder analyses, apart from the viewer's. Created on first
// need, counted per open document, and ended 20 s after the last one closed.
import { carregarPdfJs, FabricaFontesPadrao } from '../../shared/pdfjs.js';

/** Milliseconds the worker outlives its last document. */
export const FIM_ANALISE_MS = 20_000;

const estado = { trabalhador: null, usos: 0, timer: 0 };

function cancelarFim() {
  if (estado.timer) clearTimeout(estado.timer);
  estado.timer = 0;
}

function agendarFim() {
  cancelarFim();
  estado.timer = setTimeout(() => {
    estado.timer = 0;
    if (estado.usos !== 0 || !estado.trabalhador) return;
    const t = estado.trabalhador;
    estado.trabalhador = null;
    try {
      t.destroy();
    } catch {
      // the worker is forgotten either way
    }
  }, FIM_ANALISE_MS);
}

function trabalhador(lib) {
  if (!estado.trabalhador || estado.trabalhador.destroyed) {
    estado.trabalhador = new lib.PDFWorker({ name: 'crvl-analise', verbosity: 0 });
  }
  return estado.trabalhador;
}

function liberar() {
  estado.usos = Math.max(0, estado.usos - 1);
  if (estado.usos === 0) agendarFim();
}

/**
 * Opens a copy of `bytes` on the analysis worker: {total, pagina(n),
 * destruir()}. Fails as PDF.js fails to open the document.
 * @returns {Promise<{total: number, pagina: (n: number) => Promise<object>, destruir: () => Promise<void>}>}
 */
export async function abrirParaAnalise(bytes) {
  const lib = await carregarPdfJs();
  cancelarFim();
  const worker = trabalhador(lib);
  estado.usos++;
  const copia = ArrayBuffer.isView(bytes)
    ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength).slice()
    : new Uint8Array(bytes).slice();
  let doc;
  let tarefa;
  try {
    tarefa = lib.getDocument({
      data: copia,
      worker,
      StandardFontDataFactory: FabricaFontesPadrao,
      isEvalSupported: false,
      enableXfa: false,
      verbosity: 0,
    });
    // an encrypted document is not asked a password here: it fails to open
    tarefa.onPassword = () => tarefa.destroy().catch(() => {});
    doc = await tarefa.promise;
  } catch (e) {
    tarefa?.destroy().catch(() => {});
    liberar();
    throw e;
  }
  let liberado = false;
  return {
    total: doc.numPages,
    pagina: (n) => doc.getPage(n),
    async destruir() {
      if (liberado) return;
      liberado = true;
      try {
        await doc.destroy();
      } catch {
        // the use is released all the same
      }
      liberar();
    },
  };
}

/** Starts the worker ahead of use (the first analysis then waits for no worker start); never fails. */
export async function aquecerAnalise() {
  try {
    const lib = await carregarPdfJs();
    cancelarFim();
    trabalhador(lib);
    if (estado.usos === 0) agendarFim();
  } catch {
    // the first analysis tries again
  }
}
