// A compact PDF 1.4 writer for laid-out pages: fills, images, text runs in the
// twelve standard Type 1 fonts (WinAnsi, nothing embedded, so the text stays
// searchable), lines, dots and links. The file is assembled in memory and
// copied once into one byte array by `build`.
import pako from 'pako';
import { juntarBytes } from './bytes.js';
import { tabelaLarguras, textoPdf } from './winAnsi.js';
import { PaginaPdf, num } from './paginaPdf.js';

export { PaginaPdf } from './paginaPdf.js';
// The size text the export shows is the file services' one.
export { tamanhoArquivo } from './io.js';
export { paraWinAnsi, avisoWinAnsi, larguraTexto, textoPdf } from './winAnsi.js';

/** The standard fonts, in the order that fixes their resource names F1..F12. */
export const FONTES_PADRAO = Object.freeze([
  'Helvetica', 'Helvetica-Bold', 'Helvetica-Oblique', 'Helvetica-BoldOblique',
  'Times-Roman', 'Times-Bold', 'Times-Italic', 'Times-BoldItalic',
  'Courier', 'Courier-Bold', 'Courier-Oblique', 'Courier-BoldOblique',
]);

/** Deflate (zlib stream) of the bytes at the given level (6 when not given). */
export function comprimirFlate(bytes, nivel = 6) {
  return pako.deflate(bytes, { level: nivel });
}

function bytesLatin1(texto) {
  const bytes = new Uint8Array(texto.length);
  for (let i = 0; i < texto.length; i++) bytes[i] = texto.charCodeAt(i);
  return bytes;
}

// UTF-16BE with its byte-order mark, as a hexadecimal string.
function textoHex(texto) {
  let saida = '<FEFF';
  for (let i = 0; i < texto.length; i++) saida += texto.charCodeAt(i).toString(16).toUpperCase().padStart(4, '0');
  return saida + '>';
}

// Link addresses: printable ASCII stays, the rest is percent-encoded as in a
// URI component; then the literal-string escapes.
function enderecoPdf(endereco) {
  let saida = '';
  for (const ch of String(endereco ?? '')) {
    const c = ch.codePointAt(0);
    if (c >= 0x21 && c <= 0x7E) saida += ch;
    else {
      try { saida += encodeURIComponent(ch); } catch { saida += '%EF%BF%BD'; } // lone surrogate
    }
  }
  return `(${saida.replace(/[()\\]/g, (m) => '\\' + m)})`;
}

const ESPACOS_IMAGEM = Object.freeze(['DeviceRGB', 'DeviceGray']);
const FILTROS_IMAGEM = Object.freeze(['FlateDecode', 'DCTDecode']);

const tipoInterno = (v) => Object.prototype.toString.call(v);

// Image bytes as a Uint8Array: any ArrayBuffer (also from another window or
// worker) or view of one is taken as it is; anything else is refused.
function bytesImagem(dados, onde) {
  let bytes = null;
  if (dados instanceof Uint8Array) bytes = dados;
  else if (ArrayBuffer.isView(dados)) bytes = new Uint8Array(dados.buffer, dados.byteOffset, dados.byteLength);
  else if (tipoInterno(dados) === '[object ArrayBuffer]' || tipoInterno(dados) === '[object SharedArrayBuffer]') bytes = new Uint8Array(dados);
  if (!bytes) throw new TypeError(`${onde}: os dados precisam ser bytes (Uint8Array, ArrayBuffer ou outra visão de bytes)`);
  if (bytes.length === 0) throw new TypeError(`${onde}: os dados estão vazios`);
  return bytes;
}

function ladoImagem(v, onde, nome) {
  if (!Number.isInteger(v) || v < 1) throw new RangeError(`${onde}: ${nome} precisa ser um número inteiro de pixels maior que zero (recebeu ${String(v)})`);
  return v;
}

/** The checked image record of `addImage`; a clear error names what is wrong. */
function conferirImagem(imagem) {
  const onde = 'Imagem do PDF';
  if (imagem === null || typeof imagem !== 'object') throw new TypeError(`${onde}: faltam os dados da imagem`);
  if (!ESPACOS_IMAGEM.includes(imagem.espaco)) throw new RangeError(`${onde}: espaço de cor desconhecido: ${String(imagem.espaco).slice(0, 40)}`);
  if (!FILTROS_IMAGEM.includes(imagem.filtro)) throw new RangeError(`${onde}: filtro desconhecido: ${String(imagem.filtro).slice(0, 40)}`);
  const conferida = {
    width: ladoImagem(imagem.width, onde, 'a largura'),
    height: ladoImagem(imagem.height, onde, 'a altura'),
    espaco: imagem.espaco,
    filtro: imagem.filtro,
    dados: bytesImagem(imagem.dados, onde),
    mascara: null,
  };
  if (imagem.mascara != null) {
    const m = imagem.mascara;
    const ondeM = 'Máscara da imagem do PDF';
    if (typeof m !== 'object') throw new TypeError(`${ondeM}: faltam os dados da máscara`);
    conferida.mascara = {
      width: ladoImagem(m.width, ondeM, 'a largura'),
      height: ladoImagem(m.height, ondeM, 'a altura'),
      dados: bytesImagem(m.dados, ondeM),
    };
  }
  return conferida;
}

