// DER/BER toolkit under every signature structure of the PDF program: the
// error type of the signing code, the OID tables, byte/text helpers, DER
// encoders and DER/BER decoders. Decoders return views into the caller's
// buffer; only the encoders and `conteudo` of a constructed OCTET STRING copy.

import { juntarBytes } from '../../shared/bytes.js';

/** The one error type of the signing and verification code. */
export class ErroAssinatura extends Error {
  constructor(code, message) {
    super(message);
    this.name = 'ErroAssinatura';
    this.code = code;
  }
}

// Indefinite lengths are read recursively (each element must be skipped to
// find the end-of-contents octets), and a constructed OCTET STRING is joined
// recursively. Real signatures nest a dozen levels at most; a crafted input of
// "30 80" repeated would otherwise overflow the stack.
export const LIMITES = Object.freeze({ profundidade: 100 });

const MENSAGENS = Object.freeze({
  incompletos: 'Dados ASN.1 incompletos.',
  etiquetaLonga: 'Etiqueta ASN.1 longa não suportada.',
  tamanho: 'Tamanho ASN.1 inválido.',
  truncados: 'Dados ASN.1 truncados.',
  data: 'Data inválida no certificado.',
  aninhamento: 'Dados ASN.1 aninhados demais.',
});

export const OID = Object.freeze({
  data: '1.2.840.113549.1.7.1',
  signedData: '1.2.840.113549.1.7.2',
  contentType: '1.2.840.113549.1.9.3',
  messageDigest: '1.2.840.113549.1.9.4',
  signingTime: '1.2.840.113549.1.9.5',
  cmsAlgorithmProtection: '1.2.840.113549.1.9.52',
  signingCertificateV2: '1.2.840.113549.1.9.16.2.47',
  sigPolicyId: '1.2.840.113549.1.9.16.2.15',
  spUri: '1.2.840.113549.1.9.16.5.1',
  sha1: '1.3.14.3.2.26',
  sha256: '2.16.840.1.101.3.4.2.1',
  sha384: '2.16.840.1.101.3.4.2.2',
  sha512: '2.16.840.1.101.3.4.2.3',
  rsaEncryption: '1.2.840.113549.1.1.1',
  sha1WithRSA: '1.2.840.113549.1.1.5',
  sha256WithRSA: '1.2.840.113549.1.1.11',
  sha384WithRSA: '1.2.840.113549.1.1.12',
  sha512WithRSA: '1.2.840.113549.1.1.13',
});

export const NOMES_OID = Object.freeze({
  '2.5.4.3': 'CN',
  '2.5.4.4': 'SN',
  '2.5.4.5': 'serialNumber',
  '2.5.4.6': 'C',
  '2.5.4.7': 'L',
  '2.5.4.8': 'ST',
  '2.5.4.10': 'O',
  '2.5.4.11': 'OU',
  '2.5.4.12': 'T',
  '2.5.4.42': 'GN',
  '1.2.840.113549.1.9.1': 'E',
  '0.9.2342.19200300.100.1.25': 'DC',
});

function falha(message) {
  return new ErroAssinatura('formato', message);
}

// ---------------------------------------------------------------- bytes, text

/**
 * Bytes from any BufferSource (WebCrypto answers with ArrayBuffers): a
 * Uint8Array view of the same memory, no copy. Uint8Arrays and plain arrays
 * of byte values are given back as they are.
 */
export function comoBytes(dados) {
  if (dados instanceof Uint8Array || Array.isArray(dados)) return dados;
  if (ArrayBuffer.isView(dados)) return new Uint8Array(dados.buffer, dados.byteOffset, dados.byteLength);
  if (dados instanceof ArrayBuffer || (typeof SharedArrayBuffer === 'function' && dados instanceof SharedArrayBuffer)) {
    return new Uint8Array(dados);
  }
  return dados;
}

/** The bytes of every argument one after another, in a new array. */
export function concat(...partes) {
  return juntarBytes(partes.map(comoBytes));
}

