import { test } from 'node:test'
import assert from 'node:assert/strict'
import JSZip from 'jszip'
import { newPres, newTextBox, newShape, newTable, newImage } from '../modelo.js'
import { slideFromLayout } from '../layouts.js'
import { newSlideAnimation } from '../animacoes.js'
import { shapeXml, tableXml, textBodyXml, pictureXml, backgroundXml } from './drawingml.js'
import { readPptx } from './leitor.js'
import { writePptx, slideTransitionXml, slideTimingXml, ErroEscritaPptx, AVISO_SVG, MENSAGENS_ESCRITA } from './escritor.js'

const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='
const SVG = 'data:image/svg+xml;base64,' + Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="4" height="3"/>').toString('base64')

const pres0 = () => newPres()
const ctx = (extra = {}) => ({ theme: pres0().theme, slideNum: 3, link: () => 'rId9', ...extra })
const corpo = (...linhas) => ({ paras: linhas.map((runs) => ({ runs })), anchor: 't', base: { sz: 18 } })
const conta = (texto, pedaco) => texto.split(pedaco).length - 1

async function partes(pres, opcoes) {
  const { data, warnings } = await writePptx(pres, opcoes)
  const zip = await JSZip.loadAsync(data)
  const ler = (c) => zip.file(c)?.async('string')
  return { zip, ler, warnings, data }
}

test('shapes: text box or "Forma", title kinds, a line with text, placeholders', () => {
  const caixa = newTextBox(10, 10, 100, 40, 'Olá')
  const casos = [
    [shapeXml(caixa, 5, { layout: 'blank' }, ctx()), ['<p:cNvSpPr txBox="1"/>', 'name="CaixaDeTexto 5"']],
    [shapeXml({ ...caixa, fill: { k: 'solid', c: 'accent1' } }, 5, {}, ctx()), ['<p:cNvSpPr/>', 'name="Forma 5"', '<a:solidFill><a:srgbClr val="4472C4"/>']],
    [shapeXml({ ...caixa, ph: { type: 'title' } }, 2, { layout: 'title' }, ctx()), ['<p:ph type="ctrTitle"/>', 'name="Título 2"', '<a:spLocks noGrp="1"/>']],
    [shapeXml({ ...caixa, ph: { type: 'title' } }, 2, { layout: 'titleContent' }, ctx()), ['<p:ph type="title"/>']],
    [shapeXml({ ...caixa, ph: { type: 'text', idx: 4 } }, 3, {}, ctx()), ['<p:ph idx="4"/>', 'name="Espaço Reservado para Texto 3"']],
    [shapeXml({ ...caixa, ph: { type: 'num' } }, 3, {}, ctx()), ['<p:ph type="sldNum" sz="quarter" idx="12"/>']],
    [shapeXml(caixa, 7, {}, ctx(), true), ['name="CRVL:deco 7"']],
  ]
  for (const [xml, trechos] of casos) for (const t of trechos) assert.ok(xml.includes(t), `${t} in ${xml.slice(0, 200)}`)

  const linha = { ...newShape('line', 0, 0, 100, 0), tx: corpo([{ t: 'rótulo' }]), fill: { k: 'solid', c: 'accent2' } }
  const xml = shapeXml(linha, 4, {}, ctx())
  assert.match(xml, /<a:prstGeom prst="line">.*<\/a:prstGeom><a:noFill\/><a:ln w="28575">/)
  assert.ok(xml.includes('<a:t>rótulo</a:t>') && xml.includes('<a:headEnd') === false && xml.includes('<p:txBody>'))
})

