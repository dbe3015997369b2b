// The Word binary layer of the .doc converter, on small documents written
// by the tests' builder: property codes, toggles, style chains, runs over
// pieces and pages, fields, pictures and anchors, tables, lists, warnings,
// and the package the DOCX reader opens.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import JSZip from 'jszip';
import { DOMParser } from '@xmldom/xmldom';
import { construirDoc, folhaDeEstilos, sp, le16, le32 } from '../../../tests/apoio/doc.js';
import { importWordBinary, AVISOS_DOC } from './importar.js';
import { lerSprms } from './sprm.js';
import { lerEstilos } from './estrutura.js';
import { dibParaBmp, lerPicf } from './figuras.js';
import { importDocx } from '../leitorDocx.js';

async function converter(opcoes) {
  const r = await importWordBinary(construirDoc(opcoes));
  const zip = await JSZip.loadAsync(r.docx);
  const parte = async (nome) => zip.file(nome)?.async('string') ?? null;
  return { ...r, zip, xml: await parte('word/document.xml'), parte };
}
const textos = (xml) => [...xml.matchAll(/<w:t[^>]*>([^<]*)<\/w:t>/g)].map((m) => m[1]);
const paragrafos = (xml) => [...xml.replace(/<w:sectPr>.*$/, '').matchAll(/<w:p>(.*?)<\/w:p>|<w:p\/>/g)]
  .map((m) => (m[1] ?? '').replace(/<w:tab\/>/g, '\t').replace(/<[^>]+>/g, ''));

test('tamanho dos operandos pelo código; 0xD608 e 0xC615 com 255', () => {
  const casos = [
    // [bytes, expected (code, operand length) pairs]
    [[0x35, 0x08, 1, 0x3e, 0x2a, 1], [[0x0835, 1], [0x2a3e, 1]]],
    [[0x43, 0x4a, 24, 0, 0x70, 0x68, 1, 2, 3, 4], [[0x4a43, 2], [0x6870, 4]]],
    [[0x0f, 0x84, 1, 2, 0x12, 0x64, 1, 2, 3, 4], [[0x840f, 2], [0x6412, 4]]],
    [[0x00, 0xe0, 9, 9, 9], [[0xe000, 3]]],
    // variable: one size byte and that many bytes
    [[0x5d, 0xc6, 3, 7, 7, 7, 0x35, 0x08, 1], [[0xc65d, 3], [0x0835, 1]]],
    // table definition: a 16-bit size, and (size + 1) bytes from the size field on
    [[0x08, 0xd6, 4, 0, 1, 0, 0, 0x35, 0x08, 1], [[0xd608, 5], [0x0835, 1]]],
    // tab change with size 255 ends the list
    [[0x35, 0x08, 1, 0x15, 0xc6, 255, 1, 2, 0x36, 0x08, 1], [[0x0835, 1]]],
    // an operand past the end ends the list
    [[0x35, 0x08, 1, 0x70, 0x68, 1, 2], [[0x0835, 1]]],
    [[0x5d, 0xc6, 9, 1], []],
  ];
  for (const [bytes, esperado] of casos) {
    assert.deepEqual(lerSprms(new Uint8Array(bytes)).map((s) => [s.codigo, s.operando.length]), esperado, bytes.join(','));
  }
});

test('alternâncias 0x80/0x81 relativas ao estilo; estilo de caractere entre o parágrafo e a run', async () => {
  const estilos = [
    { tipo: 1, chpx: sp(0x0835, 1) }, // 0: bold paragraph style
    { tipo: 2, chpx: sp(0x0836, 1) }, // 1: italic character style
  ];
  const texto = 'aa bb cc dd ee\r';
  const { xml } = await converter({
    pecas: [{ texto, comprimido: true }],
    estilos,
    chpx: [
      { de: 0, ate: 2, sprms: sp(0x0835, 0x80) },
      { de: 3, ate: 5, sprms: sp(0x0835, 0x81) },
      { de: 6, ate: 8, sprms: sp(0x0835, 0) },
      { de: 9, ate: 11, sprms: [...sp(0x4a30, le16(1)), ...sp(0x0836, 0x81)] },
      { de: 12, ate: 14, sprms: sp(0x4a30, le16(1)) },
    ],
  });
  const runs = [...xml.matchAll(/<w:r><w:rPr>(.*?)<\/w:rPr><w:t[^>]*>([^<]*)</g)].map((m) => [m[2], m[1].includes('<w:b/>'), m[1].includes('<w:i/>')]);
  const de = (t) => runs.find((r) => r[0].includes(t))?.with(0, t);
  assert.deepEqual(de('aa'), ['aa', true, false]);
  assert.deepEqual(de('bb'), ['bb', false, false]);
  assert.deepEqual(de('cc'), ['cc', false, false]);
  assert.deepEqual(de('dd'), ['dd', true, false]);
  assert.deepEqual(de('ee'), ['ee', true, true]);
});

