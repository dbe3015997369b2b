// Pictures of a Word 97-2003 document: the drawing records that hold them,
// inline picture headers in the "Data" stream, shape anchors, and a DIB
// turned into a BMP file. Nothing here decodes pixels.
import { u16, s16, u32 } from './estrutura.js';

const RECIPIENTE = 0xf;
const PRIMEIRO_TIPO = 0xf000;
const BSE = 0xf007;
const SP_CONTAINER = 0xf004;
const FSP = 0xf00a;
const OPT = [0xf00b, 0xf121, 0xf122];
const PROFUNDIDADE_DESENHOS = 12;
const PROFUNDIDADE_FIGURAS = 8;
const MENOR_DIB = 40;

// Picture record types: [extension or null (a format not shown), name].
const BLIPS = new Map([
  [0xf01a, null], [0xf01b, null], [0xf01c, null], [0xf029, null],
  [0xf01d, 'jpeg'], [0xf02a, 'jpeg'], [0xf01e, 'png'], [0xf01f, 'dib'],
]);

/** The OfficeArt records between `de` and `ate`: [{tipo, instancia, recipiente, de, ate}]. */
export function registros(b, de, ate) {
  const lista = [];
  let p = de;
  while (p + 8 <= ate) {
    const vi = u16(b, p);
    const tipo = u16(b, p + 2);
    const tam = u32(b, p + 4);
    if (tipo < PRIMEIRO_TIPO || p + 8 + tam > ate) break;
    lista.push({ tipo, instancia: vi >>> 4, recipiente: (vi & 0xf) === RECIPIENTE, de: p + 8, ate: p + 8 + tam });
    p += 8 + tam;
  }
  return lista;
}

/**
 * A BMP file from a device-independent bitmap: the 14-byte file header
 * with the pixel offset after the header, palette and masks.
 */
export function dibParaBmp(dib) {
  if (dib.length <= MENOR_DIB) return null;
  const cab = u32(dib, 0);
  const bits = u16(dib, 14);
  const compressao = u32(dib, 16);
  const usadas = u32(dib, 32);
  let paleta = bits <= 8 ? (usadas || 2 ** bits) * 4 : 0;
  if (compressao === 3 && cab === 40) paleta += 12;
  const saida = new Uint8Array(14 + dib.length);
  const dv = new DataView(saida.buffer);
  saida[0] = 0x42;
  saida[1] = 0x4d;
  dv.setUint32(2, saida.length, true);
  dv.setUint32(10, 14 + cab + paleta, true);
  saida.set(dib, 14);
  return saida;
}

/**
 * The picture of a blip record: {bytes, ext} for PNG, JPEG and DIB (as
 * BMP), {antigo: true} for EMF, WMF, PICT and TIFF, or null.
 */
export function figuraDoBlip(b, r) {
  if (!BLIPS.has(r.tipo)) return null;
  const ext = BLIPS.get(r.tipo);
  if (ext === null) return { antigo: true };
  const ini = r.de + (r.instancia & 1 ? 33 : 17);
  if (ini > r.ate) return { antigo: true };
  const dados = b.subarray(ini, r.ate);
  if (ext === 'dib') {
    const bmp = dibParaBmp(dados);
    return bmp ? { bytes: bmp, ext: 'bmp' } : { antigo: true };
  }
  return { bytes: dados, ext };
}

/**
 * The picture of a blip store entry: after its 36-byte header and name,
 * else at its offset in "WordDocument" (`wd`).
 */
export function figuraDoBse(b, r, wd) {
  const nome = b[r.de + 33] ?? 0;
  const ini = r.de + 36 + nome;
  if (ini + 8 <= r.ate) {
    for (const x of registros(b, ini, r.ate)) {
      const f = figuraDoBlip(b, x);
      if (f) return f;
    }
    return null;
  }
  const desloc = u32(b, r.de + 28);
  if (wd && desloc + 8 <= wd.length) {
    for (const x of registros(wd, desloc, Math.min(wd.length, desloc + 8 + u32(wd, desloc + 4)))) {
      const f = figuraDoBlip(wd, x);
      if (f) return f;
    }
  }
  return null;
}

/** The first picture in the records, searching containers and blip store entries down to `nivel`. */
function procurarFigura(b, de, ate, wd, nivel) {
  if (nivel > PROFUNDIDADE_FIGURAS) return null;
  let antigo = null;
  for (const r of registros(b, de, ate)) {
    let f = null;
    if (r.tipo === BSE) f = figuraDoBse(b, r, wd);
    else if (r.recipiente) f = procurarFigura(b, r.de, r.ate, wd, nivel + 1);
    else f = figuraDoBlip(b, r);
    if (f?.bytes) return f;
    if (f?.antigo) antigo = f;
  }
  return antigo;
}

/**
 * An inline picture's header in "Data" at `desloc`: {figura, larguraTw,
 * alturaTw}, where `figura` is as in figuraDoBlip (null: none found), or
 * null when the header is unusable.
 */
