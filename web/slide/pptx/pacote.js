// The package layer of the PPTX reader: opens the ZIP, reads parts as text or
// bytes within the reader's limits, resolves package paths and
// relationships, and keeps the media store that turns pictures into data
// URLs. Every failure of the ZIP library becomes an ErroPptx.

import JSZip from 'jszip'
import { juntarBytes } from '../../shared/bytes.js'
import { parseXmlText, childrenNamed, attrValue, LIMITES_XML } from './xml.js'
import { ErroPptx, grandeDemais } from './erros.js'

const MIB = 1024 * 1024

/** Limits of one read; passing one fails the whole read. */
export const LIMITES = Object.freeze({
  partes: 10_000,
  bytesParte: 64 * MIB,
  bytesTotal: 512 * MIB,
  ...LIMITES_XML,
})

const ASSINATURA_ZIP = [0x50, 0x4b]

async function paraBytes(dados) {
  if (dados instanceof Uint8Array) return dados
  if (dados instanceof ArrayBuffer) return new Uint8Array(dados)
  if (ArrayBuffer.isView(dados)) return new Uint8Array(dados.buffer, dados.byteOffset, dados.byteLength)
  if (typeof Blob === 'function' && dados instanceof Blob) return new Uint8Array(await dados.arrayBuffer())
  throw new ErroPptx('entrada')
}

/**
 * An opened package: JSZip, the limits and the running count of unpacked
 * bytes (the sizes in the ZIP directory can lie, so bytes are counted as
 * they come out).
 */
export class Pacote {
  #zip
  #limites
  #total = 0

  constructor(zip, limites) {
    this.#zip = zip
    this.#limites = limites
  }

  /** Opens package bytes (ArrayBuffer, typed array or Blob). */
  static async abrir(dados, limites = LIMITES) {
    const bytes = await paraBytes(dados)
    if (bytes.length < 4 || !ASSINATURA_ZIP.every((b, i) => bytes[i] === b)) throw new ErroPptx('naoPptx')
    let zip
    try {
      zip = await JSZip.loadAsync(bytes)
    } catch {
      throw new ErroPptx('danificado')
    }
    const entradas = Object.values(zip.files)
    if (entradas.length > limites.partes) throw grandeDemais()
    // A package that says it unpacks past the limits is refused before any
    // inflating; one whose directory lies is stopped while its parts are read.
    const declarado = (f) => (Number.isFinite(f._data?.uncompressedSize) ? f._data.uncompressedSize : 0)
    if (entradas.some((f) => declarado(f) > limites.bytesParte)) throw grandeDemais()
    if (entradas.reduce((soma, f) => soma + declarado(f), 0) > limites.bytesTotal) throw grandeDemais()
    return new Pacote(zip, limites)
  }

  get limites() {
    return this.#limites
  }