test('runs: links, breaks, empty runs, bullets, numbering, fields', () => {
  const t = (tx, c = ctx()) => textBodyXml(tx, c)
  const link = t(corpo([{ t: 'site', href: 'https://exemplo.com.br/?a=1&b=2' }]))
  assert.match(link, /<a:rPr lang="pt-BR" sz="1800" u="sng" dirty="0"><a:solidFill><a:srgbClr val="0563C1"\/><\/a:solidFill>.*<a:hlinkClick r:id="rId9"\/><\/a:rPr>/)

  const quebra = t(corpo([{ t: 'a\nb' }]))
  assert.match(quebra, /<a:r><a:rPr[^>]*>.*?<\/a:rPr><a:t>a<\/a:t><\/a:r><a:br><a:rPr[^>]*>.*?<\/a:rPr><\/a:br><a:r><a:rPr[^>]*>.*?<\/a:rPr><a:t>b<\/a:t><\/a:r>/)

  const vazio = t(corpo([{ t: 'x', sz: 20 }, { t: '', sz: 40 }]))
  assert.equal(conta(vazio, '<a:r>'), 1)
  assert.ok(vazio.includes('<a:endParaRPr lang="pt-BR" sz="4000" dirty="0"/>'))

  const marcadores = [
    ['c:', '<a:buFont typeface="Arial"/><a:buChar char="•"/>'],
    ['c:→', '<a:buChar char="→"/>'],
    ['square', '<a:buFont typeface="Arial"/><a:buChar char="▪"/>'],
    ['check', '<a:buFont typeface="Segoe UI Symbol"/><a:buChar char="✓"/>'],
    // A private-use character kept by an older draft is written as the shape it stands for.
    ['c:\uf0d8', '<a:buFont typeface="Segoe UI Symbol"/><a:buChar char="➢"/>'],
    ['c:\ue000', '<a:buFont typeface="Arial"/><a:buChar char="•"/>'],
    ['c:§', '<a:buFont typeface="Arial"/><a:buChar char="§"/>'],
    ['desconhecido', '<a:buFont typeface="Arial"/><a:buChar char="•"/>'],
    ['n:(1)', '<a:buAutoNum type="arabicPeriod"/>'],
    ['n:I.', '<a:buAutoNum type="romanUcPeriod"/>'],
    ['none', '<a:buNone/>'],
  ]
  for (const [bu, esperado] of marcadores) assert.ok(t({ paras: [{ bu, runs: [{ t: 'x' }] }] }).includes(esperado), bu)
  assert.ok(t({ paras: [{ bu: 'n:a)', sn: 3, runs: [{ t: 'x' }] }] }).includes('<a:buAutoNum type="alphaLcParenR" startAt="3"/>'))

  const campos = t(corpo([{ fld: 'slidenum', t: '‹#›' }, { fld: 'datetime', t: '01/02/2026' }]))
  assert.match(campos, /<a:fld id="\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[0-9A-F]{4}-[0-9A-F]{12}\}" type="slidenum">.*<a:t>3<\/a:t><\/a:fld>/)
  assert.match(campos, /type="datetime1">.*<a:t>01\/02\/2026<\/a:t>/)
})

test('body properties: shrink factor, empty autofit, vertical text; cells get an empty bodyPr', () => {
  const casos = [
    [{ auto: 'shrink', fs: 0.8 }, '<a:normAutofit fontScale="80000"/></a:bodyPr>'],
    [{ auto: 'shrink' }, '<a:normAutofit/></a:bodyPr>'],
    [{ auto: 'shrink', fs: NaN }, '<a:normAutofit/></a:bodyPr>'],
    [{ auto: 'none', vert: 'v270', wrap: false, anchor: 'b' }, 'wrap="none" lIns="91440" tIns="45720" rIns="91440" bIns="45720" rtlCol="0" anchor="b" vert="vert270"/>'],
  ]
  for (const [tx, esperado] of casos) assert.ok(textBodyXml({ ...corpo([{ t: 'x' }]), ...tx }, ctx()).includes(esperado), esperado)
  const celula = textBodyXml({ ...corpo([{ t: 'x' }]), auto: 'shrink', fs: 0.5, vert: 'v', wrap: false }, ctx({ cell: true }), 'a:txBody')
  assert.ok(celula.startsWith('<a:txBody><a:bodyPr/><a:lstStyle/>'))
})

