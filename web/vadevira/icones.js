// The spreadsheet's own drawings, added to the shared icon tables at start
// (a name already there is replaced for this page). One palette: outline,
// accent green, light green, orange, red and blue.
import { largeIcons, smallIcons } from '../shared/icones.js';

const G = '#444';
const A = '#217346';
const LG = '#cfe6d8';
const OR = '#e9a63a';
const RD = '#c43e1c';
const BL = '#2b6cb0';

/** A small table drawing: x, y, width, height, rows, columns, first row filled. */
function tabela(x, y, w, h, linhas, colunas, { cabecalho = null, traco = G } = {}) {
  let s = `<rect x="${x}" y="${y}" width="${w}" height="${h}" fill="#fff" stroke="${traco}"/>`;
  if (cabecalho) s += `<rect x="${x + 0.5}" y="${y + 0.5}" width="${w - 1}" height="${h / linhas - 0.5}" fill="${cabecalho}"/>`;
  for (let i = 1; i < linhas; i++) s += `<path d="M${x} ${y + (h * i) / linhas}h${w}" stroke="${traco}"/>`;
  for (let j = 1; j < colunas; j++) s += `<path d="M${x + (w * j) / colunas} ${y}v${h}" stroke="${traco}"/>`;
  return s;
}
const texto = (x, y, tamanho, cor, t, extra = '') => `<text x="${x}" y="${y}" font-size="${tamanho}" font-family="Arial,sans-serif" fill="${cor}" text-anchor="middle" ${extra}>${t}</text>`;
const caixa = (conteudo) => `<rect x="4" y="4" width="24" height="24" rx="4" fill="#fff" stroke="${G}"/>${conteudo}`;
const pagina = (extra = '') => `<path d="M7 3h13l6 6v20H7z" fill="#fff" stroke="${G}"/><path d="M20 3v6h6" fill="none" stroke="${G}"/>${extra}`;
const funil = (x, y, e = 1) => `<path d="M${x} ${y}h${14 * e}l${-5 * e} ${7 * e}v${6 * e}l${-4 * e} ${2 * e}v${-8 * e}z" fill="#fff" stroke="${G}"/>`;
const lupa = `<circle cx="13" cy="13" r="8" fill="${LG}" stroke="${G}" stroke-width="2.5"/><path d="M19 19l8 8" stroke="${G}" stroke-width="3.5" stroke-linecap="round"/>`;
const setaBaixo = (x, y1, y2, cor = A) => `<path d="M${x} ${y1}V${y2}M${x - 3} ${y2 - 3}l3 3 3-3" fill="none" stroke="${cor}" stroke-width="2"/>`;
const az = (cima, baixo) => `${texto(9, 14, 11, G, cima, 'font-weight="700"')}${texto(9, 27, 11, G, baixo, 'font-weight="700"')}${setaBaixo(23, 5, 27)}`;

