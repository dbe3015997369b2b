import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  ErroAssinatura, LIMITES, OID, concat, hex, deHex, igual, compararDer, utf8, deUtf8, latin1, deLatin1,
  deBase64, bytesParaB64, zerar, comprimento, tlv, seq, set, setOf, octet, nulo, ctx, inteiro, oid, utcTime, ia5,
  ler, filhos, construido, bruto, conteudo, lerOid, lerInteiro, inteiroBytes, lerTexto, lerData, der,
} from './der.js';

const h = (s) => hex(s);
const no = (hexTexto) => ler(deHex(hexTexto));

test('comprimento uses the shortest form', () => {
  const casos = [
    [0, '00'], [127, '7f'], [128, '8180'], [255, '81ff'], [256, '820100'], [65535, '82ffff'],
    [65536, '83010000'], [16777216, '8401000000'],
  ];
  for (const [n, esperado] of casos) assert.equal(h(comprimento(n)), esperado, `n=${n}`);
});

test('inteiro from numbers and from bytes', () => {
  const casos = [
    [0, '020100'], [127, '02017f'], [128, '02020080'], [256, '02020100'], [-1, '0201ff'], [-128, '020180'],
    [-129, '0202ff7f'], [3.9, '020103'], [-3.9, '0201fd'], [2 ** 40, '02060100000000' + '00'],
    [Uint8Array.of(0, 0, 0x80), '02020080'], [Uint8Array.of(0, 0), '020100'], [Uint8Array.of(), '020100'],
    [Uint8Array.of(0x7f, 0xff), '02027fff'],
  ];
  for (const [v, esperado] of casos) assert.equal(h(inteiro(v)), esperado, `valor ${v}`);
});

test('object identifiers round-trip, without a 32-bit limit', () => {
  assert.equal(h(oid(OID.signedData)), '06092a864886f70d010702');
  assert.equal(h(oid('1.2.840.113583.1.1.8')), '06092a864886f72f010108');
  for (const texto of ['2.999', '1.2.840.113549.1.9.16.2.47', '2.25.329800735698586629295641978511506172918', '0.9.2342.19200300.100.1.25']) {
    assert.equal(lerOid(ler(oid(texto))), texto);
  }
  assert.equal(lerOid(no('06028837')), '2.999');
});

test('ler gives positions of definite and indefinite elements', () => {
  const n = no('30 80 02 01 05 00 00');
  assert.deepEqual([n.tag, n.indefinido, n.ini, n.cIni, n.cFim, n.fim], [0x30, true, 0, 2, 5, 7]);
  const kids = filhos(n);
  assert.equal(kids.length, 1);
  assert.equal(lerInteiro(kids[0]), 5);
  assert.ok(construido(n));
  assert.equal(h(bruto(n)), '308002010500' + '00');
  // non-minimal length octets are accepted; bytes after the element are ignored
  const m = no('04 82 00 02 41 42 ff');
  assert.deepEqual([m.cIni, m.fim], [4, 6]);
  // a view: no copy of the buffer
  const buf = deHex('0403414243');
  assert.equal(bruto(ler(buf)).buffer, buf.buffer);
});

