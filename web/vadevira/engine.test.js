import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FormulaEngine, FormulaGuardada } from './engine.js';
import { parseA1 } from './formula.js';
import { registerFunction, collectNumbers, sumNumbers, toBoolean, toScalar, isError, CellError, RangeRef, errNA } from './valores.js';

// Only what these tests need; the function library registers the real ones.
const ordem = [];
let tique = 0;
registerFunction('SUM', (args, ctx) => sumNumbers(args, ctx), { min: 1 });
registerFunction('PLAIN', (args, ctx) => collectNumbers(args, ctx).reduce((a, b) => a + b, 0), { min: 1 });
registerFunction('REC', ([v, rotulo]) => { ordem.push(rotulo); return v; }, { min: 2, max: 2 });
registerFunction('IF', ([t, a, b], ctx) => (toBoolean(t(ctx), ctx) ? (a ? a(ctx) : true) : (b ? b(ctx) : false)), { min: 1, max: 3, lazy: true });
registerFunction('ROW', ([r], ctx) => (r ? r.r1 : ctx.r) + 1, { max: 1, ref: true });
registerFunction('TIQUE', () => ++tique, { max: 0, vol: true });
registerFunction('ISERR', ([v], ctx) => {
  try {
    return isError(toScalar(v, ctx));
  } catch (e) {
    if (e instanceof CellError) return true;
    throw e;
  }
}, { min: 1, max: 1, tol: true });
registerFunction('ARGS', (args) => args.length);
registerFunction('TRUE', () => true, { max: 0 });
registerFunction('FALSE', () => false, { max: 0 });

const pos = (a1, sheet = 0) => {
  const p = parseA1(a1);
  return { sheet, row: p.row, col: p.col };
};

function livro(...nomes) {
  const e = new FormulaEngine();
  for (const n of nomes.length ? nomes : ['Planilha1']) e.addSheet(n);
  return e;
}

// Shows a value as the tests compare it: errors by their text.
const mostrar = (v) => (v instanceof CellError ? v.value : v);
const valor = (e, a1, sheet = 0) => mostrar(e.getCellValue(pos(a1, sheet)));
const conteudo = (e, a1, sheet = 0) => e.getCellSerialized(pos(a1, sheet));
const pôr = (e, a1, c, sheet = 0) => e.setCellContents(pos(a1, sheet), c);

test('recalcula na ordem das dependências', () => {
  const e = livro();
  pôr(e, 'A1', [[1, '=REC(A1+1,"B1")', '=REC(SUM(A1:B1),"C1")']]);
  assert.deepEqual([valor(e, 'B1'), valor(e, 'C1')], [2, 3]);
  ordem.length = 0;
  pôr(e, 'A1', 5);
  assert.deepEqual(ordem, ['B1', 'C1']);
  assert.deepEqual([valor(e, 'B1'), valor(e, 'C1')], [6, 11]);
  ordem.length = 0;
  pôr(e, 'Z99', 1);
  assert.deepEqual(ordem, [], 'o que não depende da mudança não é recalculado');
  pôr(e, 'D1', '=REC(C1*2,"D1")');
  ordem.length = 0;
  pôr(e, 'A1', [[1, '=REC(A1*10,"B1")']]);
  assert.deepEqual(ordem, ['B1', 'C1', 'D1']);
  assert.equal(valor(e, 'D1'), 22);
});

test('ciclos: direto, próprio, indireto, por intervalo e por nome', () => {
  const casos = [
    // contents, cells on the cycle, other cells and their values
    [{ A1: '=B1', B1: '=A1' }, ['A1', 'B1'], {}],
    [{ A1: '=A1+1' }, ['A1'], {}],
    [{ A1: '=B1', B1: '=C1+1', C1: '=A1', D1: '=A1', E1: 5 }, ['A1', 'B1', 'C1', 'D1'], { E1: 5 }],
    [{ A5: '=SUM(A1:A10)', A1: 2 }, ['A5'], { A1: 2 }],
    [{ B1: '=SUM(A:A)', A3: '=B1' }, ['B1', 'A3'], {}],
    [{ A1: '=X+1', B1: '=A1*2' }, ['A1', 'B1'], {}],
    [{ A1: 1, B1: '=A1+1', C1: '=B1+A1' }, [], { B1: 2, C1: 3 }],
  ];
  for (const [celulas, noCiclo, outras] of casos) {
    const e = livro();
    e.addNamedExpression('X', '=Planilha1!A1');
    e.batch(() => { for (const [a, c] of Object.entries(celulas)) pôr(e, a, c); });
    for (const a of noCiclo) assert.equal(valor(e, a), '#CYCLE!', `${a} em ${JSON.stringify(celulas)}`);
    for (const [a, v] of Object.entries(outras)) assert.equal(valor(e, a), v, `${a} em ${JSON.stringify(celulas)}`);
  }
  // A reader outside the cycle reads #CYCLE!; breaking it brings values back.
  const e = livro();
  e.batch(() => { pôr(e, 'A1', '=B1'); pôr(e, 'B1', '=A1'); pôr(e, 'C1', '=A1+1'); });
  assert.equal(valor(e, 'C1'), '#CYCLE!');
  pôr(e, 'B1', 7);
  assert.deepEqual([valor(e, 'A1'), valor(e, 'C1')], [7, 8]);
});

test('todas as células de um ciclo mostram #CYCLE!, qualquer que seja a ordem', () => {
  // A1 reads C1:D1; C1 and D1 read A1, and D1 also reads itself: one cycle
  // with several paths, which a walk may close before reaching every cell;
  // C1 does not pass the error on, so only its own mark shows the cycle.
  const conteudos = { A1: '=SUM(C1:D1)', C1: '=ISERR(A1)', D1: '=D1+A1', E1: '=C1' };
  const ordens = [['A1', 'C1', 'D1'], ['A1', 'D1', 'C1'], ['C1', 'A1', 'D1'], ['C1', 'D1', 'A1'], ['D1', 'A1', 'C1'], ['D1', 'C1', 'A1']];
  for (const ordem of ordens) {
    for (const juntas of [true, false]) {
      const e = livro();
      pôr(e, 'E1', conteudos.E1);
      const gravar = () => { for (const a of ordem) pôr(e, a, conteudos[a]); };
      if (juntas) e.batch(gravar); else gravar();
      for (const a of ['A1', 'C1', 'D1', 'E1']) assert.equal(valor(e, a), '#CYCLE!', `${a} com ${ordem} ${juntas ? 'num lote' : 'uma a uma'}`);
      pôr(e, 'B9', 1);
      e.removeRows(0, [5, 1]);
      for (const a of ['A1', 'C1', 'D1']) assert.equal(valor(e, a), '#CYCLE!', `${a} após excluir linha, ${ordem}`);
    }
  }
});

test('operadores e valores de fórmulas', () => {
  const e = livro();
  pôr(e, 'A1', [[1], [2], [3]]);
  pôr(e, 'B1', [['x', true], [null, '5']]);
  const casos = [
    ['=0.1+0.2=0.3', true], ['=0.1*3=0.3', false], ['=1-0.9', 0.1], ['=1/0', '#DIV/0!'], ['=0^0', '#NUM!'],
    ['=0^-1', '#DIV/0!'], ['=10^400', '#NUM!'], ['=-2^2', 4], ['=2^3^2', 64], ['=50%%', 0.005], ['=-50%', -0.5],
    ['="a"&TRUE()&1.5', 'aVERDADEIRO1,5'], ['=B1&C2', 'x5'], ['=C2+1', 6], ['=B1+1', '#VALUE!'], ['=C1+1', 2],
    ['=B2', 0], ['=B2=""', true], ['=B2=0', true], ['=B2=FALSE()', true], ['=5<"5"', true],
    ['="abc"="ABC"', true], ['=#N/A+1', '#N/A'], ['=1+#DIV/0!', '#DIV/0!'], ['=FOO(1)', '#NAME?'], ['=SUM()', '#N/A'],
    ['=ISERR(1/0)', true], ['=ISERR(1)', false], ['=IF(TRUE(),1,1/0)', 1], ['=IF(FALSE(),1/0,2)', 2],
    ['=ARGS(1,,2)', 3], ['=ARGS()', 0], ['=SUM(A1:A3*2)', 12], ['=SUM(-A1:A3)', -6], ['=SUM(A1:A3%)', 0.06],
    ['=SUM({1,2;3,4}+{10;20})', 70], ['=SUM({1,2}+{1,2,3})', '#N/A'], ['={5,6}', 5], ['=SUM(1/{1,0})', '#DIV/0!'],
    ['=Nome', '#NAME?'], ['=1e308*10', '#NUM!'],
    // An overflow is the error where it happens, not a value carried on.
    ['="x"&1e308*10', '#NUM!'], ['=ISERR(1e308*10)', true], ['=1e308*10>0', '#NUM!'], ['=-1e308-1e308<0', '#NUM!'],
    ['=IF(ISERR(1e308/1e-10),"grande",1)', 'grande'], ['=1e308+1e308-1e308', '#NUM!'], ['=SUM(A1:A3*1e308*10)', '#NUM!'],
  ];
  for (const [f, v] of casos) {
    pôr(e, 'H1', f);
    assert.equal(valor(e, 'H1'), v, f);
  }
  pôr(e, 'H1', '=FOO(1)');
  assert.equal(e.getCellValue(pos('H1')).message, 'Function name FOO not recognized.');
  pôr(e, 'H1', '=SUM()');
  assert.equal(e.getCellValue(pos('H1')).message, 'Wrong number of arguments.');
});

