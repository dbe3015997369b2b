// The structures of a Word 97-2003 document around its text: the file
// information block, the piece table, the formatting runs, the style
// sheet, the font table and the lists. Each reader stops at the end of its
// data with what it has read.
import { ErroDoc } from './erros.js';
import { LIMITES } from '../docx/pacote.js';
import { lerSprms, aplicarCaractere, aplicarParagrafo, estiloDeCaractere } from './sprm.js';

export const u16 = (b, i) => (i + 2 <= b.length ? (b[i] | (b[i + 1] << 8)) >>> 0 : 0);
export const s16 = (b, i) => (u16(b, i) << 16) >> 16;
export const u32 = (b, i) => (i + 4 <= b.length ? (b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (b[i + 3] << 24)) >>> 0 : 0);

const IDENTIFICADOR = 0xa5ec;
const MENOR_FIB = 426;
const CIFRADO = 0x0100;
const TABELA_1 = 0x0200;
const WORD_97 = 192;

/** Indices of the (fc, lcb) pairs read. */
export const ESTRUTURAS = Object.freeze({
  estilos: 1, secoes: 6, cabecalhos: 11, bteChpx: 12, btePapx: 13, fontes: 15, clx: 33,
  spaPrincipal: 40, spaCabecalho: 41, desenhos: 50, txbx: 56, txbxCabecalho: 58, listas: 73, lfo: 74,
});

/**
 * The file information block at the start of "WordDocument": refuses a
 * damaged, encrypted or pre-Word 97 one and tells which table stream holds
 * the structures.
 */
export function lerFib(wd) {
  if (wd.length < MENOR_FIB || u16(wd, 0) !== IDENTIFICADOR) throw new ErroDoc('danificado');
  const flags = u16(wd, 10);
  if (flags & CIFRADO) throw new ErroDoc('senha');
  if (u16(wd, 2) < WORD_97) throw new ErroDoc('anterior97');
  const ccp = [];
  for (let i = 0; i < 8; i++) ccp.push(u32(wd, 76 + i * 4));
  const [ccpText, ccpFtn, ccpHdd, ccpMcr, ccpAtn, ccpEdn, ccpTxbx, ccpHdrTxbx] = ccp;
  const contagem = u16(wd, 152);
  const par = (i) => {
    const p = 154 + i * 8;
    if (i >= contagem || p + 8 > wd.length) return { fc: 0, lcb: 0 };
    return { fc: u32(wd, p), lcb: u32(wd, p + 4) };
  };
  const inicioCabecalhos = ccpText + ccpFtn;
  const inicioCaixas = ccpText + ccpFtn + ccpHdd + ccpMcr + ccpAtn + ccpEdn;
  return {
    tabela: flags & TABELA_1 ? '1Table' : '0Table',
    ccpText, ccpFtn, ccpHdd, ccpEdn, ccpTxbx, ccpHdrTxbx,
    inicioCabecalhos, inicioCaixas, inicioCaixasCabecalho: inicioCaixas + ccpTxbx,
    par,
  };
}

/** The bytes of a structure of the table stream, or null when absent or not inside it. */
export function estrutura(fib, tabela, indice) {
  const { fc, lcb } = fib.par(indice);
  if (lcb === 0 || fc + lcb > tabela.length) return null;
  return tabela.subarray(fc, fc + lcb);
}

/** Most characters of text taken: the DOCX reader reads no larger part. */
const MAX_CARACTERES = LIMITES.bytesXml;

// windows-1252 of the bytes 0x80..0x9F; the rest of the byte range is Latin-1.
const CP1252 = '€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008dŽ\u008f\u0090‘’“”•–—˜™š›œ\u009džŸ';

/**
 * The pieces of the text: [{cp, fim, fc, comprimido}] in CP order, from
 * the piece table in the Clx. A missing table, a piece past the end of
 * "WordDocument", pieces whose CPs run backwards or overlap, or more text
 * bytes than the stream holds (pieces naming the same bytes over and over)
 * are the damaged-file refusal; more characters than the DOCX reader takes
 * in one part is the size refusal. All is checked before any text is built.
 */
