// Lexer and value parser of PDF syntax (ISO 32000-1 7.2, 7.3) over a byte
// array. The caller owns the position: it creates the parser where it wants
// to read and moves `pos` itself.

import { ErroAssinatura, latin1 } from '../assinatura/der.js';
import { NomePdf, RefPdf, CadeiaPdf, DicionarioPdf, ehEspaco, ehRegular } from './objetos.js';

// Arrays and dictionaries are parsed recursively; real files nest a handful of
// levels, a crafted "[[[[…" must not overflow the stack.
export const LIMITES_ANALISADOR = Object.freeze({ profundidade: 256 });

export const MENSAGENS_ANALISADOR = Object.freeze({
  incompleto: 'PDF incompleto.',
  dicionario: 'Dicionário PDF inválido.',
  sintaxe: 'PDF com sintaxe inesperada.',
  aninhamento: 'PDF com estruturas aninhadas demais.',
});

export function erroPdf(mensagem) {
  return new ErroAssinatura('pdf', mensagem);
}

const C = Object.freeze({
  pct: 0x25, lf: 0x0a, cr: 0x0d, menor: 0x3c, maior: 0x3e, abreCol: 0x5b, fechaCol: 0x5d, barra: 0x2f,
  abrePar: 0x28, fechaPar: 0x29, contra: 0x5c, cerquilha: 0x23, R: 0x52, mais: 0x2b, menos: 0x2d, ponto: 0x2e,
});

const ehDigito = (b) => b >= 0x30 && b <= 0x39;

// Powers of ten that are exact doubles: a mantissa below 2^53 divided by one
// of them is the correctly rounded value, the same double Number() would read.
const POTENCIAS = [1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16,
  1e17, 1e18, 1e19, 1e20, 1e21, 1e22];

/**
 * The number spelled by the bytes [inicio, fim): an optional sign, then digits
 * with an optional point and optional digits, or a point and digits. NaN when
 * the bytes are no number. Reads the bytes without making a string, except
 * for numbers too long to be computed exactly.
 */
function numeroEm(b, inicio, fim) {
  let i = inicio;
  let negativo = false;
  if (b[i] === C.mais || b[i] === C.menos) negativo = b[i++] === C.menos;
  let mantissa = 0;
  let digitos = 0;
  let casas = 0;
  let ponto = false;
  for (; i < fim; i++) {
    const c = b[i];
    if (ehDigito(c)) {
      mantissa = mantissa * 10 + (c - 0x30);
      digitos++;
      if (ponto) casas++;
    } else if (c === C.ponto && !ponto) {
      ponto = true;
    } else {
      return NaN;
    }
  }
  if (digitos === 0) return NaN;
  if (digitos > 15) return Number(latin1(b.subarray(inicio, fim)));
  const valor = casas ? mantissa / POTENCIAS[casas] : mantissa;
  return negativo ? -valor : valor;
}

function temPonto(b, inicio, fim) {
  for (let i = inicio; i < fim; i++) if (b[i] === C.ponto) return true;
  return false;
}

function palavra(b, inicio, fim, texto) {
  if (fim - inicio !== texto.length) return false;
  for (let i = 0; i < texto.length; i++) if (b[inicio + i] !== texto.charCodeAt(i)) return false;
  return true;
}

function valorHex(b) {
  if (b >= 0x30 && b <= 0x39) return b - 0x30;
  if (b >= 0x41 && b <= 0x46) return b - 0x37;
  if (b >= 0x61 && b <= 0x66) return b - 0x57;
  return -1;
}

// The bytes of a literal string as they are decoded: a buffer that doubles
// when full, so a string of any size costs time linear in its length.
class Acumulador {
  constructor() {
    this.b = new Uint8Array(64);
    this.n = 0;
  }

  crescer(minimo) {
    let tamanho = this.b.length * 2;
    while (tamanho < minimo) tamanho *= 2;
    const maior = new Uint8Array(tamanho);
    maior.set(this.b.subarray(0, this.n));
    this.b = maior;
  }

