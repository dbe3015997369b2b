import test from 'node:test'
import assert from 'node:assert/strict'
import {
  SLIDE_LAYOUTS, LAYOUT_MAP, layoutKind, newPlaceholder, slideFromLayout, switchLayout, layoutPlaceholderBox,
} from './layouts.js'
import { SLIDE_THEMES, buildTheme, slideDecorations } from './temas.js'
import { newPres, newTextBox, newShape } from './modelo.js'
import { bodyFromText, bodyText, isBodyEmpty } from './texto.js'

// The placeholders of each layout on a 1280 x 720 slide: type, idx, x, y, w, h, anchor.
const CAIXAS = {
  title: [['title', 0, 160, 117.83, 960, 250.67, 'b'], ['subtitle', 1, 160, 378.17, 960, 173.83, 't']],
  titleContent: [['title', 0, 88, 38.33, 1104, 139.17, 'm'], ['body', 1, 88, 191.67, 1104, 456.83, 't']],
  section: [['title', 0, 87.33, 179.5, 1104, 299.5, 'b'], ['text', 1, 87.33, 481.83, 1104, 157.5, 't']],
  twoContent: [
    ['title', 0, 88, 38.33, 1104, 139.17, 'm'], ['body', 1, 88, 191.67, 544, 456.83, 't'], ['body', 2, 648, 191.67, 544, 456.83, 't'],
  ],
  comparison: [
    ['title', 0, 88.17, 38.33, 1104, 139.17, 'm'],
    ['text', 1, 88.17, 176.5, 541.5, 86.5, 'b'], ['body', 2, 88.17, 263, 541.5, 386.83, 't'],
    ['text', 3, 648, 176.5, 544.17, 86.5, 'b'], ['body', 4, 648, 263, 544.17, 386.83, 't'],
  ],
  titleOnly: [['title', 0, 88, 38.33, 1104, 139.17, 'm']],
  blank: [],
  contentCaption: [
    ['title', 0, 88.17, 48, 412.83, 168, 'b'], ['body', 1, 544.17, 103.67, 648, 511.67, 't'], ['text', 2, 88.17, 216, 412.83, 400.17, 't'],
  ],
  pictureCaption: [
    ['title', 0, 88.17, 48, 412.83, 168, 'b'], ['pic', 1, 544.17, 103.67, 648, 511.67, 'm'], ['text', 2, 88.17, 216, 412.83, 400.17, 't'],
  ],
}

const DICAS = {
  title: 'Clique para adicionar um título', subtitle: 'Clique para adicionar um subtítulo', body: 'Clique para adicionar texto',
  text: 'Clique para adicionar texto', pic: 'Clique no ícone para adicionar uma imagem',
}

const caixa = ({ x, y, w, h }) => [x, y, w, h]

test('the nine layouts in gallery order with names and kinds', () => {
  assert.deepEqual(SLIDE_LAYOUTS.map((l) => [l.id, l.name, l.kind]), [
    ['title', 'Slide de Título', 'title'], ['titleContent', 'Título e Conteúdo', 'content'],
    ['section', 'Cabeçalho da Seção', 'title'], ['twoContent', 'Duas Partes de Conteúdo', 'content'],
    ['comparison', 'Comparação', 'content'], ['titleOnly', 'Somente Título', 'content'], ['blank', 'Em Branco', 'content'],
    ['contentCaption', 'Conteúdo com Legenda', 'content'], ['pictureCaption', 'Imagem com Legenda', 'content'],
  ])
  assert.equal(LAYOUT_MAP.section, SLIDE_LAYOUTS[2])
  assert.deepEqual(['section', 'blank', 'nenhum', 'toString', undefined].map(layoutKind), ['title', 'content', 'content', 'content', 'content'])
  assert.throws(() => { SLIDE_LAYOUTS[0].phs[0].base.sz = 1 }, TypeError, 'the definitions are fixed')
})

