// The page tools on pdf-lib fixtures whose pages are told apart by their
// width; every output passes qpdf --check and is read back with poppler,
// mutool and JSZip.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { FERRAMENTAS_PAGINAS as F } from './ferramentas-paginas.js';
import { JSZip, PDFLib, arquivo, bytesDe, conferirPdf, fixturesDeFormulario, gravarTemp, larguras, pdfComprimentosIndiretos, pdfDeLarguras, qpdfCheck } from './testes/apoio.js';
import { montarCopiaAnotada } from '../pdf/anotacoes/copia.js';

const DEZ = [101, 102, 103, 104, 105, 106, 107, 108, 109, 110];

async function rodar(slug, entradas, valores = {}) {
  const ferramenta = F[slug];
  const padrao = Object.fromEntries((ferramenta.opcoes ?? []).map((o) => [o.k, o.valor ?? '']));
  return ferramenta.run(entradas, { ...padrao, ...valores });
}

test('ordem das páginas: extrair, remover, reorganizar, girar, juntar', async () => {
  const dez = arquivo(await pdfDeLarguras(DEZ), 'autos.pdf');
  const quatro = arquivo(await pdfDeLarguras([201, 202, 203, 204]), 'quatro.pdf');
  const casos = [
    ['extrair', [dez], { paginas: '8-,1-2' }, 'autos-extraido.pdf', [108, 109, 110, 101, 102]],
    ['remover', [dez], { paginas: '2-9' }, 'autos-sem-paginas.pdf', [101, 110]],
    ['reorganizar', [quatro], { ordem: '3' }, 'quatro-reorganizado.pdf', [203, 201, 202, 204]],
    ['reorganizar', [quatro], { ordem: '4,2' }, 'quatro-reorganizado.pdf', [204, 202, 201, 203]],
    ['girar', [quatro], { angulo: '180', paginas: '2' }, 'quatro-girado.pdf', [201, 202, 203, 204]],
    ['juntar', [quatro, dez], {}, 'documento-juntado.pdf', [201, 202, 203, 204, ...DEZ]],
  ];
  for (const [slug, entradas, valores, nome, esperado] of casos) {
    const [r] = await rodar(slug, entradas, valores);
    assert.equal(r.nome, nome, slug);
    assert.equal(r.blob.type, 'application/pdf');
    const { paginas } = await conferirPdf(r.blob, nome);
    assert.deepEqual(larguras(paginas), esperado, `${slug} ${JSON.stringify(valores)}`);
    if (slug === 'girar') assert.deepEqual(paginas.map((p) => p.rot), [0, 180, 0, 0]);
  }
  await assert.rejects(rodar('remover', [dez], { paginas: '1-' }), { message: 'Não dá para remover todas as páginas.' });
  await assert.rejects(rodar('extrair', [dez], { paginas: '11' }), { message: 'A página "11" não existe: o documento tem 10 página(s).' });
  await assert.rejects(rodar('juntar', [dez, arquivo(new TextEncoder().encode('não é pdf'), 'falso.pdf')]), { message: 'Não consegui ler "falso.pdf". Ele é um PDF válido?' });
});

test('girar soma ao giro que a página já tem: 90 sobre 270 dá 0', async () => {
  const entrada = arquivo(await pdfDeLarguras([101, 102, 103], [{ rotacao: 270 }, { rotacao: 90 }, {}]));
  const [r] = await rodar('girar', [entrada], { angulo: '90' });
  const { paginas } = await conferirPdf(r.blob);
  assert.deepEqual(paginas.map((p) => p.rot), [0, 180, 90]);
});

async function lerZip(blob) {
  const zip = await JSZip.loadAsync(await bytesDe(blob));
  const saida = [];
  for (const nome of Object.keys(zip.files).sort()) {
    const { paginas } = await conferirPdf(await zip.file(nome).async('uint8array'), nome);
    saida.push([nome, larguras(paginas)]);
  }
  return saida;
}

