import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import JSZip from 'jszip';
import '../funcoes/index.js';
import { BookModel } from '../livro.js';
import { CellError } from '../valores.js';
import { readXlsx } from './lerXlsx.js';
import { writeXlsx, operandoXlsx, CRIADOR } from './gravarXlsx.js';
import { ErroArquivo, MENSAGENS } from './erros.js';
import { livroDeProva } from './testes/livroDeProva.js';
import { columnLetters } from './intervalos.js';

const fixture = (nome) => readFileSync(new URL(`./fixtures/${nome}`, import.meta.url));
const json = (nome) => JSON.parse(fixture(nome).toString('utf8'));

// The parts of a sheet a round trip must keep, in a form two books can be compared in.
function retrato(book) {
  return book.sheets.map((s) => ({
    nome: s.name,
    oculta: s.hidden,
    aba: s.tabColor,
    congelado: s.freeze,
    grade: s.showGrid,
    conteudos: book.hf.getSheetCells(s.id),
    estilos: [...s.cells].map(([k, id]) => [k, book.style(id)]).sort((a, b) => a[0] - b[0]),
    colunas: { def: s.colW.def, tamanhos: [...s.colW.size], ocultas: [...s.colW.hid] },
    linhas: { def: s.rowH.def, tamanhos: [...s.rowH.size], ocultas: [...s.rowH.hid] },
    mesclas: s.merges,
    validacoes: s.validations,
    filtro: s.filter,
    pagina: s.print,
  }));
}

// Conditional-format operands are compared by what they mean: "1.000,5"
// comes back as "1000,5", the same number.
const regras = (book) => book.sheets.map((s) => s.condFormats.map((r) => ({ ...r, a: r.a?.replaceAll('.', ''), b: r.b?.replaceAll('.', '') })));
const nomes = (book) => Object.fromEntries(book.hf.listNamedExpressions().map((n) => [n, book.hf.getNamedExpressionFormula(n)]));

test('a written workbook reads back to the same model', async () => {
  const original = livroDeProva();
  const bytes = await writeXlsx(original);
  const lido = new BookModel();
  assert.deepEqual((await readXlsx(lido, bytes)).avisos, []);
  const [esperado, obtido] = [retrato(original), retrato(lido)];
  // Column styles are written on the cells they reach, not as such.
  assert.deepEqual(obtido, esperado);
  assert.deepEqual(regras(lido), regras(original));
  assert.deepEqual(nomes(lido), nomes(original));
  assert.equal(original.dirty, false, 'writing does not change the book');
  const zip = await JSZip.loadAsync(bytes);
  assert.match(await zip.file('docProps/core.xml').async('string'), new RegExp(`<dc:creator>${CRIADOR}</dc:creator>`));
});

test('rows hidden by the filter are written as hidden rows, without the criteria', async () => {
  const book = new BookModel();
  const s = book.addSheet('Filtrada');
  book.hf.setSheetCells(s.id, [[0, 0, 'Situação'], [1, 0, 'ativo'], [2, 0, 'baixado'], [3, 0, 'ativo']]);
  s.filter = { r1: 0, c1: 0, r2: 3, c2: 0, crit: { 0: { values: ['ativo'] } } };
  s.rowH.setFiltered(2, true);
  const lido = new BookModel();
  await readXlsx(lido, await writeXlsx(book));
  const [f] = lido.sheets;
  assert.deepEqual([0, 1, 2, 3].map((r) => f.rowH.isHidden(r)), [false, false, true, false]);
  assert.deepEqual(f.filter, { r1: 0, c1: 0, r2: 3, c2: 0, crit: {} });
});

// What openpyxl reads of a file: each sheet's auto filter, and the defined
// names of the workbook part as its parser gives them (its loaded workbook
// keeps no _xlnm._FilterDatabase).
const LER_FILTROS = `import sys, json, zipfile, openpyxl
from openpyxl.packaging.workbook import WorkbookPackage
from openpyxl.xml.functions import fromstring
wb = openpyxl.load_workbook(sys.argv[1])
parte = WorkbookPackage.from_tree(fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml')))
nomes = [[d.name, d.localSheetId, bool(d.hidden), d.attr_text] for d in parte.definedNames.definedName]
print(json.dumps({'filtros': [ws.auto_filter.ref for ws in wb.worksheets], 'nomes': nomes}))`;
const lerComOpenpyxl = (arquivo) => JSON.parse(execFileSync('/usr/bin/python3', ['-c', LER_FILTROS, arquivo], { encoding: 'utf8' }));
// Only LibreOffice with its spreadsheet part (Calc) reads an XLSX file.
const calcPresente = spawnSync('sh', ['-c', 'command -v soffice']).status === 0 && existsSync('/usr/lib/libreoffice/share/registry/calc.xcd');

