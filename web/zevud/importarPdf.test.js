// The PDF import over real files through PDF.js (the legacy build the pages
// load): LibreOffice's export of Word documents, our own PDF writer, a scan,
// password-protected copies and damaged bytes. Each text file is also judged
// against poppler's pdftotext of the same PDF: the same words in the same
// order, less the repeated header and footer lines.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ErroImportarPdf, ImportacaoCancelada, importPdf, mensagemDeFalha, recusaImediata } from './importarPdf.js';
import { FabricaFontesNode, pdfjsNode } from './testes/pdfjsNode.js';
import { pdfsDanificados } from './testes/pdfsDanificados.js';

const PASTA = join(import.meta.dirname, 'fixtures', 'pdf');
const ler = (nome) => readFileSync(join(PASTA, nome));
const lib = await pdfjsNode();
const importar = (bytes, opcoes = {}) => importPdf(bytes, lib, { fabricaFontes: FabricaFontesNode, ...opcoes });

const texto = (bloco) => (bloco.content ?? []).map((c) => (c.type === 'text' ? c.text : `[${c.type}]`)).join('');
// List bullets are drawn glyphs, which readers give differently (poppler drops some): not words.
const palavras = (s) => s.replace(/\u00a0/g, ' ').replace(/[•◦▪■●○·⁃\ue000-\uf8ff]/g, ' ').split(/\s+/).filter(Boolean);
const normal = (s) => s.replace(/\[pageField\]/g, '#').replace(/\d+/g, '#').replace(/\s+/g, ' ').trim();

// A superscript marker is a word of its own for poppler; here it sits on the word before it.
const separado = (b) => (b.content ?? []).map((c) => {
  if (c.type !== 'text') return `[${c.type}]`;
  return c.marks?.some((m) => m.type === 'superscript') ? ` ${c.text} ` : c.text;
}).join('');

/** The words of pdftotext's reading, without the lines that became the header and footer. */
function palavrasDoPoppler(nome, hf) {
  const repetidas = new Set([...hf.header, ...hf.footer].map((b) => normal(texto(b))));
  const linhas = readFileSync(join(PASTA, nome.replace(/\.pdf$/, '.txt')), 'utf8').split(/[\n\f]/);
  return palavras(linhas.filter((l) => !repetidas.has(normal(l))).join('\n'));
}

const MESMAS_PALAVRAS = ['lo-peticao.pdf', 'lo-listas.pdf', 'lo-cabecalhos.pdf', 'escritor-paginas.pdf', 'escritor-colunas.pdf'];

test('textos de PDFs reais: as mesmas palavras, na mesma ordem, que o pdftotext lê', async () => {
  for (const nome of MESMAS_PALAVRAS) {
    const r = await importar(ler(nome));
    assert.equal(r.semTexto, false, nome);
    const nossas = palavras(r.file.doc.content.map(separado).join('\n'));
    assert.deepEqual(nossas, palavrasDoPoppler(nome, r.file.hf), nome);
  }
});

test('petição exportada pelo LibreOffice: página, margens, cabeçalho, rodapé com campo, títulos, recuos e data', async () => {
  const progresso = [];
  const r = await importar(ler('lo-peticao.pdf'), { progresso: (i, n) => progresso.push([i, n]) });
  assert.deepEqual(progresso, [[1, 3], [2, 3], [3, 3]]);
  assert.equal(r.paginas, 3);
  const { page, hf, doc } = r.file;
  assert.equal(page.size, 'a4');
  assert.equal(page.margin, 'custom');
  // Set as 3 cm and 2 cm in the source; measured on the text, within a few points.
  assert.ok(Math.abs(page.left - 3) < 0.1, String(page.left));
  assert.ok(Math.abs(page.right - 2) < 0.1, String(page.right));
  assert.deepEqual(hf.header.map(texto), ['Silva & Souza Advogados Associados']);
  // The case number stays text; only the sheet number is the page field.
  assert.deepEqual(hf.footer.map(texto), ['Processo 1012345-67.2024.8.26.0100 — fl. [pageField]']);
  assert.equal(hf.footer[0].attrs.textAlign, 'center');
  const blocos = doc.content;
  const por = (inicio) => blocos.find((b) => texto(b).startsWith(inicio));
  assert.equal(por('AÇÃO DE INDENIZAÇÃO').attrs.textAlign, 'center');
  assert.ok(por('AÇÃO DE INDENIZAÇÃO').content[0].marks.some((m) => m.type === 'bold'));
  const fatos = blocos.filter((b) => texto(b).startsWith('O autor'));
  assert.equal(fatos.length, 8);
  for (const b of fatos) {
    assert.equal(b.attrs.textAlign, 'justify');
    assert.ok(Math.abs(b.attrs.indentFirstCm - 2) < 0.1, JSON.stringify(b.attrs));
    assert.ok(b.attrs.lineHeight > 1.5 && b.attrs.lineHeight < 2, JSON.stringify(b.attrs));
  }
  // The paragraph that runs from page 1 to page 2 is one paragraph.
  assert.ok(fatos.every((b) => /Trata-se do parágrafo \d da exposição dos fatos\.$/.test(texto(b))));
  assert.deepEqual(blocos.filter((b) => /^\d\. /.test(texto(b))).map((b) => texto(b).slice(0, 2)), ['1.', '2.', '3.']);
  assert.equal(por('São Paulo, 15').attrs.textAlign, 'right');
  assert.deepEqual(por('AÇÃO').content[0].marks.find((m) => m.type === 'textStyle').attrs, { fontFamily: 'Times New Roman', fontSize: '12pt' });
  assert.deepEqual(r.avisos, ['Se o PDF estava assinado digitalmente, a assinatura não vale para este documento editado.']);
});

