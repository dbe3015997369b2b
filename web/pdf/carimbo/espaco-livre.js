// Where the stamp can go without hiding the page: a coarse occupancy grid of
// one page (a 50 dpi raster, the text boxes and the visible annotations),
// its coverage by summed-area table, and the search for a free rectangle
// near the anchored corners before a full scan. Grid frame: x from the left
// edge and y down from the top edge of the page as displayed, in points.

/** Share of the stamp's cells from which it counts as covering content. */
export const LIMIAR_COBERTURA = 0.01;

/** Anchors tried by the search, in order. */
export const ANCORAS = Object.freeze([
  'inferior-direita', 'inferior-esquerda', 'inferior-centro',
  'superior-direita', 'superior-esquerda', 'superior-centro',
]);

/** Texts of the anchors and search results in descriptions and reports. */
export const descricoesAncora = Object.freeze({
  'inferior-direita': 'canto inferior direito',
  'inferior-esquerda': 'canto inferior esquerdo',
  'inferior-centro': 'parte inferior, ao centro',
  'superior-direita': 'canto superior direito',
  'superior-esquerda': 'canto superior esquerdo',
  'superior-centro': 'parte superior, ao centro',
  centro: 'centro da página',
  varredura: 'primeiro espaço livre encontrado',
  'menor-ocupacao': 'trecho com menos conteúdo',
});

/** The text of an anchor name; a name missing from the table is shown as itself. */
export const textoAncora = (nome) => (Object.hasOwn(descricoesAncora, nome) ? descricoesAncora[nome] : String(nome));

/** "3%": a covered share in whole per cent, at least 1. */
export const porcentagem = (fracao) => `${Math.max(1, Math.round(fracao * 100))}%`;

/** The raster of a page analysis never exceeds this many pixels (a larger page is drawn at a lower dpi). */
export const MAX_PIXELS_ANALISE = 4_000_000;

const EPS_CELULA = 1e-6;
const EPS = 1e-9;

/** The occupancy grid of one page. */
export class MapaOcupacao {
  /**
   * @param {number} larguraPt displayed width in points
   * @param {number} alturaPt displayed height in points
   * @param {number} nx columns
   * @param {number} ny rows
   */
  constructor(larguraPt, alturaPt, nx, ny) {
    this.larguraPt = larguraPt;
    this.alturaPt = alturaPt;
    this.nx = nx;
    this.ny = ny;
    this.ocupado = new Uint8Array(nx * ny);
    this.soma = new Uint32Array((nx + 1) * (ny + 1));
    this.atualizado = true;
  }

  /** Marks as occupied every cell a rectangle of the grid frame touches. */
  marcar(x, y, w, h) {
    const { nx, ny } = this;
    const kx = nx / this.larguraPt;
    const ky = ny / this.alturaPt;
    const c0 = Math.max(0, Math.floor(x * kx));
    const c1 = Math.min(nx, Math.ceil((x + w) * kx));
    const r0 = Math.max(0, Math.floor(y * ky));
    const r1 = Math.min(ny, Math.ceil((y + h) * ky));
    if (!(c1 > c0 && r1 > r0)) return;
    for (let r = r0; r < r1; r++) this.ocupado.fill(1, r * nx + c0, r * nx + c1);
    this.atualizado = false;
  }

  /** Rebuilds the summed-area table from the cells. */
  atualizar() {
    const { nx, ny, ocupado, soma } = this;
    const largura = nx + 1;
    for (let r = 0; r < ny; r++) {
      let linha = 0;
      const base = (r + 1) * largura;
      const acima = r * largura;
      const inicio = r * nx;
      for (let c = 0; c < nx; c++) {
        linha += ocupado[inicio + c];
        soma[base + c + 1] = soma[acima + c + 1] + linha;
      }
    }
    this.atualizado = true;
  }

