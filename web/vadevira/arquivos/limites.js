// Limits of the spreadsheet's file readers: a crafted file (a ZIP that
// unpacks to gigabytes, a text of one endless line, millions of empty
// styled cells) fails fast with a Portuguese message instead of exhausting
// the page's memory. Real workbooks stay far below them.

const MIB = 1024 * 1024;

export const LIMITES = Object.freeze({
  partes: 10_000, // entries of the ZIP
  bytesParte: 128 * MIB, // one unpacked part
  bytesParteMenor: 32 * MIB, // one unpacked part other than a sheet's or the shared texts' (styles, workbook, tables)
  bytesTotal: 384 * MIB, // all unpacked parts together
  celulas: 2_000_000, // cells of the whole workbook (XLSX <c> elements, non-empty CSV fields)
  bytesTexto: 256 * MIB, // a CSV or text file
  colunas: 16_384, // fields of one CSV row
  linhas: 1_048_576, // rows of a CSV file
  formatos: 64_000, // records of one kind in the styles part (cell formats, fonts, fills, borders, number formats, rule formats)
  regras: 10_000, // conditional-format rules of the whole workbook
  nomes: 20_000, // defined names
});