test('tables: spans, covered cells, look fills and borders, cell insets and anchor', () => {
  const tab = newTable(3, 3, 0, 0, 300)
  tab.cells[0][0].rs = 2
  tab.cells[1][0].merged = true
  tab.cells[0][1].cs = 2
  tab.cells[0][2].merged = true
  tab.cells[2][2].merged = true // covered by nothing: hMerge
  tab.cells[2][1].tx.anchor = 'b'
  tab.cells[1][2].tx.anchor = 'x'
  delete tab.cells[2][0].tx.anchor
  const xml = tableXml(tab, 6, ctx())
  const tcs = [...xml.matchAll(/<a:tc( [^>]*)?>/g)].map((m) => (m[1] ?? '').trim())
  assert.deepEqual(tcs, ['rowSpan="2"', 'gridSpan="2"', 'hMerge="1"', 'vMerge="1"', '', '', '', '', 'hMerge="1"'])
  assert.ok(xml.includes('<a:tblPr firstRow="1" bandRow="1"/>') && xml.includes('name="Tabela 6"'))
  // Medium look: white borders, the header in the accent with bold white text.
  assert.match(xml, /<a:tc rowSpan="2"><a:txBody><a:bodyPr\/><a:lstStyle\/><a:p>.*<\/a:p><\/a:txBody><a:tcPr marL="91440" marR="91440" marT="45720" marB="45720" anchor="ctr"><a:lnL w="12700"><a:solidFill><a:srgbClr val="FFFFFF"\/>/)
  assert.deepEqual([...xml.matchAll(/anchor="(\w+)">/g)].map((m) => m[1]), ['ctr', 'ctr', 'ctr', 'ctr', 'ctr', 't', 'ctr', 'b', 'ctr'])
  const semBorda = tableXml({ ...tab, style: { look: 'none' } }, 6, ctx())
  assert.ok(semBorda.includes('<a:lnL w="0"><a:noFill/></a:lnL>'))
})

test('nothing non-finite and nothing unescaped is written; colours are six hex digits', () => {
  const ruim = {
    ...newShape('star5', NaN, Infinity, -50, 1e300), rot: NaN, adj: ['x', Infinity], name: 'a<b>&"c"\u0001', alt: 'x\u0007"y"',
    fill: { k: 'grad', c1: '#zzzzzz', c2: 'red;}', ang: -Infinity }, ln: { c: '#12', w: NaN, dash: '"/>', head: '<x>' },
    tx: { paras: [{ lh: NaN, sb: Infinity, runs: [{ t: 'a\u0000b<&>"', sz: NaN, c: '#1234567' }] }], ins: [NaN, 1, 'x'], fs: Infinity, auto: 'shrink' },
  }
  const foto = { ...newImage('m', 0, 0, NaN, 10), crop: { l: NaN, t: Infinity, r: 0.5, b: 'x' } }
  const tabela = { ...newTable(1, 2, 0, 0, 100), cols: [NaN, 50], rows: [Infinity] }
  const xml = shapeXml(ruim, 2, {}, ctx()) + pictureXml(foto, 3, 'rId1', pres0().theme) + tableXml(tabela, 4, ctx()) +
    backgroundXml({ bg: { k: 'grad', c1: 'accent1', c2: 'x', ang: NaN } }, pres0())
  assert.doesNotMatch(xml, /NaN|Infinity|[\u0000-\u0008]|\de[+-]/)
  assert.ok(xml.includes('<a:ext cx="0" cy="27273042316900"/>'), 'sizes within what DrawingML allows')
  assert.ok(xml.includes('name="a&lt;b&gt;&amp;&quot;c&quot;"') && xml.includes('descr="x&quot;y&quot;"'))
  assert.ok(xml.includes('<a:t>ab&lt;&amp;&gt;&quot;</a:t>'))
  for (const [, val] of xml.matchAll(/srgbClr val="([^"]*)"/g)) assert.match(val, /^[0-9A-F]{6}$/)
  assert.ok(xml.includes('<a:prstDash val="solid"/>') && !xml.includes('headEnd'))
})

