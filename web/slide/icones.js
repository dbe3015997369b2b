// The presentation editor's own drawings, added to the shared icon tables
// (same-named shared drawings are replaced for this page) before the page is
// built. Flat style: #444 outlines, white paper, the accent for the active part.
import { largeIcons, smallIcons } from '../shared/icones.js';

const ACENTO = '#c43e1c';
const G = '#444';

/** Small (16 x 16) drawings of the presentation editor. */
export const pequenosSlide = Object.freeze({
  // A slide with the play triangle: start the show.
  playS: `<rect x="1.5" y="2.5" width="13" height="10" fill="#fff" stroke="${G}"/><path d="M6 4.8v5.4l4.6-2.7z" fill="${ACENTO}"/>`,
  // The disk with its label and shutter in the accent.
  save: `<path d="M2.5 2.5h9l2 2v9h-11z" fill="#fff" stroke="${G}"/><rect x="4.5" y="2.5" width="6" height="4" fill="${ACENTO}"/><rect x="4.5" y="9.5" width="7" height="4" fill="#fff" stroke="${G}"/>`,
  undo: `<path d="M4 6.5h6a3.5 3.5 0 0 1 0 7H6" fill="none" stroke="${ACENTO}" stroke-width="1.6"/><path d="M1.5 6.5L5 3v7z" fill="${ACENTO}"/>`,
  redo: `<path d="M12 6.5H6a3.5 3.5 0 0 0 0 7h4" fill="none" stroke="${ACENTO}" stroke-width="1.6"/><path d="M14.5 6.5L11 3v7z" fill="${ACENTO}"/>`,
  // A slide with its title and two placeholders.
  layoutS: `<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="${G}"/><path d="M3.5 4.5h9" stroke="${ACENTO}" stroke-width="1.4"/><rect x="3.5" y="7" width="4" height="4.5" fill="none" stroke="#888"/><rect x="8.5" y="7" width="4" height="4.5" fill="none" stroke="#888"/>`,
  // A slide under a turning arrow.
  resetS: `<rect x="1.5" y="4.5" width="10" height="8" fill="#fff" stroke="${G}"/><path d="M9 2.5a5 5 0 0 1 5 5" fill="none" stroke="${ACENTO}" stroke-width="1.4"/><path d="M15.5 6l-1.5 3-2-2.5z" fill="${ACENTO}"/>`,
  // Lines of text between a top and a bottom bar.
  alignTextS: `<path d="M2 2.5h12M2 13.5h12" stroke="${G}"/><path d="M4 6.5h8M4 9.5h8" stroke="${ACENTO}" stroke-width="1.4"/>`,
  shapeFillS: `<path d="M3 8l5-5 5 5-5 5z" fill="#fff" stroke="${G}"/><path d="M3 8h10l-5 5z" fill="${ACENTO}"/><path d="M14 10c1 1.5 1 2.5 0 3" fill="none" stroke="${ACENTO}"/>`,
  shapeOutlineS: `<rect x="2.5" y="2.5" width="11" height="9" fill="none" stroke="${ACENTO}" stroke-width="1.6"/><path d="M2 14.5h12" stroke="${G}"/>`,
  shapeEffectsS: `<rect x="4.5" y="4.5" width="9" height="9" fill="#bbb"/><rect x="2.5" y="2.5" width="9" height="9" fill="#fff" stroke="${ACENTO}"/>`,
  duplicateS: `<rect x="5.5" y="5.5" width="9" height="8" fill="#fff" stroke="${G}"/><rect x="1.5" y="2.5" width="9" height="8" fill="#fff" stroke="${ACENTO}"/>`,
  deleteS: `<path d="M3.5 3.5l9 9M12.5 3.5l-9 9" stroke="#c0392b" stroke-width="1.8"/>`,
  alignTop: `<path d="M2 2.5h12" stroke="${G}"/><rect x="4.5" y="4.5" width="3" height="8" fill="${ACENTO}"/><rect x="9.5" y="4.5" width="3" height="5" fill="${ACENTO}"/>`,
  alignMiddle: `<path d="M2 8.5h12" stroke="${G}"/><rect x="4.5" y="3.5" width="3" height="10" fill="${ACENTO}"/><rect x="9.5" y="5.5" width="3" height="6" fill="${ACENTO}"/>`,
  alignBottom: `<path d="M2 14.5h12" stroke="${G}"/><rect x="4.5" y="4.5" width="3" height="8" fill="${ACENTO}"/><rect x="9.5" y="7.5" width="3" height="5" fill="${ACENTO}"/>`,
  alignObjS: `<path d="M2.5 1.5v13" stroke="${G}"/><rect x="3.5" y="3.5" width="10" height="3" fill="${ACENTO}"/><rect x="3.5" y="9.5" width="6" height="3" fill="${ACENTO}"/>`,
  rotateS: `<rect x="2.5" y="6.5" width="7" height="7" fill="#fff" stroke="${G}"/><path d="M7 3.5h3a3.5 3.5 0 0 1 3.5 3.5v2" fill="none" stroke="${ACENTO}" stroke-width="1.3"/><path d="M11.5 8.5h4l-2 3z" fill="${ACENTO}"/>`,
  imageS: `<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="${G}"/><path d="M2 13l4-5 3 3 2-2 3.5 4z" fill="${ACENTO}"/><circle cx="11" cy="5.5" r="1.3" fill="#f2b800"/>`,
});

