// Pictures of the document as the package takes them: data URLs of PNG,
// JPEG, GIF and BMP are decoded as they are; SVG and WebP are drawn on a
// canvas into PNG; anything else cannot be written.

import { PX_MAXIMO_DESENHO } from './valores.js';

// The head of a data URL, up to its comma: the data after it may be tens of megabytes, never scanned here.
const CABECA_DATA_URL = /^data:([a-z0-9.+-]+\/[a-z0-9.+-]+)((?:;[^,;]*)*?)(;base64)?$/i;
const TIPOS_DIRETOS = Object.freeze({ 'image/png': 'png', 'image/jpg': 'jpg', 'image/jpeg': 'jpg', 'image/gif': 'gif', 'image/bmp': 'bmp' });
const TIPOS_CONVERTIDOS = new Set(['image/svg+xml', 'image/webp']);

/** Size assumed for a picture whose natural size cannot be measured. */
export const TAMANHO_PADRAO = Object.freeze({ largura: 200, altura: 100 });
/** Longest side of a PNG drawn from an SVG or WebP picture. */
const LADO_MAXIMO = 4096;

/** {mime, base64, dados} of a data URL; null when the text is not one. */
export function lerDataUrl(src) {
  if (typeof src !== 'string') return null;
  const virgula = src.indexOf(',');
  if (virgula < 0) return null;
  const m = CABECA_DATA_URL.exec(src.slice(0, virgula).trimStart());
  if (!m) return null;
  return { mime: m[1].toLowerCase(), base64: Boolean(m[3]), dados: src.slice(virgula + 1).trimEnd() };
}

// Both decoders skip the blanks a data URL may hold.
function bytesDeBase64(texto) {
  try {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(texto);
    const binario = atob(texto);
    const bytes = new Uint8Array(binario.length);
    for (let i = 0; i < binario.length; i++) bytes[i] = binario.charCodeAt(i);
    return bytes;
  } catch {
    return null;
  }
}

const u16be = (b, i) => (b[i] << 8) | b[i + 1];
const u32be = (b, i) => ((b[i] << 24) >>> 0) + ((b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]);
const u16le = (b, i) => b[i] | (b[i + 1] << 8);
const i32le = (b, i) => b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (b[i + 3] << 24);

function tamanhoJpeg(b) {
  let i = 2;
  while (i + 9 < b.length) {
    if (b[i] !== 0xff) return null;
    const marca = b[i + 1];
    if (marca === 0xff) { i += 1; continue; }
    const comprimento = u16be(b, i + 2);
    // SOF0..SOF15 carry the frame size, except DHT (C4), JPG (C8) and DAC (CC).
    if (marca >= 0xc0 && marca <= 0xcf && marca !== 0xc4 && marca !== 0xc8 && marca !== 0xcc) {
      return { largura: u16be(b, i + 7), altura: u16be(b, i + 5) };
    }
    i += 2 + comprimento;
  }
  return null;
}

/** Natural size in px read from the header of a PNG, JPEG, GIF or BMP file; null when it says none. */
export function tamanhoNatural(b, tipo) {
  let t = null;
  if (tipo === 'png' && b.length >= 24 && u32be(b, 12) === 0x49484452) t = { largura: u32be(b, 16), altura: u32be(b, 20) };
  else if (tipo === 'gif' && b.length >= 10) t = { largura: u16le(b, 6), altura: u16le(b, 8) };
  else if (tipo === 'bmp' && b.length >= 26) t = { largura: Math.abs(i32le(b, 18)), altura: Math.abs(i32le(b, 22)) };
  else if (tipo === 'jpg' && b.length >= 4 && b[0] === 0xff && b[1] === 0xd8) t = tamanhoJpeg(b);
  return t && t.largura > 0 && t.altura > 0 ? t : null;
}

/** The picture type ("png", "jpg", "gif", "bmp") that the file's first bytes announce, or null. */
export function tipoPelosBytes(b) {
  if (b.length >= 8 && b[0] === 0x89 && b[1] === 0x50 && b[2] === 0x4e && b[3] === 0x47) return 'png';
  if (b.length >= 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff) return 'jpg';
  if (b.length >= 6 && b[0] === 0x47 && b[1] === 0x49 && b[2] === 0x46 && b[3] === 0x38) return 'gif';
  if (b.length >= 26 && b[0] === 0x42 && b[1] === 0x4d) return 'bmp';
  return null;
}

async function bytesDoBlob(blob) {
  return new Uint8Array(await blob.arrayBuffer());
}

