import { test } from 'node:test';
import { readFileSync } from 'node:fs';
import assert from 'node:assert/strict';
import {
  formatValue, formatGeneral, parseFormatCode, parseTypedValue, parseLocaleNumber, parseTimeText, parseDateText,
  dateToSerial, serialToDateTime, daysInMonth, formatToDisplay, formatFromDisplay, formatCategory, formatSample,
  increaseDecimals, decreaseDecimals, needsApostrophe, textContent, isDateFormat, isTimeFormat, hasNumberSection,
  isFractionFormat, isScientificFormat, isGeneralFormat, normalizeFormatCode, CURRENCY_FORMAT, ACCOUNTING_FORMAT, NUMBER_FORMATS,
} from './formatos.js';

const texto = (v, code, opts) => formatValue(v, code, opts).text;

test('código × valor → texto', () => {
  const casos = [
    // code, value, text
    ['0.00;;', 0, ''],
    ['0;', -5, ''],
    ['0;', 5, '5'],
    ['#.##', 0.5, ',5'],
    ['#.##', 1, '1,'],
    ['000-000', 1234567, '1234-567'],
    ['000-000', 1234, '001-234'],
    ['#,##0', 1234567, '1.234.567'],
    ['#,##0', 0, '0'],
    ['#,##0.00', -1234.5, '-1.234,50'],
    ['0,', 12345, '12'],
    ['0.0,,', 1234567, '1,2'],
    ['0.0%', 0.1234, '12,3%'],
    ['0%', 0.5, '50%'],
    ['0.00E+00', 12345, '1,23E+04'],
    ['0.00E+00', 0.00012, '1,20E-04'],
    ['0.00E+00', 99999, '1,00E+05'],
    ['0.00E+00', 0, '0,00E+00'],
    ['##0.0E+0', 12345, '12,3E+3'],
    ['0.0E-0', 12345, '1,2E4'],
    ['# ?/?', 1.5, '1 1/2'],
    ['# ?/?', 0.333, ' 1/3'],
    ['# ?/?', 0, '0    '],
    ['# ?/?', 3, '3    '],
    ['# ?/?', -2.25, '-2 1/4'],
    ['?/??', 0.1234, '10/81'],
    ['# ??/100', 1.25, '1 25/100'],
    ['0;(0)', -5, '(5)'],
    ['[<100]0;0', -5, '-5'],
    ['[>=0]0;[<0]0', -5, '5'],
    ['[>0]"pos";[<=0]"neg"', -1, 'neg'],
    ['[>0]"pos";[<=5]0', 3, 'pos'],
    ['[>0]"pos";[<=5]0', -3, '-3'],
    ['[>10]0;[>5]0', -3, '-3'],
    ['0;-0;"zero"', 0, 'zero'],
    ['0.00', -0.001, '-0,00'],
    ['0.00', 2.675, '2,68'],
    ['0.00', 1.005, '1,01'],
    ['0.00', 0.25, '0,25'],
    ['#.##', 0.05, ',05'],
    ['00.000', 1.5, '01,500'],
    ['#,##0.00', 124998.75, '124.998,75'],
    ['#,#00000', 12, '00.012'],
    ['0000', 0, '0000'],
    ['#,##0.', 1234, '1.234,'],
    ['#,##0.000', 0.0005, '0,001'],
    ['0', 999999999999999, '999999999999999'],
    ['#,##0.00', 1e15, '1.000.000.000.000.000,00'],
    ['0', 1234.5, '1235'],
    ['.00', 12.5, '12,50'],
    ['0.0#', 1.5, '1,5'],
    ['0.0?', 1.5, '1,5 '],
    ['hh:mm:ss.00', 0.5 + 0.25 / 86400, '12:00:00,25'],
    ['hh:mm:ss', 0.99999537, '00:00:00'],
    ['[h]:mm', 1.5, '36:00'],
    ['[mm]:ss', 0.5, '720:00'],
    ['mmmmm', 45292, 'J'],
    ['mmm', 45292, 'jan'],
    ['mmmm', 45658 + 59, 'março'],
    ['dddd', 1, 'domingo'],
    ['ddd', 7, 'sáb'],
    ['dd/mm/yyyy', -1, '#####'],
    ['dd/mm/yyyy', 2958466, '#####'],
    ['dd/mm/yyyy', 2958465, '31/12/9999'],
    ['dd/mm/yyyy', 60, '29/02/1900'],
    ['dd/mm/yyyy', 61, '01/03/1900'],
    ['dd/mm/yyyy', 0, '00/01/1900'],
    ['d/m/yy', 45292, '1/1/24'],
    ['dd/mm/yyyy hh:mm', 45000.5, '15/03/2023 12:00'],
    ['h:mm AM/PM', 0.75, '6:00 PM'],
    ['h:mm AM/PM', 0, '12:00 AM'],
    ['h:mm A/P', 0.25, '6:00 A'],
    ['m/d/yy', 45292, '01/01/2024'],
    ['dddd, d "de" mmmm "de" yyyy', 46315, 'terça-feira, 20 de outubro de 2026'],
    ['[$R$-416] #,##0.00', 12, 'R$ 12,00'],
    ['[$-409]0', 12, '12'],
    [CURRENCY_FORMAT, 1234.567, 'R$ 1.234,57'],
    [CURRENCY_FORMAT, -5, '-R$ 5,00'],
    [ACCOUNTING_FORMAT, 1234.567, 'R$ 1.234,57 '],
    [ACCOUNTING_FORMAT, -1234.567, 'R$ (1.234,57)'],
    ['General', 1234.567, '1234,567'],
    ['"Total: "General', -3, 'Total: -3'],
    ['0;"neg: "General', -3, 'neg: 3'],
    ['"kg"', 5, 'kg'],
  ];
  for (const [code, v, esperado] of casos) assert.equal(texto(v, code), esperado, `${code} com ${v}`);
});

