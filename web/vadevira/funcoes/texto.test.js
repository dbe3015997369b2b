import { test } from 'node:test';
import assert from 'node:assert/strict';
import { livro, calcular, conferir, mostrar } from './testes/livro.js';
import { dateToSerial } from '../formatos.js';

const dados = () => livro({
  A1: 'Alfa', A2: 1.5, A3: true, A5: 'beta', B1: 'x', B2: '=1/0', C1: 'um', C2: "'", C3: 'três',
  D1: 'a\tb', E1: 'Ação', E2: '😀z',
});

test('tamanho, caixa, espaços e controles', () => {
  conferir(assert, dados(), [
    ['=LEN("Ação")', 4], ['=LEN(E2)', 3], ['=LEN(A2)', 3], ['=LEN(A3)', 10], ['=LEN(Z9)', 0],
    ['=LOWER("ÁGUA Doce")', 'água doce'], ['=UPPER("ação")', 'AÇÃO'],
    ['=PROPER("joão da silva-souza")', 'João Da Silva-Souza'],
    ['=PROPER("2ª VARA cível")', '2ª Vara Cível'],
    ['=PROPER("o\'brien mcDONALD")', "O'Brien Mcdonald"],
    ['=TRIM("  a   b  ")', 'a b'], ['=TRIM(D1)', 'a\tb'], ['=LEN(TRIM(" "&CHAR(9)&" "))', 1],
    ['=CLEAN("a"&CHAR(9)&"b"&CHAR(10)&CHAR(127))', 'ab\u007f'],
    ['=EXACT("Ação","ação")', false], ['=EXACT("ação","acao")', false], ['=EXACT(A2,"1,5")', true],
  ]);
});

test('cortes: LEFT, RIGHT, MID, REPT, REPLACE', () => {
  conferir(assert, dados(), [
    ['=LEFT("Alfa")', 'A'], ['=LEFT("Alfa",2.9)', 'Al'], ['=LEFT("Alfa",9)', 'Alfa'], ['=LEFT("Alfa",0)', ''],
    ['=LEFT("Alfa",-1)', '#VALUE!'], ['=LEFT(A2,1)', '1'],
    ['=RIGHT("Alfa")', 'a'], ['=RIGHT("Alfa",0)', ''], ['=RIGHT("Alfa",2)', 'fa'], ['=RIGHT("Alfa",10)', 'Alfa'],
    ['=RIGHT("Alfa",-1)', '#VALUE!'],
    ['=MID("Alfabeto",3,4)', 'fabe'], ['=MID("Alfa",0,1)', '#VALUE!'], ['=MID("Alfa",2,-1)', '#VALUE!'],
    ['=MID("Alfa",9,2)', ''], ['=MID("Alfa",2.7,1.9)', 'l'],
    ['=REPT("ab",3)', 'ababab'], ['=REPT("ab",0)', ''], ['=REPT("ab",-1)', '#VALUE!'],
    ['=REPT("a",32767)', 'a'.repeat(32767)],
    ['=REPT("ab",16384)', ['#VALUE!', 'Resultado maior que 32767 caracteres']],
    ['=REPT("",1E+300)', ''],
    ['=REPLACE("abcdef",2,3,"X")', 'aXef'], ['=REPLACE("abc",5,1,"Z")', 'abcZ'], ['=REPLACE("abc",1,0,"Z")', 'Zabc'],
    ['=REPLACE("abc",0,1,"Z")', '#VALUE!'], ['=REPLACE("abc",1,-1,"Z")', '#VALUE!'],
    ['=REPLACE(REPT("a",32767),1,0,"b")', ['#VALUE!', 'Resultado maior que 32767 caracteres']],
  ]);
});

test('SUBSTITUTE, FIND e SEARCH', () => {
  conferir(assert, dados(), [
    ['=SUBSTITUTE("aaa","aa","b",2)', 'ab'], ['=SUBSTITUTE("aaa","aa","b")', 'ba'],
    ['=SUBSTITUTE("a-b-c","-","+")', 'a+b+c'], ['=SUBSTITUTE("a-b-c","-","+",2)', 'a-b+c'],
    ['=SUBSTITUTE("a-b-c","-","+",3)', 'a-b-c'], ['=SUBSTITUTE("a-b","","+")', 'a-b'],
    ['=SUBSTITUTE("a-b","-","+",0)', ['#VALUE!', 'Instância inválida']],
    ['=SUBSTITUTE(REPT("a",20000),"a","bb")', ['#VALUE!', 'Resultado maior que 32767 caracteres']],
    ['=FIND("","abc")', 1], ['=FIND("","abc",4)', '#VALUE!'], ['=FIND("c","abc",3)', 3], ['=SEARCH("","abc",4)', '#VALUE!'], ['=FIND("b","abcb",3)', 4], ['=FIND("B","abc")', ['#VALUE!', 'Texto não encontrado']],
    ['=FIND("a","abc",0)', '#VALUE!'], ['=FIND("a","abc",5)', '#VALUE!'], ['=FIND(5,12345)', 5],
    ['=SEARCH("B","abc")', 2], ['=SEARCH("b?d","abcbxd")', 4], ['=SEARCH("c*e","abcdeffe")', 3],
    ['=SEARCH("~*","a*b")', 2], ['=SEARCH("ç","AÇÃO")', 2], ['=SEARCH("a","banana",3)', 4],
    ['=SEARCH("x*","abc")', '#VALUE!'], ['=SEARCH("","abc",2)', 2], ['=SEARCH(".","a.b")', 2],
  ]);
});

