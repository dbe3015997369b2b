// Conditional counting and summing: the COUNTIF, SUMIF, AVERAGEIF and *IFS
// families, MAXIFS, MINIFS and SUMPRODUCT.
//
// The range arguments are declared as references, so that a single cell
// acts as a one-cell range (COUNTIF(A1, 1), SUMIF(A1:A3, 1, B1)); criteria
// are single values either way.
import {
  RangeRef, CellError, LAST_ROW, LAST_COL, registerFunction, toScalar, makeCriterion, round15,
  errNA, errValue, errDivZero,
} from '../valores.js';
import { requireRange, gridView, valorEm, mesmoTamanho, posicoesIguais, posicoesAceitas, marcasIguais } from './intervalos.js';
import { finiteOrNum } from './matematica.js';

const MSG_TAMANHOS = 'Intervalos de tamanhos diferentes';

/** The (range, criterion) pairs of the arguments from `desde` on. */
export function criteriaPairs(args, desde, ctx) {
  if ((args.length - desde) % 2 !== 0) throw errNA('Número de argumentos inválido');
  const pares = [];
  for (let k = desde; k < args.length; k += 2) {
    pares.push({ intervalo: requireRange(args[k]), criterio: toScalar(args[k + 1], ctx) });
  }
  return pares;
}

/**
 * Visits, in reading order, the positions (i, j) where every criterion
 * accepts the value of its range; `valores` (or null) is the range whose
 * values the caller reads there, which takes part in the size check. Error
 * values in the ranges are values like any other, which only the "<>"
 * kinds of criterion accept. Only the rows and columns that hold data are
 * visited; the positions beyond them are empty in every range, and their
 * number is returned when every criterion accepts an empty cell (so that
 * COUNTIF(A1:A10, "") counts the empty rows below the data too).
 */
export function scanCriteria(valores, pares, ctx, visit) {
  const alvos = pares.map((p) => gridView(p.intervalo, ctx));
  const todas = valores ? [valores, ...alvos] : alvos;
  if (!mesmoTamanho(todas)) throw errValue(MSG_TAMANHOS);
  const preds = pares.map((p) => makeCriterion(p.criterio));
  const ref = todas.find((w) => !w.elastico) ?? todas[0];
  let U = 0;
  let C = 0;
  for (const w of todas) { if (w.ru > U) U = w.ru; if (w.cu > C) C = w.cu; }
  U = Math.min(U, ref.rows);
  C = Math.min(C, ref.cols);
  const n = preds.length;

  // A range read once for the whole recalculation drives the scan with the
  // positions its criterion accepts: from the index of its values for an
  // equality, the shortest such list first; the other criteria are tested
  // only there.
  let guia = -1;
  let lista = null;
  for (let k = 0; k < n; k++) {
    const l = alvos[k].leitura;
    if (l === null) continue;
    const ps = posicoesIguais(l, pares[k].criterio);
    if (ps !== null && (lista === null || ps.length < lista.length)) { guia = k; lista = ps; }
  }
  if (lista === null) {
    for (let k = 0; k < n; k++) {
      const l = alvos[k].leitura;
      if (l !== null && !preds[k](null)) { guia = k; lista = posicoesAceitas(l, pares[k].criterio, preds[k]); break; }
    }
  }
  if (lista !== null) {
    // The other criteria: marks of a kept range where its index answers
    // them, else the predicate on the value.
    const marcas = alvos.map((w, k) => (k !== guia && w.leitura !== null ? marcasIguais(w.leitura, pares[k].criterio) : null));
    const cu = alvos[guia].cu;
    for (let x = 0; x < lista.length; x++) {
      const p = lista[x];
      const i = cu === 1 ? p : Math.floor(p / cu);
      const j = cu === 1 ? 0 : p - i * cu;
      let ok = true;
      for (let k = 0; k < n && ok; k++) {
        if (k === guia) continue;
        const m = marcas[k];
        if (m === null) ok = preds[k](valorEm(alvos[k], i, j));
        else { const w = alvos[k]; ok = i < w.ru && j < w.cu && m[i * w.cu + j] === 1; }
      }
      if (ok) visit(i, j);
    }
  } else {
    for (let i = 0; i < U; i++) {
      for (let j = 0; j < C; j++) {
        let ok = true;
        for (let k = 0; k < n && ok; k++) ok = preds[k](valorEm(alvos[k], i, j));
        if (ok) visit(i, j);
      }
    }
  }
  for (const p of preds) if (!p(null)) return 0;
  return ref.rows * ref.cols - U * C;
}

