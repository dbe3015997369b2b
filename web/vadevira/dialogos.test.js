import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BookModel } from './livro.js';
import { parseEntry } from './entrada.js';
import { displayOf } from './grade/texto.js';
import {
  parseRef, defineName, MSG_NOME_INVALIDO, larguraEmCaracteres, alturaEmPontos, larguraDigitada, alturaDigitada,
  indicesSelecionados, chaveOrdem, areasDaBusca, buscarAcertos, proximoAcerto, textoSubstituido, listaDaFonte,
  fonteDaRegra, camposDoCriterio, OPERADORES_FILTRO, textoComFuncao, funcoesFiltradas, categoriasDoCatalogo,
  zoomEscolhido, formulaHiperlink, rotulosColunas,
} from './dialogos.js';

function livro() {
  const book = new BookModel();
  const p1 = book.addSheet('Planilha1');
  const minha = book.addSheet('Minha Planilha');
  const ana = book.addSheet("D'Ana");
  return { book, p1, minha, ana };
}

test('referências de "Ir para": planilhas entre aspas, nomes que apontam para intervalos e os que não apontam', () => {
  const { book, p1, minha, ana } = livro();
  book.hf.addNamedExpression('Custas', "='Minha Planilha'!$A$2:$A$9");
  book.hf.addNamedExpression('Soma', '=SUM(1,2)');
  const aceitas = [
    ['$A$1', p1, { r1: 0, c1: 0, r2: 0, c2: 0 }],
    ["'Minha Planilha'!B2:C3", minha, { r1: 1, c1: 1, r2: 2, c2: 2 }],
    ["'minha planilha'!$C$3:$B$2", minha, { r1: 1, c1: 1, r2: 2, c2: 2 }],
    ["'D''Ana'!a1", ana, { r1: 0, c1: 0, r2: 0, c2: 0 }],
    ['custas', minha, { r1: 1, c1: 0, r2: 8, c2: 0 }],
  ];
  for (const [texto, folha, rect] of aceitas) assert.deepEqual(parseRef(book, texto, p1), { sheet: folha, rect }, texto);
  for (const texto of ['Soma', "'Outra'!A1", 'Minha Planilha!', '!A1']) assert.equal(parseRef(book, texto, p1), null, texto);
});

test('definir nome: Total_2025 vale; AB12 e 1Total não; outro caso do mesmo nome troca a referência', () => {
  const { book, p1, minha } = livro();
  assert.equal(defineName(book, 'Total_2025', { r1: 0, c1: 0, r2: 3, c2: 1 }, p1), null);
  for (const nome of ['AB12', '1Total']) assert.equal(defineName(book, nome, { r1: 0, c1: 0, r2: 0, c2: 0 }, p1), MSG_NOME_INVALIDO, nome);
  assert.equal(defineName(book, 'TOTAL_2025', { r1: 4, c1: 2, r2: 4, c2: 2 }, minha), null);
  assert.deepEqual(book.hf.listNamedExpressions().length, 1);
  assert.deepEqual(parseRef(book, 'total_2025', p1), { sheet: minha, rect: { r1: 4, c1: 2, r2: 4, c2: 2 } });
});

test('largura da coluna em caracteres e altura da linha em pontos, nos dois sentidos e nos limites', () => {
  assert.equal(larguraEmCaracteres(64), '8,43');
  assert.equal(alturaEmPontos(20), '15');
  assert.equal(alturaEmPontos(17), '12,75');
  const larguras = [['8,43', 64], ['8.43', 64], [' 0 ', 5], ['255', 1790], ['256', null], ['-1', null], ['', null], ['abc', null], ['1e400', null]];
  for (const [texto, px] of larguras) assert.equal(larguraDigitada(texto), px, `largura ${texto}`);
  const alturas = [['15', 20], ['409', 545], ['409,0', 545], ['410', null], ['-0,5', null], ['', null], ['12,75', 17]];
  for (const [texto, px] of alturas) assert.equal(alturaDigitada(texto), px, `altura ${texto}`);
});