test('every layout in every theme makes the placeholders with the boxes of its table', () => {
  for (const { id: tema } of SLIDE_THEMES) {
    const pres = { ...newPres(), theme: buildTheme(tema) }
    for (const layout of SLIDE_LAYOUTS) {
      const slide = slideFromLayout(layout.id, pres)
      const onde = `${tema}/${layout.id}`
      assert.match(slide.id, /^s/, onde)
      assert.equal(slide.layout, layout.id)
      assert.equal(slide.notes, '')
      assert.deepEqual(slide.els.map((el) => [el.ph.type, el.ph.idx, ...caixa(el), el.tx?.anchor ?? 'm']), CAIXAS[layout.id], onde)
      for (const el of slide.els) {
        assert.deepEqual([el.type, el.geom, el.fill, el.ln, el.ph.prompt], ['shape', 'rect', null, null, DICAS[el.ph.type]], onde)
        assert.equal(el.rot, undefined)
        if (el.ph.type === 'pic') {
          assert.equal(el.tx, undefined, 'a picture placeholder holds no text')
          continue
        }
        assert.deepEqual({ ...el.tx, base: undefined }, {
          paras: [{ runs: [] }], anchor: el.tx.anchor, ins: [9.6, 4.8, 9.6, 4.8], wrap: true,
          auto: el.ph.type === 'body' ? 'shrink' : 'none', base: undefined,
        }, onde)
        assert.deepEqual(el.tx.base, layout.phs.find((d) => d.idx === el.ph.idx).base, onde)
        assert.notEqual(el.tx.base, layout.phs.find((d) => d.idx === el.ph.idx).base, 'each placeholder has its own base')
      }
      // Decorations of the theme follow the layout's kind.
      const decoracoes = slideDecorations(pres, slide)
      assert.ok(decoracoes.every((d) => d.id.startsWith('d')), onde)
    }
  }
})

test('placeholder text defaults of the layouts', () => {
  const base = (layout, idx) => slideFromLayout(layout, newPres()).els.find((el) => el.ph.idx === idx).tx.base
  assert.deepEqual(base('title', 0), { sz: 60, f: 'major', c: 'tx1', lh: 0.9, al: 'c' })
  assert.deepEqual(base('title', 1), { sz: 24, bu: 'none', ml: 0, ind: 0, c: 'tx1', al: 'c' })
  assert.deepEqual(base('titleContent', 0), { sz: 44, f: 'major', c: 'tx1', lh: 0.9 })
  assert.deepEqual(base('titleContent', 1), { szs: [28, 24, 20, 18, 18], sz: 28, bu: 'disc', lh: 0.9, c: 'tx1' })
  assert.deepEqual(base('section', 1), { sz: 24, bu: 'none', ml: 0, ind: 0, c: 'tx1~+45' })
  assert.deepEqual(base('comparison', 3), { sz: 24, bu: 'none', ml: 0, ind: 0, c: 'tx1', b: true })
  assert.deepEqual(base('comparison', 4), { szs: [24, 20, 18, 16, 16], sz: 24, bu: 'disc', lh: 0.9, c: 'tx1' })
  assert.deepEqual(base('contentCaption', 0), { sz: 32, f: 'major', c: 'tx1', lh: 0.9 })
  assert.deepEqual(base('contentCaption', 1).szs, [32, 28, 24, 20, 20])
  assert.deepEqual(base('pictureCaption', 2), { sz: 16, bu: 'none', ml: 0, ind: 0, c: 'tx1' })
})

test('boxes scale with the slide size; an unknown layout makes a title and content slide', () => {
  const quatroPorTres = newPres(960, 720)
  const slide = slideFromLayout('twoContent', quatroPorTres)
  assert.deepEqual(slide.els.map(caixa), [[66, 38.33, 828, 139.17], [66, 191.67, 408, 456.83], [486, 191.67, 408, 456.83]])
  const desconhecido = slideFromLayout('naoExiste', newPres())
  assert.equal(desconhecido.layout, 'titleContent')
  assert.deepEqual(desconhecido.els.map((el) => el.ph.type), ['title', 'body'])
  const el = newPlaceholder(LAYOUT_MAP.pictureCaption.phs[1], newPres())
  assert.deepEqual(Object.keys(el).sort(), ['fill', 'geom', 'h', 'id', 'ln', 'ph', 'type', 'w', 'x', 'y'])
})

