import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  parseFormula, printFormula, printRef, quoteSheetName, mapRefs, walkFormula, FormulaSyntaxError,
  colLetters, colIndex, a1, parseA1, scanRefs, extractRefs, toggleAbsolute, insideQuotes, assistMode, functionPrefixAt,
  formaDoTexto, moverArvore,
} from './formula.js';

const PLANILHAS = ['Planilha1', 'Minha planilha', "O'Brien", 'AB12', 'Dados'];
const resolver = (nome) => PLANILHAS.findIndex((p) => p.toLowerCase() === nome.toLowerCase());
const nomeDe = (id) => PLANILHAS[id] ?? null;
const parse = (f, sheet = 0) => parseFormula(f, sheet, resolver);
const imprimir = (f, sheet = 0) => printFormula(parse(f, sheet), sheet, nomeDe);

test('leitura e impressão de volta', () => {
  const casos = [
    // typed, printed
    ['=1+2*3^2', '1+2*3^2'],
    ['= 1 + 2 ', '1+2'],
    ['=-2^2', '-2^2'],
    ['=--+1', '--+1'],
    ['=50%%', '50%%'],
    ['=sum(a1)', 'SUM(A1)'],
    ['=SUM (A1:B2, $C$3)', 'SUM(A1:B2,$C$3)'],
    ['=_xlfn.CONCAT(A1)', 'CONCAT(A1)'],
    ['=_XLFN.IFS(TRUE,1)', 'IFS(TRUE(),1)'],
    ['=true', 'TRUE()'],
    ['=False', 'FALSE()'],
    ['=B5:A1', 'A1:B5'],
    ['=$B5:A$1', 'A$1:$B5'],
    ['=c:a', 'A:C'],
    ['=$A:B', '$A:B'],
    ['=5:2', '2:5'],
    ['=$2:5', '$2:5'],
    ['=1.50+.5+1E3+1.+2e-8+1e21', '1.5+0.5+1000+1+2e-8+1e+21'],
    ['="a""b"&"c"', '"a""b"&"c"'],
    ['=""', '""'],
    ['=#N/A+#DIV/0!', '#N/A+#DIV/0!'],
    ['=#CYCLE!', '#CYCLE!'],
    ['={1,2;3}', '{1,2;3,#N/A}'],
    ['={-1,"a",TRUE,#N/A}', '{-1,"a",TRUE(),#N/A}'],
    ['={1, ,2;;3}', '{1,2;3,#N/A}'],
    ['={1 2}', '{1,2}'],
    ['={true(),+2}', '{TRUE(),2}'],
    ['=IF(A1,,2)', 'IF(A1,,2)'],
    ['=F(,)', 'F(,)'],
    ['=F(1,)', 'F(1,)'],
    ['=F(,1)', 'F(,1)'],
    ['=F(1,,2)', 'F(1,,2)'],
    ['=F()', 'F()'],
    ['=LOG10(2)', 'LOG10(2)'],
    ['=A1+Nome_1+_x.y+Ação', 'A1+Nome_1+_x.y+Ação'],
    ['=1=1=TRUE()', '1=1=TRUE()'],
    ['=1<>2<=3>=4<5>6', '1<>2<=3>=4<5>6'],
    ['=(1+2)*3', '(1+2)*3'],
    ['=XFD1048576', 'XFD1048576'],
    ['=Planilha1!A1', 'Planilha1!A1'],
    ['=planilha1!a1', 'Planilha1!A1'],
    ['=Dados!A1:B2', 'Dados!A1:B2'],
    ["='Minha planilha'!A1:B2", "'Minha planilha'!A1:B2"],
    ["='O''Brien'!A1", "'O''Brien'!A1"],
    ["='AB12'!A1", "'AB12'!A1"],
    ['=AB12!A1', "'AB12'!A1"],
    ['=Dados!B:C+Dados!3:4', 'Dados!B:C+Dados!3:4'],
    ['=Planilha9!A1', 'Planilha9!A1'],
    ["='Nova planilha'!$A$1", "'Nova planilha'!$A$1"],
    ['=A1\n+\tB1', 'A1+B1'],
    ['=SUM((A1))', 'SUM((A1))'],
    // Reference corners: letters in either case, "$" on each part; four
    // letters or eight digits make a name.
    ['=$b$2:c$9', '$B$2:C$9'],
    ['=B9:a1', 'A1:B9'],
    ['=ABCD1+A12345678', 'ABCD1+A12345678'],
  ];
  for (const [f, esperado] of casos) {
    assert.equal(imprimir(f), esperado, f);
    assert.equal(printFormula(parse('=' + esperado), 0, nomeDe), esperado, `ida e volta de ${esperado}`);
  }
});

