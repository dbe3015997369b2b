// The find bar: reads every page's text once per document, finds the query
// without regard to accents, case or the kind of space, and highlights each
// match on its page with empty boxes placed at scale 1 and scaled with the
// viewer's zoom.

/**
 * Pages whose text is asked for ahead of the one being searched: enough
 * that the library's worker always has the next page at hand while the
 * page takes the last one apart.
 */
const PAGINAS_ADIANTE = 8;

/** At most this many matches per page. */
export const MAX_ACHADOS_PAGINA = 5000;

export const TEXTOS_BUSCA = Object.freeze({
  dica: 'Buscar no PDF',
  semTexto: 'Sem texto',
  dicaSemTexto: 'Este PDF parece uma digitalização (imagem): não há texto para buscar.',
  nada: 'Nada achado',
});

const MARCAS = /[\u0300-\u036f]/u;
const ESPACO = /\s/u;

// The ASCII characters as searched (lower case, any whitespace a space): the
// bulk of most texts, and none of them decomposes.
const ASCII = new Uint16Array(128);
for (let c = 0; c < 128; c++) ASCII[c] = c >= 65 && c <= 90 ? c + 32 : (c >= 9 && c <= 13) || c === 32 ? 32 : c;

/** What each other character becomes, once worked out (up to MAX_OUTROS, then forgotten at once). */
const OUTROS = new Map();
const MAX_OUTROS = 10000;

/**
 * The text as searched: each character decomposed, its accents dropped,
 * lower-cased, any whitespace one space (runs kept). `mapa[i]` is the index
 * in `texto` of the character `norm[i]` came from.
 * @returns {{norm: string, mapa: Int32Array}}
 */
export function normalizarBusca(texto) {
  const s = String(texto);
  // Most characters give one: the arrays grow only past that.
  let codigos = new Uint16Array(s.length + 16);
  let mapa = new Int32Array(s.length + 16);
  let n = 0;
  for (let i = 0; i < s.length;) {
    const c = s.charCodeAt(i);
    if (c < 128) {
      codigos[n] = ASCII[c];
      mapa[n++] = i++;
      continue;
    }
    const ponto = s.codePointAt(i);
    let saida = OUTROS.get(ponto);
    if (saida === undefined) {
      saida = '';
      for (const d of String.fromCodePoint(ponto).normalize('NFD')) {
        if (!MARCAS.test(d)) saida += ESPACO.test(d) ? ' ' : d.toLowerCase();
      }
      if (OUTROS.size >= MAX_OUTROS) OUTROS.clear();
      OUTROS.set(ponto, saida);
    }
    if (n + saida.length > codigos.length) {
      const maiores = [new Uint16Array(2 * codigos.length), new Int32Array(2 * mapa.length)];
      maiores[0].set(codigos);
      maiores[1].set(mapa);
      [codigos, mapa] = maiores;
    }
    for (let k = 0; k < saida.length; k++) {
      codigos[n] = saida.charCodeAt(k);
      mapa[n++] = i;
    }
    i += ponto > 0xffff ? 2 : 1;
  }
  let norm = '';
  // Chunks keep String.fromCharCode below the engine's argument limit.
  for (let k = 0; k < n; k += 8192) norm += String.fromCharCode.apply(null, codigos.subarray(k, Math.min(n, k + 8192)));
  return { norm, mapa: mapa.slice(0, n) };
}

/** The query as searched: normalised, trimmed, runs of spaces merged. */
export function normalizarConsulta(consulta) {
  return normalizarBusca(String(consulta ?? '').trim()).norm.replace(/ +/g, ' ');
}

/** Start indexes of the query in a normalised text, without overlaps, at most 5000. */
export function acharOcorrencias(norm, consulta) {
  const q = normalizarConsulta(consulta);
  const inicios = [];
  if (!q) return inicios;
  let k = norm.indexOf(q);
  while (k >= 0 && inicios.length < MAX_ACHADOS_PAGINA) {
    inicios.push(k);
    k = norm.indexOf(q, k + q.length);
  }
  return inicios;
}

