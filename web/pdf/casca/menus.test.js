// The zoom menu's ticks for a fixed scale and for the fitted modes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { itensZoom } from './menus.js';

const marcados = (v) => itensZoom(v).filter((i) => i.checked).map((i) => i.label);

test('o menu de zoom marca a escala fixa, ou a escala atual num modo ajustado, e o modo ajustado', () => {
  assert.deepEqual(marcados({ modo: 1.25, escala: 1.25 }), ['125%']);
  assert.deepEqual(marcados({ modo: 1.1, escala: 1.1 }), []);
  assert.deepEqual(marcados({ modo: 'largura', escala: 1.5 }), ['150%', 'Ajustar à largura']);
  assert.deepEqual(marcados({ modo: 'pagina', escala: 0.731 }), ['Ajustar à página']);
  const chamadas = [];
  const v = { modo: 1, escala: 1, definirZoom: (m) => chamadas.push(m) };
  for (const item of itensZoom(v)) item.run?.();
  assert.deepEqual(chamadas, [0.5, 0.75, 1, 1.25, 1.5, 2, 3, 'largura', 'pagina']);
});
