import { test } from 'node:test';
import assert from 'node:assert/strict';
import { livro, calcular, conferir, mostrar, valorDe, endereco } from './testes/livro.js';

// A table A1:C5 (keys 1, 3, 5, then the texts Maçã and maçã), D1:H1 a row of
// numbers with a row of texts under it, J1:J6 unsorted numbers.
const dados = () => {
  const e = livro({
    A1: 1, B1: 'um', C1: 10,
    A2: 3, B2: 'três', C2: '=1/0',
    A3: 5, B3: 'cinco',
    A4: 'Maçã', B4: 'fruta', C4: 40,
    A5: 'maçã', B5: 'outra', C5: 50,
    D1: 10, E1: 20, F1: 30, G1: 40, H1: 50, D2: 'd', E2: 'e', F2: 'f', G2: 'g', H2: 'h',
    J1: 4, J2: 9, J3: 1, J4: 7, J5: 3, J6: 4,
    'Minha planilha!A1': 'outra folha',
  }, ['Planilha1', 'Minha planilha']);
  e.addNamedExpression('Tabela', '=Planilha1!$A$1:$C$5');
  return e;
};

test('ROW, COLUMN, ROWS, COLUMNS', () => {
  const e = dados();
  conferir(assert, e, [
    ['=ROW(C7)', 7], ['=COLUMN(C7:E9)', 3], ['=ROW(Tabela)', 1], ['=ROW(1)', ['#VALUE!', 'Referência esperada']],
    ['=ROWS(A1:C5)', 5], ['=COLUMNS(A1:C5)', 3], ['=ROWS({1,2;3,4;5,6})', 3], ['=COLUMNS(7)', 1], ['=ROWS(A:A)', 1048576],
  ]);
  assert.deepEqual([calcular(e, '=ROW()', 'K9'), calcular(e, '=COLUMN()', 'K9')], [9, 11]);
});

test('INDEX devolve referências, e elementos de matrizes', () => {
  conferir(assert, dados(), [
    ['=INDEX(A1:C5,2,2)', 'três'], ['=INDEX(A1:A5,3)', 5], ['=INDEX(D1:H1,3)', 30], ['=INDEX(D1:H2,2,3)', 'f'],
    ['=ROWS(INDEX(A1:C5,2,0))', 1], ['=COLUMNS(INDEX(A1:C5,2,0))', 3], ['=ROWS(INDEX(A1:C5,0,0))', 5], ['=ROWS(INDEX(A1:C5,0,2))', 5],
    ['=ROW(INDEX(A1:C5,4,1))', 4], ['=COLUMN(INDEX(D1:H1,4))', 7],
    ['=INDEX(A1:C3,2,4)', ['#REF!', 'Índice fora do intervalo']], ['=INDEX(A1:C3,-1,1)', '#REF!'], ['=INDEX(A1:C3,4,1)', '#REF!'],
    ['=INDEX({1,2;3,4},2,1)', 3], ['=INDEX({1,2;3,4},2)', 3], ['=INDEX({1,2,3},2)', 2], ['=COLUMNS(INDEX({1,2;3,4},2,0))', 2],
    ['=ROWS(INDEX({1,2;3,4},0,2))', 2], ['=INDEX(7,1,1)', 7], ['=INDEX(7,2)', '#REF!'], ['=INDEX(A1:C5,2.9,1.9)', 3],
    ['=INDEX(Tabela,5,3)', 50],
  ]);
  // A reference result in a cell: implicit intersection.
  assert.equal(calcular(dados(), '=INDEX(A1:C5,0,2)', 'K3'), 'cinco');
});

