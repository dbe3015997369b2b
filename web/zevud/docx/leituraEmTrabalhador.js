// Reading a Word document in a worker (trabalhadorDocx.js) while the page
// builds its window: the file named at start is on screen sooner, its
// reading no longer waiting for the window nor the window for it.
import { iniciarTrabalhador } from '../../shared/trabalhador.js';
import { analisarXml } from './xml.js';

/** Where the page finds the worker that reads Word documents. */
export const ENDERECO_LEITOR_DOCX = 'js/leitor-docx.js';

/**
 * Starts the worker that reads Word documents, before the document is
 * known (its script comes meanwhile). Answers {carregado, ler, encerrar}:
 * `carregado` as iniciarTrabalhador's; `ler(dados)` sends it the file's
 * bytes (which stay the caller's) and resolves with what importDocx gives
 * for them, or null when the worker could not start, load or read them,
 * and the page is to read them itself; `encerrar()` ends a worker with
 * nothing to read.
 */
export function iniciarLeitorDocx(opcoes) {
  const { carregado, pedir, encerrar } = iniciarTrabalhador(ENDERECO_LEITOR_DOCX, opcoes);
  // The snapshot stands only if the page's own parser takes every part the worker's took.
  const aceito = (data) => (typeof data?.lido === 'string' && data.xml?.every((texto) => analisarXml(texto, DOMParser) !== null) ? JSON.parse(data.lido) : null);
  return { carregado, ler: (dados) => pedir(dados).then(aceito), encerrar };
}