  push(v) {
    if (this.n === this.b.length) this.crescer(this.n + 1);
    this.b[this.n++] = v;
  }

  juntar(origem, ini, fim) {
    if (this.n + fim - ini > this.b.length) this.crescer(this.n + fim - ini);
    this.b.set(origem.subarray(ini, fim), this.n);
    this.n += fim - ini;
  }

  bytes() {
    return this.b.slice(0, this.n);
  }
}

export class AnalisadorPdf {
  constructor(bytes, pos = 0) {
    this.bytes = bytes;
    this.pos = pos;
  }

  /** Skips white space and comments. */
  espacos() {
    const b = this.bytes;
    for (;;) {
      while (this.pos < b.length && ehEspaco(b[this.pos])) this.pos++;
      if (this.pos < b.length && b[this.pos] === C.pct) {
        while (this.pos < b.length && b[this.pos] !== C.lf && b[this.pos] !== C.cr) this.pos++;
      } else {
        return;
      }
    }
  }

  /** A run of regular characters as text; "" at a delimiter, white space or the end. */
  token() {
    const inicio = this.pos;
    this.pos = this.fimDoToken(inicio);
    return latin1(this.bytes.subarray(inicio, this.pos));
  }

  // Position just past the run of regular characters that starts at `inicio`.
  fimDoToken(inicio) {
    const b = this.bytes;
    let p = inicio;
    while (p < b.length && ehRegular(b[p])) p++;
    return p;
  }

  // Whether the bytes at the position spell `texto`.
  olha(texto) {
    for (let i = 0; i < texto.length; i++) if (this.bytes[this.pos + i] !== texto.charCodeAt(i)) return false;
    return true;
  }

  /** Parses one value and leaves the position right after it. Throws `ErroAssinatura` 'pdf'. */
  valor(profundidade = 0) {
    this.espacos();
    const b = this.bytes;
    if (this.pos >= b.length) throw erroPdf(MENSAGENS_ANALISADOR.incompleto);
    const c = b[this.pos];
    if (c === C.menor && b[this.pos + 1] === C.menor) return this.dicionario(profundidade);
    if (c === C.abreCol) return this.lista(profundidade);
    if (c === C.barra) return this.nome();
    if (c === C.menor) return this.cadeiaHex();
    if (c === C.abrePar) return this.cadeiaLiteral();
    return this.numeroOuPalavra();
  }

  dicionario(profundidade) {
    if (profundidade >= LIMITES_ANALISADOR.profundidade) throw erroPdf(MENSAGENS_ANALISADOR.aninhamento);
    this.pos += 2;
    const dic = new DicionarioPdf();
    for (;;) {
      this.espacos();
      if (this.bytes[this.pos] === C.maior && this.bytes[this.pos + 1] === C.maior) {
        this.pos += 2;
        return dic;
      }
      const chave = this.valor(profundidade + 1);
      if (!(chave instanceof NomePdf)) throw erroPdf(MENSAGENS_ANALISADOR.dicionario);
      dic.set(chave.n, this.valor(profundidade + 1));
    }
  }

  lista(profundidade) {
    if (profundidade >= LIMITES_ANALISADOR.profundidade) throw erroPdf(MENSAGENS_ANALISADOR.aninhamento);
    this.pos++;
    const itens = [];
    for (;;) {
      this.espacos();
      if (this.pos >= this.bytes.length) throw erroPdf(MENSAGENS_ANALISADOR.incompleto);
      if (this.bytes[this.pos] === C.fechaCol) {
        this.pos++;
        return itens;
      }
      itens.push(this.valor(profundidade + 1));
    }
  }

