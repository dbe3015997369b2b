// Cell formats of the selection: style patches, font flags and sizes,
// number formats and border presets, each one undo step.
import { CURRENCY_FORMAT, increaseDecimals, decreaseDecimals } from './formatos.js';
import { cellKey, isWholeColumns, normalizeRange, ROWS, COLS } from './folha.js';

/** The sizes the font size steps go through. */
export const TAMANHOS_FONTE = Object.freeze([8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72]);
/** Rows of each range fitted after a patch of font or wrapping. */
export const MAX_LINHAS_AJUSTE = 3001;
/** A border preset reaches this many rows and columns past the used area at most. */
const FOLGA_BORDA = { linhas: 20, colunas: 5 };
const LADOS_OPOSTOS = { bt: ['bb', -1, 0], bb: ['bt', 1, 0], bl: ['br', 0, -1], br: ['bl', 0, 1] };

/** The largest font size a cell can hold. */
const TAMANHO_MAXIMO = 409;

/** The size after one step up (+1) or down (−1) from `tamanho`; never past the largest. */
export function proximoTamanho(tamanho, direcao) {
  if (direcao > 0) return TAMANHOS_FONTE.find((t) => t > tamanho) ?? Math.min(tamanho + 10, TAMANHO_MAXIMO);
  return TAMANHOS_FONTE.findLast((t) => t < tamanho) ?? Math.max(1, tamanho - 1);
}

/**
 * The sides a border preset sets on a range: [r, c, side, traco or null], and
 * for each the facing side of the neighbour across it, so that adjacent
 * cells agree. Neighbours outside the sheet are left out. With `emitir`
 * each side goes to it as (r, c, side, traco) instead of into the list.
 */
export function ladosDaBorda(kind, g, cor = '#000000', emitir = null) {
  const fino = { s: 'thin', c: cor };
  const grosso = { s: 'thick', c: cor };
  const duplo = { s: 'double', c: cor };
  const out = [];
  const dar = emitir ?? ((r, c, chave, traco) => out.push([r, c, chave, traco]));
  const lado = (r, c, chave, traco) => {
    dar(r, c, chave, traco);
    const [oposto, dr, dc] = LADOS_OPOSTOS[chave];
    const r2 = r + dr;
    const c2 = c + dc;
    if (r2 >= 0 && r2 < ROWS && c2 >= 0 && c2 < COLS) dar(r2, c2, oposto, traco);
  };
  const cada = (fn) => { for (let r = g.r1; r <= g.r2; r++) for (let c = g.c1; c <= g.c2; c++) fn(r, c); };
  const topo = (traco) => { for (let c = g.c1; c <= g.c2; c++) lado(g.r1, c, 'bt', traco); };
  const base = (traco) => { for (let c = g.c1; c <= g.c2; c++) lado(g.r2, c, 'bb', traco); };
  const esquerda = (traco) => { for (let r = g.r1; r <= g.r2; r++) lado(r, g.c1, 'bl', traco); };
  const direita = (traco) => { for (let r = g.r1; r <= g.r2; r++) lado(r, g.c2, 'br', traco); };
  const contorno = (traco) => { topo(traco); base(traco); esquerda(traco); direita(traco); };
  switch (kind) {
    case 'none': cada((r, c) => { for (const k of ['bt', 'bb', 'bl', 'br']) lado(r, c, k, null); }); break;
    case 'all': cada((r, c) => { for (const k of ['bt', 'bb', 'bl', 'br']) lado(r, c, k, fino); }); break;
    case 'outer': contorno(fino); break;
    case 'thickOuter': contorno(grosso); break;
    case 'inner':
      cada((r, c) => {
        if (c < g.c2) lado(r, c, 'br', fino);
        if (r < g.r2) lado(r, c, 'bb', fino);
      });
      break;
    case 'top': topo(fino); break;
    case 'bottom': base(fino); break;
    case 'left': esquerda(fino); break;
    case 'right': direita(fino); break;
    case 'bottomThick': base(grosso); break;
    case 'bottomDouble': base(duplo); break;
    case 'topBottom': topo(fino); base(fino); break;
    case 'topBottomThick': topo(fino); base(grosso); break;
    case 'topBottomDouble': topo(fino); base(duplo); break;
    default: throw new RangeError(`Tipo de borda desconhecido: ${kind}`);
  }
  return out;
}

