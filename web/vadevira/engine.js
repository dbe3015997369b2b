// Calculation engine: cell contents and values of every sheet, formulas
// compiled to closures, the dependency graph (single cells and shared range
// entries with a per-sheet range index), recalculation in dependency order
// with cycle detection, defined names, sheet add/rename/remove, structural
// changes with reference rewriting, and undo groups.
import { parseFormula, printFormula, mapRefs, walkFormula, binaryChain, FormulaSyntaxError, formaDoTexto, moverArvore } from './formula.js';
import {
  CellError, RangeRef, ArrayValue, ElementWiseValue, MISSING, LAST_ROW, LAST_COL, getFunction, functionNames,
  errRef, errName, errNA, errNum, errDivZero, errError, errCycle,
  toScalar, toNumber, valueText, compareValues, round15,
} from './valores.js';

const COLS = 16384;
const SHEET_SPAN = 20000000000;
const UNDO_LIMIT = 1000;
const BLOCK_ROWS = 64;
const LONG_BLOCKS = 16; // more blocks than this: filed per stretch of rows (see indexRange)
const TRECHO_ROWS = 1024; // long narrow ranges are filed per stretch of rows…
const LONG_TRECHOS = 64; // …unless they span more stretches than this
const WIDE_COLS = 64; // c2 - c1 above this: a wide range, filed by rows (see indexRange)
const MAX_FORMAS = 100000; // kept closures by shape; the store starts over beyond
const FORMAS_SEM_USO = 1000; // formulas of a command, all of different shapes, after which shapes are no longer looked for
const MAX_CHAVE_FORMA = 4000; // longer formulas keep a closure of their own
const PREFIXO_MIN = 32; // shorter ranges are simply read
const LONG_CHAIN = 64; // binary chains longer than this are evaluated in a loop

export const cellKey = (row, col) => row * COLS + col;
export const globalKey = (sheet, row, col) => sheet * SHEET_SPAN + row * COLS + col;

const MSG_SEM_PLANILHA = 'Planilha inexistente';

function novaPlanilha(id, name) {
  return {
    id, name, cells: new Map(), maxR: -1, maxC: -1, dimsDirty: false,
    ordem: null, // the keys of `cells`, sorted, while the set of cells stays (see each)
    // Range index (see indexRange) and the groups of ranges that share a start.
    blocks: new Map(), longTrechos: new Map(), longCols: new Map(), wideRows: new Map(), wideBlocks: new Map(), wide: new Set(), grupos: new Map(),
    // Running sums of single columns (see rangeNumberSum): column → start row → PrefixSum.
    prefixos: new Map(),
    // Values of long single columns (see columnValues): column → list by row.
    colunas: new Map(),
  };
}

// Ranges of one sheet with the same first row and columns form a group,
// ordered by last row; the key packs r1, c1 and c2 into one number.
const chaveGrupo = (r1, c1, c2) => r1 * 268435456 + c1 * COLS + c2;

// What a sheet's cell map holds: a plain value (number, text, boolean or
// CellError) is stored as itself, which is most cells of a workbook and
// costs no record; a formula, a text typed with an apostrophe and an
// unparsable formula are an EngineCell. `g` and `ix` are the marks of the
// recalculation that last visited it (see recalc), kept on the cell so
// that the graph walk needs no map of its own.
class Celula {
  constructor(v, f, ap, bad) {
    this.v = v;
    this.f = f;
    this.ap = ap;
    this.bad = bad;
    this.g = 0;
    this.ix = 0;
    // The text of a formula loaded with the file's result and not yet
    // parsed (see concluirPendentes): `v` holds that result meanwhile.
    this.p = null;
  }
}

const celula = (v, f, ap, bad) => new Celula(v, f, ap, bad);

/**
 * A formula of a file with the result the file keeps for it: loaded with
 * setSheetCellList while the engine loads (iniciarCarga), the cell shows
 * that result and the formula is parsed later, in slices
 * (concluirPendentes), or before anything changes the workbook. Anywhere
 * else it is its text.
 */
export class FormulaGuardada {
  constructor(texto, valor) {
    this.texto = texto;
    this.valor = valor;
  }
}

// How many pending formulas a slice parses between looks at the clock.
const PENDENTES_POR_OLHADA = 256;

// The visit index (ix) of a node once off Tarjan's component stack: above
// any index, so that an edge to it lowers no low link (see recalc).
const FECHADO = 2 ** 30;
// The same for a cell of a component on a cycle (more than one node, or a
// node that reads itself).
const CICLO = FECHADO + 1;

// The walk mark (g) of a record taken out of its place: a written position
// whose record carries it is looked up again (see recalc).
const FORA = -1;

// What a formula's tree holds, one bit each (see Formula).
const VOL = 1;
const USES_NAMES = 2;
const UNRESOLVED = 4;
const POS = 8;
const SUBTOTAL = 16;

// A cell's formula: its tree, closure and registration, what the tree
// holds (volatile functions, names, sheets not found, ROW()/COLUMN(),
// SUBTOTAL), and `forma`, the closure holder shared by the formulas of one
// shape read in one load or command (see formulaDoMolde), or null.
// A formula of a shape met before may hold the first one's tree (`base`)
// and its offset from it instead of a tree of its own: the dependency index
// reads the shared tree shifted, the closure is shared, and the tree is
// made only when something reads `ast` (printing, rows inserted…).
class Formula {
  constructor(ast, bits, forma, base = null, dr = 0, dc = 0) {
    this.arvore = ast;
    this.base = base;
    this.dr = dr;
    this.dc = dc;
    this.fn = null;
    this.reg = null;
    // What the tree holds, one bit each: a large paste keeps one field a
    // formula instead of five.
    this.bits = bits;
    this.forma = forma;
  }

  get ast() {
    if (this.arvore === null) {
      this.arvore = moverArvore(this.base, this.dr, this.dc);
      this.base = null;
    }
    return this.arvore;
  }

  get vol() { return (this.bits & VOL) !== 0; }
  set vol(x) { this.marcar(VOL, x); }
  get usesNames() { return (this.bits & USES_NAMES) !== 0; }
  set usesNames(x) { this.marcar(USES_NAMES, x); }
  get unresolved() { return (this.bits & UNRESOLVED) !== 0; }
  set unresolved(x) { this.marcar(UNRESOLVED, x); }
  get pos() { return (this.bits & POS) !== 0; }
  set pos(x) { this.marcar(POS, x); }
  get subtotal() { return (this.bits & SUBTOTAL) !== 0; }
  set subtotal(x) { this.marcar(SUBTOTAL, x); }

  marcar(bit, x) {
    if (x) this.bits |= bit;
    else this.bits &= ~bit;
  }
}

function novaFormula(ast, bits, forma) {
  return new Formula(ast, bits, forma);
}

// Whether a tree moves by every offset keeping its references inside the
// sheet, and how far: null when it never moves as a shared tree (names,
// sheets not found, an area with one absolute and one relative corner on
// an axis), else the lowest and highest relative rows and columns.
function alcanceDoMolde(ast, f) {
  if (f.usesNames || f.unresolved) return null;
  const a = { r0: Infinity, r1: -Infinity, c0: Infinity, c1: -Infinity };
  let movel = true;
  walkFormula(ast, (n) => {
    if (n.t !== 'ref' || (n.k !== 'cell' && n.k !== 'area')) return;
    if (n.ar1 !== n.ar2 || n.ac1 !== n.ac2) { movel = false; return; }
    if (!n.ar1) { if (n.r1 < a.r0) a.r0 = n.r1; if (n.r2 > a.r1) a.r1 = n.r2; }
    if (!n.ac1) { if (n.c1 < a.c0) a.c0 = n.c1; if (n.c2 > a.c1) a.c1 = n.c2; }
  });
  return movel ? a : null;
}

// The shape key of formaDoTexto read back: the text's pieces between cell
// references (`lits`), and per reference whether its column is absolute,
// the column (absolute) or offset from the cell, the same for its row, four
// numbers each (`refs`). null when the key does not read back to itself or
// the shape's own text does not fit it: the text's shape is then built.
const MARCA_FORMA = '\u0000';

function modeloDaForma(chave, texto, r, c) {
  const partes = chave.split(MARCA_FORMA);
  if (partes.length % 2 === 0) return null;
  const lits = [];
  const refs = [];
  let refeita = partes[0];
  for (let i = 0; i < partes.length; i++) {
    if (i % 2 === 0) { lits.push(partes[i]); continue; }
    const m = /^(\$?)(-?\d+),(\$?)(-?\d+)$/.exec(partes[i]);
    if (m === null) return null;
    refs.push(m[1] ? 1 : 0, Number(m[2]), m[3] ? 1 : 0, Number(m[4]));
    refeita += MARCA_FORMA + (m[1] ? '$' + Number(m[2]) : Number(m[2])) + ',' + (m[3] ? '$' + Number(m[4]) : Number(m[4])) + MARCA_FORMA + partes[i + 1];
  }
  const modelo = { lits, refs };
  return refeita === chave && casaComModelo(texto, modelo, r, c) ? modelo : null;
}

function modeloDoMolde(molde) {
  if (molde.modelo === undefined) molde.modelo = modeloDaForma(molde.chave, molde.texto, molde.r, molde.c);
  return molde.modelo;
}

/**
 * Whether a formula's text in the cell (r, c) has the shape `modelo`, that
 * is whether formaDoTexto would give the shape's key: the same pieces
 * between references, each reference a whole corner ($, one to three
 * letters, $, one to seven digits, as the shape reads them) at the same
 * place relative to the cell or the same absolute place. Anything else is
 * answered no, and the caller builds the text's shape.
 */
function casaComModelo(texto, modelo, r, c) {
  if (modelo === null) return false;
  const { lits, refs } = modelo;
  let i = lits[0].length;
  if (!texto.startsWith(lits[0])) return false;
  for (let k = 0, q = 0; q < refs.length; k++, q += 4) {
    let ch = texto.charCodeAt(i);
    const absC = ch === 36;
    if (absC !== (refs[q] === 1)) return false;
    if (absC) ch = texto.charCodeAt(++i);
    let col = 0;
    let n = 0;
    while (n < 3 && ((ch >= 65 && ch <= 90) || (ch >= 97 && ch <= 122))) {
      col = col * 26 + ((ch >= 97 ? ch - 32 : ch) - 64);
      n++;
      ch = texto.charCodeAt(++i);
    }
    if (n === 0) return false;
    const absR = ch === 36;
    if (absR !== (refs[q + 2] === 1)) return false;
    if (absR) ch = texto.charCodeAt(++i);
    let linha = 0;
    n = 0;
    while (n < 7 && ch >= 48 && ch <= 57) {
      linha = linha * 10 + ch - 48;
      n++;
      ch = texto.charCodeAt(++i);
    }
    if (n === 0) return false;
    if ((absC ? col - 1 : col - 1 - c) !== refs[q + 1] || (absR ? linha - 1 : linha - 1 - r) !== refs[q + 3]) return false;
    const lit = lits[k + 1];
    if (!texto.startsWith(lit, i)) return false;
    i += lit.length;
  }
  return i === texto.length;
}

// The references of a shared tree (see Formula) when they are all single
// cells (no ranges, rows, columns or names): the nodes collectDeps would
// read, kept per tree; null otherwise.
const celulasPorArvore = new WeakMap();

function celulasDoMolde(ast) {
  let refs = celulasPorArvore.get(ast);
  if (refs !== undefined) return refs;
  refs = [];
  const pilha = [ast];
  while (pilha.length && refs !== null) {
    const n = pilha.pop();
    switch (n.t) {
      case 'ref': if (n.k === 'cell') refs.push(n); else refs = null; break;
      case 'name': refs = null; break;
      case 'fn': for (let i = n.args.length - 1; i >= 0; i--) pilha.push(n.args[i]); break;
      case 'un': case 'pct': case 'paren': pilha.push(n.x); break;
      case 'bin': pilha.push(n.r, n.l); break;
      default: break;
    }
  }
  celulasPorArvore.set(ast, refs);
  return refs;
}

// A formula whose closure no longer fits (its cell moved, a name or sheet
// changed) compiles again, on its own.
function esquecerClosure(f) {
  f.fn = null;
  f.forma = null;
}

/** The value of what a cell map holds at a position (never undefined). */
const valorDe = (x) => (x instanceof Celula ? x.v : x);

function ehEstouroDePilha(e) {
  return e instanceof RangeError && /call stack/i.test(e.message);
}

function round15Soma(x) {
  // Integers below 10^15 already have at most 15 significant digits.
  if (Number.isInteger(x) && x < 1e15 && x > -1e15) return x;
  return round15(x);
}

// The undo step of a run of cell changes on one sheet, in the order they
// were made: key and old content two by two in one list, where a record per
// cell would cost an object for every cell of a large paste. The new
// contents are what the sheet holds when the step is undone (the steps
// after it are undone first), so they are taken then: while the command
// runs, the list holds no new cell.
class TrocasDeCelulas {
  constructor(eng, sheet) {
    this.eng = eng;
    this.sheet = sheet;
    this.lista = [];
    this.novas = null;
  }

  undo() {
    const l = this.lista;
    const s = this.eng.sheets.get(this.sheet);
    const novas = new Array(l.length / 2);
    for (let i = l.length - 2; i >= 0; i -= 2) {
      novas[i / 2] = s === undefined ? null : s.cells.get(l[i]) ?? null;
      this.eng.rawPut(this.sheet, l[i], l[i + 1]);
    }
    this.novas = novas;
  }