test('interseção implícita de intervalos', () => {
  const e = livro('Planilha1', 'Outra');
  pôr(e, 'A1', [[10], [20], [30]]);
  pôr(e, 'B1', [[1, 2, 3]]);
  const casos = [
    ['D2', '=A1:A3', 20], ['D5', '=A1:A3', '#VALUE!'], ['C9', '=B1:D1', 2], ['A9', '=B1:D1', '#VALUE!'],
    ['D1', '=A1:B2', '#VALUE!'], ['D2', '=+A1:A3', 20], ['D3', '=(A1:A3)', 30],
    // An operand of an operator takes the value on the formula's row or
    // column, as a range does anywhere a single value is expected.
    ['D3', '=A1:A3*10', 300], ['D2', '=-A1:A3', -20], ['D3', '=A1:A3%', 0.3], ['D5', '=A1:A3*10', '#VALUE!'],
    ['C9', '=B1:D1+A1:A3', '#VALUE!'], ['D2', '=A1:A3&"x"', '20x'], ['D2', '=IF(A1:A3>15,"sim","não")', 'sim'],
    ['D1', '=IF(A1:A3>15,"sim","não")', 'não'], ['D3', '=(A1:A3+1)*2', 62], ['C3', '=B1:D1*A1:A3', 60],
    ['D2', '={1,2}+A1:A3', 21], ['D2', '=ISERR(A1:A3/0)', true], ['D7', '=ISERR(A1:A3*1)', true],
    // A function argument that takes ranges still sees every element.
    ['D9', '=SUM(A1:A3*10)', 600], ['D9', '=SUM(-A1:A3)', -60], ['D9', '=SUM((A1:A3>15)*A1:A3)', 50],
  ];
  for (const [onde, f, v] of casos) {
    pôr(e, onde, f);
    assert.equal(valor(e, onde), v, `${f} em ${onde}`);
    pôr(e, onde, null);
  }
  pôr(e, 'D3', '=Planilha1!A1:A3', 1);
  assert.equal(valor(e, 'D3', 1), 30, 'a planilha do intervalo não importa');
  pôr(e, 'D3', '=Planilha1!A1:A10*10', 1);
  assert.equal(valor(e, 'D3', 1), 300);
});

test('conteúdos guardados e serializados', () => {
  const e = livro();
  const casos = [
    // content, serialised, value
    ['=SUM(', '=SUM(', '#ERROR!'], ["'123", "'123", '123'], ["'", "'", ''], ['=', '=', '='], ['abc', 'abc', 'abc'],
    [12.5, 12.5, 12.5], [true, true, true], [errNA(), '#N/A', '#N/A'], [Infinity, '#NUM!', '#NUM!'],
    ['=sum( a1 ; 2)', '=sum( a1 ; 2)', '#ERROR!'], ['=sum(a1, 2)', '=SUM(A1,2)', 2], ['=Outra!A1', '=Outra!A1', '#REF!'],
  ];
  for (const [c, ser, v] of casos) {
    pôr(e, 'A2', c);
    assert.equal(conteudo(e, 'A2'), ser, String(c));
    assert.equal(valor(e, 'A2'), v, String(c));
  }
  pôr(e, 'A2', '=SUM(');
  assert.match(e.getCellValue(pos('A2')).message, /^Fórmula incompleta/);
  assert.equal(e.isFormula(0, 1, 0), true);
  pôr(e, 'A2', '');
  assert.equal(e.isCellEmpty(pos('A2')), true);
  assert.equal(conteudo(e, 'A2'), null);
  assert.equal(e.getCellValue({ sheet: 9, row: 0, col: 0 }), null);
  assert.equal(e.isCellEmpty({ sheet: 9, row: 0, col: 0 }), true);
  assert.throws(() => e.setCellContents({ sheet: 9, row: 0, col: 0 }, 1), { message: 'Planilha inexistente: 9' });
  assert.throws(() => e.getSheetDimensions(9), { message: 'Planilha inexistente: 9' });
  // A column past XFD would land on the next row's key.
  pôr(e, 'A2', 1);
  assert.throws(() => e.setCellContents({ sheet: 0, row: 0, col: 16383 }, [[1, 2]]), /fora dos limites/);
  assert.equal(e.isCellEmpty({ sheet: 0, row: 0, col: 16383 }), true, 'nada do bloco é gravado');
  assert.equal(valor(e, 'A2'), 1);
  assert.throws(() => e.setCellContents({ sheet: 0, row: 1048576, col: 0 }, 1), /fora dos limites/);
  assert.deepEqual([e.validateFormula('=SUM(A1)'), e.validateFormula('=Qualquer!A1'), e.validateFormula('=SUM(')], [true, true, false]);
});

test('dimensões, leitura de intervalos e referências em texto', () => {
  const e = livro();
  e.setSheetContent(0, [[1, null, 'a'], [], [null, '=A1*2']]);
  assert.deepEqual(e.getSheetDimensions(0), { width: 3, height: 3 });
  assert.equal(valor(e, 'B3'), 2);
  pôr(e, 'B3', null);
  pôr(e, 'C1', null);
  assert.deepEqual(e.getSheetDimensions(0), { width: 1, height: 1 });
  pôr(e, 'E5', 3);
  pôr(e, 'C2', 'x');
  const vistos = [];
  e.each(new RangeRef(0, 0, 0, 1048575, 16383), (v, r, c) => vistos.push([v, r, c]));
  assert.deepEqual(vistos, [[1, 0, 0], ['x', 1, 2], [3, 4, 4]]);
  const pequenos = [];
  e.each(new RangeRef(0, 1, 2, 4, 4), (v, r, c) => pequenos.push([v, r, c]));
  assert.deepEqual(pequenos, [['x', 1, 2], [3, 4, 4]]);
  assert.throws(() => e.each(new RangeRef(7, 0, 0, 0, 0), () => {}), { value: '#REF!' });
  assert.throws(() => e.valueAt(7, 0, 0), { value: '#REF!' });
  assert.equal(e.usedRows(0), 4);
  assert.equal(e.usedRows(7), -1);
  e.addNamedExpression('Faixa', '=$A$1:$B$2');
  assert.deepEqual({ ...e.parseRef(' ((A2:B3)) ', 0) }, { sheet: 0, r1: 1, c1: 0, r2: 2, c2: 1 });
  assert.deepEqual({ ...e.parseRef('faixa', 0) }, { sheet: 0, r1: 0, c1: 0, r2: 1, c2: 1 });
  for (const t of ['A1+1', 'Nada', 'Falta!A1', '=SUM(', '1']) assert.equal(e.parseRef(t, 0), null, t);
});

test('nomes definidos', () => {
  const e = livro('Planilha1', 'Dados');
  pôr(e, 'A1', 10);
  pôr(e, 'A1', 3, 1);
  e.addNamedExpression('Taxa', 'A1*2');
  e.addNamedExpression('Fonte', '=Dados!A1');
  pôr(e, 'B1', [['=Taxa+1', '=taxa+FONTE', '=SUM(Fonte)', '=Desconhecido']]);
  assert.deepEqual([valor(e, 'B1'), valor(e, 'C1'), valor(e, 'D1'), valor(e, 'E1')], [21, 23, 3, '#NAME?']);
  assert.equal(e.getCellValue(pos('E1')).message, 'Name Desconhecido not recognized.');
  pôr(e, 'A1', 1);
  assert.equal(valor(e, 'B1'), 3, 'o nome propaga a mudança de sua referência');
  e.changeNamedExpression('TAXA', '=Dados!A1*10');
  assert.equal(valor(e, 'B1'), 31);
  e.addNamedExpression('Desconhecido', '=7');
  assert.equal(valor(e, 'E1'), 7);
  assert.deepEqual(e.listNamedExpressions(), ['Taxa', 'Fonte', 'Desconhecido']);
  assert.equal(e.getNamedExpressionFormula('taxa'), '=Dados!A1*10');
  assert.deepEqual(e.getNamedExpression('Fonte'), { name: 'Fonte', expression: '=Dados!A1' });
  assert.equal(e.getNamedExpression('nada'), undefined);
  assert.throws(() => e.addNamedExpression('fonte', '=1'), { message: 'Nome já definido' });
  assert.throws(() => e.changeNamedExpression('nada', '=1'), { message: 'Nome inexistente' });
  assert.throws(() => e.removeNamedExpression('nada'), { message: 'Nome inexistente' });
  assert.throws(() => e.addNamedExpression('Ruim', '=SUM('), { name: 'FormulaSyntaxError' });
  assert.equal(e.listNamedExpressions().length, 3);
  e.removeNamedExpression('Taxa');
  assert.equal(valor(e, 'B1'), '#NAME?');
  e.addNamedExpression('X', '=X+1');
  pôr(e, 'F1', '=X');
  assert.equal(valor(e, 'F1'), '#ERROR!');
  assert.equal(e.getCellValue(pos('F1')).message, 'Fórmula muito complexa');
});

