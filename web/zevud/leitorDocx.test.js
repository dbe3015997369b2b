import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import JSZip from 'jszip';
import { DOMParser } from '@xmldom/xmldom';
import { importDocx, ErroDocx, MENSAGENS_DOCX } from './leitorDocx.js';
import { formatarNumero } from './numeracao.js';
import { NS, NS_RELACOES, atributos, pacote, casosHostis } from './fixtures/hostis.js';
import { AVISOS_OMITIDOS } from './docx/omitidos.js';

const FIXTURES = new URL('./fixtures/docx/', import.meta.url);
const ler = (nome, opcoes = {}) => importDocx(readFileSync(new URL(nome, FIXTURES)), { DOMParser, ...opcoes });

// ---- helpers over the snapshot ----

function textoDe(no) {
  if (no.type === 'text') return no.text;
  if (no.type === 'hardBreak') return '\n';
  if (no.type === 'pageField') return no.attrs.kind === 'total' ? '{total}' : '{página}';
  return (no.content ?? []).map(textoDe).join('');
}

const TIPO_FORMATO = { 1: 0, a: 4, A: 3, i: 2, I: 1 };

/** Lines as a plain-text rendering shows them: list items with their labels. */
function linhas(blocos) {
  const saida = [];
  for (const b of blocos) {
    if (b.type === 'orderedList' || b.type === 'bulletList') {
      b.content.forEach((item, i) => {
        const rotulo = b.type === 'bulletList' ? '•' : `${formatarNumero(b.attrs.start + i, TIPO_FORMATO[b.attrs.type ?? '1'])}.`;
        const [primeiro, ...resto] = item.content;
        saida.push(`${rotulo} ${textoDe(primeiro)}`);
        saida.push(...linhas(resto));
      });
    } else if (b.type === 'table') {
      for (const linha of b.content) for (const celula of linha.content) saida.push(...linhas(celula.content));
    } else if (b.type === 'paragraph' || b.type === 'heading') {
      saida.push(textoDe(b));
    } else {
      saida.push(`[${b.type}]`);
    }
  }
  return saida;
}

function todos(blocos, tipo, saida = []) {
  for (const b of blocos ?? []) {
    if (b.type === tipo) saida.push(b);
    todos(b.content, tipo, saida);
  }
  return saida;
}

const normalizar = (l) => l.trim().replace(/^[•◦▪■]\s*/, '• ').replace(/\s+/g, ' ');
const marcasDe = (no) => (no.marks ?? []).map((m) => (m.attrs ? `${m.type}:${JSON.stringify(m.attrs)}` : m.type));
const tabelaForma = (t) => t.content.map((r) => r.content.map((c) => `${c.attrs.colspan}x${c.attrs.rowspan}`).join(' '));

// ---- fixtures made by LibreOffice and python3-docx ----

test('listas: rótulos e textos iguais aos que o LibreOffice mostra', async () => {
  for (const nome of ['lo-listas', 'py-listas']) {
    const { doc } = await ler(`${nome}.docx`);
    const esperado = readFileSync(new URL(`${nome}.txt`, FIXTURES), 'utf8').replace(/^\uFEFF/, '').split(/\r?\n/).filter((l) => l.trim());
    assert.deepEqual(linhas(doc.content).map(normalizar), esperado.map(normalizar), nome);
  }
});

test('listas: níveis simples viram listas, os demais viram texto com um aviso', async () => {
  const { doc, warnings } = await ler('lo-listas.docx');
  const ordenadas = todos(doc.content, 'orderedList').map((l) => [l.attrs.type, l.attrs.start]);
  assert.deepEqual(ordenadas, [['1', 1], ['a', 1], ['i', 1], ['1', 7], ['1', 8]]);
  assert.equal(todos(doc.content, 'bulletList').length, 2);
  assert.deepEqual(warnings, [MENSAGENS_AVISO.numeracao]);
  const alinea = doc.content.find((b) => textoDe(b).startsWith('a) '));
  assert.equal(alinea.type, 'paragraph');
});

const AVISO_NUMERACAO = 'A numeração com formato próprio (como “a)”, “2.1.” ou “Cláusula 1ª”) foi mantida como texto, com os mesmos números do Word: ao incluir ou apagar um item, ela não se renumera sozinha';
const AVISO_OCULTO = 'Texto oculto do documento foi removido: ele não aparece e não será salvo';
const MENSAGENS_AVISO = { numeracao: AVISO_NUMERACAO };

