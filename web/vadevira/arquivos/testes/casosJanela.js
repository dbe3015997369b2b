// Test support (never bundled into the programs): the XLSX and CSV cases
// run both in Node and in the real web view (arquivos.host.test.js), so
// that the two results can be compared: files made by real tools, hostile
// files, and our own file written and read back.
import '../../funcoes/index.js';
import { BookModel } from '../../livro.js';
import { CellError } from '../../valores.js';
import { readXlsx } from '../lerXlsx.js';
import { writeXlsx } from '../gravarXlsx.js';
import { decodeTextFile, readCsv, writeCsv } from '../csv.js';
import { livroDeProva } from './livroDeProva.js';
import { pacote, mentirTamanho } from './pacotes.js';

/** Fixture files the cases read (from web/vadevira/arquivos/fixtures). */
export const ARQUIVOS_JANELA = Object.freeze([
  'py-completo.xlsx', 'lo-completo.xlsx', 'py-grafico.xlsx', 'py-tabela-totais.xlsx', 'xml-formula-compartilhada.xlsx', 'bomba-zip.xlsx',
  'outro-fontes-desligadas.xlsx', 'outro-tabela-totais.xlsx', 'outro-vinculo-interno.xlsx', 'py-indice-danificado.xlsx',
]);

const valorJson = (v) => (v instanceof CellError ? { erro: v.value } : v);

/** What a read workbook holds, as JSON that two environments can compare. */
export function resumoDoLivro(book) {
  return book.sheets.map((s) => ({
    nome: s.name,
    oculta: s.hidden,
    celulas: book.hf.getSheetCells(s.id).map(([r, c, v]) => [r, c, v, valorJson(book.hf.getCellValue({ sheet: s.id, row: r, col: c }))]),
    estilos: [...s.cells].map(([k, id]) => [k, book.style(id)]),
    mesclas: s.merges,
    validacoes: s.validations,
    condicionais: s.condFormats,
  }));
}

// A DTD whose entities grow a 1 KB part to gigabytes in a parser that expands them.
function bilhaoDeRisadas() {
  const ents = ['<!ENTITY r0 "hahahahahahahahahaha">'];
  for (let i = 1; i < 10; i++) ents.push(`<!ENTITY r${i} "${`&r${i - 1};`.repeat(10)}">`);
  return `<?xml version="1.0"?><!DOCTYPE sst [${ents.join('')}]><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1"><si><t>&r9;</t></si></sst>`;
}

async function medir(fn) {
  const t0 = performance.now();
  let r;
  try {
    r = { ok: await fn() };
  } catch (e) {
    r = { erro: { nome: e && e.name, code: e && e.code, message: String(e && e.message) } };
  }
  r.ms = Math.round(performance.now() - t0);
  return r;
}

/**
 * Runs every case; `buscar(nome)` gives the bytes of a fixture. Resolves
 * with {nome: {ok} | {erro: {nome, code, message}}, with `ms`}.
 */
