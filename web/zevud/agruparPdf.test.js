// The PDF importer's grouping, fed page records directly: lines, runs,
// headers and footers with page fields, body metrics, paragraph breaks,
// alignment, indents, spacing, page setup, warnings and hostile values.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  comecaItem, comecaTraco, familiaDaFonte, grupoQueVaria, linhasDaPagina, medirCorpo, montarDocumento,
} from './agruparPdf.js';

const A4 = { w: 595, h: 842 };
// An item of `str` at (x, baseline y); advance width ≈ half the size per character.
const it = (str, x, y, size = 12, extra = {}) => ({
  str, x, y, w: str.length * size * 0.5, size, bold: false, italic: false, fonte: 'Times-Roman', serif: true, mono: false, ...extra,
});
const pagina = (itens, extra = {}) => ({ ...A4, itens, imagens: 0, girados: 0, ...extra });
// Full-width body lines (left 72, right ≈ 523) from 100 pt down, 14 pt apart.
const CHEIA = 'a'.repeat(75);
const corpo = (textos, y0 = 100, passo = 14) => textos.map((t, i) => it(t, 72, y0 + i * passo));

const texto = (bloco) => (bloco.content ?? []).map((c) => (c.type === 'text' ? c.text : `[${c.type}]`)).join('');
const blocos = (r) => r.file.doc.content;
const textos = (r) => blocos(r).map(texto);

test('família da fonte: prefixo de subconjunto fora, primeira regra que casa vale', () => {
  const casos = [
    ['ABCDEF+Calibri-Bold', {}, 'Calibri'],
    ['Cambria', {}, 'Cambria'],
    ['Helvetica-Oblique', {}, 'Arial'],
    ['BAAAAA+LiberationSans', {}, 'Arial'],
    ['Liberation Sans Narrow', {}, 'Arial'],
    ['CAAAAA+LiberationSerif-Bold', {}, 'Times New Roman'],
    ['TimesNewRomanPSMT', {}, 'Times New Roman'],
    ['Consolas', {}, 'Courier New'],
    ['DejaVuSansMono', {}, 'Courier New'],
    ['Qualquer', { mono: true }, 'Courier New'],
    ['Verdana', {}, 'Verdana'],
    ['Tahoma-Bold', {}, 'Tahoma'],
    ['Georgia', {}, 'Georgia'],
    ['EBGaramond', {}, 'Garamond'],
    ['TrebuchetMS', {}, 'Trebuchet MS'],
    ['SegoeUI', {}, 'Segoe UI'],
    ['BookAntiqua', {}, 'Arial'], // "book antiqua" has a space in the rule
    ['Book Antiqua', {}, 'Times New Roman'],
    ['PalatinoLinotype', {}, 'Times New Roman'],
    ['NotoSerif', {}, 'Times New Roman'],
    ['NotoSansSerifish', {}, 'Arial'],
    ['Desconhecida', { serif: true }, 'Times New Roman'],
    ['Desconhecida', {}, 'Arial'],
    ['abcdef+Calibri', {}, 'Calibri'], // lower-case letters are no subset prefix, but "calibri" is still in it
  ];
  for (const [nome, flags, esperado] of casos) assert.equal(familiaDaFonte(nome, flags), esperado, nome);
});

