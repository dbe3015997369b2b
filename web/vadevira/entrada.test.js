import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseEntry, editText, editTextOf, MSG_FORMULA_INVALIDA } from './entrada.js';
import { dateToSerial, CURRENCY_FORMAT } from './formatos.js';
import { BookModel } from './livro.js';

const ano = new Date().getFullYear();

test('o que um texto digitado vira', () => {
  const casos = [
    // typed, content, implied format
    ['', null],
    ['=', "'="],
    ['42', 42],
    ['-1.234,5', -1234.5],
    ['1.5', "'1.5"],
    ['(5)', -5],
    ['(-5)', "'(-5)"],
    ['50%', 0.5, '0%'],
    ['12,5 %', 0.125, '0.0%'],
    ['R$ 1.234,50', 1234.5, CURRENCY_FORMAT],
    ['-r$5', -5, CURRENCY_FORMAT],
    ['-R$ -5', "'-R$ -5"],
    ['1 1/2', 1.5, '# ?/?'],
    ['-2 1/4', -2.25, '# ?/?'],
    ['1/2', dateToSerial(ano, 2, 1), 'dd/mm/yyyy'],
    ['20/10/2026', dateToSerial(2026, 10, 20), 'dd/mm/yyyy'],
    ['5 jan 2024', dateToSerial(2024, 1, 5), 'dd/mm/yyyy'],
    ['29/02/2023', "'29/02/2023"],
    ['25:30', 1.0625, '[h]:mm'],
    ['2:30 pm', 14.5 / 24, 'h:mm AM/PM'],
    ['20/10/2026 14:00', dateToSerial(2026, 10, 20, 14), 'dd/mm/yyyy hh:mm'],
    ['20/10/2026 25:00', "'20/10/2026 25:00"],
    ['VERDADEIRO', true],
    ['falso', false],
    ['true', "'true"],
    ['#N/D', "'#N/D"],
    ["'01", "'01"],
    ["'texto", "'texto"],
    ['Ação de cobrança', 'Ação de cobrança'],
    ['=SOMA(A1:A3;1,5)', '=SUM(A1:A3,1.5)'],
    ['=SE(A1>0;"sim; claro";FALSO)', '=IF(A1>0,"sim; claro",FALSE())'],
    ['=MEDIA(a1;b2)', '=AVERAGE(A1,B2)'],
    ['=hoje()', '=TODAY()', 'dd/mm/yyyy'],
    ['=AGORA()-HOJE()', '=NOW()-TODAY()', 'dd/mm/yyyy hh:mm'],
    ['=DATA(2024;1;31)+1', '=DATE(2024,1,31)+1', 'dd/mm/yyyy'],
    ['= data (2024;1;31)', '= DATE (2024,1,31)', 'dd/mm/yyyy'],
    ['=HOJEX(1)', '=HOJEX(1)'],
    ['=Planilha2!A1*2', '=Planilha2!A1*2'],
  ];
  for (const [digitado, content, fmt] of casos) {
    const lido = parseEntry(digitado);
    assert.deepEqual(lido, fmt === undefined ? { content } : { content, fmt }, digitado);
  }
});

test('fórmulas que não se leem são recusadas com a mensagem', () => {
  for (const t of ['=SOMA(', '=1+', '=#TRANSPOSIÇÃO!', '=A1,5', '="aberto']) {
    assert.deepEqual(parseEntry(t), { error: MSG_FORMULA_INVALIDA }, t);
  }
  assert.ok(MSG_FORMULA_INVALIDA.startsWith('Há um problema com esta fórmula.\n\nNão está tentando digitar uma fórmula?'));
  // The check can be the workbook's own.
  assert.deepEqual(parseEntry('=1', { validar: () => false }), { error: MSG_FORMULA_INVALIDA });
});

test('texto de edição de cada conteúdo', () => {
  const casos = [
    // stored content, number format, edit text
    [null, undefined, ''],
    ['=SUM(A1,1.5)', undefined, '=SOMA(A1;1,5)'],
    ['=IF(A1,TRUE(),"a,b")', undefined, '=SE(A1;VERDADEIRO;"a,b")'],
    ["'01", undefined, "'01"],
    ["'texto", undefined, 'texto'],
    ["''x", undefined, "''x"],
    ["'true", undefined, "'true"],
    ['texto', undefined, 'texto'],
    [true, undefined, 'VERDADEIRO'],
    [false, 'General', 'FALSO'],
    [0.125, '0.0%', '12,5%'],
    [0.1 + 0.2, undefined, '0,3'],
    [1234.5, '#,##0.00', '1234,5'],
    [1e21, undefined, '1e+21'],
    [1.5e-7, undefined, '1,5e-7'],
    [-0.5, undefined, '-0,5'],
    [0.5, 'hh:mm', '12:00:00'],
    [1.0625, '[h]:mm', '01/01/1900 01:30:00'],
    [dateToSerial(2026, 10, 20), 'dd/mm/yyyy', '20/10/2026'],
    [dateToSerial(2026, 10, 20, 14, 30), 'dd/mm/yyyy', '20/10/2026 14:30:00'],
    [-3, 'dd/mm/yyyy', '-3'],
    [0.5, 'dd/mm/yyyy %', '00/01/1900 12:00:00'],
  ];
  for (const [raw, nf, texto] of casos) assert.equal(editText(raw, nf), texto, `${raw} ${nf}`);
});

test('digitar de novo o texto de edição guarda o mesmo conteúdo', () => {
  const entradas = ['42', '-1.234,5', '0,1', '12,5%', 'R$ 1.234,50', '20/10/2026', '20/10/2026 14:30:15', '14:30:15',
    '=SOMA(A1:A3;1,5)', "'01", 'texto', 'VERDADEIRO', "'true", '1 1/2', '3,14159265358979', '1e+25'];
  for (const t of entradas) {
    const { content, fmt } = parseEntry(t);
    const denovo = parseEntry(editText(content, fmt));
    assert.equal(denovo.content, content, t);
  }
});

test('editTextOf lê o conteúdo e o formato da célula no livro', () => {
  const book = new BookModel();
  const s = book.addSheet();
  const { content, fmt } = parseEntry('15%');
  book.tx('Digitação', () => {
    book.setContents(s, 0, 0, [[content, parseEntry('=SOMA(A1;2,5)').content, parseEntry("'007").content]]);
    book.patchStyle(s, [{ r1: 0, c1: 0, r2: 0, c2: 0 }], { nf: fmt });
  });
  assert.equal(editTextOf(book, s, 0, 0), '15%');
  assert.equal(editTextOf(book, s, 0, 1), '=SOMA(A1;2,5)');
  assert.equal(editTextOf(book, s, 0, 2), "'007");
  assert.equal(editTextOf(book, s, 5, 5), '');
});
