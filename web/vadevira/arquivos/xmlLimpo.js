// The package pass and the fast readers (cells, shared strings) look for
// elements in a part's text without an XML parser. Comments, processing
// instructions and CDATA sections are the places where markup can stand
// that is not markup ("<sheetData></sheetData>" in a comment, "</si>" in a
// CDATA): a part that holds any of them is read once by a real XML parser
// (saxes, ExcelJS's own) and written again without them, its CDATA as
// escaped text, every attribute value escaped, so that what the fast
// readers find afterwards is exactly what the parser found.
import { ErroArquivo, MENSAGENS } from './erros.js';

const MENOR = 0x3c;
const EXCLAMACAO = 0x21;
const INTERROGACAO = 0x3f;

/**
 * True when a part's bytes hold "<!" (a comment, CDATA or a declaration)
 * or "<?" anywhere but in the XML declaration at their start.
 */
export function temMarcacaoOculta(b) {
  for (let i = b.indexOf(EXCLAMACAO, 1); i >= 0; i = b.indexOf(EXCLAMACAO, i + 1)) if (b[i - 1] === MENOR) return true;
  const inicio = b[0] === 0xef && b[1] === 0xbb && b[2] === 0xbf ? 3 : 0;
  for (let i = b.indexOf(INTERROGACAO, 1); i >= 0; i = b.indexOf(INTERROGACAO, i + 1)) if (b[i - 1] === MENOR && i - 1 !== inicio) return true;
  return false;
}

const escaparTexto = (t) => t.replace(/[&<>\r]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : c === '>' ? '&gt;' : '&#13;'));
const escaparValor = (t) => t.replace(/[&<>"\t\n\r]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', '\t': '&#9;', '\n': '&#10;', '\r': '&#13;' })[c]);

/**
 * The text of an XML part as a real parser reads it, written again
 * plainly: elements and attributes as they were (names with their
 * prefixes), text and CDATA as escaped text, no comment, no processing
 * instruction. ErroArquivo "conteudo" when the part is not well-formed.
 */
export async function xmlSemMarcacaoOculta(texto) {
  let SaxesParser;
  try {
    ({ SaxesParser } = await import('saxes'));
  } catch {
    throw new ErroArquivo('biblioteca', MENSAGENS.biblioteca);
  }
  const saida = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'];
  const parser = new SaxesParser();
  let falha = null;
  parser.on('error', (e) => { falha ??= e; });
  parser.on('opentag', (no) => {
    let tag = '<' + no.name;
    for (const [nome, valor] of Object.entries(no.attributes)) tag += ` ${nome}="${escaparValor(String(valor))}"`;
    saida.push(tag + (no.isSelfClosing ? '/>' : '>'));
  });
  parser.on('closetag', (no) => { if (!no.isSelfClosing) saida.push(`</${no.name}>`); });
  parser.on('text', (t) => { saida.push(escaparTexto(t)); });
  parser.on('cdata', (t) => { saida.push(escaparTexto(t)); });
  try {
    parser.write(texto.charCodeAt(0) === 0xfeff ? texto.slice(1) : texto).close();
  } catch (e) {
    falha ??= e;
  }
  if (falha) throw new ErroArquivo('conteudo', MENSAGENS.conteudo);
  return saida.join('');
}
