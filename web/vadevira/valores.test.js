import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  CellError, ERROR_BY_VALUE, RangeRef, ArrayValue, MISSING, isError, errNA, errDivZero,
  registerFunction, registerAlias, getFunction, functionNames,
  toScalar, toNumber, toInteger, toText, valueText, numberText, toBoolean, optNumber, textToNumber,
  compareText, compareValues, makeCriterion, wildcardRegex, rangeView, flattenValues, collectNumbers,
} from './valores.js';
import { dateToSerial } from './formatos.js';

// A small grid standing in for the engine's reading operations.
function grade(celulas, sheet = 0) {
  const mapa = new Map(Object.entries(celulas).map(([k, v]) => [k, v]));
  const chave = (r, c) => `${r},${c}`;
  let maxR = -1;
  for (const k of mapa.keys()) maxR = Math.max(maxR, Number(k.split(',')[0]));
  const eng = {
    valueAt(s, r, c) {
      if (s !== sheet) throw new CellError('REF', '#REF!', 'Planilha inexistente');
      return mapa.has(chave(r, c)) ? mapa.get(chave(r, c)) : null;
    },
    usedRows: () => maxR,
    each(range, visit) {
      for (let r = range.r1; r <= Math.min(range.r2, maxR); r++) {
        for (let c = range.c1; c <= range.c2; c++) {
          const v = mapa.get(chave(r, c));
          if (v !== undefined && v !== null) visit(v, r, c);
        }
      }
    },
  };
  return (r = 0, c = 0) => ({ eng, sheet, r, c });
}

test('os nove erros e sua tabela', () => {
  const valores = ['#DIV/0!', '#N/A', '#NAME?', '#NUM!', '#REF!', '#VALUE!', '#NULL!', '#CYCLE!', '#ERROR!'];
  const tipos = ['DIV_BY_ZERO', 'NA', 'NAME', 'NUM', 'REF', 'VALUE', 'NULL', 'CYCLE', 'ERROR'];
  assert.deepEqual(Object.keys(ERROR_BY_VALUE), valores);
  valores.forEach((v, i) => {
    const e = ERROR_BY_VALUE[v]('motivo');
    assert.ok(isError(e));
    assert.deepEqual([e.type, e.value, e.message], [tipos[i], v, 'motivo']);
  });
  assert.equal(errNA().message, '');
});

test('texto → número', () => {
  const casos = [
    ['1.500', 1500], ['1,5', 1.5], ['1.5', 1.5], ['-2e3', -2000], ['10%', 0.1], ['R$ 12,50', 12.5], ['(3)', -3],
    ['1 1/2', 1.5], ['12:30', 12.5 / 24], ['25/12/2024', dateToSerial(2024, 12, 25)], ['  7  ', 7], ['.5', 0.5],
    ['abc', null], ['', null], ['   ', null], ['VERDADEIRO', null], ['1e999', null],
  ];
  for (const [s, n] of casos) assert.equal(textToNumber(s), n, s);
});

test('número → texto', () => {
  const casos = [
    [1234.5, '1234,5'], [0.1 + 0.2, '0,3'], [1 / 3, '0,333333333333333'], [0.000001, '0,000001'], [0.0000001, '1E-07'],
    [-0.00000025, '-2,5E-07'], [1e15, '1E+15'], [999999999999999, '999999999999999'], [123456789012345678, '1,23456789012346E+17'],
    [0.00000099, '9,9E-07'], [-0.0000025, '-0,0000025'], [0, '0'], [-0, '0'], [Infinity, '#NÚM!'], [1e300, '1E+300'],
    [999999999999999.9, '1E+15'], [-999999999999999.6, '-1E+15'], [123456789012345.67, '123456789012346'],
    [0.000001234567890123456, '0,00000123456789012346'],
  ];
  for (const [x, t] of casos) assert.equal(numberText(x), t, String(x));
});

test('coerções de valores diretos', () => {
  const ctx = grade({})();
  const e = errDivZero();
  const casos = [
    // value, toNumber, toBoolean, valueText (a CellError in a column means "throws that")
    [5, 5, true, '5'], [0, 0, false, '0'], [null, 0, false, ''], [true, 1, true, 'VERDADEIRO'], [false, 0, false, 'FALSO'],
    [' 7 ', 7, '#VALUE!', ' 7 '], ['falso', '#VALUE!', false, 'falso'], ['Verdadeiro', '#VALUE!', true, 'Verdadeiro'],
    ['TRUE', '#VALUE!', true, 'TRUE'], ['abc', '#VALUE!', '#VALUE!', 'abc'], [e, '#DIV/0!', '#DIV/0!', '#DIV/0!'],
    [MISSING, 0, false, ''], [1.5, 1.5, true, '1,5'],
  ];
  const tentar = (f) => { try { return f(); } catch (x) { assert.ok(x instanceof CellError); return x.value; } };
  for (const [v, n, b, t] of casos) {
    assert.deepEqual([tentar(() => toNumber(v, ctx)), tentar(() => toBoolean(v, ctx)), tentar(() => toText(v, ctx))], [n, b, t], String(v));
  }
  assert.throws(() => toNumber('abc', ctx), { message: 'Valor não pode ser convertido em número' });
  assert.throws(() => toBoolean('talvez', ctx), { message: 'Valor não pode ser convertido em lógico' });
  assert.equal(toInteger(-2.7, ctx), -2);
  assert.equal(valueText('a') + valueText(true), 'aVERDADEIRO');
  assert.equal(optNumber(undefined, ctx, 9), 9);
  assert.equal(optNumber(MISSING, ctx, 9), 9);
  assert.equal(optNumber(null, ctx, 9), 9);
  assert.equal(optNumber('2', ctx, 9), 2);
});