test('códigos de caractere', () => {
  conferir(assert, dados(), [
    ['=CHAR(65)', 'A'], ['=CHAR(233.9)', 'é'], ['=CHAR(0)', '#VALUE!'], ['=CHAR(256)', '#VALUE!'],
    ['=CODE("Ação")', 65], ['=CODE(E2)', 0xd83d], ['=CODE("")', '#VALUE!'],
    ['=UNICHAR(128512)', '😀'], ['=UNICHAR(0)', '#VALUE!'], ['=UNICHAR(1114112)', '#VALUE!'],
    ['=UNICODE(E2)', 128512], ['=UNICODE("é")', 233], ['=UNICODE("")', '#VALUE!'],
  ]);
});

test('VALUE, TEXT e FIXED com as convenções brasileiras', () => {
  conferir(assert, dados(), [
    ['=VALUE("1.234,5")', 1234.5], ['=VALUE("R$ 12,50")', 12.5], ['=VALUE("10%")', 0.1], ['=VALUE("2e3")', 2000],
    ['=VALUE("25/12/2024")', dateToSerial(2024, 12, 25)], ['=VALUE(Z9)', 0], ['=VALUE(7)', 7],
    ['=VALUE("abc")', ['#VALUE!', 'Texto não numérico']], ['=VALUE(TRUE)', '#VALUE!'], ['=VALUE(B2)', '#DIV/0!'],
    ['=TEXT(1234.5,"#.##0,00")', '1.234,50'], ['=TEXT(0.256,"0,0%")', '25,6%'],
    ['=TEXT(45651,"dd/mm/aaaa")', '25/12/2024'], ['=TEXT(45651,"dddd")', 'quarta-feira'],
    ['=TEXT("1,5","0,00")', '1,50'], ['=TEXT("abc","0,00")', 'abc'], ['=TEXT(Z9,"0,0")', '0,0'],
    ['=TEXT(TRUE,"0")', 'VERDADEIRO'], ['=TEXT(B2,"0")', '#DIV/0!'], ['=TEXT(-2,"0;(0)")', '(2)'],
    ['=FIXED(1234.567)', '1.234,57'], ['=FIXED(-1234.567,1)', '-1.234,6'], ['=FIXED(1234.567,1,TRUE)', '1234,6'],
    ['=FIXED(1234.567,-1)', '1.235'], ['=FIXED(1234.5,0,1)', '1235'], ['=FIXED(0.5,,)', '0,50'],
    ['=FIXED(1,128)', '#VALUE!'], ['=LEN(FIXED(1,127))', 129],
  ]);
});

