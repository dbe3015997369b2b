import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { BookModel } from '../livro.js';
import { cellKey } from '../folha.js';
import '../funcoes/index.js';
import { readXlsx } from './lerXlsx.js';
import { ErroArquivo, MENSAGENS, AVISOS } from './erros.js';
import { LIMITES } from './limites.js';
import { pacote, mentirTamanho } from './testes/pacotes.js';

const fixture = (nome) => readFileSync(new URL(`./fixtures/${nome}`, import.meta.url));

async function ler(dados, opcoes) {
  const book = new BookModel();
  const { avisos } = await readXlsx(book, dados, opcoes);
  return { book, avisos };
}

const conteudos = (book, sheet) => Object.fromEntries(book.hf.getSheetCells(sheet.id).map(([r, c, v]) => [`${r},${c}`, v]));
const valor = (book, sheet, r, c) => book.hf.getCellValue({ sheet: sheet.id, row: r, col: c });
const estilo = (book, sheet, r, c) => book.style(sheet.cells.get(cellKey(r, c)) ?? 0);

// What openpyxl's py-completo.xlsx holds and LibreOffice's rewrite of it
// (lo-completo.xlsx) keeps: both must read to the same model.
function conferirComum(book) {
  assert.deepEqual(book.sheets.map((s) => [s.name, s.hidden]), [['Orçamento 2024', false], ['Dados Ocultos', true], ['Página 3', false]]);
  const [s, , p3] = book.sheets;
  const c = conteudos(book, s);
  assert.equal(c['0,0'], 'Descrição');
  assert.equal(c['1,1'], 1234.5);
  assert.equal(c['1,2'], 45366.520833333336, 'date as a serial to whole seconds');
  assert.equal(c['3,0'], "'123", 'a text that reads as a number keeps its apostrophe');
  assert.equal(c['3,1'], '=B2*2');
  assert.equal(c['1,3'], "='Página 3'!A1+1");
  assert.equal(c['2,3'], '=DATE(2024,4,1)');
  assert.equal(c['3,3'], '=IF(B2>1000,"alto","baixo")');
  assert.equal(c['4,3'], '=Taxa*2');
  assert.equal(c['2,4'], 'Texto com "aspas"');
  assert.equal(c['9,0'], 'Mesclada');
  assert.equal(c['9,1'], undefined, 'a merged-away cell carries no value');
  assert.equal(valor(book, s, 4, 1), 1234.5 + 99.9 + 2469);
  assert.equal(valor(book, s, 1, 3), 42);
  assert.equal(valor(book, s, 2, 3), 45383);
  assert.equal(valor(book, s, 3, 3), 'alto');
  assert.equal(valor(book, s, 4, 3), 0.2);
  assert.equal(valor(book, s, 3, 2).value, '#NULL!', '#NULL! stays #NULL!');
  assert.equal(valor(book, s, 4, 2).value, '#DIV/0!');
  assert.equal(valor(book, s, 5, 2).value, '#N/A');
  assert.equal(s.tabColor, '#ff0000');
  assert.deepEqual(estilo(book, s, 0, 0), { fn: 'Arial', fs: 14, b: true, i: true, u: true, st: true, fc: '#c00000' });
  assert.deepEqual(estilo(book, s, 1, 0), { bg: '#ff0000' }, 'indexed colour 10');
  assert.deepEqual(estilo(book, s, 1, 1), { nf: '#,##0.00' });
  assert.deepEqual(estilo(book, s, 2, 1), {
    bt: { s: 'thin', c: '#000000' }, bb: { s: 'medium', c: '#0000ff' }, bl: { s: 'dashed', c: '#000000' }, br: { s: 'hair', c: '#000000' },
  });
  assert.deepEqual(estilo(book, s, 3, 1), { ha: 'right', va: 'top' });
  assert.deepEqual(estilo(book, s, 3, 0), {}, 'Calibri 11, black, white fill: no style at all');
  assert.deepEqual(estilo(book, s, 4, 4), { nf: '0.00%' });
  assert.deepEqual(s.merges, [{ r1: 9, c1: 0, r2: 10, c2: 2 }]);
  assert.equal(s.colW.sizeOf(0), 145);
  assert.equal(s.colW.isHidden(5), true);
  assert.equal(s.rowH.sizeOf(2), 40);
  assert.equal(s.rowH.isHidden(6), true);
  assert.equal(p3.colW.def, 110, 'a record over every column sets the default width');
  assert.equal(p3.colW.size.size, 0);
  assert.deepEqual(s.validations.map((v) => [v.range, v.list, v.allowBlank]).slice(0, 2), [
    [{ r1: 1, c1: 6, r2: 99, c2: 6 }, ['sim', 'não', 'talvez'], true],
    [s.validations[1].range, '=$H$1:$H$3', false],
  ]);
  assert.equal(s.validations.length, 3, 'the whole-number validation is left out');
  assert.deepEqual(s.condFormats.map(({ range, ...r }) => r), [
    { type: 'gt', a: '1000', bg: '#ffc7ce' },
    { type: 'between', a: '1,5', b: '10', fc: '#9c0006' },
    { type: 'lt', a: '=DATE(2024,4,1)', bg: '#ffc7ce' },
    { type: 'eq', a: 'Custas', bg: '#ffc7ce' },
    { type: 'contains', a: 'Hon', bg: '#ffc7ce' },
    { type: 'dup', bg: '#ffc7ce' },
    { type: 'dup', bg: '#ffc7ce' },
  ]);
  assert.deepEqual(s.filter, { r1: 0, c1: 0, r2: 4, c2: 4, crit: {} });
  const { landscape, paper, fitWidth, gridlines, area } = s.print;
  assert.deepEqual({ landscape, paper, fitWidth, gridlines, area }, { landscape: true, paper: 'A3', fitWidth: true, gridlines: true, area: { r1: 0, c1: 0, r2: 19, c2: 4 } });
  const nomes = Object.fromEntries(book.hf.listNamedExpressions().map((n) => [n, book.hf.getNamedExpressionFormula(n)]));
  assert.deepEqual(nomes, { Taxa: "='Orçamento 2024'!$E$5", Intervalo: "='Orçamento 2024'!$B$2:$B$5" });
  assert.equal(book.dirty, false);
}