  redo() {
    const l = this.lista;
    for (let i = 0; i < l.length; i += 2) this.eng.rawPut(this.sheet, l[i], this.novas[i / 2]);
  }
}

export class FormulaEngine {
  constructor() {
    this.sheets = new Map();
    this.order = [];
    this.nextId = 0;
    this.names = new Map();
    this.nomesLocais = 0;
    this.cellDeps = new Map();
    this.rangeMap = new Map();
    this.entries = new Map();
    this.nextEntry = 1;
    this.volatile = new Set();
    this.unresolved = new Set();
    this.dirty = new Set();
    // Positions written since the last recalculation, repeats and all: a
    // list costs a paste of many cells less than the set. Beside each, the
    // record placed there (null for a plain value or nothing), so that the
    // recalculation need not look it up while it is still in place.
    this.sujas = [];
    this.celulasSujas = [];
    this.undoStack = [];
    this.redoStack = [];
    this.cur = null;
    this.depth = 0;
    this.replaying = false;
    this.undoLimit = UNDO_LIMIT;
    this.ctx = { eng: this, sheet: 0, r: 0, c: 0 };
    this.geracao = 0;
    this.prefixosVivos = 0; // running sums or column lists in existence (see rangeNumberSum, columnValues)
    this.fnPorForma = new Map(); // shape of a formula → its closure (see compilarFormula)
    this.origem = null; // the formula's cell while one is being compiled
    this.moldesLote = null; // formula shapes of the current command (see moldesDoLote)
    // The shape last met and the map of shapes it belongs to (see formulaDoMolde).
    this.mapaRecente = null;
    this.moldeRecente = null;
    this.nomeDe = (id) => this.getSheetName(id) ?? null;
    this.resolverNome = (nome) => this.sheetIdByName(nome);
    // Formulas loaded with their file's results and not yet parsed: per
    // sheet, its id, the shapes met, keys and cells two by two, and how far
    // the parse went (see concluirPendentes). `carregando` while a file loads.
    this.pendentes = [];
    this.carregando = false;
    // While a load has rows still to come (a file read in two steps), what
    // brings them in: called, once, before any change, any read of a whole
    // sheet and the parse of the pending formulas.
    this.exigirCarga = null;
  }

  /** Brings in the rows a load left for later, if any. */
  exigirTudo() {
    const f = this.exigirCarga;
    if (f !== null) {
      this.exigirCarga = null;
      f();
    }
  }

  // -------------------------------------------------------------------------
  // Formulas parsed after the load.

  /** From here to terminarCarga, setSheetCellList keeps formulas with the file's results unparsed. */
  iniciarCarga() { this.carregando = true; }

  terminarCarga() { this.carregando = false; }

  /** Whether formulas of the load still wait for their parse. */
  temPendentes() { return this.pendentes.length > 0; }

  /**
   * Parses the formulas a load left pending, each into its cell's place
   * and registered, until `prazo` (a performance.now() time) passes, then
   * calculates those parsed and whatever reads them: a slice costs about
   * twice its parse, never the whole workbook's calculation. A formula
   * that read a cell still pending saw the file's result there and is
   * calculated again once that cell is parsed, so once the last is parsed
   * the values are those of a load that parsed them at once. True when
   * none is left.
   * Anything that changes the workbook calls it first with no limit: an
   * edit then recalculates every formula that reads what it changed.
   */
  concluirPendentes(prazo = Infinity) {
    this.exigirTudo();
    while (this.pendentes.length) {
      const lote = this.pendentes[0];
      const s = this.sheets.get(lote.sheet);
      const { celulas } = lote;
      if (s !== undefined) {
        const base = s.id * SHEET_SPAN;
        while (lote.i < celulas.length) {
          const fim = Math.min(celulas.length, lote.i + 2 * PENDENTES_POR_OLHADA);
          for (; lote.i < fim; lote.i += 2) {
            const k = celulas[lote.i];
            const cell = celulas[lote.i + 1];
            if (cell.p === null || s.cells.get(k) !== cell) continue;
            const texto = cell.p;
            cell.p = null;
            const r = Math.floor(k / COLS);
            const c = k - r * COLS;
            let lida;
            try {
              lida = this.makeCell(s.id, texto, lote.moldes, r, c);
            } catch (e) {
              // The text stays the cell's, shown as an error, as one that does not parse.
              lida = celula(errError(e && e.message ? e.message : String(e)), null, false, texto);
            }
            if (!(lida instanceof Celula) || lida.f === null) {
              cell.v = lida instanceof Celula ? lida.v : lida;
              if (lida instanceof Celula) cell.bad = lida.bad;
              // Formulas calculated in an earlier slice read the file's result here.
              this.dirty.add(base + k);
              continue;
            }
            cell.f = lida.f;
            this.register(base + k, cell.f);
            this.dirty.add(base + k);
          }
          if (lote.i < celulas.length && performance.now() >= prazo) {
            this.esquecerMoldeRecente();
            this.recalcularSujas();
            return false;
          }
        }
      }
      this.pendentes.shift();
      this.esquecerMoldeRecente();
    }
    this.recalc();
    return true;
  }

  // concluirPendentes before a change, outside a load.
  concluir() {
    this.exigirTudo();
    if (this.pendentes.length && !this.carregando) this.concluirPendentes();
  }

  static functionNames() { return functionNames(); }

  // -------------------------------------------------------------------------
  // Sheets.

  addSheet(name) {
    this.concluir();
    const id = this.nextId++;
    const nome = name ?? `Sheet${id + 1}`;
    this.moldesLote = null;
    this.sheets.set(id, novaPlanilha(id, nome));
    this.order.push(id);
    this.resolveUnresolved();
    this.recalc();
    return nome;
  }

  getSheetId(name) {
    const id = this.sheetIdByName(name);
    return id < 0 ? undefined : id;
  }

  getSheetName(id) { return this.sheets.get(id)?.name; }

  sheetIdByName(name) {
    const alvo = String(name).toLowerCase();
    // Ids grow with creation, so the first match in id order is the oldest sheet.
    let melhor = -1;
    for (const s of this.sheets.values()) {
      if (s.name.toLowerCase() === alvo && (melhor < 0 || s.id < melhor)) melhor = s.id;
    }
    return melhor;
  }

  sheetCount() { return this.sheets.size; }

  sheetIndex(id) {
    const i = this.order.indexOf(id);
    return i < 0 ? 0 : i;
  }

  renameSheet(id, name) {
    this.concluir();
    const s = this.sheets.get(id);
    if (!s) throw new Error(MSG_SEM_PLANILHA);
    s.name = name;
    this.moldesLote = null;
    this.resolveUnresolved();
    this.marcarTodasFormulas();
    this.recalc();
  }

  removeSheet(id) {
    if (!this.sheets.has(id)) return;
    this.concluir();
    this.moldesLote = null;
    const cortar = (ref) => (ref.sheet === id ? { t: 'err', v: errRef() } : ref);
    for (const s of this.sheets.values()) {
      for (const cell of s.cells.values()) {
        if (!cell.f) continue;
        const ast = mapRefs(cell.f.ast, cortar);
        if (ast !== cell.f.ast) cell.f = this.makeFormula(ast);
      }
    }
    for (const [chave, d] of this.names) {
      if (d.scope === id) { this.names.delete(chave); this.nomesLocais--; continue; }
      const node = mapRefs(d.node, cortar);
      if (node !== d.node) { d.node = node; d.cv = null; d.cr = null; }
    }
    for (const cell of this.sheets.get(id).cells.values()) if (cell instanceof Celula) cell.g = FORA;
    this.sheets.delete(id);
    this.order = this.order.filter((x) => x !== id);
    this.fullRegister();
    this.marcarTodasFormulas();
    this.recalc();
  }

  destroy() {
    this.sheets.clear();
    this.fnPorForma.clear();
    this.order = [];
    this.names.clear();
    this.nomesLocais = 0;
    this.cellDeps.clear();
    this.rangeMap.clear();
    this.entries.clear();
    this.volatile.clear();
    this.unresolved.clear();
    this.dirty.clear();
    this.sujas = [];
    this.celulasSujas = [];
    this.undoStack = [];
    this.redoStack = [];
    this.pendentes = [];
  }

  planilha(id) {
    const s = this.sheets.get(id);
    if (!s) throw new Error(`${MSG_SEM_PLANILHA}: ${id}`);
    return s;
  }

  marcarTodasFormulas() {
    for (const s of this.sheets.values()) {
      const base = s.id * SHEET_SPAN;
      for (const [k, cell] of s.cells) {
        if (cell.f) { esquecerClosure(cell.f); this.dirty.add(base + k); }
      }
    }
  }

  // -------------------------------------------------------------------------
  // Contents.

  /**
   * What a cell map holds for a content. With `moldes` (a map kept through
   * one load) and the cell's row and column, a formula of a shape already
   * met on this sheet (formaDoTexto) takes the tree of the first one moved
   * to its place instead of being parsed, and shares its closure.
   */
  makeCell(sheetId, content, moldes = null, r = 0, c = 0) {
    if (content === null || content === undefined || content === '') return null;
    if (typeof content === 'number') return Number.isFinite(content) ? content : errNum();
    if (typeof content === 'boolean' || content instanceof CellError) return content;
    const texto = String(content);
    if (texto.length > 1 && texto[0] === '=') {
      if (moldes !== null) {
        const f = this.formulaDoMolde(moldes, texto, sheetId, r, c);
        if (f !== null) return celula(null, f, false, null);
      }
      try {
        return celula(null, this.makeFormula(parseFormula(texto, sheetId, this.resolverNome)), false, null);
      } catch (e) {
        // The parser bounds nesting; a stack that is smaller still gives the
        // same answer instead of an exception out of the engine.
        if (ehEstouroDePilha(e)) return celula(errError('Fórmula muito complexa'), null, false, texto);
        if (!(e instanceof FormulaSyntaxError)) throw e;
        return celula(errError(e.message), null, false, texto);
      }
    }
    if (texto[0] === "'") return celula(texto.slice(1), null, true, null);
    return texto;
  }

  formulaDoMolde(moldes, texto, sheetId, r, c) {
    // A column pasted or filled is one shape text after text: the last
    // shape met again is tried first, without building the text's shape.
    let molde;
    let chave = null;
    const recente = moldes === this.mapaRecente ? this.moldeRecente : null;
    if (recente !== null && casaComModelo(texto, modeloDoMolde(recente), r, c)) molde = recente;
    else {
      chave = formaDoTexto(texto, r, c);
      if (chave === null) return null;
      molde = moldes.get(chave);
      if (molde) {
        this.mapaRecente = moldes;
        this.moldeRecente = molde;
      }
    }
    if (molde === null) return null; // a shape that does not parse: the caller reads each text
    if (molde === undefined) {
      let ast;
      try {
        ast = parseFormula(texto, sheetId, this.resolverNome);
      } catch {
        moldes.set(chave, null);
        return null; // parsed again by the caller, which gives the error its cell
      }
      const f = this.makeFormula(ast);
      // Whole rows or columns written relative stay as written in the
      // shape but not in the closure, which reads them from the cell.
      let fixas = true;
      walkFormula(ast, (n) => {
        if (n.t === 'ref' && ((n.k === 'row' && !(n.ar1 && n.ar2)) || (n.k === 'col' && !(n.ac1 && n.ac2)))) fixas = false;
      });
      if (fixas) f.forma = { fn: null };
      // How far the tree moves is worked out when the shape comes again.
      // Tried first only once met again: a command of formulas of as many
      // shapes (one lookup each) reads no shape back.
      moldes.set(chave, { r, c, f, ast, alcance: undefined, texto, chave, modelo: undefined });
      return f;
    }
    const dr = r - molde.r;
    const dc = c - molde.c;
    const m = molde.f;
    if (molde.alcance === undefined) molde.alcance = alcanceDoMolde(molde.ast, m);
    const a = molde.alcance;
    if (a !== null && a.r0 + dr >= 0 && a.r1 + dr <= LAST_ROW && a.c0 + dc >= 0 && a.c1 + dc <= LAST_COL) {
      return new Formula(null, m.bits, m.forma, molde.ast, dr, dc);
    }
    const ast = moverArvore(molde.ast, dr, dc);
    if (ast === null) return null;
    return novaFormula(ast, m.bits, m.forma);
  }

  esquecerMoldeRecente() {
    this.mapaRecente = null;
    this.moldeRecente = null;
  }

  makeFormula(ast) {
    const f = novaFormula(ast, 0, null);
    walkFormula(ast, (n) => {
      if (n.t === 'ref' && n.sheet === -1) f.unresolved = true;
      else if (n.t === 'name') f.usesNames = true;
      else if (n.t === 'fn') {
        const e = getFunction(n.name);
        if (e && e.vol) f.vol = true;
        if ((n.name === 'ROW' || n.name === 'COLUMN') && n.args.length === 0) f.pos = true;
        if (n.name === 'SUBTOTAL') f.subtotal = true;
      }
    });
    return f;
  }

  rawPut(sheetId, key, cell) {
    const s = this.sheets.get(sheetId);
    if (!s) return;
    this.trocar(s, key, s.cells.get(key), cell);
  }