test('cadeia de estilos: autorreferência, 4095 e no máximo 13 níveis', () => {
  // Styles 0..14: each bases on the one before and sets its own size; style 0 also sets the font.
  const estilos = Array.from({ length: 15 }, (_, i) => ({ tipo: 1, base: i === 0 ? 4095 : i - 1, chpx: [...sp(0x4a43, le16(10 + i)), ...(i === 0 ? sp(0x4a4f, le16(3)) : [])] }));
  estilos.push({ tipo: 1, base: 15, chpx: sp(0x0836, 1) }); // 15: names itself
  const folha = lerEstilos(folhaDeEstilos(estilos, 2));
  assert.equal(folha.resolver(2).c.ftc, 3);
  assert.equal(folha.resolver(12).c.ftc, 3); // 13 styles: the base still counts
  assert.equal(folha.resolver(12).c.hps, 22);
  assert.equal(folha.resolver(13).c.ftc, 2); // 14 deep: the deepest base is cut, the default font stays
  assert.equal(folha.resolver(13).c.hps, 23);
  assert.equal(folha.resolver(15).c.i, true);
  assert.equal(folha.resolver(99).c.ftc, 2);
});

test('runs achadas por busca binária entre peças comprimidas e UTF-16, em várias páginas de FKP', async () => {
  const pecas = [
    { texto: 'Cl\x93usula \x80 um\r', comprimido: true }, // windows-1252 quotes and euro
    { texto: 'Ωmega ação ✓\r', comprimido: false },
    { texto: 'fim comprimido\r', comprimido: true },
  ];
  const chpx = [
    { de: 0, ate: 7, sprms: sp(0x0835, 1) },
    { de: 11, ate: 13, sprms: sp(0x4a43, le16(28)) },
    { de: 13, ate: 18, sprms: sp(0x0836, 1) }, // from the first piece's mark into the UTF-16 piece
    { de: 20, ate: 24, sprms: sp(0x6870, [0x12, 0x34, 0x56, 0]) },
    { de: 25, ate: 26, sprms: sp(0x2a42, 6) },
    { de: 28, ate: 31, sprms: sp(0x2a3e, 1) },
    { de: 31, ate: 34, sprms: sp(0x2a48, 1) },
  ];
  const papx = [
    { de: 0, ate: 14, sprms: [...sp(0x2403, 1), ...sp(0xa413, le16(120)), ...sp(0x840f, le16(-360 & 0xffff))] },
    { de: 14, ate: 27, sprms: [...sp(0x2461, 2), ...sp(0x6412, [...le16(360), ...le16(1)]), ...sp(0x8411, le16(-200 & 0xffff))] },
    { de: 27, ate: 42, sprms: [...sp(0x2403, 4), ...sp(0x6412, [...le16(-300 & 0xffff), ...le16(0)]), ...sp(0x2407, 1)] },
  ];
  const { xml } = await converter({ pecas, chpx, papx, porPagina: 2 });
  assert.deepEqual(paragrafos(xml), ['Cl“usula € um', 'Ωmega ação ✓', 'fim comprimido']);
  const run = (t) => xml.match(new RegExp(`<w:rPr>((?:(?!</w:rPr>).)*)</w:rPr><w:t xml:space="preserve">${t}</w:t>`))?.[1];
  assert.match(run('Cl“usul'), /<w:b\/>/);
  // neighbouring runs with the same formatting are one run
  assert.equal(run('a € '), '<w:sz w:val="20"/><w:szCs w:val="20"/>');
  assert.match(run('um'), /<w:sz w:val="28"\/>/);
  assert.match(run('Ωmeg'), /<w:i\/>/);
  assert.match(run('ação'), /<w:color w:val="123456"\/>/);
  assert.match(run('✓'), /<w:color w:val="ff0000"\/>/);
  assert.match(run('im '), /<w:u w:val="single"\/>/);
  assert.match(run('com'), /<w:vertAlign w:val="superscript"\/>/);
  const pprs = [...xml.matchAll(/<w:pPr>(.*?)<\/w:pPr>/g)].map((m) => m[1]);
  assert.equal(pprs[0], '<w:spacing w:before="120" w:after="0"/><w:ind w:left="-360"/><w:jc w:val="center"/>');
  assert.equal(pprs[1], '<w:spacing w:before="0" w:after="0" w:line="360" w:lineRule="auto"/><w:ind w:hanging="200"/><w:jc w:val="right"/>');
  assert.equal(pprs[2], '<w:pageBreakBefore/><w:spacing w:before="0" w:after="0" w:line="300" w:lineRule="exact"/><w:jc w:val="both"/>');
});

