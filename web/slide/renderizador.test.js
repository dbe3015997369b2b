import test from 'node:test'
import assert from 'node:assert/strict'
import { cropStyle, escAttr, fmtPx, renderElement, renderSlide, slideBgStyle, textBoxStyle } from './renderizador.js'
import { newImage, newPres, newShape, newTable, newTextBox } from './modelo.js'
import { slideFromLayout } from './layouts.js'
import { buildTheme } from './temas.js'

const PNG = 'data:image/png;base64,iVBORw0KGgo='

function apresentacao() {
  const pres = newPres()
  pres.media = { m1: PNG, m2: 'javascript:alert(1)' }
  return pres
}

const forma = (extra = {}) => ({ ...newShape('rect', 10, 20, 200, 100), id: 'e1', ...extra })
const desenhar = (el, mode = 'show', extra = {}, pres = apresentacao()) => renderElement(el, pres, { els: [el] }, { mode, ...extra })
// The value of attribute `nome` of the first tag that has it.
const atributo = (html, nome) => new RegExp(`\\s${nome}="([^"]*)"`).exec(html)?.[1]

test('fmtPx and escAttr', () => {
  for (const [v, esperado] of [[12.345, '12.35px'], [20, '20px'], [-0.001, '0px'], [NaN, '0px'], [0.125, '0.13px']]) assert.equal(fmtPx(v), esperado)
  assert.equal(escAttr('a&b"c<d>e\'f'), 'a&amp;b&quot;c&lt;d>e\'f')
  assert.equal(escAttr(undefined), '')
})

test('textBoxStyle: insets, anchor, stored scale, wrapping and vertical text', () => {
  const casos = [
    [{}, 'padding:4.8px 9.6px 4.8px 9.6px;justify-content:flex-start;'],
    [{ ins: [1, 2, 3, 4], anchor: 'm' }, 'padding:2px 3px 4px 1px;justify-content:center;'],
    [{ ins: [1, 'x', null, NaN], anchor: 'b' }, 'padding:4.8px 9.6px 4.8px 1px;justify-content:flex-end;'],
    [{ fs: 0.8 }, 'padding:4.8px 9.6px 4.8px 9.6px;justify-content:flex-start;--fs:0.8;'],
    [{ fs: 1 }, 'padding:4.8px 9.6px 4.8px 9.6px;justify-content:flex-start;'],
    [{ fs: 0 }, 'padding:4.8px 9.6px 4.8px 9.6px;justify-content:flex-start;'],
    [{ fs: '0.5' }, 'padding:4.8px 9.6px 4.8px 9.6px;justify-content:flex-start;'],
    [{ wrap: false, vert: 'v' }, 'padding:4.8px 9.6px 4.8px 9.6px;justify-content:flex-start;white-space:pre;writing-mode:vertical-rl;'],
    [{ vert: 'v270' }, 'padding:4.8px 9.6px 4.8px 9.6px;justify-content:flex-start;writing-mode:vertical-rl;transform:rotate(180deg);'],
    [{ vert: 'horz' }, 'padding:4.8px 9.6px 4.8px 9.6px;justify-content:flex-start;'],
  ]
  for (const [tx, esperado] of casos) assert.equal(textBoxStyle(tx), esperado, JSON.stringify(tx))
})