test('linhas e colunas selecionadas: cada intervalo dá o primeiro índice e até 3.000 a mais, sem repetir', () => {
  assert.deepEqual(indicesSelecionados([{ r1: 4, c1: 0, r2: 2, c2: 0 }, { r1: 3, c1: 5, r2: 6, c2: 5 }], 'row'), [2, 3, 4, 5, 6]);
  assert.equal(indicesSelecionados([{ r1: 0, c1: 0, r2: 1048575, c2: 0 }], 'row').length, 3001);
  assert.deepEqual(indicesSelecionados([{ r1: 0, c1: 7, r2: 9, c2: 5 }], 'col'), [5, 6, 7]);
});

// A workbook with the hits of a search in two sheets: shown texts as the grid shows them.
function livroDaBusca() {
  const { book, p1, minha } = livro();
  book.tx('base', () => {
    book.setContents(p1, 0, 0, [['Prazo', 'x'], ['nada', 'PRAZO final'], [1234.56, '="pra"&"zo"']]);
    book.setContents(minha, 1, 1, [['prazo']]);
  });
  const texto = (sheet, r, c) => displayOf(book.value(sheet, r, c), book.styleAt(sheet, r, c)).text;
  const chaves = (sheet) => book.hf.getSheetKeys(sheet.id);
  return { book, p1, minha, texto, chaves };
}
const lugares = (acertos) => acertos.map((x) => `${x.sheet.name}!${x.r},${x.c}`);

test('localizar: ordem por linhas e por colunas, célula inteira, maiúsculas, uma célula contra duas, volta ao primeiro', () => {
  const { book, p1, minha, texto, chaves } = livroDaBusca();
  const busca = (ranges, consulta, op) => buscarAcertos(areasDaBusca(book.sheets, p1, ranges, { livro: op.livro }), consulta, { texto, chaves, ...op });
  const um = [{ r1: 0, c1: 0, r2: 0, c2: 0 }];
  const casos = [
    [um, 'prazo', {}, ['Planilha1!0,0', 'Planilha1!1,1', 'Planilha1!2,1']],
    [um, 'prazo', { porColunas: true }, ['Planilha1!0,0', 'Planilha1!1,1', 'Planilha1!2,1']],
    [um, 'prazo', { livro: true }, ['Planilha1!0,0', 'Planilha1!1,1', 'Planilha1!2,1', 'Minha Planilha!1,1']],
    [um, 'prazo', { inteira: true, livro: true }, ['Planilha1!0,0', 'Planilha1!2,1', 'Minha Planilha!1,1']],
    [um, 'Prazo', { caso: true, livro: true }, ['Planilha1!0,0']],
    [um, '34,5', {}, ['Planilha1!2,0']],
    [[{ r1: 0, c1: 0, r2: 1, c2: 0 }], 'prazo', {}, ['Planilha1!0,0']],
    [[{ r1: 1, c1: 0, r2: 0, c2: 0 }, { r1: 1, c1: 1, r2: 1, c2: 1 }], 'prazo', {}, ['Planilha1!0,0', 'Planilha1!1,1']],
  ];
  for (const [ranges, consulta, op, esperado] of casos) assert.deepEqual(lugares(busca(ranges, consulta, op)), esperado, `${consulta} ${JSON.stringify(op)}`);
  // Column order: (0,1) "x" and (1,1) come after the whole first column.
  const porColunas = busca(um, 'a', { porColunas: true });
  assert.deepEqual(lugares(porColunas), ['Planilha1!0,0', 'Planilha1!1,0', 'Planilha1!1,1', 'Planilha1!2,1']);
  assert.ok(chaveOrdem(0, 5, 0, true) < chaveOrdem(0, 0, 1, true) && chaveOrdem(0, 0, 1, false) < chaveOrdem(0, 5, 0, false));
  assert.ok(chaveOrdem(0, 1048575, 16383, false) < chaveOrdem(1, 0, 0, false) && chaveOrdem(0, 1048575, 16383, true) < chaveOrdem(1, 0, 0, true));
  // Next from a cell, from the last hit (wraps to the first), and across sheets.
  const todos = busca(um, 'prazo', { livro: true });
  assert.equal(proximoAcerto(todos, chaveOrdem(0, 0, 0, false)).r, 1);
  assert.equal(proximoAcerto(todos, chaveOrdem(0, 2, 1, false)).sheet, minha);
  assert.equal(proximoAcerto(todos, chaveOrdem(1, 1, 1, false)), todos[0]);
  assert.equal(proximoAcerto([], 0), null);
  // Row order stops at the first hit after a key; column order still collects them all.
  const depois = (op) => lugares(busca(um, 'prazo', { livro: true, depois: chaveOrdem(0, 1, 1, op.porColunas), ...op }));
  assert.deepEqual(depois({ primeiro: true }), ['Planilha1!2,1']);
  assert.deepEqual(depois({ porColunas: true, primeiro: true }), ['Planilha1!2,1', 'Minha Planilha!1,1']);
});

