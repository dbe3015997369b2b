// The PDF page's own drawings, added to the shared icon tables (same-named
// shared drawings are replaced for this page) before the page is built.
// Palette: outline grey, green, purple, teal, red and yellow.
import { largeIcons, smallIcons } from '../shared/icones.js';

const G = '#444';
const VERDE = '#0f9d47';
const ROXO = '#7a2cc9';
const VERMELHO = '#c0392b';
const AMARELO = '#f2b800';

const folha16 = (extra = '') => `<path d="M3 1.5h7l3 3v10H3z" fill="#fff" stroke="${G}"/><path d="M10 1.5v3h3" fill="none" stroke="${G}"/>${extra}`;
const folha32 = (extra = '') => `<path d="M6 3h14l6 6v20H6z" fill="#fff" stroke="${G}"/><path d="M20 3v6h6" fill="none" stroke="${G}"/>${extra}`;

/** Small (16 x 16) drawings of the PDF page. */
export const pequenosPdf = Object.freeze({
  // An open folder with a red PDF sheet.
  pdfOpen: `<path d="M1.5 4h4l1.5 1.5h5.5v2" fill="none" stroke="${G}"/><rect x="6" y="1.5" width="6" height="6" fill="#fff" stroke="${VERMELHO}"/><path d="M1.5 4v9.5h11l2-6h-11l-2 6" fill="${AMARELO}" stroke="${G}" stroke-linejoin="round"/>`,
  // A sheet with a purple pen signing on its line.
  pdfSign: folha16(`<path d="M5 12.5h6" stroke="${G}"/><path d="M6 11l6.5-6.5 1.5 1.5L7.5 12.5H6z" fill="${ROXO}" stroke="${ROXO}" stroke-width=".6" stroke-linejoin="round"/>`),
  // A sheet with a green tick: signatures checked.
  pdfVerify: folha16(`<path d="M5 9l2.2 2.3L11.5 6" fill="none" stroke="${VERDE}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>`),
  // Page navigation: arrow heads, with a bar at the first and the last page.
  firstPage: `<path d="M3.5 3v10" stroke="${G}" stroke-width="1.6"/><path d="M12.5 3.5L6 8l6.5 4.5z" fill="${G}"/>`,
  prevPage: `<path d="M11 3.5L4.5 8 11 12.5z" fill="${G}"/>`,
  nextPage: `<path d="M5 3.5L11.5 8 5 12.5z" fill="${G}"/>`,
  lastPage: `<path d="M12.5 3v10" stroke="${G}" stroke-width="1.6"/><path d="M3.5 3.5L10 8l-6.5 4.5z" fill="${G}"/>`,
});

/** Large (32 x 32) drawings of the PDF page. */
export const grandesPdf = Object.freeze({
  pdfOpen: `<path d="M3 8h9l3 3h11v4" fill="none" stroke="${G}" stroke-width="1.2"/><rect x="12" y="4" width="12" height="12" fill="#fff" stroke="${VERMELHO}"/><text x="18" y="12.5" font-size="5.5" font-weight="700" font-family="Arial,sans-serif" fill="${VERMELHO}" text-anchor="middle">PDF</text><path d="M3 8v19h22l4-12H7l-4 12" fill="${AMARELO}" stroke="${G}" stroke-linejoin="round"/>`,
  pdfSign: folha32(`<path d="M10 25h12" stroke="${G}"/><path d="M11 22l13-13 3 3-13 13h-3z" fill="${ROXO}" stroke="${ROXO}" stroke-linejoin="round"/>`),
  pdfVerify: folha32(`<path d="M10 18l4.5 4.5L23 13" fill="none" stroke="${VERDE}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>`),
});

/** Adds the page's drawings to the shared tables; call once, before building the page. */
export function instalarIconesPdf() {
  Object.assign(largeIcons, grandesPdf);
  Object.assign(smallIcons, pequenosPdf);
}
