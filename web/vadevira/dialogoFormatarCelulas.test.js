// Format Cells rules: a code to the number page's state and back, category
// switches, typed numbers and the patch of the touched keys.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  categoriaDoCodigo, estadoNumerico, codigoDoEstado, trocarCategoria, numeroDoCampo, textoAmostra,
  estadoInicial, patchDoDialogo, alternarLado, predefinirLados, TIPOS,
} from './dialogoFormatarCelulas.js';
import { ACCOUNTING_FORMAT, CURRENCY_FORMAT, formatFromDisplay } from './formatos.js';
import { readFileSync } from 'node:fs';
import { semFormaEscrita } from './testes/segundoJuiz.js';

test('categoria de cada código, inclusive os que se sobrepõem', () => {
  const casos = [
    [undefined, 'geral'], ['General', 'geral'], ['@', 'texto'],
    [ACCOUNTING_FORMAT, 'contabil'], ['_(* #,##0_);_(* \\(#,##0\\);_(* "-"_);_(@_)', 'contabil'],
    // "_(" wins over a currency symbol; "R$" and "[$" read as currency.
    ['_("$"* #,##0.00_)', 'contabil'], [CURRENCY_FORMAT, 'moeda'], ['[$€-2] #,##0.00', 'moeda'],
    ['0.00E+00', 'cient'], ['# ?/?', 'fracao'], ['# ??/??', 'fracao'],
    ['0%', 'porc'], ['0.000%', 'porc'],
    // A "%" inside quotes of a date code leaves it a date.
    ['dd/mm/yyyy "%"', 'data'], ['dd/mm/yyyy', 'data'], ['d "de" mmmm "de" yyyy', 'data'], ['mmm/yy', 'data'],
    ['hh:mm', 'hora'], ['[h]:mm:ss', 'hora'], ['h:mm AM/PM', 'hora'], ['dd/mm/yyyy hh:mm', 'data'],
    ['0', 'numero'], ['0.00', 'numero'], ['#,##0', 'numero'], ['#,##0.000', 'numero'],
    ...TIPOS.esp.map(([codigo]) => [codigo, 'esp']),
    ['000-000', 'esp'], ['0.0.0', 'esp'],
    ['[Red]0.00', 'pers'], ['0.00;[Red]-0.00', 'pers'], ['"Total: "0', 'pers'], ['##', 'pers'],
  ];
  for (const [codigo, cat] of casos) assert.equal(categoriaDoCodigo(codigo), cat, String(codigo));
});

test('casas decimais, separador e símbolo lidos do código', () => {
  const casos = [
    ['0.000%', { cat: 'porc', dec: 3, mil: false, simbolo: '' }],
    ['#,##0.00', { cat: 'numero', dec: 2, mil: true, simbolo: '' }],
    ['0', { cat: 'numero', dec: 0, mil: false, simbolo: '' }],
    [CURRENCY_FORMAT, { cat: 'moeda', dec: 2, mil: true, simbolo: 'R$' }],
    ['"$"#,##0', { cat: 'pers', dec: 0, mil: true, simbolo: '$' }],
    ['#,##0.00\\ "€"', { cat: 'pers', dec: 2, mil: true, simbolo: '€' }],
    // Without decimals in the code: 2 for currency, accounting and scientific.
    ['"R$"\\ #,##0', { cat: 'moeda', dec: 2, mil: true, simbolo: 'R$' }],
    ['0E+00', { cat: 'cient', dec: 2, mil: false, simbolo: '' }],
    ['000"."000"."000"-"00', { cat: 'esp', dec: 0, mil: false, simbolo: '' }],
  ];
  for (const [codigo, esperado] of casos) {
    const { cat, dec, mil, simbolo, tipo, pers } = estadoNumerico(codigo);
    assert.deepEqual({ cat, dec, mil, simbolo }, esperado, codigo);
    assert.equal(tipo, codigo);
    assert.equal(pers, codigo);
  }
});