test('a sheet with an auto filter carries its hidden filter range: openpyxl finds both, our reader shows no name, LibreOffice keeps the filter', async (t) => {
  const book = new BookModel();
  const [sem, com] = [book.addSheet('Resumo'), book.addSheet('Situação das partes')];
  book.hf.setSheetCells(sem.id, [[0, 0, 1]]);
  book.hf.setSheetCells(com.id, [[0, 0, 'Parte'], [0, 1, 'Situação'], [1, 0, 'Ana'], [1, 1, 'ativo'], [2, 0, 'Bruno'], [2, 1, 'baixado']]);
  book.hf.addNamedExpression('Taxa', '=0.1');
  com.filter = { r1: 0, c1: 0, r2: 2, c2: 1, crit: { 1: { values: ['ativo'] } } };
  com.rowH.setFiltered(2, true);
  const pasta = mkdtempSync(join(tmpdir(), 'vadevira-filtro-'));
  t.after(() => rmSync(pasta, { recursive: true, force: true }));
  const arquivo = join(pasta, 'filtro.xlsx');
  writeFileSync(arquivo, await writeXlsx(book));
  const esperado = {
    filtros: [null, 'A1:B3'],
    nomes: [['Taxa', null, false, '0.1'], ['_xlnm._FilterDatabase', 1, true, "'Situação das partes'!$A$1:$B$3"]],
  };
  assert.deepEqual(lerComOpenpyxl(arquivo), esperado);
  const lido = new BookModel();
  await readXlsx(lido, readFileSync(arquivo));
  assert.deepEqual(lido.hf.listNamedExpressions(), ['Taxa']);
  assert.deepEqual(lido.sheets.map((s) => lido.hf.listNamedExpressions(s.id)), [[], []]);
  assert.deepEqual(lido.sheets[1].filter, { r1: 0, c1: 0, r2: 2, c2: 1, crit: {} });
  if (!calcPresente) return t.skip('LibreOffice Calc ausente');
  execFileSync('soffice', [`-env:UserInstallation=file://${pasta}/perfil`, '--headless', '--convert-to', 'xlsx', '--outdir', join(pasta, 'lo'), arquivo], { stdio: 'ignore', timeout: 600000 });
  assert.deepEqual(lerComOpenpyxl(join(pasta, 'lo', 'filtro.xlsx')).filtros, esperado.filtros);
});

