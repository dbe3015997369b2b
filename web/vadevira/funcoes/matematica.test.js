import { test } from 'node:test';
import assert from 'node:assert/strict';
import { planilha, conferirTabela } from './planilha-de-teste.js';
import { roundDecimal, roundDirected } from './matematica.js';
import { getFunction } from '../valores.js';

test('funções de um argumento: valores e domínios', () => {
  const p = planilha([['=1/0']]);
  conferirTabela(assert, p, [
    ['=ABS(-2.5)', 2.5], ['=SIGN(-3)', -1], ['=SIGN(0)', 0], ['=SIGN(0.001)', 1],
    ['=INT(-2.5)', -3], ['=INT(2.9)', 2], ['=EXP(1)', Math.E], ['=LN(EXP(2))', 2],
    ['=SQRT(16)', 4], ['=SQRTPI(1)', Math.sqrt(Math.PI)], ['=DEGREES(PI())', 180], ['=RADIANS(180)', Math.PI],
    ['=ACOT(1)', Math.PI / 4], ['=ACOT(0)', Math.PI / 2], ['=ACOTH(3)', 0.5 * Math.log(2)],
    ['=COT(1)', 1 / Math.tan(1)], ['=CSC(1)', 1 / Math.sin(1)], ['=SEC(0)', 1], ['=SECH(0)', 1],
    ['=ASIN(1)', Math.PI / 2], ['=ACOS(-1)', Math.PI], ['=ACOSH(1)', 0], ['=ATANH(0.5)', Math.atanh(0.5)],
    ['=LOG10(1000)', 3], ['=LOG(1000)', 3], ['=LOG(8,2)', 3], ['=LOG(81,3)', 4],
    // Domains: #NUM! where the function is not defined.
    ['=ASIN(1.5)', '#NUM!'], ['=ACOS(-1.01)', '#NUM!'], ['=ACOSH(0.5)', '#NUM!'], ['=ATANH(1)', '#NUM!'],
    ['=ACOTH(1)', '#NUM!'], ['=ACOTH(-0.5)', '#NUM!'], ['=COT(0)', '#NUM!'], ['=COTH(0)', '#NUM!'],
    ['=CSC(0)', '#NUM!'], ['=CSCH(0)', '#NUM!'], ['=LN(0)', '#NUM!'], ['=LOG10(-1)', '#NUM!'],
    ['=SQRT(-1)', '#NUM!'], ['=SQRTPI(-1)', '#NUM!'], ['=EXP(1000)', '#NUM!'], ['=COSH(1000)', '#NUM!'],
    ['=LOG(10,1)', '#NUM!'], ['=LOG(10,0)', '#NUM!'], ['=LOG(0,10)', '#NUM!'],
    // Coercions: texts that read as numbers, booleans, and the first failing argument.
    ['=ABS("-3")', 3], ['=ABS(TRUE)', 1], ['=ABS("1,5")', 1.5], ['=ABS("x")', '#VALUE!'], ['=ABS(A1)', '#DIV/0!'],
    ['=ATAN2(1,1)', Math.PI / 4], ['=ATAN2(-1,0)', Math.PI], ['=ATAN2(0,0)', '#DIV/0!'], ['=ATAN2("a",A1)', '#VALUE!'], ['=ATAN2(A1,"a")', '#DIV/0!'],
  ], 1e-15);
});

test('potência, resto e quociente', () => {
  const p = planilha([['=1/0']]);
  conferirTabela(assert, p, [
    ['=POWER(2,10)', 1024], ['=POWER(0,0)', '#NUM!'], ['=POWER(0,-1)', '#DIV/0!'], ['=POWER(-8,1/3)', '#NUM!'],
    ['=POWER(10,400)', '#NUM!'], ['=MOD(-3,2)', 1], ['=MOD(3,-2)', -1], ['=MOD(7,3)', 1], ['=MOD(1,0)', '#DIV/0!'],
    ['=QUOTIENT(-7,2)', -3], ['=QUOTIENT(7,2)', 3], ['=QUOTIENT(1,0)', '#DIV/0!'],
    // The divisor is converted first: its error wins.
    ['=QUOTIENT("a",A1)', '#DIV/0!'], ['=MOD("a",A1)', '#VALUE!'],
  ], 0);
});