test('página, tabelas e cabeçalhos escritos pelo LibreOffice', async () => {
  const { doc, page, hf, warnings } = await ler('lo-pagina.docx');
  assert.deepEqual(page, { size: 'carta', landscape: true, margin: 'custom', top: 1.5, bottom: 2, left: 3, right: 2.5 });
  const tabelas = todos(doc.content, 'table');
  assert.deepEqual(tabelas.map(tabelaForma), [['2x1 1x2', '1x1 1x1'], ['1x1 1x1'], ['1x1 1x1']]);
  assert.deepEqual(tabelas.map((t) => t.attrs.borders), ['all', 'none', 'custom']);
  assert.equal(tabelas[0].content[0].content[0].attrs.shade, '#FFFF00');
  assert.deepEqual(tabelas[2].content[0].content.map((c) => c.attrs.border), [{ b: [12, 'FF0000'] }, { b: [12, 'FF0000'] }]);
  assert.equal(hf.diffFirst, true);
  assert.deepEqual(linhas(hf.header), ['Escritório Modelo']);
  assert.deepEqual(linhas(hf.footer), ['Página {página} de {total}']);
  assert.deepEqual(linhas(hf.firstHeader), ['Capa do processo']);
  assert.deepEqual(linhas(hf.firstFooter), ['Rodapé da capa']);
  assert.deepEqual(warnings, []);
});

test('estilos, marcas, campos, links e revisões (python-docx)', async () => {
  const { doc, page } = await ler('py-estilos.docx');
  // the first section (ofício) wins over the last one (A4)
  assert.equal(page.size, 'oficio');
  const b = doc.content;
  assert.deepEqual(b.slice(0, 5).map((x) => [x.type, x.attrs.level ?? x.attrs.pStyle ?? null]),
    [['paragraph', 'title'], ['heading', 1], ['heading', 2], ['heading', 3], ['paragraph', 'quote']]);

  const runs = Object.fromEntries(b[5].content.map((r) => [r.text.trim(), marcasDe(r).filter((m) => !m.startsWith('textStyle'))]));
  assert.deepEqual(runs, {
    negrito: ['bold'], 'itálico': ['italic'], sublinhado: ['underline'], tachado: ['strike'], vermelho: [],
    'Times 14': [], marcado: ['highlight:{"color":"#FFFF00"}'], alto: ['superscript'], baixo: ['subscript'],
    'VERSAL fonte estranha': [],
  });
  const estilo = (texto) => b[5].content.find((r) => r.text.trim() === texto).marks.find((m) => m.type === 'textStyle').attrs;
  assert.equal(estilo('vermelho').color, '#C00000');
  assert.deepEqual(estilo('Times 14'), { fontFamily: 'Times New Roman', fontSize: '14pt' });
  // a font name that carries CSS never reaches a style
  assert.equal(estilo('VERSAL fonte estranha').fontFamily, b[5].attrs.markFont);
  assert.doesNotMatch(JSON.stringify(doc), /background:url/);

  const porTexto = (inicio) => b.find((x) => textoDe(x).startsWith(inicio));
  // w:sym of Wingdings and Symbol: their Unicode twins
  assert.equal(textoDe(porTexto('Símbolos')), 'Símbolos: ✓±');
  const links = porTexto('Links').content.map((r) => [r.text, r.marks.find((m) => m.type === 'link')?.attrs.href ?? null]);
  assert.deepEqual(links, [
    ['Links: ', null], ['site do tribunal', 'https://www.exemplo.com.br/processo'],
    [' e link perigoso e ', null], ['contato', 'mailto:contato@exemplo.com.br'],
  ]);
  assert.equal(textoDe(porTexto('Página no corpo')), 'Página no corpo: 1');
  assert.equal(textoDe(porTexto('Revisão')), 'Revisão: inserido');

  const formatado = porTexto('Parágrafo formatado').attrs;
  assert.deepEqual(
    { ...formatado, markFont: undefined },
    { textAlign: 'justify', indentLeftCm: 1, indentFirstCm: -0.5, spaceBefore: 6, spaceAfter: 12, lineHeight: 1.5, pborder: { t: [12, '1F3763', 4] }, markFont: undefined },
  );
  assert.equal(porTexto('Linha exata').attrs.lineHeight, '14pt');
  assert.deepEqual([porTexto('Contextual um').attrs.spaceAfter, porTexto('Contextual dois').attrs.spaceBefore], [0, 0]);

  const fim = linhas(b.slice(b.indexOf(porTexto('Antes da quebra'))));
  assert.deepEqual(fim, ['Antes da quebra', '[pageBreak]', 'depois da quebra', '', '[pageBreak]', 'Segunda seção']);
});

test('tabelas: mesclagens, sombreamento, tabela aninhada e bordas do estilo (python-docx)', async () => {
  const { doc } = await ler('py-tabelas.docx');
  const [grade, interna, simples] = todos(doc.content, 'table');
  assert.deepEqual(tabelaForma(grade), ['2x1 1x1', '1x1 1x1 1x2', '1x1 1x1']);
  assert.deepEqual(grade.content[0].content[0].attrs.colwidth, [192, 192]);
  assert.deepEqual([grade.content[1].content[0].attrs.shade, grade.content[1].content[0].attrs.valign], ['#D9E2F3', 'middle']);
  assert.deepEqual(linhas(grade.content[2].content[0].content), ['A3', 'interna 1', 'interna 2', '']);
  assert.deepEqual([grade.attrs.borders, interna.attrs.borders, simples.attrs.borders], ['all', 'none', 'none']);
});

