// The ribbon's logic without a page: the field number rule, the tooltips'
// shortcut labels per platform, the quick shapes' drawings, and what the
// transition gallery, its check boxes and the ribbon fields do to the
// presentation on the page's store.
import test from 'node:test'
import assert from 'node:assert/strict'
import { decimalComma, readFieldNumber } from './formatos.js'
import { QUICK_SHAPES, effectPreview, ribbonPanels, shapeIcon, transitionPreview } from './faixa.js'
import { S, canUndo, loadPres, setSel, undoLabel } from './documento.js'
import { newPres, newShape } from './modelo.js'
import { patchTransition, setTransitionType, SlideCommands } from './comandos.js'
import { onRibbonCheck, onRibbonField } from './estadoFaixa.js'
import { ANIM_EFFECTS, TRANSITION_TYPES } from './animacoes.js'

test('field texts read as one number, and anything else as 0', () => {
  const casos = [
    ['10,5', 10.5], ['10.5', 10.5], ['0,7 s', 0.7], ['12 cm', 12], ['-3', -3], [' 4 ', 4], [',5', 0.5],
    ['', 0], ['abc', 0], ['-', 0], ['1.2.3', 0], ['1,2,3', 1.23], ['5-', 0], ['--2', 0], ['.', 0],
  ]
  for (const [texto, esperado] of casos) assert.equal(readFieldNumber(texto), esperado, texto)
  assert.equal(readFieldNumber('9'.repeat(400)), Infinity)
  assert.deepEqual([decimalComma(10.5, 1), decimalComma(18, 1), decimalComma(33.8666), decimalComma(0.7)], ['10,5', '18', '33,87', '0,7'])
})

/** Every tooltip of the panels' controls, by data-cmd or data-menu. */
function dicas(plataforma) {
  const todas = Object.values(ribbonPanels(plataforma)).join('')
  const mapa = {}
  for (const m of todas.matchAll(/<button[^>]*?data-(?:cmd|menu)="([^"]+)"[^>]*?title="([^"]*)"/g)) (mapa[m[1]] ??= []).push(m[2].replaceAll('&gt;', '>').replaceAll('&lt;', '<').replaceAll('&amp;', '&'))
  return mapa
}

test('tooltips carry the platform\'s shortcut labels, and the fixed ones on both', () => {
  const win = dicas('Win32')
  const mac = dicas('MacIntel')
  const casos = [
    ['bold', 'Negrito (Ctrl+N)', 'Negrito (⌘B)'],
    ['italic', 'Itálico (Ctrl+I)', 'Itálico (⌘I)'],
    ['underline', 'Sublinhado (Ctrl+S)', 'Sublinhado (⌘U)'],
    ['find', 'Localizar (Ctrl+L)', 'Localizar (⌘F)'],
    ['replace', 'Substituir (Ctrl+U)', 'Substituir (⌘H)'],
    ['link', 'Hiperlink (Ctrl+K)', 'Hiperlink (⌘K)'],
    ['alignL', 'Alinhar Texto à Esquerda (Ctrl+Q)', 'Alinhar Texto à Esquerda (⌘L)'],
    ['alignC', 'Centralizar (Ctrl+E)', 'Centralizar (⌘E)'],
    ['alignR', 'Alinhar Texto à Direita (Ctrl+G)', 'Alinhar Texto à Direita (⌘R)'],
    ['alignJ', 'Justificar (Ctrl+J)', 'Justificar (⌘J)'],
    ['grow', 'Aumentar Tamanho da Fonte (Ctrl+Shift+>)', 'Aumentar Tamanho da Fonte (⌘⇧>)'],
    ['shrink', 'Diminuir Tamanho da Fonte (Ctrl+Shift+<)', 'Diminuir Tamanho da Fonte (⌘⇧<)'],
    ['cut', 'Recortar (Ctrl+X)', 'Recortar (⌘X)'],
    ['sub', 'Subscrito (Ctrl+=)', 'Subscrito (Ctrl+=)'],
    ['sup', 'Sobrescrito (Ctrl+Shift++)', 'Sobrescrito (Ctrl+Shift++)'],
    ['showStart', 'Do Começo (F5)', 'Do Começo (F5)'],
    ['showCurrent', 'Do Slide Atual (Shift+F5)', 'Do Slide Atual (Shift+F5)'],
  ]
  for (const [id, w, m] of casos) {
    assert.deepEqual(win[id], [w], id)
    assert.deepEqual(mac[id], [m], id)
  }
  // The Home tab's new slide carries its key; the Insert tab's none.
  assert.deepEqual(win.newSlide, ['Novo Slide (Ctrl+M)', 'Novo Slide'])
  assert.deepEqual(mac.newSlide, ['Novo Slide (⌘⇧N)', 'Novo Slide'])
  assert.ok(win.highlight.includes('Cor do Realce do Texto'))
})

