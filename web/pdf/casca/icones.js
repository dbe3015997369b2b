// The PDF page's own drawings, added to the shared icon tables (same-named
// shared drawings are replaced for this page) before the page is built.
// Palette: outline grey, green, purple, teal, red and yellow.
import { largeIcons, smallIcons } from '../../shared/icones.js';

const G = '#444';
const VERDE = '#0f9d47';
const ROXO = '#7a2cc9';
const VERMELHO = '#c0392b';
const VERDE_AGUA = '#0a8f7f';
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
  // A floppy disk.
  save: `<path d="M2 2h10l2 2v10H2z" fill="#fff" stroke="${G}"/><rect x="4.5" y="2" width="6" height="4" fill="${VERDE_AGUA}"/><rect x="4" y="9" width="8" height="5" fill="none" stroke="${G}"/>`,
  // An open eye, and the same eye struck through.
  eye: `<path d="M1 8c2-3.5 4.5-5 7-5s5 1.5 7 5c-2 3.5-4.5 5-7 5s-5-1.5-7-5z" fill="#fff" stroke="${G}"/><circle cx="8" cy="8" r="2.3" fill="${VERDE_AGUA}"/>`,
  eyeOff: `<path d="M1 8c2-3.5 4.5-5 7-5s5 1.5 7 5c-2 3.5-4.5 5-7 5s-5-1.5-7-5z" fill="#fff" stroke="${G}"/><circle cx="8" cy="8" r="2.3" fill="${G}"/><path d="M2.5 13.5l11-11" stroke="${VERMELHO}" stroke-width="1.6"/>`,
  // A sheet with a few lines.
  doc: folha16(`<path d="M5 7h6M5 9.5h6M5 12h4" stroke="${G}"/>`),
  // A column of small pages.
  thumbs: `<rect x="4.5" y="1" width="7" height="4" fill="#fff" stroke="${G}"/><rect x="4.5" y="6" width="7" height="4" fill="#fff" stroke="${VERDE}" stroke-width="1.4"/><rect x="4.5" y="11" width="7" height="4" fill="#fff" stroke="${G}"/>`,
  // A page inside four corner marks.
  fitPage: `<rect x="5" y="3.5" width="6" height="9" fill="#fff" stroke="${G}"/><path d="M1.5 4.5v-3h3M11.5 1.5h3v3M14.5 11.5v3h-3M4.5 14.5h-3v-3" fill="none" stroke="${VERDE_AGUA}" stroke-width="1.3"/>`,
  // A yellow highlighter stroke over text.
  anotMarca: `<rect x="1.5" y="6" width="13" height="5" fill="${AMARELO}" opacity=".75"/><path d="M2.5 8.5h11" stroke="${G}"/>`,
  // A yellow sticky note.
  anotNota: `<path d="M2 2h12v8l-4 4H2z" fill="${AMARELO}" stroke="${G}" stroke-linejoin="round"/><path d="M10 14v-4h4" fill="none" stroke="${G}"/>`,
});

