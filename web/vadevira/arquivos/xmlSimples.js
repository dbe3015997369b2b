// The few XML chores of the XLSX package pass that run on the part text
// itself, before ExcelJS sees it: where a tag ends, attributes of one tag,
// entity decoding and encoding. Only the predefined entities and character references
// exist here (a part that declares a DOCTYPE is refused: see pacoteXlsx.js).

const ENTIDADES = Object.freeze({ lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" });
const RE_ENTIDADE = /&(?:#x([0-9a-fA-F]{1,6})|#([0-9]{1,7})|([a-zA-Z]+));/g;
const RE_ATRIBUTO = /([\w:.-]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g;

function caractere(codigo) {
  return codigo <= 0x10ffff && !(codigo >= 0xd800 && codigo <= 0xdfff) ? String.fromCodePoint(codigo) : '\uFFFD';
}

/** Text with its entity and character references replaced; an unknown entity stays as written. */
export function desescaparXml(texto) {
  return String(texto).replace(RE_ENTIDADE, (todo, hex, dec, nome) => {
    if (hex !== undefined) return caractere(parseInt(hex, 16));
    if (dec !== undefined) return caractere(Number(dec));
    return ENTIDADES[nome] ?? todo;
  });
}

/** Text safe inside an element or a double-quoted attribute. */
export function escaparXml(texto) {
  return String(texto).replace(/[<>&"]/g, (ch) => (ch === '<' ? '&lt;' : ch === '>' ? '&gt;' : ch === '&' ? '&amp;' : '&quot;'));
}

/** Where the tag opened at `lt` ends (its '>'), past quoted attribute values; -1 when it does not. */
export function fimDaTag(s, lt) {
  let aspa = 0;
  for (let i = lt + 1; i < s.length; i++) {
    const ch = s.charCodeAt(i);
    if (aspa) { if (ch === aspa) aspa = 0; } else if (ch === 62) return i;
    else if (ch === 34 || ch === 39) aspa = ch;
  }
  return -1;
}

/** The attributes of a start tag's text, by local name (a prefix such as "r:" is dropped), decoded. */
export function atributos(tag) {
  const mapa = new Map();
  for (const m of String(tag).matchAll(RE_ATRIBUTO)) {
    const nome = m[1].includes(':') && !m[1].startsWith('xmlns') ? m[1].slice(m[1].indexOf(':') + 1) : m[1];
    mapa.set(nome, desescaparXml(m[2] ?? m[3]));
  }
  return mapa;
}