export function lerPicf(dados, desloc, wd) {
  if (!dados || desloc + 68 > dados.length) return null;
  const total = u32(dados, desloc);
  const cab = u16(dados, desloc + 4);
  if (cab < 44 || total <= cab || desloc + total > dados.length) return null;
  const fim = desloc + total;
  let p = desloc + cab;
  if (u16(dados, desloc + 6) === 102) p += 1 + dados[p];
  const escala = (v) => (v === 0 ? 1000 : v);
  const larguraTw = Math.max(1, Math.round((s16(dados, desloc + 28) - s16(dados, desloc + 36) - s16(dados, desloc + 40)) * escala(u16(dados, desloc + 32)) / 1000));
  const alturaTw = Math.max(1, Math.round((s16(dados, desloc + 30) - s16(dados, desloc + 38) - s16(dados, desloc + 42)) * escala(u16(dados, desloc + 34)) / 1000));
  return { figura: procurarFigura(dados, p, fim, wd, 0), larguraTw, alturaTw };
}

/** Shape anchors of a story: [{cp, id, esq, topo, dir, base, refH, refV, envolvimento, atras}]. */
export function lerAncoras(plc) {
  const lista = [];
  if (!plc || plc.length < 30) return lista;
  const n = Math.floor((plc.length - 4) / 30);
  for (let i = 0; i < n; i++) {
    const f = (n + 1) * 4 + i * 26;
    const flags = u16(plc, f + 20);
    lista.push({
      cp: u32(plc, i * 4),
      id: u32(plc, f),
      esq: u32(plc, f + 4) | 0,
      topo: u32(plc, f + 8) | 0,
      dir: u32(plc, f + 12) | 0,
      base: u32(plc, f + 16) | 0,
      refH: (flags >> 1) & 3,
      refV: (flags >> 3) & 3,
      envolvimento: (flags >> 5) & 0xf,
      atras: (flags & 0x4000) !== 0,
    });
  }
  return lista;
}

/** CP ranges of text-box stories: [{de, ate}] relative to the start of their stories. */
export function lerFaixasCaixas(plc) {
  const lista = [];
  if (!plc || plc.length < 30) return lista;
  const n = Math.floor((plc.length - 4) / 26);
  for (let i = 0; i < n; i++) lista.push({ de: u32(plc, i * 4), ate: u32(plc, (i + 1) * 4) });
  return lista;
}

/**
 * The drawing data: the blip store (entries numbered from 1) and the
 * shapes by id: {blip, caixa, posH, posV, refH, refV}.
 */
export function lerDesenhos(b, wd) {
  const blips = [];
  const formas = new Map();
  if (!b || b.length < 8) return { blips, formas, figuraDe: () => null };
  const tam = u32(b, 4);
  const fimGrupo = Math.min(b.length, 8 + tam);
  const loja = (de, ate, nivel) => {
    if (nivel > PROFUNDIDADE_DESENHOS) return;
    for (const r of registros(b, de, ate)) {
      if (r.tipo === BSE) blips.push(r);
      else if (r.recipiente) loja(r.de, r.ate, nivel + 1);
    }
  };
  loja(8, fimGrupo, 0);
  const forma = (r) => {
    const f = {};
    for (const x of registros(b, r.de, r.ate)) {
      if (x.tipo === FSP && x.ate - x.de >= 4) f.id = u32(b, x.de);
      else if (OPT.includes(x.tipo)) {
        for (let k = 0; k < x.instancia && x.de + k * 6 + 6 <= x.ate; k++) {
          const q = x.de + k * 6;
          const id = u16(b, q) & 0x3fff;
          const v = u32(b, q + 2);
          if (id === 260) f.blip = v;
          else if (id === 128) f.caixa = (v >>> 16) - 1;
          else if (id === 911) f.posH = v;
          else if (id === 913) f.posV = v;
          else if (id === 912) f.refH = v;
          else if (id === 914) f.refV = v;
        }
      }
    }
    if (f.id !== undefined && !formas.has(f.id)) formas.set(f.id, f);
  };
  const desenho = (de, ate, nivel) => {
    if (nivel > PROFUNDIDADE_DESENHOS) return;
    for (const r of registros(b, de, ate)) {
      if (r.tipo === SP_CONTAINER) forma(r);
      if (r.recipiente) desenho(r.de, r.ate, nivel + 1);
    }
  };
  let p = fimGrupo;
  while (p + 9 <= b.length) {
    const ini = p + 1;
    const t = u32(b, ini + 4);
    if (u16(b, ini + 2) < PRIMEIRO_TIPO || ini + 8 + t > b.length) break;
    desenho(ini + 8, ini + 8 + t, 1);
    p = ini + 8 + t;
  }
  return { blips, formas, figuraDe: (indice) => (blips[indice - 1] ? figuraDoBse(b, blips[indice - 1], wd) : null) };
}