test('precedência e associatividade da árvore', () => {
  assert.deepEqual(parse('=1+2*3^2'), {
    t: 'bin', op: '+', l: { t: 'num', v: 1 },
    r: { t: 'bin', op: '*', l: { t: 'num', v: 2 }, r: { t: 'bin', op: '^', l: { t: 'num', v: 3 }, r: { t: 'num', v: 2 } } },
  });
  assert.deepEqual(parse('=-2^2'), { t: 'bin', op: '^', l: { t: 'un', op: '-', x: { t: 'num', v: 2 } }, r: { t: 'num', v: 2 } });
  assert.deepEqual(parse('=2^3^2').l, { t: 'bin', op: '^', l: { t: 'num', v: 2 }, r: { t: 'num', v: 3 } });
  assert.deepEqual(parse('=-50%'), { t: 'un', op: '-', x: { t: 'pct', x: { t: 'num', v: 50 } } });
  assert.deepEqual(parse('=1&2=3').op, '=');
  assert.deepEqual(parse('=IF(A1,,2)').args[1], { t: 'miss' });
  assert.deepEqual(parse('=F(,)').args, [{ t: 'miss' }, { t: 'miss' }]);
  assert.equal(parse('=1:3').k, 'row');
  assert.equal(parse('=Nome').t, 'name');
});

test('campos das referências', () => {
  const r = parse('=$B5:A$1');
  assert.deepEqual(r, { t: 'ref', k: 'area', sheet: 0, sname: null, ex: false, r1: 0, c1: 0, r2: 4, c2: 1, ar1: true, ac1: false, ar2: false, ac2: true });
  assert.deepEqual(parse('=A1', 3), { t: 'ref', k: 'cell', sheet: 3, sname: null, ex: false, r1: 0, c1: 0, r2: 0, c2: 0, ar1: false, ac1: false, ar2: false, ac2: false });
  const col = parse('=Dados!B:$C');
  assert.deepEqual([col.k, col.sheet, col.sname, col.ex, col.r1, col.r2, col.c1, col.c2, col.ar1, col.ar2, col.ac1, col.ac2], ['col', 4, 'Dados', true, 0, 1048575, 1, 2, true, true, false, true]);
  const lin = parse('=2:$5');
  assert.deepEqual([lin.k, lin.c1, lin.c2, lin.r1, lin.r2, lin.ac1, lin.ar1, lin.ar2], ['row', 0, 16383, 1, 4, true, false, true]);
  const falta = parse('=Planilha2!A1');
  assert.deepEqual([falta.sheet, falta.sname, falta.ex], [-1, 'Planilha2', true]);
  assert.equal(printFormula(falta, 0, nomeDe), 'Planilha2!A1');
  assert.equal(parse("='Minha planilha'!A1:B2").sheet, 1);
});

