// The workbook model: the ordered sheets, the interned styles and the
// journal, with the calculation engine (`hf`) that holds contents and values.
// Every edit runs inside `tx`: the model's own changes go through the journal
// at once, the engine's are queued and run after them as one engine batch, so
// that one undo step reverses both.
import { FormulaEngine } from './engine.js';
import { CellError } from './valores.js';
import { Journal } from './diario.js';
import { shiftIndex, shiftIndexMap, shiftRect } from './eixo.js';
import { SheetModel, cellKey, keyRow, keyCol, isWholeColumns, isWholeRows, normalizeRange, ROWS, COLS } from './folha.js';
import { canonicalStyle, applyPatch } from './estilos.js';
import { pruneCatalogue } from './catalogo.js';

/** Cells an ordinary range of a style patch touches at most. */
export const MAX_PATCH_CELLS = 600000;
// A clear of a range with at most this many positions looks at each one;
// a larger one walks the sheet's cells instead.
const MAX_POSICOES_LIMPAR = 65536;
const MSG_FORA_DE_TX = 'hfq fora de transação';
const PREFIXO_PADRAO = 'Planilha';

/** A copy of a map keyed by cellKey, renumbered along one axis; cells pushed past the sheet are dropped. */
export function shiftKeys(map, isRow, at, delta) {
  const out = new Map();
  const limite = isRow ? ROWS : COLS;
  for (const [k, v] of map) {
    const r = keyRow(k);
    const c = k - r * COLS;
    const i = shiftIndex(isRow ? r : c, at, delta);
    if (i < 0 || i >= limite) continue;
    out.set(isRow ? cellKey(i, c) : cellKey(r, i), v);
  }
  return out;
}

const copiarIntervalo = (g) => ({ r1: g.r1, c1: g.c1, r2: g.r2, c2: g.c2 });

export class BookModel {
  /**
   * An empty workbook with a new engine. The application sets `onChange`,
   * `getSel` and `restoreSel` (here or later as properties).
   */
  constructor({ onChange, getSel, restoreSel } = {}) {
    this.onChange = onChange ?? (() => {});
    this.getSel = getSel ?? (() => null);
    this.restoreSel = restoreSel ?? (() => {});
    this.hf = new FormulaEngine();
    // What the user is offered: the catalogue entries the engine implements.
    this.catalogue = pruneCatalogue(FormulaEngine.functionNames());
    this.iniciar();
  }

  iniciar() {
    this.jr = new Journal();
    this.sheets = [];
    this.byId = new Map();
    this.styles = [Object.freeze({})];
    this.styleIdx = new Map([['{}', 0]]);
    this.queue = [];
    this.dirty = false;
    this.extCache = new Map();
    this.version = (this.version ?? -1) + 1;
  }

  // ---------------------------------------------------------------------------
  // Styles.

  /** The id of a style, adding it to the table when it is new; equal styles share one id. */
  styleId(style) {
    const registro = canonicalStyle(style);
    const chave = JSON.stringify(registro);
    let id = this.styleIdx.get(chave);
    if (id === undefined) {
      id = this.styles.length;
      this.styles.push(Object.freeze(registro));
      this.styleIdx.set(chave, id);
    }
    return id;
  }

  /** The style of an id; the default style for 0, absent or unknown ids. */
  style(id) { return this.styles[id] ?? this.styles[0]; }

  /** The id of style `id` with `patch` applied (null or undefined removes a key). */
  mergeStyleId(id, patch) { return this.styleId(applyPatch(this.style(id), patch)); }

  /** The cell's own entry (0 included), else its row's, else its column's, else 0. */
  styleIdAt(sheet, r, c) {
    return sheet.cells.get(cellKey(r, c)) ?? sheet.rowStyle.get(r) ?? sheet.colStyle.get(c) ?? 0;
  }

  styleAt(sheet, r, c) { return this.style(this.styleIdAt(sheet, r, c)); }

