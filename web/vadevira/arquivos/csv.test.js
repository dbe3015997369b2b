import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { BookModel } from '../livro.js';
import { cellKey } from '../folha.js';
import { decodeTextFile, sniffSeparator, parseCsv, csvCellValue, readCsv, writeCsv, NOME_FOLHA_CSV } from './csv.js';
import { LIMITES } from './limites.js';

const bytes = (...partes) => Uint8Array.from(partes.flatMap((p) => (typeof p === 'string' ? [...Buffer.from(p, 'utf8')] : p)));
const texto = (b) => new TextDecoder('utf-8', { ignoreBOM: true }).decode(b);

test('decodeTextFile: byte-order marks, strict UTF-8, windows-1252 otherwise', () => {
  const casos = [
    ['UTF-8 sem BOM', bytes('Ação;São Paulo'), 'Ação;São Paulo'],
    ['UTF-8 com BOM', bytes([0xef, 0xbb, 0xbf], 'Ação'), 'Ação'],
    ['UTF-16LE com BOM', Uint8Array.from([0xff, 0xfe, ...Buffer.from('Réu;1', 'utf16le')]), 'Réu;1'],
    ['UTF-16BE com BOM', Uint8Array.from([0xfe, 0xff, ...Buffer.from('Réu;1', 'utf16le').swap16()]), 'Réu;1'],
    ['windows-1252 (ç, ã, €, aspas curvas)', Uint8Array.from([0x41, 0xe7, 0xe3, 0x6f, 0x3b, 0x80, 0x93, 0x78, 0x94]), 'Açãoç;€“x”'.replace('ç;', ';')],
    ['UTF-8 truncado cai em windows-1252', Uint8Array.from([0x61, 0xc3]), 'aÃ'],
    ['vazio', new Uint8Array(0), ''],
  ];
  for (const [nome, b, esperado] of casos) assert.equal(decodeTextFile(b), esperado, nome);
  assert.equal(decodeTextFile(new Uint8Array([0x41, 0x42]).buffer), 'AB');
});

test('sniffSeparator: counts outside quotes in the first lines', () => {
  const casos = [
    ['a;b,c\n1;2,3', ';'],
    ['a,b,c\n1,2,3', ','],
    ['sem separador', ';'],
    ['', ';'],
    ['a\tb\tc;d', '\t'],
    ['a\tb,c', ','], // tab only wins with a strictly larger count
    ['"x;y;z",1,2', ','],
    ['a,b\n'.repeat(10) + 'a;b;c;d;e;f;g;h;i;j;k;l;m;n;o;p;q;r;s;t;u', ','],
  ];
  for (const [t, esperado] of casos) assert.equal(sniffSeparator(t), esperado, JSON.stringify(t));
});

test('parseCsv: quotes, line breaks inside fields, ragged rows, line ends', () => {
  const casos = [
    ['a;b\r\n1;2\r\n', [['a', 'b'], ['1', '2']]],
    ['a;b\n1;2', [['a', 'b'], ['1', '2']]],
    ['a;b\r1;2\r', [['a', 'b'], ['1', '2']]],
    ['\uFEFFa;b', [['a', 'b']]],
    ['"a""b";c', [['a"b', 'c']]],
    ['"x"y;z', [['xy', 'z']]],
    ['"linha 1\r\nlinha 2";fim', [['linha 1\r\nlinha 2', 'fim']]],
    ['ab"c;d', [['ab"c', 'd']]],
    ['a\n\nb', [['a'], [''], ['b']]],
    ['a;\n', [['a', '']]],
    ['a;', [['a', '']]],
    ['1;2;3\n4\n5;6', [['1', '2', '3'], ['4'], ['5', '6']]],
    ['"aberto;sem fim', [['aberto;sem fim']]],
    ['', []],
    ['\n', [['']]],
  ];
  for (const [t, esperado] of casos) assert.deepEqual(parseCsv(t, ';'), esperado, JSON.stringify(t));
  assert.deepEqual(parseCsv('a\tb;c', '\t'), [['a', 'b;c']]);
  assert.deepEqual(parseCsv('a,"b,c"', ','), [['a', 'b,c']]);
});