test('linhas: limpeza dos textos, marcadores, espaços entre itens, colunas e sobrescrito', () => {
  const casos = [
    // [itens, texto da linha, colunas]
    [[it('con\u00adsi\u0007de\u001fração', 72, 100)], 'consideração', false],
    [[it('a\u00a0b\u2007c\u202fd', 72, 100)], 'a b c d', false],
    [[it('\uf0b7', 72, 100, 12, { fonte: 'Symbol' }), it('primeiro item', 90, 100)], '• primeiro item', false],
    [[it('●   segundo', 72, 100)], '• segundo', false],
    [[it('logo\ue000\uf8ffmarca', 72, 100)], 'logomarca', false],
    [[it('   \u0001  ', 72, 100), it('sobra', 72, 100)], 'sobra', false],
    // Gap of 3 pt (> 0.12 × 12) adds one space; 0.5 pt adds none; 40 pt gives four no-break spaces.
    [[it('ab', 72, 100), it('cd', 87, 100)], 'ab cd', false],
    [[it('ab', 72, 100), it('cd', 84.5, 100)], 'abcd', false],
    [[it('ab ', 72, 100), it('cd', 90, 100)], 'ab cd', false],
    [[it('Nome', 72, 100), it('Valor', 150, 100)], 'Nome\u00a0\u00a0\u00a0\u00a0Valor', true],
  ];
  for (const [itens, esperado, colunas] of casos) {
    const [linha] = linhasDaPagina(pagina(itens));
    assert.equal(linha.text, esperado, esperado);
    assert.equal(linha.colunas, colunas, esperado);
  }
  // Items only blank or of size 1 or less leave no line.
  assert.deepEqual(linhasDaPagina(pagina([it(' \u00ad ', 72, 100), it('x', 72, 200, 1)])), []);

  // A 7-pt "1" raised 4 pt beside 12-pt text is a superscript run; the line keeps size 12.
  const [nota] = linhasDaPagina(pagina([it('fatos narrados', 72, 100), it('1', 156, 96, 7), it('.', 160, 100)]));
  assert.deepEqual(nota.trechos.map((t) => [t.text, t.sup]), [['fatos narrados', false], ['1', true], ['.', false]]);
  assert.equal(nota.size, 12);
  // Two items a few points apart in y are one line; its reference y follows the larger item.
  const [mista] = linhasDaPagina(pagina([it('Grande', 72, 100, 16), it('pequenino', 130, 103, 10)]));
  assert.equal(mista.y, 100);
  assert.equal(mista.text, 'Grande pequenino');
  assert.equal(mista.size, 10); // "pequenino" carries more characters
});

test('cabeçalho e rodapé repetidos: números de página viram campo, números fixos ficam texto', () => {
  const doc = (rodapes, cabecalhos = []) => montarDocumento(rodapes.map((r, i) => pagina([
    ...(cabecalhos[i] ? [it(cabecalhos[i], 72, 40, 10)] : []),
    ...corpo([`Corpo da página ${i + 1} com texto suficiente para contar como documento.`]),
    it(r, (595 - r.length * 5) / 2, 800, 10),
  ])));
  const casos = [
    // [rodapés por página, rodapé esperado]
    [['Página 1', 'Página 2'], 'Página [pageField]'],
    // A second number that is some other count stays text; the page count on every page is the total field.
    [['Página 1 de 12', 'Página 2 de 12', 'Página 3 de 12'], 'Página [pageField] de 12'],
    [['Página 1 de 2', 'Página 2 de 2'], 'Página [pageField] de [pageField]'],
    [['Fls. 1/3', 'Fls. 2/3', 'Fls. 3/3'], 'Fls. [pageField]/[pageField]'],
    [['Processo 1012345-67.2024.8.26.0100 — fl. 1', 'Processo 1012345-67.2024.8.26.0100 — fl. 2'],
      'Processo 1012345-67.2024.8.26.0100 — fl. [pageField]'],
    // The same number on every page: nothing varies, the line stays text.
    [['Processo 1012345-67.2024.8.26.0100', 'Processo 1012345-67.2024.8.26.0100'], 'Processo 1012345-67.2024.8.26.0100'],
  ];
  for (const [rodapes, esperado] of casos) {
    const r = doc(rodapes);
    assert.deepEqual(r.file.hf.footer.map(texto), [esperado], esperado);
    assert.ok(textos(r).every((t) => !t.includes(rodapes[0])), esperado);
    assert.equal(r.file.hf.footer[0].attrs.textAlign, 'center');
    const campo = r.file.hf.footer[0].content.find((c) => c.type === 'pageField');
    if (campo) assert.deepEqual(campo.marks, [{ type: 'textStyle', attrs: { fontFamily: 'Times New Roman', fontSize: '10pt' } }]);
  }
  const comCabecalho = doc(['x 1', 'x 2'], ['Silva & Souza Advogados', 'Silva & Souza Advogados']);
  assert.deepEqual(comCabecalho.file.hf.header.map(texto), ['Silva & Souza Advogados']);
  assert.equal(comCabecalho.file.hf.headerDist, 1.06); // (40 − 10) pt
  assert.equal(comCabecalho.file.hf.footerDist, 1.48); // (842 − 800) pt, within 0.4 .. 2.5

  // One page: no header or footer detection, the line stays in the body.
  const uma = doc(['Página 1']);
  assert.deepEqual(uma.file.hf.footer, []);
  assert.ok(textos(uma).includes('Página 1'));

  const campos = (rodapes) => doc(rodapes).file.hf.footer[0].content.filter((c) => c.type === 'pageField').map((c) => c.attrs.kind);
  assert.deepEqual(campos(['Página 1 de 2', 'Página 2 de 2']), ['page', 'total']);
  assert.deepEqual(campos(['Página 1 de 12', 'Página 2 de 12']), ['page']);

  assert.equal(grupoQueVaria(new Set(['fl. 1 de 3', 'fl. 2 de 3'])), 0);
  assert.equal(grupoQueVaria(new Set(['fl. 9', 'fl. 10 de 3'])), -1); // different group counts
  assert.equal(grupoQueVaria(new Set(['só um'])), -1);
});

