// The incremental update the PDF signer appends, read back: form, field
// names, reserve, byte range, layouts of each profile, stamp placement,
// information dictionary, encodings, the inspection and the refusals.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { ErroAssinatura, concat, deLatin1, igual, latin1, ler } from './der.js';
import { lerCertificado } from './certificado.js';
import { abrirPfx } from './pfx.js';
import { perfilPorId, assinarComPerfil } from './perfis.js';
import { assinarPdf, inspecionarPdf, nivelDocMdp, dataPdf, textoPdfUnicode } from './pades.js';
import { LeitorPdf, DicionarioPdf, NomePdf, CadeiaPdf } from '../leitor-pdf/index.js';
import { criarOficina } from '../fixtures/pfx-openssl.js';
import { documento, comFormulario, fixturaPdf } from '../fixtures/pades-ferramentas.js';
import { CASOS_ASSINATURA_HOSTIS, assinarCaso } from './pades-hostis.js';

// dates and the stamp's date line are local: Brasília
process.env.TZ = 'America/Sao_Paulo';

const AGORA = new Date('2026-12-14T15:30:00Z');
const [adobe, pades, serpro, tjrj] = ['pdf-adobe', 'pdf-pades', 'pdf-serpro', 'pdf-tjrj'].map(perfilPorId);
const oficina = criarOficina();
after(() => oficina.fechar());
let fulano;
before(async () => {
  fulano = await abrirPfx(oficina.pfx({ outros: ['intermediaria', 'raiz'] }), 'segredo');
});

const nomes = (dic) => [...dic.m.keys()];
const texto = (v) => latin1(v.bytes);

/** Signs and reads the result back: the reader, the widget, the signature dictionary and the update's text. */
async function assinarELer(entrada, perfil, opcoes = {}, assinador = fulano) {
  const saida = await assinarPdf(entrada, perfil, assinador, { agora: AGORA, ...opcoes });
  assert.ok(igual(saida.subarray(0, entrada.length), entrada));
  const leitor = new LeitorPdf(saida);
  const form = leitor.resolver(leitor.raiz.get('AcroForm'));
  const campos = leitor.resolver(form.get('Fields'));
  const widget = leitor.resolver(campos[campos.length - 1]);
  const assinatura = leitor.resolver(widget.get('V'));
  return { saida, leitor, form, widget, assinatura, atualizacao: latin1(saida.subarray(entrada.length)) };
}

test('a file without a form gets one inside the catalog: fields, /DA, /DR, /SigFlags 3, in that order', async () => {
  const { form, widget, leitor, atualizacao } = await assinarELer(documento(), pades);
  assert.deepEqual(nomes(form), ['Fields', 'DA', 'DR', 'SigFlags']);
  assert.equal(texto(form.get('DA')), '/Helv 0 Tf 0 g ');
  assert.equal(form.get('SigFlags'), 3);
  const helv = leitor.resolver(form.get('DR').get('Font').get('Helv'));
  assert.equal(helv.get('BaseFont').n, 'Helvetica');
  assert.match(atualizacao, /\/AcroForm<<\/Fields\[\d+ 0 R\]\/DA\(\/Helv 0 Tf 0 g \)\/DR<<\/Font<<\/Helv \d+ 0 R>>>>\/SigFlags 3>>/);
  assert.deepEqual(nomes(widget), ['FT', 'T', 'V', 'F', 'Type', 'Subtype', 'Rect', 'AP', 'P']);
  assert.equal(widget.get('F'), 132);
  assert.equal(texto(widget.get('T')), 'Assinatura1');
  // an invisible signature sits on page 1
  assert.deepEqual(widget.get('Rect'), [0, 0, 0, 0]);
  assert.equal(widget.get('P').num, leitor.paginaObj(1).num);
  assert.ok(leitor.paginaObj(1).dic.get('Annots').some((r) => r.num === leitor.resolver(form.get('Fields'))[0].num));
  assert.match(atualizacao, /<<\/Type\/XObject\/Subtype\/Form\/Resources<<>>\/BBox\[0 0 0 0\]\/FormType 1\/Matrix \[1 0 0 1 0 0\]\/Length 8\/Filter\/FlateDecode>>stream\nx\x9c\x03\x00\x00\x00\x00\x01\nendstream/);
});

