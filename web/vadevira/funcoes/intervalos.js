// Reading the range arguments of the conditional functions and of
// SUMPRODUCT: a grid view of an argument bounded by the part of the sheet
// that holds data, and, for ranges that many formulas read within one
// recalculation, the range's values read once and an index of them by
// value, so that a thousand SUMIFS over the same columns do not read those
// columns a thousand times.
import {
  RangeRef, ArrayValue, ElementWiseValue, MISSING, LAST_ROW, LAST_COL, CellError, errRef, errValue, textToNumber,
} from '../valores.js';
import { colunaLonga } from './numeros.js';

/** A range or array argument, else #VALUE! "Esperado um intervalo". */
export function requireRange(v) {
  if (v instanceof RangeRef || v instanceof ArrayValue) return v;
  if (v instanceof CellError) throw v;
  throw errValue('Esperado um intervalo');
}

// Rows and columns of a sheet that hold cells (the sheet's height and width).
export function dimensoes(eng, sheet) {
  try {
    return eng.getSheetDimensions(sheet);
  } catch {
    throw errRef('Planilha inexistente');
  }
}

/**
 * A grid view of an argument: `rows` × `cols` positions, of which only the
 * first `ru` rows and `cu` columns can hold a value (the rest lie beyond the
 * sheet's data, or outside an array), `at(i, j)` the value of a position
 * inside that box, and `leitura`, the range's values read once, when the
 * range is one that the evaluating formula depends on (see leituraComum).
 * `elastico` marks the result of an operator over ranges, which the engine
 * builds only over the rows and columns that hold data.
 */
export function gridView(v, ctx) {
  if (v instanceof RangeRef) {
    const { width, height } = dimensoes(ctx.eng, v.sheet);
    // Positions past the sheet's last row or column hold nothing (and a
    // column past XFD would fall onto the next row's keys).
    const ru = Math.max(0, Math.min(v.rows, height - v.r1, LAST_ROW - v.r1 + 1));
    const cu = Math.max(0, Math.min(v.cols, width - v.c1, LAST_COL - v.c1 + 1));
    // A long column is read from the engine's kept list of its values.
    const coluna = colunaLonga(v, ctx) ? ctx.eng.columnValues(v.sheet, v.c1, v.r1 + ru - 1) : null;
    const leitura = leituraComum(v, ru, cu, ctx, coluna);
    if (leitura !== null) {
      const { vals, base } = leitura;
      return { rows: v.rows, cols: v.cols, ru, cu, leitura, elastico: false, at: (i, j) => vals[base + i * cu + j] };
    }
    const eng = ctx.eng;
    return {
      rows: v.rows, cols: v.cols, ru, cu, leitura: null, elastico: false,
      at: coluna !== null ? (i) => coluna[v.r1 + i] : (i, j) => eng.valueAt(v.sheet, v.r1 + i, v.c1 + j),
    };
  }
  if (v instanceof ArrayValue) {
    const data = v.data;
    return {
      rows: v.rows, cols: v.cols, ru: v.rows, cu: v.cols, leitura: null, elastico: v instanceof ElementWiseValue,
      at: (i, j) => { const x = data[i][j]; return x === undefined ? null : x; },
    };
  }
  const x = v === MISSING || v === undefined ? null : v;
  return { rows: 1, cols: 1, ru: 1, cu: 1, leitura: null, elastico: false, at: () => x };
}

/** The value of a view at any position (i, j) of its rows and columns. */
export function valorEm(vw, i, j) {
  return i < vw.ru && j < vw.cu ? vw.at(i, j) : null;
}

/**
 * Whether the views have the same rows and columns. An operator's result
 * over ranges is built only over the rows and columns that hold data, so it
 * fits a size larger than its own when no other view has data beyond it.
 */