test('alinhamento, cores, booleanos, textos e não finitos', () => {
  assert.deepEqual(formatValue(-5, '[Red][<0]0;0'), { text: '-5', align: 'right', color: '#ff0000' });
  assert.deepEqual(formatValue(-5, '[Vermelho]0'), { text: '-5', align: 'right', color: '#ff0000' });
  assert.deepEqual(formatValue(5, '[Cor3]0'), { text: '5', align: 'right', color: '#ff0000' });
  assert.deepEqual(formatValue(5, '[Color10]0'), { text: '5', align: 'right', color: '#008000' });
  assert.deepEqual(formatValue(5, '[Color57]0'), { text: '5', align: 'right' });
  assert.deepEqual(formatValue(true, '0.00'), { text: 'VERDADEIRO', align: 'center' });
  assert.deepEqual(formatValue(false), { text: 'FALSO', align: 'center' });
  assert.deepEqual(formatValue(null, '0'), { text: '', align: 'left' });
  assert.deepEqual(formatValue('abc', '"Obs: "@'), { text: 'Obs: abc', align: 'left' });
  // A code for text alone leaves a number in General.
  assert.deepEqual(formatValue(-2.5, '[Blue]"Obs: "@'), { text: '-2,5', align: 'right' });
  assert.deepEqual(formatValue('abc', '0;0;0;[Blue]"<"@">"'), { text: '<abc>', align: 'left', color: '#0000ff' });
  assert.deepEqual(formatValue('abc', '0.00'), { text: 'abc', align: 'left' });
  assert.deepEqual(formatValue('abc', 'General'), { text: 'abc', align: 'left' });
  assert.deepEqual(formatValue(Infinity, '0.00'), { text: '#NÚM!', align: 'right' });
  assert.deepEqual(formatValue(NaN), { text: '#NÚM!', align: 'right' });
  // Scaling by a percent sign past the largest number.
  for (const [v, code] of [[1e307, '0%'], [-1e307, '0.00%'], [1e307, '[Red]0%;[Blue]0'], [1e306, '0%%']]) {
    assert.deepEqual(formatValue(v, code), { text: '#NÚM!', align: 'right' }, `${v} ${code}`);
  }
  assert.equal(formatValue(1e305, '0%').text, '1' + '0'.repeat(307) + '%');
});

test('formato Geral em 11 caracteres e com largura dada', () => {
  const casos = [
    [1234.567, undefined, '1234,567'], [1 / 3, undefined, '0,333333333'], [2 / 3, undefined, '0,666666667'],
    [12345678901, undefined, '12345678901'], [123456789012, undefined, '1,23457E+11'], [0.0000015, undefined, '0,0000015'],
    [0.000012345678, undefined, '1,23457E-05'], [0.0000001234, undefined, '1,234E-07'], [1e100, undefined, '1E+100'],
    [0.1 + 0.2, undefined, '0,3'], [0, undefined, '0'], [-1234.567, undefined, '-1234,567'], [1e-100, undefined, '1E-100'],
    [1234.567, 5, '1235'], [99999.5, 5, '1E+05'], [-1234.567, 5, '-1235'], [0.5, 1, '1'],
  ];
  for (const [x, w, esperado] of casos) assert.equal(formatGeneral(x, w), esperado, `${x} em ${w}`);
  assert.equal(texto(123456789012, 'General', { maxChars: 20 }), '1,23457E+11');
});