test('dividir: partes de n páginas num .zip com nomes de três dígitos', async () => {
  const sete = arquivo(await pdfDeLarguras(DEZ.slice(0, 7)), 'sete.pdf');
  const [r] = await rodar('dividir', [sete], { n: '3' });
  assert.deepEqual([r.nome, r.info, r.blob.type], ['sete-dividido.zip', '3 arquivos', 'application/zip']);
  assert.deepEqual(await lerZip(r.blob), [
    ['sete-parte-001.pdf', [101, 102, 103]], ['sete-parte-002.pdf', [104, 105, 106]], ['sete-parte-003.pdf', [107]],
  ]);
  for (const n of ['0', 'abc', '']) {
    const [um] = await rodar('dividir', [sete], { n });
    assert.equal(um.info, '7 arquivos', n);
  }
  await assert.rejects(rodar('dividir', [sete], { n: '10' }), { message: 'O documento tem só 7 página(s): nada para dividir com esse tamanho.' });
});

test('dividir por MB: partes dentro do limite, página grande sozinha com aviso, relatório', async () => {
  // Pages of about 30 KB that do not compress; page 5 alone has about 150 KB.
  const extras = Array.from({ length: 8 }, (_, i) => ({ extra: randomBytes(i === 4 ? 150000 : 30000) }));
  const bytes = await pdfDeLarguras(DEZ.slice(0, 8), extras);
  const resultados = await rodar('dividir-mb', [arquivo(bytes, 'grande.pdf')], { mb: '0,1' });
  assert.equal(resultados.length, 3);
  const [zip, avisos, resumo] = resultados;
  assert.equal(zip.nome, 'grande-dividido.zip');
  const partes = await lerZip(zip.blob);
  const zipLido = await JSZip.loadAsync(await bytesDe(zip.blob));
  for (const [nome] of partes) {
    const tam = (await zipLido.file(nome).async('uint8array')).length;
    if (!nome.includes('-pgs-5-a-5')) assert.ok(tam <= 0.1 * 1048576, `${nome}: ${tam}`);
  }
  assert.deepEqual(partes.flatMap(([, l]) => l), DEZ.slice(0, 8), 'as páginas, em ordem, uma vez cada');
  assert.ok(partes.every(([nome], k) => nome.startsWith(`grande-parte-${String(k + 1).padStart(3, '0')}-pgs-`)));
  assert.ok(partes.some(([nome]) => nome.endsWith('-pgs-5-a-5.pdf')));
  assert.equal(zip.info, `${partes.length} arquivos`);
  assert.equal(avisos.relatorio.length, 1);
  assert.equal(avisos.relatorio[0].tipo, 'aviso');
  assert.match(avisos.relatorio[0].txt, /^A página 5 sozinha tem 1\d\d KB, mais que o limite\.$/);
  assert.equal(resumo.relatorio[0].tipo, 'ok');
  assert.match(resumo.relatorio[0].txt, new RegExp(`^${partes.length} arquivos, cada um com até 102 KB: páginas 1–\\d+ \\(\\d+ KB\\)(; páginas \\d+–\\d+ \\(\\d+ KB\\))+\\.$`));

  await assert.rejects(rodar('dividir-mb', [arquivo(new Uint8Array(5), 'ruim.pdf')], { mb: '0,05' }), { message: 'Informe um tamanho de pelo menos 0,1 MB.' });
  const pequeno = await pdfDeLarguras([101, 102]);
  await assert.rejects(rodar('dividir-mb', [arquivo(pequeno, 'p.pdf')], { mb: '1' }), { message: 'O arquivo tem 1 KB, menos que o limite. Não há o que dividir.' });
});

test('intercalar: frente e verso, verso invertido, contagens muito diferentes', async () => {
  const frente = arquivo(await pdfDeLarguras([101, 102, 103, 104, 105]), 'frente.pdf');
  const verso = arquivo(await pdfDeLarguras([201, 202, 203, 204]), 'verso.pdf');
  const [r, rel] = await rodar('intercalar', [frente, verso]);
  assert.equal(r.nome, 'frente-e-verso.pdf');
  assert.deepEqual(larguras((await conferirPdf(r.blob)).paginas), [101, 201, 102, 202, 103, 203, 104, 204, 105]);
  assert.deepEqual(rel.relatorio, [{ tipo: 'ok', txt: 'Arquivo com 9 páginas, intercaladas.' }]);
  const [inv] = await rodar('intercalar', [frente, verso], { verso: 'invertida' });
  assert.deepEqual(larguras((await conferirPdf(inv.blob)).paginas), [101, 204, 102, 203, 103, 202, 104, 201, 105]);
  const tres = arquivo(await pdfDeLarguras([201, 202, 203]), 'tres.pdf');
  await assert.rejects(rodar('intercalar', [frente, tres]), { message: 'Os dois arquivos têm quantidades de páginas muito diferentes (5 e 3).' });
});