test('substituir: o texto de substituição entra como foi digitado, a consulta é literal e fórmulas trocam na fórmula', () => {
  const casos = [
    // [stored, shown, query, replacement, options, new entry text]
    ['custa 10', 'custa 10', '10', 'R$$', {}, 'custa R$$'],
    ['custa 10', 'custa 10', '10', '$&$&', {}, 'custa $&$&'],
    ['x', 'x', 'x', "$'$`$1", {}, "$'$`$1"],
    ['A.B.a.b', 'A.B.a.b', 'a.b', '[*]', {}, '[*].[*]'],
    ['A.B.a.b', 'A.B.a.b', 'a.b', '-', { caso: true }, 'A.B.-'],
    ['(1+1)', '(1+1)', '(1+1)', '2', {}, '2'],
    ['prazo', 'prazo', 'PRAZO', 'fim', { inteira: true }, 'fim'],
    [1234.56, '1.234,56', '1', '2', {}, '2.234,56'],
    ['=SUM(A1,A2)', '3', 'A1', 'B1', {}, '=SOMA(B1;A2)'],
    ['=SUM(A1,A2)', '3', 'soma', 'MÁXIMO', { inteira: true }, '=MÁXIMO(A1;A2)'],
  ];
  for (const [bruto, mostrado, consulta, substituto, op, esperado] of casos) {
    assert.equal(textoSubstituido({ bruto, mostrado, consulta, substituto, ...op }), esperado, `${consulta} → ${substituto}`);
  }
  // What is stored: the changed text read as an entry; a refused entry is skipped by the caller.
  assert.deepEqual(parseEntry(textoSubstituido({ bruto: 1234.56, mostrado: '1.234,56', consulta: '1', substituto: '2' })), { content: 2234.56 });
  const quebrada = textoSubstituido({ bruto: '=SUM(A1,A2)', mostrado: '3', consulta: ')', substituto: '((' });
  assert.ok(parseEntry(quebrada).error, quebrada);
});

test('validação: a fonte separada em itens ou mantida como fórmula, e de volta ao campo', () => {
  const casos = [
    ['Sim; Não;;Talvez', ['Sim', 'Não', 'Talvez']],
    [' a , b;c ', ['a', 'b', 'c']],
    ['=$A$1:$A$5', '=$A$1:$A$5'],
    ['  =Planilha2!A1:A3 ', '=Planilha2!A1:A3'],
    [';;', []],
  ];
  for (const [fonte, lista] of casos) assert.deepEqual(listaDaFonte(fonte), lista, fonte);
  assert.equal(fonteDaRegra({ list: ['Sim', 'Não'] }), 'Sim;Não');
  assert.equal(fonteDaRegra({ list: '=$A$1:$A$5' }), '=$A$1:$A$5');
});