  /**
   * Marks many rectangles ([x, y, w, h] each) at once: a difference table
   * summed in one pass, so the cost is one step per rectangle plus one per
   * cell, however many rectangles overlap.
   */
  marcarTodos(retangulos) {
    if (retangulos.length === 0) return;
    const { nx, ny } = this;
    const kx = nx / this.larguraPt;
    const ky = ny / this.alturaPt;
    const l = nx + 1;
    const dif = new Int32Array(l * (ny + 1));
    let algum = false;
    for (const [x, y, w, h] of retangulos) {
      const c0 = Math.max(0, Math.floor(x * kx));
      const c1 = Math.min(nx, Math.ceil((x + w) * kx));
      const r0 = Math.max(0, Math.floor(y * ky));
      const r1 = Math.min(ny, Math.ceil((y + h) * ky));
      if (!(c1 > c0 && r1 > r0)) continue;
      dif[r0 * l + c0]++;
      dif[r0 * l + c1]--;
      dif[r1 * l + c0]--;
      dif[r1 * l + c1]++;
      algum = true;
    }
    if (!algum) return;
    const linha = new Int32Array(l);
    for (let r = 0; r < ny; r++) {
      let soma = 0;
      for (let c = 0; c < nx; c++) {
        linha[c] += dif[r * l + c];
        soma += linha[c];
        if (soma > 0) this.ocupado[r * nx + c] = 1;
      }
    }
    this.atualizado = false;
  }

  // occupied cells in rows r0..r1-1 and columns c0..c1-1, already clamped
  contar(c0, r0, c1, r1) {
    if (c1 <= c0 || r1 <= r0) return 0;
    const l = this.nx + 1;
    const s = this.soma;
    return s[r1 * l + c1] - s[r0 * l + c1] - s[r1 * l + c0] + s[r0 * l + c0];
  }
}

/**
 * The grid of a raster: RGBA pixels of `nx` × `ny`, one cell each, for a
 * page of `larguraPt` × `alturaPt` points. A pixel is occupied when,
 * composited over white, its luminance is below `limiar`.
 */
export function mapaDeImagem(pixels, nx, ny, larguraPt, alturaPt, limiar = 240) {
  const mapa = new MapaOcupacao(larguraPt, alturaPt, nx, ny);
  const celulas = mapa.ocupado;
  const n = nx * ny;
  for (let i = 0, p = 0; i < n; i++, p += 4) {
    const a = pixels[p + 3];
    if (a === 0) continue;
    let lum = 0.299 * pixels[p] + 0.587 * pixels[p + 1] + 0.114 * pixels[p + 2];
    // composited over white: each channel (c·a + 255·(255 − a))/255, and luminance is linear
    if (a < 255) lum = (lum * a + 255 * (255 - a)) / 255;
    if (lum < limiar) celulas[i] = 1;
  }
  mapa.atualizar();
  return mapa;
}

/**
 * Occupied cells under a rectangle of the grid frame: {ocupadas, total,
 * fracao}; cells beyond the page edge count in `total` as free ones.
 */
export function medirCobertura(mapa, x, y, w, h) {
  if (!mapa.atualizado) mapa.atualizar();
  const kx = mapa.nx / mapa.larguraPt;
  const ky = mapa.ny / mapa.alturaPt;
  const c0 = Math.floor(x * kx + EPS_CELULA);
  const r0 = Math.floor(y * ky + EPS_CELULA);
  const c1 = Math.ceil((x + w) * kx - EPS_CELULA);
  const r1 = Math.ceil((y + h) * ky - EPS_CELULA);
  const total = Math.max(1, (c1 - c0) * (r1 - r0));
  const ocupadas = mapa.contar(
    Math.max(0, c0), Math.max(0, r0), Math.min(mapa.nx, c1), Math.min(mapa.ny, r1),
  );
  return { ocupadas, total, fracao: ocupadas / total };
}

