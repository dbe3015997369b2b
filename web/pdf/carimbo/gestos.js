// The arithmetic of the stamp placement gestures, shared by the placement
// dialog and the bar over the viewer: drawing a rectangle, a click, moving
// and resizing by a corner. Points in the top-left frame of the page (x
// right, y down), W and H the page's size as displayed.

/** Size limits of a drawn stamp, in points (as the stamp's number fields). */
export const LIMITES_DESENHO = Object.freeze({ larguraMin: 60, larguraMax: 560, alturaMin: 24, alturaMax: 400 });

/** Pixels the pointer must travel before a press becomes a drag. */
export const LIMIAR_ARRASTO = 5;

// the upper bound wins when the two cross (a page smaller than the minimum)
const limitar = (v, min, max) => Math.min(Math.max(v, min), max);

const { larguraMin, larguraMax, alturaMin, alturaMax } = LIMITES_DESENHO;

/** A rectangle drawn from (ax, ay) to (px, py): {x, y, w, h}, towards whichever side the pointer went. */
export function desenhado(ax, ay, px, py, W, H) {
  const w = limitar(Math.abs(px - ax), larguraMin, Math.min(larguraMax, W));
  const h = limitar(Math.abs(py - ay), alturaMin, Math.min(alturaMax, H));
  const x = px < ax ? limitar(ax - w, 0, W - w) : limitar(Math.min(ax, px), 0, W - w);
  const y = py < ay ? limitar(ay - h, 0, H - h) : limitar(Math.min(ay, py), 0, H - h);
  return { x, y, w, h };
}

/** A click at (px, py): the default size, each side at most the page's, centred there and kept on the page. */
export function clicado(px, py, padrao, W, H) {
  const w = Math.min(padrao.w, W);
  const h = Math.min(padrao.h, H);
  return { x: limitar(px - w / 2, 0, W - w), y: limitar(py - h / 2, 0, H - h), w, h };
}

/** The ghost `g` ({x, y, w, h}) moved by (dx, dy), kept on the page. */
export function movido(g, dx, dy, W, H) {
  return { x: limitar(g.x + dx, 0, W - g.w), y: limitar(g.y + dy, 0, H - g.h), w: g.w, h: g.h };
}

/**
 * The ghost `g` resized by the corner handle `alca` ("nw", "ne", "sw",
 * "se") dragged by (dx, dy): east and south move their edge, west and
 * north keep the opposite edge in place.
 */
export function redimensionado(g, alca, dx, dy, W, H) {
  let { x, y, w, h } = g;
  if (alca.includes('e')) w = limitar(g.w + dx, larguraMin, Math.min(larguraMax, W - g.x));
  if (alca.includes('w')) {
    w = limitar(g.w - dx, larguraMin, Math.min(larguraMax, g.x + g.w));
    x = g.x + g.w - w;
  }
  if (alca.includes('s')) h = limitar(g.h + dy, alturaMin, Math.min(alturaMax, H - g.y));
  if (alca.includes('n')) {
    h = limitar(g.h - dy, alturaMin, Math.min(alturaMax, g.y + g.h));
    y = g.y + g.h - h;
  }
  return { x, y, w, h };
}

/** The default size of the stamp's layout: width within 60..560, height within 24..400. */
export function tamanhoPadrao(layout) {
  return {
    w: limitar(layout.largura, larguraMin, larguraMax),
    h: limitar(layout.altura, alturaMin, alturaMax),
  };
}

/** A length rounded to two decimals. */
export const arredondarDuas = (n) => Math.round(n * 100) / 100;