test('our file as openpyxl reads it: formulas in file form, rules with their own commas, names, hidden lines', () => {
  const { folhas, nomes: definidos } = json('nosso-openpyxl.json');
  const [resumo, orcamento, oculta] = folhas;
  assert.deepEqual(folhas.map((f) => [f.nome, f.estado]), [['Resumo', 'visible'], ['Orçamento 2024', 'visible'], ['Oculta', 'hidden']]);
  assert.equal(resumo.celulas.B1, "='Orçamento 2024'!B5");
  assert.equal(resumo.celulas.B7, '=#NULL!');
  assert.equal(orcamento.celulas.C2, '007', 'apostrophe text is written as the text');
  assert.equal(orcamento.celulas.A7, 'linha 1\nlinha 2');
  assert.equal(oculta.celulas.XFD1048576, 'canto');
  assert.deepEqual(definidos, { Taxa: '0.05', Valores: "'Orçamento 2024'!$B$2:$B$4" });
  assert.deepEqual(orcamento.condicionais, [
    ['A2:A6', 'cellIs', 'equal', ['"Custas"']],
    ['A2:A6', 'containsText', 'containsText', ['NOT(ISERROR(SEARCH("Hon""x",A2)))']],
    ['B2:B5', 'cellIs', 'between', ['1.5', '10']],
    ['B2:B5', 'cellIs', 'greaterThan', ['1000.5']],
    ['B2:B5', 'cellIs', 'lessThan', ['DATE(2024,4,1)']],
    ['B2:B5', 'duplicateValues', null, []],
  ]);
  assert.deepEqual(orcamento.validacoes, [['D2:D100', 'list', '"sim,não,talvez"'], ['E2:E1048576', 'list', "'Orçamento 2024'!$A$2:$A$5"]]);
  assert.deepEqual(orcamento.mesclas, ['A10:C11']);
  assert.equal(orcamento.congelado, 'B2');
  assert.equal(orcamento.grade, false);
  assert.equal(orcamento.aba, 'FF00B050');
  assert.deepEqual(orcamento.larguras, { A: 25, H: 8.4286 });
  assert.deepEqual(orcamento.colunasOcultas, ['H']);
  assert.deepEqual(orcamento.alturas, { 7: 30, 13: 15 });
  assert.deepEqual(orcamento.linhasOcultas, [13], 'a hidden row without cells stays hidden');
  assert.deepEqual(orcamento.pagina, ['landscape', 8, true]);
  assert.deepEqual(orcamento.areaImpressao, ['$A$1:$E$20']);
  assert.equal(orcamento.filtro, 'A1:C5');
  assert.deepEqual(orcamento.estilos.A1, ['Arial', 14, true, 'FFDDE8F5', 'General']);
  assert.deepEqual(orcamento.estilos.B5, ['Calibri', 11, true, null, '"R$"\\ #,##0.00']);
  assert.deepEqual(orcamento.estilos.D21, ['Calibri', 11, false, 'FFFFFF00', 'General'], 'an empty styled cell is written');
});

test('the values LibreOffice computes for our file are the values of our engine', () => {
  const book = livroDeProva();
  const lo = json('nosso-libreoffice.json');
  let comparadas = 0;
  book.sheets.forEach((s, i) => {
    const celulas = lo.folhas[i].celulas;
    for (const [r, c, conteudo] of book.hf.getSheetCells(s.id)) {
      if (typeof conteudo !== 'string' || conteudo[0] !== '=') continue;
      const endereco = `${columnLetters(c)}${r + 1}`;
      const nosso = book.hf.getCellValue({ sheet: s.id, row: r, col: c });
      const deles = celulas[endereco];
      if (nosso instanceof CellError) assert.equal(nosso.value, deles, endereco);
      else if (typeof nosso === 'number') assert.ok(Math.abs(nosso - deles) <= 1e-12 * Math.abs(deles), `${endereco}: ${nosso} ≠ ${deles}`);
      // LibreOffice ran under an English locale: a number joined to a text has "." there.
      else if (typeof nosso === 'string') assert.equal(nosso, deles.replace(/(\d)\.(\d)/g, '$1,$2'), endereco);
      else assert.equal(nosso, deles, endereco);
      comparadas++;
    }
  });
  assert.equal(comparadas, 10);
});

test('the committed file of our writer still reads to the workbook it was made from', async () => {
  const lido = new BookModel();
  await readXlsx(lido, fixture('nosso.xlsx'));
  assert.deepEqual(retrato(lido), retrato(livroDeProva()));
});

test('conditional-format operands: Brazilian numbers become numbers, formula commas stay', () => {
  const casos = [
    ['1,5', '1.5'],
    ['1.000,5', '1000.5'],
    ['-2', '-2'],
    ['=DATE(2024,4,1)', 'DATE(2024,4,1)'],
    ['=SE(A1>1;1;2)', 'SE(A1>1;1;2)'],
    ['Custas', '"Custas"'],
    ['a"b', '"a""b"'],
    ['1,2,3', '"1,2,3"'],
  ];
  for (const [a, esperado] of casos) assert.equal(operandoXlsx(a), esperado, a);
});

test('a failure inside ExcelJS is reported in Portuguese, never in its own words', async () => {
  class Workbook {
    addWorksheet() { throw new TypeError('Cannot read properties of undefined'); }
  }
  const book = livroDeProva();
  await assert.rejects(writeXlsx(book, { carregar: async () => ({ Workbook }) }), (e) => {
    assert.ok(e instanceof ErroArquivo);
    assert.equal(e.code, 'gravar');
    assert.equal(e.message, MENSAGENS.gravar);
    return true;
  });
});