test('an openpyxl workbook reads values, formulas, styles, sizes, merges, rules and names', async () => {
  const { book, avisos } = await ler(fixture('py-completo.xlsx'));
  assert.deepEqual(avisos, []);
  conferirComum(book);
  const [s] = book.sheets;
  const c = conteudos(book, s);
  assert.equal(c['2,2'], true);
  assert.equal(c['4,2'], '=1/0', 'an error value becomes the formula that gives it again');
  assert.equal(c['5,2'], '=NA()');
  assert.equal(c['3,4'], '=HYPERLINK("https://exemplo.com.br/a""b","https://exemplo.com.br")');
  assert.deepEqual(estilo(book, s, 1, 2), { nf: 'dd/mm/yyyy hh:mm' });
  assert.deepEqual(s.freeze, { rows: 1, cols: 1 });
  assert.equal(s.showGrid, false);
  assert.deepEqual(estilo(book, s, 0, 1), { bg: '#8faadc' }, 'theme 4 lightened by tint 0.4');
  assert.deepEqual(estilo(book, s, 2, 0), {}, 'indexed colour 40 gives no colour');
  assert.deepEqual(estilo(book, s, 4, 0), { ha: 'centerAcross', va: 'middle', wrap: true, ind: 2 });
});

test('the same workbook rewritten by LibreOffice reads to the same model', async () => {
  const { book } = await ler(fixture('lo-completo.xlsx'));
  conferirComum(book);
  const c = conteudos(book, book.sheets[0]);
  // LibreOffice writes errors and booleans as formulas of their own.
  assert.equal(c['4,2'], '=#DIV/0!');
  assert.equal(c['2,2'], '=TRUE()');
  assert.deepEqual(estilo(book, book.sheets[0], 1, 2), { nf: 'dd/mm/yyyy\\ hh:mm' }, 'escapes of a number format are kept');
});

test('shared formulas are read cell by cell with their references moved', async () => {
  const { book } = await ler(fixture('xml-formula-compartilhada.xlsx'));
  const [s] = book.sheets;
  assert.deepEqual([0, 1, 2, 3].map((r) => conteudos(book, s)[`${r},1`]), ['=A1*2+$A$1', '=A2*2+$A$1', '=A3*2+$A$1', '=A4*2+$A$1']);
  assert.deepEqual([0, 1, 2, 3].map((r) => valor(book, s, r, 1)), [3, 5, 7, 9]);
});

test('a workbook with one damaged string index and one damaged style opens whole, with one warning', async () => {
  const { book, avisos } = await ler(fixture('py-indice-danificado.xlsx'));
  const [dados, resumo] = book.sheets;
  assert.deepEqual(conteudos(book, dados), { '0,0': 'Cliente', '0,1': 'Valor', '1,0': 'Ana', '1,1': 10, '2,1': 20, '3,0': 'Carla', '3,1': 30 });
  assert.deepEqual(estilo(book, dados, 1, 1), {}, 'the style the file does not have');
  assert.deepEqual(estilo(book, dados, 3, 0), { i: true });
  assert.equal(valor(book, resumo, 0, 1), 60);
  assert.deepEqual(avisos, ['A pasta de trabalho tem partes danificadas: células que apontam para textos que o arquivo não tem foram abertas vazias (planilha “Dados”: A3); '
    + 'e células que apontam para formatos que o arquivo não tem ficaram sem formatação, com o valor mantido (planilha “Dados”: B2).']);
});

test('parts ExcelJS cannot load are left out with a warning that names them', async () => {
  const casos = [
    ['py-tabela-totais.xlsx', [AVISOS.tabelas], [6, 1, '=SUBTOTAL(109,Tabela1[Valor])']],
    ['py-grafico.xlsx', [AVISOS.desenhos, AVISOS.comentarios], [4, 1, 25]],
  ];
  for (const [nome, avisos, [r, c, v]] of casos) {
    const { book, avisos: obtidos } = await ler(fixture(nome));
    assert.deepEqual(obtidos, avisos, nome);
    assert.equal(conteudos(book, book.sheets[0])[`${r},${c}`], v, nome);
  }
});

