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
