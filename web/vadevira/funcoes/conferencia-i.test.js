// Our results against LibreOffice Calc and Gnumeric on the same sheet (see
// fixtures/gerar-conferencia-i.py): every case agrees with both programs to
// 1e-12 relative, or the case names, per program, why it is meant to differ.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { calcularCasos } from './planilha-de-teste.js';

const dir = new URL('./fixtures/', import.meta.url);
const entrada = JSON.parse(readFileSync(new URL('casos-funcoes-i.json', dir), 'utf8'));
const resultados = JSON.parse(readFileSync(new URL('resultados-funcoes-i.json', dir), 'utf8'));

function iguais(nosso, deles) {
  if (typeof nosso === 'number' && typeof deles === 'number') {
    return nosso === deles || Math.abs(nosso - deles) <= 1e-12 * Math.max(Math.abs(nosso), Math.abs(deles));
  }
  // A cell whose formula gives the empty text is read back empty.
  if (nosso === '' && deles === null) return true;
  return JSON.stringify(nosso) === JSON.stringify(deles);
}

test('conferência com o LibreOffice Calc e o Gnumeric', () => {
  assert.equal(resultados.casos.length, entrada.casos.length, 'resultados-funcoes-i.json acompanha os casos: gere-o de novo');
  const nossos = calcularCasos(entrada);
  const falhas = [];
  entrada.casos.forEach((caso, i) => {
    const r = resultados.casos[i];
    assert.equal(r.f, caso.f, 'resultados-funcoes-i.json acompanha os casos: gere-o de novo');
    for (const programa of ['calc', 'gnumeric']) {
      const ok = iguais(nossos[i], r[programa]);
      const motivo = caso.difere?.[programa];
      if (ok && motivo) falhas.push(`${caso.f}: anotado como diferente do ${programa}, mas igual (${JSON.stringify(nossos[i])})`);
      if (!ok && !motivo) falhas.push(`${caso.f}: nosso ${JSON.stringify(nossos[i])}, ${programa} ${JSON.stringify(r[programa])}`);
    }
  });
  assert.deepEqual(falhas, []);
});