test('imagens e caixas de texto no corpo (python-docx)', async () => {
  const { doc, warnings } = await ler('py-imagens.docx');
  const imagens = todos(doc.content, 'image').map((i) => [i.attrs.src.slice(0, 22), i.attrs.width, i.attrs.height, i.attrs.align]);
  assert.deepEqual(imagens, [
    ['data:image/png;base64,', 151, 76, 'center'],
    // 40 cm wide: scaled down to the text column, keeping the aspect ratio
    ['data:image/png;base64,', 576, 288, null],
  ]);
  assert.deepEqual(linhas(doc.content).slice(-3), ['Antes da caixa ', 'Texto na caixa', ' depois da caixa']);
  assert.deepEqual(warnings, [
    'Imagem .tiff não suportada foi ignorada',
    'Caixas de texto foram convertidas em parágrafos comuns (o texto foi mantido, mas a posição original não)',
  ]);
});

test('cabeçalhos e rodapés: timbrado, primeira página, tabulações e campos (python-docx)', async () => {
  const { hf, warnings } = await ler('py-cabecalhos.docx');
  assert.equal(hf.diffFirst, true);
  assert.deepEqual(hf.bg.map((c) => [c.fit, c.pages, c.src.slice(0, 22)]), [['fill', 'rest', 'data:image/png;base64,']]);
  assert.deepEqual(linhas(hf.header), ['Escritório Modelo Advogados', '[image]', 'OAB/SP 123.456']);
  // the unsupported picture leaves a blue placeholder of its size
  const lugar = hf.header[1].attrs;
  assert.match(lugar.src, /^data:image\/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB/);
  assert.deepEqual([lugar.width, lugar.height], [38, 19]);
  const [tabela] = hf.footer;
  assert.equal(tabela.attrs.borders, 'none');
  const celulas = tabela.content[0].content;
  assert.deepEqual(celulas.map((c) => c.attrs.colwidth[0]), [224, 176, 176]);
  assert.deepEqual(celulas.map((c) => c.content[0].attrs.textAlign ?? 'left'), ['left', 'center', 'right']);
  assert.deepEqual(celulas.map((c) => textoDe(c)), ['Processo nº 0001234-56.2024', 'Confidencial', 'Página {página} de {total}']);
  assert.deepEqual(linhas(hf.firstHeader), ['Capa']);
  assert.deepEqual(hf.firstFooter, []);
  assert.deepEqual(warnings, [
    'Uma imagem .emf no cabeçalho ou rodapé não é suportada: ficou um espaço vazio no lugar (salve a logomarca como PNG ou JPG e insira de novo)',
    'Caixas de texto no cabeçalho ou rodapé foram convertidas em parágrafos comuns (o texto foi mantido, mas a posição original não): confira o cabeçalho',
  ]);
});

test('notas, comentários, revisões e páginas pares são avisados; títulos sem rótulo não viram lista (LibreOffice)', async () => {
  const { doc, hf, warnings } = await ler('lo-omitidos.docx');
  assert.deepEqual(linhas(doc.content), [
    'Dos fatos', 'Conforme a jurisprudência e a doutrina, o pedido procede.', 'Do prazo', 'O prazo é de quinze dias.', 'Segundo comentário no fim.',
  ]);
  // LibreOffice numbers every heading with an outline level of format "none"
  assert.deepEqual(doc.content.map((b) => b.attrs.level ?? b.type), [1, 'paragraph', 2, 'paragraph', 'paragraph']);
  assert.deepEqual(linhas(hf.header), ['Cabeçalho das páginas ímpares']);
  assert.deepEqual(warnings, [
    AVISOS_OMITIDOS.paginasPares,
    'O documento tem 2 notas de rodapé, que não foram abertas (este editor não tem notas de rodapé): ao salvar o documento por aqui, elas se perdem',
    'O documento tem 1 nota de fim, que não foi aberta (este editor não tem notas de fim): ao salvar o documento por aqui, ela se perde',
    'O documento tem 2 comentários, que não foram abertos (este editor não tem comentários): ao salvar o documento por aqui, eles se perdem',
    'As alterações controladas do documento foram aceitas ao abrir (1 inserção e 1 exclusão): o texto aparece como ficaria depois de aceitá-las, sem as marcas de revisão',
  ]);
});

test('duas seções, cada uma com cabeçalho e rodapé: os da primeira ficam, os da segunda são avisados (LibreOffice)', async () => {
  const { doc, hf, warnings } = await ler('lo-secoes.docx');
  assert.deepEqual(linhas(doc.content), [
    'Excelentíssimo Senhor Doutor Juiz de Direito da Vara Cível.', 'Termos em que pede deferimento.', '[pageBreak]', 'PROCURAÇÃO AD JUDICIA', 'Outorgante: Maria da Silva.',
  ]);
  assert.deepEqual(linhas(hf.header), ['Silva & Associados — Petição inicial']);
  assert.deepEqual(linhas(hf.footer), ['Rua do Ouvidor, 50 — Rio de Janeiro']);
  assert.deepEqual(warnings, [
    'O cabeçalho e o rodapé da seção 2 não foram mantidos: este editor tem um só cabeçalho e um só rodapé, e todas as páginas usam os da primeira seção',
  ]);
});