/** Large (32 x 32) drawings of the PDF page. */
export const grandesPdf = Object.freeze({
  pdfOpen: `<path d="M3 8h9l3 3h11v4" fill="none" stroke="${G}" stroke-width="1.2"/><rect x="12" y="4" width="12" height="12" fill="#fff" stroke="${VERMELHO}"/><text x="18" y="12.5" font-size="5.5" font-weight="700" font-family="Arial,sans-serif" fill="${VERMELHO}" text-anchor="middle">PDF</text><path d="M3 8v19h22l4-12H7l-4 12" fill="${AMARELO}" stroke="${G}" stroke-linejoin="round"/>`,
  pdfSign: folha32(`<path d="M10 25h12" stroke="${G}"/><path d="M11 22l13-13 3 3-13 13h-3z" fill="${ROXO}" stroke="${ROXO}" stroke-linejoin="round"/>`),
  pdfVerify: folha32(`<path d="M10 18l4.5 4.5L23 13" fill="none" stroke="${VERDE}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>`),
  // A printer with a sheet coming out.
  pdfPrint: `<rect x="9" y="3" width="14" height="8" fill="#fff" stroke="${G}"/><rect x="3" y="11" width="26" height="11" rx="2" fill="#d7d7d7" stroke="${G}"/><rect x="9" y="18" width="14" height="11" fill="#fff" stroke="${G}"/><path d="M12 22h8M12 25h6" stroke="${VERMELHO}"/><circle cx="25" cy="15" r="1.3" fill="${VERDE}"/>`,
  // A PDF sheet.
  pdfDoc: folha32(`<rect x="8" y="14" width="16" height="8" rx="1" fill="${VERMELHO}"/><text x="16" y="20.5" font-size="6.5" font-weight="700" font-family="Arial,sans-serif" fill="#fff" text-anchor="middle">PDF</text>`),
  // Three stacked sheets and the pen: many signed at once.
  pdfSignMany: `<path d="M10 2h14v20H10z" fill="#fff" stroke="${G}"/><path d="M7 5h14v20H7z" fill="#fff" stroke="${G}"/><path d="M4 8h14v21H4z" fill="#fff" stroke="${G}"/><path d="M7 26h9" stroke="${G}"/><path d="M9 23l13-13 3 3-13 13H9z" fill="${ROXO}" stroke="${ROXO}" stroke-linejoin="round"/>`,
  // The signature pane: a window with a side column holding a green seal.
  sigPanel: `<rect x="3" y="5" width="26" height="22" fill="#fff" stroke="${G}"/><path d="M18 5v22" stroke="${G}"/><circle cx="23.5" cy="12" r="3.2" fill="${VERDE}"/><path d="M21 20h5M21 23h5M6 10h9M6 13h9M6 16h7" stroke="${G}"/>`,
  // Page thumbnails in a column beside a larger page.
  thumbs: `<rect x="3" y="3" width="8" height="7" fill="#fff" stroke="${G}"/><rect x="3" y="12.5" width="8" height="7" fill="#fff" stroke="${VERDE}" stroke-width="1.6"/><rect x="3" y="22" width="8" height="7" fill="#fff" stroke="${G}"/><rect x="14" y="3" width="15" height="26" fill="#fff" stroke="${G}"/>`,
  // A page between two arrows: as wide as the window.
  fitWidth: `<rect x="9" y="4" width="14" height="24" fill="#fff" stroke="${G}"/><path d="M2 16h6M30 16h-6" stroke="${VERDE_AGUA}" stroke-width="2"/><path d="M2 16l3-3M2 16l3 3M30 16l-3-3M30 16l-3 3" stroke="${VERDE_AGUA}" stroke-width="2" stroke-linecap="round"/>`,
  // A whole page inside four corner marks.
  fitPage: `<rect x="10" y="6" width="12" height="20" fill="#fff" stroke="${G}"/><path d="M3 8V3h5M24 3h5v5M29 24v5h-5M8 29H3v-5" fill="none" stroke="${VERDE_AGUA}" stroke-width="2"/>`,
  // A page marked 100.
  zoom100: `<rect x="5" y="4" width="22" height="24" fill="#fff" stroke="${G}"/><text x="16" y="20" font-size="9" font-weight="700" font-family="Arial,sans-serif" fill="${VERDE_AGUA}" text-anchor="middle">100</text>`,
  // Magnifiers with plus and minus.
  zoomIn: `<circle cx="13" cy="13" r="8.5" fill="#fff" stroke="${G}" stroke-width="2"/><path d="M19.5 19.5l8 8" stroke="${G}" stroke-width="3.5" stroke-linecap="round"/><path d="M9 13h8M13 9v8" stroke="${VERDE}" stroke-width="2.2"/>`,
  zoomOut: `<circle cx="13" cy="13" r="8.5" fill="#fff" stroke="${G}" stroke-width="2"/><path d="M19.5 19.5l8 8" stroke="${G}" stroke-width="3.5" stroke-linecap="round"/><path d="M9 13h8" stroke="${VERMELHO}" stroke-width="2.2"/>`,
  // Arrow heads to the first and the last page.
  firstPage: `<path d="M7 6v20" stroke="${G}" stroke-width="3"/><path d="M26 6L11 16l15 10z" fill="${G}"/>`,
  lastPage: `<path d="M25 6v20" stroke="${G}" stroke-width="3"/><path d="M6 6l15 10L6 26z" fill="${G}"/>`,
  // A disk over a second sheet: a copy.
  saveCopy: `<path d="M12 3h15v19H12z" fill="#fff" stroke="${G}"/><path d="M4 10h14l3 3v16H4z" fill="#fff" stroke="${G}"/><rect x="8" y="10" width="8" height="6" fill="${VERDE_AGUA}"/><rect x="7" y="20" width="11" height="8" fill="none" stroke="${G}"/>`,
  // A sheet with a red cross.
  closeDoc: folha32(`<path d="M11 14l10 10M21 14l-10 10" stroke="${VERMELHO}" stroke-width="3" stroke-linecap="round"/>`),
  // A rubber stamp.
  stamp: `<path d="M13 4h6v10h-6z" fill="${ROXO}"/><path d="M6 14h20v6H6z" fill="#d7d7d7" stroke="${G}"/><path d="M5 24h22v3H5z" fill="${ROXO}" opacity=".6"/>`,
  // Annotation tools: highlighter, pen, note, eraser.
  anotMarca: `<rect x="3" y="12" width="26" height="9" fill="${AMARELO}" opacity=".75"/><path d="M5 16.5h22" stroke="${G}" stroke-width="1.5"/><path d="M18 3l7 7-5 5-7-7z" fill="${AMARELO}" stroke="${G}"/>`,
  anotCaneta: `<path d="M6 26l2-7L22 5l5 5-14 14z" fill="#fff" stroke="${G}" stroke-linejoin="round"/><path d="M6 26l2-7 5 5z" fill="${VERDE_AGUA}"/><path d="M3 29c5-3 9 1 14-2" fill="none" stroke="${VERDE_AGUA}" stroke-width="1.5"/>`,
  anotNota: `<path d="M4 4h24v16l-8 8H4z" fill="${AMARELO}" stroke="${G}" stroke-linejoin="round"/><path d="M20 28v-8h8" fill="none" stroke="${G}"/><path d="M8 10h16M8 14h12" stroke="${G}"/>`,
  anotBorracha: `<path d="M4 20L16 8l12 12-7 7H11z" fill="#f3a6b0" stroke="${G}" stroke-linejoin="round"/><path d="M10 14l12 12" stroke="${G}"/><path d="M4 29h24" stroke="${G}"/>`,
});

/** Adds the page's drawings to the shared tables; call once, before building the page. */
export function instalarIconesPdf() {
  Object.assign(largeIcons, grandesPdf);
  Object.assign(smallIcons, pequenosPdf);
}