test('quick shapes draw themselves; an unknown id draws nothing', () => {
  for (const id of QUICK_SHAPES) assert.match(shapeIcon(id), /^<svg[^>]*viewBox="-?[01] -?[01] 16 16"[\s\S]*<\/svg>$/, id)
  assert.match(shapeIcon('line'), /fill="none"/)
  assert.match(shapeIcon('rect'), /fill="#fff"/)
  assert.equal(shapeIcon('semForma'), '')
  // Gallery previews never hold a non-finite number.
  for (const desenho of [...TRANSITION_TYPES.map((t) => transitionPreview(t.id)), ...ANIM_EFFECTS.map((e) => effectPreview(e.id))]) {
    assert.doesNotMatch(desenho, /NaN|Infinity|undefined/)
  }
})

/** Loads three slides, the first holding one shape; slide 2 with the transition `tr2`. */
function carregar(tr2) {
  const pres = newPres()
  for (let i = 0; i < 3; i++) pres.slides.push({ id: `s${i}`, layout: 'blank', els: i === 0 ? [{ ...newShape('rect', 10, 10, 96, 48), id: 'f' }] : [] })
  if (tr2) pres.slides[1].tr = tr2
  loadPres(pres)
  S.slideSel = []
}

test('the transition gallery keeps directions only where the type has one, and drops records that do nothing', () => {
  const casos = [
    // [old record, type clicked, expected record]
    [undefined, 'push', { type: 'push', dur: 0.7, click: true, dir: 'l' }],
    [{ type: 'push', dur: 1, click: true, dir: 'u' }, 'wipe', { type: 'wipe', dur: 1, click: true, dir: 'u' }],
    [{ type: 'push', dur: 1, click: true, dir: 'u' }, 'fade', { type: 'fade', dur: 1, click: true }],
    [{ type: 'fade', dur: 1, click: true }, 'none', undefined],
    [{ type: 'fade', dur: 1, click: true, after: 3 }, 'none', { type: 'none', dur: 1, click: true, after: 3 }],
    [{ type: 'fade', dur: 1, click: false }, 'none', { type: 'none', dur: 1, click: false }],
  ]
  for (const [antes, tipo, depois] of casos) {
    carregar(antes)
    S.cur = 1
    setTransitionType(tipo)
    assert.deepEqual(S.pres.slides[1].tr, depois, `${JSON.stringify(antes)} + ${tipo}`)
    assert.equal(undoLabel(), 'Transição')
  }
  // The selected slides, when there are, are the targets.
  carregar()
  S.slideSel = [0, 2]
  setTransitionType('cut')
  assert.deepEqual(S.pres.slides.map((s) => s.tr?.type), ['cut', undefined, 'cut'])
})

test('applying to all copies the current transition, or removes every plain one', () => {
  carregar({ type: 'cover', dur: 2, click: false, dir: 'd', after: 4 })
  S.cur = 1
  SlideCommands.trAll()
  for (const slide of S.pres.slides) assert.deepEqual(slide.tr, { type: 'cover', dur: 2, click: false, dir: 'd', after: 4 })
  carregar({ type: 'fade', dur: 1, click: true })
  S.pres.slides[2].tr = { type: 'fade', dur: 1, click: true, after: 2 }
  S.cur = 0
  SlideCommands.trAll()
  assert.deepEqual(S.pres.slides.map((s) => s.tr), [undefined, undefined, { type: 'none', dur: 1, click: true, after: 2 }])
  patchTransition({ dur: 3, click: false }, true)
  assert.deepEqual(S.pres.slides.map((s) => [s.tr?.dur, s.tr?.click]), [[3, false], [3, false], [3, false]])
})

test('transition check boxes and fields change the target slides within their bounds', () => {
  carregar()
  S.cur = 1
  onRibbonCheck('trAfterOn', true)
  assert.deepEqual(S.pres.slides[1].tr, { type: 'none', dur: 0.7, click: true, after: 5 })
  onRibbonCheck('trClick', false)
  onRibbonCheck('trAfterOn', false)
  assert.deepEqual(S.pres.slides[1].tr, { type: 'none', dur: 0.7, click: false })
  onRibbonCheck('trClick', true)
  assert.equal(S.pres.slides[1].tr, undefined)

  setTransitionType('fade')
  const casos = [
    ['trDur', '2,5 s', 'dur', 2.5], ['trDur', '-', 'dur', 0.1], ['trDur', '1.2.3', 'dur', 0.1], ['trDur', '9'.repeat(400), 'dur', 60],
    ['trAfter', '3', 'after', 3], ['trAfter', '-4', 'after', 0], ['trAfter', '9'.repeat(400), 'after', 0],
  ]
  for (const [campo, texto, chave, esperado] of casos) {
    onRibbonField(campo, texto)
    assert.equal(S.pres.slides[1].tr[chave], esperado, `${campo} "${texto.slice(0, 12)}"`)
  }
})

test('size boxes set the selection\'s size in centimetres and ignore what is not a size', () => {
  carregar()
  S.cur = 0
  setSel(['f'])
  const forma = () => S.pres.slides[0].els[0]
  onRibbonField('fmtW', '5,08 cm')
  assert.equal(Math.round(forma().w), 192)
  assert.equal(forma().h, 48)
  onRibbonField('fmtH', '2,54')
  assert.equal(Math.round(forma().h), 96)
  const antes = JSON.stringify(forma())
  for (const texto of ['9'.repeat(400), '-', '0,1', '']) onRibbonField('fmtW', texto)
  assert.equal(JSON.stringify(forma()), antes)
  assert.ok(canUndo())
})
