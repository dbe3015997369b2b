import { test } from 'node:test';
import assert from 'node:assert/strict';
import { getSchema } from '@tiptap/core';
import { editorExtensions, pageBreak } from './esquema.js';
import { textoDoRascunho } from './rascunho.js';

const schema = getSchema(editorExtensions({ extras: [pageBreak] }));
const p = (texto, marcas) => ({ type: 'paragraph', content: [{ type: 'text', text: texto, ...(marcas ? { marks: marcas } : {}) }] });
const no = (json) => schema.nodeFromJSON(json);
const page = { size: 'A4', top: 2.5, bottom: 2.5, left: 3, right: 2 };
const hf = { header: [p('Escritório “Silva” \\ Advogados')], footer: [], bg: [] };

/** The record as the draft held it when written whole at once. */
function inteiro(registro, doc, resto) {
  const json = doc.toJSON();
  if (resto) json.content = [...(json.content ?? []), ...(resto.toJSON() ?? [])];
  return JSON.stringify({ ...registro, file: { doc: json, page: { ...page }, hf: structuredClone(hf) } });
}

/** A table of `n` rows of three cells, one of them bold, with its column widths. */
const tabela = (n) => ({
  type: 'table',
  content: Array.from({ length: n }, (_, i) => ({
    type: 'tableRow',
    content: [
      { type: 'tableCell', attrs: { colwidth: [120] }, content: [p(`Linha ${i + 1}`)] },
      { type: 'tableCell', content: [p('juiz direito vara cível', [{ type: 'bold' }])] },
      { type: 'tableCell', content: [p(`R$ ${i + 1},00`)] },
    ],
  })),
});

test('textoDoRascunho: o mesmo texto do registro escrito de uma vez, com o resto de um documento longo', async () => {
  const blocos = [
    p('Excelentíssimo Senhor Juiz', [{ type: 'bold' }]),
    { type: 'paragraph' },
    { type: 'heading', attrs: { level: 2 }, content: [{ type: 'text', text: 'Dos fatos "e" do \u2028direito' }] },
    { type: 'table', content: [{ type: 'tableRow', content: [{ type: 'tableCell', content: [p('célula')] }] }] },
    { type: 'bulletList', content: [{ type: 'listItem', content: [p('item')] }] },
  ];
  const registro = { rid: 'r-1', title: 'Petição "inicial"', ref: { name: 'p.docx', path: '/tmp/p.docx' }, imported: true, dirty: true };
  const doc = no({ type: 'doc', content: blocos });
  const resto = no({ type: 'doc', content: [p('resto 1'), p('resto 2')] }).content;
  const casos = [
    // [what it shows, record, document, rest]
    ['documento sem resto', registro, doc, null],
    ['documento com o resto ainda à espera', registro, doc, resto],
    ['sem arquivo', { rid: '', title: 'Documento1', ref: null, imported: false, dirty: false }, no({ type: 'doc', content: [{ type: 'paragraph' }] }), null],
    ['uma tabela longa, escrita linha a linha', registro, no({ type: 'doc', content: [tabela(400)] }), null],
  ];
  for (const [nome, reg, d, r] of casos) {
    const texto = await textoDoRascunho(reg, { doc: d, resto: r, page, hf });
    assert.equal(texto, inteiro(reg, d, r), nome);
  }
});

test('textoDoRascunho: um documento longo é escrito em fatias, e o que muda entre elas fica para o próximo rascunho', async () => {
  const doc = no({ type: 'doc', content: Array.from({ length: 3000 }, (_, i) => p(`Parágrafo ${i} `.repeat(20))) });
  const paginaViva = { ...page };
  const hfVivo = structuredClone(hf);
  let cedeu = 0;
  // Each slice is held to no work at all: every block is a slice of its own.
  const texto = await textoDoRascunho({ rid: 'r' }, { doc, page: paginaViva, hf: hfVivo }, {
    fatiaMs: 0,
    ceder: async () => {
      cedeu++;
      // The user changes the page setup and the header while the draft is written.
      paginaViva.top = 9;
      hfVivo.header = [];
    },
  });
  assert.ok(cedeu >= 2999, `cedeu ${cedeu} vezes`);
  const r = JSON.parse(texto);
  assert.equal(r.file.doc.content.length, 3000);
  assert.equal(r.file.page.top, 2.5);
  assert.deepEqual(r.file.hf, hf);
});

test('textoDoRascunho: um documento que é uma tabela longa cede entre as linhas', async () => {
  const doc = no({ type: 'doc', content: [tabela(2000), { type: 'paragraph' }] });
  let cedeu = 0;
  const texto = await textoDoRascunho({}, { doc, page, hf }, { fatiaMs: 0, ceder: async () => { cedeu++; } });
  assert.ok(cedeu >= 2000, `cedeu ${cedeu} vezes`);
  assert.equal(texto, JSON.stringify({ file: { doc: doc.toJSON(), page, hf } }));
});
