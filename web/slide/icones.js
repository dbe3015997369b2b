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
});

/** Large (32 x 32) drawings of the presentation editor. */
export const grandesSlide = Object.freeze({});

/** Adds the editor's drawings to the shared tables; call once, before building the page. */
export function instalarIconesSlide() {
  Object.assign(largeIcons, grandesSlide);
  Object.assign(smallIcons, pequenosSlide);
}
