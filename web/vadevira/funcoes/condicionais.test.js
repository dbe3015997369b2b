import { test } from 'node:test';
import assert from 'node:assert/strict';
import { planilha, conferirTabela, mostrar } from './planilha-de-teste.js';
import { RangeRef, makeCriterion, registerFunction, CellError } from '../valores.js';

test('COUNTIF: números, textos numéricos, vazios e operadores', () => {
  const p = planilha([[1], ['1'], [2], [null], ['abc'], ['ABD'], [true], ['=""'], ['=1/0'], ['*']]);
  conferirTabela(assert, p, [
    ['=COUNTIF(A1:A4,1)', 2], ['=COUNTIF(A1:A4,">1")', 1], ['=COUNTIF(A1:A4,"1")', 1], ['=COUNTIF(A1:A4,"=1")', 1],
    ['=COUNTIF(A1:A10,"ab*")', 2], ['=COUNTIF(A1:A10,"a?c")', 1], ['=COUNTIF(A1:A10,"~*")', 1], ['=COUNTIF(A1:A10,"*")', 5],
    ['=COUNTIF(A1:A10,"<>")', 8], ['=COUNTIF(A1:A10,"")', 2], ['=COUNTIF(A1:A10,"=")', 2], ['=COUNTIF(A1:A10,TRUE)', 1],
    ['=COUNTIF(A1:A10,"verdadeiro")', 1], ['=COUNTIF(A1:A10,">b")', 0], ['=COUNTIF(A1:A10,"<abd")', 4],
    ['=COUNTIF(A1:A10,"<>1")', 9], ['=COUNTIF(A1:A10,"<>ab*")', 8],
    // An empty criterion cell matches empty cells and empty texts.
    ['=COUNTIF(A1:A10,A4)', 2],
    // Rows below the data are empty cells of the range too.
    ['=COUNTIF(A1:A20,"")', 12], ['=COUNTIF(A1:A20,"<>x")', 20], ['=COUNTIF(A:A,"")', 1048576 - 8],
    ['=COUNTIF(A1:B10,"")', 12], ['=COUNTIF(A1,1)', 1], ['=COUNTIF(A1:A2,A1)', 2],
  ], 0);
  assert.deepEqual(p.erro('=COUNTIF(5,1)'), ['#VALUE!', 'Esperado um intervalo']);
  assert.deepEqual(p.erro('=COUNTIF(A1:A3,A9)'), ['#DIV/0!', ''], 'um critério de erro é lançado');
  assert.deepEqual(p.erro('=COUNTIF(A1:A3,A1:B2)'), ['#VALUE!', 'Intervalo usado onde se espera um valor único']);
});

test('COUNTIFS: pares de intervalo e critério', () => {
  const p = planilha([[1, 'a'], [2, 'b'], [1, 'b'], [3, 'a'], [1, 'A']]);
  conferirTabela(assert, p, [
    ['=COUNTIFS(A1:A5,1,B1:B5,"a")', 2], ['=COUNTIFS(A1:A5,">1",B1:B5,"<>a")', 1], ['=COUNTIFS(A1:A5,1)', 3],
    ['=COUNTIFS(A1:B1,1,A2:B2,2)', 1],
  ], 0);
  assert.deepEqual(p.erro('=COUNTIFS(A1:A3,1,B1:B3)'), ['#N/A', 'Número de argumentos inválido']);
  assert.deepEqual(p.erro('=COUNTIFS(A1:A3,1,B1:B4,"a")'), ['#VALUE!', 'Intervalos de tamanhos diferentes']);
  assert.deepEqual(p.erro('=COUNTIFS(A1:A3,1,"x","a")'), ['#VALUE!', 'Esperado um intervalo']);
});

