import { test } from 'node:test';
import assert from 'node:assert/strict';
import ExcelJS from 'exceljs';
import { BookModel } from '../livro.js';
import '../funcoes/index.js';
import { readXlsx, conteudoDaCelula } from './lerXlsx.js';
import { styleFromXlsx } from './estiloXlsx.js';
import { ErroArquivo } from './erros.js';
import { pacote } from './testes/pacotes.js';
import { lerDadosDaFolha, percorrerDadosDaFolha } from './celulasXlsx.js';

const NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"';
const REL = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"';
const TIPO = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

// Shared strings (a plain one, one with entities, a rich one) and styles
// (1: a date format, 2: bold, 3: a time format with a quoted "d").
const PARTES = {
  'xl/sharedStrings.xml': `<sst ${NS} count="3" uniqueCount="3"><si><t>Comarca</t></si><si><t>a &amp; b &lt;c&gt;</t></si><si><r><rPr><b/></rPr><t>Ri</t></r><r><t xml:space="preserve">co </t></r></si></sst>`,
  'xl/styles.xml': `<styleSheet ${NS}><numFmts count="2"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/><numFmt numFmtId="165" formatCode="&quot;d&quot;0.00"/></numFmts>`
    + '<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts>'
    + '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>'
    + '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
    + '<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" applyFont="1"/><xf numFmtId="165" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/></cellXfs></styleSheet>',
  'xl/worksheets/_rels/sheet1.xml.rels': `<Relationships ${REL}><Relationship Id="rId1" Type="${TIPO}/hyperlink" Target="https://www.tjsp.jus.br/" TargetMode="External"/></Relationships>`,
};
const VINCULOS = '<hyperlinks><hyperlink ref="A9" r:id="rId1"/><hyperlink ref="B9" r:id="rId1"/></hyperlinks>';

// Rows of one kind of cell each: what the reader gives must be what
// ExcelJS's own reading of the same cells gives.
const CASOS = [
  ['numbers, a date by its format, a quoted "d" that is no date', '<row r="1"><c r="A1"><v>12.5</v></c><c r="B1" s="1"><v>45366.520833333336</v></c><c r="C1" s="3"><v>7</v></c><c r="D1" t="n"><v>1E3</v></c></row>'],
  ['shared strings: plain, with entities, rich; an inline string plain and rich', '<row r="2"><c r="A2" t="s"><v>0</v></c><c r="B2" t="s"><v>1</v></c><c r="C2" t="s"><v>2</v></c><c r="D2" t="inlineStr"><is><t>em linha</t></is></c><c r="E2" t="inlineStr"><is><r><t>ri</t></r><r><rPr><i/></rPr><t>ca</t></r></is></c></row>'],
  ['a text that reads as a number, a str value decoded twice, a comment', '<row r="3"><c r="A3" t="inlineStr"><is><t>0123</t></is></c><c r="B3" t="str"><v>x &amp;amp; y</v></c><!-- nota --><c r="D3" t="inlineStr"><is><t>=1+1</t></is></c></row>'],
  ['booleans and errors', '<row r="4"><c r="A4" t="b"><v>1</v></c><c r="B4" t="b"><v>0</v></c><c r="C4" t="e"><v>#DIV/0!</v></c><c r="D4" t="e"><v>#NULL!</v></c><c r="E4" t="e"><v>#GETTING_DATA</v></c></row>'],
  ['formulas with results of every kind, and without text', '<row r="5"><c r="A5"><f>SUM(1,2)</f><v>3</v></c><c r="B5" t="str"><f>"a"&amp;"b"</f><v>ab</v></c><c r="C5" t="b"><f>TRUE()</f><v>1</v></c><c r="D5" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="E5" s="1"><f>TODAY()</f><v>45000</v></c><c r="F5" t="str"><f t="array" ref="F5"></f><v>sem texto</v></c></row>'],
  ['a shared formula, its later cells moved, and one whose master never came', '<row r="6"><c r="A6"><f t="shared" ref="A6:A8" si="0">B6*2+$C$1</f><v>0</v></c><c r="B6"><f t="shared" si="9"/><v>4</v></c></row><row r="7"><c r="A7"><f t="shared" si="0"/><v>0</v></c></row><row r="8"><c r="A8"><f t="shared" si="0"/><v>0</v></c></row>'],
  ['links on a value and on a formula', '<row r="9"><c r="A9" t="s"><v>0</v></c><c r="B9" t="str"><f>"tj"</f><v>tj</v></c><c r="C9"><v>5</v></c></row>'],
  ['cells without an address after one with, a styled empty cell, a bare cell', '<row r="10"><c r="A10"><v>1</v></c><c><v>2</v></c><c s="2"/><c r="F10"/><c><v>3</v></c></row>'],
  ['rows and cells out of order and repeated; heights and hidden rows', '<row r="13" ht="30" customHeight="1"><c r="B13"><v>2</v></c><c r="A13"><v>1</v></c><c r="B13"><v>22</v></c></row><row r="12" hidden="true"><c r="A12"><v>9</v></c></row><row r="12" ht="20" hidden="1"><c r="C12"><v>10</v></c></row><row r="14" ht="15"/>'],
];