test('crafted packages: true/false attributes, far cells, sheet-wide ranges, names, checked styles, format escapes', async () => {
  const casos = [
    ['boolean attributes written as true/false', {
      folha: '<sheetPr><pageSetUpPr fitToPage="true"/></sheetPr><sheetViews><sheetView showGridLines="false" workbookViewId="0"/></sheetViews><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData><printOptions gridLines="true"/><pageSetup fitToWidth="1" fitToHeight="0"/>',
    }, (book, s) => {
      assert.equal(s.showGrid, false);
      assert.equal(s.print.fitWidth, true);
      assert.equal(s.print.gridlines, true);
    }],
    ['one cell at the last position builds no dense table', {
      folha: '<sheetData><row r="1048576"><c r="XFD1048576"><v>7</v></c></row></sheetData>',
    }, (book, s) => assert.deepEqual(book.hf.getSheetCells(s.id), [[1048575, 16383, 7]])],
    ['rows past the last row are ignored', {
      folha: '<sheetData><row r="1"><c r="A1"><v>1</v></c></row><row r="1048577"><c r="A1048577"><v>2</v></c></row></sheetData>',
    }, (book, s) => assert.deepEqual(book.hf.getSheetCells(s.id), [[0, 0, 1]])],
    ['merges, validations and column records over the whole sheet stay cheap', {
      folha: '<cols><col min="2" max="99999" width="30" customWidth="1" hidden="1"/></cols><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>'
        + '<mergeCells count="1"><mergeCell ref="A2:XFD1048576"/></mergeCells>'
        + '<dataValidations count="1"><dataValidation type="list" sqref="A1:XFD1048576 B2"><formula1>"a,b"</formula1></dataValidation></dataValidations>',
    }, (book, s) => {
      assert.deepEqual(s.merges, [{ r1: 1, c1: 0, r2: 1048575, c2: 16383 }]);
      assert.equal(s.validations.length, 2);
      assert.equal(s.colW.size.size, 1001);
      assert.equal(s.colW.sizeOf(1), 215);
    }],
    ['a name made of several ranges keeps its first; print areas go to the sheet', {
      nomes: '<definedName name="Partes">Plan!$A$1:$B$2,Plan!$D$4</definedName><definedName name="_xlnm.Print_Area" localSheetId="0">Plan!$A$1:$C$9</definedName>',
    }, (book, s) => {
      assert.deepEqual(book.hf.listNamedExpressions(), ['Partes']);
      assert.equal(book.hf.getNamedExpressionFormula('Partes'), '=Plan!$A$1:$B$2');
      assert.deepEqual(s.print.area, { r1: 0, c1: 0, r2: 8, c2: 2 });
    }],
    ['colours and fonts of the file are checked before the model sees them', {
      partes: {
        'xl/styles.xml': '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>'
          + '<font><sz val="5000"/><color rgb="FF12ZZ34"/><name val="A&lt;script&gt;"/></font></fonts>'
          + '<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border/></borders>'
          + '<cellXfs count="2"><xf fontId="0" fillId="0" borderId="0"/><xf fontId="1" fillId="0" borderId="0" applyFont="1"/></cellXfs></styleSheet>',
      },
      folha: '<sheetData><row r="1"><c r="A1" s="1"><v>1</v></c></row></sheetData>',
    }, (book, s) => assert.deepEqual(estilo(book, s, 0, 0), {})],
    ['a backslash of a number format keeps the next character literal', {
      partes: {
        'xl/styles.xml': '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="2"><numFmt numFmtId="164" formatCode="0\\%"/><numFmt numFmtId="165" formatCode="0\\\\"/></numFmts>'
          + '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders>'
          + '<cellXfs count="3"><xf fontId="0" fillId="0" borderId="0"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/><xf numFmtId="165" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/></cellXfs></styleSheet>',
      },
      folha: '<sheetData><row r="1"><c r="A1" s="1"><v>5</v></c><c r="B1" s="2"><v>5</v></c></row></sheetData>',
    }, (book, s) => assert.deepEqual([estilo(book, s, 0, 0), estilo(book, s, 0, 1)], [{ nf: '0\\%' }, { nf: '0\\\\' }])],
  ];
  for (const [nome, opcoes, conferir] of casos) {
    const { book } = await ler(await pacote(opcoes)).catch((e) => assert.fail(`${nome}: ${e.message}`));
    conferir(book, book.sheets[0], nome);
  }
});

