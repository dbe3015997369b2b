import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import { createHash } from 'node:crypto';
import { deLatin1, latin1, hex, concat } from '../assinatura/der.js';
import { LeitorPdf, LIMITES_LEITOR } from './leitor.js';
import { NomePdf, RefPdf, CadeiaPdf, DicionarioPdf, serializarPdf } from './objetos.js';
import { CATALOGO, Montador, fluxo, simples } from './montador.js';
import { CASOS_HOSTIS, lerCaso } from './hostis.js';

const caminho = (nome) => new URL(`../fixtures/pdf/${nome}`, import.meta.url).pathname;
const fixture = (nome) => new Uint8Array(readFileSync(caminho(nome)));

const abrir = (m) => new LeitorPdf(m instanceof Montador ? m.bytes() : m);
const paginas = (leitor) => Array.from({ length: leitor.totalPaginas() }, (_, i) => {
  const p = leitor.paginaObj(i + 1);
  return [p.mediaBox, p.cropBox, p.rotacao];
});

// ------------------------------------------------------------ real fixtures

const ARVORE = [
  [[0, 0, 612, 792], null, 90],
  [[0, 0, 595.28, 841.89], [10, 10, 600, 780], 270],
  [[0, 0, 612, 792], [10, 10, 600, 780], 180],
  [[0, 0, 842, 595], [20, 20, 822, 575], 90],
];
const A4_LIBREOFFICE = [0, 0, 595.303937007874, 841.889763779528];
const FIXTURES = [
  ['arvore.pdf', { versao: '1.7', emFluxo: false, tamanho: 12, paginas: ARVORE }],
  ['arvore-objstm.pdf', { versao: '1.7', emFluxo: true, paginas: ARVORE }],
  ['arvore-linear.pdf', { versao: '1.7', emFluxo: false, paginas: ARVORE }],
  ['arvore-incremental.pdf', { versao: '1.7', emFluxo: false, tamanho: 13, paginas: [[ARVORE[0][0], null, 0], [ARVORE[1][0], [0, 0, 300, 400], 270], ARVORE[2], ARVORE[3]] }],
  ['arvore-hibrida.pdf', { versao: '1.7', emFluxo: false, tamanho: 15, paginas: [ARVORE[0], ARVORE[1], [[0, 0, 100, 200], [10, 10, 600, 780], 0], ARVORE[3]] }],
  ['arvore-objstm-incremental.pdf', { versao: '1.7', emFluxo: true, paginas: ARVORE }],
  ['carta-libreoffice.pdf', { versao: '1.6', emFluxo: false, paginas: Array(3).fill([A4_LIBREOFFICE, null, 0]) }],
  ['formatos-libreoffice.pdf', { versao: '1.6', emFluxo: false, paginas: [[A4_LIBREOFFICE, null, 0], [[0, 0, 792, 612], null, 0]] }],
];

function pdfinfo(nome) {
  const saida = execFileSync('pdfinfo', ['-box', '-f', '1', '-l', '999', caminho(nome)]).toString();
  const total = Number(/^Pages:\s+(\d+)/m.exec(saida)[1]);
  return Array.from({ length: total }, (_, i) => {
    const caixa = new RegExp(`^Page\\s+${i + 1} MediaBox:\\s+(.*)$`, 'm').exec(saida)[1].trim().split(/\s+/).map(Number);
    const giro = Number(new RegExp(`^Page\\s+${i + 1} rot:\\s+(\\d+)`, 'm').exec(saida)[1]);
    return [caixa, giro];
  });
}

test('fixtures: pages, boxes and rotation, checked against pdfinfo', () => {
  for (const [nome, esperado] of FIXTURES) {
    const bytes = fixture(nome);
    const antes = createHash('sha256').update(bytes).digest('hex');
    const leitor = new LeitorPdf(bytes);
    assert.equal(leitor.versao, esperado.versao, nome);
    assert.equal(leitor.xrefEmFluxo, esperado.emFluxo, nome);
    if (esperado.tamanho) assert.equal(leitor.tamanho, esperado.tamanho, nome);
    const lidas = paginas(leitor);
    if (esperado.paginas) assert.deepEqual(lidas, esperado.paginas, nome);
    const referencia = pdfinfo(nome);
    assert.equal(lidas.length, referencia.length, nome);
    lidas.forEach(([media, , giro], i) => {
      assert.deepEqual([media.map((v) => Math.round(v * 100) / 100), giro], referencia[i], `${nome} página ${i + 1}`);
    });
    assert.equal(createHash('sha256').update(bytes).digest('hex'), antes, `${nome}: bytes unchanged`);
  }
});