// A story text and its header-story table: only the default footer (story 9) has text.
function comRodape(rodape) {
  const corpo = 'Corpo \x13 HYPERLINK "https://x" \x14site\x15 e \x13 IF \x13 PAGE \x14 1\x15 = 1 "a" \x14resultado\x15\r';
  const cps = [...new Array(10).fill(0), rodape.length, rodape.length, rodape.length];
  return {
    pecas: [{ texto: corpo + rodape + '\r\r', comprimido: false }],
    ccp: { hdd: rodape.length + 1 },
    tabelas: { 11: new Uint8Array(cps.flatMap(le32)) },
  };
}

test('campos: PAGE no rodapé vira campo simples; os outros mostram o resultado; campos aninhados', async () => {
  const { xml, parte } = await converter(comRodape('Página \x13 PAGE \\* MERGEFORMAT \x147\x15 de \x13numpages\x14 9\x15\r'));
  assert.deepEqual(paragrafos(xml), ['Corpo site e resultado']);
  assert.match(xml, /<w:footerReference w:type="default" r:id="rIdHF1"\/>/);
  const rodape = await parte('word/footer1.xml');
  assert.match(rodape, /^<\?xml[^>]*>\n<w:ftr /);
  const simples = [...rodape.matchAll(/<w:fldSimple w:instr="(\w+)"><w:r>.*?<w:t>1<\/w:t><\/w:r><\/w:fldSimple>/g)].map((m) => m[1]);
  assert.deepEqual(simples, ['PAGE', 'NUMPAGES']);
  assert.deepEqual(textos(rodape), ['Página ', '1', ' de ', '1']);
  // The DOCX reader turns the simple fields into page fields.
  const lido = await importDocx((await importWordBinary(construirDoc(comRodape('Página \x13 PAGE \x147\x15\r')))).docx, { DOMParser });
  assert.match(JSON.stringify(lido.hf.footer), /"page"/);
});

test('um rodapé sem texto, desenho nem campo não vira parte', async () => {
  const { xml, zip } = await converter(comRodape('\x13 AUTHOR \x14\x15\r'));
  assert.doesNotMatch(xml, /footerReference/);
  assert.equal(zip.file('word/footer1.xml'), null);
});

test('tamanho da imagem do PICF com cortes e escala', () => {
  const picf = (dxa, dya, mx, my, cortes, mm = 100, total = 200) => {
    const b = new Uint8Array(400);
    const dv = new DataView(b.buffer);
    dv.setUint32(0, total, true);
    dv.setUint16(4, 68, true);
    dv.setUint16(6, mm, true);
    dv.setInt16(28, dxa, true);
    dv.setInt16(30, dya, true);
    dv.setUint16(32, mx, true);
    dv.setUint16(34, my, true);
    cortes.forEach((c, i) => dv.setInt16(36 + i * 2, c, true));
    return b;
  };
  const casos = [
    [picf(1440, 720, 1000, 1000, [0, 0, 0, 0]), [1440, 720]],
    [picf(1440, 720, 500, 2000, [0, 0, 0, 0]), [720, 1440]],
    [picf(1440, 720, 1000, 1000, [100, 20, 40, 0]), [1300, 700]],
    [picf(1440, 720, 0, 0, [0, 0, 0, 0]), [1440, 720]], // scale 0 reads as 100 %
    [picf(1440, 720, 1000, 1000, [1440, 720, 10, 10]), [1, 1]],
    [picf(1001, 1001, 333, 333, [0, 0, 0, 0]), [333, 333]],
  ];
  for (const [b, [w, h]] of casos) {
    const r = lerPicf(b, 0, null);
    assert.deepEqual([r.larguraTw, r.alturaTw], [w, h]);
    assert.equal(r.figura, null);
  }
  assert.equal(lerPicf(picf(10, 10, 0, 0, [], 100, 40), 0, null), null); // size not past the header
  assert.equal(lerPicf(picf(10, 10, 0, 0, [], 100, 500), 0, null), null); // past the stream
  assert.equal(lerPicf(picf(10, 10, 0, 0, []), 350, null), null);
});

