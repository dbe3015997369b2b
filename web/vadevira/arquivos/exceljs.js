// ExcelJS, loaded the first time an XLSX file is read or written: neither
// the page start nor a CSV file pays for it. The module system keeps the
// loaded module, so a second call costs nothing.
import { ErroArquivo, MENSAGENS } from './erros.js';

/** The ExcelJS module; ErroArquivo "biblioteca" when it cannot be loaded. */
export async function loadExcelJs() {
  try {
    const modulo = await import('exceljs');
    return modulo.default ?? modulo;
  } catch {
    throw new ErroArquivo('biblioteca', MENSAGENS.biblioteca);
  }
}
