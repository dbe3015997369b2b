// What a file handed to the PDF program is, and the names it gets: plain
// decisions over names and bytes, apart from the page.

const ASSINATURA_PDF = [0x25, 0x50, 0x44, 0x46, 0x2d]; // "%PDF-"

function comecaComPdf(bytes) {
  if (!bytes) return false;
  const vista = bytes instanceof Uint8Array ? bytes : ArrayBuffer.isView(bytes)
    ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
    : new Uint8Array(bytes);
  return ASSINATURA_PDF.every((c, i) => vista[i] === c);
}

/** True for a name ending in .p7s or .p7m, in any case. */
export const ehAssinaturaAvulsa = (nome) => /\.p7[sm]$/i.test(String(nome ?? ''));

/**
 * What to do with a file: "conferir" (a detached signature, .p7s/.p7m, when
 * verification is available), "pdf" (named .pdf, or bytes that begin with
 * "%PDF-"), or "recusar".
 * @param {string} nome
 * @param {ArrayBuffer|Uint8Array} bytes
 * @param {{conferir?: boolean}} [disponivel]
 */
export function tipoArquivo(nome, bytes, { conferir = false } = {}) {
  if (conferir && ehAssinaturaAvulsa(nome)) return 'conferir';
  if (/\.pdf$/i.test(String(nome ?? '')) || comecaComPdf(bytes)) return 'pdf';
  return 'recusar';
}

/** Suggested name of a saved copy: the name without a final .pdf, then " (cópia).pdf". */
export function nomeCopia(nome) {
  return `${String(nome ?? '').replace(/\.pdf$/i, '')} (cópia).pdf`;
}

/**
 * The file to open among dropped ones: the first named .pdf, .p7s or .p7m,
 * else the first; `varios` when more than one name ends in .pdf.
 * @param {{name: string}[]} arquivos
 * @returns {{arquivo: ({name: string}|null), varios: boolean}}
 */
export function escolherSolto(arquivos) {
  const lista = [...(arquivos ?? [])];
  const arquivo = lista.find((a) => /\.(pdf|p7s|p7m)$/i.test(a.name)) ?? lista[0] ?? null;
  return { arquivo, varios: lista.filter((a) => /\.pdf$/i.test(a.name)).length > 1 };
}

/** Length in bytes of an ArrayBuffer or a view. */
export const tamanhoBytes = (bytes) => bytes?.byteLength ?? 0;
