// Our results against LibreOffice Calc and Gnumeric on the same workbook
// (fixtures/gerar-conferencia-ii.py computed theirs). Every difference is
// either one of the declared ones, each with its reason, or a failure; a
// declared difference that no longer occurs is a failure too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { livro, endereco, mostrar } from './testes/livro.js';
import { CellError } from '../valores.js';

const ler = (nome) => JSON.parse(readFileSync(new URL(`./fixtures/${nome}`, import.meta.url), 'utf8'));
const casos = ler('casos-funcoes-ii.json');
const resultados = ler('resultados-funcoes-ii.json');

function iguais(nosso, deles) {
  if (deles === null) return nosso === ''; // the file keeps an empty text result as no value
  if (typeof deles === 'object') return nosso instanceof CellError && nosso.value === deles.erro;
  if (typeof deles === 'number' && typeof nosso === 'number') {
    return Math.abs(nosso - deles) <= 1e-9 * Math.max(1, Math.abs(deles));
  }
  return nosso === deles;
}

const mostrarDeles = (v) => (v !== null && typeof v === 'object' ? v.erro : v);
const usa = (formula, nomes) => nomes.some((n) => new RegExp(`(^|[^A-Z.])${n.replace('.', '\\.')}\\(`).test(formula));

test('as fórmulas conferem com o LibreOffice Calc e o Gnumeric, salvo as diferenças anotadas', () => {
  assert.deepEqual(resultados.casos.map((c) => c.formula), casos.formulas, 'resultados gerados para outra lista: rode o gerador');
  const e = livro(casos.dados, ['Planilha1', 'Minha planilha']);
  e.batch(() => casos.formulas.forEach((f, i) => e.setCellContents(endereco(e, `L${i + 1}`), f)));
  const problemas = [];
  resultados.casos.forEach(({ formula }, i) => {
    const nosso = e.getCellValue(endereco(e, `L${i + 1}`));
    for (const ferramenta of ['calc', 'gnumeric']) {
      const deles = resultados.casos[i][ferramenta];
      const anotada = casos.diferencas[formula]?.[ferramenta];
      if (usa(formula, casos.ausentes[ferramenta])) {
        if (!(deles?.erro === '#NAME?')) problemas.push(`${ferramenta} já tem a função de ${formula}: tire-a de "ausentes"`);
        continue;
      }
      const igual = iguais(nosso, deles);
      if (!igual && !anotada) problemas.push(`${formula}: nosso ${JSON.stringify(mostrar(nosso))}, ${ferramenta} ${JSON.stringify(mostrarDeles(deles))}`);
      if (igual && anotada) problemas.push(`${formula}: igual no ${ferramenta}, mas anotada como diferente`);
    }
  });
  assert.deepEqual(problemas, []);
});