test('broken and hostile packages fail in Portuguese and leave the book as it was', async () => {
  const casos = [
    ['empty', new Uint8Array(0), 'vazio'],
    ['not a ZIP', new TextEncoder().encode('Isto não é um arquivo compactado.'), 'naoZip'],
    ['old .xls', Uint8Array.from([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, ...new Uint8Array(504)]), 'formatoAntigo'],
    ['password-protected', Uint8Array.from([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, ...Buffer.from('EncryptedPackage', 'utf16le')]), 'cifrado'],
    ['no workbook part', await pacote({ partes: { 'xl/workbook.xml': null } }), 'semPastaDeTrabalho'],
    ['ZIP bomb (1 MB unpacking to 1 GiB)', fixture('bomba-zip.xlsx'), 'grandeDemais'],
    ['a part that unpacks past its stated size', mentirTamanho(await pacote({ folha: '<sheetData>' + '<row/>'.repeat(2000) + '</sheetData>' }), 'xl/worksheets/sheet1.xml', 100), 'danificado'],
    ['too many parts', await pacote({ partes: Object.fromEntries([...Array(9)].map((_, i) => [`extra/${i}.xml`, '<a/>'])) }), 'partesDemais', { ...LIMITES, partes: 12 }],
    ['parts whose stated sizes add up past the limit (entries may share packed data)', await (async () => {
      let bytes = await pacote({ partes: Object.fromEntries([...Array(4)].map((_, i) => [`extra/${i}.xml`, '<a/>'])) });
      for (let i = 0; i < 4; i++) bytes = mentirTamanho(bytes, `extra/${i}.xml`, 100 * 1024 * 1024);
      return bytes;
    })(), 'grandeDemais'],
    ['too many defined names', await pacote({ nomes: [1, 2, 3, 4].map((i) => `<definedName name="N${i}">Plan!$A$${i}</definedName>`).join('') }), 'nomesDemais', { ...LIMITES, nomes: 3 }],
    ['too many cell formats', await pacote({ partes: { 'xl/styles.xml': `<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs count="4">${'<xf numFmtId="0"/>'.repeat(4)}</cellXfs></styleSheet>` } }), 'formatosDemais', { ...LIMITES, formatos: 3 }],
    ['too many fonts', await pacote({ partes: { 'xl/styles.xml': `<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts>${'<font><b/></font>'.repeat(4)}</fonts></styleSheet>` } }), 'formatosDemais', { ...LIMITES, formatos: 3 }],
    ['too many conditional rules', await pacote({ folha: '<sheetData/>' + [1, 2, 3, 4].map((i) => `<conditionalFormatting sqref="A${i}"><cfRule type="cellIs" priority="${i}" operator="greaterThan"><formula>0</formula></cfRule></conditionalFormatting>`).join('') }), 'regrasDemais', { ...LIMITES, regras: 3 }],
    ['a styles part stated past its own limit', mentirTamanho(await pacote({ partes: { 'xl/styles.xml': '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"/>' } }), 'xl/styles.xml', 40 * 1024 * 1024), 'grandeDemais'],
    ['too many cells', await pacote({ folha: '<sheetData><row r="1"><c r="A1"/><c r="B1"/><c r="C1"/><c r="D1"/></row></sheetData>' }), 'celulasDemais', { ...LIMITES, celulas: 3 }],
    ['a DOCTYPE behind a comment', await pacote({ partes: { 'xl/sharedStrings.xml': '<?xml version="1.0"?><!-- x --><!DOCTYPE sst [<!ENTITY a "aaaa">]><sst/>' } }), 'doctype'],
    ['a sheet that is not XML', await pacote({ partes: { 'xl/worksheets/sheet1.xml': '<worksheet><sheetData><row><c r="A1"><v>1</v></row>' } }), 'conteudo'],
    ['a cell past the last column', await pacote({ folha: '<sheetData><row r="1"><c r="XFE1"><v>2</v></c></row></sheetData>' }), 'conteudo'],
    ['not bytes', 'texto', 'entrada'],
  ];
  for (const [nome, dados, code, limites] of casos) {
    const book = new BookModel();
    const antes = book.addSheet('Minha');
    book.hf.setSheetCells(antes.id, [[0, 0, 'guardado']]);
    await assert.rejects(readXlsx(book, dados, limites ? { limites } : undefined), (e) => {
      assert.ok(e instanceof ErroArquivo, `${nome}: ${e}`);
      assert.equal(e.code, code, `${nome}: ${e.message}`);
      assert.equal(e.message, MENSAGENS[code]);
      return true;
    }, nome);
    assert.deepEqual(book.sheets.map((s) => s.name), ['Minha'], nome);
    assert.equal(book.value(antes, 0, 0), 'guardado', nome);
  }
});

test('a library that fails to load is reported in Portuguese', async () => {
  const book = new BookModel();
  await assert.rejects(readXlsx(book, fixture('xml-formula-compartilhada.xlsx'), { carregar: async () => { throw new ErroArquivo('biblioteca', MENSAGENS.biblioteca); } }), { code: 'biblioteca' });
});

test('a fresh process whose first act is several reads and a write at once gets what one at a time gives', async () => {
  const { execFile } = await import('node:child_process');
  const codigo = `
    import { readFileSync } from 'node:fs';
    import { BookModel } from './web/vadevira/livro.js';
    import { readXlsx } from './web/vadevira/arquivos/lerXlsx.js';
    import { writeXlsx } from './web/vadevira/arquivos/gravarXlsx.js';
    import { livroDeProva } from './web/vadevira/arquivos/testes/livroDeProva.js';
    import { resumoDoLivro } from './web/vadevira/arquivos/testes/casosJanela.js';
    const ler = async (dados) => { const b = new BookModel(); await readXlsx(b, dados); return resumoDoLivro(b); };
    const arquivos = ['py-completo.xlsx', 'lo-completo.xlsx', 'py-grafico.xlsx'].map((n) => readFileSync('web/vadevira/arquivos/fixtures/' + n));
    const juntos = await Promise.all([...arquivos.map(ler), writeXlsx(livroDeProva()).then(ler)]);
    const umPorVez = [];
    for (const a of arquivos) umPorVez.push(await ler(a));
    umPorVez.push(await ler(await writeXlsx(livroDeProva())));
    console.log(JSON.stringify(juntos) === JSON.stringify(umPorVez));
  `;
  const raiz = new URL('../../../', import.meta.url).pathname;
  const saida = await new Promise((ok, falha) => {
    execFile(process.execPath, ['--input-type=module', '-e', codigo], { cwd: raiz }, (e, stdout, stderr) => (e ? falha(new Error(stderr)) : ok(stdout)));
  });
  assert.equal(saida.trim(), 'true');
});

