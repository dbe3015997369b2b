import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  displayToInternal, internalToDisplay, fromXlsxFormula, toXlsxFormula, ERROR_NAMES_PT, ERROR_NAMES_IN,
} from './traducao.js';
import { parseFormula } from './formula.js';

test('português → interno → português: a mesma fórmula de volta', () => {
  const casos = [
    // display form, internal form
    ['=SOMA(A1:B2;1,5)', '=SUM(A1:B2,1.5)'],
    ['=SE(A1>0;VERDADEIRO;1)', '=IF(A1>0,TRUE(),1)'],
    ['=SE(A1>0;FALSO;"x")', '=IF(A1>0,FALSE(),"x")'],
    ['={1\\2;3\\4}', '={1,2;3,4}'],
    ['={1,5\\2;3\\4}', '={1.5,2;3,4}'],
    ['=#N/D', '=#N/A'],
    ['=SEERRO(1/0;#NOME?)+#NÚM!', '=IFERROR(1/0,#NAME?)+#NUM!'],
    ['=#VALOR!&#NULO!&#CIRC!&#ERRO!&#REF!&#DIV/0!', '=#VALUE!&#NULL!&#CYCLE!&#ERROR!&#REF!&#DIV/0!'],
    ['=CONCATENAR("1,5";"SE(")', '=CONCATENATE("1,5","SE(")'],
    ['=CONCATENAR("diga ""sim; não""";A1)', '=CONCATENATE("diga ""sim; não""",A1)'],
    ["='Vendas; 2024, março'!A1+'Ação''s'!B2", "='Vendas; 2024, março'!A1+'Ação''s'!B2"],
    ['=SOMA!A1+PROCV(A1;Preços!A:C;2;FALSO)', '=SOMA!A1+VLOOKUP(A1,Preços!A:C,2,FALSE())'],
    ['=EXT.TEXTO(A1;2;3)&TEXTO(B1;"0,00")', '=MID(A1,2,3)&TEXT(B1,"0,00")'],
    ['=É.NÃO.TEXTO(A1)', '=ISNONTEXT(A1)'],
    ['=PLAN()+PLANS()', '=SHEET()+SHEETS()'],
    ['=MÉDIA(1,5;2,25E+3;-,5)', '=AVERAGE(1.5,2.25E+3,-.5)'],
    ['=ARREDONDAR.PARA.CIMA(,5;0)', '=ROUNDUP(.5,0)'],
    ['=SOMA(Planilha1:Planilha3!A1)', '=SUM(Planilha1:Planilha3!A1)'],
    ['=SOMA(1:3;$A$1:$B$2)', '=SUM(1:3,$A$1:$B$2)'],
    ['=ÍNDICE(Tabela[Coluna; 1];1)', '=INDEX(Tabela[Coluna; 1],1)'],
    ['=SOMA(\u00A0A1 ;\tB1)', '=SUM(\u00A0A1 ,\tB1)'],
    ['=ÉTEXTO(A1)*NÃO(E(VERDADEIRO;FALSO))', '=ISTEXT(A1)*NOT(AND(TRUE(),FALSE()))'],
    ['=FOO(1)', '=FOO(1)'],
    ['=MeuNome*2', '=MeuNome*2'],
    ['=SOMASEQÜÊNCIA(1;2;3;A1:A3)', '=SERIESSUM(1,2,3,A1:A3)'],
    ['=DEF.NÚM.DEC(1234,5;1)', '=FIXED(1234.5,1)'],
  ];
  for (const [display, interno] of casos) {
    assert.equal(displayToInternal(display), interno, display);
    assert.equal(internalToDisplay(interno), display, interno);
  }
});

