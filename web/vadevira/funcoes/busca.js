// The searches of the lookup functions over one row or one column, and the
// index that lets many lookups into the same cells share one reading.
//
// A vector is {n, at(k)}: n positions read through `at`. Read from a range
// it also carries `chave`, which names the cells it reads; the searches then
// keep, per engine and per recalculation, an index of those cells (built at
// the second search of the same cells in one recalculation), so that 10,000
// VLOOKUPs into one table read the table once. Every indexed answer is the
// answer of the plain scan below: approximate searches find the last
// qualifying position also on unsorted data.
import { RangeRef, compareText, compareValues, wildcardRegex } from '../valores.js';

const MIN_INDICE = 64; // shorter vectors are simply scanned
const MAX_INDICES = 32; // vectors followed per engine; the oldest is dropped beyond
const MAX_POSICOES = 4000000; // positions indexed per engine; the indexes start over beyond

/** A one-column vector: column j of a range view, over its used rows. */
export const columnVector = (v, vista, j) => vetorDaVista(v, vista, 'c', j);

/** A one-row vector: row i of a range view, over all its columns. */
export const rowVector = (v, vista, i) => vetorDaVista(v, vista, 'r', i);

// Along a column ('c', column `fixo` of the view) or a row ('r', row `fixo`).
function vetorDaVista(v, vista, eixo, fixo) {
  const coluna = eixo === 'c';
  const n = coluna ? vista.used : vista.cols;
  const at = coluna ? (k) => vista.at(k, fixo) : (k) => vista.at(fixo, k);
  if (!(v instanceof RangeRef)) return { n, at };
  const { sheet, r1, c1 } = v;
  return {
    n, at,
    chave: coluna ? `${sheet}|c|${c1 + fixo}|${r1}|${n}` : `${sheet}|r|${r1 + fixo}|${c1}|${n}`,
    formula: coluna ? (eng, k) => eng.isFormula(sheet, r1 + k, c1 + fixo) : (eng, k) => eng.isFormula(sheet, r1 + fixo, c1 + k),
  };
}

function tipoDe(v) {
  const t = typeof v;
  return t === 'number' || t === 'string' || t === 'boolean' ? t : null;
}

const temCuringa = (s) => /[*?~]/.test(s);

/**
 * The exact-match predicate: a text matches texts equal to it ignoring case
 * (accents count) or, with wildcards allowed and "*", "?" or "~" in it, the
 * texts its pattern matches; empty matches only empty cells; any other
 * value matches an identical value (the number 1 not the text 1).
 */
function exactMatcher(valor, curingas) {
  if (typeof valor === 'string') {
    if (curingas && temCuringa(valor)) {
      const re = wildcardRegex(valor);
      return (v) => typeof v === 'string' && re.test(v);
    }
    const alvo = valor.toLowerCase();
    return (v) => typeof v === 'string' && v.toLowerCase() === alvo;
  }
  if (valor === null || valor === undefined) return (v) => v === null || v === undefined;
  return (v) => v === valor;
}

// ---------------------------------------------------------------------------
// The plain scans. Each gives a position or -1.

function exatoLinear(vetor, valor, curingas, reverso) {
  const casa = exactMatcher(valor, curingas);
  if (reverso) {
    for (let k = vetor.n - 1; k >= 0; k--) if (casa(vetor.at(k))) return k;
  } else {
    for (let k = 0; k < vetor.n; k++) if (casa(vetor.at(k))) return k;
  }
  return -1;
}

// The last position holding a value of the lookup value's kind that is no
// greater (ascending) or no smaller (descending) than it.
function aproxLinear(vetor, valor, descendente) {
  const tipo = tipoDe(valor);
  if (tipo === null) return -1;
  let ultimo = -1;
  for (let k = 0; k < vetor.n; k++) {
    const v = vetor.at(k);
    if (tipoDe(v) !== tipo) continue;
    const c = compareValues(v, valor);
    if (descendente ? c >= 0 : c <= 0) ultimo = k;
  }
  return ultimo;
}

// XMATCH's next smaller (-1) or next larger (1): values of another kind are
// skipped, an equal value ends the search, the first in visiting order wins ties.
function vizinhoLinear(vetor, valor, modo, reverso) {
  const tipo = tipoDe(valor);
  if (tipo === null) return -1;
  let melhor = -1;
  let melhorValor = null;
  const n = vetor.n;
  for (let i = 0; i < n; i++) {
    const k = reverso ? n - 1 - i : i;
    const v = vetor.at(k);
    if (tipoDe(v) !== tipo) continue;
    const c = compareValues(v, valor);
    if (c === 0) return k;
    if (modo < 0 ? c > 0 : c < 0) continue;
    if (melhor < 0 || (modo < 0 ? compareValues(v, melhorValor) > 0 : compareValues(v, melhorValor) < 0)) {
      melhor = k;
      melhorValor = v;
    }
  }
  return melhor;
}

