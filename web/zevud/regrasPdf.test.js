import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  ERRO_INTERVALO, chaveImagem, corNoBranco, dividirNivelSuperior, faceDaFonte, jpegDireto, lerCor, orientacaoExif,
  paginasDoIntervalo, pngTransparente, quadroJpeg, tamanhoAlvo, tamanhoReduzido, textoMarcador, transformarTexto,
} from './regrasPdf.js';

test('faces padrão das fontes CSS: a primeira família conhecida decide, peso e estilo', () => {
  const casos = [
    ['"Courier New", monospace', '400', 'normal', 'Courier'],
    ['Consolas', '700', 'italic', 'Courier-BoldOblique'],
    ["'Times New Roman', serif", '400', 'normal', 'Times-Roman'],
    ['GEORGIA', 'bold', 'normal', 'Times-Bold'],
    ['Caladea', '400', 'oblique 10deg', 'Helvetica-Oblique'], // unknown, then nothing: sans
    ['"Fonte Própria", Liberation Serif, Arial', '400', 'italic', 'Times-Italic'],
    ['Fonte Própria, "Arial", "Courier New"', 'bolder', 'normal', 'Helvetica-Bold'],
    ['Carlito', '600', 'normal', 'Helvetica-Bold'],
    ['Carlito', '550', 'normal', 'Helvetica'],
    ['Carlito', 'pesado', 'normal', 'Helvetica'],
    ['', '', '', 'Helvetica'],
    ['  " Menlo " , serif', '900', 'italic', 'Courier-BoldOblique'],
  ];
  for (const [familias, peso, estilo, esperado] of casos) {
    assert.equal(faceDaFonte(familias, peso, estilo), esperado, `${familias} / ${peso} / ${estilo}`);
  }
  // Each list's members all reach their group.
  for (const [nome, face] of [['lucida sans typewriter', 'Courier'], ['hoefler text', 'Times-Roman'], ['-apple-system', 'Helvetica'],
    ['sf mono', 'Courier'], ['tinos', 'Times-Roman'], ['segoe ui light', 'Helvetica'], ['ui-serif', 'Times-Roman']]) {
    assert.equal(faceDaFonte(nome, 400, 'normal'), face, nome);
  }
});

test('cores CSS lidas e achatadas sobre o branco', () => {
  const casos = [
    ['rgb(255, 0, 0)', [255, 0, 0], 1],
    ['rgba(0, 0, 255, 0.5)', [0, 0, 255], 0.5],
    ['rgba(0 0 255 / 50%)', [0, 0, 255], 0.5],
    ['rgb(10 20 30 / 0.25)', [10, 20, 30], 0.25],
    ['color(srgb 1 0.5 0)', [255, 127.5, 0], 1],
    ['color(srgb 0 0 1 / 0.2)', [0, 0, 255], 0.2],
    ['#f00', [255, 0, 0], 1],
    ['#f008', [255, 0, 0], 0x88 / 255],
    ['#1a2b3c', [26, 43, 60], 1],
    ['#1a2b3c80', [26, 43, 60], 128 / 255],
    ['transparent', [0, 0, 0], 0],
    ['', [0, 0, 0], 0],
    ['hsl(0 100% 50%)', [0, 0, 0], 1],
    ['rgba(1, 2)', [0, 0, 0], 1],
    ['rgba(0, 0, 0, 7)', [0, 0, 0], 1],
    ['#12', [0, 0, 0], 1],
  ];
  for (const [css, rgb, alfa] of casos) {
    const cor = lerCor(css);
    assert.deepEqual(cor.rgb, rgb, css);
    assert.ok(Math.abs(cor.alfa - alfa) < 1e-9, `${css}: alfa ${cor.alfa}`);
  }
  assert.deepEqual(corNoBranco('rgba(0, 0, 255, 0.5)'), [128, 128, 255]);
  assert.deepEqual(corNoBranco('rgba(0, 0, 0, 0)'), [255, 255, 255]);
  assert.deepEqual(corNoBranco('rgba(10, 20, 30, 0.9995)'), [10, 20, 30]);
  assert.deepEqual(corNoBranco('color(srgb 1 0.5 0)'), [255, 128, 0]);
  for (const css of ['rgb(NaN, 0, 0)', 'rgba(0,0,0,Infinity)', 'rgb(1e999, 0, 0)']) {
    assert.ok(corNoBranco(css).every(Number.isFinite), css);
  }
});

