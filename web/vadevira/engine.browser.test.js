// The engine in a browser's JavaScript engine, whose call stack is not
// Node's: formulas nested past the limit, long chains of operators and a
// name that refers to itself end as cell errors, never as an exception,
// and every formula prints back for saving.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { servirWeb, abrirNavegador, abrirPagina, RAIZ } from '../../tests/harness/navegador.js';

let servidor, navegador;
before(async () => {
  servidor = await servirWeb({ pasta: join(RAIZ, 'web'), extras: { '/motor.html': { corpo: '<!doctype html><title>motor</title>' } } });
  navegador = await abrirNavegador();
});
after(async () => { await navegador?.close(); await servidor?.fechar(); });

test('fórmulas fundas e longas no navegador: erro na célula, nada lançado, tudo gravável', async () => {
  const p = await abrirPagina(navegador, `${servidor.url}/motor.html`);
  const resultado = await p.evaluate(async () => {
    const { FormulaEngine } = await import('/vadevira/engine.js');
    const { registerFunction, sumNumbers } = await import('/vadevira/valores.js');
    registerFunction('SUM', (args, ctx) => sumNumbers(args, ctx), { min: 1 });
    const formulas = [
      '=' + '('.repeat(1100) + '1' + ')'.repeat(1100),
      '=' + 'SUM('.repeat(1000) + '1' + ')'.repeat(1000),
      '=' + '-'.repeat(5000) + '1',
      '=1' + '%'.repeat(5000),
      '=' + Array(50000).fill('A1').join('+'),
      '=' + Array(5000).fill('A1:A2').join('+'),
      '=' + '('.repeat(255) + 'SUM(A1)' + ')'.repeat(255),
      '=X',
    ];
    const e = new FormulaEngine();
    e.addSheet('Planilha1');
    e.addNamedExpression('X', '=X+1');
    e.setSheetContent(0, [[2, ...formulas], [3]]);
    e.addRows(0, [0, 1]);
    const mostrar = (v) => (v && v.value ? `${v.value} ${v.message}` : v);
    return formulas.map((f, i) => {
      const pos = { sheet: 0, row: 1, col: i + 1 };
      return [mostrar(e.getCellValue(pos)), e.getCellSerialized(pos).length - f.length, e.validateFormula(f)];
    });
  });
  const complexa = '#ERROR! Fórmula muito complexa';
  assert.deepEqual(resultado, [
    [complexa, 0, false], [complexa, 0, false], [complexa, 0, false], [complexa, 0, false],
    [100000, 0, true], [10000, 0, true], [2, 0, true], [complexa, 0, true],
  ]);
  assert.deepEqual(p.erros, []);
  await p.close();
});
