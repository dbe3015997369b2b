import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import { abrirPaginaTeste } from '../../tests/apoio/paginaTeste.js'
import { RAIZ } from '../../tests/harness/navegador.js'

// The page draws text bodies into boxes placed the way slides place their
// elements (absolute boxes inside a slide root), with the text stylesheet.
const ENTRADA = `
import '../slide/texto.css';
import { bodyHtml, shrinkToFit } from '../slide/textoHtml.js';
import { bodyFromText } from '../slide/texto.js';
import { TEMPLATES } from '../slide/modelosDeApresentacao.js';
import { SLIDE_LAYOUTS, slideFromLayout } from '../slide/layouts.js';
import { buildTheme } from '../slide/temas.js';
import { newPres, resolveColor } from '../slide/modelo.js';

const px = (v) => Math.round(v * 100) / 100 + 'px';
const ANCORAS = { m: 'center', b: 'flex-end' };

// A text box of element el: the box, its padding and anchor, the text block.
function caixa(el, theme, numero, prompt, extra = '') {
  const tx = el.tx;
  const [l, t, r, b] = tx.ins ?? [9.6, 4.8, 9.6, 4.8];
  const fs = tx.fs < 1 ? '--fs:' + tx.fs + ';' : '';
  return '<div class="el" data-id="' + el.id + '" style="position:absolute;box-sizing:border-box;left:' + px(el.x) + ';top:' + px(el.y)
    + ';width:' + px(el.w) + ';height:' + px(el.h) + ';' + extra + '">'
    + '<div class="tb" data-auto="' + (tx.auto === 'shrink' ? 1 : 0) + '" style="padding:' + [t, r, b, l].map(px).join(' ')
    + ';justify-content:' + (ANCORAS[tx.anchor] ?? 'flex-start') + ';' + fs + (tx.wrap === false ? 'white-space:pre;' : '') + '">'
    + '<div class="pm">' + bodyHtml(tx, theme, numero, prompt) + '</div></div></div>';
}

// A slide's text, prompts shown for empty placeholders as on the canvas.
function slide(pres, s, numero, transformacao = '') {
  const corpo = s.els.filter((el) => el.tx).map((el) => caixa(el, pres.theme, numero, el.ph?.prompt)).join('');
  return '<div class="sl" style="position:relative;overflow:hidden;background:' + resolveColor('bg1', pres.theme)
    + ';width:' + pres.w + 'px;height:' + pres.h + 'px;--hl:' + pres.theme.colors.hlink + ';' + transformacao + '">' + corpo + '</div>';
}

Object.assign(window, { caixa, slide, bodyFromText, shrinkToFit, TEMPLATES, SLIDE_LAYOUTS, slideFromLayout, buildTheme, newPres, resolveColor });
window.pronto = true;
`

let ctx, p
before(async () => {
  ctx = await abrirPaginaTeste(ENTRADA, { corpo: '<div id="palco"></div>' })
  p = ctx.pagina
  await p.setViewportSize({ width: 1400, height: 900 })
})
after(async () => { await ctx?.fechar() })

// Draws the boxes, waits for their fonts, runs the shrink pass, and measures
// each box: its scale, the text block's height and the room it has.
async function encolher(caixas, transformacao = '') {
  return p.evaluate(async ({ caixas, transformacao }) => {
    const palco = document.getElementById('palco')
    const pres = window.newPres()
    palco.innerHTML = '<div class="sl" style="position:relative;width:1280px;height:720px;transform-origin:0 0;' + transformacao + '">'
      + caixas.map(([tx, x, y, w, h]) => window.caixa({ id: 'e' + x, x, y, w, h, tx }, pres.theme, 1)).join('') + '</div>'
    await document.fonts.ready
    window.shrinkToFit(palco)
    const medir = (tb) => {
      const cs = getComputedStyle(tb)
      const espaco = parseFloat(cs.height) - parseFloat(cs.paddingTop) - parseFloat(cs.paddingBottom)
      return { altura: parseFloat(getComputedStyle(tb.firstElementChild).height), espaco }
    }
    return [...palco.querySelectorAll('.tb')].map((tb) => {
      const fs = tb.style.getPropertyValue('--fs')
      const agora = medir(tb)
      // One step larger, the text would not fit.
      tb.style.setProperty('--fs', String(Math.min(1, parseFloat(fs || '1') + 0.05)))
      const maior = medir(tb)
      tb.style.setProperty('--fs', fs)
      return { fs, ...agora, alturaUmPassoAcima: maior.altura }
    })
  }, { caixas, transformacao })
}