test('structured references in validation lists and conditional-format operands become the plain ranges of the table that is not kept', async () => {
  const TIPO = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
  const linha = (r, a, b) => `<row r="${r}"><c r="A${r}" t="inlineStr"><is><t>${a}</t></is></c><c r="B${r}"${typeof b === 'number' ? '' : ' t="inlineStr"'}>${typeof b === 'number' ? `<v>${b}</v>` : `<is><t>${b}</t></is>`}</c></row>`;
  const dados = await pacote({
    folha: `<sheetData>${linha(1, 'Nome', 'Horas')}${linha(2, 'Ana', 3)}${linha(3, 'Rui', 5)}${linha(4, 'Lia', 8)}</sheetData>`
      + '<conditionalFormatting sqref="B2:B4"><cfRule type="cellIs" priority="1" operator="greaterThan"><formula>AVERAGE(Tabela1[Horas])</formula></cfRule>'
      + '<cfRule type="cellIs" priority="2" operator="between"><formula>Tabela1[[#This Row],[Horas]]</formula><formula>MAX(Tabela1[Horas])</formula></cfRule></conditionalFormatting>'
      + '<dataValidations count="1"><dataValidation type="list" allowBlank="1" sqref="D2:D4"><formula1>Tabela1[Nome]</formula1></dataValidation></dataValidations>'
      + '<tableParts count="1"><tablePart r:id="rId1"/></tableParts>',
    partes: {
      'xl/worksheets/_rels/sheet1.xml.rels': `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${TIPO}/table" Target="../tables/table1.xml"/></Relationships>`,
      'xl/tables/table1.xml': '<table xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" id="1" name="Tabela1" displayName="Tabela1" ref="A1:B4">'
        + '<tableColumns count="2"><tableColumn id="1" name="Nome"/><tableColumn id="2" name="Horas"/></tableColumns></table>',
    },
  });
  const { book } = await ler(dados);
  const [s] = book.sheets;
  assert.deepEqual(s.condFormats.map((r) => [r.type, r.a, r.b]), [['gt', '=AVERAGE($B$2:$B$4)', undefined], ['between', '=$B2', '=MAX($B$2:$B$4)']]);
  assert.deepEqual(s.validations.map((v) => v.list), ['=$A$2:$A$4']);
});

// A1 = 1, B1 = A1*2, C1 = B1+1, D1 = SUM(A1:C1), E1 = "n"&A1: the file's
// results are stale (99, 5, 0, "velho"), as a writer that does not
// calculate leaves them; A2 = 3 and B2 = A2*2 without a result.
const LINHA_COM_RESULTADOS = '<sheetData><row r="1"><c r="A1"><v>1</v></c><c r="B1"><f>A1*2</f><v>99</v></c><c r="C1"><f>B1+1</f><v>5</v></c>'
  + '<c r="D1"><f>SUM(A1:C1)</f><v>0</v></c><c r="E1" t="str"><f>"n"&amp;A1</f><v>velho</v></c></row>'
  + '<row r="2"><c r="A2"><v>3</v></c><c r="B2"><f>A2*2</f></c></row></sheetData>';

test('formulas left for later show the file results, and whatever changes the book first calculates them as an open that parsed them at once', async () => {
  const bytes = await pacote({ folha: LINHA_COM_RESULTADOS });
  const linha = (book, s, r) => [0, 1, 2, 3, 4].map((c) => valor(book, s, r, c));
  const { book: inteiro } = await ler(bytes);
  const [si] = inteiro.sheets;
  assert.deepEqual(linha(inteiro, si, 0), [1, 2, 3, 6, 'n1'], 'an open without the option calculates at once');

  const abrir = async () => {
    const book = new BookModel();
    await readXlsx(book, bytes, { adiarFormulas: true });
    return { book, s: book.sheets[0] };
  };
  {
    const { book, s } = await abrir();
    assert.deepEqual(linha(book, s, 0), [1, 99, 5, 0, 'velho'], 'the file results until the parse');
    assert.equal(valor(book, s, 1, 1), 6, 'a formula without a result is calculated with the open');
    assert.deepEqual([0, 1, 2, 3, 4].map((c) => book.raw(s, 0, c)), [1, '=A1*2', '=B1+1', '=SUM(A1:C1)', '="n"&A1'], 'the formulas read as formulas meanwhile');
    assert.equal(book.hf.isFormula(s.id, 0, 1), true);
    let fatias = 0;
    while (!book.hf.concluirPendentes(0)) fatias++;
    assert.ok(fatias < 10);
    assert.equal(book.hf.temPendentes(), false);
    assert.deepEqual(linha(book, s, 0), [1, 2, 3, 6, 'n1'], 'parsed in slices, calculated at the end');
  }
  // Each change made before the parse, and the row it leaves.
  for (const [nome, mudar, r, esperado] of [
    ['A1 typed over', (book, s) => book.tx('t', () => book.setContents(s, 0, 0, [[10]])), 0, [10, 20, 21, 51, 'n10']],
    ['B1 typed over', (book, s) => book.tx('t', () => book.setContents(s, 0, 1, [[7]])), 0, [1, 7, 8, 16, 'n1']],
    ['a row put above', (book, s) => book.tx('t', () => book.insertLines(s, true, 0, 1)), 1, [1, 2, 3, 6, 'n1']],
    ['a column put before', (book, s) => book.tx('t', () => book.insertLines(s, false, 0, 1)), 0, [null, 1, 2, 3, 6]],
  ]) {
    const { book, s } = await abrir();
    mudar(book, s);
    assert.deepEqual(linha(book, s, r), esperado, nome);
    assert.equal(book.hf.temPendentes(), false, nome);
  }
  {
    const { book, s } = await abrir();
    book.tx('t', () => book.insertLines(s, true, 0, 1));
    assert.deepEqual([1, 2, 3].map((c) => book.raw(s, 1, c)), ['=A2*2', '=B2+1', '=SUM(A2:C2)'], 'references moved with the row');
    book.undo();
    assert.deepEqual(linha(book, s, 0), [1, 2, 3, 6, 'n1'], 'undone');
  }
});

