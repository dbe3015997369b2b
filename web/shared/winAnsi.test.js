import { test } from 'node:test';
import assert from 'node:assert/strict';
import { paraWinAnsi, avisoWinAnsi, larguraTexto, textoPdf } from './winAnsi.js';

const c = (codigo) => String.fromCharCode(codigo);

test('paraWinAnsi converte cada classe de caractere', () => {
  const casos = [ // [nome, entrada, saída]
    ['ASCII e Latin-1 ficam', 'Ação nº 5 — §2º', `Ação nº 5 ${c(151)} §2º`],
    ['travessão curto vira 150', 'a–b', `a${c(150)}b`],
    ['euro, reticências e aspas curvas ganham os códigos 128..159', '€…“”‘’•', c(128) + c(133) + c(147) + c(148) + c(145) + c(146) + c(149)],
    ['Ÿ, Š e Ž usam a faixa do Windows-1252', 'ŸŠŽšžœŒ', c(159) + c(138) + c(142) + c(154) + c(158) + c(156) + c(140)],
    ['tab, quebras e avanço de página viram espaço', 'a\tb\nc\rd\fe', 'a b c d e'],
    ['hífen suave e controles somem', 'ad\u00ADvo\u0007ga\u0085do', 'advogado'],
    ['marcas invisíveis somem', 'a\u200B\u200Eb\u202A\u2060\uFE0F\uFEFFc', 'abc'],
    ['texto decomposto (macOS, colado) é composto antes', 'Petic\u0327a\u0303o Cafe\u0301 n\u0303', `Peti${c(231)}${c(227)}o Caf${c(233)} ${c(241)}`],
    ['marca que não compõe some', 'q\u0303x\u20DD', 'qx'],
    ['seta → vira >', 'a→b←c↑d↓', 'a>b<c^dv'],
    ['comparações', '≤≥≠≈', '<>=~'],
    ['hífens e menos viram -', '\u2010\u2011\u2012\u2212\u2043', '-----'],
    ['barra horizontal vira travessão', '\u2015', c(151)],
    ['espaços especiais', 'a\u2003b\u3000c\u202Fd', `a b c${c(160)}d`],
    ['marcadores', '●▪■‣∙◦', c(149).repeat(5) + 'o'],
    ['primos, barras e caixas de seleção', '′‛″‟⁄∕✓✔☑☒☐', `''""//xxxxo`],
    ['letra com acento fora do conjunto perde o acento', 'şőĉ', 'soc'],
    ['letra grega e símbolos viram ?', 'α∑ł', '???'],
    ['fora do plano básico some', 'a😀b𝐀c', 'abc'],
    ['algarismo de outra escrita some', 'a٣b', 'ab'],
    ['metade de par substituto some', 'a\uD800b\uDC00c', 'abc'],
  ];
  for (const [nome, entrada, esperado] of casos) assert.equal(paraWinAnsi(entrada), esperado, nome);
});

test('paraWinAnsi devolve só códigos de 32 a 255 e aceita valores vazios', () => {
  const texto = paraWinAnsi('Tudo\u0000\u001F\u007F\u0090 misturado ① ✓ 😀 \u{10FFFF}');
  for (const ch of texto) assert.ok(ch.charCodeAt(0) >= 32 && ch.charCodeAt(0) <= 255, JSON.stringify(ch));
  assert.equal(paraWinAnsi(''), '');
  assert.equal(paraWinAnsi(null), '');
});

test('paraWinAnsi relata só os caracteres que mudam de aparência ou somem', () => {
  const trocados = new Set();
  paraWinAnsi('Ação – “ok” → α 😀 ş ≤ ✓ ٣\u00AD\u200B\t\u2011\u2003•', trocados);
  assert.deepEqual([...trocados], ['→', 'α', '😀', 'ş', '≤', '✓', '٣']);
  assert.match(avisoWinAnsi(trocados), /^Alguns caracteres .*: “→”, “α”, “😀”, “ş”, “≤”, “✓”, “٣”\.$/);
  assert.equal(avisoWinAnsi(new Set()), null);
  const decomposto = new Set();
  assert.equal(paraWinAnsi('Peti\u0063\u0327\u0061\u0303o', decomposto), `Peti${c(231)}${c(227)}o`);
  assert.deepEqual([...decomposto], [], 'acentos decompostos que compõem não são avisados');
  const soltas = new Set();
  paraWinAnsi('q\u0303 e\u0301 \u20DD', soltas);
  assert.deepEqual([...soltas], ['\u25CC\u0303', '\u25CC\u20DD'], 'as marcas que sobram depois da composição vão para o aviso');
  const muitos = new Set('αβγδεζηθικλμνξο');
  assert.match(avisoWinAnsi(muitos), /“μ” e outros 3\.$/);
});

test('larguraTexto soma as métricas padrão da fonte', () => {
  const casos = [ // [texto, fonte, milésimos]; valores das AFM da Adobe
    ['Hello', 'Helvetica', 722 + 556 + 222 + 222 + 556],
    ['Hello', 'Helvetica-Oblique', 2278],
    [paraWinAnsi('Ação'), 'Times-Roman', 722 + 444 + 444 + 500],
    [paraWinAnsi('Petição nº 5'), 'Helvetica-Bold', 5645],
    [paraWinAnsi('Petição nº 5'), 'Helvetica-BoldOblique', 5645],
    [c(128), 'Helvetica', 556],
    [c(127) + c(129), 'Times-Bold', 700],
    [c(159), 'Times-Italic', 556],
    ['abc', 'Courier-Bold', 1800],
    ['abc', 'Fonte-Desconhecida', 1800],
    ['a\u0001b', 'Helvetica', 1112],
    ['', 'Times-BoldItalic', 0],
  ];
  for (const [texto, fonte, esperado] of casos) assert.equal(larguraTexto(texto, fonte), esperado, `${fonte}: ${texto}`);
});

test('textoPdf escapa parênteses, barra invertida e códigos fora do ASCII', () => {
  const casos = [
    ['(a)', '(\\(a\\))'],
    ['a\\b', '(a\\\\b)'],
    [c(233), '(\\351)'],
    [c(10) + c(128) + c(127), '(\\012\\200\\177)'],
    ['', '()'],
  ];
  for (const [entrada, esperado] of casos) assert.equal(textoPdf(entrada), esperado, JSON.stringify(entrada));
});

test('textoPdf recusa texto que não passou por paraWinAnsi', () => {
  for (const [entrada, posicao] of [['€', 0], ['a Ω', 2], ['→', 0], ['ok\u0100', 2]]) {
    assert.throws(() => textoPdf(entrada), (e) => e instanceof RangeError && e.message.includes(`posição ${posicao}`), entrada);
  }
  // The codes a correct caller passes (128..159 included) go through unchanged, once.
  assert.equal(textoPdf(paraWinAnsi('€ – “x”')), '(\\200 \\226 \\223x\\224)');
});