test('nomes de uma planilha: cada planilha lê o seu antes do da pasta, e só ela o vê', () => {
  const e = livro('SP', 'Rio', 'Resumo');
  pôr(e, 'A1', 10, 0);
  pôr(e, 'A1', 20, 1);
  pôr(e, 'A1', 30, 2);
  e.addNamedExpression('Taxa', '=A1', 0);
  e.addNamedExpression('taxa', '=A1*2', 1);
  e.addNamedExpression('Taxa', '=Resumo!A1');
  for (const sheet of [0, 1, 2]) pôr(e, 'B1', [['=Taxa+1', '=SUM(TAXA)']], sheet);
  assert.deepEqual([0, 1, 2].map((s) => [valor(e, 'B1', s), valor(e, 'C1', s)]), [[11, 10], [41, 40], [31, 30]]);
  assert.deepEqual([e.listNamedExpressions(), e.listNamedExpressions(0), e.listNamedExpressions(1)], [['Taxa'], ['Taxa'], ['taxa']]);
  assert.deepEqual([e.getNamedExpressionFormula('taxa', 0), e.getNamedExpressionFormula('Taxa', 1), e.getNamedExpressionFormula('taxa')], ['=SP!A1', '=Rio!A1*2', '=Resumo!A1']);
  assert.throws(() => e.addNamedExpression('TAXA', '=1', 0), { message: 'Nome já definido' });
  assert.throws(() => e.addNamedExpression('Outro', '=1', 9), { message: 'Planilha inexistente' });
  pôr(e, 'A1', 5, 1);
  assert.equal(valor(e, 'B1', 1), 11, 'o nome da planilha propaga a mudança de sua referência');
  e.changeNamedExpression('Taxa', '=A1*3', 1);
  assert.equal(valor(e, 'B1', 1), 16);
  e.addRows(0, [0, 2]);
  assert.deepEqual([e.getNamedExpressionFormula('Taxa', 0), valor(e, 'B3', 0)], ['=SP!A3', 11], 'linhas inseridas movem o nome da planilha');
  e.removeNamedExpression('Taxa', 1);
  assert.equal(valor(e, 'B1', 1), 31, 'sem o seu nome, a planilha lê o da pasta');
  e.addNamedExpression('Taxa', '=A1', 1);
  e.removeSheet(1);
  assert.deepEqual([e.listNamedExpressions(1), e.listNamedExpressions(0)], [[], ['Taxa']], 'uma planilha removida leva seus nomes');
  e.addSheet('Rio');
  assert.equal(e.listNamedExpressions(e.getSheetId('Rio')).length, 0);
});

test('nome de outra planilha pelo nome dela: Folha!Nome', () => {
  const e = livro('SP', 'Rio de Janeiro', 'Resumo');
  pôr(e, 'A1', 10, 0);
  pôr(e, 'A1', 20, 1);
  e.addNamedExpression('Taxa', '=A1', 0);
  e.addNamedExpression('Taxa', '=A1', 1);
  e.addNamedExpression('Teto', '=100');
  pôr(e, 'A1', [["=SP!Taxa+'Rio de Janeiro'!Taxa", '=SUM(SP!Taxa, SP!taxa)', '=Resumo!Teto', '=Resumo!Taxa']], 2);
  assert.deepEqual(['A1', 'B1', 'C1', 'D1'].map((a) => valor(e, a, 2)), [30, 20, 100, '#NAME?']);
  pôr(e, 'A1', 5, 1);
  assert.equal(valor(e, 'A1', 2), 15, 'o nome da outra planilha propaga a mudança');
  e.renameSheet(0, 'São Paulo');
  assert.equal(conteudo(e, 'A1', 2), "='São Paulo'!Taxa+'Rio de Janeiro'!Taxa");
  // Two cells of one shape naming different sheets never share a closure.
  pôr(e, 'A2', [["='São Paulo'!Taxa"], ["='Rio de Janeiro'!Taxa"]], 2);
  assert.deepEqual([valor(e, 'A2', 2), valor(e, 'A3', 2)], [10, 5]);
  assert.throws(() => e.addNamedExpression('X', '=SP!SUM(1)'), { name: 'FormulaSyntaxError' });
  e.removeSheet(1);
  assert.deepEqual([valor(e, 'A3', 2), conteudo(e, 'A3', 2)], ['#REF!', '=#REF!']);
});

test('planilhas: nomes, ligação tardia, renomear e remover', () => {
  const e = livro();
  pôr(e, 'A1', [["='Nova'!A1+1", '=nova!B2', '=SUM(Nova!A1:A3)']]);
  assert.equal(valor(e, 'A1'), '#REF!');
  assert.equal(e.getCellValue(pos('A1')).message, 'Planilha não encontrada');
  e.addNamedExpression('Depois', '=Nova!A1:A3');
  e.addNamedExpression('Topo', "='Nova'!A1*10");
  pôr(e, 'D1', [['=SUM(Depois)', '=Topo']]);
  assert.deepEqual([valor(e, 'D1'), valor(e, 'E1')], ['#REF!', '#REF!']);
  assert.equal(e.addSheet('Nova'), 'Nova');
  assert.deepEqual([valor(e, 'A1'), valor(e, 'B1'), valor(e, 'C1'), valor(e, 'D1'), valor(e, 'E1')], [1, 0, 0, 0, 0]);
  assert.equal(e.getNamedExpressionFormula('depois'), '=Nova!A1:A3', 'o nome se liga à planilha nova');
  pôr(e, 'A2', 6, 1);
  assert.deepEqual([valor(e, 'D1'), valor(e, 'E1')], [6, 0], 'e a fórmula que o usa segue as células dela');
  pôr(e, 'A1', 0.5, 1);
  assert.deepEqual([valor(e, 'D1'), valor(e, 'E1')], [6.5, 5]);
  pôr(e, 'A1', 0, 1);
  pôr(e, 'A2', null, 1);
  pôr(e, 'A1', 4, 1);
  assert.deepEqual([valor(e, 'A1'), valor(e, 'C1')], [5, 4], 'fórmula ligada acompanha a nova planilha');
  assert.equal(e.addSheet(), 'Sheet3');
  assert.deepEqual([e.getSheetId('NOVA'), e.getSheetId('x'), e.sheetIdByName('x'), e.getSheetName(1), e.sheetCount(), e.sheetIndex(2), e.sheetIndex(9)], [1, undefined, -1, 'Nova', 3, 2, 0]);
  e.renameSheet(1, 'Dados 2024');
  assert.equal(conteudo(e, 'A1'), "='Dados 2024'!A1+1");
  assert.equal(valor(e, 'A1'), 5);
  assert.throws(() => e.renameSheet(9, 'x'), { message: 'Planilha inexistente' });
  pôr(e, 'D1', '=Nova!A1');
  assert.equal(valor(e, 'D1'), '#REF!');
  e.renameSheet(2, 'Nova');
  pôr(e, 'A1', 9, 2);
  assert.equal(valor(e, 'D1'), 9, 'renomear para o nome esperado liga a fórmula');
  e.addNamedExpression('Lá', "='Dados 2024'!A1");
  e.removeSheet(1);
  assert.deepEqual([conteudo(e, 'A1'), conteudo(e, 'C1'), valor(e, 'A1'), valor(e, 'C1')], ['=#REF!+1', '=SUM(#REF!)', '#REF!', '#REF!']);
  assert.equal(e.getNamedExpressionFormula('Lá'), '=#REF!');
  assert.equal(e.getSheetName(1), undefined);
  e.removeSheet(1);
  assert.equal(e.sheetCount(), 2);
  const outro = new FormulaEngine();
  outro.addSheet('a');
  outro.addSheet('A');
  assert.equal(outro.sheetIdByName('A'), 0, 'a primeira planilha criada vence');
});

