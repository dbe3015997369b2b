// One-cell references as arguments of the functions over lists (SUM,
// COUNT, AND...), SUBTOTAL over subtotals and COUNTIF with a text
// criterion, against LibreOffice Calc on the same workbook
// (fixtures/gerar-conferencia-iii.py computed its results). Every
// difference is one of the declared ones, each with its reason, or a
// failure; a declared difference that no longer occurs is a failure too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { livro, endereco, mostrar } from './testes/livro.js';
import { CellError } from '../valores.js';

const ler = (nome) => JSON.parse(readFileSync(new URL(`./fixtures/${nome}`, import.meta.url), 'utf8'));
const casos = ler('casos-funcoes-iii.json');
const resultados = ler('resultados-funcoes-iii.json');

function iguais(nosso, deles) {
  if (deles !== null && typeof deles === 'object') return nosso instanceof CellError && nosso.value === deles.erro;
  if (typeof deles === 'number' && typeof nosso === 'number') return Math.abs(nosso - deles) <= 1e-9 * Math.max(1, Math.abs(deles));
  return nosso === deles;
}

test('referências a uma célula, SUBTOTAL sobre subtotais e COUNTIF com "1" conferem com o LibreOffice, salvo as diferenças anotadas', () => {
  assert.deepEqual(resultados.casos.map((c) => c.formula), casos.formulas, 'resultados gerados para outra lista: rode o gerador');
  // A data text starting with "'" is a text of what follows it.
  const dados = Object.fromEntries(Object.entries(casos.dados).map(([k, v]) => [k, typeof v === 'string' && v.startsWith("'") ? v.slice(1) : v]));
  const e = livro(dados);
  e.batch(() => casos.formulas.forEach((f, i) => e.setCellContents(endereco(e, `L${i + 1}`), f)));
  const problemas = [];
  resultados.casos.forEach(({ formula, calc }, i) => {
    const nosso = e.getCellValue(endereco(e, `L${i + 1}`));
    const igual = iguais(nosso, calc);
    const anotada = Object.hasOwn(casos.diferencas, formula);
    if (!igual && !anotada) problemas.push(`${formula}: nosso ${JSON.stringify(mostrar(nosso))}, calc ${JSON.stringify(calc)}`);
    if (igual && anotada) problemas.push(`${formula}: igual no calc, mas anotada como diferente`);
  });
  assert.deepEqual(problemas, []);
});