/**
 * Writes a PDF 1.4 document.
 * Options: `titulo`, `autor`, `criador` (default "Corvalindo Zevud"),
 * `idioma` (default "pt-BR"), `cinza` (colours in grey), `comprimir` (Flate
 * page contents; on unless exactly false).
 * Objects 1 to 4 are the catalog, page tree, information dictionary and the
 * resource dictionary all pages share; later objects are numbered as created.
 * Callers pass WinAnsi text (from `paraWinAnsi`), standard font names and
 * image data already encoded for its filter. What would make a file that
 * viewers refuse is the caller's error and throws instead: text not
 * converted, numbers that are not finite, page sides outside 3 to 14,400
 * points, positions beyond ±32,767 points, malformed image records.
 */
export class EscritorPdf {
  #opcoes;
  #objetos = [null, null, null, null, null]; // by object number; 0 unused
  #fontes = new Map(); // font name -> { recurso, numero }, in order of first use
  #imagens = []; // [name, object number]
  #kids = [];

  constructor(opcoes = {}) {
    this.#opcoes = {
      titulo: opcoes.titulo ?? '',
      autor: opcoes.autor ?? '',
      criador: opcoes.criador ?? 'Corvalindo Zevud',
      idioma: opcoes.idioma ?? 'pt-BR',
      cinza: Boolean(opcoes.cinza),
      comprimir: opcoes.comprimir !== false,
    };
  }

  /** Number of finished pages. */
  get paginas() {
    return this.#kids.length;
  }

  #novoObjeto(dicionario = null, fluxo = null) {
    this.#objetos.push({ dicionario, fluxo });
    return this.#objetos.length - 1;
  }

  /**
   * Adds an image: {width, height, espaco, filtro, dados, mascara?}; `dados`
   * may be a Uint8Array, an ArrayBuffer or any other view of bytes.
   * Returns its resource name, "Im1", "Im2", … in the order added.
   */
  addImage(dadaImagem) {
    const imagem = conferirImagem(dadaImagem);
    let smask = '';
    if (imagem.mascara) {
      const m = imagem.mascara;
      const numero = this.#novoObjeto(
        `<< /Type /XObject /Subtype /Image /Width ${m.width} /Height ${m.height} /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length ${m.dados.length} >>`,
        m.dados,
      );
      smask = ` /SMask ${numero} 0 R`;
    }
    const numero = this.#novoObjeto(
      `<< /Type /XObject /Subtype /Image /Width ${imagem.width} /Height ${imagem.height} /ColorSpace /${imagem.espaco} /BitsPerComponent 8 /Filter /${imagem.filtro}${smask} /Length ${imagem.dados.length} >>`,
      imagem.dados,
    );
    const nome = `Im${this.#imagens.length + 1}`;
    this.#imagens.push([nome, numero]);
    return nome;
  }

  /** Starts a page of the given size in CSS pixels; `fim()` adds it. */
  addPage(larguraPx, alturaPx) {
    return new PaginaPdf(larguraPx, alturaPx, {
      cinza: this.#opcoes.cinza,
      recursoFonte: (fonte) => this.#recursoFonte(fonte),
      imagemExiste: (nome) => this.#imagens.some(([n]) => n === nome),
      terminar: (conteudo, links, caixa) => this.#terminarPagina(conteudo, links, caixa),
    });
  }

  #recursoFonte(fonte) {
    let registro = this.#fontes.get(fonte);
    if (!registro) {
      const indice = FONTES_PADRAO.indexOf(fonte);
      if (indice < 0) throw new RangeError(`fonte fora das doze padrão: ${fonte}`);
      registro = { recurso: `F${indice + 1}`, numero: this.#novoObjeto() };
      this.#fontes.set(fonte, registro);
    }
    return registro.recurso;
  }

  #terminarPagina(conteudo, links, [largura, altura]) {
    let bytes = bytesLatin1(conteudo);
    let filtro = '';
    if (this.#opcoes.comprimir) {
      bytes = comprimirFlate(bytes, 6);
      filtro = ' /Filter /FlateDecode';
    }
    const numConteudo = this.#novoObjeto(`<< /Length ${bytes.length}${filtro} >>`, bytes);
    const anotacoes = links.map(([x1, y1, x2, y2, endereco]) => this.#novoObjeto(
      `<< /Type /Annot /Subtype /Link /Rect [${num(x1)} ${num(y1)} ${num(x2)} ${num(y2)}] /Border [0 0 0] /A << /S /URI /URI ${enderecoPdf(endereco)} >> >>`,
    ));
    const annots = anotacoes.length ? ` /Annots [${anotacoes.map((n) => `${n} 0 R`).join(' ')}]` : '';
    this.#kids.push(this.#novoObjeto(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${largura} ${altura}] /Resources 4 0 R /Contents ${numConteudo} 0 R${annots} >>`,
    ));
  }

  /** The whole file as bytes. */
  build() {
    const o = this.#opcoes;
    for (const [fonte, { numero }] of this.#fontes) {
      const tabela = tabelaLarguras(fonte);
      const larguras = tabela ? tabela.join(' ') : Array(224).fill(600).join(' ');
      this.#objetos[numero] = {
        dicionario: `<< /Type /Font /Subtype /Type1 /BaseFont /${fonte} /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 255 /Widths [${larguras}] >>`,
      };
    }
    let recursos = '<< /ProcSet [/PDF /Text /ImageB /ImageC]';
    if (this.#fontes.size) {
      recursos += ` /Font << ${[...this.#fontes.values()].map((f) => `/${f.recurso} ${f.numero} 0 R`).join(' ')} >>`;
    }
    if (this.#imagens.length) {
      recursos += ` /XObject << ${this.#imagens.map(([nome, n]) => `/${nome} ${n} 0 R`).join(' ')} >>`;
    }
    this.#objetos[4] = { dicionario: recursos + ' >>' };
    this.#objetos[2] = {
      dicionario: `<< /Type /Pages /Count ${this.#kids.length} /Kids [${this.#kids.map((n) => `${n} 0 R`).join(' ')}] >>`,
    };
    this.#objetos[1] = {
      dicionario: `<< /Type /Catalog /Pages 2 0 R /Lang ${textoPdf(o.idioma)} /ViewerPreferences << /DisplayDocTitle true >> >>`,
    };
    let info = '<<';
    if (o.titulo) info += ` /Title ${textoHex(o.titulo)}`;
    if (o.autor) info += ` /Author ${textoHex(o.autor)}`;
    info += ` /Creator ${textoHex(o.criador)} /Producer ${textoHex(o.criador)} /CreationDate (${dataPdf(new Date())}) >>`;
    this.#objetos[3] = { dicionario: info };
    return serializar(this.#objetos);
  }
}