test('transitions: speeds, advance settings, reveal as pull, none writes nothing', () => {
  const casos = [
    [{ type: 'fade', dur: 0.6, click: true }, 'spd="fast" p14:dur="600">'],
    [{ type: 'fade', dur: 1, click: true }, 'spd="med" p14:dur="1000">'],
    [{ type: 'fade', dur: 1.4, click: true }, 'spd="slow" p14:dur="1400">'],
    [{ type: 'push', dur: 1, click: false, after: 3 }, 'p14:dur="1000" advClick="0" advTm="3000"><p:push dir="l"/>'],
    [{ type: 'reveal', dir: 'u', dur: 1, click: true }, '<p:pull dir="u"/>'],
    [{ type: 'uncover', dir: 'x', dur: 1, click: true }, '<p:pull dir="l"/>'],
    [{ type: 'fade', dur: NaN, click: true }, 'spd="med" p14:dur="700">'],
  ]
  for (const [tr, esperado] of casos) assert.ok(slideTransitionXml(tr).includes(esperado), `${JSON.stringify(tr)}: ${slideTransitionXml(tr)}`)
  assert.match(slideTransitionXml(casos[3][0]), /<mc:Fallback><p:transition spd="med" advClick="0" advTm="3000"><p:push dir="l"\/><\/p:transition><\/mc:Fallback>/)
  for (const tr of [{ type: 'none', after: 2, click: false }, { type: 'morph', dur: 1 }, undefined]) assert.equal(slideTransitionXml(tr), '')
})

test('timing: node numbering, the onBegin condition, paragraphs, sub-groups and the build list', () => {
  const caixa = { ...newTextBox(0, 0, 100, 100, 'um\ndois\ntrês'), id: 'c' }
  const forma = { ...newShape('rect', 0, 0, 10, 10), id: 'f' }
  const foto = { ...newImage('m', 0, 0, 10, 10), id: 'p' }
  const ids = new Map([['c', 2], ['f', 3]])

  const umFade = slideTimingXml({ els: [forma], anims: [newSlideAnimation('f', 'fade')] }, new Map([['f', 2]]))
  const numeros = [...umFade.matchAll(/<p:cTn id="(\d+)"/g)].map((m) => Number(m[1]))
  assert.deepEqual(numeros, [1, 2, 3, 4, 5, 6, 7])
  assert.match(umFade, /<p:cTn id="5" presetID="10" presetClass="entr" presetSubtype="0" fill="hold" grpId="0" nodeType="clickEffect">/)
  assert.ok(umFade.includes('<p:bldLst><p:bldP spid="2" grpId="0" animBg="1"/></p:bldLst>'))

  const comAnterior = slideTimingXml({
    els: [forma, caixa],
    anims: [newSlideAnimation('f', 'appear', { start: 'with' }), newSlideAnimation('c', 'fade', { start: 'click' })],
  }, ids)
  assert.equal(conta(comAnterior, 'evt="onBegin"'), 1)
  assert.match(comAnterior, /<p:cTn id="3" fill="hold"><p:stCondLst><p:cond delay="indefinite"\/><p:cond evt="onBegin" delay="0"><p:tn val="2"\/><\/p:cond>/)

  const voo = slideTimingXml({ els: [caixa], anims: [newSlideAnimation('c', 'fly', { by: 'para', dir: 'l' })] }, ids)
  assert.equal(conta(voo, 'delay="indefinite"'), 3)
  assert.deepEqual([...voo.matchAll(/<p:pRg st="(\d)" end="(\d)"\/>/g)].map((m) => m[1] + m[2]).filter((_, i) => i % 3 === 0), ['00', '11', '22'])
  assert.ok(voo.includes('<p:bldLst><p:bldP spid="2" grpId="0" build="p"/></p:bldLst>'))
  assert.ok(voo.includes('<p:strVal val="0-#ppt_w/2"/>') && voo.includes('presetSubtype="8"'))

  // Click, with 0.3 s later, after with 0.4 s: the after step opens a sub-group at the end of the first.
  const passos = slideTimingXml({
    els: [forma, caixa, foto],
    anims: [
      newSlideAnimation('f', 'fade', { dur: 1 }), newSlideAnimation('c', 'zoom', { start: 'with', delay: 0.3, dur: 0.5 }),
      newSlideAnimation('p', 'wipe', { start: 'with' }), newSlideAnimation('c', 'wipe', { start: 'after', delay: 0.4, dir: 'u' }),
    ],
  }, ids)
  const efeitos = [...passos.matchAll(/nodeType="(\w+Effect)"><p:stCondLst><p:cond delay="(\d+)"/g)].map((m) => `${m[1]} ${m[2]}`)
  assert.deepEqual(efeitos, ['clickEffect 0', 'withEffect 300', 'afterEffect 400'], 'the picture that was not written has no step')
  assert.ok(passos.includes('<p:cond delay="1000"/></p:stCondLst><p:childTnLst><p:par><p:cTn id="14"'))
  assert.ok(passos.includes('filter="wipe(up)"'))
  assert.equal(slideTimingXml({ els: [foto], anims: [newSlideAnimation('p', 'fade')] }, ids), '')
})