  nome() {
    this.pos++;
    const bruto = this.token();
    if (!bruto.includes('#')) return new NomePdf(bruto);
    return new NomePdf(bruto.replace(/#([0-9a-fA-F]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16))));
  }

  cadeiaHex() {
    const b = this.bytes;
    this.pos++;
    let fim = b.indexOf(C.maior, this.pos);
    if (fim < 0) fim = b.length;
    // at most one byte per two characters, written in place: linear in the string's length
    const saida = new Uint8Array((fim - this.pos + 1) >> 1);
    let n = 0;
    let alto = -1;
    for (let i = this.pos; i < fim; i++) {
      const v = valorHex(b[i]);
      if (v < 0) continue;
      if (alto < 0) {
        alto = v;
      } else {
        saida[n++] = (alto << 4) | v;
        alto = -1;
      }
    }
    if (alto >= 0) saida[n++] = alto << 4;
    this.pos = fim < b.length ? fim + 1 : fim;
    return new CadeiaPdf(n === saida.length ? saida : saida.slice(0, n));
  }

  cadeiaLiteral() {
    const b = this.bytes;
    const saida = new Acumulador();
    let p = this.pos + 1;
    let nivel = 1;
    while (p < b.length) {
      // a run of plain bytes is copied at once
      let q = p;
      while (q < b.length && b[q] !== C.contra && b[q] !== C.abrePar && b[q] !== C.fechaPar) q++;
      if (q > p) saida.juntar(b, p, q);
      p = q;
      if (p >= b.length) break;
      const c = b[p++];
      if (c === C.contra) {
        if (p >= b.length) break;
        const e = b[p++];
        if (e === 0x6e) saida.push(10);
        else if (e === 0x72) saida.push(13);
        else if (e === 0x74) saida.push(9);
        else if (e === 0x62) saida.push(8);
        else if (e === 0x66) saida.push(12);
        else if (e >= 0x30 && e <= 0x37) {
          let v = e - 0x30;
          for (let i = 0; i < 2 && p < b.length && b[p] >= 0x30 && b[p] <= 0x37; i++) v = v * 8 + (b[p++] - 0x30);
          saida.push(v & 0xff);
        } else if (e === C.cr) {
          if (b[p] === C.lf) p++;
        } else if (e !== C.lf) {
          saida.push(e);
        }
      } else if (c === C.abrePar) {
        nivel++;
        saida.push(c);
      } else {
        if (--nivel === 0) break;
        saida.push(c);
      }
    }
    this.pos = p;
    return new CadeiaPdf(saida.bytes());
  }

  numeroOuPalavra() {
    const b = this.bytes;
    const inicio = this.pos;
    const fim = this.fimDoToken(inicio);
    if (fim === inicio) throw erroPdf(MENSAGENS_ANALISADOR.sintaxe);
    this.pos = fim;
    const n = numeroEm(b, inicio, fim);
    if (!Number.isNaN(n)) return temPonto(b, inicio, fim) ? n : this.talvezReferencia(n);
    if (palavra(b, inicio, fim, 'true')) return true;
    if (palavra(b, inicio, fim, 'false')) return false;
    if (palavra(b, inicio, fim, 'null')) return null;
    throw erroPdf(`PDF com sintaxe inesperada (${latin1(b.subarray(inicio, Math.min(fim, inicio + 20)))}).`);
  }

  // "12 0 R" is a reference; "12 0" followed by anything else is two integers.
  talvezReferencia(primeiro) {
    const b = this.bytes;
    let p = this.pos;
    while (p < b.length && ehEspaco(b[p])) p++;
    if (!ehDigito(b[p])) return primeiro;
    const inicio = p;
    while (ehDigito(b[p])) p++;
    if (ehRegular(b[p])) return primeiro; // the second token is not all digits
    const fim = p;
    while (p < b.length && ehEspaco(b[p])) p++;
    if (b[p] !== C.R || ehRegular(b[p + 1])) return primeiro;
    this.pos = p + 1;
    return new RefPdf(primeiro, numeroEm(b, inicio, fim));
  }
}
