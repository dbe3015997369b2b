// Workbooks written as other spreadsheet programs write them, one per fault
// they once showed, read and saved by us and read again: by our reader
// here, by openpyxl and LibreOffice in the committed outputs of
// fixtures/ida-e-volta.sh. Values, formulas and font flags stay as the
// original had them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { BookModel } from '../livro.js';
import { cellKey } from '../folha.js';
import '../funcoes/index.js';
import { readXlsx } from './lerXlsx.js';
import { writeXlsx } from './gravarXlsx.js';
import { AVISOS } from './erros.js';
import { draftSnapshot, restoreDraft } from '../arquivosLivro.js';
import JSZip from 'jszip';

const fixture = (nome) => readFileSync(new URL(`./fixtures/${nome}`, import.meta.url));
const json = (nome) => JSON.parse(fixture(nome).toString('utf8'));

// {sheet: {"r,c": [content, value, style]}} of a book.
function resumo(book) {
  const saida = {};
  for (const s of book.sheets) {
    saida[s.name] = Object.fromEntries(book.hf.getSheetCells(s.id).map(([r, c, v]) => [`${r},${c}`, [v, book.value(s, r, c), book.style(s.cells.get(cellKey(r, c)) ?? 0)]]));
  }
  return saida;
}

const parteDoPacote = async (bytes, parte) => (await JSZip.loadAsync(bytes)).file(parte).async('string');

async function idaEVolta(nome) {
  const lido = new BookModel();
  await readXlsx(lido, fixture(nome));
  const relido = new BookModel();
  await readXlsx(relido, await writeXlsx(lido));
  return { lido: resumo(lido), relido: resumo(relido) };
}

test('read, saved and read again: off font flags, structured references and links within the workbook', async () => {
  const casos = [
    ['outro-fontes-desligadas.xlsx', (l) => {
      assert.deepEqual(Object.values(l.Fontes).map(([, , st]) => st), [{}, {}, { b: true }, { b: true }, { i: true, st: true, u: true }, { i: true, st: true, u: true }]);
      assert.equal(l.Fontes['2,1'][1], 30);
    }],
    ['outro-tabela-totais.xlsx', (l) => {
      assert.deepEqual(['5,1', '5,2', '5,3', '1,3'].map((k) => l.Horas[k].slice(0, 2)), [
        ['=SUBTOTAL(109,$B$2:$B$5)', 14], ['=SUBTOTAL(109,$C$2:$C$5)', 2100], ['=SUBTOTAL(109,$D$2:$D$5)', 28], ['=$B2*2', 6],
      ]);
      assert.deepEqual(Object.values(l.Resumo).filter(([v]) => String(v).startsWith('=')).map((x) => x.slice(0, 2)), [
        ['=SUM(Horas!$C$2:$C$5)', 2100], ['=Horas!$B$6', 14], ['=COUNTA(Horas!$A$2:$A$5)', 4],
      ]);
    }],
    ['outro-vinculo-interno.xlsx', (l) => {
      assert.deepEqual(Object.values(l['Início']).map(([v, valor]) => [v, valor]), [
        ['=HYPERLINK("#\'Contatos Úteis\'!A1","Ver aba de contatos")', 'Ver aba de contatos'],
        ['=HYPERLINK("https://www.tjsp.jus.br/","Tribunal")', 'Tribunal'],
        ['=HYPERLINK("#Início!C10","Resumo no fim")', 'Resumo no fim'],
      ]);
    }],
  ];
  for (const [nome, conferir] of casos) {
    const { lido, relido } = await idaEVolta(nome);
    conferir(lido);
    assert.deepEqual(relido, lido, `${nome}: o arquivo salvo relido`);
  }
});

