import { test } from 'node:test';
import assert from 'node:assert/strict';
import { livro, conferir, perto } from './testes/livro.js';
import { dateToSerial } from '../formatos.js';

// A1:A6 a cash flow; B1:B5 the flows of XNPV/XIRR with their dates in C1:C5;
// D1:D4 a flow with a text and an empty cell; E1 an error.
const dados = () => livro({
  A1: -70000, A2: 12000, A3: 15000, A4: 18000, A5: 21000, A6: 26000,
  B1: -10000, B2: 2750, B3: 4250, B4: 3250, B5: 2750,
  C1: dateToSerial(2008, 1, 1), C2: dateToSerial(2008, 3, 1), C3: dateToSerial(2008, 10, 30), C4: dateToSerial(2009, 2, 15), C5: dateToSerial(2009, 4, 1),
  D1: -100, D2: 'x', D4: 121, E1: '=1/0', F1: 100, F2: 200,
});

// Expected values: the worked examples published for these functions (to
// their printed digits), the results stated for this library, and identities.
test('pagamentos, valores presente e futuro, períodos e taxa', () => {
  conferir(assert, dados(), [
    ['=PMT(0,10,1000)', -100], ['=PMT(0.08/12,10,10000)', perto(-1037.03, 2)], ['=PMT(0.08/12,10,10000,0,1)', perto(-1030.16, 2)],
    ['=PMT(0.1,0,1000)', ['#NUM!', 'Número de períodos igual a zero']], ['=PMT(0.06/12,18*12,0,50000)', perto(-129.08, 2)],
    ['=PMT(0.1,5,1000,0,7)=PMT(0.1,5,1000,0,1)', true],
    ['=FV(0.06/12,10,-200,-500,1)', perto(2581.40, 2)], ['=FV(0,10,-100)', 1000], ['=FV(0.12/12,12,-1000)', perto(12682.50, 2)],
    ['=PV(0.08/12,12*20,500,,0)', perto(-59777.15, 2)], ['=PV(0,10,-100,-50)', 1050],
    ['=NPER(0.12/12,-100,-1000,10000,1)', perto(59.6738657, 7)], ['=NPER(0.12/12,-100,-1000)', perto(-9.57859404, 8)],
    ['=NPER(0,-100,1000)', 10], ['=NPER(0,0,1000)', '#NUM!'], ['=NPER(0.1,-100,1000)', '#NUM!'], ['=NPER(0.1,-50,1000)', ['#NUM!', 'Sem número de períodos para estes valores']],
    ['=RATE(12,-100,1000)', perto(0.0292, 4)], ['=RATE(4*12,-200,8000)', perto(0.0077, 4)],
    ['=RATE(10,100,1000)', ['#NUM!', 'RATE não convergiu']], ['=RATE(12,-100,1000,0,0,0.5)', perto(0.0292285, 7)],
    ['=IPMT(0.1/12,1,36,8000)', perto(-66.67, 2)], ['=IPMT(0.1,3,3,8000)', perto(-292.45, 2)],
    ['=IPMT(0.1,1,3,8000,0,1)', 0], ['=IPMT(0.1,0,3,8000)', ['#NUM!', 'Período fora do prazo']], ['=IPMT(0.1,4,3,8000)', '#NUM!'],
    ['=PPMT(0.1/12,1,2*12,2000)', perto(-75.62, 2)], ['=PPMT(0.08,10,10,200000)', perto(-27598.05, 2)],
    ['=PPMT(0.1,2,3,8000)+IPMT(0.1,2,3,8000)-PMT(0.1,3,8000)', perto(0, 9)],
    ['=ISPMT(0.1/12,1,36,8000000)', perto(-64814.81, 2)], ['=ISPMT(0.1,1,0,8000)', '#NUM!'],
  ]);
});

test('somas acumuladas de juros e de amortização', () => {
  conferir(assert, dados(), [
    ['=CUMIPMT(0.09/12,30*12,125000,13,24,0)', perto(-11135.23213, 5)], ['=CUMIPMT(0.09/12,30*12,125000,1,1,0)', -937.5],
    ['=CUMPRINC(0.09/12,30*12,125000,13,24,0)', perto(-934.1071234, 7)], ['=CUMPRINC(0.09/12,30*12,125000,1,1,0)', perto(-68.27827118, 8)],
    ['=CUMIPMT(0.09/12,30*12,125000,1,1,1)', 0], ['=CUMPRINC(0.09/12,30*12,125000,1,1,1)=PMT(0.09/12,30*12,125000,0,1)', true],
    ['=CUMPRINC(0.09/12,30*12,125000,1,360,0)', -125000], ['=CUMPRINC(0.09/12,30*12,125000,1,360,1)', -125000],
    ['=CUMIPMT(0.09/12,30*12,125000,1,360,0)-(360*PMT(0.09/12,30*12,125000)+125000)', perto(0, 6)],
    ['=CUMIPMT(0,360,125000,1,1,0)', '#NUM!'], ['=CUMIPMT(0.01,360,-1,1,1,0)', '#NUM!'], ['=CUMIPMT(0.01,360,1,2,1,0)', '#NUM!'],
    ['=CUMIPMT(0.01,360,1,1,361,0)', '#NUM!'], ['=CUMIPMT(0.01,360,1,0,1,0)', '#NUM!'],
  ]);
});

