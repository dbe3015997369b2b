// A workbook for the function tests: one sheet of data and formulas
// evaluated by the real engine with every function registered.
import './index.js';
import { FormulaEngine } from '../engine.js';
import { parseA1 } from '../formula.js';
import { CellError } from '../valores.js';

// Where a formula goes unless a test names the cell: far to the right, so
// that it adds no row to the data.
const CELULA_PADRAO = 'AZ1';

/** Errors as their text, everything else as itself. */
export const mostrar = (v) => (v instanceof CellError ? v.value : v);

/**
 * A workbook whose first sheet holds `linhas` (rows of contents as the
 * engine takes them). `valor(formula, celula)` writes the formula, reads
 * its value back and empties the cell again; `erro` gives [value, message].
 */
export function planilha(linhas = []) {
  const eng = new FormulaEngine();
  eng.addSheet('Planilha1');
  eng.setSheetContent(0, linhas);
  const pos = (a1) => { const p = parseA1(a1); return { sheet: 0, row: p.row, col: p.col }; };
  const calcular = (formula, celula = CELULA_PADRAO) => {
    eng.setCellContents(pos(celula), formula);
    const v = eng.getCellValue(pos(celula));
    eng.setCellContents(pos(celula), null);
    return v;
  };
  return {
    eng,
    pos,
    valor: (formula, celula) => mostrar(calcular(formula, celula)),
    erro: (formula, celula) => {
      const v = calcular(formula, celula);
      return v instanceof CellError ? [v.value, v.message] : v;
    },
  };
}

/** Checks each [formula, expected] of a table: numbers within `tolerancia` (relative). */
export function conferirTabela(assert, p, casos, tolerancia = 1e-12) {
  for (const [formula, esperado] of casos) {
    const v = p.valor(formula);
    if (typeof esperado === 'number' && typeof v === 'number' && esperado !== 0) {
      assert.ok(Math.abs(v - esperado) <= tolerancia * Math.abs(esperado), `${formula}: ${v} ≠ ${esperado}`);
    } else assert.deepEqual(v, esperado, formula);
  }
}

/**
 * The value of every case of the cross-check table ({dados, casos}), each
 * formula written in column J of its own row as the generator writes it;
 * errors as {erro}, as the generator writes them.
 */
export function calcularCasos({ dados, casos }) {
  const p = planilha(dados);
  casos.forEach((c, i) => p.eng.setCellContents({ sheet: 0, row: i, col: 9 }, c.f));
  return casos.map((_, i) => {
    const v = p.eng.getCellValue({ sheet: 0, row: i, col: 9 });
    return v instanceof CellError ? { erro: v.value } : v;
  });
}