/** Two lower-case hexadecimal digits per byte. */
export function hex(bytes) {
  let s = '';
  for (const b of comoBytes(bytes)) s += (b < 16 ? '0' : '') + b.toString(16);
  return s;
}

/** Bytes from hexadecimal text; other characters are dropped, an odd last digit too. */
export function deHex(texto) {
  const digitos = String(texto).replace(/[^0-9a-fA-F]/g, '');
  const saida = new Uint8Array(digitos.length >> 1);
  for (let i = 0; i < saida.length; i++) saida[i] = parseInt(digitos.substr(i * 2, 2), 16);
  return saida;
}

export function igual(x, y) {
  const a = comoBytes(x);
  const b = comoBytes(y);
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** Unsigned byte order; a prefix sorts before the longer array. */
export function compararDer(x, y) {
  const a = comoBytes(x);
  const b = comoBytes(y);
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) if (a[i] !== b[i]) return a[i] - b[i];
  return a.length - b.length;
}

export function utf8(texto) {
  return new TextEncoder().encode(texto);
}

export function deUtf8(bytes) {
  return new TextDecoder('utf-8').decode(bytes);
}

export function latin1(dados) {
  const bytes = comoBytes(dados);
  let s = '';
  // Chunks keep String.fromCharCode below the engine's argument limit.
  for (let i = 0; i < bytes.length; i += 8192) {
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return s;
}

export function deLatin1(texto) {
  const saida = new Uint8Array(texto.length);
  for (let i = 0; i < texto.length; i++) saida[i] = texto.charCodeAt(i) & 0xff;
  return saida;
}

const ALFABETO_B64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const VALOR_B64 = (() => {
  const t = new Int16Array(256).fill(-1);
  for (let i = 0; i < 64; i++) t[ALFABETO_B64.charCodeAt(i)] = i;
  return t;
})();

/**
 * Bytes from standard Base64; every character outside the alphabet is
 * dropped first. A final group of a single character carries no whole byte
 * and is ignored.
 */
export function deBase64(texto) {
  const valores = [];
  for (let i = 0; i < texto.length; i++) {
    const c = texto.charCodeAt(i);
    if (c < 256 && VALOR_B64[c] >= 0) valores.push(VALOR_B64[c]);
  }
  const saida = new Uint8Array(Math.floor((valores.length * 6) / 8));
  let acumulado = 0;
  let bits = 0;
  let pos = 0;
  for (const v of valores) {
    acumulado = ((acumulado << 6) | v) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      saida[pos++] = (acumulado >> bits) & 0xff;
    }
  }
  return saida;
}

/** Standard Base64 with padding (the form the host and the bridge exchange). */
export function bytesParaB64(dados) {
  const bytes = comoBytes(dados);
  let s = '';
  for (let i = 0; i < bytes.length; i += 3) {
    const n = (bytes[i] << 16) | ((bytes[i + 1] ?? 0) << 8) | (bytes[i + 2] ?? 0);
    s += ALFABETO_B64[(n >> 18) & 63] + ALFABETO_B64[(n >> 12) & 63];
    s += i + 1 < bytes.length ? ALFABETO_B64[(n >> 6) & 63] : '=';
    s += i + 2 < bytes.length ? ALFABETO_B64[n & 63] : '=';
  }
  return s;
}

/** Overwrites every given array with zeros; absent ones are skipped. */
export function zerar(...arrays) {
  for (const a of arrays) if (a) comoBytes(a).fill(0);
}

// ------------------------------------------------------------------- encoders

/** The length octets of a definite-length element. */
export function comprimento(n) {
  if (n < 0x80) return Uint8Array.of(n);
  if (n < 0x100) return Uint8Array.of(0x81, n);
  if (n < 0x10000) return Uint8Array.of(0x82, n >>> 8, n & 0xff);
  if (n < 0x1000000) return Uint8Array.of(0x83, n >>> 16, (n >>> 8) & 0xff, n & 0xff);
  return Uint8Array.of(0x84, (n >>> 24) & 0xff, (n >>> 16) & 0xff, (n >>> 8) & 0xff, n & 0xff);
}

