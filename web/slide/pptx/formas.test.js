import { test } from 'node:test'
import assert from 'node:assert/strict'
import { parseXmlText } from './xml.js'
import { readShapeTree, readCustomGeometry } from './formas.js'
import { readTextBody } from './texto.js'
import { sp, NS } from '../fixtures/pptx/pacotes.js'

const ctx = { themeColors: { accent1: '#4472c4', dk1: '#000000' }, clrMap: { tx1: 'dk1' }, major: 'Georgia', minor: 'Verdana' }
const contexto = (extra = {}) => ({ ctx, rels: new Map([['rL', { target: 'https://exemplo.com.br/', type: 'hyperlink', external: true }]]), warnings: new Set(), ...extra })
async function ler(xml, modo = 'slide', extra) {
  const c = contexto(extra)
  const out = await readShapeTree(parseXmlText(`<p:spTree ${NS}>${xml}</p:spTree>`), c, modo, [])
  return { out, warnings: [...c.warnings] }
}
const caixa = (e) => [e.x, e.y, e.w, e.h, e.rot].map((v) => (v === undefined ? v : Math.round(v * 100) / 100))
const grupo = (xfrm, filhos, rot = 0) => `<p:grpSp><p:nvGrpSpPr><p:cNvPr id="9" name="g"/></p:nvGrpSpPr><p:grpSpPr><a:xfrm rot="${rot}">${xfrm}</a:xfrm></p:grpSpPr>${filhos}</p:grpSp>`
const xfrmDeGrupo = (off, ext, chOff, chExt) => `<a:off x="${off}" y="${off}"/><a:ext cx="${ext}" cy="${ext}"/><a:chOff x="${chOff}" y="${chOff}"/><a:chExt cx="${chExt}" cy="${chExt}"/>`

test('groups flatten: nested scales multiply, rotations add, a zero child extent leaves the enclosing transform', async () => {
  const filho = sp({ x: 952500, y: 952500, cx: 952500, cy: 952500 })
  const casos = [
    [grupo(xfrmDeGrupo(0, 952500 * 2, 0, 952500 * 4), filho), [50, 50, 50, 50, undefined]],
    [grupo(xfrmDeGrupo(952500, 952500, 0, 952500), grupo(xfrmDeGrupo(0, 952500, 0, 952500 * 2), filho, 60000 * 10), 60000 * 5), [150, 150, 50, 50, 15]],
    [grupo(xfrmDeGrupo(952500, 952500, 0, 0), filho), [100, 100, 100, 100, undefined]],
    [grupo(xfrmDeGrupo(952500, '1e308', 0, '1e-300'), filho), [100, 100, 100, 100, undefined]],
  ]
  for (const [xml, esperado] of casos) assert.deepEqual((await ler(xml)).out.map(caixa), [esperado])
})

test('shapes: dropped without a box, text boxes kept on slides but not as decoration, connectors, style lines', async () => {
  const vazio = sp({ spPr: '<a:prstGeom prst="rect"/><a:noFill/>', tx: '<p:txBody><a:bodyPr/><a:p/></p:txBody>' })
  assert.equal((await ler(sp({ xfrm: false }))).out.length, 0)
  assert.equal((await ler(vazio)).out.length, 1)
  assert.equal((await ler(vazio, 'deco')).out.length, 0)
  assert.equal((await ler(sp({ ph: '<p:ph type="title"/>' }), 'deco')).out.length, 0)

  const conector = `<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="4" name="c"/></p:nvCxnSpPr><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="9525" cy="0"/></a:xfrm><a:prstGeom prst="bentConnector3"/></p:spPr></p:cxnSp>`
  const [linha] = (await ler(conector)).out
  assert.deepEqual([linha.geom, linha.ln], ['line', { c: '#000000', w: 0.75 }])

  const estilo = (ln, idx) => sp({ spPr: `<a:prstGeom prst="rect"/>${ln}` }).replace('</p:sp>', `<p:style><a:lnRef idx="${idx}"><a:schemeClr val="accent1"/></a:lnRef><a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef></p:style></p:sp>`)
  const [comRef] = (await ler(estilo('', 2))).out
  assert.deepEqual([comRef.ln, comRef.fill], [{ c: '#4472c4', w: 1 }, { k: 'solid', c: '#4472c4' }])
  const [larguraSo] = (await ler(sp({ spPr: '<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:ln w="38100"/>' }))).out
  assert.equal(larguraSo.ln, null)
  const [larguraDoArquivo] = (await ler(estilo('<a:ln w="38100"><a:prstDash val="dash"/></a:ln>', 1))).out
  assert.deepEqual(larguraDoArquivo.ln, { c: '#4472c4', w: 3, dash: 'dash' })
})

test('geometry: presets with adjust values, connectors as lines, freeforms scaled into the first path', async () => {
  const geo = (g) => sp({ spPr: `${g}<a:solidFill><a:srgbClr val="000000"/></a:solidFill>` })
  const [seta, linha] = (await ler(geo('<a:prstGeom prst="rightArrow"><a:avLst><a:gd name="adj2" fmla="val -5"/><a:gd name="x" fmla="val 1"/><a:gd name="adj3" fmla="pin 0 1 2"/></a:avLst></a:prstGeom>') +
    geo('<a:prstGeom prst="straightConnector1"/>'))).out
  assert.deepEqual([seta.geom, seta.adj, linha.geom], ['rightArrow', [0, -5], 'line'])

  const cust = parseXmlText(`<a:custGeom xmlns:a="a"><a:pathLst><a:path w="100" h="50"><a:moveTo><a:pt x="0" y="0"/></a:moveTo><a:lnTo><a:pt x="100" y="0"/></a:lnTo><a:close/></a:path>` +
    `<a:path w="200" h="100"><a:moveTo><a:pt x="200" y="100"/></a:moveTo><a:cubicBezTo><a:pt x="1" y="2"/><a:pt x="3" y="4"/><a:pt x="5" y="6"/></a:cubicBezTo><a:arcTo wR="1" hR="1"/><a:lnTo/></a:path></a:pathLst></a:custGeom>`)
  assert.deepEqual(readCustomGeometry(cust), { d: 'M0 0L100 0ZM100 50C0.5 1 1.5 2 2.5 3L0 0', w: 100, h: 50 })
})

