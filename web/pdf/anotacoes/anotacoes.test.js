// The highlighter's merging of selection rectangles, the count label and the copy's suggested name.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { juntarRetangulos } from './anotacoes.js';
import { nomeAnotado, textoContagem } from './comandos.js';

test('retângulos da seleção: junta os da mesma linha que se tocam, separa linhas e saltos', () => {
  const casos = [
    ['duas linhas', [[72, 100, 200, 20], [72, 130, 180, 20]], [[72, 100, 200, 20], [72, 130, 180, 20]]],
    ['dois pedaços da mesma linha', [[72, 100, 80, 20], [153, 101, 90, 22]], [[72, 100, 171, 22]]],
    ['pedaço que volta para a esquerda, na mesma linha', [[150, 100, 50, 20], [72, 100, 60, 20]], [[72, 100, 128, 20]]],
    ['salto maior que 2 unidades', [[72, 100, 80, 20], [155, 100, 30, 20]], [[72, 100, 80, 20], [155, 100, 30, 20]]],
    ['topos a meia altura ou mais', [[72, 100, 80, 20], [150, 110, 30, 20]], [[72, 100, 80, 20], [150, 110, 30, 20]]],
    ['repetido (texto e elemento)', [[72, 100, 80, 20], [72, 100, 80, 20]], [[72, 100, 80, 20]]],
    ['nada', [], []],
  ];
  for (const [nome, entrada, saida] of casos) assert.deepEqual(juntarRetangulos(entrada), saida, nome);
});

test('contagem e nome sugerido da cópia', () => {
  assert.equal(textoContagem(0), 'Nenhuma anotação');
  assert.equal(textoContagem(3), '3 anotação(ões) não salva(s)');
  for (const [nome, sugerido] of [['Contrato.PDF', 'Contrato (anotado).pdf'], ['a.pdf.pdf', 'a.pdf (anotado).pdf'], ['sem extensão', 'sem extensão (anotado).pdf']]) {
    assert.equal(nomeAnotado(nome), sugerido);
  }
});
