// Lexer and value parser of PDF syntax (ISO 32000-1 7.2, 7.3) over a byte
// array. The caller owns the position: it creates the parser where it wants
// to read and moves `pos` itself.

import { ErroAssinatura, latin1 } from '../der.js';
import { NomePdf, RefPdf, CadeiaPdf, DicionarioPdf, ehEspaco, ehDelimitador } from './objetos.js';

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
  abrePar: 0x28, fechaPar: 0x29, contra: 0x5c, cerquilha: 0x23, R: 0x52,
});

const ehDigito = (b) => b >= 0x30 && b <= 0x39;
const INTEIRO = /^[+-]?\d+$/;
const REAL = /^[+-]?(?:\d+\.?\d*|\.\d+)$/;

function valorHex(b) {
  if (b >= 0x30 && b <= 0x39) return b - 0x30;
  if (b >= 0x41 && b <= 0x46) return b - 0x37;
  if (b >= 0x61 && b <= 0x66) return b - 0x57;
  return -1;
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
    const b = this.bytes;
    const inicio = this.pos;
    while (this.pos < b.length && !ehEspaco(b[this.pos]) && !ehDelimitador(b[this.pos])) this.pos++;
    return latin1(b.subarray(inicio, this.pos));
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
    return new NomePdf(bruto.replace(/#([0-9a-fA-F]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16))));
  }

  cadeiaHex() {
    const b = this.bytes;
    this.pos++;
    const digitos = [];
    while (this.pos < b.length && b[this.pos] !== C.maior) {
      const v = valorHex(b[this.pos++]);
      if (v >= 0) digitos.push(v);
    }
    if (this.pos < b.length) this.pos++;
    if (digitos.length % 2) digitos.push(0);
    const saida = new Uint8Array(digitos.length / 2);
    for (let i = 0; i < saida.length; i++) saida[i] = (digitos[2 * i] << 4) | digitos[2 * i + 1];
    return new CadeiaPdf(saida);
  }

  cadeiaLiteral() {
    const b = this.bytes;
    this.pos++;
    const saida = [];
    let nivel = 1;
    while (this.pos < b.length) {
      const c = b[this.pos++];
      if (c === C.contra) {
        if (this.pos >= b.length) break;
        const e = b[this.pos++];
        if (e === 0x6e) saida.push(10);
        else if (e === 0x72) saida.push(13);
        else if (e === 0x74) saida.push(9);
        else if (e === 0x62) saida.push(8);
        else if (e === 0x66) saida.push(12);
        else if (e >= 0x30 && e <= 0x37) {
          let v = e - 0x30;
          for (let i = 0; i < 2 && this.pos < b.length && b[this.pos] >= 0x30 && b[this.pos] <= 0x37; i++) {
            v = v * 8 + (b[this.pos++] - 0x30);
          }
          saida.push(v & 0xff);
        } else if (e === C.cr) {
          if (b[this.pos] === C.lf) this.pos++;
        } else if (e !== C.lf) {
          saida.push(e);
        }
      } else if (c === C.abrePar) {
        nivel++;
        saida.push(c);
      } else if (c === C.fechaPar) {
        if (--nivel === 0) break;
        saida.push(c);
      } else {
        saida.push(c);
      }
    }
    return new CadeiaPdf(Uint8Array.from(saida));
  }

  numeroOuPalavra() {
    const t = this.token();
    if (t === '') throw erroPdf(MENSAGENS_ANALISADOR.sintaxe);
    if (t === 'true') return true;
    if (t === 'false') return false;
    if (t === 'null') return null;
    if (INTEIRO.test(t)) return this.talvezReferencia(t);
    if (REAL.test(t)) return Number(t);
    throw erroPdf(`PDF com sintaxe inesperada (${t.slice(0, 20)}).`);
  }

  // "12 0 R" is a reference; "12 0" followed by anything else is two integers.
  talvezReferencia(primeiro) {
    const b = this.bytes;
    const volta = this.pos;
    while (this.pos < b.length && ehEspaco(b[this.pos])) this.pos++;
    if (ehDigito(b[this.pos])) {
      const segundo = this.token();
      if (/^\d+$/.test(segundo)) {
        while (this.pos < b.length && ehEspaco(b[this.pos])) this.pos++;
        const depois = b[this.pos + 1];
        if (b[this.pos] === C.R && (this.pos + 1 >= b.length || ehEspaco(depois) || ehDelimitador(depois))) {
          this.pos++;
          return new RefPdf(parseInt(primeiro, 10), parseInt(segundo, 10));
        }
      }
    }
    this.pos = volta;
    return parseInt(primeiro, 10);
  }
}