test('layoutPlaceholderBox: same type and index, or null', () => {
  const pres = newPres()
  const [titulo, corpo] = slideFromLayout('titleContent', pres).els
  assert.deepEqual(layoutPlaceholderBox('titleContent', corpo, pres), { x: 88, y: 191.67, w: 1104, h: 456.83 })
  assert.deepEqual(layoutPlaceholderBox('comparison', titulo, newPres(960, 540)), { x: 66.13, y: 28.75, w: 828, h: 104.38 })
  assert.equal(layoutPlaceholderBox('section', corpo, pres), null, 'the section layout has no body 1')
  assert.equal(layoutPlaceholderBox('naoExiste', titulo, pres), null)
  assert.equal(layoutPlaceholderBox('titleContent', newTextBox(0, 0, 10, 10), pres), null)
  assert.equal(layoutPlaceholderBox('titleContent', { ...corpo, ph: { type: 'body', idx: 2 } }, pres), null)
})

// A slide of `layout` with texts in its placeholders, in their order ('' leaves one empty).
function slideCom(layout, ...textos) {
  const slide = slideFromLayout(layout, newPres())
  textos.forEach((texto, i) => { if (texto) slide.els[i].tx.paras = bodyFromText(texto).paras })
  return slide
}

const resumo = (slide) => slide.els.map((el) => el.ph ? `${el.ph.type}${el.ph.idx}:${bodyText(el.tx)}` : `${el.name ?? el.type}:${bodyText(el.tx)}`)

test('switchLayout moves content into the new layout', () => {
  const pres = newPres()
  const casos = [ // [from layout, texts, to layout, placeholders after]
    ['title', ['Sustentação', 'Processo nº 1'], 'titleContent', ['title0:Sustentação', 'body1:Processo nº 1']],
    ['twoContent', ['Cenários', 'Favorável', 'Desfavorável'], 'titleOnly', ['title0:Cenários', 'body1:Favorável', 'body2:Desfavorável']],
    ['twoContent', ['Cenários', '', ''], 'titleOnly', ['title0:Cenários']],
    ['titleContent', ['', ''], 'blank', []],
    ['titleContent', ['Pauta', 'Item'], 'blank', ['title0:Pauta', 'body1:Item']],
    ['titleContent', ['Pauta', ''], 'comparison', ['title0:Pauta', 'text1:', 'body2:', 'text3:', 'body4:']],
    ['comparison', ['Comparação', 'Antes', 'a', 'Depois', 'b'], 'twoContent', ['title0:Comparação', 'text1:Antes', 'body1:a', 'text3:Depois', 'body2:b']],
    ['section', ['Parte 1', 'Conceitos'], 'title', ['title0:Parte 1', 'subtitle1:Conceitos']],
    ['pictureCaption', ['Foto', '', 'Legenda'], 'titleContent', ['title0:Foto', 'body1:Legenda']],
    ['titleContent', ['Foto', 'Texto'], 'pictureCaption', ['title0:Foto', 'text2:Texto', 'pic1:']],
  ]
  for (const [de, textos, para, esperado] of casos) {
    const slide = slideCom(de, ...textos)
    switchLayout(slide, para, pres)
    assert.equal(slide.layout, para)
    assert.deepEqual(resumo(slide), esperado, `${de} -> ${para}`)
  }
})

