// Bullet characters of symbol fonts. Wingdings, Wingdings 2, Wingdings 3,
// Webdings and Symbol are 8-bit fonts:
// a file names their glyphs by the byte, written either as the Latin-1
// character or as the private-use code U+F000 plus the byte. OpenSymbol (and
// StarSymbol before it) is a Unicode font whose own bullets lie in the
// private-use area. Without the font the character shows as an empty box, so
// the reader turns it into the Unicode shape the glyph draws, and the writer
// never writes a private-use character.

/** Unicode shapes of the bullet bytes of Wingdings (the mapping Word and LibreOffice share). */
const WINGDINGS = new Map([
  [0x6c, '●'], [0x6d, '❍'], [0x6e, '■'], [0x6f, '□'], [0x71, '❑'], [0x72, '❒'], [0x73, '⬧'], [0x74, '⧫'],
  [0x75, '◆'], [0x76, '❖'], [0x77, '⬥'], [0x9e, '·'], [0x9f, '•'], [0xa0, '▪'], [0xa1, '○'], [0xa7, '▪'],
  [0xa8, '◻'], [0xd8, '➢'], [0xe8, '➔'], [0xf0, '⇨'], [0xfc, '✓'], [0xfe, '☑'],
])

/** Unicode shapes of the bullet bytes of Symbol. */
const SYMBOL = new Map([
  [0x2d, '–'], [0xa7, '♣'], [0xa8, '♦'], [0xa9, '♥'], [0xaa, '♠'], [0xae, '→'], [0xb7, '•'], [0xd7, '·'],
  [0xde, '⇒'], [0xe0, '◊'],
])

/** OpenSymbol's own private-use bullets. */
const OPENSYMBOL = new Map([
  [0xe001, '♦'], [0xe002, '♦'], [0xe003, '◆'], [0xe004, '◆'], [0xe005, '❍'], [0xe006, '➔'], [0xe007, '✓'],
  [0xe008, '●'], [0xe009, '❍'], [0xe00a, '■'], [0xe00b, '❒'], [0xe00c, '◆'], [0xe00d, '❖'], [0xe00e, '♦'],
  [0xe025, '⇨'],
])

// The other symbol fonts' common bullets (squares, circles, diamonds,
// triangles, arrows, check marks, stars), each as the shape of the Unicode
// 7 mapping of its glyph that ordinary fonts draw.
const faixa = (de, ate, forma) => Array.from({ length: ate - de + 1 }, (_, k) => [de + k, forma])

/** Unicode shapes of the bullet bytes of Wingdings 2. */
const WINGDINGS_2 = new Map([
  [0x4f, '✗'], [0x50, '✓'], [0x51, '☒'], [0x52, '☑'], [0x53, '☒'], [0x54, '☒'],
  ...faixa(0x96, 0x98, '●'), ...faixa(0x99, 0x9c, '○'), [0x9d, '⊙'], [0x9e, '⦿'],
  [0x9f, '▪'], [0xa0, '▪'], [0xa1, '◾'], [0xa2, '■'], ...faixa(0xa3, 0xa6, '□'), [0xa7, '▣'], [0xa8, '▣'],
  ...faixa(0xab, 0xae, '◆'), [0xaf, '◇'], [0xb1, '◈'], ...faixa(0xb4, 0xb7, '⧫'), [0xb8, '◊'], [0xbe, '■'],
  ...faixa(0xe5, 0xea, '★'), [0xeb, '✶'], [0xec, '✶'], ...faixa(0xed, 0xef, '✷'), [0xf0, '✹'], [0xf3, '✯'],
])

/** Unicode shapes of the bullet bytes of Wingdings 3. */
const WINGDINGS_3 = new Map([
  [0x21, '←'], [0x22, '→'], [0x23, '↑'], [0x24, '↓'], [0x66, '←'], [0x67, '→'], [0x68, '↑'], [0x69, '↓'],
  [0x70, '▲'], [0x71, '▼'], [0x72, '△'], [0x73, '▽'], [0x74, '◀'], [0x75, '▶'], [0x76, '◁'], [0x77, '▷'],
  [0x78, '◣'], [0x79, '◢'], [0x7a, '◤'], [0x7b, '◥'], [0x7c, '◀'], [0x7d, '▶'], [0x7e, '▲'], [0x80, '▼'],
  [0x81, '▲'], [0x82, '▼'], [0x83, '◀'], [0x84, '▶'], [0x85, '◀'], [0x86, '➤'], [0x87, '▲'], [0x88, '▼'],
  ...[0x8a, 0x8e, 0x92, 0x96, 0x9a, 0x9e, 0xa2, 0xa6, 0xa8, 0xaa, 0xb0, 0xb2, 0xc2, 0xc6].map((b) => [b, '➔']),
])

/** Unicode shapes of the bullet bytes of Webdings. */
const WEBDINGS = new Map([
  [0x33, '◀'], [0x34, '▶'], [0x35, '▲'], [0x36, '▼'], [0x3c, '■'], [0x3d, '●'],
  [0x61, '✔'], [0x63, '□'], [0x67, '■'], [0x6e, '●'], [0x98, '✯'],
])

const FONTES_DE_BYTES = new Map([
  ['wingdings', WINGDINGS], ['wingdings 2', WINGDINGS_2], ['wingdings 3', WINGDINGS_3], ['webdings', WEBDINGS], ['symbol', SYMBOL],
])

export const ehPrivado = (cp) => cp >= 0xe000 && cp <= 0xf8ff
const nomeDaFonte = (f) => String(f ?? '').trim().toLowerCase()
const ehOpenSymbol = (f) => f === 'opensymbol' || f === 'starsymbol'

/** Whether the font draws `§`, `Ø` and `ü` as Wingdings glyphs. */
export const ehWingdings = (fonte) => nomeDaFonte(fonte) === 'wingdings'

/**
 * The Unicode shape of bullet character `c` in font `fonte` (a family name or
 * nothing), or undefined when the character is a private-use code the tables
 * do not know. Characters of other fonts come back unchanged.
 */
export function formaDoMarcador(c, fonte) {
  const cp = c.codePointAt(0)
  const f = nomeDaFonte(fonte)
  const bytes = FONTES_DE_BYTES.get(f)
  if (bytes) {
    const byte = cp >= 0xf000 && cp <= 0xf0ff ? cp - 0xf000 : cp
    if (byte <= 0xff) return bytes.get(byte) ?? (ehPrivado(cp) ? undefined : '•')
  }
  if (ehOpenSymbol(f) && OPENSYMBOL.has(cp)) return OPENSYMBOL.get(cp)
  if (!ehPrivado(cp)) return c
  // A private-use code under another font name, or an OpenSymbol code in the
  // range that mirrors the 8-bit fonts: the bytes that are bullets in
  // Wingdings or Symbol read as those, the Wingdings ones first.
  if (cp >= 0xf000 && cp <= 0xf0ff) return WINGDINGS.get(cp - 0xf000) ?? SYMBOL.get(cp - 0xf000)
  return OPENSYMBOL.get(cp)
}

/** The Wingdings byte (as its Latin-1 character) that draws Unicode shape `u`, if any. */
export function caractereWingdings(u) {
  for (const [byte, forma] of WINGDINGS) if (forma === u) return String.fromCharCode(byte)
  return undefined
}