export const ICONES_GRANDES = Object.freeze({
  paste: `<rect x="5" y="5" width="18" height="23" rx="2" fill="#a0703c" stroke="${G}"/><rect x="10" y="3" width="8" height="5" rx="1" fill="#999"/><rect x="13" y="12" width="15" height="17" fill="#fff" stroke="${G}"/><path d="M15 16h11M15 19h11M15 22h11M15 25h11" stroke="${A}"/>`,
  autosum: texto(16, 26, 26, A, 'Σ', 'font-weight="700"'),
  fillDown: `<rect x="10" y="3" width="12" height="26" fill="#fff" stroke="${G}"/>${setaBaixo(16, 7, 25)}`,
  eraser: `<path d="M6 22l12-14 9 7-10 12H10z" fill="#f4a7c0" stroke="${G}"/><path d="M4 28h24" stroke="${G}"/>`,
  sortFilter: `${texto(7, 13, 9, G, 'A', 'font-weight="700"')}${texto(7, 25, 9, G, 'Z', 'font-weight="700"')}${setaBaixo(14, 5, 25)}${funil(17, 12, 0.9)}`,
  findSel: lupa,
  insertCells: `${tabela(5, 11, 22, 18, 3, 3, { cabecalho: LG })}<path d="M13 6h6M16 3v6" stroke="${A}" stroke-width="2"/>`,
  deleteCells: `${tabela(5, 8, 22, 18, 3, 3)}<path d="M8 11l16 12M24 11L8 23" stroke="${RD}" stroke-width="2.5"/>`,
  formatCells: `${tabela(4, 6, 20, 18, 3, 3)}<path d="M18 28l3-9 8-8 2 2-8 8z" fill="${OR}" stroke="${G}" stroke-width=".8"/>`,
  condFmt: `${tabela(5, 5, 22, 22, 3, 3)}<rect x="5.5" y="5.5" width="7" height="7" fill="#f4b6c2"/><rect x="12.8" y="12.8" width="6.5" height="6.5" fill="#a9d8b8"/><rect x="19.7" y="19.7" width="6.8" height="6.8" fill="#ffe58a"/>`,
  asTable: `${tabela(4, 6, 24, 20, 4, 3, { cabecalho: A })}<rect x="4.5" y="16" width="23" height="5" fill="${LG}"/>`,
  cellStyles: `<rect x="4" y="5" width="24" height="6" fill="#a9d8b8" stroke="${G}"/><rect x="4" y="13" width="24" height="6" fill="#ffe58a" stroke="${G}"/><rect x="4" y="21" width="24" height="6" fill="#f4b6c2" stroke="${G}"/>`,
  freeze: `${tabela(4, 4, 24, 24, 4, 4)}<path d="M4 10h24M10 4v24" stroke="${A}" stroke-width="2.5"/>`,
  split: `${tabela(4, 4, 24, 24, 4, 4)}<path d="M4 16h24M16 4v24" stroke="${BL}" stroke-width="2.5"/>`,
  printArea: pagina('<rect x="10" y="12" width="13" height="12" fill="#cfe6d8" stroke="#217346" stroke-dasharray="2 1.5"/>'),
  pageBreaks: `<path d="M7 2v10h18V2" fill="#fff" stroke="${G}"/><path d="M3 16h26" stroke="${BL}" stroke-width="2" stroke-dasharray="3 2"/><path d="M7 30V20h18v10" fill="#fff" stroke="${G}"/>`,
  printTitles: pagina(`<rect x="8" y="6" width="11" height="4" fill="${A}"/><path d="M10 14h13M10 18h13M10 22h13" stroke="#999"/>`),
  validation: `${tabela(3, 4, 18, 12, 2, 2)}<rect x="3" y="19" width="16" height="7" fill="#fff" stroke="${G}"/><path d="M14 21.5l2 2 2-2" fill="none" stroke="${G}"/><circle cx="25" cy="23" r="5.5" fill="#fff" stroke="${A}" stroke-width="1.5"/><path d="M22.5 23l2 2 3-4" fill="none" stroke="${A}" stroke-width="1.5"/>`,
  removeDup: `${tabela(4, 4, 16, 24, 4, 2)}<path d="M18 16l10 10M28 16L18 26" stroke="${RD}" stroke-width="2.5"/>`,
  filter: `${funil(6, 5, 1.45)}<path d="M13 27h8" stroke="${A}" stroke-width="2"/>`,
  clearFilter: `${funil(4, 5, 1.3)}<path d="M19 19l8 8M27 19l-8 8" stroke="${RD}" stroke-width="2.2"/>`,
  reapply: `${funil(4, 5, 1.3)}<path d="M27 22a5 5 0 1 1-2-4" fill="none" stroke="${A}" stroke-width="2"/><path d="M26 14v5h-5" fill="none" stroke="${A}" stroke-width="1.6"/>`,
  sortAZ: az('A', 'Z'),
  sortZA: az('Z', 'A'),
  sortCustom: `<path d="M4 7h6M4 13h10M4 19h14M4 25h18" stroke="${G}" stroke-width="2"/>${setaBaixo(26, 5, 27)}`,
  fx: texto(16, 23, 18, A, 'fx', 'font-style="italic" font-family="Times New Roman,serif" font-weight="700"'),
  fnFin: `<circle cx="16" cy="16" r="11" fill="#f2c94c" stroke="#a07800" stroke-width="1.5"/>${texto(16, 21.5, 15, '#7a5a00', '$', 'font-weight="700"')}`,
  fnLogic: caixa(texto(16, 21, 12, A, '?:', 'font-weight="700"')),
  fnText: caixa(texto(16, 22, 15, A, 'A', 'font-weight="700"')),
  fnDate: `<rect x="3" y="5" width="22" height="21" fill="#fff" stroke="${G}"/><rect x="3" y="5" width="22" height="5" fill="${RD}"/><path d="M6 14h10M6 18h10M6 22h10" stroke="#999"/><circle cx="23" cy="23" r="6.5" fill="#fff" stroke="${A}" stroke-width="1.5"/><path d="M23 19.5V23h3" fill="none" stroke="${A}" stroke-width="1.5"/>`,
  fnLookup: `${tabela(3, 3, 20, 18, 3, 3)}<circle cx="20" cy="20" r="5.5" fill="${LG}" stroke="${A}" stroke-width="2"/><path d="M24 24l5 5" stroke="${A}" stroke-width="2.5"/>`,
  fnMath: caixa(`<path d="M8 12h6M11 9v6M18 12h6M8 20h6M18 19h6M18 22h6" stroke="${A}" stroke-width="2"/>`),
  fnMore: caixa(texto(16, 20, 14, G, '···', 'font-weight="700"')),
  showFormulas: `${tabela(3, 3, 24, 20, 3, 3)}${texto(22, 29, 10, A, 'fx', 'font-style="italic" font-family="Times New Roman,serif" font-weight="700"')}`,
  gridlines: tabela(4, 4, 24, 24, 4, 4),
  headings: `<rect x="4" y="4" width="24" height="24" fill="#fff" stroke="${G}"/><rect x="4.5" y="4.5" width="23" height="5" fill="#ccc"/><rect x="4.5" y="4.5" width="5" height="23" fill="#ccc"/>`,
  formulaBar: `<rect x="2" y="11" width="28" height="10" fill="#fff" stroke="${G}"/>${texto(8, 19.5, 8, A, 'fx', 'font-style="italic" font-family="Times New Roman,serif"')}`,
  zoomSel: `<rect x="8" y="8" width="10" height="10" fill="none" stroke="${A}" stroke-dasharray="2 1.5"/>${lupa.replace(LG, 'none')}`,
  zoom100: caixa(texto(16, 20, 10, A, '100', 'font-weight="700"')),
  normalView: tabela(4, 4, 24, 24, 4, 4),
  pageLayoutView: pagina(`<path d="M9 7h10M9 26h15" stroke="${BL}" stroke-width="2"/><path d="M10 13h13M10 17h13M10 21h13" stroke="#999"/>`),
  hlink: `<rect x="3" y="11" width="14" height="10" rx="5" fill="none" stroke="${A}" stroke-width="2.5"/><rect x="15" y="11" width="14" height="10" rx="5" fill="none" stroke="${A}" stroke-width="2.5"/>`,
  symbol: texto(16, 27, 26, A, 'Ω', 'font-family="Times New Roman,serif"'),
  header: pagina(`<rect x="9" y="6" width="14" height="4" fill="${A}"/><path d="M10 14h13M10 17h13M10 20h13M10 23h13" stroke="#999"/>`),
  margins: pagina(`<rect x="10.5" y="7.5" width="12" height="18" fill="none" stroke="${A}" stroke-dasharray="2 1.5"/>`),
  orientation: `<path d="M4 3h13v22H4z" fill="#fff" stroke="${G}"/><path d="M10 14h19v13H10z" fill="${LG}" stroke="${G}"/><path d="M21 4a7 7 0 0 1 6 7" fill="none" stroke="${A}" stroke-width="1.5"/><path d="M24.5 10.5l2.5 2.5 2-3" fill="none" stroke="${A}" stroke-width="1.5"/>`,
  size: `<path d="M11 3h17v26H11z" fill="#fff" stroke="${G}"/><path d="M5 4v24M2.5 7L5 4l2.5 3M2.5 25L5 28l2.5-3" fill="none" stroke="${A}" stroke-width="1.5"/>`,
  fitWidth: pagina(`<path d="M9 18h15M12 15l-3 3 3 3M21 15l3 3-3 3" fill="none" stroke="${A}" stroke-width="1.6"/>`),
  spelling: `${texto(16, 14, 11, G, 'abc')}<path d="M9 21l5 5 10-10" fill="none" stroke="${A}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>`,
  textCsv: pagina(texto(16.5, 22, 7.5, A, 'CSV', 'font-weight="700"')),
  duplicate: `${tabela(3, 4, 18, 14, 3, 2)}${tabela(11, 14, 18, 14, 3, 2, { cabecalho: LG })}`,
  hide: `${tabela(4, 5, 24, 22, 4, 3)}<rect x="4.5" y="11" width="23" height="5" fill="#fff"/><path d="M4 13.5h24" stroke="${A}" stroke-dasharray="2 2"/>`,
  rowAbove: `<rect x="5" y="4" width="22" height="7" fill="${LG}" stroke="${A}"/><path d="M13 7.5h6M16 4.5v6" stroke="${A}" stroke-width="2"/>${tabela(5, 13, 22, 15, 2, 3)}`,
  colLeft: `<rect x="3" y="5" width="8" height="22" fill="${LG}" stroke="${A}"/><path d="M4 16h6M7 13v6" stroke="${A}" stroke-width="2"/>${tabela(13, 5, 16, 22, 3, 2)}`,
  sheetAdd: `${tabela(3, 3, 20, 20, 4, 3)}<circle cx="23" cy="23" r="7" fill="${A}"/><path d="M19.5 23h7M23 19.5v7" stroke="#fff" stroke-width="2"/>`,
  newBook: pagina(tabela(10, 12, 13, 12, 3, 3, { traco: A })),
  openBook: '<path d="M3 8h9l3 3h14v16H3z" fill="#f2c94c" stroke="#a07800"/><path d="M3 14h26" stroke="#a07800"/>',
  print: `<path d="M9 12V3h14v9" fill="#fff" stroke="${G}"/><rect x="3" y="12" width="26" height="11" rx="2" fill="#ddd" stroke="${G}"/><path d="M9 19h14v10H9z" fill="#fff" stroke="${G}"/><path d="M11 23h10M11 26h10" stroke="${A}"/>`,
});