test('recortar: margens em mm na caixa visível; grandes demais falham; vazias não mudam nada', async () => {
  const a4 = arquivo(await pdfDeLarguras([595.28]), 'a4.pdf');
  const [r] = await rodar('recortar', [a4], { topo: '10', base: '20', esq: '0', dir: '5' });
  const [p] = (await conferirPdf(r.blob)).paginas;
  const pt = (x) => (x * 72) / 25.4;
  assert.deepEqual(p.crop.map((n) => Math.round(n * 100) / 100), [0, pt(20), 595.28 - pt(5), 300 - pt(10)].map((n) => Math.round(n * 100) / 100));
  const [vazio] = await rodar('recortar', [a4], { topo: '', base: '', esq: '', dir: '' });
  assert.deepEqual((await conferirPdf(vazio.blob)).paginas[0].crop, [0, 0, 595.28, 300]);
  await assert.rejects(rodar('recortar', [a4], { topo: '150', base: '150' }), { message: 'As margens são grandes demais para o tamanho da página.' });
});

test('marcadores: sumário lido pelo mutool, página de índice lida pelo pdftotext', async () => {
  const dez = arquivo(await pdfDeLarguras(DEZ), 'autos.pdf');
  const [r] = await rodar('marcadores', [dez], { lista: '1;Petição inicial\n\n2 : Anexo\n10\tSentença ✓ “final”', indice: 'sim' });
  assert.equal(r.nome, 'autos-marcadores.pdf');
  const { caminho, paginas } = await conferirPdf(r.blob);
  assert.deepEqual(larguras(paginas), [595.28, ...DEZ]);
  const sumario = execFileSync('mutool', ['show', caminho, 'outline'], { encoding: 'utf8' });
  assert.deepEqual(sumario.trim().split('\n').map((l) => l.trim().replace(/\s+/g, ' ')), [
    '| "Índice" #page=1&view=Fit', '| "Petição inicial" #page=2&view=Fit', '| "Anexo" #page=3&view=Fit', '| "Sentença ✓ “final”" #page=11&view=Fit',
  ]);
  const indice = execFileSync('pdftotext', ['-f', '1', '-l', '1', '-layout', caminho, '-'], { encoding: 'utf8' });
  assert.match(indice, /Índice/);
  assert.match(indice, /Petição inicial\s+2\n/);
  assert.match(indice, /Anexo\s+3\n/);
  assert.match(indice, /Sentença “final”\s+11\n/, 'o sinal fora da fonte cai; as aspas curvas ficam');
  const raiz = execFileSync('qpdf', ['--json', '--json-key=qpdf', caminho]).toString();
  assert.match(raiz, /"\/PageMode": "\/UseOutlines"/);

  // Forty bookmarks: all in the outline, 32 lines on the index page.
  const lista = Array.from({ length: 40 }, (_, i) => `${(i % 10) + 1};Item ${i + 1}`).join('\n');
  const [muitos] = await rodar('marcadores', [dez], { lista, indice: 'sim' });
  const c2 = (await conferirPdf(muitos.blob)).caminho;
  assert.equal(execFileSync('mutool', ['show', c2, 'outline'], { encoding: 'utf8' }).trim().split('\n').length, 41);
  const texto2 = execFileSync('pdftotext', ['-f', '1', '-l', '1', '-layout', c2, '-'], { encoding: 'utf8' });
  assert.deepEqual([...texto2.matchAll(/Item (\d+)/g)].map((m) => Number(m[1])), Array.from({ length: 32 }, (_, i) => i + 1));

  await assert.rejects(rodar('marcadores', [dez], { lista: 'Anexo;2' }), { message: 'Não entendi a linha "Anexo;2". Use: página;título' });
  await assert.rejects(rodar('marcadores', [dez], { lista: '11;Fim' }), { message: 'A página 11 não existe: o documento tem 10 página(s).' });
  await assert.rejects(rodar('marcadores', [dez], { lista: ' \n ' }), { message: 'Informe ao menos um marcador.' });
});

