import { test } from 'node:test';
import assert from 'node:assert/strict';
import { lerTextosPartilhados } from './textosPartilhados.js';

const tabela = (itens) => `<?xml version="1.0" encoding="UTF-8"?>\n<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="9" uniqueCount="9">${itens}</sst>`;

test('each item gives its plain text as an XML reader and the format read it', () => {
  const casos = [
    ['texto simples', '<si><t>Ação de cobrança</t></si>', 'Ação de cobrança'],
    ['espaços preservados', '<si><t xml:space="preserve">  dois  </t></si>', '  dois  '],
    ['entidades e referências', '<si><t>A &amp; B &lt;C&gt; &#231;&#x00E3;o &quot;x&quot;</t></si>', 'A & B <C> ção "x"'],
    ['CDATA como escrito', '<si><t><![CDATA[a &amp; <b>]]> e &amp;</t></si>', 'a &amp; <b> e &'],
    ['fim de linha CRLF vira LF', '<si><t>linha 1\r\nlinha 2\rlinha 3</t></si>', 'linha 1\nlinha 2\nlinha 3'],
    ['escape _xHHHH_, hex in either case', '<si><t>a_x000D_b_x0009_c _x00e9_</t></si>', 'a\rb\tc é'],
    ['escape of a literal escape', '<si><t>_x005F_x000a_ e _x005f_x000D_</t></si>', '_x000a_ e _x000D_'],
    ['CR by reference stays CR', '<si><t>a&#13;b&#13;&#10;c\r\nd</t></si>', 'a\rb\r\nc\nd'],
    ['">" inside a quoted attribute', `<si><t b='>fantasma' xml:space="preserve">B</t></si>`, 'B'],
    ['trechos ricos unidos', '<si><r><rPr><b/><sz val="11"/></rPr><t>Negrito</t></r><r><t xml:space="preserve"> e comum</t></r></si>', 'Negrito e comum'],
    ['guia fonético fora', '<si><t>東京</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh><phoneticPr fontId="1"/></si>', '東京'],
    ['item vazio', '<si/>', ''],
    ['texto vazio', '<si><t/></si>', ''],
  ];
  const t = lerTextosPartilhados(tabela(casos.map(([, xml]) => xml).join('\n')));
  // Each text is made when first asked for: asked in any order, and again, it is the same.
  for (const i of [...casos.keys()].reverse()) assert.equal(t.getString(i), casos[i][2], casos[i][0]);
  casos.forEach(([nome, , esperado], i) => assert.equal(t.getString(i), esperado, nome));
  for (const fora of [casos.length, -1, 1.5]) assert.equal(t.getString(fora), undefined, `past the table: ${fora}`);
});

test('a table cut short keeps the items that closed', () => {
  const t = lerTextosPartilhados(tabela('<si><t>um</t></si><si><t>dois</t></si><si><t>trê'));
  assert.deepEqual([0, 1, 2].map((i) => t.getString(i)), ['um', 'dois', undefined]);
});
