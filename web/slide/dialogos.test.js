// What the slide editor's small dialogs and its colour picker make of the
// values typed or picked: slide sizes, crops, header and footer settings,
// font and paragraph changes, and the picker's swatches for a theme.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { corteDosCampos, hfDosControles, mudancasDaFonte, mudancasDoParagrafo, paragrafoInicial, fonteInicial, tamanhoDosCampos, tipoDoTamanho } from './dialogos.js'
import { paletteRows } from './paletaCores.js'
import { buildTheme } from './temas.js'
import { tintShade } from './cores.js'

test('slide size: presets ignore the boxes, custom boxes are read in cm with a comma and kept within 192..5760 px', () => {
  const CASOS = [
    [{ kind: '169', w: 'x', h: 'y' }, [1280, 720]],
    [{ kind: '43' }, [960, 720]],
    [{ kind: '1610', w: '1', h: '1' }, [1152, 720]],
    [{ kind: 'a4' }, [1123, 794]],
    [{ kind: 'custom', w: '33,87', h: '19,05' }, [1280, 720]],
    [{ kind: 'custom', w: '25.4', h: '2,54cm' }, [960, 192]],
    [{ kind: 'custom', w: 'abc', h: '' }, [192, 192]],
    [{ kind: 'custom', w: '1e9', h: '-4' }, [5760, 192]],
  ]
  for (const [campos, [w, h]] of CASOS) assert.deepEqual(tamanhoDosCampos(campos), { w, h, fit: 'keep' }, JSON.stringify(campos))
  assert.equal(tamanhoDosCampos({ kind: '43', fit: 'scale' }).fit, 'scale')
  assert.deepEqual([tipoDoTamanho(1280, 720), tipoDoTamanho(960, 720), tipoDoTamanho(1152, 720), tipoDoTamanho(1123, 794)], ['169', '43', 'custom', 'custom'])
})

test('crop: percentages clamped to 0..90, anything not a number 0, all zeros no crop', () => {
  assert.deepEqual(corteDosCampos({ l: '95', t: '', r: 'x', b: '12,5' }), { l: 0.9, t: 0, r: 0, b: 0.125 })
  assert.deepEqual(corteDosCampos({ l: '-3', t: '0', r: '0', b: '0' }), null)
})

test('header and footer: an empty fixed date is automatic, an unchecked footer is false, an empty one is kept', () => {
  const base = { data: true, fixo: true, textoData: '', numero: false, rodape: true, textoRodape: '', pularTitulo: false }
  assert.deepEqual(hfDosControles(base), { date: 'auto', num: false, footer: '', skipTitle: false })
  assert.deepEqual(hfDosControles({ ...base, textoData: '01/02/2027', rodape: false, numero: true, pularTitulo: true }),
    { date: '01/02/2027', num: true, footer: false, skipTitle: true })
  assert.equal(hfDosControles({ ...base, data: false }).date, false)
  assert.equal(hfDosControles({ ...base, fixo: false, textoData: 'x' }).date, 'auto')
})

test('paragraph: spacing left empty or at its start is not touched; the level is rounded and clamped', () => {
  const semEdicao = paragrafoInicial({ al: 'c', lvl: 2, lh: 1.15 })
  assert.deepEqual(semEdicao, { al: 'c', lvl: '2', lh: '1,15', sb: '', sa: '' })
  assert.deepEqual(mudancasDoParagrafo({ ...semEdicao, al: 'r' }, semEdicao), { al: 'r', lvl: 2, lh: 1.15 })
  const editando = paragrafoInicial({ al: 'l', lvl: 0, lh: null, sb: 6, sa: 4.5 })
  assert.deepEqual([editando.lh, editando.sb, editando.sa], ['1', '6', '4,5'])
  assert.deepEqual(mudancasDoParagrafo({ ...editando, sb: '0', lvl: '9,6' }, editando), { al: 'l', lvl: 8, lh: 1, sb: 0 })
  assert.deepEqual(mudancasDoParagrafo({ ...editando, lvl: 'x', lh: '0', sa: 'abc' }, editando), { al: 'l', lvl: null })
})

test('font: the automatic start left as it is removes colours; black over a colour is black', () => {
  const automatica = fonteInicial({ font: '"Arial"', sz: 10.5, bold: true, color: null, sub: true }, buildTheme('office'))
  assert.deepEqual(automatica, { family: 'Arial', style: 'b', size: '10.5', color: '#000000', automatica: true, fx: 'sub', under: 'n' })
  assert.equal(mudancasDaFonte(automatica, automatica).c, null)
  assert.equal(mudancasDaFonte({ ...automatica, color: '#123456' }, automatica).c, '#123456')
  const vermelha = fonteInicial({ color: '#FF0000' })
  assert.equal(mudancasDaFonte({ ...vermelha, color: '#000000' }, vermelha).c, '#000000')
  const m = mudancasDaFonte({ ...vermelha, size: 'x', style: 'i', fx: 'sup', under: 'u' }, vermelha)
  assert.deepEqual([m.sz, m.b, m.i, m.u, m.s, m.sup, m.sub], [null, false, true, true, false, true, false])
})

test('palette rows resolve against the theme: references, or their hex with hexOnly', () => {
  const tema = buildTheme('office', 1)
  const { slots, tons, padrao } = paletteRows(tema)
  const hex = paletteRows(tema, true)
  assert.deepEqual([slots.length, tons.length, padrao.length], [10, 5, 10])
  assert.deepEqual(tons[1][4], { value: 'accent1~60', color: tintShade(tema.colors.accent1, 60), title: 'Ênfase 1, Mais Claro 60%' })
  assert.deepEqual(tons[4][2].title, 'Plano de Fundo 2, Mais Escuro 50%')
  for (const [i, linha] of [hex.slots, ...hex.tons, hex.padrao].entries()) {
    for (const [j, a] of linha.entries()) {
      assert.match(a.value, /^#[0-9a-fA-F]{6}$/)
      assert.equal(a.value, [slots, ...tons, padrao][i][j].color)
    }
  }
})
