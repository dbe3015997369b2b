// The shared icon drawings: inner SVG markup on a 32-unit grid (large) and a
// 16-unit grid (small). Pages add or replace entries by name at start, so
// `icon` reads the tables at call time.

const A = '#2B579A'; // accent blue
const G = '#444'; // stroke grey
const TAN = '#C8A46E';
const RED = '#D13438';
const GREEN = '#3A9A3A';
const YEL = '#F2B800';
const LB = '#9DC3E6'; // light blue

const pagina32 = (extra = '') =>
  `<path d="M7 3h13l6 6v20H7z" fill="#fff" stroke="${G}"/><path d="M20 3v6h6" fill="none" stroke="${G}"/>${extra}`;
const linhas32 = (ys, x1 = 10, x2 = 23, cor = G) =>
  ys.map((y) => `<path d="M${x1} ${y}h${x2 - x1}" stroke="${cor}"/>`).join('');
const tabela32 = `<rect x="6" y="10" width="20" height="14" fill="#fff" stroke="${G}"/><path d="M6 17h20M13 10v14M19 10v14" stroke="${G}"/>`;
const lupa32 = `<circle cx="13" cy="13" r="8" fill="#fff" stroke="${G}" stroke-width="2.5"/><path d="M19 19l8 8" stroke="${G}" stroke-width="3.5" stroke-linecap="round"/>`;
const mais32 = (x, y) => `<path d="M${x - 3} ${y}h6M${x} ${y - 3}v6" stroke="${GREEN}" stroke-width="2"/>`;

