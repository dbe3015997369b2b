// Information worksheet functions: IFERROR and IFNA, the IS functions,
// NA, N, T, TYPE, SHEET and SHEETS. The tolerant ones receive an argument's
// error as a value instead of failing.
import {
  RangeRef, ArrayValue, CellError, registerFunction, isError, errNA, errValue, toScalar, toNumber, toText,
} from '../valores.js';
import { scalarOrThrow, omitted } from './coercoes.js';

/** toScalar of a value, with a failing toScalar giving its error as the value. */
function escalarTolerante(v, ctx) {
  try {
    return toScalar(v, ctx);
  } catch (e) {
    if (e instanceof CellError) return e;
    throw e;
  }
}

const ehNA = (v) => isError(v) && v.type === 'NA';

// IFERROR and IFNA: a range or array counts by its single value, but a
// value that is not an error is returned as it came (a range stays a range).
function seErro(teste) {
  return ([v, alternativa], ctx) => {
    const s = v instanceof RangeRef || v instanceof ArrayValue ? escalarTolerante(v, ctx) : v;
    return teste(s) ? alternativa : v;
  };
}

function seEscalar(teste) {
  return ([v], ctx) => teste(escalarTolerante(v, ctx));
}

function paridade(resto) {
  return ([v], ctx) => Math.floor(Math.abs(toNumber(v, ctx))) % 2 === resto;
}

function n([v], ctx) {
  const s = scalarOrThrow(v, ctx);
  if (typeof s === 'number') return s;
  if (typeof s === 'boolean') return s ? 1 : 0;
  return 0;
}

function t([v], ctx) {
  const s = scalarOrThrow(v, ctx);
  return typeof s === 'string' ? s : '';
}

function tipo([v], ctx) {
  if (v instanceof ArrayValue || (v instanceof RangeRef && (v.rows > 1 || v.cols > 1))) return 64;
  const s = escalarTolerante(v, ctx);
  if (isError(s)) return 16;
  if (typeof s === 'string') return 2;
  if (typeof s === 'boolean') return 4;
  return 1;
}

// Positions are those of the engine's sheet order, which follows the order
// in which the sheets were added.
function planilha([v], ctx) {
  const eng = ctx.eng;
  if (omitted(v)) return eng.sheetIndex(ctx.sheet) + 1;
  if (v instanceof RangeRef) return eng.sheetIndex(v.sheet) + 1;
  const id = eng.sheetIdByName(toText(v, ctx));
  if (id === -1) throw errNA('Planilha não encontrada');
  return eng.sheetIndex(id) + 1;
}

function ehFormula([v], ctx) {
  if (!(v instanceof RangeRef)) throw errValue('Referência esperada');
  return ctx.eng.isFormula(v.sheet, v.r1, v.c1);
}

const FUNCOES = [
  { nome: 'IFERROR', min: 2, max: 2, tol: true, calcular: seErro(isError) },
  { nome: 'IFNA', min: 2, max: 2, tol: true, calcular: seErro(ehNA) },
  { nome: 'ISNUMBER', min: 1, max: 1, tol: true, calcular: seEscalar((s) => typeof s === 'number') },
  { nome: 'ISTEXT', min: 1, max: 1, tol: true, calcular: seEscalar((s) => typeof s === 'string') },
  { nome: 'ISNONTEXT', min: 1, max: 1, tol: true, calcular: seEscalar((s) => typeof s !== 'string') },
  { nome: 'ISLOGICAL', min: 1, max: 1, tol: true, calcular: seEscalar((s) => typeof s === 'boolean') },
  { nome: 'ISERROR', min: 1, max: 1, tol: true, calcular: seEscalar(isError) },
  { nome: 'ISERR', min: 1, max: 1, tol: true, calcular: seEscalar((s) => isError(s) && s.type !== 'NA') },
  { nome: 'ISNA', min: 1, max: 1, tol: true, calcular: seEscalar(ehNA) },
  { nome: 'ISBLANK', min: 1, max: 1, tol: true, calcular: seEscalar((s) => s === null || s === undefined) },
  { nome: 'ISEVEN', min: 1, max: 1, tol: true, calcular: paridade(0) },
  { nome: 'ISODD', min: 1, max: 1, tol: true, calcular: paridade(1) },
  { nome: 'ISREF', min: 1, max: 1, tol: true, ref: true, calcular: ([v]) => v instanceof RangeRef },
  { nome: 'ISFORMULA', min: 1, max: 1, ref: true, calcular: ehFormula },
  { nome: 'NA', min: 0, max: 0, calcular: () => { throw errNA(); } },
  { nome: 'N', min: 1, max: 1, calcular: n },
  { nome: 'T', min: 1, max: 1, calcular: t },
  { nome: 'TYPE', min: 1, max: 1, tol: true, calcular: tipo },
  { nome: 'SHEET', min: 0, max: 1, ref: true, calcular: planilha },
  { nome: 'SHEETS', min: 0, max: 1, calcular: (args, ctx) => ctx.eng.sheetCount() },
];

for (const { nome, calcular, ...opcoes } of FUNCOES) registerFunction(nome, calcular, opcoes);
