// A small XML parser for the worker that reads Word documents: workers
// have no DOMParser. It builds the part of the DOM the reader walks
// (xml.js and its callers): elements with their local names, namespaces
// and attributes, text, CDATA, comments and processing instructions,
// linked by firstChild, lastChild, nextSibling and parentNode. It takes
// the well-formed XML a package holds and throws on anything else, on a
// document type declaration and on an entity it does not know: the page
// then reads the file with its own parser, whose verdict stands.

const NS_XML = 'http://www.w3.org/XML/1998/namespace';
const NS_XMLNS = 'http://www.w3.org/2000/xmlns/';

class ErroXml extends Error {}

function falhar(motivo, posicao) {
  throw new ErroXml(`XML malformado (${motivo}, posição ${posicao})`);
}

class No {
  constructor(nodeType, pai) {
    this.nodeType = nodeType;
    this.parentNode = pai;
    this.nextSibling = null;
    this.firstChild = null;
    this.lastChild = null;
  }

  appendChild(no) {
    if (this.lastChild) this.lastChild.nextSibling = no;
    else this.firstChild = no;
    this.lastChild = no;
    return no;
  }
}

class Texto extends No {
  constructor(nodeType, pai, data) {
    super(nodeType, pai);
    this.data = data;
  }

  get nodeValue() { return this.data; }

  get textContent() { return this.data; }
}

class Instrucao extends No {
  constructor(pai, target, data) {
    super(7, pai);
    this.target = target;
    this.data = data;
  }

  get textContent() { return this.data; }
}

/** Calls `visitar` with every node under `raiz`, in document order, without recursion. */
function percorrer(raiz, visitar) {
  for (let no = raiz.firstChild; no;) {
    visitar(no);
    if (no.firstChild) {
      no = no.firstChild;
      continue;
    }
    while (no !== raiz && !no.nextSibling) no = no.parentNode;
    if (no === raiz) break;
    no = no.nextSibling;
  }
}

/** Elements under `raiz` in document order that `aceita`. */
function descendentes(raiz, aceita) {
  const saida = [];
  percorrer(raiz, (no) => {
    if (no.nodeType === 1 && aceita(no)) saida.push(no);
  });
  return saida;
}

const porNome = (raiz, nome) => descendentes(raiz, (e) => nome === '*' || e.tagName === nome);
const porNomeNS = (raiz, ns, local) => descendentes(raiz, (e) => (local === '*' || e.localName === local) && (ns === '*' || e.namespaceURI === (ns || null)));

class Elemento extends No {
  constructor(pai, tagName, localName, prefix, namespaceURI, atributos) {
    super(1, pai);
    this.tagName = tagName;
    this.nodeName = tagName;
    this.localName = localName;
    this.prefix = prefix;
    this.namespaceURI = namespaceURI;
    // [qualified name, local name, namespace, value, …]
    this.atributos = atributos;
    // Whether it binds a namespace prefix: its scope ends with it.
    this.declarou = false;
  }

  getAttribute(nome) {
    const a = this.atributos;
    for (let i = 0; i < a.length; i += 4) if (a[i] === nome) return a[i + 3];
    return null;
  }

  hasAttribute(nome) {
    return this.getAttribute(nome) !== null;
  }

  getAttributeNS(ns, local) {
    const a = this.atributos;
    const espaco = ns || null;
    for (let i = 0; i < a.length; i += 4) if (a[i + 1] === local && a[i + 2] === espaco) return a[i + 3];
    return null;
  }

  hasAttributeNS(ns, local) {
    return this.getAttributeNS(ns, local) !== null;
  }

  getElementsByTagName(nome) {
    return porNome(this, nome);
  }

  getElementsByTagNameNS(ns, local) {
    return porNomeNS(this, ns, local);
  }

  get textContent() {
    let texto = '';
    percorrer(this, (no) => {
      if (no.nodeType === 3 || no.nodeType === 4) texto += no.data;
    });
    return texto;
  }
}

class Documento extends No {
  constructor() {
    super(9, null);
    this.documentElement = null;
  }

  getElementsByTagName(nome) {
    return porNome(this, nome);
  }

  getElementsByTagNameNS(ns, local) {
    return porNomeNS(this, ns, local);
  }
}