// A package opened in a worker comes to the page as a structured clone of
// its state (the parts' buffers transferred): the book read from it must
// be the one the page's own opening gives.
test('a package opened elsewhere and carried across a structured clone reads to the same book', async () => {
  const { abrirPacoteXlsx, PacoteXlsx } = await import('./pacoteXlsx.js');
  const { draftSnapshot } = await import('../arquivosLivro.js');
  const retrato = (book) => {
    const r = draftSnapshot(book);
    delete r.at;
    r.valores = book.sheets.map((s) => book.hf.getSheetCells(s.id).map(([lin, col]) => [lin, col, valor(book, s, lin, col)]));
    return r;
  };
  for (const nome of ['py-completo.xlsx', 'lo-completo.xlsx', 'lo-aparencia.xlsx', 'py-indice-danificado.xlsx', 'py-tabela-totais.xlsx', 'lo-nomes-locais.xlsx', 'outro-vinculo-interno.xlsx', 'py-grafico.xlsx']) {
    const dados = fixture(nome);
    const direto = await ler(dados, { adiarFormulas: true });
    const { estado, transferir } = (await abrirPacoteXlsx(new Uint8Array(dados).slice())).estado();
    const pacote = PacoteXlsx.restaurar(structuredClone(estado, { transfer: transferir }), dados);
    const viaClone = await ler(dados, { adiarFormulas: true, pacote });
    assert.deepEqual(viaClone.avisos, direto.avisos, nome);
    assert.deepEqual(retrato(viaClone.book), retrato(direto.book), nome);
  }
});

