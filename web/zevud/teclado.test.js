import { test } from 'node:test';
import assert from 'node:assert/strict';
import { acaoDaTecla, acaoTab } from './teclado.js';
import { tamanhoMaior, tamanhoMenor } from './comandos.js';
import { MAX_DISTANCIA_CM, lerSpin, lerTamanho, textoSpin, valorSpin } from './faixa.js';

const tecla = (key, mods = {}) => ({ key, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...mods });

test('mapa de teclas em português no Windows e no Linux', () => {
  const casos = [
    ['b', 'save'], ['B', 'save'], ['n', 'bold'], ['i', 'italic'], ['s', 'underline'], ['o', 'newDefault'],
    ['a', 'openPage'], ['p', 'print'], ['t', 'selectAll'], ['l', 'find'], ['u', 'replace'], ['e', 'alignCenter'],
    ['j', 'alignJustify'], ['q', 'alignLeft'], ['g', 'alignRight'], ['k', 'link'], ['r', 'redo'], ['Enter', 'pageBreak'],
    ['=', 'sub'], ['+', 'sup'],
    // Left to the editor library and the web view.
    ['z', null], ['c', null], ['v', null], ['x', null], ['y', null], ['f', null],
  ];
  for (const [key, acao] of casos) assert.equal(acaoDaTecla(tecla(key, { ctrlKey: true })), acao, `Ctrl+${key}`);
  assert.equal(acaoDaTecla(tecla('b')), null, 'sem Ctrl');
  assert.equal(acaoDaTecla(tecla('b', { ctrlKey: true, altKey: true })), null, 'com Alt (AltGr) nada');
  assert.equal(acaoDaTecla(tecla('b', { metaKey: true })), null, '⌘ fora do Mac');
});

test('mapa de teclas no Mac usa ⌘ e as letras de costume', () => {
  const mac = { mac: true };
  const casos = [['s', 'save'], ['f', 'find'], ['h', 'replace'], ['k', 'link'], ['p', 'print'], ['n', 'newDefault'],
    ['Enter', 'pageBreak'], ['b', null], ['z', null]];
  for (const [key, acao] of casos) assert.equal(acaoDaTecla(tecla(key, { metaKey: true }), mac), acao, `⌘${key}`);
  assert.equal(acaoDaTecla(tecla('s', { ctrlKey: true }), mac), null, 'Ctrl no Mac não é o modificador');
});

test('Tab: na tabela e na lista fica com o editor; fora insere tabulação; Shift+Tab é consumido', () => {
  assert.equal(acaoTab(tecla('Tab')), 'tab');
  assert.equal(acaoTab(tecla('Tab', { shiftKey: true })), 'nada');
  assert.equal(acaoTab(tecla('Tab'), { emTabela: true }), null);
  assert.equal(acaoTab(tecla('Tab', { shiftKey: true }), { emLista: true }), null);
  for (const mod of ['ctrlKey', 'metaKey', 'altKey']) assert.equal(acaoTab(tecla('Tab', { [mod]: true })), null, mod);
  assert.equal(acaoTab(tecla('a')), null);
});

test('Shift+Tab com o nome do GTK (ISO_Left_Tab) ou só pelo código da tecla nunca sai do editor', () => {
  const shiftTab = [tecla('ISO_Left_Tab', { shiftKey: true }), tecla('Unidentified', { shiftKey: true, keyCode: 9 }), tecla('Unidentified', { shiftKey: true, code: 'Tab' })];
  const casos = [
    // [where, Shift+Tab's action, Tab's action under the same other name]
    [{}, 'nada', 'tab'],
    [{ emLista: true }, 'subirItem', 'afundarItem'],
    [{ emTabela: true }, 'celulaAnterior', 'proximaCelula'],
    [{ emLista: true, emTabela: true }, 'subirItem', 'afundarItem'],
  ];
  for (const [onde, volta, frente] of casos) {
    for (const evento of shiftTab) {
      assert.equal(acaoTab(evento, onde), volta, `${evento.key} ${JSON.stringify(onde)}`);
      assert.equal(acaoTab({ ...evento, shiftKey: false }, onde), frente, `${evento.key} sem Shift ${JSON.stringify(onde)}`);
    }
  }
  assert.equal(acaoTab(tecla('ISO_Left_Tab', { shiftKey: true, ctrlKey: true })), null);
});

test('aumentar e reduzir fonte seguem a lista de tamanhos', () => {
  const casos = [[72, 82, 48], [8, 9, 7], [1, 8, 1], [10.5, 11, 10], [10, 10.5, 9], [11, 12, 10.5], [100, 110, 72], [7.5, 8, 6.5]];
  for (const [atual, maior, menor] of casos) {
    assert.equal(tamanhoMaior(atual), maior, `maior que ${atual}`);
    assert.equal(tamanhoMenor(atual), menor, `menor que ${atual}`);
  }
});

test('campos do tamanho da fonte e de recuo leem vírgula ou ponto', () => {
  const tamanhos = [['12', 12], ['10,5', 10.5], [' 9.5 ', 9.5], ['1638', 1638], ['1639', null], ['0', null], ['-3', null], ['abc', null], ['', null]];
  for (const [texto, pt] of tamanhos) assert.equal(lerTamanho(texto), pt, texto);
  assert.equal(textoSpin(1.25, 'cm'), '1,25 cm');
  assert.equal(textoSpin(8, 'pt'), '8 pt');
  assert.equal(textoSpin(0.3333, 'cm'), '0,33 cm');
  assert.equal(textoSpin(Number.NaN, 'cm'), '0 cm');
  assert.equal(lerSpin('1,5 cm'), 1.5);
  assert.equal(lerSpin('2.25cm'), 2.25);
  assert.equal(lerSpin('cm'), 0);
});

test('distâncias do cabeçalho e do rodapé ("Posição") ficam entre 0 e 8 cm', () => {
  const casos = [['12', 8], ['12 cm', 8], ['0,5', 0.5], ['0.5 cm', 0.5], ['1,25 cm', 1.25], ['8', 8], ['texto', 0], ['', 0], ['-3', 0]];
  for (const [texto, cm] of casos) assert.equal(valorSpin(texto, MAX_DISTANCIA_CM), cm, texto);
});