test('controles de conteúdo, lacunas da grade, conteúdo alternativo, objetos e símbolos (python-docx)', async () => {
  const { doc, warnings } = await ler('py-controles.docx');
  const [partes, grade] = todos(doc.content, 'table');
  // rows of a repeating section and a cell inside a content control are all there
  assert.deepEqual(partes.content.map((r) => r.content.map(textoDe)), [['Nome', 'Papel'], ['Maria Souza', 'Autora'], ['José Lima', 'Réu']]);
  assert.ok(linhas(doc.content).includes('Parágrafo dentro de XML próprio'));
  // w:gridBefore and w:gridAfter leave empty cells, so that B2 stays under B1 and C1 spans two rows
  assert.deepEqual(tabelaForma(grade), ['1x1 1x1 1x2', '1x1 1x1', '1x1 1x1 1x1']);
  assert.deepEqual(grade.content.map((r) => r.content.map(textoDe)), [['A1', 'B1', 'C1'], ['', 'B2'], ['A3', 'B3', '']]);
  assert.deepEqual([grade.content[1].content[0].attrs.border, grade.content[2].content[2].attrs.border], [undefined, undefined]);

  const porTexto = (inicio) => doc.content.find((x) => textoDe(x).startsWith(inicio));
  assert.equal(textoDe(porTexto('Alternativas')), 'Alternativas: reserva e ⚖');
  const objeto = doc.content[doc.content.indexOf(porTexto('Planilha incorporada')) + 1];
  assert.deepEqual([objeto.type, objeto.attrs.width, objeto.attrs.height], ['image', 96, 72]);

  const simbolos = porTexto('Marcado');
  assert.equal(textoDe(simbolos), 'Marcado: ☑ sim ☐ não ☒ αβγ ☑ ☑ \uf0e0');
  // a character without a Unicode twin keeps its symbol font; the others lose it
  const fontes = simbolos.content.map((r) => r.marks?.find((m) => m.type === 'textStyle')?.attrs.fontFamily ?? null);
  assert.deepEqual(fontes, ['Cambria', null, 'Wingdings']);
  assert.deepEqual(todos(doc.content, 'bulletList').map((l) => l.attrs.listStyle), ['circle', 'square']);
  assert.deepEqual(warnings, [AVISOS_OMITIDOS.objetoImagem, AVISOS_OMITIDOS.equacoes]);
});

// ---- tiny packages built here, for cases the tools do not write ----

const lerPacote = async (opcoes, extra = {}) => importDocx(pacote(opcoes), { DOMParser, ...extra });

test('tamanho e margens da página', async () => {
  const casos = [
    ['<w:pgSz w:w="12240" w:h="15840"/>', { size: 'carta', landscape: false }],
    ['<w:pgSz w:w="15840" w:h="12240"/>', { size: 'carta', landscape: true }],
    ['<w:pgSz w:w="11000" w:h="16000"/>', { size: 'custom', landscape: false, customW: 733, customH: 1067 }],
    ['<w:pgMar w:top="-1134" w:bottom="0" w:left="1701" w:right="567"/>', { top: 2, bottom: 2.54, left: 3, right: 1, margin: 'custom' }],
  ];
  for (const [sect, esperado] of casos) {
    const { page } = await lerPacote({ corpo: `<w:p/><w:sectPr>${sect}</w:sectPr>` });
    for (const [k, v] of Object.entries(esperado)) assert.equal(page[k], v, `${sect} ${k}`);
  }
});

test('parágrafo sem w:pStyle segue o estilo de parágrafo padrão do arquivo', async () => {
  // Word leaves w:pStyle out for "Normal" paragraphs; an office that set Normal to Arial 12 expects Arial 12.
  const estilos = `<w:styles ${NS}><w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>
    <w:pPr><w:spacing w:after="240" w:line="360" w:lineRule="auto"/><w:jc w:val="both"/></w:pPr>
    <w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial"/><w:sz w:val="24"/></w:rPr></w:style></w:styles>`;
  const { doc } = await lerPacote({ corpo: '<w:p><w:r><w:t>Excelentíssimo</w:t></w:r></w:p>', partes: { 'word/styles.xml': estilos } });
  const [p] = doc.content;
  assert.deepEqual(p.attrs, { textAlign: 'justify', spaceBefore: 0, spaceAfter: 12, lineHeight: 1.5, markFont: 'Arial', markSize: 12 });
  assert.deepEqual(marcasDe(p.content[0]), ['textStyle:{"fontFamily":"Arial","fontSize":"12pt"}']);
});