test('a large sheet is written in slices that give the event loop turns, and reads back as it was', async () => {
  const { livroGrande } = await import('../../../bench/vadevira-arquivos/livroGrande.js');
  const book = livroGrande(20000);
  let vezes = 0;
  const bytes = await writeXlsx(book, { ceder: () => { vezes++; return new Promise((ok) => { setTimeout(ok, 0); }); } });
  assert.ok(vezes > 0, 'nenhuma vez dada à página');
  const lido = new BookModel();
  await readXlsx(lido, bytes);
  const [s, t] = [book.sheets[0], lido.sheets[0]];
  // Values, as a text that reads as a number comes back marked as text.
  const valores = (b, f) => b.hf.getSheetCells(f.id).map(([r, c]) => [r, c, b.value(f, r, c)]);
  assert.deepEqual(valores(lido, t), valores(book, s));
  for (const [r, c] of [[0, 0], [5, 3], [19999, 4]]) assert.deepEqual(lido.styleAt(t, r, c), book.styleAt(s, r, c), `${r},${c}`);
});

test('cells covered by a merge keep their own styles, and rows keep heights and hidden state without cells', async () => {
  const book = new BookModel();
  const s = book.addSheet('Mescla');
  book.hf.setSheetCells(s.id, [[0, 0, 'título'], [5, 3, 7], [6, 0, '  com espaços '], [7, 0, '=1/0'], [8, 0, 'a < b & c']]);
  const estilos = [{ b: true }, { bg: '#ff0000' }, { i: true }];
  estilos.forEach((st, r) => s.cells.set(r * 16384, book.styleId(st)));
  s.merges = [{ r1: 0, c1: 0, r2: 2, c2: 1 }];
  s.rowH.setSize(10, 40);
  s.rowH.setHidden(3, true);
  const lido = new BookModel();
  await readXlsx(lido, await writeXlsx(book));
  const t = lido.sheets[0];
  assert.deepEqual(estilos.map((_, r) => lido.styleAt(t, r, 0)), estilos);
  assert.deepEqual(lido.hf.getSheetCells(t.id), book.hf.getSheetCells(s.id));
  assert.deepEqual(t.merges, s.merges);
  assert.deepEqual([...t.rowH.size], [[10, 40]]);
  assert.ok(t.rowH.isHidden(3));
});

// The cells of a sheet part as written: reference → [type, formula, value].
function celulasDoXml(xml) {
  const out = {};
  for (const m of xml.matchAll(/<c r="([A-Z]+\d+)"([^>]*?)(?:\/>|>(.*?)<\/c>)/g)) {
    const tipo = /\bt="(\w+)"/.exec(m[2])?.[1] ?? 'n';
    const f = /<f>(.*?)<\/f>/.exec(m[3] ?? '')?.[1] ?? null;
    const v = /<v>(.*?)<\/v>/.exec(m[3] ?? '')?.[1] ?? null;
    out[m[1]] = [tipo, f, v];
  }
  return out;
}