test('limpar metadados: nem /Info com entradas nem /Metadata, nem o fluxo XMP no arquivo', async () => {
  const doc = await PDFLib.PDFDocument.create();
  doc.addPage([200, 200]);
  doc.setTitle('Segredo do cliente');
  doc.setAuthor('Dra. Fulana');
  doc.setProducer('Programa de origem');
  const xmp = doc.context.stream('<x:xmpmeta xmlns:x="adobe:ns:meta/">Segredo XMP</x:xmpmeta>', { Type: 'Metadata', Subtype: 'XML' });
  doc.catalog.set(PDFLib.PDFName.of('Metadata'), doc.context.register(xmp));
  const entrada = arquivo(await doc.save({ useObjectStreams: false }), 'meta.pdf');
  const [r] = await rodar('limpar-metadados', [entrada]);
  assert.equal(r.nome, 'meta-limpo.pdf');
  const bytes = await bytesDe(r.blob);
  const { caminho } = await conferirPdf(bytes);
  const trailer = execFileSync('qpdf', ['--show-object=trailer', caminho], { encoding: 'utf8' });
  const info = /\/Info (\d+) 0 R/.exec(trailer);
  if (info) assert.equal(execFileSync('qpdf', [`--show-object=${info[1]}`, caminho], { encoding: 'utf8' }).trim(), '<< >>');
  const pdfinfo = execFileSync('pdfinfo', [caminho], { encoding: 'utf8' });
  assert.doesNotMatch(pdfinfo, /^(Title|Author|Producer|Creator|Metadata):/m);
  assert.equal(execFileSync('pdfinfo', ['-meta', caminho], { encoding: 'utf8' }).trim(), '');
  const texto = Buffer.from(execFileSync('qpdf', ['--qdf', '--object-streams=disable', caminho, '-'])).toString('latin1');
  assert.doesNotMatch(texto, /Segredo XMP/);
});

test('propriedades: só os campos preenchidos mudam; achatar sem formulário salva igual', async () => {
  const doc = await PDFLib.PDFDocument.create();
  doc.addPage([200, 200]);
  doc.setTitle('Antigo');
  doc.setAuthor('Autor antigo');
  const entrada = arquivo(await doc.save(), 'prop.pdf');
  const [r] = await rodar('metadados', [entrada], { titulo: 'Petição — inicial', chaves: ' a, ,b ' });
  const { caminho } = await conferirPdf(r.blob);
  const info = execFileSync('pdfinfo', [caminho], { encoding: 'utf8' });
  assert.match(info, /^Title:\s+Petição — inicial$/m);
  assert.match(info, /^Author:\s+Autor antigo$/m);
  assert.match(info, /^Keywords:\s+a b$/m);
  const [a] = await rodar('achatar', [entrada]);
  assert.equal(a.nome, 'prop-achatado.pdf');
  assert.equal((await conferirPdf(a.blob)).paginas.length, 1);
});

/**
 * A form as a filler leaves it: values in /V, the appearances built before
 * they were typed (empty), /NeedAppearances set; a field under a parent, a
 * hidden one, a checked box, a link and a structure element pointing at a widget.
 */