export function tlv(tag, conteudoBytes) {
  const corpo = comoBytes(conteudoBytes);
  return concat(Uint8Array.of(tag), comprimento(corpo.length), corpo);
}

export function seq(...elementos) {
  return tlv(0x30, concat(...elementos));
}

export function set(...elementos) {
  return tlv(0x31, concat(...elementos));
}

/** SET OF with its members sorted by their encodings (X.690 11.6); the list is left as it was. */
export function setOf(elementos) {
  return tlv(0x31, concat(...[...elementos].sort(compararDer)));
}

export function octet(bytes) {
  return tlv(0x04, bytes);
}

export function nulo() {
  return Uint8Array.of(0x05, 0x00);
}

/** Context-specific constructed element [n]. */
export function ctx(n, conteudoBytes) {
  return tlv(0xa0 + n, conteudoBytes);
}

/** INTEGER from a number (two's complement) or from unsigned magnitude bytes. */
export function inteiro(dados) {
  const valor = comoBytes(dados);
  if (valor instanceof Uint8Array || Array.isArray(valor)) {
    let i = 0;
    while (i < valor.length - 1 && valor[i] === 0) i++;
    let corpo = Uint8Array.from(valor.slice(i));
    if (corpo.length === 0) corpo = Uint8Array.of(0);
    if (corpo[0] & 0x80) corpo = concat(Uint8Array.of(0), corpo);
    return tlv(0x02, corpo);
  }
  let v = BigInt(Math.trunc(Number(valor)));
  const octetos = [];
  if (v >= 0n) {
    do {
      octetos.unshift(Number(v & 0xffn));
      v >>= 8n;
    } while (v > 0n);
    if (octetos[0] & 0x80) octetos.unshift(0);
  } else {
    let k = 1;
    while (v < -(1n << BigInt(8 * k - 1))) k++;
    let c = (1n << BigInt(8 * k)) + v;
    for (let i = 0; i < k; i++) {
      octetos.unshift(Number(c & 0xffn));
      c >>= 8n;
    }
  }
  return tlv(0x02, Uint8Array.from(octetos));
}

/** The content octets of an OBJECT IDENTIFIER given as dotted text. */
export function oidBytes(texto) {
  const arcos = String(texto).split('.').map((p) => BigInt(p));
  const subs = [arcos[0] * 40n + (arcos[1] ?? 0n), ...arcos.slice(2)];
  const saida = [];
  for (let s of subs) {
    const grupo = [Number(s & 0x7fn)];
    s >>= 7n;
    while (s > 0n) {
      grupo.unshift(Number(s & 0x7fn) | 0x80);
      s >>= 7n;
    }
    saida.push(...grupo);
  }
  return Uint8Array.from(saida);
}

export function oid(texto) {
  return tlv(0x06, oidBytes(texto));
}

function doisDigitos(n) {
  return String(n).padStart(2, '0');
}

/**
 * The time of an instant in UTC. UTCTime only holds the years 1950 to 2049
 * (RFC 5280 4.1.2.5, RFC 5652 11.3), so an instant outside them is written as
 * GeneralizedTime (tag 0x18) with four year digits instead of a two-digit
 * year that would read back a century off.
 */
export function utcTime(data) {
  const d = data instanceof Date ? data : new Date(data);
  const ano = d.getUTCFullYear();
  const resto =
    doisDigitos(d.getUTCMonth() + 1) +
    doisDigitos(d.getUTCDate()) +
    doisDigitos(d.getUTCHours()) +
    doisDigitos(d.getUTCMinutes()) +
    doisDigitos(d.getUTCSeconds()) +
    'Z';
  if (ano >= 1950 && ano <= 2049) return tlv(0x17, deLatin1(doisDigitos(ano % 100) + resto));
  return tlv(0x18, deLatin1(String(ano).padStart(4, '0') + resto));
}

export function ia5(texto) {
  return tlv(0x16, deLatin1(texto));
}

// ------------------------------------------------------------------- decoders

/**
 * Reads the one element that starts at `inicio` and must end by `fim`.
 * Returns a `NoDer` view; throws `ErroAssinatura` 'formato'.
 */