// ---------------------------------------------------------------------------
// The index of one vector's cells, valid for one recalculation. Cells that
// hold a value cannot change during a recalculation; cells that hold a
// formula can (they may be evaluated after the index was built), so they are
// kept apart (`vivos`) and read again at every search.

function comparador(tipo) {
  if (tipo === 'number') return (a, b) => (a < b ? -1 : a > b ? 1 : 0);
  if (tipo === 'string') return compareText;
  return (a, b) => (a === b ? 0 : a ? 1 : -1);
}

class IndiceVetor {
  constructor(vetor, eng) {
    const n = vetor.n;
    this.valores = new Array(n);
    this.vivos = [];
    this.vazios = [-1, -1]; // first and last empty position
    for (let k = 0; k < n; k++) {
      const v = vetor.at(k);
      this.valores[k] = v;
      if (vetor.formula(eng, k)) this.vivos.push(k);
      else if (v === null) {
        if (this.vazios[0] < 0) this.vazios[0] = k;
        this.vazios[1] = k;
      }
    }
    this.ehVivo = new Set(this.vivos);
    this.textos = [null, null]; // lower-cased text → first position, → last position
    this.ordenados = new Map();
  }

  // Numbers and booleans are found in their sorted order, where equal values
  // lie together by position; texts, which match ignoring case, by a map.
  exato(valor, reverso) {
    if (valor === null || valor === undefined) return this.vazios[reverso ? 1 : 0];
    if (typeof valor !== 'string') {
      const o = this.ordenado(typeof valor);
      const lb = limite(o, valor, false);
      if (lb === o.pos.length || o.cmp(o.vals[lb], valor) !== 0) return -1;
      return reverso ? o.pos[limite(o, valor, true) - 1] : o.pos[lb];
    }
    const lado = reverso ? 1 : 0;
    let mapa = this.textos[lado];
    if (mapa === null) {
      mapa = new Map();
      const { valores, ehVivo } = this;
      // Walking backwards, the last setting of a key is its first position.
      const n = valores.length;
      for (let i = 0; i < n; i++) {
        const k = reverso ? i : n - 1 - i;
        const v = valores[k];
        if (typeof v === 'string' && !(ehVivo.size && ehVivo.has(k))) mapa.set(v.toLowerCase(), k);
      }
      this.textos[lado] = mapa;
    }
    return mapa.get(valor.toLowerCase()) ?? -1;
  }

  // The values of one kind in order, with their positions: sorted by value
  // and then position (already so when the data is sorted).
  ordenado(tipo) {
    let o = this.ordenados.get(tipo);
    if (o) return o;
    const cmp = comparador(tipo);
    const { valores, ehVivo } = this;
    let pos = [];
    for (let k = 0; k < valores.length; k++) if (typeof valores[k] === tipo && !(ehVivo.size && ehVivo.has(k))) pos.push(k);
    let emOrdem = true;
    for (let i = 1; i < pos.length && emOrdem; i++) emOrdem = cmp(valores[pos[i - 1]], valores[pos[i]]) <= 0;
    if (!emOrdem) pos = pos.sort((a, b) => cmp(valores[a], valores[b]) || a - b);
    const vals = new Array(pos.length);
    for (let i = 0; i < pos.length; i++) vals[i] = valores[pos[i]];
    o = { cmp, pos, vals, prefMax: null, sufMax: null };
    this.ordenados.set(tipo, o);
    return o;
  }

  // The sorted values of a kind with, for approximate searches, the largest
  // position up to (prefMax) and from (sufMax) each place.
  ordenadoComMaximos(tipo) {
    const o = this.ordenado(tipo);
    if (o.prefMax === null) {
      const { pos } = o;
      const prefMax = new Array(pos.length);
      const sufMax = new Array(pos.length);
      for (let i = 0, m = -1; i < pos.length; i++) prefMax[i] = m = Math.max(m, pos[i]);
      for (let i = pos.length - 1, m = -1; i >= 0; i--) sufMax[i] = m = Math.max(m, pos[i]);
      o.prefMax = prefMax;
      o.sufMax = sufMax;
    }
    return o;
  }

  aprox(valor, descendente) {
    const tipo = tipoDe(valor);
    if (tipo === null) return -1;
    const o = this.ordenadoComMaximos(tipo);
    if (descendente) {
      const i = limite(o, valor, false);
      return i < o.pos.length ? o.sufMax[i] : -1;
    }
    const i = limite(o, valor, true);
    return i > 0 ? o.prefMax[i - 1] : -1;
  }