/** The format commands of `app` (its workbook `wb` and grid `grid`); `autoFitRowsFor` fits rows. */
export function comandosFormato(app, { autoFitRowsFor }) {
  const wb = () => app.wb;
  const grid = () => app.grid;
  const folha = () => grid().sheet;

  function activeStyle() {
    const { r, c } = grid().sel.active;
    return wb().styleAt(folha(), r, c);
  }

  /** A style patch (or a function of each cell's style) on every selected range, one step. */
  function applyStyle(patch, label = 'Formatar Células') {
    const sheet = folha();
    const ranges = grid().sel.ranges;
    wb().tx(label, () => {
      wb().patchStyle(sheet, ranges, patch);
      if (patch && typeof patch === 'object' && ['fs', 'wrap', 'fn'].some((k) => Object.hasOwn(patch, k))) {
        const { rows } = wb().extent(sheet);
        const linhas = new Set();
        for (const g of ranges) {
          // Rows of whole columns past the used ones hold nothing to fit.
          const ate = Math.min(g.r2, g.r1 + MAX_LINHAS_AJUSTE - 1, isWholeColumns(g) ? Math.max(rows, g.r1 + 1) - 1 : Infinity);
          for (let r = g.r1; r <= ate; r++) linhas.add(r);
        }
        autoFitRowsFor(sheet, [...linhas].sort((a, b) => a - b));
      }
    });
  }

  /** The flag on for the whole selection when the active cell lacks it, else off. */
  function toggleStyle(key) {
    applyStyle({ [key]: activeStyle()[key] ? null : true });
  }

  function changeFontSize(direction) {
    applyStyle({ fs: proximoTamanho(activeStyle().fs ?? 11, direction) });
  }

  /** The number format of the selection; "General" removes it. */
  function setNumberFormat(code) {
    applyStyle({ nf: code === 'General' ? null : code }, 'Formato de Número');
  }

  function moreDecimals(direction) {
    const { r, c } = grid().sel.active;
    const v = wb().value(folha(), r, c);
    const codigo = activeStyle().nf ?? 'General';
    const numero = typeof v === 'number' ? v : undefined;
    setNumberFormat(direction > 0 ? increaseDecimals(codigo, numero) : decreaseDecimals(codigo, numero));
  }

  /** A border preset on every selected range, cut to a little past the used area. */
  function applyBorder(kind, colour = '#000000') {
    const sheet = folha();
    const { rows, cols } = wb().extent(sheet);
    const porCelula = new Map();
    const anotar = (r, c, lado, traco) => {
      const k = cellKey(r, c);
      let x = porCelula.get(k);
      if (!x) porCelula.set(k, (x = { r, c, patch: {} }));
      x.patch[lado] = traco;
    };
    for (const bruto of grid().sel.ranges) {
      const g = normalizeRange(bruto);
      const corte = {
        ...g,
        r2: Math.min(g.r2, Math.max(rows, g.r1 + 1) + FOLGA_BORDA.linhas - 1),
        c2: Math.min(g.c2, Math.max(cols, g.c1 + 1) + FOLGA_BORDA.colunas - 1),
      };
      ladosDaBorda(kind, corte, colour, anotar);
    }
    wb().tx('Bordas', () => {
      const chaves = [];
      const valores = [];
      for (const [k, { r, c, patch }] of porCelula) {
        const atual = wb().styleIdAt(sheet, r, c);
        const novo = wb().mergeStyleId(atual, patch);
        if (novo === atual) continue;
        chaves.push(k);
        valores.push(novo === 0 && !sheet.rowStyle.has(r) && !sheet.colStyle.has(c) ? undefined : novo);
      }
      wb().jr.mapSetMany(sheet.cells, chaves, valores);
      if (chaves.length) wb().markDirty();
    });
  }

  return {
    activeStyle,
    applyStyle,
    toggleStyle,
    changeFontSize,
    setNumberFormat,
    toggleCurrency: () => setNumberFormat(activeStyle().nf === CURRENCY_FORMAT ? 'General' : CURRENCY_FORMAT),
    togglePercent: () => setNumberFormat(String(activeStyle().nf ?? '').includes('%') ? 'General' : '0%'),
    thousandsFmt: () => setNumberFormat('#,##0.00'),
    moreDecimals,
    applyBorder,
  };
}