/** One page's text from the rendering library's text content (pieces without text skipped). */
export function textoDaPagina(conteudo, vp) {
  let texto = '';
  const itens = [];
  for (const item of conteudo?.items ?? []) {
    if (typeof item?.str !== 'string') continue;
    if (item.str === '') {
      // The library closes a line whose text it already gave with an empty
      // piece: the line still ends there, so the next one does not run into it.
      if (item.hasEOL && texto !== '' && !ESPACO.test(texto.at(-1))) texto += ' ';
      continue;
    }
    const t = Array.isArray(item.transform) ? item.transform : [1, 0, 0, 1, 0, 0];
    const altura2 = Math.hypot(t[2], t[3]);
    const familia = familiaMedida(conteudo.styles?.[item.fontName]?.fontFamily);
    const ini = texto.length;
    texto += item.str;
    itens.push({
      ini,
      fim: texto.length,
      x: finito(t[4]),
      y: finito(t[5]),
      w: finito(item.width),
      h: finito(item.height) || finito(altura2),
      fonte: `${Math.max(1, finito(altura2))}px ${familia}`,
      txt: item.str,
      dir: direcoes(t),
    });
    if (item.hasEOL) texto += ' ';
  }
  return { texto, ...normalizarBusca(texto), itens, vp };
}

// The generic families the library names are measured in the metric-compatible faces the page ships
// (Arial, Times New Roman and Courier New map to their Liberation faces), so the widths follow the PDF's.
const METRICAS = { 'sans-serif': 'Arial, sans-serif', serif: '"Times New Roman", serif', monospace: '"Courier New", monospace' };

function familiaMedida(familia) {
  const nome = typeof familia === 'string' && familia.trim() ? familia.trim() : 'sans-serif';
  return METRICAS[nome] ?? nome;
}

function finito(n) {
  return Number.isFinite(n) ? n : 0;
}

const unitario = (x, y, padrao) => {
  const n = Math.hypot(x, y);
  return Number.isFinite(n) && n > 0 ? [x / n, y / n] : padrao;
};

/**
 * The directions of a piece drawn with transform `t` (PDF space): along its
 * text and from its baseline up, each of length 1. Text drawn turned (any
 * angle, any page rotation) runs along the first.
 */
function direcoes(t) {
  const [ux, uy] = unitario(finito(t[0]), finito(t[1]), [1, 0]);
  const [vx, vy] = unitario(finito(t[2]), finito(t[3]), [-uy, ux]);
  return [ux, uy, vx, vy];
}

const PAGINA_VAZIA = Object.freeze({ texto: '', norm: '', mapa: new Int32Array(0), itens: [], vp: null });

/**
 * The rectangles (page pixels at scale 1) of the page-text range a..b (both
 * included), one per piece it touches. A box whose sides follow the page's
 * is [left, top, width, height]; the box of a piece drawn at another angle
 * is [left, top, width, height, angle]: its corner at the start of the
 * text's top side, its length along the text, its height across it, turned
 * by `angle` degrees (clockwise, about that corner).
 * `medir(fonte, texto)` answers a text's width in that font.
 */
export function retangulosDoTrecho(pagina, a, b, medir) {
  const rects = [];
  if (!pagina.vp) return rects;
  for (const it of pagina.itens) {
    if (it.fim <= a || it.ini > b || it.ini === it.fim) continue;
    const s = Math.max(a, it.ini) - it.ini;
    const e = Math.min(b + 1, it.fim) - it.ini;
    // The whole piece's width is measured once per page text.
    it.largura ??= medir(it.fonte, it.txt) || 1;
    const total = it.largura;
    const r = caixaGirada(pagina.vp, it, it.w * (medir(it.fonte, it.txt.slice(0, s)) / total), it.w * (medir(it.fonte, it.txt.slice(0, e)) / total));
    if (r) rects.push(r);
  }
  return rects;
}

/** Turns closer than this to a quarter turn (in quarter turns) give a box with the page's sides. */
const TOLERANCIA_GIRO = 0.005;