// An open that shows the first rows before the rest (the page's): the
// rest read later, in slices, must give the book an open at once gives,
// and nothing may see the book without it.
test('rows read after the first ones give the book of an open that read them at once, and any change or whole read brings them in first', async () => {
  const { draftSnapshot } = await import('../arquivosLivro.js');
  const { writeXlsx } = await import('./gravarXlsx.js');
  const retrato = (book) => {
    const r = draftSnapshot(book);
    delete r.at;
    r.valores = book.sheets.map((s) => book.hf.getSheetCells(s.id).map(([lin, col]) => [lin, col, valor(book, s, lin, col)]));
    r.alturas = book.sheets.map((s) => [...Array(40)].map((_, i) => [s.rowH.sizeOf(i), s.rowH.isHidden(i)]));
    return r;
  };
  // `bytesDoInicio`: the sheetData text decoded at once, the rest left
  // bytes until the rest is read (a cut inside a row or past the stop).
  const emDuasVezes = async (dados, linhasDeInicio = 1, bytesDoInicio) => {
    const { abrirPacoteXlsx } = await import('./pacoteXlsx.js');
    const book = new BookModel();
    const pacote = bytesDoInicio === undefined ? null : await abrirPacoteXlsx(dados, LIMITES, { bytesDoInicio });
    const { avisos, resto } = await readXlsx(book, dados, { adiarFormulas: true, linhasDeInicio, pacote });
    return { book, avisos, resto };
  };
  const concluir = (resto) => {
    while (!resto.concluir(0)) { /* a row per slice */ }
  };
  // A shared formula whose first cell comes before the stop and the others
  // after it; rows of several heights, one hidden; a damaged cell late.
  const compartilhada = await pacote({
    folha: '<sheetData><row r="1"><c r="A1"><v>1</v></c><c r="B1"><f t="shared" ref="B1:B4" si="0">A1*2</f><v>2</v></c></row>'
      + '<row r="2" ht="30" customHeight="1"><c r="A2"><v>2</v></c><c r="B2"><f t="shared" si="0"/><v>4</v></c></row>'
      + '<row r="3" hidden="1"><c r="A3"><v>3</v></c><c r="B3"><f t="shared" si="0"/><v>6</v></c></row>'
      + '<row r="4"><c r="A4" t="s"><v>7</v></c><c r="B4"><f t="shared" si="0"/><v>8</v></c></row></sheetData>',
  });
  // Rows past a megabyte whose rest is decoded and scanned a piece at a
  // time: accented texts that a piece's end may cut inside a character,
  // a shared formula from the first row to the last, heights, hidden rows.
  const linhasLongas = [];
  for (let r = 1; r <= 9000; r++) {
    const altura = r % 7 === 0 ? ' ht="21" customHeight="1"' : '';
    const oculta = r % 1000 === 0 ? ' hidden="1"' : '';
    const formula = r === 1 ? '<f t="shared" ref="C1:C9000" si="0">A1*2+LEN(B1)</f>' : '<f t="shared" si="0"/>';
    linhasLongas.push(`<row r="${r}"${altura}${oculta}><c r="A${r}"><v>${r}</v></c><c r="B${r}" t="inlineStr"><is><t>Ação nº ${r} — São João</t></is></c>`
      + `<c r="C${r}">${formula}<v>${2 * r}</v></c></row>`);
  }
  const longa = await pacote({ folha: `<sheetData>${linhasLongas.join('')}</sheetData>` });
  for (const [nome, dados] of [
    ...['py-completo.xlsx', 'lo-completo.xlsx', 'lo-aparencia.xlsx', 'py-indice-danificado.xlsx', 'lo-nomes-locais.xlsx', 'outro-vinculo-interno.xlsx'].map((n) => [n, fixture(n)]),
    ['a shared formula across the stop', compartilhada],
    ['9,000 rows decoded in pieces', longa],
  ]) {
    for (const bytesDoInicio of [undefined, 1, 60, 400]) {
      const caso = `${nome}, ${bytesDoInicio ?? 'all'} bytes decoded at first`;
      const direto = await ler(dados, { adiarFormulas: true });
      const { book, avisos, resto } = await emDuasVezes(dados, 1, bytesDoInicio);
      assert.ok(resto, `${caso}: rows left for later`);
      concluir(resto);
      assert.equal(resto.falha, null, caso);
      assert.deepEqual([...avisos, ...resto.avisos].sort(), [...direto.avisos].sort(), caso);
      assert.deepEqual(retrato(book), retrato(direto.book), caso);
      direto.book.hf.concluirPendentes();
      book.hf.concluirPendentes();
      assert.deepEqual(retrato(book), retrato(direto.book), `${caso}, calculated`);
    }
  }
  // Every step of the rest is bounded, the last one too: with no time at
  // all, each decodes a piece, scans a row, or makes or applies a few
  // hundred cells, and the sheet keeps its first rows until the step that
  // puts the whole part in at once.
  {
    const { book, resto } = await emDuasVezes(longa, 300, 60);
    const celulas = () => book.hf.planilha(book.sheets[0].id).cells.size;
    const antes = celulas();
    let passos = 0;
    while (!resto.concluir(0)) {
      passos++;
      assert.equal(celulas(), antes, `step ${passos}: the sheet keeps its first rows`);
    }
    // A row per step for the 8,700 rows past the first 300, then the 27,000 cells made over many steps, not one.
    assert.ok(passos > 8700 + 50, `${passos} steps`);
    assert.equal(book.hf.getSheetCells(book.sheets[0].id).length, 9000 * 3);
  }
  // What reaches the book before the rest has come: each brings it in first.
  const contem = (book) => book.hf.getSheetCells(book.sheets[0].id).map(([r, c]) => `${r},${c}`);
  const { book: inteiro } = await ler(compartilhada);
  for (const bytesDoInicio of [undefined, 60]) for (const [nome, agir, conferir] of [
    ['a typed cell', (book) => book.tx('t', () => book.setContents(book.sheets[0], 0, 0, [[10]])), (book) => assert.deepEqual([0, 2].map((r) => valor(book, book.sheets[0], r, 1)), [20, 6])],
    ['a row put above', (book) => book.tx('t', () => book.insertLines(book.sheets[0], true, 0, 1)), (book) => assert.equal(book.raw(book.sheets[0], 4, 1), '=A5*2')],
    ['a save', async (book) => { book.x = await writeXlsx(book); }, async (book) => assert.deepEqual(contem((await ler(book.x)).book), contem(inteiro))],
    ['the draft', (book) => { book.x = draftSnapshot(book); }, (book) => assert.equal(JSON.stringify(book.x).includes('=A4*2'), true)],
  ]) {
    const { book, resto } = await emDuasVezes(compartilhada, 1, bytesDoInicio);
    assert.equal(book.hf.planilha(book.sheets[0].id).cells.size, 2, `${nome}: only the first row before`);
    await agir(book);
    await conferir(book);
    assert.equal(resto.concluir(0), true, nome);
  }
  // Rows out of order after the stop: the part is read again whole; rows
  // that do not read: the book is left empty with the reader's error.
  for (const bytesDoInicio of [undefined, 1, 40]) {
    {
      const { book, resto } = await emDuasVezes(await pacote({ folha: '<sheetData><row r="1"><c r="A1"><v>1</v></c></row><row r="3"><c r="A3"><v>3</v></c></row><row r="2"><c r="A2"><v>2</v></c></row></sheetData>' }), 1, bytesDoInicio);
      concluir(resto);
      assert.deepEqual(contem(book), ['0,0', '1,0', '2,0']);
    }
    {
      const { book, resto } = await emDuasVezes(await pacote({ folha: '<sheetData><row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></row></sheetData>' }), 1, bytesDoInicio);
      concluir(resto);
      assert.ok(resto.falha instanceof ErroArquivo);
      assert.equal(resto.falha.message, MENSAGENS.conteudo);
      assert.deepEqual(book.sheets.map((s) => s.name), ['Planilha1']);
      assert.deepEqual(contem(book), []);
    }
  }
});