// qpdf's JSON (version 2) form of our values, to compare every object
function paraJsonQpdf(v) {
  if (v === null || typeof v === 'boolean' || typeof v === 'number') return v;
  if (v instanceof NomePdf) return '/' + v.n.replace(/[^\x21-\x7e]|#/g, (c) => '#' + c.charCodeAt(0).toString(16).padStart(2, '0'));
  if (v instanceof RefPdf) return `${v.num} ${v.gen} R`;
  if (v instanceof CadeiaPdf) {
    const b = v.bytes;
    if (b[0] === 0xfe && b[1] === 0xff) return 'u:' + new TextDecoder('utf-16be').decode(b.subarray(2));
    if (b.every((x) => (x >= 0x20 && x < 0x7f) || x >= 0xa0)) return 'u:' + latin1(b);
    return 'b:' + hex(b);
  }
  if (Array.isArray(v)) return v.map(paraJsonQpdf);
  return Object.fromEntries([...v.m].map(([k, x]) => [paraJsonQpdf(new NomePdf(k)), paraJsonQpdf(x)]).sort(([a], [b]) => (a < b ? -1 : 1)));
}

test('fixtures: every object agrees with qpdf --json', () => {
  for (const [nome] of FIXTURES) {
    const leitor = new LeitorPdf(fixture(nome));
    const json = JSON.parse(execFileSync('qpdf', ['--json=2', '--json-key=qpdf', '--decode-level=none', caminho(nome)]).toString());
    const objetos = json.qpdf[1];
    let vistos = 0;
    for (const [chave, registro] of Object.entries(objetos)) {
      const m = /^obj:(\d+) 0 R$/.exec(chave);
      if (!m) continue;
      const valor = leitor.obj(Number(m[1]));
      const deles = registro.stream ? registro.stream.dict : registro.value;
      // qpdf drops the /Length of streams it rewrites in memory; compare the rest
      const nosso = paraJsonQpdf(valor);
      if (registro.stream) for (const k of Object.keys(nosso)) if (!(k in deles)) delete nosso[k];
      assert.deepEqual(nosso, JSON.parse(JSON.stringify(deles)), `${nome} ${chave}`);
      vistos++;
    }
    assert.ok(vistos >= 3, nome);
  }
});

test('fixtures: incremental chains and hybrid sections', () => {
  const incremental = new LeitorPdf(fixture('arvore-incremental.pdf'));
  const texto = latin1(fixture('arvore-incremental.pdf'));
  assert.equal(incremental.ultimoStartxref, Number(/startxref\s+(\d+)\s+%%EOF\s*$/.exec(texto)[1]));
  // Info from the first update (the second has none); Root and ID from wherever they are newest
  assert.equal(latin1(incremental.resolver(incremental.trailer.get('Info')).get('Title').bytes), 'Primeira atualização');
  assert.deepEqual([...incremental.trailer.m.keys()].sort(), ['ID', 'Info', 'Root']);
  assert.equal(incremental.obj(11), 39);

  const hibrida = new LeitorPdf(fixture('arvore-hibrida.pdf'));
  assert.equal(latin1(hibrida.obj(13).bytes), 'somente no fluxo');
  assert.equal(hibrida.xref.get(8).tipo, 0);

  const objstm = new LeitorPdf(fixture('arvore-objstm-incremental.pdf'));
  const nota = [...objstm.xref.keys()].map((n) => objstm.obj(n)).find((v) => v instanceof DicionarioPdf && v.has('Nota'));
  assert.equal(latin1(nota.get('Nota').bytes), 'acrescentado por atualização');
  assert.ok(objstm.objstm.size >= 1);

  assert.throws(() => new LeitorPdf(fixture('arvore-cripto.pdf')), {
    name: 'ErroAssinatura', code: 'pdf-criptografado',
    message: 'Este PDF é protegido por senha/criptografia. Remova a proteção antes de assinar.',
  });
});

// --------------------------------------------------------- built by hand

test('loading: header, startxref and sections', () => {
  const junk = new Montador('lixo antes do cabeçalho\n'.repeat(20) + '%PDF-1.7\n').obj(1, CATALOGO).obj(2, '<</Type/Pages/Kids[]/Count 0>>').tabela('<</Size 3/Root 1 0 R>>');
  assert.equal(abrir(junk).versao, '1.7');
  const base = simples().tabela('<</Size 4/Root 1 0 R>>').bytes();
  const subsecao = simples();
  const offSubsecao = subsecao.tamanho;
  subsecao.texto('xref\n0 x\ntrailer<<>>\n').fim(offSubsecao);
  const casos = [
    ['no header', concat(deLatin1('x'.repeat(1020)), base), 'O arquivo não é um PDF.'],
    ['startxref too far from the end', concat(base, deLatin1('%' + ' '.repeat(2100) + '\n')), 'PDF sem tabela de referências (arquivo danificado?).'],
    ['truncated file', base.subarray(0, base.length >> 1), 'PDF sem tabela de referências (arquivo danificado?).'],
    ['startxref without a number', simples().texto('startxref\nxyz\n%%EOF\n').bytes(), 'PDF com “startxref” inválido.'],
    ['startxref inside an object', simples().fim(12).bytes(), 'Objeto PDF não encontrado no endereço esperado.'],
    ['startxref past the end', simples().fim(999999).bytes(), 'Objeto PDF não encontrado no endereço esperado.'],
    ['bad subsection header', subsecao.bytes(), 'Tabela de referências inválida.'],
    ['no Root', simples().tabela('<</Size 4>>').bytes(), 'PDF sem catálogo (/Root).'],
    ['Root not a reference', simples().tabela('<</Size 4/Root<<>>>>').bytes(), 'PDF sem catálogo (/Root).'],
    ['Encrypt in the trailer', simples().tabela('<</Size 4/Root 1 0 R/Encrypt 9 0 R>>').bytes(), 'Este PDF é protegido por senha/criptografia. Remova a proteção antes de assinar.'],
    ['cross-reference stream that is no stream', (() => { const m = simples(); const off = m.tamanho; return m.obj(4, '<</Type/XRef>>').fim(off).bytes(); })(), 'Fluxo de referências inválido.'],
  ];
  for (const [nome, bytes, mensagem] of casos) {
    assert.throws(() => new LeitorPdf(bytes), (e) => e.name === 'ErroAssinatura' && e.code === (mensagem.startsWith('Este PDF é protegido') ? 'pdf-criptografado' : 'pdf') && e.message === mensagem, nome);
  }
});

test('loading: /Prev chains, newest entries and hybrid priority', () => {
  // a /Prev that points back to its own section
  const laco = simples();
  const inicio = laco.tamanho;
  laco.texto(`xref\n0 4\n0000000000 65535 f \n${[1, 2, 3].map((n) => String(laco.offsets[n]).padStart(10, '0') + ' 00000 n \n').join('')}trailer\n<</Size 4/Root 1 0 R/Prev ${inicio}>>\nstartxref\n${inicio}\n%%EOF\n`);
  assert.equal(abrir(laco).totalPaginas(), 1);

  // two updates: the newest object wins, the largest /Size counts
  const m = simples().tabela('<</Size 4/Root 1 0 R>>');
  const prev1 = /startxref\n(\d+)/.exec(latin1(m.bytes()))[1];
  m.obj(3, '<</Type/Page/Parent 2 0 R/Rotate 90>>').tabela(`<</Size 9/Root 1 0 R/Prev ${prev1}>>`, [3]);
  const prev2 = [...latin1(m.bytes()).matchAll(/startxref\n(\d+)/g)].pop()[1];
  m.obj(3, '<</Type/Page/Parent 2 0 R/Rotate 180>>').tabela(`<</Size 5/Prev ${prev2}>>`, [3]);
  const leitor = abrir(m);
  assert.equal(leitor.paginaObj(1).rotacao, 180);
  assert.equal(leitor.tamanho, 9);
  assert.equal(leitor.ultimoStartxref, Number([...latin1(m.bytes()).matchAll(/startxref\n(\d+)/g)].pop()[1]));

  // hybrid: the table's free entry for 5 stays; the stream adds 6; its /Prev is not followed
  const h = simples().obj(5, '(velho)').obj(6, '(novo)');
  const linhas = Uint8Array.of(1, h.offsets[5] >> 8, h.offsets[5] & 255, 0, 1, h.offsets[6] >> 8, h.offsets[6] & 255, 0);
  h.obj(7, fluxo('<</Type/XRef/Size 8/W[1 2 1]/Index[5 2]/Prev 99999/Length 8>>', linhas));
  const tabela = h.tamanho;
  h.texto(`xref\n0 4\n0000000000 65535 f \n${[1, 2, 3].map((n) => String(h.offsets[n]).padStart(10, '0') + ' 00000 n \n').join('')}5 1\n0000000000 00001 f \ntrailer\n<</Size 8/Root 1 0 R/XRefStm ${h.offsets[7]}>>\nstartxref\n${tabela}\n%%EOF\n`);
  const hibrida = abrir(h);
  assert.equal(hibrida.xrefEmFluxo, false);
  assert.equal(hibrida.obj(5), null);
  assert.equal(latin1(hibrida.obj(6).bytes), 'novo');

  // a cross-reference stream with /W [0 4 2]: every entry is of type 1
  const w = simples();
  const dados = concat(...[1, 2, 3].map((n) => Uint8Array.of(0, 0, w.offsets[n] >> 8, w.offsets[n] & 255, 0, 0)));
  const offFluxo = w.tamanho;
  w.obj(4, fluxo(`<</Type/XRef/Size 4/W[0 4 2]/Index[1 3]/Root 1 0 R/Length ${dados.length}>>`, dados)).fim(offFluxo);
  const porFluxo = abrir(w);
  assert.equal(porFluxo.xrefEmFluxo, true);
  assert.deepEqual([...porFluxo.xref.values()].map((e) => e.tipo), [1, 1, 1]);
  assert.equal(porFluxo.paginaObj(1).num, 3);

  // widths that add up to nothing: a billion claimed entries are not recorded
  const vazio = simples();
  const offVazio = vazio.tamanho;
  vazio.obj(4, fluxo('<</Type/XRef/W[0 0 0]/Index[0 1000000000]/Root 1 0 R/Length 0>>', '')).fim(offVazio);
  assert.equal(abrir(vazio).xref.size, 0);
});

test('streams: /Length trusted, wrong, missing or pointing at itself', () => {
  const casos = [
    ['right length', '<</Length 5>>', 'abcde', 5],
    ['length too long', '<</Length 7>>', 'abcde', 5],
    ['length too short', '<</Length 2>>', 'abcde', 5],
    ['length beyond the file', '<</Length 999999>>', 'abcde', 5],
    ['length not a number', '<</Length/X>>', 'abc', 3],
    ['length refers to its own object', '<</Length 4 0 R>>', 'abcdef', 6],
    ['length through a chain back to itself', '<</Length 5 0 R>>', 'abcdefg', 7],
  ];
  for (const [nome, dic, dados, esperado] of casos) {
    const m = simples().obj(4, fluxo(dic, dados)).obj(5, '4 0 R');
    const leitor = abrir(m.tabela('<</Size 6/Root 1 0 R>>'));
    const lido = leitor.lerObjetoEm(m.offsets[4]);
    assert.equal(lido.fluxo.len, esperado, nome);
    assert.equal(latin1(leitor.decodificar(lido.valor, lido.fluxo)), dados, nome);
    assert.ok(leitor.obj(4) instanceof DicionarioPdf, nome);
  }
  // CR LF before endstream, and no endstream at all
  const crlf = simples();
  crlf.obj(4, '<</Length 1>>\r\nstream\r\nabc\r\nendstream');
  const semFim = crlf.tamanho;
  crlf.texto('5 0 obj\n<</Length 3 0 R>>\nstream\nxyz');
  const leitor = abrir(crlf.tabela('<</Size 5/Root 1 0 R>>'));
  assert.equal(leitor.lerObjetoEm(crlf.offsets[4]).fluxo.len, 3);
  assert.equal(leitor.lerObjetoEm(semFim).fluxo.len, 0);
  assert.equal(leitor.lerObjetoEm(crlf.offsets[4]).num, 4);
  assert.throws(() => leitor.lerObjetoEm(crlf.offsets[4] + 1), { code: 'pdf', message: 'Objeto PDF não encontrado no endereço esperado.' });
});

test('streams: filters, truncated data and size limit', () => {
  const texto = 'conteúdo de página '.repeat(50);
  const z = new Uint8Array(deflateSync(deLatin1(texto)));
  const casos = [
    ['Flate', '/Filter/FlateDecode', z, texto],
    ['Fl in a list', '/Filter[/Fl]', z, texto],
    ['indirect filter list', '/Filter 6 0 R', z, texto],
    ['truncated Flate', '/Filter/FlateDecode', z.subarray(0, z.length - 8), null],
    ['Flate at the size limit', '/Filter/FlateDecode', new Uint8Array(deflateSync(deLatin1('x'.repeat(1_000_000)))), 'x'.repeat(1_000_000)],
    ['no filter', '', deLatin1('cru'), 'cru'],
  ];
  for (const [nome, filtro, dados, esperado] of casos) {
    const m = simples().obj(4, fluxo(`<<${filtro}/Length ${dados.length}>>`, dados)).obj(6, '[/FlateDecode]');
    const leitor = new LeitorPdf(m.tabela('<</Size 7/Root 1 0 R>>').bytes(), { inflado: 1_000_000 });
    const lido = leitor.lerObjetoEm(m.offsets[4]);
    const saida = latin1(leitor.decodificar(lido.valor, lido.fluxo));
    if (esperado === null) assert.ok(saida.length > 0 && texto.startsWith(saida), nome);
    else assert.equal(saida, esperado, nome);
  }
  const erros = [
    ['broken Flate', '/Filter/FlateDecode', Uint8Array.of(0x78, 0x9c, 0xff, 0xff, 0xff), 'Não foi possível descompactar uma parte do PDF.'],
    ['LZW', '/Filter/LZWDecode', deLatin1('x'), 'Este PDF usa uma compressão não suportada (LZWDecode).'],
    ['second filter', '/Filter[/FlateDecode/DCTDecode]', z, 'Este PDF usa uma compressão não suportada (DCTDecode).'],
    ['inflates past the limit', '/Filter/FlateDecode', new Uint8Array(deflateSync(new Uint8Array(1_000_001))), 'Uma parte do PDF é grande demais para ser descompactada.'],
  ];
  for (const [nome, filtro, dados, mensagem] of erros) {
    const m = simples().obj(4, fluxo(`<<${filtro}/Length ${dados.length}>>`, dados));
    const leitor = new LeitorPdf(m.tabela('<</Size 5/Root 1 0 R>>').bytes(), { inflado: 1_000_000 });
    const lido = leitor.lerObjetoEm(m.offsets[4]);
    assert.throws(() => leitor.decodificar(lido.valor, lido.fluxo), { code: 'pdf', message: mensagem }, nome);
  }
});

test('streams without a usable /Length, read in any order, end at the next endstream', () => {
  const m = simples();
  const corpos = ['<</Length 1>>\nstream\naa\nendstream', '<</Length 0 0 R>>\nstream\nbbbb', '<</Length/X>>\nstream\r\nc\r\nendstream',
    '<</Length 3>>\nstream\nddddd', '<</Length 99>>\nstream\ne\rendstream', '<</Length 2>>\nstream\nsem fim'];
  corpos.forEach((corpo, i) => m.obj(4 + i, corpo));
  const bytes = m.tabela(`<</Size ${4 + corpos.length}/Root 1 0 R>>`).bytes();
  const texto = latin1(bytes);
  // the same rule written the plain way: search from the data start, drop the end of line before it
  const esperado = (n) => {
    const ini = texto.indexOf('stream', m.offsets[n]) + 6 + (texto[texto.indexOf('stream', m.offsets[n]) + 6] === '\r' ? 2 : 1);
    const fim = texto.indexOf('endstream', ini);
    if (fim < 0) return 0;
    return fim - ini - (texto.slice(fim - 2, fim) === '\r\n' ? 2 : /[\r\n]/.test(texto[fim - 1]) ? 1 : 0);
  };
  for (const ordem of [[4, 5, 6, 7, 8, 9], [9, 7, 5, 8, 4, 6], [6, 9, 4]]) {
    const leitor = new LeitorPdf(bytes);
    for (const n of ordem) assert.equal(leitor.lerObjetoEm(m.offsets[n]).fluxo.len, esperado(n), `objeto ${n} na ordem ${ordem}`);
  }
  assert.deepEqual([4, 5, 6, 7, 8, 9].map(esperado), [2, 43, 1, 44, 1, 0]);
});

test('PNG predictors', () => {
  const leitor = abrir(simples().tabela('<</Size 4/Root 1 0 R>>'));
  const parametros = (colunas, extra = {}) => new DicionarioPdf([['Predictor', 12], ['Columns', colunas], ...Object.entries(extra)]);
  const casos = [
    // [name, params, input rows (filter byte first), output]
    ['none and sub', parametros(3), [0, 1, 2, 3, 1, 1, 1, 1], [1, 2, 3, 1, 2, 3]],
    ['up', parametros(2), [0, 10, 20, 2, 1, 255], [10, 20, 11, 19]],
    ['average', parametros(2), [0, 10, 20, 3, 4, 6], [10, 20, 9, 20]],
    ['paeth', parametros(2), [0, 10, 20, 4, 1, 1], [10, 20, 11, 21]],
    ['two bytes per pixel', parametros(2, { Colors: 2 }), [1, 1, 2, 3, 4], [1, 2, 4, 6]],
    ['trailing partial row dropped', parametros(2), [0, 5, 6, 2, 1], [5, 6]],
    ['unknown filter type copies', parametros(2), [9, 5, 6], [5, 6]],
    ['predictor below 10 leaves the data', new DicionarioPdf([['Predictor', 2], ['Columns', 2]]), [1, 2, 3], [1, 2, 3]],
    ['one bit per component', parametros(10, { BitsPerComponent: 1 }), [1, 1, 1], [1, 2]],
  ];
  for (const [nome, p, entrada, saida] of casos) {
    assert.deepEqual([...leitor.predictor(Uint8Array.from(entrada), p)], saida, nome);
  }
});

test('object streams: lookup, search and absent objects', () => {
  const corpo = '11 0 12 4 (a) (b)';
  const m = simples().obj(10, fluxo(`<</Type/ObjStm/N 2/First 10/Length ${corpo.length}>>`, corpo)).obj(20, '(nao e fluxo)');
  const off = m.tamanho;
  const linhas = [];
  const entrada = (tipo, a, b) => linhas.push(tipo, a >> 8, a & 255, b);
  entrada(2, 10, 0); // 11 at index 0
  entrada(2, 10, 0); // 12 claims index 0: found by search
  entrada(2, 10, 5); // 13 is not in the stream
  entrada(2, 20, 0); // 14 lives in an object that is no stream
  entrada(2, 30, 0); // 15 lives in an object without an entry
  const todos = [1, 2, 3, 10, 20];
  for (const n of todos) entrada(1, m.offsets[n], 0);
  const dados = Uint8Array.from(linhas);
  m.obj(21, fluxo(`<</Type/XRef/Size 22/W[1 2 1]/Index[11 5 1 3 10 1 20 1]/Root 1 0 R/Length ${dados.length}>>`, dados)).fim(off);
  const leitor = abrir(m);
  assert.deepEqual([11, 12, 13, 14, 15, 99].map((n) => leitor.obj(n)).map((v) => (v instanceof CadeiaPdf ? latin1(v.bytes) : v)), ['a', 'b', null, null, null, null]);
  assert.deepEqual(leitor.objstm.get(10).nums, [11, 12]);
});

test('pages: inheritance, defaults and refusals', () => {
  const arvore = (paginasDic, ...outros) => {
    const m = new Montador().obj(1, CATALOGO).obj(2, paginasDic);
    outros.forEach((corpo, i) => m.obj(3 + i, corpo));
    return abrir(m.tabela(`<</Size ${3 + outros.length}/Root 1 0 R>>`));
  };
  const casos = [
    ['no MediaBox anywhere, Rotate -90', arvore('<</Type/Pages/Kids[3 0 R]/Count 1>>', '<</Type/Page/Rotate -90>>'), [[[0, 0, 595, 842], null, 270]]],
    ['CropBox with a name', arvore('<</Type/Pages/Kids[3 0 R]/Count 1/CropBox[0 0/X 4]>>', '<</Type/Page>>'), [[[0, 0, 595, 842], null, 0]]],
    ['CropBox too short', arvore('<</Type/Pages/Kids[3 0 R]/Count 1>>', '<</Type/Page/CropBox[0 0 1]>>'), [[[0, 0, 595, 842], null, 0]]],
    ['rotations round to 90', arvore('<</Type/Pages/Kids[3 0 R 4 0 R 5 0 R 6 0 R]/Count 4>>', '<</Rotate 45>>', '<</Rotate 44.9>>', '<</Rotate -45>>', '<</Rotate 719>>'), [[[0, 0, 595, 842], null, 90], [[0, 0, 595, 842], null, 0], [[0, 0, 595, 842], null, 0], [[0, 0, 595, 842], null, 0]]],
    ['indirect boxes and a null entry inherits', arvore('<</Type/Pages/Kids[3 0 R]/Count 1/MediaBox 4 0 R/Rotate 5 0 R>>', '<</Type/Page/MediaBox null>>', '[0 0 5 0 R 100]', '180'), [[[0, 0, 180, 100], null, 180]]],
    ['inner node without Kids counts as a page', arvore('<</Type/Pages/Kids[3 0 R 4 0 R]/Count 2>>', '<</Type/Pages>>', '<</Type/Page/Kids[]>>'), [[[0, 0, 595, 842], null, 0], [[0, 0, 595, 842], null, 0]]],
    ['kids that are no reference or no dictionary are skipped', arvore('<</Type/Pages/Kids[<<>> 9 0 R 4 0 R 3 0 R]/Count 1>>', '<</Type/Page/Rotate 90>>', '42'), [[[0, 0, 595, 842], null, 90]]],
  ];
  for (const [nome, leitor, esperado] of casos) assert.deepEqual(paginas(leitor), esperado, nome);

  const semCount = arvore('<</Type/Pages/Kids[3 0 R]>>', '<</Type/Page>>');
  assert.equal(semCount.totalPaginas(), 1);
  assert.equal(semCount.paginaObj(1).dic.get('Type').n, 'Page');
  assert.throws(() => semCount.paginaObj(2), { code: 'pdf', message: 'O PDF não tem a página 2.' });

  const circular = 'A árvore de páginas do PDF é circular ou profunda demais.';
  const profunda = new Montador().obj(1, CATALOGO);
  const niveis = LIMITES_LEITOR.profundidadePaginas + 5;
  for (let i = 0; i < niveis; i++) profunda.obj(2 + i, `<</Type/Pages/Kids[${3 + i} 0 R]>>`);
  profunda.obj(2 + niveis, '<</Type/Page>>');
  // 40 levels whose nodes list the next level twice: 2^40 leaves without a cycle
  const compartilhada = new Montador().obj(1, CATALOGO);
  for (let i = 0; i < 40; i++) compartilhada.obj(2 + i, `<</Type/Pages/Kids[${3 + i} 0 R ${3 + i} 0 R]>>`);
  compartilhada.obj(42, '<</Type/Page>>');
  const recusas = [
    ['Kids pointing at itself', arvore('<</Type/Pages/Kids[2 0 R]/Count 1>>'), circular],
    ['Kids pointing at an ancestor', arvore('<</Type/Pages/Kids[3 0 R]/Count 1>>', '<</Type/Pages/Kids[4 0 R]>>', '<</Type/Pages/Kids[2 0 R]>>'), circular],
    ['a tree nested without end', abrir(profunda.tabela(`<</Size ${3 + niveis}/Root 1 0 R>>`)), circular],
    ['nodes shared level after level', abrir(compartilhada.tabela(`<</Size ${4 + 40}/Root 1 0 R>>`)), circular, 1000],
    ['Pages not a reference', abrir(new Montador().obj(1, '<</Type/Catalog/Pages<<>>>>').tabela('<</Size 2/Root 1 0 R>>')), 'PDF sem árvore de páginas.'],
    ['catalog missing', abrir(new Montador().obj(2, '<<>>').tabela('<</Size 3/Root 1 0 R>>')), 'PDF sem catálogo (/Root).'],
  ];
  for (const [nome, leitor, mensagem, pagina = 1] of recusas) {
    assert.throws(() => leitor.paginaObj(pagina), { name: 'ErroAssinatura', code: 'pdf', message: mensagem }, nome);
  }
  // the same page twice in one node is not a cycle
  assert.equal(arvore('<</Type/Pages/Kids[3 0 R 3 0 R]/Count 2>>', '<</Type/Page>>').paginaObj(2).num, 3);
});

test('crafted files end in ErroAssinatura or the right result', () => {
  for (const caso of CASOS_HOSTIS) assert.deepEqual(lerCaso(caso), caso.esperado, caso.nome);
});

test('pages read in any order, from any BufferSource, give the same geometry', () => {
  const bytes = fixture('arvore-objstm.pdf');
  const emOrdem = paginas(new LeitorPdf(bytes));
  const copia = new ArrayBuffer(bytes.length + 8);
  new Uint8Array(copia, 8).set(bytes);
  const entradas = [copia.slice(8), new DataView(copia, 8), new Uint8Array(copia, 8), Buffer.from(copia, 8)];
  for (const entrada of entradas) {
    const leitor = new LeitorPdf(entrada);
    const salteado = [4, 2, 3, 1].map((n) => {
      const p = leitor.paginaObj(n);
      return [n, [p.mediaBox, p.cropBox, p.rotacao]];
    }).sort(([a], [b]) => a - b).map(([, g]) => g);
    assert.deepEqual(salteado, emOrdem, Object.prototype.toString.call(entrada));
    assert.equal(leitor.totalPaginas(), 4);
  }
  assert.deepEqual(emOrdem, ARVORE);
});

test('objects: references, cache and failures', () => {
  const m = simples().obj(4, '5 0 R').obj(5, '4 0 R').obj(6, '<</A 7 0 R>>');
  m.offsets[7] = 3; // points into the header
  const leitor = abrir(m.tabela('<</Size 8/Root 1 0 R>>'));
  assert.ok(leitor.resolver(new RefPdf(4, 0)) instanceof RefPdf); // a cycle of references stops after 20 steps
  assert.equal(leitor.obj(8), null);
  assert.equal(leitor.obj(0), null);
  assert.throws(() => leitor.obj(7), { code: 'pdf', message: 'Objeto PDF não encontrado no endereço esperado.' });
  assert.throws(() => leitor.resolver(leitor.obj(6).get('A')), { code: 'pdf' });
});

test('serialized values read back by the reader', () => {
  const dic = new DicionarioPdf([['Type', new NomePdf('Sig')], ['Contents', new CadeiaPdf(Uint8Array.of(0, 1, 255))], ['M', new CadeiaPdf(deLatin1('D:20261214'))], ['ByteRange', [0, 10, 20, 30]]]);
  const leitor = abrir(simples().obj(4, serializarPdf(dic)).tabela('<</Size 5/Root 1 0 R>>'));
  assert.equal(serializarPdf(leitor.obj(4)), serializarPdf(dic));
});