test('DIB vira BMP: deslocamento dos pixels com paleta e máscaras', () => {
  const dib = (cab, bits, compressao, usadas) => {
    const b = new Uint8Array(cab + 64);
    const dv = new DataView(b.buffer);
    dv.setUint32(0, cab, true);
    dv.setUint16(14, bits, true);
    dv.setUint32(16, compressao, true);
    dv.setUint32(32, usadas, true);
    return b;
  };
  const casos = [
    [dib(40, 8, 0, 0), 14 + 40 + 1024],
    [dib(40, 4, 0, 0), 14 + 40 + 64],
    [dib(40, 8, 0, 16), 14 + 40 + 64],
    [dib(40, 1, 0, 0), 14 + 40 + 8],
    [dib(40, 24, 0, 0), 14 + 40],
    [dib(40, 16, 3, 0), 14 + 40 + 12],
    [dib(108, 32, 3, 0), 14 + 108],
  ];
  for (const [d, desloc] of casos) {
    const bmp = dibParaBmp(d);
    const dv = new DataView(bmp.buffer);
    assert.equal(String.fromCharCode(bmp[0], bmp[1]), 'BM');
    assert.equal(dv.getUint32(2, true), d.length + 14);
    assert.equal(dv.getUint32(10, true), desloc);
    assert.deepEqual(bmp.subarray(14), d);
  }
  assert.equal(dibParaBmp(new Uint8Array(40)), null);
});

// OfficeArt records: version/instance, type, body.
const reg = (ver, inst, tipo, corpo) => [...le16((inst << 4) | ver), ...le16(tipo), ...le32(corpo.length), ...corpo];
const PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3, 4];
const bse = (blip) => reg(2, 6, 0xf007, [...new Array(36).fill(0), ...blip]);
const blipPng = reg(0, 0x6e0, 0xf01e, [...new Array(17).fill(0), ...PNG]);
const blipEmf = reg(0, 0x3d4, 0xf01a, new Array(60).fill(0));
const forma = (id, props) => reg(0xf, 0, 0xf004, [
  ...reg(2, 0, 0xf00a, [...le32(id), ...le32(0)]),
  ...reg(3, props.length, 0xf00b, props.flatMap(([pid, v]) => [...le16(pid), ...le32(v)])),
]);
function desenhos(blips, formas) {
  const grupo = reg(0xf, 0, 0xf000, reg(0xf, blips.length, 0xf001, blips.flat()));
  const dg = reg(0xf, 0, 0xf002, reg(0xf, 0, 0xf003, formas.flat()));
  return new Uint8Array([...grupo, 0, ...dg]);
}
const fspa = (cp, fim, ancoras) => new Uint8Array([
  ...ancoras.map((a) => a.cp).concat(fim).flatMap(le32),
  ...ancoras.flatMap((a) => [...le32(a.id), ...le32(a.esq), ...le32(a.topo), ...le32(a.dir), ...le32(a.base), ...le16(a.flags), ...le32(0)]),
]);