test('prazos enormes não são percorridos período a período', () => {
  conferir(assert, dados(), [
    ['=CUMPRINC(1E-9,3E+9,1000,1,3E+9,0)', perto(-1000, 3)], ['=CUMPRINC(1E-9,3E+9,1000,1,3E+9,1)', perto(-1000, 3)],
    ['=CUMPRINC(1E-9,3E+9,1000,1,1,0)=PPMT(1E-9,1,3E+9,1000)', true],
    ['=DDB(2400,300,3E+9,2E+9)', 2400 * (1 - 2 / 3e9) ** (2e9 - 1) * (2 / 3e9)], ['=DDB(2400,300,3E+12,3E+12)', 0],
    ['=DDB(2400,300,3E+6,2E+6)', perto(2400 * (1 - 2 / 3e6) ** (2e6 - 1) * (2 / 3e6), 12)],
  ]);
});

test('fluxos de caixa: NPV, IRR, MIRR, XNPV e XIRR', () => {
  conferir(assert, dados(), [
    ['=NPV(0.1,-10000,3000,4200,6800)', perto(1188.44, 2)], ['=NPV(0.08,{8000,9200,10000,12000,14500})-40000', perto(1922.06, 2)],
    ['=NPV(0.1,D1:D4)', 100 / 11], ['=NPV(0.1,D1:D4,E1)', '#DIV/0!'], ['=NPV(0.1,"x")', '#VALUE!'], ['=NPV(-1,1)', '#NUM!'],
    ['=IRR(A1:A5)', perto(-0.0212, 4)], ['=IRR(A1:A6)', perto(0.0866, 4)], ['=IRR(A1:A3,-0.1)', perto(-0.4435, 4)],
    ['=IRR(F1:F2)', ['#NUM!', 'IRR precisa de valores positivos e negativos']], ['=NPV(IRR(A1:A6),A2:A6)+A1', perto(0, 6)],
    ['=MIRR({-120000,39000,30000,21000,37000,46000},0.1,0.12)', perto(0.126094, 6)], ['=MIRR(F1:F2,0.1,0.1)', '#DIV/0!'],
    ['=XNPV(0.09,B1:B5,C1:C5)', perto(2086.65, 2)], ['=XNPV(0.09,B1:B5,C1:C4)', '#NUM!'], ['=XNPV(0.09,B1:B5,E1:E5)', '#DIV/0!'],
    ['=XNPV(0.09,B1:B3,{1,2,"x"})', ['#NUM!', 'Data inválida']], ['=XNPV(0.09,B1:B5,D1:D5)', '#NUM!'],
    ['=XIRR(B1:B5,C1:C5)', perto(0.373362535, 8)], ['=XIRR(B1:B5,C1:C5,0.5)', perto(0.373362535, 8)], ['=XIRR(F1:F2,C1:C2)', '#NUM!'],
    ['=XNPV(XIRR(B1:B5,C1:C5),B1:B5,C1:C5)', perto(0, 6)],
  ]);
});

test('depreciação e taxas efetiva e nominal', () => {
  conferir(assert, dados(), [
    ['=SLN(30000,7500,10)', 2250], ['=SLN(1,0,0)', '#DIV/0!'],
    ['=SYD(1000,100,5,1)', 300], ['=SYD(30000,7500,10,10)', perto(409.09, 2)], ['=SYD(1,0,5,6)', '#NUM!'], ['=SYD(1,0,0,1)', '#NUM!'],
    ['=DDB(1000,100,5,1)', 400], ['=DDB(2400,300,10*365,1)', perto(1.32, 2)], ['=DDB(2400,300,10*12,1,2)', 40],
    ['=DDB(2400,300,10,1,2)', 480], ['=DDB(2400,300,10,2,1.5)', 306], ['=DDB(2400,300,10,10)', perto(22.12, 2)],
    ['=DDB(2400,300,10,1.5)', perto(429.325051679959, 9)], ['=DDB(1000,100,5,2.5,2.5)', perto(1000 * 0.5 ** 1.5 * 0.5, 9)],
    ['=DDB(1000,100,5,2.5,2)', perto(185.903, 3)], ['=DDB(1000,500,5,1.5)', perto(1000 * 0.6 ** 0.5 - 500, 9)], ['=DDB(1000,900,5,1.5)', 0], ['=DDB(1000,0,1,0.5)', '#NUM!'], ['=DDB(1000,0,2,1.5,3)', 0], ['=DDB(1000,900,5,2)', 0], ['=DDB(1000,100,1,1,3)', 900], ['=DDB(100,200,5,1)', 0],
    ['=DDB(-1,0,5,1)', '#NUM!'], ['=DDB(1,0,5,6)', '#NUM!'], ['=DDB(1,0,5,1,0)', '#NUM!'],
    ['=EFFECT(0.0525,4)', perto(0.0535427, 7)], ['=EFFECT(0.0525,4.9)', perto(0.0535427, 7)], ['=EFFECT(0,4)', '#NUM!'],
    ['=NOMINAL(0.053543,4)', perto(0.0525003, 7)], ['=NOMINAL(0.05,0.5)', '#NUM!'],
  ]);
});