test('formas só de entrada: sem acento, apelidos, minúsculas, nomes em inglês', () => {
  const casos = [
    ['=MEDIA(a1;b2)', '=AVERAGE(A1,B2)', '=MÉDIA(A1;B2)'],
    ['=maximo(a:c)', '=MAX(A:C)', '=MÁXIMO(A:C)'],
    ['=CONT.NUM(A1:a9)', '=COUNT(A1:A9)', '=CONT.NÚM(A1:A9)'],
    ['=SUM(A1)', '=SUM(A1)', '=SOMA(A1)'],
    ['=foo(1)', '=FOO(1)', '=FOO(1)'],
    ['=VERDADEIRO()', '=TRUE()', '=VERDADEIRO'],
    ['=verdadeiro', '=TRUE()', '=VERDADEIRO'],
    ['=#nome?', '=#NAME?', '=#NOME?'],
    ['=#NUM!', '=#NUM!', '=#NÚM!'],
    ['=#NAO.DISP', '=#N/A', '=#N/D'],
    ['=#TRANSPOSIÇÃO!', '=#SPILL!', '=#DERRAMAR!'],
    ['=#TRANSPOSICAO!', '=#SPILL!', '=#DERRAMAR!'],
    ['=SENA(A1;0)+SENÃODISP(A2;0)', '=IFNA(A1,0)+IFNA(A2,0)', '=SEND(A1;0)+SEND(A2;0)'],
    ['=FÓRMULA.TEXTO(A1)', '=FORMULATEXT(A1)', '=FÓRMULATEXTO(A1)'],
    ['=PLANILHA(A1)+PLANILHAS()', '=SHEET(A1)+SHEETS()', '=PLAN(A1)+PLANS()'],
    ['=SOMASEQUÊNCIA(1;2;3;A1)', '=SERIESSUM(1,2,3,A1)', '=SOMASEQÜÊNCIA(1;2;3;A1)'],
    ['=SOMASEQUENCIA(1;2;3;A1)', '=SERIESSUM(1,2,3,A1)', '=SOMASEQÜÊNCIA(1;2;3;A1)'],
    ['=FREQUENCIA(A1:A9;B1:B3)', '=FREQUENCY(A1:A9,B1:B3)', '=FREQÜÊNCIA(A1:A9;B1:B3)'],
    ['=ordenar(a1:a3)', '=SORT(A1:A3)', '=CLASSIFICAR(A1:A3)'],
    ['=DISTNORM(1;0;1;1)', '=NORMDIST(1,0,1,1)', '=DIST.NORM(1;0;1;1)'],
    ['=SOMA(a:c)+soma(xfd1)+SOMA(xfe1)', '=SUM(A:C)+SUM(XFD1)+SUM(xfe1)', '=SOMA(A:C)+SOMA(XFD1)+SOMA(xfe1)'],
  ];
  for (const [digitado, interno, exibido] of casos) {
    assert.equal(displayToInternal(digitado), interno, digitado);
    assert.equal(internalToDisplay(interno), exibido, interno);
  }
});

test('o que não é operando fica como está', () => {
  // A comma inside a word is copied, and the formula will not parse.
  assert.equal(displayToInternal('=A1,5'), '=A1,5');
  assert.throws(() => parseFormula(displayToInternal('=A1,5').slice(1), 0, () => 0));
  // #SPILL! is translated but has no value: the formula does not parse.
  assert.throws(() => parseFormula(displayToInternal('=#TRANSPOSIÇÃO!').slice(1), 0, () => 0));
  assert.equal(displayToInternal('=#XYZ'), '=#XYZ');
  assert.equal(displayToInternal(''), '');
  assert.equal(displayToInternal('"aberto'), '"aberto');
  assert.equal(internalToDisplay('=[Livro.xlsx]Plan!A1'), '=[Livro.xlsx]Plan!A1');
  // Both forms translate every result of the other back.
  for (const f of ['=SUM(A1,1.5)', '=TRUE()', '=1.5e+3*2', '={1,2;3,4}', '=A1:B2 C3']) {
    assert.equal(displayToInternal(internalToDisplay(f)), f, f);
  }
});