test('field names: the profile name until taken, then numbered; existing forms keep their entries', async () => {
  const comAssinatura1 = await assinarELer(comFormulario(), adobe);
  assert.equal(texto(comAssinatura1.widget.get('T')), 'Assinatura2');
  // /SigFlags 1 becomes 3 and moves to the end; /DA and /DR stay as they were
  assert.deepEqual(nomes(comAssinatura1.form), ['Fields', 'DA', 'DR', 'SigFlags']);
  assert.equal(comAssinatura1.form.get('SigFlags'), 3);
  assert.equal(comAssinatura1.form.get('DR').get('Font').get('Helv').num, 4);
  assert.equal(comAssinatura1.form.get('Fields').length, 2);
  // the indirect /AcroForm and /Annots become direct in the rewritten objects
  assert.ok(comAssinatura1.leitor.raiz.get('AcroForm') instanceof DicionarioPdf);
  assert.ok(Array.isArray(comAssinatura1.leitor.paginaObj(1).dic.get('Annots')));
  assert.equal(comAssinatura1.leitor.paginaObj(1).dic.get('Annots').length, 2);

  const primeira = await assinarELer(documento(), tjrj);
  assert.equal(texto(primeira.widget.get('T')), 'AssinaturaTJRJ-Res0X0');
  const segunda = await assinarELer(primeira.saida, tjrj);
  assert.equal(texto(segunda.widget.get('T')), 'AssinaturaTJRJ-Res0X01');
});

test('the cross-reference section follows the newest section of the file', async () => {
  // xref stream: uncompressed, /W [1 4 2], no entry for object 0
  const fluxo = fixturaPdf('arvore-objstm.pdf');
  const { atualizacao, saida } = await assinarELer(fluxo, adobe);
  const m = /(\d+) 0 obj\n<<\/Type\/XRef\/Size (\d+)\/W\[1 4 2\]\/Index\[([\d ]+)\]\/Root 2 0 R\/Info 8 0 R\/ID \[<([0-9a-f]{32})><([0-9a-f]{32})>\]\/Prev (\d+)\/Length (\d+)>>stream\n/.exec(atualizacao);
  assert.ok(m, atualizacao.slice(-400));
  const indice = m[3].split(' ').map(Number);
  assert.notEqual(indice[0], 0);
  assert.equal(Number(m[7]), 7 * indice.filter((_, i) => i % 2).reduce((a, b) => a + b));
  assert.equal(Number(m[2]), Number(m[1]) + 1);
  assert.equal(Number(m[6]), new LeitorPdf(fluxo).ultimoStartxref);
  assert.match(atualizacao, /\nendstream\nendobj\nstartxref\n\d+\n%%EOF\n$/);
  assert.equal(new LeitorPdf(saida).xrefEmFluxo, true);

  // a table (hybrid files too): object 0 listed as free
  for (const arquivo of [documento(), fixturaPdf('arvore-hibrida.pdf')]) {
    const tabela = (await assinarELer(arquivo, adobe)).atualizacao;
    assert.match(tabela, /\nxref\n0 \d+\n0000000000 65535 f \n(\d{10} 00000 n \n)*(\d+ \d+\n(\d{10} 00000 n \n)+)*trailer\n<<\/Size \d+\/Root 1 0 R(\/Info \d+ 0 R)?\/ID \[<[0-9a-f]{32}><[0-9a-f]{32}>\]\/Prev \d+>>\nstartxref\n\d+\n%%EOF\n$/);
  }
});