const linhas = (n, texto = 'Fundamento legal do pedido com precedentes') => Array.from({ length: n }, (_, i) => `${texto} ${i + 1}`).join('\n')
const corpo = (texto, extra = {}) => ({
  ...{ anchor: 't', ins: [9.6, 4.8, 9.6, 4.8], wrap: true, auto: 'shrink', base: { szs: [28, 24, 20, 18, 18], sz: 28, bu: 'disc', lh: 0.9, c: 'tx1' } },
  paras: texto.split('\n').map((t) => ({ runs: [{ t }] })),
  ...extra,
})

test('shrink-to-fit scales a body down until its text fits the box, and no further', async () => {
  const [cheio, curto, enorme, guardado, semEncolher] = await encolher([
    [corpo(linhas(12)), 0, 0, 600, 400],
    [corpo('Pedido principal'), 620, 0, 600, 400],
    [corpo(linhas(200)), 0, 420, 300, 100],
    [corpo('Uma linha', { fs: 0.8 }), 620, 420, 600, 100],
    [corpo(linhas(30), { auto: 'none' }), 0, 560, 300, 100],
  ])
  assert.ok(Number(cheio.fs) < 1 && Number(cheio.fs) >= 0.3, cheio.fs)
  assert.match(cheio.fs, /^0\.\d\d$/, 'written with two decimals')
  assert.ok(cheio.altura <= cheio.espaco + 0.5, `the text fits: ${cheio.altura} in ${cheio.espaco}`)
  assert.ok(cheio.alturaUmPassoAcima > cheio.espaco + 0.5, 'one step less shrinking would overflow')
  assert.equal(curto.fs, '1')
  assert.equal(enorme.fs, '0.30', 'at most 14 steps, never below 0.3')
  assert.ok(enorme.altura > enorme.espaco, 'still overflowing at the smallest scale')
  assert.equal(guardado.fs, '0.8', 'a stored scale that fits is kept')
  assert.equal(semEncolher.fs, '', 'bodies without shrinking are left alone')
})

test('shrink-to-fit finds the largest step that fits for texts that shrink unlike their first guess', async () => {
  const longo = 'Nos termos do artigo citado, requer a parte autora a procedência integral dos pedidos formulados na inicial'
  const casos = await encolher([
    // Wide spacing between paragraphs, which does not scale.
    [corpo(linhas(10), { base: { sz: 24, sb: 12, sa: 0, lh: 1 } }), 0, 0, 420, 300],
    // One long paragraph wrapping in a narrow box: it loses lines as it shrinks.
    [corpo(longo.repeat(3)), 440, 0, 180, 300],
    // Starting from a stored scale, and one step short of fitting.
    [corpo(linhas(8), { fs: 0.7 }), 640, 0, 600, 250],
    [corpo(linhas(3)), 0, 320, 600, 115],
  ])
  for (const [i, c] of casos.entries()) {
    assert.ok(Number(c.fs) < 1 && c.altura <= c.espaco + 0.5, `${i}: fits at ${c.fs}: ${c.altura} in ${c.espaco}`)
    assert.ok(c.alturaUmPassoAcima > c.espaco + 0.5, `${i}: one step less shrinking would overflow at ${c.fs}`)
  }
  assert.ok(Number(casos[2].fs) <= 0.65)
})

test('shrink-to-fit measures the same on a scaled and rotated slide', async () => {
  const caixas = [[corpo(linhas(12)), 0, 0, 600, 400], [corpo(linhas(6)), 620, 0, 300, 250]]
  const reto = await encolher(caixas)
  const girado = await encolher(caixas, 'transform:scale(0.37) rotate(12deg);')
  assert.deepEqual(girado.map((c) => c.fs), reto.map((c) => c.fs))
  assert.ok(reto.every((c) => Number(c.fs) < 1))
})