/** Whether a rectangle covers content (at least LIMIAR_COBERTURA of its cells): {cobre, fracao}. */
export function testarCobertura(mapa, x, y, w, h) {
  const { fracao } = medirCobertura(mapa, x, y, w, h);
  return { cobre: fracao >= LIMIAR_COBERTURA, fracao };
}

// The values a, a ± passo, … within [min, max], in the order given by the direction (-1 or +1).
function passos(a, passo, sentido, limite, lista) {
  for (let k = 0; ; k++) {
    const v = a + sentido * k * passo;
    if (sentido < 0 ? v < limite - EPS : v > limite + EPS) return lista;
    if (k > 0 || lista.length === 0) lista.push(v);
    if (passo <= 0) return lista;
  }
}

function candidatos(ancora, eixo, a, passo, min, max, janela) {
  const lista = [a];
  const [menor, maior] = eixo === 'x' ? ['direita', 'esquerda'] : ['inferior', 'superior'];
  const recua = eixo === 'x' ? ancora.endsWith(menor) || ancora.endsWith('centro') : ancora.startsWith(menor);
  const avanca = eixo === 'x' ? ancora.endsWith(maior) || ancora.endsWith('centro') : ancora.startsWith(maior);
  if (recua) passos(a, passo, -1, Math.max(min, a - janela), lista);
  if (avanca) passos(a, passo, 1, Math.min(max, a + janela), lista);
  return lista;
}

// For each position v along one axis, five numbers in a row: the clamped
// cell range of the stamp grown by the margin s, that of the stamp itself,
// and the stamp's unclamped cell count along the axis (as medirCobertura
// counts them).
function faixas(posicoes, tamanho, s, k, n) {
  const saida = new Int32Array(posicoes.length * 5);
  posicoes.forEach((v, i) => {
    const g0 = Math.floor((v - s) * k + EPS_CELULA);
    const g1 = Math.ceil((v + tamanho + s) * k - EPS_CELULA);
    const p0 = Math.floor(v * k + EPS_CELULA);
    const p1 = Math.ceil((v + tamanho) * k - EPS_CELULA);
    saida.set([Math.max(0, g0), Math.min(n, g1), Math.max(0, p0), Math.min(n, p1), p1 - p0], i * 5);
  });
  return saida;
}

/**
 * A place of `largura` × `altura` points on the page of `mapa`: near the
 * anchors first, then by a full scan from the bottom-right corner, else
 * the least covered place. Options: `margemBorda` (15) from the page's
 * edges and `margemSeguranca` (6) of free space around the stamp.
 * Gives {x, y, livre, fracao, ancora} (top-left corner, grid frame).
 */