test('PDF do nosso escritor: rodapé Página com campo, título centrado, data à direita, nota sobrescrita, colunas', async () => {
  const r = await importar(ler('escritor-paginas.pdf'));
  assert.deepEqual(r.file.hf.footer.map(texto), ['Página [pageField]']);
  const blocos = r.file.doc.content;
  assert.equal(blocos[0].attrs.textAlign, 'center');
  assert.equal(texto(blocos[0]), 'PETIÇÃO INICIAL');
  assert.equal(blocos.at(-1).attrs.textAlign, 'right');
  assert.ok(blocos.every((b) => !texto(b).includes('Página')));
  const nota = blocos[1].content.find((c) => c.marks.some((m) => m.type === 'superscript'));
  assert.equal(nota.text, '1');
  // A superscript run is written at the body size.
  assert.equal(nota.marks.find((m) => m.type === 'textStyle').attrs.fontSize, '12pt');

  const colunas = await importar(ler('escritor-colunas.pdf'));
  assert.match(colunas.avisos[0], /^Há trechos em colunas ou tabelas/);
  // Each line of the two columns is one paragraph: the left column's words, four no-break spaces, the right's.
  assert.match(texto(colunas.file.doc.content[0]), /^O autor vem [^\u00a0]+\u00a0{4}O AUTOR VEM/);
});

test('digitalização só de imagem: sem texto, nada a editar; sem texto nem imagem legível é arquivo danificado', async () => {
  const r = await importar(ler('digitalizado.pdf'));
  assert.equal(r.semTexto, true);
  assert.equal(r.semImagens, false);
  assert.deepEqual(r.avisos, []);
  // A picture declaring 200,000 x 200,000 pixels is left undecoded: nothing on the page could be read.
  const [nome, bytes] = pdfsDanificados().find(([n]) => n.includes('200.000'));
  const d = await importar(bytes);
  assert.deepEqual([d.semTexto, d.semImagens], [true, true], nome);
});

test('mais de 300 páginas: recusado com a contagem, antes de ler as páginas', async () => {
  const progresso = [];
  await assert.rejects(importar(ler('escritor-301.pdf'), { progresso: (i) => progresso.push(i) }), (e) => {
    assert.ok(e instanceof ErroImportarPdf);
    assert.equal(e.message, 'Este PDF tem 301 páginas. Para abrir aqui o limite é de 300 páginas.');
    assert.equal(mensagemDeFalha(e), e.message);
    return true;
  });
  assert.deepEqual(progresso, []);
});