  /**
   * Applies a patch object, or a function (current style → patch), to every
   * range: whole sheets, columns and rows through their line styles and the
   * cell entries they hold, other ranges cell by cell (at most
   * MAX_PATCH_CELLS cells each). Every write goes through the journal.
   */
  patchStyle(sheet, ranges, patch) {
    const feitos = new Map();
    const merged = (id) => {
      let novo = feitos.get(id);
      if (novo === undefined) {
        novo = this.mergeStyleId(id, typeof patch === 'function' ? patch(this.style(id)) : patch);
        feitos.set(id, novo);
      }
      return novo;
    };
    // Each part collects its writes first and records them as one operation
    // (with the old values when it has just read them).
    const escrever = (map, chaves, valores, antigos) => this.jr.mapSetMany(map, chaves, valores, undefined, antigos);
    const linhasDeEstilo = (map, de, ate) => {
      const chaves = [];
      const valores = [];
      for (let i = de; i <= ate; i++) { chaves.push(i); valores.push(merged(map.get(i) ?? 0)); }
      escrever(map, chaves, valores);
    };
    const entradasOnde = (teste) => {
      const chaves = [];
      const valores = [];
      for (const [k, id] of sheet.cells) if (teste(keyRow(k), keyCol(k))) { chaves.push(k); valores.push(merged(id)); }
      escrever(sheet.cells, chaves, valores);
    };
    for (const bruto of ranges) {
      const g = normalizeRange(bruto);
      if (isWholeColumns(g) && isWholeRows(g)) {
        linhasDeEstilo(sheet.colStyle, 0, Math.max(this.dims(sheet).cols + 50, 60) - 1);
        entradasOnde(() => true);
      } else if (isWholeColumns(g)) {
        linhasDeEstilo(sheet.colStyle, g.c1, g.c2);
        entradasOnde((r, c) => c >= g.c1 && c <= g.c2);
      } else if (isWholeRows(g)) {
        linhasDeEstilo(sheet.rowStyle, g.r1, g.r2);
        entradasOnde((r) => r >= g.r1 && r <= g.r2);
      } else {
        const largura = g.c2 - g.c1 + 1;
        const r2 = (g.r2 - g.r1 + 1) * largura > MAX_PATCH_CELLS ? g.r1 + Math.floor(MAX_PATCH_CELLS / largura) - 1 : g.r2;
        const chaves = [];
        const valores = [];
        const antigos = [];
        // styleIdAt cell by cell, with the column styles read once and the
        // row style once a row: a range may hold 600,000 cells.
        const dasColunas = [];
        for (let c = g.c1; c <= g.c2; c++) dasColunas.push(sheet.colStyle.get(c));
        let ultimo = -1;
        let ultimoNovo = -1;
        for (let r = g.r1; r <= r2; r++) {
          const daLinha = sheet.rowStyle.get(r);
          const base = cellKey(r, g.c1);
          for (let i = 0; i < largura; i++) {
            const k = base + i;
            const proprio = sheet.cells.get(k);
            const cur = proprio ?? daLinha ?? dasColunas[i] ?? 0;
            if (cur !== ultimo) { ultimo = cur; ultimoNovo = merged(cur); }
            const novo = ultimoNovo;
            if (novo === cur && proprio === undefined) continue;
            const solto = novo === 0 && daLinha === undefined && dasColunas[i] === undefined;
            chaves.push(k);
            valores.push(solto ? undefined : novo);
            antigos.push(proprio);
          }
        }
        escrever(sheet.cells, chaves, valores, antigos);
      }
    }
    this.markDirty();
  }

  // ---------------------------------------------------------------------------
  // Contents, through the engine.

  addr(sheet, r, c) { return { sheet: sheet.id, row: r, col: c }; }

  /** The cell's value: null when empty, {error, message} for an error, null for a range or array. */
  value(sheet, r, c) {
    const v = this.hf.getCellValue(this.addr(sheet, r, c));
    if (v === null || v === undefined) return null;
    if (v instanceof CellError) return { error: v.value, message: v.message };
    if (typeof v === 'object') return null;
    return v;
  }

  /** What the cell holds: a formula ("=…", internal form), number, text, boolean, or null. */
  raw(sheet, r, c) { return this.hf.getCellSerialized(this.addr(sheet, r, c)) ?? null; }

  isEmpty(sheet, r, c) { return this.hf.isCellEmpty(this.addr(sheet, r, c)); }

  dims(sheet) {
    const d = this.hf.getSheetDimensions(sheet.id);
    return { rows: d.height, cols: d.width };
  }