test('slideBgStyle: own background, the theme common one, bg1; colours and pictures filtered', () => {
  const pres = apresentacao()
  const tema = buildTheme('ion')
  const comTema = { ...pres, theme: { ...tema, bg: { k: 'solid', c: 'accent1' } } }
  const casos = [
    [{}, pres, 'background:#ffffff;'],
    [{ bg: null }, comTema, 'background:#b01513;'],
    [{ bg: { k: 'solid', c: 'accent2~-50' } }, comTema, 'background:#753209;'],
    [{ bg: { k: 'grad', c1: '#ff0000', c2: 'bg1', ang: 0 } }, pres, 'background:linear-gradient(90deg,#ff0000,#ffffff);'],
    [{ bg: { k: 'grad', c1: '#ff0000', c2: 'bg1', ang: 'x' } }, pres, 'background:linear-gradient(90deg,#ff0000,#ffffff);'],
    [{ bg: { k: 'img', id: 'm1' } }, pres, `background:url(${PNG}) center/cover no-repeat;`],
    [{ bg: { k: 'img', id: 'm2' } }, pres, 'background:url() center/cover no-repeat;'],
    [{ bg: { k: 'img', id: 'nada' } }, pres, 'background:url() center/cover no-repeat;'],
    [{ bg: { k: 'img', id: 'constructor' } }, pres, 'background:url() center/cover no-repeat;'],
    [{ bg: { k: 'pattern' } }, pres, ''],
    [{ bg: 'red' }, pres, ''],
    [{ bg: { k: 'solid', c: '#fff;background:url(//x.invalid)' } }, pres, 'background:#000000;'],
    [{ bg: { k: 'solid', c: 'bg1' } }, { ...pres, theme: { colors: { bg1: 'red;x:y' } } }, 'background:#000000;'],
  ]
  for (const [slide, p, esperado] of casos) assert.equal(slideBgStyle(slide, p), esperado, JSON.stringify(slide))
})

test('a slide: root of the presentation size, background, decorations behind the elements', () => {
  const pres = apresentacao()
  pres.theme = buildTheme('sobriedade')
  const slide = slideFromLayout('titleContent', pres)
  slide.hidden = true
  const html = renderSlide(pres, slide, { mode: 'thumb', idp: 't1' })
  assert.match(html, /^<div class="sl sl-thumb" style="width:1280px;height:720px;background:#ffffff;">/)
  const ordem = [...html.matchAll(/class="el ([^"]*)"/g)].map((m) => m[1])
  assert.deepEqual(ordem, ['sh deco', 'sh deco', 'sh ph ph-title', 'sh ph ph-body'], 'decorations of the content layout first')
  assert.doesNotMatch(html, /class="tb"/, 'empty placeholders draw nothing outside editing')

  slide.deco = [{ ...newImage('m1', 0, 0, 50, 50), id: 'x1' }]
  assert.match(renderSlide({ ...pres, w: 960.5, h: 540 }, slide, { mode: 'print' }), /^<div class="sl sl-print" style="width:960.5px;height:540px;[^"]*"><div class="el im deco" data-id="x1"/,
    'the slide\'s own decorations replace the theme\'s')
  assert.throws(() => renderSlide(pres, slide, { mode: 'preview' }), RangeError)
  assert.throws(() => renderSlide(pres, slide), RangeError)
})

test('empty placeholders: prompts and ph-empty only in edit mode; an editing host is empty', () => {
  const pres = apresentacao()
  const slide = slideFromLayout('pictureCaption', pres)
  const [titulo, imagem] = slide.els
  const editar = renderSlide(pres, slide, { mode: 'edit', idp: 'c' })
  assert.match(editar, new RegExp(`class="el sh ph ph-title ph-empty" data-id="${titulo.id}"`))
  assert.match(editar, /<p class="prompt"[^>]*>Clique para adicionar um título<\/p>/)
  assert.match(editar, new RegExp(`class="el sh ph ph-pic" data-id="${imagem.id}"[^>]*><div class="pic-ph" data-pic="${imagem.id}"><svg[^>]*viewBox="0 0 32 32"`))
  assert.match(editar, /<span>Clique no ícone para adicionar uma imagem<\/span>/)
  for (const mode of ['show', 'thumb', 'print']) {
    const html = renderSlide(pres, slide, { mode })
    assert.doesNotMatch(html, /prompt|pic-ph|ph-empty|class="tb"/, mode)
  }
  // A filled placeholder still draws its geometry outside editing.
  const cheio = { ...titulo, fill: { k: 'solid', c: 'accent1' } }
  assert.match(desenhar(cheio, 'show'), /^<div class="el sh ph ph-title"[^>]*><svg class="geo"[^>]*>.*<\/svg><\/div>$/)

  const editando = desenhar(titulo, 'edit', { editingId: titulo.id })
  assert.doesNotMatch(editando, /ph-empty/)
  assert.match(editando, /<div class="tb" data-auto="0" style="[^"]*"><\/div><\/div>$/)
  const semPrompt = { ...imagem, ph: { type: 'pic', idx: 1, prompt: '<b>"Foto"</b>' } }
  assert.match(desenhar(semPrompt, 'edit'), /<span>&lt;b>&quot;Foto&quot;&lt;\/b><\/span>/)
})

