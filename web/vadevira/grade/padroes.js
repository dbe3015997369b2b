// Patterned cell fills: each pattern as an 8 × 8 tile of on and off
// pixels, drawn in the pattern colour over the cell's fill colour.

// Ordered dither thresholds (0..63): the gray patterns light the pixels
// below their share of 64, spread evenly over the tile.
const BAYER = [
  0, 32, 8, 40, 2, 34, 10, 42,
  48, 16, 56, 24, 50, 18, 58, 26,
  12, 44, 4, 36, 14, 46, 6, 38,
  60, 28, 52, 20, 62, 30, 54, 22,
  3, 35, 11, 43, 1, 33, 9, 41,
  51, 19, 59, 27, 49, 17, 57, 25,
  15, 47, 7, 39, 13, 45, 5, 37,
  63, 31, 55, 23, 61, 29, 53, 21,
];
const CINZAS = { gray0625: 4, gray125: 8, lightGray: 16, mediumGray: 32, darkGray: 48 };

/** Whether pixel (x, y) of the 8 × 8 tile of a pattern is in the pattern colour. */
export function pixelDoPadrao(padrao, x, y) {
  if (Object.hasOwn(CINZAS, padrao)) return BAYER[y * 8 + x] < CINZAS[padrao];
  const horizontal = (grossa) => (grossa ? y % 4 < 2 : y % 4 === 0);
  const vertical = (grossa) => (grossa ? x % 4 < 2 : x % 4 === 0);
  const desce = (grossa) => (grossa ? (x - y + 8) % 4 < 2 : (x - y + 8) % 4 === 0);
  const sobe = (grossa) => (grossa ? (x + y) % 4 < 2 : (x + y) % 4 === 0);
  switch (padrao) {
    case 'darkHorizontal': return horizontal(true);
    case 'lightHorizontal': return horizontal(false);
    case 'darkVertical': return vertical(true);
    case 'lightVertical': return vertical(false);
    case 'darkDown': return desce(true);
    case 'lightDown': return desce(false);
    case 'darkUp': return sobe(true);
    case 'lightUp': return sobe(false);
    case 'darkGrid': return horizontal(true) || vertical(true);
    case 'lightGrid': return horizontal(false) || vertical(false);
    case 'darkTrellis': return desce(true) || sobe(true);
    case 'lightTrellis': return desce(false) || sobe(false);
    default: return false;
  }
}

/** The share (0..1) of a pattern's tile in the pattern colour. */
export function cobertura(padrao) {
  let n = 0;
  for (let y = 0; y < 8; y++) for (let x = 0; x < 8; x++) if (pixelDoPadrao(padrao, x, y)) n++;
  return n / 64;
}

/**
 * A canvas pattern of the tile in `cor` on a transparent ground, made with
 * the canvas of `ctx`'s page; null where there is no page to make it.
 */
export function padraoDoCanvas(ctx, padrao, cor) {
  const doc = ctx.canvas?.ownerDocument;
  if (!doc || typeof ctx.createPattern !== 'function') return null;
  const tile = doc.createElement('canvas');
  tile.width = 8;
  tile.height = 8;
  const t = tile.getContext('2d');
  t.fillStyle = cor;
  for (let y = 0; y < 8; y++) for (let x = 0; x < 8; x++) if (pixelDoPadrao(padrao, x, y)) t.fillRect(x, y, 1, 1);
  return ctx.createPattern(tile, 'repeat');
}