test('códigos montados pelo estado', () => {
  const base = { dec: 2, mil: false, simbolo: 'R$', tipo: 'dd/mm/yyyy', pers: '0.0;[Red]-0.0' };
  const casos = [
    [{ cat: 'geral' }, 'General'], [{ cat: 'texto' }, '@'], [{ cat: 'pers' }, '0.0;[Red]-0.0'], [{ cat: 'data' }, 'dd/mm/yyyy'],
    [{ cat: 'numero' }, '0.00'], [{ cat: 'numero', mil: true, dec: 0 }, '#,##0'], [{ cat: 'numero', mil: true, dec: 3 }, '#,##0.000'],
    [{ cat: 'moeda' }, CURRENCY_FORMAT], [{ cat: 'moeda', simbolo: '' }, '#,##0.00'], [{ cat: 'moeda', simbolo: '€', dec: 0 }, '"€"\\ #,##0'],
    [{ cat: 'contabil' }, ACCOUNTING_FORMAT],
    [{ cat: 'contabil', simbolo: '' }, '_(* #,##0.00_);_(* \\(#,##0.00\\);_(* "-"??_);_(@_)'],
    [{ cat: 'contabil', simbolo: '$', dec: 0 }, '_("$"* #,##0_);_("$"* \\(#,##0\\);_("$"* "-"??_);_(@_)'],
    [{ cat: 'porc', dec: 0 }, '0%'], [{ cat: 'porc', dec: 3 }, '0.000%'], [{ cat: 'cient' }, '0.00E+00'],
  ];
  for (const [mudanca, codigo] of casos) assert.equal(codigoDoEstado({ ...base, ...mudanca }), codigo, JSON.stringify(mudanca));
  // What a code opens on builds the same code again.
  for (const codigo of [CURRENCY_FORMAT, ACCOUNTING_FORMAT, '0.000%', '#,##0.00', '0.00E+00', '# ?/8', '00000"-"000', 'hh:mm:ss']) {
    assert.equal(codigoDoEstado(estadoNumerico(codigo)), codigo);
  }
});

test('trocar de categoria', () => {
  const geral = estadoNumerico('General');
  const moeda = trocarCategoria(geral, 'moeda');
  assert.deepEqual([moeda.simbolo, moeda.dec, codigoDoEstado(moeda)], ['R$', 2, CURRENCY_FORMAT]);
  assert.equal(codigoDoEstado({ ...moeda, simbolo: '' }), '#,##0.00');
  assert.equal(codigoDoEstado(trocarCategoria(geral, 'contabil')), ACCOUNTING_FORMAT);
  // A symbol or decimals already chosen stay.
  const dolar = trocarCategoria({ ...geral, simbolo: '$', dec: 4 }, 'moeda');
  assert.deepEqual([dolar.simbolo, dolar.dec], ['$', 4]);
  assert.equal(trocarCategoria({ ...geral, dec: 12 }, 'numero').dec, 2);
  assert.equal(trocarCategoria({ ...geral, dec: 10 }, 'numero').dec, 10);
  assert.equal(trocarCategoria(geral, 'numero').dec, 0);
  for (const cat of ['data', 'hora', 'fracao', 'esp']) assert.equal(trocarCategoria(geral, cat).tipo, TIPOS[cat][0][0]);
  // Personalizado goes back to the code the cell had at opening.
  const aberto = estadoNumerico('0.0%');
  assert.equal(trocarCategoria({ ...trocarCategoria(aberto, 'numero'), pers: '@' }, 'pers').pers, '0.0%');
});

test('números digitados nos campos: vírgula decimal, limites, texto que não é número', () => {
  const casos = [
    [['10,5', 1, 409, { fracao: true, padrao: 11 }], 10.5], [['10.5', 1, 409, { fracao: true, padrao: 11 }], 10.5],
    [['500', 1, 409, { fracao: true }], 409], [['0', 1, 409, { fracao: true }], 1], [['abc', 1, 409, { fracao: true, padrao: 11 }], 11],
    [['', 0, 30, { padrao: 0 }], 0], [['31', 0, 30], 30], [['-2', 0, 30], 0], [['2,6', 0, 30], 3], [['x', 0, 15, { padrao: 0 }], 0],
    [['Infinity', 0, 30, { padrao: 0 }], 0],
  ];
  for (const [args, n] of casos) assert.equal(numeroDoCampo(...args), n, args[0]);
});

test('amostra: o texto do formato, e vazio para um código que não se lê', () => {
  assert.equal(textoAmostra(1234.5678, '0'), '1235');
  assert.equal(textoAmostra(1234.5678, CURRENCY_FORMAT), 'R$ 1.234,57');
  assert.equal(textoAmostra(0.12345, '0.000%'), '12,345%');
  assert.equal(typeof textoAmostra(1, '[[[["'), 'string');
  // A text cell shows the default sample.
  assert.equal(estadoInicial({}, 'Silva', false).amostra, 1234.5678);
  assert.equal(estadoInicial({}, 7, false).amostra, 7);
});

test('código personalizado em forma de exibição vira a forma interna', () => {
  const st = estadoNumerico('General');
  st.cat = 'pers';
  st.pers = formatFromDisplay('#.##0,00;[Vermelho]-#.##0,00');
  assert.equal(codigoDoEstado(st), '#,##0.00;[Red]-#,##0.00');
});

