// Test support: writes small PDF files by hand (objects, tables, streams and
// raw text) with real offsets, for the reader's tests in Node and in the web
// view. Not part of any page.

import { concat, deLatin1 } from '../assinatura/der.js';

/** A stream object's body: the dictionary text, the data (text or bytes) and "endstream". */
export function fluxo(dic, dados) {
  if (typeof dados === 'string') return `${dic}\nstream\n${dados}\nendstream`;
  return concat(deLatin1(`${dic}\nstream\n`), dados, deLatin1('\nendstream'));
}

/** A catalog whose /Pages is object 2. */
export const CATALOGO = '<</Type/Catalog/Pages 2 0 R>>';

export class Montador {
  constructor(cabecalho = '%PDF-1.7\n') {
    this.partes = [];
    this.tamanho = 0;
    this.offsets = {};
    this.texto(cabecalho);
  }

  // text (one character per byte) or bytes; turned into bytes once, at the end
  texto(t) {
    this.partes.push(t);
    this.tamanho += t.length;
    return this;
  }

  obj(n, corpo) {
    this.offsets[n] = this.tamanho;
    return this.texto(`${n} 0 obj\n`).texto(corpo).texto('\nendobj\n');
  }

  /** A classic table listing `nums` (every written object by default) with its trailer; gives its offset. */
  secao(trailer, nums = Object.keys(this.offsets).map(Number)) {
    const inicio = this.tamanho;
    let t = 'xref\n';
    for (const n of [...nums].sort((a, b) => a - b)) t += `${n} 1\n${String(this.offsets[n]).padStart(10, '0')} 00000 n \n`;
    this.texto(`${t}trailer\n${trailer}\n`);
    return inicio;
  }

  /** A classic table, then startxref naming it. */
  tabela(trailer, nums) {
    return this.fim(this.secao(trailer, nums));
  }

  /**
   * A cross-reference stream as object `n` listing `entradas` ({num: [tipo, a, b]})
   * and itself, with `extra` entries in its dictionary and `comprimento` as its
   * /Length (the data's length by default), then startxref naming it.
   */
  tabelaEmFluxo(n, entradas, extra = '', comprimento = undefined) {
    const inicio = this.tamanho;
    const todas = { ...entradas, [n]: [1, inicio, 0] };
    const nums = Object.keys(todas).map(Number).sort((a, b) => a - b);
    const dados = [];
    const indice = [];
    for (const num of nums) {
      const [tipo, a, b] = todas[num];
      dados.push(tipo, (a >>> 24) & 255, (a >>> 16) & 255, (a >>> 8) & 255, a & 255, (b >>> 8) & 255, b & 255);
      if (indice.length && indice[indice.length - 2] + indice[indice.length - 1] === num) indice[indice.length - 1]++;
      else indice.push(num, 1);
    }
    const dic = `<</Type/XRef/W[1 4 2]/Index[${indice.join(' ')}]/Size ${nums[nums.length - 1] + 1}${extra}/Length ${comprimento ?? dados.length}>>`;
    return this.obj(n, fluxo(dic, Uint8Array.from(dados))).fim(inicio);
  }

  fim(offset) {
    return this.texto(`startxref\n${offset}\n%%EOF\n`);
  }

  bytes() {
    const saida = new Uint8Array(this.tamanho);
    let pos = 0;
    for (const p of this.partes) {
      if (typeof p === 'string') for (let i = 0; i < p.length; i++) saida[pos++] = p.charCodeAt(i);
      else {
        saida.set(p, pos);
        pos += p.length;
      }
    }
    return saida;
  }
}

/** A one-page file: catalog 1, page tree 2, page 3 (no table yet). */
export function simples(paginas = '<</Type/Pages/Kids[3 0 R]/Count 1>>', pagina = '<</Type/Page/Parent 2 0 R>>') {
  return new Montador().obj(1, CATALOGO).obj(2, paginas).obj(3, pagina);
}