test('OFFSET, INDIRECT e ADDRESS', () => {
  conferir(assert, dados(), [
    ['=OFFSET(A1,1,1)', 'três'], ['=ROWS(OFFSET(A1,0,0,3,2))', 3], ['=COLUMNS(OFFSET(A1:C5,1,1))', 3],
    ['=OFFSET(A1,-1,0)', '#REF!'], ['=OFFSET(A1,0,0,0,1)', '#REF!'], ['=OFFSET(A1,1048575,0)', 0],
    ['=OFFSET(A1,1048575,0,2)', '#REF!'], ['=OFFSET(A1,0,16384)', '#REF!'], ['=OFFSET(5,1,1)', ['#VALUE!', 'Referência esperada']],
    ['=OFFSET(A1:A2,1.9,0.5)', '#VALUE!'], ['=INDEX(OFFSET(A1:A2,1.9,0.5),1)', 3],
    ['=INDIRECT("B3")', 'cinco'], ['=INDIRECT("\'Minha planilha\'!A1")', 'outra folha'], ['=ROWS(INDIRECT("Tabela"))', 5],
    ['=ROWS(INDIRECT("(A1:A3)"))', 3], ['=INDIRECT("A1+1")', ['#REF!', 'Referência inválida']], ['=INDIRECT("Nada!A1")', '#REF!'],
    ['=INDIRECT("B1",FALSE)', 'um'],
    ['=ADDRESS(5,3)', '$C$5'], ['=ADDRESS(5,3,2)', 'C$5'], ['=ADDRESS(5,3,3)', '$C5'], ['=ADDRESS(5,3,4)', 'C5'],
    ['=ADDRESS(5,3,4,FALSE)', 'R[5]C[3]'], ['=ADDRESS(5,3,1,FALSE)', 'R5C3'], ['=ADDRESS(5,3,2,FALSE)', 'R5C[3]'],
    ['=ADDRESS(5,3,3,FALSE)', 'R[5]C3'], ['=ADDRESS(1,16384)', '$XFD$1'], ['=ADDRESS(1048576,1)', '$A$1048576'],
    ['=ADDRESS(1,1,1,TRUE,"Minha planilha")', "'Minha planilha'!$A$1"], ['=ADDRESS(1,1,4,TRUE,"Dados_2.b")', 'Dados_2.b!A1'],
    ['=ADDRESS(1,1,1,TRUE,"d\'Ávila")', "'d''Ávila'!$A$1"], ['=ADDRESS(1,1,1,TRUE,"2024")', "'2024'!$A$1"],
    ['=ADDRESS(0,1)', '#VALUE!'], ['=ADDRESS(1,16385)', '#VALUE!'], ['=ADDRESS(1048577,1)', '#VALUE!'],
  ]);
});

test('TRANSPOSE e HYPERLINK', () => {
  conferir(assert, dados(), [
    ['=ROWS(TRANSPOSE(D1:H2))', 5], ['=INDEX(TRANSPOSE(D1:H2),3,2)', 'f'], ['=INDEX(TRANSPOSE({1,2,3}),3,1)', 3],
    ['=COLUMNS(TRANSPOSE(A1:A10))', 10], ['=INDEX(TRANSPOSE(A1:A10),1,10)', 0], ['=COLUMNS(TRANSPOSE(A:A))', 1048576],
    ['=TRANSPOSE(A:E)', ['#VALUE!', 'Intervalo grande demais para transpor']],
    ['=HYPERLINK("https://exemplo.com.br")', 'https://exemplo.com.br'], ['=HYPERLINK("https://a.b","Site")', 'Site'],
    ['=HYPERLINK("x",C1)', 10], ['=HYPERLINK("x",Z99)', 0], ['=HYPERLINK("x",C2)', '#DIV/0!'],
  ]);
});