test('arredondamentos a dígitos', () => {
  const p = planilha();
  conferirTabela(assert, p, [
    ['=ROUND(2.675,2)', 2.68], ['=ROUND(-0.5,0)', -1], ['=ROUND(-2.5,0)', -3], ['=ROUND(1234.5678,-2)', 1200],
    ['=ROUND(1.005,2)', 1.01], ['=ROUND(0.285,2)', 0.29], ['=ROUND(1.45,1)', 1.5], ['=ROUND(2.5,0)', 3],
    ['=ROUND(5,-1)', 10], ['=ROUND(4.9,-1)', 0], ['=ROUND(123.456,1.9)', 123.5], ['=ROUND(1E+300,2)', 1e300],
    ['=ROUND(1.5E-7,7)', 2e-7], ['=ROUND(0.1+0.2,15)', 0.3], ['=ROUND(12345.6,-20)', 0],
    ['=ROUNDDOWN(-2.7,0)', -2], ['=ROUNDUP(-2.1,0)', -3], ['=ROUNDUP(0.1+0.2,1)', 0.3], ['=ROUNDUP(1.0001,2)', 1.01],
    ['=ROUNDDOWN(3.999,2)', 3.99], ['=ROUNDUP(1234,-2)', 1300], ['=TRUNC(8.9)', 8], ['=TRUNC(-8.9)', -8],
    ['=TRUNC(3.14159,3)', 3.141], ['=TRUNC(-0.4)', 0],
  ], 0);
  assert.equal(p.valor('=1/ROUND(-0.4,0)'), '#DIV/0!', 'nenhum zero negativo escapa');
  assert.equal(roundDirected(Infinity, 2, true), Infinity);
  // Every three-decimal number rounds at two digits as its decimal text says
  // (halves away from zero), whatever its binary value is.
  const texto = (inteiro, casas) => `${Math.floor(inteiro / 10 ** casas)}.${String(inteiro % 10 ** casas).padStart(casas, '0')}`;
  for (let n = 0; n < 20000; n++) {
    const x = Number(texto(n, 3));
    const esperado = Number(texto(Math.floor((n + 5) / 10), 2));
    assert.equal(roundDecimal(x, 2), esperado, texto(n, 3));
    assert.equal(roundDecimal(-x, 2) + 0, -esperado + 0, '-' + texto(n, 3));
  }
});

test('múltiplos: CEILING, FLOOR e suas formas, MROUND, EVEN e ODD', () => {
  const p = planilha();
  conferirTabela(assert, p, [
    ['=CEILING(2.5,1)', 3], ['=CEILING(-2.5,1)', -2], ['=CEILING(-2.5,-1)', -2], ['=CEILING(2.5,-1)', '#NUM!'],
    ['=CEILING(0,-1)', 0], ['=CEILING(5,0)', 0], ['=CEILING(0.3,0.1)', 3 * 0.1], ['=CEILING(4.2,0.5)', 4.5],
    ['=FLOOR(-2.5,1)', -3], ['=FLOOR(2.5,0)', '#DIV/0!'], ['=FLOOR(2.5,-1)', '#NUM!'], ['=FLOOR(2.5,1)', 2],
    ['=FLOOR(-2.5,-1)', -2], ['=FLOOR(-2.5,-2)', -2], ['=FLOOR(-5,-2)', -4], ['=FLOOR(-2.5,2)', -4], ['=FLOOR(0.3,0.1)', 3 * 0.1],
    ['=CEILING.MATH(-2.5,1,1)', -3], ['=CEILING.MATH(-2.5)', -2], ['=CEILING.MATH(2.1)', 3], ['=CEILING.MATH(5,0)', 0],
    ['=CEILING.MATH(6.7,-2)', 8], ['=FLOOR.MATH(-2.5,1,1)', -2], ['=FLOOR.MATH(-2.5)', -3], ['=FLOOR.MATH(2.9)', 2],
    ['=CEILING.PRECISE(-4.1,-2)', -4], ['=CEILING.PRECISE(4.1)', 5], ['=FLOOR.PRECISE(-4.1,2)', -6], ['=FLOOR.PRECISE(4.1,0)', 0],
    ['=MROUND(10,3)', 9], ['=MROUND(-10,-3)', -9], ['=MROUND(1.3,0.2)', 1.4000000000000001], ['=MROUND(5,-2)', '#NUM!'],
    ['=MROUND(5,0)', 0], ['=EVEN(1.5)', 2], ['=EVEN(-1)', -2], ['=EVEN(0)', 0], ['=EVEN(2)', 2],
    ['=ODD(0)', 1], ['=ODD(2)', 3], ['=ODD(-1.5)', -3], ['=ODD(1)', 1],
  ], 0);
});

