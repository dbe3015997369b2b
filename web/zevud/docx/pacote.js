// The package layer of the DOCX reader: looks at the bytes before the ZIP
// library does, opens the ZIP, reads parts as text or bytes within the
// reader's limits, and finds relationships. Every failure of the ZIP
// library or of the XML parser becomes an ErroDocx.
import JSZip from 'jszip';
import { analisarXml, excessoNoXml, filhos, atributoSimples } from './xml.js';
import { ErroDocx, MENSAGENS } from './erros.js';
import { examinarZip } from '../../shared/zip.js';
import { juntarBytes } from '../../shared/bytes.js';

export { ErroDocx, MENSAGENS };

const MIB = 1024 * 1024;

/**
 * Limits of one read: a crafted package (a "zip bomb", an XML part of
 * millions of empty paragraphs) fails fast with a message instead of
 * exhausting memory. Tags are counted as the part is unpacked, before the
 * XML parser sees it.
 */
export const LIMITES = Object.freeze({
  partes: 10_000,
  bytesParte: 64 * MIB,
  bytesTotal: 512 * MIB,
  bytesXml: 32 * MIB,
  marcasXml: 1_500_000,
  aninhamentoXml: 1_000,
  atributosXml: 1_000,
  blocos: 200_000,
  profundidade: 64,
});

const CFB = Object.freeze([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1]);
const MENOR_BYTE = 0x3c; // "<"

/** The bytes of what the caller passed: ArrayBuffer, a typed array or a Blob. */
async function paraBytes(dados) {
  if (dados instanceof Uint8Array) return dados;
  if (dados instanceof ArrayBuffer) return new Uint8Array(dados);
  if (ArrayBuffer.isView(dados)) return new Uint8Array(dados.buffer, dados.byteOffset, dados.byteLength);
  if (typeof Blob === 'function' && dados instanceof Blob) {
    try {
      return new Uint8Array(await dados.arrayBuffer());
    } catch {
      throw new ErroDocx('entrada', MENSAGENS.entrada);
    }
  }
  throw new ErroDocx('entrada', MENSAGENS.entrada);
}

function comeca(bytes, assinatura) {
  return assinatura.every((b, i) => bytes[i] === b);
}

function contem(bytes, procurado) {
  const primeiro = procurado[0];
  for (let i = bytes.indexOf(primeiro); i >= 0 && i + procurado.length <= bytes.length; i = bytes.indexOf(primeiro, i + 1)) {
    let k = 1;
    while (k < procurado.length && bytes[i + k] === procurado[k]) k++;
    if (k === procurado.length) return true;
  }
  return false;
}

const utf16 = (texto) => Uint8Array.from([...texto].flatMap((c) => [c.charCodeAt(0), 0]));

/**
 * An opened package: JSZip plus the running count of unpacked bytes.
 */
export class Pacote {
  #zip;
  #limites;
  #total = 0;

  constructor(zip, limites) {
    this.#zip = zip;
    this.#limites = limites;
  }

  /**
   * Opens the package bytes (ArrayBuffer, typed array or Blob). Throws
   * ErroDocx for an empty file, a file that is not a ZIP, an encrypted or
   * damaged one, or one with too many parts.
   */
  static async abrir(dados, limites = LIMITES) {
    const bytes = await paraBytes(dados);
    if (bytes.length === 0) throw new ErroDocx('formato', MENSAGENS.vazio);
    // Word saves a password-protected .docx as a compound file holding the encrypted package.
    if (comeca(bytes, CFB)) {
      if (contem(bytes, utf16('EncryptedPackage'))) throw new ErroDocx('cifrado', MENSAGENS.cifrado);
      throw new ErroDocx('formato', MENSAGENS.formatoAntigo);
    }
    const exame = examinarZip(bytes);
    if (exame.tipo === 'naoZip') throw new ErroDocx('formato', MENSAGENS.naoZip);
    if (exame.tipo === 'cifrado') throw new ErroDocx('cifrado', MENSAGENS.cifrado);
    if (exame.entradas > limites.partes) throw new ErroDocx('limite', MENSAGENS.partesDemais);
    let zip;
    try {
      zip = await JSZip.loadAsync(bytes);
    } catch {
      throw new ErroDocx('danificado', MENSAGENS.danificado);
    }
    if (Object.keys(zip.files).length > limites.partes) throw new ErroDocx('limite', MENSAGENS.partesDemais);
    return new Pacote(zip, limites);
  }

  existe(caminho) {
    const f = this.#zip.file(caminho);
    return Boolean(f && !f.dir);
  }

