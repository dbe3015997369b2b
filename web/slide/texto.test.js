import test from 'node:test'
import assert from 'node:assert/strict'
import {
  BULLET_GLYPHS, bodyFromText, paraText, bodyText, isBodyEmpty, resolveFont, resolveParagraph, listLabels, numberLabel,
} from './texto.js'
import { fontStack, paraStyle, runStyle, bodyHtml, dataCurta } from './textoHtml.js'
import { buildTheme } from './temas.js'
import { LAYOUT_MAP } from './layouts.js'
import { newPres } from './modelo.js'

const office = newPres().theme
const baseDe = (layout, idx) => LAYOUT_MAP[layout].phs.find((d) => d.idx === idx).base
const CORPO = { base: baseDe('titleContent', 1) }          // body placeholder: disc bullets, 28/24/20/18/18
const SUBTITULO = { base: baseDe('title', 1) }             // text base: no bullets, ml 0, ind 0, centred
const CAIXA = { base: { sz: 18 } }                         // a text box drawn by the user
const p = (campos = {}, runs = [{ t: 'x' }]) => ({ runs, ...campos })

test('bodyFromText, paraText, bodyText and isBodyEmpty', () => {
  assert.deepEqual(bodyFromText('Um\n\nTrês', { anchor: 'm' }), {
    paras: [{ runs: [{ t: 'Um' }] }, { runs: [] }, { runs: [{ t: 'Três' }] }], anchor: 'm',
  })
  assert.deepEqual(bodyFromText(''), { paras: [{ runs: [] }] })
  const corpo = { paras: [p({}, [{ t: 'Slide ' }, { t: '3', fld: 'slidenum' }]), p({}, [{ t: '', fld: 'datetime' }])] }
  assert.equal(paraText(corpo.paras[0]), 'Slide ‹#›')
  assert.equal(bodyText(corpo), 'Slide ‹#›\n‹data›')
  assert.equal(bodyText(undefined), '')
  for (const [caso, vazio] of [
    [undefined, true], [{ paras: [] }, true], [bodyFromText(''), true], [bodyFromText('\n\n'), true],
    [{ paras: [{ runs: [{ t: '' }] }] }, true], [{ paras: [{ runs: [{ t: '', fld: 'slidenum' }] }] }, false],
    [bodyFromText('\na'), false],
  ]) assert.equal(isBodyEmpty(caso), vazio, JSON.stringify(caso))
})

test('resolveParagraph: paragraph over body base over defaults', () => {
  const casos = [ // [body, paragraph, expected fields]
    [CORPO, p(), { bu: 'disc', ml: 24, ind: 24, sb: 10, sz: 28, lh: 0.9, al: 'l', c: 'tx1', f: 'minor' }],
    [CORPO, p({ lvl: 2 }), { ml: 120, ind: 24, sb: 5, sz: 20 }],
    [CORPO, p({ lvl: 7 }), { ml: 360, sz: 28 }],                          // beyond the size list: the base size
    [CORPO, p({ lvl: 1, bu: 'none' }), { bu: 'none', ml: 48, ind: 0, sb: 5 }],  // bullets off in a bulleted body
    [CORPO, p({ bu: 'none', ind: 12 }), { ml: 24, ind: 12 }],             // own indent: margin stays
    [CORPO, p({ ml: 10, sb: 3, sa: 6, lh: 1.5, al: 'j' }), { ml: 10, ind: 24, sb: 3, sa: 6, lh: 1.5, al: 'j' }],
    [CAIXA, p({ lvl: 1 }), { bu: 'none', ml: 48, ind: 0, sb: 0, sz: 18, lh: 1 }],
    [CAIXA, p({ lvl: 1, bu: 'n:1.' }), { ml: 72, ind: 24 }],             // bullets on in a plain body
    [CAIXA, p({ bu: 'disc', ind: 30 }), { ml: 24, ind: 30 }],
    [CAIXA, p({ bu: 'disc', ml: 5 }), { ml: 5, ind: 0 }],
    [SUBTITULO, p(), { bu: 'none', ml: 0, ind: 0, al: 'c', sz: 24 }],
    [SUBTITULO, p({ al: 'r' }), { al: 'r' }],
    [{ base: baseDe('comparison', 1) }, p(), { b: true, i: false, sz: 24 }],
    [{ base: baseDe('title', 0) }, p(), { f: 'major', sz: 60, al: 'c', lh: 0.9 }],
    [undefined, p(), { bu: 'none', ml: 0, ind: 0, al: 'l', lh: 1, sb: 0, sa: 0, sz: 18, c: 'tx1', f: 'minor', b: false, i: false }],
    // Damaged values count as not set.
    [CAIXA, p({ ml: NaN, ind: Infinity, lh: '2', al: 'x', lvl: '3', sb: null }), { ml: 0, ind: 0, lh: 1, al: 'l', sb: 0 }],
    [{ base: { szs: ['a'], sz: 1 / 0 } }, p(), { sz: 18 }],
  ]
  for (const [corpo, para, esperado] of casos) {
    const r = resolveParagraph(corpo, para)
    for (const [campo, valor] of Object.entries(esperado)) assert.equal(r[campo], valor, `${campo} de ${JSON.stringify(para)}`)
  }
})

