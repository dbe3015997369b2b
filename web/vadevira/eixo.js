// Sizes of the lines of one axis (column widths or row heights) and the
// rules by which inserting or deleting lines renumbers what is kept per line.
// Only lines that differ from the default or are hidden are stored, so that
// offsets and hit tests over a million rows stay logarithmic.

/**
 * The new index of line `i` when `delta` lines are inserted (delta > 0) or
 * deleted (delta < 0) at `at`; -1 for a deleted line.
 */
export function shiftIndex(i, at, delta) {
  if (delta > 0) return i >= at ? i + delta : i;
  const n = -delta;
  if (i < at) return i;
  if (i < at + n) return -1;
  return i - n;
}

/**
 * A copy of a map keyed by line index, renumbered by the line-shift rule;
 * lines pushed to `max` or beyond fall off the end.
 */
export function shiftIndexMap(map, at, delta, max = Infinity) {
  const out = new Map();
  for (const [i, v] of map) {
    const j = shiftIndex(i, at, delta);
    if (j >= 0 && j < max) out.set(j, v);
  }
  return out;
}

/** The same for a set of line indices. */
export function shiftIndexSet(set, at, delta, max = Infinity) {
  const out = new Set();
  for (const i of set) {
    const j = shiftIndex(i, at, delta);
    if (j >= 0 && j < max) out.add(j);
  }
  return out;
}

/**
 * The span lo..hi of a rectangle along the edited axis after the change, or
 * null when the change removes it: an insertion at or above lo moves it, one
 * inside it grows it; a deletion cuts away what it covers.
 */
export function shiftSpan(lo, hi, at, delta) {
  if (delta > 0) return [lo >= at ? lo + delta : lo, hi >= at ? hi + delta : hi];
  const n = -delta;
  const last = at + n - 1;
  if (hi < at) return [lo, hi];
  if (lo > last) return [lo - n, hi - n];
  if (lo >= at && hi <= last) return null;
  const lo2 = lo < at ? lo : at;
  const hi2 = hi > last ? hi - n : at - 1;
  return hi2 < lo2 ? null : [lo2, hi2];
}

/** A range {r1, c1, r2, c2} (other keys kept) moved along one axis, or null when removed. */
export function shiftRect(range, isRow, at, delta) {
  const span = isRow ? shiftSpan(range.r1, range.r2, at, delta) : shiftSpan(range.c1, range.c2, at, delta);
  if (!span) return null;
  return isRow ? { ...range, r1: span[0], r2: span[1] } : { ...range, c1: span[0], c2: span[1] };
}

function limiteInferior(lista, x) {
  let lo = 0;
  let hi = lista.length;
  while (lo < hi) {
    const m = (lo + hi) >>> 1;
    if (lista[m] < x) lo = m + 1;
    else hi = m;
  }
  return lo;
}

export class AxisSizes {
  /** `def` pixels per line by default, `max` lines, changes recorded in journal `jr`. */
  constructor(def, max, jr) {
    this.def = def;
    this.max = max;
    this.jr = jr;
    this.size = new Map(); // index → pixels, only where not the default
    this.hid = new Set(); // hidden by the user
    this.fhid = new Set(); // rows hidden by the auto filter
    this.manual = new Set(); // rows whose height the user set by hand
    this.keys = [];
    this.cum = [0];
    this.dirty = false;
  }

  isHidden(i) { return this.hid.has(i) || this.fhid.has(i); }
  sizeOf(i) { return this.size.get(i) ?? this.def; }
  eff(i) { return this.isHidden(i) ? 0 : this.sizeOf(i); }

  rebuild() {
    const todas = new Set(this.size.keys());
    for (const i of this.hid) todas.add(i);
    for (const i of this.fhid) todas.add(i);
    this.keys = [...todas].sort((a, b) => a - b);
    this.cum = new Array(this.keys.length + 1);
    this.cum[0] = 0;
    for (let j = 0; j < this.keys.length; j++) this.cum[j + 1] = this.cum[j] + this.eff(this.keys[j]) - this.def;
    this.dirty = false;
  }

  /** Pixel start of line i. */
  offset(i) {
    if (this.dirty) this.rebuild();
    return i * this.def + this.cum[limiteInferior(this.keys, i)];
  }

  total() { return this.offset(this.max); }

  /** The line under pixel px: the last line that starts at or before it. */
  at(px) {
    if (px <= 0) return 0;
    let lo = 0;
    let hi = this.max - 1;
    while (lo < hi) {
      const m = Math.ceil((lo + hi) / 2);
      if (this.offset(m) <= px) lo = m;
      else hi = m - 1;
    }
    return lo;
  }

  marcar = () => { this.dirty = true; };

  /** Sets line i to px pixels, or back to the default for undefined. */
  setSize(i, px) {
    if (px !== undefined && !(Number.isFinite(px) && px >= 0)) throw new RangeError(`Tamanho de linha inválido: ${px}`);
    this.jr.mapSet(this.size, i, px === this.def ? undefined : px, this.marcar);
  }
  setHidden(i, on) { this.jr.setToggle(this.hid, i, on, this.marcar); }
  setFiltered(i, on) { this.jr.setToggle(this.fhid, i, on, this.marcar); }
  setManual(i, on) { this.jr.setToggle(this.manual, i, on); }

  /** Renumbers every line list by the line-shift rule, each replaced as one journal step. */
  shift(at, delta) {
    this.jr.field(this, 'size', shiftIndexMap(this.size, at, delta, this.max), this.marcar);
    this.jr.field(this, 'hid', shiftIndexSet(this.hid, at, delta, this.max), this.marcar);
    this.jr.field(this, 'fhid', shiftIndexSet(this.fhid, at, delta, this.max), this.marcar);
    this.jr.field(this, 'manual', shiftIndexSet(this.manual, at, delta, this.max));
  }
}