// What ExcelJS makes of the whole package: cell contents and styles by
// position, and row sizes, through the reader's own mapping of a cell.
async function pelaBiblioteca(bytes) {
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.load(bytes);
  const ws = wb.worksheets[0];
  const conteudos = {};
  const estilos = {};
  const linhas = {};
  ws._rows.forEach((linha) => {
    if (!linha) return;
    linhas[linha.number] = [linha.height, Boolean(linha.hidden)];
    linha._cells.forEach((celula) => {
      if (!celula) return;
      const st = styleFromXlsx(celula.style);
      if (Object.keys(st).length) estilos[`${linha.number - 1},${celula.col - 1}`] = st;
      const v = conteudoDaCelula(celula);
      if (v !== undefined) conteudos[`${linha.number - 1},${celula.col - 1}`] = v;
    });
  });
  return { conteudos, estilos, linhas };
}

async function peloLeitor(bytes) {
  const book = new BookModel();
  await readXlsx(book, bytes);
  const s = book.sheets[0];
  const conteudos = Object.fromEntries(book.hf.getSheetCells(s.id).map(([r, c, v]) => [`${r},${c}`, v]));
  const estilos = {};
  for (const [k, id] of s.cells) estilos[`${Math.floor(k / 16384)},${k % 16384}`] = book.style(id);
  return { book, s, conteudos, estilos };
}

test('every kind of cell reads as ExcelJS reads it', async () => {
  for (const [caso, linhas] of CASOS) {
    const bytes = await pacote({ folha: `<sheetData>${linhas}</sheetData>${VINCULOS}`, partes: PARTES });
    const esperado = await pelaBiblioteca(bytes);
    const lido = await peloLeitor(bytes);
    assert.ok(Object.keys(esperado.conteudos).length > 0, caso);
    assert.deepEqual(lido.conteudos, esperado.conteudos, caso);
    assert.deepEqual(lido.estilos, esperado.estilos, caso);
    for (const [numero, [altura, oculta]] of Object.entries(esperado.linhas)) {
      const r = Number(numero) - 1;
      if (altura !== undefined) assert.equal(lido.s.rowH.sizeOf(r), Math.round((altura * 4) / 3), `${caso}: altura da linha ${numero}`);
      assert.equal(lido.s.rowH.isHidden(r), oculta, `${caso}: linha ${numero} oculta`);
    }
  }
});

test('a date in a 1904 workbook reads as the same day', async () => {
  const livro = `<workbook ${NS} xmlns:r="${TIPO}"><workbookPr date1904="1"/><sheets><sheet name="Plan" sheetId="1" r:id="rId1"/></sheets></workbook>`;
  const bytes = await pacote({ folha: '<sheetData><row r="1"><c r="A1" s="1"><v>43904.5</v></c></row></sheetData>', partes: { ...PARTES, 'xl/workbook.xml': livro } });
  assert.deepEqual((await peloLeitor(bytes)).conteudos, (await pelaBiblioteca(bytes)).conteudos);
  assert.equal((await peloLeitor(bytes)).conteudos['0,0'], 45366.5);
});

test('a text written as CDATA reads (ExcelJS would drop it)', async () => {
  const bytes = await pacote({ folha: '<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t><![CDATA[<dados> & mais]]></t></is></c></row></sheetData>' });
  assert.deepEqual((await peloLeitor(bytes)).conteudos, { '0,0': '<dados> & mais' });
});

test('cell data that does not read fails in Portuguese and leaves the book as it was', async () => {
  for (const [caso, dados] of [
    ['elements that do not nest', '<row r="1"><c r="A1"><v>1</c></v></row>'],
    ['an element left open', '<row r="1"><c r="A1"><v>1</v></c>'],
    ['a first cell without an address', '<row r="1"><c><v>1</v></c></row>'],
    ['an attribute without quotes', '<row r="1"><c r=A1><v>1</v></c></row>'],
    ['elements nested past any real cell', `<row r="1"><c r="A1"><is>${'<x>'.repeat(100000)}${'</x>'.repeat(100000)}</is></c></row>`],
  ]) {
    const book = new BookModel();
    book.addSheet('Antes');
    await assert.rejects(readXlsx(book, await pacote({ folha: `<sheetData>${dados}</sheetData>`, partes: PARTES })), (e) => e instanceof ErroArquivo && e.code === 'conteudo', caso);
    assert.deepEqual(book.sheets.map((s) => s.name), ['Antes'], caso);
  }
});

