import { test } from 'node:test';
import assert from 'node:assert/strict';
import { filtrarEntradas, normalizarBusca } from './buscaComandos.js';

const e = (label, grupo = 'Fonte') => ({ label, grupo });
const ENTRADAS = [
  e('Negrito'), e('Itálico'), e('Sublinhado'), e('Configuração da Página', 'Configurar Página'),
  e('Negrito', 'Estilos'), e('Inserir Ação', 'Links'),
];

test('busca sem acentos e sem caixa, na ordem dos painéis', () => {
  const casos = [
    ['negr acha os dois Negrito', 'negr', {}, ['Negrito/Fonte', 'Negrito/Estilos']],
    ['caixa alta', 'NEGR', {}, ['Negrito/Fonte', 'Negrito/Estilos']],
    ['acao acha ação', 'acao', {}, ['Configuração da Página/Configurar Página', 'Inserir Ação/Links']],
    ['consulta acentuada acha texto acentuado', 'configuração', {}, ['Configuração da Página/Configurar Página']],
    ['rótulos repetidos: só o primeiro', 'negr', { unicos: true }, ['Negrito/Fonte']],
    ['espaços nas pontas não contam', '  itál ', {}, ['Itálico/Fonte']],
    ['vazio não lista nada', '   ', {}, []],
    ['sem achado', 'zzz', {}, []],
  ];
  for (const [nome, consulta, opcoes, esperado] of casos) {
    assert.deepEqual(filtrarEntradas(ENTRADAS, consulta, opcoes).map((r) => `${r.label}/${r.grupo}`), esperado, nome);
  }
});

test('no máximo 8 resultados', () => {
  const muitas = Array.from({ length: 12 }, (_, i) => e(`Cor ${i}`));
  assert.equal(filtrarEntradas(muitas, 'cor').length, 8);
  assert.equal(normalizarBusca('ÇÃO É'), 'cao e');
});
