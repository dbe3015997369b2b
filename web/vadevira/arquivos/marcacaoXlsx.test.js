// Workbooks of fixtures/gerar-marcacao.py: formulas that carry a link,
// texts with control characters, CR and literal escapes, markup hidden in
// comments, processing instructions and CDATA, and shared-string indexes
// that are not whole numbers. Each is read by our reader as openpyxl reads
// it, saved by our writer, and openpyxl reads the save as it read the
// original.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { BookModel } from '../livro.js';
import '../funcoes/index.js';
import { readXlsx } from './lerXlsx.js';
import { writeXlsx } from './gravarXlsx.js';
import { columnLetters } from './intervalos.js';

const caminho = (nome) => fileURLToPath(new URL(`./fixtures/${nome}`, import.meta.url));
const lerComOpenpyxl = (arquivo) => JSON.parse(execFileSync('/usr/bin/python3', [caminho('ler-marcacao.py'), arquivo], { encoding: 'utf8' }));

const aspas = (t) => String(t).replaceAll('"', '""');
// A cell openpyxl reads with a link, as our model holds it: the formula or
// the text inside HYPERLINK.
function comVinculo({ v, vinculo }) {
  if (vinculo === undefined) return v;
  const dentro = typeof v === 'string' && v.startsWith('=') ? v.slice(1) : typeof v === 'number' ? String(v) : `"${aspas(v)}"`;
  return `=HYPERLINK("${aspas(vinculo)}",${dentro})`;
}

// {sheet: {A1: content}} of our book.
function conteudos(book) {
  return Object.fromEntries(book.sheets.map((s) => [s.name, Object.fromEntries(book.hf.getSheetCells(s.id).map(([r, c, v]) => [`${columnLetters(c)}${r + 1}`, v]))]));
}

const CASOS = [
  {
    arquivo: 'py-formula-vinculo.xlsx',
    conferir(book) {
      const [s] = book.sheets;
      // The formulas are calculated, the cached result shown meanwhile is the same.
      assert.deepEqual([book.value(s, 0, 0), book.value(s, 1, 0), book.value(s, 2, 0)], [7, 2, 'Tribunal']);
    },
  },
  {
    arquivo: 'py-textos-controle.xlsx',
    conferir(book) {
      const [s] = book.sheets;
      assert.deepEqual([0, 1, 2, 3].map((r) => book.value(s, r, 0)), ['antes\u0001depois', 'linha\rseguinte\ne CRLF cru', 'literal _x000a_ fica', 'ref\rfim\r\nx']);
    },
  },
  {
    arquivo: 'py-marcacao-escondida.xlsx',
    conferir(book) {
      assert.equal(book.value(book.sheets[0], 0, 2), 100, 'every row is there: none hidden in a comment, none from a processing instruction');
    },
  },
  {
    arquivo: 'py-indice-fracionario.xlsx',
    // openpyxl refuses the file ("1.5" is no index); ours opens it with the damaged cells empty.
    original: { Índices: { A1: { v: 'Cliente' }, B1: { v: 'Valor' }, B2: { v: 10 }, B3: { v: 20 }, A4: { v: 'Caio' }, B4: { v: 30 } } },
    avisos: ['A pasta de trabalho tem partes danificadas: células que apontam para textos que o arquivo não tem foram abertas vazias (planilha “Índices”: A2, A3).'],
  },
];

test('formulas with links, control characters, hidden markup and damaged indexes: read as openpyxl reads them, saved and read again by openpyxl the same', async () => {
  const pasta = mkdtempSync(join(tmpdir(), 'vadevira-marcacao-'));
  try {
    for (const caso of CASOS) {
      const { arquivo } = caso;
      const original = caso.original ?? lerComOpenpyxl(caminho(arquivo));
      const esperado = Object.fromEntries(Object.entries(original).map(([folha, celulas]) => [folha, Object.fromEntries(Object.entries(celulas).map(([ref, item]) => [ref, comVinculo(item)]))]));
      const book = new BookModel();
      const { avisos } = await readXlsx(book, readFileSync(caminho(arquivo)));
      assert.deepEqual(conteudos(book), esperado, `${arquivo}: lido`);
      assert.deepEqual(avisos, caso.avisos ?? [], `${arquivo}: avisos`);
      caso.conferir?.(book);

      const salvo = await writeXlsx(book);
      const relido = new BookModel();
      await readXlsx(relido, salvo);
      assert.deepEqual(conteudos(relido), esperado, `${arquivo}: salvo e relido por nós`);
      const nosso = join(pasta, `nosso-${arquivo}`);
      writeFileSync(nosso, salvo);
      // openpyxl reads our save as the original, a link as the HYPERLINK that holds it.
      const comoNosso = (leitura) => Object.fromEntries(Object.entries(leitura).map(([folha, celulas]) => [folha, Object.fromEntries(Object.entries(celulas).map(([ref, item]) => [ref, comVinculo(item)]))]));
      assert.deepEqual(comoNosso(lerComOpenpyxl(nosso)), comoNosso(original), `${arquivo}: nosso arquivo lido pelo openpyxl`);
    }
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
});