export function acharEspacoLivre(mapa, largura, altura, { margemBorda = 15, margemSeguranca = 6 } = {}) {
  if (!mapa.atualizado) mapa.atualizar();
  const W = mapa.larguraPt;
  const H = mapa.alturaPt;
  const w = largura;
  const h = altura;
  const s = margemSeguranca;
  const c = Math.max(0, Math.min(margemBorda, (W - w) / 2, (H - h) / 2));
  const xMin = c;
  const xMax = Math.max(xMin, W - c - w);
  const yMin = c;
  const yMax = Math.max(yMin, H - c - h);
  const sx = W / mapa.nx;
  const sy = H / mapa.ny;
  const livre = (x, y) => medirCobertura(mapa, x - s, y - s, w + 2 * s, h + 2 * s).ocupadas === 0;

  const xc = Math.min(xMax, Math.max(xMin, (W - w) / 2));
  const jx = Math.min(0.1 * W, 60);
  const jy = Math.min(0.12 * H, 100);
  const pontos = {
    'inferior-direita': [xMax, yMax], 'inferior-esquerda': [xMin, yMax], 'inferior-centro': [xc, yMax],
    'superior-direita': [xMax, yMin], 'superior-esquerda': [xMin, yMin], 'superior-centro': [xc, yMin],
  };
  for (const ancora of ANCORAS) {
    const [ax, ay] = pontos[ancora];
    const xs = candidatos(ancora, 'x', ax, sx, xMin, xMax, jx);
    const ys = candidatos(ancora, 'y', ay, sy, yMin, yMax, jy);
    let melhor = null;
    for (const y of ys) {
      for (const x of xs) {
        const d = Math.abs(x - ax) / Math.max(1, jx) + Math.abs(y - ay) / Math.max(1, jy);
        if (melhor && d >= melhor.d) continue;
        if (livre(x, y)) melhor = { x, y, d };
      }
    }
    if (melhor) return { x: melhor.x, y: melhor.y, livre: true, fracao: 0, ancora };
  }

  // full scan, bottom-right first; a later free place wins only when nearer that corner.
  // The cell ranges of every column and row of positions are worked out once.
  const xs = [];
  for (let j = 0; ; j++) {
    const x = xMax - j * sx;
    if (x < xMin - EPS || (j > 0 && sx <= 0)) break;
    xs.push(x);
  }
  const ys = [];
  for (let i = 0; ; i++) {
    const y = yMax - i * sy;
    if (y < yMin - EPS || (i > 0 && sy <= 0)) break;
    ys.push(y);
  }
  const colunas = faixas(xs, w, s, mapa.nx / W, mapa.nx);
  const linhasG = faixas(ys, h, s, mapa.ny / H, mapa.ny);
  let achado = null;
  let menos = null;
  const dW = Math.max(1, W);
  const dH = Math.max(1, H);
  for (let i = 0; i < ys.length; i++) {
    const y = ys[i];
    const ey = (yMax - y) / dH;
    if (achado && ey >= achado.e) break;
    const gr0 = linhasG[i * 5];
    const gr1 = linhasG[i * 5 + 1];
    const pr0 = linhasG[i * 5 + 2];
    const pr1 = linhasG[i * 5 + 3];
    const pn = linhasG[i * 5 + 4];
    for (let j = 0; j < xs.length; j++) {
      const x = xs[j];
      const e = (xMax - x) / dW + ey;
      if (achado && e >= achado.e) break;
      const c = j * 5;
      const n = mapa.contar(colunas[c], gr0, colunas[c + 1], gr1);
      if (n === 0) {
        achado = { x, y, e };
        continue;
      }
      if (achado) continue;
      const k = mapa.contar(colunas[c + 2], pr0, colunas[c + 3], pr1) / Math.max(1, colunas[c + 4] * pn);
      if (!menos || k < menos.k - EPS || (Math.abs(k - menos.k) <= EPS && (n < menos.n || (n === menos.n && e < menos.e)))) {
        menos = { x, y, k, n, e };
      }
    }
  }
  if (achado) return { x: achado.x, y: achado.y, livre: true, fracao: 0, ancora: 'varredura' };
  return { x: menos.x, y: menos.y, livre: false, fracao: menos.k, ancora: 'menor-ocupacao' };
}

/**
 * Raster scale of a page of `largura` × `altura` points at `dpi`, lowered
 * so that the raster stays within MAX_PIXELS_ANALISE pixels.
 */
export function escalaAnalise(largura, altura, dpi = 50) {
  let escala = dpi / 72;
  const pixels = (e) => Math.max(1, Math.ceil(largura * e)) * Math.max(1, Math.ceil(altura * e));
  if (pixels(escala) > MAX_PIXELS_ANALISE) {
    escala = Math.sqrt(MAX_PIXELS_ANALISE / (largura * altura));
    while (pixels(escala) > MAX_PIXELS_ANALISE) escala *= 0.999;
  }
  return escala;
}

// the bounding box, in the top-left frame, of page-space points through the scale-1 viewport
function caixaNaVista(vista, pontos) {
  let x0 = Infinity; let y0 = Infinity; let x1 = -Infinity; let y1 = -Infinity;
  for (const [px, py] of pontos) {
    const [x, y] = vista.convertToViewportPoint(px, py);
    x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
  }
  return [x0, y0, x1 - x0, y1 - y0];
}