test('corpo só com quebra de página final vira um parágrafo vazio', async () => {
  const { doc } = await lerPacote({ corpo: '<w:p><w:r><w:br w:type="page"/></w:r></w:p>' });
  assert.deepEqual(doc.content, [{ type: 'paragraph' }]);
});

test('cores e alvos de link vindos do arquivo são validados', async () => {
  const corpo = `<w:p><w:pPr><w:shd w:fill="red;x:y"/></w:pPr>
    <w:r><w:rPr><w:color w:val="FF0000;background:url(x)"/><w:shd w:fill="00FF00"/></w:rPr><w:t>a</w:t></w:r>
    <w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>HYPERLINK "javascript:alert(1)"</w:instrText></w:r>
    <w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>b</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>
    <w:hyperlink r:id="rId9"><w:r><w:t>c</w:t></w:r></w:hyperlink></w:p>`;
  const rels = `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
    <Relationship Id="rId9" Type="hyperlink" Target="file:///etc/passwd" TargetMode="External"/></Relationships>`;
  const { doc } = await lerPacote({ corpo, partes: { 'word/_rels/document.xml.rels': rels } });
  const [p] = doc.content;
  assert.equal(p.attrs.shade, undefined);
  assert.deepEqual(p.content.map((r) => [r.text, marcasDe(r).join(' ')]), [
    ['a', 'textStyle:{"fontSize":"10pt"} highlight:{"color":"#00FF00"}'],
    ['bc', 'textStyle:{"fontSize":"10pt"}'],
  ]);
});

const NUMERACAO_SEM_ROTULO = `<w:numbering ${NS}>
  <w:abstractNum w:abstractNumId="0">
    <w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="none"/><w:suff w:val="nothing"/><w:lvlText w:val=""/></w:lvl>
    <w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="none"/><w:lvlText w:val="%2"/></w:lvl>
    <w:lvl w:ilvl="2"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%3)"/></w:lvl></w:abstractNum>
  <w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>`;
const numerado = (nivel, texto) => `<w:p><w:pPr><w:numPr><w:ilvl w:val="${nivel}"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>${texto}</w:t></w:r></w:p>`;
const RELS_PARES = `<Relationships ${NS_RELACOES}><Relationship Id="rIdP" Type="header" Target="par.xml"/><Relationship Id="rIdT" Type="aFChunk" Target="trecho.htm"/></Relationships>`;
const SECAO_PARES = '<w:sectPr><w:headerReference w:type="even" r:id="rIdP"/></w:sectPr>';
const AJUSTES_PARES = `<w:settings ${NS}><w:evenAndOddHeaders/></w:settings>`;
// Sections ending in paragraphs, then the body's last; each names header and footer parts of RELS_SECOES.
const RELS_SECOES = `<Relationships ${NS_RELACOES}>${['cabA', 'cabB', 'cabC', 'vazio', 'rodB'].map((n) => `<Relationship Id="${n}" Type="header" Target="${n}.xml"/>`).join('')}</Relationships>`;
const PARTES_SECOES = {
  'word/_rels/document.xml.rels': RELS_SECOES,
  'word/cabA.xml': `<w:hdr ${NS}><w:p><w:r><w:t>Escritório</w:t></w:r></w:p></w:hdr>`,
  'word/cabB.xml': `<w:hdr ${NS}><w:p><w:r><w:t>Anexo I</w:t></w:r></w:p></w:hdr>`,
  'word/cabC.xml': `<w:hdr ${NS}><w:p><w:r><w:t>Anexo II</w:t></w:r></w:p></w:hdr>`,
  'word/vazio.xml': `<w:hdr ${NS}><w:p/></w:hdr>`,
  'word/rodB.xml': `<w:ftr ${NS}><w:p><w:r><w:t>Rodapé do anexo</w:t></w:r></w:p></w:ftr>`,
};
const secao = (...refs) => `<w:sectPr>${refs.map(([tipo, id, qual = 'default']) => `<w:${tipo}Reference w:type="${qual}" r:id="${id}"/>`).join('')}</w:sectPr>`;
const secoes = (...sects) => ({
  corpo: sects.slice(0, -1).map((s, i) => `<w:p><w:pPr>${s}</w:pPr><w:r><w:t>s${i + 1}</w:t></w:r></w:p>`).join('') + sects.at(-1),
  partes: PARTES_SECOES,
});
const desenho = (conteudo) => `<w:p><w:r><w:drawing xmlns:wp="urn:wp" xmlns:a="urn:a" xmlns:wps="urn:wps"><wp:anchor><a:graphic><a:graphicData>${conteudo}</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>`;
const simbolo = (fonte, codigo) => `<w:p><w:r><w:sym w:font="${fonte}" w:char="${codigo}"/></w:r></w:p>`;

