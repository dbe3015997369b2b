import { test } from 'node:test';
import assert from 'node:assert/strict';
import { suggestionsFor, hintAt, argumentNames } from './assistente.js';
import { FunctionCatalogue } from '../catalogo.js';

const nomes = (lista) => lista.map((e) => e.pt);

test('lista de funções: prefixo sem acento nem caixa, ordem do português, no máximo dez', () => {
  const so = nomes(suggestionsFor(FunctionCatalogue, 'so'));
  assert.equal(so[0], 'SOMA');
  assert.ok(so.length <= 10 && so.every((n) => n.startsWith('SO')));
  assert.deepEqual([...so].sort(new Intl.Collator('pt-BR').compare), so);
  assert.ok(nomes(suggestionsFor(FunctionCatalogue, 'MED')).includes('MÉDIA'));
  assert.ok(nomes(suggestionsFor(FunctionCatalogue, 'méd')).includes('MED'));
  assert.equal(suggestionsFor(FunctionCatalogue, 'S').length, 10);
  assert.deepEqual(suggestionsFor(FunctionCatalogue, 'XYZW'), []);
});

test('dica de argumentos: chamada mais interna conhecida, argumento atual', () => {
  const casos = [
    // [text, expected [name, current argument] or null]
    ['=SOMA(', ['SOMA', 0]],
    ['=SOMA(A1;', ['SOMA', 1]],
    ['=SOMA(A1;B1;C1;D1;', ['SOMA', 2]], // past the last listed argument ("..."): the last one
    ['=SE(SOMA(A1;B1);', ['SE', 1]],
    ['=SE(A1>0;SOMA(B1', ['SOMA', 0]],
    ['=SE(A1="a;b(";', ['SE', 1]], // string literals are not scanned
    ['=SE(FOO(1;2', ['SE', 0]], // an unknown call gives way to the known one around it
    ['=media(', ['MÉDIA', 0]],
    ['=SOMA(A1)', null],
    ['=A1+', null],
  ];
  for (const [texto, esperado] of casos) {
    const d = hintAt(FunctionCatalogue, texto, texto.length);
    assert.deepEqual(d && [d.entry.pt, d.arg], esperado, texto);
  }
  assert.deepEqual(argumentNames('SE(teste_lógico; [valor_se_verdadeiro]; [valor_se_falso])'), ['teste_lógico', '[valor_se_verdadeiro]', '[valor_se_falso]']);
  assert.deepEqual(argumentNames('HOJE()'), []);
});
