// The viewer's arithmetic, apart from the page: scales, box sizes, pixel
// ratios and the page at an offset. Plain numbers in, plain numbers out.

/** Space above the first page box and below every box but the last, in pixels. */
export const MARGEM_TOPO = 12;
export const INTERVALO = 10;

/** Every scale the viewer computes stays in this range; a fixed zoom the user asks for in the narrower one. */
export const LIMITES_ESCALA = Object.freeze({ min: 0.1, max: 5 });
export const LIMITES_ZOOM = Object.freeze({ min: 0.25, max: 4 });

/** A canvas never holds more device pixels than this, nor uses a pixel ratio above the cap. */
export const MAX_PIXELS_CANVAS = 24_000_000;
export const MAX_RAZAO_PIXELS = 3;

const limitar = (v, min, max) => Math.min(max, Math.max(min, v));

/**
 * Scale (CSS pixels per PDF point) for a zoom mode: a number is clamped to
 * 0.1 .. 5; "largura" fits page 1's width into the view less 24 px (the view
 * counted as at least 100 px); "pagina" also fits its height. 1 without pages.
 * @param {'largura'|'pagina'|number} modo
 * @param {{largura: number, altura: number, pagina1: ({w: number, h: number}|null)}} area
 */
export function calcularEscala(modo, { largura, altura, pagina1 }) {
  if (!pagina1) return 1;
  if (typeof modo === 'number') return limitar(Number.isFinite(modo) ? modo : 1, LIMITES_ESCALA.min, LIMITES_ESCALA.max);
  const porLargura = Math.max(100, largura - 24) / pagina1.w;
  const escala = modo === 'pagina' ? Math.min(porLargura, Math.max(100, altura - 24) / pagina1.h) : porLargura;
  return limitar(escala, LIMITES_ESCALA.min, LIMITES_ESCALA.max);
}

/** A fixed zoom asked for by the user, clamped to 0.25 .. 4; fitted modes pass unchanged. */
export function modoLimitado(modo) {
  if (typeof modo !== 'number') return modo;
  return limitar(Number.isFinite(modo) ? modo : 1, LIMITES_ZOOM.min, LIMITES_ZOOM.max);
}

/** Box size in pixels of a page of `w` × `h` points at `escala`: at least 8 × 8. */
export function tamanhoCaixa(w, h, escala) {
  return [Math.max(8, Math.round(w * escala)), Math.max(8, Math.round(h * escala))];
}

/**
 * Device pixels per CSS pixel for a picture of `largura` × `altura` CSS
 * pixels: the display's ratio capped at `maximo`, lowered further so that
 * the picture stays within MAX_PIXELS_CANVAS.
 */
export function razaoPixels(largura, altura, razaoTela, maximo = MAX_RAZAO_PIXELS) {
  let razao = Math.min(razaoTela > 0 ? razaoTela : 1, maximo);
  const area = largura * altura;
  if (area * razao * razao > MAX_PIXELS_CANVAS) razao = Math.sqrt(MAX_PIXELS_CANVAS / area);
  return razao;
}

/**
 * Index of the last page whose top offset is not greater than `y`
 * (0 when `y` lies above the first page), by bisection over `tops`.
 * @param {number[]} tops ascending
 */
export function paginaNoDeslocamento(tops, y) {
  let baixo = 0;
  let alto = tops.length - 1;
  if (alto < 0 || y < tops[0]) return 0;
  while (baixo < alto) {
    const meio = (baixo + alto + 1) >> 1;
    if (tops[meio] <= y) baixo = meio;
    else alto = meio - 1;
  }
  return baixo;
}

/**
 * Among pages `ini`..`fim` (indexes), the one that shows the most pixels of
 * the view [y, y + H); the upper one on equal counts.
 */
export function paginaMaisVisivel(tops, alturas, ini, fim, y, H) {
  let melhor = ini;
  let maior = -Infinity;
  for (let i = ini; i <= fim; i++) {
    const visivel = Math.min(tops[i] + alturas[i], y + H) - Math.max(tops[i], y);
    if (visivel > maior) {
      maior = visivel;
      melhor = i;
    }
  }
  return melhor;
}

/** Page number from any value: rounded, 1 for what is not a number, kept within 1 .. total. */
export function numeroPagina(n, total) {
  const r = Math.round(Number(n));
  return limitar(Number.isFinite(r) ? r : 1, 1, Math.max(1, total));
}