  // rawPut once the sheet and what its cell map holds at `key` (`velha`,
  // undefined for nothing) were read.
  trocar(s, key, velha, cell) {
    const gk = s.id * SHEET_SPAN + key;
    if (velha instanceof Celula) {
      if (velha.f) this.unregister(gk, velha.f);
      velha.g = FORA;
    }
    if (cell !== null) {
      if (velha === undefined) s.ordem = null;
      s.cells.set(key, cell);
      if (cell instanceof Celula && cell.g === FORA) cell.g = 0;
      const r = Math.floor(key / COLS);
      const c = key - r * COLS;
      if (r > s.maxR) s.maxR = r;
      if (c > s.maxC) s.maxC = c;
      if (cell.f) this.register(gk, cell.f);
    } else if (velha !== undefined) {
      s.ordem = null;
      s.cells.delete(key);
      s.dimsDirty = true;
    }
    if (s.prefixos.size) { const r = Math.floor(key / COLS); this.invalidarPrefixos(s, r, key - r * COLS); }
    if (s.colunas.size) this.corrigirColuna(s, key);
    this.sujas.push(gk);
    this.celulasSujas.push(cell instanceof Celula ? cell : null);
  }

  putContent(sheetId, row, col, content) {
    const s = this.sheets.get(sheetId);
    const key = row * COLS + col;
    const tinha = s.cells.get(key);
    const velha = tinha ?? null;
    const formula = typeof content === 'string' && content.length > 1 && content[0] === '=';
    const lote = formula ? this.moldesDoLote(sheetId) : null;
    let nova;
    if (lote === null) nova = this.makeCell(sheetId, content, null, row, col);
    else {
      const formas = lote.mapa.size;
      nova = this.makeCell(sheetId, content, lote.mapa, row, col);
      if (lote.mapa.size === formas) lote.usos++;
    }
    if (velha === null && nova === null) return;
    this.trocar(s, key, tinha, nova);
    if (this.cur && !this.replaying) {
      // Consecutive changes of one sheet share a record; anything recorded
      // between them starts a new one, so undo keeps the exact order.
      const ops = this.cur.ops;
      let op = ops.length ? ops[ops.length - 1] : null;
      if (!(op instanceof TrocasDeCelulas) || op.sheet !== sheetId) {
        op = new TrocasDeCelulas(this, sheetId);
        ops.push(op);
      }
      op.lista.push(key, velha);
    }
  }

  /**
   * The formula shapes met on a sheet during the current command (see
   * formulaDoMolde): a paste or fill of thousands of formulas that differ
   * only by their references parses one of each. What a text parses to
   * depends on the sheet names alone, so a change of sheets drops them. A
   * command whose first formulas were all of different shapes (one lookup
   * each into a large table, say) stops looking for them.
   */
  moldesDoLote(sheetId) {
    if (this.depth === 0) return null;
    if (this.moldesLote === null) this.moldesLote = new Map();
    let lote = this.moldesLote.get(sheetId);
    if (lote === undefined || lote.mapa.size >= MAX_FORMAS) {
      lote = { mapa: new Map(), usos: 0 };
      this.moldesLote.set(sheetId, lote);
    }
    if (lote.usos === 0 && lote.mapa.size >= FORMAS_SEM_USO) return null;
    return lote;
  }

  record(op) {
    if (this.cur && !this.replaying) this.cur.ops.push(op);
  }

  setCellContents(address, content) {
    const { sheet, row, col } = address;
    this.planilha(sheet);
    if (!Array.isArray(content)) {
      // One cell, the common call: no block to lay out.
      if (!(row >= 0 && col >= 0 && row <= LAST_ROW && col <= LAST_COL)) {
        throw new Error(`Célula fora dos limites da planilha: linha ${row + 1}, coluna ${col + 1}`);
      }
      this.begin();
      try {
        this.putContent(sheet, row, col, content);
      } finally {
        this.end();
      }
      return;
    }
    // The whole block is checked first: a column past XFD would fall onto the
    // next row's keys, so nothing is written when any part lies outside.
    const linhas = content;
    let largura = 1;
    for (const l of linhas) if (Array.isArray(l) && l.length > largura) largura = l.length;
    const ultimaLinha = row + Math.max(linhas.length, 1) - 1;
    const ultimaColuna = col + largura - 1;
    if (!(row >= 0 && col >= 0 && ultimaLinha <= LAST_ROW && ultimaColuna <= LAST_COL)) {
      throw new Error(`Célula fora dos limites da planilha: linha ${ultimaLinha + 1}, coluna ${ultimaColuna + 1}`);
    }
    this.begin();
    try {
      linhas.forEach((linha, n) => {
        if (Array.isArray(linha)) linha.forEach((x, m) => this.putContent(sheet, row + n, col + m, x));
        else this.putContent(sheet, row + n, col, linha);
      });
    } finally {
      this.end();
    }
  }

  // Loading is all or nothing: the new cells are built apart and only then
  // take the old ones' place, so a failure leaves the sheet as it was.
  setSheetContent(sheetId, rows) {
    const s = this.planilha(sheetId);
    this.concluir();
    const cells = new Map();
    const moldes = new Map();
    let maxR = -1;
    let maxC = -1;
    for (let r = 0; r < rows.length; r++) {
      const linha = rows[r];
      if (!linha) continue;
      for (let c = 0; c < linha.length; c++) {
        const cell = this.makeCell(sheetId, linha[c], moldes, r, c);
        if (cell === null) continue;
        cells.set(r * COLS + c, cell);
        if (r > maxR) maxR = r;
        if (c > maxC) maxC = c;
      }
    }
    this.esquecerMoldeRecente();
    this.trocarCelulas(s, cells, maxR, maxC);
  }

  /**
   * Replaces a whole sheet from its cells alone, [row, col, content] each,
   * in any order (the last content of a position wins), as setSheetContent
   * does: a sheet with a few cells far apart, one at XFD1048576, loads
   * without rows of the sheet's width or height. All or nothing.
   */
  setSheetCells(sheetId, cells) {
    const lista = [];
    for (const [r, c, content] of cells) lista.push(r, c, content);
    this.setSheetCellList(sheetId, lista);
  }

  /**
   * setSheetCells with the cells laid out flat, row, col and content one
   * after another: what a file reader hands over for a large sheet without
   * a small array per cell.
   */
  setSheetCellList(sheetId, lista) {
    this.concluir();
    const montagem = this.montarCelulas(sheetId, lista);
    montagem.avancar();
    montagem.terminar();
  }

  /**
   * setSheetCellList in steps, for a list too long to take in one go while
   * the page must answer: avancar(prazo) makes the list's cells until
   * `prazo` (a performance.now() time; none: to the end), some at least,
   * and answers whether all are made; terminar() then puts them in the
   * sheet at once, as setSheetCellList does. Until then the sheet keeps
   * the cells it had. A formula given with a result is kept unparsed
   * (see iniciarCarga) when the step that makes its cell runs in a load.
   * Nothing may change the workbook between the steps. Fails as
   * setSheetCellList does: a cell out of the sheet's bounds (avancar) or
   * the sheet gone, and the sheet is then left as it was.
   */
  montarCelulas(sheetId, lista) {
    this.planilha(sheetId);
    const mapa = new Map();
    const moldes = new Map();
    const formulas = [];
    const pendentes = [];
    let maxR = -1;
    let maxC = -1;
    let i = 0;
    const avancar = (prazo = Infinity) => {
      try {
        while (i + 2 < lista.length) {
          const fim = Math.min(lista.length, i + 3 * PENDENTES_POR_OLHADA);
          for (; i + 2 < fim; i += 3) {
            const r = lista[i];
            const c = lista[i + 1];
            if (!(Number.isInteger(r) && Number.isInteger(c) && r >= 0 && c >= 0 && r <= LAST_ROW && c <= LAST_COL)) {
              throw new Error(`Célula fora dos limites da planilha: linha ${r + 1}, coluna ${c + 1}`);
            }
            let conteudo = lista[i + 2];
            const k = r * COLS + c;
            if (conteudo instanceof FormulaGuardada) {
              if (this.carregando) {
                const cell = celula(conteudo.valor, null, false, null);
                cell.p = conteudo.texto;
                mapa.set(k, cell);
                pendentes.push(k, cell);
                if (r > maxR) maxR = r;
                if (c > maxC) maxC = c;
                continue;
              }
              conteudo = conteudo.texto;
            }
            const cell = this.makeCell(sheetId, conteudo, moldes, r, c);
            if (cell === null) { mapa.delete(k); continue; }
            mapa.set(k, cell);
            if (cell instanceof Celula && cell.f) formulas.push(k, cell);
            if (r > maxR) maxR = r;
            if (c > maxC) maxC = c;
          }
          if (i + 2 < lista.length && performance.now() >= prazo) return false;
        }
        return true;
      } finally {
        // The shape last met belongs to this list's map of shapes only.
        this.esquecerMoldeRecente();
      }
    };
    const terminar = () => {
      const s = this.planilha(sheetId);
      this.pendentes = this.pendentes.filter((l) => l.sheet !== sheetId);
      this.trocarCelulas(s, mapa, maxR, maxC, formulas);
      if (pendentes.length) this.pendentes.push({ sheet: sheetId, moldes, celulas: pendentes, i: 0 });
    };
    return { avancar, terminar };
  }

  /**
   * The cells of a sheet in reading order, [row, col, content] each, with
   * the content as getCellSerialized gives it: what saving a sheet needs,
   * at the cost of its cells and not of its width and height. With
   * `limite`, only that many first cells.
   */
  getSheetCells(sheetId, limite = Infinity) {
    // The first rows of a sheet are in before the rest: enough cells there are the first ones.
    if (!(limite <= this.planilha(sheetId).cells.size)) this.exigirTudo();
    const s = this.planilha(sheetId);
    const ordem = this.chavesOrdenadas(s);
    return Array.from(limite < ordem.length ? ordem.subarray(0, Math.max(0, limite)) : ordem, (k) => {
      const r = Math.floor(k / COLS);
      const c = k - r * COLS;
      return [r, c, this.getCellSerialized({ sheet: sheetId, row: r, col: c })];
    });
  }

  /**
   * The keys (row × 16384 + column) of a sheet's cells in reading order,
   * a copy: what a writer walks before it asks for the cells one by one.
   */
  getSheetKeys(sheetId) {
    this.exigirTudo();
    return Float64Array.from(this.chavesOrdenadas(this.planilha(sheetId)));
  }

  // Marks what a load changes: the new formulas, and the formulas of other
  // sheets that read this one (its readers on this sheet are replaced).
  // Marking each plain cell as well would cost a set entry per cell for
  // nothing. `formulas`, when the caller kept them, lists the new cells'
  // formulas (key, cell, …; a cell no longer in `cells` was replaced), so
  // that the new cells need not be walked for them.
  trocarCelulas(s, cells, maxR, maxC, formulas = null) {
    const base = s.id * SHEET_SPAN;
    s.prefixos.clear();
    s.colunas.clear();
    const antigas = s.cells;
    const dims = [s.maxR, s.maxC, s.dimsDirty];
    try {
      for (const [k, cell] of antigas) {
        if (!(cell instanceof Celula)) continue;
        if (cell.f) this.unregister(base + k, cell.f);
        cell.g = FORA;
      }
      s.cells = cells;
      s.ordem = null;
      s.maxR = maxR;
      s.maxC = maxC;
      s.dimsDirty = false;
      if (formulas !== null) {
        for (let i = 0; i < formulas.length; i += 2) {
          const k = formulas[i];
          const cell = formulas[i + 1];
          if (cells.get(k) !== cell) continue;
          this.register(base + k, cell.f);
          this.dirty.add(base + k);
        }
      } else {
        for (const [k, cell] of cells) {
          if (cell instanceof Celula && cell.f) {
            this.register(base + k, cell.f);
            this.dirty.add(base + k);
          }
        }
      }
    } catch (e) {
      s.cells = antigas;
      s.ordem = null;
      [s.maxR, s.maxC, s.dimsDirty] = dims;
      this.fullRegister();
      throw e;
    }
    for (const o of this.sheets.values()) {
      if (o === s) continue;
      const baseO = o.id * SHEET_SPAN;
      for (const [k, cell] of o.cells) {
        if (cell instanceof Celula && cell.f && this.lePlanilha(cell.f, s.id)) this.dirty.add(baseO + k);
      }
    }
    this.recalc();
  }

  lePlanilha(f, sheetId) {
    const reg = f.reg;
    if (reg === null) return false;
    if (typeof reg === 'number') return Math.floor(reg / SHEET_SPAN) === sheetId;
    for (const x of reg) {
      if (typeof x === 'number' ? Math.floor(x / SHEET_SPAN) === sheetId : x.sheet === sheetId) return true;
    }
    return false;
  }

  getCellValue({ sheet, row, col }) {
    const cell = this.sheets.get(sheet)?.cells.get(row * COLS + col);
    return cell === undefined ? null : valorDe(cell);
  }

  getCellSerialized({ sheet, row, col }) {
    const cell = this.sheets.get(sheet)?.cells.get(row * COLS + col);
    if (cell === undefined) return null;
    if (!(cell instanceof Celula)) return cell instanceof CellError ? cell.value : cell;
    if (cell.p !== null) return cell.p;
    if (cell.f) return '=' + printFormula(cell.f.ast, sheet, this.nomeDe);
    if (cell.bad !== null) return cell.bad;
    if (cell.ap) return "'" + cell.v;
    if (cell.v instanceof CellError) return cell.v.value;
    return cell.v;
  }

  isCellEmpty({ sheet, row, col }) {
    const s = this.sheets.get(sheet);
    return !s || !s.cells.has(row * COLS + col);
  }

  getSheetDimensions(sheetId) {
    const s = this.planilha(sheetId);
    if (s.dimsDirty) this.recalcularDimensoes(s);
    return { width: s.maxC + 1, height: s.maxR + 1 };
  }