test('malformed input is refused with the code formato', () => {
  const aninhado = (n) => concat(...Array(n).fill(Uint8Array.of(0x30, 0x80)), Uint8Array.of(2, 1, 0), ...Array(n).fill(Uint8Array.of(0, 0)));
  const casos = [
    ['one octet', '30', 'Dados ASN.1 incompletos.'],
    ['empty', '', 'Dados ASN.1 incompletos.'],
    ['high tag number', '1f 01 00', 'Etiqueta ASN.1 longa não suportada.'],
    ['five length octets', '04 85 01 00 00 00 00', 'Tamanho ASN.1 inválido.'],
    ['length octets past the end', '04 82 01', 'Tamanho ASN.1 inválido.'],
    ['content past the end', '04 05 01 02', 'Dados ASN.1 truncados.'],
    ['indefinite without end-of-contents', '30 80 02 01 05', 'Dados ASN.1 truncados.'],
    ['inner element overruns', '30 80 02 05 05 00 00', 'Dados ASN.1 truncados.'],
    ['huge definite length', '30 84 ff ff ff ff 00', 'Dados ASN.1 truncados.'],
  ];
  for (const [nome, entrada, mensagem] of casos) {
    assert.throws(() => no(entrada), { name: 'ErroAssinatura', code: 'formato', message: mensagem }, nome);
  }
  // nesting at the limit reads; past it fails cleanly instead of overflowing the stack
  assert.equal(ler(aninhado(LIMITES.profundidade)).indefinido, true);
  assert.throws(() => ler(aninhado(LIMITES.profundidade + 1)), { code: 'formato', message: 'Dados ASN.1 aninhados demais.' });
  const enorme = new Uint8Array(2_000_000);
  for (let i = 0; i < enorme.length; i += 2) enorme.set([0x30, 0x80], i);
  assert.throws(() => ler(enorme), { code: 'formato' });
  // a constructed OCTET STRING nested without end
  const octetos = (n) => (n === 0 ? deHex('040141') : tlv(0x24, octetos(n - 1)));
  assert.equal(h(conteudo(ler(octetos(50)))), '41');
  assert.throws(() => conteudo(ler(octetos(LIMITES.profundidade + 2))), { code: 'formato' });
  // an element whose child is bad fails when the children are read
  assert.throws(() => filhos(no('30 03 02 05 00')), { code: 'formato' });
});

test('conteudo joins the pieces of a constructed OCTET STRING', () => {
  assert.equal(h(conteudo(no('24 80 04 02 41 42 04 01 43 00 00'))), '414243');
  assert.equal(h(conteudo(no('24 07 04 01 41 24 02 04 00'))), '41');
  assert.equal(h(conteudo(no('04 02 41 42'))), '4142');
  assert.equal(h(conteudo(no('24 80 00 00'))), '');
});

test('lerInteiro and inteiroBytes', () => {
  const casos = [['020105', 5, '05'], ['0201ff', -1, 'ff'], ['02020080', 128, '80'], ['0203000080', 128, '80'], ['020100', 0, '00'], ['0202ff7f', -129, 'ff7f']];
  for (const [entrada, valor, magnitude] of casos) {
    assert.equal(lerInteiro(no(entrada)), valor, entrada);
    assert.equal(h(inteiroBytes(no(entrada))), magnitude, entrada);
  }
});

test('lerTexto decodes by string type', () => {
  const casos = [
    ['BMPString', '1e 04 00 41 00 e7', 'Aç'],
    ['BMPString odd octet', '1e 03 00 41 00', 'A'],
    ['UTF8String', '0c 03 41 c3 a7', 'Aç'],
    ['UTF8String invalid', '0c 01 ff', '\ufffd'],
    ['PrintableString with UTF-8', '13 02 c3 a7', 'ç'],
    ['TeletexString Latin-1', '14 01 e7', 'ç'],
    ['IA5String', '16 02 41 42', 'AB'],
    ['OCTET STRING as Latin-1', '04 02 c3 a7', 'Ã§'],
  ];
  for (const [nome, entrada, esperado] of casos) assert.equal(lerTexto(no(entrada)), esperado, nome);
});