test('shrink-to-fit skips editor hosts and starts each drawing again from its stored scale', async () => {
  const r = await p.evaluate(async () => {
    const palco = document.getElementById('palco')
    palco.innerHTML = '<div class="sl" style="position:relative;width:400px;height:200px">'
      + '<div class="el" style="position:absolute;left:0;top:0;width:200px;height:50px"><div class="tb" data-auto="1" style="--fs:0.5"></div></div></div>'
    window.shrinkToFit(palco)
    window.shrinkToFit(null)
    return palco.querySelector('.tb').getAttribute('style')
  })
  assert.equal(r, '--fs:0.5')
})

test('bullets, numbers and the hanging indent', async () => {
  const r = await p.evaluate(async () => {
    const palco = document.getElementById('palco')
    const pres = window.newPres()
    const tx = {
      anchor: 't', auto: 'none', base: { szs: [28, 24, 20, 18, 18], sz: 28, bu: 'disc', lh: 0.9, c: 'tx1' },
      paras: [
        { runs: [{ t: 'Primeiro', sz: 40, c: '#c00000' }], sb: 30 },
        { lvl: 1, runs: [{ t: 'Segundo' }] },
        { bu: 'n:1.', runs: [{ t: 'Numerado' }] },
        { bu: 'n:1.', ind: 0, ml: 0, runs: [{ t: 'Sem recuo' }] },
      ],
    }
    palco.innerHTML = '<div class="sl" style="position:relative;width:1280px;height:720px">' + window.caixa({ id: 'e1', x: 0, y: 0, w: 900, h: 600, tx }, pres.theme, 1) + '</div>'
    await document.fonts.ready
    return [...palco.querySelectorAll('.pm > p')].map((para) => {
      const antes = getComputedStyle(para, '::before')
      const faixa = document.createRange()
      faixa.selectNodeContents(para.querySelector('span') ?? para)
      const inicioDoTexto = faixa.getClientRects()[0].left - para.getBoundingClientRect().left
      return {
        rotulo: antes.content, familia: antes.fontFamily, tamanho: antes.fontSize, cor: antes.color, peso: antes.fontWeight,
        larguraMinima: antes.minWidth, margem: antes.marginRight, inicioDoTexto, margemDeCima: getComputedStyle(para).marginTop,
      }
    })
  })
  const [primeiro, segundo, numerado, semRecuo] = r
  assert.deepEqual([primeiro.rotulo, segundo.rotulo, numerado.rotulo, semRecuo.rotulo], ['"•"', '"•"', '"1."', '"2."'])
  assert.match(primeiro.familia, /^Arial/)
  assert.doesNotMatch(numerado.familia, /^Arial/, 'numbers use the paragraph family')
  assert.deepEqual([parseFloat(primeiro.tamanho).toFixed(2), primeiro.cor, primeiro.peso], [((40 * 96) / 72).toFixed(2), 'rgb(192, 0, 0)', '400'],
    'the bullet follows the first run')
  assert.equal(segundo.tamanho, '32px', 'else the paragraph size (24 pt)')
  assert.equal(primeiro.margemDeCima, '0px', 'the first paragraph has no space before it')
  assert.equal(parseFloat(segundo.margemDeCima).toFixed(2), ((5 * 96) / 72).toFixed(2))
  assert.ok(Math.abs(segundo.inicioDoTexto - 72) < 0.5, `text starts at the margin of level 1: ${segundo.inicioDoTexto}`)
  assert.ok(primeiro.inicioDoTexto > 24, `a bullet wider than the indent pushes the text on: ${primeiro.inicioDoTexto}`)
  assert.equal(semRecuo.larguraMinima, '0px')
  assert.equal(parseFloat(semRecuo.margem), Math.round(0.3 * 28 * 96 / 72 * 100) / 100, 'without an indent the label keeps 0.3 em after it')
  assert.ok(semRecuo.inicioDoTexto > 20, `${semRecuo.inicioDoTexto}`)
})