test('SUMIF e AVERAGEIF: intervalo de soma lido do canto', () => {
  const p = planilha([[1, 10, 5], [2, 20, 6], [1, 30, 7], ['x', 'y', '=1/0'], [1, '=1/0', 8]]);
  conferirTabela(assert, p, [
    ['=SUMIF(A1:A3,1,B1:B2)', 40], ['=SUMIF(A1:A3,1,B1)', 40], ['=SUMIF(A1:A3,1,B1:B9)', 40], ['=SUMIF(A1:A3,">0")', 4],
    ['=SUMIF(A1:A4,"x",B1:B4)', 0], ['=SUMIF(A1:A3,1,{100;200;300})', 400], ['=SUMIF(A1:A3,1,{100})', 100],
    ['=SUMIF(A1:A5,2,B1:B5)', 20], ['=SUMIF(A1:A5,1,B1:B5)', '#DIV/0!'], ['=SUMIF(A1:A3,1,C4)', '#DIV/0!'],
    ['=SUMIF(A1:A2,"<>",C4)', '#DIV/0!'], ['=SUMIF(C1:C5,">5")', 21], ['=SUMIF(C1:C5,"<>5")', '#DIV/0!'],
    ['=SUMIF(A1:A3,"<>",B1:B3)', 60], ['=SUMIF(B1:B3,">15")', 50],
    ['=AVERAGEIF(A1:A3,1,B1:B3)', 20], ['=AVERAGEIF(A1:A3,9,B1:B3)', '#DIV/0!'], ['=AVERAGEIF(A1:A3,1,B2)', 20],
    // 0.1 + 0.2 is summed to exactly 0.3.
  ], 0);
  const q = planilha([[1, 0.1], [1, 0.2]]);
  assert.equal(q.valor('=SUMIF(A1:A2,1,B1:B2)'), 0.3);
  assert.equal(q.valor('=SUMIFS(B1:B2,A1:A2,1)'), 0.3);
});

test('SUMIFS, AVERAGEIFS, MAXIFS e MINIFS', () => {
  const p = planilha([[10, 'a', 1], [20, 'b', 2], [30, 'a', 3], [-5, 'a', 4], ['t', 'a', 5]]);
  conferirTabela(assert, p, [
    ['=SUMIFS(A1:A5,B1:B5,"a")', 35], ['=SUMIFS(A1:A5,B1:B5,"a",C1:C5,">1")', 25], ['=SUMIFS(A1:A5,B1:B5,"z")', 0],
    ['=AVERAGEIFS(A1:A5,B1:B5,"a")', 35 / 3], ['=AVERAGEIFS(A1:A5,B1:B5,"z")', '#DIV/0!'],
    ['=MAXIFS(A1:A5,B1:B5,"a")', 30], ['=MINIFS(A1:A5,B1:B5,"a")', -5], ['=MAXIFS(A1:A5,B1:B5,"z")', 0],
    ['=MINIFS(A1:A5,B1:B5,"z")', 0], ['=MAXIFS(C1:C5,A1:A5,"<>t",B1:B5,"a")', 4],
  ], 0);
  assert.deepEqual(p.erro('=SUMIFS(A1:A4,B1:B5,"a")'), ['#VALUE!', 'Intervalos de tamanhos diferentes']);
  assert.deepEqual(p.erro('=SUMIFS(A1:A5,B1:B5,"a",C1:C5)'), ['#N/A', 'Número de argumentos inválido']);
  assert.deepEqual(p.erro('=MINIFS(A1:A5,B1:B5)'), ['#N/A', 'Wrong number of arguments.']);
});

test('SUMPRODUCT', () => {
  const p = planilha([[1, 4, 'x'], [2, 5, true], [3, 6, 2], [null, null, '=1/0']]);
  conferirTabela(assert, p, [
    ['=SUMPRODUCT(A1:A3,B1:B3)', 32], ['=SUMPRODUCT(A1:A3)', 6], ['=SUMPRODUCT(A1:A3,C1:C3)', 6],
    ['=SUMPRODUCT({1,2;3,4},{1,1;2,2})', 17], ['=SUMPRODUCT(5)', 5], ['=SUMPRODUCT(A1:B3*2)', 42],
    ['=SUMPRODUCT((A1:A3>1)*1,B1:B3)', 11], ['=SUMPRODUCT((A1:A10>1)*1,B1:B10)', 11], ['=SUMPRODUCT(A:A,B:B)', 32],
    ['=SUMPRODUCT(A1:A4,C1:C4)', '#DIV/0!'],
    ['=SUMPRODUCT({0.1;0.2},{1;1})', 0.3],
  ], 0);
  assert.deepEqual(p.erro('=SUMPRODUCT(A1:A3,B1:B2)'), ['#VALUE!', 'Matrizes de tamanhos diferentes']);
  assert.deepEqual(p.erro('=SUMPRODUCT(A1:A3,5)'), ['#VALUE!', 'Matrizes de tamanhos diferentes']);
});