test('the byte range takes 80 characters and points exactly around /Contents, in each layout', async () => {
  const formatos = [ // [profile, text of the byte range]
    [pades, /^\[0 \d+ \d+ \d+ \] *$/],
    [tjrj, /^\[0 \d+ \d+ \d+ \] *$/],
    [adobe, /^\[ 0 \d+ \d+ \d+\] *$/],
    [serpro, /^\[0 \d+ \d+ \d+\] *$/],
  ];
  for (const [perfil, formato] of formatos) {
    const { saida, atualizacao } = await assinarELer(documento(), perfil);
    const m = /\/ByteRange ?(\[.{79})/s.exec(atualizacao);
    assert.equal(m[1].length, 80, perfil.id);
    assert.match(m[1], formato, perfil.id);
    const [a, b, c, d] = m[1].match(/\d+/g).map(Number);
    assert.equal(a, 0);
    assert.equal(saida[b], 0x3c, perfil.id);
    assert.equal(saida[c - 1], 0x3e, perfil.id);
    assert.equal(c + d, saida.length, perfil.id);
    const conteudo = latin1(saida.subarray(b + 1, c - 1));
    assert.match(conteudo, /^[0-9a-f]+$/, perfil.id);
    const cms = ler(deLatin1(conteudo).length && Uint8Array.from(conteudo.match(/../g).map((h) => parseInt(h, 16))));
    assert.ok(/^0+$/.test(conteudo.slice(2 * cms.fim)), perfil.id);
  }
});

test('layouts of the signature dictionary, the widget and the trailer', async () => {
  const opcoes = { motivo: 'Revisão', local: 'Rio de Janeiro' };
  const padrao = (await assinarELer(documento(), pades, opcoes)).atualizacao;
  assert.match(padrao, /<<\/Type\/Sig\/Filter\/Adobe\.PPKLite\/SubFilter\/ETSI\.CAdES\.detached\/Reason<FEFF0052006500760069007300E3006F>\/Location\(Rio de Janeiro\)\/Name\(FULANO DE TAL\)\/M\(D:20261214123000-03'00'\)\/ByteRange \[0 [^\]]*\] +\/Contents <[0-9a-f]+>>>\nendobj/);

  const a = (await assinarELer(documento(), adobe, { motivo: '', local: 'Recife' })).atualizacao;
  assert.match(a, /<<\/ByteRange\[ 0 [^\]]*\] *\/Contents<[0-9a-f]+>\/Filter\/Adobe\.PPKLite\/Location\(Recife\)\/M\(D:20261214123000-03'00'\)\/Name\(FULANO DE TAL\)\/SubFilter\/adbe\.pkcs7\.detached\/Type\/Sig>>\nendobj/);

  const t = await assinarELer(documento(), tjrj);
  // iText: widget first, empty /DR on the widget, ZapfDingbats in the form, reason and location always, no /Name, the mark after the trailer
  const primeiroObjeto = /^\n(\d+) 0 obj\n/.exec(t.atualizacao);
  assert.equal(Number(primeiroObjeto[1]), t.leitor.resolver(t.form.get('Fields')).at(-1).num);
  assert.deepEqual(nomes(t.widget).at(-1), 'DR');
  assert.equal(t.widget.get('DR').m.size, 0);
  assert.equal(t.leitor.resolver(t.form.get('DR').get('Font').get('ZaDb')).get('BaseFont').n, 'ZapfDingbats');
  assert.match(t.atualizacao, /\/SubFilter\/adbe\.pkcs7\.detached\/Reason\(\)\/Location\(\)\/ContactInfo\(\)\/M\(D:[^)]*\)\/ByteRange /);
  assert.doesNotMatch(t.atualizacao, /\/Name\(/);
  assert.match(t.atualizacao, /\/Prev \d+>>\n%iText-5\.4\.3\nstartxref\n\d+\n%%EOF\n$/);

  const s = await assinarELer(documento(), serpro);
  assert.match(s.atualizacao, /\d+ 0 obj\n<<\n\/Type \/Sig\n\/Filter \/Adobe\.PPKLite\n\/SubFilter \/adbe\.pkcs7\.detached\n\/Name \(FULANO DE TAL:12345678901\)\n\/Location \(Brasil\)\n\/Reason \(Assinador Serpro\)\n\/M \(D:[^)]*\)\n\/Reference \[<<\n\/Type \/SigRef\n\/TransformMethod \/DocMDP\n\/TransformParams <<\n\/Type \/TransformParams\n\/P 2\n\/V \/1\.2\n>>\n>>\n\]\n\/Contents <[0-9a-f]+>\n\/ByteRange \[0 [^\]]*\] *\n>>\nendobj\n/);
  assert.deepEqual(nomes(s.widget), ['FT', 'Type', 'Subtype', 'F', 'T', 'V', 'P', 'Rect', 'AP']);
  assert.match(s.atualizacao, /\d+ 0 obj\n<<\n\/FT \/Sig\n\/Type \/Annot\n/);
  // no /DA; a missing /DR gets only the /ProcSet; no Helvetica object without a stamp
  assert.deepEqual(nomes(s.form), ['Fields', 'DR', 'SigFlags']);
  assert.deepEqual(s.form.get('DR').get('ProcSet').map((n) => n.n), ['PDF', 'Text', 'ImageB', 'ImageC', 'ImageI']);
  assert.doesNotMatch(s.atualizacao, /BaseFont\/Helvetica/);
  assert.match(s.atualizacao, /trailer\n<<\n\/Info 3 0 R\n\/Root 1 0 R\n\/Size \d+\n\/ID \[<[0-9a-f]+><[0-9a-f]+>\]\n\/Prev \d+\n>>\nstartxref\n/);
  assert.equal(nivelDocMdp(s.leitor, s.assinatura), 2);
  assert.deepEqual(inspecionarPdf(s.saida), { paginas: 1, jaAssinado: true, docMdp: 2 });
  // a second Serpro signature is no certification
  const s2 = await assinarELer(s.saida, serpro);
  assert.equal(nivelDocMdp(s2.leitor, s2.assinatura), 0);
  assert.equal(texto(s2.widget.get('T')), 'Signature1');
});