test('package: notes lines, links, hidden slides, theme colours, an empty slide', async () => {
  const pres = newPres()
  pres.theme.colors.accent3 = '#abcdef'
  const s1 = { id: 's1', layout: 'blank', els: [], notes: 'Primeira\n\nTerceira & <última>', hidden: true }
  const link = (t) => ({ t, href: 'https://jus.br/a?b=1&c=2' })
  const caixa = { ...newTextBox(0, 0, 100, 50), tx: corpo([link('a'), link('b')], [{ t: 'c', href: 'mailto:x@y.br' }]) }
  const s2 = { id: 's2', layout: 'blank', els: [caixa], notes: '' }
  const s3 = { id: 's3', layout: 'blank', els: [{ ...newTextBox(0, 0, 10, 10), tx: corpo([link('d')]) }] }
  pres.slides.push(s1, s2, s3)
  const { ler } = await partes(pres)

  const notas = await ler('ppt/notesSlides/notesSlide1.xml')
  assert.ok(notas.includes('<a:lstStyle/><a:p><a:r><a:rPr lang="pt-BR" dirty="0"/><a:t>Primeira</a:t></a:r></a:p><a:p><a:endParaRPr lang="pt-BR"/></a:p>' +
    '<a:p><a:r><a:rPr lang="pt-BR" dirty="0"/><a:t>Terceira &amp; &lt;última&gt;</a:t></a:r></a:p>'))

  const vazio = await ler('ppt/slides/slide1.xml')
  assert.ok(vazio.includes('show="0"'))
  assert.match(vazio, /<p:bg><p:bgPr><a:solidFill><a:srgbClr val="FFFFFF"\/><\/a:solidFill><a:effectLst\/><\/p:bgPr><\/p:bg><p:spTree>.*<\/p:grpSpPr><\/p:spTree>/)
  assert.ok(!vazio.includes('transition') && !vazio.includes('timing'))

  const rels2 = await ler('ppt/slides/_rels/slide2.xml.rels')
  const rels3 = await ler('ppt/slides/_rels/slide3.xml.rels')
  assert.equal(conta(rels2, 'relationships/hyperlink'), 2)
  assert.ok(rels2.includes('Target="https://jus.br/a?b=1&amp;c=2" TargetMode="External"'))
  assert.equal(conta(rels3, 'relationships/hyperlink'), 1)
  const slide2 = await ler('ppt/slides/slide2.xml')
  const usados = [...slide2.matchAll(/hlinkClick r:id="(rId\d+)"/g)].map((m) => m[1])
  assert.equal(usados.length, 3)
  assert.equal(new Set(usados).size, 2)
  for (const rid of usados) assert.ok(rels2.includes(`Id="${rid}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"`))

  const tema = await ler('ppt/theme/theme1.xml')
  assert.match(tema, /<a:clrScheme name="Corvalindo"><a:dk1><a:srgbClr val="000000"\/><\/a:dk1><a:lt1><a:srgbClr val="FFFFFF"\/><\/a:lt1>.*<a:accent3><a:srgbClr val="ABCDEF"\/><\/a:accent3>.*<a:folHlink><a:srgbClr val="0563C1"\/><\/a:folHlink><\/a:clrScheme>/)
})