// The box of a piece from `s1` to `s2` along its text, 0.22 of its height
// below the baseline to 0.82 above, in the viewport's pixels.
function caixaGirada(vp, it, s1, s2) {
  const [ux, uy, vx, vy] = it.dir ?? [1, 0, 0, 1];
  const ponto = (s, t) => vp.convertToViewportPoint(it.x + s * ux + t * vx, it.y + s * uy + t * vy);
  const baixo = -0.22 * it.h;
  const alto = 0.82 * it.h;
  const [A, B, D] = [ponto(s1, alto), ponto(s2, alto), ponto(s1, baixo)];
  const C = [B[0] + D[0] - A[0], B[1] + D[1] - A[1]];
  if (![...A, ...B, ...C, ...D].every(Number.isFinite)) return null;
  const xs = [A[0], B[0], C[0], D[0]];
  const ys = [A[1], B[1], C[1], D[1]];
  const ao = Math.atan2(B[1] - A[1], B[0] - A[0]);
  const quartos = ao / (Math.PI / 2);
  const comprimento = Math.hypot(B[0] - A[0], B[1] - A[1]);
  if (comprimento === 0 || Math.abs(quartos - Math.round(quartos)) < TOLERANCIA_GIRO) {
    const [x0, y0] = [Math.min(...xs), Math.min(...ys)];
    return [x0, y0, Math.max(...xs) - x0, Math.max(...ys) - y0];
  }
  // Turned by `angulo`, the box's height runs a quarter turn clockwise from
  // its length: from the top side's corner, or from the bottom side's when
  // the text is drawn mirrored.
  const angulo = (ao * 180) / Math.PI;
  const horario = (B[0] - A[0]) * (D[1] - A[1]) - (B[1] - A[1]) * (D[0] - A[0]) > 0;
  const [ox, oy] = horario ? A : D;
  return [ox, oy, comprimento, Math.hypot(D[0] - A[0], D[1] - A[1]), angulo];
}

/** The box [left, top, right, bottom] holding a rectangle of `retangulosDoTrecho`. */
export function limitesRetangulo([x, y, w, h, angulo = 0]) {
  if (!angulo) return [x, y, x + w, y + h];
  const r = (angulo * Math.PI) / 180;
  const [cx, cy, sx, sy] = [Math.cos(r), Math.sin(r), -Math.sin(r), Math.cos(r)];
  const xs = [x, x + w * cx, x + h * sx, x + w * cx + h * sx];
  const ys = [y, y + w * cy, y + h * sy, y + w * cy + h * sy];
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
}

const CSS_BUSCA = `
.busca-pdf { position: absolute; top: 8px; right: 22px; z-index: 30; display: none; align-items: center; gap: 4px;
  padding: 4px 6px; background: #fff; border: 1px solid #c8c8c8; border-radius: 6px; box-shadow: 0 2px 10px rgba(0,0,0,.18); }
.busca-pdf.aberta { display: flex; }
.busca-pdf input { width: 210px; }
.busca-pdf .busca-cont { min-width: 72px; color: #666; font-size: 12px; text-align: center; }
.busca-pdf button { border: 0; background: transparent; cursor: pointer; padding: 2px 6px; border-radius: 4px; }
.busca-pdf button:hover { background: #eee; }
.achados { position: absolute; left: 0; top: 0; transform-origin: 0 0; pointer-events: none; z-index: 3; }
.achados .a { position: absolute; transform-origin: 0 0; background: rgba(255,226,0,.5); mix-blend-mode: multiply; border-radius: 2px; }
.achados .a.ativo { background: rgba(255,140,0,.6); }
.escuro .achados .a { mix-blend-mode: normal; background: rgba(255,226,0,.35); }
.escuro .achados .a.ativo { background: rgba(255,140,0,.55); }
`;

/** Adds a style element with `id` to the document once. */
export function instalarEstilo(doc, id, css) {
  if (doc.getElementById(id)) return;
  const estilo = doc.createElement('style');
  estilo.id = id;
  estilo.textContent = css;
  doc.head.append(estilo);
}

/** Widths kept between searches, so a query searched again measures nothing twice. */
const MAX_MEDIDAS = 100000;