test('estrutura do código lido', () => {
  const fc = parseFormatCode('[Red][<0]#,##0.00,;[Blue]0%;@;x;y');
  assert.equal(fc.sections.length, 4);
  const [a, b, c] = fc.sections;
  assert.deepEqual([a.kind, a.grouping, a.scale, a.color, a.cond], ['number', true, 1, '#ff0000', { op: '<', val: 0 }]);
  assert.deepEqual([b.kind, b.pct, b.color], ['number', 1, '#0000ff']);
  assert.equal(c.kind, 'text');
  const h = parseFormatCode('hh:mm:ss.000 AM/PM').sections[0];
  assert.deepEqual([h.kind, h.ampm, h.subDigits, h.dateParts], ['date', true, 3, false]);
  const m = parseFormatCode('mm:ss;yyyy-mm').sections;
  assert.equal(m[0].toks[0].min, true);
  assert.equal(m[1].toks[2].min, false);
  assert.equal(parseFormatCode('General'), null);
  assert.equal(parseFormatCode(null), null);
  assert.equal(normalizeFormatCode(' MM-DD-YY '), 'dd/mm/yyyy');
  assert.equal(parseFormatCode('Geral;0').sections[0].kind, 'general');
});

test('predicados de código', () => {
  const casos = [
    // code, general, date, time, number section, fraction, scientific
    ['General', true, false, false, false, false, false],
    ['dd/mm/yyyy', false, true, false, true, false, false],
    ['hh:mm', false, true, true, true, false, false],
    ['[h]:mm:ss', false, true, true, true, false, false],
    ['@', false, false, false, false, false, false],
    ['# ?/?', false, false, false, true, true, false],
    ['0.00E+00', false, false, false, true, false, true],
    ['0.00', false, false, false, true, false, false],
  ];
  for (const [c, g, d, t, n, f, s] of casos) {
    assert.deepEqual(
      [isGeneralFormat(c), isDateFormat(c), isTimeFormat(c), hasNumberSection(c), isFractionFormat(c), isScientificFormat(c)],
      [g, d, t, n, f, s], c);
  }
});

test('datas seriais', () => {
  const casos = [[1900, 1, 1, 1], [1900, 2, 28, 59], [1900, 2, 29, 60], [1900, 3, 1, 61], [1970, 1, 1, 25569], [2024, 12, 25, 45651], [9999, 12, 31, 2958465], [2024, 13, 1, 45658], [2024, 0, 1, 45261], [2024, 1, 32, 45323]];
  for (const [y, m, d, s] of casos) assert.equal(dateToSerial(y, m, d), s, `${d}/${m}/${y}`);
  assert.equal(dateToSerial(2024, 1, 1, 12, 0, 0), 45292.5);
  assert.deepEqual(serialToDateTime(1), { y: 1900, m: 1, d: 1, h: 0, mi: 0, s: 0, ms: 0, dow: 0 });
  assert.deepEqual(serialToDateTime(60), { y: 1900, m: 2, d: 29, h: 0, mi: 0, s: 0, ms: 0, dow: 3 });
  assert.deepEqual(serialToDateTime(45292.75), { y: 2024, m: 1, d: 1, h: 18, mi: 0, s: 0, ms: 0, dow: 1 });
  assert.equal(serialToDateTime(0).d, 0);
  for (const mau of [-1, 2958466, NaN, Infinity]) assert.equal(serialToDateTime(mau), null);
  assert.deepEqual([daysInMonth(2024, 2), daysInMonth(1900, 2), daysInMonth(2000, 2), daysInMonth(2023, 4)], [29, 28, 29, 30]);
});