test('pictures: one rasterising per SVG, the warning without a rasteriser, a failing rasteriser fails the write', async () => {
  const pres = newPres()
  pres.media = { svg: SVG, png: PNG, lixo: 'data:text/html;base64,PGI+' }
  pres.slides.push({
    id: 's', layout: 'blank',
    els: [newImage('svg', 0, 0, 10, 10), newImage('svg', 20, 0, 10, 10), newImage('png', 0, 20, 10, 10), newImage('svg', 40, 0, 10, 10), newImage('falta', 0, 0, 5, 5), newImage('lixo', 0, 0, 5, 5)],
  })
  const pedidos = []
  const { ler, warnings, zip } = await partes(pres, { rasterize: async (url) => { pedidos.push(url); return PNG } })
  assert.deepEqual([pedidos, warnings], [[SVG], []])
  const slide = await ler('ppt/slides/slide1.xml')
  assert.equal(conta(slide, '<p:pic>'), 4)
  assert.deepEqual([...slide.matchAll(/r:embed="(rId\d+)"/g)].map((m) => m[1]), ['rId1', 'rId2', 'rId3', 'rId4'])
  // The three rasterised SVGs and the PNG are the same bytes: one part.
  assert.equal(Object.keys(zip.files).filter((c) => c.startsWith('ppt/media/') && !zip.files[c].dir).length, 1)

  const sem = await partes(pres)
  assert.deepEqual(sem.warnings, [AVISO_SVG, AVISO_SVG, AVISO_SVG])
  assert.equal(conta(await sem.ler('ppt/slides/slide1.xml'), '<p:pic>'), 1)

  for (const rasterize of [async () => { throw new Error('Imagem SVG inválida') }, async () => 'data:text/plain,x', () => { throw new TypeError('boom') }]) {
    await assert.rejects(writePptx(pres, { rasterize }), (e) => e instanceof ErroEscritaPptx && e.message === MENSAGENS_ESCRITA.imagem)
  }
})

test('the write holds to the presentation as it was when it started', async () => {
  const pres = newPres()
  for (let i = 0; i < 3; i++) pres.slides.push(slideFromLayout('titleContent', pres))
  pres.slides[2].els[0].tx.paras = [{ runs: [{ t: 'Último' }] }]
  const escrita = writePptx(pres)
  pres.slides.pop()
  pres.slides[0].els = []
  pres.media = null
  const { data } = await escrita
  const zip = await JSZip.loadAsync(data)
  const slides = Object.keys(zip.files).filter((c) => /^ppt\/slides\/slide\d+\.xml$/.test(c))
  assert.equal(slides.length, 3)
  assert.ok((await zip.file('ppt/slides/slide3.xml').async('string')).includes('<a:t>Último</a:t>'))
  assert.equal(conta(await zip.file('ppt/slides/slide1.xml').async('string'), '<p:sp>'), 2)
})

