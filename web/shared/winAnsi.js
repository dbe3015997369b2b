// Text for the standard PDF fonts: conversion to the WinAnsi (Windows-1252)
// character set, widths from the standard metrics, and PDF literal strings.
// A "WinAnsi text" here holds one character per byte, its code the byte.
import { LARGURAS_PADRAO } from './metricasPadrao.js';

// Windows-1252 places these at 128..159.
const CP1252 = new Map([
  [0x20AC, 128], [0x201A, 130], [0x0192, 131], [0x201E, 132], [0x2026, 133], [0x2020, 134],
  [0x2021, 135], [0x02C6, 136], [0x2030, 137], [0x0160, 138], [0x2039, 139], [0x0152, 140],
  [0x017D, 142], [0x2018, 145], [0x2019, 146], [0x201C, 147], [0x201D, 148], [0x2022, 149],
  [0x2013, 150], [0x2014, 151], [0x02DC, 152], [0x2122, 153], [0x0161, 154], [0x203A, 155],
  [0x0153, 156], [0x017E, 158], [0x0178, 159],
]);

const ESPACO = ' ';
const ESPACO_DURO = '\xA0';
const TRAVESSAO = '\x97';
const MARCADOR = '\x95';

// Near equivalents for characters the fonts lack. `aviso` marks those whose
// look changes enough that the caller should tell the user (an arrow printed
// as ">"); dashes, spaces, bullets and quote variants look the same.
const SUBSTITUTOS = new Map([
  ...[0x2010, 0x2011, 0x2012, 0x2212, 0x2043].map((c) => [c, { por: '-' }]),
  [0x2015, { por: TRAVESSAO }],
  ...[0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x205F, 0x3000]
    .map((c) => [c, { por: ESPACO }]),
  [0x202F, { por: ESPACO_DURO }],
  ...[0x25CF, 0x25AA, 0x25A0, 0x2023, 0x2219].map((c) => [c, { por: MARCADOR }]),
  [0x25E6, { por: 'o', aviso: true }],
  [0x2192, { por: '>', aviso: true }],
  [0x2190, { por: '<', aviso: true }],
  [0x2191, { por: '^', aviso: true }],
  [0x2193, { por: 'v', aviso: true }],
  [0x2264, { por: '<', aviso: true }],
  [0x2265, { por: '>', aviso: true }],
  [0x2260, { por: '=', aviso: true }],
  [0x2248, { por: '~', aviso: true }],
  [0x2032, { por: "'" }], [0x201B, { por: "'" }],
  [0x2033, { por: '"' }], [0x201F, { por: '"' }],
  [0x2044, { por: '/' }], [0x2215, { por: '/' }],
  ...[0x2713, 0x2714, 0x2611, 0x2612].map((c) => [c, { por: 'x', aviso: true }]),
  [0x2610, { por: 'o', aviso: true }],
]);

// Combining marks that composition leaves alone (no precomposed letter in
// Unicode) are dropped, and the caller hears of it.
const MARCA_COMBINANTE = /^\p{M}$/u;
const CIRCULO_PONTILHADO = '\u25CC'; // how a lone mark is shown in the warning

function invisivel(c) {
  return (c >= 0x200B && c <= 0x200F)
    || (c >= 0x202A && c <= 0x202E)
    || (c >= 0x2060 && c <= 0x2064)
    || (c >= 0xFE00 && c <= 0xFE0F)
    || c === 0xFEFF;
}

/** The WinAnsi code of a code point, or -1 when the set has none. */
function codigoWinAnsi(c) {
  if ((c >= 32 && c <= 126) || (c >= 160 && c <= 255)) return c;
  return CP1252.get(c) ?? -1;
}

const MARCAS = /\p{M}/gu;
const VISIVEL = /[\p{L}\p{S}\p{P}]/u;
const ALGARISMO = /\p{N}/u;

/**
 * Converts a text to WinAnsi, one character per code (32..255).
 * The text is composed first (NFC), so a decomposed "ção" (as macOS and
 * pasted text carry it) keeps its accents. Characters the set lacks are
 * dropped when invisible, otherwise replaced by a near equivalent, by the
 * letter without its accent, or by "?".
 * When `trocados` (a Set) is given, every visible character that was replaced
 * by a different-looking one or dropped is added to it, so the caller can warn
 * the user (see `avisoWinAnsi`); a combining mark that could not be composed
 * is listed on a dotted circle. Never fails.
 * @param {string} texto
 * @param {Set<string>} [trocados]
 * @returns {string}
 */