// [name, package options, lines of the body, warnings]
const CASOS_PEQUENOS = [
  ['seção seguinte sem partes próprias, com as da primeira ou com uma vazia: nada se perde, sem aviso',
    secoes(secao(['header', 'cabA']), secao(), secao(['header', 'cabA']), secao(['header', 'vazio'])),
    ['s1', '[pageBreak]', 's2', '[pageBreak]', 's3'], []],
  ['cabeçalhos de duas seções seguintes e o rodapé de uma, o mesmo cabeçalho contado uma vez por seção',
    secoes(secao(['header', 'cabA']), secao(['header', 'cabB'], ['footer', 'rodB']), secao(['header', 'cabC'], ['header', 'cabB', 'even'])),
    ['s1', '[pageBreak]', 's2'], [AVISOS_OMITIDOS.outrasSecoes([2, 3], [2])]],
  ['primeira página própria de uma seção seguinte só conta com a primeira página ligada nela',
    secoes(secao(['header', 'cabA']), secao(['header', 'cabB', 'first']), `<w:sectPr><w:headerReference w:type="first" r:id="cabC"/><w:titlePg/></w:sectPr>`),
    ['s1', '[pageBreak]', 's2'], [AVISOS_OMITIDOS.outrasSecoes([3], [])]],
  ['mil atributos num elemento ainda são lidos',
    { corpo: `<w:p ${atributos(1000)}><w:r><w:t>lido</w:t></w:r></w:p>` }, ['lido'], []],
  ['nível "none" sem rótulo: parágrafo comum, sem aviso; o nível com rótulo ainda conta',
    { corpo: numerado(0, 'Capítulo') + numerado(1, 'Seção') + numerado(2, 'item') + numerado(2, 'item'), partes: { 'word/numbering.xml': NUMERACAO_SEM_ROTULO } },
    ['Capítulo', 'Seção', '1)\titem', '2)\titem'], [AVISO_NUMERACAO]],
  ['título numerado com "%1." fica título, com o número como texto (um item de lista só guarda parágrafos)',
    { corpo: '<w:p><w:pPr><w:pStyle w:val="T1"/><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>Dos fatos</w:t></w:r></w:p>',
      partes: {
        'word/styles.xml': `<w:styles ${NS}><w:style w:type="paragraph" w:styleId="T1"><w:name w:val="heading 1"/></w:style></w:styles>`,
        'word/numbering.xml': `<w:numbering ${NS}><w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>`,
      } },
    ['1.\tDos fatos'], [AVISO_NUMERACAO]],
  ['w:sym: Wingdings e Symbol viram Unicode; o código baixo vale o mesmo; outra fonte guarda o código todo',
    { corpo: simbolo('Wingdings', 'F0FE') + simbolo('Symbol', '00B1') + simbolo('Wingdings 2', 'F052') + simbolo('Webdings', 'F021') + simbolo('Arial', '2022') + simbolo('Symbol', 'zz') },
    ['☑', '±', '☑', '\uf021', '•', ''], []],
  ['linha excluída por revisão some; conteúdo alternativo de bloco é lido pela reserva',
    { corpo: '<w:tbl><w:tr><w:tc><w:p><w:r><w:t>fica</w:t></w:r></w:p></w:tc></w:tr><w:tr><w:trPr><w:del w:id="1" w:author="A"/></w:trPr><w:tc><w:p><w:r><w:t>sai</w:t></w:r></w:p></w:tc></w:tr></w:tbl>'
      + '<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><mc:Choice Requires="w99"><w:p><w:r><w:t>novo</w:t></w:r></w:p></mc:Choice><mc:Fallback><w:p><w:r><w:t>reserva</w:t></w:r></w:p></mc:Fallback></mc:AlternateContent>' },
    ['fica', 'reserva'], [AVISOS_OMITIDOS.revisoes(['1 exclusão'])]],
  ['forma sem texto no corpo é avisada',
    { corpo: desenho('<wps:wsp/>') }, [''], [AVISOS_OMITIDOS.formasCorpo]],
  ['trecho incorporado (w:altChunk) é avisado e não lido',
    { corpo: '<w:p/><w:altChunk r:id="rIdT"/>', partes: { 'word/_rels/document.xml.rels': RELS_PARES, 'word/trecho.htm': '<!DOCTYPE html><p>x</p>' } },
    [''], [AVISOS_OMITIDOS.trechoIncorporado]],
  ['cabeçalho de páginas pares com conteúdo e ligado nos ajustes é avisado',
    { corpo: `<w:p/>${SECAO_PARES}`, partes: { 'word/_rels/document.xml.rels': RELS_PARES, 'word/par.xml': `<w:hdr ${NS}><w:p><w:r><w:t>par</w:t></w:r></w:p></w:hdr>`, 'word/settings.xml': AJUSTES_PARES } },
    [''], [AVISOS_OMITIDOS.paginasPares]],
  ['cabeçalho de páginas pares que o Word não mostra (sem w:evenAndOddHeaders) não é avisado',
    { corpo: `<w:p/>${SECAO_PARES}`, partes: { 'word/_rels/document.xml.rels': RELS_PARES, 'word/par.xml': `<w:hdr ${NS}><w:p><w:r><w:t>par</w:t></w:r></w:p></w:hdr>` } },
    [''], []],
  ['texto oculto (w:vanish) sai do texto e é avisado uma vez, por mais trechos que haja',
    { corpo: '<w:p><w:r><w:t xml:space="preserve">visível </w:t></w:r><w:r><w:rPr><w:vanish/></w:rPr><w:t>oculto</w:t></w:r></w:p>'
      + '<w:p><w:r><w:rPr><w:vanish/></w:rPr><w:t>outro</w:t></w:r><w:r><w:t>fim</w:t></w:r></w:p>' },
    ['visível ', 'fim'], [AVISO_OCULTO]],
  ['w:vanish desligado não oculta nem avisa',
    { corpo: '<w:p><w:r><w:rPr><w:vanish w:val="0"/></w:rPr><w:t>aparece</w:t></w:r></w:p>' }, ['aparece'], []],
  ['cabeçalho de páginas pares vazio não é avisado',
    { corpo: `<w:p/>${SECAO_PARES}`, partes: { 'word/_rels/document.xml.rels': RELS_PARES, 'word/par.xml': `<w:hdr ${NS}><w:p/></w:hdr>`, 'word/settings.xml': AJUSTES_PARES } },
    [''], []],
];