/** Large (32 x 32) drawings of the presentation editor. */
const slideGlifo = (x, y, w, h) => `<rect x="${x}" y="${y}" width="${w}" height="${h}" fill="#fff" stroke="${G}"/>`
  + `<rect x="${x + 0.5}" y="${y + 0.5}" width="${w - 1}" height="${Math.max(2, h / 6)}" fill="${ACENTO}"/>`

export const grandesSlide = Object.freeze({
  // Thumbnails at the left and the slide at the right.
  normalView: `<rect x="3.5" y="6.5" width="7" height="5" fill="#fff" stroke="${G}"/><rect x="3.5" y="13.5" width="7" height="5" fill="#fff" stroke="${G}"/>`
    + `<rect x="3.5" y="20.5" width="7" height="5" fill="#fff" stroke="${G}"/>${slideGlifo(12.5, 6.5, 17, 13)}`
    + `<path d="M12.5 22.5h17M12.5 25.5h12" stroke="#bbb"/>`,
  sorterView: slideGlifo(3.5, 6.5, 11, 8) + slideGlifo(17.5, 6.5, 11, 8) + slideGlifo(3.5, 17.5, 11, 8) + slideGlifo(17.5, 17.5, 11, 8),
  // An open book.
  readingView: `<path d="M16 9.5c-3-2-7-2.5-12.5-2v16c5.5-.5 9.5 0 12.5 2 3-2 7-2.5 12.5-2v-16c-5.5-.5-9.5 0-12.5 2z" fill="#fff" stroke="${G}"/>`
    + `<path d="M16 9.5v16" stroke="${ACENTO}" stroke-width="1.4"/><path d="M6 12.5h7M6 15.5h7M19 12.5h7M19 15.5h7" stroke="#bbb"/>`,
  notesView: `${slideGlifo(6.5, 3.5, 19, 13)}<path d="M5 21.5h22M5 24.5h22M5 27.5h15" stroke="${G}"/>`,
  newSlide: `${slideGlifo(4.5, 6.5, 20, 15)}<path d="M24 20v9M19.5 24.5h9" stroke="#2e7d32" stroke-width="2.4"/>`,
  arrange: `<rect x="4.5" y="4.5" width="13" height="11" fill="#fff" stroke="${G}"/><rect x="10.5" y="10.5" width="13" height="11" fill="${ACENTO}"/><rect x="16.5" y="16.5" width="11" height="11" fill="#fff" stroke="${G}"/>`,
  shapes: `<circle cx="11" cy="11" r="6.5" fill="#fff" stroke="${G}"/><rect x="13.5" y="13.5" width="13" height="13" fill="${ACENTO}" fill-opacity=".85" stroke="${G}"/>`,
  textBox: `<rect x="4.5" y="5.5" width="23" height="21" fill="#fff" stroke="${G}" stroke-dasharray="3 2"/><text x="16" y="22" text-anchor="middle" font-size="14" font-weight="bold" fill="${ACENTO}" font-family="Segoe UI,Arial">A</text>`,
  headerFooter: `<rect x="6.5" y="3.5" width="19" height="25" fill="#fff" stroke="${G}"/><rect x="8" y="5" width="16" height="3" fill="${ACENTO}"/><rect x="8" y="24" width="16" height="3" fill="${ACENTO}"/><path d="M9 12.5h14M9 15.5h14M9 18.5h10" stroke="#bbb"/>`,
  slideNum: `${slideGlifo(3.5, 6.5, 25, 19)}<text x="24" y="23" text-anchor="end" font-size="9" font-weight="bold" fill="${G}" font-family="Segoe UI,Arial">#</text>`,
  slideSize: `${slideGlifo(7.5, 9.5, 17, 13)}<path d="M3 5h8M3 5v6M29 27h-8M29 27v-6" fill="none" stroke="${G}" stroke-width="1.4"/>`,
  bgFormat: `${slideGlifo(3.5, 6.5, 25, 19)}<path d="M6 24l7-8 5 5 4-3 5 6z" fill="#f0c9bb"/><path d="M21 9l6 6-8 8" fill="none" stroke="${G}" stroke-width="1.4"/>`,
  preview: `${slideGlifo(3.5, 6.5, 25, 19)}<circle cx="16" cy="17" r="5" fill="#fff" stroke="${G}"/><circle cx="16" cy="17" r="2" fill="${ACENTO}"/>`,
  playStart: `${slideGlifo(3.5, 6.5, 25, 19)}<path d="M12 11v12l10-6z" fill="${ACENTO}"/><path d="M9 11v12" stroke="${G}" stroke-width="2"/>`,
  playCurrent: `${slideGlifo(3.5, 6.5, 25, 19)}<path d="M12 11v12l10-6z" fill="${ACENTO}"/>`,
  hideSlide: `${slideGlifo(3.5, 6.5, 25, 19)}<path d="M4 26L28 6" stroke="${G}" stroke-width="1.6"/>`,
  tableStyle: `<rect x="4.5" y="6.5" width="23" height="19" fill="#fff" stroke="${G}"/><rect x="5" y="7" width="22" height="4" fill="${ACENTO}"/><rect x="5" y="15" width="22" height="3.5" fill="#f0c9bb"/><path d="M12.5 7v18M20 7v18" stroke="${G}"/>`,
  shapeFill: `<path d="M6 16l9-9 9 9-9 9z" fill="#fff" stroke="${G}"/><path d="M6 16h18l-9 9z" fill="${ACENTO}"/><path d="M26 19c2 3 2 5 0 6.5" fill="none" stroke="${ACENTO}" stroke-width="1.4"/>`,
  shapeOutline: `<rect x="5.5" y="5.5" width="21" height="17" fill="none" stroke="${ACENTO}" stroke-width="2.4"/><path d="M4 27.5h24" stroke="${G}" stroke-width="1.4"/>`,
  tblDelete: `<rect x="3.5" y="5.5" width="20" height="16" fill="#fff" stroke="${G}"/><path d="M3.5 10.5h20M3.5 15.5h20M10.5 5.5v16M17.5 5.5v16" stroke="#999"/><path d="M19 19l9 9M28 19l-9 9" stroke="#c0392b" stroke-width="2.2"/>`,
  bringFront: `<rect x="3.5" y="3.5" width="14" height="12" fill="#fff" stroke="${G}"/><rect x="14.5" y="16.5" width="14" height="12" fill="#fff" stroke="${G}"/><rect x="8.5" y="9.5" width="14" height="12" fill="${ACENTO}" stroke="${G}"/>`,
  sendBack: `<rect x="8.5" y="9.5" width="14" height="12" fill="${ACENTO}" stroke="${G}"/><rect x="3.5" y="3.5" width="14" height="12" fill="#fff" stroke="${G}"/><rect x="14.5" y="16.5" width="14" height="12" fill="#fff" stroke="${G}"/>`,
  zoomFit: `<circle cx="13" cy="13" r="8.5" fill="#fdf0eb" stroke="${G}" stroke-width="1.4"/><path d="M19.2 19.2l7.5 7.5" stroke="${G}" stroke-width="2.4"/>`
    + `<path d="M13 9v8M9 13h8" stroke="${ACENTO}" stroke-width="1.6"/>`,
});

/** Adds the editor's drawings to the shared tables; call once, before building the page. */
export function instalarIconesSlide() {
  Object.assign(largeIcons, grandesSlide);
  Object.assign(smallIcons, pequenosSlide);
}
