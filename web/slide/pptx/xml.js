// The PPTX reader's own XML parser and the navigation over its tree. One
// forward scan, no backtracking; it never fails on malformed text (unclosed
// elements close at the end, stray end tags are ignored) but it does refuse
// text nested deeper or holding more elements than any slide needs.
// Declarations are skipped and no declared entity is ever expanded: only
// the five predefined names and numeric references are decoded.

import { grandeDemais } from './erros.js'

/** Limits of one part: deeper or larger parts fail the whole read. */
export const LIMITES_XML = Object.freeze({ profundidade: 256, elementos: 500_000 })

const PREDEFINIDAS = Object.freeze({ amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" })
const REFERENCIA = /&(?:#(\d+)|#[xX]([0-9a-fA-F]+)|([A-Za-z]+));/g
const ATRIBUTO = /([^\s=/>]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g
const MAIOR_PONTO_DE_CODIGO = 0x10ffff

/** Entity references of the text decoded in one pass. */
export function decodeEntities(texto) {
  if (!texto.includes('&')) return texto
  return texto.replace(REFERENCIA, (todo, dec, hex, nome) => {
    if (nome !== undefined) return Object.hasOwn(PREDEFINIDAS, nome) ? PREDEFINIDAS[nome] : todo
    const n = dec !== undefined ? Number(dec) : parseInt(hex, 16)
    if (!(n <= MAIOR_PONTO_DE_CODIGO)) return ''
    // Lone surrogates are not characters; they would corrupt the text when written back.
    if (n >= 0xd800 && n <= 0xdfff) return ''
    return String.fromCodePoint(n)
  })
}

function novoNo(n) {
  return { n, a: {}, c: [], t: '' }
}

// Index just past the ">" that ends the start tag beginning at `i`, skipping
// ">" inside quoted values; -1 when the text ends first.
function fimDaMarca(texto, i) {
  let aspas = 0
  for (let k = i; k < texto.length; k++) {
    const c = texto.charCodeAt(k)
    if (aspas) {
      if (c === aspas) aspas = 0
    } else if (c === 0x22 || c === 0x27) {
      aspas = c
    } else if (c === 0x3e) {
      return k + 1
    }
  }
  return -1
}

/**
 * The document element of XML text as an XmlNode {n, a, c, t}; the root
 * record "#root" when the text holds no element.
 */
export function parseXmlText(texto, limites = LIMITES_XML) {
  // Markup is counted before any node is made, so a part of millions of
  // empty elements fails at once instead of after filling memory.
  let marcas = 0
  for (let k = texto.indexOf('<'); k >= 0; k = texto.indexOf('<', k + 1)) {
    if (++marcas > 2 * limites.elementos + 16) throw grandeDemais()
  }
  const raiz = novoNo('#root')
  const pilha = [raiz]
  let elementos = 0
  let i = 0
  const n = texto.length
  while (i < n) {
    const lt = texto.indexOf('<', i)
    const fimTexto = lt < 0 ? n : lt
    if (fimTexto > i && pilha.length > 1) pilha[pilha.length - 1].t += decodeEntities(texto.slice(i, fimTexto))
    if (lt < 0) break
    if (texto.startsWith('<!--', lt)) {
      const f = texto.indexOf('-->', lt + 4)
      i = f < 0 ? n : f + 3
    } else if (texto.startsWith('<![CDATA[', lt)) {
      const f = texto.indexOf(']]>', lt + 9)
      pilha[pilha.length - 1].t += texto.slice(lt + 9, f < 0 ? n : f)
      i = f < 0 ? n : f + 3
    } else if (texto[lt + 1] === '?' || texto[lt + 1] === '!') {
      const f = texto.indexOf('>', lt + 2)
      i = f < 0 ? n : f + 1
    } else if (texto[lt + 1] === '/') {
      if (pilha.length > 1) pilha.pop()
      const f = texto.indexOf('>', lt + 2)
      i = f < 0 ? n : f + 1
    } else {
      const f = fimDaMarca(texto, lt + 1)
      const fim = f < 0 ? n : f
      let corpo = texto.slice(lt + 1, f < 0 ? n : f - 1)
      const fechada = corpo.endsWith('/')
      if (fechada) corpo = corpo.slice(0, -1)
      const m = /^[^\s]*/.exec(corpo)[0]
      const no = novoNo(m)
      ATRIBUTO.lastIndex = m.length
      for (let a = ATRIBUTO.exec(corpo); a; a = ATRIBUTO.exec(corpo)) {
        no.a[a[1]] = decodeEntities(a[2] ?? a[3])
      }
      if (++elementos > limites.elementos) throw grandeDemais()
      pilha[pilha.length - 1].c.push(no)
      if (!fechada) {
        pilha.push(no)
        if (pilha.length - 1 > limites.profundidade) throw grandeDemais()
      }
      i = fim
    }
  }
  return raiz.c[0] ?? raiz
}

/** The local name: the text after the first colon, or the whole name. */
export function localName(nome) {
  const k = nome.indexOf(':')
  return k < 0 ? nome : nome.slice(k + 1)
}

export function childByName(no, nome) {
  if (!no) return undefined
  return no.c.find((f) => localName(f.n) === nome)
}

export function childrenNamed(no, nome) {
  if (!no) return []
  return no.c.filter((f) => localName(f.n) === nome)
}

/** Follows a path of local names "a/b/c" through the first match of each step. */
export function childPath(no, caminho) {
  let atual = no
  for (const passo of caminho.split('/')) {
    atual = childByName(atual, passo)
    if (!atual) return undefined
  }
  return atual
}

/** Every descendant of that local name, depth first, in document order (no recursion). */
export function descendantsNamed(no, nome) {
  const saida = []
  if (!no) return saida
  const pilha = [...no.c].reverse()
  while (pilha.length > 0) {
    const f = pilha.pop()
    if (localName(f.n) === nome) saida.push(f)
    for (let k = f.c.length - 1; k >= 0; k--) pilha.push(f.c[k])
  }
  return saida
}

/** The first descendant of that local name, or nothing. */
export function firstDescendant(no, nome) {
  if (!no) return undefined
  const pilha = [...no.c].reverse()
  while (pilha.length > 0) {
    const f = pilha.pop()
    if (localName(f.n) === nome) return f
    for (let k = f.c.length - 1; k >= 0; k--) pilha.push(f.c[k])
  }
  return undefined
}

/** The raw attribute value, the name looked up exactly as written. */
export function attrValue(no, nome) {
  if (!no || !Object.hasOwn(no.a, nome)) return undefined
  return no.a[nome]
}

const NUMERO_INICIAL = /^\s*[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?/

/** The attribute's leading number; the default when absent, empty, not numeric or not finite. */
export function numAttr(no, nome, padrao = 0) {
  const v = attrValue(no, nome)
  if (v === undefined || v === '') return padrao
  const m = NUMERO_INICIAL.exec(v)
  if (!m) return padrao
  const n = parseFloat(m[0])
  return Number.isFinite(n) ? n : padrao
}