export async function casosJanela(buscar) {
  const r = {};
  const lerBytes = async (dados) => {
    const book = new BookModel();
    const { avisos } = await readXlsx(book, dados);
    return { avisos, livro: resumoDoLivro(book) };
  };
  for (const nome of ARQUIVOS_JANELA) r[nome] = await medir(async () => lerBytes(await buscar(nome)));
  r['não é um ZIP'] = await medir(() => lerBytes(new TextEncoder().encode('Isto não é um .xlsx')));
  r['bilhão de risadas'] = await medir(async () => lerBytes(await pacote({ partes: { 'xl/sharedStrings.xml': bilhaoDeRisadas() } })));
  r['sem pasta de trabalho'] = await medir(async () => lerBytes(await pacote({ partes: { 'xl/workbook.xml': null } })));
  r['célula além da última coluna'] = await medir(async () => lerBytes(await pacote({ folha: '<sheetData><row r="1"><c r="XFE1"><v>1</v></c></row></sheetData>' })));
  r['100 000 níveis dentro de uma célula'] = await medir(async () => lerBytes(await pacote({
    folha: `<sheetData><row r="1"><c r="A1" t="inlineStr"><is>${'<r>'.repeat(100000)}${'</r>'.repeat(100000)}</is></c></row></sheetData>`,
  })));
  r['elementos que não se fecham na ordem'] = await medir(async () => lerBytes(await pacote({ folha: '<sheetData><row r="1"><c r="A1"><v>1</c></v></row></sheetData>' })));
  // The same damage past the rows an open in the window reads first: the
  // rest comes in slices while the grid is shown, and the workbook is then
  // refused with the same sentence, left empty.
  const depoisDaPrimeira = async (linha) => {
    const book = new BookModel();
    const { resto } = await readXlsx(book, await pacote({ folha: `<sheetData><row r="1"><c r="A1"><v>1</v></c></row>${linha}</sheetData>` }),
      { adiarFormulas: true, linhasDeInicio: 1 });
    while (!resto.concluir(0)) { /* a row per slice */ }
    if (resto.falha) throw resto.falha;
    return { livro: resumoDoLivro(book) };
  };
  r['depois da primeira linha: célula além da última coluna'] = await medir(() => depoisDaPrimeira('<row r="2"><c r="XFE2"><v>1</v></c></row>'));
  r['depois da primeira linha: 100 000 níveis dentro de uma célula'] = await medir(() => depoisDaPrimeira(
    `<row r="2"><c r="A2" t="inlineStr"><is>${'<r>'.repeat(100000)}${'</r>'.repeat(100000)}</is></c></row>`));
  r['depois da primeira linha: elementos que não se fecham na ordem'] = await medir(() => depoisDaPrimeira('<row r="2"><c r="A2"><v>2</c></v></row>'));
  // Crafted workbooks of a few hundred KB at their real sizes, made
  // before the clock starts: the time is the reader's alone.
  const regras = Array.from({ length: 100000 }, (_, i) => `<conditionalFormatting sqref="A${i + 1}"><cfRule type="cellIs" priority="${i + 1}" operator="greaterThan"><formula>${i}</formula></cfRule></conditionalFormatting>`).join('');
  let declarados = await pacote({ partes: Object.fromEntries([0, 1, 2, 3].map((i) => [`extra/${i}.xml`, '<a/>'])) });
  for (let i = 0; i < 4; i++) declarados = mentirTamanho(declarados, `extra/${i}.xml`, 100 * 1024 * 1024);
  const bombas = {
    '100 000 regras condicionais': await pacote({ folha: `<sheetData/>${regras}` }),
    '1 000 000 formatos de célula': await pacote({
      partes: { 'xl/styles.xml': `<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs>${'<xf/>'.repeat(1000000)}</cellXfs></styleSheet>` },
    }),
    '100 000 nomes definidos': await pacote({ nomes: Array.from({ length: 100000 }, (_, i) => `<definedName name="N${i}">Plan!$A$1</definedName>`).join('') }),
    'partes que somam 400 MB declarados': declarados,
  };
  for (const [nome, bytes] of Object.entries(bombas)) r[nome] = await medir(() => lerBytes(bytes));
  r['CSV de uma linha de 50 MB'] = await medir(() => {
    const linha = new Uint8Array(50 * 1024 * 1024).fill(0x3b);
    return readCsv(new BookModel(), decodeTextFile(linha));
  });
  r['escrito e lido de volta'] = await medir(async () => {
    const original = livroDeProva();
    const lido = new BookModel();
    await readXlsx(lido, await writeXlsx(original));
    return resumoDoLivro(lido);
  });
  r['CSV escrito e lido de volta'] = await medir(async () => {
    const original = livroDeProva();
    const folha = original.sheets[1];
    const lido = new BookModel();
    readCsv(lido, decodeTextFile(await writeCsv(original, folha, ';')));
    return resumoDoLivro(lido)[0].celulas.map(([r, c, , v]) => [r, c, v]);
  });
  return r;
}