test('a shared string or a style the file does not have leaves that cell empty or unstyled, named in one warning', async () => {
  const semTabela = { ...PARTES, 'xl/sharedStrings.xml': null };
  for (const [caso, linhas, partes, conteudos, estilos, aviso] of [
    ['a string index past the table, beside good cells', '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>7</v></c><c r="C1"><v>5</v></c></row>', PARTES,
      { '0,0': 'Comarca', '0,2': 5 }, {}, 'células que apontam para textos que o arquivo não tem foram abertas vazias (planilha “Plan”: B1)'],
    ['a negative and a non-numeric index, in a part out of order', '<row r="2"><c r="A2" t="s"><v>-1</v></c></row><row r="1"><c r="A1" t="s"><v>x</v></c><c r="B1" t="s"><v>1</v></c></row>', PARTES,
      { '0,1': 'a & b <c>' }, {}, '(planilha “Plan”: A1, A2)'],
    ['a string index with no table at all', '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>2</v></c></row>', semTabela,
      { '0,1': 2 }, {}, 'foram abertas vazias (planilha “Plan”: A1)'],
    ['a style past the styles keeps the value', '<row r="1"><c r="A1" s="2"><v>1</v></c><c r="B1" s="40"><v>2</v></c><c r="C1" s="40" t="s"><v>9</v></c></row>', PARTES,
      { '0,0': 1, '0,1': 2 }, { '0,0': { b: true } }, 'foram abertas vazias (planilha “Plan”: C1); e células que apontam para formatos que o arquivo não tem ficaram sem formatação, com o valor mantido (planilha “Plan”: B1, C1)'],
    ['past the first few cells, the rest are counted', [...Array(12)].map((_, i) => `<row r="${i + 1}"><c r="A${i + 1}" t="s"><v>${50 + i}</v></c></row>`).join(''), PARTES,
      {}, {}, '(planilha “Plan”: A1, A2, A3, A4, A5, A6, A7, A8 e mais 4)'],
  ]) {
    const bytes = await pacote({ folha: `<sheetData>${linhas}</sheetData>`, partes });
    const book = new BookModel();
    const { avisos } = await readXlsx(book, bytes);
    const s = book.sheets[0];
    assert.deepEqual(Object.fromEntries(book.hf.getSheetCells(s.id).map(([r, c, v]) => [`${r},${c}`, v])), conteudos, caso);
    assert.deepEqual(Object.fromEntries([...s.cells].map(([k, id]) => [`${Math.floor(k / 16384)},${k % 16384}`, book.style(id)])), estilos, caso);
    assert.equal(avisos.length, 1, caso);
    assert.match(avisos[0], /^A pasta de trabalho tem partes danificadas: /, caso);
    assert.ok(avisos[0].includes(aviso), `${caso}: ${avisos[0]}`);
  }
});

test('cells handed out one by one are the cells of the whole part, and a part out of order says so', () => {
  const sst = { getString: (i) => ['Comarca', 'a & b', { richText: [{ text: 'Ri' }, { text: 'co ' }] }][i] };
  const estilos = [null, { numFmt: 'dd/mm/yyyy' }, { font: { bold: true } }, { numFmt: '"d"0.00' }];
  const contexto = { sharedStrings: sst, estilo: (id) => estilos[id] ?? null, data1904: false, vinculos: new Map([['A9', 'https://www.tjsp.jus.br/'], ['B9', 'https://www.tjsp.jus.br/']]) };
  const campos = (r, c) => JSON.stringify([r, c.col, c.row, c.type, c.value, c.formula, c.result, c.style]);
  for (const [caso, linhas] of CASOS) {
    const inteiras = lerDadosDaFolha(linhas, contexto).flatMap((l) => [`linha ${l.number} ${l.height} ${l.hidden}`, ...l.cells.map((c) => campos(l.number, c))]);
    const uma = [];
    const foi = percorrerDadosDaFolha(linhas, contexto, {
      linha: (n, altura, oculta) => uma.push(`linha ${n} ${altura} ${oculta}`),
      celula: (r, c) => uma.push(campos(r, c)),
    });
    if (caso.startsWith('rows and cells out of order')) assert.equal(foi, false, caso);
    else {
      assert.equal(foi, true, caso);
      assert.deepEqual(uma, inteiras, caso);
    }
  }
});
