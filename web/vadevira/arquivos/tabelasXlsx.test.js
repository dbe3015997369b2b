import { test } from 'node:test';
import assert from 'node:assert/strict';
import { lerTabela, trocarReferenciasEstruturadas } from './tabelasXlsx.js';

const NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"';

test('structured references become the plain ranges they denote, seen from the formula\'s place', () => {
  const t = lerTabela(`<table ${NS} id="1" name="Tabela1" displayName="Tabela1" ref="A1:C7" totalsRowCount="1"><tableColumns count="3">`
    + '<tableColumn id="1" name="Nome"/><tableColumn id="2" name="Horas"/><tableColumn id="3" name="Valor [R$]"/></tableColumns></table>');
  assert.deepEqual(t.colunas, ['Nome', 'Horas', 'Valor [R$]']);
  const tabelas = new Map([['tabela1', { ...t, folha: 'Dados' }]]);
  const naTabela = { folha: 'Dados', linha: 3, coluna: 2 };
  const casos = [
    ['SUBTOTAL(109,Tabela1[Horas])', naTabela, 'SUBTOTAL(109,$B$2:$B$6)'],
    ['SUM(Tabela1[[#Totals],[Horas]])', naTabela, 'SUM($B$7)'],
    ['Tabela1[[#This Row],[Horas]]*2', naTabela, '$B4*2'],
    ['Tabela1[@Horas]', naTabela, '$B4'],
    ["[@Horas]+[@[Valor '[R$']]]", naTabela, '$B4+$C4'],
    ["SUM(Tabela1[[Horas]:[Valor '[R$']]])", naTabela, 'SUM($B$2:$C$6)'],
    ['COUNTA(Tabela1[#All])', naTabela, 'COUNTA($A$1:$C$7)'],
    ['ROWS(Tabela1)', naTabela, 'ROWS($A$2:$C$6)'],
    ['Tabela1[[#Headers],[#Data],[Nome]]', naTabela, '$A$1:$A$6'],
    ['tabela1[horas]', { folha: 'Resumo' }, 'Dados!$B$2:$B$6'],
    // A row of its own outside the data rows denotes nothing.
    ['Tabela1[@Horas]', { folha: 'Dados', linha: 6, coluna: 2 }, '#REF!'],
    // Texts, unknown columns and references without a table stay as written.
    ['"Tabela1[Horas]"&Tabela1[Nada]', naTabela, '"Tabela1[Horas]"&Tabela1[Nada]'],
    ['[@Horas]', { folha: 'Resumo', linha: 3, coluna: 2 }, '[@Horas]'],
  ];
  for (const [formula, lugar, esperado] of casos) assert.equal(trocarReferenciasEstruturadas(formula, tabelas, lugar), esperado, formula);
});

test('a table part without an area or with columns that do not fit it is not read', () => {
  for (const xml of [
    `<table ${NS} name="T" ref="A1"><tableColumns><tableColumn name="a"/><tableColumn name="b"/></tableColumns></table>`,
    `<table ${NS} name="T" ref="nada"><tableColumns><tableColumn name="a"/></tableColumns></table>`,
  ]) assert.equal(lerTabela(xml), null);
});