  /** The used size of a sheet: contents, style entries and merges together. */
  extent(sheet) {
    const c = this.extCache.get(sheet);
    if (c && c.ver === this.version && c.merges === sheet.merges && c.cells === sheet.cells.size) return { rows: c.rows, cols: c.cols };
    let { rows, cols } = this.dims(sheet);
    for (const k of sheet.cells.keys()) {
      const r = keyRow(k);
      rows = Math.max(rows, r + 1);
      cols = Math.max(cols, k - r * COLS + 1);
    }
    for (const m of sheet.merges) {
      rows = Math.max(rows, m.r2 + 1);
      cols = Math.max(cols, m.c2 + 1);
    }
    this.extCache.set(sheet, { ver: this.version, merges: sheet.merges, cells: sheet.cells.size, rows, cols });
    return { rows, cols };
  }

  /** Queues an engine operation of the open transaction. */
  hfq(fn) {
    if (!this.jr.cur) throw new Error(MSG_FORA_DE_TX);
    this.queue.push(fn);
  }

  /** Writes a block of contents at (r, c): null empties, "=…" is an internal formula. */
  setContents(sheet, r, c, rows) {
    this.hfq(() => this.hf.setCellContents(this.addr(sheet, r, c), rows));
  }

  /** Empties the cells of a range that hold something when the queue runs. */
  clearContents(sheet, range) {
    this.hfq(() => {
      const d = this.hf.getSheetDimensions(sheet.id);
      const g = normalizeRange(range);
      const r2 = Math.min(g.r2, d.height - 1);
      const c2 = Math.min(g.c2, d.width - 1);
      if (r2 < g.r1 || c2 < g.c1) return;
      const cheias = [];
      if ((r2 - g.r1 + 1) * (c2 - g.c1 + 1) <= MAX_POSICOES_LIMPAR) {
        for (let r = g.r1; r <= r2; r++) {
          for (let c = g.c1; c <= c2; c++) if (!this.hf.isCellEmpty({ sheet: sheet.id, row: r, col: c })) cheias.push([r, c]);
        }
      } else {
        for (const [r, c] of this.hf.getSheetCells(sheet.id)) if (r >= g.r1 && r <= r2 && c >= g.c1 && c <= c2) cheias.push([r, c]);
      }
      for (const [r, c] of cheias) this.hf.setCellContents({ sheet: sheet.id, row: r, col: c }, null);
    });
  }

  // ---------------------------------------------------------------------------
  // Transactions and history.

  journalActive() { return this.jr.cur !== null; }
  get inTx() { return this.jr.cur !== null; }

  markDirty() {
    this.dirty = true;
    this.version++;
  }

  /**
   * Runs fn as one undoable step labelled `label` and returns its result. A
   * nested call joins the open step. When fn or the engine batch throws, the
   * step's model changes are taken back (the engine takes back its own), the
   * stacks stay as they were, and the exception goes on.
   */
  tx(label, fn) {
    const jr = this.jr;
    if (jr.cur) return fn();
    // Rows a load left for later come in before the change, outside it.
    this.hf.exigirTudo();
    const grupo = { label, ops: [], hf: false, selBefore: this.getSel(), selAfter: null };
    jr.cur = grupo;
    this.queue = [];
    let resultado;
    try {
      resultado = fn();
      if (this.queue.length) {
        const fila = this.queue;
        this.queue = [];
        this.hf.atomicBatch(() => { for (const op of fila) op(); });
        grupo.hf = true;
      }
    } catch (e) {
      jr.cur = null;
      for (let i = grupo.ops.length - 1; i >= 0; i--) grupo.ops[i].undo();
      this.queue = [];
      this.version++;
      this.onChange();
      throw e;
    }
    jr.cur = null;
    if (grupo.ops.length || grupo.hf) {
      grupo.selAfter = this.getSel();
      jr.undoStack.push(grupo);
      if (jr.undoStack.length > jr.limit) jr.undoStack.shift();
      jr.redoStack = [];
      this.hf.clearRedoStack();
      this.markDirty();
    }
    this.version++;
    this.onChange();
    return resultado;
  }

  canUndo() { return this.jr.undoStack.length > 0; }
  canRedo() { return this.jr.redoStack.length > 0; }
  undoLabel() { return this.jr.undoStack.at(-1)?.label ?? ''; }