test('texto digitado → valor e formato', () => {
  const ano = new Date().getFullYear();
  const casos = [
    ['1/2', { value: dateToSerial(ano, 2, 1), fmt: 'dd/mm/yyyy' }],
    ['1.5', null],
    ['(5)', { value: -5 }],
    ['(-5)', null],
    ['(abc)', null],
    ['50%', { value: 0.5, fmt: '0%' }],
    ['12,5 %', { value: 0.125, fmt: '0.0%' }],
    ['x%', null],
    ['R$ 1.234,50', { value: 1234.5, fmt: CURRENCY_FORMAT }],
    ['-r$5', { value: -5, fmt: CURRENCY_FORMAT }],
    ['-R$ -5', null],
    ['25:30', { value: 1.0625, fmt: '[h]:mm' }],
    ['20/10/2026 25:00', null],
    ['2:30 pm', { value: 14.5 / 24, fmt: 'h:mm AM/PM' }],
    ['13:30 pm', null],
    ['12:60', null],
    ['08:05:09', { value: (8 * 3600 + 5 * 60 + 9) / 86400, fmt: 'hh:mm:ss' }],
    ['5 jan 2024', { value: 45296, fmt: 'dd/mm/yyyy' }],
    ['5-setembro-24', { value: dateToSerial(2024, 9, 5), fmt: 'dd/mm/yyyy' }],
    ['5 sete 2024', { value: dateToSerial(2024, 9, 5), fmt: 'dd/mm/yyyy' }],
    ['5 marco 2024', null],
    ['5 março 2024', { value: dateToSerial(2024, 3, 5), fmt: 'dd/mm/yyyy' }],
    ['29/02/2023', null],
    ['29/02/1900', { value: 60, fmt: 'dd/mm/yyyy' }],
    ['25/12/24', { value: 45651, fmt: 'dd/mm/yyyy' }],
    ['01/01/30', { value: dateToSerial(1930, 1, 1), fmt: 'dd/mm/yyyy' }],
    ['2024-12-25', { value: 45651, fmt: 'dd/mm/yyyy' }],
    ['25/12/2024 14:30', { value: 45651 + 14.5 / 24, fmt: 'dd/mm/yyyy hh:mm' }],
    ['2024-12-25T14:30:15', { value: 45651 + (14 * 3600 + 30 * 60 + 15) / 86400, fmt: 'dd/mm/yyyy hh:mm:ss' }],
    ['25/12/2024 2:30 PM', { value: 45651 + 14.5 / 24, fmt: 'dd/mm/yyyy h:mm AM/PM' }],
    ['true', null],
    ['falso', { value: false }],
    ['VERDADEIRO', { value: true }],
    ['1.234', { value: 1234 }],
    ['12.345.678,9', { value: 12345678.9 }],
    ['-1,5e3', { value: -1500 }],
    ['1 1/2', { value: 1.5, fmt: '# ?/?' }],
    ['-1 1/4', { value: -1.25, fmt: '# ?/?' }],
    ['1 1/0', null],
    ['', null],
    ['   ', null],
    ['abc', null],
  ];
  for (const [s, esperado] of casos) assert.deepEqual(parseTypedValue(s), esperado, JSON.stringify(s));
});

test('partes do leitor de valores', () => {
  const numeros = [['1.234', 1234, 0], ['12.345.678,9', 12345678.9, 1], ['1,', 1, 0], [',5', 0.5, 1], ['+3', 3, 0], ['1.5', null], ['1.23', null], ['12.3456', null], ['1,2,3', null], ['', null], ['-', null], ['1e400', null]];
  for (const [s, v, d] of numeros) assert.deepEqual(parseLocaleNumber(s), v === null ? null : { value: v, decimals: d }, s);
  assert.deepEqual(parseTimeText('25:00'), { frac: 25 / 24, fmt: '[h]:mm' });
  assert.equal(parseTimeText('25:00', true), null);
  assert.equal(parseDateText('31/04/2024'), null);
  assert.equal(parseDateText('1/2', 2020), dateToSerial(2020, 2, 1));
});

test('apóstrofo e conteúdo de texto', () => {
  const casos = [['1.5', true], ['-x', true], ['=', true], ['#N/D', true], ["'a", true], ['TRUE', true], ['abc', false], ['  3', true], ['5 jan 2024', true], ['Dr. Silva', false]];
  for (const [s, esperado] of casos) assert.equal(needsApostrophe(s), esperado, s);
  assert.equal(textContent(''), null);
  assert.equal(textContent('true'), "'true");
  assert.equal(textContent('='), "'=");
  assert.equal(textContent('Petição'), 'Petição');
});

test('forma de exibição ida e volta', () => {
  const casos = [
    ['#,##0.00', '#.##0,00'],
    ['dd/mm/yyyy', 'dd/mm/aaaa'],
    ['[Red]General;[Color3]0.0', '[Vermelho]Geral;[Cor3]0,0'],
    ['h:mm AM/PM', 'h:mm AM/PM'],
    ['"1,5" 0.0', '"1,5" 0,0'],
    ['YYYY', 'AAAA'],
    [ACCOUNTING_FORMAT, '_("R$"* #.##0,00_);_("R$"* \\(#.##0,00\\);_("R$"* "-"??_);_(@_)'],
  ];
  for (const [interno, exibido] of casos) {
    assert.equal(formatToDisplay(interno), exibido, interno);
    assert.equal(formatFromDisplay(exibido), interno, exibido);
  }
  assert.equal(formatFromDisplay('dd/mm/aa a/p'), 'dd/mm/yy a/p');
  for (const { code } of NUMBER_FORMATS) assert.equal(formatFromDisplay(formatToDisplay(code)), code, code);
});