async function formularioPreenchido() {
  const { PDFDocument, PDFName, PDFHexString, PDFBool, PDFString } = PDFLib;
  const doc = await PDFDocument.create();
  const p = doc.addPage([595, 842]);
  const form = doc.getForm();
  for (const [n, y] of [['nome', 700], ['email', 660], ['endereco.cidade', 620], ['oculto', 560]]) form.createTextField(n).addToPage(p, { x: 50, y, width: 300, height: 20 });
  const uf = form.createDropdown('uf');
  uf.addOptions(['RJ', 'SP', 'MG']);
  uf.addToPage(p, { x: 50, y: 580, width: 80, height: 20 });
  const area = form.createOptionList('area');
  area.addOptions(['Cível', 'Trabalhista']);
  area.addToPage(p, { x: 50, y: 500, width: 150, height: 50 });
  form.createCheckBox('aceito').addToPage(p, { x: 50, y: 460, width: 15, height: 15 });
  form.getCheckBox('aceito').check();
  await doc.save();
  const valores = { nome: 'Maria da Silva', email: 'maria@exemplo.com.br', 'endereco.cidade': 'Niterói', uf: 'SP', area: 'Trabalhista', oculto: 'Segredo' };
  for (const [k, t] of Object.entries(valores)) form.getField(k).acroField.dict.set(PDFName.of('V'), PDFHexString.fromText(t));
  form.getField('oculto').acroField.getWidgets()[0].dict.set(PDFName.of('F'), PDFLib.PDFNumber.of(2));
  form.acroForm.dict.set(PDFName.of('NeedAppearances'), PDFBool.True);
  const widget = doc.context.getObjectRef(form.getField('email').acroField.getWidgets()[0].dict);
  const link = doc.context.register(doc.context.obj({ Type: 'Annot', Subtype: 'Link', Rect: [50, 400, 200, 420], A: { S: 'URI', URI: PDFString.of('https://exemplo.com.br') } }));
  p.node.lookup(PDFName.of('Annots')).push(link);
  doc.catalog.set(PDFName.of('StructTreeRoot'), doc.context.obj({ Type: 'StructTreeRoot', K: [{ Type: 'OBJR', Obj: widget }, { Type: 'OBJR', Obj: link }] }));
  return doc.save({ updateFieldAppearances: false });
}

/** The references of the file that point at no object. */
async function referenciasSoltas(bytes) {
  const doc = await PDFLib.PDFDocument.load(bytes);
  const soltas = [];
  const ver = (o) => {
    if (o instanceof PDFLib.PDFRef) {
      if (!doc.context.lookup(o)) soltas.push(o.tag);
    } else if (o instanceof PDFLib.PDFArray) {
      o.asArray().forEach(ver);
    } else if (o instanceof PDFLib.PDFDict) {
      for (const [, v] of o.entries()) ver(v);
    }
  };
  for (const [, o] of doc.context.enumerateIndirectObjects()) ver(o instanceof PDFLib.PDFStream ? o.dict : o);
  ver(doc.context.trailerInfo.Root);
  return soltas;
}

test('achatar: os valores digitados ficam no conteúdo, sem formulário nem referência a widget removido; o link fica', async () => {
  const [r] = await rodar('achatar', [arquivo(await formularioPreenchido(), 'form.pdf')]);
  const { caminho } = await conferirPdf(r.blob);
  const bytes = await bytesDe(r.blob);
  const texto = execFileSync('pdftotext', [caminho, '-'], { encoding: 'utf8' });
  for (const v of ['Maria da Silva', 'maria@exemplo.com.br', 'Niterói', 'SP', 'Trabalhista']) assert.ok(texto.includes(v), `${v} sumiu: ${texto}`);
  assert.ok(!texto.includes('Segredo'), 'um campo oculto não aparece');
  const qdf = execFileSync('qpdf', ['--qdf', '--object-streams=disable', caminho, '-']).toString('latin1');
  assert.doesNotMatch(qdf, /\/AcroForm|\/Widget|\/NeedAppearances/);
  assert.match(qdf, /\/Subtype \/Link/);
  assert.deepEqual(await referenciasSoltas(bytes), []);
  // The box drawn checked: dark pixels inside its square.
  const ppm = execFileSync('pdftoppm', ['-gray', '-r', '72', '-x', '50', '-y', '367', '-W', '15', '-H', '15', caminho]);
  const cab = /^P5\s+\d+\s+\d+\s+255\s/.exec(ppm.toString('latin1', 0, 40))[0];
  assert.ok([...ppm.subarray(cab.length + 2 * 15)].filter((v) => v < 100).length > 10, 'a caixa marcada ficou desenhada');
});