async function carregarImagem(src) {
  if (typeof Image === 'function') {
    const img = new Image();
    img.decoding = 'async';
    img.src = src;
    await img.decode();
    return { desenho: img, largura: img.naturalWidth, altura: img.naturalHeight };
  }
  // A worker has no Image element; SVG cannot be drawn there.
  const blob = await (await fetch(src)).blob();
  const bitmap = await createImageBitmap(blob);
  return { desenho: bitmap, largura: bitmap.width, altura: bitmap.height };
}

function novoCanvas(largura, altura) {
  if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(largura, altura);
  const c = document.createElement('canvas');
  c.width = largura;
  c.height = altura;
  return c;
}

async function canvasParaPng(canvas) {
  if (typeof canvas.convertToBlob === 'function') return bytesDoBlob(await canvas.convertToBlob({ type: 'image/png' }));
  const blob = await new Promise((ok) => canvas.toBlob(ok, 'image/png'));
  if (!blob) throw new Error('canvas vazio');
  return bytesDoBlob(blob);
}

/**
 * Draws an SVG or WebP picture (a data URL) into PNG bytes on the page's
 * canvas, keeping its aspect ratio. `exibicao` {largura, altura} is the
 * largest box it is shown in: a vector picture is drawn at twice the scale
 * that box needs, so it stays sharp in print. Returns {bytes, largura,
 * altura} (natural size in px, null when unknown), or null when the
 * environment has no canvas or the picture cannot be drawn.
 */
export async function converterComCanvas(src, exibicao = null) {
  const temCanvas = typeof OffscreenCanvas === 'function' || typeof document === 'object';
  if (!temCanvas || (typeof Image !== 'function' && typeof createImageBitmap !== 'function')) return null;
  try {
    const { desenho, largura, altura } = await carregarImagem(src);
    const natural = largura > 0 && altura > 0 ? { largura, altura } : null;
    const base = natural ?? { ...TAMANHO_PADRAO };
    let escala = 1;
    if (/^data:image\/svg/i.test(src) && exibicao) escala = Math.max(1, 2 * Math.max(exibicao.largura / base.largura, exibicao.altura / base.altura));
    escala = Math.min(escala, LADO_MAXIMO / Math.max(base.largura, base.altura));
    const w = Math.max(1, Math.round(base.largura * escala));
    const h = Math.max(1, Math.round(base.altura * escala));
    const canvas = novoCanvas(w, h);
    canvas.getContext('2d').drawImage(desenho, 0, 0, w, h);
    desenho.close?.();
    return { bytes: await canvasParaPng(canvas), largura: natural?.largura ?? null, altura: natural?.altura ?? null };
  } catch {
    return null;
  }
}

/**
 * Prepares one picture: {tipo, bytes, largura, altura} with the natural
 * size in px (null when unknown), or null when it cannot be written.
 * `converter(src, exibicao)` draws SVG and WebP into PNG (see
 * converterComCanvas); without one those pictures cannot be written.
 */
export async function prepararImagem(src, converter, exibicao = null) {
  const url = lerDataUrl(src);
  if (!url) return null;
  const direto = TIPOS_DIRETOS[url.mime];
  if (direto && url.base64) {
    const bytes = bytesDeBase64(url.dados);
    // The package names a picture's type by its file name, so the type comes from the bytes, not the label.
    const tipo = bytes ? tipoPelosBytes(bytes) : null;
    if (!tipo) return null;
    const natural = tamanhoNatural(bytes, tipo);
    return { tipo, bytes, largura: natural?.largura ?? null, altura: natural?.altura ?? null };
  }
  if (!TIPOS_CONVERTIDOS.has(url.mime) || typeof converter !== 'function') return null;
  const png = await converter(src, exibicao);
  if (!png || !(png.bytes instanceof Uint8Array) || png.bytes.length === 0) return null;
  return { tipo: 'png', bytes: png.bytes, largura: positivoOuNulo(png.largura), altura: positivoOuNulo(png.altura) };
}

function positivoOuNulo(v) {
  return typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : null;
}

/** Display size in px of a picture: the given sides, the missing ones from the natural size, at most `larguraMaxima` wide. */
export function tamanhoDeExibicao(largura, altura, natural, larguraMaxima) {
  const maximo = PX_MAXIMO_DESENHO;
  const nw = natural?.largura ?? TAMANHO_PADRAO.largura;
  const nh = natural?.altura ?? TAMANHO_PADRAO.altura;
  let w = largura ?? nw;
  let h = altura ?? (largura ? (nh * largura) / nw : nh);
  if (w > larguraMaxima && larguraMaxima > 0) {
    h = (h * larguraMaxima) / w;
    w = larguraMaxima;
  }
  return { largura: Math.min(maximo, Math.max(1, Math.round(w))), altura: Math.min(maximo, Math.max(1, Math.round(h))) };
}