test('erros de sintaxe com mensagem e posição', () => {
  const casos = [
    ['=SUM(A1:B2', "Esperado ',' ou ')' (posição 9)", 9],
    ['=   ', 'Fórmula incompleta (posição 3)', 3],
    ['=', 'Fórmula incompleta (posição 0)', 0],
    ['=1+', 'Fórmula incompleta (posição 2)', 2],
    ['=A1048577', 'Referência fora dos limites da planilha', 8],
    ['=XFE1', 'Referência fora dos limites da planilha', 4],
    ['=A0', 'Referência fora dos limites da planilha', 2],
    ['=A1:XFE2', 'Referência fora dos limites da planilha', 7],
    ['=A:XFE', 'Coluna fora dos limites', 5],
    ['=1:0', 'Linha fora dos limites', 3],
    ['=1:1048577', 'Linha fora dos limites', 9],
    ['=#FOO', 'Erro desconhecido (posição 0)', 0],
    ['=#n/a', 'Erro desconhecido (posição 0)', 0],
    ['=1 2', "Texto inesperado '2' (posição 2)", 2],
    ['=(1', "Esperado ')' (posição 2)", 2],
    ['=Planilha1!', 'Referência inválida após o nome da planilha (posição 10)', 10],
    ['=Dados!SUM(1)', 'Referência inválida após o nome da planilha (posição 6)', 6],
    ['={1,A}', 'Constante de matriz inválida (posição 3)', 3],
    ['={1,2', 'Constante de matriz sem fechamento (posição 4)', 4],
    ['="abc', 'Texto sem aspas de fechamento (posição 4)', 4],
    ['=@', "Caractere inesperado '@' (posição 0)", 0],
    ['=A1:', "Texto inesperado ':' (posição 2)", 2],
    ['=A1:$C', "Texto inesperado ':' (posição 2)", 2],
    ['=a1:B12345678', "Texto inesperado ':' (posição 2)", 2],
    ['=SUM(1;2)', "Esperado ',' ou ')' (posição 5)", 5],
    ['=#SPILL!', 'Erro desconhecido (posição 0)', 0],
    ['=1e999', 'Número inválido (posição 0)', 0],
    ['=2*1E400', 'Número inválido (posição 2)', 2],
    ['={1,-1e999}', 'Número inválido (posição 4)', 4],
    // Nesting: parentheses, calls, signs and percent signs, 256 levels at most.
    ['=' + '('.repeat(257) + '1' + ')'.repeat(257), 'Fórmula muito complexa', 256],
    ['=' + 'F('.repeat(300) + ')'.repeat(300), 'Fórmula muito complexa', 512],
    ['=' + '-'.repeat(257) + '1', 'Fórmula muito complexa', 256],
    ['=1' + '%'.repeat(257), 'Fórmula muito complexa', 257],
    ['=(1' + '%'.repeat(255) + ')%', 'Fórmula muito complexa', 258],
    ['=' + '+-'.repeat(100) + '(' .repeat(57) + '1' + ')'.repeat(57), 'Fórmula muito complexa', 256],
  ];
  for (const [f, msg, pos] of casos) {
    assert.throws(() => parse(f), (e) => e instanceof FormulaSyntaxError && e.message === msg && e.pos === pos, f.slice(0, 40));
  }
  // At the limit, and chains of operators however long, parse and print back.
  for (const f of ['=' + '('.repeat(256) + '1' + ')'.repeat(256), '=' + '-'.repeat(128) + 'SUM('.repeat(128) + '1' + ')'.repeat(128),
    '=1' + '%'.repeat(256), '=' + Array(30000).fill('A1*2').join('+'), '=' + Array(30000).fill('1').join('^')]) {
    assert.equal('=' + printFormula(parse(f), 0, nomeDe), f, f.slice(0, 40));
  }
});

test('impressão de referências a planilhas', () => {
  const casos = [['Planilha1', 'Planilha1!'], ['AB12', "'AB12'!"], ["O'Brien", "'O''Brien'!"], ['Minha planilha', "'Minha planilha'!"], ['Ação', 'Ação!'], ['1a', "'1a'!"], ['XFD1', "'XFD1'!"], ['ABCD1', 'ABCD1!'], ['A', 'A!']];
  for (const [nome, esperado] of casos) assert.equal(quoteSheetName(nome), esperado, nome);
  const ref = parse('=Dados!A1');
  assert.equal(printRef(ref, 4, nomeDe), 'Dados!A1', 'prefixo escrito permanece');
  assert.equal(printRef(parse('=A1', 4), 0, nomeDe), 'Dados!A1', 'outra planilha ganha prefixo');
  assert.equal(printRef(parse('=A1', 4), 4, nomeDe), 'A1');
  assert.equal(printRef(parse('=A1', 4), -1, nomeDe), 'Dados!A1', 'nome definido');
  const apagada = (id) => (id === 4 ? null : nomeDe(id));
  assert.equal(printFormula(parse('=SUM(Dados!A1:B2)+1'), 0, apagada), 'SUM(#REF!)+1');
  assert.equal(printFormula(parse('=Dados!A1'), 0, (id) => (id === 4 ? 'Novo nome' : nomeDe(id))), "'Novo nome'!A1");
});

test('mapRefs copia só o caminho alterado; walkFormula em pré-ordem', () => {
  const arvore = parse('=SUM(A1,B2)+(C3*2)+{1,2}');
  assert.equal(mapRefs(arvore, (r) => r), arvore);
  const nova = mapRefs(arvore, (r) => (r.c1 === 1 ? { ...r, r1: 9, r2: 9 } : r));
  assert.notEqual(nova, arvore);
  assert.equal(printFormula(nova, 0, nomeDe), 'SUM(A1,B10)+(C3*2)+{1,2}');
  assert.equal(nova.r, arvore.r, 'ramo sem mudança é o mesmo objeto');
  assert.equal(nova.l.l.args[0], arvore.l.l.args[0]);
  const comoErro = mapRefs(parse('=A1+1'), () => ({ t: 'err', v: { value: '#REF!' } }));
  assert.equal(printFormula(comoErro, 0, nomeDe), '#REF!+1');
  const vistos = [];
  walkFormula(parse('=F(A1,-2%)+{1}'), (n) => vistos.push(n.t));
  assert.deepEqual(vistos, ['bin', 'fn', 'ref', 'un', 'pct', 'num', 'arr']);
  // Chains of operators keep the same order and copying rule.
  const cadeia = parse('=A1*2+B1-C1&D1');
  const ordem = [];
  walkFormula(cadeia, (n) => ordem.push(n.t === 'ref' ? printRef(n, 0, nomeDe) : n.t === 'bin' ? n.op : n.t));
  assert.deepEqual(ordem, ['&', '-', '+', '*', 'A1', 'num', 'B1', 'C1', 'D1']);
  const mudada = mapRefs(cadeia, (r) => (r.c1 === 1 ? { ...r, r1: 4, r2: 4 } : r));
  assert.equal(printFormula(mudada, 0, nomeDe), 'A1*2+B5-C1&D1');
  assert.equal(mudada.l.l.l, cadeia.l.l.l, 'o fundo da cadeia sem mudança é o mesmo objeto');
  assert.equal(mudada.r, cadeia.r);
});