test('our saved files as openpyxl reads them and LibreOffice computes them: the original\'s values, fonts and links', () => {
  const lidos = json('ida-e-volta-openpyxl.json');
  const calculados = json('ida-e-volta-libreoffice.json');
  for (const [arquivo, { original, valoresOriginal, nosso }] of Object.entries(lidos)) {
    for (const [folha, celulas] of Object.entries(original)) {
      for (const [ref, { fonte, vinculo }] of Object.entries(celulas)) {
        const onde = `${arquivo} ${folha}!${ref}`;
        assert.deepEqual(nosso[folha][ref].fonte, fonte, `${onde}: fonte`);
        assert.equal(calculados[arquivo][folha][ref].v, valoresOriginal[folha][ref].v, `${onde}: valor`);
        if (vinculo) assert.ok(String(nosso[folha][ref].v).startsWith(`=HYPERLINK("${vinculo.replaceAll('"', '""')}"`), `${onde}: vínculo ${nosso[folha][ref].v}`);
      }
    }
  }
});

// Workbooks of fidelidade.sh: the same name for two sheets, patterned
// fills, double and accounting underlines, superscript and subscript,
// rotated and stacked text, array formulas of one and of several cells
// and a 40 pt row, as openpyxl writes them and as LibreOffice rewrites
// them.
const FIDELIDADE = ['py-nomes-locais', 'py-aparencia', 'lo-nomes-locais', 'lo-aparencia'];

test('names of one sheet, fills, underlines, rotation, array formulas and heights: read, saved and read again', async () => {
  for (const nome of FIDELIDADE) {
    const lido = new BookModel();
    const { avisos } = await readXlsx(lido, fixture(`${nome}.xlsx`));
    const relido = new BookModel();
    const salvo = await writeXlsx(lido);
    await readXlsx(relido, salvo);
    const nomes = (book) => book.sheets.map((s) => book.hf.listNamedExpressions(s.id).map((n) => [n, book.hf.getNamedExpressionFormula(n, s.id)]).sort());
    if (nome.endsWith('nomes-locais')) {
      assert.deepEqual(avisos, [], nome);
      // As LibreOffice computes them: each sheet reads its own Taxa and Horas, and the workbook's Teto;
      // the third reads theirs through their sheets' names.
      const [sp, rio, resumo] = lido.sheets;
      assert.deepEqual([sp, rio].map((s) => [0, 1, 2].map((r) => lido.value(s, r, 2))), [[10, 3, 7.9], [25, 3, 7.75]], nome);
      assert.deepEqual([lido.raw(resumo, 0, 0), lido.value(resumo, 0, 0), lido.value(resumo, 1, 0)], ["=Rio!Taxa+'São Paulo'!Taxa", 0.35, 12], nome);
      assert.deepEqual(nomes(lido), [
        [['Horas', "='São Paulo'!$B$2:$B$3"], ['Taxa', "='São Paulo'!$B$1"]],
        [['Horas', '=Rio!$B$2:$B$3'], ['Taxa', '=Rio!$B$1']],
        [],
      ], nome);
      assert.deepEqual(lido.hf.listNamedExpressions(), ['Teto'], nome);
    } else {
      assert.deepEqual(avisos, [AVISOS.matrizes], nome);
      const s = lido.sheets[0];
      // The keys these cells are about (LibreOffice adds a face and an alignment of its own).
      const estilo = (r) => {
        const st = lido.style(s.cells.get(cellKey(r, 0)) ?? 0);
        return Object.fromEntries(['pt', 'pc', 'bg', 'u', 'vs', 'rot'].filter((k) => k in st).map((k) => [k, st[k]]));
      };
      // LibreOffice turns patterned fills into solid ones itself.
      const fills = nome.startsWith('py') ? [{ pt: 'darkUp', pc: '#ff0000', bg: '#ffff00' }, { pt: 'gray125', pc: '#0000ff' }] : [{ bg: '#ff8000' }, { bg: '#e0e0ff' }];
      const contabil = nome.startsWith('py') ? 'doubleAccounting' : 'double';
      assert.deepEqual([0, 1, 2, 3, 4, 5, 6, 7, 8].map(estilo), [
        ...fills, { u: 'double' }, { vs: 'sup' }, { vs: 'sub' }, { rot: 45 }, { rot: -45 }, { rot: 'v' }, { u: contabil },
      ], nome);
      // The other cells of F1:F3 hold what the file holds: LibreOffice's results, nothing in openpyxl's file.
      const demais = nome.startsWith('py') ? [null, null] : [6, 8];
      assert.deepEqual([lido.value(s, 0, 4), lido.value(s, 0, 5), lido.value(s, 1, 5), lido.value(s, 2, 5)], [290, 4, ...demais], nome);
      const xml = await parteDoPacote(salvo, 'xl/worksheets/sheet1.xml');
      assert.match(xml, /<c r="E1"><f t="array" ref="E1">SUM\(C1:C3\*D1:D3\)<\/f><v>290<\/v><\/c><c r="F1"><f t="array" ref="F1:F3">C1:C3\*2<\/f>/, nome);
      assert.match(xml, new RegExp(`<row r="3" ht="${nome.startsWith('py') ? 40 : 39.75}" customHeight="1">`), nome);
    }
    assert.deepEqual(resumo(relido), resumo(lido), `${nome}: o arquivo salvo relido`);
    assert.deepEqual(nomes(relido), nomes(lido), `${nome}: nomes das planilhas`);
  }
});