const ANOTACOES_IGNORADAS = new Set(['Link', 'Popup']);
const OCULTA = 2;
const SEM_VISTA = 32;

/** The text box of one text item, in page space (four corners), or null. */
function cantosTexto(item) {
  if (typeof item?.str !== 'string' || item.str.trim() === '' || !Array.isArray(item.transform)) return null;
  const [a, b, c, d, e, f] = item.transform;
  if (![a, b, c, d, e, f].every(Number.isFinite)) return null;
  const sx = Math.hypot(a, b) || 1;
  const sy = Math.hypot(c, d) || 1;
  const avanco = Number.isFinite(item.width) ? Math.abs(item.width) : 0;
  const altura = Number.isFinite(item.height) && item.height !== 0 ? Math.abs(item.height) : sy;
  const [ux, uy] = [a / sx, b / sx];
  const [vx, vy] = [c / sy, d / sy];
  const p1 = [e - 0.25 * altura * vx, f - 0.25 * altura * vy];
  const p3 = [e + altura * vx, f + altura * vy];
  return [p1, [p1[0] + avanco * ux, p1[1] + avanco * uy], p3, [p3[0] + avanco * ux, p3[1] + avanco * uy]];
}

/**
 * The grid of a PDF.js page's picture alone: its raster at `dpi` (lower for
 * a page too large for MAX_PIXELS_ANALISE) on a canvas released at once.
 * @returns {Promise<MapaOcupacao>}
 */
export async function rasterizarPagina(pagina, dpi = 50) {
  const vista = pagina.getViewport({ scale: 1 });
  const raster = pagina.getViewport({ scale: escalaAnalise(vista.width, vista.height, dpi) });
  const nx = Math.max(1, Math.ceil(raster.width));
  const ny = Math.max(1, Math.ceil(raster.height));
  const canvas = globalThis.document.createElement('canvas');
  canvas.width = nx;
  canvas.height = ny;
  let pixels;
  try {
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, nx, ny);
    await pagina.render({ canvasContext: ctx, viewport: raster, background: '#ffffff' }).promise;
    pixels = ctx.getImageData(0, 0, nx, ny).data;
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
  return mapaDeImagem(pixels, nx, ny, vista.width, vista.height);
}

/**
 * The occupancy grid of a PDF.js page: its raster (`rasterizarPagina`),
 * then its text boxes and visible annotations.
 * @returns {Promise<MapaOcupacao>}
 */
export async function mapearPagina(pagina, dpi = 50) {
  const vista = pagina.getViewport({ scale: 1 });
  // the worker extracts the text and annotations while the page is drawn here
  const texto = pagina.getTextContent();
  const anotacoes = pagina.getAnnotations();
  texto.catch(() => {});
  anotacoes.catch(() => {});
  const mapa = await rasterizarPagina(pagina, dpi);

  const caixas = [];
  try {
    const conteudo = await texto;
    for (const item of conteudo.items ?? []) {
      const cantos = cantosTexto(item);
      if (cantos) caixas.push(caixaNaVista(vista, cantos));
    }
  } catch {
    // the raster alone still shows the text
  }
  try {
    for (const a of (await anotacoes) ?? []) {
      if (!Array.isArray(a?.rect) || a.rect.length < 4 || !a.rect.every(Number.isFinite)) continue;
      if (ANOTACOES_IGNORADAS.has(a.subtype)) continue;
      const flags = Number(a.annotationFlags) || 0;
      if (flags & (OCULTA | SEM_VISTA)) continue;
      const [x0, y0, x1, y1] = a.rect;
      caixas.push(caixaNaVista(vista, [[x0, y0], [x1, y0], [x0, y1], [x1, y1]]));
    }
  } catch {
    // annotations that cannot be read leave the raster's picture of them
  }
  mapa.marcarTodos(caixas);
  mapa.atualizar();
  return mapa;
}
