import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deLatin1, hex } from '../assinatura/der.js';
import { AnalisadorPdf, LIMITES_ANALISADOR } from './analisador.js';
import { NomePdf, RefPdf, CadeiaPdf, DicionarioPdf, BrutoPdf, serializarPdf, numeroPdf } from './objetos.js';

const analisar = (texto) => {
  const a = new AnalisadorPdf(deLatin1(texto));
  return { valor: a.valor(), pos: a.pos };
};
// values shown as serialized text, so a table row stays one line
const comoTexto = (texto) => serializarPdf(analisar(texto).valor);

test('values parse as the reader represents them', () => {
  const casos = [
    ['12 0 R', '12 0 R'],
    ['[1 2 3]', '[1 2 3]'],
    ['[12 0 R 5]', '[12 0 R 5]'],
    ['[1 0 Rx]', null, 'PDF com sintaxe inesperada (Rx).'],
    ['[1 0 R/Nome]', '[1 0 R/Nome]'],
    ['[1 0\nR]', '[1 0 R]'],
    ['[1 -2 R]', null, 'PDF com sintaxe inesperada (R).'],
    ['007', '7'],
    ['-.5', '-0.5'],
    ['+3.', '3'],
    ['4.25', '4.25'],
    ['true', 'true'],
    ['null', 'null'],
    ['/A#20B', '/A#20B'],
    ['/', '/'],
    ['/Nome#2', '/Nome#232'],
    ['(a\\)b)', '(a\\)b)'],
    ['(\\101)', '(A)'],
    ['(\\0053)', '<0533>'],
    ['(a(b)c)', '(a\\(b\\)c)'],
    ['(linha\\\r\nseguinte)', '(linhaseguinte)'],
    ['(\\n\\t\\q)', '<0a0971>'],
    ['(aberta', '(aberta)'],
    ['<41 4>', '(A@)'],
    ['<6f6B>', '(ok)'],
    ['<<  /A 1 /B [/C] /A 2 >>', '<</A 2/B[/C]>>'],
    ['<</A<</B(x)>>>>', '<</A<</B(x)>>>>'],
    ['% comentário\n  42', '42'],
    ['', null, 'PDF incompleto.'],
    ['[1 2', null, 'PDF incompleto.'],
    ['<</A 1', null, 'PDF incompleto.'],
    ['<<1 2>>', null, 'Dicionário PDF inválido.'],
    [')', null, 'PDF com sintaxe inesperada.'],
    ['obj', null, 'PDF com sintaxe inesperada (obj).'],
    ['abcdefghijklmnopqrstuvwxyz', null, 'PDF com sintaxe inesperada (abcdefghijklmnopqrst).'],
    ['1.2.3', null, 'PDF com sintaxe inesperada (1.2.3).'],
  ];
  for (const [entrada, esperado, erro] of casos) {
    if (erro) assert.throws(() => analisar(entrada), { name: 'ErroAssinatura', code: 'pdf', message: erro }, JSON.stringify(entrada));
    else assert.equal(comoTexto(entrada), esperado, JSON.stringify(entrada));
  }
});

test('the position is left right after the value', () => {
  const casos = [['12 0 R endobj', 6], ['12 0 obj', 2], ['12 endobj', 2], ['(x) y', 3], ['/N/M', 2], ['[1]x', 3]];
  for (const [entrada, pos] of casos) assert.equal(analisar(entrada).pos, pos, entrada);
  const a = new AnalisadorPdf(deLatin1('  %x\r\n abc def'));
  a.espacos();
  assert.equal(a.pos, 7);
  assert.equal(a.token(), 'abc');
  assert.equal(a.token(), '');
});

test('names and strings keep bytes', () => {
  assert.equal(analisar('/A#e7B').valor.n, 'A\u00e7B');
  assert.equal(hex(analisar('(\\351\\0121)').valor.bytes), 'e90a31');
  assert.equal(hex(analisar('(\\777)').valor.bytes), 'ff');
  assert.equal(hex(analisar('(a\nb)').valor.bytes), '610a62');
  // hexadecimal: blanks and stray bytes skipped, an odd digit padded, an unclosed string ends the file
  const hexas = [['<4a 6B\n7>', '4a6b70', 9], ['<>', '', 2], ['<4a', '4a', 3], ['<4ax zy1>', '4a10', 9]];
  for (const [entrada, bytes, pos] of hexas) assert.deepEqual([hex(analisar(entrada).valor.bytes), analisar(entrada).pos], [bytes, pos], entrada);
  // strings longer than the first buffer, literal and hexadecimal, come out whole
  const longo = 'ab(c)\\\\'.repeat(3000);
  const lido = analisar(`(${longo})`).valor.bytes;
  assert.equal(lido.length, 6 * 3000);
  assert.equal(String.fromCharCode(...lido.subarray(0, 12)), 'ab(c)\\ab(c)\\');
  assert.equal(hex(analisar(`<${'0f'.repeat(5000)}>`).valor.bytes), '0f'.repeat(5000));
});

test('nesting past the limit fails cleanly', () => {
  const fundo = LIMITES_ANALISADOR.profundidade;
  assert.equal(comoTexto('['.repeat(fundo) + ']'.repeat(fundo)).length, 2 * fundo);
  for (const texto of ['['.repeat(100000), '<<'.repeat(fundo + 1), '[<</A'.repeat(fundo)]) {
    assert.throws(() => analisar(texto), { code: 'pdf', message: 'PDF com estruturas aninhadas demais.' });
  }
});