test('letras de colunas e endereços A1', () => {
  const casos = [[0, 'A'], [25, 'Z'], [26, 'AA'], [701, 'ZZ'], [702, 'AAA'], [16383, 'XFD']];
  for (const [i, l] of casos) {
    assert.equal(colLetters(i), l);
    assert.equal(colIndex(l.toLowerCase()), i);
  }
  assert.equal(colLetters(2.9), 'C');
  assert.deepEqual([colIndex('A1'), colIndex(''), colIndex('Ç')], [-1, -1, -1]);
  assert.equal(a1(2, 1), 'B3');
  assert.equal(a1(2, 1, { col: true, row: true }), '$B$3');
  assert.equal(a1(0, 27, { row: true }), 'AB$1');
  const lidos = [[' $B$3 ', { row: 2, col: 1, absRow: true, absCol: true }], ['xfd1048576', { row: 1048575, col: 16383, absRow: false, absCol: false }], ['XFE1', null], ['A0', null], ['A1048577', null], ['AAAA1', null], ['A1:B2', null], ['1A', null]];
  for (const [t, r] of lidos) assert.deepEqual(parseA1(t), r, t);
});

test('varredura de referências na forma de exibição', () => {
  assert.deepEqual(extractRefs('=SOMA(A1:B2;Plan2!C3)'), [
    { text: 'A1:B2', start: 6, end: 11, r1: 0, c1: 0, r2: 1, c2: 1, kind: 'range' },
    { text: 'Plan2!C3', start: 12, end: 20, sheet: 'Plan2', r1: 2, c1: 2, r2: 2, c2: 2, kind: 'cell' },
  ]);
  const casos = [
    ['=LOG10(2)', []],
    ['="A1"&"B2:C3"', []],
    ['=A1 (', []],
    ['=B2:A1', ['B2:A1 range 0,0-1,1']],
    ["='Minha planilha'!$A$1+'x'", ["'Minha planilha'!$A$1 cell 0,0-0,0 Minha planilha"]],
    ["='O''Brien'!B:C", ["'O''Brien'!B:C col 0,1-1048575,2 O'Brien"]],
    ['=SOMA(3:5)', ['3:5 row 2,0-4,16383']],
    ['=Nome_A1+XFE1+A1.5', []],
    ['=média(a1;ç2)', ['a1 cell 0,0-0,0']],
    ['=Plan2!SOMA(1)', []],
  ];
  for (const [f, esperado] of casos) {
    const obtido = scanRefs(f).map((r) => `${r.text} ${r.kind} ${r.r1},${r.c1}-${r.r2},${r.c2}${r.sheet !== undefined ? ' ' + r.sheet : ''}`);
    assert.deepEqual(obtido, esperado, f);
  }
  assert.equal(scanRefs("='Minha planilha'!A1")[0].bodyStart, 18);
});

test('F4 alterna referências absolutas', () => {
  let t = '=A1+B2';
  let c = 2;
  const vistos = [];
  for (let k = 0; k < 4; k++) {
    const r = toggleAbsolute(t, c);
    vistos.push(r.text);
    t = r.text;
    c = r.caret;
  }
  assert.deepEqual(vistos, ['=$A$1+B2', '=A$1+B2', '=$A1+B2', '=A1+B2']);
  assert.deepEqual(toggleAbsolute('=SOMA(A:C)', 7), { text: '=SOMA($A:$C)', caret: 11 });
  assert.deepEqual(toggleAbsolute('=SOMA($A:$C)', 7), { text: '=SOMA(A:C)', caret: 9 });
  assert.deepEqual(toggleAbsolute('=Plan2!a1:b$2', 10), { text: '=Plan2!$A$1:$B$2', caret: 16 });
  assert.equal(toggleAbsolute('=SOMA(1)', 7), null);
});

