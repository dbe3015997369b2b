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

/**
 * A writer's result {bytes, blob, warnings}: the bytes are what a save hands
 * to the file system; `blob` (of type `tipo`) is made from them only when
 * asked for, since a Blob copies them into the web view's blob store.
 */
export function comBlob(bytes, tipo, warnings) {
  let blob = null;
  return {
    bytes,
    warnings,
    get blob() {
      blob ??= new Blob([bytes], { type: tipo });
      return blob;
    },
  };
}
