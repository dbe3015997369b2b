// Page geometry of the signature stamp: the page's visible box, the page as
// displayed (rotation applied), the anchored positions, clamping into the
// page, and the conversion of a displayed rectangle into the page's own
// unrotated space with the appearance matrix. Pure functions, lengths in
// points. Displayed frame: origin at the visible box's lower-left corner,
// y upwards; a rectangle there is {esquerda, topo, largura, altura}.

// two decimals; a number too large for that keeps its value instead of becoming Infinity
const arredondar2 = (n) => {
  const r = Math.round(n * 100) / 100;
  return Number.isFinite(r) ? r : n;
};

/** An angle in degrees (absent = 0) as 0, 90, 180 or 270. */
export function normalizarRotacao(graus) {
  const g = Number(graus ?? 0);
  if (!Number.isFinite(g)) return 0;
  return ((((Math.round(g / 90) * 90) % 360) + 360) % 360);
}

function normalizar(caixa) {
  const [a, b, c, d] = caixa;
  return [Math.min(a, c), Math.min(b, d), Math.max(a, c), Math.max(b, d)];
}

const quatroFinitos = (caixa) => Array.isArray(caixa) && caixa.length >= 4 && caixa.slice(0, 4).every((n) => typeof n === 'number' && Number.isFinite(n));

/** The MediaBox cut by the CropBox when they overlap, else the MediaBox: [x0, y0, x1, y1]. */
export function caixaVisivel(mediaBox, cropBox) {
  const media = normalizar(mediaBox);
  if (!quatroFinitos(cropBox)) return media;
  const corte = normalizar(cropBox);
  const x0 = Math.max(media[0], corte[0]);
  const y0 = Math.max(media[1], corte[1]);
  const x1 = Math.min(media[2], corte[2]);
  const y1 = Math.min(media[3], corte[3]);
  return x1 > x0 && y1 > y0 ? [x0, y0, x1, y1] : media;
}

/** The box as displayed: same origin, width and height exchanged at 90 and 270 degrees. */
export function caixaExibida(caixa, rotacao) {
  const [x0, y0, x1, y1] = caixa;
  let largura = x1 - x0;
  let altura = y1 - y0;
  if (normalizarRotacao(rotacao) % 180 !== 0) [largura, altura] = [altura, largura];
  return [x0, y0, x0 + largura, y0 + altura];
}

/**
 * The place of a stamp at a named position ("inferior-direita", …,
 * "superior-centro", "centro") `margem` points from the edges of the
 * displayed box: {esquerda, topo}, rounded to two decimals.
 */
export function posicaoAncorada(caixa, posicao, largura, altura, margem = 36) {
  const [x0, y0, x1, y1] = caixa;
  const nome = String(posicao ?? '');
  let esquerda;
  if (nome.endsWith('esquerda')) esquerda = x0 + margem;
  else if (nome.endsWith('direita')) esquerda = x1 - margem - largura;
  else esquerda = (x0 + x1) / 2 - largura / 2;
  let base;
  if (nome === 'centro') base = (y0 + y1) / 2 - altura / 2;
  else if (nome.startsWith('superior')) base = y1 - margem - altura;
  else base = y0 + margem;
  return { esquerda: arredondar2(esquerda), topo: arredondar2(base + altura) };
}

/**
 * The rectangle moved inside the displayed box; one larger than the box is
 * pinned to its left and bottom edges. Gives {esquerda, topo}, rounded.
 */
export function limitarNaPagina(caixa, esquerda, topo, largura, altura) {
  const [x0, y0, x1, y1] = caixa;
  return {
    esquerda: arredondar2(Math.max(x0, Math.min(esquerda, x1 - largura))),
    topo: arredondar2(Math.max(y0 + altura, Math.min(topo, y1))),
  };
}

const MATRIZES = Object.freeze({ 90: [0, 1, -1, 0, 0, 0], 180: [-1, 0, 0, -1, 0, 0], 270: [0, -1, 1, 0, 0, 0] });

/**
 * A displayed rectangle in the page's own space: {rect: [x0, y0, x1, y1]
 * rounded to two decimals, matriz: the appearance /Matrix, or undefined on
 * an unrotated page}. `caixa` is the visible box (not the displayed one).
 */
export function paraEspacoDoUsuario(caixa, rotacao, { esquerda, topo, largura, altura }) {
  const [x0, y0, x1, y1] = caixa;
  const giro = normalizarRotacao(rotacao);
  const ponto = (X, Y) => {
    const c = X - x0;
    const l = Y - y0;
    if (giro === 90) return [x1 - l, y0 + c];
    if (giro === 180) return [x1 - c, y1 - l];
    if (giro === 270) return [x0 + l, y1 - c];
    return [X, Y];
  };
  const [ax, ay] = ponto(esquerda, topo - altura);
  const [bx, by] = ponto(esquerda + largura, topo);
  const rect = [Math.min(ax, bx), Math.min(ay, by), Math.max(ax, bx), Math.max(ay, by)].map(arredondar2);
  const matriz = MATRIZES[giro];
  return { rect, matriz: matriz ? [...matriz] : undefined };
}

/**
 * A rectangle chosen on a sample page (displayed box `referencia`) carried
 * to another page (displayed box `caixa`): only moved when both boxes agree
 * within 1 pt, else its centre keeps its relative place and its size stays.
 * Gives {esquerda, topo, escalado}, rounded.
 */
export function converterReferencia({ esquerda, topo, largura, altura }, referencia, caixa) {
  const [rx0, ry0, rx1, ry1] = referencia;
  const [bx0, by0, bx1, by1] = caixa;
  const rw = rx1 - rx0;
  const rh = ry1 - ry0;
  const bw = bx1 - bx0;
  const bh = by1 - by0;
  if (Math.abs(rw - bw) <= 1 && Math.abs(rh - bh) <= 1) {
    return { esquerda: arredondar2(esquerda + bx0 - rx0), topo: arredondar2(topo + by0 - ry0), escalado: false };
  }
  const fx = rw === 0 ? 0.5 : (esquerda + largura / 2 - rx0) / rw;
  const fy = rh === 0 ? 0.5 : (topo - altura / 2 - ry0) / rh;
  return {
    esquerda: arredondar2(bx0 + fx * bw - largura / 2),
    topo: arredondar2(by0 + fy * bh + altura / 2),
    escalado: true,
  };
}

/** A point of the top-left frame (x right, y down from the top edge) as {esquerda, topo} of the displayed frame, rounded. */
export function deTopoEsquerda(caixa, x, y) {
  return { esquerda: arredondar2(caixa[0] + x), topo: arredondar2(caixa[3] - y) };
}

/** {esquerda, topo} of the displayed frame as the top-left frame's {x, y}, not rounded. */
export function paraTopoEsquerda(caixa, esquerda, topo) {
  return { x: esquerda - caixa[0], y: caixa[3] - topo };
}