test('resolveFont and fontStack', () => {
  const sobriedade = buildTheme('sobriedade')
  assert.deepEqual(['major', 'minor', undefined, 'Arial'].map((f) => resolveFont(f, sobriedade)), ['Georgia', 'Calibri', 'Calibri', 'Arial'])
  assert.equal(resolveFont('major', {}), 'Calibri Light')
  const casos = [
    ['Calibri', "'Calibri',Carlito,'Segoe UI',sans-serif"],
    ['Calibri Light', "'Calibri Light','Segoe UI Light',Carlito,Calibri,sans-serif"],
    ['Cambria', "'Cambria',Caladea,Georgia,serif"],
    ['Century Gothic', "'Century Gothic','URW Gothic','Avant Garde',sans-serif"],
    ['Palatino Linotype', "'Palatino Linotype',Palatino,'Book Antiqua',serif"],
    ['Trebuchet MS', "'Trebuchet MS','Lucida Grande',sans-serif"],
    ['Georgia', "'Georgia',serif"],
    ['times new roman', "'times new roman',serif"],
    ['Bookman Old Style', "'Bookman Old Style',serif"],
    ['Consolas', "'Consolas',monospace"],
    ['Liberation Mono', "'Liberation Mono',monospace"],
    ['Verdana', "'Verdana',sans-serif"],
    ['"Georgia"', "'Georgia',serif"],
    ["'Noto Sans CJK JP'", "'Noto Sans CJK JP',sans-serif"],
    ['Segoe UI Semibold', "'Segoe UI Semibold',sans-serif"],
    // Names that could end a string or add declarations leave only the generic family.
    ["Arial\\';background:url(//x)", 'sans-serif'],
    ['Arial;color:red', 'sans-serif'],
    ['Fonte}', 'sans-serif'],
    ['', 'sans-serif'],
  ]
  for (const [familia, pilha] of casos) assert.equal(fontStack(familia), pilha, familia)
})

test('listLabels: bullets, numbering per level, restarts', () => {
  const n = (lvl, extra = {}) => p({ bu: 'n:1.', lvl, ...extra })
  const rotulos = (paras, corpo = CAIXA) => listLabels(corpo, paras)
  assert.deepEqual(rotulos([n(0), n(0), p({ lvl: 1, bu: 'disc' }), n(0)]), ['1.', '2.', '•', '3.'])
  assert.deepEqual(rotulos([n(0), n(0), p(), n(0)]), ['1.', '2.', null, '1.'])
  assert.deepEqual(rotulos([n(0), p(), n(0, { sn: 4 })]), ['1.', null, '4.'])
  assert.deepEqual(rotulos([n(0, { sn: 5 }), n(0, { sn: 9 }), n(0)]), ['5.', '6.', '7.'])
  assert.deepEqual(rotulos([n(0), n(0), p({ bu: 'n:a)' }), p({ bu: 'n:a)' })]), ['1.', '2.', 'a)', 'b)'])
  // A deeper list starts again under each item of the outer one.
  assert.deepEqual(rotulos([n(0), p({ bu: 'n:a)', lvl: 1 }), p({ bu: 'n:a)', lvl: 1 }), n(0), p({ bu: 'n:a)', lvl: 1 })]),
    ['1.', 'a)', 'b)', '2.', 'a)'])
  // A bullet at the list's own level ends it.
  assert.deepEqual(rotulos([n(1), p({ lvl: 1, bu: 'dash' }), n(1)]), ['1.', '–', '1.'])
  // Bullet names, characters, and anything else.
  assert.deepEqual(rotulos(Object.keys(BULLET_GLYPHS).map((bu) => p({ bu }))), ['•', '○', '▪', '–', '➢', '✓'])
  assert.deepEqual(rotulos([p({ bu: 'c:§' }), p({ bu: 'c:😀x' }), p({ bu: 'c:' }), p({ bu: 'estrela' })]), ['§', '😀', '•', '•'])
  // The body's base bullet applies to paragraphs without their own.
  assert.deepEqual(rotulos([p(), p({ bu: 'none' }), p({ lvl: 1 })], CORPO), ['•', null, '•'])
  assert.deepEqual(rotulos([]), [])
})

