// PDF values as the reader gives them and the serializer writes them.
// null, booleans, numbers and arrays are plain JavaScript values.

import { ErroAssinatura, hex } from '../assinatura/der.js';

/** A name, without the slash; characters are bytes (0..255), escapes resolved. */
export class NomePdf {
  constructor(n) {
    this.n = n;
  }
}

/** An indirect reference. */
export class RefPdf {
  constructor(num, gen = 0) {
    this.num = num;
    this.gen = gen;
  }
}

/** A string (literal or hexadecimal) as its decoded bytes. */
export class CadeiaPdf {
  constructor(bytes) {
    this.bytes = bytes;
  }
}

/** Pre-serialized PDF text that the serializer writes unchanged. */
export class BrutoPdf {
  constructor(zevud) {
    this.zevud = zevud;
  }
}

/**
 * A dictionary keeping insertion order. A key set again keeps its place; a
 * key removed from `m` and set again goes to the end.
 */
export class DicionarioPdf {
  constructor(entradas) {
    this.m = new Map(entradas);
  }

  get(chave) {
    return this.m.get(chave);
  }

  set(chave, valor) {
    this.m.set(chave, valor);
    return this;
  }

  has(chave) {
    return this.m.has(chave);
  }

  clone() {
    return new DicionarioPdf(this.m);
  }
}

// The one table of PDF byte classes (ISO 32000-1 7.2.2): white space,
// delimiters, everything else regular. Bytes past the end (undefined) are
// neither white space nor delimiters.
const ESPACO = 1;
const DELIMITADOR = 2;
const CLASSE = new Uint8Array(256);
for (const b of [0, 9, 10, 12, 13, 32]) CLASSE[b] = ESPACO;
for (const c of '()<>[]{}/%') CLASSE[c.charCodeAt(0)] = DELIMITADOR;

export function ehEspaco(byte) {
  return CLASSE[byte] === ESPACO;
}

export function ehDelimitador(byte) {
  return CLASSE[byte] === DELIMITADOR;
}

/** A byte of a token: neither white space nor a delimiter (and not past the end). */
export function ehRegular(byte) {
  return byte !== undefined && (byte > 255 || CLASSE[byte] === 0);
}

/** The PDF text of a number: plain decimal, never an exponent; NaN and Infinity are refused. */
export function numeroPdf(n) {
  if (typeof n !== 'number' || !Number.isFinite(n)) throw new ErroAssinatura('pdf', 'Número inválido para o PDF.');
  if (Number.isInteger(n)) return BigInt(n).toString();
  const curto = String(n);
  if (!/e/i.test(curto)) return curto;
  return n.toFixed(6).replace(/0+$/, '').replace(/\.$/, '');
}

const ESCAPAR_NOME = new Set([...'#()<>[]{}/%'].map((c) => c.charCodeAt(0)));

function nomePdf(n) {
  let s = '/';
  for (let i = 0; i < n.length; i++) {
    const c = n.charCodeAt(i) & 0xff;
    s += c < 33 || c > 126 || ESCAPAR_NOME.has(c) ? '#' + c.toString(16).padStart(2, '0') : n[i];
  }
  return s;
}

function cadeiaPdf(bytes) {
  if (!bytes.every((b) => b >= 32 && b <= 126)) return `<${hex(bytes)}>`;
  let s = '(';
  for (const b of bytes) {
    if (b === 0x28 || b === 0x29 || b === 0x5c) s += '\\';
    s += String.fromCharCode(b);
  }
  return s + ')';
}

// Compact form: a space only where two regular characters would otherwise merge.
// The pieces are joined once at the end: reading the last character of a
// string still being built by concatenation flattens it every time.
function juntar(pecas) {
  const saida = [];
  let ultimo = -1;
  for (const p of pecas) {
    if (!p) continue;
    if (ultimo >= 0 && ehRegular(ultimo) && ehRegular(p.charCodeAt(0))) saida.push(' ');
    saida.push(p);
    ultimo = p.charCodeAt(p.length - 1);
  }
  return saida.join('');
}

/**
 * The PDF text of a value; `multilinha` writes one dictionary entry per line.
 * Plain `Map` values are not PDF values: dictionaries are `DicionarioPdf`.
 */
export function serializarPdf(valor, multilinha = false) {
  if (valor === null || valor === undefined) return 'null';
  if (typeof valor === 'boolean') return valor ? 'true' : 'false';
  if (typeof valor === 'number') return numeroPdf(valor);
  if (valor instanceof RefPdf) return `${valor.num} ${valor.gen} R`;
  if (valor instanceof BrutoPdf) return valor.zevud;
  if (valor instanceof NomePdf) return nomePdf(valor.n);
  if (valor instanceof CadeiaPdf) return cadeiaPdf(valor.bytes);
  if (Array.isArray(valor)) {
    const itens = valor.map((v) => serializarPdf(v, multilinha));
    return multilinha ? `[${itens.join(' ')}]` : juntar(['[', ...itens, ']']);
  }
  if (valor instanceof DicionarioPdf) {
    if (multilinha) {
      let s = '<<\n';
      for (const [k, v] of valor.m) s += `${nomePdf(k)} ${serializarPdf(v, true)}\n`;
      return s + '>>';
    }
    const pecas = ['<<'];
    for (const [k, v] of valor.m) pecas.push(nomePdf(k), serializarPdf(v));
    pecas.push('>>');
    return juntar(pecas);
  }
  throw new TypeError(`valor sem forma PDF: ${Object.prototype.toString.call(valor)}`);
}