test('PAdES declares the ESIC extension, and version 1.7 only over an older header', async () => {
  const antiga = fixturaPdf('carta-libreoffice.pdf');
  const { leitor } = await assinarELer(antiga, pades);
  const esic = leitor.raiz.get('Extensions').get('ESIC');
  assert.deepEqual([esic.get('BaseVersion').n, esic.get('ExtensionLevel')], ['1.7', 2]);
  assert.equal(leitor.raiz.get('Version').n, '1.7');
  const nova = await assinarELer(documento(), pades);
  assert.equal(nova.leitor.raiz.get('Version'), undefined);
  // a catalog that declares 2.0 keeps it
  const v2 = await assinarELer(documento({ catalogo: '/Version/2.0' }), pades);
  assert.equal(v2.leitor.raiz.get('Version').n, '2.0');
  assert.equal((await assinarELer(documento(), adobe)).leitor.raiz.get('Extensions'), undefined);
});

test('the reserve: the profile minimum, or the estimate plus 64 rounded up to 1024', async () => {
  const { atualizacao } = await assinarELer(documento(), serpro);
  assert.equal(/\/Contents <([0-9a-f]+)>/.exec(atualizacao)[1].length, 18944);
  assert.equal(/\/Contents<([0-9a-f]+)>/.exec((await assinarELer(documento(), adobe)).atualizacao)[1].length, 16384);
  // a long chain: every test certificate rides along
  const cadeia = ['intermediaria', 'raiz', 'ecnpj', 'govbr', 'govbr-ac', 'vencido', 'semassinatura', 'pss', 'ec']
    .map((n) => lerCertificado(readFileSync(new URL(`../fixtures/pki/${n}.der`, import.meta.url))));
  const longo = { ...fulano, certificado: fulano.certificado, cadeia, assinar: (d, h) => fulano.assinar(d, h) };
  const { saida } = await assinarELer(documento(), adobe, {}, longo);
  const hexa = /\/Contents ?<([0-9a-f]+)>/.exec(latin1(saida))[1];
  const R = hexa.length / 2;
  const cms = ler(Uint8Array.from(hexa.match(/../g).map((h) => parseInt(h, 16))));
  assert.ok(R > 8192);
  assert.equal(R, Math.ceil((cms.fim + 64) / 1024) * 1024);
});