  recalcularDimensoes(s) {
    let maxR = -1;
    let maxC = -1;
    for (const k of s.cells.keys()) {
      const r = Math.floor(k / COLS);
      const c = k - r * COLS;
      if (r > maxR) maxR = r;
      if (c > maxC) maxC = c;
    }
    s.maxR = maxR;
    s.maxC = maxC;
    s.dimsDirty = false;
  }

  validateFormula(text) {
    try {
      parseFormula(text, 0, (nome) => { const id = this.sheetIdByName(nome); return id < 0 ? 0 : id; });
      return true;
    } catch (e) {
      if (e instanceof FormulaSyntaxError || ehEstouroDePilha(e)) return false;
      throw e;
    }
  }

  // -------------------------------------------------------------------------
  // Reading, for the function library.

  valueAt(sheet, row, col) {
    const s = this.sheets.get(sheet);
    if (!s) throw errRef(MSG_SEM_PLANILHA);
    const cell = s.cells.get(row * COLS + col);
    return cell === undefined ? null : valorDe(cell);
  }

  usedRows(sheet) {
    const s = this.sheets.get(sheet);
    return s ? s.maxR : -1;
  }

  isFormula(sheet, row, col) {
    const cell = this.sheets.get(sheet)?.cells.get(row * COLS + col);
    return cell instanceof Celula && (cell.f !== null || cell.bad !== null || cell.p !== null);
  }