test('inserir e excluir linhas reescreve referências', () => {
  const exclusao = [
    // reference, after deleting rows 6..8
    ['A3:A4', 'A3:A4'], ['A9:A11', 'A6:A8'], ['A6:A8', '#REF!'], ['A4:A7', 'A4:A5'], ['A7:A10', 'A6:A7'],
    ['A5', 'A5'], ['A6', '#REF!'], ['$A$9', '$A$6'], ['A:A', 'A:A'], ['3:10', '3:7'], ['6:8', '#REF!'], ['Outra!A9', 'Outra!A9'],
  ];
  const insercao = [
    // reference, after inserting two rows at row 6
    ['A6', 'A8'], ['A1:A10', 'A1:A12'], ['A1:A5', 'A1:A5'], ['$A$6:B7', '$A$8:B9'], ['A:A', 'A:A'], ['5:6', '5:8'],
    ['A1048575', '#REF!'], ['Outra!A6', 'Outra!A6'],
  ];
  for (const [tabela, mudar] of [[exclusao, (e) => e.removeRows(0, [5, 3])], [insercao, (e) => e.addRows(0, [5, 2])]]) {
    for (const [ref, esperado] of tabela) {
      const e = livro('Planilha1', 'Outra');
      const daOutra = !ref.includes('!');
      pôr(e, 'Z1', `=ARGS(${ref})`);
      if (daOutra) pôr(e, 'B1', `=ARGS(Planilha1!${ref})`, 1);
      mudar(e);
      assert.equal(conteudo(e, 'Z1'), `=ARGS(${esperado})`, ref);
      if (daOutra) assert.equal(conteudo(e, 'B1', 1), `=ARGS(${esperado === '#REF!' ? '' : 'Planilha1!'}${esperado})`, `${ref} vista de outra planilha`);
    }
  }
});

test('colunas, valores após mudanças estruturais e desfazer', () => {
  const e = livro('Planilha1', 'Outra');
  pôr(e, 'A1', [[1, 2, 3, '=SUM(A1:C1)', '=C1*10', '=ROW()']]);
  pôr(e, 'A1', '=Planilha1!D1', 1);
  pôr(e, 'A2', '=SUM(Planilha1!A:A)', 1);
  e.removeColumns(0, [1, 1]);
  assert.deepEqual([conteudo(e, 'C1'), conteudo(e, 'D1'), valor(e, 'C1'), valor(e, 'D1')], ['=SUM(A1:B1)', '=B1*10', 4, 30]);
  assert.equal(conteudo(e, 'A1', 1), '=Planilha1!C1');
  e.addRows(0, [0, 3]);
  assert.deepEqual([conteudo(e, 'A4'), valor(e, 'E4'), conteudo(e, 'A2', 1), valor(e, 'A2', 1)], [1, 4, '=SUM(Planilha1!A:A)', 1]);
  e.removeRows(0, [0, 3]);
  pôr(e, 'A2', 5);
  assert.equal(valor(e, 'A2', 1), 6, 'SOMA(A:A) segue a coluna');
  e.undo();
  e.undo();
  assert.deepEqual([conteudo(e, 'E4'), valor(e, 'E4'), valor(e, 'A2', 1)], ['=ROW()', 4, 1]);
  e.undo();
  e.undo();
  assert.deepEqual(
    ['A1', 'B1', 'C1', 'D1', 'E1', 'F1', 'A10'].map((a) => [conteudo(e, a), valor(e, a)]),
    [[1, 1], [2, 2], [3, 3], ['=SUM(A1:C1)', 6], ['=C1*10', 30], ['=ROW()', 1], [null, null]]);
  assert.equal(conteudo(e, 'A1', 1), '=Planilha1!D1');
  e.redo();
  assert.deepEqual([conteudo(e, 'D1'), valor(e, 'D1')], ['=B1*10', 30]);
  for (const f of [() => e.addRows(0, [5, 0]), () => e.removeColumns(0, [5, -1]), () => e.addRows(0, [0, -2])]) {
    const antes = e.undoStack.length;
    f();
    assert.equal(e.undoStack.length, antes, 'contagem zero não faz nada');
  }
  assert.throws(() => e.addRows(7, [0, 1]), { message: 'Planilha inexistente: 7' });
  pôr(e, 'A1048576', 1);
  assert.throws(() => e.addRows(0, [3, 1]), /sairiam dos limites/);
  assert.equal(valor(e, 'A1048576'), 1);
});

test('mover células', () => {
  const e = livro('Planilha1', 'Outra');
  pôr(e, 'A1', [[1, 2], [3, 4]]);
  pôr(e, 'C1', [['velho', 'velho'], ['velho']]);
  pôr(e, 'F1', [['=A1', '=C1', '=SUM(A1:B2)', '=SUM(A1:C1)', '=A:A']]);
  pôr(e, 'A5', '=B2*2');
  e.moveCells({ start: pos('B2'), end: pos('A1') }, pos('C1'));
  assert.deepEqual(['A1', 'C1', 'D2', 'F1', 'G1', 'H1', 'I1'].map((a) => conteudo(e, a)), [null, 1, 4, '=C1', '=C1', '=SUM(C1:D2)', '=SUM(A1:C1)']);
  assert.deepEqual(['F1', 'G1', 'H1', 'I1', 'A5'].map((a) => valor(e, a)), [1, 1, 10, 1, 8]);
  assert.equal(conteudo(e, 'A5'), '=D2*2');
  e.undo();
  assert.deepEqual(['A1', 'C1', 'D1', 'F1', 'G1', 'A5'].map((a) => [conteudo(e, a), valor(e, a)]),
    [[1, 1], ['velho', 'velho'], ['velho', 'velho'], ['=A1', 1], ['=C1', 'velho'], ['=B2*2', 8]]);
  e.moveCells({ start: pos('A1'), end: pos('A2') }, pos('B3', 1));
  assert.deepEqual([conteudo(e, 'F1'), conteudo(e, 'B3', 1), valor(e, 'F1')], ['=Outra!B3', 1, 1]);
  pôr(e, 'B3', 100, 1);
  assert.equal(valor(e, 'F1'), 100);
  const antes = e.undoStack.length;
  e.moveCells({ start: pos('A1'), end: pos('B2') }, pos('A1'));
  assert.equal(e.undoStack.length, antes);
  assert.throws(() => e.moveCells({ start: pos('A1'), end: pos('B2') }, pos('XFD1')), /fora dos limites/);
});

test('desfazer e refazer grupos', () => {
  const e = livro();
  pôr(e, 'A1', [[1, '=A1*2']]);
  pôr(e, 'A1', [['=SUM(', "'x"]]);
  assert.deepEqual([conteudo(e, 'A1'), conteudo(e, 'B1'), valor(e, 'B1')], ['=SUM(', "'x", 'x']);
  e.undo();
  assert.deepEqual([conteudo(e, 'A1'), conteudo(e, 'B1'), valor(e, 'B1')], [1, '=A1*2', 2]);
  e.redo();
  assert.deepEqual([conteudo(e, 'A1'), valor(e, 'B1')], ['=SUM(', 'x']);
  e.undo();
  e.undo();
  assert.deepEqual([conteudo(e, 'A1'), conteudo(e, 'B1')], [null, null]);
  e.undo();
  e.redo();
  assert.deepEqual([conteudo(e, 'B1'), valor(e, 'B1')], ['=A1*2', 2]);
  pôr(e, 'C1', 1);
  e.redo();
  assert.equal(conteudo(e, 'A1'), 1, 'uma edição nova esvazia o refazer');

  const n = e.undoStack.length;
  e.batch(() => {});
  assert.equal(e.undoStack.length, n + 1, 'lote vazio ainda vira um grupo');
  pôr(e, 'D1', null);
  assert.equal(e.undoStack.length, n + 1, 'apagar célula vazia não vira grupo');
  e.batch(() => { pôr(e, 'A1', 10); e.batch(() => pôr(e, 'A2', 20)); });
  assert.equal(e.undoStack.length, n + 2, 'lotes aninhados formam um grupo');
  assert.throws(() => e.batch(() => { pôr(e, 'A1', 30); throw new Error('falhou'); }), { message: 'falhou' });
  assert.deepEqual([valor(e, 'A1'), valor(e, 'B1')], [30, 60], 'o que o lote fez fica e é recalculado');
  e.undo();
  assert.deepEqual([valor(e, 'A1'), valor(e, 'B1')], [10, 20]);

  const f = livro();
  for (let i = 0; i <= 1000; i++) pôr(f, 'A1', i);
  assert.equal(f.undoStack.length, 1000);
  for (let i = 0; i < 1001; i++) f.undo();
  assert.equal(valor(f, 'A1'), 0, 'o grupo mais antigo não se desfaz');
  f.clearRedoStack();
  f.redo();
  assert.equal(valor(f, 'A1'), 0);
});