  undo() {
    const grupo = this.jr.undoStack.pop();
    if (!grupo) return;
    for (let i = grupo.ops.length - 1; i >= 0; i--) grupo.ops[i].undo();
    if (grupo.hf) this.hf.undo();
    this.jr.redoStack.push(grupo);
    this.markDirty();
    this.version++;
    if (grupo.selBefore) this.restoreSel(grupo.selBefore);
    this.onChange();
  }

  redo() {
    const grupo = this.jr.redoStack.pop();
    if (!grupo) return;
    for (const op of grupo.ops) op.redo();
    if (grupo.hf) this.hf.redo();
    this.jr.undoStack.push(grupo);
    this.markDirty();
    this.version++;
    if (grupo.selAfter) this.restoreSel(grupo.selAfter);
    this.onChange();
  }

  /** Empties both histories, the model's and the engine's. */
  clearHistory() {
    this.jr.undoStack = [];
    this.jr.redoStack = [];
    this.hf.clearUndoStack();
    this.hf.clearRedoStack();
  }

  // ---------------------------------------------------------------------------
  // Sheets. None of these is undoable; all but moveSheet end the history.

  /** The sheet of that name, compared without regard to case, or undefined. */
  sheetByName(name) {
    const alvo = String(name).toLowerCase();
    return this.sheets.find((s) => s.name.toLowerCase() === alvo);
  }

  /** The name itself when free; else with its trailing number raised, or 2, 3, … appended. */
  uniqueName(name) {
    if (!this.sheetByName(name)) return name;
    const m = /^(.*?)(\d+)$/.exec(name);
    if (m) {
      let n = BigInt(m[2]) + 1n;
      while (this.sheetByName(m[1] + n)) n++;
      return m[1] + n;
    }
    let n = 2;
    while (this.sheetByName(name + n)) n++;
    return name + n;
  }

  nextDefaultName() {
    let n = this.sheets.length + 1;
    while (this.sheetByName(PREFIXO_PADRAO + n)) n++;
    return PREFIXO_PADRAO + n;
  }

  /** Adds a sheet (a free name; by default "Planilha" and a number) at index, last by default. */
  addSheet(name, index) {
    const nome = this.uniqueName(name ?? this.nextDefaultName());
    const real = this.hf.addSheet(nome);
    const sheet = new SheetModel(this.hf.getSheetId(real), real, this.jr);
    const i = index === undefined ? this.sheets.length : Math.max(0, Math.min(index, this.sheets.length));
    this.sheets.splice(i, 0, sheet);
    this.byId.set(sheet.id, sheet);
    this.clearHistory();
    this.markDirty();
    return sheet;
  }

  renameSheet(sheet, name) {
    this.hf.renameSheet(sheet.id, name);
    sheet.name = this.hf.getSheetName(sheet.id);
    this.clearHistory();
    this.markDirty();
    this.version++;
  }

  removeSheet(sheet) {
    this.hf.removeSheet(sheet.id);
    this.sheets = this.sheets.filter((s) => s !== sheet);
    this.byId.delete(sheet.id);
    this.extCache.delete(sheet);
    this.clearHistory();
    this.markDirty();
    this.version++;
  }

  /**
   * A copy of the sheet right after it, named "<name> (2)" (or the next free
   * name): contents (formulas as text, so that their own references point
   * into the copy), styles, sizes, user-hidden lines, merges, panes, tab
   * colour, grid lines, validations, conditional formats and print settings.
   * Not the filter, filter-hidden rows, manual heights, hidden state or view.
   */
  duplicateSheet(sheet) {
    const copia = this.addSheet(this.uniqueName(sheet.name + ' (2)'), this.sheets.indexOf(sheet) + 1);
    const celulas = this.hf.getSheetCells(sheet.id).map(([r, c, conteudo]) => {
      // An error typed as a constant is saved as its text; keep it an error.
      const v = this.hf.getCellValue({ sheet: sheet.id, row: r, col: c });
      const constante = v instanceof CellError && !(typeof conteudo === 'string' && conteudo[0] === '=');
      return [r, c, constante ? v : conteudo];
    });
    this.hf.copyNamesOfSheet(sheet.id, copia.id);
    this.hf.setSheetCells(copia.id, celulas);
    copia.cells = new Map(sheet.cells);
    copia.rowStyle = new Map(sheet.rowStyle);
    copia.colStyle = new Map(sheet.colStyle);
    for (const eixo of ['colW', 'rowH']) {
      copia[eixo].size = new Map(sheet[eixo].size);
      copia[eixo].hid = new Set(sheet[eixo].hid);
      copia[eixo].dirty = true;
    }
    copia.merges = sheet.merges.map(copiarIntervalo);
    copia.freeze = { ...sheet.freeze };
    copia.tabColor = sheet.tabColor;
    copia.showGrid = sheet.showGrid;
    copia.validations = structuredClone(sheet.validations);
    copia.condFormats = structuredClone(sheet.condFormats);
    copia.print = structuredClone(sheet.print);
    this.clearHistory();
    this.markDirty();
    return copia;
  }

