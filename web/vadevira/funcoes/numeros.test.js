import { test } from 'node:test';
import assert from 'node:assert/strict';
import { planilha, mostrar } from './planilha-de-teste.js';
import { numerosDe } from './numeros.js';
import { RangeRef, collectNumbers, CellError } from '../valores.js';
import { variancia } from './estatistica.js';

// A long column read from the engine's kept list must give what reading
// cell by cell gives, after every kind of change: values, formulas whose
// results change, removed cells, structural changes, moves, undo and redo,
// and loads.
test('colunas longas lidas da lista guardada acompanham todas as mudanças', () => {
  let semente = 11;
  const acaso = (n) => { semente = (semente * 1103515245 + 12345) % 2147483648; return Math.floor((semente / 2147483648) * n); };
  const N = 5000; // long enough for the list to be read by walking the sheet's cells
  const linhas = [];
  for (let r = 0; r < N; r++) linhas.push([r % 50 === 0 ? `=B${r + 1}*2` : r * 0.5, r]);
  const p = planilha(linhas);
  const eng = p.eng;
  eng.setCellContents({ sheet: 0, row: 0, col: 3 }, `=STDEV(A1:A${N + 10})`);
  eng.setCellContents({ sheet: 0, row: 1, col: 3 }, `=MAXA(A1:A${N + 10})`);
  const intervalo = new RangeRef(0, 0, 0, N + 9, 0);
  const ler = (f) => { try { return Array.from(f()); } catch (e) { if (e instanceof CellError) return e.value; throw e; } };
  const conferir = (rotulo) => {
    const ctx = { eng, sheet: 0, r: 0, c: 5 };
    const rapido = ler(() => numerosDe([intervalo], ctx));
    const lento = ler(() => collectNumbers([intervalo], ctx));
    assert.deepEqual(rapido, lento, rotulo);
    assert.deepEqual(ler(() => numerosDe([intervalo], ctx, { textAsNum: true })), ler(() => collectNumbers([intervalo], ctx, { textAsNum: true })), rotulo);
    const esperado = typeof lento === 'string' ? lento : Math.sqrt(variancia(lento, true));
    const stdev = mostrar(eng.getCellValue({ sheet: 0, row: 0, col: 3 }));
    if (typeof esperado === 'number') assert.ok(Math.abs(stdev - esperado) <= 1e-12 * esperado, `${rotulo}: ${stdev} ≠ ${esperado}`);
    else assert.equal(stdev, esperado, rotulo);
  };
  conferir('carga');
  const conteudos = () => [acaso(1000) / 8, 'texto', true, null, '=1/0', `=B${acaso(N) + 1}+1`, ''];
  for (let k = 0; k < 120; k++) {
    const passo = acaso(10);
    const linha = acaso(N);
    if (passo < 4) eng.setCellContents({ sheet: 0, row: linha, col: 0 }, conteudos()[acaso(7)]);
    else if (passo < 6) eng.setCellContents({ sheet: 0, row: linha, col: 1 }, acaso(100));
    else if (passo === 6) eng[acaso(2) ? 'addRows' : 'removeRows'](0, [linha + 2, 1 + acaso(3)]);
    else if (passo === 7) eng.moveCells({ start: { sheet: 0, row: linha, col: 0 }, end: { sheet: 0, row: linha + 3, col: 0 } }, { sheet: 0, row: acaso(N), col: 0 });
    else if (passo === 8) eng.undo();
    else eng.redo();
    conferir(`passo ${k} (${passo})`);
  }
  eng.setSheetContent(0, linhas);
  eng.setCellContents({ sheet: 0, row: 0, col: 3 }, `=STDEV(A1:A${N + 10})`);
  conferir('nova carga');
});