test('marca d’água e números de página', async () => {
  const tres = arquivo(await pdfDeLarguras([400, 400, 400]), 'tres.pdf');
  const [m] = await rodar('marca-dagua', [tres], { texto: 'cópia ✓' });
  assert.equal(m.nome, 'tres-marca.pdf');
  const cm = (await conferirPdf(m.blob)).caminho;
  // The text in WinAnsi: "CÓPIA " upper-cased, the ✓ dropped (poppler reads diagonal text letter by letter).
  const conteudoMarca = execFileSync('qpdf', ['--qdf', '--object-streams=disable', cm, '-']).toString('latin1');
  assert.match(conteudoMarca, /\(C\xd3PIA \) Tj/);
  await assert.rejects(rodar('marca-dagua', [tres], { texto: '✓ ✓' }), { message: 'Esse texto tem caracteres que não consigo desenhar. Use letras e números.' });

  for (const [posicao, yMin] of [['rodape', 300 - 18 - 10], ['topo', 24 - 10]]) {
    const [n] = await rodar('numeros', [tres], { posicao });
    const palavras = palavrasComCaixa((await conferirPdf(n.blob)).caminho, 2);
    const numero = palavras.filter((p) => /^(2|\/|3)$/.test(p.txt));
    assert.equal(numero.map((p) => p.txt).join(' '), '2 / 3', posicao);
    const meio = (numero[0].xMin + numero[2].xMax) / 2;
    assert.ok(Math.abs(meio - 200) < 1, `centrado: ${meio}`);
    assert.ok(Math.abs(numero[0].yMin - yMin) < 3, `${posicao}: ${numero[0].yMin}`);
  }
  // Page 2 turned by 90°: shown 300 wide and 400 high, the number upright at the foot of the page as shown.
  const girada = arquivo(await pdfDeLarguras([400, 400, 400], [{}, { rotacao: 90 }, {}]), 'girada.pdf');
  const [g] = await rodar('numeros', [girada], { posicao: 'rodape' });
  const numero = palavrasComCaixa((await conferirPdf(g.blob)).caminho, 2).filter((p) => /^(2|\/|3)$/.test(p.txt));
  assert.equal(numero.map((p) => p.txt).join(' '), '2 / 3');
  assert.ok(Math.abs((numero[0].xMin + numero[2].xMax) / 2 - 150) < 1);
  assert.ok(Math.abs(numero[0].yMin - (400 - 18 - 10)) < 3, String(numero[0].yMin));
});

/** The words of page `pagina` with their boxes as pdftotext -bbox gives them (top-left origin of the page as shown). */
export function palavrasComCaixa(caminho, pagina) {
  const html = execFileSync('pdftotext', ['-bbox', '-f', String(pagina), '-l', String(pagina), caminho, '-'], { encoding: 'utf8' });
  const [, w, h] = /<page width="([\d.]+)" height="([\d.]+)"/.exec(html);
  return [...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
    .map(([, a, b, c, d, txt]) => ({ xMin: +a, yMin: +b, xMax: +c, yMax: +d, txt, largura: +w, altura: +h }));
}

test('numerar folhas: “Fls. 12 / 80” no canto inferior direito da página como é vista, girada ou recortada', async () => {
  const paginas = [{}, { rotacao: 90 }, { rotacao: 180 }, { rotacao: 270 }, { corte: [50, 40, 300, 200] }];
  const entrada = arquivo(await pdfDeLarguras([500, 500, 500, 500, 500], paginas), 'autos.pdf');
  const [r] = await rodar('numerar-folhas', [entrada], { inicio: '12', formato: 'fls-total' });
  assert.equal(r.nome, 'autos-folhas.pdf');
  const { caminho } = await conferirPdf(r.blob);
  for (let i = 0; i < paginas.length; i++) {
    const palavras = palavrasComCaixa(caminho, i + 1);
    assert.equal(palavras.map((p) => p.txt).join(' '), `Fls. ${12 + i} / 16`, `página ${i + 1}`);
    // pdftotext gives the words in the page as shown, but the unrotated page's width and height.
    // On the cropped page the words keep the media box's frame: its visible right and bottom edges are 350 and 260.
    const girada = i === 1 || i === 3;
    const cortada = i === 4;
    const largura = cortada ? 350 : (girada ? palavras[0].altura : palavras[0].largura);
    const altura = cortada ? 260 : (girada ? palavras[0].largura : palavras[0].altura);
    const direita = Math.max(...palavras.map((p) => p.xMax));
    const base = Math.max(...palavras.map((p) => p.yMax));
    assert.ok(Math.abs(largura - direita - 28) < 2, `página ${i + 1}: margem direita ${largura - direita}`);
    assert.ok(altura - base > 14 && altura - base < 22, `página ${i + 1}: margem de baixo ${altura - base}`);
  }
  // The pixels: dark text in the lower-right corner of each page as rendered.
  for (let i = 1; i <= paginas.length; i++) {
    const ppm = execFileSync('pdftoppm', ['-f', String(i), '-l', String(i), '-r', '36', '-gray', caminho]);
    const [, w, h] = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.toString('latin1', 0, 40));
    const inicio = ppm.length - Number(w) * Number(h);
    let escuros = 0;
    let foraDoCanto = 0;
    for (let y = 0; y < Number(h); y++) {
      for (let x = 0; x < Number(w); x++) {
        if (ppm[inicio + y * Number(w) + x] >= 128) continue;
        if (x > Number(w) / 2 && y > Number(h) * 0.75) escuros++;
        else foraDoCanto++;
      }
    }
    assert.ok(escuros > 5 && foraDoCanto === 0, `página ${i}: ${escuros} escuros no canto, ${foraDoCanto} fora`);
  }
  // Unrotated, uncropped: the exact place of the rule (x = w − text width − 28, baseline 20).
  const fonte = await (await PDFLib.PDFDocument.create()).embedFont(PDFLib.StandardFonts.HelveticaBold);
  const tw = fonte.widthOfTextAtSize('Fls. 12 / 16', 11);
  const conteudo = execFileSync('qpdf', ['--qdf', '--object-streams=disable', caminho, '-']).toString('latin1');
  assert.ok(conteudo.includes(`${(500 - tw - 28).toFixed(2).replace(/\.?0+$/, '')} 20`) || conteudo.includes(` ${+(500 - tw - 28).toFixed(4)} 20 `), 'posição exata na página sem giro');
  void gravarTemp;
});

