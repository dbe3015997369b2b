// The conversion tools' pure parts in Node: the image fit on a sheet, the
// signature's corner, and the .docx text and package.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cantoAssinatura, encaixarImagem, escaparXml, partesDocx } from './ferramentas-conversao.js';

test('imagem na folha: deitada vira paisagem, cabe na margem, centrada; pequena é ampliada', () => {
  const e = encaixarImagem(4000, 3000, [595.28, 841.89], 20);
  assert.deepEqual(e.pagina, [841.89, 595.28]);
  assert.ok(Math.abs(e.altura - 555.28) < 1e-6 && Math.abs(e.y - 20) < 1e-6);
  assert.ok(Math.abs(e.x - (841.89 - e.largura) / 2) < 1e-6 && e.x >= 20);
  const p = encaixarImagem(100, 200, [612, 792], 0);
  assert.deepEqual(p.pagina, [612, 792]);
  assert.equal(p.largura, 396);
  assert.equal(p.altura, 792);
});

test('canto da assinatura: as quatro posições com margem de 36 pt', () => {
  const tabela = [
    ['inf-dir', { x: 600 - 100 - 36, y: 36 }],
    ['inf-cen', { x: 250, y: 36 }],
    ['inf-esq', { x: 36, y: 36 }],
    ['sup-dir', { x: 464, y: 800 - 50 - 36 }],
  ];
  for (const [pos, esperado] of tabela) assert.deepEqual(cantoAssinatura(pos, 600, 800, 100, 50), esperado, pos);
});

test('texto do Word: especiais do XML escapados e caracteres de controle removidos', () => {
  assert.equal(escaparXml('A & B <c> "d" \'e\'\u0000\u0007\u000B\u000C\u001F\tfim\n'), 'A &amp; B &lt;c&gt; &quot;d&quot; &apos;e&apos;\tfim\n');
  const [[tipos], [rels], [nome, doc]] = partesDocx(['um & dois']);
  assert.deepEqual([tipos, rels, nome], ['[Content_Types].xml', '_rels/.rels', 'word/document.xml']);
  assert.match(doc, /^<\?xml version="1.0" encoding="UTF-8" standalone="yes"\?>/);
  assert.match(doc, /<w:p><w:r><w:t xml:space="preserve">um &amp; dois<\/w:t><\/w:r><\/w:p>/);
  assert.match(doc, /<w:pgSz w:w="11906" w:h="16838"\/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134"/);
});