test('lerData reads both time types', () => {
  const t = (tag, texto) => lerData(ler(tlv(tag, deLatin1(texto)))).toISOString();
  const casos = [
    [0x17, '491231235959Z', '2049-12-31T23:59:59.000Z'],
    [0x17, '500101000000Z', '1950-01-01T00:00:00.000Z'],
    [0x17, '2403051407Z', '2024-03-05T14:07:00.000Z'],
    [0x17, '240305140709+0300', '2024-03-05T11:07:09.000Z'],
    [0x17, '240305140709-0130', '2024-03-05T15:37:09.000Z'],
    [0x18, '20240305140709.123Z', '2024-03-05T14:07:09.000Z'],
    [0x18, '2024030514Z', '2024-03-05T14:00:00.000Z'],
    [0x18, '20511231235959Z', '2051-12-31T23:59:59.000Z'],
    [0x18, '00500101000000Z', '0050-01-01T00:00:00.000Z'],
    [0x18, '00991231235960Z', '0100-01-01T00:00:00.000Z'],
    // a second of 60 is a leap second: the next minute's 00, across the year too
    [0x17, '241231235960Z', '2025-01-01T00:00:00.000Z'],
    [0x18, '20240630235960Z', '2024-07-01T00:00:00.000Z'],
    [0x18, '20240229120000Z', '2024-02-29T12:00:00.000Z'],
    [0x18, '20000229000000Z', '2000-02-29T00:00:00.000Z'],
    [0x17, '240101003000+0100', '2023-12-31T23:30:00.000Z'],
  ];
  for (const [tag, texto, iso] of casos) assert.equal(t(tag, texto), iso, texto);
  const foraDaFaixa = [
    [0x17, '241301000000Z'], [0x17, '240001000000Z'], [0x17, '240132000000Z'], [0x17, '240100000000Z'],
    [0x18, '20240230000000Z'], [0x18, '20230229000000Z'], [0x18, '19000229000000Z'], [0x17, '240431000000Z'],
    [0x17, '240101240000Z'], [0x17, '240101006000Z'], [0x17, '240101000061Z'], [0x18, '2024010124Z'],
    [0x17, '240101000000+2400'], [0x17, '240101000000+0060'],
  ];
  for (const [tag, texto] of [[0x17, '2403051407'], [0x17, '20240305140709Z'], [0x18, '2024Z'], [0x18, ''], ...foraDaFaixa]) {
    assert.throws(() => t(tag, texto), { code: 'formato', message: 'Data inválida no certificado.' }, texto);
  }
});

test('utcTime switches to GeneralizedTime outside 1950..2049', () => {
  const casos = [
    ['2024-03-05T14:07:09.999Z', 0x17, '240305140709Z'],
    ['2049-12-31T23:59:59Z', 0x17, '491231235959Z'],
    ['2050-01-01T00:00:00Z', 0x18, '20500101000000Z'],
    ['1949-12-31T23:59:59Z', 0x18, '19491231235959Z'],
  ];
  for (const [iso, tag, texto] of casos) {
    const codificado = utcTime(new Date(iso));
    const n = ler(codificado);
    assert.equal(n.tag, tag, iso);
    assert.equal(latin1(codificado.subarray(2)), texto, iso);
    assert.equal(lerData(n).getTime(), Math.floor(Date.parse(iso) / 1000) * 1000, iso);
  }
});

test('byte and text helpers', () => {
  assert.equal(h(deHex('0a:FF')), '0aff');
  assert.equal(h(deHex('abc')), 'ab');
  for (const [entrada, esperado] of [['QUJD', 'ABC'], ['QUI=', 'AB'], ['QQ==', 'A'], ['QU\n JD', 'ABC'], ['QUJDR', 'ABC'], ['', '']]) {
    assert.equal(latin1(deBase64(entrada)), esperado, JSON.stringify(entrada));
  }
  for (const n of [0, 1, 2, 3, 4, 5, 255]) {
    const bytes = Uint8Array.from({ length: n }, (_, i) => (i * 37 + 200) & 0xff);
    assert.equal(bytesParaB64(bytes), Buffer.from(bytes).toString('base64'));
    assert.ok(igual(deBase64(bytesParaB64(bytes)), bytes));
  }
  assert.ok(compararDer(deHex('0102'), deHex('010200')) < 0);
  assert.ok(compararDer(deHex('01ff'), deHex('02')) < 0);
  assert.equal(compararDer(deHex('0102'), deHex('0102')), 0);
  assert.ok(igual(deHex('0102'), deHex('0102')) && !igual(deHex('0102'), deHex('010200')));
  assert.equal(deUtf8(utf8('Ação ✓')), 'Ação ✓');
  assert.equal(h(deLatin1('Aç\u0141')), '41e741');
  assert.equal(latin1(new Uint8Array(100000).fill(0x41)).length, 100000);
  const a = Uint8Array.of(1, 2);
  const b = Uint8Array.of(3);
  zerar(a, undefined, b);
  assert.equal(h(concat(a, b)), '000000');
});