test('stamp page and placement: last page for −1 and beyond, first for 0; rotated pages get a matrix', async () => {
  const tres = documento({ paginas: 3 });
  const casos = [ // [stamp page, page that gets the widget]
    [-1, 3], [7, 3], [0, 1], [2, 2], [Number.NaN, 3], [2.7, 2],
  ];
  for (const [pagina, esperada] of casos) {
    const { leitor, widget, form } = await assinarELer(tres, pades, { carimbo: { pagina } });
    assert.equal(widget.get('P').num, leitor.paginaObj(esperada).num, String(pagina));
    const numCampo = form.get('Fields').at(-1).num;
    for (let p = 1; p <= 3; p++) assert.equal((leitor.paginaObj(p).dic.get('Annots') ?? []).some((r) => r.num === numCampo), p === esperada, `${pagina}: page ${p}`);
  }
  // default stamp, bottom right, 36 pt from the edges of an A4 page
  const reta = await assinarELer(documento(), pades, { carimbo: {} });
  assert.deepEqual(reta.widget.get('Rect'), [595 - 36 - 300, 36, 595 - 36, 36 + 95]);
  // turned 90 degrees: the rectangle in unrotated space, the appearance turned back
  const girada = await assinarELer(documento({ pagina: '/Rotate 90' }), pades, { carimbo: { posicao: 'inferior-direita' } });
  const [x0, y0, x1, y1] = girada.widget.get('Rect');
  assert.deepEqual([x1 - x0, y1 - y0], [95, 300]);
  assert.deepEqual([x0, y0, x1, y1], [595 - 36 - 95, 842 - 36 - 300, 595 - 36, 842 - 36]);
  const ap = girada.leitor.resolver(girada.widget.get('AP').get('N'));
  assert.deepEqual(ap.get('Matrix'), [0, 1, -1, 0, 0, 0]);
  assert.deepEqual(ap.get('BBox'), [0, 0, 300, 95]);
  assert.match(girada.atualizacao, /<<\/Type\/XObject\/Subtype\/Form\/BBox\[0 0 300 95\]\/Matrix\[0 1 -1 0 0 0\]\/Resources<<\/Font<<\/Helv (\d+) 0 R\/HelvB (\d+) 0 R>>\/XObject<<\/Logo (\d+) 0 R>>>>\/Length \d+>>stream\nq 0\.78 G/);
  assert.match(girada.atualizacao, /<<\/Type\/XObject\/Subtype\/Image\/Width 96\/Height 96\/ColorSpace\/DeviceRGB\/BitsPerComponent 8\/Filter\/FlateDecode\/SMask \d+ 0 R\/Length \d+>>stream\n/);
});

test('nothing non-finite or off the page reaches the file', async () => {
  const casos = [ // [stamp options, expected widget rectangle]
    [{ retangulo: { pagina: 1, esquerda: Number.NaN, topo: 500, largura: 200 } }, null],
    [{ retangulo: { pagina: 1, esquerda: 100, topo: Infinity, largura: 200 } }, null],
    [{ largura: Infinity, altura: Number.NaN }, [595 - 36 - 300, 36, 595 - 36, 131]],
    [{ retangulo: { pagina: 1, esquerda: 1e9, topo: -1e9, largura: 200, altura: 60 } }, [395, 0, 595, 60]],
    [{ retangulo: { pagina: 1, esquerda: -50, topo: 2000, largura: 200, altura: 60 } }, [0, 782, 200, 842]],
  ];
  for (const [carimbo, rect] of casos) {
    const { widget, atualizacao } = await assinarELer(documento(), pades, { carimbo });
    assert.doesNotMatch(atualizacao, /NaN|Infinity|e[+-]\d/, JSON.stringify(carimbo));
    const r = widget.get('Rect');
    assert.ok(r.every(Number.isFinite) && r[0] >= 0 && r[1] >= 0 && r[2] <= 595 && r[3] <= 842, JSON.stringify(r));
    if (rect) assert.deepEqual(r, rect, JSON.stringify(carimbo));
  }
});

test('the information dictionary: only /ModDate changes, and only when /Info is a reference', async () => {
  const { leitor, atualizacao } = await assinarELer(documento(), tjrj);
  const info = leitor.resolver(leitor.trailer.get('Info'));
  assert.deepEqual(nomes(info), ['Title', 'Producer', 'CreationDate', 'ModDate']);
  assert.equal(texto(info.get('ModDate')), dataPdf(AGORA));
  assert.equal(dataPdf(AGORA), "D:20261214123000-03'00'");
  assert.match(atualizacao, /\n3 0 obj\n<<\/Title\(Peticao\)\/Producer\(Corvalindo testes\)\/CreationDate\(D:20261201120000-03'00'\)\/ModDate\(D:20261214123000-03'00'\)>>\nendobj\n/);
  const semInfo = documento();
  const semTrailer = deLatin1(latin1(semInfo).replace('/Info 3 0 R', '/Foo 3 0 R'));
  const r = await assinarELer(semTrailer, tjrj);
  assert.equal(r.leitor.trailer.get('Info'), undefined);
  assert.doesNotMatch(r.atualizacao, /ModDate|\/Info/);
});

test('texts in the signature dictionary: plain ASCII literal, anything else UTF-16 with its mark', () => {
  const casos = [ // [text, PDF string]
    ['Revisão', '<FEFF0052006500760069007300E3006F>'],
    ['Contrato (aditivo) \\ 2', '(Contrato \\(aditivo\\) \\\\ 2)'],
    ['', '()'],
    ['€ 😀', '<FEFF20AC0020D83DDE00>'],
    ['tab\there', '<FEFF00740061006200090068006500720065>'],
  ];
  for (const [t, esperado] of casos) assert.equal(textoPdfUnicode(t), esperado, t);
  assert.equal(dataPdf(new Date('2026-01-05T03:04:05Z')), "D:20260105000405-03'00'");
});

