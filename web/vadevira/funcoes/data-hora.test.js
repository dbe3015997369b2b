import { test } from 'node:test';
import assert from 'node:assert/strict';
import { livro, calcular, conferir, mostrar } from './testes/livro.js';
import { dateToSerial } from '../formatos.js';

const D = (a, m, d) => dateToSerial(a, m, d);

// Holidays of December 2024 in column H; a text and an empty cell among them.
const dados = () => livro({ H1: D(2024, 12, 24), H2: D(2024, 12, 25), H3: 'feriado', H5: D(2024, 12, 31) + 0.5 });

test('DATE e as partes de uma data', () => {
  conferir(assert, dados(), [
    ['=DATE(2024,14,1)', D(2025, 2, 1)], ['=DATE(99,1,1)', D(1999, 1, 1)], ['=DATE(10000,1,1)', '#NUM!'],
    ['=DATE(-1,1,1)', '#NUM!'], ['=DATE(2024,1,0)', D(2023, 12, 31)], ['=DATE(2024,3,-1)', D(2024, 2, 28)],
    ['=DATE(1900,2,29)', 60], ['=DATE(2024.9,2.9,29.9)', D(2024, 2, 29)], ['=DATE(1899,13,1)', D(3800, 1, 1)],
    ['=DATE(9999,12,32)', ['#NUM!', 'Data inválida']], ['=DATE(0,1,0)', 0],
    ['=YEAR(45651.75)', 2024], ['=MONTH(45651)', 12], ['=DAY(45651)', 25], ['=DAY(60)', 29], ['=DAY(0)', 0],
    ['=HOUR(0.75)', 18], ['=MINUTE(TIME(10,59,59))', 59], ['=SECOND(0.5+59.9996/86400)', 0],
    ['=HOUR(0.9999999999)', 0], ['=DAY(0.9999999999)', 1],
    ['=YEAR(-1)', ['#NUM!', 'Data inválida']], ['=YEAR(2958466)', '#NUM!'], ['=YEAR("25/12/2024")', 2024], ['=YEAR("x")', '#VALUE!'],
    ['=TIME(25,0,0)', 1 / 24], ['=TIME(0,90,0)', 1.5 / 24], ['=TIME(-1,0,0)', '#NUM!'], ['=TIME(32768,0,0)', '#NUM!'],
    ['=DATEVALUE("25/12/2024")', D(2024, 12, 25)], ['=DATEVALUE("25/12/2024 18:00")', D(2024, 12, 25)],
    ['=DATEVALUE("3 mar 2024")', D(2024, 3, 3)], ['=DATEVALUE("12:00")', ['#VALUE!', 'Data inválida']], ['=DATEVALUE("x")', '#VALUE!'],
    ['=TIMEVALUE("18:00")', 0.75], ['=TIMEVALUE("25/12/2024 06:00")', 0.25], ['=TIMEVALUE("x")', ['#VALUE!', 'Hora inválida']],
  ]);
});

test('TODAY e NOW são a data e a hora locais', () => {
  const e = livro({ A1: '=TODAY()', A2: '=NOW()', A3: 1 });
  const agora = new Date();
  const hoje = D(agora.getFullYear(), agora.getMonth() + 1, agora.getDate());
  assert.ok(calcular(e, '=TODAY()') === hoje || calcular(e, '=TODAY()') === hoje + 1);
  const n = calcular(e, '=NOW()');
  assert.ok(n >= hoje && n < hoje + 2 && Math.abs(n * 86400 - Math.round(n * 86400)) < 1e-3, String(n));
});