test('início de item de lista ou legal e de travessão', () => {
  const sim = ['• item', '1. item', '12) item', '(3) item', 'a) item', '(b) item', 'iv) item', '(XII) item', 'IV – item',
    'IV - item', 'II. item', '§ 2º', '§2', 'Art. 5º', 'Art 5', 'Art.5', 'Artigo 5', 'Parágrafo único'];
  const nao = ['1234. ano', 'Artigos 5', 'Parágrafo', 'ab) item', 'Iv – x', 'Arte 5', '§ dois', '-5 graus', 'a)item'];
  for (const s of sim) assert.ok(comecaItem(s), s);
  for (const s of nao) assert.ok(!comecaItem(s), s);
  for (const s of ['- item', '– item', '—  item']) assert.ok(comecaTraco(s), s);
  for (const s of ['-item', '–', '-5']) assert.ok(!comecaTraco(s), s);
});

test('parágrafos: itens legais, travessões, recuo de primeira linha, linhas curtas e espaço grande', () => {
  const r = montarDocumento([pagina([
    ...corpo([CHEIA, CHEIA, 'fim da primeira frase.'], 100),
    it('Art. 5º Todos são iguais perante a lei, sem distinção de qualquer natureza, garantindo-se', 72, 142),
    it(CHEIA, 72, 156),
    it('– primeiro travessão após frase terminada', 72, 170),
    it('Parágrafo com recuo de primeira linha e texto longo o bastante para chegar ao fim', 108, 184),
    it(CHEIA, 72, 198),
    // 40 pt below: a new paragraph even though the previous line is full.
    it(CHEIA, 72, 238),
    it('continua', 72, 252),
  ])]);
  assert.deepEqual(textos(r).map((t) => t.slice(0, 20)), [
    `${'a'.repeat(20)}`, 'Art. 5º Todos são ig', '– primeiro travessão', 'Parágrafo com recuo ', `${'a'.repeat(20)}`,
  ]);
  assert.ok(textos(r)[0].endsWith(`${'a'} ${'a'.repeat(75)} fim da primeira frase.`));
  assert.equal(blocos(r)[3].attrs.indentFirstCm, 1.27); // 36 pt
});