test('the first free number follows the largest /Size and the highest object', async () => {
  const grande = deLatin1(latin1(documento()).replace(/\/Size \d+/, '/Size 50'));
  const { assinatura, leitor } = await assinarELer(grande, adobe);
  const form = leitor.resolver(leitor.raiz.get('AcroForm'));
  assert.equal(leitor.resolver(form.get('Fields'))[0].num, 52);
  assert.ok(assinatura instanceof DicionarioPdf);
});

test('the /ID keeps the file\'s first element and takes a new second one', async () => {
  const { atualizacao } = await assinarELer(documento(), adobe);
  const [, primeiro, segundo] = /\/ID \[<([0-9a-f]+)><([0-9a-f]+)>\]/.exec(atualizacao);
  assert.equal(primeiro, '00112233445566778899aabbccddeeff');
  assert.notEqual(segundo, primeiro);
  const semId = (await assinarELer(documento({ comId: false }), adobe)).atualizacao;
  assert.match(semId, /\/ID \[<[0-9a-f]{32}><[0-9a-f]{32}>\]/);
});

// A document certified with DocMDP `nivel` through /Perms and its signature field.
function certificado(nivel) {
  const params = nivel === null ? '' : `/TransformParams<</Type/TransformParams/P ${nivel}/V/1.2>>`;
  return documento({
    catalogo: '/AcroForm 20 0 R/Perms<</DocMDP 22 0 R>>',
    pagina: '/Annots[21 0 R]',
    extras: {
      20: '<</Fields[21 0 R]/SigFlags 3>>',
      21: '<</FT/Sig/T(Certificacao)/V 22 0 R/Type/Annot/Subtype/Widget/Rect[0 0 0 0]/P 6 0 R>>',
      22: `<</Type/Sig/Filter/Adobe.PPKLite/SubFilter/adbe.pkcs7.detached/Reference[<</Type/SigRef/TransformMethod/DocMDP${params}>>]/Contents<00>/ByteRange[0 1 2 3]>>`,
    },
  });
}

// Fields nested `niveis` levels below the top, the deepest one signed with DocMDP level 3.
function aninhado(niveis) {
  const extras = { 20: '<</Fields[30 0 R]>>' };
  for (let i = 0; i < niveis; i++) extras[30 + i] = `<</T(n${i})/Kids[${31 + i} 0 R]>>`;
  extras[30 + niveis] = '<</FT/Sig/V 29 0 R>>';
  extras[29] = '<</Type/Sig/Reference[<</TransformMethod/DocMDP/TransformParams<</P 3>>>>]>>';
  return documento({ catalogo: '/AcroForm 20 0 R', extras });
}

test('inspection: pages, existing signatures and the strictest DocMDP level', async () => {
  const assinado = await assinarPdf(documento({ paginas: 4 }), adobe, fulano, { agora: AGORA });
  const circular = documento({ catalogo: '/AcroForm 20 0 R', extras: { 20: '<</Fields[21 0 R]>>', 21: '<</T(a)/Kids[21 0 R 22 0 R]>>', 22: '<</T(b)/Kids[21 0 R]>>' } });
  const casos = [ // [name, file, expected]
    ['plain', documento({ paginas: 2 }), { paginas: 2, jaAssinado: false, docMdp: 0 }],
    ['signed without certification', assinado, { paginas: 4, jaAssinado: true, docMdp: 0 }],
    ['certified, level 1', certificado(1), { paginas: 1, jaAssinado: true, docMdp: 1 }],
    ['certified, level 3', certificado(3), { paginas: 1, jaAssinado: true, docMdp: 3 }],
    ['certified without /TransformParams', certificado(null), { paginas: 1, jaAssinado: true, docMdp: 2 }],
    ['signature eight levels down', aninhado(8), { paginas: 1, jaAssinado: true, docMdp: 3 }],
    ['signature nine levels down', aninhado(9), { paginas: 1, jaAssinado: false, docMdp: 0 }],
    ['fields that point back at themselves', circular, { paginas: 1, jaAssinado: false, docMdp: 0 }],
  ];
  for (const [nome, bytes, esperado] of casos) assert.deepEqual(inspecionarPdf(bytes), esperado, nome);

  const falhas = [ // [name, file, code, message]
    ['encrypted', fixturaPdf('arvore-cripto.pdf'), 'pdf-criptografado', /protegido por senha/],
    ['not a PDF', deLatin1('PK\x03\x04 não é PDF'), 'pdf', /^O arquivo não é um PDF\.$/],
    ['no cross-reference', deLatin1('%PDF-1.4\n1 0 obj\n<<>>\nendobj\n'), 'pdf', /^PDF corrompido ou em formato que não consegui ler: PDF sem tabela de referências \(arquivo danificado\?\)\.$/],
    ['page tree missing', deLatin1(latin1(documento()).replace('/Pages 2 0 R', '/Pagez 2 0 R')), 'pdf', /^PDF corrompido ou em formato que não consegui ler\.$/],
  ];
  for (const [nome, bytes, code, message] of falhas) assert.throws(() => inspecionarPdf(bytes), { name: 'ErroAssinatura', code, message }, nome);
});