test('dias da semana, DAYS, DAYS360, EDATE e EOMONTH', () => {
  const domingo = D(2024, 12, 22);
  conferir(assert, dados(), [
    [`=WEEKDAY(${domingo})`, 1], [`=WEEKDAY(${domingo},2)`, 7], [`=WEEKDAY(${domingo},3)`, 6], [`=WEEKDAY(${domingo},17)`, 1],
    [`=WEEKDAY(${domingo},11)`, 7], [`=WEEKDAY(${domingo + 1},11)`, 1], [`=WEEKDAY(${domingo + 3},13)`, 1],
    [`=WEEKDAY(${domingo},4)`, '#NUM!'], ['=WEEKDAY(1)', 1], ['=WEEKDAY(-1)', '#NUM!'],
    ['=DAYS(10.9,2.1)', 8], ['=DAYS(1,3)', -2],
    [`=DAYS360(${D(2024, 1, 31)},${D(2024, 3, 31)})`, 60], [`=DAYS360(${D(2024, 1, 30)},${D(2024, 3, 31)})`, 60],
    [`=DAYS360(${D(2024, 1, 15)},${D(2024, 3, 31)})`, 76], [`=DAYS360(${D(2024, 1, 15)},${D(2024, 3, 31)},TRUE)`, 75],
    [`=DAYS360(${D(2024, 2, 29)},${D(2024, 3, 31)})`, 30], [`=DAYS360(${D(2023, 2, 28)},${D(2024, 2, 29)})`, 360],
    [`=DAYS360(${D(2024, 2, 29)},${D(2024, 3, 31)},TRUE)`, 31],
    [`=EDATE(${D(2024, 1, 31)},1)`, D(2024, 2, 29)], [`=EDATE(${D(2024, 3, 31)},-1.9)`, D(2024, 2, 29)],
    [`=EDATE(${D(2024, 1, 31) + 0.5},12)`, D(2025, 1, 31)], ['=EDATE(1,-1)', '#NUM!'], ['=EDATE(31,1)', 60],
    [`=EOMONTH(${D(2023, 1, 15)},1)`, D(2023, 2, 28)], [`=EOMONTH(${D(2023, 1, 15)},-13)`, D(2021, 12, 31)],
    ['=EOMONTH(15,1)', 60], ['=EOMONTH(2958465,1)', '#NUM!'],
  ]);
});

test('dias úteis: NETWORKDAYS e WORKDAY, com feriados e fins de semana próprios', () => {
  const sexta = D(2024, 12, 20);
  const segunda = D(2024, 12, 23);
  conferir(assert, dados(), [
    [`=NETWORKDAYS(${sexta},${segunda})`, 2], [`=NETWORKDAYS(${segunda},${sexta})`, -2],
    [`=NETWORKDAYS(${sexta},${D(2024, 12, 31)})`, 8], [`=NETWORKDAYS(${sexta},${D(2024, 12, 31)},H1:H5)`, 5],
    [`=NETWORKDAYS(${sexta + 1},${sexta + 2})`, 0], [`=NETWORKDAYS(${sexta},${sexta + 0.9})`, 1],
    [`=NETWORKDAYS(${sexta},${D(2024, 12, 31)},{${D(2024, 12, 25)},${D(2024, 12, 25)},${D(2024, 12, 28)}})`, 7],
    [`=NETWORKDAYS.INTL(${sexta},${segunda},11)`, 3], [`=NETWORKDAYS.INTL(${sexta},${segunda},7)`, 2],
    [`=NETWORKDAYS.INTL(${sexta},${segunda},"0000110")`, 2], [`=NETWORKDAYS.INTL(${sexta},${segunda},"1111111")`, 0],
    [`=NETWORKDAYS.INTL(${sexta},${segunda},8)`, ['#NUM!', 'Fim de semana inválido']],
    [`=NETWORKDAYS.INTL(${sexta},${segunda},"abc")`, '#VALUE!'], [`=NETWORKDAYS.INTL(${sexta},${segunda},,H1:H5)`, 2],
    [`=NETWORKDAYS(1,2958465)`, 2113190], [`=NETWORKDAYS(-1,5)`, '#NUM!'],
    [`=WORKDAY(${sexta},1)`, segunda], [`=WORKDAY(${segunda},-1)`, sexta], [`=WORKDAY(${sexta + 1},0)`, sexta + 1],
    [`=WORKDAY(${sexta},3,H1:H5)`, D(2024, 12, 27)], [`=WORKDAY(${D(2024, 12, 27)},-3,H1:H5)`, sexta],
    [`=WORKDAY(${sexta},10,H1:H5)`, D(2025, 1, 8)], [`=WORKDAY(${sexta},2.9)`, D(2024, 12, 24)],
    [`=WORKDAY.INTL(${sexta},1,"1111111")`, ['#VALUE!', 'Todos os dias são fim de semana']],
    [`=WORKDAY.INTL(${sexta},1,11)`, D(2024, 12, 21)], [`=WORKDAY.INTL(${sexta},1,"0000011",H1:H5)`, segunda],
    [`=WORKDAY(${sexta},1E+300)`, '#NUM!'], [`=WORKDAY(${sexta},-50000)`, '#NUM!'], ['=WORKDAY(2958463,5)', '#NUM!'],
    [`=WORKDAY(${sexta},H3)`, '#VALUE!'], [`=WORKDAY(${sexta},1,1/0)`, '#DIV/0!'],
  ]);
});