test('casos pequenos: o que cada um lê e avisa', async () => {
  for (const [nome, opcoes, esperado, avisos] of CASOS_PEQUENOS) {
    const { doc, warnings } = await lerPacote(opcoes);
    assert.deepEqual(linhas(doc.content), esperado, nome);
    assert.equal(todos(doc.content, 'listItem').some((i) => i.content[0].type !== 'paragraph'), false, nome);
    assert.deepEqual(warnings, avisos, nome);
  }
});

test('entradas hostis ou danificadas falham com a frase certa, em português', async () => {
  for (const [nome, bytes, limites, code, message] of casosHostis()) {
    await assert.rejects(importDocx(bytes, { DOMParser, limites }), (e) => {
      assert.ok(e instanceof ErroDocx, `${nome}: ${e}`);
      assert.deepEqual([e.code, e.message], [code, message], nome);
      return true;
    });
  }
});

test('um Blob também é aceito como arquivo', async () => {
  const { doc } = await importDocx(new Blob([pacote({ corpo: '<w:p><w:r><w:t>olá</w:t></w:r></w:p>' })]), { DOMParser });
  assert.equal(textoDe(doc.content[0]), 'olá');
});

test('o que o leitor produz é aceito pelo esquema do editor', async () => {
  const { getSchema } = await import('@tiptap/core');
  const { editorExtensions, pageBreak } = await import('./esquema.js');
  const esquema = getSchema(editorExtensions({ extras: [pageBreak] }));
  const nomes = ['lo-listas', 'lo-pagina', 'py-estilos', 'py-tabelas', 'py-listas', 'py-cabecalhos', 'py-imagens'];
  for (const nome of nomes) {
    const { doc, hf } = await ler(`${nome}.docx`);
    assert.doesNotThrow(() => esquema.nodeFromJSON(doc).check(), nome);
    for (const campo of ['header', 'footer', 'firstHeader', 'firstFooter']) {
      if (hf[campo].length === 0) continue;
      assert.doesNotThrow(() => esquema.nodeFromJSON({ type: 'doc', content: hf[campo] }).check(), `${nome} ${campo}`);
    }
  }
});

test('nome do estilo decide título e estilo de parágrafo', async () => {
  const { tipoPorEstilo } = await import('./docx/paragrafo.js');
  const casos = [
    [['heading 1'], { heading: 1 }],
    [['título 2'], { heading: 2 }],
    [['titulo5'], { heading: 3 }],
    [['heading 0'], {}],
    [['title'], { pStyle: 'title' }],
    [['citação intensa'], { pStyle: 'intense-quote' }],
    [['citação abnt'], { pStyle: 'abnt' }],
    [['petição'], { pStyle: 'peticao' }],
    [['sem espaçamento'], { pStyle: 'nospacing' }],
    // the leaf wins over what it is based on
    [['heading 1', 'meu título'], { heading: 1 }],
    [['quote', 'heading 2'], { heading: 2 }],
    [['normal'], {}],
  ];
  for (const [nomes, esperado] of casos) {
    assert.deepEqual(tipoPorEstilo(nomes.map((name) => ({ name }))), esperado, nomes.join(' > '));
  }
});