test('âncora do desenho no cabeçalho vira wp:anchor com referências, alinhamento e posição', async () => {
  const cabecalho = 'Logo\x08\x08\r';
  const cps = [...new Array(7).fill(0), 0, cabecalho.length, cabecalho.length, cabecalho.length, cabecalho.length, cabecalho.length];
  const corpo = 'Corpo\x08\r';
  const opcoes = {
    pecas: [{ texto: corpo + cabecalho + '\r\r', comprimido: true }],
    ccp: { hdd: cabecalho.length + 1 },
    tabelas: {
      11: new Uint8Array(cps.flatMap(le32)),
      40: fspa(0, 7, [{ cp: 5, id: 1025, esq: 0, topo: 0, dir: 1440, base: 720, flags: 0 }]),
      41: fspa(0, 8, [
        // behind the text, page-relative by the anchor, centred by the shape
        { cp: 4, id: 1025, esq: 100, topo: 200, dir: 1100, base: 700, flags: (3 << 5) | (1 << 1) | (1 << 3) },
        // square wrapping, margin and paragraph references, offsets
        { cp: 5, id: 1026, esq: -50, topo: 30, dir: 950, base: 530, flags: (2 << 5) | (2 << 3) },
      ]),
      50: desenhos([bse(blipPng)], [
        forma(1025, [[0x4104, 1], [911, 2], [912, 1], [914, 1]]),
        forma(1026, [[0x4104, 1]]),
      ]),
    },
  };
  const { xml, parte, zip, avisos } = await converter(opcoes);
  assert.deepEqual(avisos, []);
  // The body's picture is inline, sized by its anchor.
  assert.match(xml, /<wp:inline [^>]*><wp:extent cx="914400" cy="457200"\/>/);
  const cab = await parte('word/header1.xml');
  const ancoras = [...cab.matchAll(/<wp:anchor (.*?)<wp:docPr/g)].map((m) => m[1]);
  assert.equal(ancoras.length, 2);
  assert.match(ancoras[0], /behindDoc="1"/);
  assert.match(ancoras[0], /<wp:positionH relativeFrom="page"><wp:align>center<\/wp:align><\/wp:positionH>/);
  assert.match(ancoras[0], /<wp:positionV relativeFrom="page"><wp:posOffset>127000<\/wp:posOffset><\/wp:positionV>/);
  assert.match(ancoras[0], /<wp:extent cx="635000" cy="317500"\/><wp:wrapNone\/>/);
  assert.match(ancoras[1], /behindDoc="0"/);
  assert.match(ancoras[1], /<wp:positionH relativeFrom="margin"><wp:posOffset>-31750<\/wp:posOffset>/);
  assert.match(ancoras[1], /<wp:positionV relativeFrom="paragraph"><wp:posOffset>19050<\/wp:posOffset>/);
  assert.match(ancoras[1], /<wp:wrapSquare wrapText="bothSides"\/>/);
  // One media file for the one picture; a relationship per use, in the part that uses it.
  assert.deepEqual(Object.keys(zip.files).filter((n) => n.startsWith('word/media/') && !zip.files[n].dir), ['word/media/image1.png']);
  assert.deepEqual(Buffer.from(await zip.file('word/media/image1.png').async('uint8array')), Buffer.from(PNG));
  const relsCab = await parte('word/_rels/header1.xml.rels');
  assert.equal((relsCab.match(/Target="media\/image1.png"/g) ?? []).length, 2);
  assert.match(await parte('word/_rels/document.xml.rels'), /Id="rIdImg1"[^>]*Target="media\/image1.png"/);
  // The DOCX reader takes the behind-text header picture as a page layer.
  const lido = await importDocx((await importWordBinary(construirDoc(opcoes))).docx, { DOMParser });
  assert.ok(lido.hf.bg.length + JSON.stringify(lido.hf.header).split('"image"').length - 1 >= 1);
});

test('tabela: a segunda linha curta estende a última célula pelas colunas que faltam', async () => {
  const texto = 'Antes\rA1\x07B1\x07\x07A2\x07\x07Depois\r';
  const tdef = (bordas) => sp(0xd608, [...le16(2 + (bordas.length) * 2), bordas.length - 1, ...bordas.flatMap((b) => le16(b))]);
  const cel = [...sp(0x2416, 1)];
  const fim = (bordas) => [...sp(0x2416, 1), ...sp(0x2417, 1), ...tdef(bordas)];
  const papx = [
    { de: 0, ate: 6 },
    { de: 6, ate: 9, sprms: cel }, { de: 9, ate: 12, sprms: cel }, { de: 12, ate: 13, sprms: fim([0, 2000, 5000]) },
    { de: 13, ate: 16, sprms: cel }, { de: 16, ate: 17, sprms: fim([0, 3500]) },
    { de: 17, ate: 24 },
  ];
  const { xml } = await converter({ pecas: [{ texto, comprimido: true }], papx });
  assert.deepEqual(paragrafos(xml), ['Antes', 'A1', 'B1', 'A2', 'Depois']);
  const tabela = xml.match(/<w:tbl>.*<\/w:tbl>/)[0];
  assert.match(tabela, /<w:tblGrid><w:gridCol w:w="2000"\/><w:gridCol w:w="3000"\/><\/w:tblGrid>/);
  assert.match(tabela, /<w:top w:val="single" w:sz="4" w:space="0" w:color="auto"\/>.*<w:insideV /);
  const linhas = [...tabela.matchAll(/<w:tr>(.*?)<\/w:tr>/g)].map((m) => [...m[1].matchAll(/<w:tcPr>(.*?)<\/w:tcPr>/g)].map((c) => c[1]));
  assert.deepEqual(linhas, [
    ['<w:tcW w:w="2000" w:type="dxa"/>', '<w:tcW w:w="3000" w:type="dxa"/>'],
    ['<w:tcW w:w="3500" w:type="dxa"/><w:gridSpan w:val="2"/>'],
  ]);
});

