import { test } from 'node:test';
import assert from 'node:assert/strict';
import { headerTable, pageNumberParagraph, removePageNumbers } from './edicaoCabecalho.js';

const t = (x) => ({ type: 'text', text: x });
const pf = (kind = 'page') => ({ type: 'pageField', attrs: { kind } });
const par = (...content) => ({ type: 'paragraph', content });

test('remover números de página: some a linha do número, fica o resto do texto', () => {
  const casos = [
    ['"Página X de Y"', [par(t('Página '), pf(), t(' de '), pf('total'))], []],
    ['"pág. X / Y" em maiúsculas', [par(t('PÁG. '), pf(), t(' / '), pf('total'))], []],
    ['só o número', [par(pf())], []],
    ['"pagina - X -" sem acento', [par(t('pagina - '), pf(), t(' -'))], []],
    ['texto do escritório fica, sem o campo', [par(t('Silva Advogados — '), pf())], [par(t('Silva Advogados — '))]],
    ['parágrafo sem campo fica intacto', [par(t('Página de rosto'))], [par(t('Página de rosto'))]],
    ['título mantém o conteúdo filtrado', [{ type: 'heading', attrs: { level: 1 }, content: [t('Pág. '), pf()] }],
      [{ type: 'heading', attrs: { level: 1 }, content: [t('Pág. ')] }]],
  ];
  for (const [nome, antes, depois] of casos) {
    const hf = { header: [], footer: antes, firstHeader: [], firstFooter: [] };
    removePageNumbers(hf);
    assert.deepEqual(hf.footer, depois, nome);
  }
});

test('remover números de página limpa dentro de tabelas e nas quatro listas', () => {
  const tabela = headerTable(2, 600);
  tabela.content[0].content[1].content = [pageNumberParagraph('right', true)];
  tabela.content[0].content[0].content = [par(t('Escritório'))];
  const hf = { header: [tabela], footer: [pageNumberParagraph('center', false)], firstHeader: [par(t('Capa'))], firstFooter: [pageNumberParagraph('left', true)] };
  assert.equal(removePageNumbers(hf), true);
  assert.deepEqual(hf.footer, []);
  assert.deepEqual(hf.firstFooter, []);
  assert.deepEqual(hf.firstHeader, [par(t('Capa'))]);
  const celulas = hf.header[0].content[0].content;
  assert.deepEqual(celulas[0].content, [par(t('Escritório'))]);
  assert.deepEqual(celulas[1].content, [{ type: 'paragraph' }]);
  assert.equal(removePageNumbers(hf), false);
});

test('tabelas de leiaute: larguras somam a largura do texto', () => {
  for (const [colunas, w, larguras, alinhamentos] of [
    [2, 605, [182, 423], ['left', 'right']],
    [3, 605, [202, 202, 201], ['left', 'center', 'right']],
  ]) {
    const celulas = headerTable(colunas, w).content[0].content;
    assert.deepEqual(celulas.map((c) => c.attrs.colwidth[0]), larguras);
    assert.deepEqual(celulas.map((c) => c.content[0].attrs.textAlign), alinhamentos);
  }
});
