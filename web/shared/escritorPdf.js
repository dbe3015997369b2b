// A compact PDF 1.4 writer for laid-out pages: fills, images, text runs in the
// twelve standard Type 1 fonts (WinAnsi, nothing embedded, so the text stays
// searchable), lines, dots and links. The file is assembled in memory and
// copied once into one byte array by `build`.
import pako from 'pako';
import { larguraTexto, tabelaLarguras, textoPdf } from './winAnsi.js';

export { paraWinAnsi, avisoWinAnsi, larguraTexto, textoPdf } from './winAnsi.js';

/** The standard fonts, in the order that fixes their resource names F1..F12. */
export const FONTES_PADRAO = Object.freeze([
  'Helvetica', 'Helvetica-Bold', 'Helvetica-Oblique', 'Helvetica-BoldOblique',
  'Times-Roman', 'Times-Bold', 'Times-Italic', 'Times-BoldItalic',
  'Courier', 'Courier-Bold', 'Courier-Oblique', 'Courier-BoldOblique',
]);

// Paper sizes in points (portrait) that a page snaps to when both sides are
// within TOLERANCIA_PAPEL of them, in either orientation.
const PAPEIS = Object.freeze([
  [595.276, 841.89], // A4
  [612, 792], // Letter
  [612, 1008], // Legal
  [841.89, 1190.55], // A3
  [419.53, 595.276], // A5
  [792, 1224], // Tabloid
]);
const TOLERANCIA_PAPEL = 1;
const PT_POR_PX = 0.75;

// Text fitting: inside this ratio band the run is written as it is; outside
// it the horizontal scaling takes up to this range and letter spacing the rest.
const AJUSTE = Object.freeze({ folgaMin: 0.996, folgaMax: 1.004, escalaMin: 0.8, escalaMax: 1.25, espacamentoMax: 0.6 });
const SOBRA_PREENCHIMENTO = 0.3; // px added on every side so neighbouring fills meet
const KAPPA = 0.5523; // control-point factor of a circle drawn with four Béziers
const PRETO = Object.freeze([0, 0, 0]);

/** Deflate (zlib stream) of the bytes at the given level (6 when not given). */
export function comprimirFlate(bytes, nivel = 6) {
  return pako.deflate(bytes, { level: nivel });
}

/**
 * A file size for people: "<n> KB" below 1 MiB (at least 1), else "<n,n> MB".
 * @param {number} bytes
 * @returns {string}
 */
export function tamanhoArquivo(bytes) {
  if (bytes < 1048576) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  return `${(bytes / 1048576).toFixed(1).replace('.', ',')} MB`;
}

// Numbers in page content: two decimals, no negative zero.
function num(v) {
  const r = Math.round(v * 100) / 100;
  return r === 0 ? '0' : String(r);
}