test('saídas válidas: cada ferramenta de páginas e a cópia anotada, num PDF de 300 páginas com /Length à parte e noutro com fluxos de objetos', async () => {
  const indireto = pdfComprimentosIndiretos(300);
  const origem = gravarTemp(indireto, 'indireto.pdf');
  const comObjStm = gravarTemp(Buffer.alloc(0), 'objstm.pdf');
  execFileSync('qpdf', ['--object-streams=generate', origem, comObjStm]);
  const { readFileSync } = await import('node:fs');
  const entradas = [['/Length à parte', indireto], ['fluxos de objetos', new Uint8Array(readFileSync(comObjStm))]];
  const anotada = {
    async run([a]) {
      const bytes = await bytesDe(a);
      const copia = await montarCopiaAnotada(PDFLib, bytes, [{ tipo: 'nota', pagina: 2, x: 40, y: 40, texto: 'Ver' }], {
        viewport: () => ({ convertToPdfPoint: (x, y) => [x, 841.89 - y] }), paginasMostradas: 300,
      });
      return [{ nome: 'anotado.pdf', blob: new Blob([copia]) }];
    },
  };
  const casos = [
    // [ferramenta, quantas vezes o arquivo entra, valores]
    ['juntar', 2, {}], ['dividir', 1, { n: '150' }], ['dividir-mb', 1, { mb: '0,1' }], ['extrair', 1, { paginas: '1-150' }],
    ['remover', 1, { paginas: '2' }], ['reorganizar', 1, { ordem: '300,1' }], ['girar', 1, {}], ['marca-dagua', 1, { texto: 'Cópia' }],
    ['numeros', 1, {}], ['metadados', 1, { titulo: 'Petição' }], ['achatar', 1, {}], ['numerar-folhas', 1, {}], ['recortar', 1, {}],
    ['limpar-metadados', 1, {}], ['intercalar', 2, {}], ['marcadores', 1, { lista: '1;Inicial\n300;Fim', indice: 'sim' }], ['anotada', 1, {}],
  ];
  for (const [rotulo, bytes] of entradas) {
    for (const [slug, vezes, valores] of casos) {
      const entrada = Array.from({ length: vezes }, (_, i) => arquivo(bytes, `autos${i}.pdf`));
      const saidas = slug === 'anotada' ? await anotada.run(entrada) : await rodar(slug, entrada, valores);
      for (const s of saidas.filter((r) => r.blob)) {
        const pdfs = s.nome.endsWith('.zip')
          ? await Promise.all(Object.values((await JSZip.loadAsync(await bytesDe(s.blob))).files).map((f) => f.async('uint8array')))
          : [await bytesDe(s.blob)];
        for (const pdf of pdfs) {
          assert.doesNotThrow(() => qpdfCheck(gravarTemp(pdf, `${slug}.pdf`)), `${slug} (${rotulo})`);
        }
      }
    }
  }
});