// A list: nine levels (upper roman, then a legal "1.1"), one use.
function listas({ simples = false } = {}) {
  const lvl = (nfc, legal, texto, depois = 0) => [
    ...le32(1), nfc, legal ? 4 : 0, ...new Array(9).fill(0), depois, ...new Array(8).fill(0), 0, 0, 0, 0,
    ...le16(texto.length), ...[...texto].flatMap((c) => le16(c.charCodeAt(0))),
  ];
  const niveis = [lvl(1, false, '\u0000.'), lvl(0, true, '\u0000.\u0001', 1)];
  while (!simples && niveis.length < 9) niveis.push(lvl(0, false, '\u0002'));
  const lstf = [...le32(7), ...le32(0), ...new Array(18).fill(0), simples ? 1 : 0, 0];
  const plf = [...le16(1), ...lstf];
  const lfo = [...le32(1), ...le32(7), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ...le32(0)];
  return { plf, lvls: niveis.flat(), lfo };
}

test('números de lista como texto, com formato legal; o aviso vem uma vez', async () => {
  const { plf, lvls, lfo } = listas();
  const texto = 'Um\rDois\rTrês\rFora\r';
  const item = (nivel) => [...sp(0x460b, le16(1)), ...sp(0x260a, nivel)];
  const { xml, avisos } = await converter({
    pecas: [{ texto, comprimido: true }],
    papx: [{ de: 0, ate: 3, sprms: item(0) }, { de: 3, ate: 8, sprms: item(1) }, { de: 8, ate: 13, sprms: item(1) }, { de: 13, ate: 18 }],
    // the PlfLst is followed in the table stream by its LVLs
    tabelas: { 73: { bytes: new Uint8Array(plf), apos: lvls }, 74: new Uint8Array(lfo) },
  });
  assert.deepEqual(paragrafos(xml), ['I.\tUm', '1.1 Dois', '1.2 Três', 'Fora']);
  assert.deepEqual(avisos, [AVISOS_DOC.numeracao]);
});

test('os seis avisos, na ordem', async () => {
  const { plf, lvls, lfo } = listas();
  const caixa = 'Na caixa\r';
  const corpo = 'Item\r\x08\x08\x08\r';
  const texto = corpo + 'nota\r' + 'fim\r' + caixa + '\r\r';
  const opcoes = {
    pecas: [{ texto, comprimido: true }],
    ccp: { ftn: 5, edn: 4, txbx: caixa.length + 1 },
    papx: [{ de: 0, ate: 5, sprms: [...sp(0x460b, le16(1)), ...sp(0x260a, 0)] }],
    tabelas: {
      73: { bytes: new Uint8Array(plf), apos: lvls }, 74: new Uint8Array(lfo),
      40: fspa(0, 9, [
        { cp: 5, id: 1, esq: 0, topo: 0, dir: 100, base: 100, flags: 0 },
        { cp: 6, id: 2, esq: 0, topo: 0, dir: 100, base: 100, flags: 0 },
        { cp: 7, id: 3, esq: 0, topo: 0, dir: 100, base: 100, flags: 0 },
      ]),
      56: new Uint8Array([...le32(0), ...le32(caixa.length + 1), ...new Array(22).fill(0)]),
      50: desenhos([bse(blipEmf)], [forma(1, [[128, 1 << 16]]), forma(2, []), forma(3, [[0x4104, 1]])]),
    },
  };
  const { xml, avisos } = await converter(opcoes);
  assert.deepEqual(avisos, [AVISOS_DOC.numeracao, AVISOS_DOC.caixas, AVISOS_DOC.imagensAntigas, AVISOS_DOC.desenhos, AVISOS_DOC.notasRodape, AVISOS_DOC.notasFinais]);
  assert.deepEqual(paragrafos(xml), ['I.\tItem', '', 'Na caixa']);
});