test('o patch de OK leva só as chaves tocadas, com os padrões como remoção', () => {
  const estilo = { fn: 'Arial', fs: 14, b: true, fc: '#ff0000', bt: { s: 'thin', c: '#000000' }, nf: '0.00' };
  const e = estadoInicial(estilo, 5, false);
  assert.deepEqual(patchDoDialogo(e), {});
  e.fs = 12;
  e.tocadas.add('fs');
  assert.deepEqual(patchDoDialogo(e), { fs: 12 });

  const removidas = estadoInicial(estilo, 5, false);
  Object.assign(removidas, { ha: '', va: 'bottom', ind: 0, wrap: false, fn: 'Calibri', fs: 11, u: 'Nenhum', st: false, fc: null, bg: null, estiloFonte: 'n' });
  removidas.num = trocarCategoria(removidas.num, 'geral');
  for (const k of ['nf', 'ha', 'va', 'ind', 'wrap', 'fn', 'b', 'i', 'fs', 'u', 'st', 'fc', 'bg']) removidas.tocadas.add(k);
  assert.deepEqual(patchDoDialogo(removidas), { nf: null, ha: null, va: null, ind: null, wrap: null, fn: null, b: null, i: null, fs: null, u: null, st: null, fc: null, bg: null });
  // "Geral" as the select's text removes it too; an empty font name as well.
  removidas.ha = 'Geral';
  removidas.fn = '  ';
  assert.equal(patchDoDialogo(removidas).ha, null);
  assert.equal(patchDoDialogo(removidas).fn, null);

  const postos = estadoInicial({}, null, false);
  postos.num = { ...trocarCategoria(postos.num, 'moeda') };
  Object.assign(postos, { ha: 'right', va: 'top', ind: 2, wrap: true, fn: 'Cambria', fs: 10.5, u: 'Simples', st: true, fc: '#c00000', bg: '#ddebf7', estiloFonte: 'bi' });
  for (const k of ['nf', 'ha', 'va', 'ind', 'wrap', 'fn', 'b', 'i', 'fs', 'u', 'st', 'fc', 'bg']) postos.tocadas.add(k);
  assert.deepEqual(patchDoDialogo(postos), {
    nf: CURRENCY_FORMAT, ha: 'right', va: 'top', ind: 2, wrap: true, fn: 'Cambria', b: true, i: true, fs: 10.5, u: true, st: true, fc: '#c00000', bg: '#ddebf7',
  });
});

test('bordas: lado liga e desliga, Nenhuma, Contorno e Todas tocam os quatro', () => {
  const e = estadoInicial({ bt: { s: 'thin', c: '#000000' } }, null, false);
  e.traco = 'medium';
  alternarLado(e, 'bt');
  alternarLado(e, 'bb');
  assert.deepEqual(patchDoDialogo(e), { bt: null, bb: { s: 'medium', c: '#000000' } });
  const todos = { s: 'medium', c: '#000000' };
  for (const tipo of ['outline', 'all']) {
    predefinirLados(e, tipo);
    assert.deepEqual(patchDoDialogo(e), { bt: todos, bb: todos, bl: todos, br: todos }, tipo);
  }
  predefinirLados(e, 'none');
  assert.deepEqual(patchDoDialogo(e), { bt: null, bb: null, bl: null, br: null });
});

// LibreOffice as a second judge (fixtures/formatar-celulas.sh): the file
// our writer saves at the end of the road, opened by LibreOffice and saved
// in its own writing, keeps what the dialog and the rule menu made.
test('o LibreOffice lê do nosso XLSX os formatos, as bordas, a mesclagem e as seis regras', () => {
  const { nosso, libreoffice } = JSON.parse(readFileSync(new URL('./fixtures/formatar-celulas-libreoffice.json', import.meta.url), 'utf8'));
  const formatada = {
    nf: '"R$"\\ #,##0.00', fonte: ['Cambria', 12, true, 'FFFF0000'], alinhamento: ['right', true],
    fundo: ['solid', 'FFDDEBF7'], bordas: ['medium', 'medium', null, null],
  };
  for (const ref of ['B2', 'C10', 'D20']) {
    const { valor, ...resto } = nosso.celulas[ref];
    assert.deepEqual(resto, formatada, ref);
  }
  assert.deepEqual([nosso.mescladas, nosso.celulas.A1.alinhamento[0]], [['A1:D1'], 'center']);
  assert.deepEqual(nosso.regras.map((r) => [r.faixa, r.tipo, r.operador, r.texto]), [
    ['B2:B20', 'cellIs', 'between', null], ['B2:B20', 'cellIs', 'greaterThan', null], ['C2:C20', 'cellIs', 'equal', null],
    ['C2:C20', 'containsText', 'containsText', 'te 5'], ['C2:C20', 'duplicateValues', null, null], ['D2:D20', 'cellIs', 'lessThan', null],
  ]);
  const lido = semFormaEscrita(libreoffice);
  assert.deepEqual(lido, semFormaEscrita(nosso));
  assert.deepEqual(lido.celulas.B2.mostra, ['R$ 1.234,50', '-R$ 0,25', 'R$ 0,00']);
});