test('interseção implícita', () => {
  const g = grade({ '4,0': 'A5', '1,3': 'D2', '0,0': 1 });
  const col = new RangeRef(0, 0, 0, 9, 0);
  assert.equal(toScalar(col, g(4, 7)), 'A5');
  assert.equal(toScalar(col, g(4, 7)), toScalar(new RangeRef(0, 0, 0, 9, 0), { ...g(4, 7), sheet: 5 }));
  assert.throws(() => toScalar(col, g(10, 0)), { value: '#VALUE!', message: 'Intervalo usado onde se espera um valor único' });
  assert.equal(toScalar(new RangeRef(0, 1, 0, 1, 5), g(20, 3)), 'D2');
  assert.throws(() => toScalar(new RangeRef(0, 0, 0, 1, 1), g(0, 0)), { value: '#VALUE!' });
  assert.equal(toScalar(new RangeRef(0, 0, 0, 0, 0), g(50, 50)), 1);
  assert.equal(toNumber(new RangeRef(0, 7, 7, 7, 7), g()), 0);
  assert.throws(() => toScalar(new RangeRef(3, 0, 0, 0, 0), g()), { value: '#REF!' });
  assert.equal(toScalar(new ArrayValue([[7, 8], [9, 10]]), g()), 7);
  assert.equal(toScalar(new ArrayValue([]), g()), null);
});

test('ordem das comparações', () => {
  const casos = [
    [null, '', 0], [null, false, 0], [null, 0, 0], [null, null, 0], [null, 'a', -1], [null, -1, 1],
    [5, '5', -1], ['zzz', false, -1], [true, false, 1], ['abc', 'ABC', 0], ['a', 'á', -1], [2, 10, -1],
    ['2', '10', 1], [1e308, 'a', -1], ['x', true, -1],
  ];
  for (const [a, b, r] of casos) {
    assert.equal(compareValues(a, b), r, `${a} × ${b}`);
    assert.equal(compareValues(b, a), r === 0 ? 0 : -r, `${b} × ${a}`);
  }
  assert.throws(() => compareValues(errNA(), errDivZero()), { value: '#N/A' });
  assert.throws(() => compareValues(1, errDivZero()), { value: '#DIV/0!' });
  assert.equal(compareText('ação', 'acao'), 1);
});

test('critérios', () => {
  const casos = [
    // criterion, values that match, values that do not
    [5, [5, '5'], [6, '6', null, true]],
    ['5', [5], ['5', 6, null]],
    ['<>', [0, false, 'x', true], [null, '']],
    ['=', [null, ''], [0, 'x', false]],
    [null, [null, ''], [0]],
    ['', [null, ''], [0]],
    ['a*', ['Abc', 'a', 'A'], [1, 'ba', null]],
    ['~*', ['*'], ['ab', '']],
    ['<>a*', [1, 'b', null, true], ['Abc', 'a']],
    ['>b', ['c', 'C'], [1, 'a', 'b', null]],
    ['>=10%', [0.1, 0.5], [0.05, '20%', '0,5']],
    ['<>5', ['5', 'x', null, 4], [5]],
    ['>5', [6], ['6', true, null]],
    ['<=1.000', [1000, -3], [1001]],
    ['=verdadeiro', [true], ['verdadeiro', 1]],
    ['<>FALSE', [true, 0, 'FALSE'], [false]],
    ['maçã', ['MAÇÃ'], ['maca']],
    ['?', ['x', 'é'], ['', 'xy']],
    ['a~?', ['a?'], ['ab']],
    ['a~', ['a~'], ['a']],
    [true, [true], [1, 'TRUE']],
    ['>=25/12/2024', [dateToSerial(2024, 12, 25)], [dateToSerial(2024, 12, 24)]],
    ['<', [], [1, 'a', null]],
  ];
  for (const [crit, sim, nao] of casos) {
    const p = makeCriterion(crit);
    for (const v of sim) assert.equal(p(v), true, `${crit} deveria casar com ${JSON.stringify(v)}`);
    for (const v of nao) assert.equal(p(v), false, `${crit} não deveria casar com ${JSON.stringify(v)}`);
  }
  assert.throws(() => makeCriterion(errNA()), { value: '#N/A' });
  assert.ok(wildcardRegex('a.b(c)*').test('A.B(C)xyz'));
  assert.ok(!wildcardRegex('a.b').test('axb'));
  // Every character that means something to a regular expression is literal.
  for (const ch of '\\^$.|?*+()[]{}-/,:=!<>#&\'"') {
    const padrao = `x${ch}y*`;
    const re = wildcardRegex(padrao === 'x*y*' ? 'x~*y*' : padrao === 'x?y*' ? 'x~?y*' : padrao);
    assert.ok(re.test(`x${ch}y fim`), `${ch} casa consigo`);
    assert.ok(!re.test('xzy'), `${ch} não casa com outro caractere`);
  }
  assert.ok(makeCriterion('2024-*')('2024-05-01'));
  assert.ok(makeCriterion('<>[a-z]?')('b1'));
  assert.ok(!makeCriterion('<>[a-z]?')('[A-Z]1'));
});