test('fatoriais, combinações, MDC e MMC', () => {
  const p = planilha([[12, 18, 'x', true], [-4]]);
  conferirTabela(assert, p, [
    ['=FACT(5)', 120], ['=FACT(5.9)', 120], ['=FACT(0)', 1], ['=FACT(-1)', '#NUM!'], ['=FACT(171)', '#NUM!'],
    ['=FACTDOUBLE(7)', 105], ['=FACTDOUBLE(8)', 384], ['=FACTDOUBLE(0)', 1], ['=FACTDOUBLE(-1)', 1], ['=FACTDOUBLE(-2)', '#NUM!'],
    ['=COMBIN(5,2)', 10], ['=COMBIN(5.9,2.9)', 10], ['=COMBIN(60,30)', 118264581564861424], ['=COMBIN(3,4)', '#NUM!'],
    ['=COMBIN(-1,0)', '#NUM!'], ['=COMBIN(2000,1000)', '#NUM!'],
    ['=GCD(A1:D1)', 6], ['=GCD(12.7,18)', 6], ['=GCD(0)', 0], ['=GCD(A1:B2)', '#NUM!'], ['=GCD("x")', '#VALUE!'],
    ['=LCM(A1:B1)', 36], ['=LCM(4,6,0)', 0], ['=LCM(3)', 3], ['=LCM(-3,0)', '#NUM!'],
  ], 0);
  const fact170 = p.valor('=FACT(170)');
  assert.ok(Number.isFinite(fact170) && fact170 > 7e306);
});

test('somas e produtos', () => {
  const p = planilha([[0.1, '5', true], [0.2, null, 'x'], [1e20, -1e20, 3]]);
  conferirTabela(assert, p, [
    ['=SUM(0.1,0.2)', 0.3], ['=SUM(A1:A2)', 0.3], ['=SUM(A1:C1)', 0.1], ['=SUM("5",TRUE)', 6], ['=SUM("x")', '#VALUE!'],
    ['=SUM(A1,,A2)', 0.3], ['=SUMSQ(0.1,0.2)', 0.1 * 0.1 + 0.2 * 0.2], ['=SUMSQ(A1:C1,2)', 4.01],
    ['=PRODUCT(A1:C2)', 0.1 * 0.2], ['=PRODUCT(C2:C2)', 0], ['=PRODUCT(C2)', 0], ['=PRODUCT(2,"3")', 6], ['=PRODUCT(1E+200,1E+200)', '#NUM!'],
  ], 0);
  assert.notEqual(p.valor('=SUMSQ(0.1,0.2)'), 0.05, 'SUMSQ não é arredondada');
});

test('números romanos e aleatórios', () => {
  const p = planilha([['mcmxcix']]);
  conferirTabela(assert, p, [
    ['=ROMAN(1999)', 'MCMXCIX'], ['=ROMAN(0)', ''], ['=ROMAN(3999)', 'MMMCMXCIX'], ['=ROMAN(4.9)', 'IV'], ['=ROMAN(4000)', '#VALUE!'],
    ['=ROMAN(-1)', '#VALUE!'], ['=ROMAN(499,3)', 'CDXCIX'], ['=ARABIC("MCMXCIX")', 1999], ['=ARABIC(A1)', 1999],
    ['=ARABIC(" xiv ")', 14], ['=ARABIC("")', 0], ['=ARABIC("IIII")', 4], ['=ARABIC("IC")', 99], ['=ARABIC("ABC")', '#VALUE!'],
  ], 0);
  for (let i = 0; i < 50; i++) {
    const r = p.valor('=RAND()');
    assert.ok(r >= 0 && r < 1);
    const n = p.valor('=RANDBETWEEN(1.2,3.8)');
    assert.ok([2, 3].includes(n), String(n));
  }
  assert.equal(p.valor('=RANDBETWEEN(3.5,3.6)'), '#NUM!');
  assert.ok(getFunction('RAND').vol && getFunction('RANDBETWEEN').vol);
});

test('contagem errada de argumentos', () => {
  const p = planilha();
  for (const f of ['=PI(1)', '=ABS()', '=ABS(1,2)', '=ROUND(1)', '=LOG(1,2,3)', '=CEILING.MATH(1,2,3,4)', '=ROMAN(1,2,3)']) {
    assert.deepEqual(p.erro(f), ['#N/A', 'Wrong number of arguments.'], f);
  }
});