const NOME = /[A-Za-z_\u00C0-\uFFFF][\w.\-\u00B7-\uFFFF]*(?::[A-Za-z_\u00C0-\uFFFF][\w.\-\u00B7-\uFFFF]*)?/y;
const ATRIBUTO = /[ \t\n]+([A-Za-z_\u00C0-\uFFFF][\w.\-\u00B7-\uFFFF]*(?::[A-Za-z_\u00C0-\uFFFF][\w.\-\u00B7-\uFFFF]*)?)[ \t\n]*=[ \t\n]*(?:"([^"<]*)"|'([^'<]*)')/y;
const FIM_DA_MARCA = /[ \t\n]*(\/?)>/y;
const FIM_DO_FECHO = /[ \t\n]*>/y;
const REFERENCIA = /&(?:#(\d{1,7})|#x([\da-fA-F]{1,6})|(lt|gt|amp|quot|apos));/y;
const PREDEFINIDAS = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };
const ESPACO_EM_ATRIBUTO = /[\t\n]/g;

function charValido(c) {
  return c === 0x9 || c === 0xa || c === 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

/** Text with its character and entity references replaced; `posicao` places errors. */
function decodificar(texto, posicao) {
  let i = texto.indexOf('&');
  if (i < 0) return texto;
  let saida = '';
  let de = 0;
  while (i >= 0) {
    REFERENCIA.lastIndex = i;
    const m = REFERENCIA.exec(texto);
    if (!m) falhar('referência desconhecida', posicao + i);
    saida += texto.slice(de, i);
    if (m[3]) saida += PREDEFINIDAS[m[3]];
    else {
      const c = m[1] ? parseInt(m[1], 10) : parseInt(m[2], 16);
      if (!charValido(c)) falhar('caractere proibido', posicao + i);
      saida += String.fromCodePoint(c);
    }
    de = REFERENCIA.lastIndex;
    i = texto.indexOf('&', de);
  }
  return saida + texto.slice(de);
}

function separar(nome) {
  const d = nome.indexOf(':');
  return d < 0 ? [null, nome] : [nome.slice(0, d), nome.slice(d + 1)];
}

/**
 * Parses `texto` into a Documento; throws on XML that is not well formed
 * or that this parser does not take.
 */
function analisar(texto) {
  if (texto.includes('\r')) texto = texto.replace(/\r\n?/g, '\n');
  const doc = new Documento();
  // Namespace bindings in scope: one object per open element that declares any.
  let escopo = Object.assign(Object.create(null), { xml: NS_XML, xmlns: NS_XMLNS, '': null });
  const escopos = [];
  let atual = doc;
  let i = texto.charCodeAt(0) === 0xfeff ? 1 : 0;
  if (texto.startsWith('<?xml', i) && /[\s?]/.test(texto[i + 5] ?? '')) {
    const fim = texto.indexOf('?>', i);
    if (fim < 0) falhar('declaração sem fim', i);
    i = fim + 2;
  }
  const n = texto.length;
  while (i < n) {
    const lt = texto.indexOf('<', i);
    const fimDoTexto = lt < 0 ? n : lt;
    if (fimDoTexto > i) {
      const trecho = texto.slice(i, fimDoTexto);
      if (atual === doc) {
        if (trecho.trim() !== '') falhar('texto fora do elemento raiz', i);
      } else {
        if (trecho.includes(']]>')) falhar('"]]>" no texto', i);
        atual.appendChild(new Texto(3, atual, decodificar(trecho, i)));
      }
    }
    if (lt < 0) break;
    i = lt;
    const c = texto.charCodeAt(i + 1);
    if (c === 0x2f) { // "</"
      NOME.lastIndex = i + 2;
      const m = NOME.exec(texto);
      if (!m || atual === doc || m[0] !== atual.tagName) falhar('marca de fim sem início', i);
      FIM_DO_FECHO.lastIndex = NOME.lastIndex;
      if (!FIM_DO_FECHO.test(texto)) falhar('marca de fim malformada', i);
      i = FIM_DO_FECHO.lastIndex;
      if (atual.declarou) escopo = escopos.pop();
      atual = atual.parentNode;
    } else if (c === 0x21) { // "<!"
      if (texto.startsWith('<!--', i)) {
        const fim = texto.indexOf('-->', i + 4);
        if (fim < 0) falhar('comentário sem fim', i);
        const dado = texto.slice(i + 4, fim);
        if (dado.includes('--') || dado.endsWith('-')) falhar('comentário malformado', i);
        atual.appendChild(new Texto(8, atual, dado));
        i = fim + 3;
      } else if (texto.startsWith('<![CDATA[', i)) {
        if (atual === doc) falhar('CDATA fora do elemento raiz', i);
        const fim = texto.indexOf(']]>', i + 9);
        if (fim < 0) falhar('CDATA sem fim', i);
        atual.appendChild(new Texto(4, atual, texto.slice(i + 9, fim)));
        i = fim + 3;
      } else {
        falhar('declaração não aceita', i);
      }
    } else if (c === 0x3f) { // "<?"
      const fim = texto.indexOf('?>', i + 2);
      if (fim < 0) falhar('instrução sem fim', i);
      const corpo = texto.slice(i + 2, fim);
      const m = /^([^\s]+)(?:[ \t\n]+([^]*))?$/.exec(corpo);
      if (!m || m[1].toLowerCase() === 'xml') falhar('instrução malformada', i);
      atual.appendChild(new Instrucao(atual, m[1], m[2] ?? ''));
      i = fim + 2;
    } else {
      NOME.lastIndex = i + 1;
      const m = NOME.exec(texto);
      if (!m) falhar('marca malformada', i);
      if (atual === doc && doc.documentElement) falhar('segundo elemento raiz', i);
      const tagName = m[0];
      let j = NOME.lastIndex;
      const brutos = [];
      let declarou = false;
      for (;;) {
        ATRIBUTO.lastIndex = j;
        const a = ATRIBUTO.exec(texto);
        if (!a) break;
        j = ATRIBUTO.lastIndex;
        const nome = a[1];
        const bruto = a[2] ?? a[3];
        const valor = decodificar(bruto.includes('\t') || bruto.includes('\n') ? bruto.replace(ESPACO_EM_ATRIBUTO, ' ') : bruto, j);
        brutos.push(nome, valor);
        if (nome === 'xmlns' || nome.startsWith('xmlns:')) {
          const prefixo = nome === 'xmlns' ? '' : nome.slice(6);
          if (prefixo === 'xmlns' || (prefixo === 'xml') !== (valor === NS_XML) || valor === NS_XMLNS) falhar('espaço de nomes reservado', j);
          if (prefixo !== '' && valor === '') falhar('prefixo sem espaço de nomes', j);
          if (!declarou) {
            escopos.push(escopo);
            escopo = Object.create(escopo);
            declarou = true;
          }
          escopo[prefixo] = valor === '' ? null : valor;
        }
      }
      FIM_DA_MARCA.lastIndex = j;
      const fim = FIM_DA_MARCA.exec(texto);
      if (!fim) falhar('marca malformada', i);
      i = FIM_DA_MARCA.lastIndex;
      const [prefix, localName] = separar(tagName);
      const ns = escopo[prefix ?? ''];
      if (prefix !== null && (ns === undefined || ns === null || prefix === 'xmlns')) falhar('prefixo não declarado', i);
      const atributos = [];
      // Repeated names by qualified name and by namespace: a set, as an element may carry thousands.
      const vistos = brutos.length > 2 ? new Set() : null;
      for (let k = 0; k < brutos.length; k += 2) {
        const nome = brutos[k];
        const [p, local] = separar(nome);
        let espaco = null;
        if (nome === 'xmlns') espaco = NS_XMLNS;
        else if (p !== null) {
          espaco = escopo[p];
          if (espaco === undefined || espaco === null) falhar('prefixo não declarado', i);
        }
        if (vistos) {
          const chave = espaco === null ? ` ${nome}` : `${espaco} ${local}`;
          if (vistos.has(chave)) falhar('atributo repetido', i);
          vistos.add(chave);
        }
        atributos.push(nome, local, espaco, brutos[k + 1]);
      }
      const el = new Elemento(atual, tagName, localName, prefix, ns ?? null, atributos);
      atual.appendChild(el);
      if (atual === doc) doc.documentElement = el;
      if (fim[1]) {
        if (declarou) escopo = escopos.pop();
      } else {
        el.declarou = declarou;
        atual = el;
      }
    }
  }
  if (atual !== doc) falhar('elemento sem fim', n);
  if (!doc.documentElement) falhar('sem elemento raiz', n);
  return doc;
}

/** Answers DOMParser's parseFromString for XML, with this parser; throws where it does not take the text. */
export class ParserXml {
  parseFromString(texto, tipo) {
    if (tipo !== 'application/xml' && tipo !== 'text/xml') throw new TypeError(`tipo não aceito: ${tipo}`);
    return analisar(String(texto));
  }
}