function num3(v) {
  const r = Math.round(v * 1000) / 1000;
  return r === 0 ? '0' : String(r);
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

function tamanhoPagina(larguraPx, alturaPx) {
  const largura = larguraPx * PT_POR_PX;
  const altura = alturaPx * PT_POR_PX;
  const perto = (a, b) => Math.abs(a - b) <= TOLERANCIA_PAPEL;
  for (const [l, a] of PAPEIS) {
    if (perto(largura, l) && perto(altura, a)) return [l, a];
    if (perto(largura, a) && perto(altura, l)) return [a, l];
  }
  return [Math.round(largura * 100) / 100, Math.round(altura * 100) / 100];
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

/**
 * Writes a PDF 1.4 document.
 * Options: `titulo`, `autor`, `criador` (default "Corvalindo Zevud"),
 * `idioma` (default "pt-BR"), `cinza` (colours in grey), `comprimir` (Flate
 * page contents; on unless exactly false).
 * Objects 1 to 4 are the catalog, page tree, information dictionary and the
 * resource dictionary all pages share; later objects are numbered as created.
 * The writer trusts its input: WinAnsi text (from `paraWinAnsi`), standard
 * font names, image data already encoded for its filter.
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
   * Adds an image: {width, height, espaco, filtro, dados, mascara?}.
   * Returns its resource name, "Im1", "Im2", … in the order added.
   */
  addImage(imagem) {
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

  const arquivo = new Uint8Array(deslocamento);
  let pos = 0;
  for (const p of partes) {
    arquivo.set(p, pos);
    pos += p.length;
  }
  return arquivo;
}

const CAMADA = Object.freeze({ fundo: 0, preenchimentos: 1, imagens: 2, texto: 3, linhas: 4 });

/**
 * One page being drawn. Coordinates and sizes are CSS pixels from the
 * top-left corner; colours are [r, g, b] from 0 to 255. Made by
 * `EscritorPdf.addPage`; `fim()` finishes it and adds it to the document.
 */
export class PaginaPdf {
  #doc;
  #largura;
  #altura;
  #sx;
  #sy;
  #camadas = [[], [], [], [], []];
  #links = [];
  #estado = { cor: null, fonte: null, escala: '100', espacamento: '0' };
  #terminada = false;

  constructor(larguraPx, alturaPx, doc) {
    this.#doc = doc;
    [this.#largura, this.#altura] = tamanhoPagina(larguraPx, alturaPx);
    this.#sx = this.#largura / larguraPx;
    this.#sy = this.#altura / alturaPx;
  }

  /** Page size in points: [width, height]. */
  get tamanho() {
    return [this.#largura, this.#altura];
  }

  #x(x) { return num(x * this.#sx); }
  #y(y) { return num(this.#altura - y * this.#sy); }

  #cor(cor, traco) {
    const [r, g, b] = cor ?? PRETO;
    if (this.#doc.cinza) return `${num3((0.299 * r + 0.587 * g + 0.114 * b) / 255)} ${traco ? 'G' : 'g'}`;
    return `${num3(r / 255)} ${num3(g / 255)} ${num3(b / 255)} ${traco ? 'RG' : 'rg'}`;
  }

  #emitir(camada, item) {
    if (this.#terminada) throw new Error('a página já foi terminada');
    this.#camadas[camada].push(item);
  }

  /** A filled rectangle; nothing for a zero or negative size. */
  fill(x, y, largura, altura, cor) {
    if (!(largura > 0) || !(altura > 0)) return;
    const s = SOBRA_PREENCHIMENTO;
    this.#emitir(CAMADA.preenchimentos, `${this.#cor(cor, false)}\n${this.#x(x - s)} ${this.#y(y + altura + s)} `
      + `${num((largura + 2 * s) * this.#sx)} ${num((altura + 2 * s) * this.#sy)} re f`);
  }

  /** A straight line; `tracejado` is an optional list of dash lengths. */
  line(x1, y1, x2, y2, espessura, cor, tracejado) {
    const partes = ['q'];
    if (tracejado && tracejado.length) partes.push(`[${tracejado.map((d) => num(d * this.#sx)).join(' ')}] 0 d`);
    partes.push(`${num(Math.max(0.1, espessura || 0) * this.#sx)} w`, this.#cor(cor, true),
      `${this.#x(x1)} ${this.#y(y1)} m ${this.#x(x2)} ${this.#y(y2)} l S`, 'Q');
    this.#emitir(CAMADA.linhas, partes.join('\n'));
  }

  /** A filled circle, or a ring when `vazado`. */
  dot(cx, cy, raio, cor, vazado) {
    const x = cx * this.#sx;
    const y = this.#altura - cy * this.#sy;
    const rx = raio * this.#sx;
    const ry = raio * this.#sy;
    const kx = rx * KAPPA;
    const ky = ry * KAPPA;
    const p = (a, b) => `${num(a)} ${num(b)}`;
    const caminho = [
      `${p(x + rx, y)} m`,
      `${p(x + rx, y + ky)} ${p(x + kx, y + ry)} ${p(x, y + ry)} c`,
      `${p(x - kx, y + ry)} ${p(x - rx, y + ky)} ${p(x - rx, y)} c`,
      `${p(x - rx, y - ky)} ${p(x - kx, y - ry)} ${p(x, y - ry)} c`,
      `${p(x + kx, y - ry)} ${p(x + rx, y - ky)} ${p(x + rx, y)} c`,
    ].join('\n');
    if (vazado) {
      const espessura = Math.max(0.28 * raio, 0.6) * this.#sx;
      this.#emitir(CAMADA.linhas, `q\n${num(espessura)} w\n${this.#cor(cor, true)}\n${caminho}\nS\nQ`);
    } else {
      this.#emitir(CAMADA.linhas, `${this.#cor(cor, false)}\n${caminho}\nf`);
    }
  }

  /**
   * A run of WinAnsi text with its baseline at `linhaDeBase`, in a standard
   * font. With `largura`, the run is stretched or squeezed to that width when
   * its natural width differs by more than 0.4 %.
   */
  text(texto, x, linhaDeBase, tamanho, fonte, cor, largura) {
    if (!texto) return;
    if (this.#terminada) throw new Error('a página já foi terminada');
    const recurso = this.#doc.recursoFonte(fonte);
    const tamanhoPt = tamanho * this.#sy;
    const semEspacos = texto.replace(/ +$/, '');
    const natural = larguraTexto(semEspacos, fonte) * tamanhoPt / 1000;
    const desejada = (largura || 0) * this.#sx;
    let escala = 1;
    let espacamento = 0;
    const razao = natural > 0 ? desejada / natural : 0;
    if (natural > 0 && desejada > 0 && (razao < AJUSTE.folgaMin || razao > AJUSTE.folgaMax)) {
      escala = Math.min(AJUSTE.escalaMax, Math.max(AJUSTE.escalaMin, razao));
      const limite = AJUSTE.espacamentoMax * tamanhoPt;
      espacamento = (desejada / escala - natural) / Math.max(1, semEspacos.length);
      espacamento = Math.min(limite, Math.max(-limite, espacamento));
    }
    const e = this.#estado;
    const partes = [];
    const cor2 = this.#cor(cor, false);
    if (cor2 !== e.cor) partes.push(e.cor = cor2);
    const tf = `/${recurso} ${num(tamanhoPt)} Tf`;
    if (tf !== e.fonte) partes.push(e.fonte = tf);
    const tz = num(escala * 100);
    if (tz !== e.escala) partes.push(`${e.escala = tz} Tz`);
    const tc = num3(espacamento);
    if (tc !== e.espacamento) partes.push(`${e.espacamento = tc} Tc`);
    partes.push(`1 0 0 1 ${this.#x(x)} ${this.#y(linhaDeBase)} Tm`, `${textoPdf(texto)} Tj`);
    this.#camadas[CAMADA.texto].push(partes.join('\n'));
  }

  /** An image added with `addImage`, its top-left at (x, y); `fundo` puts it under the fills. */
  image(nome, x, y, largura, altura, fundo) {
    this.#emitir(fundo ? CAMADA.fundo : CAMADA.imagens,
      `q\n${num(largura * this.#sx)} 0 0 ${num(altura * this.#sy)} ${this.#x(x)} ${this.#y(y + altura)} cm\n/${nome} Do\nQ`);
  }

  /** A link annotation over the box, opening `endereco`. */
  link(x, y, largura, altura, endereco) {
    if (this.#terminada) throw new Error('a página já foi terminada');
    this.#links.push([x * this.#sx, this.#altura - (y + altura) * this.#sy,
      (x + largura) * this.#sx, this.#altura - y * this.#sy, endereco]);
  }

  /** Finishes the page and adds it to the document. */
  fim() {
    if (this.#terminada) throw new Error('a página já foi terminada');
    this.#terminada = true;
    const [fundo, preenchimentos, imagens, texto, linhas] = this.#camadas.map((c) => c.join('\n'));
    let conteudo = `${fundo}\n${preenchimentos}\n${imagens}\n`;
    if (texto) conteudo += `BT\n${texto}\nET\n`;
    conteudo += `${linhas}\n`;
    this.#doc.terminar(conteudo, this.#links, [this.#largura, this.#altura]);
  }
}