test('an array formula whose cell was edited, and a row whose height changed, are saved as they now are', async () => {
  const book = new BookModel();
  await readXlsx(book, fixture('py-aparencia.xlsx'));
  const s = book.sheets[0];
  book.hf.setCellContents({ sheet: s.id, row: 0, col: 4 }, '=SUM(C1:C3)');
  s.rowH.setSize(2, 60);
  const xml = await parteDoPacote(await writeXlsx(book), 'xl/worksheets/sheet1.xml');
  assert.match(xml, /<c r="E1"><f>SUM\(C1:C3\)<\/f><v>9<\/v><\/c><c r="F1"><f t="array" ref="F1:F3">/);
  assert.match(xml, /<row r="3" ht="45" customHeight="1">/);
});

test('our saves of those workbooks as openpyxl reads them and LibreOffice computes them: as the originals', () => {
  const lidos = json('fidelidade-openpyxl.json');
  const calculados = json('fidelidade-libreoffice.json');
  // LibreOffice writes every row's height, the default ones too, and a one-cell array's range as "E1:E1".
  const comparavel = (leitura) => ({
    nomes: leitura.nomes,
    folhas: Object.fromEntries(Object.entries(leitura.folhas).map(([folha, { celulas, alturas }]) => [folha, {
      alturas: Object.fromEntries(Object.entries(alturas).filter(([, h]) => h !== 15)),
      celulas: Object.fromEntries(Object.entries(celulas).map(([ref, item]) => [ref, item.matriz ? { ...item, matriz: item.matriz.replace(/^([A-Z]+\d+):\1$/, '$1') } : item])),
    }])),
  });
  for (const nome of FIDELIDADE) {
    assert.deepEqual(comparavel(lidos[nome].nosso), comparavel(lidos[nome].original), `${nome}: openpyxl`);
    assert.deepEqual(calculados[nome].nosso, calculados[nome].original, `${nome}: LibreOffice`);
  }
});

test('a workbook recovered from its draft is saved as the workbook the draft was taken from', async () => {
  for (const nome of ['py-aparencia', 'lo-aparencia']) {
    const lido = new BookModel();
    await readXlsx(lido, fixture(`${nome}.xlsx`));
    const recuperado = new BookModel();
    restoreDraft(recuperado, JSON.parse(JSON.stringify(draftSnapshot(lido, {}))));
    const folha = async (book) => parteDoPacote(await writeXlsx(book), 'xl/worksheets/sheet1.xml');
    const xml = await folha(recuperado);
    assert.match(xml, /<f t="array" ref="F1:F3">C1:C3\*2<\/f>/, nome);
    assert.equal(xml, await folha(lido), nome);
  }
});