test('csvCellValue: "." numbers only without ";", Brazilian forms always, texts kept as typed', () => {
  const casos = [
    ['1.5', ',', { value: 1.5 }],
    ['-2.5e3', ',', { value: -2500 }],
    ['1.5', ';', { value: "'1.5" }],
    ['1,5', ';', { value: 1.5 }],
    ['1.234', ';', { value: 1234 }],
    ['R$ 1.234,50', ';', { value: 1234.5, fmt: '"R$"\\ #,##0.00' }],
    ['25/12/2024', ';', { value: 45651, fmt: 'dd/mm/yyyy' }],
    ['VERDADEIRO', ';', { value: true }],
    ['texto', ';', { value: 'texto' }],
    [' 12 ', ';', { value: 12 }],
    ['=1+1', ';', { value: "'=1+1" }],
    ['', ';', { value: null }],
    ['1e999', ',', { value: "'1e999" }],
  ];
  for (const [campo, sep, esperado] of casos) assert.deepEqual(csvCellValue(campo, sep), esperado, `${campo} com ${sep}`);
});

function lerCsv(t, sep) {
  const book = new BookModel();
  book.addSheet('Antiga');
  const usado = readCsv(book, t, sep);
  return { book, sheet: book.sheets[0], usado };
}

test('readCsv: one sheet, typed values with their formats, an unchanged book', () => {
  const { book, sheet, usado } = lerCsv('Nome;Valor;Data\r\nJoão;1.234,50;01/02/2024\r\nMaria;;"texto; com separador"\r\n');
  assert.equal(usado, ';');
  assert.deepEqual(book.sheets.map((s) => s.name), [NOME_FOLHA_CSV]);
  assert.deepEqual(book.hf.getSheetCells(sheet.id), [
    [0, 0, 'Nome'], [0, 1, 'Valor'], [0, 2, 'Data'],
    [1, 0, 'João'], [1, 1, 1234.5], [1, 2, 45323],
    [2, 0, 'Maria'], [2, 2, 'texto; com separador'],
  ]);
  assert.equal(book.styleAt(sheet, 1, 2).nf, 'dd/mm/yyyy');
  assert.equal(book.styleAt(sheet, 1, 1).nf, undefined);
  assert.equal(book.dirty, false);
  assert.equal(book.canUndo(), false);
  assert.equal(lerCsv('a,b\n1.5,2').usado, ',');
  assert.equal(lerCsv('a\tb', ',').usado, ',');
});

test('limits: a row past 16,384 fields, a file past the rows or the cells, all refused in Portuguese', () => {
  const livro = new BookModel();
  livro.addSheet('Intacta');
  const casos = [
    ['16.385 campos', `${'1;'.repeat(16384)}1`, LIMITES, 'csvCampos'],
    ['linhas demais', 'a\n'.repeat(11), { ...LIMITES, linhas: 10 }, 'csvLinhas'],
    ['células demais', '1;2;3\n4;5;6', { ...LIMITES, celulas: 5 }, 'celulasDemais'],
    ['texto grande demais', 'a'.repeat(101), { ...LIMITES, bytesTexto: 100 }, 'csvGrande'],
  ];
  for (const [nome, t, limites, code] of casos) {
    assert.throws(() => readCsv(livro, t, ';', limites), (e) => e.name === 'ErroArquivo' && e.code === code && /[ãáéíóúçõê]/.test(e.message), nome);
  }
  assert.deepEqual(livro.sheets.map((s) => s.name), ['Intacta']);
  assert.equal(parseCsv(`${'1;'.repeat(16383)}1`, ';')[0].length, 16384);
  assert.throws(() => decodeTextFile(new Uint8Array(11), { ...LIMITES, bytesTexto: 10 }), { code: 'csvGrande' });
});

test('a CSV of one 50 MB line is refused at its 16,385th field, without reading the rest', () => {
  const arquivo = Buffer.from('123456789,'.repeat(5 * 1024 * 1024));
  const livro = new BookModel();
  const t0 = process.hrtime.bigint();
  assert.throws(() => readCsv(livro, decodeTextFile(arquivo)), { code: 'csvCampos' });
  // Only a print: the refusal's cost, not an assertion on time.
  console.log(`CSV de uma linha de 50 MB recusado em ${Number(process.hrtime.bigint() - t0) / 1e6} ms`);
});

function livroCom(celulas, estilos = []) {
  const book = new BookModel();
  const sheet = book.addSheet();
  book.hf.setSheetCells(sheet.id, celulas);
  for (const [r, c, estilo] of estilos) sheet.cells.set(cellKey(r, c), book.styleId(estilo));
  return { book, sheet };
}

