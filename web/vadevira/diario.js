// The journal of a workbook: every change of the model made through it is
// recorded as a reversible operation in the open undo group, so that one
// command becomes one undo step. Changes made while no group is open stay
// applied and cannot be undone.

/** Steps kept on each stack; the oldest step goes beyond this. */
export const JOURNAL_LIMIT = 1000;

export class Journal {
  constructor(limit = JOURNAL_LIMIT) {
    this.undoStack = [];
    this.redoStack = [];
    this.cur = null; // the open UndoGroup {label, ops, hf, selBefore, selAfter}
    this.limit = limit;
  }

  /** Appends {undo(), redo()} to the open group; without one the op is dropped. */
  push(op) {
    if (this.cur) this.cur.ops.push(op);
  }

  /**
   * Sets `key` of `map` to `value` (deleting it for undefined), runs `after`,
   * and records how to go back to the old presence and value. Records even
   * when nothing changes.
   */
  mapSet(map, key, value, after) {
    const tinha = map.has(key);
    const antes = map.get(key);
    const aplicar = (presente, v) => {
      if (presente) map.set(key, v);
      else map.delete(key);
      if (after) after();
    };
    aplicar(value !== undefined, value);
    this.push({ undo: () => aplicar(tinha, antes), redo: () => aplicar(value !== undefined, value) });
  }

  /**
   * mapSet of keys[i] to values[i] for every i, recorded as one operation:
   * what a style patch over many cells needs, without a record per cell.
   * A caller that has just read the keys' values (the map holds no
   * undefined) may pass them as `antigos`, sparing a second lookup of each.
   */
  mapSetMany(map, keys, values, after, antigos) {
    const n = keys.length;
    if (n === 0) return;
    const tinha = new Uint8Array(n);
    const antes = antigos ?? new Array(n);
    for (let i = 0; i < n; i++) {
      if (antigos ? antigos[i] !== undefined : map.has(keys[i])) { tinha[i] = 1; if (!antigos) antes[i] = map.get(keys[i]); }
    }
    const aplicar = () => {
      for (let i = 0; i < n; i++) {
        const v = values[i];
        if (v === undefined) map.delete(keys[i]);
        else map.set(keys[i], v);
      }
      if (after) after();
    };
    aplicar();
    this.push({
      undo: () => {
        for (let i = n - 1; i >= 0; i--) {
          if (tinha[i]) map.set(keys[i], antes[i]);
          else map.delete(keys[i]);
        }
        if (after) after();
      },
      redo: aplicar,
    });
  }

  /** Adds `key` to `set` or takes it out; records only when membership changes. */
  setToggle(set, key, on, after) {
    if (set.has(key) === on) return;
    const aplicar = (dentro) => {
      if (dentro) set.add(key);
      else set.delete(key);
      if (after) after();
    };
    aplicar(on);
    this.push({ undo: () => aplicar(!on), redo: () => aplicar(on) });
  }

  /**
   * Assigns `value` to `object[key]` unless it is already that very value or
   * object. Structural changes replace whole maps and lists this way, so each
   * counts as one operation.
   */
  field(object, key, value, after) {
    const antes = object[key];
    if (Object.is(antes, value)) return;
    const aplicar = (v) => {
      object[key] = v;
      if (after) after();
    };
    aplicar(value);
    this.push({ undo: () => aplicar(antes), redo: () => aplicar(value) });
  }
}