test('a text box has no drawing, only its text; shrinking bodies are marked', () => {
  const caixa = { ...newTextBox(10, 20, 300, 80, 'Prazo <fatal>'), id: 'e9' }
  caixa.tx.auto = 'shrink'
  const html = desenhar(caixa)
  assert.equal(html, '<div class="el sh" data-id="e9" data-t="s" style="left:10px;top:20px;width:300px;height:80px;">' +
    '<div class="tb" data-auto="1" style="padding:4.8px 9.6px 4.8px 9.6px;justify-content:flex-start;"><div class="pm">' +
    html.split('<div class="pm">')[1])
  assert.match(html, /Prazo &lt;fatal&gt;/)
  assert.doesNotMatch(html, /<svg/)
  assert.match(desenhar({ ...caixa, rot: 30.5 }), /style="left:10px;top:20px;width:300px;height:80px;transform:rotate\(30.5deg\);"/)
})

test('shape drawings: fills, gradients, lines, dashes, line ends, flips and shadow', () => {
  const linha = { ...newShape('lineArrow2', 0, 0, 200, 0), id: 'e2' }
  const html = desenhar(linha, 'show', { idp: 'pf' })
  assert.match(html, /^<div class="el sh ln" data-id="e2"/)
  assert.match(html, /<marker id="pfmhe2" [^>]*refX="8"[^>]*orient="auto-start-reverse" fill="#4472c4"><path d="M0 0L10 5L0 10z"\/><\/marker>/)
  assert.match(html, /<marker id="pfmte2" [^>]*orient="auto" /)
  assert.match(html, /<path class="hit" d="M0 0L200 1" fill="none" stroke="transparent" stroke-width="12"\/>/)
  assert.match(html, /<path d="M0 0L200 1" fill="none" fill-rule="evenodd" stroke="#4472c4" stroke-width="3" marker-start="url\(#pfmhe2\)" marker-end="url\(#pfmte2\)" stroke-linejoin="round"\/>/)
  assert.match(html, /<svg class="geo" width="200" height="1" viewBox="0 0 200 1"/, 'a box of 0 would draw nothing')

  const tracejado = desenhar(forma({ ln: { c: '#112233', w: 1.5, dash: 'dashDot', head: 'oval', tail: 'seta' } }))
  assert.match(tracejado, /stroke="#112233" stroke-width="2" stroke-dasharray="8 6 2 6" marker-start="url\(#mhe1\)" stroke-linejoin/)
  assert.match(tracejado, /<marker id="mhe1" [^>]*refX="5"[^>]*><circle cx="5" cy="5" r="4.5"\/>/)
  assert.doesNotMatch(tracejado, /mte1|class="hit"/, 'unknown line ends draw nothing; only lines get a hit stroke')
  assert.match(desenhar(forma({ ln: { w: 3, dash: 'dot' } })), /stroke="#000000" stroke-width="4" stroke-dasharray="4 8"/)
  assert.match(desenhar(forma({ ln: { c: 'accent1' } })), /stroke-width="1"/, 'a line without a width draws at 0.75 pt')

  const gradiente = desenhar(forma({ fill: { k: 'grad', c1: 'accent1', c2: '#00ff00', ang: 0 }, ln: null }), 'show', { idp: 'c' })
  assert.match(gradiente, /<linearGradient id="cge1" x1="0" y1="0.5" x2="1" y2="0.5"><stop offset="0" stop-color="#4472c4"\/><stop offset="1" stop-color="#00ff00"\/><\/linearGradient>/)
  assert.match(gradiente, /fill="url\(#cge1\)" fill-rule="evenodd" stroke="none" stroke-width="0"/)
  assert.match(desenhar(forma({ fill: { k: 'pattern' } })), /fill="none"/)
  assert.match(desenhar({ ...forma(), geom: 'leftBrace', fill: { k: 'solid', c: 'accent1' } }), /<path d="M200 0Q[^"]*" fill="none"/, 'open outlines are never filled')

  const virada = desenhar(forma({ fh: true, shadow: true }))
  assert.match(virada, /<svg class="geo" width="200" height="100" viewBox="0 0 200 100" preserveAspectRatio="none" style="transform:scale\(-1,1\);filter:drop-shadow\(3px 3px 3px rgba\(0,0,0,.4\)\);">/)
  assert.match(desenhar(forma({ fv: true })), /style="transform:scale\(1,-1\);"/)
  assert.match(virada, /<div class="tb"/, 'the text is not flipped')

  const livre = desenhar(forma({ geom: 'custom', custom: { d: 'M0 0L10 0L5 8Z', w: 10, h: 8 } }))
  assert.match(livre, /viewBox="0 0 10 8"/)
  assert.match(livre, /<path d="M0 0L10 0L5 8Z"[^>]* vector-effect="non-scaling-stroke"\/>/)
  assert.match(desenhar(forma({ geom: 'nuvemEstranha' })), /<path d="M0 0H200V100H0Z"/)

  // Lines a preset draws inside its outline are stroked apart, never filled into it.
  const cubo = desenhar(forma({ geom: 'cube', ln: { c: '#112233', w: 1.5, dash: 'dash' } }))
  assert.match(cubo, /<path d="M0 25L25 0L200 0L200 75L175 100L0 100Z" fill="#4472c4" fill-rule="evenodd" stroke="#112233" stroke-width="2" stroke-dasharray="8 6" stroke-linejoin="round"\/>/)
  assert.match(cubo, /\/><path d="M0 25H175V100M175 25L200 0" fill="none" stroke="#112233" stroke-width="2" stroke-dasharray="8 6" stroke-linejoin="round"\/><\/svg>/)
  assert.equal([...desenhar(forma({ geom: 'donut' })).matchAll(/<path /g)].length, 1, 'holes stay in the one filled path')
  const livreAberto = desenhar(forma({ geom: 'custom', custom: { d: 'M0 0L10 0L5 8ZM0 0L10 8', w: 10, h: 8 } }))
  assert.match(livreAberto, /<path d="M0 0L10 0L5 8ZM0 0L10 8" fill/, 'a freeform is filled as its file draws it')
})