test('serializer: compact and multi-line forms', () => {
  const assinatura = new DicionarioPdf([['Type', new NomePdf('Sig')], ['F', 132]]);
  assert.equal(serializarPdf(assinatura), '<</Type/Sig/F 132>>');
  assert.equal(serializarPdf(assinatura, true), '<<\n/Type /Sig\n/F 132\n>>');
  const widget = new DicionarioPdf([['FT', new NomePdf('Sig')], ['F', 132], ['Rect', [0, 0, 0, 0]], ['P', new RefPdf(12, 0)]]);
  assert.equal(serializarPdf(widget), '<</FT/Sig/F 132/Rect[0 0 0 0]/P 12 0 R>>');
  assert.equal(serializarPdf([true, false, null, [1, -2.5], new BrutoPdf('<abcd>'), new RefPdf(3, 1)]), '[true false null[1 -2.5]<abcd>3 1 R]');
  assert.equal(serializarPdf([new NomePdf('A'), new NomePdf('B')]), '[/A/B]');
  const aninhado = new DicionarioPdf([['A', new DicionarioPdf([['B', [1, new NomePdf('C')]]])]]);
  assert.equal(serializarPdf(aninhado, true), '<<\n/A <<\n/B [1 /C]\n>>\n>>');
  assert.equal(serializarPdf(new DicionarioPdf()), '<<>>');
});

test('serializer: names, strings and numbers', () => {
  const casos = [
    [new NomePdf('A B'), '/A#20B'],
    [new NomePdf('a#(b)/%'), '/a#23#28b#29#2f#25'],
    [new NomePdf('\u00e7\u007f'), '/#e7#7f'],
    [new CadeiaPdf(deLatin1('a(b)\\c')), '(a\\(b\\)\\\\c)'],
    [new CadeiaPdf(Uint8Array.of(0x41, 200)), '<41c8>'],
    [new CadeiaPdf(Uint8Array.of(0x41, 10)), '<410a>'],
    [new CadeiaPdf(new Uint8Array(0)), '()'],
    [0, '0'], [-0, '0'], [42, '42'], [1e21, '1000000000000000000000'], [0.1, '0.1'], [-12.75, '-12.75'],
    [1 / 3, '0.3333333333333333'], [1.5e-7, '0'], [2.5e-5, '0.000025'], [-3e-6, '-0.000003'],
  ];
  for (const [valor, esperado] of casos) assert.equal(serializarPdf(valor), esperado, String(esperado));
  assert.equal(numeroPdf(595.28), '595.28');
  // what the serializer writes, the parser reads back
  const original = new DicionarioPdf([['N', new NomePdf('x y#')], ['S', new CadeiaPdf(Uint8Array.of(0, 40, 41, 92, 255))], ['R', new RefPdf(7, 0)], ['L', [1.25, -3, [new NomePdf('')]]]]);
  for (const multilinha of [false, true]) {
    const texto = serializarPdf(original, multilinha);
    assert.equal(serializarPdf(analisar(texto).valor), serializarPdf(original), texto);
  }
});

test('serializer: NaN and Infinity never reach a file', () => {
  for (const valor of [NaN, Infinity, -Infinity, [0, 0, NaN, 1], new DicionarioPdf([['Rect', [0, Infinity]]])]) {
    assert.throws(() => serializarPdf(valor), { name: 'ErroAssinatura', code: 'pdf', message: 'Número inválido para o PDF.' }, String(valor));
  }
  assert.throws(() => numeroPdf(NaN), { code: 'pdf', message: 'Número inválido para o PDF.' });
});

test('numbers read exactly as Number() reads their text', () => {
  const textos = [
    '0', '-0', '+0', '007', '9007199254740991', '9007199254740993', '123456789012345678901234567890', '-17',
    '595.303937007874', '841.889763779528', '0.1', '.1', '-.0000001', '3.', '1.7976931348623157', '0.30000000000000004',
    '12345678901234.5', '123456789012345.6', '0.0000000000000000000001', '0.00000000000000000000001', '2.675',
    `1${'0'.repeat(400)}`, `0.${'0'.repeat(400)}1`,
  ];
  for (const texto of textos) {
    const lido = analisar(`[${texto}]`).valor[0];
    assert.ok(Object.is(lido, Number(texto)), `${texto}: ${lido}`);
  }
  for (const texto of ['1e3', '1.2.3', '--1', '+-1', '1-', '0x10', '.', '+']) {
    assert.throws(() => analisar(texto), { code: 'pdf', message: `PDF com sintaxe inesperada (${texto}).` }, texto);
  }
});

test('dictionary order: set keeps the place, delete and set moves to the end', () => {
  const d = new DicionarioPdf([['A', 1], ['B', 2], ['C', 3]]);
  d.set('A', 9).set('D', 4);
  assert.deepEqual([...d.m.keys()], ['A', 'B', 'C', 'D']);
  d.m.delete('B');
  d.set('B', 5);
  assert.deepEqual([...d.m.keys()], ['A', 'C', 'D', 'B']);
  const copia = d.clone();
  copia.set('E', 1);
  assert.equal(d.has('E'), false);
  assert.equal(copia.get('A'), 9);
});