  /** Puts the sheet at index (clamped); the history stays. */
  moveSheet(sheet, index) {
    const resto = this.sheets.filter((s) => s !== sheet);
    resto.splice(Math.max(0, Math.min(index, resto.length)), 0, sheet);
    this.sheets = resto;
    this.markDirty();
  }

  /** A new, empty workbook in this model: new engine, journal and style table. */
  reset() {
    this.hf.destroy();
    this.hf = new FormulaEngine();
    this.iniciar();
  }

  destroy() {
    this.hf.destroy();
    this.sheets = [];
    this.byId.clear();
    this.extCache.clear();
    this.jr = new Journal();
  }

  // ---------------------------------------------------------------------------
  // Inserting and deleting lines; inside a transaction.

  /** Inserts count rows (isRow) or columns at `at`; the new lines take the cell formats of the line before. */
  insertLines(sheet, isRow, at, count) {
    if (!(count > 0)) return;
    this.hfq(() => (isRow ? this.hf.addRows(sheet.id, [at, count]) : this.hf.addColumns(sheet.id, [at, count])));
    const linha = (k) => (isRow ? keyRow(k) : keyCol(k));
    const anteriores = [];
    if (at > 0) for (const [k, id] of sheet.cells) if (linha(k) === at - 1) anteriores.push([isRow ? keyCol(k) : keyRow(k), id]);
    const cells = shiftKeys(sheet.cells, isRow, at, count);
    const fim = Math.min(at + count, isRow ? ROWS : COLS);
    for (const [outra, id] of anteriores) {
      for (let i = at; i < fim; i++) cells.set(isRow ? cellKey(i, outra) : cellKey(outra, i), id);
    }
    this.jr.field(sheet, 'cells', cells);
    this.deslocarLinhas(sheet, isRow, at, count);
  }

  /** Deletes count rows or columns at `at`; nothing is copied. */
  deleteLines(sheet, isRow, at, count) {
    if (!(count > 0)) return;
    this.hfq(() => (isRow ? this.hf.removeRows(sheet.id, [at, count]) : this.hf.removeColumns(sheet.id, [at, count])));
    this.jr.field(sheet, 'cells', shiftKeys(sheet.cells, isRow, at, -count));
    this.deslocarLinhas(sheet, isRow, at, -count);
  }

  // Line styles, sizes and everything that holds a rectangle follow the lines.
  deslocarLinhas(sheet, isRow, at, delta) {
    const max = isRow ? ROWS : COLS;
    const chave = isRow ? 'rowStyle' : 'colStyle';
    this.jr.field(sheet, chave, shiftIndexMap(sheet[chave], at, delta, max));
    (isRow ? sheet.rowH : sheet.colW).shift(at, delta);
    this.afterShift(sheet, isRow, at, delta);
  }

  afterShift(sheet, isRow, at, delta) {
    const mover = (g) => shiftRect(g, isRow, at, delta);
    const merges = sheet.merges.map(mover).filter((m) => m && (m.r1 !== m.r2 || m.c1 !== m.c2));
    this.jr.field(sheet, 'merges', merges);
    const comIntervalo = (lista) => lista.flatMap((x) => {
      const range = mover(x.range);
      return range ? [{ ...x, range }] : [];
    });
    this.jr.field(sheet, 'validations', comIntervalo(sheet.validations));
    this.jr.field(sheet, 'condFormats', comIntervalo(sheet.condFormats));
    if (sheet.filter) this.jr.field(sheet, 'filter', mover(sheet.filter));
  }
}