test('voláteis recalculam sempre, com seus dependentes', () => {
  const e = livro();
  pôr(e, 'A1', [['=TIQUE()', '=A1*10', '=5']]);
  const a = valor(e, 'A1');
  assert.equal(valor(e, 'B1'), a * 10);
  pôr(e, 'Z9', 1);
  assert.deepEqual([valor(e, 'A1'), valor(e, 'B1')], [a + 1, (a + 1) * 10]);
  e.undo();
  assert.equal(valor(e, 'A1'), a + 2);
});

test('ROW sem argumento acompanha a posição', () => {
  const e = livro();
  pôr(e, 'B2', [['=ROW()', '=ROW(C7)', '=ROW(A1:A3)']]);
  assert.deepEqual([valor(e, 'B2'), valor(e, 'C2'), valor(e, 'D2')], [2, 7, 1]);
  e.addRows(0, [0, 1]);
  assert.deepEqual([valor(e, 'B3'), conteudo(e, 'C3'), valor(e, 'C3')], [3, '=ROW(C8)', 8]);
  e.undo();
  assert.deepEqual([valor(e, 'B2'), conteudo(e, 'C2'), valor(e, 'C2')], [2, '=ROW(C7)', 7]);
  e.moveCells({ start: pos('C7'), end: pos('C7') }, pos('E9'));
  assert.deepEqual([conteudo(e, 'C2'), valor(e, 'C2')], ['=ROW(E9)', 9]);
});

test('um erro lido de uma célula chega à função como valor', () => {
  const e = livro();
  pôr(e, 'A1', [['=1/0', '=ISERR(A1)', '=A1+1', '=ISERR(B9)']]);
  assert.deepEqual([valor(e, 'B1'), valor(e, 'C1'), valor(e, 'D1')], [true, '#DIV/0!', false]);
});

test('grupos de várias operações: marcas pendentes seguem as mudanças estruturais', () => {
  const casos = [
    // contents, group, [cell, content, value] after the group
    [{ A1: 4 }, (e) => { pôr(e, 'B5', '=A1*2'); e.addRows(0, [2, 1]); }, ['B6', '=A1*2', 8]],
    [{ A1: 4, C5: '=A1*2' }, (e) => { e.addRows(0, [2, 1]); e.removeColumns(0, [0, 1]); }, ['B6', '=#REF!*2', '#REF!']],
    [{ A1: 4 }, (e) => { pôr(e, 'C3', '=A1+1'); e.moveCells({ start: pos('C3'), end: pos('C3') }, pos('E9')); e.addColumns(0, [0, 2]); }, ['G9', '=C1+1', 5]],
    [{ A1: 4, B9: '=A9+A1' }, (e) => { pôr(e, 'A9', 10); e.removeRows(0, [2, 3]); pôr(e, 'A1', 1); }, ['B6', '=A6+A1', 11]],
    [{ A1: 4, B2: '=SUM(A1:A3)' }, (e) => { pôr(e, 'A3', null); pôr(e, 'A3', 5); e.addRows(0, [1, 1]); pôr(e, 'A5', 1); }, ['B3', '=SUM(A1:A4)', 9]],
  ];
  for (const [celulas, grupo, [onde, cont, v]] of casos) {
    const e = livro();
    e.batch(() => { for (const [a, c] of Object.entries(celulas)) pôr(e, a, c); });
    const antes = Object.keys(celulas).map((a) => [a, conteudo(e, a), valor(e, a)]);
    e.batch(() => grupo(e));
    assert.deepEqual([conteudo(e, onde), valor(e, onde)], [cont, v], `${grupo}`);
    e.undo();
    assert.deepEqual(Object.keys(celulas).map((a) => [a, conteudo(e, a), valor(e, a)]), antes, `desfeito: ${grupo}`);
    e.redo();
    assert.deepEqual([conteudo(e, onde), valor(e, onde)], [cont, v], `refeito: ${grupo}`);
  }
});

test('fórmulas fundas ou longas nunca derrubam o motor', () => {
  const aninhar = (n, abre, fecha, meio = '1') => '=' + abre.repeat(n) + meio + fecha.repeat(n);
  const casos = [
    // formula, value (or the error's message)
    [aninhar(256, '(', ')'), 1],
    [aninhar(257, '(', ')'), 'Fórmula muito complexa'],
    [aninhar(1100, '(', ')'), 'Fórmula muito complexa'],
    [aninhar(255, 'SUM(', ')'), 1],
    [aninhar(1000, 'SUM(', ')'), 'Fórmula muito complexa'],
    ['=' + '-'.repeat(256) + '1', 1],
    ['=' + '-'.repeat(5000) + '1', 'Fórmula muito complexa'],
    ['=1' + '%'.repeat(5000), 'Fórmula muito complexa'],
    ['=' + Array(20000).fill('A1').join('+'), 40000],
    ['=' + Array(5000).fill('A1:A2').join('+'), 10000],
  ];
  const e = livro();
  pôr(e, 'A1', [[2], [3]]);
  for (const [f, v] of casos) {
    pôr(e, 'C1', f);
    const x = e.getCellValue(pos('C1'));
    assert.equal(x instanceof CellError ? x.message : x, v, f.slice(0, 30));
    assert.equal(conteudo(e, 'C1').length, f.length, `${f.slice(0, 30)} serializada de volta`);
    assert.equal(e.validateFormula(f), typeof v === 'number', `validateFormula ${f.slice(0, 30)}`);
  }
  // The fifty thousand terms are printed and rewritten without recursion.
  pôr(e, 'C1', '=' + Array(50000).fill('A2').join('+'));
  e.addRows(0, [0, 1]);
  assert.equal(conteudo(e, 'C2').slice(0, 9), '=A3+A3+A3');
  assert.equal(valor(e, 'C2'), 150000);
});

test('carregar uma planilha recalcula quem a lê nas outras', () => {
  const e = livro('Planilha1', 'Outra');
  e.addNamedExpression('Faixa', '=Planilha1!B1:B3');
  pôr(e, 'A1', [['=Planilha1!A1*2', '=SUM(Planilha1!A1:A3)', '=SUM(Faixa)', '=A1+1']], 1);
  e.setSheetContent(0, [[1, 10], [2, 20], [3]]);
  assert.deepEqual(['A1', 'B1', 'C1', 'D1'].map((a) => valor(e, a, 1)), [2, 6, 30, 3]);
  e.setSheetCells(0, [[0, 0, 5], [2, 1, '=A1*100']]);
  assert.deepEqual(['A1', 'B1', 'C1', 'D1'].map((a) => valor(e, a, 1)), [10, 5, 500, 11]);
});

test('carregar uma planilha é tudo ou nada', () => {
  const e = livro();
  e.setSheetContent(0, [[1, '=A1*2'], [3]]);
  // A content that cannot even be read as text fails the whole load.
  assert.throws(() => e.setSheetContent(0, [[7, 8], [Object.create(null)], [9]]));
  assert.deepEqual(['A1', 'B1', 'A2', 'A3'].map((a) => [conteudo(e, a), valor(e, a)]), [[1, 1], ['=A1*2', 2], [3, 3], [null, null]]);
  pôr(e, 'A1', 5);
  assert.equal(valor(e, 'B1'), 10, 'o índice de dependências continua certo');
  // A formula too deep for the parser is one bad cell, not a lost sheet.
  const funda = '=' + '('.repeat(1100) + '1' + ')'.repeat(1100);
  e.setSheetContent(0, [[1, funda], ['=A1+1']]);
  assert.deepEqual([valor(e, 'A1'), valor(e, 'B1'), valor(e, 'A2'), conteudo(e, 'B1')], [1, '#ERROR!', 2, funda]);
});

