import test from 'node:test'
import assert from 'node:assert/strict'
import {
  SLIDE_THEMES, THEME_MAP, COLOR_SETS, FONT_SETS, buildTheme, isDarkTheme, themeDecorations, slideDecorations,
} from './temas.js'
import { newPres, defaultThemeColors, resolveColor } from './modelo.js'
import { slideFromLayout } from './layouts.js'

const SLOTS = ['tx1', 'bg1', 'tx2', 'bg2', 'accent1', 'accent2', 'accent3', 'accent4', 'accent5', 'accent6', 'hlink']

test('the ten themes in gallery order', () => {
  assert.deepEqual(SLIDE_THEMES.map((t) => [t.id, t.name, t.major, t.minor]), [
    ['office', 'Tema do Office', 'Calibri Light', 'Calibri'], ['sobriedade', 'Sobriedade', 'Georgia', 'Calibri'],
    ['facetado', 'Facetado', 'Trebuchet MS', 'Trebuchet MS'], ['ion', 'Íon', 'Century Gothic', 'Century Gothic'],
    ['retrospectiva', 'Retrospectiva', 'Calibri Light', 'Calibri'], ['grafite', 'Grafite', 'Arial', 'Arial'],
    ['vinho', 'Vinho', 'Georgia', 'Calibri'], ['integral', 'Integral', 'Century Gothic', 'Century Gothic'],
    ['pergaminho', 'Pergaminho', 'Palatino Linotype', 'Palatino Linotype'], ['lousa', 'Lousa', 'Trebuchet MS', 'Trebuchet MS'],
  ])
  for (const t of SLIDE_THEMES) {
    assert.deepEqual(Object.keys(t.colors), Object.keys(defaultThemeColors()), t.id)
    for (const slot of SLOTS) assert.match(t.colors[slot], /^#[0-9a-f]{6}$/, `${t.id}.${slot}`)
  }
  assert.deepEqual(THEME_MAP.office.colors, defaultThemeColors())
  assert.equal(THEME_MAP.vinho.colors.accent1, '#7b1e3a')
  assert.equal(THEME_MAP.lousa.colors.hlink, '#fca311')
  assert.deepEqual(SLIDE_THEMES.filter((t) => isDarkTheme(t.colors)).map((t) => t.id), ['ion', 'grafite', 'lousa'])
  assert.equal(isDarkTheme({ bg1: '#6f6f6f' }), false)
  assert.equal(isDarkTheme({ bg1: '#6d6d6d' }), true)
})

test('buildTheme: variants rotate accents and swap text and background colours', () => {
  const office = buildTheme('office')
  assert.deepEqual(office, {
    id: 'office', name: 'Tema do Office', colors: defaultThemeColors(), major: 'Calibri Light', minor: 'Calibri', decor: 'office', variant: 0,
  })
  assert.notEqual(office.colors, THEME_MAP.office.colors, 'a new record every time')

  const lousa1 = buildTheme('lousa', 1)
  assert.deepEqual(lousa1.colors, { ...THEME_MAP.lousa.colors, bg1: '#ffffff', tx1: '#1a1a1a', bg2: '#eceff3', tx2: '#33415c' })
  assert.equal(isDarkTheme(lousa1.colors), false)
  assert.deepEqual(buildTheme('office', 1).colors, { ...defaultThemeColors(), bg1: '#1f2430', tx1: '#ffffff', bg2: '#2d3442', tx2: '#d7dce6' })

  const office2 = buildTheme('office', 2).colors
  assert.deepEqual(['accent1', 'accent2', 'accent3', 'accent4', 'accent5', 'accent6'].map((s) => office2[s]),
    ['#a5a5a5', '#ffc000', '#5b9bd5', '#70ad47', '#4472c4', '#ed7d31'])
  assert.deepEqual([office2.tx1, office2.bg1, office2.hlink], ['#000000', '#ffffff', '#0563c1'])
  const office3 = buildTheme('office', 3)
  assert.deepEqual([office3.colors.accent1, office3.colors.bg1, office3.colors.tx1, office3.variant], ['#a5a5a5', '#1f2430', '#ffffff', 3])

  for (const id of ['naoExiste', 'imported', 'toString', undefined]) {
    const t = buildTheme(id)
    assert.deepEqual([t.id, t.decor, t.variant], ['office', 'office', 0], String(id))
  }
  assert.equal(buildTheme('ion', 7).variant, 0)
  assert.equal(buildTheme('ion', 1.5).variant, 0)
  assert.equal('bg' in buildTheme('vinho', 2), false)
})

test('theme decorations by layout kind, scaled to the slide', () => {
  const decoracoes = (id, kind, W = 1000, H = 1000) => themeDecorations(buildTheme(id), kind, W, H)
    .map((d) => [d.geom, Math.round(d.x), Math.round(d.y), Math.round(d.w), Math.round(d.h), d.fill.c])
  assert.deepEqual(decoracoes('office', 'title'), [])
  assert.deepEqual(decoracoes('sobriedade', 'title'), [['rect', 0, 0, 12, 1000, 'accent1'], ['rect', 0, 960, 1000, 40, 'accent1']])
  assert.deepEqual(decoracoes('sobriedade', 'content'), [['rect', 0, 0, 12, 1000, 'accent1'], ['rect', 66, 235, 868, 4, 'accent2']])
  assert.deepEqual(decoracoes('facetado', 'content').map((d) => d[0] + d[5]), ['rectaccent1', 'rtTriangleaccent2', 'rtTriangleaccent1~+40'])
  assert.equal(decoracoes('facetado', 'title').length, 4)
  assert.deepEqual(decoracoes('integral', 'title'), [['rect', 0, 300, 30, 400, 'accent1']])
  assert.deepEqual(decoracoes('lousa', 'content', 1280, 720), [['rect', 0, 0, 15, 720, 'accent1'], ['rect', 84, 169, 128, 4, 'accent1']])

  const [moldura] = themeDecorations(buildTheme('pergaminho'), 'title', 1280, 720)
  assert.deepEqual({ ...moldura, id: 'x' }, {
    id: 'x', type: 'shape', geom: 'frame', adj: [900], x: 0.012 * 1280, y: 0.02 * 720, w: 0.976 * 1280, h: 0.96 * 720,
    fill: { k: 'solid', c: 'accent1~+40' }, ln: null,
  })
  assert.match(moldura.id, /^d/)
  const [a, b] = [themeDecorations(buildTheme('ion'), 'title', 1, 1), themeDecorations(buildTheme('ion'), 'title', 1, 1)]
  assert.notEqual(a[0].id, b[0].id, 'new ids on every call')
  a[0].fill.c = 'x'
  assert.equal(themeDecorations(buildTheme('ion'), 'title', 1, 1)[0].fill.c, 'accent1')

  // A theme without decor (a new or imported presentation) draws none.
  assert.deepEqual(themeDecorations(newPres().theme, 'title', 1280, 720), [])
  assert.deepEqual(themeDecorations({ decor: 'constructor' }, 'title', 1280, 720), [])
})

test('slideDecorations: the slide\'s own, else the theme\'s for its layout kind', () => {
  const pres = { ...newPres(), theme: buildTheme('sobriedade') }
  const secao = slideFromLayout('section', pres)
  const conteudo = slideFromLayout('twoContent', pres)
  assert.deepEqual(slideDecorations(pres, secao).map((d) => d.y), [0, 0.96 * 720])
  assert.deepEqual(slideDecorations(pres, conteudo).map((d) => d.y), [0, 0.235 * 720])
  assert.equal(slideDecorations(pres, { ...conteudo, deco: [] }).length, 2, 'an empty own list draws the theme\'s')
  const propria = [{ id: 'e1', type: 'shape', geom: 'rect', x: 0, y: 0, w: 1, h: 1 }]
  assert.equal(slideDecorations(pres, { ...conteudo, deco: propria }), propria)
  assert.deepEqual(slideDecorations(newPres(), conteudo), [])
})

test('colour sets and font pairs', () => {
  assert.deepEqual(COLOR_SETS.map((c) => c.name), [
    'Office', 'Escala de Cinza', 'Azul', 'Azul Marinho', 'Verde', 'Laranja', 'Vermelho', 'Vinho', 'Violeta',
  ])
  for (const { name, c } of COLOR_SETS) {
    assert.deepEqual(Object.keys(c), ['tx2', 'bg2', 'accent1', 'accent2', 'accent3', 'accent4', 'accent5', 'accent6'], name)
    for (const cor of Object.values(c)) assert.match(cor, /^#[0-9a-f]{6}$/, name)
  }
  assert.deepEqual(COLOR_SETS[8].c.accent1, '#7030a0')
  // Laid over a theme, a set keeps tx1, bg1 and hlink; colour references follow it.
  const tema = buildTheme('lousa')
  tema.colors = { ...tema.colors, ...COLOR_SETS[1].c }
  assert.deepEqual([resolveColor('tx1', tema), resolveColor('hlink', tema), resolveColor('accent1', tema)], ['#ffffff', '#fca311', '#404040'])

  assert.deepEqual(FONT_SETS.map((f) => `${f.name}: ${f.major} / ${f.minor}`), [
    'Office: Calibri Light / Calibri', 'Arial: Arial / Arial', 'Georgia: Georgia / Georgia', 'Georgia - Calibri: Georgia / Calibri',
    'Cambria - Calibri: Cambria / Calibri', 'Times New Roman: Times New Roman / Times New Roman',
    'Trebuchet MS: Trebuchet MS / Trebuchet MS', 'Verdana: Verdana / Verdana', 'Palatino: Palatino Linotype / Palatino Linotype',
  ])
})
