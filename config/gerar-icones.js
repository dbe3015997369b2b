// Draws the simple icons of the four programs and writes each icon folder:
// 32x32.png, 128x128.png, 128x128@2x.png, icon.ico (16, 24, 32, 48, 64 and
// 256 px, PNG entries) and icon.icns. Run once; the results are committed.
//
//   node config/gerar-icones.js
import { writeFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

const pasta = dirname(fileURLToPath(import.meta.url));

const PRODUTOS = [
  { pasta: 'icons', cor: [43, 87, 154], desenho: 'linhas' },        // word processor
  { pasta: 'icons-vadevira', cor: [33, 115, 70], desenho: 'grade' }, // spreadsheet
  { pasta: 'icons-slide', cor: [196, 67, 31], desenho: 'quadro' },   // presentations
  { pasta: 'icons-pdf', cor: [164, 38, 44], desenho: 'selo' },       // PDF and signer
];

const TABELA_CRC = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = TABELA_CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function bloco(tipo, dados) {
  const cab = Buffer.alloc(8);
  cab.writeUInt32BE(dados.length, 0);
  cab.write(tipo, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([Buffer.from(tipo, 'ascii'), dados])));
  return Buffer.concat([cab, dados, crc]);
}

/** RGBA pixels (size x size) -> PNG bytes. */
function png(tamanho, pixels) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(tamanho, 0);
  ihdr.writeUInt32BE(tamanho, 4);
  ihdr[8] = 8; ihdr[9] = 6; // 8-bit RGBA
  const linhas = Buffer.alloc(tamanho * (tamanho * 4 + 1));
  for (let y = 0; y < tamanho; y++) {
    pixels.copy(linhas, y * (tamanho * 4 + 1) + 1, y * tamanho * 4, (y + 1) * tamanho * 4);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    bloco('IHDR', ihdr), bloco('IDAT', deflateSync(linhas)), bloco('IEND', Buffer.alloc(0)),
  ]);
}

function desenhar(tamanho, { cor, desenho }) {
  const px = Buffer.alloc(tamanho * tamanho * 4);
  const raio = tamanho * 0.18;
  const dentro = (x, y) => {
    // rounded square with a small margin
    const m = tamanho * 0.04, a = m, b = tamanho - m;
    const cx = Math.min(Math.max(x, a + raio), b - raio);
    const cy = Math.min(Math.max(y, a + raio), b - raio);
    return x >= a && x <= b && y >= a && y <= b && (x - cx) ** 2 + (y - cy) ** 2 <= raio ** 2;
  };
  const u = tamanho / 16;
  const branco = (x, y) => {
    const fx = x / u, fy = y / u;
    switch (desenho) {
      case 'linhas': return fx > 4 && fx < 12 && [5, 7, 9, 11].some((l) => fy > l && fy < l + 1) && !(fy > 11 && fx > 9);
      case 'grade': return fx > 3.5 && fx < 12.5 && fy > 4.5 && fy < 11.5 &&
        ([3.5, 6.5, 9.5, 12.5].some((l) => Math.abs(fx - l) < 0.5) || [4.5, 6.8, 9.2, 11.5].some((l) => Math.abs(fy - l) < 0.5));
      case 'quadro': return (fx > 3.5 && fx < 12.5 && fy > 4 && fy < 10.5 && !(fx > 4.5 && fx < 11.5 && fy > 5 && fy < 9.5)) ||
        (Math.abs(fx - 8) < 0.5 && fy >= 10.5 && fy < 12.5);
      case 'selo': {
        const d = Math.hypot(fx - 8, fy - 7.5);
        return (d > 2.6 && d < 3.8) || (fx > 6.3 && fx < 7.3 && fy > 10 && fy < 13) || (fx > 8.7 && fx < 9.7 && fy > 10 && fy < 13);
      }
      default: return false;
    }
  };
  for (let y = 0; y < tamanho; y++) {
    for (let x = 0; x < tamanho; x++) {
      const i = (y * tamanho + x) * 4;
      if (!dentro(x + 0.5, y + 0.5)) continue;
      const [r, g, b] = branco(x + 0.5, y + 0.5) ? [255, 255, 255] : cor;
      px[i] = r; px[i + 1] = g; px[i + 2] = b; px[i + 3] = 255;
    }
  }
  return png(tamanho, px);
}

function ico(imagens) {
  const cab = Buffer.alloc(6);
  cab.writeUInt16LE(1, 2);
  cab.writeUInt16LE(imagens.length, 4);
  let deslocamento = 6 + 16 * imagens.length;
  const entradas = imagens.map(([t, dados]) => {
    const e = Buffer.alloc(16);
    e[0] = t >= 256 ? 0 : t; e[1] = t >= 256 ? 0 : t;
    e.writeUInt16LE(1, 4); e.writeUInt16LE(32, 6);
    e.writeUInt32LE(dados.length, 8); e.writeUInt32LE(deslocamento, 12);
    deslocamento += dados.length;
    return e;
  });
  return Buffer.concat([cab, ...entradas, ...imagens.map(([, d]) => d)]);
}

function icns(imagens) {
  const partes = imagens.map(([tipo, dados]) => {
    const c = Buffer.alloc(8);
    c.write(tipo, 0, 'ascii');
    c.writeUInt32BE(dados.length + 8, 4);
    return Buffer.concat([c, dados]);
  });
  const corpo = Buffer.concat(partes);
  const c = Buffer.alloc(8);
  c.write('icns', 0, 'ascii');
  c.writeUInt32BE(corpo.length + 8, 4);
  return Buffer.concat([c, corpo]);
}

for (const p of PRODUTOS) {
  const destino = join(pasta, p.pasta);
  mkdirSync(destino, { recursive: true });
  const de = (t) => desenhar(t, p);
  writeFileSync(join(destino, '32x32.png'), de(32));
  writeFileSync(join(destino, '128x128.png'), de(128));
  writeFileSync(join(destino, '128x128@2x.png'), de(256));
  writeFileSync(join(destino, 'icon.ico'), ico([16, 24, 32, 48, 64, 256].map((t) => [t, de(t)])));
  writeFileSync(join(destino, 'icon.icns'), icns([['icp4', de(16)], ['icp5', de(32)], ['ic07', de(128)], ['ic08', de(256)]]));
}
console.log('ícones gravados');