test('junção de linhas: hífen de palavra partida some só antes de minúscula; número partido junta sem espaço', () => {
  const casos = [
    ['em conside-', 'ração dos fatos', 'em consideração dos fatos'],
    ['moradora do Rio-', 'Grande do Sul', 'moradora do Rio- Grande do Sul'],
    ['palavra e espaço ', 'seguinte', 'palavra e espaço seguinte'],
    ['Ação-', 'ética sem ponto', 'Açãoética sem ponto'],
    // A number cut after "-", "." or "/" keeps its digits together.
    ['inscrito no CPF 123.456.789-', '00, residente', 'inscrito no CPF 123.456.789-00, residente'],
    ['inscrito no CPF 123.', '456.789-00, residente', 'inscrito no CPF 123.456.789-00, residente'],
    ['CNPJ 12.345.678/', '0001-90, com sede', 'CNPJ 12.345.678/0001-90, com sede'],
    ['CNPJ 12.345.678/0001-', '90, com sede', 'CNPJ 12.345.678/0001-90, com sede'],
    ['autos do processo nº 0001234-', '56.2024.8.26.0100 em curso', 'autos do processo nº 0001234-56.2024.8.26.0100 em curso'],
    ['autos do processo nº 0001234-56.2024.', '8.26.0100 em curso', 'autos do processo nº 0001234-56.2024.8.26.0100 em curso'],
    ['publicada em 15/', '12/2026 no Diário', 'publicada em 15/12/2026 no Diário'],
    ['ano de 2024-', '2025 e seguintes', 'ano de 2024-2025 e seguintes'],
    // Other joins keep their space: a letter before the mark, a letter or a blank after it.
    ['nos termos do art. 5.', 'Depois disso', 'nos termos do art. 5. Depois disso'],
    ['item 3-', 'A do contrato', 'item 3- A do contrato'],
    ['letra b-', '2 do anexo', 'letra b- 2 do anexo'],
    ['valor de 1.000,', '00 reais', 'valor de 1.000, 00 reais'],
    ['nota 7', '8 de dez', 'nota 7 8 de dez'],
  ];
  for (const [a, b, esperado] of casos) {
    // The first line runs to the right margin, so only the joining decides.
    const cheio = `${'b'.repeat(74 - a.length)} ${a}`;
    const r = montarDocumento([pagina([it(cheio, 72, 100), it(b, 72, 114), ...corpo([CHEIA, CHEIA], 200)])]);
    assert.equal(textos(r)[0], `${'b'.repeat(74 - a.length)} ${esperado}`, `${a} / ${b}`);
  }
});

test('alinhamento: título centrado, data à direita, justificado de 2 e de 3 ou mais linhas', () => {
  const curta = 'Termos em que pede deferimento.';
  const casos = [
    // [linhas (texto, esquerda), alinhamento esperado do primeiro parágrafo]
    [[['PETIÇÃO INICIAL', 252]], 'center'],
    [[['São Paulo, 15 de dezembro de 2026.', 523 - 34 * 6]], 'right'],
    [[[CHEIA, 72], ['segunda linha curta', 72]], 'justify'],
    [[[`${'a'.repeat(73)}.`, 72], ['segunda linha curta', 72]], 'left'], // the first ends a sentence
    [[['a'.repeat(70), 72], ['segunda linha curta', 72]], 'left'], // 30 pt short of the margin
    [[[CHEIA, 72], [CHEIA, 72], [CHEIA, 72], ['última', 72]], 'justify'],
    [[[CHEIA, 72], ['a'.repeat(60), 72], ['a'.repeat(60), 72], ['última', 72]], 'left'],
    [[[curta, 72]], 'left'],
  ];
  for (const [linhas, esperado] of casos) {
    const itens = linhas.map(([t, x], i) => it(t, x, 100 + i * 14));
    const r = montarDocumento([pagina([...itens, ...corpo([CHEIA, CHEIA, CHEIA], 300)])]);
    assert.equal(blocos(r)[0].attrs.textAlign ?? 'left', esperado, linhas[0][0]);
  }
});