export function mesmoTamanho(views) {
  const fixos = views.filter((w) => !w.elastico);
  const ref = fixos.length ? fixos[0] : views[0];
  for (const w of fixos) if (w.rows !== ref.rows || w.cols !== ref.cols) return false;
  for (const w of views) {
    if (!w.elastico || (w.rows === ref.rows && w.cols === ref.cols)) continue;
    if (w.rows > ref.rows || w.cols > ref.cols) return false;
    for (const f of fixos) if (f.ru > w.rows || f.cu > w.cols) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Values of a range read once per recalculation.
//
// Within one recalculation the engine evaluates a formula only after every
// cell it depends on, so a range's values read by a formula registered
// under that range can be kept for every other formula of the same
// recalculation registered under it (stableRangeRead). A formula that reads
// a range it is not registered under (a sum range extended past what was
// written, a range made by a function) reads it directly. The first reading
// of a range in a recalculation is direct too: only a range read twice is
// kept.

const porMotor = new WeakMap();

function leituraComum(v, ru, cu, ctx, coluna) {
  const eng = ctx.eng;
  const gen = typeof eng.stableRangeRead === 'function' ? eng.stableRangeRead(v, ctx) : null;
  if (gen === null) return null;
  const chave = `${v.sheet}|${v.r1}|${v.c1}|${v.r2}|${v.c2}`;
  let c = porMotor.get(eng);
  if (c === undefined || c.gen !== gen) {
    c = { gen, leituras: new Map() };
    porMotor.set(eng, c);
  }
  const l = c.leituras.get(chave);
  if (l === undefined) { c.leituras.set(chave, null); return null; }
  if (l !== null) return l;
  // The values of box position p (i × cu + j) are vals[base + p].
  let vals = coluna;
  let base = v.r1;
  if (vals === null) {
    vals = new Array(ru * cu);
    base = 0;
    for (let i = 0; i < ru; i++) {
      for (let j = 0; j < cu; j++) vals[i * cu + j] = eng.valueAt(v.sheet, v.r1 + i, v.c1 + j);
    }
  }
  const nova = {
    ru, cu, n: ru * cu, vals, base, numeros: null, textos: null, textosNumericos: null, booleanos: null, memo: new Map(), bytesMarcas: 0,
  };
  c.leituras.set(chave, nova);
  return nova;
}

// Positions (i × cu + j) of the values of a kept range, by value, built on
// first use: numbers, texts in lower case, texts by the number they read as,
// booleans.
function agrupar({ vals, base, n }, chaveDe) {
  const m = new Map();
  for (let p = 0; p < n; p++) {
    const k = chaveDe(vals[base + p]);
    if (k === undefined) continue;
    const lista = m.get(k);
    if (lista === undefined) m.set(k, [p]);
    else lista.push(p);
  }
  return m;
}

const SEM = [];

function porNumero(l, n) {
  if (l.numeros === null) l.numeros = agrupar(l, (v) => (typeof v === 'number' ? v : undefined));
  return l.numeros.get(n) ?? SEM;
}

function porTexto(l, t) {
  if (l.textos === null) l.textos = agrupar(l, (v) => (typeof v === 'string' ? v.toLowerCase() : undefined));
  return l.textos.get(t) ?? SEM;
}

function porTextoNumerico(l, n) {
  if (l.textosNumericos === null) {
    l.textosNumericos = agrupar(l, (v) => {
      if (typeof v !== 'string') return undefined;
      const x = textToNumber(v);
      return x === null ? undefined : x;
    });
  }
  return l.textosNumericos.get(n) ?? SEM;
}

function porBooleano(l, b) {
  if (l.booleanos === null) l.booleanos = agrupar(l, (v) => (typeof v === 'boolean' ? v : undefined));
  return l.booleanos.get(b) ?? SEM;
}

function unirOrdenadas(a, b) {
  if (a.length === 0) return b;
  if (b.length === 0) return a;
  const out = [];
  let i = 0;
  let j = 0;
  while (i < a.length && j < b.length) out.push(a[i] < b[j] ? a[i++] : b[j++]);
  while (i < a.length) out.push(a[i++]);
  while (j < b.length) out.push(b[j++]);
  return out;
}

const OPERADORES = ['>=', '<=', '<>', '>', '<', '='];
const PALAVRAS = { TRUE: true, VERDADEIRO: true, FALSE: false, FALSO: false };

/**
 * The positions of a kept range whose value a criterion accepts, in
 * reading order, when the criterion is an equality that the index answers
 * (as makeCriterion reads it: a number, a boolean, or "=" with a number, a
 * logical word or a text without wildcards); otherwise null.
 */
export function posicoesIguais(l, criterio) {
  if (typeof criterio === 'number') return unirOrdenadas(porNumero(l, criterio), porTextoNumerico(l, criterio));
  if (typeof criterio === 'boolean') return porBooleano(l, criterio);
  if (typeof criterio !== 'string') return null;
  let op = '=';
  let operando = criterio;
  for (const o of OPERADORES) {
    if (criterio.startsWith(o)) { op = o; operando = criterio.slice(o.length); break; }
  }
  if (op !== '=' || operando === '') return null;
  const n = textToNumber(operando);
  if (n !== null) return porNumero(l, n);
  const palavra = PALAVRAS[operando.toUpperCase()];
  if (palavra !== undefined) return porBooleano(l, palavra);
  if (/[*?~]/.test(operando)) return null;
  return porTexto(l, operando.toLowerCase());
}

// Marks kept per range for the equalities tested at other ranges' positions,
// up to this many bytes in all.
const LIMITE_MARCAS = 16 * 1024 * 1024;

/**
 * A mark per position of a kept range (1 where an equality criterion
 * accepts the value), kept per criterion, so that the criteria which do not
 * drive a scan are tested by reading a byte; null when the index does not
 * answer the criterion or the range keeps too many marks already.
 */
export function marcasIguais(l, criterio) {
  const chave = 'm' + typeof criterio + ':' + String(criterio);
  let m = l.memo.get(chave);
  if (m !== undefined) return m;
  if (l.bytesMarcas + l.n > LIMITE_MARCAS) return null;
  const ps = posicoesIguais(l, criterio);
  m = null;
  if (ps !== null) {
    m = new Uint8Array(l.n);
    for (let x = 0; x < ps.length; x++) m[ps[x]] = 1;
    l.bytesMarcas += l.n;
  }
  l.memo.set(chave, m);
  return m;
}

/** The positions of a kept range that a predicate accepts, kept per criterion. */
export function posicoesAceitas(l, criterio, pred) {
  const chave = 'p' + typeof criterio + ':' + String(criterio);
  let lista = l.memo.get(chave);
  if (lista === undefined) {
    lista = [];
    const { vals, base, n } = l;
    for (let p = 0; p < n; p++) if (pred(vals[base + p])) lista.push(p);
    l.memo.set(chave, lista);
  }
  return lista;
}
