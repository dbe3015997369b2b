// What the XLSX reader keeps on a sheet for the writer, beside the model:
// what the model's own records would round off or drop.

/** Row → [pixels, points]: a height in points that whole pixels do not give back. */
export const PONTOS_DA_LINHA = Symbol('pontosDaLinha');

/** Cell key → {texto, ref}: an array formula as read (its formula text and its range). */
export const FORMULAS_MATRICIAIS = Symbol('formulasMatriciais');

/** The height in points a row is written with: the one read while the row keeps its pixels. */
export function pontosDaLinha(sheet, r, px) {
  const lido = sheet[PONTOS_DA_LINHA]?.get(r);
  return lido && lido[0] === px ? lido[1] : px * 0.75;
}

/** The range of the array formula a cell holds as it was read, or null. */
export function refMatricial(sheet, key, texto) {
  const m = sheet[FORMULAS_MATRICIAIS]?.get(key);
  return m && m.texto === texto ? m.ref : null;
}
