import { test } from 'node:test'
import assert from 'node:assert/strict'
import {
  buildClickGroups, setSlideAnimation, moveSlideAnimation, liveAnimations, newSlideAnimation, animSubtype,
  DEFAULT_TRANSITION, TRANSITION_TYPES, ANIM_EFFECTS,
} from './animacoes.js'

const forma = (id, paras = 1) => ({ id, type: 'shape', tx: { paras: Array.from({ length: paras }, () => ({ runs: [{ t: 'x' }] })) } })
const anim = (el, start, delay, extra = {}) => ({ id: `a${el}`, el, eff: 'fade', dur: 0.5, start, delay, ...extra })
// Groups as [auto, end, [[element, paragraph, at]]], times rounded against float noise.
const resumo = (grupos) => grupos.map((g) => [g.auto, +g.end.toFixed(6), g.steps.map((s) => [s.anim.el, s.para, +s.at.toFixed(6)])])

test('click groups: the worked example', () => {
  const slide = {
    els: [forma('A'), forma('B'), forma('C'), forma('D', 3)],
    anims: [anim('A', 'click', 0), anim('B', 'with', 0.2), anim('C', 'after', 0), anim('D', 'with', 0, { by: 'para' })],
  }
  assert.deepEqual(resumo(buildClickGroups(slide)), [
    [false, 1.2, [['A', undefined, 0], ['B', undefined, 0.2], ['C', undefined, 0.7], ['D', 0, 0.7]]],
    [false, 0.5, [['D', 1, 0]]],
    [false, 0.5, [['D', 2, 0]]],
  ])
})

test('click groups: automatic first group, delays of with-steps add up, dead entries and non-text paragraphs', () => {
  const casos = [
    // A slide whose first animation starts after the previous runs on arrival.
    [{ els: [forma('A', 3)], anims: [anim('A', 'after', 0.5, { by: 'para' })] },
      [[true, 1, [['A', 0, 0.5]]], [false, 1, [['A', 1, 0.5]]], [false, 1, [['A', 2, 0.5]]]]],
    [{ els: [forma('A'), forma('B'), forma('C')], anims: [anim('A', 'click', 0), anim('B', 'with', 0.2), anim('C', 'with', 0.3)] },
      [[false, 1, [['A', undefined, 0], ['B', undefined, 0.2], ['C', undefined, 0.5]]]]],
    [{ els: [{ id: 'P', type: 'image' }], anims: [anim('X', 'click', 0), anim('P', 'with', 0, { by: 'para' })] },
      [[true, 0.5, [['P', 0, 0]]]]],
    [{ els: [forma('A')] }, []],
  ]
  for (const [slide, esperado] of casos) assert.deepEqual(resumo(buildClickGroups(slide)), esperado)
})

test('choosing effects: directions, kept fields, none removes the list', () => {
  const slide = { els: [forma('A'), forma('B')] }
  setSlideAnimation(slide, 'A', 'fly', { dir: 'l' })
  Object.assign(slide.anims[0], { start: 'after', delay: 1, dur: 2, by: 'para' })
  setSlideAnimation(slide, 'A', 'wipe')
  assert.deepEqual(({ ...slide.anims[0], id: 0 }), { id: 0, el: 'A', eff: 'wipe', dir: 'd', dur: 2, start: 'after', delay: 1, by: 'para' })
  setSlideAnimation(slide, 'A', 'wipe', { dir: 'u' })
  setSlideAnimation(slide, 'A', 'wipe')
  assert.equal(slide.anims[0].dir, 'u', 'the same effect keeps its direction')
  setSlideAnimation(slide, 'A', 'zoom')
  assert.equal('dir' in slide.anims[0], false)
  setSlideAnimation(slide, 'B', 'appear')
  assert.deepEqual(slide.anims.map((a) => a.el), ['A', 'B'])
  setSlideAnimation(slide, 'A', 'none')
  setSlideAnimation(slide, 'B', 'none')
  assert.equal('anims' in slide, false)
})

test('moving an animation swaps neighbours and does nothing at either end', () => {
  const slide = { els: [forma('A'), forma('B'), forma('C')], anims: ['A', 'B', 'C'].map((e) => anim(e, 'click', 0)) }
  const ordem = () => slide.anims.map((a) => a.el).join('')
  assert.deepEqual([moveSlideAnimation(slide, 'A', -1), ordem()], [false, 'ABC'])
  assert.deepEqual([moveSlideAnimation(slide, 'C', 1), ordem()], [false, 'ABC'])
  assert.deepEqual([moveSlideAnimation(slide, 'B', -1), ordem()], [true, 'BAC'])
  assert.deepEqual(liveAnimations({ els: [forma('C')], anims: slide.anims }).map((a) => a.el), ['C'])
})

test('new animations, defaults and preset numbers', () => {
  const { id, ...voo } = newSlideAnimation('A', 'fly')
  assert.match(id, /^a/)
  assert.deepEqual(voo, { el: 'A', eff: 'fly', dur: 0.5, start: 'click', delay: 0, dir: 'd' })
  assert.equal('dir' in newSlideAnimation('A', 'fade', { dir: 'l' }), false)
  assert.deepEqual(['fly', 'wipe', 'zoom', 'fade'].map((eff) => animSubtype({ eff, dir: 'l' })), [8, 8, 16, 0])
  assert.deepEqual(DEFAULT_TRANSITION, { type: 'none', dur: 0.7, click: true })
  assert.deepEqual([TRANSITION_TYPES.length, ANIM_EFFECTS.map((e) => e.preset)], [14, [0, 1, 10, 2, 53, 22]])
})
