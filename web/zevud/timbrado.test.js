// The letterhead in the background list: which layer it is, a new picture
// keeping its fit and pages, and removing clears the positioned pictures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { aplicarImagemTimbrado, camadaTimbrado, criarTimbrado } from './timbrado.js';

const posicionada = (n) => ({ src: `data:image/png;base64,${n}`, fit: 'rect', x: 10, y: 20, w: 30, h: 40 });

test('o timbrado é a primeira camada que não é "rect"; uma imagem nova entra à frente ou troca só a imagem', () => {
  const bg = [posicionada('a'), posicionada('b')];
  assert.equal(camadaTimbrado(bg), null);
  aplicarImagemTimbrado(bg, { src: 'data:image/png;base64,T1', nw: 100, nh: 140 });
  assert.deepEqual(bg[0], { src: 'data:image/png;base64,T1', fit: 'fill', pages: 'all', nw: 100, nh: 140 });
  assert.equal(bg.length, 3);
  bg[0].fit = 'center';
  bg[0].pages = 'rest';
  aplicarImagemTimbrado(bg, { src: 'data:image/png;base64,T2', nw: 50, nh: 70 });
  assert.deepEqual(bg[0], { src: 'data:image/png;base64,T2', fit: 'center', pages: 'rest', nw: 50, nh: 70 });
  assert.equal(bg.length, 3);
  assert.equal(camadaTimbrado([posicionada('a'), { src: 'x', fit: 'original' }]).fit, 'original');
});

test('o menu marca as escolhas, desativa sem timbrado e conta as imagens posicionadas; remover esvazia a lista', () => {
  const hf = { bg: [posicionada('a'), posicionada('b')] };
  const avisos = [];
  let mudancas = 0;
  const app = {
    vista: { hf, applyHeaderFooter: () => { mudancas++; } },
    ciclo: { markChanged: () => {} },
    toast: (t) => avisos.push(t),
  };
  const t = criarTimbrado(app);
  const rotulos = (itens) => itens.filter(Boolean).map((i) => i.header ?? i.label ?? '—');
  let itens = t.itensMenu();
  assert.deepEqual(rotulos(itens), [
    'Papel timbrado (imagem atrás do texto)', 'Escolher a imagem…', 'Ajuste', 'Preencher a página',
    'Centralizar (imagem inteira)', 'Tamanho original', 'Aplicar em', 'Todas as páginas', 'Somente a primeira página',
    'Todas, menos a primeira', '—', '2 imagem(ns) de fundo posicionada(s), vindas do arquivo', 'Remover plano de fundo',
  ]);
  assert.ok(itens.filter((i) => i?.run && i.label !== 'Escolher a imagem…' && i.label !== 'Remover plano de fundo').every((i) => i.disabled));
  aplicarImagemTimbrado(hf.bg, { src: 'data:image/png;base64,T', nw: 10, nh: 10 });
  t.setLetterheadPages('first');
  itens = t.itensMenu().filter(Boolean);
  assert.equal(itens.find((i) => i.label === 'Trocar a imagem…')?.disabled, undefined);
  assert.deepEqual(itens.filter((i) => i.checked).map((i) => i.label), ['Preencher a página', 'Somente a primeira página']);
  t.removeBackground();
  assert.deepEqual(hf.bg, []);
  assert.deepEqual(avisos, ['Plano de fundo removido']);
  assert.equal(mudancas, 2);
  assert.equal(t.itensMenu().filter(Boolean).at(-1).disabled, true);
});