export function lerPecas(clx, wd) {
  if (!clx) throw new ErroDoc('danificado');
  let p = 0;
  while (p < clx.length && clx[p] === 1) p += 3 + u16(clx, p + 1);
  if (p + 5 > clx.length || clx[p] !== 2) throw new ErroDoc('danificado');
  const tam = u32(clx, p + 1);
  const plc = clx.subarray(p + 5, Math.min(clx.length, p + 5 + tam));
  const n = Math.floor((Math.min(tam, plc.length) - 4) / 12);
  if (n < 1) throw new ErroDoc('danificado');
  const pecas = [];
  let bytesTexto = 0;
  let caracteres = 0;
  let ultimoFim = 0;
  for (let i = 0; i < n; i++) {
    const cp = u32(plc, i * 4);
    const fim = u32(plc, (i + 1) * 4);
    const bruto = u32(plc, (n + 1) * 4 + i * 8 + 2);
    const comprimido = (bruto & 0x40000000) !== 0;
    const fc = comprimido ? (bruto & 0x3fffffff) / 2 : bruto;
    if (fim <= cp) continue;
    if (cp < ultimoFim) throw new ErroDoc('danificado');
    ultimoFim = fim;
    const bytes = (fim - cp) * (comprimido ? 1 : 2);
    if (fc + bytes > wd.length) throw new ErroDoc('danificado');
    bytesTexto += bytes;
    if (bytesTexto > wd.length) throw new ErroDoc('danificado');
    caracteres += fim - cp;
    if (caracteres > MAX_CARACTERES) throw new ErroDoc('grande');
    pecas.push({ cp, fim, fc, comprimido });
  }
  return pecas;
}

const UTF16 = new TextDecoder('utf-16le', { ignoreBOM: true });
const CP1252_DEC = new TextDecoder('windows-1252');

/** The text of a piece from `de` to `ate` (CPs inside it). */
export function textoDaPeca(wd, peca, de, ate) {
  const ini = peca.fc + (de - peca.cp) * (peca.comprimido ? 1 : 2);
  if (peca.comprimido) {
    // Some runtimes decode "windows-1252" as Latin-1: the block 0x80..0x9F is mapped here.
    return CP1252_DEC.decode(wd.subarray(ini, ini + (ate - de)))
      .replace(/[\u0080-\u009f]/g, (c) => CP1252[c.charCodeAt(0) - 0x80]);
  }
  return UTF16.decode(wd.subarray(ini, ini + 2 * (ate - de)));
}

/**
 * Formatting runs from an FKP index (`tipo` "chpx" or "papx"): sorted
 * [{de, ate, sprms, istd}] in stream positions, gaps filled with empty runs.
 */
export function lerRuns(bte, wd, tipo) {
  const runs = [];
  if (!bte || bte.length < 12) return runs;
  const n = Math.floor((bte.length - 4) / 8);
  const paginas = new Set();
  for (let i = 0; i < n; i++) paginas.add(u32(bte, (n + 1) * 4 + i * 4) & 0x3fffff);
  for (const pn of paginas) {
    const base = pn * 512;
    if (base + 512 > wd.length) continue;
    const pag = wd.subarray(base, base + 512);
    const crun = pag[511];
    const limites = tipo === 'chpx' ? 4 * (crun + 1) + crun : 4 * (crun + 1) + 13 * crun;
    if (crun === 0 || limites > 511) continue;
    for (let k = 0; k < crun; k++) {
      const de = u32(pag, k * 4);
      const ate = u32(pag, (k + 1) * 4);
      const desloc = tipo === 'chpx' ? pag[4 * (crun + 1) + k] : pag[4 * (crun + 1) + 13 * k];
      let sprms = [];
      let istd = 0;
      if (desloc !== 0) {
        const q = desloc * 2;
        if (tipo === 'chpx') {
          const cb = pag[q];
          sprms = lerSprms(pag, q + 1, Math.min(511, q + 1 + cb));
        } else {
          let cb = pag[q];
          let ini = q + 1;
          let tam = 2 * cb - 1;
          if (cb === 0) { cb = pag[q + 1]; ini = q + 2; tam = 2 * cb; }
          const fim = Math.min(511, ini + Math.max(0, tam));
          if (fim - ini >= 2) {
            istd = u16(pag, ini);
            sprms = lerSprms(pag, ini + 2, fim);
          }
        }
      }
      if (ate > de) runs.push({ de, ate, sprms, istd });
    }
  }
  runs.sort((a, b) => a.de - b.de);
  // Gaps between runs become runs without properties: text there then
  // keeps its run from one character to the next instead of searching again.
  const cheios = [];
  for (const r of runs) {
    const antes = cheios[cheios.length - 1];
    if (antes && antes.ate < r.de) cheios.push({ de: antes.ate, ate: r.de, sprms: [], istd: 0 });
    cheios.push(r);
  }
  return cheios;
}