  /** True when the cell's formula calls SUBTOTAL (whose totals a SUBTOTAL over them leaves out). */
  callsSubtotal(sheet, row, col) {
    const cell = this.sheets.get(sheet)?.cells.get(row * COLS + col);
    if (!(cell instanceof Celula)) return false;
    if (cell.p !== null) return /SUBTOTAL\s*\(/i.test(cell.p);
    return cell.f !== null && cell.f.subtotal === true;
  }

  each(range, visit) {
    const s = this.sheets.get(range.sheet);
    if (!s) throw errRef(MSG_SEM_PLANILHA);
    const r2 = Math.min(range.r2, s.maxR);
    const c2 = Math.min(range.c2, s.maxC);
    if (r2 < range.r1 || c2 < range.c1) return;
    const area = (r2 - range.r1 + 1) * (c2 - range.c1 + 1);
    const cells = s.cells;
    if (area <= 2 * cells.size + 16) {
      for (let r = range.r1; r <= r2; r++) {
        const base = r * COLS;
        for (let c = range.c1; c <= c2; c++) {
          const cell = cells.get(base + c);
          if (cell === undefined) continue;
          const v = valorDe(cell);
          if (v !== null) visit(v, r, c);
        }
      }
      return;
    }
    // A range larger than what the sheet holds: its cells in reading order,
    // from the sheet's keys kept sorted between changes of its cell set.
    const ordem = this.chavesOrdenadas(s);
    const inicio = range.r1 * COLS + range.c1;
    let lo = 0;
    let hi = ordem.length;
    while (lo < hi) { const m = (lo + hi) >> 1; if (ordem[m] < inicio) lo = m + 1; else hi = m; }
    const fim = r2 * COLS + c2;
    for (let i = lo; i < ordem.length && ordem[i] <= fim; i++) {
      const k = ordem[i];
      const r = Math.floor(k / COLS);
      const c = k - r * COLS;
      if (c < range.c1 || c > c2) continue;
      const cell = cells.get(k);
      if (cell === undefined) continue;
      const v = valorDe(cell);
      if (v !== null) visit(v, r, c);
    }
  }

  chavesOrdenadas(s) {
    if (s.ordem === null) s.ordem = Float64Array.from(s.cells.keys()).sort();
    return s.ordem;
  }

  parseRef(text, sheet) {
    let node;
    try {
      node = parseFormula(String(text).trim(), sheet, this.resolverNome);
    } catch {
      return null;
    }
    const tirar = (n) => { while (n.t === 'paren') n = n.x; return n; };
    node = tirar(node);
    if (node.t === 'name') {
      const d = this.nomeVisto(node.name.toLowerCase(), node.sheet ?? sheet);
      if (!d) return null;
      node = tirar(d.node);
    }
    if (node.t !== 'ref' || !this.sheets.has(node.sheet)) return null;
    return new RangeRef(node.sheet, node.r1, node.c1, node.r2, node.c2);
  }

  // -------------------------------------------------------------------------
  // Defined names.

  // A name belongs to the workbook (scope undefined or null) or to one
  // sheet (scope = its id). Both live in `names`: a workbook name under its
  // lower-case text, a sheet's name under the sheet id, U+0001 and the text.
  // A formula on a sheet sees that sheet's name before the workbook's.

  folhaDosNomes() { return this.order.length ? this.order[0] : 0; }

  chaveDoNome(name, scope) {
    const texto = String(name).toLowerCase();
    return scope === undefined || scope === null ? texto : scope + '\u0001' + texto;
  }

  nomeVisto(chave, sheet) {
    if (this.nomesLocais > 0) {
      const d = this.names.get(sheet + '\u0001' + chave);
      if (d) return d;
    }
    return this.names.get(chave);
  }

  parseNome(expression, scope) {
    const folha = scope === undefined || scope === null ? this.folhaDosNomes() : scope;
    return parseFormula(String(expression), folha, this.resolverNome);
  }

  addNamedExpression(name, expression, scope) {
    const local = scope !== undefined && scope !== null;
    if (local && !this.sheets.has(scope)) throw new Error('Planilha inexistente');
    const chave = this.chaveDoNome(name, scope);
    if (this.names.has(chave)) throw new Error('Nome já definido');
    const node = this.parseNome(expression, scope);
    this.names.set(chave, { name: String(name), scope: local ? scope : null, node, cv: null, cr: null });
    if (local) this.nomesLocais++;
    this.aposMudarNomes();
  }

  changeNamedExpression(name, expression, scope) {
    const d = this.names.get(this.chaveDoNome(name, scope));
    if (!d) throw new Error('Nome inexistente');
    const node = this.parseNome(expression, d.scope);
    d.node = node;
    d.cv = null;
    d.cr = null;
    this.aposMudarNomes();
  }

  removeNamedExpression(name, scope) {
    const chave = this.chaveDoNome(name, scope);
    const d = this.names.get(chave);
    if (!d) throw new Error('Nome inexistente');
    this.names.delete(chave);
    if (d.scope !== null) this.nomesLocais--;
    this.aposMudarNomes();
  }

  /** The copy of a sheet gets that sheet's names, reading the copy where they read the sheet. */
  copyNamesOfSheet(de, para) {
    if (!this.sheets.has(para)) return;
    for (const d of [...this.names.values()]) {
      if (d.scope !== de) continue;
      const chave = this.chaveDoNome(d.name, para);
      if (this.names.has(chave)) continue;
      const node = mapRefs(d.node, (ref) => (ref.sheet === de ? { ...ref, sheet: para } : ref));
      this.names.set(chave, { name: d.name, scope: para, node, cv: null, cr: null });
      this.nomesLocais++;
    }
    this.aposMudarNomes();
  }

  /** The names of the workbook, or with a sheet id the names of that sheet, in order of definition. */
  listNamedExpressions(scope) {
    const alvo = scope === undefined ? null : scope;
    const lista = [];
    for (const d of this.names.values()) if (d.scope === alvo) lista.push(d.name);
    return lista;
  }

  getNamedExpressionFormula(name, scope) {
    const d = this.names.get(this.chaveDoNome(name, scope));
    return d ? '=' + printFormula(d.node, -1, this.nomeDe) : undefined;
  }

  getNamedExpression(name, scope) {
    const d = this.names.get(this.chaveDoNome(name, scope));
    return d ? { name: d.name, expression: this.getNamedExpressionFormula(name, scope) } : undefined;
  }

  aposMudarNomes() {
    this.marcarUsosDeNomes();
    this.recalc();
  }

  marcarUsosDeNomes() {
    this.fullRegister();
    for (const s of this.sheets.values()) {
      const base = s.id * SHEET_SPAN;
      for (const [k, cell] of s.cells) {
        if (cell.f && cell.f.usesNames) { esquecerClosure(cell.f); this.dirty.add(base + k); }
      }
    }
  }

  // -------------------------------------------------------------------------
  // Dependency index.

  // The single cells (global keys) and the rectangles (nodes by text key) a
  // formula reads, names followed (each at most once).
  // A formula reads a few cells: a list checked item by item, with a set
  // beside it only once the list grows (a sum of thousands of cells); the
  // map of rectangles only when there is one.
  // With an offset (dr, dc), the tree is read as moved by it (see Formula).
  collectDeps(ast, sheet, dr = 0, dc = 0) {
    const mover = dr !== 0 || dc !== 0;
    const cellKeys = [];
    let vistas = null;
    let rects = null;
    let nomesVistos = null;
    // An explicit stack: a sum of thousands of cells is a chain that deep.
    const pilha = [ast];
    while (pilha.length) {
      const n = pilha.pop();
      switch (n.t) {
        case 'ref': {
          if (!this.sheets.has(n.sheet)) break;
          let r1 = n.r1;
          let c1 = n.c1;
          let r2 = n.r2;
          let c2 = n.c2;
          if (mover && (n.k === 'cell' || n.k === 'area')) {
            if (!n.ar1) { r1 += dr; r2 += dr; }
            if (!n.ac1) { c1 += dc; c2 += dc; }
          }
          if (n.k === 'cell') {
            const k = n.sheet * SHEET_SPAN + r1 * COLS + c1;
            if (vistas !== null) {
              if (!vistas.has(k)) { vistas.add(k); cellKeys.push(k); }
            } else if (!cellKeys.includes(k)) {
              cellKeys.push(k);
              if (cellKeys.length > 16) vistas = new Set(cellKeys);
            }
          } else {
            const chave = `${n.sheet}|${r1}|${c1}|${r2}|${c2}`;
            if (rects === null) rects = new Map();
            if (!rects.has(chave)) rects.set(chave, r1 === n.r1 && c1 === n.c1 ? n : { sheet: n.sheet, r1, c1, r2, c2 });
          }
          break;
        }
        case 'name': {
          const chave = n.name.toLowerCase();
          if (!nomesVistos) nomesVistos = new Set();
          const visto = n.sheet === undefined ? chave : chave + '@' + n.sheet;
          if (nomesVistos.has(visto)) break;
          nomesVistos.add(visto);
          const d = this.nomeVisto(chave, n.sheet ?? sheet);
          if (d) pilha.push(d.node);
          break;
        }
        case 'fn': for (let i = n.args.length - 1; i >= 0; i--) pilha.push(n.args[i]); break;
        case 'un': case 'pct': case 'paren': pilha.push(n.x); break;
        case 'bin': pilha.push(n.r, n.l); break;
        default: break;
      }
    }
    return { cellKeys, rects };
  }

  // cellDeps holds a lone dependent as a number and several as a Set.
  juntarLeitor(ck, key) {
    const atual = this.cellDeps.get(ck);
    if (atual === undefined) this.cellDeps.set(ck, key);
    else if (typeof atual === 'number') { if (atual !== key) this.cellDeps.set(ck, new Set([atual, key])); }
    else atual.add(key);
  }

  register(key, formula) {
    if (formula.arvore === null) {
      // A shared tree that reads one cell alone (a column of formulas over
      // a column of data): its key straight from the tree and the offset.
      const refs = celulasDoMolde(formula.base);
      if (refs !== null && refs.length === 1 && this.sheets.has(refs[0].sheet)) {
        const n = refs[0];
        const ck = n.sheet * SHEET_SPAN + (n.ar1 ? n.r1 : n.r1 + formula.dr) * COLS + (n.ac1 ? n.c1 : n.c1 + formula.dc);
        this.juntarLeitor(ck, key);
        this.registrada(key, formula, ck);
        return;
      }
    }
    const sheet = Math.floor(key / SHEET_SPAN);
    const { cellKeys, rects } = formula.arvore === null
      ? this.collectDeps(formula.base, sheet, formula.dr, formula.dc)
      : this.collectDeps(formula.arvore, sheet);
    for (const ck of cellKeys) this.juntarLeitor(ck, key);
    // What the formula is registered under, kept small: the lone cell key
    // (the commonest case), or one list of cell keys and range entries.
    const reg = rects === null && cellKeys.length === 1 ? cellKeys[0] : cellKeys;
    if (rects !== null) for (const [chave, n] of rects) {
      let entry = this.rangeMap.get(chave);
      if (!entry) {
        entry = { sheet: n.sheet, r1: n.r1, c1: n.c1, r2: n.r2, c2: n.c2, o1: n.r1, prox: null, key: chave, id: this.nextEntry++, deps: null, g: 0, ix: 0 };
        this.rangeMap.set(chave, entry);
        this.entries.set(entry.id, entry);
        this.juntarAoGrupo(this.sheets.get(n.sheet), entry);
      }
      // A lone reader is kept as its key, several in a Set.
      const atual = entry.deps;
      if (atual === null) entry.deps = key;
      else if (typeof atual === 'number') { if (atual !== key) entry.deps = new Set([atual, key]); }
      else atual.add(key);
      cellKeys.push(entry);
    }
    this.registrada(key, formula, reg);
  }

  // Files what a formula is registered under, and its volatile and unresolved marks.
  registrada(key, formula, reg) {
    formula.reg = reg;
    if (formula.vol) this.volatile.add(key);
    if (formula.unresolved) this.unresolved.add(key);
  }

  unregister(key, formula) {
    const reg = formula.reg;
    if (reg !== null) {
      const deps = this.cellDeps;
      const itens = typeof reg === 'number' ? [reg] : reg;
      for (const ck of itens) {
        if (typeof ck !== 'number') continue;
        const atual = deps.get(ck);
        if (atual === undefined) continue;
        if (typeof atual === 'number') { if (atual === key) deps.delete(ck); }
        else {
          atual.delete(key);
          if (atual.size === 1) deps.set(ck, atual.values().next().value);
          else if (atual.size === 0) deps.delete(ck);
        }
      }
      for (const entry of itens) {
        if (typeof entry === 'number') continue;
        const atual = entry.deps;
        if (typeof atual === 'number') { if (atual === key) entry.deps = null; }
        else if (atual !== null) {
          atual.delete(key);
          if (atual.size === 1) entry.deps = atual.values().next().value;
          else if (atual.size === 0) entry.deps = null;
        }
        if (entry.deps === null && this.rangeMap.get(entry.key) === entry) {
          this.rangeMap.delete(entry.key);
          this.entries.delete(entry.id);
          const s = this.sheets.get(entry.sheet);
          if (s) this.tirarDoGrupo(s, entry);
        }
      }
      formula.reg = null;
    }
    this.volatile.delete(key);
    this.unresolved.delete(key);
  }

  // Ranges that share a start (running totals $A$1:A1, $A$1:A2, …) are
  // chained: each is indexed only over the rows the previous one lacks
  // (o1..r2) and is a dependent of the previous one (prox). A cell then
  // reaches one range of the group, and the chain carries the change on,
  // instead of every cell reaching every longer range.
  juntarAoGrupo(sheet, entry) {
    const gk = chaveGrupo(entry.r1, entry.c1, entry.c2);
    let g = sheet.grupos.get(gk);
    if (!g) { g = []; sheet.grupos.set(gk, g); }
    let i = g.length;
    if (i && g[i - 1].r2 > entry.r2) {
      let lo = 0;
      while (lo < i) { const m = (lo + i) >> 1; if (g[m].r2 < entry.r2) lo = m + 1; else i = m; }
    }
    const prev = i > 0 ? g[i - 1] : null;
    const next = i < g.length ? g[i] : null;
    entry.o1 = prev ? prev.r2 + 1 : entry.r1;
    entry.prox = next;
    if (prev) prev.prox = entry;
    g.splice(i, 0, entry);
    this.indexRange(sheet, entry, true);
    if (next) {
      this.indexRange(sheet, next, false);
      next.o1 = entry.r2 + 1;
      this.indexRange(sheet, next, true);
    }
  }

  tirarDoGrupo(sheet, entry) {
    const gk = chaveGrupo(entry.r1, entry.c1, entry.c2);
    const g = sheet.grupos.get(gk);
    this.indexRange(sheet, entry, false);
    if (!g) return;
    const i = g.indexOf(entry);
    if (i < 0) return;
    const prev = i > 0 ? g[i - 1] : null;
    const next = i + 1 < g.length ? g[i + 1] : null;
    g.splice(i, 1);
    if (g.length === 0) sheet.grupos.delete(gk);
    if (prev) prev.prox = next;
    entry.prox = null;
    if (next) {
      this.indexRange(sheet, next, false);
      next.o1 = prev ? prev.r2 + 1 : next.r1;
      this.indexRange(sheet, next, true);
    }
  }

  // Where a range's own rows o1..r2 are filed, so that a changed cell finds
  // the ranges holding it without scanning them all: narrow ranges (65
  // columns at most) per column and 64-row block, or per column and
  // 1,024-row stretch when they span more than 17 blocks, or per column
  // alone beyond 65 stretches; wide ones per row when they span at most
  // 64 rows, per block when at most 17 blocks, and in one list otherwise
  // (whole rows of many thousands of lines).
  indexRange(sheet, entry, add) {
    const mexer = (mapa, chave) => {
      let set = mapa.get(chave);
      if (add) {
        if (!set) { set = new Set(); mapa.set(chave, set); }
        set.add(entry);
      } else if (set) {
        set.delete(entry);
        if (set.size === 0) mapa.delete(chave);
      }
    };
    const r1 = entry.o1;
    const b1 = Math.floor(r1 / BLOCK_ROWS);
    const b2 = Math.floor(entry.r2 / BLOCK_ROWS);
    if (entry.c2 - entry.c1 > WIDE_COLS) {
      if (entry.r2 - r1 < BLOCK_ROWS) for (let r = r1; r <= entry.r2; r++) mexer(sheet.wideRows, r);
      else if (b2 - b1 <= LONG_BLOCKS) for (let b = b1; b <= b2; b++) mexer(sheet.wideBlocks, b);
      else if (add) sheet.wide.add(entry);
      else sheet.wide.delete(entry);
      return;
    }
    if (b2 - b1 > LONG_BLOCKS) {
      // Long: per column and stretch of 1,024 rows, so that a cell meets
      // only the long ranges over its own stretch; the longest (whole
      // columns and the like) per column alone.
      const t1 = Math.floor(r1 / TRECHO_ROWS);
      const t2 = Math.floor(entry.r2 / TRECHO_ROWS);
      if (t2 - t1 > LONG_TRECHOS) for (let c = entry.c1; c <= entry.c2; c++) mexer(sheet.longCols, c);
      else for (let c = entry.c1; c <= entry.c2; c++) for (let t = t1; t <= t2; t++) mexer(sheet.longTrechos, c * 1024 + t);
      return;
    }
    for (let c = entry.c1; c <= entry.c2; c++) {
      for (let b = b1; b <= b2; b++) mexer(sheet.blocks, c * COLS + b);
    }
  }

  fullRegister(semCells) {
    this.cellDeps.clear();
    this.rangeMap.clear();
    this.entries.clear();
    this.volatile.clear();
    this.unresolved.clear();
    for (const s of this.sheets.values()) {
      s.blocks.clear();
      s.longTrechos.clear();
      s.longCols.clear();
      s.wideRows.clear();
      s.wideBlocks.clear();
      s.wide.clear();
      s.grupos.clear();
    }
    for (const s of this.sheets.values()) {
      const base = s.id * SHEET_SPAN;
      for (const [k, cell] of s.cells) {
        if (cell.f) { cell.f.reg = null; this.register(base + k, cell.f); }
      }
    }
    if (semCells) for (const k of semCells) this.dirty.add(k);
  }

  // The formulas and range entries (as -id) that read a node: null, a lone
  // key, or an iterable of keys.
  dependents(node) {
    if (node < 0) {
      const entry = this.entries.get(-node);
      return entry ? entry.deps : null;
    }
    const diretas = this.cellDeps.get(node);
    const sheetId = Math.floor(node / SHEET_SPAN);
    const s = this.sheets.get(sheetId);
    if (s === undefined || s.grupos.size === 0) return diretas ?? null;
    const local = node - sheetId * SHEET_SPAN;
    const r = Math.floor(local / COLS);
    const c = local - r * COLS;
    let out = null;
    const junta = (set) => {
      if (!set) return;
      for (const e of set) {
        if (r >= e.o1 && r <= e.r2 && c >= e.c1 && c <= e.c2) {
          if (!out) out = diretas === undefined ? [] : typeof diretas === 'number' ? [diretas] : [...diretas];
          out.push(-e.id);
        }
      }
    };
    const bloco = Math.floor(r / BLOCK_ROWS);
    if (s.blocks.size) junta(s.blocks.get(c * COLS + bloco));
    if (s.longTrechos.size) junta(s.longTrechos.get(c * 1024 + Math.floor(r / TRECHO_ROWS)));
    if (s.longCols.size) junta(s.longCols.get(c));
    if (s.wideRows.size) junta(s.wideRows.get(r));
    if (s.wideBlocks.size) junta(s.wideBlocks.get(bloco));
    if (s.wide.size) junta(s.wide);
    return out ?? diretas ?? null;
  }

  // -------------------------------------------------------------------------
  // Recalculation.

  recalc() {
    this.concluir();
    this.recalcularSujas();
  }

  // Reachable nodes are ordered by Tarjan's strongly connected components:
  // a component is finished only after every component it reaches, so the
  // reverse finishing order is a topological order, and the cells of a
  // component with more than one node (or a node reading itself) are exactly
  // the cells on a cycle. Marking only the stack between a back edge and the
  // top, as a plain depth-first walk does, misses cells whose path into the
  // cycle was closed earlier from another branch, and their values would then
  // depend on the order of the walk.
  // recalc without finishing a load's pending formulas first (a slice of them does this).
  recalcularSujas() {
    if (this.dirty.size === 0 && this.sujas.length === 0 && this.volatile.size === 0) return;
    // A key met twice is walked once: the second finds the marks of the first.
    const seeds = this.sujas;
    const postas = this.celulasSujas;
    this.sujas = [];
    this.celulasSujas = [];
    for (const k of this.dirty) seeds.push(k);
    for (const k of this.volatile) seeds.push(k);
    this.dirty.clear();
    const gen = ++this.geracao;
    // Walk marks live on cells and range entries (g: this walk's number,
    // ix: visit index, FECHADO or CICLO once off the component stack; the
    // low links live on the walk stack); keys without a cell (emptied
    // positions) keep theirs in this map.
    const soltos = new Map();
    const marcas = (no, rec) => {
      if (rec !== null) return rec.g === gen ? rec : null;
      return soltos.get(no) ?? null;
    };
    const registro = (no) => {
      if (no < 0) return this.entries.get(-no) ?? null;
      const sid = Math.floor(no / SHEET_SPAN);
      const s = this.sheets.get(sid);
      if (s === undefined) return null;
      const x = s.cells.get(no - sid * SHEET_SPAN);
      return x instanceof Celula ? x : null;
    };
    let contador = 0;
    const terminoNo = [];
    const terminoRec = [];
    const componente = []; // Tarjan's stack of nodes
    const componenteRec = [];
    // Walk stacks: node, its marks, its dependents (null, a lone key or an
    // iterator), whether the lone key was already taken, and the next range
    // of a range's group still to visit (0 for none).
    const pilhaNo = [];
    const pilhaM = [];
    const pilhaDeps = [];
    const pilhaUsado = [];
    const pilhaProx = [];
    const pilhaLo = []; // low links of the nodes on the walk stack
    const pilhaProprio = []; // whether each reads itself
    const visitar = (no, rec) => {
      let m;
      if (rec !== null) { m = rec; m.g = gen; } else { m = {}; soltos.set(no, m); }
      m.ix = contador;
      pilhaLo.push(contador);
      pilhaProprio.push(false);
      contador++;
      componente.push(no);
      componenteRec.push(rec);
      pilhaNo.push(no);
      pilhaM.push(m);
      const d = no < 0 ? (rec ? rec.deps : null) : this.dependents(no);
      pilhaDeps.push(d === null || d === undefined || typeof d === 'number' ? d : d[Symbol.iterator]());
      pilhaUsado.push(false);
      pilhaProx.push(no < 0 && rec !== null && rec.prox !== null ? -rec.prox.id : 0);
    };
    const percorrer = (raiz) => {
      const recRaiz = registro(raiz);
      if (marcas(raiz, recRaiz) !== null) return;
      visitar(raiz, recRaiz);
      while (pilhaNo.length) {
        const topo = pilhaNo.length - 1;
        const deps = pilhaDeps[topo];
        const m = pilhaM[topo];
        let prox;
        if (deps === null || deps === undefined) prox = undefined;
        else if (typeof deps === 'number') {
          if (pilhaUsado[topo]) prox = undefined;
          else { pilhaUsado[topo] = true; prox = deps; }
        } else {
          const passo = deps.next();
          prox = passo.done ? undefined : passo.value;
        }
        if (prox === undefined && pilhaProx[topo] !== 0) { prox = pilhaProx[topo]; pilhaProx[topo] = 0; }
        if (prox !== undefined) {
          const no = pilhaNo[topo];
          if (prox === no) { pilhaProprio[topo] = true; continue; }
          const rec = registro(prox);
          const mp = marcas(prox, rec);
          if (mp === null) visitar(prox, rec);
          else if (mp.ix < pilhaLo[topo]) pilhaLo[topo] = mp.ix; // FECHADO when off the component stack
          continue;
        }
        const no = pilhaNo.pop();
        pilhaM.pop();
        pilhaDeps.pop();
        pilhaUsado.pop();
        pilhaProx.pop();
        const lo = pilhaLo.pop();
        const proprio = pilhaProprio.pop();
        if (pilhaLo.length && lo < pilhaLo[pilhaLo.length - 1]) pilhaLo[pilhaLo.length - 1] = lo;
        if (lo !== m.ix) continue;
        // `no` roots a component: take it off the component stack.
        let tam = 0;
        const inicio = terminoNo.length;
        for (;;) {
          const x = componente.pop();
          const xr = componenteRec.pop();
          const xm = xr !== null ? xr : soltos.get(x);
          xm.ix = FECHADO;
          terminoNo.push(x);
          terminoRec.push(xr);
          tam++;
          if (x === no) break;
        }
        if (tam > 1 || proprio) {
          for (let i = inicio; i < terminoNo.length; i++) {
            const r = terminoRec[i];
            if (r !== null && terminoNo[i] >= 0) r.ix = CICLO;
          }
        }
      }
    };
    // A formula that reads single cells alone, none of them a formula, and
    // that nothing reads is on no path and no cycle: its inputs are final
    // already, so it is evaluated at once, without the walk (a column of
    // formulas over a column of data, the commonest large paste).
    const fixo = (no) => { const x = registro(no); return x === null || !x.f; };
    const folha = (no, rec) => {
      const reg = rec.f.reg;
      if (reg === null) return false;
      // Readers first: most formulas that fail here have some.
      const d = this.dependents(no);
      if (d !== null && d !== undefined) return false;
      if (typeof reg === 'number') return fixo(reg);
      for (const k of reg) if (typeof k !== 'number' || !fixo(k)) return false;
      return true;
    };
    const raiz = (no, rec) => {
      if (rec !== null && rec.f && rec.g !== gen && folha(no, rec)) {
        rec.g = gen;
        rec.ix = FECHADO;
        this.evalCell(no, rec);
      } else percorrer(no);
    };
    // A seed that holds no formula (a value, an emptied position) is never
    // anybody's dependent and needs no evaluation: its readers are the roots.
    for (let i = 0; i < seeds.length; i++) {
      const seed = seeds[i];
      const posta = i < postas.length ? postas[i] : null;
      const rec = posta !== null && posta.g !== FORA ? posta : registro(seed);
      if (rec !== null && rec.f) { raiz(seed, rec); continue; }
      const d = this.dependents(seed);
      if (d === null || d === undefined) continue;
      if (typeof d === 'number') raiz(d, d >= 0 ? registro(d) : null);
      else for (const x of d) raiz(x, x >= 0 ? registro(x) : null);
    }
    for (let i = terminoNo.length - 1; i >= 0; i--) {
      const key = terminoNo[i];
      const cell = terminoRec[i];
      if (key < 0 || cell === null || !cell.f) continue;
      if (cell.ix === CICLO) {
        cell.v = errCycle('Referência circular');
        if (this.prefixosVivos) this.valorMudou(key);
      } else this.evalCell(key, cell);
    }
  }

  evalCell(key, cell) {
    const sheetId = Math.floor(key / SHEET_SPAN);
    const local = key - sheetId * SHEET_SPAN;
    const ctx = this.ctx;
    ctx.sheet = sheetId;
    ctx.r = Math.floor(local / COLS);
    ctx.c = local - ctx.r * COLS;
    try {
      const f = cell.f;
      if (!f.fn) {
        // Formulas of one shape from a load share the first one's closure.
        if (f.forma !== null && f.forma.fn !== null) f.fn = f.forma.fn;
        else {
          f.fn = this.compilarFormula(f.ast, ctx.r, ctx.c);
          if (f.forma !== null) f.forma.fn = f.fn;
        }
      }
      cell.v = this.finalize(cell.f.fn(ctx), ctx);
    } catch (e) {
      if (e instanceof CellError) cell.v = e;
      else if (ehEstouroDePilha(e)) cell.v = errError('Fórmula muito complexa');
      else cell.v = errError(e && e.message ? e.message : String(e));
    }
    if (this.prefixosVivos) this.valorMudou(key);
  }

  // -------------------------------------------------------------------------
  // Running sums of single columns.

  /**
   * The sum of the numbers of a range, added one by one in reading order
   * from 0 (exactly what adding the numbers `each` visits gives); the first
   * error in reading order is thrown; texts, booleans and empty cells are
   * skipped. A one-column range whose start other ranges share (running
   * totals) or that several formulas read (SUM(A:A)) is read from a running
   * sum of its column kept between evaluations, so each such SUM costs one
   * step instead of one per row.
   */
  rangeNumberSum(range) {
    const s = this.sheets.get(range.sheet);
    if (!s) throw errRef(MSG_SEM_PLANILHA);
    if (range.c1 === range.c2) {
      if (s.dimsDirty) this.recalcularDimensoes(s);
      const r2 = Math.min(range.r2, s.maxR);
      if (r2 - range.r1 >= PREFIXO_MIN && this.prefixoCompensa(s, range)) return this.somaPrefixo(s, range.c1, range.r1, r2);
    }
    let t = 0;
    this.each(range, (v) => {
      if (typeof v === 'number') t += v;
      else if (v instanceof CellError) throw v;
    });
    return t;
  }

  prefixoCompensa(s, range) {
    const g = s.grupos.get(chaveGrupo(range.r1, range.c1, range.c2));
    return g !== undefined && (g.length > 1 || (g[0].deps !== null && typeof g[0].deps !== 'number'));
  }

  somaPrefixo(s, c, r1, r2) {
    let porInicio = s.prefixos.get(c);
    if (!porInicio) { porInicio = new Map(); s.prefixos.set(c, porInicio); }
    let p = porInicio.get(r1);
    if (!p) { p = { somas: [], erro: -1 }; porInicio.set(r1, p); this.prefixosVivos++; }
    const fim = r2 - r1;
    const somas = p.somas;
    let i = somas.length;
    if (i <= fim) {
      let acc = i ? somas[i - 1] : 0;
      const cells = s.cells;
      for (let k = (r1 + i) * COLS + c; i <= fim; i++, k += COLS) {
        const cell = cells.get(k);
        if (cell !== undefined) {
          const v = valorDe(cell);
          if (typeof v === 'number') acc += v;
          else if (v instanceof CellError && p.erro < 0) p.erro = i;
        }
        somas.push(acc);
      }
    }
    if (p.erro >= 0 && p.erro <= fim) throw valorDe(s.cells.get((r1 + p.erro) * COLS + c));
    return somas[fim];
  }

  valorMudou(key) {
    const sheetId = Math.floor(key / SHEET_SPAN);
    const s = this.sheets.get(sheetId);
    if (!s) return;
    const local = key - sheetId * SHEET_SPAN;
    if (s.colunas.size) this.corrigirColuna(s, local);
    if (s.prefixos.size === 0) return;
    const r = Math.floor(local / COLS);
    this.invalidarPrefixos(s, r, local - r * COLS);
  }

  /**
   * The values of column `c` of a sheet by row, from row 0 down to at least
   * row `r2` or the sheet's last row, whichever comes first (null where
   * there is no cell or no value yet). The list is kept between
   * evaluations and corrected cell by cell when one changes, so that an
   * aggregate over a long column (STDEV of a million rows) reads a list
   * instead of looking each cell up. The caller must not change it.
   */
  columnValues(sheet, c, r2) {
    const s = this.sheets.get(sheet);
    if (!s) throw errRef(MSG_SEM_PLANILHA);
    if (s.dimsDirty) this.recalcularDimensoes(s);
    let vals = s.colunas.get(c);
    if (!vals) { vals = []; s.colunas.set(c, vals); this.prefixosVivos++; }
    const fim = Math.min(r2, s.maxR);
    const cells = s.cells;
    const ini = vals.length;
    if (fim < ini) return vals;
    if (fim - ini >= 4096 && cells.size <= 8 * (fim - ini + 1)) {
      // Many rows: walking the sheet's cells once costs less than looking
      // each row up.
      vals.length = fim + 1;
      for (const [k, x] of cells) {
        const r = Math.floor(k / COLS);
        if (r >= ini && r <= fim && k - r * COLS === c) vals[r] = valorDe(x);
      }
      for (let r = ini; r <= fim; r++) if (vals[r] === undefined) vals[r] = null;
      return vals;
    }
    for (let r = ini, k = r * COLS + c; r <= fim; r++, k += COLS) {
      const x = cells.get(k);
      vals.push(x === undefined ? null : valorDe(x));
    }
    return vals;
  }

  /**
   * The number of the running recalculation when the formula being
   * evaluated is registered under exactly this range, else null. Such a
   * formula runs after every cell of the range that this recalculation
   * evaluates, so the range's values stay as it reads them until the
   * recalculation ends, and whatever is read from them may be kept under
   * that number for the other readers of the same range.
   */
  stableRangeRead(range, ctx) {
    const entry = this.rangeMap.get(`${range.sheet}|${range.r1}|${range.c1}|${range.r2}|${range.c2}`);
    if (entry === undefined) return null;
    const eu = ctx.sheet * SHEET_SPAN + ctx.r * COLS + ctx.c;
    const deps = entry.deps;
    return deps === eu || (deps instanceof Set && deps.has(eu)) ? this.geracao : null;
  }

  corrigirColuna(s, key) {
    const r = Math.floor(key / COLS);
    const vals = s.colunas.get(key - r * COLS);
    if (vals === undefined || r >= vals.length) return;
    const x = s.cells.get(key);
    vals[r] = x === undefined ? null : valorDe(x);
  }

  // A changed cell cuts the running sums of its column back to the rows
  // above it; they grow again on the next reading.
  invalidarPrefixos(s, r, c) {
    const porInicio = s.prefixos.get(c);
    if (!porInicio) return;
    for (const [inicio, p] of porInicio) {
      if (inicio > r) continue;
      const n = r - inicio;
      if (p.somas.length > n) p.somas.length = n;
      if (p.erro >= n) p.erro = -1;
    }
  }

  finalize(v, ctx) {
    let x = v;
    if (x instanceof RangeRef || x instanceof ArrayValue) x = toScalar(x, ctx);
    if (x === null || x === undefined || x === MISSING) return 0;
    if (typeof x === 'number' && !Number.isFinite(x)) return errNum();
    return x;
  }

  // -------------------------------------------------------------------------
  // Compiling.

  compile(node, asRef) {
    switch (node.t) {
      case 'num': case 'str': case 'bool': {
        const v = node.v;
        return () => v;
      }
      case 'err': {
        const e = node.v;
        return () => { throw e; };
      }
      case 'miss': return () => MISSING;
      case 'paren': return this.compile(node.x, asRef);
      case 'ref': return this.compileRef(node, asRef);
      case 'name': {
        const chave = node.name.toLowerCase();
        const nome = node.name;
        const folha = node.sheet;
        return (ctx) => {
          // A name of a sheet that is gone (or never was) names nothing.
          if (folha !== undefined && !this.sheets.has(folha)) throw folha === -1 ? errName(`Name ${nome} not recognized.`) : errRef();
          const d = this.nomeVisto(chave, folha ?? ctx.sheet);
          if (!d) throw errName(`Name ${nome} not recognized.`);
          if (asRef) {
            if (!d.cr) d.cr = this.compile(d.node, true);
            return d.cr(ctx);
          }
          if (!d.cv) d.cv = this.compile(d.node, false);
          return d.cv(ctx);
        };
      }
      case 'un': {
        const x = this.compile(node.x, false);
        if (node.op === '+') return x;
        return (ctx) => {
          const v = x(ctx);
          if (typeof v === 'number') return -v;
          if (v instanceof RangeRef || v instanceof ArrayValue) {
            return new ElementWiseValue(() => this.mapElements(v, (e) => -toNumber(e, ctx)).data, (c) => -toNumber(v, c));
          }
          return -toNumber(v, ctx);
        };
      }
      case 'pct': {
        const x = this.compile(node.x, false);
        return (ctx) => {
          const v = x(ctx);
          if (v instanceof RangeRef || v instanceof ArrayValue) {
            return new ElementWiseValue(() => this.mapElements(v, (e) => toNumber(e, ctx) / 100).data, (c) => toNumber(v, c) / 100);
          }
          return toNumber(v, ctx) / 100;
        };
      }
      case 'bin': return this.compileBin(node);
      case 'arr': {
        const data = node.rows.map((row) => row.map((n) => n.v));
        const arr = new ArrayValue(data);
        return () => arr;
      }
      case 'fn': return this.compileFn(node);
      default: return () => { throw errError('Nó de fórmula desconhecido'); };
    }
  }

  // Formulas that differ only in where they stand (=A1+1 in B1, =A2+1 in
  // B2, a column of copied running totals) share one closure: a reference
  // is compiled relative to the evaluating cell where it was written
  // relative and fixed where absolute, and closures are kept by that shape.
  compilarFormula(ast, r, c) {
    const chave = formaRelativa(ast, r, c);
    let fn = chave === null ? undefined : this.fnPorForma.get(chave);
    if (fn === undefined) {
      this.origem = { r, c };
      try {
        fn = this.compile(ast, false);
      } finally {
        this.origem = null;
      }
      if (chave !== null) {
        if (this.fnPorForma.size >= MAX_FORMAS) this.fnPorForma.clear();
        this.fnPorForma.set(chave, fn);
      }
    }
    return fn;
  }

  compileRef(node, asRef) {
    const sheet = node.sheet;
    if (sheet === -1) return () => { throw errRef('Planilha não encontrada'); };
    const o = this.origem;
    // Relative coordinates: an offset from the evaluating cell (ctx.r, ctx.c).
    const rel1 = o !== null && !node.ar1;
    const relC1 = o !== null && !node.ac1;
    const rel2 = o !== null && !node.ar2;
    const relC2 = o !== null && !node.ac2;
    if (node.k === 'cell') {
      if (!rel1 && !relC1) {
        if (asRef) {
          const rr = new RangeRef(sheet, node.r1, node.c1, node.r1, node.c1);
          return () => rr;
        }
        const key = node.r1 * COLS + node.c1;
        return () => {
          const s = this.sheets.get(sheet);
          if (s === undefined) throw errRef(MSG_SEM_PLANILHA);
          const cell = s.cells.get(key);
          return cell === undefined ? null : cell instanceof Celula ? cell.v : cell;
        };
      }
      const dr = rel1 ? node.r1 - o.r : node.r1;
      const dc = relC1 ? node.c1 - o.c : node.c1;
      if (asRef) {
        return (ctx) => {
          const r = rel1 ? ctx.r + dr : dr;
          const c = relC1 ? ctx.c + dc : dc;
          return new RangeRef(sheet, r, c, r, c);
        };
      }
      return (ctx) => {
        const s = this.sheets.get(sheet);
        if (s === undefined) throw errRef(MSG_SEM_PLANILHA);
        const cell = s.cells.get((rel1 ? ctx.r + dr : dr) * COLS + (relC1 ? ctx.c + dc : dc));
        return cell === undefined ? null : cell instanceof Celula ? cell.v : cell;
      };
    }
    if (!rel1 && !relC1 && !rel2 && !relC2) {
      const rr = new RangeRef(sheet, node.r1, node.c1, node.r2, node.c2);
      return () => rr;
    }
    const r1 = rel1 ? node.r1 - o.r : node.r1;
    const c1 = relC1 ? node.c1 - o.c : node.c1;
    const r2 = rel2 ? node.r2 - o.r : node.r2;
    const c2 = relC2 ? node.c2 - o.c : node.c2;
    return (ctx) => new RangeRef(sheet, rel1 ? ctx.r + r1 : r1, relC1 ? ctx.c + c1 : c1, rel2 ? ctx.r + r2 : r2, relC2 ? ctx.c + c2 : c2);
  }

  compileBin(node) {
    const { chain, bottom } = binaryChain(node);
    if (chain.length > LONG_CHAIN) return this.compileChain(chain, bottom);
    const l = this.compile(node.l, false);
    const r = this.compile(node.r, false);
    const op = node.op;
    const escalar = OPERADORES[op];
    if (op === '+' || op === '-') {
      const soma = op === '+';
      return (ctx) => {
        const a = l(ctx);
        const b = r(ctx);
        if (typeof a === 'number' && typeof b === 'number') return round15Soma(finito(soma ? a + b : a - b));
        return this.aplicar(escalar, a, b, ctx);
      };
    }
    return (ctx) => {
      const a = l(ctx);
      const b = r(ctx);
      return this.aplicar(escalar, a, b, ctx);
    };
  }

  // A long chain such as A1+A2+…+A5000 runs in one loop: nested closures
  // would exhaust the call stack. The order is the same: the left operand
  // first, then the right one, then the operator, from the bottom up.
  compileChain(chain, bottom) {
    const primeiro = this.compile(bottom, false);
    const ops = [];
    const operandos = [];
    for (let k = chain.length - 1; k >= 0; k--) {
      ops.push(OPERADORES[chain[k].op]);
      operandos.push(this.compile(chain[k].r, false));
    }
    const n = ops.length;
    const multiplo = (v) => v instanceof RangeRef || v instanceof ArrayValue;
    return (ctx) => {
      let a = primeiro(ctx);
      for (let k = 0; k < n; k++) {
        const b = operandos[k](ctx);
        if (!multiplo(a) && !multiplo(b)) { a = ops[k](toScalar(a, ctx), toScalar(b, ctx), ctx); continue; }
        // From the first range or array on, the operators only combine
        // values, so the remaining operands are read now, in order, and
        // the chain becomes one element-wise value folded in a loop.
        const vals = [a, b];
        for (let j = k + 1; j < n; j++) vals.push(operandos[j](ctx));
        const desde = k;
        return new ElementWiseValue(() => {
          let acc = vals[0];
          for (let j = 1; j < vals.length; j++) {
            const op = ops[desde + j - 1];
            acc = this.broadcastOperands(acc, vals[j], (x, y) => op(x, y, ctx));
          }
          return acc.data;
        }, (c) => {
          let acc = toScalar(vals[0], c);
          for (let j = 1; j < vals.length; j++) acc = ops[desde + j - 1](acc, toScalar(vals[j], c), c);
          return acc;
        });
      }
      return a;
    };
  }

  aplicar(escalar, a, b, ctx) {
    if (a instanceof RangeRef || a instanceof ArrayValue || b instanceof RangeRef || b instanceof ArrayValue) {
      // Single-value context: each operand reduced to its single value
      // (implicit intersection, see ElementWiseValue); as an array only
      // when a function reads it so.
      return new ElementWiseValue(
        () => this.broadcastOperands(a, b, (x, y) => escalar(x, y, ctx)).data,
        (c) => { const x = toScalar(a, c); return escalar(x, toScalar(b, c), c); });
    }
    const x = toScalar(a, ctx);
    const y = toScalar(b, ctx);
    return escalar(x, y, ctx);
  }

  // A grid view of an operand. `rows` and `cols` are its size; a range is
  // computed only over the part of it that the sheet uses (`usoR`, `usoC`)
  // and reads as empty beyond, so that =SUM(1:5000+1) builds no 16,384
  // columns of nothing.
  operandView(v) {
    if (v instanceof RangeRef) {
      const s = this.sheets.get(v.sheet);
      if (!s) throw errRef(MSG_SEM_PLANILHA);
      if (s.dimsDirty) this.recalcularDimensoes(s);
      const usoR = Math.max(0, Math.min(v.rows, s.maxR - v.r1 + 1));
      const usoC = Math.max(0, Math.min(v.cols, s.maxC - v.c1 + 1));
      return { rows: v.rows, cols: v.cols, usoR, usoC, at: (i, j) => this.valueAt(v.sheet, v.r1 + i, v.c1 + j) };
    }
    if (v instanceof ArrayValue) return { rows: v.rows, cols: v.cols, usoR: v.rows, usoC: v.cols, at: (i, j) => v.data[i][j] };
    const x = v === MISSING ? null : v;
    return { rows: 1, cols: 1, usoR: 1, usoC: 1, at: () => x };
  }

  broadcastOperands(a, b, op) {
    const va = this.operandView(a);
    const vb = this.operandView(b);
    // A side of one row or column is repeated, so it counts by its own extent.
    const ext = (vw, n, uso) => (n === 1 ? 1 : uso);
    const rows = Math.max(ext(va, va.rows, va.usoR), ext(vb, vb.rows, vb.usoR));
    const cols = Math.max(ext(va, va.cols, va.usoC), ext(vb, vb.cols, vb.usoC));
    const ler = (vw, i, j) => {
      const ii = vw.rows === 1 ? 0 : i;
      const jj = vw.cols === 1 ? 0 : j;
      if (ii >= vw.rows || jj >= vw.cols) return NA_FORA;
      if (ii >= vw.usoR || jj >= vw.usoC) return null;
      return vw.at(ii, jj);
    };
    const data = [];
    for (let i = 0; i < rows; i++) {
      const linha = [];
      for (let j = 0; j < cols; j++) {
        const x = ler(va, i, j);
        const y = ler(vb, i, j);
        if (x === NA_FORA || y === NA_FORA) { linha.push(errNA()); continue; }
        try {
          linha.push(op(x, y));
        } catch (e) {
          if (!(e instanceof CellError)) throw e;
          linha.push(e);
        }
      }
      data.push(linha);
    }
    return new ArrayValue(data);
  }

  mapElements(v, fn) {
    const vw = this.operandView(v);
    const rows = vw.rows === 1 ? 1 : vw.usoR;
    const cols = vw.cols === 1 ? 1 : vw.usoC;
    const data = [];
    for (let i = 0; i < rows; i++) {
      const linha = [];
      for (let j = 0; j < cols; j++) {
        try {
          linha.push(fn(i < vw.usoR && j < vw.usoC ? vw.at(i, j) : null));
        } catch (e) {
          if (!(e instanceof CellError)) throw e;
          linha.push(e);
        }
      }
      data.push(linha);
    }
    return new ArrayValue(data);
  }

  compileFn(node) {
    const nome = node.name;
    const entry = getFunction(nome);
    if (!entry) return () => { throw errName(`Function name ${nome} not recognized.`); };
    const n = node.args.length;
    if ((entry.min !== undefined && n < entry.min) || (entry.max !== undefined && n > entry.max)) {
      return () => { throw errNA('Wrong number of arguments.'); };
    }
    const comoRef = (i) => entry.ref === true || (Array.isArray(entry.ref) && entry.ref.includes(i));
    const args = node.args.map((a, i) => this.compile(a, comoRef(i)));
    const fn = entry.fn;
    if (entry.lazy) return (ctx) => fn(args, ctx);
    if (entry.tol) {
      return (ctx) => {
        const vals = new Array(n);
        for (let i = 0; i < n; i++) {
          try {
            vals[i] = args[i](ctx);
          } catch (e) {
            if (!(e instanceof CellError)) throw e;
            vals[i] = e;
          }
        }
        return fn(vals, ctx);
      };
    }
    return (ctx) => {
      const vals = new Array(n);
      for (let i = 0; i < n; i++) vals[i] = args[i](ctx);
      return fn(vals, ctx);
    };
  }

  // -------------------------------------------------------------------------
  // Undo groups.

  begin(force = false) {
    this.concluir();
    if (this.depth === 0) this.moldesLote = null;
    if (this.depth === 0 && !this.replaying) this.cur = { ops: [], force: false };
    if (force && this.cur) this.cur.force = true;
    this.depth++;
  }

  end() {
    this.depth--;
    if (this.depth > 0) return;
    this.moldesLote = null;
    this.esquecerMoldeRecente();
    const g = this.cur;
    this.cur = null;
    try {
      this.recalc();
    } finally {
      if (g && (g.ops.length || g.force)) {
        this.undoStack.push(g);
        if (this.undoStack.length > this.undoLimit) this.undoStack.shift();
        this.redoStack = [];
      }
    }
  }

  batch(fn) {
    this.begin(true);
    try {
      return fn();
    } finally {
      this.end();
    }
  }

  /**
   * batch, all or nothing: when fn throws, what it changed is taken back and
   * no group is recorded, so both stacks stay as they were (the workbook's
   * journal pairs each of its steps with one group and relies on this).
   * Inside another batch it is a plain part of that batch.
   */
  atomicBatch(fn) {
    if (this.depth > 0 || this.replaying) return this.batch(fn);
    this.begin(true);
    const g = this.cur;
    let r;
    try {
      r = fn();
    } catch (e) {
      this.depth = 0;
      this.cur = null;
      this.desfazerGrupo(g);
      throw e;
    }
    this.end();
    return r;
  }

  desfazerGrupo(g) {
    this.replaying = true;
    try {
      for (let i = g.ops.length - 1; i >= 0; i--) g.ops[i].undo();
    } finally {
      this.replaying = false;
    }
    this.recalc();
  }

  undo() {
    this.concluir();
    const g = this.undoStack.pop();
    if (!g) return;
    this.desfazerGrupo(g);
    this.redoStack.push(g);
  }

  redo() {
    this.concluir();
    const g = this.redoStack.pop();
    if (!g) return;
    this.replaying = true;
    try {
      for (const op of g.ops) op.redo();
    } finally {
      this.replaying = false;
    }
    this.recalc();
    this.undoStack.push(g);
  }

  clearUndoStack() { this.undoStack = []; }
  clearRedoStack() { this.redoStack = []; }

  // -------------------------------------------------------------------------
  // Sheet binding.

  resolveUnresolved() {
    const ligar = (ref) => {
      if (ref.sheet !== -1) return ref;
      const id = this.sheetIdByName(ref.sname);
      return id < 0 ? ref : { ...ref, sheet: id };
    };
    for (const key of [...this.unresolved]) {
      const sheetId = Math.floor(key / SHEET_SPAN);
      const cell = this.sheets.get(sheetId)?.cells.get(key - sheetId * SHEET_SPAN);
      if (!cell || !cell.f || !cell.f.unresolved) { this.unresolved.delete(key); continue; }
      const ast = mapRefs(cell.f.ast, ligar);
      if (ast === cell.f.ast) continue;
      this.unregister(key, cell.f);
      cell.f = this.makeFormula(ast);
      this.register(key, cell.f);
      this.dirty.add(key);
    }
    // Names wait for their sheets too; the formulas that use them then read
    // the new references and must be registered under them.
    let nomes = false;
    for (const d of this.names.values()) {
      const node = mapRefs(d.node, ligar);
      if (node !== d.node) { d.node = node; d.cv = null; d.cr = null; nomes = true; }
    }
    if (nomes) this.marcarUsosDeNomes();
  }

  // -------------------------------------------------------------------------
  // Structural changes.

  addRows(sheetId, [at, count]) { this.shiftAxis(sheetId, 'rows', at, count > 0 ? count : 0); }
  removeRows(sheetId, [at, count]) { this.shiftAxis(sheetId, 'rows', at, count > 0 ? -count : 0); }
  addColumns(sheetId, [at, count]) { this.shiftAxis(sheetId, 'cols', at, count > 0 ? count : 0); }
  removeColumns(sheetId, [at, count]) { this.shiftAxis(sheetId, 'cols', at, count > 0 ? -count : 0); }

  // Choice: after an insertion or deletion every formula whose text changed
  // (a reference moved, grew, shrank or became #REF!) is evaluated again, as
  // are whole rows or columns across the axis and ROW()/COLUMN() without
  // argument. A reference that only moved leaves most values alone, but ROW
  // and COLUMN of a moved argument report the new position; re-evaluating
  // costs no more than the index rebuild that every structural change does.
  shiftAxis(sheetId, axis, at, delta) {
    this.concluir();
    const s = this.planilha(sheetId);
    if (!(delta > 0 || delta < 0)) return; // a count of 0 or less does nothing
    const linhas = axis === 'rows';
    const limite = linhas ? LAST_ROW : LAST_COL;
    const count = Math.abs(delta);
    const insere = delta > 0;
    const last = at + count - 1;

    // New index along the axis, or -1 when the line is deleted.
    const novoIndice = (i) => {
      if (insere) return i >= at ? i + count : i;
      if (i < at) return i;
      if (i <= last) return -1;
      return i - count;
    };
    if (insere) {
      // Choice: an insertion that would push filled cells past the sheet's
      // last row or column is refused, so no cell is lost or re-keyed onto
      // another position.
      for (const k of s.cells.keys()) {
        const r = Math.floor(k / COLS);
        const i = linhas ? r : k - r * COLS;
        if (i >= at && i + count > limite) throw new Error('Não é possível inserir: células preenchidas sairiam dos limites da planilha.');
      }
    }

    let marcar = false;
    const reescrever = (ref) => {
      if (ref.sheet !== sheetId) return ref;
      if ((linhas && ref.k === 'col') || (!linhas && ref.k === 'row')) { marcar = true; return ref; }
      const s0 = linhas ? ref.r1 : ref.c1;
      const e0 = linhas ? ref.r2 : ref.c2;
      let ns;
      let ne;
      if (insere) {
        ns = s0 >= at ? s0 + count : s0;
        ne = e0 >= at ? e0 + count : e0;
      } else if (e0 < at) return ref;
      else if (s0 > last) { ns = s0 - count; ne = e0 - count; }
      else if (at <= s0 && e0 <= last) { marcar = true; return { t: 'err', v: errRef() }; }
      else { ns = Math.min(s0, at); ne = e0 > last ? e0 - count : at - 1; }
      if (ne > limite) { marcar = true; return { t: 'err', v: errRef() }; }
      if (ne - ns !== e0 - s0) marcar = true;
      if (ns === s0 && ne === e0) return ref;
      return linhas ? { ...ref, r1: ns, r2: ne } : { ...ref, c1: ns, c2: ne };
    };
    const novaChave = (sid, k) => {
      if (sid !== sheetId) return k;
      const r = Math.floor(k / COLS);
      const c = k - r * COLS;
      if (linhas) { const nr = novoIndice(r); return nr < 0 ? -1 : nr * COLS + c; }
      const nc = novoIndice(c);
      return nc < 0 ? -1 : r * COLS + nc;
    };
    const marcou = () => { const m = marcar; marcar = false; return m; };
    this.structural(this.montarMudanca([sheetId], reescrever, marcou, novaChave, false));
  }

  moveCells({ start, end }, target) {
    this.concluir();
    const S = start.sheet;
    const src = this.planilha(S);
    const T = target.sheet;
    const dst = this.planilha(T);
    const r1 = Math.min(start.row, end.row);
    const r2 = Math.max(start.row, end.row);
    const c1 = Math.min(start.col, end.col);
    const c2 = Math.max(start.col, end.col);
    const dr = target.row - r1;
    const dc = target.col - c1;
    if (dr === 0 && dc === 0 && S === T) return;
    if (target.row < 0 || target.col < 0 || r2 + dr > LAST_ROW || c2 + dc > LAST_COL) {
      throw new Error('Destino fora dos limites da planilha.');
    }
    const dentro = (r, c) => r >= r1 && r <= r2 && c >= c1 && c <= c2;
    const noDestino = (r, c) => r >= r1 + dr && r <= r2 + dr && c >= c1 + dc && c <= c2 + dc;
    const nomeT = dst.name;
    const reescrever = (ref) => {
      if (ref.sheet !== S || (ref.k !== 'cell' && ref.k !== 'area')) return ref;
      if (!(dentro(ref.r1, ref.c1) && dentro(ref.r2, ref.c2))) return ref;
      const novo = { ...ref, sheet: T, r1: ref.r1 + dr, r2: ref.r2 + dr, c1: ref.c1 + dc, c2: ref.c2 + dc };
      if (T !== S) { novo.ex = true; novo.sname = nomeT; }
      return novo;
    };
    // Source cells, by position or by walking the sheet, whichever is fewer.
    // Choice, for moves of any size alike: only positions that held or now
    // hold a cell are marked dirty (an empty position that stays empty has
    // nothing new to tell its readers), and the destination's old cells are
    // dropped while re-keying the sheet's map, one step per existing cell
    // instead of one per position.
    const area = (r2 - r1 + 1) * (c2 - c1 + 1);
    const origem = [];
    if (area <= src.cells.size) {
      for (let r = r1; r <= r2; r++) for (let c = c1; c <= c2; c++) if (src.cells.has(r * COLS + c)) origem.push(r * COLS + c);
    } else {
      for (const k of src.cells.keys()) { const r = Math.floor(k / COLS); if (dentro(r, k - r * COLS)) origem.push(k); }
    }
    const origemSet = new Set(origem);
    const novaChave = (sid, k) => {
      if (sid === S && origemSet.has(k)) {
        const r = Math.floor(k / COLS);
        return { sheet: T, key: (r + dr) * COLS + (k - r * COLS) + dc };
      }
      if (sid === T) {
        const r = Math.floor(k / COLS);
        if (noDestino(r, k - r * COLS)) return -1;
      }
      return k;
    };
    const folhas = S === T ? [S] : [S, T];
    this.structural(this.montarMudanca(folhas, reescrever, () => false, novaChave, true));
  }

  // Builds a StructuralChange: rewrites every formula and name with `reescrever`,
  // re-keys the cells of `folhas` with `novaChave` (-1 drops a cell; an object
  // {sheet, key} moves it to another sheet) and collects what must be
  // re-evaluated on each side. With `marcarPosicoes` every position that held
  // or now holds a moved or dropped cell is dirty too (moves); insertions and
  // deletions need no such marking, because references follow the cells.
  montarMudanca(folhas, reescrever, marcou, novaChave, marcarPosicoes) {
    const fch = [];
    const nch = [];
    const touched = [];
    const semBefore = new Set();
    const semAfter = new Set();
    const mapsBefore = new Map();
    const mapsAfter = new Map();
    for (const id of folhas) { mapsBefore.set(id, this.sheets.get(id).cells); mapsAfter.set(id, new Map()); }
    const destino = (sid, k) => {
      const n = folhas.includes(sid) ? novaChave(sid, k) : k;
      if (n === -1) return null;
      if (typeof n === 'object') return { sheet: n.sheet, key: n.key };
      return { sheet: sid, key: n };
    };
    let mudouNome = false;
    for (const d of this.names.values()) {
      const node = mapRefs(d.node, reescrever);
      marcou();
      if (node !== d.node) { nch.push([d, d.node, node]); mudouNome = true; }
    }
    for (const s of this.sheets.values()) {
      for (const [k, cell] of s.cells) {
        const para = destino(s.id, k);
        const antes = s.id * SHEET_SPAN + k;
        const depois = para ? para.sheet * SHEET_SPAN + para.key : null;
        if (para && folhas.includes(s.id)) mapsAfter.get(para.sheet).set(para.key, cell);
        if (!cell.f) continue;
        const ast = mapRefs(cell.f.ast, reescrever);
        let sem = marcou() || cell.f.pos || (mudouNome && cell.f.usesNames);
        if (ast !== cell.f.ast) {
          const nova = this.makeFormula(ast);
          fch.push([cell, cell.f, nova]);
          touched.push(cell.f, nova);
          sem = true;
        }
        if (sem) {
          semBefore.add(antes);
          if (depois !== null) semAfter.add(depois);
        }
      }
    }
    const dirtyKeys = new Set();
    if (marcarPosicoes) {
      for (const id of folhas) {
        const base = id * SHEET_SPAN;
        for (const k of mapsBefore.get(id).keys()) {
          const para = destino(id, k);
          if (!para || para.sheet !== id || para.key !== k) dirtyKeys.add(base + k);
          if (para) dirtyKeys.add(para.sheet * SHEET_SPAN + para.key);
        }
      }
    }
    return { mapsBefore, mapsAfter, fch, nch, touched, sem: { before: semBefore, after: semAfter }, dirtyKeys };
  }

  // Pending marks name positions, and this change moves what stands on
  // them: a group such as {B5 := "=A1*2"; insert rows above B5} is first
  // brought up to date where its marks still mean what they meant, and then
  // the change marks what it needs on its own side. Undo and redo replay a
  // group's steps one by one and pass here the same way.
  applyState(change, lado) {
    this.concluir();
    if (this.dirty.size || this.sujas.length) this.recalc();
    const depois = lado === 'after';
    const mapas = depois ? change.mapsAfter : change.mapsBefore;
    for (const [id, mapa] of mapas) {
      const s = this.sheets.get(id);
      if (!s) continue;
      s.cells = mapa;
      s.ordem = null;
      s.prefixos.clear();
      s.colunas.clear();
      // Closures read relative references from where the cell stands, and
      // the cells of this sheet may stand elsewhere now.
      for (const cell of mapa.values()) if (cell instanceof Celula && cell.f) esquecerClosure(cell.f);
      this.recalcularDimensoes(s);
    }
    for (const [cell, antes, apos] of change.fch) cell.f = depois ? apos : antes;
    for (const [d, antes, apos] of change.nch) { d.node = depois ? apos : antes; d.cv = null; d.cr = null; }
    for (const f of change.touched) esquecerClosure(f);
    this.fullRegister(depois ? change.sem.after : change.sem.before);
    for (const k of change.dirtyKeys) this.dirty.add(k);
  }

  structural(change) {
    this.concluir();
    this.begin();
    try {
      this.applyState(change, 'after');
      this.record({ undo: () => this.applyState(change, 'before'), redo: () => this.applyState(change, 'after') });
    } finally {
      this.end();
    }
  }
}

const NA_FORA = Symbol('fora');

// The shape of a formula at (r0, c0), as a text key: everything its closure
// depends on, with each relative coordinate as an offset from the cell and
// each absolute one as itself. null for a formula too long to be worth a key.
function formaRelativa(ast, r0, c0) {
  const partes = [];
  let tamanho = 0;
  const coord = (abs, v, o) => (abs ? '$' + v : String(v - o));
  const p = (n) => {
    if (tamanho > MAX_CHAVE_FORMA) return;
    tamanho += 2;
    switch (n.t) {
      case 'num': partes.push('n' + n.v); break;
      case 'str': partes.push('s' + JSON.stringify(n.v)); tamanho += n.v.length; break;
      case 'bool': partes.push(n.v ? 'T' : 'F'); break;
      case 'err': partes.push('e' + n.v.value + JSON.stringify(n.v.message)); break;
      case 'miss': partes.push('m'); break;
      case 'paren': partes.push('('); p(n.x); partes.push(')'); break;
      case 'un': partes.push('u' + n.op); p(n.x); break;
      case 'pct': partes.push('%'); p(n.x); break;
      case 'name': partes.push('N' + JSON.stringify(n.name) + (n.sheet === undefined ? '' : '@' + n.sheet)); break;
      case 'fn':
        partes.push('f' + n.name + '/' + n.args.length);
        for (const a of n.args) p(a);
        break;
      case 'arr': {
        const t = JSON.stringify(n.rows.map((row) => row.map((x) => (x.t === 'err' ? 'e' + x.v.value : x.t === 'num' ? x.v : x.t === 'bool' ? (x.v ? 'T' : 'F') : 's' + x.v))));
        partes.push('a' + t);
        tamanho += t.length;
        break;
      }
      case 'bin': {
        const { chain, bottom } = binaryChain(n);
        partes.push('b' + chain.length);
        p(bottom);
        for (let k = chain.length - 1; k >= 0; k--) { partes.push(chain[k].op); p(chain[k].r); }
        break;
      }
      case 'ref':
        partes.push(`r${n.k}${n.sheet}:${coord(n.ar1, n.r1, r0)},${coord(n.ac1, n.c1, c0)},${coord(n.ar2, n.r2, r0)},${coord(n.ac2, n.c2, c0)}`);
        break;
      default: partes.push('?' + n.t); break;
    }
  };
  p(ast);
  return tamanho > MAX_CHAVE_FORMA ? null : partes.join(' ');
}

// An operation whose result is too large for a number (1E308*10) is the
// error #NUM! at once, as other spreadsheets give it, and not a value that
// later operators and functions would carry on with.
function finito(x) {
  if (!Number.isFinite(x)) throw errNum();
  return x;
}

function aritmetica(op) {
  return (a, b, ctx) => {
    const x = toNumber(a, ctx);
    const y = toNumber(b, ctx);
    switch (op) {
      case '+': return round15Soma(finito(x + y));
      case '-': return round15Soma(finito(x - y));
      case '*': return finito(x * y);
      case '/':
        if (y === 0) throw errDivZero();
        return finito(x / y);
      default: {
        if (x === 0 && y === 0) throw errNum();
        if (x === 0 && y < 0) throw errDivZero();
        const p = x ** y;
        if (!Number.isFinite(p) || Number.isNaN(p)) throw errNum();
        return p;
      }
    }
  };
}

function comparacao(teste) {
  return (a, b) => {
    if (a instanceof CellError) throw a;
    if (b instanceof CellError) throw b;
    return teste(compareValues(a, b));
  };
}

const OPERADORES = {
  '+': aritmetica('+'),
  '-': aritmetica('-'),
  '*': aritmetica('*'),
  '/': aritmetica('/'),
  '^': aritmetica('^'),
  '&': (a, b) => {
    if (a instanceof CellError) throw a;
    if (b instanceof CellError) throw b;
    return valueText(a) + valueText(b);
  },
  '=': comparacao((r) => r === 0),
  '<>': comparacao((r) => r !== 0),
  '<': comparacao((r) => r < 0),
  '>': comparacao((r) => r > 0),
  '<=': comparacao((r) => r <= 0),
  '>=': comparacao((r) => r >= 0),
};