test('textos dos marcadores de lista', () => {
  const casos = [
    ['lower-alpha', 1, 'a.'], ['lower-alpha', 26, 'z.'], ['lower-alpha', 27, 'aa.'], ['lower-latin', 28, 'ab.'],
    ['upper-alpha', 703, 'AAA.'], ['upper-latin', 52, 'AZ.'],
    ['lower-roman', 4, 'iv.'], ['lower-roman', 9, 'ix.'], ['upper-roman', 14, 'XIV.'], ['upper-roman', 1994, 'MCMXCIV.'],
    ['upper-roman', 3999, 'MMMCMXCIX.'], ['upper-roman', 4000, '4000.'], ['lower-roman', 2147483647, '2147483647.'],
    ['lower-alpha', 0, '0.'], ['upper-roman', -3, '-3.'],
    ['decimal-leading-zero', 7, '07.'], ['decimal-leading-zero', 10, '10.'], ['decimal', 12, '12.'], ['georgian', 3, '3.'],
  ];
  for (const [tipo, n, esperado] of casos) assert.equal(textoMarcador(tipo, n), esperado, `${tipo} ${n}`);
});

test('intervalo de páginas', () => {
  const casos = [
    [{ modo: 'todas' }, 12, 3, { de: 1, ate: 12 }],
    [{ modo: 'atual' }, 12, 7, { de: 7, ate: 7 }],
    [{ modo: 'atual' }, 12, 40, { de: 12, ate: 12 }],
    [{ modo: 'de-ate', de: 0, ate: 4 }, 12, 1, { de: 1, ate: 4 }],
    [{ modo: 'de-ate', de: 3, ate: 99 }, 12, 1, { de: 3, ate: 12 }],
    [{ modo: 'de-ate' }, 5, 1, { de: 1, ate: 5 }],
  ];
  for (const [intervalo, total, atual, esperado] of casos) {
    assert.deepEqual(paginasDoIntervalo(intervalo, total, atual), esperado, JSON.stringify(intervalo));
  }
  for (const [intervalo, total] of [[{ modo: 'de-ate', de: 5, ate: 3 }, 12], [{ modo: 'de-ate', de: 13, ate: 20 }, 12]]) {
    assert.throws(() => paginasDoIntervalo(intervalo, total, 1), { message: ERRO_INTERVALO });
  }
});

test('tamanho das imagens no PDF', () => {
  // A 4000 x 3000 photo shown 8 cm wide.
  assert.deepEqual(tamanhoAlvo(302.36, 226.77, 'padrao'), [945, 709]);
  assert.deepEqual(tamanhoAlvo(302.36, 226.77, 'reduzido'), [378, 284]);
  assert.deepEqual(tamanhoAlvo(0.01, 0.01, 'padrao'), [1, 1]);
  assert.deepEqual(tamanhoReduzido(4000, 3000, [945, 709]), { fator: 945 / 4000, w: 945, h: 709 });
  // Never enlarged.
  assert.deepEqual(tamanhoReduzido(200, 100, [945, 709]), { fator: 1, w: 200, h: 100 });
  // Within the pixel area, keeping the shape.
  const grande = tamanhoReduzido(10000, 10000, [20000, 20000], 24000000);
  assert.ok(grande.w * grande.h <= 24000000 && grande.w === grande.h, JSON.stringify(grande));
  assert.deepEqual(tamanhoReduzido(1, 50000, [1, 10]), { fator: 0.0002, w: 1, h: 10 });
});

// JPEG bytes: SOI, then the given segments [marker, payload], then a scan.
function jpeg(...segmentos) {
  const bytes = [0xFF, 0xD8];
  for (const [m, carga] of segmentos) bytes.push(0xFF, m, (carga.length + 2) >> 8, (carga.length + 2) & 255, ...carga);
  bytes.push(0xFF, 0xDA, 0, 2, 0xFF, 0xD9);
  return Uint8Array.from(bytes);
}
const sof = (altura, largura, componentes) => [8, altura >> 8, altura & 255, largura >> 8, largura & 255, componentes];
function exif(orientacao, le = true) {
  const u16 = (v) => (le ? [v & 255, v >> 8] : [v >> 8, v & 255]);
  const u32 = (v) => (le ? [v & 255, (v >> 8) & 255, (v >> 16) & 255, v >>> 24] : [v >>> 24, (v >> 16) & 255, (v >> 8) & 255, v & 255]);
  return [...'Exif'].map((c) => c.charCodeAt(0)).concat([0, 0], le ? [0x49, 0x49] : [0x4D, 0x4D], u16(42), u32(8),
    u16(1), u16(274), u16(3), u32(1), u16(orientacao), [0, 0], u32(0));
}

