import { test } from 'node:test'
import assert from 'node:assert/strict'
import { readPptx, MENSAGENS_PPTX, findPlaceholder, readTransition, readTiming, AVISO_LINKS } from './leitor.js'
import { parseXmlText } from './xml.js'
import * as F from '../fixtures/pptx/pacotes.js'

const { pptx, slideXml, layoutXml, masterXml, sp, tema, rels } = F

const PNG = Uint8Array.from(Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64'))
const pic = (id, rid, crop = '') => `<p:pic><p:nvPicPr><p:cNvPr id="${id}" name="Imagem ${id}"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>` +
  `<p:blipFill><a:blip r:embed="${rid}"/>${crop}<a:stretch/></p:blipFill><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="952500" cy="476250"/></a:xfrm><a:prstGeom prst="rect"/></p:spPr></p:pic>`
const falha = (mensagem) => (e) => e.name === 'ErroPptx' && e.message === mensagem

test('packages that are no presentation, or have no slides, fail with the two sentences', async () => {
  const casos = [
    [F.naoZip(), MENSAGENS_PPTX.naoPptx],
    [F.pacoteDocx(), MENSAGENS_PPTX.naoPptx],
    [F.zip({ 'ppt/presentation.xml': '' }), MENSAGENS_PPTX.naoPptx],
    [Uint8Array.from([0x50, 0x4b, 3, 4, 1, 2, 3]), MENSAGENS_PPTX.danificado],
    [pptx({ slides: [] }), MENSAGENS_PPTX.semSlides],
    [pptx({ partes: { 'ppt/slides/slide1.xml': '' } }), MENSAGENS_PPTX.semSlides],
    [pptx({ partes: { 'ppt/_rels/presentation.xml.rels': rels([]) } }), MENSAGENS_PPTX.semSlides],
  ]
  for (const [bytes, mensagem] of casos) await assert.rejects(readPptx(bytes), falha(mensagem))
})

test('hostile packages fail fast in Portuguese or read harmlessly', async () => {
  await assert.rejects(readPptx(F.bombaDeExpansao(80)), falha(MENSAGENS_PPTX.grandeDemais))
  // A directory that lies about the sizes is a damaged package.
  await assert.rejects(readPptx(F.bombaMentirosa()), falha(MENSAGENS_PPTX.danificado))
  await assert.rejects(readPptx(F.aninhamentoProfundo()), falha(MENSAGENS_PPTX.grandeDemais))
  await assert.rejects(readPptx(F.elementosDemais()), falha(MENSAGENS_PPTX.grandeDemais))
  // The entity bomb's text stays the undecoded reference; nothing grows.
  const bomba = await readPptx(F.bombaDeEntidades())
  assert.equal(bomba.pres.slides[0].els[0].tx.paras[0].runs[0].t, '&l10;')
  const ciclo = await readPptx(F.relacoesCiclicas())
  assert.equal(ciclo.pres.slides.length, 1)
})

test('slide size, layout types, theme colours through the master colour map, fonts', async () => {
  const { pres } = await readPptx(pptx({
    sldSz: '<p:sldSz cx="9144000" cy="6858000"/>',
    layout: layoutXml('', ' type="picTx"'),
    master: masterXml('', { clrMap: 'bg1="dk1" tx1="lt1" bg2="lt2" tx2="dk2"' }),
    theme: tema({ dk1: '112233', accent3: 'ABCDEF' }),
  }))
  assert.deepEqual([pres.w, pres.h], [960, 720])
  assert.equal(pres.slides[0].layout, 'pictureCaption')
  assert.equal(pres.theme.colors.bg1, '#112233')
  assert.equal(pres.theme.colors.tx1, '#ffffff')
  assert.equal(pres.theme.colors.accent3, '#abcdef')
  assert.deepEqual([pres.theme.major, pres.theme.minor, pres.theme.id], ['Georgia', 'Verdana', 'imported'])

  // Family names and colours that could leave a style are not taken over.
  const hostil = await readPptx(pptx({ theme: tema({ accent2: 'ZZ;}x' }, { major: 'A;}body{x', minor: 'Arial' }) }))
  assert.deepEqual([hostil.pres.theme.major, hostil.pres.theme.minor, hostil.pres.theme.colors.accent2], ['Calibri Light', 'Arial', '#000000'])

  const semTamanho = await readPptx(pptx({ sldSz: '', layout: layoutXml('', ' type="cust"') }))
  assert.deepEqual([semTamanho.pres.w, semTamanho.pres.h, semTamanho.pres.slides[0].layout], [1280, 720, 'titleOnly'])
  const semLayout = await readPptx(pptx({ layout: false, slides: [{ xml: slideXml(sp({ spPr: '<a:solidFill><a:schemeClr val="accent1"/></a:solidFill>' })) }] }))
  assert.equal(semLayout.pres.slides[0].layout, 'blank')
  assert.equal(semLayout.pres.slides[0].els[0].fill.c, '#000000', 'no master: scheme colours resolve to black')
})

test('backgrounds: slide, else layout, else master; noFill ends the search', async () => {
  const bg = (cor) => `<p:bg><p:bgPr><a:solidFill><a:srgbClr val="${cor}"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>`
  const master = masterXml('', { bg: bg('0000FF') })
  const casos = [
    [{ slide: bg('00FF00'), layout: bg('FF0000') }, '#00ff00'],
    [{ slide: '', layout: bg('FF0000') }, '#ff0000'],
    [{ slide: '', layout: '' }, '#0000ff'],
    [{ slide: '<p:bg><p:bgPr><a:noFill/></p:bgPr></p:bg>', layout: bg('FF0000') }, undefined],
    [{ slide: '<p:bg><p:bgRef idx="1001"><a:schemeClr val="accent2"/></p:bgRef></p:bg>', layout: '' }, '#c0504d'],
  ]
  for (const [{ slide, layout }, esperado] of casos) {
    const { pres } = await readPptx(pptx({ slides: [{ xml: slideXml(sp(), slide) }], layout: layoutXml('', '', layout), master }))
    assert.equal(pres.slides[0].bg?.c, esperado)
  }
})

test('decorations from master and layout, showMasterSp, and the CRVL:deco marker', async () => {
  const deco = (id, cor) => sp({ id, name: `d${id}`, spPr: `<a:solidFill><a:srgbClr val="${cor}"/></a:solidFill>` })
  const phMestre = sp({ id: 9, ph: '<p:ph type="title"/>' })
  const base = { master: masterXml(deco(2, '111111') + phMestre), layout: layoutXml(deco(3, '222222')) }
  const marcado = slideXml(sp({ id: 5, name: 'CRVL:deco 5' }) + sp({ id: 6, name: 'Meu' }))
  const casos = [
    [{ ...base, slides: [{ xml: marcado }] }, ['#111111', '#222222', '#ff0000'], ['Meu']],
    [{ ...base, layout: layoutXml(deco(3, '222222'), ' showMasterSp="0"') }, ['#222222'], ['Forma']],
    [{ ...base, slides: [{ xml: slideXml(sp(), '', ' showMasterSp="0"') }] }, [], ['Forma']],
  ]
  for (const [opcoes, cores, nomes] of casos) {
    const { pres } = await readPptx(pptx(opcoes))
    const s = pres.slides[0]
    assert.deepEqual((s.deco ?? []).map((d) => d.fill.c), cores)
    assert.deepEqual(s.els.map((e) => e.name), nomes)
    assert.ok([...(s.deco ?? []), ...s.els].every((e) => !('spid' in e) && !(e.name ?? '').startsWith('CRVL')))
  }
})

test('placeholders inherit box, body properties and list styles from layout and master', async () => {
  const tituloMestre = sp({ id: 2, ph: '<p:ph type="title"/>', x: 952500, y: 95250, spPr: '', tx: '<p:txBody><a:bodyPr anchor="b"/><a:lstStyle/><a:p/></p:txBody>' })
  const corpoLayout = sp({ id: 3, ph: '<p:ph type="body" idx="1"/>', x: 1905000, y: 1905000, spPr: '' })
  const estilos = '<p:titleStyle><a:lvl1pPr algn="ctr"><a:defRPr sz="4400"><a:latin typeface="+mj-lt"/></a:defRPr></a:lvl1pPr></p:titleStyle>' +
    '<p:bodyStyle><a:lvl1pPr><a:buChar char="•"/><a:defRPr sz="2800"/></a:lvl1pPr><a:lvl2pPr><a:defRPr sz="2400"/></a:lvl2pPr></p:bodyStyle>'
  const slide = slideXml(
    sp({ id: 4, ph: '<p:ph type="ctrTitle"/>', xfrm: false, spPr: '', tx: '<p:txBody><a:bodyPr/><a:p><a:r><a:t>Título</a:t></a:r></a:p></p:txBody>' }) +
    sp({ id: 5, ph: '<p:ph idx="13"/>', xfrm: false, spPr: '', tx: '<p:txBody><a:bodyPr/><a:p><a:r><a:t>um</a:t></a:r></a:p><a:p><a:pPr lvl="1"/><a:r><a:t>dois</a:t></a:r></a:p></p:txBody>' }))
  const { pres } = await readPptx(pptx({ slides: [{ xml: slide }], layout: layoutXml(corpoLayout), master: masterXml(tituloMestre, { txStyles: estilos }) }))
  const [titulo, corpo] = pres.slides[0].els
  assert.deepEqual([titulo.x, titulo.y, titulo.ph.type, titulo.tx.anchor], [100, 10, 'title', 'b'])
  assert.deepEqual([titulo.tx.base.sz, titulo.tx.base.al, titulo.tx.base.f], [44, 'c', 'Georgia'])
  assert.deepEqual([corpo.x, corpo.ph.type, corpo.ph.idx, corpo.ph.prompt, corpo.tx.auto], [200, 'body', 13, 'Clique para adicionar texto', 'shrink'])
  assert.deepEqual([corpo.tx.base.bu, corpo.tx.base.szs?.slice(0, 2), corpo.tx.paras[1].lvl], ['disc', [28, 24], 1])
})

test('findPlaceholder: index first, then normalised type', () => {
  const arvore = parseXmlText(`<t>${sp({ id: 1, ph: '<p:ph type="body" idx="1"/>' })}${sp({ id: 2, ph: '<p:ph type="title"/>' })}${sp({ id: 3, ph: '<p:ph type="pic" idx="7"/>' })}</t>`)
  const achar = (ph) => findPlaceholder(arvore, parseXmlText(ph))?.c[0].c[0].a.id
  assert.equal(achar('<p:ph idx="7"/>'), '3')
  assert.equal(achar('<p:ph idx="13"/>'), '1')
  assert.equal(achar('<p:ph type="subTitle"/>'), '1')
  assert.equal(achar('<p:ph type="ctrTitle" idx="4"/>'), '2')
  assert.equal(achar('<p:ph type="dt"/>'), undefined)
})

test('notes, hidden slides and comments', async () => {
  const notas = `<p:notes ${F.NS}><p:cSld><p:spTree>${sp({ id: 2, ph: '<p:ph type="sldImg"/>' })}` +
    sp({ id: 3, ph: '<p:ph type="body" idx="1"/>', tx: '<p:txBody><a:bodyPr/><a:p><a:r><a:t>linha </a:t></a:r><a:r><a:t>um</a:t></a:r></a:p><a:p><a:r><a:t>dois</a:t></a:r></a:p><a:p/></p:txBody>' }) +
    '</p:spTree></p:cSld></p:notes>'
  const { pres, warnings } = await readPptx(pptx({
    slides: [{ xml: slideXml(sp(), '', ' show="0"'), notes: notas }, { xml: slideXml(sp()) }],
    partes: { 'ppt/comments/comment1.xml': '<p:cmLst/>' },
  }))
  assert.equal(pres.slides[0].notes, 'linha um\ndois')
  assert.deepEqual(pres.slides.map((s) => s.hidden), [true, undefined])
  assert.deepEqual(warnings, ['Comentários do arquivo foram ignorados'])
})

test('pictures: sniffed type wins, not-an-image and unsupported formats warn, one media per part, crops', async () => {
  const GIF = new TextEncoder().encode('GIF89a\x01\x00\x01\x00')
  const slide = slideXml(pic(2, 'rA', '<a:srcRect l="10000" r="25000"/>') + pic(3, 'rA') + pic(4, 'rB') + pic(5, 'rC') + pic(6, 'rD') + pic(7, 'rE'))
  const { pres, warnings } = await readPptx(pptx({
    slides: [{ xml: slide, rels: [['rA', 'image', '../media/a.png'], ['rB', 'image', '../media/b.emf'], ['rC', 'image', '../media/c.jpg'], ['rD', 'image', '../media/falta.png'], ['rE', 'image', '../media/d.png']] }],
    partes: { 'ppt/media/a.png': PNG, 'ppt/media/b.emf': PNG, 'ppt/media/c.jpg': new TextEncoder().encode('<html>não</html>'), 'ppt/media/d.png': GIF },
  }))
  const els = pres.slides[0].els
  assert.deepEqual(els.map((e) => e.src), ['m1', 'm1', 'm2'])
  assert.deepEqual(els[0].crop, { l: 0.1, t: 0, r: 0.25, b: 0 })
  assert.equal(els[1].crop, undefined)
  assert.match(pres.media.m1, /^data:image\/png;base64,/)
  assert.match(pres.media.m2, /^data:image\/gif;base64,/)
  assert.deepEqual(warnings, ['Imagem em formato não suportado (EMF) foi ignorada', 'Imagem em formato não suportado (JPG) foi ignorada'])
})

test('transitions', () => {
  const tr = (x) => readTransition(parseXmlText(`<p:sld xmlns:p="p" xmlns:p14="q">${x}</p:sld>`))
  const casos = [
    ['<p:transition spd="fast" p14:dur="700"><p:fade/></p:transition>', { type: 'fade', dur: 0.7, click: true }],
    ['<p:transition advTm="5000" advClick="0"><p:fade/></p:transition>', { type: 'fade', dur: 1, click: false, after: 5 }],
    ['<p:transition advTm="5000"/>', { type: 'none', dur: 1, click: true, after: 5 }],
    ['<p:transition spd="slow"><p:sndAc/><p:push dir="ru"/></p:transition>', { type: 'push', dur: 1.5, click: true, dir: 'r' }],
    ['<mc:AlternateContent><mc:Choice><p:transition><p14:morph/></p:transition></mc:Choice></mc:AlternateContent>', { type: 'fade', dur: 1, click: true }],
    ['<p:transition><p:pull dir="xx"/></p:transition>', { type: 'uncover', dur: 1, click: true }],
  ]
  for (const [xml, esperado] of casos) assert.deepEqual(tr(xml), esperado, xml)
  assert.equal(tr(''), undefined)
})

const efeito = ({ cls = 'entr', preset = 10, sub = 0, tipo = 'clickEffect', spid = '2', delay = 0, dur = 500, para = false }) =>
  `<p:par><p:cTn presetID="${preset}" presetClass="${cls}" presetSubtype="${sub}" nodeType="${tipo}"><p:stCondLst><p:cond delay="${delay}"/></p:stCondLst>` +
  `<p:childTnLst><p:set><p:cBhvr><p:cTn dur="1"/><p:tgtEl><p:spTgt spid="${spid}">${para ? '<p:txEl><p:pRg st="0" end="0"/></p:txEl>' : ''}</p:spTgt></p:tgtEl></p:cBhvr></p:set>` +
  `<p:animEffect><p:cBhvr><p:cTn dur="${dur}"/></p:cBhvr></p:animEffect></p:childTnLst></p:cTn></p:par>`
const timing = (...efeitos) => parseXmlText(`<p:timing xmlns:p="p"><p:tnLst><p:par><p:cTn nodeType="tmRoot"><p:childTnLst><p:seq><p:cTn nodeType="mainSeq"><p:childTnLst>${efeitos.join('')}</p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>`)

test('entrance animations: presets, directions, starts, paragraphs and what is not taken over', () => {
  const els = new Map([['2', { id: 'e2' }], ['3', { id: 'e3' }]])
  const r = readTiming(timing(
    efeito({ preset: 2, sub: 8, delay: 250, dur: 750 }),
    efeito({ preset: 2, sub: 8, spid: '2', para: true }),
    efeito({ preset: 22, sub: 3, spid: '3', tipo: 'withEffect', delay: 'indefinite' }),
    efeito({ cls: 'exit', spid: '2' }),
  ), els)
  assert.deepEqual(r.anims.map(({ id, ...a }) => a), [
    { el: 'e2', eff: 'fly', dir: 'l', dur: 0.75, start: 'click', delay: 0.25, by: 'para' },
    { el: 'e3', eff: 'wipe', dir: 'd', dur: 0.5, start: 'with', delay: 0 },
  ])
  assert.equal(r.dropped, true)
  const repetido = readTiming(timing(efeito({}), efeito({ tipo: 'afterEffect' })), els)
  assert.deepEqual([repetido.anims.length, repetido.anims[0].start, repetido.dropped], [1, 'click', true])
  assert.deepEqual(readTiming(timing(efeito({ spid: '99' })), els), { anims: [], dropped: true })
})

test('exit effects on two slides give the animation warning once, counting both', async () => {
  const timingXml = `<p:timing><p:tnLst><p:par><p:cTn nodeType="tmRoot"><p:childTnLst><p:seq><p:cTn nodeType="mainSeq"><p:childTnLst>${efeito({ cls: 'exit' })}</p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>`
  const slide = slideXml(sp()).replace('</p:cSld>', `</p:cSld>${timingXml}`)
  const { warnings } = await readPptx(pptx({ slides: [{ xml: slide }, { xml: slide }, { xml: slideXml(sp()) }] }))
  assert.deepEqual(warnings, ['Animações de saída, ênfase ou trajetória (em 2 slide(s)) não são suportadas e foram ignoradas'])
})

// A text box whose runs each carry a link: [[text, relationship id, action?], ...].
const caixaComLinks = (runs) => sp({
  tx: `<p:txBody><a:bodyPr/><a:p>${runs.map(([t, rid, acao]) =>
    `<a:r><a:rPr lang="pt-BR"><a:hlinkClick r:id="${rid}"${acao ? ` action="${acao}"` : ''}/></a:rPr><a:t>${t}</a:t></a:r>`).join('')}</a:p></p:txBody>`,
})

test('links: web pages, e-mail and jumps to a slide are kept; every other target is dropped with one warning', async () => {
  const SALTO = 'ppaction://hlinksldjump'
  // [run text, relationship [type, target, external], action, what the run keeps]
  const casos = [
    ['http', ['hyperlink', 'http://exemplo.com.br/a', true], null, 'http://exemplo.com.br/a'],
    ['https', ['hyperlink', 'HTTPS://Exemplo.com.br/b?x=1&amp;y=2', true], null, 'https://exemplo.com.br/b?x=1&y=2'],
    ['mailto', ['hyperlink', 'mailto:cartorio@exemplo.com.br', true], null, 'mailto:cartorio@exemplo.com.br'],
    ['salto', ['slide', 'slide2.xml', false], SALTO, 'salto:1'],
    ['salto ausente', ['slide', 'slide9.xml', false], SALTO, undefined],
    ['javascript', ['hyperlink', 'javascript:alert(1)', true], null, undefined],
    ['data', ['hyperlink', 'data:text/html;base64,PGI+', true], null, undefined],
    ['file', ['hyperlink', 'file:///etc/passwd', true], null, undefined],
    ['vbscript', ['hyperlink', 'vbscript:msgbox', true], null, undefined],
    ['relativo', ['hyperlink', '../segredo.docx', true], null, undefined],
    ['parte interna', ['hyperlink', '../media/image1.png', false], null, undefined],
  ]
  const runs = casos.map(([t], i) => [t, `rL${i}`, casos[i][2]])
  const { pres, warnings } = await readPptx(pptx({
    slides: [
      { xml: slideXml(caixaComLinks(runs)), rels: casos.map(([, [tipo, alvo, ext]], i) => [`rL${i}`, tipo, alvo, ext]) },
      { xml: slideXml(sp()) },
    ],
  }))
  const lidos = pres.slides[0].els[0].tx.paras[0].runs
  for (const [i, [t, , , esperado]] of casos.entries()) {
    const href = esperado === 'salto:1' ? `#slide:${pres.slides[1].id}` : esperado
    assert.equal(lidos[i].t, t)
    assert.equal(lidos[i].href, href, t)
  }
  assert.equal(warnings.filter((w) => w === AVISO_LINKS).length, 1)

  // Nothing but safe links: no warning.
  const limpo = await readPptx(pptx({ slides: [{ xml: slideXml(caixaComLinks([['a', 'r1']])), rels: [['r1', 'hyperlink', 'https://a.b/', true]] }] }))
  assert.ok(!limpo.warnings.includes(AVISO_LINKS))
})

test('bullets of the five symbol fonts read as the shapes their glyphs draw', async () => {
  // [bullet font, character as written, bullet read]
  const casos = [
    ['Symbol', '\uf0b7', 'disc'],
    ['Wingdings', '\uf0a7', 'square'],
    ['Wingdings 2', '\uf050', 'check'],
    ['Wingdings 3', '\uf07d', 'c:▶'],
    ['Webdings', 'n', 'disc'],
    ['Wingdings 2', '\uf0ea', 'c:★'],
  ]
  const paras = casos.map(([fonte, c], i) => `<a:p><a:pPr marL="342900" indent="-342900"><a:buFont typeface="${fonte}"/><a:buChar char="${c}"/></a:pPr><a:r><a:t>item ${i}</a:t></a:r></a:p>`).join('')
  const { pres } = await readPptx(pptx({ slides: [{ xml: slideXml(sp({ tx: `<p:txBody><a:bodyPr/>${paras}</p:txBody>` })) }] }))
  assert.deepEqual(pres.slides[0].els[0].tx.paras.map((p) => p.bu), casos.map(([, , bu]) => bu))
})

test('pictures whose parts hold the same bytes share one media entry; other bytes keep their own', async () => {
  const OUTRO = Uint8Array.from(Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAEUlEQVR42mP8z8DwnwEIGAEAHgEDAYnWgJQAAAAASUVORK5CYII=', 'base64'))
  const { pres } = await readPptx(pptx({
    slides: [{ xml: slideXml(pic(2, 'r1') + pic(3, 'r2') + pic(4, 'r3')), rels: [['r1', 'image', '../media/a.png'], ['r2', 'image', '../media/copia.png'], ['r3', 'image', '../media/outro.png']] }],
    partes: { 'ppt/media/a.png': PNG, 'ppt/media/copia.png': PNG, 'ppt/media/outro.png': OUTRO },
  }))
  assert.deepEqual(pres.slides[0].els.map((e) => e.src), ['m1', 'm1', 'm2'])
  assert.deepEqual(Object.keys(pres.media), ['m1', 'm2'])
})
