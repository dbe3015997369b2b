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

// Viewers refuse what lies outside the format's implementation limits: page
// sides from 3 to 14,400 points and numbers within ±32,767.
const LADO_MIN = 3;
const LADO_MAX = 14400;
const COORDENADA_MAX = 32767;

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

/** Throws unless `v` is a finite number: NaN or Infinity must never reach the file. */
export function exigirFinito(operacao, nome, v) {
  if (!Number.isFinite(v)) throw new RangeError(`${operacao}: ${nome} precisa ser um número finito (recebeu ${String(v)})`);
  return v;
}

function tamanhoPagina(larguraPx, alturaPx) {
  exigirFinito('addPage', 'largura', larguraPx);
  exigirFinito('addPage', 'altura', alturaPx);
  const [largura, altura] = tamanhoEmPontos(larguraPx, alturaPx);
  if (!(largura >= LADO_MIN && largura <= LADO_MAX && altura >= LADO_MIN && altura <= LADO_MAX)) {
    throw new RangeError(`addPage: página de ${largura} x ${altura} pt fora dos limites do PDF (de ${LADO_MIN} a ${LADO_MAX} pt por lado)`);
  }
  return [largura, altura];
}

function tamanhoEmPontos(larguraPx, alturaPx) {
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

// Link targets a viewer may open: web pages and e-mail, nothing that runs.
const ESQUEMAS_LINK = /^(https?|mailto):/i;

/**
 * One page being drawn. Coordinates and sizes are CSS pixels from the
 * top-left corner; colours are [r, g, b] from 0 to 255 (kept within that
 * range). Made by `EscritorPdf.addPage`, which passes its side of the
 * bargain as `doc`: { cinza, recursoFonte(fonte) -> "F<n>", imagemExiste(nome),
 * terminar(conteudo, links, [w, h]) }. `fim()` finishes the page and adds it
 * to the document.
 * A number that is not finite, or a position that lands beyond ±32,767
 * points, is the caller's error: the operation throws a RangeError and draws
 * nothing.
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

  // A number in points, checked against the format's limit.
  #pt(operacao, v) {
    if (!(Math.abs(v) <= COORDENADA_MAX)) {
      throw new RangeError(`${operacao}: posição ou medida fora do limite do PDF (±${COORDENADA_MAX} pt): ${v}`);
    }
    return num(v);
  }

  #x(operacao, x) { return this.#pt(operacao, x * this.#sx); }
  #y(operacao, y) { return this.#pt(operacao, this.#altura - y * this.#sy); }

  #exigirAberta() {
    if (this.#terminada) throw new Error('a página já foi terminada');
  }

  #finitos(operacao, valores) {
    for (const [nome, v] of Object.entries(valores)) exigirFinito(operacao, nome, v);
  }

  #cor(operacao, cor, traco) {
    const dada = cor ?? PRETO;
    const [r, g, b] = [0, 1, 2].map((i) => Math.min(255, Math.max(0, exigirFinito(operacao, `cor[${i}]`, dada[i]))));
    if (this.#doc.cinza) return `${num3((0.299 * r + 0.587 * g + 0.114 * b) / 255)} ${traco ? 'G' : 'g'}`;
    return `${num3(r / 255)} ${num3(g / 255)} ${num3(b / 255)} ${traco ? 'RG' : 'rg'}`;
  }

  #emitir(camada, item) {
    this.#exigirAberta();
    this.#camadas[camada].push(item);
  }

  /** A filled rectangle; nothing for a zero or negative size. */
  fill(x, y, largura, altura, cor) {
    const op = 'fill';
    this.#finitos(op, { x, y, largura, altura });
    if (largura <= 0 || altura <= 0) return;
    const s = SOBRA_PREENCHIMENTO;
    this.#emitir(CAMADA.preenchimentos, `${this.#cor(op, cor, false)}\n${this.#x(op, x - s)} ${this.#y(op, y + altura + s)} `
      + `${this.#pt(op, (largura + 2 * s) * this.#sx)} ${this.#pt(op, (altura + 2 * s) * this.#sy)} re f`);
  }

  /** A straight line; `tracejado` is an optional list of dash lengths (all zero: a solid line). */
  line(x1, y1, x2, y2, espessura, cor, tracejado) {
    const op = 'line';
    this.#finitos(op, { x1, y1, x2, y2 });
    if (espessura != null) exigirFinito(op, 'espessura', espessura);
    const tracos = tracejado ? [...tracejado].map((d, i) => exigirFinito(op, `tracejado[${i}]`, d)) : [];
    if (tracos.some((d) => d < 0)) throw new RangeError(`${op}: tracejado com comprimento negativo`);
    const partes = ['q'];
    if (tracos.some((d) => d > 0)) partes.push(`[${tracos.map((d) => this.#pt(op, d * this.#sx)).join(' ')}] 0 d`);
    partes.push(`${this.#pt(op, Math.max(0.1, espessura || 0) * this.#sx)} w`, this.#cor(op, cor, true),
      `${this.#x(op, x1)} ${this.#y(op, y1)} m ${this.#x(op, x2)} ${this.#y(op, y2)} l S`, 'Q');
    this.#emitir(CAMADA.linhas, partes.join('\n'));
  }

  /** A filled circle, or a ring when `vazado`. */
  dot(cx, cy, raio, cor, vazado) {
    const op = 'dot';
    this.#finitos(op, { cx, cy, raio });
    const x = cx * this.#sx;
    const y = this.#altura - cy * this.#sy;
    const rx = raio * this.#sx;
    const ry = raio * this.#sy;
    const kx = rx * KAPPA;
    const ky = ry * KAPPA;
    const p = (a, b) => `${this.#pt(op, a)} ${this.#pt(op, b)}`;
    const caminho = [
      `${p(x + rx, y)} m`,
      `${p(x + rx, y + ky)} ${p(x + kx, y + ry)} ${p(x, y + ry)} c`,
      `${p(x - kx, y + ry)} ${p(x - rx, y + ky)} ${p(x - rx, y)} c`,
      `${p(x - rx, y - ky)} ${p(x - kx, y - ry)} ${p(x, y - ry)} c`,
      `${p(x + kx, y - ry)} ${p(x + rx, y - ky)} ${p(x + rx, y)} c`,
    ].join('\n');
    if (vazado) {
      const espessura = Math.max(0.28 * raio, 0.6) * this.#sx;
      this.#emitir(CAMADA.linhas, `q\n${this.#pt(op, espessura)} w\n${this.#cor(op, cor, true)}\n${caminho}\nS\nQ`);
    } else {
      this.#emitir(CAMADA.linhas, `${this.#cor(op, cor, false)}\n${caminho}\nf`);
    }
  }

  /**
   * A run of WinAnsi text with its baseline at `linhaDeBase`, in a standard
   * font. With `largura`, the run is stretched or squeezed to that width when
   * its natural width differs by more than 0.4 %.
   */
  text(texto, x, linhaDeBase, tamanho, fonte, cor, largura) {
    const op = 'text';
    this.#finitos(op, { x, linhaDeBase, tamanho });
    if (largura != null) exigirFinito(op, 'largura', largura);
    if (texto == null || texto === '') return;
    if (typeof texto !== 'string') throw new TypeError(`${op}: o texto precisa ser uma cadeia de caracteres`);
    this.#exigirAberta();
    // Everything that can fail comes before the text state changes.
    const literal = textoPdf(texto);
    const corTexto = this.#cor(op, cor, false);
    const matriz = `1 0 0 1 ${this.#x(op, x)} ${this.#y(op, linhaDeBase)} Tm`;
    const tamanhoPt = tamanho * this.#sy;
    const tamanhoTexto = this.#pt(op, tamanhoPt);
    const recurso = this.#doc.recursoFonte(fonte);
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
    if (corTexto !== e.cor) partes.push(e.cor = corTexto);
    const tf = `/${recurso} ${tamanhoTexto} Tf`;
    if (tf !== e.fonte) partes.push(e.fonte = tf);
    const tz = num(escala * 100);
    if (tz !== e.escala) partes.push(`${e.escala = tz} Tz`);
    const tc = num3(espacamento);
    if (tc !== e.espacamento) partes.push(`${e.espacamento = tc} Tc`);
    partes.push(matriz, `${literal} Tj`);
    this.#camadas[CAMADA.texto].push(partes.join('\n'));
  }

  /** An image added with `addImage`, its top-left at (x, y); `fundo` puts it under the fills. */
  image(nome, x, y, largura, altura, fundo) {
    const op = 'image';
    this.#finitos(op, { x, y, largura, altura });
    if (!this.#doc.imagemExiste(nome)) throw new RangeError(`${op}: imagem desconhecida: ${String(nome).slice(0, 40)}`);
    this.#emitir(fundo ? CAMADA.fundo : CAMADA.imagens,
      `q\n${this.#pt(op, largura * this.#sx)} 0 0 ${this.#pt(op, altura * this.#sy)} ${this.#x(op, x)} ${this.#y(op, y + altura)} cm\n/${nome} Do\nQ`);
  }

  /**
   * A link annotation over the box, opening `endereco`. Only web (http,
   * https) and e-mail (mailto) addresses become links; any other address
   * (javascript:, file:, a relative one) leaves the box without a link.
   */
  link(x, y, largura, altura, endereco) {
    const op = 'link';
    this.#finitos(op, { x, y, largura, altura });
    this.#exigirAberta();
    const alvo = String(endereco ?? '').trim();
    if (!ESQUEMAS_LINK.test(alvo)) return;
    const caixa = [x * this.#sx, this.#altura - (y + altura) * this.#sy, (x + largura) * this.#sx, this.#altura - y * this.#sy];
    for (const v of caixa) this.#pt(op, v);
    this.#links.push([...caixa, alvo]);
  }

  /** Finishes the page and adds it to the document. */
  fim() {
    this.#exigirAberta();
    this.#terminada = true;
    const [fundo, preenchimentos, imagens, texto, linhas] = this.#camadas.map((c) => c.join('\n'));
    let conteudo = `${fundo}\n${preenchimentos}\n${imagens}\n`;
    if (texto) conteudo += `BT\n${texto}\nET\n`;
    conteudo += `${linhas}\n`;
    this.#doc.terminar(conteudo, this.#links, [this.#largura, this.#altura]);
  }
}