test('title, author and theme families reach the package cleaned and escaped', async () => {
  const pres = newPres()
  pres.theme.major = 'Títulos & <Cia>'
  pres.slides.push({ id: 's', layout: 'blank', els: [] })
  const fontes = await (await partes(pres)).ler('ppt/theme/theme1.xml')
  assert.ok(fontes.includes('<a:majorFont><a:latin typeface="Títulos &amp; &lt;Cia&gt;"/>'))
  const { ler } = await partes(pres, { title: 'Petição <inicial> & \u0002anexos' })
  const core = await ler('docProps/core.xml')
  assert.ok(core.includes('Petição &lt;inicial&gt; &amp; anexos'))
  assert.ok(core.includes('Corvalindo Slide'))
  const padrao = await partes(pres)
  assert.ok((await padrao.ler('docProps/core.xml')).includes('Apresentação'))
})

test('the slide size written stays a whole size a package may hold', async () => {
  const casos = [[1280, 720, '12192000', '6858000'], [1e300, NaN, '51206400', '6858000'], [-5, 'x', '914400', '6858000'], [960.4, 540.6, '9144000', '5153025']]
  for (const [w, h, cx, cy] of casos) {
    const pres = Object.assign(newPres(), { w, h })
    pres.slides.push({ id: 's', layout: 'blank', els: [] })
    const xml = await (await partes(pres)).ler('ppt/presentation.xml')
    assert.match(xml, new RegExp(`<p:sldSz cx="${cx}" cy="${cy}"`), `${w} x ${h}`)
  }
})

test('a picture background keeps the generator\'s element; one whose media is missing writes none', async () => {
  const pres = newPres()
  pres.media = { fundo: PNG }
  pres.slides.push({ id: 'a', layout: 'blank', els: [newImage('fundo', 0, 0, 10, 10)], bg: { k: 'img', id: 'fundo' } })
  pres.slides.push({ id: 'b', layout: 'blank', els: [], bg: { k: 'img', id: 'falta' } })
  const { ler, data } = await partes(pres)
  const [com, sem] = [await ler('ppt/slides/slide1.xml'), await ler('ppt/slides/slide2.xml')]
  assert.equal(conta(com, '<p:bg>'), 1)
  assert.match(com, /<p:bg><p:bgPr><a:blipFill[^>]*><a:blip r:embed="(rId\d+)">.*<\/p:bg><p:spTree>.*<a:blip r:embed="rId1"\/>/)
  assert.ok(!sem.includes('<p:bg>'))
  const { pres: lida } = await readPptx(data)
  assert.equal(lida.slides[0].bg.k, 'img')
  assert.equal(lida.media[lida.slides[0].bg.id], PNG)
})