test('MATCH, VLOOKUP, HLOOKUP e LOOKUP', () => {
  conferir(assert, dados(), [
    ['=VLOOKUP(2,A1:B3,2)', 'um'], ['=VLOOKUP(2,A1:B3,2,FALSE)', ['#N/A', 'Valor não encontrado']], ['=VLOOKUP(2,A1:B3,2,)', '#N/A'],
    ['=VLOOKUP(1,A1:B3,0)', ['#REF!', 'Índice de coluna fora do intervalo']], ['=VLOOKUP(1,A1:B3,3)', '#REF!'],
    ['=VLOOKUP(0,A1:B3,2)', '#N/A'], ['=VLOOKUP(99,A1:B3,2)', 'cinco'], ['=VLOOKUP(3,A1:C5,3,FALSE)', '#DIV/0!'],
    ['=VLOOKUP(5,A1:C5,3,FALSE)', 0], ['=VLOOKUP("MAÇÃ",A1:C5,3,FALSE)', 40], ['=VLOOKUP("maca",A1:C5,3,FALSE)', '#N/A'],
    ['=VLOOKUP("m*",A1:C5,2,FALSE)', 'fruta'], ['=VLOOKUP("3",A1:C5,2,FALSE)', '#N/A'], ['=VLOOKUP("zz",A1:B5,2)', 'outra'],
    ['=VLOOKUP(1/0,A1:B3,2)', '#DIV/0!'], ['=VLOOKUP(2,{1,"a";3,"b"},2)', 'a'], ['=VLOOKUP(3,Tabela,2,FALSE)', 'três'],
    ['=HLOOKUP(35,D1:H2,2)', 'f'], ['=HLOOKUP(35,D1:H2,2,FALSE)', '#N/A'], ['=HLOOKUP(40,D1:H2,3)', ['#REF!', 'Índice de linha fora do intervalo']],
    ['=HLOOKUP(50,D1:H2,1,FALSE)', 50],
    ['=MATCH("M?ÇÃ",A1:A5,0)', 4], ['=MATCH(4,J1:J6,1)', 6], ['=MATCH(4,J1:J6)', 6], ['=MATCH(8,J1:J6,-1)', 2], ['=MATCH(4,J1:J6,-1)', 6],
    ['=MATCH(0,J1:J6)', '#N/A'], ['=MATCH(1,A1:C5,0)', ['#N/A', 'Vetor esperado']], ['=MATCH(30,D1:H1,0)', 3],
    ['=MATCH(TRUE,{1,TRUE,"x"},0)', 2], ['=MATCH(1,{"1",1},0)', 2], ['=MATCH("x",{"a";"X"},0)', 2],
    ['=MATCH(Z1,J1:J9,0)', 7], ['=MATCH(Z1,{1,2},0)', '#N/A'], ['=MATCH("~*",{"a","*"},0)', 2],
    ['=LOOKUP(4,A1:A3,B1:B3)', 'três'], ['=LOOKUP(4,A1:B3)', 'três'], ['=LOOKUP(35,D1:H2)', 'f'], ['=LOOKUP(35,D1:H1,D2:H2)', 'f'],
    ['=LOOKUP(4,A1:A3,D2:H2)', 'e'], ['=LOOKUP(5,A1:A3,B1:B2)', '#N/A'], ['=LOOKUP(0,A1:A3,B1:B3)', '#N/A'],
    ['=LOOKUP(Z1,{-1,0,1},{"a","b","c"})', 'b'], ['=LOOKUP(1,A1:B2,C1:C2)', ['#N/A', 'O vetor de pesquisa deve ter uma só linha ou coluna']],
  ]);
});