test('filtro personalizado: operadores na ordem e campos preenchidos pelo critério que existe', () => {
  assert.deepEqual(OPERADORES_FILTRO.map(([op]) => op), ['equals', 'notEquals', 'contains', 'notContains', 'begins', 'ends', 'gt', 'gte', 'lt', 'lte', 'between', 'blank', 'notBlank']);
  const casos = [
    [undefined, { op: 'contains', a: '', b: '' }],
    [{ values: ['a'] }, { op: 'contains', a: '', b: '' }],
    [{ op: 'between', a: 10, b: '20' }, { op: 'between', a: '10', b: '20' }],
    [{ op: 'gt', a: '5' }, { op: 'gt', a: '5', b: '' }],
    [{ op: 'regex', a: '.*' }, { op: 'contains', a: '', b: '' }],
  ];
  for (const [crit, campos] of casos) assert.deepEqual(camposDoCriterio(crit), campos, JSON.stringify(crit));
});

test('inserir função: texto com e sem edição, lista filtrada por nome ou descrição e ordenada em português', () => {
  assert.equal(textoComFuncao(false, '', 'PROCV'), '=PROCV(');
  assert.equal(textoComFuncao(true, 'abc', 'PROCV'), '=PROCV(');
  assert.equal(textoComFuncao(true, '=A1+', 'SOMA'), '=A1+SOMA(');
  const catalogo = [
    { pt: 'SOMA', cat: 'Matemática e Trigonometria', desc: 'Soma os números' },
    { pt: 'ÉCÉL.VAZIA', cat: 'Informações', desc: 'Verifica se a referência está vazia' },
    { pt: 'PROCV', cat: 'Pesquisa e Referência', desc: 'Procura um valor na primeira coluna' },
    { pt: 'ABS', cat: 'Matemática e Trigonometria', desc: 'Valor absoluto' },
  ];
  assert.deepEqual(categoriasDoCatalogo(catalogo), ['Informações', 'Matemática e Trigonometria', 'Pesquisa e Referência']);
  const nomes = (cat, q) => funcoesFiltradas(catalogo, cat, q).map((f) => f.pt);
  assert.deepEqual(nomes('Todas', ''), ['ABS', 'ÉCÉL.VAZIA', 'PROCV', 'SOMA']);
  assert.deepEqual(nomes('Todas', 'PROC'), ['PROCV']);
  assert.deepEqual(nomes('Todas', 'valor'), ['ABS', 'PROCV']);
  assert.deepEqual(nomes('Matemática e Trigonometria', ''), ['ABS', 'SOMA']);
  assert.deepEqual(nomes('Informações', 'soma'), []);
});

test('zoom escolhido, fórmula do link e nomes das colunas da classificação', () => {
  const zooms = [['100', '', 1], ['25', '', 0.25], ['custom', '150', 1.5], ['custom', '10', 0.1], ['custom', '400', 4],
    ['custom', '5', null], ['custom', '500', null], ['custom', '', null], ['custom', 'abc', null]];
  for (const [escolha, campo, z] of zooms) assert.equal(zoomEscolhido(escolha, campo), z, `${escolha} ${campo}`);
  assert.equal(formulaHiperlink(' https://tj.jus.br/a?b="c" ', ''), '=HIPERLINK("https://tj.jus.br/a?b=""c""";"https://tj.jus.br/a?b=""c""")');
  assert.equal(formulaHiperlink('https://x.br', 'Processo "1"'), '=HIPERLINK("https://x.br";"Processo ""1""")');
  assert.ok(!parseEntry(formulaHiperlink('https://x.br', 'Processo "1"')).error);
  const cab = ['Nome', '', 'Valor'];
  assert.deepEqual(rotulosColunas(0, 2, true, (c) => cab[c]).map((x) => x.label), ['Nome', 'Coluna B', 'Valor']);
  assert.deepEqual(rotulosColunas(26, 27, false, () => 'x').map((x) => x.label), ['Coluna AA', 'Coluna AB']);
});