test('tabelas de erros: as dez de saída e as quatorze de entrada', () => {
  assert.equal(Object.keys(ERROR_NAMES_PT).length, 10);
  assert.equal(Object.keys(ERROR_NAMES_IN).length, 14);
  for (const [en, pt] of Object.entries(ERROR_NAMES_PT)) assert.equal(ERROR_NAMES_IN[pt], en);
});

test('formas do XLSX: prefixos _xlfn. e booleanos sem parênteses', () => {
  const leitura = [
    ['_xlfn.IFS(A1>0,TRUE,FALSE)', 'IFS(A1>0,TRUE(),FALSE())'],
    ['=_xlfn._xlws.SORT(A1:A3)', 'SORT(A1:A3)'],
    ['_XLFN.STDEV.S(A1:A9)+_xlws.FILTER(A1:A3,B1:B3)', 'STDEV.S(A1:A9)+FILTER(A1:A3,B1:B3)'],
    ['_xlfn.LET(_xlpm.x,1,_xlpm.x+1)', 'LET(x,1,x+1)'],
    ['IF(true,"TRUE","_xlfn.x")', 'IF(TRUE(),"TRUE","_xlfn.x")'],
    ["'TRUE'!A1+Plan!TRUE+TRUE!A1+Nome.TRUE", "'TRUE'!A1+Plan!TRUE+TRUE!A1+Nome.TRUE"],
    ["'_xlfn.x'!A1", "'_xlfn.x'!A1"],
    ['TRUE()+FALSE ()', 'TRUE()+FALSE ()'],
  ];
  for (const [xlsx, interno] of leitura) assert.equal(fromXlsxFormula(xlsx), interno, xlsx);
  const escrita = [
    // internal, XLSX, internal read back
    ['=IFS(A1>0,TRUE(),1)', '_xlfn.IFS(A1>0,TRUE,1)', 'IFS(A1>0,TRUE(),1)'],
    ['=SUM(A1)', 'SUM(A1)', 'SUM(A1)'],
    ['=SORT(A1:A3)+filter(A1:A3,B1:B3)', '_xlfn._xlws.SORT(A1:A3)+_xlfn._xlws.filter(A1:A3,B1:B3)', 'SORT(A1:A3)+filter(A1:A3,B1:B3)'],
    ['=ACOT(1)+ACOTH(2)+COT(1)', '_xlfn.ACOT(1)+_xlfn.ACOTH(2)+_xlfn.COT(1)', 'ACOT(1)+ACOTH(2)+COT(1)'],
    ['=true( )+False()', 'TRUE+FALSE', 'TRUE()+FALSE()'],
    ['=CONCAT("IFS(",A1)', '_xlfn.CONCAT("IFS(",A1)', 'CONCAT("IFS(",A1)'],
    ['=Plan!IFS+x.IFS(1)', 'Plan!IFS+x.IFS(1)', 'Plan!IFS+x.IFS(1)'],
    ['=STDEV.S (A1:A3)', '_xlfn.STDEV.S (A1:A3)', 'STDEV.S (A1:A3)'],
  ];
  for (const [interno, xlsx, volta] of escrita) {
    assert.equal(toXlsxFormula(interno), xlsx, interno);
    assert.equal(fromXlsxFormula(xlsx), volta, xlsx);
  }
});

test('português → interno → XLSX → interno → português', () => {
  const casos = [
    ['=SES(A1>0;VERDADEIRO;VERDADEIRO;"não; talvez")', '_xlfn.IFS(A1>0,TRUE,TRUE,"não; talvez")'],
    ['=CLASSIFICAR(A1:A3)&DESVPAD.A(B1:B9)', '_xlfn._xlws.SORT(A1:A3)&_xlfn.STDEV.S(B1:B9)'],
    ["=SOMA('Ações, 2024'!A1:A3;1,5)", "SUM('Ações, 2024'!A1:A3,1.5)"],
  ];
  for (const [display, xlsx] of casos) {
    const interno = displayToInternal(display);
    assert.equal(toXlsxFormula(interno), xlsx, display);
    assert.equal(internalToDisplay('=' + fromXlsxFormula(xlsx)), display, xlsx);
  }
});