test('XMATCH e XLOOKUP', () => {
  const e = livro({ A1: 1, A2: 'b', A3: 3, A4: 'B', A5: 3, A6: 5, A7: true, B1: 'p1', B2: 'p2', B3: 'p3', B4: 'p4', B5: 'p5', B6: 'p6', B7: 'p7', C3: 'c3' });
  conferir(assert, e, [
    ['=XMATCH(3,A1:A7)', 3], ['=XMATCH(3,A1:A7,0,-1)', 5], ['=XMATCH("B",A1:A7)', 2], ['=XMATCH("B",A1:A7,0,-1)', 4],
    ['=XMATCH(4,A1:A7,-1)', 3], ['=XMATCH(4,A1:A7,-1,-1)', 5], ['=XMATCH(4,A1:A7,1)', 6], ['=XMATCH(6,A1:A7,1)', '#N/A'],
    ['=XMATCH(0,A1:A7,-1)', '#N/A'], ['=XMATCH("b*",A1:A7)', '#N/A'], ['=XMATCH("b*",A1:A7,2)', 2], ['=XMATCH("b*",A1:A7,2,-1)', 4],
    ['=XMATCH(3,A1:A7,0,2)', 3], ['=XMATCH(3,A1:A7,0,-2)', 3], ['=XMATCH(3,A1:A7,5)', 3], ['=XMATCH("a",A1:A7,1)', 2],
    ['=XMATCH(FALSE,A1:A7,1)', 7], ['=XMATCH(3,A1:B7)', ['#VALUE!', 'Vetor esperado']],
    ['=XLOOKUP(3,A1:A7,B1:B7)', 'p3'], ['=XLOOKUP(3,A1:A7,B1:B7,,0,-1)', 'p5'], ['=XLOOKUP(4,A1:A7,B1:B7,,-1)', 'p3'],
    ['=XLOOKUP(9,A1:A7,B1:B7)', ['#N/A', 'Valor não encontrado']], ['=XLOOKUP(9,A1:A7,B1:B7,"nenhum")', 'nenhum'],
    ['=XLOOKUP(9,A1:A7,B1:B7,1/0)', '#DIV/0!'], ['=XLOOKUP(3,A1:A7,B1:B7,1/0)', '#DIV/0!'],
    ['=COLUMNS(XLOOKUP(3,A1:A7,B1:C7))', 2], ['=INDEX(XLOOKUP(3,A1:A7,B1:C7),1,2)', 'c3'], ['=ROW(XLOOKUP(5,A1:A7,B1:B7))', 6],
    ['=XLOOKUP(3,{1,3},{"x","y"})', 'y'], ['=XLOOKUP(3,{1;3},7)', 0], ['=XLOOKUP(1,A1:A7,7)', 7],
  ]);
  // In a cell the reference is reduced by implicit intersection.
  assert.equal(calcular(e, '=XLOOKUP(3,A1:A7,B1:C7)', 'C20'), 'c3');
  assert.equal(mostrar(calcular(e, '=XLOOKUP(3,A1:A7,B1:C7)', 'E20')), '#VALUE!');
});

test('muitas buscas numa recálculo dão o mesmo que cada uma sozinha, e seguem as mudanças', () => {
  // Column A: keys 0, 2, 4, … with some texts and formulas among them; B the answers.
  const celulas = {};
  for (let i = 0; i < 300; i++) {
    celulas[`A${i + 1}`] = i % 37 === 5 ? `=C${i + 1}*2` : i % 29 === 3 ? `t${i}` : i * 2;
    celulas[`B${i + 1}`] = `r${i}`;
    celulas[`C${i + 1}`] = i;
  }
  const formulas = [];
  for (let k = 0; k < 120; k++) {
    const x = (k * 7) % 640 - 20;
    formulas.push(`=VLOOKUP(${x},A1:B300,2,FALSE)`, `=VLOOKUP(${x + 0.5},A1:B300,2)`, `=MATCH(${x},A:A,0)`,
      `=XMATCH(${x},A1:A300,-1,-1)`, `=XLOOKUP("T${k * 3}",A1:A300,B1:B300,"-")`, `=LOOKUP(${x},A1:A300,B1:B300)`);
  }
  const juntas = livro(celulas);
  juntas.batch(() => formulas.forEach((f, i) => juntas.setCellContents(endereco(juntas, `E${i + 1}`), f)));
  const sozinhas = livro(celulas);
  const valores = (e) => formulas.map((_, i) => mostrar(valorDe(e, `E${i + 1}`)));
  formulas.forEach((f, i) => sozinhas.setCellContents(endereco(sozinhas, `E${i + 1}`), f));
  assert.deepEqual(valores(juntas), valores(sozinhas));
  assert.ok(valores(juntas).filter((v) => v !== '#N/A').length > 400);
  // A new key and a formula cell that changes: the lookups follow.
  juntas.batch(() => {
    juntas.setCellContents(endereco(juntas, 'A2'), 999);
    juntas.setCellContents(endereco(juntas, 'C6'), 500);
  });
  sozinhas.setCellContents(endereco(sozinhas, 'A2'), 999);
  sozinhas.setCellContents(endereco(sozinhas, 'C6'), 500);
  assert.equal(calcular(juntas, '=VLOOKUP(1000,A1:B300,2,FALSE)'), 'r5');
  assert.deepEqual(valores(juntas), valores(sozinhas));
});