test('a document certified against any change is refused on every road', async () => {
  const erro = { name: 'ErroAssinatura', code: 'docmdp', message: 'Este PDF foi assinado com certificação que proíbe qualquer alteração (DocMDP nível 1): não dá para acrescentar assinatura.' };
  for (const perfil of [adobe, pades, serpro, tjrj]) {
    await assert.rejects(assinarPdf(certificado(1), perfil, fulano, { agora: AGORA }), erro, perfil.id);
    await assert.rejects(assinarComPerfil(perfil, { nome: 'certificado.pdf', bytes: certificado(1) }, fulano, { agora: AGORA }), erro, perfil.id);
  }
  // levels 2 and 3 allow signatures
  for (const nivel of [2, 3]) await assinarPdf(certificado(nivel), adobe, fulano, { agora: AGORA });
});

test('failures: profile without PDF part, unreadable file, CMS beyond the reserve, the signer\'s own', async () => {
  await assert.rejects(assinarPdf(documento(), perfilPorId('pjeoffice'), fulano), { name: 'ErroAssinatura', code: 'perfil', message: 'Perfil sem configuração de PDF.' });
  await assert.rejects(assinarPdf(fixturaPdf('arvore-cripto.pdf'), adobe, fulano), { name: 'ErroAssinatura', code: 'pdf-criptografado' });
  await assert.rejects(assinarPdf(deLatin1('não é PDF'), adobe, fulano), { name: 'ErroAssinatura', code: 'pdf', message: 'O arquivo não é um PDF.' });
  const mentiroso = { ...fulano, certificado: fulano.certificado, cadeia: fulano.cadeia, tamanhoAssinatura: 256, assinar: async () => new Uint8Array(9000) };
  await assert.rejects(assinarPdf(documento(), adobe, mentiroso), { name: 'ErroAssinatura', code: 'interno', message: 'A assinatura não coube no espaço reservado.' });
  const recusa = { ...mentiroso, assinar: async () => { throw new ErroAssinatura('cancelado', 'Operação cancelada.'); } };
  await assert.rejects(assinarPdf(documento(), adobe, recusa), { name: 'ErroAssinatura', code: 'cancelado', message: 'Operação cancelada.' });
  await assert.rejects(assinarPdf(documento(), adobe, fulano, { agora: new Date(Number.NaN) }), RangeError);
});

test('the signed bytes are the two ranges and the digest covers them', async () => {
  const { saida, assinatura } = await assinarELer(documento(), adobe);
  const [a, b, c, d] = assinatura.get('ByteRange');
  assert.equal(a + b + 2 * 8192 + 2, c);
  const cms = assinatura.get('Contents').bytes;
  assert.equal(cms.length, 8192);
  assert.ok(assinatura.get('Contents') instanceof CadeiaPdf);
  assert.ok(assinatura.get('SubFilter') instanceof NomePdf);
  assert.equal(concat(saida.subarray(a, b), saida.subarray(c, c + d)).length, saida.length - 2 * 8192 - 2);
});

test('crafted files end in a sound update or in our Portuguese error', async () => {
  for (const caso of CASOS_ASSINATURA_HOSTIS) assert.deepEqual((await assinarCaso(caso, fulano)).resumo, caso.esperado, caso.nome);
});
