import { test } from 'node:test';
import assert from 'node:assert/strict';
import { RangeRef, rangeView, errNA } from '../valores.js';
import { columnVector, rowVector, findExact, findApprox, xsearch } from './busca.js';

function mulberry32(semente) {
  let a = semente;
  return () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// A stand-in for the engine's reading operations over one sheet: `celulas`
// maps "r,c" to a value; `formulas` lists the keys of cells holding a
// formula. With `indexar` the engine reports a recalculation number, which
// lets the searches keep an index; without it they always scan.
function motor(celulas, formulas, indexar) {
  const eng = {
    leituras: 0,
    valueAt: (s, r, c) => { eng.leituras++; return celulas.get(`${r},${c}`) ?? null; },
    usedRows: () => { let m = -1; for (const k of celulas.keys()) m = Math.max(m, Number(k.split(',')[0])); return m; },
    isFormula: (s, r, c) => formulas.has(`${r},${c}`),
  };
  if (indexar) eng.geracao = 1;
  return eng;
}

const TEXTOS = ['a', 'A', 'b', 'Maçã', 'maçã', 'maca', 'zeta', '', 'b*', '10'];

function valorAleatorio(rnd) {
  const x = rnd();
  if (x < 0.45) return Math.floor(rnd() * 20) / 2;
  if (x < 0.75) return TEXTOS[Math.floor(rnd() * TEXTOS.length)];
  if (x < 0.82) return rnd() < 0.5;
  if (x < 0.9) return null;
  return errNA();
}

// Every search, in every mode, over an indexed and a scanned reading of the
// same cells, for lookup values of every kind.
function conferirBuscas(celulas, formulas, ref, horizontal, rotulo) {
  const ctxIndice = { eng: motor(celulas, formulas, true), sheet: 0, r: 0, c: 0 };
  const ctxScan = { eng: motor(celulas, formulas, false), sheet: 0, r: 0, c: 0 };
  const vetorDe = (ctx) => {
    const vista = rangeView(ref, ctx);
    return horizontal ? rowVector(ref, vista, 0) : columnVector(ref, vista, 0);
  };
  const vetores = new Map([[ctxIndice, vetorDe(ctxIndice)], [ctxScan, vetorDe(ctxScan)]]);
  const vetor = (ctx) => vetores.get(ctx);
  const valores = [null, true, false, 'a*', 'M?ÇÃ', ...TEXTOS];
  for (let i = -2; i <= 21; i++) valores.push(i / 2, i / 2 + 0.25);
  // Twice: the first search of a vector scans, the next ones use the index.
  for (let volta = 0; volta < 2; volta++) {
    for (const x of valores) {
      const buscas = [
        ['exato', (v, ctx) => findExact(v, x, ctx, { curingas: true })],
        ['exato reverso', (v, ctx) => findExact(v, x, ctx, { reverso: true })],
        ['aproximado', (v, ctx) => findApprox(v, x, ctx)],
        ['aproximado descendente', (v, ctx) => findApprox(v, x, ctx, true)],
      ];
      for (const modo of [-1, 1]) for (const reverso of [false, true]) buscas.push([`x ${modo} ${reverso}`, (v, ctx) => xsearch(v, x, ctx, modo, reverso)]);
      for (const [nome, buscar] of buscas) {
        assert.equal(buscar(vetor(ctxIndice), ctxIndice), buscar(vetor(ctxScan), ctxScan), `${rotulo}: ${nome} de ${JSON.stringify(x)}`);
      }
    }
  }
  return ctxIndice;
}

test('com índice, as buscas dão o que dá a varredura, em dados ordenados ou não', () => {
  const rnd = mulberry32(30);
  for (let rodada = 0; rodada < 12; rodada++) {
    const n = 64 + Math.floor(rnd() * 200);
    const celulas = new Map();
    const formulas = new Set();
    const horizontal = rodada % 3 === 2;
    let valores = Array.from({ length: n }, () => valorAleatorio(rnd));
    // Some vectors sorted within each kind, as approximate lookups expect.
    if (rodada % 2 === 1) {
      const numeros = valores.filter((v) => typeof v === 'number').sort((a, b) => a - b);
      valores = valores.map((v) => (typeof v === 'number' ? numeros.shift() : v));
    }
    valores.forEach((v, k) => {
      const chave = horizontal ? `0,${k}` : `${k},0`;
      if (v !== null) celulas.set(chave, v);
      if (rnd() < 0.1) formulas.add(chave);
    });
    const ref = horizontal ? new RangeRef(0, 0, 0, 0, n - 1) : new RangeRef(0, 0, 0, n + 20, 0);
    conferirBuscas(celulas, formulas, ref, horizontal, `rodada ${rodada}`);
  }
});

test('células com fórmula são lidas de novo a cada busca; dados novos pedem índice novo', () => {
  const celulas = new Map();
  const formulas = new Set(['70,0', '5,0']);
  for (let k = 0; k < 100; k++) celulas.set(`${k},0`, k * 2);
  const ref = new RangeRef(0, 0, 0, 99, 0);
  const ctx = conferirBuscas(celulas, formulas, ref, false, 'antes');
  const vetor = () => columnVector(ref, rangeView(ref, ctx), 0);
  assert.equal(findExact(vetor(), 141, ctx), -1);
  // Within the same recalculation a formula cell takes a new value.
  celulas.set('70,0', 141);
  celulas.set('5,0', 'x');
  assert.equal(findExact(vetor(), 141, ctx), 70);
  assert.equal(findExact(vetor(), 'X', ctx), 5);
  assert.equal(findApprox(vetor(), 141, ctx), 70);
  assert.equal(xsearch(vetor(), 140, ctx, 1, false), 70);
  // A cell holding a value changes only between recalculations.
  celulas.set('20,0', 1000);
  ctx.eng.geracao++;
  assert.equal(findExact(vetor(), 1000, ctx), 20);
  assert.equal(findExact(vetor(), 1000, ctx), 20);
});

test('muitas buscas nas mesmas células as leem uma vez', () => {
  const celulas = new Map();
  for (let k = 0; k < 10000; k++) celulas.set(`${k},0`, k % 2 ? `t${k}` : k);
  const ctx = { eng: motor(celulas, new Set(), true), sheet: 0, r: 0, c: 0 };
  const ref = new RangeRef(0, 0, 0, 9999, 0);
  const vetor = columnVector(ref, rangeView(ref, ctx), 0);
  for (let i = 0; i < 1000; i++) {
    assert.equal(findExact(vetor, i * 10, ctx), i * 10);
    assert.equal(findApprox(vetor, i * 10 + 1, ctx), i * 10);
    assert.equal(xsearch(vetor, `T${i * 10 + 1}`, ctx, 0, true), i * 10 + 1);
  }
  assert.ok(ctx.eng.leituras < 3 * 10000, `${ctx.eng.leituras} leituras`);
});