const s = (x, y, tamanho, cor, t, extra = '') => texto(x, y, tamanho, cor, t, extra);
const linhasS = (pares, cor = G, w = 1.2) => pares.map(([x1, x2, y]) => `<path d="M${x1} ${y}H${x2}" stroke="${cor}" stroke-width="${w}"/>`).join('');
const grade3 = (cor = G) => tabela(1.5, 1.5, 13, 13, 3, 3, { traco: cor });

export const ICONES_PEQUENOS = Object.freeze({
  copy: `<path d="M2.5 1.5h7v10h-7z" fill="#fff" stroke="${G}"/><path d="M6.5 4.5h7v10h-7z" fill="#fff" stroke="${G}"/>${linhasS([[8, 12, 7.5], [8, 12, 9.5], [8, 12, 11.5]], A, 1)}`,
  grow: `${s(6, 14, 12, G, 'A')}<path d="M11 6l2.5-3 2.5 3" fill="none" stroke="${A}" stroke-width="1.3"/>`,
  shrink: `${s(6, 14, 9, G, 'A')}<path d="M11 3l2.5 3 2.5-3" fill="none" stroke="${A}" stroke-width="1.3"/>`,
  undo: `<path d="M5 5h5.5a4 4 0 0 1 0 8H6" fill="none" stroke="${A}" stroke-width="1.8"/><path d="M6.5 1.5L2.5 5l4 3.5z" fill="${A}"/>`,
  redo: `<path d="M11 5H5.5a4 4 0 0 0 0 8H10" fill="none" stroke="${A}" stroke-width="1.8"/><path d="M9.5 1.5l4 3.5-4 3.5z" fill="${A}"/>`,
  save: `<path d="M1.5 1.5h11l2 2v11h-13z" fill="${A}" stroke="${A}"/><rect x="4" y="2" width="7" height="4.5" fill="${LG}"/><rect x="3.5" y="9" width="9" height="5" fill="#fff"/>`,
  alignTop: `<path d="M1 1.5h14" stroke="${G}" stroke-width="2"/>${linhasS([[4, 12, 5], [4, 12, 8]])}`,
  alignMiddle: linhasS([[4, 12, 6.5], [4, 12, 9.5]]),
  alignBottom: `<path d="M1 14.5h14" stroke="${G}" stroke-width="2"/>${linhasS([[4, 12, 8], [4, 12, 11]])}`,
  wrap: `${linhasS([[1, 14, 3]])}<path d="M1 8h10a2.5 2.5 0 0 1 0 5H7" fill="none" stroke="${A}" stroke-width="1.3"/><path d="M8.5 11L6.5 13l2 2" fill="none" stroke="${A}" stroke-width="1.3"/>${linhasS([[1, 4, 13]])}`,
  merge: `<rect x="1.5" y="3.5" width="13" height="9" fill="#fff" stroke="${G}"/><path d="M8 6v4M3.5 8h3M12.5 8h-3M5 6.5L3.5 8 5 9.5M11 6.5l1.5 1.5L11 9.5" fill="none" stroke="${A}" stroke-width="1.1"/>`,
  currency: `<rect x="1" y="4" width="14" height="8" rx="1" fill="${LG}" stroke="${A}"/><circle cx="8" cy="8" r="2.2" fill="none" stroke="${A}"/>`,
  percent: s(8, 12.5, 12, G, '%'),
  thousands: s(8, 11.5, 8, G, '000', 'font-weight="700"'),
  decInc: `${s(10, 7, 6, G, ',0')}${s(10, 14, 6, G, ',00')}<path d="M4 10.5H1.5M3 9l-1.5 1.5L3 12" fill="none" stroke="${A}"/>`,
  decDec: `${s(7, 7, 6, G, ',00')}${s(7, 14, 6, G, ',0')}<path d="M12 10.5h2.5M13 9l1.5 1.5L13 12" fill="none" stroke="${A}"/>`,
  fillColor: `<path d="M3 7l5-5 5 5-5 5z" fill="#fff" stroke="${G}"/><path d="M13.5 8.5c0 1.3 1.6 1.3 1.6 0 0-1-.8-1.8-.8-2.6-.1.8-.8 1.6-.8 2.6z" fill="${BL}"/>`,
  fontColor: s(8, 11.5, 12, G, 'A'),
  bordersAll: `<rect x="2" y="2" width="12" height="12" fill="none" stroke="${G}"/><path d="M8 2v12M2 8h12" stroke="${G}"/>`,
  autosum: s(8, 13, 13, A, 'Σ', 'font-weight="700"'),
  fillS: `<rect x="4.5" y="1.5" width="7" height="13" fill="#fff" stroke="${G}"/><path d="M8 4v8M6 10l2 2 2-2" fill="none" stroke="${A}" stroke-width="1.3"/>`,
  eraser: `<path d="M3 11l6-7 5 4-5 6H5z" fill="#f4a7c0" stroke="${G}" stroke-width=".8"/><path d="M2 15h12" stroke="${G}"/>`,
  sortS: `${s(5, 7, 6.5, G, 'A', 'font-weight="700"')}${s(5, 15, 6.5, G, 'Z', 'font-weight="700"')}<path d="M12 1.5v12M9.5 11l2.5 3 2.5-3" fill="none" stroke="${A}" stroke-width="1.3"/>`,
  filterS: '<path d="M1.5 2h13l-5 6v5l-3 1.5V8z" fill="#fff" stroke="#444"/>',
  findS: `<circle cx="6.5" cy="6.5" r="4.3" fill="${LG}" stroke="${G}" stroke-width="1.6"/><path d="M9.8 9.8L14 14" stroke="${G}" stroke-width="2" stroke-linecap="round"/>`,
  insRow: `<rect x="1.5" y="2" width="13" height="5" fill="${LG}" stroke="${A}"/><rect x="1.5" y="9" width="13" height="5" fill="#fff" stroke="${G}"/>`,
  delRow: `<rect x="2" y="3" width="12" height="10" fill="#fff" stroke="${G}"/><path d="M4 5l8 6M12 5l-8 6" stroke="${RD}" stroke-width="1.6"/>`,
  fmtS: `<rect x="1.5" y="1.5" width="11" height="11" fill="#fff" stroke="${G}"/><path d="M1.5 7h11M7 1.5v11" stroke="${G}"/><path d="M8 15l2-5 5-5" stroke="${OR}" stroke-width="2.2"/>`,
  calendar: `<rect x="1.5" y="2.5" width="13" height="12" fill="#fff" stroke="${G}"/><rect x="1.5" y="2.5" width="13" height="3.5" fill="${RD}"/>`,
  normalViewS: grade3(),
  pageLayoutS: `<path d="M4 1.5h8v13H4z" fill="#fff" stroke="${G}"/><path d="M5.5 3.5h5M5.5 12.5h5" stroke="${BL}" stroke-width="1.2"/>`,
  pageBreakS: `<path d="M3 1v5h10V1" fill="none" stroke="${G}"/><path d="M1 8h14" stroke="${BL}" stroke-width="1.3" stroke-dasharray="2 1.5"/><path d="M3 15v-5h10v5" fill="none" stroke="${G}"/>`,
  gridlines: grade3('#888'),
  headings: `<rect x="1.5" y="1.5" width="13" height="13" fill="#fff" stroke="${G}"/><rect x="2" y="2" width="12" height="3.5" fill="#ccc"/><rect x="2" y="2" width="3.5" height="12" fill="#ccc"/>`,
  formulaBar: `<rect x="0.5" y="4.5" width="15" height="7" fill="#fff" stroke="${G}"/>${s(4.5, 10.3, 5.5, A, 'fx', 'font-style="italic" font-family="Times New Roman,serif"')}`,
  numb: s(8, 12, 9, G, '12', 'font-weight="700"'),
});

/** Adds the drawings to the shared tables; the spreadsheet's replace shared ones of the same name. */
export function adicionarIcones() {
  Object.assign(largeIcons, ICONES_GRANDES);
  Object.assign(smallIcons, ICONES_PEQUENOS);
}
