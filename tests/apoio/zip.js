// ZIP packages for the readers' tests, written by hand so a test can make
// them with any parts, sizes and flags it needs. Test support for Node.
import { crc32, deflateRawSync } from 'node:zlib';

/**
 * A ZIP of the parts {path: text or bytes}, deflated with zlib (the bombs
 * are 100 MB before compression; the ZIP library would take seconds).
 */
export function zip(partes) {
  const locais = [];
  const centrais = [];
  let deslocamento = 0;
  for (const [caminho, conteudo] of Object.entries(partes)) {
    const nome = Buffer.from(caminho);
    const dados = typeof conteudo === 'string' ? Buffer.from(conteudo) : Buffer.from(conteudo.buffer, conteudo.byteOffset, conteudo.byteLength);
    const comprimido = deflateRawSync(dados, { level: 9 });
    const campos = (b, pos) => {
      b.writeUInt16LE(20, pos); // version needed
      b.writeUInt16LE(0x0800, pos + 2); // UTF-8 names
      b.writeUInt16LE(8, pos + 4); // deflate
      b.writeUInt32LE(0, pos + 6); // time and date
      b.writeUInt32LE(crc32(dados), pos + 10);
      b.writeUInt32LE(comprimido.length, pos + 14);
      b.writeUInt32LE(dados.length, pos + 18);
      b.writeUInt16LE(nome.length, pos + 22);
    };
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    campos(local, 4);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4); // version made by
    campos(central, 6);
    central.writeUInt32LE(deslocamento, 42);
    locais.push(local, nome, comprimido);
    centrais.push(central, nome);
    deslocamento += local.length + nome.length + comprimido.length;
  }
  const diretorio = Buffer.concat(centrais);
  const fim = Buffer.alloc(22);
  fim.writeUInt32LE(0x06054b50, 0);
  fim.writeUInt16LE(centrais.length / 2, 8);
  fim.writeUInt16LE(centrais.length / 2, 10);
  fim.writeUInt32LE(diretorio.length, 12);
  fim.writeUInt32LE(deslocamento, 16);
  return new Uint8Array(Buffer.concat([...locais, diretorio, fim]));
}

/** Rewrites the uncompressed size of every central directory entry. */
export function zipComTamanhoFalso(bytes, tamanho) {
  const saida = bytes.slice();
  const dv = new DataView(saida.buffer);
  for (let i = 0; i + 4 <= saida.length; i++) {
    if (dv.getUint32(i, true) === 0x02014b50) dv.setUint32(i + 24, tamanho, true);
  }
  return saida;
}