// The view of a value range (SUMIF's sum range, AVERAGEIF's average range)
// read from its top-left cell over the rows and columns of the criteria
// range, whatever its own size; an array is empty outside its data.
function vistaDoCanto(v, rows, cols, ctx) {
  const alvo = v instanceof RangeRef
    ? new RangeRef(v.sheet, v.r1, v.c1, Math.min(LAST_ROW, v.r1 + rows - 1), Math.min(LAST_COL, v.c1 + cols - 1))
    : v;
  const w = gridView(alvo, ctx);
  return { ...w, rows, cols, ru: Math.min(w.ru, rows), cu: Math.min(w.cu, cols), elastico: false };
}

// Reads the numbers of `valores` at the matching positions; an error there is thrown.
function numerosOnde(valores, pares, ctx, usar) {
  scanCriteria(valores, pares, ctx, (i, j) => {
    const v = valorEm(valores, i, j);
    if (typeof v === 'number') usar(v);
    else if (v instanceof CellError) throw v;
  });
}

// SUMIF and AVERAGEIF: (range, criterion, [value range = range]).
function umCriterio(args, ctx) {
  const intervalo = requireRange(args[0]);
  const criterio = toScalar(args[1], ctx);
  const fonte = args.length > 2 ? requireRange(args[2]) : intervalo;
  const rows = intervalo.rows;
  const cols = intervalo.cols;
  return { valores: vistaDoCanto(fonte, rows, cols, ctx), pares: [{ intervalo, criterio }] };
}

// The *IFS functions: (value range, range1, criterion1, …).
function variosCriterios(args, ctx) {
  const fonte = requireRange(args[0]);
  const pares = criteriaPairs(args, 1, ctx);
  return { valores: gridView(fonte, ctx), pares };
}

function somar({ valores, pares }, ctx) {
  let s = 0;
  numerosOnde(valores, pares, ctx, (v) => { s += v; });
  return finiteOrNum(round15(s));
}

function media({ valores, pares }, ctx) {
  let s = 0;
  let n = 0;
  numerosOnde(valores, pares, ctx, (v) => { s += v; n++; });
  if (n === 0) throw errDivZero();
  return finiteOrNum(s / n);
}

function extremo({ valores, pares }, ctx, maior) {
  let m = null;
  numerosOnde(valores, pares, ctx, (v) => { if (m === null || (maior ? v > m : v < m)) m = v; });
  return m === null ? 0 : m;
}

function contar(pares, ctx) {
  let n = 0;
  const alem = scanCriteria(null, pares, ctx, () => { n++; });
  return n + alem;
}

const COMO_REF = { ref: true };

registerFunction('COUNTIF', (args, ctx) => {
  const intervalo = requireRange(args[0]);
  return contar([{ intervalo, criterio: toScalar(args[1], ctx) }], ctx);
}, { min: 2, max: 2, ...COMO_REF });
registerFunction('COUNTIFS', (args, ctx) => contar(criteriaPairs(args, 0, ctx), ctx), { min: 2, ...COMO_REF });
registerFunction('SUMIF', (args, ctx) => somar(umCriterio(args, ctx), ctx), { min: 2, max: 3, ...COMO_REF });
registerFunction('SUMIFS', (args, ctx) => somar(variosCriterios(args, ctx), ctx), { min: 3, ...COMO_REF });
registerFunction('AVERAGEIF', (args, ctx) => media(umCriterio(args, ctx), ctx), { min: 2, max: 3, ...COMO_REF });
registerFunction('AVERAGEIFS', (args, ctx) => media(variosCriterios(args, ctx), ctx), { min: 3, ...COMO_REF });
registerFunction('MAXIFS', (args, ctx) => extremo(variosCriterios(args, ctx), ctx, true), { min: 3, ...COMO_REF });
registerFunction('MINIFS', (args, ctx) => extremo(variosCriterios(args, ctx), ctx, false), { min: 3, ...COMO_REF });

registerFunction('SUMPRODUCT', (args, ctx) => {
  const vistas = args.map((a) => gridView(a, ctx));
  if (!mesmoTamanho(vistas)) throw errValue('Matrizes de tamanhos diferentes');
  let U = 0;
  let C = 0;
  for (const w of vistas) { if (w.ru > U) U = w.ru; if (w.cu > C) C = w.cu; }
  const ref = vistas.find((w) => !w.elastico) ?? vistas[0];
  U = Math.min(U, ref.rows);
  C = Math.min(C, ref.cols);
  let s = 0;
  for (let i = 0; i < U; i++) {
    for (let j = 0; j < C; j++) {
      let p = 1;
      for (const w of vistas) {
        const v = valorEm(w, i, j);
        if (typeof v === 'number') p *= v;
        else if (v instanceof CellError) throw v;
        else p = 0;
      }
      s += p;
    }
  }
  return finiteOrNum(round15(s));
}, { min: 1 });
