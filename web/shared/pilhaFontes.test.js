import { test } from 'node:test';
import assert from 'node:assert/strict';
import { podarPilha } from './pilhaFontes.js';

const UI = '"Segoe UI", -apple-system, "SF Pro Text", "Helvetica Neue", Arial, sans-serif';

test('a pilha começa na primeira família presente; as seguintes ficam para os caracteres que faltam', () => {
  const casos = [
    // [pilha, famílias presentes, resultado]
    [UI, ['Arial'], 'Arial, sans-serif'],
    [UI, ['"Segoe UI"', 'Arial'], UI],
    [UI, ['-apple-system'], '-apple-system, "SF Pro Text", "Helvetica Neue", Arial, sans-serif'],
    [UI, ['"Helvetica Neue"', 'Arial'], '"Helvetica Neue", Arial, sans-serif'],
    [UI, [], 'sans-serif'],
    ['Georgia, "Times New Roman", serif', ['"Times New Roman"'], '"Times New Roman", serif'],
    ['"Segoe UI", Arial, Sans-Serif', [], 'Sans-Serif'],
    ['"Família Sumida", "Outra Sumida"', [], '"Família Sumida", "Outra Sumida"'],
    ['Arial', ['Arial'], 'Arial'],
  ];
  for (const [pilha, presentes, esperado] of casos) {
    assert.equal(podarPilha(pilha, (f) => presentes.includes(f)), esperado, `${pilha} com ${presentes.join(' ')}`);
  }
});

test('não pergunta por famílias depois da primeira presente nem por genéricas', () => {
  const perguntadas = [];
  podarPilha(UI, (f) => { perguntadas.push(f); return f === '"SF Pro Text"'; });
  assert.deepEqual(perguntadas, ['"Segoe UI"', '-apple-system', '"SF Pro Text"']);
  perguntadas.length = 0;
  podarPilha('"Segoe UI", sans-serif', (f) => { perguntadas.push(f); return false; });
  assert.deepEqual(perguntadas, ['"Segoe UI"']);
});