  /** Paths of every entry of the package. */
  caminhos() {
    return Object.keys(this.#zip.files)
  }

  /** The part's bytes, or null when it is missing; refused past the part and total limits. */
  async bytes(caminho) {
    const arquivo = this.#zip.file(caminho)
    if (!arquivo || arquivo.dir) return null
    const maximo = this.#limites.bytesParte
    const pedacos = []
    let tamanho = 0
    await new Promise((ok, falha) => {
      let fluxo
      try {
        fluxo = arquivo.internalStream('uint8array')
      } catch {
        falha(new ErroPptx('danificado'))
        return
      }
      const parar = (erro) => { fluxo.pause(); falha(erro) }
      fluxo.on('data', (pedaco) => {
        tamanho += pedaco.length
        if (tamanho > maximo || this.#total + tamanho > this.#limites.bytesTotal) { parar(grandeDemais()); return }
        pedacos.push(pedaco)
      })
      fluxo.on('error', () => falha(new ErroPptx('danificado')))
      fluxo.on('end', ok)
      fluxo.resume()
    })
    this.#total += tamanho
    return pedacos.length === 1 ? pedacos[0] : juntarBytes(pedacos)
  }
}

/** Text of a part (UTF-8, or UTF-16 with a byte-order mark), or nothing when missing. */
export async function readPart(pacote, caminho) {
  const b = await pacote.bytes(caminho)
  if (b === null) return undefined
  if (b[0] === 0xff && b[1] === 0xfe) return new TextDecoder('utf-16le').decode(b.subarray(2))
  if (b[0] === 0xfe && b[1] === 0xff) return new TextDecoder('utf-16be').decode(b.subarray(2))
  return new TextDecoder('utf-8').decode(b)
}

/** The parsed tree of a part, or nothing when the part is missing or empty. */
export async function readXmlPart(pacote, caminho) {
  const texto = await readPart(pacote, caminho)
  if (!texto) return undefined
  return parseXmlText(texto, pacote.limites)
}

/** Split on "/", drop empty and "." segments, ".." removes the previous one. */
export function normalizePath(caminho) {
  const saida = []
  for (const parte of caminho.split('/')) {
    if (parte === '..') saida.pop()
    else if (parte !== '.' && parte !== '') saida.push(parte)
  }
  return saida.join('/')
}

/** A relationship target resolved against the part that holds it. */
export function resolveTarget(origem, alvo) {
  if (alvo.startsWith('/')) return normalizePath(alvo)
  return normalizePath(origem.slice(0, origem.lastIndexOf('/') + 1) + alvo)
}

/** The relationships part of a part: its folder, "_rels/", its name and ".rels". */
export function relsPath(caminho) {
  const barra = caminho.lastIndexOf('/')
  return `${caminho.slice(0, barra + 1)}_rels/${caminho.slice(barra + 1)}.rels`
}

/** Map Id -> {target, type, external} of a part; empty when it has no relationships part. */
export async function readRels(pacote, caminho) {
  const mapa = new Map()
  const raiz = await readXmlPart(pacote, relsPath(caminho))
  for (const r of childrenNamed(raiz, 'Relationship')) {
    const id = attrValue(r, 'Id')
    if (id === undefined) continue
    const alvo = attrValue(r, 'Target') ?? ''
    const external = attrValue(r, 'TargetMode') === 'External'
    mapa.set(id, { target: external ? alvo : resolveTarget(caminho, alvo), type: attrValue(r, 'Type') ?? '', external })
  }
  return mapa
}

// ---------------------------------------------------------------- media

export const IMAGE_TYPES = Object.freeze({
  png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif', svg: 'image/svg+xml',
  bmp: 'image/bmp', webp: 'image/webp', tif: 'image/tiff', tiff: 'image/tiff',
})

const comeca = (b, assinatura, em = 0) => assinatura.every((x, i) => b[em + i] === x)
const ascii = (s) => [...s].map((c) => c.charCodeAt(0))

/** The image type the leading bytes show, or nothing. */
export function sniffImage(b) {
  if (comeca(b, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return 'image/png'
  if (comeca(b, [0xff, 0xd8, 0xff])) return 'image/jpeg'
  if (comeca(b, ascii('GIF87a')) || comeca(b, ascii('GIF89a'))) return 'image/gif'
  if (comeca(b, ascii('BM')) && b.length > 14) return 'image/bmp'
  if (comeca(b, ascii('RIFF')) && comeca(b, ascii('WEBP'), 8)) return 'image/webp'
  if (comeca(b, [0x49, 0x49, 0x2a, 0x00]) || comeca(b, [0x4d, 0x4d, 0x00, 0x2a])) return 'image/tiff'
  if (pareceSvg(b)) return 'image/svg+xml'
  return undefined
}

// SVG is text: after a byte-order mark, blanks, an XML declaration, comments
// and a document type, the first element must be an <svg>.
function pareceSvg(b) {
  let texto = new TextDecoder('utf-8', { fatal: false }).decode(b.subarray(0, 4096))
  if (texto.startsWith('\ufeff')) texto = texto.slice(1)
  const prologo = /^(?:\s+|<\?[^>]*\?>|<!--[\s\S]*?-->|<!DOCTYPE[^>]*>)*/
  const resto = texto.slice(prologo.exec(texto)[0].length)
  return /^<svg[\s>/]/.test(resto)
}

const ALFABETO = new TextEncoder().encode('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/')
const IGUAL = 0x3d

/**
 * Base64 of bytes, written as ASCII into one buffer and decoded once: no
 * string per chunk and no btoa, which is slow outside browsers.
 */
export function base64(bytes) {
  const n = bytes.length
  const saida = new Uint8Array(Math.ceil(n / 3) * 4)
  let o = 0
  let i = 0
  for (; i + 2 < n; i += 3) {
    const v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2]
    saida[o++] = ALFABETO[v >> 18]
    saida[o++] = ALFABETO[(v >> 12) & 63]
    saida[o++] = ALFABETO[(v >> 6) & 63]
    saida[o++] = ALFABETO[v & 63]
  }
  if (i < n) {
    const v = (bytes[i] << 16) | (i + 1 < n ? bytes[i + 1] << 8 : 0)
    saida[o++] = ALFABETO[v >> 18]
    saida[o++] = ALFABETO[(v >> 12) & 63]
    saida[o++] = i + 1 < n ? ALFABETO[(v >> 6) & 63] : IGUAL
    saida[o++] = IGUAL
  }
  return new TextDecoder('latin1').decode(saida)
}

export function newMediaStore(pacote, warnings) {
  return { zip: pacote, media: {}, byPath: new Map(), porConteudo: new Map(), warnings, n: 0 }
}

const avisoDeImagem = (ext) => `Imagem em formato não suportado (${ext.toUpperCase()}) foi ignorada`

/**
 * The media id of a picture part, read once per part. An extension that is
 * no picture type, or bytes that are no picture at all, give nothing with the
 * picture warning; the type the bytes show wins over the extension. A part
 * that is not in the package gives nothing silently.
 */
export async function readMedia(store, caminho) {
  if (store.byPath.has(caminho)) return store.byPath.get(caminho)
  const ponto = caminho.lastIndexOf('.')
  const ext = ponto < 0 ? '' : caminho.slice(ponto + 1).toLowerCase()
  if (!Object.hasOwn(IMAGE_TYPES, ext)) {
    store.warnings.add(avisoDeImagem(ext))
    return undefined
  }
  const bytes = await store.zip.bytes(caminho)
  if (bytes === null) return undefined
  const mime = sniffImage(bytes)
  if (!mime) {
    store.warnings.add(avisoDeImagem(ext))
    store.byPath.set(caminho, undefined)
    return undefined
  }
  // Parts with the same bytes are one picture: the presentation keeps one copy.
  const dados = `data:${mime};base64,${base64(bytes)}`
  let id = store.porConteudo?.get(dados)
  if (id === undefined) {
    store.n += 1
    id = `m${store.n}`
    store.media[id] = dados
    store.porConteudo?.set(dados, id)
  }
  store.byPath.set(caminho, id)
  return id
}