test('every element kind escapes what it takes from the document', () => {
  const hostil = '"><img src=x onerror=alert(1)>'
  const html = [
    desenhar(forma({ id: hostil, ph: { type: hostil, idx: 0 }, fill: { k: 'grad', c1: hostil, c2: '#fff', ang: 10 }, ln: { c: hostil, head: 'triangle' } }), 'edit', { idp: 'c' }),
    desenhar({ ...newImage('m1', 0, 0, 10, 10), id: hostil, alt: hostil, ln: { c: hostil, w: 2 } }),
    desenhar({ ...newTable(1, 1, 0, 0, 100), id: hostil, style: { look: 'grid', bc: hostil } }),
  ].join('')
  assert.ok(!html.includes(hostil) && !html.includes('<img src=x'), 'only escaped')
  assert.equal(html.split(escAttr(hostil)).length - 1, 9, 'ids, classes, gradient and marker ids, references and alt text')
})

test('pictures: source, crop, frame, shadow and flips', () => {
  const foto = { ...newImage('m1', 5, 6, 320, 240), id: 'e3', alt: 'Assinatura do "réu"' }
  assert.equal(desenhar(foto), '<div class="el im" data-id="e3" data-t="i" style="left:5px;top:6px;width:320px;height:240px;">' +
    `<div class="imc"><img src="${PNG}" alt="Assinatura do &quot;réu&quot;" draggable="false" style="width:100%;height:100%;"></div></div>`)
  assert.match(desenhar({ ...foto, src: 'm2' }), /<img src=""/, 'media that is not a Base64 image is not drawn')
  assert.match(desenhar({ ...foto, src: 'nada' }), /<img src=""/)
  const moldura = desenhar({ ...foto, ln: { c: 'accent2', w: 3 }, shadow: true, fh: true, rot: 90 })
  assert.match(moldura, /style="left:5px;top:6px;width:320px;height:240px;transform:rotate\(90deg\);outline:4px solid #ed7d31;outline-offset:-2px;filter:drop-shadow/)
  assert.match(moldura, /<div class="imc" style="transform:scale\(-1,1\);">/)
  assert.match(desenhar({ ...foto, ln: {} }), /outline:1px solid #000000;outline-offset:-0.5px;/)
})

test('a thumbnail takes a picture\'s address from enderecoDeMidia, given only images; other modes keep the data URL', () => {
  const pres = apresentacao()
  const slide = { els: [{ ...newImage('m1', 0, 0, 10, 10), id: 'e1' }, { ...newImage('m2', 0, 0, 10, 10), id: 'e2' }], bg: { k: 'img', id: 'm1' } }
  const pedidos = []
  const endereco = (id, dados) => { pedidos.push([id, dados]); return id === 'm1' ? 'blob:x/1' : null }
  for (const [mode, funcao, esperado] of [
    ['thumb', endereco, 'blob:x/1'],
    ['thumb', () => null, PNG],
    ['thumb', undefined, PNG],
    ['edit', endereco, PNG],
    ['show', endereco, PNG],
    ['print', endereco, PNG],
  ]) {
    const html = renderSlide(pres, slide, { mode, enderecoDeMidia: funcao })
    assert.equal(html.split(`src="${esperado}"`).length, 2, `${mode}: ${html}`)
    assert.ok(html.includes(`background:url(${esperado}) center/cover`), mode)
    assert.match(html, / src="" /, `${mode}: what is not an image is drawn empty`)
  }
  assert.deepEqual(pedidos, [['m1', PNG], ['m1', PNG]], 'asked only in thumbnails, only for images')
})

test('cropStyle: fractions cut from each side; an axis cut away entirely is drawn uncut', () => {
  const casos = [
    [undefined, 'width:100%;height:100%;'],
    [{ l: 0, t: 0, r: 0, b: 0 }, 'width:100%;height:100%;'],
    [{ l: 0.1, r: 0.1 }, 'position:absolute;width:125.000%;height:100.000%;left:-12.500%;top:0.000%;'],
    [{ t: 0.25, b: 0.5 }, 'position:absolute;width:100.000%;height:400.000%;left:0.000%;top:-100.000%;'],
    [{ l: -0.2, r: 0 }, 'position:absolute;width:83.333%;height:100.000%;left:16.667%;top:0.000%;'],
    [{ l: 0.6, r: 0.4, t: 0.1 }, 'position:absolute;width:100.000%;height:111.111%;left:0.000%;top:-11.111%;'],
    [{ l: 0.7, r: 0.5, t: 1.5 }, 'position:absolute;width:100.000%;height:100.000%;left:0.000%;top:0.000%;'],
    [{ l: NaN, r: 'x', t: Infinity, b: null }, 'width:100%;height:100%;'],
    ['0.1', 'width:100%;height:100%;'],
  ]
  for (const [crop, esperado] of casos) assert.equal(cropStyle(crop), esperado, JSON.stringify(crop))
})

test('tables: columns, rows, merged cells, looks and the cell being edited', () => {
  const tabela = { ...newTable(2, 3, 40, 50, 300), id: 't1' }
  tabela.cells[0][0].cs = 2
  tabela.cells[0][1].merged = true
  tabela.cells[1][2].tx = { paras: [{ runs: [{ t: 'R$ 10' }] }], anchor: 'b', ins: [1, 2, 3, 4], base: { c: 'accent2', b: true } }
  tabela.cells[1][1].fill = null
  const html = desenhar(tabela, 'print')
  assert.match(html, /^<div class="el tbl" data-id="t1" data-t="t" style="left:40px;top:50px;width:300px;"><table style="width:300px;"><colgroup>(<col style="width:100px;">){3}<\/colgroup><tbody>/)
  const celulas = [...html.matchAll(/<td([^>]*)>/g)].map((m) => m[1])
  assert.equal(celulas.length, 5, 'the merged cell draws nothing')
  assert.match(celulas[0], /^ colspan="2" data-r="0" data-c="0" style="padding:4.8px 9.6px 4.8px 9.6px;vertical-align:middle;border:1px solid #ffffff;background:#4472c4;"$/)
  assert.match(celulas[1], /data-r="0" data-c="2"/)
  assert.match(celulas[3], /data-r="1" data-c="1" style="[^"]*border:1px solid #ffffff;"$/, 'a null fill removes the look\'s')
  assert.match(celulas[4], /style="padding:2px 3px 4px 1px;vertical-align:bottom;/)
  assert.equal([...html.matchAll(/<tr style="height:48px;">/g)].length, 2)
  const textos = [...html.matchAll(/<p style="([^"]*)"[^>]*>([^<]*)/g)].map((m) => m[1])
  assert.match(textos[0], /color:#ffffff;.*font-weight:700;/, 'header cells in the look\'s white, bold')
  assert.match(textos[4], /color:#ed7d31;.*font-weight:700;/, 'body cells in their own base colour and weight')
  assert.doesNotMatch(textos[2], /font-weight/)

  const editando = desenhar(tabela, 'edit', { editingId: 't1', editingCell: [1, 2] })
  assert.match(editando, /<td data-r="1" data-c="2" style="[^"]*"><div class="pm-host"><\/div><\/td>/)
  assert.equal([...editando.matchAll(/pm-host/g)].length, 1)
  const semBorda = desenhar({ ...tabela, style: { look: 'none' }, rot: 15 })
  assert.match(semBorda, /width:300px;transform:rotate\(15deg\);"/)
  assert.match(semBorda, /border:1px solid transparent;/)

  const danificada = { ...tabela, cols: [100, 'x'], rows: [20, NaN], cells: [null, [1, {}]] }
  assert.equal([...desenhar(danificada).matchAll(/<td /g)].length, 4, 'a damaged grid draws an empty cell per place')
})

test('two renders of one slide with different prefixes define no common id', () => {
  const pres = apresentacao()
  const slide = { id: 's1', layout: 'blank', els: [
    forma({ id: 'e1', fill: { k: 'grad', c1: 'accent1', c2: 'accent2', ang: 45 } }),
    { ...newShape('lineArrow2', 0, 0, 100, 100), id: 'e2' },
  ] }
  const ids = (html) => [...html.matchAll(/\sid="([^"]*)"/g)].map((m) => m[1])
  const a = ids(renderSlide(pres, slide, { mode: 'thumb', idp: 'ts1' }))
  const b = ids(renderSlide(pres, slide, { mode: 'edit', idp: 'c' }))
  assert.equal(a.length, 3)
  assert.deepEqual(a.filter((id) => b.includes(id)), [])
})

test('slide numbers reach fields; elements that are not records are skipped', () => {
  const pres = apresentacao()
  const campo = { ...newTextBox(0, 0, 100, 40), id: 'e5' }
  campo.tx.paras = [{ runs: [{ t: '', fld: 'slidenum' }] }]
  const html = renderSlide(pres, { els: [null, 'x', campo] }, { mode: 'show', slideNum: 7 })
  assert.match(html, />7<\/p>/)
  assert.equal([...html.matchAll(/class="el /g)].length, 1)
  assert.equal(atributo(html, 'data-id'), 'e5')
})