test('modo de assistência e prefixo de função', () => {
  const modos = [
    ['=SOMA(', 6, { mode: 'operand' }],
    ['=1+ ', 4, { mode: 'operand' }],
    ['=A1', 3, { mode: 'ref', refStart: 1, refEnd: 3 }],
    ['=A1', 1, { mode: 'operand' }],
    ['="(', 3, { mode: 'other' }],
    ['SOMA(', 5, { mode: 'other' }],
    ['=SOMA(1', 7, { mode: 'other' }],
    ['=', 1, { mode: 'operand' }],
  ];
  for (const [t, c, m] of modos) assert.deepEqual(assistMode(t, c), m, `${t} @${c}`);
  assert.equal(insideQuotes('="a', 3), true);
  assert.equal(insideQuotes('="a"', 4), false);
  const prefixos = [
    ['=SO', 3, { prefix: 'SO', start: 1 }],
    ['=1+_x', 5, { prefix: '_x', start: 3 }],
    ['=A1+MÉD', 7, { prefix: 'MÉD', start: 4 }],
    ['=Plan!SO', 8, null],
    ['=$A', 3, null],
    ['=#N', 3, null],
    ['=12', 3, null],
    ['="SO', 4, null],
    ['SO', 2, null],
    ['=SOMA(', 6, null],
  ];
  for (const [t, c, r] of prefixos) assert.deepEqual(functionPrefixAt(t, c), r, `${t} @${c}`);
});

test('fórmulas da mesma forma: a árvore movida é a que o texto dá, e textos diferentes não se confundem', () => {
  // Each case: the text written in row r, column c (0-based), and whether
  // the texts of the places below share one shape.
  const L = (r) => r + 1;
  const casos = [
    [(r) => `=E${L(r)}+F${L(r)}`, true],
    [(r) => `=e${L(r)}*$B$1-$A${L(r)}+C$2`, true],
    [(r) => `=SUM(A${L(r)}:B${L(r) + 3})/Dados!A${L(r)}`, true],
    [(r) => `='Minha planilha'!B${L(r)}*2+'O''Brien'!C${L(r)}`, true],
    [(r) => `=AB12!A${L(r)}+LOG10(A${L(r)})+Taxa2024`, true],
    [(r) => `=IF(A${L(r)}>0,"A1 ""B2""",B${L(r)})`, true],
    [(r, c) => `=${colLetters(c + 16377)}${L(r)}+$A$1048576`, true], // past XFD from column 7 on
    [(r) => `=SUM($A$1:A${L(r)})`, true], // mixed corners: parsed again
    [(r) => `="linha A${L(r)}"&A${L(r)}`, false], // the quoted text differs
    [(r) => `=SUM(${L(r)}:${L(r)})`, false], // whole rows stay as written
    [(r) => `=A${L(r)}.B1+A${L(r)}B`, false], // names, not references
  ];
  const lugares = [[1, 6], [2, 6], [57, 6], [1, 0], [0, 16383], [1048575, 6], [4, 9]];
  for (const [texto, mesma] of casos) {
    const [r0, c0] = lugares[0];
    const primeiro = texto(r0, c0);
    const arvore = parse(primeiro);
    const forma = formaDoTexto(primeiro, r0, c0);
    for (const [r, c] of lugares.slice(1)) {
      const t = texto(r, c);
      if (formaDoTexto(t, r, c) !== forma) {
        assert.ok(!mesma || c !== c0, `${t}: a mesma forma que ${primeiro}`);
        continue;
      }
      const movida = moverArvore(arvore, r - r0, c - c0);
      let lida;
      try {
        lida = parse(t);
      } catch (e) {
        assert.equal(movida, null, `${t}: ${e.message}`);
        continue;
      }
      if (movida !== null) assert.deepEqual(movida, lida, t);
      else assert.match(t, /\$A\$1:A/, `${t}: só cantos mistos voltam à leitura`);
    }
  }
  // Moving shares what holds no relative reference.
  const a = parse('=IF($A$1>0,ROUND(B2*1.5,2),"nada")');
  const b = moverArvore(a, 3, 0);
  assert.equal(b.args[0], a.args[0]);
  assert.equal(b.args[2], a.args[2]);
  assert.notEqual(b.args[1], a.args[1]);
  assert.equal(printFormula(b, 0, nomeDe), 'IF($A$1>0,ROUND(B5*1.5,2),"nada")');
  assert.equal(formaDoTexto('=A1&"\u0000"', 0, 0), null);
});