test('graphic frames, alternate content and failing children', async () => {
  const quadro = (uri) => `<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="5" name="q"/></p:nvGraphicFramePr><p:xfrm><a:off x="0" y="0"/><a:ext cx="95250" cy="95250"/></p:xfrm><a:graphic><a:graphicData uri="${uri}"/></a:graphic></p:graphicFrame>`
  const { out, warnings } = await ler(quadro('http://schemas.openxmlformats.org/drawingml/2006/diagram') +
    '<mc:AlternateContent><mc:Choice><a14:m><m:oMath/></a14:m></mc:Choice><mc:Fallback>' + sp({ id: 7 }) + '</mc:Fallback></mc:AlternateContent>' +
    `<p:pic><p:nvPicPr><p:cNvPr id="8" name="p"/></p:nvPicPr><p:blipFill><a:blip r:embed="rX"/></p:blipFill><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></a:xfrm></p:spPr></p:pic>`,
  'slide', { rels: null })
  assert.deepEqual(out.map((e) => e.tx?.paras[0].runs[0]?.t ?? e.spid), ['[SmartArt — não suportado]', '7'])
  assert.deepEqual(warnings, ['SmartArt não é suportado e foi substituído por um espaço reservado', 'Equações do Office não são suportadas e foram ignoradas', 'Alguns elementos não puderam ser lidos'])
  assert.deepEqual((await ler(quadro('http://schemas.openxmlformats.org/drawingml/2006/chart'), 'deco')), { out: [], warnings: ['Gráfico não é suportado e foi substituído por um espaço reservado'] })
  // A video keeps its poster picture when that reads; alternate content with audio warns once for both.
  const video = `<p:pic><p:nvPicPr><p:cNvPr id="8" name="p"/><p:nvPr><a:videoFile r:link="rV"/></p:nvPr></p:nvPicPr><p:blipFill><a:blip r:embed="rX"/></p:blipFill><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></a:xfrm></p:spPr></p:pic>`
  const audio = `<mc:AlternateContent><mc:Choice><p:sp><a:audioFile/><m:oMath/></p:sp></mc:Choice></mc:AlternateContent>`
  assert.deepEqual(await ler(video + audio), { out: [], warnings: ['Vídeo/áudio não são suportados e foram ignorados'] })
})

test('text: spacing in points, bullets by character, fields, empty runs, links, theme fonts', () => {
  const corpo = readTextBody(parseXmlText(`<p:txBody ${NS}><a:bodyPr anchor="ctr" vert="vert270"><a:normAutofit fontScale="85000"/></a:bodyPr>` +
    '<a:p><a:pPr><a:lnSpc><a:spcPts val="2400"/></a:lnSpc><a:spcBef><a:spcPct val="150000"/></a:spcBef><a:buFont typeface="Wingdings"/><a:buChar char="ü"/></a:pPr><a:r><a:rPr sz="2000" b="1"><a:latin typeface="+mj-lt"/></a:rPr><a:t>  um  </a:t></a:r><a:r><a:t></a:t></a:r></a:p>' +
    '<a:p><a:pPr><a:buChar char="§"/></a:pPr><a:fld type="slidenum"><a:t></a:t></a:fld><a:br/><a:r><a:rPr><a:hlinkClick r:id="rL"/></a:rPr><a:t>site</a:t></a:r></a:p>' +
    '<a:p><a:pPr><a:buChar char="o"/></a:pPr></a:p><a:p><a:pPr><a:buChar char="✱"/></a:pPr></a:p></p:txBody>'),
  { chain: [parseXmlText(`<a:lstStyle ${NS}><a:lvl1pPr><a:defRPr sz="2000"/></a:lvl1pPr></a:lstStyle>`)], rels: contexto().rels, ctx, bodyPrs: [parseXmlText(`<p:txBody ${NS}><a:bodyPr anchor="ctr" vert="vert270"><a:normAutofit fontScale="85000"/></a:bodyPr></p:txBody>`).c[0]] })
  assert.deepEqual([corpo.anchor, corpo.vert, corpo.auto, corpo.fs], ['m', 'v270', 'shrink', 0.85])
  const [p1, p2, p3, p4] = corpo.paras
  assert.deepEqual([p1.sb, p1.lh, p1.bu], [36, 1, 'check'])
  assert.deepEqual(p1.runs, [{ t: '  um  ', sz: 20, b: true, f: 'Georgia' }])
  assert.deepEqual(p2.runs.map((r) => [r.t, r.fld, r.href]), [['', 'slidenum', undefined], ['\n', undefined, undefined], ['site', undefined, 'https://exemplo.com.br/']])
  // "§" names the Wingdings square only in Wingdings: elsewhere it is the section sign.
  assert.deepEqual([p2.bu, p3.bu, p4.bu], ['c:§', 'circle', 'c:✱'])
})