test('switchLayout: boxes, text defaults, rotation, placeholder info and other elements', () => {
  const pres = newPres()
  const slide = slideCom('title', 'Título', 'Linha 1\nLinha 2')
  const [titulo, subtitulo] = slide.els
  titulo.rot = 30
  subtitulo.tx.paras[0].runs[0].b = true
  const caixaDeZevud = { ...newTextBox(1, 2, 3, 4, 'nota'), name: 'CaixaDeTexto' }
  const rodape = { ...newTextBox(5, 6, 7, 8, 'Rodapé'), ph: { type: 'footer', idx: 11 } }
  const rodapeVazio = { ...newTextBox(5, 6, 7, 8), ph: { type: 'footer', idx: 12 } }
  const forma = newShape('rect', 0, 0, 10, 10)
  slide.els.push(caixaDeZevud, rodape, rodapeVazio, forma)
  const intocados = JSON.stringify([caixaDeZevud, rodape, rodapeVazio, forma])

  switchLayout(slide, 'titleContent', pres)
  assert.deepEqual(slide.els, [titulo, subtitulo, caixaDeZevud, rodape, rodapeVazio, forma], 'same records, same order')
  assert.equal(JSON.stringify([caixaDeZevud, rodape, rodapeVazio, forma]), intocados)
  assert.deepEqual([caixa(titulo), titulo.rot, titulo.tx.anchor, titulo.tx.base.sz], [[88, 38.33, 1104, 139.17], undefined, 'm', 44])
  assert.deepEqual(subtitulo.ph, { type: 'body', idx: 1, prompt: 'Clique para adicionar texto' })
  assert.deepEqual([subtitulo.tx.anchor, subtitulo.tx.auto, subtitulo.tx.base.bu], ['t', 'shrink', 'disc'])
  assert.equal(subtitulo.tx.paras[0].runs[0].b, true, 'without reset the runs keep their formatting')

  // And back: the body is a subtitle again.
  switchLayout(slide, 'title', pres)
  assert.deepEqual(subtitulo.ph, { type: 'subtitle', idx: 1, prompt: 'Clique para adicionar um subtítulo' })
  assert.deepEqual([subtitulo.tx.auto, subtitulo.tx.base.bu, subtitulo.tx.base.al], ['none', 'none', 'c'])
  assert.deepEqual(caixa(subtitulo), [160, 378.17, 960, 173.83])

  // An empty body loses its leftover paragraphs and settings.
  const vazio = slideCom('titleContent', 'T')
  vazio.els[1].tx.paras = [{ runs: [{ t: '' }], al: 'r', lvl: 2 }, { runs: [] }]
  switchLayout(vazio, 'twoContent', pres)
  assert.deepEqual(vazio.els[1].tx.paras, [{ runs: [] }])
  assert.deepEqual(resumo(vazio), ['title0:T', 'body1:', 'body2:'])

  // An unknown layout changes nothing.
  const antes = JSON.stringify(slide)
  switchLayout(slide, 'naoExiste', pres)
  switchLayout(slide, 'toString', pres)
  assert.equal(JSON.stringify(slide), antes)
})

test('switchLayout with reset drops formatting the layout decides, keeps the rest', () => {
  const slide = slideCom('titleContent', 'Título', 'Corpo')
  const titulo = slide.els[0].tx
  titulo.paras[0] = {
    al: 'r', bu: 'n:1.', ml: 3, ind: 4, lh: 2, sb: 5, sa: 6, lvl: 1, sn: 2,
    runs: [
      { t: 'Vermelho', sz: 72, f: 'Arial', c: '#ff0000', b: true, i: true, u: true, s: true, hl: '#ffff00', va: 'sup', href: 'https://stf.jus.br' },
      { t: '3', fld: 'slidenum', sz: 10 },
    ],
  }
  titulo.fs = 0.8
  switchLayout(slide, 'titleContent', newPres(), true)
  assert.deepEqual(titulo.paras[0], {
    lvl: 1, sn: 2,
    runs: [
      { t: 'Vermelho', u: true, s: true, hl: '#ffff00', va: 'sup', href: 'https://stf.jus.br' },
      { t: '3', fld: 'slidenum' },
    ],
  })
  assert.equal(titulo.fs, 0.8)
  assert.deepEqual(titulo.base, { sz: 44, f: 'major', c: 'tx1', lh: 0.9 })
  assert.equal(slide.layout, 'titleContent')
})
