// Real Word 97 files written by LibreOffice (fixtures/gerar.sh): our text
// must match LibreOffice's own plain text of the same file, paragraph by
// paragraph, apart from the listed differences that the converter makes on
// purpose; the packages open in the DOCX reader; the real refusals.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import JSZip from 'jszip';
import { DOMParser } from '@xmldom/xmldom';
import { importWordBinary, ErroDoc, MENSAGENS_DOC, AVISOS_DOC } from './importar.js';
import { importDocx } from '../leitorDocx.js';

const FIXTURES = new URL('./fixtures/', import.meta.url);
const ler = (nome) => readFileSync(new URL(nome, FIXTURES));
const semEspaco = (s) => s.replace(/\s+/g, '');

async function converter(nome) {
  const r = await importWordBinary(ler(nome));
  const zip = await JSZip.loadAsync(r.docx);
  const parte = async (p) => zip.file(p)?.async('string') ?? null;
  const xml = await parte('word/document.xml');
  const paragrafos = [...xml.replace(/<w:sectPr>.*$/, '').matchAll(/<w:p>(.*?)<\/w:p>|<w:p\/>/g)]
    .map((m) => (m[1] ?? '').replace(/<w:tab\/>/g, '\t').replace(/<[^>]+>/g, '')
      .replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&amp;/g, '&'));
  return { ...r, zip, xml, parte, paragrafos };
}

// LibreOffice's lines that differ on purpose -> what we write. List labels
// are compared without the spaces around them (LibreOffice's text always
// puts one space; the file may say nothing or a tab).
const DIFERENCAS = {
  // note reference marks: the notes are not brought
  'lo-omitidos': [['Conforme a jurisprudência1 e a doutrina2, o pedido procedei.', 'Conforme a jurisprudência e a doutrina, o pedido procede.']],
  // hidden text is skipped
  'py-estilos': [['negrito itálico sublinhado tachado vermelho Times 14 marcado alto baixo versal oculto fonte estranha',
    'negrito itálico sublinhado tachado vermelho Times 14 marcado alto baixo versal fonte estranha']],
  // the text box's text becomes a paragraph after its own
  'py-imagens': [[null, 'Texto na caixa']],
  // LibreOffice's text joins the cells of the document's last row
  'py-tabelas': [['sem\tbordas', 'sem'], [null, 'bordas']],
  'lo-listas': [],
  'lo-pagina': [],
  'py-cabecalhos': [],
};

test('o texto de cada arquivo real confere com o texto que o LibreOffice tira dele', async () => {
  for (const [nome, diferencas] of Object.entries(DIFERENCAS)) {
    const { paragrafos } = await converter(`${nome}.doc`);
    const lo = ler(`${nome}.txt`).toString('utf8').replace(/^\uFEFF/, '').split(/\r?\n/).map((l) => l.trim());
    const esperado = [];
    for (const linha of lo) {
      const troca = diferencas.find(([de]) => de !== null && semEspaco(de) === semEspaco(linha));
      esperado.push(troca ? troca[1] : linha);
    }
    for (const [de, para] of diferencas) if (de === null) esperado.push(para);
    assert.deepEqual(paragrafos.map(semEspaco).filter(Boolean), esperado.map(semEspaco).filter(Boolean), nome);
  }
});

test('arquivos reais: logotipo ancorado no cabeçalho, número de página no rodapé, tabelas, imagens, avisos', async () => {
  const cab = await converter('py-cabecalhos.doc');
  const cabecalho = await cab.parte('word/header1.xml');
  assert.match(cabecalho, /<wp:anchor [^>]*behindDoc="1"[^]*<a:blip r:embed="rIdImg1"\/>/);
  assert.match(await cab.parte('word/_rels/header1.xml.rels'), /Target="media\/image1\.png"/);
  assert.ok(cab.zip.file('word/media/image1.png'));

  const pagina = await converter('lo-pagina.doc');
  assert.match(pagina.xml, /<w:titlePg\/>/);
  const rodapes = await Promise.all(Object.keys(pagina.zip.files).filter((n) => /footer\d\.xml$/.test(n)).map((n) => pagina.parte(n)));
  assert.ok(rodapes.some((r) => /<w:fldSimple w:instr="PAGE">/.test(r) && /<w:fldSimple w:instr="NUMPAGES">/.test(r)));

  const tabelas = await converter('py-tabelas.doc');
  // two tables; the nested table's paragraphs stay in their cell
  assert.equal((tabelas.xml.match(/<w:tbl>/g) ?? []).length, 2);
  assert.match(tabelas.xml, /interna 1<\/w:t>.*interna 2<\/w:t>.*<\/w:tc>/);
  assert.match(tabelas.xml, /<w:gridCol w:w="\d+"\/>/);

  const imagens = await converter('py-imagens.doc');
  const midia = Object.keys(imagens.zip.files).filter((n) => n.startsWith('word/media/') && !imagens.zip.files[n].dir);
  assert.ok(midia.length >= 2, midia.join());
  assert.ok((imagens.xml.match(/<wp:inline /g) ?? []).length >= 2);

  assert.deepEqual((await converter('lo-omitidos.doc')).avisos, [AVISOS_DOC.notasRodape, AVISOS_DOC.notasFinais]);
  assert.deepEqual((await converter('lo-listas.doc')).avisos, [AVISOS_DOC.numeracao]);
  const modelo = await converter('modelo.dot');
  assert.ok(modelo.paragrafos.includes('Corpo do documento'));
});

test('os pacotes dos arquivos reais abrem no leitor DOCX', async () => {
  for (const nome of [...Object.keys(DIFERENCAS).map((n) => `${n}.doc`), 'modelo.dot']) {
    const { docx } = await importWordBinary(ler(nome));
    const lido = await importDocx(docx, { DOMParser });
    assert.ok(lido.doc.content.length > 0, nome);
  }
  const { docx } = await importWordBinary(ler('py-cabecalhos.doc'));
  const lido = await importDocx(docx, { DOMParser });
  assert.ok(lido.hf.bg.length > 0 || JSON.stringify(lido.hf.header).includes('"image"'));
});

test('recusas de arquivos reais: senha, planilha com nome de .doc, arquivo cortado', async () => {
  const recusa = async (bytes, mensagem, nome) => assert.rejects(importWordBinary(bytes), (e) => {
    assert.ok(e instanceof ErroDoc, `${nome}: ${e}`);
    assert.equal(e.message, mensagem, nome);
    return true;
  });
  await recusa(ler('senha.doc'), MENSAGENS_DOC.senha, 'senha.doc');
  await recusa(ler('planilha.doc'), MENSAGENS_DOC.naoWord, 'planilha.doc');
  // Cut at any point: a refusal sentence or what remains, never another error.
  const inteiro = ler('py-estilos.doc');
  for (let corte = 0.05; corte < 1; corte += 0.05) {
    const bytes = inteiro.subarray(0, Math.floor(inteiro.length * corte));
    try {
      await importWordBinary(bytes);
    } catch (e) {
      assert.ok(e instanceof ErroDoc && Object.values(MENSAGENS_DOC).includes(e.message), `corte ${corte}: ${e}`);
    }
  }
  await recusa(inteiro.subarray(0, Math.floor(inteiro.length * 0.3)), MENSAGENS_DOC.danificado, 'corte em 30 %');
});