test('every XML part of a written package has its content type, with or without slides', async () => {
  const comSlide = newPres()
  comSlide.media = { m1: PNG }
  comSlide.slides.push({ ...slideFromLayout('titleContent', comSlide), notes: 'Notas' })
  comSlide.slides[0].els.push(newImage('m1', 10, 10, 40, 30))
  for (const [nome, pres] of [['sem slides', newPres()], ['com um slide', comSlide]]) {
    const { zip, ler } = await partes(pres)
    const tipos = await ler('[Content_Types].xml')
    const declaradas = new Set([...tipos.matchAll(/<Override PartName="\/([^"]+)"/g)].map((m) => m[1]))
    const xml = Object.keys(zip.files).filter((c) => c.endsWith('.xml') && c !== '[Content_Types].xml')
    assert.deepEqual(xml.filter((c) => !declaradas.has(c)), [], nome)
    assert.ok(declaradas.has('ppt/slideMasters/slideMaster1.xml'), nome)
  }
})

// Every relationship of the slides that names a part inside the package names one that is there.
async function alvosDasImagens(zip) {
  const alvos = []
  for (const caminho of Object.keys(zip.files).filter((c) => /^ppt\/slides\/_rels\/slide\d+\.xml\.rels$/.test(c))) {
    const rels = await zip.file(caminho).async('string')
    for (const m of rels.matchAll(/<Relationship [^>]*Type="[^"]*\/image"[^>]*Target="([^"]*)"/g)) {
      alvos.push(new URL(m[1], `http://p/ppt/slides/${caminho.split('/').pop()}`).pathname.slice(1))
    }
  }
  return alvos
}

test('each distinct picture is written once: every element showing it points at that one part', async () => {
  const OUTRO = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAEUlEQVR42mP8z8DwnwEIGAEAHgEDAYnWgJQAAAAASUVORK5CYII='
  const pres = newPres()
  // Two media ids with the same bytes count as one picture; another picture keeps a part of its own.
  pres.media = { a: PNG, b: PNG, c: OUTRO }
  for (let s = 0; s < 10; s++) {
    const els = []
    for (let i = 0; i < 100; i++) els.push(newImage(i % 2 ? 'a' : 'b', i, i, 10, 10))
    pres.slides.push({ id: `s${s}`, layout: 'blank', els, bg: s === 9 ? { k: 'img', id: 'a' } : undefined })
  }
  pres.slides[5].els.push(newImage('c', 0, 0, 20, 10))
  const { zip, data } = await partes(pres)
  const midias = Object.keys(zip.files).filter((c) => c.startsWith('ppt/media/') && !zip.files[c].dir)
  assert.equal(midias.length, 2)
  const alvos = await alvosDasImagens(zip)
  assert.equal(alvos.length, 1002)
  assert.deepEqual(new Set(alvos), new Set(midias))
  assert.equal(alvos.filter((a) => a === alvos[0]).length, 1001)

  const { pres: lida } = await readPptx(data)
  const imagens = lida.slides.flatMap((s) => s.els.filter((el) => el.type === 'image'))
  assert.equal(imagens.length, 1001)
  assert.deepEqual(Object.values(lida.media).sort(), [OUTRO, PNG].sort())
  assert.equal(lida.media[lida.slides[9].bg.id], PNG)
})

test('links written: web pages and e-mail as external targets, a jump to a slide as its part; any other target is not written', async () => {
  const pres = newPres()
  const runs = [
    { t: 'site', href: 'https://exemplo.com.br/' },
    { t: 'email', href: 'mailto:a@b.com.br' },
    { t: 'salto', href: '#slide:s2' },
    { t: 'salto perdido', href: '#slide:nenhum' },
    { t: 'js', href: 'javascript:alert(1)' },
    { t: 'arquivo', href: 'file:///etc/passwd' },
    { t: 'dados', href: 'data:text/html,x' },
  ]
  pres.slides.push({ id: 's1', layout: 'blank', els: [{ ...newTextBox(10, 10, 400, 40, ''), tx: corpo(runs) }] })
  pres.slides.push({ id: 's2', layout: 'blank', els: [] })
  const { ler, data } = await partes(pres)
  const slide = await ler('ppt/slides/slide1.xml')
  const relacoes = await ler('ppt/slides/_rels/slide1.xml.rels')
  assert.equal(conta(slide, '<a:hlinkClick'), 3)
  assert.equal(conta(slide, 'action="ppaction://hlinksldjump"'), 1)
  assert.ok(!/javascript|file:|data:text/.test(relacoes + slide))
  assert.match(relacoes, /Type="[^"]*\/relationships\/slide" Target="slide2\.xml"\/>/)
  assert.equal(conta(relacoes, 'TargetMode="External"'), 2)

  const { pres: lida, warnings } = await readPptx(data)
  const lidos = lida.slides[0].els[0].tx.paras[0].runs
  assert.deepEqual(lidos.map((r) => r.href ?? null), ['https://exemplo.com.br/', 'mailto:a@b.com.br', `#slide:${lida.slides[1].id}`, null, null, null, null])
  assert.deepEqual(warnings, [])
})
