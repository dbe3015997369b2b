// The package layer of the DOCX reader: opens the ZIP, reads parts as text
// or bytes within the reader's limits, and finds relationships.
import JSZip from 'jszip';
import { analisarXml, filhos, atributoSimples } from './xml.js';

/** Limits of one read; a crafted package (a "zip bomb") fails with a message instead of exhausting memory. */
export const LIMITES = Object.freeze({
  partes: 10_000,
  bytesParte: 128 * 1024 * 1024,
  bytesTotal: 512 * 1024 * 1024,
  profundidade: 64,
});

export const MENSAGENS = Object.freeze({
  naoDocx: 'Arquivo inválido: não é um documento do Word (.docx).',
  semCorpo: 'Arquivo inválido: o texto principal do documento do Word (.docx) está danificado.',
  partesDemais: 'Arquivo inválido: o pacote do documento tem partes demais para ser aberto.',
  grandeDemais: 'Arquivo inválido: o documento descompactado passa do tamanho que este programa consegue abrir.',
  aninhamento: 'Arquivo inválido: o documento tem elementos aninhados demais para ser aberto.',
});

/** A refusal of the DOCX reader; `message` is shown to the user unchanged. */
export class ErroDocx extends Error {
  constructor(code, message) {
    super(message);
    this.name = 'ErroDocx';
    this.code = code;
  }
}

/**
 * An opened package: JSZip plus the running count of unpacked bytes.
 * Errors of JSZip itself (not a ZIP, damaged entries) pass unchanged.
 */
export class Pacote {
  #zip;
  #limites;
  #total = 0;

  constructor(zip, limites) {
    this.#zip = zip;
    this.#limites = limites;
  }

  static async abrir(dados, limites = LIMITES) {
    const zip = await JSZip.loadAsync(dados);
    if (Object.keys(zip.files).length > limites.partes) throw new ErroDocx('limite', MENSAGENS.partesDemais);
    return new Pacote(zip, limites);
  }

  existe(caminho) {
    const f = this.#zip.file(caminho);
    return Boolean(f && !f.dir);
  }

  /** The part's bytes, or null when it is missing. */
  async bytes(caminho) {
    const arquivo = this.#zip.file(caminho);
    if (!arquivo || arquivo.dir) return null;
    const limite = Math.min(this.#limites.bytesParte, this.#limites.bytesTotal - this.#total);
    // The sizes in the ZIP directory can lie, so the unpacked bytes are counted as they come.
    const declarado = arquivo._data?.uncompressedSize;
    if (typeof declarado === 'number' && declarado > limite) throw new ErroDocx('limite', MENSAGENS.grandeDemais);
    const pedacos = [];
    let tamanho = 0;
    await new Promise((ok, falha) => {
      const fluxo = arquivo.internalStream('uint8array');
      fluxo.on('data', (pedaco) => {
        tamanho += pedaco.length;
        if (tamanho > limite) {
          fluxo.pause();
          falha(new ErroDocx('limite', MENSAGENS.grandeDemais));
          return;
        }
        pedacos.push(pedaco);
      });
      fluxo.on('error', falha);
      fluxo.on('end', ok);
      fluxo.resume();
    });
    this.#total += tamanho;
    const saida = new Uint8Array(tamanho);
    let pos = 0;
    for (const p of pedacos) { saida.set(p, pos); pos += p.length; }
    return saida;
  }

  /** The part as text (UTF-8, or UTF-16 with a byte-order mark), or null. */
  async texto(caminho) {
    const b = await this.bytes(caminho);
    if (b === null) return null;
    if (b[0] === 0xff && b[1] === 0xfe) return new TextDecoder('utf-16le').decode(b.subarray(2));
    if (b[0] === 0xfe && b[1] === 0xff) return new TextDecoder('utf-16be').decode(b.subarray(2));
    return new TextDecoder('utf-8').decode(b);
  }

  /** The part parsed as XML; null when missing or not well-formed. */
  async xml(caminho, Parser) {
    const t = await this.texto(caminho);
    return t === null ? null : analisarXml(t, Parser);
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