test('uma carga lê as fórmulas de uma forma como a edição célula a célula, também depois de linhas inseridas', () => {
  // The last one reads four rows up: below inserted rows, its cell moves
  // while its reference stays.
  const textos = (r) => [`=A${r + 1}*2+B${r + 1}`, `=SUM($A$1:A${r + 1})`, `=ROW()+C${r + 1}`, `=SUM(${r + 1}:${r + 1})`, `=Outra!A${r + 1}-A${r + 1}`,
    r > 3 ? `=A${r - 3}*3` : 0];
  const lista = [];
  const carregado = livro('Planilha1', 'Outra');
  const editado = livro('Planilha1', 'Outra');
  for (let r = 0; r < 40; r++) {
    lista.push(r, 0, r + 1, r, 1, r % 3);
    pôr(editado, `A${r + 1}`, [[r + 1, r % 3]]);
    textos(r).forEach((t, j) => { lista.push(r, 2 + j, t); pôr(editado, `${'CDEFGH'[j]}${r + 1}`, t); });
    pôr(carregado, `A${r + 1}`, r * 10, 1);
    pôr(editado, `A${r + 1}`, r * 10, 1);
  }
  carregado.setSheetCellList(0, lista);
  const iguais = (rotulo) => {
    for (let r = 0; r < 42; r++) {
      for (const col of 'ABCDEFGH') {
        const a = `${col}${r + 1}`;
        assert.deepEqual([conteudo(carregado, a), valor(carregado, a)], [conteudo(editado, a), valor(editado, a)], `${rotulo} ${a}`);
      }
    }
  };
  iguais('carregado');
  for (const e of [carregado, editado]) e.addRows(0, [10, 2]);
  iguais('com duas linhas inseridas');
  for (const e of [carregado, editado]) { pôr(e, 'A8', 1000); pôr(e, 'A30', 2000); }
  iguais('depois de uma mudança');
  // The last content of a position wins, formula or not, and only a
  // formula that stays is a reader of its cells.
  const e = livro();
  e.setSheetCells(0, [[0, 0, '=C1*2'], [0, 0, 5], [0, 1, 1], [0, 1, '=C1*3'], [0, 2, 1]]);
  pôr(e, 'C1', 10);
  assert.deepEqual([conteudo(e, 'A1'), valor(e, 'A1'), conteudo(e, 'B1'), valor(e, 'B1')], [5, 5, '=C1*3', 30]);
});

test('um grupo de edições lê as fórmulas de uma forma como a edição célula a célula, também quando as planilhas mudam no meio', () => {
  // Each step runs once inside one group and once as separate commands;
  // every cell must read the same. Texts of one shape are entered around
  // each change of sheets, whose names decide what the text refers to.
  // Sheets: Planilha1 0, Terceira 1, Extra 2; Extra is added again as 3,
  // Outra as 4.
  const passos = [
    (e) => { for (let r = 1; r <= 30; r++) pôr(e, `C${r}`, `=A${r}*2+SUM($A$1:A${r})`); },
    (e) => pôr(e, 'E1', '=Terceira!A1+1'),
    (e) => e.renameSheet(1, 'Quarta'),
    (e) => pôr(e, 'E2', '=Terceira!A2+1'),
    (e) => pôr(e, 'F1', '=Extra!A1+1'),
    (e) => e.removeSheet(2),
    (e) => pôr(e, 'F2', '=Extra!A2+1'),
    (e) => { e.addSheet('Extra'); pôr(e, 'A2', 40, 3); },
    (e) => pôr(e, 'D1', '=Outra!A1*2'),
    (e) => e.addSheet('Outra'),
    (e) => { pôr(e, 'A2', 5, 4); pôr(e, 'D2', '=Outra!A2*2'); },
    (e) => { pôr(e, 'C5', '=A5*3'); pôr(e, 'A5', 100); },
    // Removing a sheet rewrote every formula above; these stay as entered.
    (e) => { for (let r = 1; r <= 28; r++) pôr(e, `G${r}`, `=SUM(B${r}:B${r + 2})-$A$1`); },
  ];
  const montar = (emGrupo) => {
    const e = livro('Planilha1', 'Terceira', 'Extra');
    for (let r = 1; r <= 30; r++) pôr(e, `A${r}`, [[r, r * 10]]);
    pôr(e, 'A1', 7, 1);
    pôr(e, 'A2', 8, 1);
    if (emGrupo) e.batch(() => passos.forEach((p) => p(e)));
    else passos.forEach((p) => p(e));
    return e;
  };
  const emGrupo = montar(true);
  const separado = montar(false);
  const celulas = [];
  for (let r = 1; r <= 32; r++) for (const col of 'ABCDEFG') celulas.push(`${col}${r}`);
  const ler = (e) => celulas.map((a) => [a, conteudo(e, a), valor(e, a)]);
  assert.deepEqual(ler(emGrupo), ler(separado));
  assert.deepEqual(['D2', 'E1', 'E2', 'F1', 'F2', 'C5', 'C6', 'G5'].map((a) => valor(emGrupo, a)), [10, 8, '#REF!', '#REF!', 41, 300, 128, 179]);
  // One undo takes the whole group back; each formula of the shape is its own.
  const desfeito = montar(true);
  pôr(desfeito, 'C7', '=A7');
  assert.deepEqual([valor(desfeito, 'C7'), valor(desfeito, 'C8')], [7, 147]);
  desfeito.undo();
  desfeito.undo();
  assert.deepEqual([conteudo(desfeito, 'C8'), conteudo(desfeito, 'D1')], [null, null]);
  // Later commands: the readers of each cell were registered right.
  const depois = [
    (e) => { pôr(e, 'A6', 1000); pôr(e, 'B17', 500); pôr(e, 'B30', 300); },
    (e) => e.addRows(0, [20, 2]),
    (e) => { pôr(e, 'B18', 20); pôr(e, 'B24', 40); },
  ];
  depois.forEach((p, i) => {
    p(emGrupo);
    p(separado);
    assert.deepEqual(ler(emGrupo), ler(separado), `depois do passo ${i}`);
  });
});

test('textos quase da forma anterior, numa carga ou num grupo, leem cada um o seu', () => {
  // Column C: the shape =A<n>*2+$B$1 on every odd row, and on the row
  // after it a text close to it: letter case, a dollar more or less, a
  // relative reference that lands on the absolute one's place, a fourth
  // letter, an eighth digit, row 0, another absolute place, a longer
  // number or piece of text, a quoted reference.
  const variantes = [
    (n) => `=A${n}*2+$B$1`, (n) => `=a${n}*2+$b$1`, (n) => `=A${n}*2+B1`, (n) => `=A${n}*2+D$1`, (n) => `=AA${n}*2+$B$1`,
    (n) => `=ABCD${n}*2+$B$1`, () => '=A12345678*2+$B$1', () => '=A0*2+$B$1', (n) => `=A${n}*2+$B$2`,
    (n) => `=A${n}*2+$B$10`, (n) => `=A$${n}*2+$B$1`, (n) => `=$A${n}*2+$B$1`, (n) => `=A${n}*20+$B$1`,
    (n) => `=A${n}*2+$B$1+1`, (n) => `=A${n}*2+$B$1 `, (n) => `=A${n}/2+$B$1`, (n) => `=A${n}*2+$B${n}`, (n) => `="A${n}"&2+$B$1`, (n) => `=B${n}*2+$B$1`,
    (n) => `=A${n}*2+$C$1`, (n) => `=A${n}*2+$B1`, (n) => `=XFE${n}*2+$B$1`, () => '=A1048577*2+$B$1',
  ];
  const textos = variantes.flatMap((v, i) => [`=A${2 * i + 1}*2+$B$1`, v(2 * i + 2)]);
  const montar = (modo) => {
    const e = livro();
    const dados = [];
    for (let r = 0; r < 50; r++) dados.push(r, 0, r + 1, r, 1, (r + 1) * 10, r, 3, -r);
    dados.push(9, 26, 7, 33, 1, 3);
    if (modo === 'carga') {
      textos.forEach((t, i) => dados.push(i, 2, t));
      e.setSheetCellList(0, dados);
      return e;
    }
    e.setSheetCellList(0, dados);
    if (modo === 'grupo') e.batch(() => textos.forEach((t, i) => pôr(e, `C${i + 1}`, t)));
    else textos.forEach((t, i) => pôr(e, `C${i + 1}`, t));
    return e;
  };
  const ler = (e) => textos.map((_, i) => [conteudo(e, `C${i + 1}`), valor(e, `C${i + 1}`)]);
  const separado = montar('separado');
  assert.deepEqual(ler(montar('grupo')), ler(separado));
  assert.deepEqual(ler(montar('carga')), ler(separado));
  assert.deepEqual(ler(separado).filter((_, i) => i % 2 === 1).map(([, v]) => v), [
    14, 18, 22, 16, 24, '#NAME?', '#NAME?', '#ERROR!', 56, 140, 54,
    58, 530, 67, 70, 26, 71, 'A3612', 770, 92, 94, '#ERROR!', '#ERROR!',
  ]);
});