test('byte inputs take any BufferSource', () => {
  const buffer = Uint8Array.of(0xaa, 0x30, 0x03, 0x02, 0x01, 0x05, 0xbb).buffer;
  const fontes = [buffer.slice(1, 6), new DataView(buffer, 1, 5), new Uint16Array(buffer.slice(1, 5)), Buffer.from(buffer, 1, 5)];
  for (const fonte of fontes) {
    const nome = Object.prototype.toString.call(fonte);
    const bytes = new Uint8Array(ArrayBuffer.isView(fonte) ? fonte.buffer : fonte, fonte.byteOffset ?? 0, fonte.byteLength);
    assert.equal(hex(fonte), hex(bytes), nome);
    assert.equal(bytesParaB64(fonte), Buffer.from(bytes).toString('base64'), nome);
    assert.equal(latin1(fonte), latin1(bytes), nome);
    assert.equal(hex(concat(fonte, Uint8Array.of(1))), hex(bytes) + '01', nome);
    assert.ok(igual(fonte, bytes) && compararDer(fonte, bytes) === 0, nome);
    assert.equal(h(inteiro(fonte)), h(inteiro(bytes)), nome);
    assert.equal(h(octet(fonte)), '04' + h(comprimento(bytes.length)) + hex(bytes), nome);
  }
  const no30 = ler(buffer.slice(1, 6));
  assert.deepEqual([no30.tag, no30.cIni, no30.fim, lerInteiro(filhos(no30)[0])], [0x30, 2, 5, 5]);
  const segredo = Uint8Array.of(1, 2, 3).buffer;
  zerar(segredo, new DataView(buffer));
  assert.equal(hex(segredo) + hex(buffer), '000000' + '00'.repeat(7));
});

test('set keeps order, setOf sorts a copy', () => {
  const lista = [deHex('0402ffff'), deHex('020101'), deHex('0401aa')];
  assert.equal(h(set(...lista)), '310a0402ffff0201010401aa');
  assert.equal(h(setOf(lista)), '310a0201010401aa0402ffff');
  assert.equal(h(lista[0]), '0402ffff');
});

test('the namespace offers every operation', () => {
  assert.equal(der.ler, ler);
  assert.equal(der.ErroAssinatura, ErroAssinatura);
  const e = new ErroAssinatura('pdf', 'Mensagem.');
  assert.ok(e instanceof Error);
  assert.deepEqual([e.name, e.code, e.message], ['ErroAssinatura', 'pdf', 'Mensagem.']);
});

test('encoders agree with openssl asn1parse', () => {
  const estrutura = seq(
    inteiro(-129),
    inteiro(Uint8Array.of(0, 0x80, 1)),
    oid(OID.sha256WithRSA),
    nulo(),
    octet(utf8('conteudo')),
    ia5('http://exemplo'),
    utcTime(new Date('2024-03-05T14:07:09Z')),
    utcTime(new Date('2051-01-02T03:04:05Z')),
    ctx(1, oid(OID.sha1)),
    setOf([oid(OID.data), nulo()]),
    octet(new Uint8Array(300)),
  );
  const saida = execFileSync('openssl', ['asn1parse', '-inform', 'DER'], { input: estrutura }).toString();
  const linhas = saida.trim().split('\n').map((l) => l.replace(/^\s*\d+:d=/, 'd=').replace(/\s+/g, ' ').trim());
  assert.deepEqual(linhas, [
    'd=0 hl=4 l= 408 cons: SEQUENCE',
    'd=1 hl=2 l= 2 prim: INTEGER :-81',
    'd=1 hl=2 l= 3 prim: INTEGER :8001',
    'd=1 hl=2 l= 9 prim: OBJECT :sha256WithRSAEncryption',
    'd=1 hl=2 l= 0 prim: NULL',
    'd=1 hl=2 l= 8 prim: OCTET STRING :conteudo',
    'd=1 hl=2 l= 14 prim: IA5STRING :http://exemplo',
    'd=1 hl=2 l= 13 prim: UTCTIME :240305140709Z',
    'd=1 hl=2 l= 15 prim: GENERALIZEDTIME :20510102030405Z',
    'd=1 hl=2 l= 7 cons: cont [ 1 ]',
    'd=2 hl=2 l= 5 prim: OBJECT :sha1',
    'd=1 hl=2 l= 13 cons: SET',
    'd=2 hl=2 l= 0 prim: NULL',
    'd=2 hl=2 l= 9 prim: OBJECT :pkcs7-data',
    'd=1 hl=4 l= 300 prim: OCTET STRING [HEX DUMP]:' + '00'.repeat(300),
  ]);
});