test('recuos: primeira linha, deslocado, linha única e item de lista', () => {
  const CM = 2.54 / 72;
  const arred = (v) => Math.round(v * CM * 100) / 100;
  const casos = [
    // [linhas (texto, esquerda), indentLeftCm, indentFirstCm]
    [[[`${'a'.repeat(69)}`, 108], [CHEIA, 72], ['fim.', 72]], undefined, arred(36)],
    // Hanging: the lines after the first 36 pt in give the left indent; the first line's own place is lost.
    [[[CHEIA, 72], ['a'.repeat(69), 108], ['fim.', 108]], arred(36), undefined],
    // A single line 36 pt in: a first-line indent; 60 pt in (≥ 4.5 × 12): a left indent.
    [[['linha única com recuo pequeno', 108]], undefined, arred(36)],
    [[['linha única mais para dentro', 132]], arred(60), undefined],
    // A list item one line long, 24 pt in (> 1.5 × 12): a left indent.
    [[['1. pedido de citação', 96]], arred(24), undefined],
    // 6 pt in: below every threshold.
    [[['quase na margem', 78]], undefined, undefined],
  ];
  for (const [linhas, esquerda, primeira] of casos) {
    const itens = linhas.map(([t, x], i) => it(t, x, 100 + i * 14));
    const r = montarDocumento([pagina([...itens, ...corpo([CHEIA, CHEIA, CHEIA, CHEIA], 300)])]);
    const { attrs } = blocos(r)[0];
    assert.equal(attrs.indentLeftCm, esquerda, linhas[0][0]);
    assert.equal(attrs.indentFirstCm, primeira, linhas[0][0]);
  }
});

test('espaço depois e altura da linha, na mesma página e entre páginas', () => {
  const r = montarDocumento([
    pagina([
      ...corpo([CHEIA, 'primeiro parágrafo.'], 100, 14),
      ...corpo([CHEIA, 'segundo, 10 pt abaixo.'], 138, 14),
      // 60 pt below: spacing is at most 36 pt.
      ...corpo([CHEIA, 'terceiro, último da página'], 212, 14),
    ]),
    pagina([...corpo([CHEIA, 'quarto, na página seguinte.'], 100, 14), ...corpo([CHEIA, CHEIA], 300)]),
  ]);
  // The third ends its page: nothing after it; the fourth is followed on its page 186 pt below.
  assert.deepEqual(blocos(r).map((b) => b.attrs.spaceAfter), [10, 36, 0, 36, 0]);
  assert.deepEqual(blocos(r).map((b) => b.attrs.lineHeight), [1.17, 1.17, 1.17, 1.17, 1.17]);
  assert.ok(blocos(r).every((b) => b.attrs.spaceBefore === 0));
  // A paragraph of one line takes the body pitch as its line distance.
  const uma = montarDocumento([pagina([it('linha sozinha do documento inteiro', 72, 100)])]);
  assert.equal(blocos(uma)[0].attrs.lineHeight, 1.2);
});

test('métricas do corpo sem linhas: 11 pt, margem de 72 pt, direita pela largura da página', () => {
  assert.deepEqual(medirCorpo([], [{ w: 612, h: 792 }]), { corpo: 11, esq: 72, dir: 540, larg: 468, passo: 13.2 });
  assert.deepEqual(medirCorpo([], []), { corpo: 11, esq: 72, dir: 523, larg: 451, passo: 13.2 });
});

test('página: tamanho detectado e margens medidas, limitadas', () => {
  const r = montarDocumento([pagina(corpo([CHEIA, CHEIA, CHEIA, 'fim.'], 100))]);
  assert.deepEqual(r.file.page, {
    size: 'a4', landscape: false, margin: 'custom', left: 2.54, right: 2.58, top: 3.1, bottom: 4,
  });
  const carta = montarDocumento([pagina(corpo([CHEIA, CHEIA], 40), { w: 612, h: 792 })]);
  assert.equal(carta.file.page.size, 'carta');
  assert.equal(carta.file.page.top, 1.27); // 28 pt from the top, below the 1.27 cm floor
  const livre = montarDocumento([pagina(corpo([CHEIA, CHEIA], 100), { w: 500, h: 700 })]);
  assert.deepEqual([livre.file.page.size, livre.file.page.customW, livre.file.page.customH], ['custom', 667, 933]);
});