test('cabeçalho de quadro e orientação EXIF de JPEG', () => {
  const app0 = [0xE0, [...'JFIF'].map((c) => c.charCodeAt(0)).concat([0, 1, 1, 0, 0, 1, 0, 1, 0, 0])];
  const simples = jpeg(app0, [0xDB, Array(65).fill(1)], [0xC0, sof(3000, 4000, 3)], [0xC4, Array(20).fill(0)]);
  assert.deepEqual(quadroJpeg(simples), { altura: 3000, largura: 4000, componentes: 3 });
  assert.equal(orientacaoExif(simples), null);
  assert.deepEqual(jpegDireto(simples, 4000, 3000), { espaco: 'DeviceRGB' });
  assert.equal(jpegDireto(simples, 4000, 2999), null);

  // Fill bytes and stand-alone markers before the frame; progressive frame; grey.
  const comEnchimento = Uint8Array.from([0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0x01, ...jpeg([0xC2, sof(10, 20, 1)]).slice(2)]);
  assert.deepEqual(quadroJpeg(comEnchimento), { altura: 10, largura: 20, componentes: 1 });
  assert.deepEqual(jpegDireto(comEnchimento, 20, 10), { espaco: 'DeviceGray' });
  // C4 (tables), C8 and CC are not frames.
  assert.equal(quadroJpeg(jpeg([0xC4, sof(1, 1, 3)], [0xCC, sof(1, 1, 3)])), null);
  // CMYK is not passed through.
  assert.equal(jpegDireto(jpeg([0xC0, sof(10, 10, 4)]), 10, 10), null);

  for (const [o, le] of [[1, true], [6, true], [8, false], [3, false]]) {
    const b = jpeg([0xE1, exif(o, le)], [0xC0, sof(10, 20, 3)]);
    assert.equal(orientacaoExif(b), o, `orientação ${o}`);
    assert.equal(jpegDireto(b, 20, 10) !== null, o === 1, `direto com orientação ${o}`);
  }

  // Truncated or malformed files: no exception, nothing passed through.
  const inteiro = jpeg([0xE1, exif(6)], [0xC0, sof(10, 20, 3)]);
  for (let corte = 0; corte < inteiro.length - 8; corte++) {
    const parte = inteiro.slice(0, corte);
    assert.doesNotThrow(() => quadroJpeg(parte));
    assert.doesNotThrow(() => orientacaoExif(parte));
    assert.equal(jpegDireto(parte, 20, 10), null, `cortado em ${corte}`);
  }
  const exifCurto = jpeg([0xE1, exif(6).slice(0, 18)], [0xC0, sof(10, 20, 3)]);
  assert.equal(orientacaoExif(exifCurto), null);
  const deslocamentoLonge = exif(6);
  deslocamentoLonge.splice(10, 4, 0xFF, 0xFF, 0xFF, 0x7F);
  assert.equal(orientacaoExif(jpeg([0xE1, deslocamentoLonge], [0xC0, sof(10, 20, 3)])), null);
  const tamanhoErrado = Uint8Array.from([0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x01, 8, 0, 10]);
  assert.equal(quadroJpeg(tamanhoErrado), null);
  assert.equal(quadroJpeg(Uint8Array.from([0x89, 0x50, 0x4E, 0x47])), null);
});

test('transparência de PNG pelo tipo de cor e pelo bloco tRNS', () => {
  const png = (tipoCor, ...blocos) => {
    const bytes = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, ...[...'IHDR'].map((c) => c.charCodeAt(0)),
      0, 0, 0, 1, 0, 0, 0, 1, 8, tipoCor, 0, 0, 0, 0, 0, 0, 0];
    for (const nome of blocos) bytes.push(0, 0, 0, 1, ...[...nome].map((c) => c.charCodeAt(0)), 0, 0, 0, 0, 0);
    return Uint8Array.from(bytes);
  };
  assert.equal(pngTransparente(png(6, 'IDAT')), true);
  assert.equal(pngTransparente(png(4, 'IDAT')), true);
  assert.equal(pngTransparente(png(2, 'IDAT')), false);
  assert.equal(pngTransparente(png(3, 'PLTE', 'tRNS', 'IDAT')), true);
  assert.equal(pngTransparente(png(3, 'PLTE', 'IDAT', 'tRNS')), false);
  assert.equal(pngTransparente(png(2).slice(0, 30)), false);
});

test('chaves de imagem, listas CSS e transformação do texto', () => {
  const longo = `data:image/png;base64,${'A'.repeat(500)}`;
  assert.equal(chaveImagem('a.png'), 'a.png');
  assert.equal(chaveImagem(longo), `${longo.length}:${longo.slice(0, 80)}:${longo.slice(-80)}`);
  assert.deepEqual(dividirNivelSuperior('url("a,b.png"), url(data:x;base64,AA==), none'), ['url("a,b.png")', 'url(data:x;base64,AA==)', 'none']);
  assert.deepEqual(dividirNivelSuperior('10px 20px, 0px 1137px'), ['10px 20px', '0px 1137px']);
  assert.deepEqual(dividirNivelSuperior('none'), ['none']);
  assert.equal(transformarTexto('ação civil', 'uppercase'), 'AÇÃO CIVIL');
  assert.equal(transformarTexto('ação civil pública', 'capitalize'), 'Ação Civil Pública');
  assert.equal(transformarTexto('meio', 'capitalize', false), 'meio');
  assert.equal(transformarTexto('ABC', 'lowercase'), 'abc');
});
