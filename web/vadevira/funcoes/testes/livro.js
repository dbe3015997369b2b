// Test support for the worksheet functions: a real engine with every
// function registered, cells given in A1 notation, formulas evaluated in a
// cell of their own.
import '../index.js';
import { FormulaEngine } from '../../engine.js';
import { parseA1 } from '../../formula.js';
import { CellError } from '../../valores.js';

/** Address record of "A1" (on the first sheet) or "Dados!A1". */
export function endereco(e, texto) {
  const [folha, a1] = texto.includes('!') ? texto.split('!') : [null, texto];
  const p = parseA1(a1);
  return { sheet: folha === null ? 0 : e.getSheetId(folha), row: p.row, col: p.col };
}

/** An engine with the given sheets and cells ({ A1: 1, 'Dados!B2': '=A1' }). */
export function livro(celulas = {}, planilhas = ['Planilha1']) {
  const e = new FormulaEngine();
  for (const nome of planilhas) e.addSheet(nome);
  e.batch(() => {
    for (const [a1, conteudo] of Object.entries(celulas)) e.setCellContents(endereco(e, a1), conteudo);
  });
  return e;
}

/** A value as the tests compare it: an error by its text. */
export const mostrar = (v) => (v instanceof CellError ? v.value : v);

/** The value of a cell, an error as its CellError. */
export const valorDe = (e, a1) => e.getCellValue(endereco(e, a1));

/** Puts the formula into a cell (by default one far from the data) and gives its value. */
export function calcular(e, formula, onde = 'AA1000') {
  e.setCellContents(endereco(e, onde), formula);
  return e.getCellValue(endereco(e, onde));
}

/** An expected number known to n decimal places (published examples). */
export const perto = (x, casas) => ({ perto: x, casas });

/**
 * Checks a table of [formula, expected] in a book: numbers to 1e-9 (relative
 * beyond 1) or as `perto`, errors by their text, or by text and message as
 * ['#N/A', 'message'].
 */
export function conferir(assert, e, casos, onde) {
  for (const [formula, esperado] of casos) {
    const v = calcular(e, formula, onde);
    if (esperado !== null && typeof esperado === 'object' && 'perto' in esperado) {
      assert.ok(typeof v === 'number' && Math.abs(v - esperado.perto) < 0.5 * 10 ** -esperado.casas, `${formula}: ${mostrar(v)} ≠ ${esperado.perto}`);
    } else if (Array.isArray(esperado)) {
      assert.deepEqual([mostrar(v), v?.message], esperado, formula);
    } else if (typeof esperado === 'number' && typeof v === 'number') {
      assert.ok(Math.abs(v - esperado) <= 1e-9 * Math.max(1, Math.abs(esperado)), `${formula}: ${v} ≠ ${esperado}`);
    } else assert.deepEqual(mostrar(v), esperado, formula);
  }
}
