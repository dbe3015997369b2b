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
  zoomFit: `<circle cx="13" cy="13" r="8.5" fill="#fdf0eb" stroke="${G}" stroke-width="1.4"/><path d="M19.2 19.2l7.5 7.5" stroke="${G}" stroke-width="2.4"/>`
    + `<path d="M13 9v8M9 13h8" stroke="${ACENTO}" stroke-width="1.6"/>`,
});

/** Adds the editor's drawings to the shared tables; call once, before building the page. */
export function instalarIconesSlide() {
  Object.assign(largeIcons, grandesSlide);
  Object.assign(smallIcons, pequenosSlide);
}