test('visões de intervalos, matrizes e escalares', () => {
  const g = grade({ '0,0': 1, '0,1': 'x', '1,0': true, '2,1': errNA(), '1,1': null });
  const ctx = g();
  const r = new RangeRef(0, 0, 0, 1048575, 1);
  const vw = rangeView(r, ctx);
  assert.deepEqual([vw.rows, vw.cols, vw.used, vw.at(0, 1), vw.at(5, 0)], [1048576, 2, 3, 'x', null]);
  assert.equal(rangeView(new RangeRef(0, 5, 0, 9, 0), ctx).used, 0);
  const av = rangeView(new ArrayValue([[1, 2], [3, 4]]), ctx);
  assert.deepEqual([av.rows, av.cols, av.used, av.at(1, 1), av.at(2, 0)], [2, 2, 2, 4, null]);
  const sv = rangeView(MISSING, ctx);
  assert.deepEqual([sv.rows, sv.cols, sv.at(0, 0)], [1, 1, null]);

  const small = new RangeRef(0, 0, 0, 1, 1);
  assert.deepEqual(flattenValues(small, ctx), [1, 'x', true]);
  assert.deepEqual(flattenValues(small, ctx, true), [1, 'x', true, null]);
  assert.deepEqual(flattenValues(new ArrayValue([[1, null], [null, 2]]), ctx), [1, 2]);
  assert.deepEqual(flattenValues(new ArrayValue([[1, null]]), ctx, true), [1, null]);
  assert.deepEqual(flattenValues(MISSING, ctx), [null]);
  assert.deepEqual(flattenValues('a', ctx), ['a']);
});

test('números dos argumentos (regra de SOMA)', () => {
  const g = grade({ '0,0': 1, '1,0': 'x', '2,0': true, '3,0': 2.5, '5,1': errNA() });
  const ctx = g();
  const colA = new RangeRef(0, 0, 0, 9, 0);
  assert.deepEqual(collectNumbers([colA], ctx), [1, 2.5]);
  assert.deepEqual(collectNumbers([colA], ctx, { textAsNum: true }), [1, 0, 1, 2.5]);
  assert.deepEqual(collectNumbers([new ArrayValue([[1, 'a', true, null, 3]])], ctx, { textAsNum: true }), [1, 3]);
  assert.deepEqual(collectNumbers([MISSING, null, true, '2', 4], ctx), [1, 2, 4]);
  assert.throws(() => collectNumbers(['abc'], ctx), { value: '#VALUE!', message: 'Texto não numérico' });
  assert.throws(() => collectNumbers([new RangeRef(0, 0, 0, 9, 1)], ctx), { value: '#N/A' });
  assert.throws(() => collectNumbers([new ArrayValue([[1, errDivZero()]])], ctx), { value: '#DIV/0!' });
  assert.throws(() => collectNumbers([1, errNA(), 'abc'], ctx), { value: '#N/A' });
});

test('registro de funções e apelidos', () => {
  const fn = () => 42;
  registerFunction('teste.registro', fn, { min: 1, max: 2, vol: true });
  assert.deepEqual(getFunction('TESTE.REGISTRO'), { fn, min: 1, max: 2, vol: true });
  registerAlias('teste.apelido', 'TESTE.REGISTRO');
  assert.equal(getFunction('TESTE.APELIDO'), getFunction('TESTE.REGISTRO'));
  registerAlias('TESTE.ORFAO', 'NAO.REGISTRADA');
  assert.equal(getFunction('TESTE.ORFAO'), undefined);
  assert.ok(functionNames().includes('TESTE.APELIDO'));
  assert.ok(!functionNames().includes('TESTE.ORFAO'));
});