// Random columns read by many formulas that share their ranges, so that the
// kept readings and their index serve most of them; every result must equal
// the criteria applied cell by cell, before and after edits.
test('fórmulas que partilham intervalos dão o mesmo que a leitura célula a célula', () => {
  let semente = 7;
  const acaso = (n) => { semente = (semente * 1103515245 + 12345) % 2147483648; return Math.floor((semente / 2147483648) * n); };
  const valores = [1, 2, 2.5, '1', '2', ' 2 ', 'a', 'A', 'ab', 'b', '', null, true, false, '=1/0', -1, 0, '1,5', '25/12/2024', 45651];
  const criterios = [1, 2, '1', '>1', '<=2', '<>1', 'a', 'A*', '?', '<>a*', '', '<>', '=', true, 'FALSO', '>=a', '=2', 0, 45651, '25/12/2024', '*'];
  const N = 1100; // long enough for the engine's column lists
  const linhas = [];
  for (let r = 0; r < N; r++) linhas.push([valores[acaso(valores.length)], valores[acaso(valores.length)], acaso(100) - 20]);
  const p = planilha(linhas);
  const lit = (c) => (typeof c === 'string' ? `"${c}"` : typeof c === 'boolean' ? (c ? 'TRUE' : 'FALSE') : String(c));
  const formulas = [];
  for (let k = 0; k < 60; k++) {
    const c1 = criterios[acaso(criterios.length)];
    const c2 = criterios[acaso(criterios.length)];
    formulas.push({ tipo: 'COUNTIFS', c1, c2, f: `=COUNTIFS($A$1:$A$${N},${lit(c1)},$B$1:$B$${N},${lit(c2)})` });
    formulas.push({ tipo: 'SUMIFS', c1, c2, f: `=SUMIFS($C$1:$C$${N},$A$1:$A$${N},${lit(c1)},$B$1:$B$${N},${lit(c2)})` });
    formulas.push({ tipo: 'COUNTIF', c1, f: `=COUNTIF($A$1:$A$${N},${lit(c1)})` });
  }
  formulas.forEach((x, i) => p.eng.setCellContents({ sheet: 0, row: i, col: 5 }, x.f));
  const conferir = (rotulo) => {
    const ler = (r, c) => p.eng.getCellValue({ sheet: 0, row: r, col: c });
    formulas.forEach((x, i) => {
      const a = makeCriterion(x.c1);
      const b = x.c2 === undefined ? () => true : makeCriterion(x.c2);
      let n = 0;
      let s = 0;
      for (let r = 0; r < N; r++) {
        if (!(a(ler(r, 0)) && b(ler(r, 1)))) continue;
        n++;
        const v = ler(r, 2);
        if (typeof v === 'number' && typeof s === 'number') s += v;
        else if (v instanceof CellError && typeof s === 'number') s = v.value;
      }
      const esperado = x.tipo === 'SUMIFS' ? s : n;
      assert.equal(mostrar(ler(i, 5)), esperado, `${rotulo}: ${x.f}`);
    });
  };
  conferir('carga');
  for (let k = 0; k < 30; k++) {
    p.eng.setCellContents({ sheet: 0, row: acaso(N), col: acaso(3) }, k % 3 === 2 ? acaso(50) : valores[acaso(valores.length)]);
    conferir(`edição ${k}`);
  }
});

// A formula that reads a range through a function is not registered under
// it, and may run before the range's cells in a recalculation: it must not
// leave a reading that the registered readers then take as final.
test('leituras guardadas só valem para quem depende do intervalo', () => {
  registerFunction('TESTE.COLUNA.A', () => new RangeRef(0, 0, 0, 9, 0), { min: 0, max: 0, vol: true });
  const linhas = [];
  for (let r = 0; r < 10; r++) linhas.push([`=D1+${r}`, null, null, 1]);
  const p = planilha(linhas);
  const f = ['=COUNTIF(TESTE.COLUNA.A(),">5")', '=COUNTIF(TESTE.COLUNA.A(),">5")', '=COUNTIF($A$1:$A$10,">5")', '=COUNTIF($A$1:$A$10,">5")', '=SUMIF($A$1:$A$10,">5")'];
  f.forEach((x, i) => p.eng.setCellContents({ sheet: 0, row: i, col: 6 }, x));
  // The first two read what the column holds when they run; the others
  // run after the column's cells.
  const ler = () => f.slice(2).map((_, i) => mostrar(p.eng.getCellValue({ sheet: 0, row: i + 2, col: 6 })));
  assert.deepEqual(ler(), [5, 5, 40]);
  p.eng.setCellContents({ sheet: 0, row: 0, col: 3 }, 3);
  assert.deepEqual(ler(), [7, 7, 63]);
});

test('critérios inválidos e valores de erro nunca escapam do motor', () => {
  const p = planilha([['=1/0'], [1]]);
  for (const f of ['=COUNTIF(A1:A2,"<>")', '=COUNTIF(A1:A2,"<>5")']) assert.equal(p.valor(f), 2, f);
  assert.equal(p.valor('=COUNTIF(A1:A2,">0")'), 1);
  assert.ok(p.eng.getCellValue(p.pos('A1')) instanceof CellError);
});