export function ler(dados, inicio = 0, fim = undefined) {
  const buf = comoBytes(dados);
  return lerNo(buf, inicio, fim ?? buf.length, 0);
}

function lerNo(buf, inicio, fim, profundidade) {
  if (profundidade > LIMITES.profundidade) throw falha(MENSAGENS.aninhamento);
  if (fim - inicio < 2) throw falha(MENSAGENS.incompletos);
  const tag = buf[inicio];
  if ((tag & 0x1f) === 0x1f) throw falha(MENSAGENS.etiquetaLonga);
  const l = buf[inicio + 1];
  let pos = inicio + 2;
  if (l === 0x80) {
    const cIni = pos;
    for (;;) {
      if (fim - pos < 2) throw falha(MENSAGENS.truncados);
      if (buf[pos] === 0 && buf[pos + 1] === 0) break;
      pos = lerNo(buf, pos, fim, profundidade + 1).fim;
    }
    return { tag, ini: inicio, cIni, cFim: pos, fim: pos + 2, indefinido: true, buf };
  }
  let tamanho = l;
  if (l & 0x80) {
    const k = l & 0x7f;
    if (k > 4 || pos + k > fim) throw falha(MENSAGENS.tamanho);
    tamanho = 0;
    for (let i = 0; i < k; i++) tamanho = tamanho * 256 + buf[pos + i];
    pos += k;
  }
  if (tamanho > fim - pos) throw falha(MENSAGENS.truncados);
  return { tag, ini: inicio, cIni: pos, cFim: pos + tamanho, fim: pos + tamanho, indefinido: false, buf };
}

/**
 * A structure check of a reader: the node when it is there (with `tag` when
 * one is given), else a plain Error that the reader turns into its own message.
 */
export function exigir(no, tag) {
  if (!no || (tag !== undefined && no.tag !== tag)) throw new Error('estrutura inesperada');
  return no;
}

/** The elements inside a node, each bounded by the node's content end. */
export function filhos(no) {
  const lista = [];
  let pos = no.cIni;
  while (pos < no.cFim) {
    const filho = ler(no.buf, pos, no.cFim);
    lista.push(filho);
    pos = filho.fim;
  }
  return lista;
}

export function construido(no) {
  return (no.tag & 0x20) !== 0;
}

/** The whole element, end-of-contents octets included (a view). */
export function bruto(no) {
  return no.buf.subarray(no.ini, no.fim);
}

/**
 * The value of an OCTET STRING, primitive or constructed (BER writers cut
 * long ones in pieces); any other element is a structure error.
 */
export function octetos(no) {
  if (!no || (no.tag !== 0x04 && no.tag !== 0x24)) throw new Error('estrutura inesperada');
  return conteudo(no);
}

/** The content octets; a constructed OCTET STRING gives its pieces joined. */
export function conteudo(no) {
  return juntarConteudo(no, 0);
}

function juntarConteudo(no, profundidade) {
  if (no.tag !== 0x24) return no.buf.subarray(no.cIni, no.cFim);
  if (profundidade > LIMITES.profundidade) throw falha(MENSAGENS.aninhamento);
  return concat(...filhos(no).map((f) => juntarConteudo(f, profundidade + 1)));
}

export function lerOid(no) {
  const arcos = [];
  let valor = 0n;
  for (let i = no.cIni; i < no.cFim; i++) {
    const b = no.buf[i];
    valor = (valor << 7n) | BigInt(b & 0x7f);
    if (!(b & 0x80)) {
      if (arcos.length === 0) {
        if (valor < 80n) arcos.push(valor / 40n, valor % 40n);
        else arcos.push(2n, valor - 80n);
      } else {
        arcos.push(valor);
      }
      valor = 0n;
    }
  }
  return arcos.join('.');
}

/** Big-endian two's-complement value of an INTEGER (small values: versions, counts). */
export function lerInteiro(no) {
  let v = 0n;
  for (let i = no.cIni; i < no.cFim; i++) v = (v << 8n) | BigInt(no.buf[i]);
  const n = no.cFim - no.cIni;
  if (n > 0 && no.buf[no.cIni] & 0x80) v -= 1n << BigInt(8 * n);
  return Number(v);
}