// A sheet part is split into the text ExcelJS reads and its sheetData on
// its bytes, the sheetData's rest left undecoded: wherever the cut falls,
// the texts, the rest once decoded and the counts are those of the part's
// text split as a whole.
test('a sheet part split on its bytes gives the texts and counts of its whole text, wherever its rest is cut', async () => {
  const { separarDados, separarDadosDosBytes, dadosInteiros } = await import('./pacoteXlsx.js');
  const cabeca = '<?xml version="1.0"?><worksheet><sheetPr/>';
  const linhas = '<row r="1"><c r="A1" t="inlineStr"><is><t>ação ✓ 𝄞</t></is></c></row><row r="2"><c r="A2" t="inlineStr"><is><t><![CDATA[<row r="9"> é]]></t></is></c></row>';
  const regras = '<conditionalFormatting sqref="A1"><cfRule type="expression"/><x14:cfRule type="x"/></conditionalFormatting>';
  for (const [nome, texto] of [
    ['rows with accents, astral characters and CDATA', `${cabeca}<sheetData>${linhas}</sheetData>${regras}</worksheet>`],
    ['a byte-order mark and rules on both sides', `\ufeff${cabeca}${regras}<sheetData attr="a>b" outro='<cfRule '>${linhas}<cfRule/><cfRule x="1"/><cfRuleX/></sheetData>é${regras}</worksheet>`],
    ['a mark inside the sheetData', `${cabeca}<sheetData>\ufeff${linhas}\ufeff</sheetData></worksheet>`],
    ['a self-closing sheetData', `${cabeca}<sheetData/>${regras}</worksheet>`],
    ['an unclosed sheetData', `${cabeca}<sheetData>${linhas}</worksheet>`],
    ['no sheetData', `${cabeca}${regras}</worksheet>`],
    ['a longer name first', `${cabeca}<sheetDataX/><sheetData>${linhas}</sheetData></worksheet>`],
    ['bytes that are not UTF-8', null],
  ]) {
    const bytes = texto === null
      ? Uint8Array.from([...new TextEncoder().encode(`${cabeca}<sheetData><row r="1"><c r="A1"><v>`), 0xc3, 0x3c, 0xff, 0xe2, 0x82, ...new TextEncoder().encode('</v></c></row></sheetData></worksheet>')])
      : new TextEncoder().encode(texto);
    const inteiro = new TextDecoder().decode(bytes);
    const contar = (nomeEl) => inteiro.split(`<${nomeEl}`).slice(1).filter((t) => /^[ >/\t\n\r]/.test(t)).length;
    const esperado = separarDados(inteiro);
    for (let inicio = 1; inicio <= bytes.length; inicio++) {
      const r = separarDadosDosBytes(bytes, ['cfRule', 'x14:cfRule'], inicio);
      assert.equal(r.texto, esperado.texto, `${nome}, cut at ${inicio}`);
      assert.equal(r.editado, esperado.texto !== inteiro, `${nome}, cut at ${inicio}`);
      assert.deepEqual(r.contagem, [contar('cfRule'), contar('x14:cfRule')], `${nome}, cut at ${inicio}`);
      assert.equal(dadosInteiros({ dados: r.dados, dadosResto: r.dadosResto }), esperado.dados, `${nome}, cut at ${inicio}`);
    }
  }
});


// The running counts of a part refuse it once a pattern passes the limit,
// however the unpacking cuts it (into runs no shorter than the pattern, as
// the inflaters give them): a match across a cut counts once, and a near
// match not at all.
test('a running count refuses a part exactly past its limit, however the part comes unpacked', async () => {
  const { contadorDeMarcas } = await import('./pacoteXlsx.js');
  for (const [padrao, texto, n] of [
    ['<cfRule', '<c r="R1"><cfRule type="x"/><cfRul<cfRule/>RuleR<x14:cfRule/><cfRule', 3],
    ['<x14:cfRule', '<x14:cfRule a="1"/><x14:cfRul<x14:cfRule><cfRule/><x14:cfRule', 3],
    ['<xf', '<xf/><xfb/><x<xf', 3],
  ]) {
    const bytes = new TextEncoder().encode(texto);
    for (let tamanho = padrao.length - 1; tamanho <= bytes.length; tamanho++) {
      const passar = (limite) => {
        const contar = contadorDeMarcas(padrao, limite, 'demais');
        let code = null;
        for (let i = 0; i < bytes.length && !code; i += tamanho) code = contar(bytes.subarray(i, i + tamanho));
        return code;
      };
      assert.equal(passar(n), null, `${padrao}, pieces of ${tamanho}: ${n} allowed`);
      assert.equal(passar(n - 1), 'demais', `${padrao}, pieces of ${tamanho}: ${n - 1} allowed`);
    }
  }
});