test('nomes de fonte com aspas e "<" não estragam o pacote; sem [Content_Types].xml, que o leitor DOCX aceita', async () => {
  const { zip, docx } = await (async () => {
    const r = await importWordBinary(construirDoc({
      pecas: [{ texto: 'Texto <com> & "aspas"\r', comprimido: true }],
      fontes: ['Times New Roman', 'Fonte "estranha" <x> & y'],
      chpx: [{ de: 0, ate: 5, sprms: sp(0x4a4f, le16(1)) }],
    }));
    return { zip: await JSZip.loadAsync(r.docx), docx: r.docx };
  })();
  assert.equal(zip.file('[Content_Types].xml'), null);
  assert.match(await zip.file('word/document.xml').async('string'), /w:ascii="Fonte &quot;estranha&quot; &lt;x&gt; &amp; y"/);
  const lido = await importDocx(docx, { DOMParser });
  assert.match(JSON.stringify(lido.doc), /Texto <com> & \\"aspas\\"/);
});

test('listas e estilos truncados param no que foi lido; o resto do documento vem', async () => {
  const { plf, lvls, lfo } = listas();
  const estilos = folhaDeEstilos([{ tipo: 1, chpx: sp(0x0835, 1) }, { tipo: 1, base: 0, chpx: sp(0x0836, 1) }]);
  const { xml } = await converter({
    pecas: [{ texto: 'Um\rDois\r', comprimido: true }],
    papx: [{ de: 0, ate: 3, istd: 1, sprms: [...sp(0x460b, le16(1)), ...sp(0x260a, 0)] }, { de: 3, ate: 8, sprms: [0x70, 0x68, 1] }],
    estilos: estilos.subarray(0, estilos.length - 3),
    tabelas: { 74: new Uint8Array(lfo), 73: { bytes: new Uint8Array(plf), apos: lvls.slice(0, 40) } },
  });
  assert.deepEqual(paragrafos(xml), ['I.\tUm', 'Dois']);
});

test('estruturas hostis do Word terminam: 100 mil campos aninhados, uma linha de 50 mil células, marcas de linha sem células', async () => {
  const campos = '\x13'.repeat(100000) + 'x' + '\x14y' + '\x15'.repeat(100000) + 'fim\r';
  const celulas = 'a\x07'.repeat(50000);
  const linhas = '\x07'.repeat(1000);
  const texto = campos + celulas + linhas + 'depois\r';
  const n = campos.length;
  const { xml } = await converter({
    pecas: [{ texto, comprimido: true }],
    papx: [
      { de: 0, ate: n },
      { de: n, ate: n + celulas.length, sprms: sp(0x2416, 1) },
      { de: n + celulas.length, ate: n + celulas.length + linhas.length, sprms: [...sp(0x2416, 1), ...sp(0x2417, 1)] },
      { de: n + celulas.length + linhas.length, ate: texto.length },
    ],
  });
  assert.equal(paragrafos(xml)[0], 'fim');
  assert.equal((xml.match(/<w:tc>/g) ?? []).length, 50000);
  assert.equal(paragrafos(xml).at(-1), 'depois');
});

test('conversões em paralelo, logo na primeira chamada, dão o mesmo que uma a uma', async () => {
  const bytes = [1, 2, 3].map((k) => construirDoc({ pecas: [{ texto: `Documento ${k}\r`.repeat(200 * k), comprimido: k !== 2 }] }));
  const juntos = await Promise.all(bytes.map((b) => importWordBinary(b)));
  for (const [i, b] of bytes.entries()) {
    const sozinho = await importWordBinary(b);
    const a = await (await JSZip.loadAsync(juntos[i].docx)).file('word/document.xml').async('string');
    const c = await (await JSZip.loadAsync(sozinho.docx)).file('word/document.xml').async('string');
    assert.equal(a, c);
    assert.equal(paragrafos(a).length, 200 * (i + 1));
  }
});