test('links take the slide colour and stay underlined; filtered ones draw as text', async () => {
  const r = await p.evaluate(async () => {
    const palco = document.getElementById('palco')
    const pres = window.newPres()
    pres.theme.colors.hlink = '#7b1e3a'
    const tx = { paras: [{ runs: [
      { t: 'Acórdão', href: 'https://www.stf.jus.br' }, { t: ' e ' }, { t: 'e-mail', href: 'mailto:a@b.com.br', c: '#00aa00' },
      { t: ' e ' }, { t: 'perigo', href: 'javascript:alert(1)' },
    ] }] }
    palco.innerHTML = window.slide(pres, { els: [{ id: 'e1', x: 0, y: 0, w: 600, h: 100, tx }] }, 1)
    return {
      links: [...palco.querySelectorAll('a')].map((a) => [a.textContent, getComputedStyle(a).color, getComputedStyle(a).textDecorationLine, a.target, a.rel]),
      texto: palco.querySelector('p').textContent,
    }
  })
  assert.deepEqual(r.links, [
    ['Acórdão', 'rgb(123, 30, 58)', 'underline', '_blank', 'noopener noreferrer'],
    ['e-mail', 'rgb(0, 170, 0)', 'underline', '_blank', 'noopener noreferrer'],
  ])
  assert.equal(r.texto, 'Acórdão e e-mail e perigo')
})

