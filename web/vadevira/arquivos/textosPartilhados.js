// The shared string table of a workbook (xl/sharedStrings.xml) read
// straight from the part's text: each item's plain text, its runs joined,
// without the phonetic guides. A table of tens of thousands of texts
// costs the library's XML pass over a second in the web view; the cells
// only ever need the text.
import { desescaparXml, fimDaTag } from './xmlSimples.js';

// A tag named `nome` (and not one whose name only starts so) at `i`.
function ehTag(s, i, nome) {
  if (!s.startsWith(nome, i)) return false;
  const ch = s.charCodeAt(i + nome.length);
  return ch === 62 || ch === 47 || ch === 32 || ch === 9 || ch === 10 || ch === 13; // > / space tab LF CR
}

// Raw line ends as an XML reader sees them: CR LF and a lone CR are LF.
const finsDeLinha = (t) => (t.indexOf('\r') < 0 ? t : t.replace(/\r\n?/g, '\n'));

// An element's text as an XML reader gives it: line ends as LF, then the
// references decoded (a CR written as &#13; stays a CR), CDATA taken as
// written; then the format's _xHHHH_ escapes.
function textoDoElemento(bruto) {
  let t = '';
  let i = 0;
  for (;;) {
    const cdata = bruto.indexOf('<![CDATA[', i);
    const fim = cdata < 0 ? -1 : bruto.indexOf(']]>', cdata + 9);
    const trecho = finsDeLinha(bruto.slice(i, cdata < 0 || fim < 0 ? bruto.length : cdata));
    t += trecho.indexOf('&') < 0 ? trecho : desescaparXml(trecho);
    if (cdata < 0 || fim < 0) break;
    t += finsDeLinha(bruto.slice(cdata + 9, fim));
    i = fim + 3;
  }
  return t.indexOf('_x') < 0 ? t : t.replace(/_x([0-9A-Fa-f]{4})_/g, (_, h) => String.fromCharCode(parseInt(h, 16)));
}

// The text of one item (the part between <si> and </si>): its <t>
// elements in order, those inside a phonetic run (<rPh>) left out.
function textoDoItem(s, ini, fim) {
  let t = '';
  let i = ini;
  while (i < fim) {
    const lt = s.indexOf('<', i);
    if (lt < 0 || lt >= fim) break;
    if (ehTag(s, lt + 1, 'rPh')) {
      const fecha = s.indexOf('</rPh>', lt);
      i = fecha < 0 || fecha > fim ? fim : fecha + 6;
      continue;
    }
    if (ehTag(s, lt + 1, 't')) {
      const fimTag = fimDaTag(s, lt);
      if (fimTag < 0 || fimTag >= fim) break;
      if (s.charCodeAt(fimTag - 1) === 47) { i = fimTag + 1; continue; } // <t/>
      const fecha = s.indexOf('</t>', fimTag);
      if (fecha < 0 || fecha > fim) break;
      t += textoDoElemento(s.slice(fimTag + 1, fecha));
      i = fecha + 4;
      continue;
    }
    i = lt + 1;
  }
  return t;
}

/**
 * The table of the part's text `xml`: {getString(i)} gives the plain text
 * of item i, undefined past the table (a damaged reference). The items are
 * found in one pass and each text is made the first time it is asked for:
 * an open shows the first rows before the others need theirs.
 */
export function lerTextosPartilhados(xml) {
  // Per item, where its content starts and ends (an empty item: both -1).
  const limites = [];
  let i = 0;
  for (;;) {
    const lt = xml.indexOf('<si', i);
    if (lt < 0) break;
    if (!ehTag(xml, lt + 1, 'si')) { i = lt + 3; continue; }
    const fimTag = fimDaTag(xml, lt);
    if (fimTag < 0) break;
    if (xml.charCodeAt(fimTag - 1) === 47) { limites.push(-1, -1); i = fimTag + 1; continue; } // <si/>
    const fim = xml.indexOf('</si>', fimTag);
    if (fim < 0) break;
    limites.push(fimTag + 1, fim);
    i = fim + 5;
  }
  const valores = new Array(limites.length / 2);
  return {
    getString(n) {
      if (!(Number.isInteger(n) && n >= 0 && n < valores.length)) return undefined;
      let v = valores[n];
      if (v === undefined) {
        const ini = limites[2 * n];
        v = ini < 0 ? '' : textoDoItem(xml, ini, limites[2 * n + 1]);
        valores[n] = v;
      }
      return v;
    },
  };
}