/** Index of the run holding stream position fc, or -1; binary search. */
export function acharRun(runs, fc) {
  let lo = 0;
  let hi = runs.length - 1;
  while (lo <= hi) {
    const m = (lo + hi) >> 1;
    if (runs[m].ate <= fc) lo = m + 1;
    else if (runs[m].de > fc) hi = m - 1;
    else return m;
  }
  return -1;
}

const MAIS_BASES = 12;
const SEM_BASE = 4095;

/**
 * The style sheet: {padraoFonte, estilos[istd] = {tipo, base, upxP, upxC}}
 * with the property lists of each style, and resolved properties by istd.
 */
export function lerEstilos(stsh) {
  const folha = { padraoFonte: null, estilos: [] };
  if (!stsh || stsh.length < 4) return comResolucao(folha);
  const cbStshi = u16(stsh, 0);
  const cstd = u16(stsh, 2);
  const cbBase = u16(stsh, 4);
  if (cbStshi >= 14 && stsh.length >= 16) folha.padraoFonte = u16(stsh, 14);
  let p = 2 + cbStshi;
  for (let istd = 0; istd < cstd && p + 2 <= stsh.length; istd++) {
    const cb = u16(stsh, p);
    const ini = p + 2;
    const fim = Math.min(stsh.length, ini + cb);
    p = ini + cb + (cb & 1);
    if (cb === 0 || fim - ini < 4) continue;
    const std = stsh.subarray(ini, fim);
    const v = u16(std, 2);
    const estilo = { tipo: v & 0xf, base: v >>> 4, upxP: [], upxC: [] };
    let q = cbBase;
    const cch = u16(std, q);
    q += 2 + (cch + 1) * 2;
    const upx = () => {
      if (q + 2 > std.length) return null;
      const tam = u16(std, q);
      const dados = std.subarray(q + 2, Math.min(std.length, q + 2 + tam));
      q += 2 + tam + (tam & 1);
      return dados;
    };
    if (estilo.tipo === 1) {
      const pp = upx();
      if (pp && pp.length >= 2) estilo.upxP = lerSprms(pp, 2);
      const pc = upx();
      if (pc) estilo.upxC = lerSprms(pc);
    } else if (estilo.tipo === 2) {
      const pc = upx();
      if (pc) estilo.upxC = lerSprms(pc);
    }
    folha.estilos[istd] = estilo;
  }
  return comResolucao(folha);
}

function comResolucao(folha) {
  const cache = new Map();
  /** The chain of a style, base first: a self-reference, 4095 or a 13th level ends it. */
  const cadeia = (istd) => {
    const lista = [];
    const vistos = new Set();
    let i = istd;
    while (i !== SEM_BASE && folha.estilos[i] && !vistos.has(i) && lista.length <= MAIS_BASES) {
      vistos.add(i);
      lista.unshift(folha.estilos[i]);
      i = folha.estilos[i].base;
    }
    return lista;
  };
  folha.cadeia = cadeia;
  /** {p, c}: paragraph and character properties of a paragraph style. */
  folha.resolver = (istd) => {
    if (cache.has(istd)) return cache.get(istd);
    const c = folha.padraoFonte !== null ? { ftc: folha.padraoFonte } : {};
    const p = {};
    for (const e of cadeia(istd)) {
      aplicarParagrafo(p, e.upxP);
      aplicarCaractere(c, e.upxC);
    }
    const r = { p, c };
    cache.set(istd, r);
    return r;
  };
  /** Character properties of a run: the paragraph style's, its character style's, then the run's own. */
  folha.caractere = (istdPar, sprms) => {
    const c = { ...folha.resolver(istdPar).c };
    const istdC = estiloDeCaractere(sprms);
    if (istdC !== null) for (const e of cadeia(istdC)) aplicarCaractere(c, e.upxC);
    return aplicarCaractere(c, sprms);
  };
  return folha;
}

