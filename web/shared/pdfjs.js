// Loads the PDF rendering library (PDF.js) on demand, with its worker and its
// standard-font files served from the page's own web files.
//
// PDF.js 3.11.174 compiles font programs with eval unless `isEvalSupported`
// is false (CVE-2024-4367), so the library handed out here forces that
// option on every getDocument call.

// Paths relative to the entry pages, as scripts/build-web.js lays them out.
const CAMINHO_WORKER = 'js/pdf.worker.min.js';
const PASTA_FONTES = 'standard_fonts/';

/** The standard-font files PDF.js asks for when a PDF uses a font it does not embed. */
export const FONTES_PADRAO_PDFJS = Object.freeze([
  'FoxitDingbats.pfb', 'FoxitFixed.pfb', 'FoxitFixedBold.pfb', 'FoxitFixedBoldItalic.pfb',
  'FoxitFixedItalic.pfb', 'FoxitSerif.pfb', 'FoxitSerifBold.pfb', 'FoxitSerifBoldItalic.pfb',
  'FoxitSerifItalic.pfb', 'FoxitSymbol.pfb',
  'LiberationSans-Regular.ttf', 'LiberationSans-Bold.ttf', 'LiberationSans-Italic.ttf',
  'LiberationSans-BoldItalic.ttf',
]);

function enderecoWeb(caminho) {
  const base = globalThis.document?.baseURI ?? globalThis.location?.href;
  return new URL(caminho, base).href;
}

// getDocument accepts an address, the bytes, or a parameter record.
function parametros(fonte) {
  if (typeof fonte === 'string' || fonte instanceof URL) return { url: fonte };
  if (fonte instanceof ArrayBuffer || ArrayBuffer.isView(fonte)) return { data: fonte };
  return { ...fonte };
}

/** The library with `getDocument` always passing `isEvalSupported: false`. */
function bibliotecaSegura(lib) {
  return Object.freeze({
    ...lib,
    getDocument: (fonte) => lib.getDocument({ ...parametros(fonte), isEvalSupported: false }),
  });
}

/**
 * Makes a loader that imports the library once: every caller gets the same
 * pending or finished promise; a failed load is forgotten, so the next call
 * tries again. The failure reaches the caller unchanged.
 * @param {() => Promise<object>} importar
 * @returns {() => Promise<object>}
 */
export function criarCarregadorPdfJs(importar) {
  const carga = { promessa: null };
  return function carregar() {
    if (!carga.promessa) {
      carga.promessa = importar().then((modulo) => {
        const lib = modulo.default?.getDocument ? modulo.default : modulo;
        lib.GlobalWorkerOptions.workerSrc = enderecoWeb(CAMINHO_WORKER);
        return bibliotecaSegura(lib);
      }).catch((erro) => {
        carga.promessa = null;
        throw erro;
      });
    }
    return carga.promessa;
  };
}

/**
 * Resolves to PDF.js 3.11.174 with its worker source set to the embedded
 * worker file. Loaded on the first call; later callers share the result.
 * @type {() => Promise<object>}
 */
export const carregarPdfJs = criarCarregadorPdfJs(() => import('pdfjs-dist/legacy/build/pdf.js'));

/**
 * Standard-font data factory for PDF.js (pass the class as the
 * `StandardFontDataFactory` parameter). Serves the fourteen standard-font
 * files from the page's web files and ignores the base address PDF.js gives.
 */
export class FabricaFontesPadrao {
  // PDF.js constructs it with { baseUrl }, which is not used.
  constructor(_opcoes) {}

  /**
   * The bytes of one standard-font file.
   * Rejects with "Fonte padrão não encontrada: <nome>" for another name and
   * "Não foi possível ler a fonte <nome>" when the file cannot be read.
   * @param {{ filename: string }} pedido
   * @returns {Promise<Uint8Array>}
   */
  async fetch({ filename } = {}) {
    if (!FONTES_PADRAO_PDFJS.includes(filename)) throw new Error(`Fonte padrão não encontrada: ${filename}`);
    try {
      const resposta = await fetch(enderecoWeb(PASTA_FONTES + filename));
      if (!resposta.ok) throw new Error(`HTTP ${resposta.status}`);
      return new Uint8Array(await resposta.arrayBuffer());
    } catch {
      throw new Error(`Não foi possível ler a fonte ${filename}`);
    }
  }
}