test('no number a file cannot hold is written: NaN and ±Infinity are the error #NUM!, in values and cached results', async () => {
  const book = new BookModel();
  const s = book.addSheet('Limites');
  book.hf.setSheetCells(s.id, [
    [0, 0, NaN], [0, 1, Infinity], [0, 2, -Infinity],
    [1, 0, '=1e308*10'], [1, 1, '=-1e308-1e308'], [1, 2, '="x"&10^400'],
    [2, 0, '=SUM(A4:A5)'], [2, 1, '=A1+1'], [2, 2, 1e308],
    [3, 0, 1e308], [4, 0, 1e308],
    [5, 0, '=C3/2'], [5, 1, 5e-324], [5, 2, -0],
    // What the engine is asked for below: a formula and a plain number it
    // reports as not finite reach the writer as such.
    [6, 0, '=C3'], [6, 1, 1],
  ]);
  const { getCellValue, getCellSerialized } = book.hf;
  book.hf.getCellValue = function (p) {
    if (p.row === 6) return p.col === 0 ? Infinity : NaN;
    return getCellValue.call(this, p);
  };
  book.hf.getCellSerialized = function (p) {
    return p.row === 6 && p.col === 1 ? -Infinity : getCellSerialized.call(this, p);
  };
  s.cells.set(0, book.styleId({ fs: 14, b: true }));
  s.rowH.setSize(1, 33);
  s.colW.setSize(2, 90);
  const bytes = await writeXlsx(book);
  const zip = await JSZip.loadAsync(bytes);
  for (const [nome, parte] of Object.entries(zip.files)) {
    if (parte.dir) continue;
    assert.doesNotMatch(await parte.async('string'), /NaN|Infinity/i, nome);
  }
  const celulas = celulasDoXml(await zip.file('xl/worksheets/sheet1.xml').async('string'));
  const num = '#NUM!';
  assert.deepEqual(celulas, {
    A1: ['e', null, num], B1: ['e', null, num], C1: ['e', null, num],
    A2: ['e', '1e+308*10', num], B2: ['e', '-1e+308-1e+308', num], C2: ['e', '"x"&amp;10^400', num],
    A3: ['e', 'SUM(A4:A5)', num], B3: ['e', 'A1+1', num], C3: ['n', null, '1e+308'],
    A4: ['n', null, '1e+308'], A5: ['n', null, '1e+308'],
    A6: ['n', 'C3/2', '5e+307'], B6: ['n', null, '5e-324'], C6: ['n', null, '0'],
    A7: ['e', 'C3', num], B7: ['e', null, num],
  });
  for (const [ref, [tipo, , v]] of Object.entries(celulas)) {
    if (tipo === 'n') assert.ok(Number.isFinite(Number(v)), `${ref}: ${v}`);
  }
  const lido = new BookModel();
  await readXlsx(lido, bytes);
  const t = lido.sheets[0];
  const valor = (r, c) => { const v = lido.hf.getCellValue({ sheet: t.id, row: r, col: c }); return v instanceof CellError ? v.value : v; };
  assert.deepEqual([[0, 0], [0, 1], [1, 0], [1, 2], [2, 0], [6, 1]].map(([r, c]) => valor(r, c)), Array(6).fill(num));
  assert.deepEqual([valor(2, 2), valor(5, 0), valor(5, 1)], [1e308, 5e307, 5e-324]);
});

test('a duplicate-values rule is written as such, with its format, and reads back as one', async () => {
  const book = new BookModel();
  const s = book.addSheet('Processos');
  book.hf.setSheetCells(s.id, [[0, 0, 'a'], [1, 0, 'b'], [2, 0, 'a'], [0, 1, 5]]);
  s.condFormats = [
    { range: { r1: 0, c1: 1, r2: 2, c2: 1 }, type: 'gt', a: '3', bg: '#c6efce' },
    { range: { r1: 0, c1: 0, r2: 2, c2: 0 }, type: 'dup', bg: '#ffc7ce', fc: '#9c0006' },
  ];
  const bytes = await writeXlsx(book);
  const xml = await (await JSZip.loadAsync(bytes)).file('xl/worksheets/sheet1.xml').async('string');
  const regrasXml = xml.match(/<cfRule\b[^>]*?(\/>|>[\s\S]*?<\/cfRule>)/g);
  assert.equal(regrasXml.length, 2);
  assert.match(regrasXml[0], /type="cellIs"/);
  assert.match(regrasXml[1], /^<cfRule type="duplicateValues" dxfId="\d+" priority="2"\/>$/);
  const lido = new BookModel();
  await readXlsx(lido, bytes);
  assert.deepEqual(regras(lido), regras(book));
});

test('a contains-text rule keeps its operator and text, which other programs match by', async () => {
  const book = new BookModel();
  const s = book.addSheet('Processos');
  book.hf.setSheetCells(s.id, [[0, 0, 'Custas & "Honorários" <2024>'], [1, 0, 'Perícia']]);
  s.condFormats = [{ range: { r1: 0, c1: 0, r2: 1, c2: 0 }, type: 'contains', a: '& "Hon', bg: '#ffeb9c' }];
  const bytes = await writeXlsx(book);
  const xml = await (await JSZip.loadAsync(bytes)).file('xl/worksheets/sheet1.xml').async('string');
  assert.match(xml, /<cfRule type="containsText" dxfId="\d+" priority="1" operator="containsText" text="&amp; &quot;Hon">/);
  const lido = new BookModel();
  await readXlsx(lido, bytes);
  assert.deepEqual(regras(lido), regras(book));
});
