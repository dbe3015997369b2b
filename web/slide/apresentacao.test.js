// The show's pure parts: the easing, each transition's frames, each entrance
// effect's first and last frame, the presenter layout and the context menu rows.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { ease, effectFrame, menuRows, showLayout, transitionFrame } from './apresentacao.js'

test('the easing is quadratic in and out', () => {
  assert.deepEqual([0, 0.25, 0.5, 0.75, 1].map(ease), [0, 0.125, 0.5, 0.875, 1])
})

const W = 1280
const H = 720
const mascara = (v) => {
  const m = `linear-gradient(to right, #000 0, #000 ${v}, transparent ${v}, transparent 100%)`
  return {
    '-webkit-mask-image': m, '-webkit-mask-size': '12.5% 100%', '-webkit-mask-repeat': 'repeat-x',
    'mask-image': m, 'mask-size': '12.5% 100%', 'mask-repeat': 'repeat-x',
  }
}

test('transition frames at p = 0, 0.5 and 1', () => {
  // [type, direction, [outgoing, incoming, sheet] at 0, at 0.5, at 1]
  const casos = [
    ['fade', undefined, [{}, { opacity: '0' }, null], [{}, { opacity: '0.5' }, null], [{}, { opacity: '1' }, null]],
    ['dissolve', undefined, [{}, { opacity: '0' }, null], [{}, { opacity: '0.5' }, null], [{}, { opacity: '1' }, null]],
    ['push', 'l',
      [{ transform: 'translate(0px, 0px)' }, { transform: 'translate(1280px, 0px)' }, null],
      [{ transform: 'translate(-640px, 0px)' }, { transform: 'translate(640px, 0px)' }, null],
      [{ transform: 'translate(-1280px, 0px)' }, { transform: 'translate(0px, 0px)' }, null]],
    ['push', 'u',
      [{ transform: 'translate(0px, 0px)' }, { transform: 'translate(0px, 720px)' }, null],
      [{ transform: 'translate(0px, -360px)' }, { transform: 'translate(0px, 360px)' }, null],
      [{ transform: 'translate(0px, -720px)' }, { transform: 'translate(0px, 0px)' }, null]],
    ['cover', 'r',
      [{}, { transform: 'translate(-1280px, 0px)' }, null], [{}, { transform: 'translate(-640px, 0px)' }, null],
      [{}, { transform: 'translate(0px, 0px)' }, null]],
    ['uncover', 'd',
      [{ 'z-index': '3', transform: 'translate(0px, 0px)' }, {}, null], [{ 'z-index': '3', transform: 'translate(0px, 360px)' }, {}, null],
      [{ 'z-index': '3', transform: 'translate(0px, 720px)' }, {}, null]],
    ['reveal', 'l',
      [{ 'z-index': '3', transform: 'translate(0px, 0px)' }, {}, null], [{ 'z-index': '3', transform: 'translate(-640px, 0px)' }, {}, null],
      [{ 'z-index': '3', transform: 'translate(-1280px, 0px)' }, {}, null]],
    ['wipe', 'r', [{}, { 'clip-path': 'inset(0 0 0 100%)' }, null], [{}, { 'clip-path': 'inset(0 0 0 50%)' }, null], [{}, { 'clip-path': 'inset(0 0 0 0%)' }, null]],
    ['wipe', 'l', [{}, { 'clip-path': 'inset(0 100% 0 0)' }, null], [{}, { 'clip-path': 'inset(0 50% 0 0)' }, null], [{}, { 'clip-path': 'inset(0 0% 0 0)' }, null]],
    ['wipe', 'd', [{}, { 'clip-path': 'inset(0 0 100% 0)' }, null], [{}, { 'clip-path': 'inset(0 0 50% 0)' }, null], [{}, { 'clip-path': 'inset(0 0 0% 0)' }, null]],
    ['wipe', 'u', [{}, { 'clip-path': 'inset(100% 0 0 0)' }, null], [{}, { 'clip-path': 'inset(50% 0 0 0)' }, null], [{}, { 'clip-path': 'inset(0% 0 0 0)' }, null]],
    ['split', undefined, [{}, { 'clip-path': 'inset(50% 0 50% 0)' }, null], [{}, { 'clip-path': 'inset(25% 0 25% 0)' }, null], [{}, { 'clip-path': 'inset(0% 0 0% 0)' }, null]],
    ['zoom', undefined,
      [{ opacity: '1' }, { opacity: '0', transform: 'scale(0.3)', 'transform-origin': '50% 50%' }, null],
      [{ opacity: '0.5' }, { opacity: '0.5', transform: 'scale(0.65)', 'transform-origin': '50% 50%' }, null],
      [{ opacity: '0' }, { opacity: '1', transform: 'scale(1)', 'transform-origin': '50% 50%' }, null]],
    ['flash', undefined, [{}, { opacity: '0' }, { opacity: '0' }], [{}, { opacity: '1' }, { opacity: '1' }], [{}, { opacity: '1' }, { opacity: '0' }]],
    ['blinds', undefined, [{}, mascara('0%'), null], [{}, mascara('50%'), null], [{}, mascara('100%'), null]],
    ['none', undefined, [{}, {}, null], [{}, {}, null], [{}, {}, null]],
  ]
  for (const [tipo, dir, ...quadros] of casos) {
    quadros.forEach(([saida, entrada, folha], i) => {
      const p = [0, 0.5, 1][i]
      assert.deepEqual(transitionFrame(tipo, dir, p, W, H), { saida, entrada, folha }, `${tipo} ${dir ?? ''} p=${p}`)
    })
  }
  // Flash keeps the incoming slide hidden until halfway, the sheet at 2p then 2 − 2p.
  assert.deepEqual(transitionFrame('flash', undefined, 0.25, W, H), { saida: {}, entrada: { opacity: '0' }, folha: { opacity: '0.5' } })
  assert.deepEqual(transitionFrame('flash', undefined, 0.75, W, H), { saida: {}, entrada: { opacity: '1' }, folha: { opacity: '0.5' } })
  // Without a direction the push goes leftwards.
  assert.deepEqual(transitionFrame('push', undefined, 0.5, W, H), transitionFrame('push', 'l', 0.5, W, H))
})