test('writeCsv: shown texts, General numbers in 15 digits, quoting, BOM and CRLF', async () => {
  const { book, sheet } = livroCom([
    [0, 0, 1234.5], [0, 1, 1234.5], [0, 2, 'a;b'], [0, 3, 'diz "oi"'],
    [1, 0, true], [1, 1, '=1/0'], [1, 3, 0.1 + 0.2],
    [3, 0, 'linha\nquebrada'], [3, 1, 45323], [3, 2, "'007"],
  ], [[0, 1, { nf: '"R$"\\ #,##0.00' }], [3, 1, { nf: 'dd/mm/yyyy' }]]);
  const ponto = texto(await writeCsv(book, sheet, ';'));
  assert.equal(ponto, '\uFEFF1234,5;R$ 1.234,50;"a;b";"diz ""oi"""\r\nVERDADEIRO;#DIV/0!;;0,3\r\n;;;\r\n"linha\nquebrada";01/02/2024;007;\r\n');
  const virgula = texto(await writeCsv(book, sheet, ','));
  assert.equal(virgula.split('\r\n')[0], '\uFEFF1234.5,"R$ 1.234,50",a;b,"diz ""oi"""');
  assert.equal(texto(await writeCsv(book, sheet)).split('\r\n')[1], 'VERDADEIRO;#DIV/0!;;0,3');
  // Read back, the file gives the same shown texts.
  const { book: b2, sheet: s2 } = lerCsv(decodeTextFile(await writeCsv(book, sheet, ';')));
  assert.equal(b2.value(s2, 0, 2), 'a;b');
  assert.equal(b2.value(s2, 3, 0), 'linha\nquebrada');
  assert.equal(b2.value(s2, 0, 1), 1234.5);
  const vazio = livroCom([]);
  assert.equal(texto(await writeCsv(vazio.book, vazio.sheet)), '\uFEFF');
});

test('writeCsv of a single cell far away stays bounded and refuses what the reader would not read', async () => {
  const { book, sheet } = livroCom([[1048575, 16383, 'x']]);
  await assert.rejects(writeCsv(book, sheet), { name: 'ErroArquivo', code: 'csvGrande' });
  const perto = livroCom([[3, 2, 'x']]);
  assert.equal(texto(await writeCsv(perto.book, perto.sheet)), '\uFEFF;;\r\n;;\r\n;;\r\n;;x\r\n');
});

test('CSV exported by LibreOffice, ";" in windows-1252 and "," in UTF-8, reads to the same cells', () => {
  const esperado = [
    [0, 0, 'Parte'], [0, 1, 'Processo'], [0, 2, 'Observação'], [0, 3, 'Qtde'],
    [1, 0, 'João da Conceição'], [1, 1, "'0001234-56.2024.8.26.0100"], [1, 2, 'Disse "não" à proposta'], [1, 3, 3],
    [2, 0, 'Empresa; Ltda.'], [2, 1, "'0009876-12.2023.5.02.0001"], [2, 2, 'linha 1\nlinha 2'], [2, 3, 12],
    [3, 0, 'Ângela, Sá & Cia'], [3, 2, 'vírgula, ponto; aspas "'], [3, 3, -4],
  ];
  for (const [nome, separador] of [['lo-ponto-e-virgula-1252.csv', ';'], ['lo-virgula-utf8.csv', ',']]) {
    const book = new BookModel();
    const dados = readFileSync(new URL(`./fixtures/${nome}`, import.meta.url));
    assert.equal(readCsv(book, decodeTextFile(dados)), separador, nome);
    assert.deepEqual(book.hf.getSheetCells(book.sheets[0].id), esperado, nome);
  }
});

test('a large sheet is written to CSV in slices that give the event loop turns, and reads back as it was', async () => {
  const { livroGrande } = await import('../../../bench/vadevira-arquivos/livroGrande.js');
  const book = livroGrande(20000);
  const s = book.sheets[0];
  let vezes = 0;
  const dados = await writeCsv(book, s, ';', { ceder: () => { vezes++; return new Promise((ok) => { setTimeout(ok, 0); }); } });
  assert.ok(vezes > 0, 'nenhuma vez dada à página');
  const lido = lerCsv(decodeTextFile(dados));
  assert.deepEqual(lido.book.dims(lido.sheet), book.dims(s));
  // Texts (with quotes and separators), General numbers, formula results and logicals, every row.
  const colunas = [0, 1, 2, 5, 6, 7, 8, 9];
  const valores = (b, f) => Array.from({ length: b.dims(f).rows }, (_, r) => colunas.map((c) => b.value(f, r, c)));
  assert.deepEqual(valores(lido.book, lido.sheet), valores(book, s));
});