test('PDF protegido por senha: pergunta, pergunta de novo após senha errada, fechar cancela', async () => {
  const peticao = await importar(ler('lo-peticao.pdf'));
  for (const nome of ['protegido-aes.pdf', 'protegido-rc4.pdf']) {
    const perguntas = [];
    const respostas = ['errada', 'senha123'];
    const r = await importar(ler(nome), { senha: async (errada) => { perguntas.push(errada); return respostas.shift(); } });
    assert.deepEqual(perguntas, [false, true], nome);
    assert.deepEqual(r.file.doc, peticao.file.doc, nome);

    const fechou = [];
    await assert.rejects(importar(ler(nome), { senha: async (errada) => { fechou.push(errada); return null; } }),
      (e) => e instanceof ImportacaoCancelada && e.message === 'cancelado', nome);
    assert.deepEqual(fechou, [false], nome);
    // Without a prompt at all the import is cancelled as well.
    await assert.rejects(importar(ler(nome)), ImportacaoCancelada, nome);
  }
});

test('cancelar entre páginas interrompe a leitura', async () => {
  const lidas = [];
  await assert.rejects(importar(ler('lo-peticao.pdf'), {
    progresso: (i) => lidas.push(i),
    cancelado: () => lidas.length >= 2,
  }), ImportacaoCancelada);
  assert.deepEqual(lidas, [1, 2]);
});

const VAZIO = 'O arquivo está vazio (0 bytes): não há nenhum PDF dentro dele. O arquivo não foi alterado.';
const FRASES = [
  VAZIO,
  'O arquivo não parece ser um PDF válido (ou está danificado).',
  'O conteúdo deste PDF não pôde ser lido: o arquivo pode estar danificado ou usar recursos que o Corvalindo Zevud não lê.',
];

test('bytes cortados, tabela xref estragada e lixo: documento lido ou frase em português, nunca erro da biblioteca', async () => {
  const inteiro = ler('lo-peticao.pdf');
  const latin = inteiro.toString('latin1');
  const xref = Buffer.from(latin.replace(/startxref\s+\d+/, 'startxref\n999999').replace(/(\d{10}) 00000 n/g, '0000000017 00000 n'), 'latin1');
  const casos = [
    ['10 %', inteiro.subarray(0, Math.floor(inteiro.length * 0.1))],
    ['50 %', inteiro.subarray(0, Math.floor(inteiro.length * 0.5))],
    ['90 %', inteiro.subarray(0, Math.floor(inteiro.length * 0.9))],
    ['xref', xref],
    ['vazio', Buffer.alloc(0)],
    ['cabeçalho só', Buffer.from('%PDF-1.7\n')],
    ['texto', Buffer.from('isto não é um PDF')],
  ];
  for (const [nome, bytes] of casos) {
    try {
      const r = await importar(bytes);
      assert.equal(typeof r.semTexto, 'boolean', nome);
    } catch (e) {
      assert.ok(!(e instanceof ImportacaoCancelada), nome);
      assert.ok(FRASES.includes(mensagemDeFalha(e)), `${nome}: ${e?.name} ${e?.message}`);
    }
  }
  // The caller's bytes are left as they were (the library gets a copy).
  assert.equal(inteiro.length, ler('lo-peticao.pdf').length);
});

test('vazio ou outro arquivo com nome .pdf: recusado na hora, sem tocar na biblioteca', async () => {
  const intocada = new Proxy({}, { get: (_, nome) => { throw new Error(`a biblioteca foi usada: ${String(nome)}`); } });
  const lixo = (n) => Buffer.alloc(n, 0x20);
  const casos = [
    // [nome, bytes, recusa (null: segue para a biblioteca)]
    ['vazio', Buffer.alloc(0), VAZIO],
    ['texto', Buffer.from('Excelentíssimo Senhor Juiz'), FRASES[1]],
    ['página da internet', Buffer.from('<!DOCTYPE html><html><body>%PDF</body></html>'), FRASES[1]],
    // "%PDF-" must end within the first 1024 bytes.
    ['cabeçalho que passa do byte 1024', Buffer.concat([lixo(1020), Buffer.from('%PDF-1.7\n')]), FRASES[1]],
    ['cabeçalho que acaba no byte 1024', Buffer.concat([lixo(1019), Buffer.from('%PDF-1.7\n')]), null],
    ['cabeçalho no início', ler('lo-peticao.pdf'), null],
  ];
  for (const [nome, bytes, recusa] of casos) {
    assert.equal(recusaImediata(bytes), recusa, nome);
    assert.equal(recusaImediata(new Uint8Array(bytes).buffer), recusa, `${nome} (ArrayBuffer)`);
    if (recusa === null) continue;
    await assert.rejects(importPdf(bytes, intocada, {}), (e) => e instanceof ErroImportarPdf && mensagemDeFalha(e) === recusa, nome);
  }
});