test('entrance effects start off screen, transparent or clipped and end on the base transform', () => {
  const caixa = { x: 100, y: 200, w: 300, h: 100 }
  const tamanho = { w: W, h: H }
  const base = 'rotate(30deg)'
  const casos = [
    ['fade', undefined, { opacity: '0' }, { opacity: '1' }],
    ['fly', 'l', { transform: 'translate(-410px, 0px) rotate(30deg)' }, { transform: 'translate(0px, 0px) rotate(30deg)' }],
    ['fly', 'r', { transform: 'translate(1190px, 0px) rotate(30deg)' }, { transform: 'translate(0px, 0px) rotate(30deg)' }],
    ['fly', 'u', { transform: 'translate(0px, -310px) rotate(30deg)' }, { transform: 'translate(0px, 0px) rotate(30deg)' }],
    ['fly', 'd', { transform: 'translate(0px, 530px) rotate(30deg)' }, { transform: 'translate(0px, 0px) rotate(30deg)' }],
    ['fly', undefined, { transform: 'translate(0px, 530px) rotate(30deg)' }, { transform: 'translate(0px, 0px) rotate(30deg)' }],
    ['zoom', undefined, { opacity: '0', transform: 'rotate(30deg) scale(0.15)' }, { opacity: '1', transform: 'rotate(30deg) scale(1)' }],
    ['wipe', 'l', { 'clip-path': 'inset(0 100% 0 0)' }, { 'clip-path': 'inset(0 0% 0 0)' }],
    ['wipe', 'r', { 'clip-path': 'inset(0 0 0 100%)' }, { 'clip-path': 'inset(0 0 0 0%)' }],
    ['wipe', 'u', { 'clip-path': 'inset(0 0 100% 0)' }, { 'clip-path': 'inset(0 0 0% 0)' }],
    ['wipe', 'd', { 'clip-path': 'inset(100% 0 0 0)' }, { 'clip-path': 'inset(0% 0 0 0)' }],
    ['wipe', undefined, { 'clip-path': 'inset(100% 0 0 0)' }, { 'clip-path': 'inset(0% 0 0 0)' }],
    ['appear', undefined, {}, {}],
  ]
  for (const [efeito, dir, inicio, fim] of casos) {
    assert.deepEqual(effectFrame(efeito, dir, 0, caixa, tamanho, base), inicio, `${efeito} ${dir ?? ''} início`)
    assert.deepEqual(effectFrame(efeito, dir, 1, caixa, tamanho, base), fim, `${efeito} ${dir ?? ''} fim`)
  }
  // A paragraph has no base transform of its own.
  assert.deepEqual(effectFrame('zoom', undefined, 0.5, caixa, tamanho, ''), { opacity: '0.5', transform: 'scale(0.575)' })
})

test('presenter layout at 1280 × 820 and 1920 × 1080, and the normal show centred', () => {
  assert.deepEqual(showLayout(1280, 820, W, H, true), {
    escala: 0.571875, x: 36, y: 78, area: { x: 36, y: 78, w: 732, h: 652 },
    proximo: { x: 796, y: 70, w: 448, h: 252, escala: 0.35 },
    notas: { x: 796, y: 390, w: 448, h: 400 },
    navegacao: { x: 36, y: 505.75 }, tempo: { x: 36, y: 48 }, relogio: { x: 728, y: 48 },
  })
  assert.deepEqual(showLayout(1920, 1080, W, H, true), {
    escala: 0.871875, x: 36, y: 78, area: { x: 36, y: 78, w: 1116, h: 912 },
    proximo: { x: 1180, y: 70, w: 704, h: 396, escala: 0.55 },
    notas: { x: 1180, y: 534, w: 704, h: 516 },
    navegacao: { x: 36, y: 721.75 }, tempo: { x: 36, y: 48 }, relogio: { x: 1112, y: 48 },
  })
  // A short window: the notes keep 60 px.
  assert.equal(showLayout(1280, 440, W, H, true).notas.h, 60)
  assert.deepEqual(showLayout(1280, 820, W, H), { escala: 1, x: 0, y: 50 })
  assert.deepEqual(showLayout(1920, 1080, W, H), { escala: 1.5, x: 0, y: 0 })
  assert.deepEqual(showLayout(1000, 1000, 1000, 750), { escala: 1, x: 0, y: 125 })
})

test('the context menu lists "Ir para o slide" for the first 60 visible slides, by their numbers', () => {
  const visiveis = Array.from({ length: 70 }, (_, i) => i * 2)
  const linhas = menuRows(visiveis, 0)
  const irPara = linhas.filter((l) => l?.[0].startsWith('Ir para o slide '))
  assert.equal(irPara.length, 60)
  assert.deepEqual(irPara[1], ['Ir para o slide 3', 'goto:1'])
  assert.deepEqual(linhas.slice(0, 6), [['Próximo', 'next'], ['Anterior', 'prev'], null, ['Tela Preta', 'black'], ['Tela Branca', 'white'], null])
  assert.deepEqual(linhas.slice(-2), [null, ['Encerrar Apresentação', 'end']])
})