test('definição sobreposta de nível: número como texto, sem a fonte de símbolos', async () => {
  const numeracao = `<w:numbering ${NS}>
    <w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/></w:lvl></w:abstractNum>
    <w:num w:numId="1"><w:abstractNumId w:val="0"/>
      <w:lvlOverride w:ilvl="0"><w:lvl w:ilvl="0"><w:start w:val="3"/><w:numFmt w:val="upperRoman"/><w:lvlText w:val="%1)"/><w:suff w:val="space"/>
        <w:rPr><w:rFonts w:ascii="Symbol" w:hAnsi="Symbol"/><w:b/></w:rPr></w:lvl></w:lvlOverride></w:num>
    <w:num w:numId="2"><w:abstractNumId w:val="0"/></w:num></w:numbering>`;
  const item = (num, texto) => `<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="${num}"/></w:numPr><w:ind w:left="720" w:hanging="360"/></w:pPr><w:r><w:t>${texto}</w:t></w:r></w:p>`;
  const { doc, warnings } = await lerPacote({
    corpo: item(1, 'um') + item(1, 'dois') + item(2, 'três'),
    partes: { 'word/numbering.xml': numeracao },
  });
  assert.deepEqual(doc.content.map((b) => [b.type, textoDe(b), b.attrs.indentLeftCm, b.attrs.indentFirstCm]), [
    ['paragraph', 'III) um', 1.27, -0.63],
    ['paragraph', 'IV) dois', 1.27, -0.63],
    // the other numbering id continues the count of the shared definition, in its own format
    ['paragraph', '5.\ttrês', 1.27, -0.63],
  ]);
  assert.deepEqual(marcasDe(doc.content[0].content[0]), ['bold', 'textStyle:{"fontSize":"10pt"}']);
  assert.equal(warnings.length, 1);
});

const NS_DESENHO = `${NS} xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" xmlns:v="urn:schemas-microsoft-com:vml"`;
const PNG_1PX = Uint8Array.from(atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYPhfDwACggF/FjslngAAAABJRU5ErkJggg=='), (c) => c.charCodeAt(0));

async function comCabecalho(conteudo) {
  const zip = new JSZip();
  zip.file('word/document.xml', `<w:document ${NS}><w:body><w:p/><w:sectPr><w:headerReference w:type="default" r:id="rIdH"/><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>`);
  zip.file('word/_rels/document.xml.rels', `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rIdH" Type="header" Target="header1.xml"/></Relationships>`);
  zip.file('word/header1.xml', `<w:hdr ${NS_DESENHO}>${conteudo}</w:hdr>`);
  zip.file('word/_rels/header1.xml.rels', `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rIdI" Type="image" Target="media/logo.png"/></Relationships>`);
  zip.file('word/media/logo.png', PNG_1PX);
  return importDocx(await zip.generateAsync({ type: 'uint8array' }), { DOMParser });
}

test('cabeçalho: formas, WordArt, logotipo flutuante e campo simples', async () => {
  const ancorada = `<w:r><w:drawing><wp:anchor behindDoc="1"><wp:positionH relativeFrom="page"><wp:posOffset>952500</wp:posOffset></wp:positionH>
    <wp:positionV relativeFrom="page"><wp:posOffset>476250</wp:posOffset></wp:positionV><wp:extent cx="1905000" cy="952500"/><wp:wrapNone/>
    <a:graphic><a:graphicData><a:blip r:embed="rIdI"/></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>`;
  const casos = [
    ['forma sem texto', '<w:p><w:r><w:drawing><wp:anchor><a:graphic><a:graphicData><wps:wsp/></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>',
      { avisos: ['Formas no cabeçalho ou rodapé não são suportadas e foram ignoradas'], linhas: [], bg: [] }],
    ['WordArt', '<w:p><w:r><w:pict><v:shape style="position:absolute"><v:textpath string="SIGILOSO"/></v:shape></w:pict></w:r></w:p>',
      { avisos: ['Marca d’água de texto (WordArt) no cabeçalho ou rodapé não é suportada e foi ignorada'], linhas: [], bg: [] }],
    ['logotipo atrás do texto', `<w:p>${ancorada}<w:r><w:t>Advocacia</w:t></w:r></w:p>`,
      { avisos: [], linhas: ['Advocacia'], bg: [['rect', 100, 50, 200, 100, 'all']] }],
    ['campo simples de página', '<w:p><w:fldSimple w:instr=" PAGE \\* MERGEFORMAT "><w:r><w:rPr><w:b/></w:rPr><w:t>7</w:t></w:r></w:fldSimple></w:p>',
      { avisos: [], linhas: ['{página}'], bg: [] }],
  ];
  for (const [nome, conteudo, esperado] of casos) {
    const { hf, warnings } = await comCabecalho(conteudo);
    assert.deepEqual(warnings, esperado.avisos, nome);
    assert.deepEqual(linhas(hf.header), esperado.linhas, nome);
    assert.deepEqual(hf.bg.map((c) => [c.fit, c.x, c.y, c.w, c.h, c.pages]), esperado.bg, nome);
    if (nome === 'campo simples de página') assert.deepEqual(marcasDe(hf.header[0].content[0]), ['bold', 'textStyle:{"fontSize":"10pt"}']);
  }
});