test('WORKDAY de muitos dias com muitos feriados é igual a andar dia a dia', () => {
  const feriados = [];
  for (let d = D(2024, 1, 1); d < D(2026, 1, 1); d += 3) feriados.push(d);
  const celulas = Object.fromEntries(feriados.map((d, i) => [`H${i + 1}`, d]));
  const e = livro(celulas);
  const f = new Set(feriados);
  const util = (d) => ((d - 1) % 7 + 7) % 7 !== 0 && ((d - 1) % 7 + 7) % 7 !== 6 && !f.has(d);
  for (const dias of [1, 7, 100, 301, -45]) {
    let d = D(2024, 3, 1);
    for (let n = Math.abs(dias); n > 0;) { d += Math.sign(dias); if (util(d)) n--; }
    assert.equal(calcular(e, `=WORKDAY(${D(2024, 3, 1)},${dias},H1:H${feriados.length})`), d, String(dias));
  }
});

test('semanas, DATEDIF e YEARFRAC', () => {
  conferir(assert, dados(), [
    [`=ISOWEEKNUM(${D(2021, 1, 3)})`, 53], [`=ISOWEEKNUM(${D(2021, 1, 4)})`, 1], [`=ISOWEEKNUM(${D(2024, 12, 30)})`, 1],
    ['=ISOWEEKNUM(1)', 52], ['=ISOWEEKNUM(2958465)', 52],
    [`=WEEKNUM(${D(2024, 1, 6)})`, 1], [`=WEEKNUM(${D(2024, 1, 7)})`, 2], [`=WEEKNUM(${D(2024, 1, 7)},2)`, 1],
    [`=WEEKNUM(${D(2024, 1, 8)},2)`, 2], [`=WEEKNUM(${D(2024, 1, 3)},13)`, 2], [`=WEEKNUM(${D(2021, 1, 3)},21)`, 53],
    [`=WEEKNUM(${D(2024, 1, 3)},3)`, '#NUM!'],
    [`=DATEDIF(${D(2023, 1, 15)},${D(2023, 3, 10)},"M")`, 1], [`=DATEDIF(${D(2023, 1, 15)},${D(2023, 3, 10)},"md")`, 23],
    [`=DATEDIF(${D(2023, 1, 15)},${D(2023, 3, 10)},"YD")`, 54], [`=DATEDIF(${D(2023, 1, 15)},${D(2023, 3, 10)},"D")`, 54],
    [`=DATEDIF(${D(2020, 2, 29)},${D(2024, 2, 28)},"Y")`, 3], [`=DATEDIF(${D(2020, 2, 29)},${D(2024, 2, 28)},"YM")`, 11],
    [`=DATEDIF(${D(2020, 2, 29)},${D(2023, 3, 1)},"YD")`, 1], [`=DATEDIF(${D(2023, 12, 20)},${D(2024, 1, 5)},"MD")`, 16],
    [`=DATEDIF(${D(2023, 3, 10)},${D(2023, 1, 15)},"D")`, ['#NUM!', 'Data inicial depois da final']],
    [`=DATEDIF(1,2,"W")`, '#NUM!'],
    [`=YEARFRAC(${D(2023, 1, 1)},${D(2024, 1, 1)},1)`, 1], [`=YEARFRAC(${D(2024, 1, 1)},${D(2024, 7, 1)},1)`, 182 / 366],
    [`=YEARFRAC(${D(2024, 7, 1)},${D(2024, 1, 1)},1)`, 182 / 366], [`=YEARFRAC(${D(2024, 3, 1)},${D(2025, 3, 1)},1)`, 1],
    [`=YEARFRAC(${D(2024, 3, 1)},${D(2024, 7, 1)},1)`, 122 / 365], [`=YEARFRAC(${D(2023, 3, 1)},${D(2024, 3, 1)},1)`, 1],
    [`=YEARFRAC(${D(2023, 1, 1)},${D(2024, 1, 2)},1)`, 366 / 365.5], [`=YEARFRAC(${D(2021, 6, 1)},${D(2024, 6, 1)},1)`, 1096 / 365.25],
    [`=YEARFRAC(${D(2024, 1, 31)},${D(2024, 3, 31)})`, 60 / 360], [`=YEARFRAC(${D(2024, 1, 1)},${D(2024, 7, 1)},2)`, 182 / 360],
    [`=YEARFRAC(${D(2024, 1, 1)},${D(2024, 7, 1)},3)`, 182 / 365], [`=YEARFRAC(${D(2024, 1, 31)},${D(2024, 3, 31)},4)`, 60 / 360],
    [`=YEARFRAC(1,2,5)`, ['#NUM!', 'Base inválida']], [`=YEARFRAC(1,2,-1)`, '#NUM!'], [`=YEARFRAC(-1,2)`, '#NUM!'],
  ]);
});

test('uma lista de feriados com erro falha com o erro', () => {
  const e = livro({ H1: '=NA()' });
  assert.equal(mostrar(calcular(e, '=NETWORKDAYS(1,10,H1:H2)')), '#N/A');
});