/** Large (32 x 32) icon drawings by name. Pages extend it at start. */
export const largeIcons = {
  paste: `<rect x="5" y="5" width="18" height="23" rx="2" fill="${TAN}" stroke="${G}"/><rect x="10" y="3" width="8" height="5" rx="1" fill="${G}"/><rect x="13" y="12" width="15" height="17" fill="#fff" stroke="${G}"/>${linhas32([16, 19, 22, 25], 15, 26, A)}`,
  table: `<rect x="4" y="6" width="24" height="20" fill="#fff" stroke="${G}"/><rect x="4" y="6" width="24" height="6" fill="${A}"/><path d="M4 19h24M12 6v20M20 6v20" stroke="${G}"/>`,
  picture: `<rect x="3" y="6" width="26" height="20" fill="#fff" stroke="${G}" stroke-width="1.5"/><circle cx="22" cy="11.5" r="2.5" fill="${YEL}"/><path d="M4 25l8-9 6 6 4-4 6 7z" fill="${GREEN}"/>`,
  pageBreak: `<path d="M7 2v9h18V2" fill="#fff" stroke="${G}"/><path d="M3 16h26" stroke="${A}" stroke-width="2" stroke-dasharray="3 2"/><path d="M7 30v-9h18v9" fill="#fff" stroke="${G}"/>`,
  blankPage: pagina32(),
  header: pagina32(`<rect x="9" y="6" width="14" height="4" fill="${A}"/>${linhas32([14, 17, 20, 23])}`),
  footer: pagina32(`${linhas32([8, 11, 14, 17])}<rect x="9" y="22" width="15" height="4" fill="${A}"/>`),
  pageNumber: pagina32(`${linhas32([8, 11, 14])}<rect x="12" y="18" width="9" height="9" fill="${A}"/><text x="16.5" y="25.5" font-size="8" font-family="Arial,sans-serif" font-weight="700" fill="#fff" text-anchor="middle">#</text>`),
  link: `<rect x="3" y="11" width="14" height="10" rx="5" fill="none" stroke="${A}" stroke-width="2.5"/><rect x="15" y="11" width="14" height="10" rx="5" fill="none" stroke="${A}" stroke-width="2.5"/><path d="M11 16h10" stroke="${G}" stroke-width="2.5"/>`,
  symbol: `<text x="16" y="27" font-size="26" font-family="Times New Roman,serif" fill="${A}" text-anchor="middle">Ω</text>`,
  dateTime: `<rect x="3" y="5" width="22" height="21" fill="#fff" stroke="${G}"/><rect x="3" y="5" width="22" height="5" fill="${RED}"/>${linhas32([14, 18, 22], 6, 16)}<circle cx="23" cy="23" r="6.5" fill="#fff" stroke="${A}" stroke-width="1.5"/><path d="M23 19.5V23h3" fill="none" stroke="${A}" stroke-width="1.5"/>`,
  margins: pagina32(`<rect x="10.5" y="7.5" width="12" height="18" fill="none" stroke="${A}" stroke-dasharray="2 1.5"/>`),
  orientation: `<path d="M4 3h13v22H4z" fill="#fff" stroke="${G}"/><path d="M10 14h19v13H10z" fill="${LB}" stroke="${G}"/><path d="M21 4a7 7 0 0 1 6 7" fill="none" stroke="${A}" stroke-width="1.5"/><path d="M24.5 10.5l2.5 2.5 2-3" fill="none" stroke="${A}" stroke-width="1.5"/>`,
  size: `<path d="M11 3h17v26H11z" fill="#fff" stroke="${G}"/>${linhas32([8, 12, 16, 20, 24], 14, 25)}<path d="M5 4v24M2.5 7L5 4l2.5 3M2.5 25L5 28l2.5-3" fill="none" stroke="${A}" stroke-width="1.5"/>`,
  find: lupa32,
  replace: `<rect x="2" y="3" width="12" height="9" fill="#fff" stroke="${G}"/><path d="M4.5 7.5h7" stroke="${A}" stroke-width="2"/><rect x="18" y="20" width="12" height="9" fill="#fff" stroke="${G}"/><path d="M20.5 24.5h7" stroke="${RED}" stroke-width="2"/><path d="M9 14c0 6 4 9 9 10" fill="none" stroke="${A}" stroke-width="1.8"/><path d="M15 21l3.5 3-3.5 3" fill="none" stroke="${A}" stroke-width="1.8"/>`,
  autocorrect: `<text x="2" y="17" font-size="11" font-family="Arial,sans-serif" fill="${G}">abc</text><path d="M2 21h18" stroke="${G}" stroke-width="1.5"/><path d="M27 6l-5 10h4l-3 10 8-13h-4l3-7z" fill="${YEL}" stroke="#A07800" stroke-width=".7"/>`,
  spelling: `<text x="4" y="15" font-size="12" font-family="Arial,sans-serif" fill="${G}">abc</text><path d="M8 22l5 5 12-11" fill="none" stroke="${GREEN}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>`,
  wordCount: `<rect x="3" y="4" width="26" height="24" rx="2" fill="#fff" stroke="${G}"/><text x="16" y="14" font-size="9" font-family="Arial,sans-serif" fill="${G}" text-anchor="middle">abc</text><text x="16" y="25" font-size="10" font-weight="700" font-family="Arial,sans-serif" fill="${A}" text-anchor="middle">123</text>`,
  zoom: lupa32,
  zoom100: pagina32(`<rect x="8.5" y="12" width="16" height="10" fill="${A}"/><text x="16.5" y="20" font-size="7" font-weight="700" font-family="Arial,sans-serif" fill="#fff" text-anchor="middle">100</text>`),
  printLayout: pagina32(linhas32([9, 12, 15, 18, 21, 24], 10, 23, A)),
  navPane: `<rect x="3" y="5" width="26" height="22" fill="#fff" stroke="${G}"/><rect x="3.5" y="5.5" width="9" height="21" fill="${LB}"/>${linhas32([10, 14, 18], 5, 11, A)}${linhas32([10, 14, 18, 22], 15, 26)}`,
  rowAbove: `<rect x="5" y="4" width="22" height="7" fill="${LB}" stroke="${A}"/>${mais32(16, 7.5)}<rect x="5" y="13" width="22" height="15" fill="#fff" stroke="${G}"/><path d="M5 20.5h22M12.3 13v15M19.7 13v15" stroke="${G}"/>`,
  rowBelow: `<rect x="5" y="4" width="22" height="15" fill="#fff" stroke="${G}"/><path d="M5 11.5h22M12.3 4v15M19.7 4v15" stroke="${G}"/><rect x="5" y="21" width="22" height="7" fill="${LB}" stroke="${A}"/>${mais32(16, 24.5)}`,
  colLeft: `<rect x="3" y="5" width="8" height="22" fill="${LB}" stroke="${A}"/>${mais32(7, 16)}<rect x="13" y="5" width="16" height="22" fill="#fff" stroke="${G}"/><path d="M21 5v22M13 12.3h16M13 19.7h16" stroke="${G}"/>`,
  colRight: `<rect x="3" y="5" width="16" height="22" fill="#fff" stroke="${G}"/><path d="M11 5v22M3 12.3h16M3 19.7h16" stroke="${G}"/><rect x="21" y="5" width="8" height="22" fill="${LB}" stroke="${A}"/>${mais32(25, 16)}`,
  delete: `${tabela32.replace('y="10"', 'y="8"').replace('M6 17h20M13 10v14M19 10v14', 'M6 15h20M13 8v14M19 8v14')}<path d="M11 13l14 14M25 13L11 27" stroke="${RED}" stroke-width="3" stroke-linecap="round"/>`,
  merge: `<rect x="3" y="8" width="26" height="16" fill="#fff" stroke="${G}"/><path d="M16 8v4M16 20v4" stroke="${G}"/><path d="M7 16h16M19 12l4 4-4 4" fill="none" stroke="${A}" stroke-width="2"/>`,
  split: `<rect x="3" y="8" width="26" height="16" fill="#fff" stroke="${G}"/><path d="M16 8v16" stroke="${G}"/><path d="M13 16H6M9 13l-3 3 3 3M19 16h7M23 13l3 3-3 3" fill="none" stroke="${A}" stroke-width="1.8"/>`,
  trackChanges: pagina32(`${linhas32([9, 12, 15, 18], 10, 22)}<path d="M15 27l2-5 10-10 3 3-10 10z" fill="${YEL}" stroke="${G}" stroke-width=".8"/><path d="M15 27l2-5 3 3z" fill="${G}"/>`),
};

