// Byte arrays put end to end.

/** The pieces `pedacos` (byte arrays) one after another, in a new array. */
export function juntarBytes(pedacos) {
  let total = 0;
  for (const p of pedacos) total += p.length;
  const saida = new Uint8Array(total);
  let pos = 0;
  for (const p of pedacos) {
    saida.set(p, pos);
    pos += p.length;
  }
  return saida;
}