test('ferramentas de páginas mantêm os formulários preenchidos: valores lidos pelo poppler e pelo mutool', async () => {
  const { ler } = fixturesDeFormulario();
  const lo = arquivo(ler('formulario-libreoffice.pdf'), 'cadastro.pdf');
  const ab = arquivo(ler('formulario-sem-aparencias.pdf'), 'ab.pdf');
  const campos = arquivo(ler('campos.pdf'), 'campos.pdf');
  const LO = ['Carlos Andrade', 'ana@exemplo.com.br', 'RJ'];
  const PAG = [['Joana Pereira Souza', '222.333.444-55'], ['333.444.555-66', 'Niterói', '(21) 3456-7890'], ['Audiência marcada']];
  const casos = [
    // [ferramenta, entradas, opções, valores que cada saída mostra, valores que não podem estar]
    ['reorganizar', [lo], { ordem: '1' }, [LO], []],
    ['reorganizar', [campos], { ordem: '3,1' }, [PAG.flat()], []],
    ['extrair', [ab], { paginas: '2' }, [['Bob']], ['Alice']],
    ['extrair', [campos], { paginas: '2-3' }, [[...PAG[1], ...PAG[2]]], PAG[0]],
    ['remover', [campos], { paginas: '2' }, [[...PAG[0], ...PAG[2]]], PAG[1]],
    ['juntar', [lo, ab, campos], {}, [[...LO, 'Alice', 'Bob', ...PAG.flat()]], []],
    ['dividir', [campos], { n: '1' }, PAG, []],
    ['dividir', [ab], { n: '1' }, [['Alice'], ['Bob']], []],
    ['intercalar', [ab, lo], {}, [['Alice', 'Bob', ...LO]], []],
  ];
  for (const [slug, entradas, valores, esperados, ausentes] of casos) {
    const rotulo = `${slug} ${entradas.map((e) => e.name).join(' + ')}`;
    const [r] = await rodar(slug, entradas, valores);
    const saidas = r.blob.type === 'application/zip' ? await partesDoZip(r.blob) : [await bytesDe(r.blob)];
    assert.equal(saidas.length, esperados.length, rotulo);
    for (const [k, bytes] of saidas.entries()) {
      const caminho = gravarTemp(bytes, `${slug}.pdf`);
      qpdfCheck(caminho);
      const poppler = execFileSync('pdftotext', [caminho, '-'], { encoding: 'utf8' });
      const mutool = execFileSync('mutool', ['draw', '-q', '-F', 'txt', '-o', '-', caminho], { encoding: 'utf8' });
      for (const v of esperados[k]) {
        assert.ok(poppler.includes(v), `${rotulo}, parte ${k + 1}: “${v}” sumiu no poppler: ${poppler}`);
        assert.ok(mutool.includes(v), `${rotulo}, parte ${k + 1}: “${v}” sumiu no mutool: ${mutool}`);
      }
      for (const v of ausentes) assert.ok(!poppler.includes(v), `${rotulo}: “${v}” de uma página que saiu continua no arquivo`);
      // The fields stay fields, each once, with every widget on a page of the output.
      const doc = await PDFLib.PDFDocument.load(bytes);
      const nomes = doc.getForm().getFields().map((f) => f.getName());
      assert.equal(new Set(nomes).size, nomes.length, `${rotulo}: ${nomes}`);
      const paginas = new Set(doc.getPages().map((p) => p.ref.tag));
      for (const f of doc.getForm().getFields()) {
        for (const w of f.acroField.getWidgets()) assert.ok(paginas.has(w.P()?.tag), `${rotulo}: o campo ${f.getName()} tem widget fora das páginas`);
      }
    }
  }
  // Two sources with a field of the same name: both stay, the second renamed.
  const [j] = await rodar('juntar', [lo, campos]);
  const nomes = (await PDFLib.PDFDocument.load(await bytesDe(j.blob))).getForm().getFields().map((f) => f.getName());
  assert.ok(nomes.includes('nome') && nomes.includes('nome_2'), String(nomes));
});

async function partesDoZip(blob) {
  const zip = await JSZip.loadAsync(await bytesDe(blob));
  return Promise.all(Object.keys(zip.files).sort().map((n) => zip.file(n).async('uint8array')));
}
