// Characters of the symbol fonts (Symbol, Wingdings, Wingdings 2) as
// Unicode. Word stores them either as the font's own byte (0x20..0xFF) or
// in the private-use range U+F020..U+F0FF; without the font both show as
// empty boxes, so the reader turns those it knows into ordinary
// characters: check boxes, check marks, Greek letters, arrows, bullets.

/** Table from a start code: one character per code, "\0" for a code left as it is. */
function faixa(inicio, caracteres) {
  const tabela = new Map();
  [...caracteres].forEach((c, i) => { if (c !== '\0') tabela.set(inicio + i, c); });
  return tabela;
}

function juntar(...tabelas) {
  return new Map(tabelas.flatMap((t) => [...t]));
}

// The Symbol font's encoding (Greek, mathematics, arrows, card suits).
const SYMBOL = juntar(
  faixa(0x20, ' !∀#∃%&∋()∗+,−./0123456789:;<=>?≅ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ[∴]⊥_‾αβχδεφγηιϕκλμνοπθρστυϖωξψζ{|}∼'),
  faixa(0xa0, '€ϒ′≤⁄∞ƒ♣♦♥♠↔←↑→↓°±″≥×∝∂•÷≠≡≈…⏐⎯↵ℵℑℜ℘⊗⊕∅∩∪⊃⊇⊄⊂⊆∈∉∠∇®©™∏√⋅¬∧∨⇔⇐⇑⇒⇓◊⟨®©™∑⎛⎜⎝⎡⎢⎣⎧⎨⎩⎪\0⟩∫⌠⎮⌡⎞⎟⎠⎤⎥⎦⎫⎬⎭'),
);

// Wingdings: the shapes, digits, bullets, stars, arrows and ballot boxes
// that documents use; its pictures without a Unicode twin stay as they are.
const WINGDINGS = juntar(
  faixa(0x21, '✏✂✁\0\0\0\0☎✆✉'),
  faixa(0x36, '⌛⌨'),
  faixa(0x3e, '✇✍'),
  faixa(0x41, '✌\0\0\0☜☞☝☟✋☺\0☹\0☠⚐\0✈☼\0❄\0✞\0✠✡☪☯ॐ☸♈♉♊♋♌♍♎♏♐♑♒♓'),
  faixa(0x6c, '●❍■□\0❑❒⬧⧫◆❖⬥⌧⍓⌘❀✿❝❞'),
  faixa(0x80, '⓪①②③④⑤⑥⑦⑧⑨⑩⓿❶❷❸❹❺❻❼❽❾❿'),
  faixa(0x9e, '·•▪○⭕\0◉◎\0▪☐\0✦★✶✴✹✵\0⌖⟡⌑\0✪✰'),
  faixa(0xd5, '⌫⌦\0➢\0\0\0➲'),
  faixa(0xe8, '➔'),
  faixa(0xef, '⇦⇨⇧⇩⬄⇳⬀⬁⬃⬂▭▫✗✓☒☑'),
);

// Wingdings 2: the check marks and ballot boxes of forms.
const WINGDINGS_2 = juntar(
  faixa(0x4f, '✗✓\0☑☒☒'),
  faixa(0xa3, '☐'),
);

const TABELAS = Object.freeze({ symbol: SYMBOL, wingdings: WINGDINGS, 'wingdings 2': WINGDINGS_2 });

/** The table of a font name (any case), or null when it is not a symbol font this knows. */
export function tabelaDaFonte(fonte) {
  const nome = typeof fonte === 'string' ? fonte.trim().toLowerCase() : '';
  return Object.hasOwn(TABELAS, nome) ? TABELAS[nome] : null;
}

/** Whether a font name is a symbol font: its characters are pictures, not letters. */
export function ehFonteDeSimbolos(fonte) {
  return typeof fonte === 'string' && /symbol|wingdings|webdings/i.test(fonte);
}

/**
 * The Unicode character of code `codigo` of a symbol font (its byte, or
 * the byte in U+F020..U+F0FF), or null when the font or the code is not
 * one this knows.
 */
export function caractereDaFonte(codigo, fonte) {
  const tabela = tabelaDaFonte(fonte);
  if (!tabela) return null;
  const byte = codigo >= 0xf000 && codigo <= 0xf0ff ? codigo - 0xf000 : codigo;
  return byte <= 0xff ? tabela.get(byte) ?? null : null;
}

/**
 * Text of a run in a symbol font, as Unicode: {texto, resto}, where
 * `resto` is true when some character had no Unicode twin and needs the
 * font to show.
 */
export function textoDaFonte(texto, fonte) {
  let resto = false;
  let saida = '';
  for (const c of texto) {
    const u = /\s/.test(c) ? c : caractereDaFonte(c.codePointAt(0), fonte);
    if (u === null) resto = true;
    saida += u ?? c;
  }
  return { texto: saida, resto };
}