  vizinho(valor, modo, reverso) {
    const tipo = tipoDe(valor);
    if (tipo === null) return -1;
    const o = this.ordenado(tipo);
    const lb = limite(o, valor, false);
    const ub = limite(o, valor, true);
    if (lb < ub) return reverso ? o.pos[ub - 1] : o.pos[lb];
    if (modo < 0) {
      if (lb === 0) return -1;
      return reverso ? o.pos[lb - 1] : o.pos[limite(o, o.vals[lb - 1], false)];
    }
    if (ub === o.pos.length) return -1;
    return reverso ? o.pos[limite(o, o.vals[ub], true) - 1] : o.pos[ub];
  }
}

// The first place in sorted order whose value is greater than (acima) or
// not less than the given one.
function limite(o, valor, acima) {
  let lo = 0;
  let hi = o.vals.length;
  while (lo < hi) {
    const m = (lo + hi) >> 1;
    const c = o.cmp(o.vals[m], valor);
    if (acima ? c <= 0 : c < 0) lo = m + 1;
    else hi = m;
  }
  return lo;
}

// Indexes per engine, held weakly and emptied at each new recalculation (the
// engine's `geracao` counts them: no cell holding a value changes between two
// of them), bounded in vectors and in positions.
const indicesPorMotor = new WeakMap();

function indiceDe(vetor, ctx) {
  const eng = ctx.eng;
  if (vetor.chave === undefined || vetor.n < MIN_INDICE || typeof eng.geracao !== 'number') return null;
  let loja = indicesPorMotor.get(eng);
  if (!loja || loja.geracao !== eng.geracao) {
    loja = { geracao: eng.geracao, mapa: new Map(), posicoes: 0 };
    indicesPorMotor.set(eng, loja);
  }
  const visto = loja.mapa.get(vetor.chave);
  if (visto instanceof IndiceVetor) return visto;
  if (visto === undefined) {
    // The first search of these cells in this recalculation scans them.
    if (loja.mapa.size >= MAX_INDICES) {
      const [chave, antigo] = loja.mapa.entries().next().value;
      if (antigo instanceof IndiceVetor) loja.posicoes -= antigo.valores.length;
      loja.mapa.delete(chave);
    }
    loja.mapa.set(vetor.chave, 1);
    return null;
  }
  if (loja.posicoes + vetor.n > MAX_POSICOES) {
    for (const [chave, x] of loja.mapa) if (x instanceof IndiceVetor) loja.mapa.delete(chave);
    loja.posicoes = 0;
  }
  const indice = new IndiceVetor(vetor, eng);
  loja.mapa.set(vetor.chave, indice);
  loja.posicoes += vetor.n;
  return indice;
}

// An index's answer among the cells holding values, merged with the cells
// holding formulas by the plain scan over just those positions.
function comVivos(indice, vetor, candidato, scan) {
  if (indice.vivos.length === 0) return candidato;
  const posicoes = candidato < 0 ? indice.vivos : [...new Set([candidato, ...indice.vivos])].sort((a, b) => a - b);
  const k = scan({ n: posicoes.length, at: (i) => vetor.at(posicoes[i]) });
  return k < 0 ? -1 : posicoes[k];
}

/** Position of the first (or, reversed, last) exact match; wildcards only when allowed. */
export function findExact(vetor, valor, ctx, { curingas = false, reverso = false } = {}) {
  const scan = (v) => exatoLinear(v, valor, curingas, reverso);
  if (curingas && typeof valor === 'string' && temCuringa(valor)) return scan(vetor);
  const indice = indiceDe(vetor, ctx);
  if (indice === null) return scan(vetor);
  return comVivos(indice, vetor, indice.exato(valor, reverso), scan);
}

/** The approximate match (`approxIndex`): the last qualifying position. */
export function findApprox(vetor, valor, ctx, descendente = false) {
  const scan = (v) => aproxLinear(v, valor, descendente);
  const indice = indiceDe(vetor, ctx);
  if (indice === null) return scan(vetor);
  return comVivos(indice, vetor, indice.aprox(valor, descendente), scan);
}

/** XMATCH's search: match_mode 0, 2 (wildcards), -1 (next smaller), 1 (next larger); reversed for search_mode -1. */
export function xsearch(vetor, valor, ctx, modo, reverso) {
  if (modo !== -1 && modo !== 1) return findExact(vetor, valor, ctx, { curingas: modo === 2, reverso });
  const scan = (v) => vizinhoLinear(v, valor, modo, reverso);
  const indice = indiceDe(vetor, ctx);
  if (indice === null) return scan(vetor);
  return comVivos(indice, vetor, indice.vizinho(valor, modo, reverso), scan);
}
