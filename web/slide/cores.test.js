import test from 'node:test'
import assert from 'node:assert/strict'
import { defaultThemeColors, hexToRgb, rgbToHex, tintShade, rgbToHsl, hslToRgb, resolveColor } from './cores.js'

test('hexToRgb', () => {
  const casos = [ // [input, expected]
    ['#4472c4', [0x44, 0x72, 0xc4]],
    ['4472C4', [0x44, 0x72, 0xc4]],
    ['#abc', [0xaa, 0xbb, 0xcc]],
    ['fff', [255, 255, 255]],
    ['#4472c4ff', [0x44, 0x72, 0xc4]],           // only the first six digits count
    ['#12', [0, 0, 0x12]],                        // short texts fill the low bytes
    ['#12zz34', [0, 0, 0x12]],                    // reading stops at the first non-digit
    ['zz0000', [0, 0, 0]],
    ['', [0, 0, 0]],
    [undefined, [0, 0, 0]],
  ]
  for (const [entrada, esperado] of casos) assert.deepEqual(hexToRgb(entrada), esperado, String(entrada))
})

test('rgbToHex rounds and clamps each channel', () => {
  const casos = [
    [[68, 114, 196], '#4472c4'],
    [[0, 0, 0], '#000000'],
    [[254.5, 0.49, 15.5], '#ff0010'],
    [[300, -20, 255], '#ff00ff'],
  ]
  for (const [rgb, esperado] of casos) assert.equal(rgbToHex(...rgb), esperado, rgb.join(','))
})

test('tintShade moves towards white or black and never leaves 0..255', () => {
  const casos = [ // [colour, percentage, expected]
    ['#4472c4', 40, '#8faadc'],
    ['#4472c4', -50, '#223962'],
    ['#4472c4', 0, '#4472c4'],
    ['#000000', 20, '#333333'],
    ['#808080', 100, '#ffffff'],
    ['#808080', -100, '#000000'],
    ['#808080', 250, '#ffffff'],
    ['#808080', -150, '#000000'],
    ['#ABC', 0, '#aabbcc'],
  ]
  for (const [cor, p, esperado] of casos) assert.equal(tintShade(cor, p), esperado, `${cor} ${p}`)
})

test('rgbToHsl and hslToRgb', () => {
  const casos = [ // [rgb, hsl]
    [[255, 0, 0], [0, 1, 0.5]],
    [[0, 255, 0], [1 / 3, 1, 0.5]],
    [[0, 0, 255], [2 / 3, 1, 0.5]],
    [[255, 255, 255], [0, 0, 1]],
    [[128, 128, 128], [0, 0, 128 / 255]],
    [[255, 0, 255], [5 / 6, 1, 0.5]],
  ]
  const perto = (a, b, msg) => a.forEach((v, i) => assert.ok(Math.abs(v - b[i]) < 1e-9, `${msg}: ${a} ≠ ${b}`))
  for (const [rgb, hsl] of casos) {
    perto(rgbToHsl(...rgb), hsl, `rgbToHsl ${rgb}`)
    perto(hslToRgb(...hsl), rgb, `hslToRgb ${hsl}`)
  }
  // Not rounded: a channel between two integers comes back as it is.
  const [r, g, b] = hslToRgb(...rgbToHsl(68, 114, 196))
  perto([r, g, b], [68, 114, 196], 'round trip of accent1')
  assert.ok(hslToRgb(0.1, 0.3, 0.3).some((c) => !Number.isInteger(c)))
})

test('resolveColor against the theme', () => {
  const tema = { colors: { ...defaultThemeColors(), accent2: '#ED7D31' } }
  const casos = [ // [reference, expected]
    [undefined, '#000000'],
    ['', '#000000'],
    ['#abc', '#aabbcc'],
    ['#AABBCC', '#AABBCC'],                       // literal case kept
    ['#11223344', '#112233'],                     // eight digits lose the last two
    ['#ab', '#ab'],                               // other literals are cut to seven, not repaired
    ['transparent', '#ffffff'],
    ['accent1', '#4472c4'],
    ['accent1~+40', '#8faadc'],
    ['accent1~40', '#8faadc'],
    ['accent1~-50', '#223962'],
    ['accent1~0', '#4472c4'],
    ['accent1~12.5', tintShade('#4472c4', 12.5)],
    ['accent1~.5', tintShade('#4472c4', 0.5)],
    ['accent1~+40~-90', '#8faadc'],               // text after a second "~" ignored
    ['accent1~abc', '#4472c4'],                   // not a number: unchanged
    ['accent1~', '#4472c4'],
    ['accent1~+', '#4472c4'],
    ['accent1~20pt', tintShade('#4472c4', 20)],   // a number at the start is enough
    ['accent2', '#ED7D31'],                       // the theme's text as stored
    ['tx1~+45', '#737373'],
    ['hlink', '#0563c1'],
    ['accent9', '#000000'],
    ['accent9~+20', '#333333'],
    ['constructor', '#000000'],                   // not a slot, whatever objects inherit
    ['__proto__~+20', '#333333'],
  ]
  for (const [ref, esperado] of casos) assert.equal(resolveColor(ref, tema), esperado, String(ref))
})

test('resolveColor without a theme or without colours', () => {
  for (const tema of [undefined, null, {}, { colors: null }]) {
    assert.equal(resolveColor('accent1', tema), '#000000')
    assert.equal(resolveColor('#123456', tema), '#123456')
  }
})

test('defaultThemeColors gives a new record each time', () => {
  const a = defaultThemeColors()
  a.accent1 = '#000000'
  assert.equal(defaultThemeColors().accent1, '#4472c4')
  assert.deepEqual(Object.keys(a), ['tx1', 'bg1', 'tx2', 'bg2', 'accent1', 'accent2', 'accent3', 'accent4', 'accent5', 'accent6', 'hlink'])
})
