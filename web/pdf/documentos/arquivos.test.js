import { test } from 'node:test';
import assert from 'node:assert/strict';
import { escolherSolto, nomeCopia, tipoArquivo } from './arquivos.js';

const PDF = new TextEncoder().encode('%PDF-1.7\n');
const DOCX = new Uint8Array([0x50, 0x4b, 3, 4]);

test('o que é cada arquivo', () => {
  const casos = [
    ['nome .pdf', 'a.pdf', DOCX, {}, 'pdf'],
    ['.PDF em maiúsculas mesmo sem ser PDF (o visualizador diz o erro)', 'A.PDF', DOCX, {}, 'pdf'],
    ['.txt que começa com %PDF-', 'nota.txt', PDF, {}, 'pdf'],
    ['bytes começando com %PDF- num ArrayBuffer', 'x', PDF.buffer, {}, 'pdf'],
    ['.docx', 'a.docx', DOCX, {}, 'recusar'],
    ['vazio', 'a', new Uint8Array(0), {}, 'recusar'],
    ['.P7M com a conferência disponível', 'A.P7M', DOCX, { conferir: true }, 'conferir'],
    ['.p7s sem a conferência', 'a.p7s', DOCX, {}, 'recusar'],
  ];
  for (const [nome, arquivo, bytes, opcoes, esperado] of casos) assert.equal(tipoArquivo(arquivo, bytes, opcoes), esperado, nome);
});

test('nome sugerido da cópia', () => {
  assert.equal(nomeCopia('Contrato.PDF'), 'Contrato (cópia).pdf');
  assert.equal(nomeCopia('ata.pdf.pdf'), 'ata.pdf (cópia).pdf');
  assert.equal(nomeCopia('sem-extensao'), 'sem-extensao (cópia).pdf');
});

test('arquivos soltos: o primeiro PDF ou assinatura, senão o primeiro; aviso com vários PDFs', () => {
  const f = (...nomes) => nomes.map((name) => ({ name }));
  assert.deepEqual(escolherSolto(f('a.docx', 'b.pdf')), { arquivo: { name: 'b.pdf' }, varios: false });
  assert.deepEqual(escolherSolto(f('a.docx')), { arquivo: { name: 'a.docx' }, varios: false });
  assert.deepEqual(escolherSolto(f('1.pdf', '2.PDF', '3.pdf')), { arquivo: { name: '1.pdf' }, varios: true });
  assert.deepEqual(escolherSolto([]), { arquivo: null, varios: false });
});