test('damaged text bodies parse in the browser to paragraphs, spans and links only', async () => {
  const r = await p.evaluate(() => {
    const pres = window.newPres()
    pres.theme.minor = "Calibri'; background:url(//x.invalid/a)"
    pres.theme.colors.tx1 = 'red;background-image:url(//x.invalid/b)'
    const tx = {
      base: { c: '#000"><img src=x onerror="window.invadido=1">', f: '</style><script>window.invadido=2</script>', szs: 'x', sz: NaN, lh: Infinity },
      paras: [
        { lvl: '"><svg onload="window.invadido=3">', bu: 'c:"><b>', sn: 'a', runs: [
          { t: '<img src=x onerror="window.invadido=4">', c: '#fff" onclick="x', hl: 'url(//x.invalid/c)', f: 'A\\\\";x:y', sz: Infinity },
          { t: 'link', href: 'https://x.invalid/"onmouseover="window.invadido=5' },
          { t: 'outro', href: '  javascript:window.invadido=6' },
          { t: '', fld: 'slidenum' },
        ] },
        { bu: 'n:1.', sn: 1e15, runs: [{ t: 'x' }] },
      ],
    }
    const palco = document.getElementById('palco')
    palco.innerHTML = window.slide(pres, { els: [{ id: 'e1', x: 0, y: 0, w: 600, h: 300, tx }] }, Infinity)
    const nos = [...palco.querySelectorAll('.pm *')]
    return {
      tags: [...new Set(nos.map((n) => n.tagName))].sort(),
      atributos: [...new Set(nos.flatMap((n) => [...n.attributes].map((a) => a.name)))].sort(),
      estilos: nos.map((n) => n.getAttribute('style') ?? '').join(' '),
      hrefs: [...palco.querySelectorAll('a')].map((a) => a.href),
      invadido: window.invadido ?? null,
      texto: palco.querySelector('.pm').textContent,
    }
  })
  assert.deepEqual(r.tags, ['A', 'P'], 'the damaged run sets nothing valid: bare text')
  assert.deepEqual(r.atributos, ['data-bk', 'data-bl', 'data-lvl', 'href', 'rel', 'style', 'target'])
  assert.doesNotMatch(r.estilos, /url\(|NaN|Infinity|red|background-image/)
  assert.deepEqual(r.hrefs, ['https://x.invalid/%22onmouseover=%22window.invadido=5'])
  assert.equal(r.invadido, null)
  assert.match(r.texto, /^<img src=x onerror="window.invadido=4">linkoutrox$/)
})

test('new presentations from every template and layout draw their text as the layouts say', async () => {
  const r = await p.evaluate(async () => {
    const palco = document.getElementById('palco')
    const casos = []
    for (const modelo of window.TEMPLATES) {
      const pres = modelo.make()
      pres.slides.forEach((s, i) => casos.push({ nome: `${modelo.id}/${i + 1}`, pres, s, n: i + 1 }))
    }
    for (const tema of ['office', 'ion']) {
      const pres = window.newPres()
      pres.theme = window.buildTheme(tema)
      for (const layout of window.SLIDE_LAYOUTS) casos.push({ nome: `${tema}/${layout.id}`, pres, s: window.slideFromLayout(layout.id, pres), n: 1 })
    }
    palco.innerHTML = casos.map((c) => `<div class="caso" data-nome="${c.nome}" style="display:inline-block;vertical-align:top;width:320px;height:180px;overflow:hidden;margin:4px;outline:1px solid #ccc">${window.slide(c.pres, c.s, c.n, 'transform:scale(0.25);transform-origin:0 0')}</div>`).join('')
    await document.fonts.ready
    window.shrinkToFit(palco)
    return casos.map((c, i) => {
      const raiz = palco.children[i]
      return {
        nome: c.nome,
        theme: c.pres.theme,
        caixas: c.s.els.filter((el) => el.tx).map((el) => {
          const tb = raiz.querySelector(`[data-id="${el.id}"] .tb`)
          const para = tb.querySelector('p')
          const cs = getComputedStyle(para)
          const espaco = parseFloat(getComputedStyle(tb).height) - parseFloat(getComputedStyle(tb).paddingTop) - parseFloat(getComputedStyle(tb).paddingBottom)
          return {
            tipo: el.ph.type, texto: tb.textContent, prompt: para.classList.contains('prompt'), bullet: getComputedStyle(para, '::before').content,
            tamanho: parseFloat(cs.fontSize), familia: cs.fontFamily.split(',')[0].replaceAll('"', ''), cor: cs.color, peso: cs.fontWeight, alinhamento: cs.textAlign,
            cabe: parseFloat(getComputedStyle(tb.firstElementChild).height) <= espaco + 0.5,
          }
        }),
      }
    })
  })
  await mkdir(join(RAIZ, 'test-results'), { recursive: true })
  await p.screenshot({ path: join(RAIZ, 'test-results', 'slide-texto-modelos.png'), fullPage: true })

  const pt = (n) => (n * 96) / 72
  const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`
  const tamanhos = { title: [pt(60), pt(44), pt(60), pt(32)], subtitle: [pt(24)], body: [pt(28), pt(24), pt(32)], text: [pt(24), pt(16)] }
  assert.equal(r.length, 15 + 18)
  for (const { nome, theme, caixas } of r) {
    for (const c of caixas) {
      const onde = `${nome} ${c.tipo}`
      assert.ok(c.cabe, `${onde}: the text fits its placeholder`)
      assert.ok(tamanhos[c.tipo].some((t) => Math.abs(c.tamanho - t) < 0.01), `${onde}: ${c.tamanho}px`)
      assert.equal(c.familia, c.tipo === 'title' ? theme.major : theme.minor, onde)
      if (c.tipo === 'title') assert.equal(c.cor, rgb(theme.colors.tx1), onde)
      if (c.tipo === 'body') assert.equal(c.bullet, '"•"', onde)
      else assert.equal(c.bullet, 'none', onde)
      if (c.tipo === 'subtitle') assert.equal(c.alinhamento, 'center', onde)
    }
  }
  const caso = (nome) => r.find((c) => c.nome === nome).caixas
  assert.deepEqual(caso('sustentacao/1').map((c) => [c.texto, c.prompt]), [
    ['Sustentação Oral', false], ['Processo nº 0000000-00.0000.0.00.0000 — Tribunal / Órgão julgador', false],
  ])
  assert.deepEqual(caso('cliente/3').map((c) => c.texto), ['Cenários', 'Cenário favorávelProbabilidade e efeitos', 'Clique para adicionar texto'])
  assert.deepEqual(caso('cliente/4').map((c) => [c.texto, c.peso]), [['Encaminhamentos', '400'], ['Responsáveis e datas', '400']])
  assert.deepEqual(caso('aula/4').map((c) => [c.tipo, c.peso]), [['title', '400'], ['text', '700'], ['body', '400'], ['text', '700'], ['body', '400']])
  assert.deepEqual(caso('blank/1').map((c) => [c.texto, c.prompt]), [['Clique para adicionar um título', true], ['Clique para adicionar um subtítulo', true]])
  assert.deepEqual(caso('ion/section').map((c) => c.cor), ['rgb(255, 255, 255)', rgb('#ffffff')])
  assert.deepEqual(caso('office/section')[1].cor, 'rgb(115, 115, 115)', 'tx1 lightened by 45 %')
  assert.deepEqual(p.erros, [])
})