test('numberLabel: figures, letters and Roman numerals', () => {
  const casos = [
    ['1.', 1, '1.'], ['1)', 12, '12)'], ['a.', 1, 'a.'], ['a)', 26, 'z)'], ['a)', 27, 'aa)'], ['a)', 28, 'ab)'],
    ['A.', 703, 'AAA.'], ['i.', 4, 'iv.'], ['i.', 1994, 'mcmxciv.'], ['I.', 14, 'XIV.'], ['I.', 3999, 'MMMCMXCIX.'],
    ['X.', 9, 'IX.'], ['', 2, 'II'], ['i.', 0, '.'], ['a.', 0, '.'],
    ['I.', 1e12, '1000000000000.'],   // a damaged start number does not build a million-letter numeral
    ['1.', NaN, '0.'],
  ]
  for (const [formato, n, rotulo] of casos) assert.equal(numberLabel(formato, n), rotulo, `${formato} ${n}`)
})

test('paraStyle: the resolved paragraph as inline CSS', () => {
  assert.equal(paraStyle(CORPO, p({ lvl: 2 }), office),
    'text-align:left;line-height:1.08;margin:5pt 0 0pt;padding-left:120px;text-indent:-24px;' +
    "font-size:calc(20pt * var(--fs,1));color:#000000;font-family:'Calibri',Carlito,'Segoe UI',sans-serif;--bw:24px;")
  const titulo = { base: { ...baseDe('comparison', 1), i: true, c: 'accent1~-50', f: 'major' } }
  assert.equal(paraStyle(titulo, p({ al: 'c', lh: 1.15 }), buildTheme('sobriedade')),
    'text-align:center;line-height:1.38;margin:0pt 0 0pt;padding-left:0px;text-indent:0px;' +
    "font-size:calc(24pt * var(--fs,1));color:#101d30;font-family:'Georgia',serif;--bw:auto;font-weight:700;font-style:italic;")
  // A colour that would not be a plain colour is drawn black.
  for (const c of ['#12', '#12345"><b>', 'accent1;x']) {
    assert.match(paraStyle({ base: { c } }, p(), office), /;color:#000000;/, c)
  }
  assert.match(paraStyle({ base: { c: 'accent1' } }, p(), { colors: { accent1: 'red;background:url(x)' } }), /;color:#000000;/)
})

test('runStyle: only what the run sets', () => {
  const casos = [
    [{ t: 'a' }, ''],
    [{ t: 'a', f: 'major', sz: 32, c: '#c00000', b: true, i: true },
      "font-family:'Georgia',serif;font-size:calc(32pt * var(--fs,1));color:#c00000;font-weight:700;font-style:italic;"],
    [{ t: 'a', u: true, s: true, hl: '#ffff00' }, 'text-decoration:underline line-through;background:#ffff00;'],
    [{ t: 'a', href: 'https://www.stf.jus.br' }, 'text-decoration:underline;'],
    [{ t: 'a', href: 'javascript:alert(1)' }, ''],
    [{ t: 'a', va: 'sup' }, 'vertical-align:super;font-size:calc(11.88pt * var(--fs,1));'],
    [{ t: 'a', va: 'sub', sz: 24 }, 'font-size:calc(24pt * var(--fs,1));vertical-align:sub;font-size:calc(15.84pt * var(--fs,1));'],
    // Values that are not what the model holds draw nothing.
    [{ t: 'a', c: 'red;background:url(x)', hl: 'yellow', sz: NaN, f: 'A;b', b: 'sim' }, ''],
  ]
  for (const [run, css] of casos) assert.equal(runStyle(run, buildTheme('sobriedade')), css, JSON.stringify(run))
})

test('bodyHtml: paragraphs, labels, fields, line breaks and escaping', () => {
  const corpo = {
    base: { sz: 18 },
    paras: [
      p({ bu: 'n:1.' }, [{ t: '?', fld: 'slidenum', sz: 12, c: '#ff0000' }, { t: ' de 10' }]),
      p({ lvl: 1, bu: 'disc' }, [{ t: 'a < b & "c"\nlinha 2' }]),
      p({}, [{ t: '' }]),
      p({}, [{ t: '13/05/2025', fld: 'datetime' }]),
    ],
  }
  const html = bodyHtml(corpo, office, 7)
  const paragrafos = html.match(/<p [^>]*>.*?<\/p>/g)
  assert.equal(paragrafos.length, 4)
  assert.equal(paragrafos.join(''), html)
  assert.match(paragrafos[0], /^<p style="[^"]*--bw:24px;--bsz:calc\(12pt \* var\(--fs,1\)\);--bc:#ff0000;" data-bl="1\." data-bk="n" data-lvl="0"><span style="font-size:calc\(12pt \* var\(--fs,1\)\);color:#ff0000;">7<\/span> de 10<\/p>$/)
  assert.match(paragrafos[1], /data-bl="•" data-bk="s" data-lvl="1">a &lt; b &amp; &quot;c&quot;<br>linha 2<\/p>$/)
  assert.match(paragrafos[1], /--bsz:calc\(18pt \* var\(--fs,1\)\);"/, 'without a sized run the bullet takes the paragraph size')
  assert.match(paragrafos[2], /data-lvl="0"><br><\/p>$/, 'an empty paragraph keeps its height')
  assert.match(paragrafos[3], />13\/05\/2025<\/p>$/, 'a date field with stored text shows it')
  assert.doesNotMatch(html, /prompt/)

  // A date field without text shows today's date; the slide number defaults to 1.
  const antes = dataCurta()
  const hoje = bodyHtml({ paras: [p({}, [{ t: '', fld: 'datetime' }, { t: ' · ' }, { t: '', fld: 'slidenum' }])] }, office)
  assert.ok([antes, dataCurta()].some((d) => hoje.endsWith(`>${d} · 1</p>`)), hoje)
  assert.equal(dataCurta(new Date(2026, 11, 3)), '03/12/2026')
  assert.equal(bodyHtml(undefined, office), '')
})

test('bodyHtml: links keep only web and e-mail targets', () => {
  const link = (href) => bodyHtml({ paras: [p({}, [{ t: 'Ementa', href }])] }, office)
  assert.match(link('https://www.stj.jus.br/ementa?a=1&b="2"'),
    /<a href="https:\/\/www\.stj\.jus\.br\/ementa\?a=1&amp;b=%222%22" target="_blank" rel="noopener noreferrer" style="text-decoration:underline;">Ementa<\/a>/)
  assert.match(link('mailto:cartorio@tjsp.jus.br'), /<a href="mailto:cartorio@tjsp\.jus\.br" /)
  assert.match(link('HTTP://EXEMPLO.COM.BR'), /<a href="http:\/\/exemplo\.com\.br\/" /)
  for (const alvo of ['javascript:alert(1)', ' JaVaScRiPt:alert(1)', 'java\nscript:alert(1)', 'data:text/html,<b>x</b>',
    'file:///etc/passwd', 'vbscript:x', '/relativo', '', 42]) {
    const html = link(alvo)
    assert.doesNotMatch(html, /<a |href/, String(alvo))
    assert.match(html, />Ementa<\/p>$/, 'the text is drawn plain')
  }
})

test('bodyHtml: the prompt of an empty placeholder', () => {
  const titulo = { base: baseDe('titleContent', 0), paras: [{ runs: [] }] }
  const html = bodyHtml(titulo, office, 1, 'Clique para adicionar um título')
  assert.equal(html, `<p class="prompt" style="${paraStyle(titulo, titulo.paras[0], office)}" data-lvl="0">Clique para adicionar um título</p>`)
  assert.match(html, /font-size:calc\(44pt \* var\(--fs,1\)\);color:#000000;font-family:'Calibri Light'/)
  // A body placeholder shows its bullet before the prompt; a prompt with markup is escaped.
  const corpo = { ...CORPO, paras: [{ runs: [], lvl: 1 }] }
  assert.match(bodyHtml(corpo, office, 1, '<Clique>'), /^<p class="prompt" style="[^"]*" data-bl="•" data-bk="s" data-lvl="1">&lt;Clique&gt;<\/p>$/)
  // Without a prompt an empty body draws its empty paragraph; a body with text ignores the prompt.
  assert.match(bodyHtml(titulo, office), /^<p style="[^"]*" data-lvl="0"><br><\/p>$/)
  assert.doesNotMatch(bodyHtml({ paras: [p()] }, office, 1, 'Dica'), /Dica|prompt/)
})

test('bodyHtml: damaged values never reach the markup as markup', () => {
  const html = bodyHtml({
    base: { c: '#000"><img src=x onerror=alert(1)>', f: "x'><script>" },
    paras: [p({ lvl: '"><b>', bu: 'c:"' }, [{ t: 'a', c: '"><i>', hl: '#fff" onmouseover="x', f: '"><s>', href: 'https://x.com/"><u>' }])],
  }, office)
  assert.doesNotMatch(html, /<(img|script|b|i|s|u)[ >]/)
  assert.doesNotMatch(html, /onerror|onmouseover/)
  assert.match(html, /data-bl="&quot;"/)
})