/** Font names by index from the font table. */
export function lerFontes(sttb) {
  const nomes = [];
  if (!sttb || sttb.length < 4) return nomes;
  const n = u16(sttb, 0);
  let p = 4;
  for (let i = 0; i < n && p < sttb.length; i++) {
    const tam = sttb[p] + 1;
    const reg = sttb.subarray(p, Math.min(sttb.length, p + tam));
    let nome = '';
    for (let k = 40; k + 1 < reg.length; k += 2) {
      const c = reg[k] | (reg[k + 1] << 8);
      if (c === 0) break;
      nome += String.fromCharCode(c);
    }
    nomes.push(nome);
    p += tam;
  }
  return nomes;
}

/** One LVL record at p: [level, next position] or null when it runs past the stream. */
function lerNivel(t, p) {
  if (p + 28 > t.length) return null;
  const flags = t[p + 5];
  const cbChpx = t[p + 24];
  const cbPapx = t[p + 25];
  let q = p + 28;
  if (q + cbPapx + cbChpx + 2 > t.length) return null;
  const papx = lerSprms(t, q, q + cbPapx);
  q += cbPapx;
  const chpx = lerSprms(t, q, q + cbChpx);
  q += cbChpx;
  const cch = u16(t, q);
  q += 2;
  if (q + cch * 2 > t.length) return null;
  let texto = '';
  for (let k = 0; k < cch; k++) texto += String.fromCharCode(u16(t, q + k * 2));
  q += cch * 2;
  const nivel = {
    inicio: (u32(t, p) | 0),
    formato: t[p + 4],
    legal: (flags & 4) !== 0,
    semReinicio: (flags & 8) !== 0,
    depois: t[p + 15],
    texto,
    papx,
    chpx,
  };
  return [nivel, q];
}

/**
 * The list model of the numbering engine: {listas: Map id -> {id, niveis},
 * usos: [{lista, trocas}]}. Any record past the stream ends the reading.
 */
export function lerListas(fib, tabela) {
  const listas = new Map();
  const usos = [];
  const plf = fib.par(ESTRUTURAS.listas);
  if (plf.lcb >= 2 && plf.fc + plf.lcb <= tabela.length) {
    const n = u16(tabela, plf.fc);
    const registros = [];
    for (let i = 0; i < n; i++) {
      const p = plf.fc + 2 + i * 28;
      if (p + 28 > tabela.length) break;
      registros.push({ id: u32(tabela, p), niveis: tabela[p + 26] & 1 ? 1 : 9 });
    }
    let p = plf.fc + plf.lcb;
    fora: for (const r of registros) {
      const niveis = [];
      for (let k = 0; k < r.niveis; k++) {
        const lido = lerNivel(tabela, p);
        if (!lido) { if (niveis.length) listas.set(r.id, { id: r.id, niveis }); break fora; }
        niveis.push(lido[0]);
        p = lido[1];
      }
      listas.set(r.id, { id: r.id, niveis });
    }
  }
  const lfo = fib.par(ESTRUTURAS.lfo);
  if (lfo.lcb >= 4 && lfo.fc + lfo.lcb <= tabela.length) {
    const fim = lfo.fc + lfo.lcb;
    const n = Math.min(u32(tabela, lfo.fc), Math.floor((lfo.lcb - 4) / 16));
    const cab = [];
    for (let i = 0; i < n; i++) {
      const p = lfo.fc + 4 + i * 16;
      cab.push({ lista: u32(tabela, p), n: tabela[p + 12] });
    }
    let p = lfo.fc + 4 + n * 16;
    fora: for (const c of cab) {
      const trocas = [];
      usos.push({ lista: c.lista, trocas });
      p += 4;
      for (let k = 0; k < c.n; k++) {
        if (p + 8 > Math.max(fim, tabela.length)) break fora;
        const inicio = u32(tabela, p) | 0;
        const flags = u32(tabela, p + 4);
        p += 8;
        const troca = { nivel: flags & 0xf, inicio: flags & 0x10 ? inicio : null, definicao: null };
        if (flags & 0x20) {
          const lido = lerNivel(tabela, p);
          if (!lido) break fora;
          troca.definicao = lido[0];
          p = lido[1];
        }
        trocas.push(troca);
      }
    }
  }
  return { listas, usos };
}

export { aplicarParagrafo, aplicarCaractere };