test('fórmulas de uma forma que leem uma só célula seguem essa célula, como as digitadas uma a uma', () => {
  // Relative, absolute and mixed single references entered as one group or
  // one command per cell; then the cells they read change, a formula of the
  // group is overwritten, and undo takes the changes back.
  const colunas = 'CDEFGH';
  const montar = (emGrupo) => {
    const e = livro();
    for (let r = 1; r <= 20; r++) pôr(e, `A${r}`, [[r, r * 10]]);
    const entrar = () => {
      for (let r = 1; r <= 20; r++) {
        pôr(e, `C${r}`, `=A${r}*2`);
        pôr(e, `D${r}`, `=$B$1+${r}`);
        pôr(e, `E${r}`, `=B$2-ROW()`);
      }
      for (const col of colunas) pôr(e, `${col}22`, `=${col}$1*3`);
      // Readers before the formulas they read.
      for (const col of colunas) pôr(e, `${col}24`, `=${col}23+1`);
      for (const col of colunas) pôr(e, `${col}23`, '=$A3*4');
    };
    if (emGrupo) e.batch(entrar);
    else entrar();
    return e;
  };
  const ler = (e) => {
    const out = [];
    for (let r = 1; r <= 24; r++) for (const col of 'ABCDEFGH') out.push(`${col}${r} ${conteudo(e, `${col}${r}`)} ${valor(e, `${col}${r}`)}`);
    return out;
  };
  const emGrupo = montar(true);
  const separado = montar(false);
  assert.deepEqual(ler(emGrupo), ler(separado));
  const passos = [
    (e) => pôr(e, 'A5', 50),
    (e) => pôr(e, 'B1', 7),
    (e) => pôr(e, 'B2', 1000),
    (e) => pôr(e, 'A1', -4),
    (e) => pôr(e, 'C7', 1),
    (e) => pôr(e, 'A7', 70),
    (e) => pôr(e, 'A3', 9),
    (e) => e.undo(),
    (e) => e.undo(),
    (e) => e.undo(),
    (e) => e.redo(),
  ];
  passos.forEach((p, i) => {
    p(emGrupo);
    p(separado);
    assert.deepEqual(ler(emGrupo), ler(separado), `passo ${i}`);
  });
  assert.deepEqual(['C5', 'D3', 'E4', 'C22', 'D22', 'C7', 'H23', 'H24'].map((a) => valor(emGrupo, a)), [100, 10, 996, -24, 24, 1, 12, 13]);
});

test('planilha esparsa: carregar e gravar só as células que existem', () => {
  const e = livro('Planilha1', 'Outra');
  const celulas = [[0, 0, 5], [4999, 2, '=A1*2'], [1048575, 16383, 7], [9, 1, '=SUM(A:A)+XFD1048576'], [20, 20, "'007"], [20, 20, null], [3, 3, 'x']];
  e.setSheetCells(0, celulas);
  assert.deepEqual(e.getSheetDimensions(0), { width: 16384, height: 1048576 });
  assert.deepEqual([valor(e, 'C5000'), valor(e, 'B10'), valor(e, 'XFD1048576')], [10, 12, 7]);
  assert.deepEqual(e.getSheetCells(0), [[0, 0, 5], [3, 3, 'x'], [9, 1, '=SUM(A:A)+XFD1048576'], [4999, 2, '=A1*2'], [1048575, 16383, 7]]);
  assert.deepEqual(e.getSheetCells(0, 2), e.getSheetCells(0).slice(0, 2), 'the first cells only');
  pôr(e, 'XFD1048576', 8);
  assert.equal(valor(e, 'B10'), 13);
  // Saved and loaded again on the other sheet, formulas and all.
  e.setSheetCells(1, e.getSheetCells(0));
  assert.deepEqual(e.getSheetCells(1), e.getSheetCells(0));
  assert.equal(valor(e, 'B10', 1), 13);
  // A position outside the sheet refuses the whole load.
  assert.throws(() => e.setSheetCells(1, [[0, 0, 1], [0, 16384, 2]]), /fora dos limites/);
  assert.equal(valor(e, 'B10', 1), 13);
});

test('intervalos longos, largos e maiores que a planilha acompanham suas células', () => {
  // The formulas stand in column CA, outside every range they read.
  const e = livro();
  const formulas = [
    '=PLAIN(A100:A3000)', '=PLAIN(A2000:A70000)', '=PLAIN(A:A)', '=PLAIN(B1:C5000)', '=PLAIN(A1:BZ2)',
    '=PLAIN(A1:BZ500)', '=PLAIN(A1:BZ100000)', '=PLAIN(1:2)', '=PLAIN(A1:G1000000)',
  ];
  pôr(e, 'CA10', formulas.map((f) => [f]));
  const somas = (l0) => formulas.map((_, i) => valor(e, `CA${l0 + i}`));
  const casos = [
    // cell, value, the nine sums after it
    ['A100', 1, [1, 0, 1, 0, 0, 1, 1, 0, 1]],
    ['A3000', 2, [3, 2, 3, 0, 0, 1, 3, 0, 3]],
    ['A70000', 4, [3, 6, 7, 0, 0, 1, 7, 0, 7]],
    ['C4999', 8, [3, 6, 7, 8, 0, 1, 15, 0, 15]],
    ['BZ2', 16, [3, 6, 7, 8, 16, 17, 31, 16, 15]],
    ['A1048575', 32, [3, 6, 39, 8, 16, 17, 31, 16, 15]],
    ['A2000', 64, [67, 70, 103, 8, 16, 17, 95, 16, 79]],
    ['A3000', null, [65, 68, 101, 8, 16, 17, 93, 16, 77]],
  ];
  for (const [a, v, esperado] of casos) {
    pôr(e, a, v);
    assert.deepEqual(somas(10), esperado, `${a} := ${v}`);
  }
  e.addRows(0, [0, 1]);
  assert.deepEqual(somas(11), [65, 68, 101, 8, 16, 17, 93, 16, 77], 'após inserir uma linha no alto');
  pôr(e, 'A2', 1000);
  assert.deepEqual(somas(11), [65, 68, 1101, 8, 1016, 1017, 1093, 1016, 1077]);
});

test('somas correntes de uma coluna são iguais à soma célula a célula', () => {
  // Running totals and whole-column sums read the column's kept running
  // sums; PLAIN adds the same numbers one by one.
  let semente = 7;
  const acaso = (n) => { semente = (semente * 1103515245 + 12345) % 2147483648; return Math.floor(semente / 65536) % n; };
  const N = 120;
  const e = livro();
  const linhas = [];
  for (let r = 0; r < N; r++) linhas.push([r * 0.1, `=SUM($A$1:A${r + 1})`, `=PLAIN($A$1:A${r + 1})`, r < 3 ? '=SUM(A:A)+SUM(A5:A200)' : null, r < 3 ? '=PLAIN(A:A)+PLAIN(A5:A200)' : null]);
  e.setSheetContent(0, linhas);
  const conferir = (quando) => {
    const { height } = e.getSheetDimensions(0);
    for (let r = 0; r < height; r++) {
      for (const [c, d] of [[1, 2], [3, 4]]) {
        const a = mostrar(e.getCellValue({ sheet: 0, row: r, col: c }));
        const b = mostrar(e.getCellValue({ sheet: 0, row: r, col: d }));
        assert.equal(a, b, `${quando}: linha ${r + 1}, colunas ${c} e ${d}`);
      }
    }
  };
  conferir('carga');
  // A formula high in the column that reads a cell further down changes
  // after the sums above that cell were kept.
  pôr(e, 'A2', '=A100*2');
  pôr(e, 'A100', 1000);
  conferir('fórmula acima da mudança');
  assert.equal(valor(e, 'B100'), valor(e, 'C100'));
  // A cell of A reads only running totals above it: one below would close
  // a cycle, where SUM (on it) and PLAIN (off it) rightly differ.
  const conteudos = [() => acaso(1000) / 7, () => null, () => 'texto', () => '=1/0', () => `=A${1 + acaso(N)}*2`, () => true, (r) => `=B${1 + acaso(r)}`];
  for (let passo = 0; passo < 150; passo++) {
    const op = acaso(12);
    const r = 2 + acaso(N - 1);
    if (op < 8) pôr(e, `A${r}`, conteudos[acaso(conteudos.length)](r - 1));
    else if (op === 8) e.addRows(0, [acaso(N), 1 + acaso(3)]);
    else if (op === 9) e.removeRows(0, [3 + acaso(N), 1 + acaso(3)]);
    else if (op === 10) e.undo();
    else e.batch(() => { pôr(e, `A${1 + acaso(N)}`, acaso(50)); e.addRows(0, [acaso(N), 1]); pôr(e, `A${1 + acaso(N)}`, '=1/0'); });
    conferir(`passo ${passo}`);
  }
});

