// A first look at a ZIP package's central directory, before any ZIP library
// inflates it: the Office readers use it to tell a non-ZIP, an encrypted
// package and the number of parts apart.

const FIM_DIRETORIO = 0x06054b50;
const ENTRADA_DIRETORIO = 0x02014b50;
const MENOR_FIM = 22;
const MAIOR_COMENTARIO = 0xffff;

/**
 * What the bytes are, read from the ZIP's own directory: {tipo: "zip",
 * entradas, declarado} or {tipo: "cifrado" | "naoZip"}. `declarado` is the
 * sum of the unpacked sizes the directory states for the entries it
 * walked: a reader refuses a package past its limits by it before
 * unpacking anything. A directory this cannot walk (ZIP64, a prefix before
 * the ZIP) is left to the ZIP library.
 */
export function examinarZip(bytes) {
  const dv = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let fim = -1;
  for (let i = bytes.length - MENOR_FIM; i >= 0 && i >= bytes.length - MENOR_FIM - MAIOR_COMENTARIO; i--) {
    if (dv.getUint32(i, true) === FIM_DIRETORIO) { fim = i; break; }
  }
  if (fim < 0) return { tipo: 'naoZip' };
  const entradas = dv.getUint16(fim + 10, true);
  let pos = dv.getUint32(fim + 16, true);
  if (entradas === 0xffff || pos === 0xffffffff) return { tipo: 'zip', entradas: null, declarado: 0 };
  let declarado = 0;
  for (let n = 0; n < entradas; n++) {
    if (pos + 46 > bytes.length || dv.getUint32(pos, true) !== ENTRADA_DIRETORIO) break;
    if (dv.getUint16(pos + 8, true) & 1) return { tipo: 'cifrado' };
    declarado += dv.getUint32(pos + 24, true);
    pos += 46 + dv.getUint16(pos + 28, true) + dv.getUint16(pos + 30, true) + dv.getUint16(pos + 32, true);
  }
  return { tipo: 'zip', entradas, declarado };
}