function dataPdf(d) {
  const dois = (n) => String(n).padStart(2, '0');
  return `D:${String(d.getUTCFullYear()).padStart(4, '0')}${dois(d.getUTCMonth() + 1)}${dois(d.getUTCDate())}`
    + `${dois(d.getUTCHours())}${dois(d.getUTCMinutes())}${dois(d.getUTCSeconds())}Z`;
}

function serializar(objetos) {
  const partes = [];
  let deslocamento = 0;
  const juntar = (parte) => {
    const bytes = typeof parte === 'string' ? bytesLatin1(parte) : parte;
    partes.push(bytes);
    deslocamento += bytes.length;
  };
  juntar('%PDF-1.4\n');
  juntar(new Uint8Array([37, 226, 227, 207, 211, 10]));
  const posicoes = [];
  for (let n = 1; n < objetos.length; n++) {
    const { dicionario, fluxo } = objetos[n];
    posicoes.push(deslocamento);
    juntar(`${n} 0 obj\n${dicionario}\n`);
    if (fluxo) {
      juntar('stream\n');
      juntar(fluxo);
      juntar('\nendstream\n');
    }
    juntar('endobj\n');
  }
  const xref = deslocamento;
  let tabela = `xref\n0 ${objetos.length}\n0000000000 65535 f \n`;
  for (const p of posicoes) tabela += `${String(p).padStart(10, '0')} 00000 n \n`;
  juntar(tabela);
  const aleatorio = Math.floor(Math.random() * 4294967295).toString(16);
  const id = (aleatorio + xref.toString(16)).padStart(32, '0').toUpperCase();
  juntar(`trailer\n<< /Size ${objetos.length} /Root 1 0 R /Info 3 0 R /ID [<${id}> <${id}>] >>\nstartxref\n${xref}\n%%EOF\n`);

  return juntarBytes(partes);
}