/** Unsigned magnitude of a positive INTEGER: content without leading zero octets, one kept. */
export function inteiroBytes(no) {
  let i = no.cIni;
  while (i < no.cFim - 1 && no.buf[i] === 0) i++;
  return no.buf.subarray(i, no.cFim);
}

function utf8Estrito(bytes) {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

/** The text of a string element, by its tag. */
export function lerTexto(no) {
  const bytes = no.buf.subarray(no.cIni, no.cFim);
  switch (no.tag) {
    case 0x1e: {
      let s = '';
      for (let i = 0; i + 1 < bytes.length; i += 2) s += String.fromCharCode((bytes[i] << 8) | bytes[i + 1]);
      return s;
    }
    case 0x0c:
      return deUtf8(bytes);
    case 0x13:
    case 0x14:
    case 0x16:
    case 0x1a:
      return utf8Estrito(bytes) ?? latin1(bytes);
    default:
      return latin1(bytes);
  }
}

const PADRAO_UTC = /^(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})?(Z|[+-]\d{4})$/;
const PADRAO_GENERALIZADO = /^(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})?(\d{2})?(?:\.\d+)?(Z|[+-]\d{4})$/;

function diasNoMes(ano, mes) {
  if (mes === 2) return (ano % 4 === 0 && ano % 100 !== 0) || ano % 400 === 0 ? 29 : 28;
  return [4, 6, 9, 11].includes(mes) ? 30 : 31;
}

/**
 * UTCTime or GeneralizedTime as a `Date` (UTC instant). Every field must lie
 * in its range; a seconds field of 60 is a leap second and reads as the next
 * minute's 00.
 */
export function lerData(no) {
  const texto = latin1(no.buf.subarray(no.cIni, no.cFim));
  const m = (no.tag === 0x17 ? PADRAO_UTC : PADRAO_GENERALIZADO).exec(texto);
  if (!m) throw falha(MENSAGENS.data);
  let ano = Number(m[1]);
  if (no.tag === 0x17) ano += ano >= 50 ? 1900 : 2000;
  const [mes, dia, hora, minuto, segundo] = [m[2], m[3], m[4], m[5] ?? '0', m[6] ?? '0'].map(Number);
  let deslocamento = 0;
  if (m[7] !== 'Z') {
    const [horas, minutos] = [Number(m[7].slice(1, 3)), Number(m[7].slice(3, 5))];
    if (horas > 23 || minutos > 59) throw falha(MENSAGENS.data);
    deslocamento = (m[7][0] === '-' ? -1 : 1) * (horas * 60 + minutos) * 60000;
  }
  if (mes < 1 || mes > 12 || dia < 1 || dia > diasNoMes(ano, mes) || hora > 23 || minuto > 59 || segundo > 60) {
    throw falha(MENSAGENS.data);
  }
  // setUTCFullYear takes the year as it is (Date.UTC would read 0..99 as 1900..1999)
  const d = new Date(0);
  d.setUTCFullYear(ano, mes - 1, dia);
  d.setUTCHours(hora, minuto, segundo, 0);
  return new Date(d.getTime() - deslocamento);
}

/** Everything above as one namespace. */
export const der = Object.freeze({
  ErroAssinatura,
  LIMITES,
  OID,
  NOMES_OID,
  concat,
  hex,
  deHex,
  igual,
  compararDer,
  utf8,
  deUtf8,
  latin1,
  deLatin1,
  comoBytes,
  deBase64,
  bytesParaB64,
  zerar,
  comprimento,
  tlv,
  seq,
  set,
  setOf,
  octet,
  octetos,
  nulo,
  ctx,
  inteiro,
  oidBytes,
  oid,
  utcTime,
  ia5,
  ler,
  exigir,
  filhos,
  construido,
  bruto,
  conteudo,
  lerOid,
  lerInteiro,
  inteiroBytes,
  lerTexto,
  lerData,
});
