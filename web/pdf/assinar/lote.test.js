// The batch dialog's texts that need no page: the type filter, the count
// line, the progress lines and the report names.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  chaveItem, filtrarItens, linhaContagem, nomeRelatorioLote, textosProgresso, tiposDoFiltro, tipoDaLista,
} from './lote.js';

const item = (nome, tamanho = 2048, caminhoRelativo) => ({ nome, tamanho, caminhoRelativo, ext: nome.split('.').pop().toLowerCase() });
const PDF = { tipo: 'pdf' };
const CMS = { tipo: 'p7s' };

test('the type filter: separators, leading "*." or ".", case; empty means all', () => {
  assert.deepEqual(tiposDoFiltro('*.PDF; docx ,.Txt'), ['pdf', 'docx', 'txt']);
  assert.deepEqual(tiposDoFiltro('  ;, '), []);
  const itens = [item('a.pdf'), item('b.DOCX'), item('c.txt')];
  assert.deepEqual(filtrarItens(itens, tiposDoFiltro('*.PDF; docx')).map((i) => i.nome), ['a.pdf', 'b.DOCX']);
  assert.equal(filtrarItens(itens, []).length, 3);
});

test('the count line in singular and plural, with and without skipped items', () => {
  const casos = [
    [[], PDF, 'Nenhum arquivo na lista.'],
    [[item('a.pdf')], PDF, '1 arquivo (2 KB): 1 para assinar.'],
    [[item('a.pdf'), item('b.docx')], PDF, '2 arquivos (4 KB): 1 para assinar, 1 ignorado (não é PDF).'],
    [[item('a.pdf'), item('b.docx'), item('c.txt')], PDF, '3 arquivos (6 KB): 1 para assinar, 2 ignorados (não é PDF).'],
    [[item('a.pdf'), item('b.docx')], CMS, '2 arquivos (4 KB): 2 para assinar.'],
  ];
  for (const [itens, perfil, esperado] of casos) assert.equal(linhaContagem(itens, perfil), esperado);
  assert.deepEqual([tipoDaLista([]), tipoDaLista([item('a.pdf')]), tipoDaLista([item('a.pdf'), item('b.txt')])], ['nenhum', 'pdf', 'misto']);
  // the same name and size in another sub-folder is another item
  assert.notEqual(chaveItem(item('a.pdf', 5, 'x/a.pdf')), chaveItem(item('a.pdf', 5, 'y/a.pdf')));
  assert.equal(chaveItem(item('a.pdf', 5)), '|a.pdf|5');
});

test('progress lines and report names', () => {
  assert.deepEqual(textosProgresso({ total: 40, concluidos: 2, assinados: 2, ignorados: 0, erros: 0, decorridoMs: 4000, restanteMs: 76_000, nomeAtual: 'a.pdf' }), {
    largura: '5%', contador: '3 de 40', atual: 'Arquivo atual: a.pdf',
    tempo: '2 assinado(s), 0 ignorado(s), 0 com erro — decorrido 4 s, faltam cerca de 1 min 16 s',
  });
  const fim = textosProgresso({ total: 3, concluidos: 3, assinados: 2, ignorados: 1, erros: 0, decorridoMs: 3_700_000, restanteMs: 0, nomeAtual: '' });
  assert.deepEqual(fim, { largura: '100%', contador: '3 de 3', atual: '', tempo: '2 assinado(s), 1 ignorado(s), 0 com erro — decorrido 1 h 1 min' });
  assert.equal(textosProgresso({ total: 0, concluidos: 0 }).largura, '0%');
  assert.equal(nomeRelatorioLote(new Date(2026, 11, 15, 9, 5), 'csv'), 'Relatorio_do_lote_2026-12-15_09h05.csv');
});