  /**
   * The part's bytes, or null when it is missing. The sizes in the ZIP
   * directory can lie, so the unpacked bytes are counted as they come and
   * the part is refused as soon as it passes `limite` bytes or, when
   * `limiteMarcas` is given, that many tags.
   */
  async #extrair(caminho, limite, limiteMarcas = Infinity) {
    const arquivo = this.#zip.file(caminho);
    if (!arquivo || arquivo.dir) return null;
    const maximo = Math.min(limite, this.#limites.bytesTotal - this.#total);
    const pedacos = [];
    let tamanho = 0;
    let marcas = 0;
    await new Promise((ok, falha) => {
      const fluxo = arquivo.internalStream('uint8array');
      const parar = (erro) => { fluxo.pause(); falha(erro); };
      fluxo.on('data', (pedaco) => {
        tamanho += pedaco.length;
        if (tamanho > maximo) { parar(new ErroDocx('limite', MENSAGENS.grandeDemais)); return; }
        if (limiteMarcas !== Infinity) {
          for (let i = pedaco.indexOf(MENOR_BYTE); i >= 0; i = pedaco.indexOf(MENOR_BYTE, i + 1)) marcas++;
          if (marcas > limiteMarcas) { parar(new ErroDocx('limite', MENSAGENS.elementosDemais)); return; }
        }
        pedacos.push(pedaco);
      });
      fluxo.on('error', () => falha(new ErroDocx('danificado', MENSAGENS.danificado)));
      fluxo.on('end', ok);
      fluxo.resume();
    });
    this.#total += tamanho;
    return pedacos.length === 1 ? pedacos[0] : juntarBytes(pedacos);
  }

  /** The part's bytes (a picture), or null when it is missing. */
  bytes(caminho) {
    return this.#extrair(caminho, this.#limites.bytesParte);
  }

  /**
   * An XML part parsed with the given DOMParser class; null when missing
   * or not well-formed. A part that declares a DOCTYPE is refused before
   * it reaches the parser: the web view's parser expands the entities of
   * an internal subset without bound, and OOXML never declares one. So is
   * a part nested deeper than any document needs, or with an element
   * carrying more attributes than any document writes.
   */
  async xml(caminho, Parser) {
    const b = await this.#extrair(caminho, this.#limites.bytesXml, this.#limites.marcasXml);
    if (b === null) return null;
    const texto = decodificar(b);
    if (/<!DOCTYPE/i.test(texto)) throw new ErroDocx('formato', MENSAGENS.dtd);
    const excesso = excessoNoXml(texto, { aninhamento: this.#limites.aninhamentoXml, atributos: this.#limites.atributosXml });
    if (excesso === 'aninhamento') throw new ErroDocx('limite', MENSAGENS.aninhamento);
    if (excesso === 'atributos') throw new ErroDocx('limite', MENSAGENS.atributosDemais);
    return analisarXml(texto, Parser);
  }

  /** Relationship map Id -> {target, external} of a part; empty when its .rels part is missing. */
  async relacoes(caminhoParte, Parser) {
    const barra = caminhoParte.lastIndexOf('/');
    const caminho = `${caminhoParte.slice(0, barra + 1)}_rels/${caminhoParte.slice(barra + 1)}.rels`;
    const doc = await this.xml(caminho, Parser);
    const mapa = new Map();
    if (!doc) return mapa;
    for (const r of filhos(doc.documentElement, 'Relationship')) {
      const id = atributoSimples(r, 'Id');
      if (id === null) continue;
      mapa.set(id, { target: atributoSimples(r, 'Target') ?? '', external: atributoSimples(r, 'TargetMode') === 'External' });
    }
    return mapa;
  }
}

/** Text of an XML part: UTF-8, or UTF-16 with a byte-order mark. */
function decodificar(b) {
  if (b[0] === 0xff && b[1] === 0xfe) return new TextDecoder('utf-16le').decode(b.subarray(2));
  if (b[0] === 0xfe && b[1] === 0xff) return new TextDecoder('utf-16be').decode(b.subarray(2));
  return new TextDecoder('utf-8').decode(b);
}

/**
 * Path inside the package of a relationship target of a part in word/:
 * absolute targets lose their "/", relative ones are resolved from word/.
 */
export function caminhoAlvo(alvo) {
  if (alvo.startsWith('/')) return normalizar(alvo.slice(1));
  return normalizar(`word/${alvo.replace(/^\.\//, '')}`);
}

function normalizar(caminho) {
  const saida = [];
  for (const parte of caminho.split('/')) {
    if (parte === '..') saida.pop();
    else if (parte !== '.' && parte !== '') saida.push(parte);
  }
  return saida.join('/');
}

/** Base64 of bytes, in chunks so that large pictures do not overflow the argument list. */
export function base64(bytes) {
  let binario = '';
  const passo = 0x8000;
  for (let i = 0; i < bytes.length; i += passo) {
    binario += String.fromCharCode.apply(null, bytes.subarray(i, i + passo));
  }
  return btoa(binario);
}