test('juntar textos: CONCATENATE, CONCAT e TEXTJOIN', () => {
  conferir(assert, dados(), [
    ['=CONCATENATE("a",TRUE,1.5)', 'aVERDADEIRO1,5'], ['=CONCATENATE(A1:A3)', '#VALUE!'],
    ['=CONCATENATE(B2,"x")', '#DIV/0!'], ['=CONCATENATE(REPT("a",32767),"b")', ['#VALUE!', 'Resultado maior que 32767 caracteres']],
    ['=CONCAT(A1:A5)', 'Alfa1,5VERDADEIRObeta'], ['=CONCAT({1,2;3,4})', '1234'],
    ['=CONCAT(A1:B2)', '#DIV/0!'], ['=CONCAT(C1:C3,A1)', 'umtrêsAlfa'],
    ['=CONCAT("n",1.5,TRUE,"",A2)', 'n1,5VERDADEIRO1,5'], ['=CONCAT("x",NA(),1/0)', '#N/A'], ['=CONCAT("x",1/0,NA())', '#DIV/0!'],
    ['=CONCAT(REPT("a",32767),Z1:Z9)', 'a'.repeat(32767)], ['=CONCAT(REPT("a",32767),A1)', ['#VALUE!', 'Resultado maior que 32767 caracteres']],
    ['=TEXTJOIN("-",TRUE,C1:C3)', 'um-três'], ['=TEXTJOIN("-",FALSE,C1:C3)', 'um--três'], ['=TEXTJOIN("-",FALSE,A4:A5)', '-beta'],
    ['=TEXTJOIN("-",TRUE,A1:A5,"fim")', 'Alfa-1,5-VERDADEIRO-beta-fim'], ['=TEXTJOIN(", ",1,{1,2},"x")', '1, 2, x'],
    ['=TEXTJOIN("-",C1:C3,"a","","b")', 'a--b'], ['=TEXTJOIN("-",TRUE,B1:B2)', '#DIV/0!'],
  ]);
  // Whole columns reach the sheet's last used row (the formula's own row included).
  conferir(assert, dados(), [
    ['=CONCAT(A:A,"!")', 'Alfa1,5VERDADEIRObeta!'], ['=TEXTJOIN("",FALSE,A:A)', 'Alfa1,5VERDADEIRObeta'],
    ['=TEXTJOIN("-",FALSE,A:A,A:A)', 'Alfa-1,5-VERDADEIRO--beta-Alfa-1,5-VERDADEIRO--beta'],
  ], 'F1');
  // An empty delimiter between empty cells of a long range: nothing to add.
  const e = livro({ A1: 'a', A1000: 'b' });
  assert.equal(calcular(e, '=TEXTJOIN("",FALSE,A:A)', 'C1'), 'ab');
  assert.equal(calcular(e, '=LEN(TEXTJOIN(",",FALSE,A:A))', 'C1'), 1001);
  assert.equal(mostrar(calcular(e, '=TEXTJOIN(",",FALSE,A1:ZZ1000)', 'AAA1')), '#VALUE!');
});

test('TEXTBEFORE e TEXTAFTER', () => {
  conferir(assert, dados(), [
    ['=TEXTBEFORE("a-b-c","-",-1)', 'a-b'], ['=TEXTAFTER("a-b-c","-",-1)', 'c'],
    ['=TEXTBEFORE("a-b-c","-")', 'a'], ['=TEXTAFTER("a-b-c","-",2)', 'c'], ['=TEXTBEFORE("a-b-c","-",-2)', 'a'],
    ['=TEXTBEFORE("a-b-c","-",0)', ['#VALUE!', 'Instância inválida']], ['=TEXTBEFORE("a-b","-",1.5)', ['#VALUE!', 'Instância inválida']],
    ['=TEXTBEFORE("ab","-",3)', ['#VALUE!', 'Instância maior que o texto']],
    ['=TEXTBEFORE("ab","",3)', ''], ['=TEXTAFTER("ab","",3)', 'ab'], ['=TEXTBEFORE("ab","",-1)', 'ab'], ['=TEXTAFTER("ab","",-1)', ''],
    ['=TEXTBEFORE("aXb","x")', ['#N/A', 'Delimitador não encontrado']], ['=TEXTBEFORE("aXb","x",1,1)', 'a'],
    ['=TEXTAFTER("aXbxc","x",2,1)', 'c'], ['=TEXTBEFORE("a-b","-",1,2)', ['#VALUE!', 'Modo inválido']],
    ['=TEXTBEFORE("a-b","-",1,0,2)', ['#VALUE!', 'match_end inválido']],
    ['=TEXTBEFORE("a-b","-",2,0,1)', 'a-b'], ['=TEXTAFTER("a-b","-",2,0,1)', ''], ['=TEXTBEFORE("a-b","-",3,0,1)', '#N/A'],
    ['=TEXTAFTER("a-b","-",-2,0,1)', 'a-b'], ['=TEXTBEFORE("a-b","-",-2,0,1)', ''],
    ['=TEXTBEFORE("abc","x",1,0,0,"nada")', 'nada'], ['=TEXTBEFORE("abc","x",1,0,0,Z9)', '#N/A'],
    ['=TEXTBEFORE("abc","x",1,0,0,)', '#N/A'], ['=TEXTAFTER("aaa","aa")', 'a'], ['=TEXTAFTER("aaa","aa",-1)', ''],
    ['=TEXTBEFORE("İa-b","-",1,1)', 'İa'],
  ]);
});

test('o cache de formatos do TEXT não confunde códigos', () => {
  const e = dados();
  for (let i = 0; i < 600; i++) calcular(e, `=TEXT(1,"0,${'0'.repeat(i % 7)}")`);
  assert.equal(calcular(e, '=TEXT(1,"0,000")'), '1,000');
});
