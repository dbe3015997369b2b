// One page of the PDF writer: drawing operations in CSS pixels from the
// top-left corner, collected in five layers and turned into page content.
import { larguraTexto, textoPdf } from './winAnsi.js';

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

/** A number for page content: two decimals, never a negative zero. */
export function num(v) {
  const r = Math.round(v * 100) / 100;
  return r === 0 ? '0' : String(r);
}

function num3(v) {
  const r = Math.round(v * 1000) / 1000;
  return r === 0 ? '0' : String(r);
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

const CAMADA = Object.freeze({ fundo: 0, preenchimentos: 1, imagens: 2, texto: 3, linhas: 4 });

/**
 * One page being drawn. Coordinates and sizes are CSS pixels from the
 * top-left corner; colours are [r, g, b] from 0 to 255. Made by
 * `EscritorPdf.addPage`, which passes its side of the bargain as `doc`:
 * { cinza, recursoFonte(fonte) -> "F<n>", terminar(conteudo, links, [w, h]) }.
 * `fim()` finishes the page and adds it to the document.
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
    const corTexto = this.#cor(cor, false);
    if (corTexto !== e.cor) partes.push(e.cor = corTexto);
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