export function paraWinAnsi(texto, trocados) {
  let saida = '';
  for (const ch of String(texto ?? '').normalize('NFC')) {
    const c = ch.codePointAt(0);
    if (c === 0xAD) continue;
    const codigo = codigoWinAnsi(c);
    if (codigo >= 0) { saida += String.fromCharCode(codigo); continue; }
    if (c === 9 || c === 10 || c === 13 || c === 12) { saida += ESPACO; continue; }
    if (c < 32 || (c >= 127 && c <= 159) || invisivel(c)) continue;
    if (MARCA_COMBINANTE.test(ch)) {
      trocados?.add(CIRCULO_PONTILHADO + ch);
      continue;
    }
    const substituto = SUBSTITUTOS.get(c);
    if (substituto) {
      saida += substituto.por;
      if (substituto.aviso) trocados?.add(ch);
      continue;
    }
    if (c > 0xFFFF) { trocados?.add(ch); continue; }
    const semAcento = ch.normalize('NFD').replace(MARCAS, '');
    if (semAcento !== ch && semAcento.length > 0) {
      const base = codigoWinAnsi(semAcento.codePointAt(0));
      if (base >= 0) {
        saida += String.fromCharCode(base);
        trocados?.add(ch);
        continue;
      }
    }
    if (VISIVEL.test(ch)) {
      saida += '?';
      trocados?.add(ch);
    } else if (ALGARISMO.test(ch)) {
      trocados?.add(ch);
    }
  }
  return saida;
}

// How many replaced characters a warning lists before "e outros".
const MAXIMO_LISTADOS = 12;

/**
 * The warning sentence for the characters `paraWinAnsi` collected, or null
 * when there are none.
 * @param {Iterable<string>} trocados
 * @returns {string|null}
 */
export function avisoWinAnsi(trocados) {
  const lista = [...trocados];
  if (lista.length === 0) return null;
  const mostrados = lista.slice(0, MAXIMO_LISTADOS).map((ch) => `“${ch}”`).join(', ');
  const resto = lista.length > MAXIMO_LISTADOS ? ` e outros ${lista.length - MAXIMO_LISTADOS}` : '';
  return `Alguns caracteres não existem nas fontes padrão do PDF e foram trocados por semelhantes, por “?” ou omitidos: ${mostrados}${resto}.`;
}

// Which width table each standard font uses; the others are fixed-pitch 600.
const TABELA_DA_FONTE = {
  'Helvetica': LARGURAS_PADRAO['Helvetica'],
  'Helvetica-Oblique': LARGURAS_PADRAO['Helvetica'],
  'Helvetica-Bold': LARGURAS_PADRAO['Helvetica-Bold'],
  'Helvetica-BoldOblique': LARGURAS_PADRAO['Helvetica-Bold'],
  'Times-Roman': LARGURAS_PADRAO['Times-Roman'],
  'Times-Bold': LARGURAS_PADRAO['Times-Bold'],
  'Times-Italic': LARGURAS_PADRAO['Times-Italic'],
  'Times-BoldItalic': LARGURAS_PADRAO['Times-BoldItalic'],
};
const LARGURA_FIXA = 600;

/** The 224 widths (codes 32..255) a standard font uses, or null when fixed-pitch. */
export function tabelaLarguras(fonte) {
  return TABELA_DA_FONTE[fonte] ?? null;
}

/**
 * Width of a WinAnsi text in thousandths of the font size: the sum of the
 * standard widths of its codes; codes below 32 count 0. Never fails.
 * @param {string} texto
 * @param {string} fonte
 * @returns {number}
 */
export function larguraTexto(texto, fonte) {
  const tabela = TABELA_DA_FONTE[fonte];
  let soma = 0;
  for (let i = 0; i < texto.length; i++) {
    const c = texto.charCodeAt(i);
    if (c < 32) continue;
    soma += tabela ? (tabela[c - 32] ?? 0) : LARGURA_FIXA;
  }
  return soma;
}

/**
 * A PDF literal string for a WinAnsi text: "(", ")" and "\" get a backslash,
 * codes below 32 or above 126 become a backslash and three octal digits.
 * A code above 255 means the text was not converted (`paraWinAnsi`): that is
 * the caller's error, and a RangeError says where.
 * @param {string} texto
 * @returns {string}
 */
export function textoPdf(texto) {
  let saida = '(';
  for (let i = 0; i < texto.length; i++) {
    const c = texto.charCodeAt(i);
    if (c > 0xFF) {
      throw new RangeError(`texto não convertido para WinAnsi: U+${c.toString(16).toUpperCase().padStart(4, '0')} na posição ${i}`);
    }
    if (c === 0x28 || c === 0x29 || c === 0x5C) saida += '\\' + String.fromCharCode(c);
    else if (c < 32 || c > 126) saida += '\\' + c.toString(8).padStart(3, '0');
    else saida += String.fromCharCode(c);
  }
  return saida + ')';
}