// Random edits on a small two-sheet book, with a fixed seed: a step is one
// operation or a group of several (as the model runs every command in one
// batch); after every step the values must equal those of a fresh engine
// loaded with the same contents, undoing step by step must give back every
// earlier state exactly, and redoing must give back every later one.
test('desfazer e refazer um lote grande devolvem cada célula, também as escritas duas vezes', () => {
  const N = 3000;
  const e = livro('Planilha1', 'Outra');
  e.setSheetContent(0, Array.from({ length: N }, (_, r) => [r, r % 4 === 0 ? `=A${r + 1}+1` : -r]));
  const ler = () => [0, 1].flatMap((s) => Array.from({ length: N + 2 }, (_, r) => ['A', 'B', 'C']
    .map((c) => `${conteudo(e, `${c}${r + 1}`, s)} ${valor(e, `${c}${r + 1}`, s)}`).join(' | ')));
  const antes = ler();
  e.batch(() => {
    for (let r = 1; r <= N; r++) pôr(e, `C${r}`, `=A${r}*2+B${r}`);
    for (let r = 1; r <= N; r += 3) pôr(e, `C${r}`, r);
    pôr(e, 'A1', 5, 1);
    for (let r = 1; r <= N; r += 5) pôr(e, `B${r}`, `=C${r}+Outra!A1`);
    e.addRows(0, [10, 2]);
    for (let r = 1; r <= N; r += 7) pôr(e, `A${r}`, null);
  });
  const depois = ler();
  assert.deepEqual([conteudo(e, 'C2'), valor(e, 'C2'), conteudo(e, 'B18'), valor(e, 'B18')], ['=A2*2+B2', 1, '=C18+Outra!A1', 21]);
  e.undo();
  assert.deepEqual(ler(), antes);
  e.redo();
  assert.deepEqual(ler(), depois);
  e.undo();
  assert.deepEqual(ler(), antes);
});

test('edições ao acaso, sozinhas e em grupos: recálculo incremental igual ao completo, desfazer e refazer exatos', () => {
  let semente = 20261214;
  // The high bits: the low bits of this generator repeat with short periods.
  const acaso = (n) => { semente = (semente * 1103515245 + 12345) % 2147483648; return Math.floor(semente / 65536) % n; };
  const L = 'ABCDEF';
  const cel = () => `${L[acaso(6)]}${1 + acaso(8)}`;
  const conteudoAoAcaso = () => [
    () => acaso(20), () => null, () => `=${cel()}+${acaso(5)}`, () => `=SUM(${cel()}:${cel()})`,
    () => `=${cel()}*Outra!${cel()}`, () => `=ROW()+ROW(${cel()})`, () => `=SUM(${L[acaso(6)]}:${L[acaso(6)]})`,
    () => `=ISERR(${cel()})`, () => `=${cel()}:${cel()}*2`,
  ][acaso(9)]();
  // Every cell of both sheets, wherever the steps pushed it.
  const celulas = (e, s) => {
    const { width, height } = e.getSheetDimensions(s);
    const out = [];
    for (let r = 0; r < height; r++) for (let c = 0; c < width; c++) {
      const conteudo = e.getCellSerialized({ sheet: s, row: r, col: c });
      if (conteudo !== null) out.push([r, c, conteudo]);
    }
    return out;
  };
  const retrato = (e) => [0, 1].flatMap((s) => celulas(e, s).map(([r, c, conteudo]) =>
    `${s}!${r},${c} ${JSON.stringify(conteudo)} ${JSON.stringify(mostrar(e.getCellValue({ sheet: s, row: r, col: c })))}`));
  const refeito = (e) => {
    const f = livro('Planilha1', 'Outra');
    for (const s of [0, 1]) {
      const linhas = [];
      for (const [r, c, conteudo] of celulas(e, s)) (linhas[r] ??= [])[c] = conteudo;
      f.setSheetContent(s, linhas);
    }
    return retrato(f);
  };
  const operacao = (e, k) => {
    const s = acaso(4) === 0 ? 1 : 0;
    // In a group, the steps after the first change the structure more often,
    // so that they move what the first ones wrote.
    const op = k > 0 && acaso(2) === 0 ? 5 + acaso(5) : acaso(10);
    if (op < 5) pôr(e, cel(), conteudoAoAcaso(), s);
    else if (op === 5) e.addRows(s, [acaso(9), 1 + acaso(2)]);
    else if (op === 6) e.removeRows(s, [acaso(9), 1 + acaso(2)]);
    else if (op === 7) e.addColumns(s, [acaso(6), 1]);
    else if (op === 8) e.removeColumns(s, [acaso(6), 1]);
    else {
      const r1 = acaso(6);
      const c1 = acaso(4);
      e.moveCells({ start: { sheet: s, row: r1, col: c1 }, end: { sheet: s, row: r1 + acaso(2), col: c1 + acaso(2) } }, { sheet: acaso(3) === 0 ? 1 - s : s, row: acaso(6), col: acaso(4) });
    }
  };
  for (let caso = 0; caso < 60; caso++) {
    const e = livro('Planilha1', 'Outra');
    const estados = [retrato(e)];
    for (let passo = 0; passo < 20; passo++) {
      const antes = e.undoStack.length;
      if (acaso(2) === 0) operacao(e, 0);
      else {
        const n = 2 + acaso(4);
        e.batch(() => { for (let k = 0; k < n; k++) operacao(e, k); });
      }
      const agora = retrato(e);
      assert.deepEqual(agora, refeito(e), `caso ${caso}, passo ${passo}`);
      if (e.undoStack.length > antes) estados.push(agora);
      else estados[estados.length - 1] = agora;
    }
    for (let k = estados.length - 2; k >= 0; k--) {
      e.undo();
      assert.deepEqual(retrato(e), estados[k], `caso ${caso}, desfeito até ${k}`);
    }
    for (let k = 1; k < estados.length; k++) {
      e.redo();
      assert.deepEqual(retrato(e), estados[k], `caso ${caso}, refeito até ${k}`);
    }
  }
});

// A file's formulas kept with stale results (999) and parsed in slices of
// a few hundred, each slice calculated as it goes: a formula that reads a
// cell of a later slice (a chain upwards, a total above its column, a
// cycle across slices, a text that turns out not to parse) must end with
// the value a load that calculated everything at once gives.
test('fórmulas de um arquivo analisadas e calculadas por fatias terminam com os valores de uma carga calculada de uma vez', () => {
  const N = 1500;
  // In reading order, as a file gives them.
  const extras = {
    '0,3': `=SUM(B1:B${N})`, '0,5': '=E1200', '1,5': '=ISERR(G10)', '9,6': '=G1300+1', '1199,4': '=1+', '1299,6': '=G10+1',
  };
  const lista = [];
  for (let r = 0; r < N; r++) {
    lista.push(r, 0, r + 1);
    if (r < N - 1) lista.push(r, 1, new FormulaGuardada(`=C${r + 2}+A${r + 1}`, 999));
    lista.push(r, 2, new FormulaGuardada(`=A${r + 1}*2`, 999));
    for (let c = 3; c < 7; c++) if (extras[`${r},${c}`]) lista.push(r, c, new FormulaGuardada(extras[`${r},${c}`], 999));
  }
  const carregar = (fatiado) => {
    const e = livro('Planilha1', 'Outra');
    pôr(e, 'A1', [['=Planilha1!D1', '=Planilha1!F1']], 1);
    e.iniciarCarga();
    const m = e.montarCelulas(0, lista);
    let passos = 0;
    while (!m.avancar(fatiado ? 0 : Infinity)) passos++;
    m.terminar();
    e.terminarCarga();
    assert.equal(valor(e, 'D1'), 999, 'the file result until the parse');
    while (!e.concluirPendentes(fatiado ? 0 : Infinity)) passos++;
    return { e, passos };
  };
  const inteira = carregar(false);
  const fatiada = carregar(true);
  assert.ok(fatiada.passos > 10, `${fatiada.passos} slices`);
  assert.equal(inteira.passos, 0);
  const valores = (e) => [0, 1].map((s) => e.getSheetCells(s).map(([r, c]) => [r, c, mostrar(e.getCellValue({ sheet: s, row: r, col: c }))]));
  assert.deepEqual(valores(fatiada.e), valores(inteira.e));
  assert.deepEqual(['B1', 'D1', 'F1', 'F2', 'G10'].map((a) => valor(fatiada.e, a)), [5, valor(inteira.e, 'D1'), '#ERROR!', true, '#CYCLE!']);
  assert.deepEqual(['A1', 'B1'].map((a) => valor(fatiada.e, a, 1)), [valor(inteira.e, 'D1'), '#ERROR!']);
});