const lupa16 = (cor) => `<circle cx="6.5" cy="6.5" r="4.3" fill="none" stroke="${cor}" stroke-width="1.6"/><path d="M9.8 9.8L14 14" stroke="${cor}" stroke-width="2" stroke-linecap="round"/>`;
const letra16 = (txt, attrs = '') =>
  `<text x="8" y="12.5" font-size="12" font-family="Arial,sans-serif" fill="${G}" text-anchor="middle" ${attrs}>${txt}</text>`;
const linhas16 = (pares, cor = G) => pares.map(([x1, x2, y]) => `<path d="M${x1} ${y}H${x2}" stroke="${cor}"/>`).join('');

/** Small (16 x 16) icon drawings by name. Pages extend it at start. */
export const smallIcons = {
  print: `<path d="M4 6V1.5h8V6" fill="#fff" stroke="${G}"/><rect x="1.5" y="6" width="13" height="6" rx="1" fill="none" stroke="${G}"/><path d="M4 10h8v4.5H4z" fill="#fff" stroke="${G}"/><path d="M12 8h1" stroke="${A}"/>`,
  cut: `<circle cx="4.5" cy="12" r="2.3" fill="none" stroke="${G}" stroke-width="1.2"/><circle cx="11.5" cy="12" r="2.3" fill="none" stroke="${G}" stroke-width="1.2"/><path d="M6 10.3L11.5 1.5M10 10.3L4.5 1.5" stroke="${G}" stroke-width="1.2"/>`,
  copy: `<path d="M2.5 1.5h7v10h-7z" fill="#fff" stroke="${G}"/><path d="M6.5 4.5h7v10h-7z" fill="#fff" stroke="${G}"/>${linhas16([[8, 12, 7.5], [8, 12, 9.5], [8, 12, 11.5]], A)}`,
  painter: `<rect x="2" y="1.5" width="11" height="5" rx="1" fill="#F7A14A" stroke="#B46312"/><path d="M13 4h1.5v4H8v2.5" fill="none" stroke="${G}"/><rect x="6.8" y="10.5" width="2.4" height="4.5" fill="${G}"/>`,
  grow: `<text x="6" y="14" font-size="12" font-family="Arial,sans-serif" fill="${G}" text-anchor="middle">A</text><path d="M11 6l2.5-3 2.5 3" fill="none" stroke="${A}" stroke-width="1.3"/>`,
  shrink: `<text x="6" y="14" font-size="9" font-family="Arial,sans-serif" fill="${G}" text-anchor="middle">A</text><path d="M11 3l2.5 3 2.5-3" fill="none" stroke="${A}" stroke-width="1.3"/>`,
  aa: `<text x="8" y="12.5" font-size="10" font-family="Arial,sans-serif" fill="${G}" text-anchor="middle">Aa</text>`,
  clear: `<text x="6" y="12" font-size="11" font-family="Arial,sans-serif" fill="${G}" text-anchor="middle">A</text><path d="M9 13l4-5 3 2.5-4 5H9.5z" fill="#F4A7C0" stroke="#B0406A" stroke-width=".7"/>`,
  bold: letra16('N', 'font-weight="700"'),
  italic: `<text x="8" y="12.5" font-size="12" font-family="Times New Roman,serif" font-style="italic" fill="${G}" text-anchor="middle">I</text>`,
  underline: `${letra16('S').replace('y="12.5"', 'y="11.5"')}<path d="M3.5 14h9" stroke="${G}" stroke-width="1.2"/>`,
  strike: `<text x="8" y="12" font-size="10" font-family="Arial,sans-serif" fill="${G}" text-anchor="middle">ab</text><path d="M2 8.5h12" stroke="${G}" stroke-width="1.2"/>`,
  sub: `<text x="6" y="11" font-size="11" font-family="Arial,sans-serif" fill="${G}" text-anchor="middle">x</text><text x="13" y="15" font-size="7" font-family="Arial,sans-serif" fill="${A}" text-anchor="middle">2</text>`,
  sup: `<text x="6" y="14" font-size="11" font-family="Arial,sans-serif" fill="${G}" text-anchor="middle">x</text><text x="13" y="7" font-size="7" font-family="Arial,sans-serif" fill="${A}" text-anchor="middle">2</text>`,
  textEffect: `<text x="8" y="13.5" font-size="14" font-weight="700" font-family="Arial,sans-serif" fill="#fff" stroke="${A}" stroke-width=".9" text-anchor="middle">A</text>`,
  highlight: `<path d="M4 11l6-8 3 2.5-6 8z" fill="#FFEB3B" stroke="${G}" stroke-width=".8"/><path d="M4 11l3 2.5-2 1.5H2.5z" fill="${G}"/>`,
  fontColor: `<text x="8" y="11.5" font-size="12" font-family="Arial,sans-serif" fill="${G}" text-anchor="middle">A</text>`,
  bullets: `<circle cx="2.5" cy="3.5" r="1.3" fill="${A}"/><circle cx="2.5" cy="8" r="1.3" fill="${A}"/><circle cx="2.5" cy="12.5" r="1.3" fill="${A}"/>${linhas16([[6, 15, 3.5], [6, 15, 8], [6, 15, 12.5]])}`,
  numbering: `<g font-size="5" font-family="Arial,sans-serif" fill="${A}"><text x="1" y="5.3">1</text><text x="1" y="9.8">2</text><text x="1" y="14.3">3</text></g>${linhas16([[6, 15, 3.5], [6, 15, 8], [6, 15, 12.5]])}`,
  multilevel: `<circle cx="2" cy="3.5" r="1.2" fill="${A}"/><circle cx="5" cy="8" r="1.2" fill="${A}"/><circle cx="8" cy="12.5" r="1.2" fill="${A}"/>${linhas16([[5, 15, 3.5], [8, 15, 8], [11, 15, 12.5]])}`,
  outdent: `${linhas16([[1, 15, 2.5], [7, 15, 6], [7, 15, 9.5], [1, 15, 13]])}<path d="M5 5.5v4.5L1.5 7.75z" fill="${A}"/>`,
  indent: `${linhas16([[1, 15, 2.5], [7, 15, 6], [7, 15, 9.5], [1, 15, 13]])}<path d="M1.5 5.5v4.5L5 7.75z" fill="${A}"/>`,
  sort: `<g font-size="6.5" font-family="Arial,sans-serif" font-weight="700" fill="${G}"><text x="1.5" y="7">A</text><text x="1.5" y="15">Z</text></g><path d="M12 1.5v12M9.5 11l2.5 3 2.5-3" fill="none" stroke="${A}" stroke-width="1.3"/>`,
  pilcrow: `<text x="8" y="13" font-size="13" font-family="Arial,sans-serif" fill="${G}" text-anchor="middle">¶</text>`,
  alignLeft: linhas16([[1, 15, 2.5], [1, 10, 6], [1, 15, 9.5], [1, 10, 13]]),
  alignCenter: linhas16([[1, 15, 2.5], [3.5, 12.5, 6], [1, 15, 9.5], [3.5, 12.5, 13]]),
  alignRight: linhas16([[1, 15, 2.5], [6, 15, 6], [1, 15, 9.5], [6, 15, 13]]),
  alignJustify: linhas16([[1, 15, 2.5], [1, 15, 6], [1, 15, 9.5], [1, 15, 13]]),
  lineSpacing: `${linhas16([[7, 15, 3], [7, 15, 6.3], [7, 15, 9.6], [7, 15, 13]])}<path d="M3 2v12M1 4l2-2.2L5 4M1 12l2 2.2L5 12" fill="none" stroke="${A}" stroke-width="1.1"/>`,
  shading: `<path d="M3 7l5-5 5 5-5 5z" fill="#fff" stroke="${G}"/><path d="M13.5 8.5c0 1.3 1.6 1.3 1.6 0 0-1-.8-1.8-.8-2.6-.1.8-.8 1.6-.8 2.6z" fill="${A}"/><rect x="1" y="13" width="14" height="2.5" fill="#FFE033"/>`,
  borders: `<rect x="2.5" y="2.5" width="11" height="11" fill="none" stroke="${G}" stroke-dasharray="1.5 1.5"/><path d="M1.5 13.5h13" stroke="${G}" stroke-width="1.8"/>`,
  undo: `<path d="M5 5h5.5a4 4 0 0 1 0 8H6" fill="none" stroke="${A}" stroke-width="1.8"/><path d="M6.5 1.5L2.5 5l4 3.5z" fill="${A}"/>`,
  redo: `<path d="M11 5H5.5a4 4 0 0 0 0 8H10" fill="none" stroke="${A}" stroke-width="1.8"/><path d="M9.5 1.5l4 3.5-4 3.5z" fill="${A}"/>`,
  save: `<path d="M1.5 1.5h11l2 2v11h-13z" fill="${A}" stroke="${A}"/><rect x="4" y="2" width="7" height="4.5" fill="#fff"/><rect x="3.5" y="9" width="9" height="5" fill="#fff"/><rect x="8.5" y="2.8" width="1.5" height="3" fill="${A}"/>`,
  findS: lupa16('#222'),
  replaceS: `<rect x="1" y="1.5" width="5" height="4" fill="${A}"/><rect x="10" y="10.5" width="5" height="4" fill="${RED}"/><path d="M3.5 6.5c0 4 2.5 6 6 6" fill="none" stroke="${G}" stroke-width="1.2"/>`,
  select: `<path d="M4 1.5v11.5l3-2.7 2 4.4 2-.9-2-4.3h4z" fill="#fff" stroke="${G}" stroke-linejoin="round"/>`,
  search: lupa16('#777'),
  star: `<path d="M8 1.2l2.1 4.3 4.7.7-3.4 3.3.8 4.7L8 11.9l-4.2 2.3.8-4.7L1.2 6.2l4.7-.7z" fill="${YEL}" stroke="#B48A00" stroke-width=".7" stroke-linejoin="round"/>`,
  note: `<path d="M2 2.5h12v8H7l-3.5 3v-3H2z" fill="#FFF4B0" stroke="${G}" stroke-linejoin="round"/>`,
  autocorrect: `<text x="1" y="11" font-size="8" font-family="Arial,sans-serif" fill="${G}">ab</text><path d="M13 1l-3 6h2.5l-2 7.5 5-8.5H13l2-5z" fill="${YEL}" stroke="#A07800" stroke-width=".5"/>`,
  doc: `<path d="M3 1.5h7l3 3v10H3z" fill="#fff" stroke="${G}"/><path d="M10 1.5v3h3" fill="none" stroke="${G}"/>`,
};

/**
 * The markup of a complete SVG icon from the large ("L", 32-unit view box)
 * or small ("S", 16-unit) table; the empty text when the name is missing.
 * @param {string} nome
 * @param {'L'|'S'} tamanho
 * @returns {string}
 */
export function icon(nome, tamanho = 'S') {
  const grande = tamanho === 'L';
  const tabela = grande ? largeIcons : smallIcons;
  if (!Object.hasOwn(tabela, nome)) return '';
  const lado = grande ? 32 : 16;
  return `<svg class="ico ico-${grande ? 'L' : 'S'}" viewBox="0 0 ${lado} ${lado}" width="${lado}" height="${lado}" aria-hidden="true" focusable="false">${tabela[nome]}</svg>`;
}
