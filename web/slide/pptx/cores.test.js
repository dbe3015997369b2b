import { test } from 'node:test'
import assert from 'node:assert/strict'
import { parseXmlText } from './xml.js'
import { readColor, readFill, readLine } from './cores.js'

const ctx = { themeColors: { dk1: '#111111', lt1: '#eeeeee', accent1: '#4472c4' }, clrMap: { tx1: 'dk1', bg1: 'lt1' } }
const sctx = { ctx }
const no = (xml) => parseXmlText(`<x xmlns:a="a">${xml}</x>`)

test('colours: literals, theme slots through the map, presets and modifiers', () => {
  const casos = [
    ['<a:srgbClr val="FFFFFF"><a:lumMod val="75000"/></a:srgbClr>', { c: '#bfbfbf' }],
    ['<a:srgbClr val="000000"><a:tint val="50000"/></a:srgbClr>', { c: '#808080' }],
    ['<a:srgbClr val="FFFFFF"><a:shade val="50000"/></a:srgbClr>', { c: '#808080' }],
    ['<a:srgbClr val="FF0000"><a:alpha val="50000"/></a:srgbClr>', { c: '#ff0000', a: 0.5 }],
    ['<a:srgbClr val="zz;}"/>', { c: '#000000' }],
    ['<a:schemeClr val="phClr"/>', { c: '#000000' }],
    ['<a:schemeClr val="tx1"/>', { c: '#111111' }],
    ['<a:schemeClr val="accent1"><a:lumMod val="60000"/><a:lumOff val="40000"/></a:schemeClr>', { c: '#8faadc' }],
    ['<a:schemeClr val="accent6"/>', { c: '#000000' }],
    ['<a:sysClr val="windowText" lastClr="1A1A1A"/>', { c: '#1a1a1a' }],
    ['<a:sysClr val="window"/>', { c: '#ffffff' }],
    ['<a:prstClr val="darkBlue"/>', { c: '#00008b' }],
    ['<a:prstClr val="constructor"/>', { c: '#000000' }],
    ['<a:scrgbClr r="100000" g="50000" b="0"/>', { c: '#ff8000' }],
    ['<a:hslClr hue="0" sat="100000" lum="50000"/>', { c: '#ff0000' }],
    ['<a:hslClr hue="1e999" sat="NaN" lum="50000"/>', { c: '#808080' }],
  ]
  for (const [xml, esperado] of casos) assert.deepEqual(readColor(no(xml), ctx), esperado, xml)
  assert.equal(readColor(no('<a:noFill/>'), ctx), undefined)
})

test('fills and lines: none, solid, gradient stops in order, pattern, widths waiting for a style', async () => {
  const fills = [
    ['<a:noFill/>', null],
    ['<a:solidFill><a:srgbClr val="00FF00"><a:alpha val="100000"/></a:srgbClr></a:solidFill>', { k: 'solid', c: '#00ff00' }],
    ['<a:gradFill><a:gsLst><a:gs pos="100000"><a:srgbClr val="000080"/></a:gs><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs></a:gsLst><a:lin ang="5400000"/></a:gradFill>', { k: 'grad', c1: '#ff0000', c2: '#000080', ang: 90 }],
    ['<a:gradFill/>', undefined],
    ['<a:pattFill><a:fgClr><a:srgbClr val="123456"/></a:fgClr></a:pattFill>', { k: 'solid', c: '#123456' }],
    ['<a:blipFill><a:blip r:embed="r1"/></a:blipFill>', undefined],
    ['<a:ln/>', undefined],
  ]
  for (const [xml, esperado] of fills) assert.deepEqual(await readFill(no(xml), sctx), esperado, xml)
  const linhas = [
    ['', undefined],
    ['<a:ln><a:noFill/></a:ln>', null],
    ['<a:ln w="25400"/>', { c: '', w: 2 }],
    ['<a:ln><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:prstDash val="sysDot"/><a:tailEnd type="triangle"/><a:headEnd type="none"/></a:ln>', { c: '#ff0000', w: 0.75, dash: 'dot', tail: 'triangle' }],
    ['<a:ln w="12700"><a:gradFill/></a:ln>', { c: '#000000', w: 1 }],
  ]
  for (const [xml, esperado] of linhas) assert.deepEqual(readLine(no(`<a:spPr>${xml}</a:spPr>`).c[0], sctx), esperado, xml)
})