test('categoria e amostra', () => {
  const casos = [
    ['General', 'geral', '1234,567'],
    ['0.00', 'numero', '1234,57'],
    ['#,##0', 'numero', '1.235'],
    [CURRENCY_FORMAT, 'moeda', 'R$ 1.234,57'],
    ['[$€-407] 0', 'moeda', '€ 1235'],
    [ACCOUNTING_FORMAT, 'contabil', 'R$ 1.234,57 '],
    ['dd/mm/yyyy', 'datacurta', '20/10/2026'],
    ['dd/mm/yy', 'personalizado', '20/10/26'],
    ['dd/mm/yyyy hh:mm', 'personalizado', '20/10/2026 14:30'],
    ['dddd', 'datalonga', 'terça-feira'],
    ['hh:mm', 'hora', '14:30'],
    ['0.0%', 'porcentagem', '123456,7%'],
    ['# ??/??', 'fracao', '1234 55/97'],
    ['0E+00', 'cientifico', '1E+03'],
    ['@', 'texto', 'Texto'],
    ['"Réu: "@', 'texto', 'Réu: Texto'],
    ['0 "kg"', 'personalizado', '1235 kg'],
  ];
  for (const [c, cat, amostra] of casos) {
    assert.equal(formatCategory(c), cat, c);
    assert.equal(formatSample(c), amostra, c);
  }
});

test('uma casa decimal a mais ou a menos', () => {
  const casos = [
    // code, value, +1, -1
    ['General', undefined, '0.0', '0'],
    ['General', 1 / 3, '0.0000000000', '0.00000000'],
    ['General', 5, '0.0', '0'],
    ['0', undefined, '0.0', '0'],
    ['0.00', undefined, '0.000', '0.0'],
    ['0.0', undefined, '0.00', '0'],
    ['#,##0.00 "R$"', undefined, '#,##0.000 "R$"', '#,##0.0 "R$"'],
    ['0.00E+00', undefined, '0.000E+00', '0.0E+00'],
    ['0%', undefined, '0.0%', '0%'],
    ['dd/mm/yyyy', undefined, 'dd/mm/yyyy', 'dd/mm/yyyy'],
    ['# ?/?', undefined, '# ?/?', '# ?/?'],
    ['??', undefined, '??', '??'],
    [ACCOUNTING_FORMAT, undefined,
      '_("R$"* #,##0.000_);_("R$"* \\(#,##0.000\\);_("R$"* "-"???_);_(@_)',
      '_("R$"* #,##0.0_);_("R$"* \\(#,##0.0\\);_("R$"* "-"?_);_(@_)'],
  ];
  for (const [c, v, mais, menos] of casos) {
    assert.equal(increaseDecimals(c, v), mais, `+1 ${c}`);
    assert.equal(decreaseDecimals(c, v), menos, `-1 ${c}`);
  }
});

test('confere com o Calc em pt-BR (fixtures/formatos-calc.json)', () => {
  const calc = JSON.parse(readFileSync(new URL('./fixtures/formatos-calc.json', import.meta.url), 'utf8'));
  // Where our rules knowingly differ from what the Calc shows.
  const divergencias = [
    ['0.00', -0.001, '-0,00'], // a value that rounds to zero keeps its sign
    ['#.##', 1, '1,'], // the decimal comma stays when "#" shows no decimals
    ['dd/mm/yyyy', 60, '29/02/1900'], // day 60 is the fictitious 29/02/1900
    ['hh:mm', 0.99999537, '00:00'], // 23:59:59.6 rounds to the next day's 00:00:00
    ['dd/mm/yy hh:mm:ss', 45651.999988, '25/12/24 23:59:59'], // seconds are rounded, not cut
    ['0.##', 3, '3,'],
    ['dddd, d "de" mmmm "de" yyyy', 1, 'domingo, 1 de janeiro de 1900'], // the Calc counts days before 1900-03-01 one lower
  ];
  assert.ok(calc.length >= 40);
  for (const { codigo, valor, calc: mostrado } of calc) {
    const d = divergencias.find(([c, v]) => c === codigo && v === valor);
    assert.equal(formatValue(valor, codigo).text, d ? d[2] : mostrado, `${codigo} com ${valor}`);
  }
});