/** Text widths through one canvas, per font, remembered (up to MAX_MEDIDAS, then forgotten at once). */
function medidorCanvas(doc) {
  const ctx = doc.createElement('canvas').getContext('2d');
  const medidas = new Map();
  return (fonte, texto) => {
    if (!ctx || !texto) return 0;
    const chave = `${fonte}\u0000${texto}`;
    const guardada = medidas.get(chave);
    if (guardada !== undefined) return guardada;
    if (ctx.font !== fonte) ctx.font = fonte;
    const bruta = ctx.measureText(texto).width;
    const w = Number.isFinite(bruta) ? bruta : 0;
    if (medidas.size >= MAX_MEDIDAS) medidas.clear();
    medidas.set(chave, w);
    return w;
  };
}

export class BuscaPdf {
  /**
   * @param {import('./visualizador.js').VisualizadorPdf} visualizador
   * @param {HTMLElement} centro the document area's container (the bar is placed in it)
   */
  constructor(visualizador, centro) {
    this.v = visualizador;
    const doc = centro.ownerDocument;
    instalarEstilo(doc, 'busca-css', CSS_BUSCA);
    this.medir = medidorCanvas(doc);
    this.barra = doc.createElement('div');
    this.barra.className = 'busca-pdf';
    this.barra.setAttribute('role', 'search');
    this.campo = Object.assign(doc.createElement('input'), { type: 'text', placeholder: TEXTOS_BUSCA.dica, spellcheck: false });
    this.campo.setAttribute('aria-label', TEXTOS_BUSCA.dica);
    this.contador = Object.assign(doc.createElement('span'), { className: 'busca-cont' });
    this.contador.setAttribute('aria-live', 'polite');
    const botao = (texto, titulo, fn) => {
      const b = Object.assign(doc.createElement('button'), { type: 'button', textContent: texto, title: titulo });
      b.setAttribute('aria-label', titulo);
      b.addEventListener('click', fn);
      return b;
    };
    this.barra.append(
      this.campo,
      this.contador,
      botao('▲', 'Anterior (Shift+Enter)', () => this.mover(-1)),
      botao('▼', 'Próximo (Enter)', () => this.mover(1)),
      botao('✕', 'Fechar (Esc)', () => this.fechar()),
    );
    centro.append(this.barra);
    // The bar sits over the document, below the document tabs: its top follows
    // the document area's, which moves when the tab strip shows or grows.
    const area = visualizador.rolagem;
    this.acertarTopo = () => {
      if (area?.offsetParent === centro) this.barra.style.top = `${area.offsetTop + 8}px`;
    };
    const Observador = doc.defaultView?.ResizeObserver;
    if (Observador && area) new Observador(this.acertarTopo).observe(area);
    this.campo.addEventListener('input', () => { this.buscar(); });
    this.campo.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault();
        this.mover(e.shiftKey ? -1 : 1);
      } else if (e.key === 'Escape') {
        e.preventDefault();
        this.fechar();
      }
    });

    this.achados = [];
    this.ativo = -1;
    this.consultaAtual = '';
    this.docTextos = null;
    this.textos = null;
    this.leitura = null;
    this.comRealce = new Set();
    // The highlight elements of each match, while drawn.
    this.elementos = [];
    visualizador.on('zoom', () => this.escalar());
    visualizador.on('layout', () => this.escalar());
  }

  get visivel() {
    return this.barra.classList.contains('aberta');
  }

  get quantos() {
    return this.achados.length;
  }

  abrir() {
    if (!this.v.aberto) return;
    this.acertarTopo();
    this.barra.classList.add('aberta');
    this.campo.focus();
    this.campo.select();
    if (this.campo.value !== '') {
      this.buscar();
      return;
    }
    // The page texts are read while the query is typed: its count then runs over what is already read.
    const doc = this.v.doc;
    this.ler().then(() => {
      if (this.docTextos === doc && !normalizarConsulta(this.campo.value) && this.contador.textContent.startsWith('Lendo')) this.#contar('');
    });
  }

  fechar() {
    this.barra.classList.remove('aberta');
    this.limparRealce();
  }

  reiniciar() {
    this.docTextos = null;
    this.textos = null;
    this.leitura = null;
    this.lidas = null;
    this.esperas = null;
    this.achados = [];
    this.ativo = -1;
    this.#contar('');
    this.limparRealce();
  }

  #contar(texto, dica = '') {
    this.contador.textContent = texto;
    if (dica) this.contador.title = dica;
    else this.contador.removeAttribute('title');
  }

  /** The page texts of the viewer's document, read once (concurrent callers share the reading); null when the document changed. */
  ler() {
    const doc = this.v.doc;
    if (this.docTextos !== doc) {
      this.reiniciar();
      this.docTextos = doc;
    }
    if (!doc) return Promise.resolve(null);
    if (this.textos) return Promise.resolve(this.textos);
    if (!this.leitura) {
      this.lidas = [];
      this.esperas = new Map();
      this.leitura = this.#lerTudo(doc).then((textos) => {
        if (this.docTextos === doc) {
          this.leitura = null;
          this.textos = textos;
        }
        return textos;
      });
    }
    return this.leitura;
  }

  /** Page n's text once it is read (pages are read in order), or null when the document changed. */
  #paginaLida(doc, n) {
    if (this.docTextos !== doc || !this.esperas) return Promise.resolve(this.textos?.[n - 1] ?? null);
    const pronta = this.textos?.[n - 1] ?? this.lidas?.[n - 1];
    if (pronta) return Promise.resolve(pronta);
    return new Promise((ok) => {
      if (!this.esperas.has(n)) this.esperas.set(n, []);
      this.esperas.get(n).push(ok);
    });
  }

  async #lerTudo(doc) {
    const total = this.v.total;
    const textos = new Array(total);
    const lidas = this.lidas;
    const esperas = this.esperas;
    const avisar = (n, texto) => {
      for (const ok of esperas.get(n) ?? []) ok(texto);
      esperas.delete(n);
    };
    const mudou = () => this.v.doc !== doc || this.docTextos !== doc;
    // A few pages are asked for ahead while one is taken apart: the library's worker is never idle.
    const pedir = (n) => {
      const p = doc.getPage(n).then((pagina) => Promise.all([pagina.getTextContent(), pagina.getViewport({ scale: 1 })]));
      p.catch(() => {});
      return p;
    };
    const pedidos = new Map();
    for (let n = 1; n <= Math.min(total, PAGINAS_ADIANTE); n++) pedidos.set(n, pedir(n));
    for (let n = 1; n <= total; n++) {
      // The counter is the search's once it shows a match.
      if (!this.achados.length) this.#contar(`Lendo ${n}/${total}`);
      const atual = pedidos.get(n);
      pedidos.delete(n);
      if (n + PAGINAS_ADIANTE <= total) pedidos.set(n + PAGINAS_ADIANTE, pedir(n + PAGINAS_ADIANTE));
      let lida = null;
      try {
        lida = await atual;
      } catch {
        // A page whose text can't be read counts as a page without text; the rest stays searchable.
      }
      if (mudou()) {
        for (const k of [...esperas.keys()]) avisar(k, null);
        return null;
      }
      textos[n - 1] = lida ? textoDaPagina(lida[0], lida[1]) : PAGINA_VAZIA;
      lidas[n - 1] = textos[n - 1];
      avisar(n, textos[n - 1]);
    }
    return textos;
  }

  /** The matches of the query on one page text (page number `n`). */
  #achadosDaPagina(pagina, n, consulta, q) {
    const achados = [];
    for (const k of acharOcorrencias(pagina.norm, consulta)) {
      const fimNorm = Math.min(k + q.length - 1, pagina.mapa.length - 1);
      const rects = retangulosDoTrecho(pagina, pagina.mapa[k], pagina.mapa[fimNorm], this.medir);
      if (rects.length) achados.push({ pagina: n, rects });
    }
    return achados;
  }

  /**
   * Searches the field's query (run on every change of the field). Pages
   * are searched in order as their text comes in: the first match is shown
   * as soon as it is found, the others join the count while the rest is
   * read ("1 de 4…" until the last page is searched).
   */
  async buscar() {
    const consulta = this.campo.value;
    this.consultaAtual = consulta;
    this.limparRealce();
    this.achados = [];
    this.ativo = -1;
    const q = normalizarConsulta(consulta);
    if (!q) {
      this.#contar('');
      return;
    }
    const leitura = this.ler();
    const doc = this.docTextos;
    if (!doc) return;
    const total = this.v.total;
    const achados = [];
    let mostrados = 0;
    const atual = () => this.consultaAtual === consulta && this.docTextos === doc;
    for (let n = 1; n <= total; n++) {
      const pagina = await this.#paginaLida(doc, n);
      if (!atual() || !pagina) return;
      achados.push(...this.#achadosDaPagina(pagina, n, consulta, q));
      if (achados.length === mostrados || n === total) continue;
      // The first match at once; later ones join the list shown (and its count) as they come.
      this.achados = achados.slice();
      if (!mostrados) this.ir(0);
      this.#contar(`${this.ativo + 1} de ${this.achados.length}…`);
      mostrados = achados.length;
    }
    const textos = await leitura;
    if (!atual() || !textos) return;
    this.achados = achados;
    if (!achados.length) {
      if (textos.every((p) => p.texto.trim() === '')) this.#contar(TEXTOS_BUSCA.semTexto, TEXTOS_BUSCA.dicaSemTexto);
      else this.#contar(TEXTOS_BUSCA.nada);
      return;
    }
    this.#contar('');
    if (this.ativo < 0) {
      this.ir(0);
    } else {
      this.desenhar();
      this.#contar(`${this.ativo + 1} de ${achados.length}`);
    }
  }

  mover(sentido) {
    const n = this.achados.length;
    if (!n) return;
    this.ir((this.ativo + sentido + n) % n);
  }

  ir(indice) {
    const achado = this.achados[indice];
    if (!achado) return;
    this.ativo = indice;
    this.#contar(`${indice + 1} de ${this.achados.length}`);
    // The view moves before the highlights are added, so placing it lays out the pages without them.
    this.v.ir(achado.pagina);
    const [x0, y0, x1] = limitesRetangulo(achado.rects[0]);
    const escala = this.v.escala;
    this.v.mostrarEmPagina(achado.pagina, y0 * escala, [x0 * escala, x1 * escala]);
    if (this.elementos.length === this.achados.length) this.#marcarAtivo();
    else this.desenhar();
  }

  #marcarAtivo() {
    this.elementos.forEach((els, i) => {
      for (const a of els) a.classList.toggle('ativo', i === this.ativo);
    });
  }

  desenhar() {
    this.limparRealce();
    const doc = this.barra.ownerDocument;
    const camadas = new Map();
    this.achados.forEach((achado, i) => {
      const els = [];
      this.elementos.push(els);
      const pg = this.v.pg(achado.pagina);
      if (!pg) return;
      let camada = camadas.get(pg);
      if (!camada) {
        camada = doc.createElement('div');
        camada.className = 'achados';
        camadas.set(pg, camada);
      }
      for (const [x, y, w, h, angulo] of achado.rects) {
        const a = doc.createElement('div');
        a.className = i === this.ativo ? 'a ativo' : 'a';
        a.style.cssText = `left:${x}px;top:${y}px;width:${w}px;height:${h}px${angulo ? `;transform:rotate(${angulo}deg)` : ''}`;
        camada.append(a);
        els.push(a);
      }
    });
    for (const [pg, camada] of camadas) {
      pg.el.append(camada);
      this.comRealce.add(pg.el);
    }
    this.escalar();
  }

  escalar() {
    const escala = this.v.escala;
    for (const el of this.comRealce) {
      const camada = el.querySelector(':scope > .achados');
      if (camada) camada.style.transform = `scale(${escala})`;
    }
  }

  limparRealce() {
    this.elementos = [];
    for (const el of this.comRealce) el.querySelector(':scope > .achados')?.remove();
    this.comRealce.clear();
  }
}
