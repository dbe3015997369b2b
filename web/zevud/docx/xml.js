// Small helpers over the environment's XML DOM (the page's DOMParser,
// ParserXml in the worker, or @xmldom/xmldom in Node) for WordprocessingML
// parts: children by local name whatever their prefix, attributes in the
// main namespace with the prefixed name as fall-back, and on/off values.

export const NS_W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
export const NS_R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

/**
 * Parses XML text with the given DOMParser class; null when the text is
 * not well-formed (the page's parser reports that with a parsererror
 * element, the others by throwing).
 */
export function analisarXml(texto, Parser) {
  let doc;
  try {
    doc = new Parser({ onError: () => {} }).parseFromString(texto, 'application/xml');
  } catch {
    return null;
  }
  const raiz = doc?.documentElement;
  if (!raiz || raiz.localName === 'parsererror' || doc.getElementsByTagName('parsererror').length > 0) return null;
  return doc;
}

/**
 * What in XML text passes the reader's bounds, found without building a
 * tree: 'aninhamento' when its elements nest deeper than `aninhamento`
 * (a parser given a hundred thousand nested elements takes seconds, Node's
 * many, before it fails), 'atributos' when one start tag carries more than
 * `atributos` attributes (the web view's parser takes time that grows with
 * the square of an element's attributes: tens of seconds for a few hundred
 * thousand); else null. Comments, CDATA and processing instructions are
 * skipped.
 */
export function excessoNoXml(texto, { aninhamento = Infinity, atributos = Infinity } = {}) {
  const n = texto.length;
  let profundidade = 0;
  for (let i = texto.indexOf('<'); i >= 0;) {
    const c = texto.charCodeAt(i + 1);
    let fim;
    if (c === 0x2f) { // "</": an end tag
      profundidade--;
      fim = i + 1;
    } else if (c === 0x21 || c === 0x3f) { // "<!" or "<?"
      const fecho = texto.startsWith('<!--', i) ? '-->' : texto.startsWith('<![CDATA[', i) ? ']]>' : '>';
      fim = texto.indexOf(fecho, i + 2);
      if (fim < 0) return null;
    } else {
      // A start tag, up to its ">", its quoted values (one per attribute,
      // and they may hold ">") counted on the way.
      let valores = 0;
      let k = i + 1;
      for (;;) {
        let d = 0;
        while (k < n && (d = texto.charCodeAt(k)) !== 0x3e && d !== 0x22 && d !== 0x27) k++;
        if (k >= n) return null;
        if (d === 0x3e) break;
        k = texto.indexOf(d === 0x22 ? '"' : "'", k + 1);
        if (k < 0) return null;
        k++;
        if (++valores > atributos) return 'atributos';
      }
      fim = k;
      if (texto.charCodeAt(fim - 1) !== 0x2f && ++profundidade > aninhamento) return 'aninhamento';
    }
    i = texto.indexOf('<', fim + 1);
  }
  return null;
}

/** Element children, all of them or those with the given local name. */
export function filhos(el, nome) {
  const saida = [];
  if (!el) return saida;
  for (let n = el.firstChild; n; n = n.nextSibling) {
    if (n.nodeType === 1 && (nome === undefined || n.localName === nome)) saida.push(n);
  }
  return saida;
}

/** First element child with the local name, or null. */
export function filho(el, nome) {
  if (!el) return null;
  for (let n = el.firstChild; n; n = n.nextSibling) {
    if (n.nodeType === 1 && n.localName === nome) return n;
  }
  return null;
}

/**
 * Children with the local name, also those wrapped in content controls
 * (w:sdt) or custom XML (w:customXml), in document order. Rows of a
 * repeating section and cells of a bound table come wrapped like this.
 */
export function filhosAtravessando(el, nome, profundidadeMaxima) {
  const saida = [];
  const visitar = (pai, profundidade) => {
    if (profundidade > profundidadeMaxima) throw new ErroDocx('limite', MENSAGENS.aninhamento);
    for (const c of filhos(pai)) {
      if (c.localName === nome) saida.push(c);
      else if (c.localName === 'sdt') visitar(filho(c, 'sdtContent'), profundidade + 1);
      else if (c.localName === 'customXml') visitar(c, profundidade + 1);
    }
  };
  visitar(el, 0);
  return saida;
}

/**
 * The branch of an mc:AlternateContent to read as text: its fall-back,
 * which every consumer understands, else its first choice.
 */
export function ramoAlternativo(el) {
  return filho(el, 'Fallback') ?? filho(el, 'Choice');
}

/** Descendant elements with the local name, in document order. */
export function descendentes(el, nome) {
  return el ? Array.from(el.getElementsByTagNameNS('*', nome)) : [];
}

function lerAtributo(el, ns, prefixo, nome) {
  if (!el) return null;
  if (el.hasAttributeNS(ns, nome)) return el.getAttributeNS(ns, nome);
  if (el.hasAttribute(`${prefixo}:${nome}`)) return el.getAttribute(`${prefixo}:${nome}`);
  return null;
}

/** A WordprocessingML attribute (w:name), or null when absent. */
export function atributo(el, nome) {
  return lerAtributo(el, NS_W, 'w', nome);
}

/** A relationships attribute (r:name), or null when absent. */
export function atributoR(el, nome) {
  return lerAtributo(el, NS_R, 'r', nome);
}

/** An attribute without namespace, or null when absent. */
export function atributoSimples(el, nome) {
  return el && el.hasAttribute(nome) ? el.getAttribute(nome) : null;
}

/** The w:val of a child element, or null. */
export function valorDe(el, nome) {
  return atributo(filho(el, nome), 'val');
}

/** On/off element: undefined when absent; w:val "0", "false" or "off" is false; anything else true. */
export function ligado(el) {
  if (!el) return undefined;
  const v = atributo(el, 'val');
  return !(v === '0' || v === 'false' || v === 'off');
}

/** Integer from an attribute text, or null. */
export function inteiro(texto) {
  if (texto == null || texto === '') return null;
  const n = parseInt(texto, 10);
  return Number.isFinite(n) ? n : null;
}

/** Whether `el` lies inside an element with the local name, below `limite`. */
export function dentroDe(el, nome, limite) {
  for (let p = el.parentNode; p && p !== limite; p = p.parentNode) {
    if (p.nodeType === 1 && p.localName === nome) return true;
  }
  return false;
}