test('avisos na ordem: imagens, colunas, texto girado, assinatura', () => {
  const ASSINATURA = 'Se o PDF estava assinado digitalmente, a assinatura não vale para este documento editado.';
  const casos = [
    [{ imagens: 1 }, ['1 imagem do PDF não foi trazida (logotipos, carimbos, fotos, assinaturas desenhadas).', ASSINATURA]],
    [{ imagens: 3, girados: 2 }, ['3 imagens do PDF não foram trazidas (logotipos, carimbos, fotos, assinaturas desenhadas).',
      'Textos na vertical ou inclinados (marca d’água, texto lateral) foram ignorados.', ASSINATURA]],
    [{}, [ASSINATURA]],
  ];
  for (const [extra, esperado] of casos) {
    assert.deepEqual(montarDocumento([pagina(corpo([CHEIA, CHEIA]), extra)]).avisos, esperado);
  }
  const colunas = montarDocumento([pagina([...corpo([CHEIA]), it('Nome', 72, 200), it('Valor', 300, 200)])]);
  assert.match(colunas.avisos[0], /^Há trechos em colunas ou tabelas\./);
  assert.ok(textos(colunas).includes('Nome\u00a0\u00a0\u00a0\u00a0Valor'));
});

test('sem texto utilizável: documento vazio, sem avisos', () => {
  const casos = [
    [pagina([])],
    [pagina([it('curto demais', 72, 100)])], // 12 characters, fewer than 20
    // 22 characters over two pages: fewer than 12 a page.
    [pagina([it('onze letra', 72, 100)]), pagina([it('outras onze', 72, 100)])],
    [pagina([it('x'.repeat(30), 72, 100, 1)], { imagens: 1 })],
  ];
  for (const paginas of casos) {
    const r = montarDocumento(paginas);
    assert.equal(r.semTexto, true);
    assert.deepEqual(r.avisos, []);
    assert.deepEqual(r.file.doc, { type: 'doc', content: [{ type: 'paragraph' }] });
    assert.equal(r.paginas, paginas.length);
  }
});

function numerosNaoFinitos(valor, caminho = '$', achados = []) {
  if (typeof valor === 'number' && !Number.isFinite(valor)) achados.push(caminho);
  else if (typeof valor === 'string' && /NaN|Infinity/.test(valor)) achados.push(caminho);
  else if (valor && typeof valor === 'object') for (const [k, v] of Object.entries(valor)) numerosNaoFinitos(v, `${caminho}.${k}`, achados);
  return achados;
}

test('valores hostis não levam NaN nem Infinity ao documento', () => {
  const bons = corpo([CHEIA, CHEIA, 'fim da frase.']);
  const casos = [
    ['página de lado zero', [pagina(bons, { w: 0, h: 0 })]],
    ['página negativa', [pagina(bons, { w: -595, h: -842 })]],
    ['página NaN', [pagina(bons, { w: NaN, h: Infinity })]],
    ['matriz de 1e30', [pagina([...bons, it('longe', 1e30, 1e30, 1e30), it('perto', 72, 1e30)])]],
    ['tamanho NaN', [pagina([...bons, it('quebrado', 72, 200, NaN), it('sem largura', 72, 220, 12, { w: NaN })])]],
    ['tamanho negativo', [pagina([...bons, it('negativo', 72, 200, -12)])]],
    ['página sem itens', [pagina(bons), { w: 595, h: 842 }]],
    ['imagens NaN', [pagina(bons, { imagens: NaN, girados: Infinity })]],
  ];
  for (const [nome, paginas] of casos) {
    const r = montarDocumento(paginas);
    assert.deepEqual(numerosNaoFinitos(r), [], nome);
    assert.equal(r.semTexto, false, nome);
  }
  const zero = montarDocumento([pagina(bons, { w: 0, h: 0 })]);
  assert.equal(zero.file.page.size, 'a4');
});
