// Logical worksheet functions: the lazy IF, IFS, SWITCH and CHOOSE, which
// evaluate only the arguments they need; AND, OR, XOR and NOT; TRUE and
// FALSE, the form in which every boolean constant of a formula is written.
import {
  RangeRef, ArrayValue, MISSING, CellError, registerFunction, errNA, errValue, toInteger, toBoolean, compareValues,
} from '../valores.js';
import { scalarOrThrow } from './coercoes.js';
import { LISTA } from './numeros.js';

function se([condicao, entao, senao], ctx) {
  if (toBoolean(condicao(ctx), ctx)) return entao(ctx);
  return senao ? senao(ctx) : false;
}

function ses(args, ctx) {
  if (args.length % 2 === 1) throw errNA('Número de argumentos inválido');
  for (let i = 0; i < args.length; i += 2) {
    if (toBoolean(args[i](ctx), ctx)) return args[i + 1](ctx);
  }
  throw errNA('Nenhuma condição verdadeira');
}

function parametro(args, ctx) {
  const expressao = scalarOrThrow(args[0](ctx), ctx);
  let i = 1;
  for (; i + 1 < args.length; i += 2) {
    if (compareValues(expressao, scalarOrThrow(args[i](ctx), ctx)) === 0) return args[i + 1](ctx);
  }
  if (i < args.length) return args[i](ctx);
  throw errNA('Nenhuma correspondência');
}

function escolher(args, ctx) {
  const indice = toInteger(args[0](ctx), ctx);
  if (indice < 1 || indice >= args.length) throw errValue('Índice inválido');
  return args[indice](ctx);
}

/**
 * The logical values of AND, OR and XOR in reading order: ranges and arrays
 * give their booleans and numbers (texts and empty cells skipped, an error
 * thrown); a value given directly goes through toBoolean. Omitted arguments
 * are skipped.
 */
export function collectLogicals(args, ctx) {
  const out = [];
  const tomar = (x) => {
    if (typeof x === 'boolean') out.push(x);
    else if (typeof x === 'number') out.push(x !== 0);
    else if (x instanceof CellError) throw x;
  };
  for (const a of args) {
    if (a === MISSING) continue;
    if (a instanceof RangeRef) ctx.eng.each(a, tomar);
    else if (a instanceof ArrayValue) for (const linha of a.data) for (const x of linha) tomar(x);
    else out.push(toBoolean(a, ctx));
  }
  if (out.length === 0) throw errValue('Nenhum valor lógico');
  return out;
}

const FUNCOES = [
  { nome: 'IF', min: 2, max: 3, lazy: true, calcular: se },
  { nome: 'IFS', min: 2, lazy: true, calcular: ses },
  { nome: 'SWITCH', min: 3, lazy: true, calcular: parametro },
  { nome: 'CHOOSE', min: 2, lazy: true, calcular: escolher },
  { nome: 'AND', ...LISTA, calcular: (args, ctx) => collectLogicals(args, ctx).every(Boolean) },
  { nome: 'OR', ...LISTA, calcular: (args, ctx) => collectLogicals(args, ctx).some(Boolean) },
  { nome: 'XOR', ...LISTA, calcular: (args, ctx) => collectLogicals(args, ctx).filter(Boolean).length % 2 === 1 },
  { nome: 'NOT', min: 1, max: 1, calcular: ([v], ctx) => !toBoolean(v, ctx) },
  { nome: 'TRUE', min: 0, max: 0, calcular: () => true },
  { nome: 'FALSE', min: 0, max: 0, calcular: () => false },
];

for (const { nome, calcular, ...opcoes } of FUNCOES) registerFunction(nome, calcular, opcoes);
